// Start-up of the client to its first frame: from starting the program with
// the hall's launch text until its run log notes the first whole frame shown
// in its window. The program runs from a folder of its own (its settings, the
// default skin, its cursors and the machine file naming the hall folder)
// under Xvfb, connected to the local game server on loopback, so that loading
// the program, the settings and the skin, the server's version check, the
// window and the first frame all fall within the span. The note is awaited
// with inotify; one floor benchmark times the same wait for a program that
// only writes the note, which is what the measuring itself costs, the other
// for a bare SDL2 window of the client's size that loads the client's fonts
// and presents its first frame as the client does, which is what any window
// of ours costs at least. The same
// set-up also watches a shown client at rest: its processor time and its
// wake-ups over ten seconds in which nothing happens.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineLog.h"
#include "platform/ProcessSpawn.h"
#include "tests/shell/ScratchFolder.h"
#include "localgame/ActivityServerModel.h"
#include "tests/support/ChildWait.h"
#include "tests/support/LocalSessionRun.h"
#include "localgame/ScriptedWall.h"
#include "localgame/GameServer.h"
#include "tests/support/TestHallProcess.h"
#include "tests/support/XvfbSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::test::XvfbSession;
using localgame::GameServer;
using testsupport::TestHallProcess;

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
constexpr const char* kFirstFrameNote = "first frame";
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr int kStartsPerRepetition = 3;
// The client's page program, in the client's folder.
constexpr const char* kPageProgram = "qomi-webview";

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
    // The page program, which the client starts for its side panel's page.
    if (!failed) std::filesystem::create_symlink(built / kPageProgram, folder_.Path() + kPageProgram, failed);
    if (failed) {
      error_ = "the program's folder could not be made: " + failed.message();
      return;
    }
    WriteSettings(false);
    folder_.Write("wqtz.ini", "[SYSTEM]\r\nExePath=" + (built / "hall/hall.exe").string() + "\r\n");
    if (!GameServer::KeyFromSettings(folder_.Path() + "qomi.ini", 2, key_)) error_ = "no server key";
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
  std::string Settings() const { return folder_.Path() + "qomi.ini"; }
  // The program's settings, with the key of the local hall's link or without
  // (a start that no hall watches), and the window's scale factor in per
  // cent (0: the desktop's).
  void WriteSettings(bool withHall, int scalePercent = 0) {
    folder_.Write("qomi.ini", std::string("[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n") +
                                  (withHall ? "[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n" : "") +
                                  "[GAMESET]\r\nWindowScale=" + std::to_string(scalePercent) + "\r\n");
  }
  const localgame::Key& Key() const { return key_; }
  // The display server the programs present to.
  int DisplayServerPid() const { return xvfb_.ServerPid(); }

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
  localgame::Key key_{};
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

// The shared set-up, or null once the benchmark is told why there is none.
ClientSetup* SetupOrSkip(benchmark::State& state) {
  ClientSetup& setup = Setup();
  if (setup.Error().empty()) return &setup;
  state.SkipWithError(setup.Error().c_str());
  return nullptr;
}

// A local game server answering the framework's requests for a new start,
// with what `prepare` adds before it serves, or null once the benchmark is
// told it did not start.
std::unique_ptr<GameServer> ServerForAStart(benchmark::State& state, ClientSetup& setup,
                                                const std::function<void(GameServer&)>& prepare = {}) {
  setup.Forget();
  auto server = std::make_unique<GameServer>(setup.Key());
  server->AnswerFrameworkDefaults();
  if (prepare) prepare(*server);
  if (server->StartServing()) return server;
  state.SkipWithError("the local game server did not start");
  return nullptr;
}

// What a thread did so far: its processor time, to the nanosecond (the
// process's own counts are in ticks of 10 ms, a tenth of a percent over
// ten seconds), and the times it was switched in. A thread that blocks and
// is woken again switches voluntarily: its wake-ups. Being pre-empted while
// it runs (by the display server that shares the pinned core, say) is a
// switch too, but no wake-up.
struct ThreadUsage {
  double cpuSeconds = 0;
  uint64_t wakeups = 0;
  uint64_t preemptions = 0;
};

// A process's threads now, by thread id, its minor page faults (the pages
// it touched first) and its resident memory.
struct Usage {
  std::map<std::string, ThreadUsage> threads;
  uint64_t minorFaults = 0;
  double residentMegabytes = 0;
};

