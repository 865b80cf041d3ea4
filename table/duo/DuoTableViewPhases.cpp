#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "rules/FanTables.h"
#include "shell/app/GameApp.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/data/CDuoRequestClient.h"
#include "table/boards/CGameResultPanel.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"

namespace table {

// The two phases before play: every player chooses whether to double the stakes, then may swap up
// to five tiles for a fee. Their buttons, banners and the fee line, and the wind labels beside the
// table's centre.

namespace {

// Words of the seated-player record.
constexpr size_t PLAYER_RECORD_LEVEL = 44 * 4;
constexpr size_t PLAYER_RECORD_EXPERIENCE = 45 * 4;
constexpr size_t PLAYER_RECORD_SEX = 17 * 4;

// Words of a player's exchange result.
constexpr size_t EXCHANGE_CHAIR = 0;
constexpr size_t EXCHANGE_COUNT = 4;
constexpr size_t EXCHANGE_WORD2 = 8;
constexpr size_t EXCHANGE_LEVEL = 12;
constexpr size_t EXCHANGE_WORD4 = 16;
constexpr size_t EXCHANGE_REPLACED = 20;
constexpr size_t EXCHANGE_REPLACEMENTS = 40;
constexpr size_t EXCHANGE_GAME_FLAGS = 25 * 4;
constexpr size_t EXCHANGE_OPTION_COUNT = 29 * 4;
constexpr size_t EXCHANGE_OPTIONS = 30 * 4;
// What a wind label keeps between itself and the own river's tiles.
constexpr double WIND_LABEL_GAP = 4;

// The exchange request: head, count, sign-in day, level, experience, the tiles.
constexpr size_t EXCHANGE_REQUEST_COUNT = 16;
constexpr size_t EXCHANGE_REQUEST_SIGN_IN = 20;
constexpr size_t EXCHANGE_REQUEST_LEVEL = 24;
constexpr size_t EXCHANGE_REQUEST_EXPERIENCE = 28;
constexpr size_t EXCHANGE_REQUEST_TILES = 32;
constexpr size_t REQUEST_CHAIR = 12;
constexpr size_t DOUBLE_REQUEST_CHOICE = 16;

constexpr int EXCHANGE_MAX_TILES = 5;
constexpr int DISCOUNT_BANDS = 3;
constexpr uint32_t EXCHANGE_LIMIT_MS = 500;
constexpr uint32_t EXCHANGE_SORT_DELAY_MS = 1000;
constexpr uint32_t WALL_SLIDE_PAUSE_MS = 30;
constexpr uint32_t BANNER_FRAME_MS = 120;
constexpr int32_t FULL_LEVEL_DISCOUNT = 100;

// Exchange discounts by level: from the level in the first column on, the fee is the percentage.
constexpr std::array<std::array<int32_t, 2>, 16> LEVEL_PERCENTS{{{96, 60},
                                                                  {91, 64},
                                                                  {86, 68},
                                                                  {81, 72},
                                                                  {76, 76},
                                                                  {71, 79},
                                                                  {66, 82},
                                                                  {61, 85},
                                                                  {56, 88},
                                                                  {51, 90},
                                                                  {46, 92},
                                                                  {41, 94},
                                                                  {36, 96},
                                                                  {31, 97},
                                                                  {26, 98},
                                                                  {21, 99}}};

using platform::RecordWord;

int32_t SeatWord(net::IGameApp* services, int chair, size_t offset) {
  const uint8_t* record = services != nullptr ? services->GetSeatRecord(chair) : nullptr;
  return record != nullptr ? int32_t(platform::ReadLe32(record + offset)) : 0;
}

// Rounded up, also for a negative amount.
int64_t PercentRoundedUp(int64_t amount, int32_t percent) {
  const int64_t product = amount * percent;
  return product / 100 + (product % 100 > 0 ? 1 : 0);
}

// The largest fee the computation carries: a band above 100 percent raises the fee, and the room's
// record may name any percentage; at this bound no later step overflows.
constexpr int64_t FEE_BOUND = std::numeric_limits<int64_t>::max() / 100;

// One band's percentage (above 0) of the fee, truncated, held within the bound.
int64_t BandPercentOf(int64_t fee, int32_t percent) {
  const int64_t most = std::numeric_limits<int64_t>::max() / percent;
  if (fee > most) return FEE_BOUND;
  if (fee < -most) return -FEE_BOUND;
  return std::clamp<int64_t>(fee * percent / 100, -FEE_BOUND, FEE_BOUND);
}


}  // namespace

// --- banners

void CDuoTableView::SetPhaseBanner(CEngineImage* banner, const char* image, bool appear, int show) {
  if (banner == nullptr) return;
  ImagePlacement picture;
  banner->SetImage(GetImage(&picture, image, 0), true);
  if (show == 0) {
    banner->Hide();
    CancelObjectTasks(banner->GetId());
  } else if (appear) {
    banner->Show();
    StartFrameAnimation(banner, FRAME_ANIM_LOOP, -1, 0, BANNER_FRAME_MS, nullptr);
  }
  banner->Invalidate();
}

void CDuoTableView::ShowDoublingBanner(int state, int show) {
  SetPhaseBanner(m_pDoublingBanner, state == 0 ? "加倍阶段" : "等待对方加倍", state == 1, show);
}

void CDuoTableView::ShowExchangeBanner(int state, int show) {
  SetPhaseBanner(m_pExchangeBanner, state == 0 ? "换牌阶段" : "等待对方换牌", state == 1, show);
}

void CDuoTableView::LayoutBanners() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const int32_t cx = area.left + w / 2 + 80, cy = area.top + h / 2 + 50;
  const bool low = h < 800;
  const auto place = [](CEngineObject* object, int32_t x, int32_t y) {
    if (object == nullptr) return;
    object->SetPosition(x, y);
    object->Invalidate();
  };
  place(m_pExchangeBanner, cx, low ? cy : cy + 50);
  place(m_pFanWarning, cx - 95, low ? cy - 25 : cy + 20);
  place(m_pDoublingBanner, cx, cy + h / 6);
}

