/*
 * Stands in for the loading of DLLs with a registry of export tables built into the program.
 * RegisterHostLibrary files a table under a normalised name, LoadLibraryA finds it by the same
 * name and GetProcAddress searches it. One mutex guards the registry, and handles are checked
 * against it before they are used.
 */
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/glide.h"
#include "host/library.h"
#include "host/win32.h"

// The address of this object is the HMODULE. The export table is not copied, so it has to outlive
// the registry entry.
struct HostModule {
    std::string key;
    const HostExport* exports;
    int count;
};

namespace {

// Built on first use, so that a library may register itself from a static initialiser.
struct Registry {
    std::mutex lock;
    // Held by pointer so that the handles given out stay valid when the vector grows.
    std::vector<std::unique_ptr<HostModule>> modules;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

// "C:\Game\GLIDE2X.DLL", "glide2x" and "glide2x.dll" are one library.
std::string MakeLibraryKey(const char* name) {
    std::string key(name);
    const size_t slash = key.find_last_of("\\/:");
    if (slash != std::string::npos) key.erase(0, slash + 1);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only the file name is left here, so a dot in a directory does not count: "C:\V1.2\GLIDE2X"
    // still gets ".dll".
    if (key.find('.') == std::string::npos) key += ".dll";
    return key;
}

HostModule* FindModule(Registry& registry, const std::string& key) {
    for (const auto& module : registry.modules)
        if (module->key == key) return module.get();
    return nullptr;
}

bool IsRegistered(Registry& registry, HMODULE module) {
    for (const auto& registered : registry.modules)
        if (registered.get() == module) return true;
    return false;
}

}  // namespace

void RegisterHostLibrary(const char* name, const HostExport* exports, int count) {
    if (!name) return;
    Registry& registry = GetRegistry();
    std::lock_guard guard(registry.lock);
    const std::string key = MakeLibraryKey(name);
    if (HostModule* module = FindModule(registry, key)) {
        // Updated in place, so handles from earlier loads see the new table.
        module->exports = exports;
        module->count = count;
        return;
    }
    registry.modules.push_back(std::make_unique<HostModule>(HostModule{key, exports, count}));
}

HMODULE LoadLibraryA(const char* name) {
    if (!name) return nullptr;
    // Before the guard: RegisterHostLibrary takes the same mutex, which cannot be locked twice by
    // one thread.
    RegisterGlideLibrary();
    Registry& registry = GetRegistry();
    std::lock_guard guard(registry.lock);
    return FindModule(registry, MakeLibraryKey(name));
}

void* GetProcAddress(HMODULE module, const char* name) {
    // Names below 0x10000 are ordinals, which no host library exports.
    if (!module || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
    Registry& registry = GetRegistry();
    std::lock_guard guard(registry.lock);
    if (!IsRegistered(registry, module)) return nullptr;
    for (int i = 0; i < module->count; ++i)
        if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].function;
    return nullptr;
}

// Host libraries live as long as the process, so there is nothing to unload.
BOOL FreeLibrary(HMODULE module) {
    Registry& registry = GetRegistry();
    std::lock_guard guard(registry.lock);
    return module && IsRegistered(registry, module) ? 1 : 0;
}