// What a process's threads did between two looks: a thread started meanwhile
// counts from its start; one that ended meanwhile took its counts along.
ThreadUsage Since(const Usage& before, const Usage& after) {
  ThreadUsage done;
  for (const auto& [thread, now] : after.threads) {
    const auto then = before.threads.find(thread);
    const ThreadUsage was = then != before.threads.end() ? then->second : ThreadUsage{};
    done.cpuSeconds += now.cpuSeconds - was.cpuSeconds;
    done.wakeups += now.wakeups - was.wakeups;
    done.preemptions += now.preemptions - was.preemptions;
  }
  return done;
}

Usage UsageOf(int pid) {
  Usage usage;
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream stat(process + "/stat");
  std::string line;
  // A process that has ended used nothing more.
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return usage;
  // After the name's closing parenthesis: state is field 3, minflt 10.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
  if (words.size() > 7) usage.minorFaults = std::stoull(words[7]);
  // rss, field 24, in pages.
  if (words.size() > 21) usage.residentMegabytes = std::stod(words[21]) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
  std::error_code failed;
  for (const auto& task : std::filesystem::directory_iterator(process + "/task", failed)) {
    ThreadUsage& thread = usage.threads[task.path().filename().string()];
    std::ifstream schedstat(task.path() / "schedstat");
    uint64_t runNanoseconds = 0;
    if (schedstat >> runNanoseconds) thread.cpuSeconds = static_cast<double>(runNanoseconds) / 1e9;
    std::ifstream status(task.path() / "status");
    for (std::string row; std::getline(status, row);) {
      if (row.starts_with("voluntary_ctxt_switches:")) thread.wakeups = std::stoull(row.substr(row.find(':') + 1));
      if (row.starts_with("nonvoluntary_ctxt_switches:")) {
        thread.preemptions = std::stoull(row.substr(row.find(':') + 1));
      }
    }
  }
  return usage;
}

// A process's processor time so far, all its threads (those ended too), to
// the nanosecond: the process's own counts in /proc come in ticks of 10 ms,
// a fifth of a start.
double ProcessorSeconds(int pid) {
  clockid_t clock{};
  timespec spent{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &spent) != 0) return 0;
  return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

// What a start cost the started process up to its first frame, summed over
// the starts of a repetition and reported a start: its processor time in
// milliseconds and the pages it touched first (counters cpu_ms and
// first_touched_pages).
class StartCost {
 public:
  void Add(int pid) {
    cpuSeconds_ += ProcessorSeconds(pid);
    faults_ += static_cast<double>(UsageOf(pid).minorFaults);
  }
  void Report(benchmark::State& state, const std::string& prefix = {}) const {
    state.counters[prefix + "cpu_ms"] = benchmark::Counter(cpuSeconds_ * 1000, benchmark::Counter::kAvgIterations);
    state.counters[prefix + "first_touched_pages"] = benchmark::Counter(faults_, benchmark::Counter::kAvgIterations);
  }

 private:
  double cpuSeconds_ = 0;
  double faults_ = 0;
};

// One start of a program: timed from its spawn until the run log notes its
// first frame, its cost added. Its pid, or -1 once the benchmark is told it
// did not start; `seconds` is the span, `failure` says why no first frame
// was noted (empty when one was).
int TimedStart(benchmark::State& state, ClientSetup& setup, const std::string& program,
               const std::vector<std::string>& args, StartCost& cost, double& seconds, std::string& failure) {
  const auto started = Clock::now();
  const int pid = platform::SpawnProcess(program, args);
  if (pid < 0) {
    state.SkipWithError("the program did not start");
    return -1;
  }
  failure = setup.WaitForFirstFrame(pid);
  seconds = std::chrono::duration<double>(Clock::now() - started).count();
  cost.Add(pid);
  return pid;
}

// The bare window's arguments: the note's file and the client's size.
std::vector<std::string> BareWindowArguments(ClientSetup& setup) {
  return {setup.RunLog(), std::to_string(kScreenWidth), std::to_string(kScreenHeight)};
}

// The pause before each paired start (see BM_StartToFirstFrame).
constexpr auto kStartSettle = std::chrono::milliseconds(500);