void CDuoTableView::LayoutPhaseButtons() {
  if (m_pExchangeButton == nullptr || m_pKeepTilesButton == nullptr || m_pDoubleButton == nullptr ||
      m_pNoDoubleButton == nullptr) {
    return;
  }
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  const bool roomy = w >= 800 && h > 600;
  const int32_t gap = roomy ? 80 : 50, lift = roomy ? 11 : 0;
  const int32_t w1 = int32_t(m_pExchangeButton->GetWidth()), w2 = int32_t(m_pKeepTilesButton->GetWidth());
  const int32_t h2 = int32_t(m_pKeepTilesButton->GetHeight());
  const int32_t total = w1 + gap + w2;
  const int32_t y = area.bottom - 35 - lift - m_nHandTileHeight - h2 / 2;
  const int32_t left = area.left + w / 2 - total / 2 + w1 / 2;
  const int32_t right = area.left + w / 2 + total / 2 - w2 / 2;
  // Where the own hand stands taller than the row leaves room for (the small tables), the row
  // stands on the hand's top instead of over it.
  const std::optional<int32_t> handTop = OwnHandTop(left - w1 / 2, right + w2 / 2);
  const int32_t lowest = handTop.has_value() ? *handTop - h2 / 2 : y;
  for (CImageButton* button : {m_pExchangeButton, m_pDoubleButton}) button->SetPosition(left, std::min(y, lowest));
  for (CImageButton* button : {m_pKeepTilesButton, m_pNoDoubleButton}) button->SetPosition(right, std::min(y, lowest));
  for (CImageButton* button : {m_pExchangeButton, m_pDoubleButton, m_pKeepTilesButton, m_pNoDoubleButton}) {
    button->Invalidate();
  }
}

