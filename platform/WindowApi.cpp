/*
 * Keeps the process-wide registry of windows and classes and builds the Win32-shaped window calls
 * on it. A message sent on the window's own thread goes straight to Deliver, which picks the C++
 * object or the procedure; from another thread it goes through the owner's MessageQueue. One mutex
 * guards the registry and the changeable fields of its records, and it is released before a
 * message is delivered, because handlers call back into these functions. Handles that belong to a
 * hall transport name a window of another process and take their own branches.
 */
#include "platform/WindowApi.h"

#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/HallTransport.h"
#include "platform/InputState.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Never changed once registered, so it is read through a record without the lock. Each window
// shares ownership of its class.
struct WindowClass {
    std::string name;
    WNDPROC proc;
    UINT style;
    HCURSOR cursor;
};

// The handle, class, thread, parent and messageOnly are fixed before the record enters the
// registry and are read without the lock; fields that change later go through Locked. A caller's
// shared pointer keeps the record usable after the window has left the registry.
struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    Window* object = nullptr;
    DWORD threadId = 0;
    HWND parent = nullptr;
    LONG style = 0;
    DWORD exStyle = 0;
    std::string title;
    // In the parent's client coordinates for a child, in screen coordinates for a window without a
    // parent.
    RECT rect;
    LONG_PTR userData = 0;
    LONG_PTR id = 0; // a child's control id
    bool messageOnly = false;
    // The window's own flag; the state of its parents is not part of it.
    bool visible = false;
    // The display backend made a window for this one; backend calls are made only when it is set.
    bool native = false;
    // Set once, by DestroyWindow. ChildrenOf and FindWindow then pass the window over, while Find
    // still answers it until the record is removed.
    bool destroying = false;
};

// Folds ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// names stay as they are. Null becomes the empty name.
std::string FoldCase(const char* name)
{
    std::string folded = name != nullptr ? name : "";
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

struct State {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const WindowClass>> classes; // by folded name
    std::unordered_map<std::uint32_t, std::shared_ptr<WindowRecord>> windows;
    // Rises by 2 for each window and does not go back, so a handle kept after its window is gone
    // does not match a newer one unless the 32-bit counter wraps.
    std::uint32_t nextToken = 0x10010;
};

// Never destroyed: threads may end and forget their windows during exit.
State& state()
{
    static State* instance = new State;
    return *instance;
}

// Carries the object from Window::CreateEx to CreateWindowEx; being per thread, it cannot reach a
// window that another thread is creating.
thread_local Window* objectBeingCreated = nullptr;

// The answer says that the window was registered at the time of the look-up; another thread may
// remove it right after.
std::shared_ptr<WindowRecord> Find(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    std::lock_guard lock(state().mutex);
    auto it = state().windows.find(HandleToToken(hwnd));
    return it == state().windows.end() ? nullptr : it->second;
}

bool OwnedByCaller(const WindowRecord& record) { return record.threadId == GetCurrentThreadId(); }

// Reads or changes a record's fields under the registry lock.
template <typename F>
auto Locked(F&& f)
{
    // The mutex is not recursive, so f must not call Find or anything that sends a message. The
    // result is returned by value, so a title is copied while the lock is held.
    std::lock_guard lock(state().mutex);
    return f();
}

// Object and procedure are copied under the lock and called without it. With an object attached
// the procedure runs only if the object passes the message on. Taking the record and not the
// handle spares a second look-up.
LRESULT Deliver(const std::shared_ptr<WindowRecord>& record, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto [object, proc] = Locked([&] { return std::pair{record->object, record->proc}; });
    if (object != nullptr)
        return object->OnMessage(message, wParam, lParam);
    return proc(record->handle, message, wParam, lParam);
}

// Answers a snapshot, so callers may destroy windows while they walk it.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    std::lock_guard lock(state().mutex);
    for (auto& [token, record] : state().windows)
        if (record->parent == parent && !record->destroying)
            children.push_back(record->handle);
    // In the order they were made (handles grow).
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return HandleToToken(a) < HandleToToken(b); });
    return children;
}

void Remove(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    state().windows.erase(HandleToToken(hwnd));
}

} // namespace

// A name that is taken, whatever its letter case, keeps its first class and the call answers
// FALSE. A null procedure is refused because Deliver calls the procedure without a check.
BOOL RegisterClass(const WNDCLASS& windowClass)
{
    std::string key = FoldCase(windowClass.lpszClassName);
    if (key.empty() || windowClass.lpfnWndProc == nullptr)
        return FALSE;
    auto entry = std::make_shared<const WindowClass>(
        WindowClass{windowClass.lpszClassName, windowClass.lpfnWndProc, windowClass.style, windowClass.hCursor});
    std::lock_guard lock(state().mutex);
    return state().classes.emplace(key, std::move(entry)).second ? TRUE : FALSE;
}

