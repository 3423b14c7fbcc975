/*
 * Maps the game's Windows paths to host paths and runs file operations on them. A path loses its
 * drive in SplitRoot, falls apart into components, and is rebuilt by ResolveComponents, which
 * matches them against the disk without regard to case. The operations that take a game path go
 * through ResolveToHostPath first and fail when it gives nothing. No state is kept between calls,
 * so a call sees the disk as it is at that moment.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files.h"
#include "internal.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // An empty directory is the working directory; joining it with a slash would name the host's
    // root instead.
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The host directory a game path starts from, and the path past its drive; false for a drive
// we do not have.
bool SplitRoot(const char*& path, std::string& base) {
    // "D:\MUSIC" gives the CD directory and "\MUSIC"; C gives an empty base, the working
    // directory. Without a drive only a leading '/' starts at the host's root, so "\SAVE" stays
    // relative.
    base.clear();
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        const char letter = char(std::toupper(static_cast<unsigned char>(path[0])));
        path += 2;
        if (letter == 'D') base = host::GetCdDirectory();
        return letter == 'C' || letter == 'D';
    }
    if (path[0] == '/') base = "/";
    return true;
}

std::vector<std::string> SplitComponents(const char* path) {
    std::vector<std::string> components;
    std::string current;
    for (const char* c = path;; ++c) {
        // The terminator ends a component as a separator does, so the last one is stored before
        // the return; "a\.\b//c" gives a, b, c, while ".." is kept.
        if (*c && !IsSeparator(*c)) {
            current += *c;
            continue;
        }
        if (!current.empty() && current != ".") components.push_back(current);
        current.clear();
        if (!*c) return components;
    }
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

struct CloseDirectory {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;

// Several names may differ only in case; the smallest of them wins, so that the answer does
// not depend on the order the file system lists them in.
std::optional<std::string> FindEntryIgnoringCase(const std::string& directory, const std::string& name) {
    DirectoryHandle handle(opendir(directory.empty() ? "." : directory.c_str()));
    if (!handle) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(handle.get())) {
        if (!EqualIgnoringCase(entry->d_name, name.c_str())) continue;
        if (!best || std::strcmp(entry->d_name, best->c_str()) < 0) best = entry->d_name;
    }
    return best;
}

// Each component takes the spelling on disk while there is one; from the first one that does
// not exist on, the game's spelling stands, so that new files and directories get it.
std::string ResolveComponents(std::string current, const std::vector<std::string>& components) {
    bool onDisk = true;
    for (const std::string& component : components) {
        const std::string exact = JoinPath(current, component);
        // The exact name is tried first, so it wins over other spellings and saves listing the
        // directory. With only "data" on disk, "DATA\New\X" becomes "data/New/X" and nothing below
        // "New" is looked up.
        if (onDisk && !EntryExists(exact)) {
            if (const std::optional<std::string> found = FindEntryIgnoringCase(current, component)) {
                current = JoinPath(current, *found);
                continue;
            }
            onDisk = false;
        }
        current = exact;
    }
    return current;
}

std::optional<std::string> ResolveToHostPath(const char* gamePath) {
    if (!gamePath) return std::nullopt;
    std::string base;
    if (!SplitRoot(gamePath, base)) return std::nullopt;
    std::string resolved = ResolveComponents(base, SplitComponents(gamePath));
    // "C:\" and "." leave nothing over, which stands for the working directory.
    if (resolved.empty()) return std::string(1, '.');
    return resolved;
}

std::string DropTextMode(const char* mode) {
    std::string binary;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') binary += *c;
    return binary;
}

}  // namespace

int ResolveGamePath(const char* gamePath, char* out, size_t outSize) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    if (!resolved || !out || resolved->size() + 1 > outSize) return 0;
    std::memcpy(out, resolved->c_str(), resolved->size() + 1);
    return 1;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    if (!resolved || !mode) return nullptr;
    return std::fopen(resolved->c_str(), DropTextMode(mode).c_str());
}

int RemoveGameFile(const char* gamePath) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    return resolved && std::remove(resolved->c_str()) == 0 ? 1 : 0;
}

int RenameGameFile(const char* from, const char* to) {
    const std::optional<std::string> source = ResolveToHostPath(from);
    // If the target exists in another spelling, that spelling is found here, so the rename
    // replaces the file instead of adding a second one beside it.
    const std::optional<std::string> target = ResolveToHostPath(to);
    return source && target && std::rename(source->c_str(), target->c_str()) == 0 ? 1 : 0;
}

int CreateGameDirectory(const char* gamePath) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    if (!resolved) return 0;
    // The error code only keeps create_directories from throwing; the check below decides, so a
    // directory already there is a success.
    std::error_code error;
    std::filesystem::create_directories(*resolved, error);
    return host::IsDirectory(*resolved) ? 1 : 0;
}

int GameFileExists(const char* gamePath) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    struct stat info {};
    return resolved && stat(resolved->c_str(), &info) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
}

// fsync does not see what stdio still buffers, so the caller has to fflush before.
int SyncGameFile(FILE* file) { return file && fsync(fileno(file)) == 0 ? 1 : 0; }

int SyncGameDirectoryOf(const char* gamePath) {
    const std::optional<std::string> resolved = ResolveToHostPath(gamePath);
    if (!resolved) return 0;
    // A new or renamed entry is sure to last through a crash only once its directory is synced
    // too; a bare file name has an empty parent, the working directory.
    const std::string directory = std::filesystem::path(*resolved).parent_path().string();
    const int handle = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0) return 0;
    const int synced = fsync(handle) == 0;
    close(handle);
    return synced ? 1 : 0;
}
