// Car models for the tests: packed by the data kit's model writer, unpacked by the game's own
// unpacker and put under their names into the level's model table, as a level load leaves them.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "Engine/3dfx/model.h"
#include "datakit/model_writer.h"
#include "world/models.h"

// A box car: 8 corners (vertex k at +x when k & 1, +y when k & 2, +z when k & 4) and six flat quads of one colour each.
inline PackedModelSpec BoxCar(float w = 100.0f, float h = 60.0f, float l = 200.0f, uint8_t type = 1) {
    PackedModelSpec m = CubeModel(type, 1.0f);
    for (auto& v : m.vertices) v = {v[0] * w, v[1] * h, v[2] * l};
    const float d[6] = {w, w, h, h, l, l};
    for (int f = 0; f < 6; f++) {
        m.planes[size_t(f)].d = -d[f];
        auto& c = m.polygons[size_t(f)].vertices;
        std::swap(c[0], c[3]), std::swap(c[1], c[2]);  // the winding the dents rebuild planes by
    }
    return m;
}

class ModelShelf {
public:
    // Unpacks every model and names them in order; replaces what the table held.
    void Fill(const std::vector<std::pair<std::string, PackedModelSpec>>& models) {
        Clear();
        blocks.resize(models.size());
        names.clear();
        for (size_t i = 0; i < models.size(); i++) {
            const std::vector<uint8_t> packed = WritePackedModel(models[i].second);
            MODEL_ERROR error{};
            const int32_t size = MeasurePackedModel(packed.data(), packed.size(), &error);
            blocks[i].assign(size_t(size) / 8 + 1, 0);
            auto* out = reinterpret_cast<uint8_t*>(blocks[i].data());
            UnpackModel(packed.data(), packed.size(), out, blocks[i].size() * 8, &error);
            auto* model = reinterpret_cast<MODEL*>(out);
            FixupModel(model);
            ComputeModelRadius(model, 0);
            MarkSharedPlanes(model);  // as the level load leaves them: who owns which plane
            ModelTable[i] = model;
            names.insert(names.end(), models[i].first.begin(), models[i].first.end());
            names.push_back('\0');
        }
        ModelCount = int32_t(models.size());
        ModelNames = names.data();
        ModelNamesSize = int32_t(names.size());
    }
    MODEL* Get(int i) const { return ModelTable[i]; }
    void Clear() {
        for (MODEL*& m : ModelTable) m = nullptr;
        ModelCount = 0;
        ModelNames = nullptr;
        ModelNamesSize = 0;
    }
    ~ModelShelf() { Clear(); }

private:
    std::vector<std::vector<uint64_t>> blocks;
    std::vector<char> names;
};