// Windows already made keep their class through their records; only new ones can no longer be
// created from it.
BOOL UnregisterClass(const char* className)
{
    std::lock_guard lock(state().mutex);
    return state().classes.erase(FoldCase(className)) > 0 ? TRUE : FALSE;
}

// Registers the record, attaches the object, makes the backend window and only then sends
// WM_CREATE, so the handler can already use the handle. WM_SIZE, WM_MOVE and, for WS_VISIBLE,
// showing follow. Answers null for a dead parent, an unknown class, a WM_CREATE answer of -1 or a
// window that was destroyed during WM_CREATE.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, LONG style, int x, int y,
                    int width, int height, HWND parent, void* param)
{
    // Taken before anything can fail or call out, so a window created inside this one's handlers
    // does not get the same object.
    Window* object = std::exchange(objectBeingCreated, nullptr);
    const bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly)
        parent = nullptr;
    else if (parent != nullptr && !IsWindow(parent))
        return nullptr;
    // x decides for y and width for height: a default x puts the window at 0, 0 whatever y says.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    auto queue = MessageQueue::Current();
    auto record = std::make_shared<WindowRecord>();
    {
        std::lock_guard lock(state().mutex);
        auto it = state().classes.find(FoldCase(className));
        if (it == state().classes.end())
            return nullptr;
        // The hall's token names the hall, never one of ours.
        while (detail::HallTransportFor(TokenToHandle(state().nextToken)))
            state().nextToken += 2;
        record->handle = TokenToHandle(state().nextToken);
        state().nextToken += 2;
        record->windowClass = it->second;
        record->proc = it->second->proc;
        record->object = object;
        record->threadId = queue->ThreadId();
        record->parent = parent;
        // The visible bit waits for ShowWindow, which sets it together with the visible flag, so
        // the two agree.
        record->style = style & ~WS_VISIBLE;
        record->exStyle = exStyle;
        record->title = windowName != nullptr ? windowName : "";
        record->rect = RECT{x, y, x + width, y + height};
        record->messageOnly = messageOnly;
        state().windows.emplace(HandleToToken(record->handle), record);
    }
    const HWND hwnd = record->handle;
    // WM_CREATE already reaches the object, whose Default and SendMessage need the handle.
    if (object != nullptr)
        object->Attach(hwnd);

    // Children and message-only windows get no backend window, and the display thread is not
    // claimed for them.
    const bool topLevel = !messageOnly && parent == nullptr && (style & WS_CHILD) == 0;
    if (topLevel && detail::ClaimDisplayThread(*queue)) {
        bool native = GetDisplayBackend().CreateWindow(hwnd, record->title, record->rect, style, exStyle);
        Locked([&] { record->native = native; });
    }

    // The fields run height before width and y before x. The struct lives on this stack, so a
    // handler must copy what it wants to keep.
    CREATESTRUCT create{param, parent, height, width, y, x, style, windowName, className, exStyle};
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window and still answered something other than
    // -1.
    if (!IsWindow(hwnd))
        return nullptr;
    // Sent even though nothing has changed, so handlers learn the first size and place the same
    // way as later ones. 640 by 480 is packed as 0x01E00280.
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) != 0)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Works only on the thread that created the window. The record stays registered until both closing
// messages are delivered, so their handlers can still query the window.
BOOL DestroyWindow(HWND hwnd)
{
    auto record = Find(hwnd);
    if (!record || !OwnedByCaller(*record))
        return FALSE;
    // Marks and tests in one locked step: a second call, for example from a WM_DESTROY handler,
    // answers FALSE and the messages are not sent twice.
    if (Locked([&] { return std::exchange(record->destroying, true); }))
        return FALSE;
    // Children go first, each with its own subtree, while the parent is still registered.
    for (HWND child : ChildrenOf(hwnd))
        DestroyWindow(child);
    detail::ForgetInputWindow(hwnd);
    Deliver(record, WM_DESTROY, 0, 0);
    // The object may delete itself in this call; what follows uses only the record and the handle.
    Deliver(record, WM_NCDESTROY, 0, 0);
    if (Locked([&] { return record->native; }))
        GetDisplayBackend().DestroyWindow(hwnd);
    // Removed before the queue forgets the window. A post that lands earlier is dropped by
    // ForgetWindow here; one that lands later finds no window in PostOwningMessage and is dropped
    // there.
    Remove(hwnd);
    if (auto queue = MessageQueue::ForThread(record->threadId))
        queue->ForgetWindow(hwnd);
    return TRUE;
}

