/*
 * Answers the Win32 drive queries for a machine with a hard disk C and, while the directory
 * standing for the CD-ROM exists, a CD drive D; that directory is looked up again whenever D
 * matters.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "internal.h"

namespace {

std::string ListDriveRoots() {
    std::string roots("C:\\", 4);
    if (host::IsDirectory(host::GetCdDirectory())) roots.append("D:\\", 4);
    return roots;
}

// "C:\", "c:", "C:/" all name the drive; null is the current one.
char DriveLetterOf(const char* root) {
    if (!root) return 'C';
    if (!std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':') return 0;
    const char* rest = root + 2;
    if (*rest == '\\' || *rest == '/') ++rest;
    return *rest ? 0 : char(std::toupper(static_cast<unsigned char>(root[0])));
}

}  // namespace

DWORD GetLogicalDriveStringsA(DWORD bufferLength, char* buffer) {
    const std::string roots = ListDriveRoots();
    // Every root brings its own terminator: C alone is 4 characters and needs 5, C and D are 8 and
    // need 9.
    const DWORD needed = DWORD(roots.size() + 1);
    if (!buffer || bufferLength < needed) return needed;
    std::memcpy(buffer, roots.data(), roots.size());
    buffer[roots.size()] = '\0';
    return DWORD(roots.size());
}

UINT GetDriveTypeA(const char* root) {
    switch (DriveLetterOf(root)) {
        case 'C':
            return DRIVE_FIXED;
        case 'D':
            return host::IsDirectory(host::GetCdDirectory()) ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR;
        default:
            return DRIVE_NO_ROOT_DIR;
    }
}
