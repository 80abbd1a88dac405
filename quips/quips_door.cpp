#include "kit/startup/caller_record.h"