// Answers 0 for an unknown window and for one whose thread has no queue any more, which a caller
// cannot tell from a handler's own 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = Find(hwnd);
    if (!record)
        return 0;
    if (OwnedByCaller(*record))
        return Deliver(record, message, wParam, lParam);
    auto queue = MessageQueue::ForThread(record->threadId);
    return queue ? queue->Send(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result)
{
    (void)flags;
    LRESULT answer = 0;
    if (auto hall = detail::HallTransportFor(hwnd)) {
        // Only records go to the hall by send: every other message would carry
        // words meant for this process.
        if (message != WM_COPYDATA || lParam == 0 ||
            !hall->SendCopyData(wParam, *reinterpret_cast<const COPYDATASTRUCT*>(lParam), timeoutMs, &answer))
            return FALSE;
    } else if (Find(hwnd)) {
        // The time limit is handed on only in the hall branch; this send waits as any SendMessage
        // does.
        answer = SendMessage(hwnd, message, wParam, lParam);
    } else {
        return FALSE;
    }
    // Written only on success; after FALSE the caller's value is unchanged.
    if (result != nullptr)
        *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostOwningMessage(hwnd, message, wParam, lParam, nullptr);
}

BOOL PostOwningMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DROPPROC drop)
{
    // Its lParam points at a record that the sender may have freed by the time a posted message is
    // taken.
    if (message == WM_COPYDATA)
        return FALSE;
    if (auto hall = detail::HallTransportFor(hwnd))
        return hall->Post(message, wParam, lParam) ? TRUE : FALSE;
    std::shared_ptr<MessageQueue> queue;
    // Without a window the message goes to the calling thread's own queue.
    if (hwnd == nullptr) {
        queue = MessageQueue::Current();
    } else {
        auto record = Find(hwnd);
        if (!record)
            return FALSE;
        queue = MessageQueue::ForThread(record->threadId);
    }
    if (!queue || !queue->Post(MSG{hwnd, message, wParam, lParam, 0, {}}, drop))
        return FALSE;
    // A window destroyed between the look-up and the post has forgotten its
    // messages already: this one, never to be taken, goes the same way.
    if (hwnd != nullptr && !Find(hwnd))
        queue->ForgetWindow(hwnd);
    return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        // Clears the mark that InvalidateRect set, so a window that does not paint is not left
        // pending.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return HTCLIENT; // windows have no frame
    case WM_SETTEXT:
        if (auto record = Find(hwnd)) {
            // Copied before the lock is taken, as the text belongs to the sender and is valid only
            // during the send.
            std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
            Locked([&] { record->title = text; });
            if (Locked([&] { return record->native; }))
                GetDisplayBackend().SetTitle(hwnd, text);
            return TRUE;
        }
        return FALSE;
    case WM_SETCURSOR:
        // The answer tells whether the class had a cursor to set.
        if (auto record = Find(hwnd); record && record->windowClass->cursor != nullptr) {
            SetCursor(record->windowClass->cursor);
            return TRUE;
        }
        return FALSE;
    default:
        (void)wParam;
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

// A hall handle is judged by its connection, one of ours by the registry, where a window still
// counts while its closing messages are being handled.
BOOL IsWindow(HWND hwnd)
{
    if (auto hall = detail::HallTransportFor(hwnd))
        return hall->IsAlive() ? TRUE : FALSE;
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto record = Find(hwnd);
    return record && Locked([&] { return record->visible; }) ? TRUE : FALSE;
}

// Answers the earlier visibility, not success: showing a hidden window gives FALSE. Every command
// but SW_HIDE counts as showing.
BOOL ShowWindow(HWND hwnd, int command)
{
    auto record = Find(hwnd);
    if (!record || !OwnedByCaller(*record) || record->messageOnly)
        return FALSE;
    const bool show = command != SW_HIDE;
    const bool was = Locked([&] {
        bool previous = record->visible;
        record->visible = show;
        record->style = show ? (record->style | WS_VISIBLE) : (record->style & ~WS_VISIBLE);
        return previous;
    });
    // The flag is changed before this point because InvalidateRect ignores hidden windows. Hiding
    // drops a pending paint.
    if (was != show) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (Locked([&] { return record->native; }))
            GetDisplayBackend().ShowWindow(hwnd, show);
        if (show)
            InvalidateRect(hwnd, nullptr, TRUE);
        else
            ValidateRect(hwnd, nullptr);
    }
    return was ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    if (processId != nullptr)
        *processId = 0;
    auto record = Find(hwnd);
    return record ? record->threadId : 0;
}

