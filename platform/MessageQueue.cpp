/*
 * Keeps one queue per thread, which other threads post to, send to and wake. A writer changes the
 * queue under its mutex, releases it and then calls Wake; Get, on the owner thread, goes through
 * device events, sent messages, posted messages, quit, paint and timers until it can answer. A
 * sent message is a record shared by both threads: the receiver runs the window procedure, then
 * stores the result under the sender's mutex. Window procedures, event hooks, idle handlers and
 * drop procedures run without the queue's lock, because they may call back into the queue.
 */
#include "platform/MessageQueue.h"

#include "platform/TimerClock.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

namespace platform {

// Held by shared pointer on both the sending and the receiving side, so neither has to outlive the
// other. The result and done are written under the sender's mutex, not the receiver's, since the
// sender waits on its own queue.
struct MessageQueue::SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::uint8_t> copiedBytes;
    COPYDATASTRUCT copyData;
    std::shared_ptr<MessageQueue> sender;
    LRESULT result = 0;
    bool done = false;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

// Never destroyed: threads may end (and unregister) during process exit.
Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

std::atomic<DWORD> nextThreadId{1};

struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue;
    // Runs from EndCurrentThread or, at the latest, from the destructor at thread exit; a second
    // call finds no queue and does nothing.
    void End()
    {
        if (!queue)
            return;
        {
            // Leaves the registry first, so that ForThread stops finding the queue. A thread that
            // already holds the pointer is turned away by closed_.
            std::lock_guard lock(registry().mutex);
            registry().queues.erase(queue->ThreadId());
        }
        detail::ForgetThreadWindows(queue->ThreadId());
        queue->Close();
        // If the thread calls Current after this, it gets a new, open queue under the same id.
        queue.reset();
    }
    ~ThreadQueue() { End(); }
};

thread_local ThreadQueue threadQueue;

} // namespace

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = nextThreadId.fetch_add(1);
    return id;
}

bool MessageQueue::Filter::AcceptsId(UINT id) const
{
    // Only the pair 0, 0 means all: first = 5 with last = 0 accepts no id.
    return (first == 0 && last == 0) || (id >= first && id <= last);
}

bool MessageQueue::Filter::Accepts(HWND target, UINT id) const
{
    if (hwnd == reinterpret_cast<HWND>(std::intptr_t{-1})) {
        if (target != nullptr)
            return false;
    } else if (hwnd != nullptr && hwnd != target) {
        return false;
    }
    return AcceptsId(id);
}

MessageQueue::MessageQueue(DWORD threadId) : threadId_(threadId) {}

std::shared_ptr<MessageQueue> MessageQueue::Current()
{
    // The pointer is thread-local, so testing it needs no lock; only the shared map does.
    if (!threadQueue.queue) {
        auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
        std::lock_guard lock(registry().mutex);
        registry().queues[queue->ThreadId()] = queue;
        threadQueue.queue = std::move(queue);
    }
    return threadQueue.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThread(DWORD threadId)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(threadId);
    return it == registry().queues.end() ? nullptr : it->second;
}

void MessageQueue::EndCurrentThread() { threadQueue.End(); }

void MessageQueue::WakeAll()
{
    // Copying the pointers lets the registry's lock go before Wake takes a queue's lock and runs
    // its hook.
    std::vector<std::shared_ptr<MessageQueue>> all;
    {
        std::lock_guard lock(registry().mutex);
        for (auto& entry : registry().queues)
            all.push_back(entry.second);
    }
    for (auto& queue : all)
        queue->Wake();
}

void MessageQueue::Wake()
{
    // The owner thread is not waiting while it runs this: it looks at what
    // changed before it waits again, and a wake of its own would only cost it
    // another round through its event source.
    if (GetCurrentThreadId() == threadId_)
        return;
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        // Counted as well as notified: a notification reaches nobody while the owner runs
        // unlocked, and Get compares the count before it waits.
        ++wakeups_;
        wakeup_.notify_all();
        // Copied so that it can run unlocked, even if SetEventSource replaces the hooks meanwhile.
        wake = source_.wake;
    }
    if (wake)
        wake();
}

bool MessageQueue::Post(const MSG& msg, DROPPROC drop)
{
    {
        std::lock_guard lock(mutex_);
        // Close sets closed_ under this same lock, so a message is either refused here, its words
        // staying the caller's, or queued in time for Close to drop it.
        if (closed_)
            return false;
        Posted& posted = posted_.emplace_back(Posted{msg});
        posted.drop = drop;
        // Replaces whatever time the caller filled in.
        posted.msg.time = static_cast<DWORD>(TimerClock::Now());
        posted.input = detail::IsInputMessage(msg.message);
        if (posted.input)
            posted.keys = detail::TakeKeyboardSnapshot();
    }
    Wake();
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        quitCode_ = exitCode;
    }
    Wake();
}

