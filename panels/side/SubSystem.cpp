/*
 * Receives the side panel's events and builds its bars. HandleEvent looks the event id up in
 * kRoutes, and Dispatch checks the size of the record it carries before the row's function runs.
 * Bars are fetched by name at the moment of use, so an event for a bar that this room does not
 * have has no effect. OnCreate chooses the bars by match mode, and OnInitDone fills them once they
 * exist. The height methods draw mostly on the skin's images, and the chat box gets what the other
 * bars leave.
 */
#include "panels/side/SubSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CToolTip.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameNotifySink.h"
#include "panels/side/AdvertBar.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/InputBar.h"
#include "panels/users/MatchListBar.h"
#include "panels/side/SidePanelApp.h"
#include "panels/side/SidePanelEvents.h"
#include "panels/users/UserListBar.h"
#include "shell/frame/GameFrameEvents.h"

namespace panels {

namespace {

constexpr uint32_t EVENT_HALL_TEXT = 80000057;
constexpr uint32_t EVENT_NOTICE_LINE = 80000072;
constexpr uint32_t BACKGROUND_KEY = 0xFF00FF;
constexpr int32_t BACKGROUND_SIDE = 100;
constexpr int32_t BACKGROUND_STRIP_HEIGHT = 25;
constexpr int32_t SYSTEM_TIP_WIDTH = 120;
constexpr int32_t DEPOSIT_MENU_ITEM_WIDTH = 100;
constexpr int32_t DEPOSIT_MENU_ITEM_HEIGHT = 20;
constexpr int32_t SMALL_SCREEN_HEIGHT = 600;
constexpr uint32_t WELCOME_COLOUR = 10715996;  // RGB 92, 131, 163

// Sizes of the records the events carry.
constexpr size_t PLAYER_RECORD_BYTES = 320;
constexpr size_t CHAT_MESSAGE_BYTES = 48;
constexpr size_t CHAT_LINE_BYTES = 36;
constexpr size_t SILVER_RECORD_BYTES = 24;
constexpr size_t DEPOSIT_RECORD_BYTES = 44;
constexpr size_t AMULET_RECORD_BYTES = 68;
constexpr size_t LOTTERY_STATUS_BYTES = 40;
constexpr size_t LOTTERY_RESULT_BYTES = 48;
constexpr size_t BROADCAST_BYTES = 52;
constexpr size_t ERROR_TEXT_BYTES = 16;
constexpr size_t TASK_AWARD_BYTES = 36;

struct UserColumnSpec {
  const char* title;
  int32_t kind;
  int32_t width;
};

constexpr UserColumnSpec kScoreRoomColumns[] = {
    {"用户名", USER_COLUMN_NAME, 138}, {"积分", USER_COLUMN_SCORE, 60},   {"级别", USER_COLUMN_LEVEL, 80},
    {"银子", USER_COLUMN_SILVER, 60},  {"旁观对象", USER_COLUMN_WATCHED, 80},
};
// Silver rooms put silver ahead of the score and add the wealth level, which makes the columns 498
// wide in total against 418 for the score rooms.
constexpr UserColumnSpec kSilverRoomColumns[] = {
    {"用户名", USER_COLUMN_NAME, 138},    {"银子", USER_COLUMN_SILVER, 60}, {"积分", USER_COLUMN_SCORE, 60},
    {"财富等级", USER_COLUMN_WEALTH, 80}, {"级别", USER_COLUMN_LEVEL, 80},  {"旁观对象", USER_COLUMN_WATCHED, 80},
};

struct SystemButtonSpec {
  const char* image;
  uint32_t eventId;
  const char* name;
  const char* tip;
};

constexpr SystemButtonSpec kSystemButtons[] = {
    {"btnFace", CMD_TOGGLE_FACES, FACE_BUTTON_NAME, " 表情 "},
    {"kv清屏按钮", CMD_CLEAR_CHAT, nullptr, "清除聊天"},
    {"kv截屏按钮", CMD_SCREENSHOT, nullptr, " 截图 "},
    {"kv投诉按钮", CMD_COMPLAINT, nullptr, " 投诉 "},
};
// Kept out of kSystemButtons because only safe box rooms get it.
constexpr SystemButtonSpec kSilverButton = {"kv保险箱按钮", CMD_DEPOSIT_MENU, SILVER_BUTTON_NAME, " 保险箱 "};

constexpr const char* kQuickChatPhrases[] = {
    "快点吧，我等到花儿也谢了!",     "我是菜鸟，大侠手下留情!", "小意思，这些赏你的。",
    "晕，打错牌啦!",                 "不要走，再战三百回合!",   "555~~~你们都欺负我!",
    "这牌打的也太给力了吧!",         "神马都是浮云，打好牌才是关键。",
    "真不好意思，我要离开一会。",    "下次再玩，我要走了。",
};

// param1 carries the address of a zero-terminated text. It is not checked here, so callers test
// param1 for 0 first.
const char* TextOf(const EngineEvent& ev) { return reinterpret_cast<const char*>(ev.param1); }

}  // namespace

// One row a panel event: the record it must carry (0: none or a text) and the call.
struct SubSystem::Route {
  uint32_t id;
  size_t recordBytes;
  // A plain function pointer, so the lambdas in the table cannot capture; everything they need
  // comes in through the arguments.
  void (*call)(SubSystem& panel, EngineEvent& ev, const net::PayloadReader& record);
};

const SubSystem::Route SubSystem::kRoutes[] = {
    {CMD_CLEAR_CHAT, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.ClearChat(); }},
    {CMD_TOGGLE_FACES, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.ToggleFacePicker(); }},
    {CMD_SCREENSHOT, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.SaveScreenshot(); }},
    {CMD_COMPLAINT, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.OpenComplaintPage(); }},
    {CMD_DEPOSIT_MENU, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.ToggleDepositMenu(); }},
    {CMD_QUERY_USER, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       p.App().RequestUserQuery(static_cast<int32_t>(ev.param1));
     }},
    {shell::EVENT_PLAYER_SEATED, PLAYER_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.OnPlayerEnter(r); }},
    {shell::EVENT_LOOKER_ON_ARRIVED, PLAYER_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.OnLookerOnEnter(r); }},
    {shell::EVENT_PLAYER_LEFT_SEAT, PLAYER_RECORD_BYTES,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) { p.OnPlayerLeave(ev); }},
    {shell::EVENT_LOOKER_ON_LEFT, PLAYER_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.OnLookerOnLeave(r); }},
    {shell::EVENT_REFRESH_USER_LIST, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.RefreshUserList(); }},
    {shell::EVENT_TABLE_ASSIGNED, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.OnRandomTableAssigned(); }},
    {shell::EVENT_TABLE_CHANGED, 0, [](SubSystem& p, EngineEvent&, const net::PayloadReader&) { p.OnTableChanged(); }},
    {shell::EVENT_SILVER_CHANGED, SILVER_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowSilverNotice(r); }},
    {EVENT_HALL_TEXT, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       if (ChatBox* box = p.FindChatBox(); box != nullptr && ev.param1 != 0) box->AppendRawText(TextOf(ev));
     }},
    {net::EVT_TEXT_201210, CHAT_MESSAGE_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.OnChatReceived(r); }},
    {net::EVT_SUBSYSTEM_211200, CHAT_LINE_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowChatLine(r); }},
    // The game server's page for the advert bar; the text is freed by the dispatch.
    {net::EVT_NOTICE_TEXT, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       auto* bar = dynamic_cast<AdvertBar*>(p.FindObjectByName(ADVERT_BAR_NAME));
       if (bar != nullptr && ev.param1 != 0) bar->Navigate(TextOf(ev));
     }},
    {net::EVT_MATCH_211900, AMULET_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowAmuletNotice(r); }},
    {net::EVT_MATCH_214100, LOTTERY_STATUS_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowLotteryStatusA(r); }},
    {net::EVT_MATCH_214101, LOTTERY_STATUS_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowLotteryStatusB(r); }},
    {net::EVT_MATCH_214102, LOTTERY_RESULT_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowLotteryResult(r); }},
    {net::EVT_MATCH_214103, BROADCAST_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowLotteryBroadcast(r); }},
    {net::EVT_ERROR_TEXT, ERROR_TEXT_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowNoticeText(r); }},
    {net::EVT_MATCH_214110, TASK_AWARD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowTaskAwardFailure(r); }},
    {EVENT_NOTICE_LINE, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       if (ev.param1 != 0) p.AppendChatText(TextOf(ev));
     }},
    {CMD_FACE_PICKED, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       if (ev.param1 != 0) p.SetChatInput(TextOf(ev), false);
     }},
    {CMD_FACE_PICKED_TO_INPUT, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       if (ev.param1 != 0) p.SetChatInput(TextOf(ev), true);
     }},
    {CMD_INPUT_SEND, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       if (InputBar* bar = p.FindInputBar()) bar->SubmitInput();
     }},
    {CMD_INPUT_SUBMIT, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       // The text is deleted soon after this call returns, so nothing may keep the pointer.
       if (ev.param1 != 0) p.SendChat(TextOf(ev));
     }},
    {CMD_QUICK_CHAT, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       if (InputBar* bar = p.FindInputBar()) bar->ToggleQuickChatList();
     }},
    {CMD_QUICK_PHRASE, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       // Unlike the text of CMD_INPUT_SUBMIT, the phrase is not freed after the dispatch.
       if (ev.param1 != 0) p.SendChat(TextOf(ev));
       // The list travels by id: only a list that still exists is hidden.
       if (CEngineObject* list = p.FindObject(static_cast<uint32_t>(ev.param2))) {
         list->Hide();
         list->Invalidate();
       }
     }},
    {shell::EVENT_CLEAR_CHAT, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       if (ChatBox* box = p.FindChatBox()) box->ClearText();
     }},
    {shell::EVENT_MATCH_LIST_SORTED, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       // The match list events do nothing outside match mode, where OnCreate makes no such bar.
       if (MatchListBar* bar = p.FindMatchListBar()) bar->RebuildPlayerList();
     }},
    {shell::EVENT_MATCH_BEGAN, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       if (MatchListBar* bar = p.FindMatchListBar()) bar->StartMatchClock();
     }},
    {net::EVT_MATCH_ENDED, 0,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader&) {
       if (MatchListBar* bar = p.FindMatchListBar()) bar->StopMatchClock();
     }},
    {shell::EVENT_SIGNED_UP_COUNT, 0,
     [](SubSystem& p, EngineEvent& ev, const net::PayloadReader&) {
       if (MatchListBar* bar = p.FindMatchListBar()) bar->ShowSignUpCount(static_cast<int32_t>(ev.param1));
     }},
    {shell::EVENT_DEPOSIT_CHANGED, DEPOSIT_RECORD_BYTES,
     [](SubSystem& p, EngineEvent&, const net::PayloadReader& r) { p.ShowRechargeNotice(r); }},
};

