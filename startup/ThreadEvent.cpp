#include "startup/ThreadEvent.h"
