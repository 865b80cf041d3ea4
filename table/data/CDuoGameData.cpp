/*
 * Keeps the two-player table's state as little-endian records and answers questions about it by
 * offset. The store operations check a record's length and counts first, then copy its words to
 * their places in the table record or the hand result, so the getters read one layout whichever
 * record came last. The hand number and the game flags in the table record say where the table
 * stands. A table record, a hand start and a new origin also clear the marks that say whose
 * exchange result has come.
 */
#include "table/data/CDuoGameData.h"

#include <algorithm>
#include <cstring>

#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameApp.h"

namespace table {

namespace {

int32_t Word(Bytes record, size_t index) { return int32_t(platform::ReadLe32(record.data() + 4 * index)); }

void PutWord(std::span<uint8_t> record, size_t offset, int32_t value) {
  platform::WriteLe32(record.data() + offset, uint32_t(value));
}

// Words [first, first + count) of a record to the table record from `offset` on.
void CopyWords(std::span<uint8_t> info, size_t offset, Bytes record, size_t first, size_t count) {
  // Nothing is checked here: the caller has tested the record's length, and the target range must
  // lie inside the table record.
  std::memcpy(info.data() + offset, record.data() + 4 * first, 4 * count);
}

// The entries of a 32-place tile list before its first -1.
int CopyTileList(std::span<const uint8_t> from, size_t offset, int32_t out[32]) {
  int count = CDuoGameData::HAND_PLACES;
  // All 32 places are copied, also those behind the first -1, so a caller goes by the count. A
  // list 5, 9, -1, 7 gives 2, and one without any -1 gives 32.
  for (int i = 0; i < CDuoGameData::HAND_PLACES; ++i) {
    out[i] = int32_t(platform::ReadLe32(from.data() + offset + 4 * size_t(i)));
    if (out[i] == -1 && count == CDuoGameData::HAND_PLACES) count = i;
  }
  return count;
}

// Where the hand start's words go in the table record (words 0-48 to its head).
struct StartWords {
  size_t firstWord;
  size_t count;
  size_t offset;
};
// The last part ends with word 65, which makes the 264 bytes StoreHandStart asks for. Words 53 and
// 54 are not taken over. A new part has to stay within that length, since CopyWords does not check
// it.
constexpr StartWords kHandStartWords[] = {
    {0, 49, 0},
    {49, 1, info::BANKER_CHANGES},
    {50, 1, info::DEALER_REPEAT},
    {51, 2, info::SUBSIDY_SWITCH},
    {55, 1, info::MIN_WIN_FANS},
    {56, 1, info::EXCHANGE_DISCOUNT_ON},
    {57, 3, info::EXCHANGE_DISCOUNTS},
    {60, 3, info::BAND_FLOORS},
    {63, 3, info::BAND_CEILINGS},
};

// The hand result: the per-chair tile lists shown at the end.
constexpr size_t RESULT_WINNERS = 0x204;
constexpr size_t RESULT_SHOWN_HANDS = 0x2B8;
// 32 tiles of 4 bytes for each chair: chair 1's list starts at 0x2B8 + 0x80 = 0x338.
constexpr size_t RESULT_SHOWN_HAND_STRIDE = 128;

// The exchange deal record (229617), in words.
constexpr size_t DEAL_HAND_COUNTS = 0;
constexpr size_t DEAL_OWN_HAND = 2;
// Two lists of 36 places: chair 0 has words 34-69, chair 1 words 70-105, and the counts follow at
// 106.
constexpr size_t DEAL_FLOWERS = 34;
constexpr size_t DEAL_FLOWER_COUNTS = 106;
constexpr size_t DEAL_TAIL_DRAWS = 109;
constexpr size_t DEAL_TASK = 110;

// A player's exchange record (229618), in words.
constexpr size_t OWN_CHAIR = 0;
constexpr size_t OWN_COUNT = 1;
// Five places here and five from word 10 on: replacement i belongs to replaced tile i. The limit
// MAX_EXCHANGED_TILES keeps the reading inside both.
constexpr size_t OWN_REPLACED = 5;
constexpr size_t OWN_REPLACEMENTS = 10;
constexpr size_t OWN_TAIL_DRAWS = 15;
constexpr size_t OWN_FLOWER_COUNT = 16;
constexpr size_t OWN_FLOWERS = 17;
constexpr size_t OWN_GAME_FLAGS = 25;
constexpr size_t OWN_ACTION_FLAGS = 26;
constexpr size_t OWN_WIN_FANS = 27;
constexpr size_t OWN_WIN_SILVER = 28;
constexpr size_t OWN_OPTION_COUNT = 29;

}  // namespace

CDuoGameData::CDuoGameData(shell::CGameApp& app) : CMahjongGameData(app) {}

CDuoGameData::~CDuoGameData() = default;

bool CDuoGameData::IsChairStarted(int chair) const {
  return chair >= 0 && chair < CHAIR_FLAG_COUNT && (chairFlags_[size_t(chair)] & CHAIR_FLAG_STARTED) != 0;
}

void CDuoGameData::MarkChairStarted(Bytes record) {
  if (record.size() < 16) return;
  // The chair is word 3, so 16 bytes are the least that can be read.
  const int chair = Word(record, 3);
  if (chair >= 0 && chair < CHAIR_FLAG_COUNT) chairFlags_[size_t(chair)] |= CHAIR_FLAG_STARTED;
}

void CDuoGameData::ClearChairStarted(int chair) {
  if (chair >= 0 && chair < CHAIR_FLAG_COUNT) chairFlags_[size_t(chair)] &= ~CHAIR_FLAG_STARTED;
}

void CDuoGameData::ClearStartedFlags() {
  for (int32_t& flags : chairFlags_) flags &= ~CHAIR_FLAG_STARTED;
}

bool CDuoGameData::StoreTableInfo(Bytes record) {
  if (record.size() < TABLE_INFO_BYTES) return false;
  std::memcpy(tableInfo_.data(), record.data(), TABLE_INFO_BYTES);
  // The marks belong to the hand of the former record. If they stayed, HasExchangeResult would
  // answer for that hand and a new exchange result would look like a repeated one.
  exchangeResultsIn_ = {};
  return true;
}

void CDuoGameData::OpenNewOrigin() {
  // Only the hand number, the game flags and the exchange marks are reset. The rest of the table
  // record keeps its values until a record overwrites them.
  SetInfoWord(info::HAND_NUMBER, 0);
  SetGameFlags(0);
  exchangeResultsIn_ = {};
}

bool CDuoGameData::StoreHandStart(Bytes record) {
  if (record.size() < HAND_START_BYTES) return false;
  ClearStartedFlags();
  exchangeResultsIn_ = {};
  // The tile counts, the own hand and the flower lists are not among these parts and keep their
  // values; the exchange deal rewrites them.
  for (const StartWords& part : kHandStartWords) CopyWords(tableInfo_, part.offset, record, part.firstWord, part.count);
  return true;
}

bool CDuoGameData::FitsHandResult(Bytes record) {
  if (record.size() < HAND_RESULT_BYTES) return false;
  // The count may be read only after the fixed block's length is known. Two chair records need
  // 1404 + 2 * 88 = 1580 bytes. A negative count has to be refused before the cast to size_t,
  // which would turn it into a huge one.
  const int32_t count = Word(record, RESULT_CHAIR_COUNT / 4);
  // More chair records than the store has room for is a damaged record, not one to cut.
  return count >= 0 && count <= CHAIR_RESULT_COUNT &&
         HAND_RESULT_BYTES + size_t(count) * CHAIR_RESULT_BYTES <= record.size();
}

bool CDuoGameData::StoreHandResult(Bytes record) {
  if (!FitsHandResult(record)) return false;
  // The flags are cleared only once the record is known to fit, so a refused one leaves the phase
  // as it was.
  SetGameFlags(0);
  const size_t count = size_t(Word(record, RESULT_CHAIR_COUNT / 4));
  // Chair results behind the count keep their earlier bytes, so a reader has to go by the count in
  // the record.
  std::memcpy(handResult_.data(), record.data(), HAND_RESULT_BYTES + count * CHAIR_RESULT_BYTES);
  return true;
}

std::span<const uint8_t> CDuoGameData::GetTableInfoTail() const {
  return std::span<const uint8_t>(tableInfo_).subspan(info::HEAD_BYTES);
}

int CDuoGameData::GetOwnTiles(int32_t out[32]) const { return CopyTileList(tableInfo_, info::OWN_HAND, out); }

int CDuoGameData::GetChairTiles(int chair, int32_t out[32]) const { return ShownHandTiles(handResult_, chair, out); }

// Static, so that a settlement can be looked at before it is stored; GetChairTiles uses it on the
// stored one. A wrong chair or a short record gives 0 and leaves `out` untouched.
int CDuoGameData::ShownHandTiles(Bytes result, int chair, int32_t out[32]) {
  if (chair < 0 || chair >= HAND_CHAIRS || result.size() < HAND_RESULT_BYTES) return 0;
  return CopyTileList(result, RESULT_SHOWN_HANDS + RESULT_SHOWN_HAND_STRIDE * size_t(chair), out);
}

int CDuoGameData::GetChairTileCount(int chair) const {
  return IsHandChair(chair) ? InfoWord(info::HAND_TILE_COUNTS + 4 * size_t(chair)) : 0;
}

std::string CDuoGameData::FormatRoundBankerLine() const {
  const std::string banker = App().GetSeatName(GetBankerChair());
  if (IsSilverGame()) {
    return net::FormatText("【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 两\r\n", GetHandNumber(),
                           banker.c_str(), GetBaseUnitText().c_str(), GetBaseSilver());
  }
  return net::FormatText("【第%d局】庄：<c=255>%s <>\r\n     %s：<c=255>%d<> 分\r\n", GetHandNumber(),
                         banker.c_str(), GetBaseUnitText().c_str(), GetBaseScore());
}

std::string CDuoGameData::FormatRoundResultLine() const {
  if (IsDrawnHand()) return net::FormatText("【第%d局】流局！<>\r\n", GetHandNumber());
  std::string names;
  for (int chair = 0; chair < CHAIR_RESULT_COUNT; ++chair) {
    if (ResultWord(RESULT_WINNERS + 4 * size_t(chair)) > 0) names += App().GetSeatName(chair) + ",";
  }
  // Each name brought a comma behind it, so the last one goes. With no winner the string is empty,
  // and pop_back must not be called on it.
  if (!names.empty()) names.pop_back();
  return net::FormatText("【第%d局】胡：<c=255>%s <>\r\n", GetHandNumber(), names.c_str());
}

bool CDuoGameData::AddFlower(int chair, int32_t tile) {
  if (chair < 0 || chair >= CHAIR_RESULT_COUNT) return false;
  const size_t countAt = info::FLOWER_COUNTS + 4 * size_t(chair);
  const int32_t count = InfoWord(countAt);
  // The count is also the next free place: with 3 flowers the tile goes to place 3 and the count
  // becomes 4. A count outside 0-35 would write outside the chair's list.
  if (count < 0 || count >= info::FLOWER_LIST_PLACES) return false;
  SetInfoWord(info::FLOWER_LISTS + info::FLOWER_LIST_STRIDE * size_t(chair) + 4 * size_t(count), tile);
  SetInfoWord(countAt, count + 1);
  return true;
}

int CDuoGameData::GetFlowers(int chair, std::span<int32_t> out) const {
  if (chair < 0 || chair >= CHAIR_RESULT_COUNT) return 0;
  const int32_t count = InfoWord(info::FLOWER_COUNTS + 4 * size_t(chair));
  // The stored count comes from the server and may be negative or larger than the list, so the
  // copy keeps to all three limits while the count is returned unchanged. A count of 10 with room
  // for 8 copies 8 and returns 10, so a caller has to bound it before using it as a length.
  const size_t copied = std::min({size_t(std::max(count, 0)), out.size(), size_t(info::FLOWER_LIST_PLACES)});
  for (size_t i = 0; i < copied; ++i) out[i] = InfoWord(info::FLOWER_LISTS + info::FLOWER_LIST_STRIDE * size_t(chair) + 4 * i);
  return count;
}

int CDuoGameData::GetRoundPosition(int& hand) const {
  const int32_t changes = InfoWord(info::BANKER_CHANGES);
  // Two hands to a wind, four winds to a turn: 5 banker changes give hand 5 % 2 = 1 and wind 5 / 2
  // % 4 = 2.
  hand = changes % 2;
  return changes / 2 % 4;
}

bool CDuoGameData::SetBaseMultiplierFlag(int chair, int32_t choice) {
  if (!IsHandChair(chair)) return false;
  SetInfoWord(info::BASE_MULTIPLIER_FLAGS + 4 * size_t(chair), choice);
  return true;
}

bool CDuoGameData::ApplyExchangeResult(Bytes record) {
  if (record.size() < EXCHANGE_DEAL_BYTES) return false;
  CopyWords(tableInfo_, info::HAND_TILE_COUNTS, record, DEAL_HAND_COUNTS, HAND_CHAIRS);
  CopyWords(tableInfo_, info::OWN_HAND, record, DEAL_OWN_HAND, HAND_PLACES);
  for (int chair = 0; chair < HAND_CHAIRS; ++chair) {
    CopyWords(tableInfo_, info::FLOWER_LISTS + info::FLOWER_LIST_STRIDE * size_t(chair), record,
              DEAL_FLOWERS + size_t(info::FLOWER_LIST_PLACES * chair), info::FLOWER_LIST_PLACES);
  }
  CopyWords(tableInfo_, info::FLOWER_COUNTS, record, DEAL_FLOWER_COUNTS, HAND_CHAIRS);
  CopyWords(tableInfo_, info::WORD_94, record, DEAL_TAIL_DRAWS, 1);
  CopyWords(tableInfo_, info::ROUND_TASK_KIND, record, DEAL_TASK, 2);
  // The deal ends the doubling phase and opens the exchange; the other flag bits stay.
  SetGameFlags((GetGameFlags() & ~GAME_FLAG_DOUBLING) | GAME_FLAG_EXCHANGE);
  return true;
}

bool CDuoGameData::FitsOwnExchange(Bytes record) {
  if (record.size() < OWN_EXCHANGE_HEAD_BYTES) return false;
  const int32_t chair = Word(record, OWN_CHAIR);
  const int32_t replaced = Word(record, OWN_COUNT);
  const int32_t flowers = Word(record, OWN_FLOWER_COUNT);
  const int32_t options = Word(record, OWN_OPTION_COUNT);
  // The product is taken in 64 bits, because a large option count times 132 would not fit a 32-bit
  // size. The subtraction cannot wrap, as the head's length was checked first. Two options need
  // 264 bytes behind the 120 of the head.
  if (chair < 0 || chair >= HAND_CHAIRS || replaced < 0 || replaced > MAX_EXCHANGED_TILES || flowers < 0 ||
      flowers > MAX_FLOWERS || options < 0 ||
      uint64_t(options) * TING_OPTION_BYTES > record.size() - OWN_EXCHANGE_HEAD_BYTES) {
    return false;
  }
  // The listed flowers become the chair's flower list: a tile outside the set would be shown as one.
  for (size_t i = 0; i < size_t(flowers); ++i) {
    const int32_t tile = Word(record, OWN_FLOWERS + i);
    if (!IsFlowerTile(tile)) return false;
  }
  return true;
}

bool CDuoGameData::ApplyOwnExchange(Bytes record) {
  if (!FitsOwnExchange(record)) return false;
  const int chair = Word(record, OWN_CHAIR);
  if (chair == App().GetMyChair()) {
    // The stored count is held to the 32 places so that the loop below stays inside the own hand.
    const int inHand = std::clamp(GetChairTileCount(chair), 0, int(HAND_PLACES));
    for (size_t i = 0; i < size_t(Word(record, OWN_COUNT)); ++i) {
      const int32_t from = Word(record, OWN_REPLACED + i), to = Word(record, OWN_REPLACEMENTS + i);
      for (int place = 0; place < inHand; ++place) {
        const size_t at = info::OWN_HAND + 4 * size_t(place);
        if (InfoWord(at) == from) SetInfoWord(at, to);
      }
    }
  }
  CopyWords(tableInfo_, info::WORD_94, record, OWN_TAIL_DRAWS, 1);
  CopyWords(tableInfo_, info::WORD_3C, record, OWN_ACTION_FLAGS, 1);
  const int32_t flowers = Word(record, OWN_FLOWER_COUNT);
  PutWord(tableInfo_, info::FLOWER_COUNTS + 4 * size_t(chair), flowers);
  CopyWords(tableInfo_, info::FLOWER_LISTS + info::FLOWER_LIST_STRIDE * size_t(chair), record, OWN_FLOWERS,
            size_t(flowers));
  const int32_t flags = Word(record, OWN_GAME_FLAGS);
  const HandPosition named = PositionOf(GetHandNumber(), flags);
  // If the other chair's result has already opened play, a record naming an earlier phase still
  // brings its tiles and flowers but leaves the flags alone. An ended phase is not taken from this
  // record at all.
  if (named.phase != HandPhase::Ended && named >= GetHandPosition()) SetGameFlags(flags);
  exchangeResultsIn_[size_t(chair)] = true;
  exchangeWinFans_ = Word(record, OWN_WIN_FANS);
  exchangeWinSilver_ = Word(record, OWN_WIN_SILVER);
  return true;
}

}  // namespace table
