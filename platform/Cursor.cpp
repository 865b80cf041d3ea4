/*
 * Keeps all cursor state in one table under one mutex: shapes by handle, handles by resource
 * number, the current cursor, the show count and the clip. Loading or creating a cursor ends in
 * AddShape, which stores the shape and gives out a new handle. SetCursor, ShowCursor and
 * ClipCursor change the table under the lock, release it, and then tell the display backend from
 * the display thread. The lock is not recursive, so no function may call another locking one while
 * holding it.
 */
#include "platform/Cursor.h"

#include "platform/DisplayBackend.h"
#include "platform/MessageQueue.h"
#include "platform/CursorFile.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform {
namespace {

// Handles are number tokens, not pointers, so a stale or foreign one is simply not found in
// `shapes`. `system` and `program` remember the handle given for each id, and an empty `clip`
// means the mouse is free.
struct CursorTable {
    std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<const CursorShape>> shapes;
    std::map<int, HCURSOR> system;
    std::map<int, HCURSOR> program;
    std::uint32_t nextToken = 0x20010;
    HCURSOR current = nullptr;
    int showCount = 0;
    std::optional<RECT> clip;
};

CursorTable& table()
{
    // Never deleted, so code that runs during program exit can still use the table.
    static CursorTable* instance = new CursorTable;
    return *instance;
}

HCURSOR ToCursor(std::uint32_t token) { return reinterpret_cast<HCURSOR>(std::uintptr_t{token}); }
std::uint32_t ToToken(HCURSOR cursor) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cursor)); }

// Takes the lock itself, so callers must not hold it. Tokens go up by two: 0x20010, then 0x20012.
HCURSOR AddShape(CursorShape shape)
{
    std::lock_guard lock(table().mutex);
    HCURSOR cursor = ToCursor(table().nextToken);
    table().nextToken += 2;
    table().shapes.emplace(ToToken(cursor), std::make_shared<const CursorShape>(std::move(shape)));
    return cursor;
}

bool IsStandard(int id)
{
    switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS:
    case IDC_SIZEALL: case IDC_NO: case IDC_HAND: case IDC_APPSTARTING:
        return true;
    default:
        return false;
    }
}

// Tells the backend when the cursor or its visibility changed. Only the
// display thread may talk to the backend; other threads' changes show at the
// display thread's next change.
void Apply(HCURSOR cursor, bool visible)
{
    if (GetDisplayThreadId() == GetCurrentThreadId())
        GetDisplayBackend().ApplyCursor(cursor, visible);
}

// Only the display thread may talk to the backend; a clip set elsewhere is
// kept and answered by GetClipCursor but not applied.
void ApplyClip(const std::optional<RECT>& clip)
{
    if (GetDisplayThreadId() == GetCurrentThreadId())
        GetDisplayBackend().ApplyCursorClip(clip ? &*clip : nullptr);
}

// Each edge moved onto the screen; right and bottom never before left and top.
RECT CutToScreen(const RECT& rect, const RECT& screen)
{
    RECT cut;
    cut.left = std::clamp(rect.left, screen.left, screen.right);
    cut.top = std::clamp(rect.top, screen.top, screen.bottom);
    // The lower bound is cut.left, which already lies on the screen. On an 800 x 600 screen, left
    // -50 and right 300 become 0 and 300; left 900 and right 1000 both become 800, an empty width.
    cut.right = std::clamp(rect.right, cut.left, screen.right);
    cut.bottom = std::clamp(rect.bottom, cut.top, screen.bottom);
    return cut;
}

// The program's cursor of a resource number, loaded from its file once.
HCURSOR LoadProgramCursor(int cursorId)
{
    {
        std::lock_guard lock(table().mutex);
        auto it = table().program.find(cursorId);
        if (it != table().program.end())
            return it->second;
    }
    // The file is read without the lock, as AddShape needs it. A failure is not remembered, so the
    // next call tries the file again.
    HCURSOR cursor = LoadCursorFromFile(ProgramFolder() + "cursors/" + std::to_string(cursorId) + ".cur");
    if (cursor == nullptr)
        return nullptr;
    std::lock_guard lock(table().mutex);
    // If another thread stored this id meanwhile, emplace keeps that entry and its handle is the
    // one answered.
    return table().program.emplace(cursorId, cursor).first->second;
}

} // namespace

const void* ProgramInstance()
{
    // Only the address counts, as a non-null mark that no other object shares; the value is not
    // read.
    static const char instance = 0;
    return &instance;
}