// --- wind labels

void CDuoTableView::PlaceWindLabels() {
  // The labels keep off the river tiles as laid out, those a board shown over them hides among them:
  // the labels stand where they would without the board.
  ShowTilesCutByBoards();
  EngineRect area;
  GetAreaRect(&area);
  const int32_t cx = area.left + (area.right - area.left) / 2;
  const int32_t cy = area.top + (area.bottom - area.top) / 2;
  const CDuoGameData* store = GetGameData();
  // East stands above the centre when the own chair deals, below it otherwise; west takes the other place.
  const bool ownDeals = store != nullptr && store->GetBankerChair() == OwnChair();
  CEngineImage* above = ownDeals ? m_pWindLabelEast : m_pWindLabelWest;
  CEngineImage* below = ownDeals ? m_pWindLabelWest : m_pWindLabelEast;
  if (above != nullptr) {
    above->SetPosition(cx, cy - 105);
    DropOffOppositeRiver(*above);
    KeepLeftOfClock(*above);
  }
  if (below != nullptr) {
    below->SetPosition(cx, cy + 35);
    LiftOffOwnRiver(*below);
    KeepLeftOfClock(*below);
  }
  for (CEngineImage* label : {above, below}) {
    if (label != nullptr) label->Invalidate();
  }
  HideTilesCutByBoards();
}

// On a 768-high table the own river's second row reaches the label below the
// middle: the label rises above the river tiles it would meet.
void CDuoTableView::LiftOffOwnRiver(CEngineImage& label) {
  double bottom = label.GetBottom();
  for (const CMahjongTileSprite* tile : m_apDiscardRiver[size_t(OWN_SEAT)]) {
    if (tile == nullptr || !tile->ShownAcross(label.GetLeft(), label.GetRight()) || tile->GetBottom() <= label.GetTop() ||
        label.GetBottom() <= tile->GetTop()) {
      continue;
    }
    bottom = std::min(bottom, tile->GetTop() - WIND_LABEL_GAP);
  }
  label.SetPosition(label.GetX(), bottom - label.GetHeight() / 2);
}

// On a 600-high table the opposite river's second row reaches the label above the middle: the label
// drops below the river tiles it would meet.
void CDuoTableView::DropOffOppositeRiver(CEngineImage& label) {
  double top = label.GetTop();
  for (const CMahjongTileSprite* tile : m_apDiscardRiver[size_t(OppositeSeat(OWN_SEAT))]) {
    if (tile == nullptr || !tile->ShownAcross(label.GetLeft(), label.GetRight()) || tile->GetBottom() <= label.GetTop() ||
        label.GetBottom() <= tile->GetTop()) {
      continue;
    }
    top = std::max(top, tile->GetBottom() + WIND_LABEL_GAP);
  }
  label.SetPosition(label.GetX(), top + label.GetHeight() / 2);
}

// Lifted off the own river (or dropped off the opposite one), a label reaches the clock, which ends at
// the middle where the game information board begins (on a 600-high table), or, centred on the middle,
// that board's lower corner (on a 768-high one): it stands left of the board, then of the clock.
void CDuoTableView::KeepLeftOfClock(CEngineImage& label) {
  for (const CEngineObject* clock : std::initializer_list<const CEngineObject*>{m_pGameInfoBig, m_pClockHand, m_pClockHandStart}) {
    if (clock == nullptr || clock->GetRight() <= label.GetLeft() || label.GetRight() <= clock->GetLeft() ||
        clock->GetBottom() <= label.GetTop() || label.GetBottom() <= clock->GetTop()) {
      continue;
    }
    label.SetPosition(clock->GetLeft() - WIND_LABEL_GAP - label.GetWidth() / 2, label.GetY());
  }
}

// A discard that joins the own river may reach the label below the middle.
void CDuoTableView::MoveLastDiscardToRiver(int seat) {
  CMahjongTableView::MoveLastDiscardToRiver(seat);
  if (seat == OWN_SEAT) PlaceWindLabels();
}

