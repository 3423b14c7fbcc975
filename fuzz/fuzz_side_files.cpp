// The level's side files fed with arbitrary bytes: the first byte chooses the file (cosmetics
// ".COS", denting ".DEN", "FSIN.DAT", "FRUSTRUM.DAT" or the page-palette ".D3D"), the rest is
// its content. Whatever a reader takes is used the way the game first uses it.
#include <cstdint>
#include <cstdlib>

#include "frontend/gvars.h"
#include "platform/maths.h"
#include "scratch.h"
#include "vehicles/car_models.h"
#include "world/sidefiles.h"

static const char* const TargetPaths[] = {"LEVELS\\MIAMI_01.COS", "LEVELS\\miami_01.DEN", "FSIN.DAT", "FRUSTRUM.DAT",
                                          "LEVELS\\MIAMI.D3D"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("LEVELS");
    const int target = data[0] % 5;
    for (const char* path : TargetPaths) RemoveGameFile(path);
    WriteScratchFile(TargetPaths[target], data + 1, size - 1);
    CurrentCity = 0;
    switch (target) {
        case 0:
        case 1:
            LoadCosmeticsAndDenting();
            CopyPlayerCarCosmetics();
            break;
        case 2: {
            LoadSineTable();
            // The game turns sines into fixed point everywhere: a table it accepts must convert.
            volatile int32_t sum = 0;
            for (int angle = -8192; angle < 8192; angle += 97)
                sum = sum + int32_t(GetSine(angle) * 4096.0f) + int32_t(GetCosine(angle) * 4096.0f);
            break;
        }
        case 3:
            LoadFrustumTable();
            break;
        default:
            LoadPagePalettes(TargetPaths[4]);
            FreePagePalettes();
            break;
    }
    return 0;
}
