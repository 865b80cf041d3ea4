// Start-up of the client to its first frame: from starting the program with
// the hall's launch text until its run log notes the first whole frame shown
// in its window. The program runs from a folder of its own (its settings, the
// default skin, its cursors and the machine file naming the hall folder)
// under Xvfb, connected to the test game server on loopback, so that loading
// the program, the settings and the skin, the server's version check, the
// window and the first frame all fall within the span. The note is awaited
// with inotify; one floor benchmark times the same wait for a program that
// only writes the note, which is what the measuring itself costs, the other
// for a bare SDL2 window of the client's size with the client's renderer and
// first frame, which is what any window of ours costs at least.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "platform/ProcessSpawn.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/support/ChildWait.h"
#include "tests/support/TestGameServer.h"
#include "tests/support/XvfbSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::test::XvfbSession;
using testsupport::TestGameServer;

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
constexpr const char* kFirstFrameNote = "first frame";
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr int kStartsPerRepetition = 3;

// The screen, the program's folder and a watch on that folder's files,
// shared by every start and kept until the benchmark program ends.
class ClientSetup {
 public:
  ClientSetup() : xvfb_(kScreenWidth, kScreenHeight) {
    if (!xvfb_.Started()) {
      error_ = "Xvfb did not start";
      return;
    }
    const std::filesystem::path built = std::filesystem::path(QOMI_PROGRAM).parent_path();
    std::error_code failed;
    std::filesystem::copy_file(QOMI_PROGRAM, Program(), failed);
    for (const char* beside : {"skins", "cursors"}) {
      if (!failed) std::filesystem::create_directory_symlink(built / beside, folder_.Path() + beside, failed);
    }
    if (failed) {
      error_ = "the program's folder could not be made: " + failed.message();
      return;
    }
    folder_.Write("qomi.ini", "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n");
    folder_.Write("wqtz.ini", "[SYSTEM]\r\nExePath=" + (built / "hall/hall.exe").string() + "\r\n");
    if (!TestGameServer::KeyFromSettings(folder_.Path() + "qomi.ini", 2, key_)) error_ = "no server key";
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0 || inotify_add_watch(watch_, folder_.Path().c_str(), IN_CLOSE_WRITE) < 0) {
      error_ = "the program's folder cannot be watched";
    }
  }
  ~ClientSetup() {
    if (watch_ >= 0) close(watch_);
  }
  ClientSetup(const ClientSetup&) = delete;
  ClientSetup& operator=(const ClientSetup&) = delete;

  // Why no start can be measured; empty when all is ready.
  const std::string& Error() const { return error_; }
  std::string Program() const { return folder_.Path() + "qomi"; }
  std::string RunLog() const { return folder_.Path() + kRunLogName; }
  const testsupport::Key& Key() const { return key_; }

  // Removes the last start's run log and forgets the files written so far.
  void Forget() {
    std::filesystem::remove(RunLog());
    Drain();
  }

  // Waits until the run log notes the first frame: empty when it does, else
  // why not (the program ended first, or the limit passed).
  std::string WaitForFirstFrame(int pid) {
    const auto deadline = Clock::now() + kStartLimit;
    for (;;) {
      // Looked at before the log: a program that has ended wrote all it will.
      const bool ended = Ended(pid);
      if (folder_.Read(kRunLogName).find(kFirstFrameNote) != std::string::npos) return {};
      if (ended) return "the program ended without noting its first frame";
      if (Clock::now() >= deadline) return "no first frame within the limit";
      // Woken at once by a file written; the slices only look after the program.
      pollfd changed{watch_, POLLIN, 0};
      if (poll(&changed, 1, 50) == 1) Drain();
    }
  }

 private:
  // Looks without collecting the program, which End still does.
  static bool Ended(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }

  void Drain() {
    alignas(inotify_event) char events[4096];
    while (read(watch_, events, sizeof events) > 0) {
    }
  }

  XvfbSession xvfb_;
  ScratchFolder folder_;
  testsupport::Key key_{};
  int watch_ = -1;
  std::string error_;
};

ClientSetup& Setup() {
  static ClientSetup setup;
  return setup;
}

// Ends a started program outside the timed span; false when it would not end.
bool End(int pid) {
  kill(pid, SIGTERM);
  return testsupport::WaitAtMost(pid, kStartLimit) != -1;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  ClientSetup& setup = Setup();
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  for (auto _ : state) {
    setup.Forget();
    TestGameServer server(setup.Key());
    server.AnswerFrameworkDefaults();
    if (!server.StartServing()) {
      state.SkipWithError("the test game server did not start");
      return;
    }
    const std::string launch =
        "\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Start-up|" + std::to_string(server.Port()) + "\"";
    const auto started = Clock::now();
    const int pid = platform::SpawnProcess(setup.Program(), {launch});
    if (pid < 0) {
      state.SkipWithError("the program did not start");
      return;
    }
    const std::string failure = setup.WaitForFirstFrame(pid);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    const bool ended = End(pid);
    server.StopServing();
    if (!failure.empty() || !ended) {
      state.SkipWithError(!failure.empty() ? failure.c_str() : "the program did not end on SIGTERM");
      return;
    }
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(kStartsPerRepetition)->Unit(benchmark::kMillisecond);

// The wait for a program of the floor, started with these arguments.
void RunFloor(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
  ClientSetup& setup = Setup();
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  for (auto _ : state) {
    setup.Forget();
    const auto started = Clock::now();
    const int pid = platform::SpawnProcess(program, args);
    if (pid < 0) {
      state.SkipWithError("the floor's program did not start");
      return;
    }
    const std::string failure = setup.WaitForFirstFrame(pid);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    End(pid);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
}

// A program that only writes the note in place of the run log.
void BM_NoteWriterFloor(benchmark::State& state) {
  ScratchFolder source;
  source.Write("note", std::string(kFirstFrameNote) + "\r\n");
  RunFloor(state, "/bin/cp", {source.Path() + "note", Setup().RunLog()});
}
BENCHMARK(BM_NoteWriterFloor)->UseManualTime()->Iterations(kStartsPerRepetition)->Unit(benchmark::kMillisecond);

// A bare window as large as the client's (the screen's work area: Xvfb has
// no panels) showing its first frame.
void BM_BareWindowFloor(benchmark::State& state) {
  RunFloor(state, BARE_WINDOW_PROGRAM,
           {Setup().RunLog(), std::to_string(kScreenWidth), std::to_string(kScreenHeight)});
}
BENCHMARK(BM_BareWindowFloor)->UseManualTime()->Iterations(kStartsPerRepetition)->Unit(benchmark::kMillisecond);

}  // namespace
