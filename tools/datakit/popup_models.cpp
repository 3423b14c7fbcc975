// The pop-up logos: words of block letters on a 5 x 7 grid, each filled block part of a
// rectangle of the front and back faces, with side walls where a block has no neighbour, so the
// logo shows its depth as it tips and spins. The game draws them additively with its own grey.
#include "datakit/popup_models.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <tuple>

#include "Engine/3dfx/model.h"
#include "datakit/map_lumps.h"

namespace {

constexpr int GLYPH_COLUMNS = 5, GLYPH_ROWS = 7;
constexpr int GLYPH_PITCH = GLYPH_COLUMNS + 1;  // one empty column between letters
constexpr int ACCENT_ROWS = 2;                   // above the letters, for É
constexpr int GRID_ROWS = ACCENT_ROWS + GLYPH_ROWS;
// The widest word spans this much, so that it stays on the screen at the logo's nearest.
constexpr float WORD_WIDTH_LIMIT = 760.0f;
constexpr uint8_t POLY_TRANSLUCENT_LIT_QUAD = 51;
constexpr char E_ACUTE = '\xC9';

struct GLYPH {
    char letter;
    const char* rows[GLYPH_ROWS];
};

const GLYPH Glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "....#", "....#", "....#", "#...#", "#...#", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
};
const char* const AcuteAccent[ACCENT_ROWS] = {"..##.", "....."};

