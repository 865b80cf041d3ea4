#include <algorithm>

#include "platform/IniFile.h"
#include "rules/TileModel.h"
#include "shell/app/ProgramPaths.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"

namespace table {

// The two-player view's auto-play: the discard it picks by weighing what each discard leaves, its
// step on the clock, and the time-out action that decides for a player who let the clock run out.

namespace {

// Weights of the [AI] section and their defaults.
constexpr const char* AI_SECTION = "AI";
constexpr int DEFAULT_WEIGHT_SHAPE = 1;
constexpr int DEFAULT_WEIGHT_SHUN = 50;
constexpr int DEFAULT_WEIGHT_JIANG = 100;
constexpr int DEFAULT_WEIGHT_PNPN = 200;
constexpr int DEFAULT_WEIGHT_USE = 5;
// Copies of each tile in the set.
constexpr int32_t COPIES = 4;
// A run starts at most here: its third tile is then the last suit tile below the honours.
constexpr int32_t LAST_RUN_START = 30;

}  // namespace

void CDuoTableView::LoadAiWeights() { LoadAiWeights(shell::ProgramIni()); }

void CDuoTableView::LoadAiWeights(const platform::IniFile& ini) {
  m_nWeightShape = ini.GetInt(AI_SECTION, "weight_shape", DEFAULT_WEIGHT_SHAPE);
  m_nWeightShun = ini.GetInt(AI_SECTION, "weight_Shun", DEFAULT_WEIGHT_SHUN);
  m_nWeightJiang = ini.GetInt(AI_SECTION, "weight_Jiang", DEFAULT_WEIGHT_JIANG);
  m_nWeightPnPn = ini.GetInt(AI_SECTION, "weight_PnPn", DEFAULT_WEIGHT_PNPN);
  m_nWeightUse = ini.GetInt(AI_SECTION, "weight_use", DEFAULT_WEIGHT_USE);
}

int32_t CDuoTableView::IndexOfMax(const int32_t* values, int from, int to) {
  int best = from;
  for (int i = from + 1; i < to; ++i) {
    if (values[i] > values[best]) best = i;
  }
  return best;
}

// --- the discard

int32_t CDuoTableView::PickAutoDiscard() {
  const uint32_t set = GetTileSetFlags();
  const auto shapeOf = [set](const CMahjongTileSprite* sprite) {
    const int32_t shape = rules::GetTileShape(sprite->m_nTileId, set);
    return shape > 0 && shape < AUTO_SHAPES ? shape : 0;
  };
  AutoHand hand;
  hand.fill(rules::TILE_NONE);
  const auto& own = m_apHandTiles[OWN_SEAT];
  const int standing = std::min(GetHandTileCount(), HAND_PLACES);
  for (int place = 0; place < standing; ++place) {
    const CMahjongTileSprite* sprite = own[size_t(place)];
    if (sprite == nullptr || !sprite->m_bMovable || !sprite->m_bPlaced || IsJoker(sprite->m_nTileId)) continue;
    hand[size_t(place)] = sprite->m_nTileId;
  }
  // What the player has seen: both rivers, both players' exposed melds and the own concealed tiles.
  ShapeCounts seen{};
  const auto see = [&](const CMahjongTileSprite* sprite) {
    if (const int32_t shape = shapeOf(sprite)) ++seen[size_t(shape)];
  };
  const int rowPlaces = std::min(GetHandRowSize(), HAND_PLACES);
  for (int chair = 0; chair < CHAIRS; ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat < 0 || seat >= SEATS) continue;
    for (const CMahjongTileSprite* sprite : m_apDiscardRiver[size_t(seat)]) {
      if (sprite != nullptr && sprite->m_bPlaced && sprite->m_bFaceUp) see(sprite);
    }
    for (int place = 0; place < rowPlaces; ++place) {
      const CMahjongTileSprite* sprite = m_apHandTiles[size_t(seat)][size_t(place)];
      if (sprite != nullptr && sprite->m_bPlaced == 1 && sprite->m_bMovable == 0) see(sprite);
    }
  }
  ColourCounts meldColours{};
  for (int place = 0; place < rowPlaces; ++place) {
    const CMahjongTileSprite* sprite = own[size_t(place)];
    if (sprite == nullptr || sprite->m_bPlaced != 1) continue;
    if (sprite->m_bMovable == 1) {
      see(sprite);
    } else if (const int32_t shape = shapeOf(sprite)) {
      ++meldColours[size_t(shape / 10)];
    }
  }
  ShapeCounts unseen;
  for (size_t shape = 0; shape < unseen.size(); ++shape) unseen[shape] = COPIES - seen[shape];
  std::array<int32_t, HAND_PLACES> scores{};
  for (int place = 0; place < standing; ++place) {
    if (hand[size_t(place)] != rules::TILE_NONE) scores[size_t(place)] = ScoreHandWithout(hand, unseen, meldColours, place);
  }
  return IndexOfMax(scores.data(), 0, HAND_PLACES);
}

