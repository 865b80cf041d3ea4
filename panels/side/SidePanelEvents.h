#pragma once
// Program and engine events of the side panel "SubSystem" and its bars that
// no other part defines. The scene root's and the notification sink's
// events to the panel are defined beside their senders
// (shell/frame/GameFrameEvents.h, net/GameNotifySink.h).

#include <cstdint>

namespace panels {

// System-bar buttons and the match list's picture, to the panel.
constexpr uint32_t CMD_CLEAR_CHAT = 19840395;
constexpr uint32_t CMD_TOGGLE_FACES = 19840396;
constexpr uint32_t CMD_SCREENSHOT = 19840397;
constexpr uint32_t CMD_COMPLAINT = 19840398;
constexpr uint32_t CMD_DEPOSIT_MENU = 19840399;
constexpr uint32_t CMD_QUERY_USER = 19840401;  // param1 the user id

// Face picker.
constexpr uint32_t CMD_FACE_PAGE_BACK = 19840384;
constexpr uint32_t CMD_FACE_PAGE_FORWARD = 19840385;
constexpr uint32_t CMD_FACE_PICKED = 80000073;           // param1 the face code, param2 the face's index
constexpr uint32_t CMD_FACE_PICKED_TO_INPUT = 80000074;  // the same
constexpr uint32_t EVENT_FACE_PICKER_FOCUS_LOST = 80001000;

// Input bar.
constexpr uint32_t CMD_INPUT_SEND = 80000075;
constexpr uint32_t CMD_INPUT_SUBMIT = 80000076;  // param1 a heap copy of the text (the panel frees it)
constexpr uint32_t CMD_QUICK_CHAT = 80000077;
constexpr uint32_t CMD_QUICK_PHRASE = 80000078;  // param1 the phrase, param2 the list's object id

// The input bar's deposit menu, to the bar (the application's silver
// prompts send it shell::EVENT_INPUT_BAR_MOVE_SILVER).
constexpr uint32_t CMD_OPEN_SAFEBOX = 80000079;
constexpr uint32_t CMD_OPEN_QUICKSET = 80000080;
constexpr uint32_t CMD_QUICKSET_ROW = 80000081;          // param1 the row, 0-5
constexpr uint32_t CMD_DEPOSIT_MENU_CLOSED = 80010000;  // param2 the input state

}  // namespace panels
