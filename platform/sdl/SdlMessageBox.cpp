#include "platform/sdl/SdlMessageBox.h"

#include "platform/TextEncoding.h"

#include <SDL.h>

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

    int button = -1;
    const int result = SDL_ShowMessageBox(&data, &button);
    if (result != 0)
        return HeadlessMessageBox(request);
    if (button >= 0)
        return button;
    return escapeAnswer != 0 ? escapeAnswer : defaultAnswer;
}

void InstallSdlMessageBox() { SetMessageBoxBackend(SdlMessageBox); }

} // namespace platform
