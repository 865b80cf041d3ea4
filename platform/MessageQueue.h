#pragma once
// One thread's message queue: posted messages, messages sent from other threads
// (their senders block until this thread has handled them), the quit request,
// windows waiting for WM_PAINT and the thread's timers. A thread gets its queue
// the first time it uses the message functions or creates a window; until then
// posting to it fails, as on Win32.

#include "platform/InputState.h"
#include "platform/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// The calling thread's id: small, non-zero, never reused in the process.
DWORD GetCurrentThreadId();

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    // Which messages a retrieval accepts: a window (null = any; (HWND)-1 = only
    // thread messages) and an id range (0, 0 = all).
    struct Filter {
        HWND hwnd = nullptr;
        UINT first = 0;
        UINT last = 0;
        bool AcceptsId(UINT id) const;
        bool Accepts(HWND target, UINT id) const;
    };

    // Hooks through which the thread that owns the display reads device events
    // while it waits for messages: pump() turns pending events into messages,
    // wait() blocks until an event or the time-out (ms, -1 = none), wake()
    // interrupts wait() from any thread.
    struct EventSource {
        std::function<void()> pump;
        std::function<void(int timeoutMs)> wait;
        std::function<void()> wake;
    };
    // Runs on the owner thread whenever a retrieval finds no posted message,
    // no quit, no paint and no due timer, or the posted messages have had
    // their turn (see kPostedTurn), just before it looks at the timers again
    // (or waits): a window
    // whose work comes and goes sets its timer for the next piece of work
    // here instead of keeping a fast one running while it has nothing to do.
    // It may set and kill timers; it must not post or wait.
    using IdleHandler = std::function<void()>;

    explicit MessageQueue(DWORD threadId);

    // The calling thread's queue, created on first use.
    static std::shared_ptr<MessageQueue> Current();
    // The queue of a thread that has one, else null.
    static std::shared_ptr<MessageQueue> ForThread(DWORD threadId);
    // The calling thread is about to end: its queue closes now (later posts
    // fail, waiting senders get 0) and its windows go without messages.
    static void EndCurrentThread();
    // Wakes every waiting retrieval (the manual timer clock moved).
    static void WakeAll();

    DWORD ThreadId() const { return threadId_; }

    // Appends a posted message; false when the thread has ended. A keyboard or
    // mouse message keeps the keyboard of this moment, which GetKeyState
    // answers once the owner thread takes the message. `drop`, if any, frees
    // what the words own should the message be dropped untaken.
    bool Post(const MSG& msg, DROPPROC drop = nullptr);
    // From another thread: queues a sent message and waits for its result,
    // handling messages sent to the calling thread meanwhile. WM_COPYDATA's
    // bytes are copied and stay valid while the receiver handles it. 0 when the
    // receiving thread ends first.
    LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The owner thread waits until ready() answers true or the deadline
    // passes, handling messages sent to it meanwhile (so a peer that delivers
    // to this thread cannot stall the wait). ready() runs under the queue's
    // lock and must not post to it; whoever makes it true wakes the queue
    // afterwards (WakeAll). Answers ready()'s last answer.
    bool WaitHandlingSent(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline);
    void PostQuit(int exitCode);

    // Handles sent messages, then takes the first accepted message in Win32
    // order: posted, quit, paint, timer. With wait, blocks until one comes;
    // without, answers false when there is none. remove = false leaves it queued.
    // Posted messages taken in a row make a turn of at most kPostedTurn of
    // them or kPostedTurnMs; after it, quit, paint or a due timer goes first
    // once: a thread that posts to this one faster than it handles them must
    // not hold its drawing, its ticks and what they do for input off for as
    // long as the stream lasts (Win32 would).
    bool Get(MSG& out, const Filter& filter, bool remove, bool wait);
    static constexpr unsigned kPostedTurn = 32;
    static constexpr std::uint64_t kPostedTurnMs = 10;

    // toleranceMs: how late the timer may come when nothing else wakes the
    // thread (the wait ends then at the latest); a wake-up before that takes it
    // once it is due.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, UINT toleranceMs = 0);
    bool KillTimer(HWND hwnd, UINT_PTR id);

    // Answers the id that removes it again.
    std::uint64_t AddIdleHandler(IdleHandler handler);
    void RemoveIdleHandler(std::uint64_t id);

    // Marks or clears a window's paint request; answers whether it was marked.
    bool SetPaintPending(HWND hwnd, bool pending);
    // A destroyed window's posted messages (their words dropped), paint
    // request and timers go.
    void ForgetWindow(HWND hwnd);

    void SetEventSource(EventSource source);
    // The thread ended: later posts fail, waiting senders get 0, what was
    // posted is dropped.
    void Close();

private:
    struct SentMessage;
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT period;
        std::uint64_t due;
        TIMERPROC proc;
        UINT tolerance;
    };

    struct Posted {
        MSG msg;
        bool input = false;
        detail::KeyboardSnapshot keys{};
        DROPPROC drop = nullptr;
    };
    // Outside the lock: a drop procedure may post.
    static void Drop(const std::vector<Posted>& dropped);

    void Wake();
    void WaitForReply(const std::shared_ptr<SentMessage>& record);
    void HandleOneSent(std::unique_lock<std::mutex>& lock);
    void Complete(SentMessage& record, LRESULT result);
    bool TakePosted(MSG& out, const Filter& filter, bool remove);
    bool TakePaint(MSG& out, const Filter& filter, bool remove);
    bool TakeTimer(MSG& out, const Filter& filter, bool remove, std::uint64_t now, std::uint64_t& nextDue);
    bool PostedTurnOver() const;
    // A message other than a posted one was taken: the posted ones start a new turn.
    bool TookOthers(bool removed);
    void WaitLocked(std::unique_lock<std::mutex>& lock, std::uint64_t nextDue, std::uint64_t now);
    void RunIdleHandlers(std::unique_lock<std::mutex>& lock);

    const DWORD threadId_;
    std::mutex mutex_;
    std::condition_variable wakeup_;
    std::deque<Posted> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::vector<HWND> paintPending_;
    std::vector<Timer> timers_;
    std::vector<std::pair<std::uint64_t, IdleHandler>> idleHandlers_;
    std::uint64_t nextIdleHandlerId_ = 1;
    std::uint64_t wakeups_ = 0;  // wakes from other threads, so far
    UINT_PTR nextThreadTimerId_ = 1;
    // Taken since quit, paint or a timer last had their turn, the first at postedTurnStart_.
    unsigned postedInARow_ = 0;
    std::uint64_t postedTurnStart_ = 0;
    bool quit_ = false;
    int quitCode_ = 0;
    bool closed_ = false;
    EventSource source_;
};

} // namespace platform