// One start of the floor's program, ended again; its span in seconds, or a
// negative number once the benchmark is told why it failed.
double FloorStart(benchmark::State& state, ClientSetup& setup, const std::string& program,
                  const std::vector<std::string>& args, StartCost& cost) {
  setup.Forget();
  double seconds = 0;
  std::string failure;
  const int pid = TimedStart(state, setup, program, args, cost, seconds, failure);
  if (pid < 0) return -1;
  End(pid);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return -1;
  }
  return seconds;
}

// One start of the client against a fresh local game server, ended again;
// its span in seconds, or a negative number once the benchmark is told why
// it failed.
double ClientStart(benchmark::State& state, ClientSetup& setup, StartCost& cost) {
  const std::unique_ptr<GameServer> serving = ServerForAStart(state, setup);
  if (serving == nullptr) return -1;
  GameServer& server = *serving;
  const std::string launch =
      "\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Start-up|" + std::to_string(server.Port()) + "\"";
  double seconds = 0;
  std::string failure;
  const int pid = TimedStart(state, setup, setup.Program(), {launch}, cost, seconds, failure);
  if (pid < 0) return -1;
  const bool ended = End(pid);
  server.StopServing();
  if (!failure.empty() || !ended) {
    state.SkipWithError(!failure.empty() ? failure.c_str() : "the program did not end on SIGTERM");
    return -1;
  }
  return seconds;
}

