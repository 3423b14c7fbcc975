/*
 * Reads the host's switches from the environment at each call, nothing being cached, and tests
 * whether a path is a directory.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "internal.h"

namespace {

bool IsFlagSet(const char* name) {
    const char* value = std::getenv(name);
    // "true" or "01" leaves a switch off.
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

int IsHostHeadless() { return IsFlagSet("VARNIX_HEADLESS") ? 1 : 0; }

int IsHostDebugKeysRequested() { return IsFlagSet("VARNIX_DEBUG_KEYS") ? 1 : 0; }
int IsTextTraceRequested() { return IsFlagSet("VARNIX_TEXT_LOG") ? 1 : 0; }

namespace host {

bool IsWindowedRequested() { return IsFlagSet("VARNIX_WINDOWED"); }

std::string GetCdDirectory() {
    const char* value = std::getenv("VARNIX_CDROM");
    return value && *value ? value : "cdrom";
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    // stat follows links, so the CD directory may be a link to a mounted disc.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace host
