#pragma once
// Every skin name the scene root's boards and tournament screens ask for
// (images, sounds and object names); the frame's own are in
// GameFrameSkinNames.h and the boxes' in the side panels' headers. Texts are
// the skin's own names, GBK at run time.

namespace shell {

// Sounds.
constexpr const char* SCREEN_SOUND_DANG = "snd_dang";
constexpr const char* SCREEN_SOUND_MESSAGE = "Snd_msg";
constexpr const char* SCREEN_SOUND_GAME_START = "Snd_GameStart";
constexpr const char* SCREEN_SOUND_GAME_WIN = "Snd_GameWin";

// System board and the auto-play animation.
constexpr const char* SCREEN_AUTO_PLAY = "animation_autoplaying";

// Tournament status boards and animations.
constexpr const char* SCREEN_BOARD_NO_SIGN_UP = "animation_NoSignUp";
constexpr const char* SCREEN_BOARD_WASHOUT = "bit_Washout";
constexpr const char* SCREEN_BOARD_MATCH_END = "bit_MatchEnd";
constexpr const char* SCREEN_BOARD_MATCH_LATE = "bit_MatchLate";
constexpr const char* SCREEN_BOARD_SYSTEM_CANCEL = "bit_SystemCancel";
constexpr const char* SCREEN_BOARD_SELF_CANCEL = "bit_SelfCancel";
constexpr const char* SCREEN_BOARD_WAIT_SIGN_UP_CHECK = "bit_WaitSignUpCheck";
constexpr const char* SCREEN_BOARD_SYSTEM_REJECTED = "bit_SystemRejected";
constexpr const char* SCREEN_BOARD_MATCH_STARTED = "bit_MatchStarted";
constexpr const char* SCREEN_WAIT_CALC_RANK = "animation_WaitCaclRank";
constexpr const char* SCREEN_WAIT_FINAL = "animation_WaitFinal";
constexpr const char* SCREEN_MATCH_BEGIN = "animation_MatchBegin";
constexpr const char* SCREEN_MATCH_END = "animation_MatchEnd";

// The match result dialog.
constexpr const char* SCREEN_RESULT_DIALOG = "MatchResultDlg";
constexpr const char* SCREEN_RANK_DIGITS = "digit_MatchRank";
constexpr const char* SCREEN_RANK_CHAR_DI = "char_第";
constexpr const char* SCREEN_RANK_CHAR_MING = "char_名";
constexpr const char* SCREEN_BUTTON_CLOSE = "btn_redcrossEx";
constexpr const char* SCREEN_BUTTON_AWARD = "btn_Award";
constexpr const char* SCREEN_BUTTON_EXCHANGE = "btn_ExChange";

// The player detail board.
constexpr const char* SCREEN_DETAIL_BOARD = "bit_playerdetail";
constexpr const char* SCREEN_BUTTON_CLEAR_SCORE = "btn_clearzero";
constexpr const char* SCREEN_BUTTON_RECHARGE = "btn_recharge";
constexpr const char* SCREEN_BUTTON_BUY_CHARACTER = "btn_buycharacter";
constexpr const char* SCREEN_RANK_BADGE = "bit_Duan";
constexpr const char* SCREEN_SMALL_PLAYER_BOARD = "PlayerBoardSmall";
constexpr const char* SCREEN_USER_LIST_BAR = "UserListBar";

// Faces and badges named inside chat lines.
constexpr const char* SCREEN_FACE_CHEER = "jqf加油";

}  // namespace shell