// Answers 1 in all cases, for a null event and an unknown id too, so the result does not tell
// whether anything was handled. The search stops at the first row with the id, so a second row for
// the same id would never run.
int32_t SubSystem::HandleEvent(EngineEvent* ev) {
  if (ev == nullptr) return 1;
  for (const Route& route : kRoutes) {
    if (route.id == ev->eventId) {
      Dispatch(route, *ev);
      break;
    }
  }
  return 1;
}

// Wraps loose values in an event that carries the panel's own id and sends it down the same path,
// so the ownership rule of FreeHeapText applies here as well: a text passed with CMD_INPUT_SUBMIT
// is deleted.
void SubSystem::HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) {
  EngineEvent ev{GetId(), eventId, param1, param2};
  HandleEvent(&ev);
}

// Takes param1 as the record's address and param2 as its length; a null param1 counts as length 0.
// TASK_AWARD_BYTES is 36, so an award event with 30 bytes is logged and dropped. Rows with
// recordBytes 0 skip the test, and their functions must leave the record alone: param2 may be
// something else there, such as the list's object id of CMD_QUICK_PHRASE.
void SubSystem::Dispatch(const Route& route, EngineEvent& ev) {
  const net::PayloadReader record(reinterpret_cast<const uint8_t*>(ev.param1), ev.param1 != 0 ? ev.param2 : 0);
  if (route.recordBytes != 0 && !record.Has(route.recordBytes)) {
    WriteRunLog("side panel: event %u carries %zu bytes, %zu needed; dropped", ev.eventId, record.size(),
                route.recordBytes);
    // This return passes over FreeHeapText, which loses nothing because both events freed there
    // have recordBytes 0 and cannot be dropped. Giving one of them a size would leak its text
    // here.
    return;
  }
  route.call(*this, ev, record);
  FreeHeapText(ev);
}