void CDuoTableView::ShowWindLabels(int show) {
  m_bWindLabelsShown = show != 0;
  ShowOrHide(m_pWindLabelEast, m_bWindLabelsShown);
  ShowOrHide(m_pWindLabelWest, m_bWindLabelsShown);
}

void CDuoTableView::ShowWindLabelsClearOfSettlement() {
  if (m_pResultPanel == nullptr) return;
  for (CEngineImage* label : {m_pWindLabelEast, m_pWindLabelWest}) {
    if (label != nullptr) ShowOrHide(label, m_bWindLabelsShown && !m_pResultPanel->CoversObject(*label));
  }
}

// --- the doubling choice

void CDuoTableView::ShowDoubleChoiceButtons(int show) {
  const bool shown = show != 0 && !IsLookerOn();
  ShowOrHide(m_pDoubleButton, shown);
  ShowOrHide(m_pNoDoubleButton, shown);
}

int CDuoTableView::SendDoubleChoice(int choice, int chair) {
  if (IsLookerOn()) return 0;
  ShowDoublingBanner(0, 0);
  ShowOrHide(m_pDoubleButton, false);
  ShowOrHide(m_pNoDoubleButton, false);
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr || duoLinks_.requests == nullptr) return 0;
  net::RequestRecord payload(CDuoRequestClient::kDoubleBytes);
  payload.PutHead(*services);
  payload.PutInt(REQUEST_CHAIR, chair < 0 ? OwnChair() : chair);
  payload.PutInt(DOUBLE_REQUEST_CHOICE, choice);
  // Every choice, the own one too, comes back as a notification: the reply says nothing more.
  std::string text;
  return duoLinks_.requests->RequestDoubleChoice(text, {payload.data(), payload.data() + payload.size()});
}

void CDuoTableView::OnDoubleChosen(net::Bytes record) {
  const int32_t chair = RecordWord(record, 0);
  if (record.size() < 8 || chair < 0 || chair >= CHAIRS) {
    RefuseRecord("table: a doubling choice of no chair of the table ignored");
    return;
  }
  const bool doubled = RecordWord(record, 4) != 0;
  const int seat = ChairToSeat(chair);
  auto* board = seat >= 0 && seat < SEATS ? dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)]) : nullptr;
  if (board != nullptr) board->ShowDoubleMark(1, doubled ? 1 : 0);
  const bool female = SeatWord(TableLinks().services, chair, PLAYER_RECORD_SEX) != 0;
  if (doubled) {
    PlayEffectSound(female ? "female_jiabei" : "male_jiabei");
  } else {
    PlayEffectSound(female ? "bujiabeiwoman" : "bujiabeiman");
  }
  m_abDoubleChosen[size_t(chair)] = 1;
  if (chair == OwnChair()) {
    if (m_abDoubleChosen[0] == 0 || m_abDoubleChosen[1] == 0) ShowDoublingBanner(1, 1);
    ShowDoubleChoiceButtons(0);
  }
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr) return;
  const std::string name = services->GetSeatDisplayName(chair);
  services->AddChatLine(net::FormatText(doubled ? "%s选择了加倍!\n" : "%s选择了不加倍!\n", name.c_str()));
}

// --- the tile exchange

int32_t CDuoTableView::ExchangeFeeLevelPercent(int level) {
  for (const auto& [from, percent] : LEVEL_PERCENTS) {
    if (level >= from) return percent;
  }
  return FULL_LEVEL_DISCOUNT;
}

