#include "panels/users/MatchListBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/RequestRecord.h"
#include "panels/users/MatchListText.h"
#include "panels/side/SidePanelApp.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/frame/GameFrame.h"

namespace panels {

namespace {

constexpr const char* RANK_DIGITS = "digitUserRank";
constexpr const char* REST_DIGITS = "digitUserRest";
constexpr const char* DIVISION_IMAGE = "bitDivision";
constexpr double PART_Z = 0.01, CLOCK_Z = 0.0001, LIST_Z = 10;

constexpr int32_t PORTRAIT_SIDE = 48, PORTRAIT_TYPE = 2;
constexpr int32_t TITLE_HEIGHT = 40, CLOCK_WIDTH = 230, CLOCK_HEIGHT = 20;
constexpr int32_t TITLE_Y = 30, CLOCK_Y = 67, PORTRAIT_X = 36, PORTRAIT_Y = 120;
constexpr int32_t RANK_X = 170, RANK_Y = 115, DIVISION_X = 178, DIVISION_Y = 125, REST_X = 185, REST_Y = 127;
constexpr int32_t LONE_RANK_X = 180, LONE_RANK_Y = 125;
constexpr int32_t LIST_MARGIN = 12, LIST_BOTTOM_GAP = 90, LIST_VIEW_HEIGHT = 168;

constexpr int32_t LIST_START_WIDTH = 100, LIST_START_HEIGHT = 50;
constexpr uint32_t LIST_FLAGS = 0x409;
constexpr int32_t LIST_WORD = 512, LIST_MAX_FONT = 30, LIST_FONT = 12;
constexpr int32_t LIST_FRAME = 5;

constexpr uint32_t CLOCK_TEXT_COLOUR = 0xFFFF, TITLE_TEXT_COLOUR = 0x95E273;
constexpr uint32_t CLOCK_LINE_COLOUR = 0x426E11, CLOCK_SHADE_COLOUR = 0x2C4D09;
constexpr int32_t CLOCK_LINE_X = 74, TEXT_X = 0, TEXT_Y = 4;
constexpr int32_t TITLE_FULL_SIZE = 32, TITLE_BYTE_WIDTH = 16, TITLE_MARGIN = 30, TITLE_TEXT_Y = 15;
constexpr uint32_t CLOCK_PERIOD_MS = 1000;
constexpr int32_t FOREVER = 0;
constexpr int32_t ROLL_STEPS = 5;

constexpr uint32_t PART_LINKS = CHILD_LINK_INVALIDATE | CHILD_LINK_Z | CHILD_LINK_MOVE;

void ShowPart(CEngineObject* part, bool shown) {
  if (part == nullptr) return;
  if (shown) {
    part->Show();
  } else {
    part->Hide();
  }
  part->Invalidate();
}

}  // namespace

std::vector<MatchEntry> ReadMatchEntries(const shell::UserListBlock& list) {
  static_assert(sizeof(MatchEntry) == sizeof(shell::UserListEntry));
  const int32_t count = std::clamp(list.count, 0, shell::USER_LIST_CAPACITY);
  std::vector<MatchEntry> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) std::memcpy(&entries[i], &list.entries[i], sizeof(MatchEntry));
  return entries;
}

int32_t MatchTitleFontSize(size_t bytes, int32_t titleWidth) {
  const int64_t room = static_cast<int64_t>(titleWidth) - TITLE_MARGIN;
  const auto n = static_cast<int64_t>(std::min<size_t>(bytes, INT32_MAX));
  if (n * TITLE_BYTE_WIDTH <= room) return TITLE_FULL_SIZE;
  // An empty text or a title narrower than its margin has no room to share.
  if (n == 0 || room <= 0) return 1;
  return static_cast<int32_t>(std::max<int64_t>(1, 2 * (room / n)));
}

