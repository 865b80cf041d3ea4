#include "table/boards/CGameResultPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "rules/FanTables.h"
#include "shell/app/GameApp.h"
#include "engine/controls/CImageButton.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CResultFanList.h"

namespace table {

namespace {

constexpr uint32_t DIGIT_FLAGS = IMAGE_TEXT_GLYPH_SIZE;
constexpr double PANEL_DEPTH = 60000.0;
constexpr double BOARD_DEPTH = 60001.0;
// The own player's record in the seat table says the start button waits for the level-up board.
constexpr int32_t SEAT_STATUS_LEVEL_UP = 4;
// Gaps of the two boards from the bottom and the top of the table, and on a small table.
constexpr int32_t BOTTOM_GAP = 180, TOP_GAP = 100;
constexpr int32_t SMALL_BOTTOM_GAP = 133, SMALL_TOP_GAP = 70;
constexpr int32_t SMALL_TABLE_WIDTH = 800, SMALL_TABLE_HEIGHT = 600;
// What the boards keep between themselves and what they leave seen.
constexpr double CLEAR_GAP = 4;
// Levels from this one on get a discount.
constexpr int64_t FIRST_DISCOUNT_LEVEL = 21;
constexpr int32_t LAST_TITLE_FRAME = 19;
// 2 to this power already needs more experience than any record can hold.
constexpr int64_t LEVEL_NEED_SHIFT_LIMIT = 40;
// The fan list's size, flags (a scroll bar over a back image) and word; its
// left edge from the winner's board's middle, and the board's frame, which
// a narrower board keeps the list inside (cut from its empty right end).
constexpr int32_t FAN_LIST_WIDTH = 420, FAN_LIST_HEIGHT = 111;
constexpr int32_t FAN_LIST_LEFT = 115, BOARD_FRAME = 7;
constexpr uint32_t FAN_LIST_FLAGS = 0x100001;
constexpr int32_t FAN_LIST_WORD = 512;
constexpr int32_t FAN_LIST_LINES = 100;

bool Meets(const CEngineObject& object, double left, double top, double right, double bottom) {
  return object.GetLeft() < right && left < object.GetRight() && object.GetTop() < bottom && top < object.GetBottom();
}

// Centres the object between top and bottom when the band holds it with a gap on each side.
void CentreInBand(CEngineObject& object, double top, double bottom) {
  if (bottom - top < object.GetHeight() + 2 * CLEAR_GAP) return;
  object.SetPosition(object.GetX(), (top + bottom) / 2);
}

int32_t ClampToInt32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}


}  // namespace

// --- the settlement's figures

