// The overhead map's name.
#include "interface/overmap.h"

char OverheadMapName[OVERHEAD_MAP_NAME_LENGTH];
