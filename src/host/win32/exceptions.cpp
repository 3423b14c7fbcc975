#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "host/win32.h"

namespace {

// The signals that stand for the exceptions a top-level filter sees on Windows.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A stack overflow leaves no stack to report it on, so the handlers run on one of their own.
constexpr size_t kAlternateStackSize = 64 * 1024;
alignas(16) char alternateStack[kAlternateStackSize];
bool alternateStackInstalled = false;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> currentFilter{nullptr};

void ResumeDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OnFatalSignal(int signal) {
    LPTOP_LEVEL_EXCEPTION_FILTER filter = currentFilter.load();
    EXCEPTION_POINTERS pointers{signal};
    if (filter && filter(&pointers) == EXCEPTION_EXECUTE_HANDLER) _exit(1);
    // Any other answer lets the crash go on as it would without a filter. The signal raised
    // again stays blocked until this handler returns and then meets the default action, both
    // for a fault and for a signal that was raised on purpose.
    ResumeDefaultAction(signal);
    raise(signal);
}

void InstallAlternateStack() {
    if (alternateStackInstalled) return;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    alternateStackInstalled = sigaltstack(&stack, nullptr) == 0;
}

void InstallHandlers() {
    InstallAlternateStack();
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

void RemoveHandlers() {
    for (int signal : kFatalSignals) ResumeDefaultAction(signal);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = currentFilter.exchange(filter);
    if (filter) {
        InstallHandlers();
    } else {
        RemoveHandlers();
    }
    return previous;
}