// Each client start is paired with a start of the bare window, the two in
// turns (the floor first in every other pair), each timed alike: a change
// of the machine's load then moves both, and floor_ratio, the client's span
// over the floor's in the same repetition, stays put (floor_ms and
// floor_cpu_ms are the paired floor's figures). Each start begins after a
// settle, untimed, so that what the display server still does for the
// program ended before it (its window and images torn down) falls on
// neither.
void BM_StartToFirstFrame(benchmark::State& state) {
  ClientSetup* ready = SetupOrSkip(state);
  if (ready == nullptr) return;
  ClientSetup& setup = *ready;
  StartCost cost, floorCost;
  double clientSeconds = 0, floorSeconds = 0;
  bool floorFirst = false;
  const auto floorStart = [&] {
    std::this_thread::sleep_for(kStartSettle);
    return FloorStart(state, setup, BARE_WINDOW_PROGRAM, BareWindowArguments(setup), floorCost);
  };
  const auto clientStart = [&] {
    std::this_thread::sleep_for(kStartSettle);
    return ClientStart(state, setup, cost);
  };
  for (auto _ : state) {
    double client = -1, floor = -1;
    if (floorFirst) {
      floor = floorStart();
      if (floor >= 0) client = clientStart();
    } else {
      client = clientStart();
      if (client >= 0) floor = floorStart();
    }
    if (client < 0 || floor < 0) return;
    state.SetIterationTime(client);
    clientSeconds += client;
    floorSeconds += floor;
    floorFirst = !floorFirst;
  }
  cost.Report(state);
  floorCost.Report(state, "floor_");
  state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["floor_ratio"] = clientSeconds / floorSeconds;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(kStartsPerRepetition)->Unit(benchmark::kMillisecond);

// The client at rest at the table: started by the local hall (as a player
// starts it), its game begun, the table's activities told as the server
// tells a player who arrives (the lottery's entry then keeps moving, as a
// player sees it), left alone, and then watched for ten seconds in which the
// player does nothing: its share of a core with the display server's and
// its page program's, and its wake-ups a second (see RestWatch).
constexpr int kHallWaitMs = 30000;
constexpr uint32_t kEnterGameRequest = 200110;

// The server answers the activities' requests and, as the client enters the
// game, tells it what the local session's server tells an arriving player.
void ServeActivities(GameServer& server, localgame::ActivityServerModel& activities) {
  activities.ScriptLocalSession();
  server.SetRequestHandler([&server, &activities](const localgame::WireMessage& request) {
    if (request.MessageId() == kEnterGameRequest) {
      for (const auto& [id, data] : activities.ArrivalNotices()) server.Push(id, data);
    }
    return activities.Answer(request);
  });
}

// The client at the table under the local hall; its pid, or -1.
int ClientAtTable(ClientSetup& setup, TestHallProcess& hall, const GameServer& server) {
  if (!hall.Started()) return -1;
  hall.Command("spawn " + setup.Program() + " 30|127.0.0.1|5|" + std::to_string(hall.Token()) +
               "|0|777|3|1|0|0|Zhang San|" + std::to_string(server.Port()));
  const std::string spawned = hall.Take("spawned ", kHallWaitMs);
  const std::string ready = hall.Take("post 37125 ", kHallWaitMs);
  if (spawned.empty() || ready.empty()) return -1;
  hall.Command("init-game " + ready.substr(11, ready.find(' ', 11) - 11) + " 777 3 1");
  return std::stoi(spawned.substr(8));
}

// The page program the client started (its child running kPageProgram), or -1.
int PageProgramOf(int client) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // After the name's closing parenthesis: state, then the parent's pid.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char processState = 0;
    int parent = -1;
    std::error_code unreadable;
    if (fields >> processState >> parent && parent == client &&
        std::filesystem::read_symlink(entry.path() / "exe", unreadable).filename() == kPageProgram) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

// A client left alone, watched for a span after a settle: its threads, the
// display server (its work meanwhile is that of the client's presents:
// nothing else draws on it), the page program the client started, and the
// local game server when it runs as a program of its own.
class RestWatch {
 public:
  RestWatch(int client, int display, int server = -1) {
    watched_[kClient].pid = client;
    watched_[kDisplay].pid = display;
    watched_[kServer].pid = server;
  }

  void Watch(std::chrono::milliseconds settle, std::chrono::milliseconds span) {
    std::this_thread::sleep_for(settle);
    watched_[kPage].pid = PageProgramOf(watched_[kClient].pid);
    for (Watched& watched : watched_) {
      if (watched.pid >= 0) watched.before = UsageOf(watched.pid);
    }
    std::this_thread::sleep_for(span);
    for (Watched& watched : watched_) {
      if (watched.pid >= 0) watched.after = UsageOf(watched.pid);
    }
    seconds_ = std::chrono::duration<double>(span).count();
  }

  // The counters, named after the prefix: the share of a core the client
  // and the display server took (client_percent, display_percent;
  // core_percent their sum), the client's wake-ups a second (wakeups_per_s;
  // preemptions_per_s counts the times it was pre-empted while it ran,
  // which are no wake-ups), the page program's share and wake-ups
  // (page_percent, page_wakeups_per_s: a program of its own, whose page
  // the client does not draw), the game server program's wake-ups
  // (server_wakeups_per_s), and the client's memory at the span's end
  // (resident_mb).
  void Report(benchmark::State& state, const std::string& prefix = {}) const {
    const auto done = [this](int which) { return Since(watched_[which].before, watched_[which].after); };
    const auto percent = [&](int which) { return done(which).cpuSeconds / seconds_ * 100; };
    const auto perSecond = [this](uint64_t count) { return static_cast<double>(count) / seconds_; };
    state.counters[prefix + "client_percent"] = percent(kClient);
    state.counters[prefix + "display_percent"] = percent(kDisplay);
    state.counters[prefix + "page_percent"] = percent(kPage);
    state.counters[prefix + "core_percent"] = percent(kClient) + percent(kDisplay);
    state.counters[prefix + "wakeups_per_s"] = perSecond(done(kClient).wakeups);
    state.counters[prefix + "preemptions_per_s"] = perSecond(done(kClient).preemptions);
    state.counters[prefix + "page_wakeups_per_s"] = perSecond(done(kPage).wakeups);
    if (watched_[kServer].pid >= 0) state.counters[prefix + "server_wakeups_per_s"] = perSecond(done(kServer).wakeups);
    state.counters[prefix + "resident_mb"] = watched_[kClient].after.residentMegabytes;
  }

 private:
  enum { kClient, kDisplay, kPage, kServer };
  // A process (-1: none) and what it had used before and after the span.
  struct Watched {
    int pid = -1;
    Usage before, after;
  };
  std::array<Watched, 4> watched_;
  double seconds_ = 1;
};

// What a client at rest is watched for: a settle, then the span.
constexpr auto kSettle = std::chrono::seconds(2), kRest = std::chrono::seconds(10);

// The client at the waiting table under the local hall, on the display
// server with this pid, at the scale factor in per cent (0: the
// desktop's), watched at rest.
void ClientAtRestAtTable(benchmark::State& state, ClientSetup& setup, int displayPid, int scalePercent) {
  setenv("PROJECT_SOURCE_DIR", PROJECT_ROOT, 0);
  for (auto _ : state) {
    localgame::ActivityServerModel activities;
    const std::unique_ptr<GameServer> serving = ServerForAStart(state, setup, [&activities](GameServer& server) {
      ServeActivities(server, activities);
    });
    if (serving == nullptr) return;
    GameServer& server = *serving;
    setup.WriteSettings(true, scalePercent);
    TestHallProcess hall({"--ini", setup.Settings()});
    const int pid = ClientAtTable(setup, hall, server);
    setup.WriteSettings(false);
    if (pid < 0 || !setup.WaitForFirstFrame(pid).empty()) {
      state.SkipWithError("the client did not come to the table");
      return;
    }
    RestWatch rest(pid, displayPid);
    rest.Watch(kSettle, kRest);
    const bool stayed = hall.Take("exited ", 0).empty();
    kill(pid, SIGTERM);
    hall.Take("exited ", kHallWaitMs);
    server.StopServing();
    if (!stayed) {
      state.SkipWithError("the client ended while it was watched");
      return;
    }
    rest.Report(state);
    state.SetIterationTime(std::chrono::duration<double>(kRest).count());
  }
}

void BM_ClientAtRest(benchmark::State& state) {
  ClientSetup* ready = SetupOrSkip(state);
  if (ready != nullptr) ClientAtRestAtTable(state, *ready, ready->DisplayServerPid(), 0);
}
BENCHMARK(BM_ClientAtRest)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The same at 200 % (the client's setting) on a screen of twice the pixels
// each way, so that the window's logical size is the resting client's
// above: the display server's share counts the scaled presents.
void BM_ClientAtRestAt200Percent(benchmark::State& state) {
  ClientSetup* ready = SetupOrSkip(state);
  if (ready == nullptr) return;
  const std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
  {
    XvfbSession screen(2 * kScreenWidth, 2 * kScreenHeight);
    if (screen.Started()) {
      ClientAtRestAtTable(state, *ready, screen.ServerPid(), 200);
    } else {
      state.SkipWithError("the 200 % screen's Xvfb did not start");
    }
  }
  // The other benchmarks present to the shared screen.
  setenv("DISPLAY", display.c_str(), 1);
}
BENCHMARK(BM_ClientAtRestAt200Percent)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The client at rest through a hand and after it: the local session (its
// hall starts the client, the local game server's bot in the other chair)
// deals a wall on which the bot wins; the player clicks the start button,
// "不加" and "不换", is then left alone (its claim and turn time out,
// auto-play takes over) and the hand runs to its settlement. The client is
// watched as the resting client above, with the local game server's
// wake-ups, in each state of the hand that waits for the player: at the
// table before the start (counters waiting_*), with the doubling's choice
// on screen (doubling_*), with the exchange's (exchange_*), in its own turn
// after its first draw (own_turn_*),
// and, once the server's log says the round ended, at the full table with
// the settlement shown (the counters without a prefix).
constexpr auto kSessionLimit = std::chrono::seconds(90);
// A state of the hand is watched this long: the player's own turn lasts 15
// seconds.
constexpr auto kStateSpan = std::chrono::seconds(5);
// A choice is watched once the deal's show, or the last choice's sound and
// fades (some 70 wake-ups a second for two seconds), are over.
constexpr auto kChoiceShown = std::chrono::seconds(4);
// On the 1366 x 768 screen the side panel shows and the table's area spans x 5
// to 1070: the start button (120 x 44) is centred on it 138 above the
// screen's bottom, the doubling's and exchange's second choice ("不加",
// "不换", 80 x 34) 80 right of the middle, 154 above the bottom.
constexpr std::array<int, 2> kStartButton{537, 630}, kSecondChoice{617, 614};
// The player's hand (62 x 86 tiles) stands from x 125 at the bottom, 48
// above the screen's: a point on its fifth tile.
constexpr std::array<int, 2> kOwnHand{400, 680};


// Waits until the session's game server log holds the line; false when the limit passed.
bool SessionLogHolds(const ScratchFolder& folder, const std::string& line) {
  return testsupport::WaitForText(folder, testsupport::kGameServerLog, line, kSessionLimit);
}

// Clicks at the point until the session's log holds the line: a button
// takes clicks once the table's animations before it are done.
bool ClickUntilLogged(const ScratchFolder& folder, std::array<int, 2> at, const std::string& line) {
  const auto deadline = Clock::now() + kSessionLimit;
  while (folder.Read(testsupport::kGameServerLog).find(line) == std::string::npos) {
    if (Clock::now() > deadline ||
        !XvfbSession::Xdotool({"mousemove", std::to_string(at[0]), std::to_string(at[1]), "click", "1"})) {
      return false;
    }
    testsupport::WaitForText(folder, testsupport::kGameServerLog, line, std::chrono::seconds(2));
  }
  return true;
}

// The pid of the process running this program file, or -1.
int ProcessOf(const std::string& program) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) == program) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

// Plays the hand to its end, watching the client and the server in the
// states it passes; empty when it ended, else why not.
std::string PlayTheHand(const ScratchFolder& folder, int displayPid, benchmark::State& state) {
  if (!SessionLogHolds(folder, "chair 0 request 401020")) return "the client did not come to the table";
  const int client = ProcessOf(folder.Path() + "qomi"), server = ProcessOf(LOCAL_GAME_SERVER);
  if (client < 0 || server < 0) return "the client or the game server is not running";
  // The pointer rests where the player's would: on the choice he is about
  // to click, on his hand in his turn.
  const auto watch = [&](std::array<int, 2> pointer, std::chrono::milliseconds settle,
                         std::chrono::milliseconds span, const std::string& prefix) {
    XvfbSession::Xdotool({"mousemove", std::to_string(pointer[0]), std::to_string(pointer[1])});
    RestWatch rest(client, displayPid, server);
    rest.Watch(settle, span);
    rest.Report(state, prefix);
  };
  watch(kStartButton, kSettle, kStateSpan, "waiting_");
  if (!ClickUntilLogged(folder, kStartButton, "chair 0 request 201160: 10")) return "the start was not taken";
  watch(kSecondChoice, kChoiceShown, kStateSpan, "doubling_");
  if (!ClickUntilLogged(folder, kSecondChoice, "chair 0 request 229616: 10")) return "no doubling choice";
  watch(kSecondChoice, kChoiceShown, kStateSpan, "exchange_");
  if (!ClickUntilLogged(folder, kSecondChoice, "chair 0 request 229618: 10")) return "no exchange choice";
  if (!SessionLogHolds(folder, "chair 0 request 229000: 10")) return "no own turn";
  watch(kOwnHand, kSettle, kStateSpan, "own_turn_");
  if (!SessionLogHolds(folder, "round 1 ended, flags ")) return "the round did not end";
  watch(kSecondChoice, kSettle, kRest, "");
  return ProcessOf(folder.Path() + "qomi") == client ? std::string() : "the client ended while it was watched";
}

void BM_ClientAtRestAfterAHand(benchmark::State& state) {
  ClientSetup* setup = SetupOrSkip(state);
  if (setup == nullptr) return;
  for (auto _ : state) {
    ScratchFolder folder;
    testsupport::LayOutClientFolder(folder, QOMI_PROGRAM, true);
    folder.Write("table.wall", localgame::ClaimsOfferedWallFile());
    const pid_t session = testsupport::StartLocalSession(
        folder, LOCAL_SESSION_SCRIPT, LOCAL_GAME_SERVER, {"--seed", "2", "--wall", folder.Path() + "table.wall"});
    const std::string failure =
        session > 0 ? PlayTheHand(folder, setup->DisplayServerPid(), state) : "the session did not start";
    if (session > 0) {
      kill(-session, SIGTERM);
      testsupport::WaitAtMost(session, kStartLimit);
    }
    if (!failure.empty()) {
      const std::string logs = folder.Read("session.log") + folder.Read(testsupport::kGameServerLog);
      state.SkipWithError((failure + "\n" + logs).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(kRest).count());
  }
}
BENCHMARK(BM_ClientAtRestAfterAHand)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The wait for a program of the floor, started with these arguments.
void RunFloor(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
  ClientSetup* ready = SetupOrSkip(state);
  if (ready == nullptr) return;
  ClientSetup& setup = *ready;
  StartCost cost;
  for (auto _ : state) {
    const double seconds = FloorStart(state, setup, program, args, cost);
    if (seconds < 0) return;
    state.SetIterationTime(seconds);
  }
  cost.Report(state);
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
  RunFloor(state, BARE_WINDOW_PROGRAM, BareWindowArguments(Setup()));
}
BENCHMARK(BM_BareWindowFloor)->UseManualTime()->Iterations(kStartsPerRepetition)->Unit(benchmark::kMillisecond);

}  // namespace
