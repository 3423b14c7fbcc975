// The level's event script. Until its compiler exists a level has no events.
#include "missions/eventscript.h"

void InitEvents() {}
void EventsInitStub() {}
void EventsDrawStub() {}
int CompileEventScript() { return 0; }
void UpdateEvents() {}
void DrawEventModels() {}
void FreeEvents() {}
