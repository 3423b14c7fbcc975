// Traffic slots and the helpers the other subsystems share.
#pragma once

#include <cstddef>

int ClearMemory(void* block, size_t length);
