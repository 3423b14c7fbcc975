#include "host/win32.h"

// Windows hands the game an instance handle it only passes back to the window calls; any
// non-null value of ours that stays put serves.
struct HostInstance {
    int unused;
};

int main() {
    static HostInstance instance{};
    return WinMain(&instance, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
}
