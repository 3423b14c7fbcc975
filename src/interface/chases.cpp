// The chase's name and the ghost-lap requests.
#include "interface/chases.h"

char ChaseName[CHASE_NAME_LENGTH];
int32_t GhostLapStartRequest, GhostLapEndRequest;
