// The pop-up logos a race or a countdown shows: "3", "2", "1" and, by language, the GO,
// CHECKPOINT and FINISHED words, each a model of block letters that the game finds by name.
#pragma once

#include <vector>

#include "datakit/city_meshes.h"

struct POPUP_WORD {
    const char* model;  // the name the game looks the model up by
    const char* text;   // what it reads: A-Z, 0-9 and É (written as "\xC9")
    float cell;         // the side of one block of the letters, before a long word is narrowed
};

// Every pop-up model of a level, in the order they are added.
extern const POPUP_WORD PopupWords[];
extern const int POPUP_WORD_COUNT;

// One word as extruded block letters, centred on the origin and facing -z (the camera looks
// along +z at it). Every polygon is a translucent lit gouraud quad; the game colours them.
CITY_MESH BuildPopupMesh(const POPUP_WORD& word);
// 1 when the name is one of the pop-up logos'.
int IsPopupModelName(const char* name);
// Appends every pop-up model.
void AddPopupModels(std::vector<CITY_MESH>& models);