LRESULT MessageQueue::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = std::make_shared<SentMessage>();
    record->hwnd = hwnd;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
    record->sender = Current();
    if (message == WM_COPYDATA && lParam != 0) {
        // The receiver gets its own copy of the bytes, never the sender's memory.
        const auto* source = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const std::uint8_t*>(source->lpData);
        if (bytes != nullptr)
            record->copiedBytes.assign(bytes, bytes + source->cbData);
        record->copyData.dwData = source->dwData;
        // The size comes from the copy: a null lpData with cbData 12 arrives as 0 bytes and a null
        // pointer.
        record->copyData.cbData = static_cast<DWORD>(record->copiedBytes.size());
        record->copyData.lpData = record->copiedBytes.empty() ? nullptr : record->copiedBytes.data();
        // Points into the record itself, which HandleOneSent keeps alive while the receiver's
        // procedure runs.
        record->lParam = reinterpret_cast<LPARAM>(&record->copyData);
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return 0;
        sent_.push_back(record);
    }
    Wake();
    // The wait is on the calling thread's queue, not on this one.
    record->sender->WaitForReply(record);
    return record->result;
}

// Serving sent_ while waiting keeps two threads that send to each other from blocking for good: A,
// waiting for B's answer, still handles what B sends to A.
void MessageQueue::WaitForReply(const std::shared_ptr<SentMessage>& record)
{
    std::unique_lock lock(mutex_);
    while (!record->done) {
        if (!sent_.empty())
            HandleOneSent(lock);
        else
            wakeup_.wait(lock);
    }
}

bool MessageQueue::WaitHandlingSent(const std::function<bool()>& ready,
                                    std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // The deadline counts only once no sent message is left, so handling them may run past it.
    // After a time-out ready() is asked once more, as it may have turned true at the last moment.
    while (!ready()) {
        if (!sent_.empty())
            HandleOneSent(lock);
        else if (wakeup_.wait_until(lock, deadline) == std::cv_status::timeout)
            return ready();
    }
    return true;
}

// Entered and left with the lock held, but releases it in between, so that the handler can post,
// send or run a loop of its own. Whatever the caller read from the queue before may be outdated
// afterwards; callers therefore check their conditions again.
void MessageQueue::HandleOneSent(std::unique_lock<std::mutex>& lock)
{
    auto record = sent_.front();
    // Removed before the lock goes, or a nested loop in the handler would handle the same message
    // again.
    sent_.pop_front();
    lock.unlock();
    LRESULT result = SendMessage(record->hwnd, record->message, record->wParam, record->lParam);
    Complete(*record, result);
    lock.lock();
}

// Must run without this queue's lock: two threads completing each other's messages would otherwise
// each hold one mutex and wait for the other. Notifying wakeup_ is enough, since WaitForReply
// waits on it and not in the event source.
void MessageQueue::Complete(SentMessage& record, LRESULT result)
{
    MessageQueue& sender = *record.sender;
    std::lock_guard lock(sender.mutex_);
    record.result = result;
    record.done = true;
    sender.wakeup_.notify_all();
}

bool MessageQueue::TakePosted(MSG& out, const Filter& filter, bool remove)
{
    // Takes the oldest accepted message; those the filter refuses keep their places.
    auto it = std::find_if(posted_.begin(), posted_.end(),
                           [&](const Posted& p) { return filter.Accepts(p.msg.hwnd, p.msg.message); });
    if (it == posted_.end())
        return false;
    out = it->msg;
    if (remove) {
        // Looking without removing leaves the key state alone; it moves on only with the message
        // taken.
        if (it->input)
            detail::SetMessageKeyState(it->keys);
        posted_.erase(it);
    }
    return true;
}

bool MessageQueue::TakePaint(MSG& out, const Filter& filter, bool remove)
{
    auto it = std::find_if(paintPending_.begin(), paintPending_.end(),
                           [&](HWND h) { return filter.Accepts(h, WM_PAINT); });
    if (it == paintPending_.end())
        return false;
    out = MSG{*it, WM_PAINT, 0, 0, static_cast<DWORD>(TimerClock::Now()), {}};
    // Taken once per invalidation: a handler that does not validate is not
    // flooded with repeats.
    if (remove)
        paintPending_.erase(it);
    return true;
}