int32_t CGameResultPanel::FanTotal(int64_t fanSum, int32_t base, int32_t task, int32_t doublings) {
  if (base == 0 && task == 0 && doublings == 0) return ClampToInt32(fanSum);
  double total = (double(base) + double(task)) * double(fanSum);
  // Past 2^1024 a double is infinite already: the exponent stays small enough to pass.
  if (doublings > 0) total += std::ldexp(1.0, std::min(doublings, 1100)) * (double(fanSum) + 2.0 * doublings);
  if (!(total >= double(std::numeric_limits<int32_t>::min()) && total <= double(std::numeric_limits<int32_t>::max()))) {
    WriteRunLog("settlement: fan total out of range (sum %lld, base %d, task %d, doublings %d)",
                static_cast<long long>(fanSum), base, task, doublings);
    return std::isnan(total) || total > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  return int32_t(total);
}

std::array<int32_t, CGameResultPanel::EXPERIENCE_PARTS> CGameResultPanel::ExperienceParts(int32_t fanTotal,
                                                                                           int32_t exchangeFee,
                                                                                           int32_t exchangeWord2) {
  return {100, fanTotal >= 200 ? fanTotal / 10 : 0, std::min(exchangeFee, 2000) / 10,
          ClampToInt32(10 * int64_t(exchangeWord2))};
}

int64_t CGameResultPanel::LevelNeed(int64_t level) {
  if (level <= 2) return 100;
  if (level <= 5) return 100 * level - 100;
  if (level <= 10) return 200 * level - 700;
  const int64_t q = level / 10;
  const int64_t shift = std::min(q + 1, LEVEL_NEED_SHIFT_LIMIT);
  return (int64_t(1) << shift) * (level - 10 * q + 10) * 100;
}

LevelUpResult CGameResultPanel::ComputeLevelUp(int32_t level, int32_t experience, int32_t gained) {
  LevelUpResult result;
  result.level = level;
  int64_t total = int64_t(experience) + gained;
  int64_t need = LevelNeed(result.level);
  if (need > total) return result;
  do {
    ++result.ups;
    total -= need;
    ++result.level;
    if (need > total) result.carry = experience - total;
    need = LevelNeed(result.level);
  } while (need <= total && result.ups < MAX_LEVEL_UPS);
  if (result.ups == MAX_LEVEL_UPS && need <= total) {
    WriteRunLog("settlement: level-up stopped after %d levels (level %d, experience %d)", MAX_LEVEL_UPS, level,
                experience);
  }
  return result;
}

int32_t CGameResultPanel::LevelTitleFrame(int64_t level) {
  return int32_t(std::clamp<int64_t>((level - 1) / 5, 0, LAST_TITLE_FRAME));
}

// --- creation

CEngineSprite* CGameResultPanel::CreateBoard(const char* skinName) {
  ImagePlacement image;
  GetImage(&image, skinName, 0);
  CEngineSprite* board = CreateSprite(image.width, image.height, SPRITE_DEFAULT_COLOUR_KEY);
  if (board == nullptr) return nullptr;
  board->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  board->SetZ(BOARD_DEPTH);
  return board;
}

void CGameResultPanel::OnCreate() {
  SetName("GameResult");
  SetTopmost();
  SetDraggable(false);
  SetZ(PANEL_DEPTH);
}

void CGameResultPanel::Build() {
  if (built_) return;
  built_ = true;
  m_pWinnerBoard = CreateBoard("结算_底");
  m_pLoserBoard = CreateBoard("对方结算底");
  ImagePlacement image;
  m_pDrawBoard = CreateImage(GetImage(&image, "加倍次数底", 0));
  m_pDrawText = CreateImage(GetImage(&image, "text_流局", 0));
  if (m_pDrawBoard != nullptr && m_pDrawText != nullptr) {
    m_pDrawBoard->SetZ(BOARD_DEPTH);
    m_pDrawText->SetPosition(m_pDrawBoard->GetX(), m_pDrawBoard->GetY());
    m_pDrawText->SetZ(BOARD_DEPTH + 1.0);
    m_pDrawBoard->AddChild(m_pDrawText, CHILD_LINK_FOLLOW_ALL);
  }
  m_pLevelUpBoard = CreateBoard("升级底");
  m_pLevelUpText = CreateImage(GetImage(&image, "恭喜升级", 0));
  m_pTitleUnlocked = CreateImage(GetImage(&image, "称号解锁", 0));
  if (m_pLevelUpBoard != nullptr) {
    const CEngineSprite& u = *m_pLevelUpBoard;
    if (m_pLevelUpText != nullptr) {
      m_pLevelUpText->SetZ(u.GetZ());
      m_pLevelUpText->SetPosition(u.GetLeft() + u.GetWidth() * 0.5, u.GetY() - m_pLevelUpText->GetHeight() / 3 - 2);
      m_pLevelUpBoard->AddChild(m_pLevelUpText, CHILD_LINK_FOLLOW_ALL);
    }
    if (m_pTitleUnlocked != nullptr) {
      m_pTitleUnlocked->SetZ(u.GetZ());
      m_pTitleUnlocked->SetPosition(u.GetLeft() + (u.GetWidth() + m_pTitleUnlocked->GetWidth()) * 0.5,
                                    u.GetY() + m_pTitleUnlocked->GetHeight() * 4 / 3);
      m_pLevelUpBoard->AddChild(m_pTitleUnlocked, CHILD_LINK_FOLLOW_ALL);
    }
  }
  m_pLevelUpAnim = CreateImage(GetImage(&image, "升级动画", 0));
  // The title over the board is the panel's, as deep as its boards: a player's ready mark, topmost on
  // the table at a lesser depth, is drawn under it.
  if (m_pLevelUpAnim != nullptr) m_pLevelUpAnim->SetZ(BOARD_DEPTH);
  for (CEngineObject* object : std::initializer_list<CEngineObject*>{m_pWinnerBoard, m_pLoserBoard, m_pDrawBoard,
                                                                      m_pLevelUpBoard, m_pLevelUpAnim}) {
    ShowOrHide(object, false);
  }
  CreateFanList();
  CreateWidgets();
  // The boards' depth puts them over everything of the table; they and what
  // they carry also stand over the table's own topmost marks (a player's
  // ready mark, the activity buttons), which would otherwise be drawn on them.
  for (CEngineObject* board : std::initializer_list<CEngineObject*>{m_pWinnerBoard, m_pLoserBoard, m_pDrawBoard,
                                                                     m_pLevelUpBoard, m_pLevelUpAnim}) {
    if (board != nullptr) board->SetTopmost();
  }
  Layout();
}

CNumberDisplay* CGameResultPanel::CreateNumber(const char* digits, CEngineObject* board, double x, double y,
                                               double z) {
  auto* number = new CNumberDisplay;
  AddObject(number);
  number->CreateDigits(digits, DIGIT_FLAGS);
  number->SetPosition(x, y);
  number->SetZ(z);
  if (board != nullptr) board->AddChild(number, CHILD_LINK_FOLLOW_ALL);
  return number;
}

CEngineImage* CGameResultPanel::CreateImageOn(const char* skinName, uint32_t frame, CEngineObject* board, double x,
                                              double y, double z) {
  ImagePlacement image;
  CEngineImage* created = CreateImage(GetImage(&image, skinName, int32_t(frame)));
  if (created == nullptr) return nullptr;
  created->SetPosition(x, y);
  created->SetZ(z);
  if (board != nullptr) board->AddChild(created, CHILD_LINK_FOLLOW_ALL);
  return created;
}

void CGameResultPanel::CreateWidgets() {
  if (view_ == nullptr || m_pWinnerBoard == nullptr || m_pLoserBoard == nullptr || m_pLevelUpBoard == nullptr) {
    return;
  }
  CEngineSprite* b = m_pWinnerBoard;
  const double left = b->GetLeft(), top = b->GetTop(), z = b->GetZ() + 1.0;
  ImagePlacement title;
  GetImage(&title, "结算番数", 0);
  const double titleX = left + title.width / 2.0 + 40, titleY = top + title.height / 2.0 + 18;
  m_pFanTitleFrame = CreateImageOn("结算番数底框", 0, b, titleX, titleY, b->GetZ());
  m_pFanTitle = CreateImageOn("结算番数", 0, b, titleX, titleY, z);

  ImagePlacement glyph;
  m_pFanTotal = CreateNumber("结算番数数字小", b, left + 185, top + 50, z);
  m_pFanTotal->SetGlyph("番", GetImage(&glyph, "text_结算番小", 0));
  m_pFanTotal->SetSuffix("番");
  m_pWinSilver = CreateNumber("结算数字小", b, left + 355, top + 50, z);
  m_pWinSilver->SetGlyph("加", GetImage(&glyph, "结算+小", 0));
  m_pWinSilver->SetGlyph("两", GetImage(&glyph, "text_结算两小", 0));
  m_pLoseSilver = CreateNumber("结算数字", m_pLoserBoard, m_pLoserBoard->GetX(), m_pLoserBoard->GetY(),
                               m_pLoserBoard->GetZ() + 1.0);
  m_pLoseSilver->SetGlyph("减", GetImage(&glyph, "结算-", 0));
  m_pLoseSilver->SetGlyph("两", GetImage(&glyph, "text_结算两", 0));

  m_pExpTitle = CreateImageOn("胜利结算经验", 0, b, left + 40, top + 240, z);
  m_pExpTotal = CreateNumber("胜利经验数字", b, left + 120, top + 240, z);
  m_pExpTotal->SetGlyph("加", GetImage(&glyph, "胜利经验+", 0));
  // Two columns of two parts each: label then figure.
  for (int part = 0; part < EXPERIENCE_PARTS; ++part) {
    const double column = 150.0 * (part / 2);
    const double y = top + (part % 2 == 0 ? 225 : 255);
    m_apExpLabel[size_t(part)] = CreateImageOn("加经验条目", uint32_t(part), b, left + 210 + column, y, z);
    m_apExpValue[size_t(part)] = CreateNumber("经验条目数字", b, left + 280 + column, y, z);
  }

  CEngineSprite* u = m_pLevelUpBoard;
  const double levelZ = u->GetZ() + 2.0;
  m_pLevelDigits = CreateNumber("等级数字", u, u->GetLeft() + 368, u->GetTop() + 50, levelZ);
  m_pDiscount = CreateNumber("折扣数字", u, u->GetLeft() + 236, u->GetTop() + 135, levelZ);
  m_pDiscountBig = CreateNumber("折扣数字大", u, u->GetLeft() + 236, u->GetTop() + 135, levelZ);
  m_pDiscountLabel = CreateNumber("折扣优惠", u, u->GetLeft() + 295, u->GetTop() + 136, levelZ);
  m_pLevelTitle = CreateImageOn("等级称号", 0, u, u->GetLeft() + 228, u->GetY() + 29, u->GetZ() + 1.0);
  if (m_pLevelTitle != nullptr) m_pLevelTitle->SetTopmost();
}

void CGameResultPanel::CreateFanList() {
  if (m_pFanList != nullptr || m_pWinnerBoard == nullptr) return;
  m_pFanList = new CResultFanList;
  AddObject(m_pFanList);
  const int32_t width = std::min(FAN_LIST_WIDTH, int32_t(m_pWinnerBoard->GetWidth()) / 2 - BOARD_FRAME + FAN_LIST_LEFT);
  m_pFanList->Create(width, FAN_LIST_HEIGHT, FAN_LIST_FLAGS, FAN_LIST_WORD);
  m_pFanList->SetZ(m_pWinnerBoard->GetZ() + 1.0);
  m_pFanList->SetLineSpacing(0);
  m_pFanList->SetAlpha(0.0);
  m_pFanList->SetMaxLines(FAN_LIST_LINES);
  m_pFanList->SetPosition(m_pWinnerBoard->GetX() - FAN_LIST_LEFT + width / 2.0, m_pWinnerBoard->GetBottom() - 150);
  m_pWinnerBoard->AddChild(m_pFanList, CHILD_LINK_FOLLOW_ALL);
}

// --- the round's result

int32_t CGameResultPanel::ResultWord(size_t offset) const {
  int32_t word = 0;
  std::memcpy(&word, m_Result.data() + offset, sizeof(word));
  return word;
}

void CGameResultPanel::ShowResult(std::span<const uint8_t> result) {
  if (result.size() < RESULT_BYTES) {
    WriteRunLog("settlement: round result of %zu bytes, %zu expected", result.size(), RESULT_BYTES);
    return;
  }
  Build();
  int32_t winner = 0;
  std::memcpy(&winner, result.data() + WINNER, sizeof(winner));
  if (winner != -1 && (winner < 0 || winner >= CDuoTableView::CHAIRS)) {
    // No chair's words can be read for a chair the table does not have.
    WriteRunLog("settlement: winner chair %d outside the table, shown as a drawn round", winner);
    winner = -1;
  }
  if (winner == -1) {
    ShowOrHide(m_pDrawBoard, true);
    Layout();
    return;
  }
  std::copy_n(result.begin(), RESULT_BYTES, m_Result.begin());
  m_nWinner = winner;
  int64_t fanSum = 0;
  for (int p = 0; p < FAN_PATTERNS; ++p) fanSum += ResultWord(FAN_VALUES + 4 * size_t(p));
  const int32_t fanTotal =
      FanTotal(fanSum, ResultWord(BASE_MULTIPLIER), ResultWord(TASK_MULTIPLIER), ResultWord(DOUBLING_COUNT));
  if (m_pFanTotal != nullptr) m_pFanTotal->SetValue(fanTotal);
  int levelUps = 0;
  for (int chair = 0; chair < CDuoTableView::CHAIRS; ++chair) {
    const int64_t money = int64_t(ResultWord(MONEY_A + 4 * size_t(chair))) + ResultWord(MONEY_B + 4 * size_t(chair));
    char text[48];
    if (money <= 0) {
      std::snprintf(text, sizeof(text), "减%lld两", static_cast<long long>(-money));
      if (m_pLoseSilver != nullptr) m_pLoseSilver->DrawText(text);
      continue;
    }
    std::snprintf(text, sizeof(text), "加%lld两", static_cast<long long>(money));
    if (m_pWinSilver != nullptr) m_pWinSilver->DrawText(text);
    if (m_pWinnerBoard != nullptr) {
      m_pWinnerBoard->SetFont(15, 600, "宋体");
      m_pWinnerBoard->SetTextColour(0xF3F3F3, 1.0);
    }
    levelUps += ShowChairExperience(chair, fanTotal);
  }
  if (levelUps > 0) {
    const EngineEvent done{GetId(), EVENT_LEVEL_UP_PAUSE_DONE, 0, 0};
    m_hLevelUpPause = StartTimer(LEVEL_UP_PAUSE_MS, &done);
    if (view_ != nullptr && view_->GetApp() != nullptr) view_->GetApp()->Seat(winner).status = SEAT_STATUS_LEVEL_UP;
    return;
  }
  FillFanList();
  ShowBoards();
}

int CGameResultPanel::ShowChairExperience(int chair, int32_t fanTotal) {
  if (view_ == nullptr) return 0;
  const int w = m_nWinner;
  const auto parts = ExperienceParts(fanTotal, ClampToInt32(view_->m_anExchangeFee[size_t(chair)]),
                                     view_->m_anExchangeWord2[size_t(w)]);
  int64_t gained = 0;
  for (int part = 0; part < EXPERIENCE_PARTS; ++part) {
    if (m_apExpValue[size_t(part)] != nullptr) m_apExpValue[size_t(part)]->SetValue(parts[size_t(part)]);
    gained += parts[size_t(part)];
  }
  const int32_t experience = ClampToInt32(gained);
  char text[24];
  std::snprintf(text, sizeof(text), "加%d", experience);
  if (m_pExpTotal != nullptr) m_pExpTotal->DrawText(text);
  if (view_->GetApp() != nullptr && view_->GetApp()->IsLookerOn()) return 0;
  if (w != view_->GetOwnChair()) {
    view_->RequestLevelInfo(0, 0, 0, 0);
    return 0;
  }
  const LevelUpResult up = ComputeLevelUp(view_->m_anExchangeLevel[size_t(w)], view_->m_anExchangeWord4[size_t(w)],
                                          experience);
  view_->RequestLevelInfo(experience, up.ups, ClampToInt32(up.carry), 0);
  if (up.ups < 1) return 0;
  ShowLevelUp(ClampToInt32(up.level));
  view_->PlayEffectSound("LevelUp");
  return up.ups;
}

void CGameResultPanel::ClearFanList() {
  if (m_pFanList == nullptr) return;
  for (int32_t row = m_pFanList->GetRowCount() - 1; row >= 0; --row) m_pFanList->RemoveRow(row);
}

void CGameResultPanel::FillFanList() {
  if (m_pFanList == nullptr) return;
  ClearFanList();
  const struct {
    const char* name;
    size_t offset;
  } multipliers[] = {{"基础倍数", BASE_MULTIPLIER}, {"任务倍数", TASK_MULTIPLIER}, {"加倍倍数", DOUBLING_COUNT}};
  char value[16];
  for (const auto& multiplier : multipliers) {
    const int32_t times = ResultWord(multiplier.offset);
    if (times <= 0) continue;
    std::snprintf(value, sizeof(value), "%d", times);
    AddFanRow(multiplier.name, value, "倍");
  }
  bool titleChosen = false;
  for (int p = 0; p < FAN_PATTERNS; ++p) {
    const int32_t fans = ResultWord(FAN_VALUES + 4 * size_t(p));
    if (fans == 0) continue;
    const int frame = FanTitleFrameOf(p);
    if (!titleChosen && frame >= 0) {
      titleChosen = true;
      ImagePlacement title;
      if (m_pFanTitle != nullptr) m_pFanTitle->SetImage(GetImage(&title, "结算番数", frame), true);
    }
    // A name fills its 16 bytes without a terminator.
    const std::string name(rules::FanPatternNames[p], strnlen(rules::FanPatternNames[p], rules::FAN_NAME_BYTES));
    std::snprintf(value, sizeof(value), "%d", fans);
    AddFanRow(name.c_str(), value, "番");
  }
}

void CGameResultPanel::AddFanRow(const char* name, const char* value, const char* unit) {
  if (m_pFanList == nullptr) return;
  ImagePlacement even;
  ImagePlacement odd;
  GetImage(&even, "结算_番数底", 0);
  GetImage(&odd, "结算_番数底透明", 0);
  const int32_t index = m_pFanList->GetRowCount();
  auto* card = new CResultFanRow;
  AddObject(card);
  card->Create(m_pFanList->GetId(), index % 2 == 0 ? &even : &odd, even.width, even.height);
  card->SetTexts(name, value, unit);
  card->SetIndex(index);
  m_pFanList->AppendObject(card);
}

// --- the level-up board

void CGameResultPanel::ShowLevelUp(int32_t level) {
  Build();
  if (m_pLevelDigits != nullptr) m_pLevelDigits->SetValue(level);
  if (m_pLevelTitle != nullptr) {
    ImagePlacement title;
    m_pLevelTitle->SetImage(GetImage(&title, "等级称号", LevelTitleFrame(level)), true);
  }
  if (level >= FIRST_DISCOUNT_LEVEL) {
    const int32_t k = (level - int32_t(FIRST_DISCOUNT_LEVEL)) / 5;
    if (k <= 9) {
      if (m_pDiscount != nullptr) m_pDiscount->SetValue(k);
    } else if (m_pDiscountBig != nullptr) {
      m_pDiscountBig->SetValue(std::min(k - 10, 5));
    }
    if (m_pDiscountLabel != nullptr) m_pDiscountLabel->SetValue(0);
  }
  // Shown before it is laid out: the layout hides the tiles its edges cut (the view's HideTilesCutByBoards).
  ShowOrHide(m_pLevelUpBoard, true);
  ShowOrHide(m_pLevelUpAnim, true);
  Layout();
  if (m_pLevelUpAnim != nullptr) StartFrameAnimation(m_pLevelUpAnim, 0, -1, 0, 0, nullptr);
}

void CGameResultPanel::HideLevelUp() {
  ShowOrHide(m_pLevelUpBoard, false);
  ShowOrHide(m_pLevelUpAnim, false);
  if (m_pLevelUpAnim != nullptr) CancelObjectTasks(m_pLevelUpAnim->GetId());
}

void CGameResultPanel::ShowBoards() {
  ShowOrHide(m_pWinnerBoard, true);
  ShowOrHide(m_pLoserBoard, true);
  Layout();
}

void CGameResultPanel::ShowAfterLevelUp() {
  FillFanList();
  ShowBoards();
  if (view_ != nullptr) view_->ShowStartButton();
}

int32_t CGameResultPanel::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == EVENT_LEVEL_UP_PAUSE_DONE) {
    m_hLevelUpPause = 0;
    HideLevelUp();
    ShowAfterLevelUp();
    return 1;
  }
  return CEngineBlock::HandleEvent(ev);
}

