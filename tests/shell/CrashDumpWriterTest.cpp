/*
 * Starts the helper program crash_child in a mode that faults, aborts or asks for a report, and
 * judges the dump writer from outside: by the child's exit status and by what is left in a scratch
 * folder. RunCrashChild starts the child and waits for its end, DumpFiles lists the folder, and
 * MatchesDumpName checks a dump's name before its text is searched. One parameterized suite covers
 * the faults and another the reports on request. The last test calls the name formatter directly,
 * with no child process.
 */
#include "shell/app/CrashDumpWriter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "ScratchFolder.h"
#include "platform/ProcessSpawn.h"

namespace {

// The dump files in the folder.
std::vector<std::string> DumpFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

bool AllDigits(const std::string& text) {
  // find_first_not_of answers npos for an empty text too, so emptiness has to be refused
  // separately.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// prefix, then 14 digits of the date and time, '_', the tick count, suffix.
bool MatchesDumpName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // The 16 are 14 digits, '_' and at least one digit of the tick count. With "crash_child." (12)
  // and "_Unhandled.dmp" (14) the shortest name is 42 characters. This check keeps prefix and
  // suffix from overlapping and middle[14] and substr(15) within range.
  if (name.size() < prefix.size() + 16 + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // The tick count has no fixed width, so whatever stands between the '_' and the suffix must be
  // digits.
  return AllDigits(middle.substr(0, 14)) && middle.compare(0, 2, "20") == 0 && middle[14] == '_' &&
         AllDigits(middle.substr(15));
}

// A child ended by a signal is expected back as 128 plus the signal's number, as a shell reports
// it: 139 for SIGSEGV (11), 134 for SIGABRT (6).
int RunCrashChild(const std::string& folder, const std::string& mode) {
  const int pid = platform::SpawnProcess(HelperProgram("crash_child"), {folder, mode});
  return platform::WaitForChild(pid);
}

struct CrashCase {
  const char* mode;
  // Used twice: for the exit status and for the "signal: " line in the dump.
  int signal;
  const char* crashingFunction;
};

class CrashDumpTest : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashDumpTest, LeavesADumpNamingTheCrashingFunctionAndEndsWithFailure) {
  ScratchFolder scratch;
  const int status = RunCrashChild(scratch.Path(), GetParam().mode);
  EXPECT_EQ(status, 128 + GetParam().signal);

