// The side files of a level. Their readers do not exist yet.
#include "world/sidefiles.h"

void FreePagePalettes() {}
void LoadPagePalettes(const char*) {}
void LoadCosmeticsAndDenting() {}
void LoadFrustumTable() {}
