#include <csignal>

#include "host/win32.h"

// Windows hands the game an instance handle it only passes back to the window calls; any
// non-null value of ours that stays put serves.
struct HostInstance {
    int unused;
};

int main() {
    // A file grown past the size limit must fail its write, not end the game: the save that
    // hit it reports the failure and keeps the old file.
    std::signal(SIGXFSZ, SIG_IGN);
    static HostInstance instance{};
    return WinMain(&instance, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
}