const GLYPH* FindGlyph(char letter) {
    for (const GLYPH& glyph : Glyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

// The word's blocks: GRID_ROWS rows (the accent rows first) by GLYPH_PITCH columns a letter.
struct BLOCKS {
    int columns = 0;
    std::vector<std::array<bool, GRID_ROWS>> filled;  // by column
    bool At(int column, int row) const {
        return column >= 0 && column < columns && row >= 0 && row < GRID_ROWS && filled[size_t(column)][size_t(row)];
    }
};

BLOCKS LayOutWord(const char* text) {
    BLOCKS blocks;
    const int letters = int(std::strlen(text));
    blocks.columns = letters * GLYPH_PITCH - 1;
    blocks.filled.assign(size_t(blocks.columns), {});
    for (int i = 0; i < letters; i++) {
        const bool acute = text[i] == E_ACUTE;
        const GLYPH* glyph = FindGlyph(acute ? 'E' : text[i]);
        if (!glyph) continue;
        for (int x = 0; x < GLYPH_COLUMNS; x++) {
            auto& column = blocks.filled[size_t(i * GLYPH_PITCH + x)];
            for (int y = 0; y < GLYPH_ROWS; y++) column[size_t(ACCENT_ROWS + y)] = glyph->rows[y][x] == '#';
            if (acute)
                for (int y = 0; y < ACCENT_ROWS; y++) column[size_t(y)] = AcuteAccent[y][x] == '#';
        }
    }
    return blocks;
}

// Builds the mesh of a word's blocks, sharing corners between the faces that meet there.
struct WORD_BUILDER {
    CITY_MESH& mesh;
    float cell, originX, originY, halfDepth;
    std::map<std::tuple<int, int, int>, uint16_t> corners;

    // The corner at grid point (column, row) on the front (side -1) or the back (+1).
    uint16_t Corner(int column, int row, int side) {
        const auto key = std::make_tuple(column, row, side);
        const auto found = corners.find(key);
        if (found != corners.end()) return found->second;
        const uint16_t index =
            AddMeshVertex(mesh, originX + float(column) * cell, originY + float(row) * cell, float(side) * halfDepth);
        corners.emplace(key, index);
        return index;
    }
    void Quad(std::vector<uint16_t> quad, std::array<float, 3> viewSide) {
        CITY_FACE face{std::move(quad), {}, viewSide, 0, {255, 255, 255}, POLY_TRANSLUCENT_LIT_QUAD};
        AddMeshFace(mesh, face);
    }
};

// The front and back faces: each row's runs of blocks not yet covered, grown down the rows
// below while every block of the run is filled there too.
void AddWordFaces(WORD_BUILDER& b, const BLOCKS& blocks) {
    std::vector<std::array<bool, GRID_ROWS>> covered(size_t(blocks.columns), std::array<bool, GRID_ROWS>{});
    auto free = [&](int x, int y) { return blocks.At(x, y) && !covered[size_t(x)][size_t(y)]; };
    for (int y = 0; y < GRID_ROWS; y++)
        for (int x = 0; x < blocks.columns; x++) {
            if (!free(x, y)) continue;
            int x1 = x;
            while (free(x1 + 1, y)) x1++;
            int y1 = y;
            auto rowFree = [&](int row) {
                for (int k = x; k <= x1; k++)
                    if (!free(k, row)) return false;
                return true;
            };
            while (y1 + 1 < GRID_ROWS && rowFree(y1 + 1)) y1++;
            for (int k = x; k <= x1; k++)
                for (int row = y; row <= y1; row++) covered[size_t(k)][size_t(row)] = true;
            for (int side : {-1, 1})
                b.Quad({b.Corner(x, y, side), b.Corner(x1 + 1, y, side), b.Corner(x1 + 1, y1 + 1, side),
                        b.Corner(x, y1 + 1, side)},
                       {0, 0, float(side)});
        }
}

// The walls: runs of block edges with no block beyond them, along the rows (tops and bottoms)
// and down the columns (left and right sides).
void AddWordWalls(WORD_BUILDER& b, const BLOCKS& blocks) {
    for (int dy : {-1, 1})
        for (int y = 0; y < GRID_ROWS; y++) {
            const int edge = dy < 0 ? y : y + 1;
            for (int x = 0; x < blocks.columns; x++) {
                auto open = [&](int k) { return blocks.At(k, y) && !blocks.At(k, y + dy); };
                if (!open(x)) continue;
                int x1 = x;
                while (open(x1 + 1)) x1++;
                b.Quad({b.Corner(x, edge, -1), b.Corner(x1 + 1, edge, -1), b.Corner(x1 + 1, edge, 1), b.Corner(x, edge, 1)},
                       {0, float(dy), 0});
                x = x1;
            }
        }
    for (int dx : {-1, 1})
        for (int x = 0; x < blocks.columns; x++) {
            const int edge = dx < 0 ? x : x + 1;
            for (int y = 0; y < GRID_ROWS; y++) {
                auto open = [&](int k) { return blocks.At(x, k) && !blocks.At(x + dx, k); };
                if (!open(y)) continue;
                int y1 = y;
                while (open(y1 + 1)) y1++;
                b.Quad({b.Corner(edge, y, -1), b.Corner(edge, y1 + 1, -1), b.Corner(edge, y1 + 1, 1), b.Corner(edge, y, 1)},
                       {float(dx), 0, 0});
                y = y1;
            }
        }
}

}  // namespace

// Words by the name each language's logo is found by; English and French share "GO" and
// "CHECKPOINT".
const POPUP_WORD PopupWords[] = {
    {"3", "3", 24.0f},
    {"2", "2", 24.0f},
    {"1", "1", 24.0f},
    {"GO", "GO", 24.0f},
    {"CHECKPOINT", "CHECKPOINT", 18.0f},
    {"FINISHED", "FINISHED", 18.0f},
    {"FR_TERMINE", "TERMIN\xC9", 18.0f},
    {"GR_LOS", "LOS", 24.0f},
    {"GR_KONTROLLPUNKT", "KONTROLLE", 18.0f},
    {"GR_GESCHAFFT", "GESCHAFFT", 18.0f},
    {"SP_ADELANTE", "VAMOS", 24.0f},
    {"SP_PUNTO-DE-CONTROL", "CONTROL", 18.0f},
    {"SP_SE-ACABO", "META", 20.0f},
    {"IT_VIA", "VIA", 24.0f},
    {"IT_POSTO-DI-CONTROLLO", "CONTROLLO", 18.0f},
    {"IT_FINE", "ARRIVO", 18.0f},
};
const int POPUP_WORD_COUNT = int(sizeof PopupWords / sizeof PopupWords[0]);

CITY_MESH BuildPopupMesh(const POPUP_WORD& word) {
    CITY_MESH mesh = NewMesh(word.model, MODEL_LIT);
    const BLOCKS blocks = LayOutWord(word.text);
    const float cell = std::min(word.cell, WORD_WIDTH_LIMIT / float(std::max(blocks.columns, 1)));
    // Centred on the letters' own rows; the accent row stands above them.
    WORD_BUILDER builder{mesh, cell, -0.5f * cell * float(blocks.columns),
                         -cell * (float(ACCENT_ROWS) + 0.5f * float(GLYPH_ROWS)), 0.5f * cell, {}};
    AddWordFaces(builder, blocks);
    // The front and back take the normal of a face turned to the level's light, which falls
    // straight down on the upright logo, so the words face on are lit full by day and still
    // read by night; the walls shade as the logo turns.
    const MAP_HEADER level = MakeMapHeader(1, 1, 1);
    for (auto& normal : mesh.normals) normal = {level.light[0], level.light[1], level.light[2]};
    AddWordWalls(builder, blocks);
    return mesh;
}

int IsPopupModelName(const char* name) {
    for (int i = 0; i < POPUP_WORD_COUNT; i++)
        if (std::strcmp(PopupWords[i].model, name) == 0) return 1;
    return 0;
}

void AddPopupModels(std::vector<CITY_MESH>& models) {
    for (int i = 0; i < POPUP_WORD_COUNT; i++) models.push_back(BuildPopupMesh(PopupWords[i]));
}