// --- placement and closing

void CGameResultPanel::Layout() {
  if (view_ == nullptr) return;
  // The boards find their places over the whole wall, as on the first layout.
  view_->ShowTilesCutByBoards();
  EngineRect area;
  view_->GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const bool small = w < SMALL_TABLE_WIDTH || h < SMALL_TABLE_HEIGHT;
  const int32_t bottomGap = small ? SMALL_BOTTOM_GAP : BOTTOM_GAP;
  const int32_t topGap = small ? SMALL_TOP_GAP : TOP_GAP;
  const double x = area.left + w / 2;
  const bool ownWin = m_nWinner == view_->GetOwnChair();
  CEngineSprite* bottomBoard = ownWin ? m_pWinnerBoard : m_pLoserBoard;
  CEngineSprite* topBoard = ownWin ? m_pLoserBoard : m_pWinnerBoard;
  if (bottomBoard != nullptr) bottomBoard->SetPosition(x, area.top + h - bottomGap - bottomBoard->GetHeight() / 2);
  if (topBoard != nullptr) topBoard->SetPosition(x, area.top + topGap + topBoard->GetHeight() / 2);
  const double centreY = area.top + h / 2;
  if (m_pDrawBoard != nullptr) m_pDrawBoard->SetPosition(x, centreY);
  if (m_pLevelUpBoard != nullptr) {
    m_pLevelUpBoard->SetPosition(x, centreY);
    if (m_pLevelUpAnim != nullptr) m_pLevelUpAnim->SetPosition(x, centreY - m_pLevelUpBoard->GetHeight() + 30);
  }
  KeepOwnSideSeen(ownWin ? nullptr : m_pLoserBoard, area);
  for (CEngineSprite* board : {m_pWinnerBoard, m_pLoserBoard}) {
    if (board != nullptr) KeepOffLevelPanels(*board);
  }
  if (m_pDrawBoard != nullptr) KeepOffLevelPanels(*m_pDrawBoard);
  if (topBoard != nullptr && bottomBoard != nullptr) {
    PartBoards(*topBoard, *bottomBoard, area);
    // Parted, a board may reach river rows it cleared before: each keeps them whole or beside it.
    KeepRiverTilesWholeBeside(*topBoard, area);
    KeepRiverTilesWholeBeside(*bottomBoard, area);
  }
  view_->HideTilesCutByBoards();
  // Each board and the level-up's pictures draw again where they now stand, and the screen under their
  // places before.
  for (CEngineObject* board : {static_cast<CEngineObject*>(m_pWinnerBoard), static_cast<CEngineObject*>(m_pLoserBoard),
                               static_cast<CEngineObject*>(m_pDrawBoard), static_cast<CEngineObject*>(m_pLevelUpBoard),
                               static_cast<CEngineObject*>(m_pLevelUpAnim)}) {
    if (board != nullptr) board->Invalidate();
  }
  view_->ShowWindLabelsClearOfSettlement();
}

