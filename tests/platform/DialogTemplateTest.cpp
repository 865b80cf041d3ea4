// Dialogs from templates in memory: the template read field by field, a
// damaged block refused, the windows made from it, a button's click with
// the low 16 bits of its id, owner-drawn buttons drawing into the picture,
// and a window dragged by the part that answers HTCAPTION.

#include "tests/platform/WindowTestSupport.h"

#include "platform/DialogControls.h"
#include "platform/DialogTemplate.h"
#include "platform/InputRouter.h"
#include "platform/InputState.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <cstdint>
#include <vector>

namespace platform::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Word(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}
void Dword(Bytes& b, std::uint32_t v)
{
    Word(b, v & 0xFFFF);
    Word(b, v >> 16);
}
// ASCII text as UTF-16 with its terminating zero.
void Text(Bytes& b, const char* text)
{
    for (; *text != 0; ++text)
        Word(b, static_cast<unsigned char>(*text));
    Word(b, 0);
}

// A dialog like the shop's: popup, caption, system menu, modal frame, font;
// 300 × 167 units, "Dialog", 10 "System", and one static "Static" with id
// 1072 at (13, 21), 19 × 8.
Bytes ShopLikeTemplate(const char* title = "Dialog")
{
    Bytes b;
    Dword(b, 0x80C800C0);
    Dword(b, 0);
    Word(b, 1);
    Word(b, 0), Word(b, 0), Word(b, 300), Word(b, 167);
    Word(b, 0); // menu
    Word(b, 0); // class
    Text(b, title);
    Word(b, 10);
    Text(b, "System");
    while (b.size() % 4 != 0)
        b.push_back(0);
    Dword(b, 0x50020000); // WS_CHILD | WS_VISIBLE | WS_GROUP
    Dword(b, 0);
    Word(b, 13), Word(b, 21), Word(b, 19), Word(b, 8);
    Word(b, 1072);
    Word(b, 0xFFFF), Word(b, 0x0082);
    Text(b, "Static");
    Word(b, 0); // no creation data
    return b;
}

// A popup without a font: "充值" (U+5145 U+503C), 187 × 97.
Bytes PopupTemplate(std::uint32_t style = 0x80000000)
{
    Bytes b;
    Dword(b, style);
    Dword(b, 0);
    Word(b, 0);
    Word(b, 0), Word(b, 0), Word(b, 187), Word(b, 97);
    Word(b, 0), Word(b, 0);
    Word(b, 0x5145), Word(b, 0x503C), Word(b, 0);
    return b;
}

TEST(DialogTemplate, ReadsHeaderTitleFontAndItems)
{
    const Bytes block = ShopLikeTemplate();
    const auto dialog = ReadDialogTemplate(block);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->style, 0x80C800C0u);
    EXPECT_EQ(dialog->cx, 300);
    EXPECT_EQ(dialog->cy, 167);
    EXPECT_EQ(dialog->title, "Dialog");
    EXPECT_EQ(dialog->pointSize, 10);
    EXPECT_EQ(dialog->face, "System");
    ASSERT_EQ(dialog->items.size(), 1u);
    const DialogItemTemplate& item = dialog->items[0];
    EXPECT_EQ(item.style, 0x50020000u);
    EXPECT_EQ(item.id, 1072);
    EXPECT_EQ(item.className, "Static");
    EXPECT_EQ(item.title, "Static");
    EXPECT_EQ(item.x, 13);
    EXPECT_EQ(item.cy, 8);
    // A title of another length: the item starts after two bytes of padding.
    const auto padded = ReadDialogTemplate(ShopLikeTemplate("Dlg"));
    ASSERT_TRUE(padded);
    ASSERT_EQ(padded->items.size(), 1u);
    EXPECT_EQ(padded->items[0].id, 1072);
    EXPECT_EQ(padded->items[0].style, 0x50020000u);

    const auto popup = ReadDialogTemplate(PopupTemplate());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title, "充值"); // GBK inside
    EXPECT_EQ(popup->face, "");      // no DS_SETFONT: no font read
}

TEST(DialogTemplate, EveryShortenedOrBrokenBlockIsRefused)
{
    const Bytes block = ShopLikeTemplate();
    for (std::size_t size = 0; size < block.size(); ++size)
        EXPECT_FALSE(ReadDialogTemplate(std::span(block.data(), size))) << size << " bytes";
    Bytes lone = PopupTemplate();
    lone[22] = 0x00, lone[23] = 0xD8; // a lone surrogate in the title
    EXPECT_FALSE(ReadDialogTemplate(lone));
    Bytes more = ShopLikeTemplate();
    more[8] = 2; // two items, one there
    EXPECT_FALSE(ReadDialogTemplate(more));
    EXPECT_EQ(CreateDialogIndirect(more, nullptr), nullptr);
}

class DialogWindowTest : public WindowFixture {
protected:
    void TearDown() override
    {
        dialog.DestroyWindow();
        ReleaseCapture();
        WindowFixture::TearDown();
    }
    RecordingWindow dialog;
};

