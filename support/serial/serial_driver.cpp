#include "support/serial/serial_driver.h"