// The places above suit a table whose rivers keep to its middle. Where the
// own river's rows lie under them, the drawn round's board moves between the
// two rivers and the own player's board of a lost round between the own river
// and the start button, each where that band holds it; no board of the
// table's lower half reaches over the start button; and no board leaves a
// sliver of a tile row beside its edges.
void CGameResultPanel::KeepOwnSideSeen(CEngineSprite* ownLoss, const EngineRect& area) {
  const CImageButton* start = view_->m_pBtnStart;
  // The start button shows once the boards are up, at the place the view's layout gave it.
  const double startTop = start != nullptr ? start->GetTop() : area.bottom;
  EngineRect own{}, other{area.left, area.top, area.right, area.top};
  if (view_->GetShownRiverRect(CDuoTableView::OWN_SEAT, own)) {
    view_->GetShownRiverRect(view_->OppositeSeat(CDuoTableView::OWN_SEAT), other);
    if (m_pDrawBoard != nullptr && Meets(*m_pDrawBoard, own.left, own.top, own.right, own.bottom)) {
      CentreInBand(*m_pDrawBoard, other.bottom, own.top);
    }
    if (ownLoss != nullptr && Meets(*ownLoss, own.left, own.top, own.right, own.bottom)) {
      CentreInBand(*ownLoss, own.bottom, startTop);
    }
  }
  const double middle = area.top + (area.bottom - area.top) / 2.0;
  for (CEngineObject* board : {static_cast<CEngineObject*>(m_pWinnerBoard), static_cast<CEngineObject*>(m_pLoserBoard),
                               static_cast<CEngineObject*>(m_pDrawBoard)}) {
    if (board == nullptr) continue;
    const bool lower = board->GetY() >= middle;
    if (lower && board->GetBottom() > startTop - CLEAR_GAP)
      board->SetPosition(board->GetX(), startTop - CLEAR_GAP - board->GetHeight() / 2);
    if (!lower) KeepBelowOppositeHand(*board);
    LeaveNoSliver(*board, !lower);
    KeepRiverTilesWholeBeside(*board, area);
  }
}

