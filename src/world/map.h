// The level and its map: the level file and its side files, the streamed map regions, the view
// spans, the sky, the mirror pass, the street lamps and the model lookup by name.
#pragma once

#include <cstdint>

struct MODEL;

// A row of the view-span table: the map cells a view looks through.
struct VIEW_SPAN_TABLE;

// The two buffers of the level's lump 4 and the number of their records.
struct LUMP4_RECORDS {
    void* first;
    void* second;
    int32_t count;
};

struct SKY_COLOUR {
    uint8_t r, g, b;
};

extern VIEW_SPAN_TABLE* ActiveSpanTable;
extern VIEW_SPAN_TABLE* FrustumSpans;
extern void* MainSpanTable;
extern LUMP4_RECORDS Lump4Records;
extern MODEL* LastHitObjectModel;
// The level's blocks that the game end releases.
extern void* JunctionLinkBlock;
extern void* RamPageBuffer;
extern void* CellInfoData;
extern void* RoadIdData;
extern void* VisibilityBlock;
extern void* ModelNames;
extern SKY_COLOUR DawnSkyColour, DuskSkyColour, SkyColourBase;

// ---- Level start and end ----
void FreePagePalettes();
void LoadPagePalettes(const char* name);
void ResetEnvironment();
void LoadCosmeticsAndDenting();
void FreeLampGrid();
void LoadFrustumTable();
void AllocRegionData();
void AllocRoadTiles();
// 1 when the level file was read, 0 when it does not open.
int LoadLevel();
void InitWorldObjects();
void InitMapRegions();
void InitLevelLighting();
void SetupSky();
void SetSkyColour(int r, int g, int b);
void InitMirror(float distance);
void BuildDrawSpans();
void FreeMapRegions();
void FreeRegionData();
void FreeRoadTiles();
void FreeMirror();
// The level's model of that name, none when it has none.
MODEL* FindModel(const char* name);

// ---- Every tick and frame ----
void DrawMap(int draw);
void CyclePalettes();
void DrawSky();
void DrawDeferredModels();
void DrawLateModels();
void DrawMirror();
void AddLampLights();
void UpdateLampFlares();
