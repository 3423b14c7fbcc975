// The level's event script: compiled to byte code at level start, stepped every tick.
#pragma once

void InitEvents();
// Empty: called where the level start would set events up.
void EventsInitStub();
// Empty: called where the frame would draw events.
void EventsDrawStub();
// 1 when compiled; a failure is logged and play goes on without events.
int CompileEventScript();
void UpdateEvents();
void DrawEventModels();
void FreeEvents();