std::string MatchClockLine(int64_t elapsed, const shell::MatchRecord* mine) {
  const auto hours = static_cast<long long>(elapsed / 3600);
  const auto minutes = static_cast<long long>(elapsed % 3600 / 60);
  const auto seconds = static_cast<long long>(elapsed % 60);
  if (mine != nullptr) {
    const long long game = static_cast<long long>(mine->results[3]) + 1;
    return net::FormatText(
        " <rgb=115,226,149>总第<rgb=198,255,10> %02lld <rgb=115,226,149>局   比赛进行:<rgb=198,255,10>"
        "%02lld小时%02lld分%02lld秒",
        game, hours, minutes, seconds);
  }
  return net::FormatText("           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02lld小时%02lld分%02lld秒", hours,
                         minutes, seconds);
}

std::string SignUpLine(int32_t count) {
  return net::FormatText("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d <rgb=115,226,149>人报名。", count);
}

// --- creation and layout

void MatchListBar::OnCreate() {
  SetName(MATCH_LIST_BAR_NAME);
  ImagePlacement skin;
  GetImage(&skin, MATCH_LIST_BAR_IMAGE, 0);
  if (skin.image == nullptr || skin.width <= 0 || skin.height <= 0) {
    WriteRunLog("match list: no skin image %s; the bar stays empty", MATCH_LIST_BAR_IMAGE);
    return;
  }
  CEngineImage* body = CreateImage(&skin);
  if (body == nullptr) return;
  SetBody(body, CHILD_LINK_FOLLOW_ALL);
  CreateCounter();
  CreatePortrait();
  auto* list = new CMatchListText(app_);
  AddObject(list);
  if (!list->IsRegistered()) {
    delete list;
    return;
  }
  list_ = list;
  list_->Create(LIST_START_WIDTH, LIST_START_HEIGHT, LIST_FLAGS, LIST_WORD);
  list_->BuildPopup();
  list_->SetBackgroundColour(SPRITE_DEFAULT_COLOUR_KEY);
  list_->Show();
  list_->SetMaxFontSize(LIST_MAX_FONT);
  list_->SetFontSize(LIST_FONT);
  list_->SetTextColour(0);
  CreateTitleAndClock(skin.width);
  Layout();
}

void MatchListBar::CreateCounter() {
  const auto digits = [this](const char* image, uint32_t alignment) -> CNumberDisplay* {
    auto* display = new CNumberDisplay;
    AddObject(display);
    if (!display->IsRegistered()) {
      delete display;
      return nullptr;
    }
    display->CreateDigits(image, alignment);
    AddChild(display, PART_LINKS);
    return display;
  };
  rank_ = digits(RANK_DIGITS, IMAGE_TEXT_ALIGN_RIGHT);
  rest_ = digits(REST_DIGITS, IMAGE_TEXT_ALIGN_LEFT);
  ImagePlacement division;
  GetImage(&division, DIVISION_IMAGE, 0);
  division_ = CreateImage(&division);
  if (division_ != nullptr) AddChild(division_, PART_LINKS);
}

void MatchListBar::CreatePortrait() {
  portrait_ = CreateSprite(PORTRAIT_SIDE, PORTRAIT_SIDE, SPRITE_DEFAULT_COLOUR_KEY);
  if (portrait_ == nullptr) return;
  AddChild(portrait_, PART_LINKS);
  portrait_->SetInputEnabled(true);
  CEngineObject* panel = FindObjectByName(SUBSYSTEM_NAME);
  const uint32_t panelId = panel != nullptr ? panel->GetId() : 0;
  const auto me = static_cast<uintptr_t>(static_cast<uint32_t>(app_.GetMyUserId()));
  for (uint32_t input : {EVENT_MOUSE_DOWN, EVENT_RBUTTON_DOWN, EVENT_HOVER}) {
    portrait_->BindEventTo(input, panelId, CMD_QUERY_USER, me, 0);
  }
}