HWND GetParent(HWND hwnd)
{
    auto record = Find(hwnd);
    return record ? record->parent : nullptr;
}

std::string GetClassName(HWND hwnd)
{
    auto record = Find(hwnd);
    return record ? record->windowClass->name : std::string{};
}

BOOL SetWindowText(HWND hwnd, const std::string& text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Goes through the window's procedure, so a window may handle its title itself. The pointer
    // stays valid because the send waits for the answer.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0 ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd)
{
    auto record = Find(hwnd);
    // Reads the stored title without sending a message, so it does not wait for the owner's
    // thread.
    return record ? Locked([&] { return record->title; }) : std::string{};
}

// A null argument matches everything. Class names are compared without letter case, titles
// exactly. Children and message-only windows are searched too.
HWND FindWindow(const char* className, const char* windowName)
{
    const std::string folded = FoldCase(className);
    HWND found = nullptr;
    {
        std::lock_guard lock(state().mutex);
        std::uint32_t foundToken = UINT32_MAX;
        for (auto& [token, record] : state().windows) {
            // Only a lower token than the best so far can replace it; tokens grow, so the lowest
            // is the oldest window.
            if (record->destroying || token >= foundToken)
                continue;
            if (className != nullptr && FoldCase(record->windowClass->name.c_str()) != folded)
                continue;
            if (windowName != nullptr && record->title != windowName)
                continue;
            found = record->handle; // the oldest match, so the answer does not depend on hashing
            foundToken = token;
        }
    }
    // The hall's main window lives in the hall's process.
    if (found == nullptr && className != nullptr && folded == FoldCase(HALL_WINDOW_CLASS) && windowName == nullptr)
        return detail::ConnectedHall();
    return found;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    auto record = Find(hwnd);
    if (!record)
        return 0;
    // Indexes other than the two styles answer 0.
    return Locked([&] {
        return index == GWL_STYLE ? record->style : index == GWL_EXSTYLE ? static_cast<LONG>(record->exStyle) : 0;
    });
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    auto record = Find(hwnd);
    if (!record)
        return 0;
    return Locked([&]() -> LONG_PTR {
        if (index == GWLP_WNDPROC)
            return reinterpret_cast<LONG_PTR>(record->proc);
        if (index == GWLP_USERDATA)
            return record->userData;
        if (index == GWLP_ID)
            return record->id;
        return 0;
    });
}

// Answers the previous value, so 0 can mean an old value of 0 as well as failure. A null procedure
// is not stored, which keeps the rule that a record's procedure can be called.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    auto record = Find(hwnd);
    if (!record)
        return 0;
    return Locked([&]() -> LONG_PTR {
        if (index == GWLP_WNDPROC && value != 0)
            return reinterpret_cast<LONG_PTR>(std::exchange(record->proc, reinterpret_cast<WNDPROC>(value)));
        if (index == GWLP_USERDATA)
            return std::exchange(record->userData, value);
        if (index == GWLP_ID)
            return std::exchange(record->id, value);
        return 0;
    });
}

// The point is in the parent's client coordinates. With a visible child at 10, 20 to 110, 70, the
// point 15, 25 is inside and the search goes on in that child at 5, 5. Right and bottom edges are
// outside. Where children overlap the oldest wins, and with no hit the parent itself is the
// answer.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    for (HWND child : ChildrenOf(parent)) {
        RECT rect;
        if (IsWindowVisible(child) && GetWindowRect(child, &rect) && point.x >= rect.left && point.x < rect.right &&
            point.y >= rect.top && point.y < rect.bottom)
            return ChildWindowFromPoint(child, POINT{point.x - rect.left, point.y - rect.top});
    }
    return parent;
}

std::vector<HWND> GetChildWindows(HWND parent) { return ChildrenOf(parent); }

// Looks at direct children only; when an id occurs twice, the child made first is found.
HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND child : ChildrenOf(dialog))
        if (GetWindowLongPtr(child, GWLP_ID) == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID)); }

// Gives the rectangle as stored, which for a child is relative to its parent; ChildWindowFromPoint
// depends on that.
BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    auto record = Find(hwnd);
    if (!record || rect == nullptr)
        return FALSE;
    *rect = Locked([&] { return record->rect; });
    return TRUE;
}

