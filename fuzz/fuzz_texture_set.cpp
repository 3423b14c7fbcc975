// The texture-set reader fed with arbitrary bytes as "DATA\FRONTEND.TSD"; whatever it installs
// is looked up and copied into the frame buffer, then released.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frontend/framebuffer.h"
#include "frontend/texturesets.h"
#include "host/files.h"
#include "scratch.h"
#include "world/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("DATA");
    FILE* file = OpenGameFile(FRONT_END_TEXTURE_SET, "wb");
    if (!file) std::abort();
    if (size > 0) std::fwrite(data, size, 1, file);
    std::fclose(file);
    if (LoadTextureSet(FRONT_END_TEXTURE_SET)) {
        for (int32_t i = 0; i < TextureDetailCount; i++) {
            const TEXTURE_DETAIL& texture = TextureDetails[i];
            BlitTextureRect(texture.u * 3 - 100, texture.v * 2 - 50, texture.page, texture.u, texture.v,
                            texture.width ? texture.width : 256, texture.height ? texture.height : 256);
        }
        FreeTextureSet();
    }
    return 0;
}
