#pragma once
// Every skin name the scene root asks for: its packages, images and sounds,
// and the object names it gives or looks up. Texts are the skin's own names,
// GBK at run time.

#include <array>
#include <cstdint>

namespace shell {

// The frame's picture buttons take a click only where their picture has pixels.
constexpr uint32_t BUTTON_IMAGE_PIXEL_HITS = 4;

// Object names.
constexpr const char* GAME_FRAME_NAME = "GameFrame";
constexpr const char* MAIN_GAME_NAME = "MainGame";
constexpr const char* SUB_SYSTEM_NAME = "SubSystem";
constexpr const char* ADVERT_BAR_NAME = "AdvertBar";
constexpr const char* INPUT_BAR_NAME = "InputBar";
constexpr const char* SPLITTER_BAR_NAME = "SplitterBar";

// The skin packages, in the order they are loaded (program folder relative).
constexpr std::array<const char*, 12> SKIN_PACKAGES = {
    "skins/frame.jqr",       "skins/common.jqr",         "skins/gameresult.jqr",  "skins/malesound.jqr",
    "skins/femalesound.jqr", "skins/聊天框资源包.jqr",  "skins/jqface_bubuke.jqr", "skins/jqfaces_bubuke.jqr",
    "skins/replay.jqr",      "skins/Movement.jqr",       "skins/抽奖.jqr",        "skins/TickAct.jqr"};

// Window frame.
constexpr const char* SKIN_FRAME_TOP = "Frame_Top";
constexpr const char* SKIN_FRAME_BOTTOM = "Frame_Bottom";
constexpr const char* SKIN_FRAME_LEFT = "Frame_Left";
constexpr const char* SKIN_FRAME_RIGHT = "Frame_Right";
constexpr const char* SKIN_FRAME_PATTERN_LEFT = "FramePatternLeft";
constexpr const char* SKIN_FRAME_PATTERN_MIDDLE = "FramePatternMiddle";
constexpr const char* SKIN_FRAME_PATTERN_RIGHT = "FramePatternRight";
constexpr const char* SKIN_GAME_ICON = "GameIcon";
constexpr const char* SKIN_BUTTON_FRAME_CLOSE = "btnFrameClose";
constexpr const char* SKIN_BUTTON_FRAME_FIT = "btnFrameFit";
constexpr const char* SKIN_BUTTON_FRAME_MAX = "btnFrameMax";
constexpr const char* SKIN_BUTTON_FRAME_MIN = "btnFrameMin";
constexpr const char* SKIN_BUTTON_SETTINGS = "btnSet2";
constexpr const char* SKIN_BUTTON_HELP = "btnHelp2";
constexpr const char* SKIN_BUTTON_SHOP = "btnShop2";
constexpr const char* SKIN_SOUND_TOUCH_BUTTON = "SndTouchButton";
constexpr const char* SKIN_SOUND_HIT_BUTTON = "SndHitButton";

// Table background.
constexpr const char* SKIN_TABLE_PATTERN = "TablePatten";
constexpr const char* SKIN_TABLE_CORNER_LT = "TableCornerLT";
constexpr const char* SKIN_TABLE_CORNER_RT = "TableCornerRT";
constexpr const char* SKIN_TABLE_CORNER_LB = "TableCornerLB";
constexpr const char* SKIN_TABLE_CORNER_RB = "TableCornerRB";
constexpr const char* SKIN_BACK_TOP = "Back_Top";
constexpr const char* SKIN_BACK_LEFT = "Back_Left";
constexpr const char* SKIN_BACK_RIGHT = "Back_Right";
constexpr const char* SKIN_BACK_BOTTOM = "Back_Bottom";

// Splitter bar.
constexpr const char* SKIN_SPLITTER_BACK = "左右分隔条_bg";
constexpr const char* SKIN_ARROW_RIGHT = "箭头右";
constexpr const char* SKIN_ARROW_LEFT = "箭头左";

// Match parts built with the frame.
constexpr const char* SKIN_ANIMATION_WAIT_ARRANGE_TABLE = "animation_WaitArrangeTable";
constexpr const char* SKIN_WORD_WAIT_MATCH_START = "word_waitmatchstart";
constexpr const char* SKIN_DIGIT_WAIT_MATCH_START = "digit_waitmatchstart";
constexpr const char* SKIN_WORD_WASH_TURN = "word_washturn";
constexpr const char* SKIN_WORD_REST_TABLE = "word_resttable";
constexpr const char* SKIN_BUTTON_SIGN_UP = "btn_signup";
constexpr const char* SKIN_BUTTON_GIVE_UP = "btn_giveup";

// Leaving and forced quit.
constexpr const char* SKIN_SYSTEM_BOARD = "bit_systemboard";
constexpr const char* SKIN_SURE_QUIT = "bit_SureQuit";
constexpr const char* SKIN_BUTTON_GAMESET_OK = "btn_gameset_ok";
constexpr const char* SKIN_BUTTON_GAMESET_CANCEL = "btn_gameset_cancel";
constexpr const char* SKIN_SOUND_HI = "SndHi";
constexpr const char* SKIN_FACE_PLAYING = "jqf打牌";
constexpr const char* SKIN_FACE_QUESTION = "jqf疑问";

}  // namespace shell
