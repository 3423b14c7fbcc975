#include <atomic>
#include <cstdlib>
#include <mutex>

#include "host/host.h"
#include "internal.h"

namespace {

std::atomic<int> presentedFrames{0};
std::atomic<int> exitAfterFrames{0};
std::atomic<bool> closePosted{false};
std::once_flag limitRead;

int ReadExitAfter() {
    const char* value = std::getenv("VARNIX_EXIT_AFTER");
    return value ? std::atoi(value) : 0;
}

void ReadLimitOnce() {
    std::call_once(limitRead, [] { exitAfterFrames = ReadExitAfter(); });
}

}  // namespace

void CountPresentedFrame() {
    ReadLimitOnce();
    const int count = ++presentedFrames;
    const int limit = exitAfterFrames;
    if (limit <= 0 || count < limit || closePosted.exchange(true)) return;
    if (HWND window = host::GetMainWindow()) PostMessageA(window, WM_CLOSE, 0, 0);
}

int GetPresentedFrameCount() { return presentedFrames; }

void SetExitAfterFrames(int frames) {
    ReadLimitOnce();
    presentedFrames = 0;
    closePosted = false;
    exitAfterFrames = frames;
}