TEST_F(DialogWindowTest, TheDialogAndItsItemsAreMadeBeforeInitDialog)
{
    HWND childAtInit = nullptr;
    dialog.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITDIALOG)
            childAtInit = GetDlgItem(dialog.GetSafeHwnd(), 1072);
        return std::nullopt;
    };
    const HWND hwnd = CreateDialogIndirect(ShopLikeTemplate(), &dialog, 42);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(dialog.GetSafeHwnd(), hwnd);
    EXPECT_EQ(GetClassName(hwnd), DIALOG_CLASS);
    EXPECT_EQ(GetWindowText(hwnd), "Dialog");
    EXPECT_EQ(GetParent(hwnd), nullptr);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 600); // 300 units of 8 / 4 pixels
    EXPECT_EQ(rect.bottom - rect.top, 334); // 167 units of 16 / 8 pixels
    EXPECT_FALSE(IsWindowVisible(hwnd));    // no WS_VISIBLE in the template

    const HWND child = GetDlgItem(hwnd, 1072);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(childAtInit, child);
    EXPECT_EQ(GetClassName(child), "Static");
    EXPECT_TRUE(IsWindowVisible(child));
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 26);
    EXPECT_EQ(rect.top, 42);
    EXPECT_EQ(rect.right, 26 + 38);
    EXPECT_EQ(rect.bottom, 42 + 16);
    ASSERT_EQ(dialog.Of(WM_INITDIALOG).size(), 1u);
    EXPECT_EQ(dialog.Of(WM_INITDIALOG)[0].lParam, 42);

    RecordingWindow shown;
    ASSERT_NE(CreateDialogIndirect(PopupTemplate(0x80000000 | WS_VISIBLE), &shown), nullptr);
    EXPECT_TRUE(IsWindowVisible(shown.GetSafeHwnd()));
}

// An owner-drawn button made the way a dialog makes one at run time, with
// an id wider than 16 bits.
class SkinButton : public RecordingWindow {
public:
    std::vector<DRAWITEMSTRUCT> drawn;

    bool Make(HWND dialog, int id)
    {
        handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != OCM_DRAWITEM)
                return std::nullopt;
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        };
        if (!CreateEx(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 428, -1, 34, 23, dialog))
            return false;
        SetWindowLongPtr(GetSafeHwnd(), GWLP_ID, id);
        return true;
    }
};