// The heights above hold each river row whole under a board only where the row is no wider than the
// board. A wider row (the own river's twelve tiles under the drawn round's board on an 800-wide table)
// shows its end tiles cut at the board's sides: there the board moves sideways, the least way within
// the table, to where each river tile in its height lies wholly under it or wholly beside it. Where no
// such place is found the board stays.
void CGameResultPanel::KeepRiverTilesWholeBeside(CEngineObject& board, const EngineRect& area) {
  const double width = board.GetWidth();
  std::vector<const CMahjongTileSprite*> met;
  for (const CMahjongTileSprite* tile : view_->m_apTileSprites) {
    if (tile != nullptr && tile->m_nRowKind == ROW_RIVER && tile->IsShown() != 0 && tile->GetTop() < board.GetBottom() &&
        board.GetTop() < tile->GetBottom()) {
      met.push_back(tile);
    }
  }
  const auto wholeOrBeside = [&](double left) {
    return std::all_of(met.begin(), met.end(), [&](const CMahjongTileSprite* tile) {
      const bool beside = tile->GetRight() <= left || left + width <= tile->GetLeft();
      return beside || (left <= tile->GetLeft() && tile->GetRight() <= left + width);
    });
  };
  const double left = board.GetLeft();
  if (wholeOrBeside(left)) return;
  double best = left, shift = std::numeric_limits<double>::infinity();
  for (const CMahjongTileSprite* tile : met) {
    for (const double candidate : {tile->GetLeft(), tile->GetRight(), tile->GetLeft() - width, tile->GetRight() - width}) {
      if (std::abs(candidate - left) >= shift || candidate < area.left || area.right < candidate + width ||
          !wholeOrBeside(candidate)) {
        continue;
      }
      best = candidate;
      shift = std::abs(candidate - left);
    }
  }
  board.SetPosition(best + width / 2, board.GetY());
}

