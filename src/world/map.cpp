// The level and its map. The level file reader does not exist yet: a level never loads, and
// everything that would walk its data has none to walk.
#include "world/map.h"

VIEW_SPAN_TABLE* ActiveSpanTable;
VIEW_SPAN_TABLE* FrustumSpans;
void* MainSpanTable;
LUMP4_RECORDS Lump4Records;
MODEL* LastHitObjectModel;
void* JunctionLinkBlock;
void* RamPageBuffer;
void* CellInfoData;
void* RoadIdData;
void* VisibilityBlock;
void* ModelNames;
SKY_COLOUR DawnSkyColour, DuskSkyColour, SkyColourBase;

void FreePagePalettes() {}
void LoadPagePalettes(const char*) {}
void ResetEnvironment() {}
void LoadCosmeticsAndDenting() {}
void FreeLampGrid() {}
void LoadFrustumTable() {}
void AllocRegionData() {}
void AllocRoadTiles() {}
int LoadLevel() { return 0; }
void InitWorldObjects() {}
void InitMapRegions() {}
void InitLevelLighting() {}
void SetupSky() {}
void SetSkyColour(int, int, int) {}
void InitMirror(float) {}
void BuildDrawSpans() {}
void FreeMapRegions() {}
void FreeRegionData() {}
void FreeRoadTiles() {}
void FreeMirror() {}
MODEL* FindModel(const char*) { return nullptr; }

void DrawMap(int) {}
void CyclePalettes() {}
void DrawSky() {}
void DrawDeferredModels() {}
void DrawLateModels() {}
void DrawMirror() {}
void AddLampLights() {}
void UpdateLampFlares() {}