CDuoTableView::ExchangeFee CDuoTableView::ComputeExchangeFee(int tiles, int32_t level) const {
  const CDuoGameData* store = GetGameData();
  if (store == nullptr) return {};
  const std::span<const uint8_t> record = store->GetTableInfo();
  const int64_t base = store->GetBaseSilver();
  ExchangeFee result;
  result.full = base * rules::GetExchangeFeeFactor(tiles);
  result.fee = result.full;
  const bool discounts = RecordWord(record, info::EXCHANGE_DISCOUNT_ON) != 0 && base >= RecordWord(record, info::BAND_FLOORS);
  for (int band = 0; discounts && band < DISCOUNT_BANDS; ++band) {
    const int32_t percent = RecordWord(record, info::EXCHANGE_DISCOUNTS + 4 * size_t(band));
    const int32_t floor = RecordWord(record, info::BAND_FLOORS + 4 * size_t(band));
    const int32_t ceiling = RecordWord(record, info::BAND_CEILINGS + 4 * size_t(band));
    if (percent <= 0 || base < floor || base > ceiling) continue;
    result.fee = BandPercentOf(result.fee, percent);
  }
  result.fee = PercentRoundedUp(result.fee, ExchangeFeeLevelPercent(level));
  return result;
}

void CDuoTableView::DrawExchangeFeeLine(const char* text) {
  if (m_pExchangeFeeText == nullptr) return;
  ImagePlacement background;
  GetImage(&background, "换牌费用底", 0);
  const int32_t w = m_pExchangeFeeText->GetCanvasWidth(), h = m_pExchangeFeeText->GetCanvasHeight();
  m_pExchangeFeeText->Clear();
  m_pExchangeFeeText->DrawImage(&background, 0, 0, w, h, 0.0, 1.0);
  m_pExchangeFeeText->DrawTextCentred(w / 2, h / 2, text);
  m_pExchangeFeeText->Invalidate();
}

void CDuoTableView::UpdateExchangeFee() {
  int32_t raised[HAND_PLACES];
  ClearTileList(raised);
  const int count = GetSelectedTileIds(raised);
  const ExchangeFee fee = ComputeExchangeFee(count, SeatWord(TableLinks().services, OwnChair(), PLAYER_RECORD_LEVEL));
  if (m_pExchangeButton != nullptr) m_pExchangeButton->Enable(count > 0);
  std::string line;
  if (count == 0) {
    line = "请点击要换的牌";
  } else if (fee.full - fee.fee > 0) {
    line = net::FormatText("费用:%lld两(优惠%lld两)", static_cast<long long>(fee.fee),
                           static_cast<long long>(fee.full - fee.fee));
  } else {
    line = net::FormatText("费用:%lld两", static_cast<long long>(fee.fee));
  }
  DrawExchangeFeeLine(line.c_str());
}

void CDuoTableView::ShowExchangeLimit() {
  DrawExchangeFeeLine("上限:5张");
  const EngineEvent restore{GetId(), EVENT_EXCHANGE_FEE, 0, 0};
  StartTimer(EXCHANGE_LIMIT_MS, &restore);
}

void CDuoTableView::ShowExchangeControls(int show) {
  if (m_pExchangeButton == nullptr || m_pKeepTilesButton == nullptr) return;
  const bool shown = show != 0 && !IsLookerOn();
  ShowOrHide(m_pExchangeButton, shown);
  ShowOrHide(m_pKeepTilesButton, shown);
  if (!shown) return;
  // The hand dealt since the last layout decides the row's height.
  LayoutPhaseButtons();
  // Nothing is chosen yet: the exchange waits for a tile.
  m_pExchangeButton->Enable(false);
  DrawExchangeFeeLine("请点击要换的牌");
}

