/*
 * Turns a dialog template in memory into live windows, in two stages. ReadDialogTemplate walks the
 * bytes once with a TemplateReader and yields a plain DialogTemplate or nothing.
 * CreateDialogIndirect takes that result, makes the dialog hidden, adds the items as children,
 * sends WM_INITDIALOG and shows the dialog last. The reader's damage mark stays set once it is
 * made, so fields are read without a test after each one. No window is made before the whole block
 * has parsed.
 */
#include "platform/DialogTemplate.h"

#include "platform/DialogControls.h"
#include "platform/LittleEndian.h"
#include "platform/TextEncoding.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "platform/WindowApi.h"

namespace platform {
namespace {

// Reads the block front to back; any read past its end marks it damaged.
class TemplateReader {
public:
    explicit TemplateReader(std::span<const std::uint8_t> block) : block_(block) {}

    bool Ok() const { return ok_; }
    WORD Word()
    {
        if (!Need(2))
            return 0;
        const WORD value = ReadLe16(block_.data() + at_);
        at_ += 2;
        return value;
    }
    DWORD Dword() { return Word() | static_cast<DWORD>(Word()) << 16; }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    // A UTF-16 text up to its terminating zero, as GBK.
    std::string Text()
    {
        const std::size_t start = at_;
        // Past the end Word answers 0, so this loop also ends on a text without its terminator.
        while (ok_ && Word() != 0) {
        }
        if (!ok_)
            return {};
        // at_ now stands behind the terminator, hence the 2 bytes off: "OK" at offset 10 leaves
        // at_ at 16 and gives 16 - 2 - 10 = 4 bytes.
        const auto bytes = block_.subspan(start, at_ - 2 - start);
        auto text = Utf16ToGbk(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!text)
            ok_ = false;
        return text.value_or(std::string{});
    }
    // A name or an ordinal: 0 for none, 0xFFFF and a word, else a text.
    std::string NameOrOrdinal(bool isClass)
    {
        const std::size_t start = at_;
        const WORD first = Word();
        if (first == 0)
            return {};
        // After 0xFFFF, the word 0x0080 becomes "Button" as a class, while the word 5 becomes "#5"
        // as a title.
        if (first == 0xFFFF)
            return isClass ? PredefinedClass(Word()) : "#" + std::to_string(Word());
        // The word just read was the text's first character, so go back before reading it whole.
        at_ = start;
        return Text();
    }
    void AlignDword()
    {
        // Rounds up counted from the start of the block, not by address: 45 becomes 48, 44 stays
        // 44.
        const std::size_t aligned = (at_ + 3) & ~std::size_t{3};
        if (aligned <= block_.size())
            at_ = aligned;
        else
            ok_ = false;
    }
    void Skip(std::size_t bytes)
    {
        if (Need(bytes))
            at_ += bytes;
    }

private:
    static std::string PredefinedClass(WORD atom)
    {
        switch (atom) {
        case 0x0080: return "Button";
        case 0x0081: return "Edit";
        case 0x0082: return "Static";
        case 0x0083: return "ListBox";
        case 0x0084: return "ScrollBar";
        case 0x0085: return "ComboBox";
        default: return "#" + std::to_string(atom);
        }
    }
    bool Need(std::size_t bytes)
    {
        // ok_ is tested first, so after one failed read the later ones fail too, even where a
        // smaller one would still fit.
        if (ok_ && block_.size() - at_ >= bytes)
            return true;
        ok_ = false;
        return false;
    }

    std::span<const std::uint8_t> block_;
    // Stays at or below block_.size(), which keeps the subtraction in Need from wrapping.
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Makes one control inside the dialog, WS_CHILD added whatever the template says. An item 50 by 14
// units becomes 100 by 28 pixels.
HWND CreateItem(HWND dialog, const DialogItemTemplate& item)
{
    const HWND child = CreateWindowEx(item.exStyle, item.className.c_str(), item.title.c_str(),
                                      static_cast<LONG>(item.style | static_cast<DWORD>(WS_CHILD)),
                                      DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
                                      DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy), dialog, nullptr);
    if (child != nullptr)
        SetWindowLongPtr(child, GWLP_ID, item.id);
    return child;
}

} // namespace

std::optional<DialogTemplate> ReadDialogTemplate(std::span<const std::uint8_t> block)
{
    TemplateReader reader(block);
    DialogTemplate dialog;
    dialog.style = reader.Dword();
    dialog.exStyle = reader.Dword();
    const WORD count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    // The result is dropped, but the field has to be read to reach the next one.
    reader.NameOrOrdinal(false); // menu: dialogs here have none
    reader.NameOrOrdinal(true);  // class: always the dialog class
    dialog.title = reader.Text();
    // Size and face are in the block only with this style; read without it, they would swallow the
    // first item's bytes.
    if ((dialog.style & static_cast<DWORD>(DS_SETFONT)) != 0) {
        dialog.pointSize = reader.Word();
        dialog.face = reader.Text();
    }
    // The Ok test stops a cut block at the first bad item instead of running through a count of up
    // to 65535.
    for (WORD i = 0; i < count && reader.Ok(); ++i) {
        reader.AlignDword();
        DialogItemTemplate item;
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        item.id = reader.Word();
        item.className = reader.NameOrOrdinal(true);
        item.title = reader.NameOrOrdinal(false);
        reader.Skip(reader.Word()); // creation data
        dialog.items.push_back(std::move(item));
    }
    if (!reader.Ok())
        return std::nullopt;
    return dialog;
}

HWND CreateDialogIndirect(std::span<const std::uint8_t> block, Window* object, LPARAM initParam)
{
    const auto dialog = ReadDialogTemplate(block);
    if (!dialog)
        return nullptr;
    RegisterDialogClasses();
    // Made hidden so that the dialog does not show while it is still being filled; the template's
    // own WS_VISIBLE is looked at again at the end.
    const LONG style = static_cast<LONG>(dialog->style) & ~WS_VISIBLE & ~WS_CHILD;
    detail::BeginCreate(object);
    const HWND hwnd = CreateWindowEx(dialog->exStyle, DIALOG_CLASS, dialog->title.c_str(), style,
                                     DialogUnitsToPixelsX(dialog->x), DialogUnitsToPixelsY(dialog->y),
                                     DialogUnitsToPixelsX(dialog->cx), DialogUnitsToPixelsY(dialog->cy), nullptr,
                                     nullptr);
    // Cleared even when creation failed, and before the items are made, so that the object is
    // announced for the dialog window alone.
    detail::BeginCreate(nullptr);
    if (hwnd == nullptr)
        return nullptr;
    for (const DialogItemTemplate& item : dialog->items)
        if (CreateItem(hwnd, item) == nullptr) {
            // One item that cannot be made undoes the whole dialog, so no caller gets a
            // half-filled one.
            DestroyWindow(hwnd);
            return nullptr;
        }
    SendMessage(hwnd, WM_INITDIALOG, 0, initParam);
    // The WM_INITDIALOG handler may have destroyed the dialog, and showing it may do so as well,
    // hence the second test below.
    if (IsWindow(hwnd) && (dialog->style & static_cast<DWORD>(WS_VISIBLE)) != 0)
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

} // namespace platform
