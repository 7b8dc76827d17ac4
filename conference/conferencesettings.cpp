#include "conferencesettings.h"