  const auto files = DumpFiles(scratch.Path());
  // An ASSERT, because files[0] is read next. It also demands a single dump from each mode,
  // "second" included.
  ASSERT_EQ(files.size(), 1u);
  // module.YYYYMMDDhhmmss_ticks_Unhandled.dmp
  EXPECT_TRUE(MatchesDumpName(files[0], "crash_child.", "_Unhandled.dmp")) << files[0];
  const std::string dump = scratch.Read(files[0]);
  EXPECT_NE(dump.find("signal: " + std::to_string(GetParam().signal)), std::string::npos) << dump;
  EXPECT_NE(dump.find(GetParam().crashingFunction), std::string::npos) << dump;
  // The function's name alone is not enough: the report must also name the source file, with the
  // colon that follows it.
  EXPECT_NE(dump.find("CrashChild.cpp:"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashDumpTest,
                         testing::Values(CrashCase{"segv", SIGSEGV, "CrashOnPurposeBySegv"},
                                         CrashCase{"terminate", SIGABRT, "CrashOnPurposeByTerminate"},
                                         CrashCase{"second", SIGSEGV, "CrashOnPurposeBySegv"}));

TEST(CrashDumpWriter, SegvReportHoldsTheRegisters) {
  ScratchFolder scratch;
  RunCrashChild(scratch.Path(), "segv");
  const auto files = DumpFiles(scratch.Path());
  ASSERT_EQ(files.size(), 1u);
  const std::string dump = scratch.Read(files[0]);
#if defined(__x86_64__)
  // rip is the instruction pointer of x86-64 only; on other processors the test asks just for the
  // single dump.
  EXPECT_NE(dump.find("rip = 0x"), std::string::npos) << dump;
#endif
}

TEST(CrashDumpWriter, AFolderWhereNoFileCanBeCreatedLeavesNoFileAndTheProcessStillEnds) {
  ScratchFolder scratch;
  // Nothing creates missing/, so the writer cannot open a file there, yet the child must still end
  // by the original signal.
  EXPECT_EQ(RunCrashChild(scratch.Path() + "missing/", "segv"), 128 + SIGSEGV);
  // The listing includes folders as well as files, so a missing/ folder made by the writer would
  // fail here too.
  EXPECT_TRUE(DumpFiles(scratch.Path()).empty());
}

// The leak checker aborts after static destruction: the process must end by
// that signal, not in the destroyed writer (a second fault or a sanitizer's
// report ending it with another status). No writer is in charge by then.
TEST(CrashDumpWriter, AnAbortAfterTheWritersDestructionEndsByTheSignalWithoutADump) {
  ScratchFolder scratch;
  EXPECT_EQ(RunCrashChild(scratch.Path(), "abort-at-exit"), 128 + SIGABRT);
  EXPECT_TRUE(DumpFiles(scratch.Path()).empty());
}

// The application's writer stays in charge to the very end of the process.
TEST(CrashDumpWriter, TheApplicationsWriterReportsAnAbortAfterStaticDestruction) {
  ScratchFolder scratch;
  EXPECT_EQ(RunCrashChild(scratch.Path(), "app-abort-at-exit"), 128 + SIGABRT);
  const auto files = DumpFiles(scratch.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(MatchesDumpName(files[0], "crash_child.", "_Unhandled.dmp")) << files[0];
  EXPECT_NE(scratch.Read(files[0]).find("signal: 6 (SIGABRT)"), std::string::npos);
}

struct RequestCase {
  const char* mode;
  // The child's own exit status, not 128 plus a signal: a report on request does not end the
  // process by a signal.
  int status;
  const char* suffix;
};

class DumpOnRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(DumpOnRequestTest, IsNamedByItsKind) {
  ScratchFolder scratch;
  EXPECT_EQ(RunCrashChild(scratch.Path(), GetParam().mode), GetParam().status);
  const auto files = DumpFiles(scratch.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(MatchesDumpName(files[0], "crash_child.", GetParam().suffix)) << files[0];
  EXPECT_NE(scratch.Read(files[0]).find("report on request"), std::string::npos);
}

// The suffix is compared at the very end of the name, and digits must stand before it, so neither
// kind can pass for the other.
INSTANTIATE_TEST_SUITE_P(Kinds, DumpOnRequestTest,
                         testing::Values(RequestCase{"manual", shell::CCrashDumpWriter::KILLED_EXIT_STATUS,
                                                     "_ManualKillProcess.dmp"},
                                         RequestCase{"ask", 0, "_Manual.dmp"}));

// The name's date and time are UTC, each part but the year in two digits,
// then the 32-bit tick count and the kind.
TEST(CrashDumpWriter, TheNameCarriesTheUtcTimeInFixedWidthsTheTickCountAndTheKind) {
  struct Case {
    int64_t utcSeconds;
    uint32_t tickMs;
    const char* kind;
    const char* name;
  };
  // The cases cover padding (2021-03-07 14:05:09 gives 20210307140509), a year before 2000, the
  // last second of 2020 and a leap day at midnight. 4294967295 is the largest 32-bit tick count,
  // which would come out as -1 if it were printed as signed.
  const Case cases[] = {
      {1615125909, 123456, "Unhandled", "/p/qomi.exe.20210307140509_123456_Unhandled.dmp"},
      {936868149, 0, "Manual", "/p/qomi.exe.19990909090909_0_Manual.dmp"},
      {1609459199, 4294967295u, "ManualKillProcess", "/p/qomi.exe.20201231235959_4294967295_ManualKillProcess.dmp"},
      {1709164800, 7, "Unhandled", "/p/qomi.exe.20240229000000_7_Unhandled.dmp"},
  };
  for (const Case& c : cases) {
    char name[128];
    shell::CCrashDumpWriter::FormatDumpFileName(name, sizeof name, "/p/", "qomi.exe", c.utcSeconds, c.tickMs, c.kind);
    EXPECT_STREQ(name, c.name);
  }
}

}  // namespace
