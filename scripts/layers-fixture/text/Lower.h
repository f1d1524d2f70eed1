#include "platform/Outside.h"
