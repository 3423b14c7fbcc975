/*
 * Calls the host's Win32 functions for drives, libraries, priority and crash filters, and checks
 * their answers. The drive tests steer the result through the directory they run in and the
 * VARNIX_CDROM variable. Environment, priority class and crash filter belong to the whole process,
 * so the tests put back what they change. The crashes happen in child processes started by death
 * tests, where a filter's text on stderr and the way the child ended show what was called.
 */
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/library.h"
#include "host/win32.h"
#include "support/testdir.h"

namespace {

// The buffer starts full of '#', so any byte the call leaves unwritten shows in the comparison.
std::string DriveStrings(DWORD bufferLength, DWORD* length) {
    std::string buffer(bufferLength, '#');
    *length = GetLogicalDriveStringsA(bufferLength, buffer.data());
    return buffer;
}

TEST(HostDrives, TheCdDirectoryIsDriveD) {
    TestDirectory directory;
    unsetenv("VARNIX_CDROM");
    DWORD length = 0;
    // The root takes three characters and its nul, then one more nul ends the list: five bytes,
    // leaving one '#'. The returned length, 4, leaves out that last nul. The expected string needs
    // an explicit size because of the nuls inside it.
    EXPECT_EQ(DriveStrings(6, &length), std::string("C:\\\0\0#", 6));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_NO_ROOT_DIR);

    // The directory appears between calls, so the drive has to be looked up afresh and not
    // remembered from the answers above.
    std::filesystem::create_directory("cdrom");
    EXPECT_EQ(DriveStrings(10, &length), std::string("C:\\\0D:\\\0\0#", 10));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("d:"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_NO_ROOT_DIR);

    // Too small a buffer is left alone and the size it needs comes back.
    EXPECT_EQ(DriveStrings(8, &length), std::string(8, '#'));
    // On failure the count includes the final nul, 9, where the successful call above returned 8.
    EXPECT_EQ(length, 9u);
}

TEST(HostDrives, TheCdDirectoryCanBeNamed) {
    TestDirectory directory;
    std::filesystem::create_directory("disc");
    setenv("VARNIX_CDROM", "disc", 1);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_CDROM);
    setenv("VARNIX_CDROM", "missing", 1);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_NO_ROOT_DIR);
    unsetenv("VARNIX_CDROM");
}

int First() { return 1; }
int Second() { return 2; }

TEST(HostLibrary, FindsRegisteredLibrariesAndTheirExports) {
    // Static storage keeps the table valid after the test returns.
    static const HostExport exports[] = {{"_first@0", reinterpret_cast<void*>(First)},
                                         {"_second@4", reinterpret_cast<void*>(Second)}};
    RegisterHostLibrary("HostTest.DLL", exports, 2);
    HMODULE module = LoadLibraryA("hosttest.dll");
    ASSERT_NE(module, nullptr);
    for (const char* name : {"HOSTTEST.DLL", "hosttest", "C:\\Windows\\System\\HostTest.dll"})
        EXPECT_EQ(LoadLibraryA(name), module) << name;
    // The whole name has to match; sharing a beginning with a registered library is not enough.
    EXPECT_EQ(LoadLibraryA("hosttest2.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "_second@4"), reinterpret_cast<void*>(Second));
    // Export names are matched by case, unlike library names.
    EXPECT_EQ(GetProcAddress(module, "_SECOND@4"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "_third@0"), nullptr);
    EXPECT_EQ(FreeLibrary(module), 1);
}

TEST(HostProcess, PriorityClassIsRemembered) {
    HANDLE process = GetCurrentProcess();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(GetPriorityClass(process), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(SetPriorityClass(process, HIGH_PRIORITY_CLASS), 1);
    EXPECT_EQ(GetPriorityClass(process), HIGH_PRIORITY_CLASS);
    EXPECT_EQ(SetPriorityClass(process, NORMAL_PRIORITY_CLASS), 1);
    EXPECT_EQ(GetPriorityClass(process), NORMAL_PRIORITY_CLASS);
}

long WriteMarkerAndEnd(EXCEPTION_POINTERS* pointers) {
    const std::string marker = "filter saw signal " + std::to_string(pointers->signal) + "\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, marker.data(), marker.size());
    return EXCEPTION_EXECUTE_HANDLER;
}

// Returning 0 declines the exception, so the process still dies of its signal.
long WriteMarkerAndPass(EXCEPTION_POINTERS*) {
    const char marker[] = "filter passed\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, marker, sizeof marker - 1);
    return 0;
}

// Were it called, its result would end the child with code 1 instead of the signal, and the test
// would notice.
long NeverCalled(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

void Crash(int signal) {
    if (signal == SIGABRT) std::abort();
    raise(signal);
}

class HostExceptionFilterDeathTest : public testing::TestWithParam<int> {
protected:
    // The threadsafe style runs the test program again for each child instead of going on from a
    // bare fork, so threads in the parent do no harm.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(HostExceptionFilterDeathTest, FilterEndsTheProcessWithCodeOne) {
    const int signal = GetParam();
    const std::string marker = "filter saw signal " + std::to_string(signal);
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(WriteMarkerAndEnd);
            Crash(signal);
        },
        testing::ExitedWithCode(1), marker);
}

TEST_P(HostExceptionFilterDeathTest, FilterThatPassesLeavesTheCrash) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(WriteMarkerAndPass);
            Crash(signal);
        },
        testing::KilledBySignal(signal), "filter passed");
}

TEST_P(HostExceptionFilterDeathTest, RemovedFilterIsNotCalled) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(NeverCalled);
            SetUnhandledExceptionFilter(nullptr);
            Crash(signal);
        },
        testing::KilledBySignal(signal), "");
}

INSTANTIATE_TEST_SUITE_P(HostFatalSignals, HostExceptionFilterDeathTest,
                         testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT));

TEST(HostExceptionFilter, SetAnswersThePreviousFilter) {
    // Expects that no filter is set yet, which holds because the death tests set theirs in the
    // child only.
    EXPECT_EQ(SetUnhandledExceptionFilter(WriteMarkerAndEnd), nullptr);
    EXPECT_EQ(SetUnhandledExceptionFilter(WriteMarkerAndPass), WriteMarkerAndEnd);
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), WriteMarkerAndPass);
}

}  // namespace