TEST_F(DialogWindowTest, AButtonClickArrivesWithTheLow16BitsOfItsId)
{
    ASSERT_NE(CreateDialogIndirect(PopupTemplate(0x80000000 | WS_VISIBLE), &dialog), nullptr);
    const HWND hwnd = dialog.GetSafeHwnd();
    MoveWindow(hwnd, 100, 100, 462, 416, FALSE);
    SkinButton button;
    ASSERT_TRUE(button.Make(hwnd, 100001));
    EXPECT_EQ(ChildWindowFromPoint(hwnd, POINT{430, 5}), button.GetSafeHwnd());

    // Pressed inside, released outside: no click; pressed and released inside: one.
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 440, 10);
    Pump();
    EXPECT_EQ(GetCapture(), button.GetSafeHwnd());
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 300, 200);
    Pump();
    EXPECT_TRUE(dialog.Of(WM_COMMAND).empty());
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 440, 10);
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 441, 11);
    Pump();
    ASSERT_EQ(dialog.Of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(dialog.Of(WM_COMMAND)[0].wParam, MAKEWPARAM(34465, BN_CLICKED));
    EXPECT_EQ(dialog.Of(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
    EXPECT_EQ(GetCapture(), nullptr);
    // The dialog itself saw no press on the button.
    EXPECT_TRUE(dialog.Of(WM_LBUTTONDOWN).empty());
}

TEST_F(DialogWindowTest, OwnerDrawnButtonsDrawIntoTheDialogsPicture)
{
    ASSERT_NE(CreateDialogIndirect(PopupTemplate(0x80000000 | WS_VISIBLE), &dialog), nullptr);
    const HWND hwnd = dialog.GetSafeHwnd();
    MoveWindow(hwnd, 0, 0, 462, 416, FALSE);
    SkinButton button;
    ASSERT_TRUE(button.Make(hwnd, 100001));
    std::vector<std::uint32_t> pixels(462 * 416);
    PaintTarget picture{pixels.data(), 462, 416, 462};
    DrawOwnerDrawnControls(hwnd, picture);
    ASSERT_EQ(button.drawn.size(), 1u);
    const DRAWITEMSTRUCT& item = button.drawn[0];
    EXPECT_EQ(item.CtlType, ODT_BUTTON);
    EXPECT_EQ(item.hwndItem, button.GetSafeHwnd());
    EXPECT_EQ(item.hDC, &picture);
    EXPECT_EQ(item.rcItem.left, 428);
    EXPECT_EQ(item.rcItem.top, -1);
    EXPECT_EQ(item.rcItem.right, 462);
    EXPECT_EQ(item.rcItem.bottom, 22);
    EXPECT_EQ(item.itemState, 0u);

    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 440, 10);
    Pump();
    DrawOwnerDrawnControls(hwnd, picture);
    ASSERT_EQ(button.drawn.size(), 2u);
    EXPECT_EQ(button.drawn[1].itemState, ODS_SELECTED);
    ShowWindow(button.GetSafeHwnd(), SW_HIDE);
    DrawOwnerDrawnControls(hwnd, picture);
    EXPECT_EQ(button.drawn.size(), 2u);
}

TEST_F(DialogWindowTest, TheCaptionPartDragsTheWindowAndNothingElseDoes)
{
    // The top 18 pixels answer HTCAPTION.
    dialog.handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NCHITTEST)
            return std::nullopt;
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(dialog.GetSafeHwnd(), &point);
        return point.y < 18 ? HTCAPTION : HTCLIENT;
    };
    ASSERT_NE(CreateDialogIndirect(PopupTemplate(0x80000000 | WS_VISIBLE), &dialog), nullptr);
    const HWND hwnd = dialog.GetSafeHwnd();
    MoveWindow(hwnd, 100, 100, 462, 416, FALSE);
    const auto origin = [&] {
        RECT rect;
        GetWindowRect(hwnd, &rect);
        return std::pair{rect.left, rect.top};
    };

    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 50, 17);
    InputRouter::MouseMove(hwnd, 80, 57); // 30 right, 40 down
    EXPECT_EQ(origin(), std::pair(130, 140));
    InputRouter::MouseMove(hwnd, 50, 17); // the point moved with the window: 30 / 40 more
    EXPECT_EQ(origin(), std::pair(130, 140));
    InputRouter::MouseMove(hwnd, 40, 27);
    EXPECT_EQ(origin(), std::pair(120, 150));
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 40, 27);
    Pump();
    EXPECT_TRUE(dialog.Of(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(dialog.Of(WM_MOUSEMOVE).empty());

    // Below the top 18 pixels a press is an ordinary click.
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, true, 50, 18);
    InputRouter::MouseMove(hwnd, 150, 118);
    InputRouter::MouseButton(hwnd, InputRouter::Button::Left, false, 150, 118);
    Pump();
    EXPECT_EQ(origin(), std::pair(120, 150));
    EXPECT_EQ(dialog.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_FALSE(InputRouter::MovingWindow());
}

// Enter and Escape pressed in a dialog with the keyboard focus, as Win32's
// dialogs answer them: Enter clicks the default button while it shows and is
// enabled, Escape asks to cancel and, unless the dialog takes that itself,
// closes it.
TEST_F(DialogWindowTest, EnterClicksTheDefaultButtonAndEscapeCancels)
{
    constexpr int kDefaultId = 7;
    struct Case {
        const char* name;
        LONG buttonStyle; // 0: no button
        bool takesCancel; // the dialog's own procedure answers IDCANCEL
        int key;
        std::vector<WPARAM> commands;
        bool closed;
    };
    const LONG visible = WS_CHILD | WS_VISIBLE;
    const Case cases[] = {
        {"Enter, the default button", visible | BS_DEFPUSHBUTTON, false, VK_RETURN,
         {MAKEWPARAM(kDefaultId, BN_CLICKED)}, false},
        {"Enter, the default button disabled", visible | WS_DISABLED | BS_DEFPUSHBUTTON, false, VK_RETURN, {}, false},
        {"Enter, the default button hidden", WS_CHILD | BS_DEFPUSHBUTTON, false, VK_RETURN, {}, false},
        {"Enter, an owner-drawn button only", visible | BS_OWNERDRAW, false, VK_RETURN, {}, false},
        {"Enter, no button", 0, false, VK_RETURN, {}, false},
        {"Escape", visible | BS_DEFPUSHBUTTON, false, VK_ESCAPE, {MAKEWPARAM(IDCANCEL, BN_CLICKED)}, true},
        {"Escape, no button", 0, false, VK_ESCAPE, {MAKEWPARAM(IDCANCEL, BN_CLICKED)}, true},
        {"Escape, taken by the dialog", 0, true, VK_ESCAPE, {MAKEWPARAM(IDCANCEL, BN_CLICKED)}, false},
        {"another key", visible | BS_DEFPUSHBUTTON, false, 'A', {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow box;
        box.handler = [&c](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (c.takesCancel && message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
                return 0;
            return std::nullopt;
        };
        ASSERT_NE(CreateDialogIndirect(PopupTemplate(0x80000000 | WS_VISIBLE), &box), nullptr);
        const HWND hwnd = box.GetSafeHwnd();
        RecordingWindow button;
        if (c.buttonStyle != 0) {
            ASSERT_TRUE(button.CreateEx(0, "Button", "OK", c.buttonStyle, 10, 10, 60, 20, hwnd));
            SetWindowLongPtr(button.GetSafeHwnd(), GWLP_ID, kDefaultId);
        }
        InputRouter::Activate(hwnd, true);
        InputRouter::Key(c.key, true);
        InputRouter::Key(c.key, false);
        Pump();
        std::vector<WPARAM> commands;
        for (const Seen& seen : box.Of(WM_COMMAND))
            commands.push_back(seen.wParam);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(!IsWindow(hwnd), c.closed);
        InputRouter::Activate(hwnd, false);
    }
}

} // namespace
} // namespace platform::test
