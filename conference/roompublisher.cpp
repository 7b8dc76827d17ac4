#include "roompublisher.h"