// On a table narrowed by the side panel the upper board's place reaches the lower edge of the
// opposite hand laid open at the table's top: there the board drops below the hand.
void CGameResultPanel::KeepBelowOppositeHand(CEngineObject& board) {
  const int opposite = view_->OppositeSeat(CDuoTableView::OWN_SEAT);
  double below = board.GetTop();
  for (const CMahjongTileSprite* tile : view_->m_apTileSprites) {
    if (tile == nullptr || tile->m_nSeat != opposite || (tile->m_nRowKind != ROW_HAND && tile->m_nRowKind != ROW_SHOWN) ||
        !tile->ShownAcross(board.GetLeft(), board.GetRight()) || tile->GetBottom() <= board.GetTop() ||
        board.GetBottom() <= tile->GetTop()) {
      continue;
    }
    below = std::max(below, tile->GetBottom() + CLEAR_GAP);
  }
  board.SetPosition(board.GetX(), below + board.GetHeight() / 2);
}

// On a 600-high table the two boards of a won round, each at its place, meet: the upper one's lower
// part (the winner's experience, or its title) and the lower one's mix. The upper board rises towards
// the opposite hand laid open at the table's top and the lower one drops towards the start button until
// they part; where the band between those is too short for both, they meet only by the edges of their
// frames, away from what they show.
void CGameResultPanel::PartBoards(CEngineObject& upper, CEngineObject& lower, const EngineRect& area) {
  const double overlap = upper.GetBottom() - lower.GetTop();
  if (overlap <= 0) return;
  const double rise = std::clamp(upper.GetTop() - (OppositeHandBottom(upper, area) + CLEAR_GAP), 0.0, overlap);
  upper.SetPosition(upper.GetX(), upper.GetY() - rise);
  const CImageButton* start = view_->m_pBtnStart;
  const double lowest = (start != nullptr ? start->GetTop() : double(area.bottom)) - CLEAR_GAP;
  lower.SetPosition(lower.GetX(), lower.GetY() + std::clamp(lowest - lower.GetBottom(), 0.0, overlap - rise));
}

