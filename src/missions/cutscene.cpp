// The cut-scene's state.
#include "missions/cutscene.h"

MOCAP_SCENE MocapScene;