int CDuoTableView::SendTileExchange(int choice, int chair) {
  if (IsLookerOn()) return 0;
  ShowExchangeBanner(0, 0);
  ShowOrHide(m_pExchangeButton, false);
  ShowOrHide(m_pKeepTilesButton, false);
  net::IGameApp* services = TableLinks().services;
  int result = 0;
  if (services != nullptr && duoLinks_.requests != nullptr) {
    const int32_t from = chair < 0 ? OwnChair() : chair;
    int32_t raised[HAND_PLACES];
    ClearTileList(raised);
    const int selected = GetSelectedTileIds(raised);
    // "不换" sends no tiles, whatever is raised.
    const int count = choice == 0 ? 0 : std::min(selected, EXCHANGE_MAX_TILES);
    net::RequestRecord payload(CDuoRequestClient::kExchangeBytes);
    payload.PutHead(*services);
    payload.PutInt(REQUEST_CHAIR, from);
    payload.PutInt(EXCHANGE_REQUEST_COUNT, count);
    payload.PutInt(EXCHANGE_REQUEST_SIGN_IN, m_nSignInDays);
    payload.PutInt(EXCHANGE_REQUEST_LEVEL, SeatWord(services, from, PLAYER_RECORD_LEVEL));
    payload.PutInt(EXCHANGE_REQUEST_EXPERIENCE, SeatWord(services, from, PLAYER_RECORD_EXPERIENCE));
    for (int i = 0; i < count; ++i) payload.PutInt(EXCHANGE_REQUEST_TILES + 4 * size_t(i), raised[i]);
    // The outcome comes with the notification of both players' exchanges.
    std::string text;
    uint32_t reply[CDuoRequestClient::kExchangeReplyWords] = {};
    result = duoLinks_.requests->RequestTileExchange(text, {payload.data(), payload.data() + payload.size()}, reply);
  }
  ShowExchangeControls(0);
  return result;
}

void CDuoTableView::OnExchangePhaseDealt() {
  // The doubling clock stops and goes: the wall slides out of the centre, then the dice and the
  // deal follow.
  HideClock();
  BeginTaskGroup();
  StartTimer(WALL_SLIDE_PAUSE_MS, nullptr);
  NextTaskGroup();
  // Only the wall's tiles slide: a pool sprite given a wall row would be lost to the pool.
  for (CMahjongTileSprite* tile : m_apWallTiles) {
    auto* sprite = dynamic_cast<CDuoTileSprite*>(tile);
    if (sprite == nullptr) continue;
    const EngineEvent slid{GetId(), EVENT_EXCHANGE_TILE_MOVED, reinterpret_cast<uintptr_t>(sprite), 0};
    sprite->SlideFromCentre(slid);
  }
  NextTaskGroup();
  const EngineEvent ready{GetId(), EVENT_EXCHANGE_DONE, 0, 0};
  StartTimer(WALL_SLIDE_PAUSE_MS, &ready);
  EndTaskGroup();
  ShowDoublingBanner(1, 0);
}

void CDuoTableView::ChargeExchangeFee(int32_t chair, const ExchangeFee& fee) {
  net::IGameApp* services = TableLinks().services;
  if (fee.fee <= 0 || services == nullptr) return;
  const std::string name = services->GetSeatDisplayName(chair);
  const int64_t saved = fee.full - fee.fee;
  const std::string line =
      saved > 0 ? net::FormatText("%s换牌消耗银两%lld两<c=%d>(优惠%lld两)<c=0>!\r\n", name.c_str(),
                                  static_cast<long long>(fee.fee), 255, static_cast<long long>(saved))
                : net::FormatText("%s换牌消耗银两%lld两!\r\n", name.c_str(), static_cast<long long>(fee.fee));
  services->AddChatLine(line);
  if (duoLinks_.app != nullptr) duoLinks_.app->TakeSeatSilver(chair, fee.fee);
}

void CDuoTableView::ReplaceExchangedTiles(std::span<const uint8_t> record, int count) {
  const CDuoGameData* store = GetGameData();
  auto& own = m_apHandTiles[SEAT_OWN];
  const int inHand = store != nullptr ? std::clamp(store->GetChairTileCount(OwnChair()), 0, GetHandTileCount()) : 0;
  const int first = own[0] != nullptr ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    const int32_t from = RecordWord(record, EXCHANGE_REPLACED + 4 * size_t(i));
    const int32_t to = RecordWord(record, EXCHANGE_REPLACEMENTS + 4 * size_t(i));
    for (int place = first; place < first + inHand && place < GetHandTileCount(); ++place) {
      CMahjongTileSprite* sprite = own[size_t(place)];
      if (sprite == nullptr || sprite->m_nTileId != from) continue;
      sprite->m_nTileId = to;
      sprite->m_bPlaced = 1;
      sprite->m_bFaceUp = 1;
      sprite->Relayout();
      break;
    }
  }
}

