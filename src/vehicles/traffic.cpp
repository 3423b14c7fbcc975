// Traffic slots and the helpers the other subsystems share.
#include "vehicles/traffic.h"

#include <cstdint>
#include <cstring>

// Whole 32-bit words first, then the remaining bytes.
int ClearMemory(void* block, size_t length) {
    auto* bytes = static_cast<uint8_t*>(block);
    size_t words = length / 4;
    std::memset(bytes, 0, words * 4);
    std::memset(bytes + words * 4, 0, length - words * 4);
    return 0;
}
