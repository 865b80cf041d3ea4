#pragma once
// Program events of the scene root "GameFrame": the ids it handles itself
// and the ids it hands to the table view "MainGame" and the side panel
// "SubSystem". Each is an EngineEvent {target, id, param1, param2}.

#include <cstdint>

namespace shell {

// --- handled by the scene root
constexpr uint32_t EVENT_MATCH_BEGIN_SHOWN = 80000006;   // request 201221
constexpr uint32_t EVENT_FORCE_QUIT_OK = 80000008;       // param1: heap copy of the reason
constexpr uint32_t EVENT_FORCE_QUIT_CANCEL = 80000009;
constexpr uint32_t EVENT_EXIT_ANSWER = 80000010;         // param1 requester, param2 1 agree / 0 refuse
constexpr uint32_t EVENT_ROUND_CHECK = 80000024;         // request 201161 while a game runs
constexpr uint32_t EVENT_QUEUED_MATCH_END = 80000027;    // param1: heap record
constexpr uint32_t EVENT_QUEUED_MATCH_RESULT = 80000029; // param1: heap record
constexpr uint32_t EVENT_SIGN_UP = 80000039;
constexpr uint32_t EVENT_WITHDRAW = 80000040;
constexpr uint32_t EVENT_BUY_CHARACTER = 80000041;
constexpr uint32_t EVENT_USER_ACTION = 80000042;
constexpr uint32_t EVENT_CLEAR_SCORE = 80000043;
constexpr uint32_t EVENT_DETAIL_RECHARGE = 80000044;
constexpr uint32_t EVENT_COUNTDOWN_TICK = 80000045;
constexpr uint32_t EVENT_PLAYER_CARD = 80000047;         // param1 user id, param2 InputState*
constexpr uint32_t EVENT_PLAYER_CARD_HIDE = 80000048;    // param1 user id, param2 InputState*
constexpr uint32_t EVENT_DETAIL_ENTER = 80000049;
constexpr uint32_t EVENT_DETAIL_LEAVE = 80000050;        // param2 InputState*
constexpr uint32_t EVENT_DETAIL_CLOSE = 80000051;
constexpr uint32_t EVENT_FRAME_SETTINGS = 80000086;
constexpr uint32_t EVENT_FRAME_HELP = 80000087;
constexpr uint32_t EVENT_FRAME_SHOP = 80000088;
constexpr uint32_t EVENT_FRAME_CLOSE = 80000089;
constexpr uint32_t EVENT_LEAVE_GAME = 80000090;
constexpr uint32_t EVENT_CLOSE_WINDOW = 80000091;
constexpr uint32_t EVENT_TOGGLE_MAXIMIZE = 80000094;
constexpr uint32_t EVENT_MINIMIZE = 80000095;
constexpr uint32_t EVENT_TITLE_DRAG = 80000096;
constexpr uint32_t EVENT_TITLE_PRESS = 80000097;         // param2 InputState*
constexpr uint32_t EVENT_TITLE_RELEASE = 80000098;
constexpr uint32_t EVENT_AWARD_PAGE = 80000099;
constexpr uint32_t EVENT_EXCHANGE_PAGE = 80000100;

// --- sent to MainGame and SubSystem
constexpr uint32_t EVENT_MATCH_ROUND_BEGAN = 80000002;
constexpr uint32_t EVENT_REPLAY_STEP = 80000003;
constexpr uint32_t EVENT_ENTER_REPLY_START = 80000011;
constexpr uint32_t EVENT_ENTER_REPLY_PLAYERS = 80000012;
constexpr uint32_t EVENT_ENTER_REPLY_TABLE = 80000013;
constexpr uint32_t EVENT_PLAYER_SEATED = 80000014;       // param1 the seat record, param2 its size (these four)
constexpr uint32_t EVENT_LOOKER_ON_ARRIVED = 80000015;   // param1 the user record
constexpr uint32_t EVENT_PLAYER_LEFT_SEAT = 80000016;
constexpr uint32_t EVENT_LOOKER_ON_LEFT = 80000017;
constexpr uint32_t EVENT_TABLE_ASSIGNED = 80000018;
constexpr uint32_t EVENT_REFRESH_USER_LIST = 80000019;
// From the application to the advert bar: the history of the rounds' scores changed.
constexpr uint32_t EVENT_ROUND_HISTORY_CHANGED = 80000054;
// From the application to the user list bar: player data changed; a hand's result.
constexpr uint32_t EVENT_USER_LIST_CHANGED = 80000055;
constexpr uint32_t EVENT_USER_LIST_RESET = 80000056;
constexpr uint32_t EVENT_TABLE_CHANGED = 80000020;
constexpr uint32_t EVENT_SILVER_CHANGED = 80000021;      // param1 the silver record
// From the application, SubSystem first: the match list was sorted.
constexpr uint32_t EVENT_MATCH_LIST_SORTED = 80000022;
constexpr uint32_t EVENT_MATCH_BEGAN = 80000025;
constexpr uint32_t EVENT_SIGNED_UP_COUNT = 80000028;     // param1 players signed up
constexpr uint32_t EVENT_MATCH_ENTERED = 80000030;
constexpr uint32_t EVENT_RESULT_DIALOG_UP = 80000052;
constexpr uint32_t EVENT_MATCH_RESULT_ARRIVED = 80000053;
constexpr uint32_t EVENT_CHAT_LINE = 80000057;           // param1 the line's text
constexpr uint32_t EVENT_SEAT_NAMES_CHANGED = 80000062;  // param1 52-byte names, one per chair
constexpr uint32_t EVENT_CLEAR_CHAT = 80000083;
constexpr uint32_t EVENT_OPEN_SETTINGS = 80000084;
constexpr uint32_t EVENT_DEPOSIT_CHANGED = 80000104;     // param1 the deposit record

}  // namespace shell
