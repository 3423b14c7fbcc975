// No level file is read yet, so no model has a name.
#include "world/models.h"

int FindModelIndex(const char*) { return -1; }
