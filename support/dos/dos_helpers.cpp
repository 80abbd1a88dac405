#include "support/dos/dos_helpers.h"