void MatchListBar::CreateTitleAndClock(int32_t width) {
  title_ = CreateSprite(width, TITLE_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  clock_ = CreateSprite(CLOCK_WIDTH, CLOCK_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  if (title_ == nullptr || clock_ == nullptr) return;
  AddChild(title_, PART_LINKS);
  title_->Show();
  clock_->SetFont(LIST_FONT, 400, "宋体");
  clock_->SetTextColour(CLOCK_TEXT_COLOUR, 1.0);
  clock_->SetZ(title_->GetZ() + CLOCK_Z);
  clock_->Show();
  title_->AddChild(clock_, PART_LINKS);
}

void MatchListBar::Layout() {
  if (!Built()) return;
  const double cx = GetX(), left = GetLeft(), top = GetTop();
  for (CEngineObject* part : {static_cast<CEngineObject*>(title_), static_cast<CEngineObject*>(portrait_),
                              static_cast<CEngineObject*>(rank_), static_cast<CEngineObject*>(rest_),
                              static_cast<CEngineObject*>(division_)}) {
    if (part != nullptr) part->SetZ(GetZ() + PART_Z);
  }
  if (title_ != nullptr) title_->SetPosition(cx, top + TITLE_Y);
  if (clock_ != nullptr) clock_->SetPosition(cx, top + CLOCK_Y);
  if (portrait_ != nullptr) {
    portrait_->SetPosition(left + PORTRAIT_X, top + PORTRAIT_Y);
    ShowPart(portrait_, true);
  }
  ShowRankCounter();
  const auto width = static_cast<int32_t>(GetWidth());
  if (width < LIST_MARGIN) return;
  list_->SetPosition(cx, GetBottom() - LIST_BOTTOM_GAP);
  list_->ResizeBackground(width - LIST_MARGIN, LIST_VIEW_HEIGHT);
  list_->ResizeView(width - LIST_MARGIN, LIST_VIEW_HEIGHT);
  list_->SetZ(GetZ() + LIST_Z);
  list_->SetLineSpacing(0);
  Invalidate();
}

int32_t MatchListBar::HandleEvent(EngineEvent* ev) {
  if (ev != nullptr && ev->eventId == CMD_MATCH_CLOCK_TICK) {
    ShowRoundLine();
    return 1;
  }
  return CEngineBlock::HandleEvent(ev);
}

// --- the players and my rank

void MatchListBar::SetCounterShown(bool rank, bool rest) {
  ShowPart(rank_, rank);
  ShowPart(division_, rest);
  ShowPart(rest_, rest);
}

void MatchListBar::ShowRankCounter() {
  if (!Built()) return;
  const std::vector<MatchEntry> entries = ReadMatchEntries(app_.GetMatchList());
  if (entries.empty()) {
    SetCounterShown(false, false);
    return;
  }
  const double left = GetLeft(), top = GetTop();
  if (IsSpecialMatchState(entries[0].state)) {
    if (rank_ != nullptr) rank_->SetPosition(left + LONE_RANK_X, top + LONE_RANK_Y);
    SetCounterShown(true, false);
    return;
  }
  if (rank_ != nullptr) rank_->SetPosition(left + RANK_X, top + RANK_Y);
  if (division_ != nullptr) division_->SetPosition(left + DIVISION_X, top + DIVISION_Y);
  if (rest_ != nullptr) rest_->SetPosition(left + REST_X, top + REST_Y);
  SetCounterShown(true, true);
}

void MatchListBar::RollCounter(CNumberDisplay* digits, int32_t target) {
  if (digits == nullptr) return;
  digits->StopRolling();
  const int64_t distance = std::llabs(static_cast<int64_t>(target) - digits->GetValue());
  digits->RollTo(target, static_cast<int32_t>(std::min<int64_t>(distance / ROLL_STEPS, INT32_MAX)), 0, nullptr);
}

void MatchListBar::RebuildPlayerList() {
  if (!Built()) return;
  list_->ClearText();
  ImagePlacement row;
  GetImage(&row, MATCH_ROW_IMAGE, 0);
  const shell::UserListBlock& block = app_.GetMatchList();
  const std::vector<MatchEntry> entries = ReadMatchEntries(block);
  if (block.word3 > 0) {
    if (!entries.empty()) RollCounter(rank_, entries[0].rank);
    RollCounter(rest_, block.word3);
    ShowRankCounter();
  } else {
    SetCounterShown(false, false);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const int32_t style = MatchRowStyle(static_cast<int32_t>(i), block.favouredCount, block.favourFlag != 0);
    list_->AddRow(entries[i], row.height, style);
  }
  list_->ScrollToTop();
  list_->UpdateScrollBar();
  if (CEngineSprite* text = list_->GetTextSurface()) {
    text->DrawBorder(0, LIST_FRAME);
    text->Invalidate();
  }
}

// --- title, portrait and clock

void MatchListBar::ShowMatchTitle() {
  if (title_ == nullptr) return;
  title_->Clear();
  title_->SetTextColour(TITLE_TEXT_COLOUR, 1.0);
  const std::string text = app_.GetMatchText();
  const int32_t width = title_->GetCanvasWidth();
  title_->SetFont(MatchTitleFontSize(text.size(), width), 700, "宋体");
  title_->DrawTextCentred(width / 2, TITLE_TEXT_Y, text.c_str());
  title_->Invalidate();
}

void MatchListBar::ShowMyPortrait() {
  if (portrait_ == nullptr) return;
  portrait_->Clear();
  if (const shell::PlayerRecord* seat = app_.GetSeatRecord(app_.GetMyChair())) {
    ImagePlacement image;
    GetImage(&image, shell::CGameFrame::GetCharacterImageName(seat->character, PORTRAIT_TYPE).c_str(), 0);
    // A missing picture leaves the place empty.
    if (image.image != nullptr) portrait_->DrawImage(&image, 0, 0, PORTRAIT_SIDE, PORTRAIT_SIDE, 0.0, 1.0);
  }
  portrait_->Invalidate();
}

void MatchListBar::RunClock() {
  if (clockTask_ != 0) CancelTask(clockTask_);
  const EngineEvent tick{GetId(), CMD_MATCH_CLOCK_TICK, 0, 0};
  clockTask_ = StartEventTimer(CLOCK_PERIOD_MS, FOREVER, &tick);
}

void MatchListBar::StartMatchClock() {
  if (!Built()) return;
  elapsed_ = 0;
  RunClock();
}

void MatchListBar::StopMatchClock() {
  if (clockTask_ != 0) CancelTask(clockTask_);
  clockTask_ = 0;
}

void MatchListBar::UpdateMatchState() {
  const int32_t word = app_.GetMatchClockWord();
  if (!Built() || word >= 0) return;
  elapsed_ = -static_cast<int64_t>(word);
  RunClock();
}

void MatchListBar::ShowRoundLine() {
  if (clock_ == nullptr) return;
  ++elapsed_;
  clock_->Clear();
  clock_->SetTextColour(CLOCK_TEXT_COLOUR, 1.0);
  clock_->DrawText(TEXT_X, TEXT_Y, MatchClockLine(elapsed_, app_.FindMatchRecord(app_.GetMyUserId())).c_str());
  clock_->SetTextColour(CLOCK_LINE_COLOUR, 1.0);
  clock_->DrawLine(CLOCK_LINE_X, 0, CLOCK_LINE_X, CLOCK_HEIGHT - 1);
  clock_->SetTextColour(CLOCK_SHADE_COLOUR, 1.0);
  clock_->DrawLine(CLOCK_LINE_X + 1, 0, CLOCK_LINE_X + 1, CLOCK_HEIGHT - 1);
  clock_->SetTextColour(CLOCK_TEXT_COLOUR, 1.0);
  clock_->Invalidate();
}

void MatchListBar::ShowSignUpCount(int32_t count) {
  if (clock_ == nullptr || app_.IsMatchStarted()) return;
  clock_->Clear();
  clock_->SetTextColour(CLOCK_TEXT_COLOUR, 1.0);
  clock_->DrawText(TEXT_X, TEXT_Y, SignUpLine(count).c_str());
  clock_->Invalidate();
}

}  // namespace panels