void SubSystem::FreeHeapText(const EngineEvent& ev) {
  // These two senders hand over a heap copy and keep no reference to it.
  if (ev.eventId == net::EVT_NOTICE_TEXT || ev.eventId == CMD_INPUT_SUBMIT) {
    // Senders have to allocate with new char[]; a null param1 is harmless to delete[].
    delete[] reinterpret_cast<char*>(ev.param1);
  }
}

// Expects the bars to exist already. Without a chat box it ends early, and then the notice
// download is not started either.
void SubSystem::OnInitDone() {
  MatchListBar* match = FindMatchListBar();
  if (match != nullptr) match->ShowMyPortrait();
  RefreshUserList();
  if (match != nullptr) match->ShowMatchTitle();
  if (FindChatBox() == nullptr) return;
  const std::string place = App().GetLocationText();
  if (IsSeatedOnlyRoom()) {
    AddLine(net::FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", WELCOME_COLOUR,
                            App().GetWelcomeName().c_str(), place.c_str()));
  } else {
    // GetTableNo counts from 0, so table 4 is shown as 5. The other branch leaves the table number
    // out.
    AddLine(net::FormatText(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", WELCOME_COLOUR,
                            App().GetWelcomeName().c_str(), place.c_str(), App().GetTableNo() + 1));
  }
  App().StartNoticeDownload();
}