double CGameResultPanel::OppositeHandBottom(const CEngineObject& board, const EngineRect& area) const {
  const int opposite = view_->OppositeSeat(CDuoTableView::OWN_SEAT);
  double bottom = area.top;
  for (const CMahjongTileSprite* tile : view_->m_apTileSprites) {
    if (tile != nullptr && tile->m_nSeat == opposite && (tile->m_nRowKind == ROW_HAND || tile->m_nRowKind == ROW_SHOWN) &&
        tile->ShownAcross(board.GetLeft(), board.GetRight())) {
      bottom = std::max(bottom, tile->GetBottom());
    }
  }
  return bottom;
}

// A tile row that a board's edge cuts with less than a third of it left
// beside the board shows only a sliver, and a river's tile cut at all shows a
// discard half hidden. The board moves towards the table's middle (a board of
// the upper half drops, one of the lower half rises), away from the hands laid
// open at the table's edges, to the nearest height where each row it meets
// lies wholly under it or shows at least a third, and each river tile lies
// wholly under it (or under it and the other board beside it) or clear of it.
// Where no such height is found the board stays.
void CGameResultPanel::LeaveNoSliver(CEngineObject& board, bool drop) {
  const double top = board.GetTop(), height = board.GetHeight();
  // The heights where a row's edge meets the board's edge or a third of the row shows beside it,
  // and where the board clears a river tile.
  std::vector<double> tops{top};
  for (const CMahjongTileSprite* tile : view_->m_apTileSprites) {
    if (tile == nullptr || !tile->ShownAcross(board.GetLeft(), board.GetRight())) continue;
    const double third = std::ceil(tile->GetHeight() / 3);
    tops.insert(tops.end(), {tile->GetTop(), tile->GetBottom() - height, tile->GetTop() + third,
                             tile->GetBottom() - third - height});
    if (tile->m_nRowKind == ROW_RIVER) {
      tops.insert(tops.end(), {tile->GetBottom() + CLEAR_GAP, tile->GetTop() - CLEAR_GAP - height});
    }
  }
  double best = top, shift = std::numeric_limits<double>::infinity();
  for (const double candidate : tops) {
    const bool away = drop ? candidate < top : candidate > top;
    if (away || std::abs(candidate - top) >= shift || !LeavesNoSliver(board, candidate)) continue;
    best = candidate;
    shift = std::abs(candidate - top);
  }
  board.SetPosition(board.GetX(), best + height / 2);
}