HCURSOR LoadCursor(const void* instance, int cursorId)
{
    if (instance == ProgramInstance())
        return LoadProgramCursor(cursorId);
    if (!IsStandard(cursorId))
        return nullptr;
    {
        std::lock_guard lock(table().mutex);
        auto it = table().system.find(cursorId);
        if (it != table().system.end())
            return it->second;
    }
    // A standard cursor carries its id and no pixels.
    CursorShape shape;
    shape.systemId = cursorId;
    HCURSOR cursor = AddShape(std::move(shape));
    std::lock_guard lock(table().mutex);
    return table().system.emplace(cursorId, cursor).first->second;
}

HCURSOR CreateCursorFromPixels(int hotX, int hotY, int width, int height, const std::uint32_t* bgra)
{
    // The upper bound of 256 a side also bounds the copy below. The pixels are copied, so the
    // caller may free its own; 32 x 32 takes 1024 words.
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || bgra == nullptr)
        return nullptr;
    CursorShape shape;
    shape.width = width;
    shape.height = height;
    shape.hotX = hotX;
    shape.hotY = hotY;
    shape.pixels.assign(bgra, bgra + static_cast<std::size_t>(width) * height);
    return AddShape(std::move(shape));
}

HCURSOR LoadCursorFromBytes(const std::uint8_t* data, std::size_t size)
{
    auto shape = DecodeCursorFile(data, size);
    return shape ? AddShape(std::move(*shape)) : nullptr;
}

HCURSOR LoadCursorFromFile(const std::string& path)
{
    // Opened at the end so that tellg gives the size. A failed tellg answers -1 and is refused
    // with the empty files.
    std::ifstream file(ToDiskPath(path), std::ios::binary | std::ios::ate);
    if (!file)
        return nullptr;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxCursorFileBytes)
        return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return nullptr;
    return LoadCursorFromBytes(bytes.data(), bytes.size());
}

BOOL DestroyCursor(HCURSOR cursor)
{
    std::lock_guard lock(table().mutex);
    auto it = table().shapes.find(ToToken(cursor));
    if (it == table().shapes.end() || it->second->systemId != 0)
        return FALSE; // the standard cursors are shared and stay
    // This drops the table's own reference; a shape already obtained from GetCursorShape stays
    // valid until its holder lets go.
    table().shapes.erase(it);
    return TRUE;
}

std::shared_ptr<const CursorShape> GetCursorShape(HCURSOR cursor)
{
    std::lock_guard lock(table().mutex);
    auto it = table().shapes.find(ToToken(cursor));
    return it == table().shapes.end() ? nullptr : it->second;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous;
    bool visible;
    {
        std::lock_guard lock(table().mutex);
        previous = std::exchange(table().current, cursor);
        visible = table().showCount >= 0;
    }
    // Called after the lock is released, since a backend that asks for the shape through
    // GetCursorShape would otherwise wait for ever. Setting the same handle again does not reach
    // the backend.
    if (previous != cursor)
        Apply(cursor, visible);
    return previous;
}

HCURSOR GetCursor()
{
    std::lock_guard lock(table().mutex);
    return table().current;
}

int ShowCursor(BOOL show)
{
    int count;
    bool changed;
    HCURSOR cursor;
    {
        std::lock_guard lock(table().mutex);
        const bool before = table().showCount >= 0;
        count = table().showCount += show ? 1 : -1;
        // The backend hears of a crossing between -1 and 0, not of each step: from 0, two hides
        // and two shows tell it at the first hide and the last show.
        changed = before != (count >= 0);
        cursor = table().current;
    }
    if (changed)
        Apply(cursor, count >= 0);
    return count;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    *point = GetDisplayBackend().CursorPos();
    return TRUE;
}

BOOL ClipCursor(const RECT* rect)
{
    std::optional<RECT> clip;
    if (rect != nullptr) {
        // Equal edges pass, so an empty rectangle is a valid clip that pins the mouse to a line or
        // point.
        if (rect->right < rect->left || rect->bottom < rect->top)
            return FALSE;
        const RECT screen = GetDisplayBackend().ScreenRect();
        // A clip that covers the whole screen confines nothing; a backend
        // that confines within a window must not keep the mouse in it.
        if (RECT cut = CutToScreen(*rect, screen); cut != screen)
            clip = cut;
    }
    {
        std::lock_guard lock(table().mutex);
        table().clip = clip;
    }
    // The clip is applied even when empty, which is how an earlier one is released.
    ApplyClip(clip);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    {
        std::lock_guard lock(table().mutex);
        if (table().clip) {
            *rect = *table().clip;
            return TRUE;
        }
    }
    *rect = GetDisplayBackend().ScreenRect();
    return TRUE;
}

} // namespace platform