int32_t CDuoTableView::ScoreHandWithout(const AutoHand& hand, const ShapeCounts& unseen,
                                        const ColourCounts& meldColours, int skip) {
  // With melds of one colour only that colour is worth gathering; with melds of two, none is.
  int meldColourCount = 0;
  int meldColour = -1;
  for (int colour = 0; colour < AUTO_COLOURS; ++colour) {
    if (meldColours[size_t(colour)] == 0) continue;
    ++meldColourCount;
    meldColour = colour;
  }
  ShapeCounts count{};
  ColourCounts colourCount{};
  std::array<int32_t, HAND_PLACES> shapes{};
  for (int place = 0; place < HAND_PLACES; ++place) {
    if (place == skip || hand[size_t(place)] == rules::TILE_NONE) continue;
    const int32_t shape = rules::GetTileShape(hand[size_t(place)], GetTileSetFlags());
    if (shape <= 0 || shape >= AUTO_SHAPES) continue;
    shapes[size_t(place)] = shape;
    ++count[size_t(shape)];
    ++colourCount[size_t(shape / 10)];
  }
  int32_t bonus = 0;
  for (const int32_t shape : shapes) {
    const int colour = shape / 10;
    if (shape != 0 && (meldColourCount == 0 || (meldColourCount == 1 && colour == meldColour))) {
      bonus += colourCount[size_t(colour)] * m_nWeightShape;
    }
  }
  // Pairs: one pair that can still come is taken as the eyes; every other live pair may grow.
  int32_t pairs = 0;
  int32_t livePairs = 0;
  for (int shape = 0; shape < AUTO_SHAPES; ++shape) {
    if (count[size_t(shape)] != 2) continue;
    ++pairs;
    if (unseen[size_t(shape)] > 0) ++livePairs;
  }
  int32_t score = 0;
  if (pairs > 0) {
    if (livePairs == pairs) --livePairs;
    score = (m_nWeightJiang + m_nWeightUse) * livePairs + m_nWeightJiang;
  }
  for (int shape = 0; shape < AUTO_SHAPES; ++shape) {
    if (count[size_t(shape)] != 3) continue;
    count[size_t(shape)] = 0;
    score += m_nWeightPnPn + (unseen[size_t(shape)] != 0 ? m_nWeightUse : 0);
  }
  for (int shape = 0; shape <= LAST_RUN_START; ++shape) {
    auto* run = &count[size_t(shape)];
    while (run[0] > 0 && run[1] > 0 && run[2] > 0) {
      --run[0];
      --run[1];
      --run[2];
      score += 2 * m_nWeightShun;
    }
  }
  for (int shape = 0; shape <= LAST_RUN_START; ++shape) {
    auto* run = &count[size_t(shape)];
    while (run[0] > 0 && run[1] > 0 && unseen[size_t(shape) + 2] > 0) {
      --run[0];
      --run[1];
      score += m_nWeightShun;
    }
  }
  return score + bonus;
}

// --- the auto-play step and the time-out action

int CDuoTableView::PickAutoPlayPlace() { return CountFlowersInHand() > 0 ? FindFlowerInHand() : PickAutoDiscard(); }

void CDuoTableView::DoAutoAction() {
  if (IsLookerOn()) return;
  HideTingHints(1);
  const CDuoGameData* store = GetGameData();
  if (store != nullptr && store->IsExchangeOpen()) {
    SendTileExchange(0, -1);
    return;
  }
  if (store != nullptr && store->IsDoublingPhase()) {
    SendDoubleChoice(0, -1);
    return;
  }
  CMahjongTableView::DoAutoAction();
}

void CDuoTableView::PlayDrawnTileOnTimeout() {
  if (IsTingDeclared(OwnChair())) {
    PlayDeclaredDrawnTile();
  } else {
    CMahjongTableView::PlayDrawnTileOnTimeout();
  }
}

}  // namespace table