void CDuoTableView::OnTilesExchanged(net::Bytes record, int newFlowerCount, const int32_t* newFlowers) {
  const int32_t chair = RecordWord(record, EXCHANGE_CHAIR);
  const int32_t count = RecordWord(record, EXCHANGE_COUNT);
  if (record.size() < EXCHANGE_OPTIONS || chair < 0 || chair >= CHAIRS || count < 0 || count > EXCHANGE_MAX_TILES) {
    RefuseRecord("table: an exchange result that fits no chair of the table ignored");
    return;
  }
  const ExchangeFee fee = ComputeExchangeFee(count, RecordWord(record, EXCHANGE_LEVEL));
  m_anExchangeFee[size_t(chair)] = fee.fee;
  m_anExchangeWord2[size_t(chair)] = RecordWord(record, EXCHANGE_WORD2);
  m_anExchangeLevel[size_t(chair)] = RecordWord(record, EXCHANGE_LEVEL);
  m_anExchangeWord4[size_t(chair)] = RecordWord(record, EXCHANGE_WORD4);
  ChargeExchangeFee(chair, fee);
  const int32_t own = OwnChair();
  const CDuoGameData* store = GetGameData();
  if (chair == own) {
    ShowOrHide(m_pExchangeButton, false);
    ShowOrHide(m_pKeepTilesButton, false);
    if (count > 0) PlayEffectSound("huanpai");
    ReplaceExchangedTiles(record, count);
    m_bExchanged[size_t(own)] = 1;
    if (store != nullptr && store->GetBankerChair() == own) {
      // Only the options the record holds are read, whatever its count word says.
      const int64_t present = int64_t((record.size() - EXCHANGE_OPTIONS) / CDuoGameData::TING_OPTION_BYTES);
      const int options = int(std::clamp<int64_t>(RecordWord(record, EXCHANGE_OPTION_COUNT), 0, present));
      StoreActionOptions(own, options, options > 0 ? record.data() + EXCHANGE_OPTIONS : nullptr);
    }
    if (m_bExchanged[0] == 0 || m_bExchanged[1] == 0) ShowExchangeBanner(1, 1);
    if (count > 0) {
      m_bExchangeSorting = 1;
      const EngineEvent sorted{GetId(), EVENT_EXCHANGE_SORTED, uintptr_t(count), uintptr_t(own)};
      StartTimer(EXCHANGE_SORT_DELAY_MS, &sorted);
    } else {
      for (CMahjongTileSprite* sprite : m_apHandTiles[SEAT_OWN]) {
        if (sprite == nullptr) continue;
        sprite->m_bSelected = 0;
        sprite->Relayout();
      }
    }
  }
  // The result that opens play says so in its flags; the two results may come in either order.
  if ((RecordWord(record, EXCHANGE_GAME_FLAGS) & GAME_FLAG_DISCARD_PHASE) != 0) OnDealDone();
  const int seat = ChairToSeat(chair);
  auto* board = seat >= 0 && seat < SEATS ? dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)]) : nullptr;
  for (int i = 0; board != nullptr && newFlowers != nullptr && i < newFlowerCount; ++i) {
    const EngineEvent shown{GetId(), EVENT_FLOWER_SHOWN, uintptr_t(chair), uintptr_t(newFlowers[i])};
    board->PlayFlowerMark(newFlowers[i] - FIRST_FLOWER_TILE, &shown);
  }
  // Tiles drawn from the tail to replace the flowers of the exchange leave the wall.
  SyncWallWithTable();
}

}  // namespace table