bool CGameResultPanel::LeavesNoSliver(const CEngineObject& board, double top) const {
  const double bottom = top + board.GetHeight();
  for (const CMahjongTileSprite* tile : view_->m_apTileSprites) {
    if (tile == nullptr || !tile->ShownAcross(board.GetLeft(), board.GetRight()) || tile->GetBottom() <= top ||
        bottom <= tile->GetTop()) {
      continue;
    }
    const double third = tile->GetHeight() / 3;
    const bool under = top <= tile->GetTop() && tile->GetBottom() <= bottom;
    if (under) continue;
    if (tile->m_nRowKind == ROW_RIVER && !RestUnderOtherBoard(board, *tile, top, bottom)) return false;
    if (top - tile->GetTop() < third && tile->GetBottom() - bottom < third) return false;
  }
  return true;
}

std::vector<const CEngineObject*> CGameResultPanel::OtherShownBoards(const CEngineObject& board) const {
  std::vector<const CEngineObject*> others;
  for (const CEngineObject* other : {static_cast<const CEngineObject*>(m_pWinnerBoard),
                                     static_cast<const CEngineObject*>(m_pLoserBoard),
                                     static_cast<const CEngineObject*>(m_pDrawBoard)}) {
    if (other != nullptr && other != &board && other->IsShown() != 0) others.push_back(other);
  }
  return others;
}

// The parts of the tile above and below the board, its top at that height, each lie under another
// shown board: the two boards together hide the tile whole.
bool CGameResultPanel::RestUnderOtherBoard(const CEngineObject& board, const CEngineObject& tile, double top,
                                           double bottom) const {
  const std::vector<const CEngineObject*> others = OtherShownBoards(board);
  const auto hidden = [&](double from, double to) {
    return from >= to || std::any_of(others.begin(), others.end(), [&](const CEngineObject* other) {
             return other->GetLeft() <= tile.GetLeft() && tile.GetRight() <= other->GetRight() &&
                    other->GetTop() <= from && to <= other->GetBottom();
           });
  };
  return hidden(tile.GetTop(), std::min(tile.GetBottom(), top)) && hidden(std::max(tile.GetTop(), bottom), tile.GetBottom());
}

std::vector<const CEngineObject*> CGameResultPanel::ShownBoards() const {
  std::vector<const CEngineObject*> boards = OtherShownBoards(*this);
  if (m_pLevelUpBoard != nullptr && m_pLevelUpBoard->IsShown() != 0) boards.push_back(m_pLevelUpBoard);
  return boards;
}

// Between hands the level panels stand in the table's left corners with their
// name frames; a board centred on a narrow table (the side panel open beside
// it) would reach over them: it moves right until it clears them. The panels
// alone decide: a name frame hangs from its panel's lower edge a pixel wider,
// and a board that reaches a frame also reaches a panel (an upper board stays
// above the top panel's lower edge, a lower one is taller than the band
// between the own panel and the start button, and both panels stand in one
// column), so clearing the panels clears the frames.
void CGameResultPanel::KeepOffLevelPanels(CEngineObject& board) {
  for (int seat = 0; seat < int(view_->m_apPlayerBoards.size()); ++seat) {
    const auto* player = dynamic_cast<const CDuoPlayerBoard*>(view_->m_apPlayerBoards[size_t(seat)]);
    const CEngineSprite* panel = player != nullptr ? player->m_pLevelPanel : nullptr;
    if (panel == nullptr || !player->HasRoomForLevelPanel()) continue;
    const double right = panel->GetRight() + CLEAR_GAP;
    if (!Meets(board, panel->GetLeft(), panel->GetTop(), right, panel->GetBottom())) continue;
    board.SetPosition(right + board.GetWidth() / 2, board.GetY());
  }
}

void CGameResultPanel::Reset() {
  // A pause still running would bring the boards back into the next round.
  if (m_hLevelUpPause != 0) CancelTask(m_hLevelUpPause);
  m_hLevelUpPause = 0;
  ShowOrHide(m_pWinnerBoard, false);
  ShowOrHide(m_pLoserBoard, false);
  ShowOrHide(m_pDrawBoard, false);
  // The last round's result and cards go with its boards.
  m_Result.fill(0);
  m_nWinner = 0;
  ClearFanList();
  HideLevelUp();
  if (view_ != nullptr) view_->HideTilesCutByBoards();
  Hide();
  Invalidate();
}

int CGameResultPanel::IsBoardShownForChair(int chair, int& isWinner) const {
  isWinner = chair == m_nWinner ? 1 : 0;
  const CEngineSprite* board = isWinner != 0 ? m_pWinnerBoard : m_pLoserBoard;
  return board != nullptr && board->IsShown() ? 1 : 0;
}

bool CGameResultPanel::IsDrawBoardShown() const { return m_pDrawBoard != nullptr && m_pDrawBoard->IsShown(); }

bool CGameResultPanel::CoversObject(const CEngineObject& object) const {
  for (const CEngineObject* board : {static_cast<const CEngineObject*>(m_pWinnerBoard),
                                     static_cast<const CEngineObject*>(m_pLoserBoard),
                                     static_cast<const CEngineObject*>(m_pDrawBoard)}) {
    if (board != nullptr && board->IsShown() != 0 &&
        Meets(*board, object.GetLeft(), object.GetTop(), object.GetRight(), object.GetBottom())) {
      return true;
    }
  }
  return false;
}

}  // namespace table