// This finder and the two below answer null both for a missing object and for one of another
// class, so callers test the result.
ChatBox* SubSystem::FindChatBox() const { return dynamic_cast<ChatBox*>(FindObjectByName(CHAT_BOX_NAME)); }

InputBar* SubSystem::FindInputBar() const { return dynamic_cast<InputBar*>(FindObjectByName(INPUT_BAR_NAME)); }

MatchListBar* SubSystem::FindMatchListBar() const {
  return dynamic_cast<MatchListBar*>(FindObjectByName(MATCH_LIST_BAR_NAME));
}

void SubSystem::RefreshMatchList() {
  if (MatchListBar* bar = FindMatchListBar()) bar->UpdateMatchState();
}

// A looker-on in such a room counts as in an ordinary one, which affects the welcome line and the
// height of the user list.
bool SubSystem::IsSeatedOnlyRoom() const { return App().IsRoomOption8() && !App().IsLookerOn(); }

void SubSystem::ClearChat() {
  if (ChatBox* box = FindChatBox()) box->ClearText();
}

void SubSystem::ToggleFacePicker() {
  if (ChatBox* box = FindChatBox()) box->ToggleFacePicker();
}

void SubSystem::AppendChatText(const std::string& text) {
  if (ChatBox* box = FindChatBox()) box->AppendLine(text);
}

