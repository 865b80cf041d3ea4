#include "platform/sdl/SdlMessageBox.h"

#include "platform/TextEncoding.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <vector>

namespace platform {
namespace {

struct Button {
    int id;
    const char* label;
};

std::vector<Button> ButtonsOf(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

Uint32 IconFlag(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The button Escape stands for: Cancel when there is one, as on Win32; a lone
// OK counts as OK; 0 for none (closing such a box answers its default).
int EscapeAnswer(const std::vector<Button>& buttons)
{
    for (const Button& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? buttons.front().id : 0;
}

// SDL shows an X11 box in a child it forks and waits for. To close an open box
// when the program ends, that child tells its process id through memory the
// parent shares, and the ending kills it; SDL's wait then returns.
struct BoxChild {
    std::atomic<pid_t> pid{0};
    std::atomic<bool> ending{false};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "shared between processes");

// The thread inside SDL_ShowMessageBox, whether one is, and the process it
// runs in; read by the fork handler in the child, where they are the forking
// thread's copy.
pthread_t boxThread;
bool showingBox = false;
pid_t boxParent = 0;

BoxChild* SharedBoxChild();

// The box's child must not outlive the program, however it ends: killed or
// crashed, the program's end kills the child; a quit signal ends the child
// itself, which inherited the program's mask that leaves them to its watcher
// and SDL's handlers that only queue a quit event. Async-signal-safe calls only.
void TieBoxChildToParent()
{
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int quit : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&quitSignals, quit);
        sigaction(quit, &byDefault, nullptr);
    }
    sigprocmask(SIG_UNBLOCK, &quitSignals, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program ended before the line above: the child has a new parent
    // already and would wait for no signal.
    if (getppid() != boxParent)
        _exit(1);
}

// Runs in every child forked by the process; only the one SDL forks for a box
// while we show one records itself. No allocation here: another thread may
// have held the allocator at the fork.
void RecordBoxChild()
{
    if (!showingBox || !pthread_equal(pthread_self(), boxThread))
        return;
    TieBoxChildToParent();
    BoxChild* shared = SharedBoxChild();
    shared->pid.store(getpid());
    // The ending came between the parent's check and this fork: it saw no pid.
    if (shared->ending.load())
        _exit(1);
}

BoxChild* SharedBoxChild()
{
    static BoxChild* const shared = [] {
        void* page = mmap(nullptr, sizeof(BoxChild), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return static_cast<BoxChild*>(nullptr);
        pthread_atfork(nullptr, nullptr, RecordBoxChild);
        return new (page) BoxChild;
    }();
    return shared;
}

// What a box answers when closed without a button.
int ClosingAnswer(int escapeAnswer, int defaultAnswer) { return escapeAnswer != 0 ? escapeAnswer : defaultAnswer; }

bool Ending()
{
    BoxChild* shared = SharedBoxChild();
    return shared != nullptr && shared->ending.load();
}

// Shows the box through SDL, the box's child known to EndSdlMessageBoxes
// meanwhile; SDL's result.
int ShowEndably(const SDL_MessageBoxData& data, int& button)
{
    BoxChild* shared = SharedBoxChild();
    boxThread = pthread_self();
    boxParent = getpid();
    showingBox = true;
    const int result = SDL_ShowMessageBox(&data, &button);
    showingBox = false;
    if (shared != nullptr)
        shared->pid.store(0);
    return result;
}

} // namespace

int SdlMessageBox(const MessageBoxRequest& request)
{
    const std::vector<Button> buttons = ButtonsOf(request.style);
    const int defaultAnswer = DefaultMessageBoxAnswer(request.style);
    const int escapeAnswer = EscapeAnswer(buttons);
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (const Button& b : buttons) {
        Uint32 flags = 0;
        if (b.id == defaultAnswer)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.id == escapeAnswer)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label});
    }
    const std::string title = GbkToUtf8(request.caption).value_or(std::string{});
    const std::string text = GbkToUtf8(request.text).value_or(std::string{});
    const SDL_MessageBoxData data{IconFlag(request.style) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, nullptr,
                                  title.c_str(), text.c_str(), static_cast<int>(sdlButtons.size()),
                                  sdlButtons.data(), nullptr};

    if (Ending())
        return ClosingAnswer(escapeAnswer, defaultAnswer);
    int button = -1;
    const int result = ShowEndably(data, button);
    // A box killed by the ending fails in SDL; it is closed, not failed.
    if (Ending())
        return ClosingAnswer(escapeAnswer, defaultAnswer);
    if (result != 0)
        return HeadlessMessageBox(request);
    if (button >= 0)
        return button;
    return ClosingAnswer(escapeAnswer, defaultAnswer);
}

void InstallSdlMessageBox() { SetMessageBoxBackend(SdlMessageBox); }

void EndSdlMessageBoxes()
{
    BoxChild* shared = SharedBoxChild();
    if (shared == nullptr)
        return;
    shared->ending.store(true);
    if (const pid_t child = shared->pid.load(); child > 0)
        kill(child, SIGKILL);
}

} // namespace platform