// Windows have no frame, so the client area is the whole window moved to 0, 0.
BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    RECT window;
    if (rect == nullptr || !GetWindowRect(hwnd, &window))
        return FALSE;
    *rect = RECT{0, 0, window.right - window.left, window.bottom - window.top};
    return TRUE;
}

namespace {

// The screen position of a window's client origin.
bool ClientOrigin(HWND hwnd, POINT& origin)
{
    origin = {};
    // Adds up the corners along the parent chain: a child at 10, 20 in a window at 100, 50 starts
    // at 110, 70. Find answers null for a null parent, which ends the walk.
    for (auto record = Find(hwnd); record; record = Find(record->parent)) {
        RECT rect = Locked([&] { return record->rect; });
        origin.x += rect.left;
        origin.y += rect.top;
    }
    // Tells a window that really is at 0, 0 from a handle that names none.
    return IsWindow(hwnd);
}

} // namespace

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    POINT origin;
    if (point == nullptr || !ClientOrigin(hwnd, origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    POINT origin;
    if (point == nullptr || !ClientOrigin(hwnd, origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    auto record = Find(hwnd);
    if (!record || !OwnedByCaller(*record))
        return FALSE;
    const RECT rect{x, y, x + width, y + height};
    if (Locked([&] { return record->native; }))
        GetDisplayBackend().MoveWindow(hwnd, rect);
    // Stores the new rectangle and sends WM_SIZE and WM_MOVE, each only if its part has changed.
    detail::NoteWindowRect(hwnd, rect, SIZE_RESTORED);
    if (repaint)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Pending paint is one mark per window, so any rectangle repaints the whole window. A hidden
// window gets no mark and TRUE; ShowWindow marks it when it appears.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    (void)rect;
    (void)erase;
    auto record = Find(hwnd);
    if (!record)
        return FALSE;
    if (!Locked([&] { return record->visible; }))
        return TRUE;
    if (auto queue = MessageQueue::ForThread(record->threadId))
        queue->SetPaintPending(hwnd, true);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    (void)rect;
    auto record = Find(hwnd);
    if (!record)
        return FALSE;
    if (auto queue = MessageQueue::ForThread(record->threadId))
        queue->SetPaintPending(hwnd, false);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    auto record = Find(hwnd);
    if (!record || !OwnedByCaller(*record))
        return FALSE;
    auto queue = MessageQueue::ForThread(record->threadId);
    // The mark is cleared before WM_PAINT is sent, so an InvalidateRect made while painting sets a
    // new one that survives.
    if (queue && queue->SetPaintPending(hwnd, false))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace detail {

void BeginCreate(Window* object) { objectBeingCreated = object; }

// From here on Deliver calls the window's procedure directly.
void DetachWindowObject(HWND hwnd)
{
    if (auto record = Find(hwnd))
        Locked([&] { record->object = nullptr; });
}

Window* FindWindowObject(HWND hwnd)
{
    auto record = Find(hwnd);
    return record ? Locked([&] { return record->object; }) : nullptr;
}

UINT ClassStyle(HWND hwnd)
{
    auto record = Find(hwnd);
    return record ? record->windowClass->style : 0;
}

// The record is updated before the messages go out, so handlers already read the new rectangle.
// Moving a 640 by 480 window from 0, 0 to 10, 0 sends WM_MOVE alone. Minimizing sends WM_SIZE even
// when the size is the same.
void NoteWindowRect(HWND hwnd, const RECT& rect, WPARAM sizeType)
{
    auto record = Find(hwnd);
    if (!record)
        return;
    const RECT old = Locked([&] { return std::exchange(record->rect, rect); });
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (sizeType == SIZE_MINIMIZED)
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    else if (width != old.right - old.left || height != old.bottom - old.top)
        SendMessage(hwnd, WM_SIZE, sizeType, MAKELPARAM(width, height));
    if (rect.left != old.left || rect.top != old.top)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

// Drops all windows of one thread without WM_DESTROY or WM_NCDESTROY. Handles are collected under
// the lock, and input state and backend are told after it is released.
void ForgetThreadWindows(DWORD threadId)
{
    std::vector<std::pair<HWND, bool>> gone;
    {
        std::lock_guard lock(state().mutex);
        for (auto it = state().windows.begin(); it != state().windows.end();) {
            if (it->second->threadId == threadId) {
                gone.emplace_back(it->second->handle, it->second->native);
                it = state().windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto [hwnd, native] : gone) {
        detail::ForgetInputWindow(hwnd);
        if (native)
            GetDisplayBackend().DestroyWindow(hwnd);
    }
}

} // namespace detail

} // namespace platform
