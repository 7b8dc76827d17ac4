#include "roomstate.h"