// Picks the accepted timer with the earliest due time, and reports in nextDue how long a wait may
// last. With one timer due at 100, tolerance 20, and another at 110, tolerance 0, nextDue is
// min(120, 110) = 110; that one wake-up then serves both. It stays UINT64_MAX when no timer is
// accepted.
bool MessageQueue::TakeTimer(MSG& out, const Filter& filter, bool remove, std::uint64_t now,
                             std::uint64_t& nextDue)
{
    nextDue = UINT64_MAX;
    Timer* earliest = nullptr;
    for (Timer& timer : timers_) {
        if (!filter.Accepts(timer.hwnd, WM_TIMER))
            continue;
        if (earliest == nullptr || timer.due < earliest->due)
            earliest = &timer;
        // The wait lasts until the first timer that may come no later.
        nextDue = std::min(nextDue, timer.due + timer.tolerance);
    }
    if (earliest == nullptr)
        return false;
    if (earliest->due > now)
        return false;
    out = MSG{earliest->hwnd, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc),
              static_cast<DWORD>(now), {}};
    if (remove) {
        // Keep the period on average; after a stall fire once, not a burst.
        std::uint64_t next = earliest->due + earliest->period;
        // With due 100 and period 10, a timer taken at 104 is next due at 110; taken at 135, where
        // 110 has passed, at 145.
        earliest->due = next > now ? next : now + earliest->period;
    }
    return true;
}

bool MessageQueue::Get(MSG& out, const Filter& filter, bool remove, bool wait)
{
    for (;;) {
        std::function<void()> pump;
        {
            std::lock_guard lock(mutex_);
            // Copied to run unlocked, because pump posts its messages to a queue and Post takes
            // the lock.
            pump = source_.pump;
        }
        if (pump)
            pump();
        std::unique_lock lock(mutex_);
        // Sent messages go first whatever the filter says. The round then starts over, since the
        // handler may have changed anything.
        if (!sent_.empty()) {
            HandleOneSent(lock);
            continue;
        }
        // When the turn is over this round passes the posted messages by: after 32 taken in a row,
        // a pending paint comes before the 33rd.
        const bool othersTurn = PostedTurnOver();
        if (!othersTurn && TakePosted(out, filter, remove)) {
            // Only removed messages count towards a turn, and the first one starts its clock.
            if (remove && postedInARow_++ == 0)
                postedTurnStart_ = TimerClock::Now();
            return true;
        }
        if (!othersTurn)
            postedInARow_ = 0;  // none waits: the next one starts a turn
        // The quit request belongs to no window, so only the id range can refuse it. Being a flag,
        // two PostQuit calls before it is taken give one WM_QUIT, with the later code.
        if (quit_ && filter.AcceptsId(WM_QUIT)) {
            out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0,
                      static_cast<DWORD>(TimerClock::Now()), {}};
            if (remove)
                quit_ = false;
            return TookOthers(remove);
        }
        if (TakePaint(out, filter, remove))
            return TookOthers(remove);
        const std::uint64_t wakeups = wakeups_;
        std::uint64_t now = TimerClock::Now();
        std::uint64_t nextDue = UINT64_MAX;
        // A due timer goes without asking the idle handlers first: they set
        // timers for work to come, which they do before the thread waits.
        if (TakeTimer(out, filter, remove, now, nextDue))
            return TookOthers(remove);
        RunIdleHandlers(lock);
        // The handlers may have set or killed timers, and took time themselves, so both the clock
        // and the timers are read again.
        now = TimerClock::Now();
        if (TakeTimer(out, filter, remove, now, nextDue))
            return TookOthers(remove);
        // Comes before the test of wait: this round has not looked at the posted messages, so it
        // cannot yet answer that there are none.
        if (othersTurn) {
            // Nothing else waits: the posted messages go on.
            postedInARow_ = 0;
            continue;
        }
        if (!wait)
            return false;
        // The idle handlers ran without the lock: what another thread posted
        // or sent meanwhile already woke nobody, and is taken now rather than
        // after the next timer (or never, with none set).
        if (wakeups_ == wakeups)
            WaitLocked(lock, nextDue, now);
    }
}

bool MessageQueue::PostedTurnOver() const
{
    // A turn begun at 1000 ends at 1010 even after three messages. Without a message taken,
    // postedTurnStart_ is left over from an earlier turn and is not consulted.
    return postedInARow_ >= kPostedTurn ||
           (postedInARow_ > 0 && TimerClock::Now() >= postedTurnStart_ + kPostedTurnMs);
}

bool MessageQueue::TookOthers(bool removed)
{
    // A message merely looked at has not had its turn, so the count stays.
    if (removed)
        postedInARow_ = 0;
    return true;
}

