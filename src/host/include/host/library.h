// The libraries the host itself provides to LoadLibraryA/GetProcAddress, such as the Glide
// stand-in. A library registers its export table once; the table must outlive the process.
#pragma once

struct HostExport {
    const char* name;  // the export name as GetProcAddress is asked for it (decorated names included)
    void* function;
};

// Names match without regard to case, a directory part is ignored and ".dll" is implied, as
// LoadLibraryA does. Registering a name again replaces its table.
void RegisterHostLibrary(const char* name, const HostExport* exports, int count);