void SubSystem::ToggleDepositMenu() {
  InputBar* bar = FindInputBar();
  if (bar == nullptr) return;
  bar->ToggleDepositMenu(1);
  // The menu opens just above its button, where the button's tip shows under the pointer.
  if (silverTip_ != nullptr) silverTip_->HideTip();
  bar->LoadQuickSetAmounts();
  bar->UpdateDepositMenu();
}

void SubSystem::ReloadQuickSetAmounts() {
  InputBar* bar = FindInputBar();
  if (bar == nullptr) return;
  bar->LoadQuickSetAmounts();
  bar->CreateDepositMenu(DEPOSIT_MENU_ITEM_WIDTH, DEPOSIT_MENU_ITEM_HEIGHT);
}

void SubSystem::AddQuickChatPhrases() {
  InputBar* bar = FindInputBar();
  if (bar == nullptr) return;
  bar->AddQuickChatPhrases(kQuickChatPhrases);
}

// --- heights

int32_t SubSystem::ImageHeight(const char* name) {
  // The height comes from image 0 of the skin's entry, so a new skin changes the layout without a
  // change here.
  ImagePlacement placement;
  GetImage(&placement, name, 0);
  return placement.height;
}

// Depends on the bar being there: without it the answer is 0, and the user list moves up by that
// much.
int32_t SubSystem::GetOperateBarHeight() {
  return FindObjectByName(OPERATE_BAR_NAME) != nullptr ? ImageHeight("SystemOperateBar") : 0;
}

// Rows follow the chair count but do not fall below MIN_ADVERT_ROWS, so very small tables share
// one height.
int32_t SubSystem::GetAdvertBarHeight() {
  return std::max(App().GetChairCount(), MIN_ADVERT_ROWS) * GetCoreInt(CORE_ADVERT_ROW_HEIGHT) +
         GetCoreInt(CORE_SCROLL_BAR_HEIGHT) + GetCoreInt(CORE_ADVERT_PART_HEIGHT) +
         GetCoreInt(CORE_ADVERT_TAB_HEIGHT) + 1;
}

int32_t SubSystem::GetMatchListBarHeight() { return ImageHeight("SystemMatchListBar"); }

int32_t SubSystem::GetUserRowHeight() { return ImageHeight("UserListBlock"); }

int32_t SubSystem::GetUserListBarHeight() {
  // One row more than there are chairs, except for the fixed 2 of a seated-only room. With a
  // header of 30, rows of 20 and a scroll bar of 15, 4 chairs come to 30 + 5 * 20 + 15 = 145.
  const int32_t rows = IsSeatedOnlyRoom() ? 2 : App().GetChairCount() + 1;
  return ImageHeight("SystemUserListBar") + rows * GetUserRowHeight() + GetCoreInt(CORE_SCROLL_BAR_HEIGHT);
}

int32_t SubSystem::GetInputBarHeight() { return ImageHeight(INPUT_BAR_IMAGE); }

// For a height of 700 on a screen taller than 600, with advert 150, operate 30, users 145 and
// input 40, this gives 700 - 150 - 3 - 30 - 145 - 40 = 332. The result is not clamped and can
// reach zero or less when the area is low; CDuoSubSystem::Layout then hides the box.
int32_t CMahjongSubSystem::GetChatBoxHeight() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t height = area.bottom - area.top;
  if (App().IsMatchMode()) return height - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight();
  // A screen of exactly 600 still counts as small and gets the gap of 6.
  const int32_t gap = GetScreenHeight() > SMALL_SCREEN_HEIGHT ? 3 : 6;
  return height - GetAdvertBarHeight() - gap - GetOperateBarHeight() - GetUserListBarHeight() - GetInputBarHeight();
}

// --- creation