void MessageQueue::WaitLocked(std::unique_lock<std::mutex>& lock, std::uint64_t nextDue, std::uint64_t now)
{
    if (!source_.wait) {
        TimerClock::WaitUntil(wakeup_, lock, nextDue);
        return;
    }
    auto wait = source_.wait;
    int timeout = -1;
    // nextDue lies after now, because TakeTimer has just found nothing due, so the subtraction
    // cannot wrap. A timer 250 away gives 250; one 5000 away gives 1000, after which Get goes
    // round and waits again. A manual clock does not follow real time, hence the short wait of 1.
    if (nextDue != UINT64_MAX)
        timeout = TimerClock::IsManual() ? 1 : static_cast<int>(std::min<std::uint64_t>(nextDue - now, 1000));
    lock.unlock();
    wait(timeout);
    lock.lock();
}

void MessageQueue::RunIdleHandlers(std::unique_lock<std::mutex>& lock)
{
    if (idleHandlers_.empty())
        return;
    // A copy: a handler may remove itself or another.
    const auto handlers = idleHandlers_;
    lock.unlock();
    // Works through the copy, so a handler removed during the round may still run once more.
    for (const auto& [id, handler] : handlers)
        handler();
    lock.lock();
}

std::uint64_t MessageQueue::AddIdleHandler(IdleHandler handler)
{
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextIdleHandlerId_++;
    idleHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void MessageQueue::RemoveIdleHandler(std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(idleHandlers_, [id](const auto& entry) { return entry.first == id; });
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, UINT toleranceMs)
{
    // A period of 0 would leave the timer due again the moment it was taken.
    const UINT period = std::max<UINT>(periodMs, 1);
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // For a thread timer the given id matters only if it names an existing one, which is then
        // replaced. Otherwise the answered id is the one to pass to KillTimer.
        if (hwnd == nullptr && it == timers_.end()) {
            // A thread timer gets an id of its own, like Win32's.
            while (std::any_of(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.hwnd == nullptr && t.id == nextThreadTimerId_; }))
                ++nextThreadTimerId_;
            id = nextThreadTimerId_++;
        }
        Timer timer{hwnd, id, period, TimerClock::Now() + period, proc, toleranceMs};
        if (it != timers_.end())
            *it = timer;
        else
            timers_.push_back(timer);
    }
    Wake();
    return id;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end())
        return false;
    // Timer messages are made on retrieval, not queued, so killing the timer leaves none of them
    // behind.
    timers_.erase(it);
    return true;
}

bool MessageQueue::SetPaintPending(HWND hwnd, bool pending)
{
    {
        std::lock_guard lock(mutex_);
        auto it = std::find(paintPending_.begin(), paintPending_.end(), hwnd);
        const bool was = it != paintPending_.end();
        if (!pending) {
            if (was)
                paintPending_.erase(it);
            return was;
        }
        // A window already marked is neither added twice nor woken for again.
        if (was || closed_)
            return was;
        paintPending_.push_back(hwnd);
    }
    Wake();
    return false;
}

// Messages sent to the window stay in sent_, so that their senders still get an answer. A null
// hwnd would match the thread's own messages and timers.
void MessageQueue::ForgetWindow(HWND hwnd)
{
    std::vector<Posted> dropped;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(posted_, [&](const Posted& p) {
            if (p.msg.hwnd != hwnd)
                return false;
            dropped.push_back(p);
            return true;
        });
        std::erase(paintPending_, hwnd);
        std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
    }
    Drop(dropped);
}

void MessageQueue::Drop(const std::vector<Posted>& dropped)
{
    for (const Posted& posted : dropped) {
        if (posted.drop != nullptr)
            posted.drop(posted.msg.wParam, posted.msg.lParam);
    }
}

void MessageQueue::SetEventSource(EventSource source)
{
    // A Get already inside pump or wait finishes with its own copy of the old hooks.
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void MessageQueue::Close()
{
    std::deque<std::shared_ptr<SentMessage>> waiting;
    std::vector<Posted> dropped;
    {
        std::lock_guard lock(mutex_);
        // Set together with the emptying, under one lock, so nothing can be queued behind it.
        closed_ = true;
        waiting.swap(sent_);
        dropped.assign(posted_.begin(), posted_.end());
        posted_.clear();
        timers_.clear();
        paintPending_.clear();
        idleHandlers_.clear();
        source_ = {};
    }
    // Each sender is blocked until its record is done, so every one must be completed, and only
    // after this queue's lock is released, as Complete locks the sender's.
    for (auto& record : waiting)
        Complete(*record, 0);
    Drop(dropped);
}

} // namespace platform
