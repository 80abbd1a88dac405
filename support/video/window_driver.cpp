#include "support/video/window_driver.h"