void CMahjongSubSystem::OnCreate() {
  // In match mode the match list takes the place of the advert bar and the user list, and neither
  // backdrop sprite is made, so code that uses background_ or backgroundStrip_ has to test for
  // null.
  if (App().IsMatchMode()) {
    CreateMatchListBar();
  } else {
    background_ = CreateSprite(BACKGROUND_SIDE, BACKGROUND_SIDE, BACKGROUND_KEY);
    backgroundStrip_ = CreateSprite(BACKGROUND_SIDE, BACKGROUND_STRIP_HEIGHT, BACKGROUND_KEY);
    CreateAdvertBar();
    CreateUserListBar();
  }
  CreateChatBox();
  CreateInputBar();
}

void CDuoSubSystem::CreateAdvertBar() {
  auto* bar = new CDuoAdvertBar(App());
  AddObject(bar);
  // IsRegistered tells whether AddObject took the bar; one that was not taken still belongs to
  // this method and is deleted. The match list and user list bars follow the same rule.
  if (!bar->IsRegistered()) delete bar;
}

void SubSystem::CreateMatchListBar() {
  auto* bar = new MatchListBar(App());
  AddObject(bar);
  if (!bar->IsRegistered()) delete bar;
}

void CMahjongSubSystem::CreateUserListBar() {
  auto* bar = new CMahjongUserListBar(App());
  AddObject(bar);
  if (!bar->IsRegistered()) {
    delete bar;
    return;
  }
  // Generic because the two column tables are arrays of different length, 5 and 6, and so of
  // different type.
  const auto add = [bar](const auto& columns) {
    for (const UserColumnSpec& c : columns) bar->AddColumn(c.kind, c.width, c.title);
  };
  if (App().IsSilverRoom()) {
    add(kSilverRoomColumns);
  } else {
    add(kScoreRoomColumns);
  }
  bar->Create();
}

void SubSystem::RefreshUserList() {
  if (auto* bar = dynamic_cast<UserListBar*>(FindObjectByName(USER_LIST_BAR_NAME))) bar->RebuildRows();
}

void CMahjongSubSystem::CreateChatBox() { AddObject(new CMahjongChatBox(App(), *this)); }

void CMahjongSubSystem::CreateInputBar() {
  auto* bar = new CMahjongInputBar(GetId(), App().GetSafeBoxApp());
  // Has to come before the last two calls, which find the bar by name instead of taking it as an
  // argument.
  AddObject(bar);
  CreateSystemButtons(*bar);
  if (App().IsSafeBoxRoom()) ReloadQuickSetAmounts();
  AddQuickChatPhrases();
}

void SubSystem::CreateSystemButtons(InputBar& bar) {
  auto make = [&](const SystemButtonSpec& spec) {
    auto* button = new CImageButton;
    AddObject(button);
    ImagePlacement image;
    GetImage(&image, spec.image, 0);
    // A click comes back to the panel as this event and is looked up in kRoutes, so the eventId of
    // a new button needs a row there.
    const EngineEvent click{GetId(), spec.eventId, 0, 0};
    button->Create(&image, &click, 0, 0);
    button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
    button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
    button->Show();
    if (spec.name != nullptr) button->SetName(spec.name);
    auto* tip = new CToolTip;
    AddObject(tip);
    tip->AttachTo(button, spec.tip, SYSTEM_TIP_WIDTH);
    bar.AddSystemButton(button);
    // Kept so that ToggleDepositMenu can hide it; in a room without the silver button silverTip_
    // is not set here.
    if (spec.eventId == CMD_DEPOSIT_MENU) silverTip_ = tip;
  };
  // Buttons reach the bar in table order, with the silver one last.
  for (const SystemButtonSpec& spec : kSystemButtons) make(spec);
  if (App().IsSafeBoxRoom()) make(kSilverButton);
}

CEngineArea* MakeSidePanel(SidePanelApp& app) { return new CDuoSubSystem(app); }

}  // namespace panels
