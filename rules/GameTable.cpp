/*
 * Runs one game table from seating to settlement. SetTableParams and SitDown prepare the table,
 * StartRound checks the seated players and opens a hand, the turn methods time it,
 * FinishHandRecord settles it, and PrepareNextHand clears it for the next one. The map users owns
 * every player and looker, while chairPlayer and chairLookers hold raw pointers into it and must
 * be cleared whenever an entry goes. Settlement passes through a flat word record whose blocks per
 * chair start at fixed offsets, so each filling step relies on words written by an earlier one.
 */
#include "rules/GameTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace rules {

namespace {
// Saturates instead of wrapping: a computed 3000000000 becomes 2147483647. The money and score
// code works in 64 bits and comes through here before storing a 32-bit word.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

CGameTable::CGameTable(int32_t tableNumber_, int32_t roomId_, int32_t levelTableKind_, int32_t chairCount_,
                       uint32_t tileSetFlags_, int32_t gameOptionWord_, int32_t)
    : tableNumber(tableNumber_),
      roomId(roomId_),
      levelTableKind(levelTableKind_),
      // Every per-chair array holds MAX_CHAIRS places.
      chairCount(std::clamp(chairCount_, 1, MAX_CHAIRS)),
      tileSetFlags(tileSetFlags_),
      gameOptionWord(gameOptionWord_),
      tableNumberByte(static_cast<uint8_t>(tableNumber_)),
      tableNumberByte2(static_cast<uint8_t>(tableNumber_)) {
    // Reset does not touch tableParams, so that loaded parameters survive it; the constructor
    // therefore has to zero them itself.
    resultChair = -1;
    CGameTable::Reset(1);
    tableParams.fill(0);
    for (auto& info : chairInfo) info.fill(0);
}

// The reset stamps createTick and stateTick, so a clock handed over through SetEnvironment must
// still be alive when the table is destroyed.
CGameTable::~CGameTable() { CGameTable::Reset(1); }

// Ticks already stamped, such as createTick from the constructor, are not taken again from the new
// clock, so a clock with another zero point should be set before any timing matters.
void CGameTable::SetEnvironment(const TableEnvironment& env) { environment = env; }

TableClock& CGameTable::Clock() const { return environment.clock ? *environment.clock : DefaultTableClock(); }
RandomSource& CGameTable::Random() const {
    return environment.random ? *environment.random : DefaultRandomSource();
}
uint32_t CGameTable::Now() const { return Clock().TickCount(); }

// --- construction and reset -------------------------------------------------

void CGameTable::SetTableParams(const int32_t* record) {
    // The record must hold at least TABLE_PARAM_WORDS words. Later code reads single ones: word 1
    // marks the parameters as present, 30 is the hand number, 31 a fixed base score and 34
    // switches on the idle test.
    std::copy(record, record + TABLE_PARAM_WORDS, tableParams.begin());
    handNumber = tableParams[30];
    turnStartTick = stateTick = Now();
    state = 2;
}

void CGameTable::ClearTableParams() { tableParams.fill(0); }
int CGameTable::HasTableParams() const { return tableParams[1] != 0; }

// These arrays belong to one hand or match, so both resets share this helper; a new per-chair
// counter added here is cleared by both.
void CGameTable::ClearPerChairCounters() {
    chairCounterA.fill(0);
    chairThinkTime.fill(0);
    chairCounterB.fill(0);
    chairTurnTick.fill(0);
    chairCounterC.fill(0);
    chairCounterD.fill(0);
}

void CGameTable::FreeBufferedResult() {
    resultBuffer.clear();
    resultChair = -1;
    resultFlag = 0;
}

// A full reset also empties the seats and the match; Reset(0) clears just the hand. Players,
// banker, handNumber, roundValue, sides and missedHands survive Reset(0), but chairFlags does not,
// so players must report ready again before the next hand.
void CGameTable::Reset(int full) {
    if (full) {
        // The looker maps and chairPlayer point at objects owned by users. All three are emptied
        // together, or the chairs would keep pointers to destroyed players.
        for (auto& lookers : chairLookers) lookers.clear();
        users.clear();
        chairPlayer.fill(nullptr);
        chairWordA.fill(0);
        chairUserFlags.fill(0);
        chairOptionFlags.fill(0);
        ownerUserId = 0;
        ownerFlag = 0;
        allChairsFlag2 = allChairsFlag4 = allChairsFlag4000 = 0;
        reservedWords.fill(0);
        baseScore = moneyRate = 0;
        startParams = RoundStartParams{};
        roundValue = handNumber = banker = 0;
        chairSide.fill(-1);
        lastResultWord = 0;
        chairReconnectTick.fill(0);
        missedHands.fill(0);
        for (auto& pair : pairTable) pair.fill(0);
        for (auto& name : nameTable) name.clear();
        createTick = Now();
    }
    std::memset(handId, 0, sizeof handId);
    state = 0;
    stateTick = Now();
    // -1 means that no chair is acting. With turnStartTick at 0 as well, the next SetActingChair
    // adds no thinking time to anyone.
    actingChair = -1;
    turnTick = turnStartTick = handStartTick = 0;
    turnLimitMs = 0;
    ClearPerChairCounters();
    chairFlags.fill(0);
    gameAreaA.fill(0);
    for (auto& row : gameAreaB) row.fill(0);
    handEndFlags = 0;
    FreeBufferedResult();
    ClearCountdown();
    resultWords.fill(0);
    for (auto& info : chairInfo) info.fill(0);
    chairBonus.fill(0);
    lockedValue = 0;
    startTime = 0;
}

// Starts a new match with the same people: scores, rates, hand count and banker go back to zero,
// while users, seats, chair flags, sides and missedHands stay as they are.
void CGameTable::ResetMatch() {
    allChairsFlag2 = allChairsFlag4 = allChairsFlag4000 = 0;
    reservedWords.fill(0);
    baseScore = moneyRate = 0;
    startParams = RoundStartParams{};
    roundValue = handNumber = banker = 0;
    lastResultWord = 0;
    state = 0;
    stateTick = Now();
    actingChair = -1;
    turnTick = turnStartTick = handStartTick = 0;
    turnLimitMs = 0;
    handEndFlags = 0;
    FreeBufferedResult();
    createTick = Now();
    resultWords.fill(0);
    ClearPerChairCounters();
    gameAreaA.fill(0);
    for (auto& row : gameAreaB) row.fill(0);
    for (auto& info : chairInfo) info.fill(0);
    for (auto& pair : pairTable) pair.fill(0);
    for (auto& name : nameTable) name.clear();
    lockedValue = 0;
}

// Empties a chair's own fields without touching users. Lookers leave just the chair's index here;
// their objects stay owned by users until RemoveUser or RemoveUserEverywhere erases them.
void CGameTable::ClearChair(int chair) {
    if (!IsValidChair(chair)) return;
    chairLookers[chair].clear();
    chairPlayer[chair] = nullptr;
    chairWordA[chair] = chairUserFlags[chair] = chairOptionFlags[chair] = 0;
    chairSide[chair] = -1;
    chairReconnectTick[chair] = 0;
    chairCounterA[chair] = chairThinkTime[chair] = chairCounterB[chair] = 0;
    chairCounterC[chair] = chairCounterD[chair] = 0;
    chairTurnTick[chair] = 0;
    chairFlags[chair] = 0;
    chairInfo[chair].fill(0);
    chairBonus[chair] = 0;
    missedHands[chair] = 0;
}

// --- players ----------------------------------------------------------------

int CGameTable::SitDown(std::unique_ptr<TablePlayer> player) {
    // Refuses a null player, a full table, a chair out of range or taken, and a user id already
    // known as player or looker. A refused player is destroyed with the argument, since ownership
    // has already passed in.
    if (!player || GetUserCount() >= chairCount) return -1;
    const int chair = player->chair;
    if (!IsValidChair(chair) || chairPlayer[chair] || users.count(player->userId)) return -1;
    player->lookerOn = 0;
    chairPlayer[chair] = player.get();
    // The ready bit of a former occupant must not count for the newcomer, who has to set it
    // through SetChairReady.
    chairFlags[chair] &= ~0x2;
    // std::move is only a cast, so the user id is still readable for the key. The object itself
    // stays where it is, which keeps the raw pointer stored in chairPlayer valid.
    users[player->userId] = std::move(player);
    return GetUserCount();
}

// The chair looked at must be in range but may be empty, and lookers do not count towards
// GetUserCount.
int CGameTable::AddLooker(std::unique_ptr<TablePlayer> looker) {
    if (!looker || !IsValidChair(looker->chair) || users.count(looker->userId)) return -1;
    looker->lookerOn = 1;
    chairLookers[looker->chair][looker->userId] = looker.get();
    users[looker->userId] = std::move(looker);
    return 1;
}

// Answers the chair left, or -1 for a looker or an unknown id. The player object goes to keep when
// given, otherwise it is destroyed on return.
int CGameTable::StandUp(int32_t userId, std::unique_ptr<TablePlayer>* keep) {
    auto it = users.find(userId);
    if (it == users.end() || it->second->lookerOn) return -1;
    const int chair = it->second->chair;
    if (IsValidChair(chair) && chairPlayer[chair] == it->second.get()) chairPlayer[chair] = nullptr;
    std::unique_ptr<TablePlayer> leaving = std::move(it->second);
    // Erasing comes before PickNewOwner, so that the leaving user cannot be chosen as the new
    // owner.
    users.erase(it);
    PickNewOwner(userId);
    if (keep) *keep = std::move(leaving);
    ClearChair(chair);
    return chair;
}

// Drops a looker only from the chair passed in, so for a looker the caller must name the chair
// being looked at; RemoveUserEverywhere searches them all. Neither picks a new owner or clears the
// chair's other fields, as StandUp does.
void CGameTable::RemoveUser(int32_t userId, int chair) {
    if (IsValidChair(chair)) chairLookers[chair].erase(userId);
    auto it = users.find(userId);
    if (it == users.end()) return;
    // The seat pointer has to go before the erase, which destroys the player it points to.
    for (auto& seat : chairPlayer)
        if (seat == it->second.get()) seat = nullptr;
    users.erase(it);
}

void CGameTable::RemoveUserEverywhere(int32_t userId, std::unique_ptr<TablePlayer>* keep) {
    for (auto& lookers : chairLookers) lookers.erase(userId);
    auto it = users.find(userId);
    if (it == users.end()) return;
    for (auto& seat : chairPlayer)
        if (seat == it->second.get()) seat = nullptr;
    // Moving the player out first hands ownership to the caller; without keep the erase destroys
    // the object.
    if (keep) *keep = std::move(it->second);
    users.erase(it);
}

void CGameTable::SetChairWords(int chair, int32_t wordA, int32_t userFlags, int32_t optionFlags) {
    if (!IsValidChair(chair)) return;
    chairWordA[chair] = wordA;
    chairUserFlags[chair] = userFlags;
    chairOptionFlags[chair] = optionFlags;
}

void CGameTable::StampReconnect(int chair) {
    if (IsValidChair(chair)) chairReconnectTick[chair] = Now();
}

void CGameTable::SetReservedWord(int index, int32_t value) {
    if (index >= 0 && index < static_cast<int>(reservedWords.size())) reservedWords[static_cast<size_t>(index)] = value;
}

int CGameTable::IsPlayer(int32_t userId) const {
    auto it = users.find(userId);
    return it != users.end() && !it->second->lookerOn;
}

int CGameTable::IsLooker(int32_t userId) const {
    auto it = users.find(userId);
    return it != users.end() && it->second->lookerOn;
}

// Counts by walking the map and skipping lookers, so no separate count can drift from the seats.
int CGameTable::GetUserCount() const {
    int count = 0;
    for (const auto& [id, user] : users) count += !user->lookerOn;
    return count;
}

int CGameTable::IsTableFull() const { return GetUserCount() == chairCount; }
int CGameTable::IsTableEmpty() const { return GetUserCount() == 0; }
int CGameTable::IsReadyToStart() const { return IsTableFull() && HasTableParams(); }
int CGameTable::IsValidChair(int chair) const { return chair >= 0 && chair < chairCount; }

TablePlayer* CGameTable::GetPlayer(int32_t userId) const {
    auto it = users.find(userId);
    return it != users.end() && !it->second->lookerOn ? it->second.get() : nullptr;
}

TablePlayer* CGameTable::GetLooker(int32_t userId) const {
    auto it = users.find(userId);
    return it != users.end() && it->second->lookerOn ? it->second.get() : nullptr;
}

int CGameTable::GetUserWord13(int32_t userId) const {
    auto it = users.find(userId);
    return it != users.end() && it->second->userId == userId ? it->second->seedB : 0;
}

// Does nothing unless the leaving user is the owner. The successor is the first entry of users,
// which may be a looker; with nobody left the owner id becomes 0.
void CGameTable::PickNewOwner(int32_t leavingUserId) {
    if (leavingUserId != ownerUserId) return;
    if (users.empty()) {
        ownerUserId = 0;
        return;
    }
    ownerUserId = users.begin()->first;
    ownerFlag = 1;
}

// --- the hand ---------------------------------------------------------------

void CGameTable::BeginHand() { banker = ChooseBanker(); }

int CGameTable::ChooseBanker() { return Random().Below(chairCount); }

int CGameTable::NextBankerFromResult(ConstWordSpan) { return Random().Below(chairCount); }

// The first hand of a match starts the round value at 1; later hands keep the value they find.
int CGameTable::FirstHandAccumulator() {
    if (handNumber == 1) roundValue = 1;
    return roundValue;
}

int CGameTable::AccumulateRoundScore(ConstWordSpan) { return roundValue; }

int CGameTable::PrepareNextHand(ConstWordSpan result) {
    // The banker and round value are settled first because both calls belong to the finished hand.
    // Reset(0) then wipes its end flags and result words but leaves banker and roundValue in
    // place.
    banker = NextBankerFromResult(result);
    AccumulateRoundScore(result);
    Reset(0);
    return 1;
}

void CGameTable::MakeHandId() {
    // An id once made is kept until Reset clears it, so calling this twice within a hand gives the
    // same id.
    if (handId[0]) return;
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 30; ++i) handId[i] = digits[Random().Below(16)];
    // Thirty hex digits fill positions 0 to 29 and the terminator takes position 30, so handId
    // needs at least 31 bytes.
    handId[30] = '\0';
}

// Opens a hand or answers a START_ code. errorChair may be null and is set when a particular chair
// is to blame, not when too few players are ready or the table's hand limit is passed.
int CGameTable::StartRound(int32_t* errorChair, const RoundStartParams& p) {
    // A partial start needs some chair's option 0x1000 and no chair with option 0x2; a demand for
    // a full table outweighs the permission.
    const bool partial = IsPartialStartAllowed() && !IsFullTableRequired();
    bool everyChair = true;
    if (partial) {
        int ready = 0;
        for (int c = 0; c < chairCount; ++c) {
            ready += chairPlayer[c] && (chairFlags[c] & 0x2);
            everyChair &= chairPlayer[c] != nullptr;
        }
        if (ready < p.minReady) return START_NOT_SEATED;
    } else {
        for (int c = 0; c < chairCount; ++c)
            if (!chairPlayer[c]) {
                if (errorChair) *errorChair = c;
                return START_NOT_SEATED;
            }
    }
    // The seating test is over and the round's fields are written from here on. The refusals below
    // return with handNumber, baseScore and startParams already changed.
    ++handNumber;
    handStartTick = Now();
    baseScore = GetBaseScore(p.baseScoreParam);
    startTime = Clock().CalendarTime();

    // Packs the flag words without gaps, so that an empty chair of a partial start cannot spoil
    // the all-chairs tests. With only chairs 0 and 2 of four seated, words holds their two entries
    // and n is 2.
    std::array<int32_t, MAX_CHAIRS> words{};
    int n = 0;
    for (int c = 0; c < chairCount; ++c)
        if (everyChair || chairPlayer[c]) words[n++] = chairUserFlags[c];
    allChairsFlag2 = AllChairsFlag2(words.data(), n);
    allChairsFlag4 = AllChairsFlag4(words.data(), n);
    allChairsFlag4000 = AllChairsFlag4000(words.data(), n);

    // Stored before GetMoneyRate, which reads feeMode and rateCap from startParams and not from p.
    startParams = p;
    ClearCountdown();
    // Must run before the money, score and hand limit checks, since these skip players marked
    // away.
    MarkUnreadyPlayersAway();

    auto refuse = [&](int chair, int code) {
        if (errorChair) *errorChair = chair;
        return code;
    };
    // Tile set bit 0x400000 skips both the new money rate and the minimum money check.
    if (allChairsFlag4 && !(tileSetFlags & 0x400000)) {
        moneyRate = GetMoneyRate(p.moneyMultiplier);
        for (int c = 0; c < chairCount; ++c)
            if (chairPlayer[c] && !chairPlayer[c]->away && chairPlayer[c]->money < p.minMoney)
                return refuse(c, START_MONEY_LOW);
    }
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c] || chairPlayer[c]->away) continue;
        if (chairPlayer[c]->score < p.minScore) return refuse(c, START_SCORE_LOW);
        if (chairPlayer[c]->score > p.maxScore) return refuse(c, START_SCORE_HIGH);
    }
    // Every seated player's hand is counted before any refusal, so a refusal
    // never leaves the later chairs uncounted.
    for (int c = 0; c < chairCount; ++c)
        if (chairPlayer[c]) ++chairPlayer[c]->handsPlayed;
    // The hand now starting is already counted: with a limit of 10 the tenth hand passes and the
    // eleventh is refused.
    for (int c = 0; c < chairCount; ++c)
        if (chairPlayer[c] && !chairPlayer[c]->away && chairPlayer[c]->handsPlayed > p.playerHandLimit)
            return refuse(c, START_PLAYER_HAND_LIMIT);
    if (handNumber > p.tableHandLimit) return START_TABLE_HAND_LIMIT;

    // The snapshot is taken after the refusals, so chairInfo shows the players as this hand really
    // begins, with handsPlayed already raised.
    CopyPlayersToChairInfo(0);
    OpeningHook();
    RollDice();
    // Chooses the banker, which GiveTurnToBanker needs below.
    BeginHand();
    SetDrawPositionAfterDeal();
    EnterPlay();
    GiveTurnToBanker();
    SetSidesByChair();
    FirstHandAccumulator();
    MakeHandId();
    return 1;
}

// With a full-table start everyone is simply present and missedHands stays untouched. With a
// partial start a seated player without the ready bit sits the hand out and the miss is counted;
// being ready sets the count back to 0.
void CGameTable::MarkUnreadyPlayersAway() {
    const bool partial = IsPartialStartAllowed() && !IsFullTableRequired();
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c]) continue;
        chairPlayer[c]->away = 0;
        if (!partial) continue;
        if (!(chairFlags[c] & 0x2)) {
            chairPlayer[c]->away = 1;
            ++missedHands[c];
        } else {
            missedHands[c] = 0;
        }
    }
}

// --- records ----------------------------------------------------------------

int CGameTable::FillStartInfo(WordSpan record) {
    std::fill(record.begin(), record.end(), 0);
    PutWord(record, 0, tableNumber);
    PutWord(record, 1, roomId);
    PutWord(record, 2, chairCount);
    PutWord(record, 3, baseScore);
    PutWord(record, 4, moneyRate);
    for (int c = 0; c < chairCount; ++c) PutWord(record, 5 + c, chairFlags[c]);
    PutWord(record, 13, handNumber);
    PutWord(record, 14, ReadKickTime());
    return 1;
}

int CGameTable::FillTableInfo(WordSpan record, int, int) {
    std::fill(record.begin(), record.end(), 0);
    return 0;
}

int CGameTable::FillShortTableRecord(WordSpan record) {
    std::fill(record.begin(), record.end(), 0);
    return 0;
}

// Does not clear the record first: word 1 and the units in words 14 to 21 are input. The result is
// built in order: sides and scores before the hand, units, score and money changes, fees, then
// levels.
int CGameTable::FillResultRecord(WordSpan record) {
    PutWord(record, 0, handEndFlags);
    PutWord(record, 2, chairCount);
    PutWord(record, 3, handNumber);
    PutWord(record, 4, banker);
    for (int c = 0; c < MAX_CHAIRS; ++c) PutWord(record, 5 + c, chairSide[c]);
    PutWord(record, 22, baseScore);
    PutWord(record, 23, moneyRate);
    FillChairScores(record);

    std::array<int32_t, MAX_CHAIRS> units{};
    for (int c = 0; c < MAX_CHAIRS; ++c) units[c] = GetWord(record, 14 + c);
    // The units are copied out, offered to SettleWin for changes and written back, so the settled
    // values replace the caller's in the record.
    SettleWin(0, 0, 0, units.data());
    for (int c = 0; c < MAX_CHAIRS; ++c) PutWord(record, 14 + c, units[c]);
    PutWord(record, 13, BankerWon(0, 0, 0));

    std::array<int32_t, MAX_CHAIRS> scoreChanges{}, moneyChanges{}, fees{}, moneyBefore{};
    ScaleScores(record, scoreChanges.data(), moneyChanges.data());
    MaybeApplyLossRelief(record, scoreChanges.data(), moneyChanges.data());
    for (int c = 0; c < MAX_CHAIRS; ++c) moneyBefore[c] = GetWord(record, 32 + c);

    // Money moves only when all chairs counted by StartRound carry flag 4 and a rate is set;
    // otherwise no loss is capped and no fee is taken.
    if (allChairsFlag4 && moneyRate != 0) {
        int64_t totalFee = 0;
        const int mode = startParams.feeMode;
        if (mode == 7 || mode == 8 || mode == 9) {
            std::array<int32_t, MAX_CHAIRS> after{};
            // These modes take the fee from the money held before the hand, then cap losses by
            // what is left. With a fixed fee of 50, money 1000 and 300 and changes of +400 and
            // -400, 950 and 250 remain, the loss is capped at 250, and the final changes are +200
            // and -300.
            totalFee = ComputeFeeByRate(moneyBefore.data(), after.data(), fees.data());
            CapLossesByMoney(after.data(), moneyChanges.data());
            for (int c = 0; c < chairCount; ++c) moneyChanges[c] -= fees[c];
        } else {
            // Here the order is reversed: losses are capped first, because ComputeFee works on the
            // final gains and losses.
            CapLossesByMoney(moneyBefore.data(), moneyChanges.data());
            totalFee = ComputeFee(moneyChanges.data(), fees.data());
        }
        CheckZeroSum(moneyChanges.data(), fees.data(), totalFee);
    }
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        PutWord(record, 40 + c, scoreChanges[c]);
        PutWord(record, 48 + c, moneyChanges[c]);
        PutWord(record, 56 + c, fees[c]);
    }
    std::array<int32_t, MAX_CHAIRS> scoresBefore{}, levels{};
    for (int c = 0; c < MAX_CHAIRS; ++c) scoresBefore[c] = GetWord(record, 24 + c);
    // Levels follow from the score before the hand plus its change, so relief for a loss is
    // already included.
    UpdateLevels(scoresBefore.data(), scoreChanges.data(), levels.data());
    for (int c = 0; c < chairCount; ++c) PutWord(record, 64 + c, levels[c]);
    PutWord(record, 1, GetWord(record, 1) | ResultHookA(record) | ResultHookB(record));
    MarkEmptyChairs(record);
    return 1;
}

// --- sides and chairs --------------------------------------------------------

namespace {
// Wide arithmetic: any chair word, also one a peer made up, gives a chair.
int ChairModulo(int64_t chair, int chairCount) {
    // C++ gives a negative remainder for a negative chair, hence the second step: chair -7 at a
    // table of 4 gives -3, then 1.
    return static_cast<int>((chair % chairCount + chairCount) % chairCount);
}
}  // namespace

// Play runs downwards through the chair numbers: at a table of 4 the chair after 0 is 3, and
// PrevChair goes from 3 to 0.
int CGameTable::NextChair(int chair) const { return ChairModulo(int64_t{chair} + chairCount - 1, chairCount); }
int CGameTable::PrevChair(int chair) const { return ChairModulo(int64_t{chair} + 1, chairCount); }

void CGameTable::SetSidesByChair() {
    for (int c = 0; c < chairCount; ++c) chairSide[c] = c;
}

// Counts a side at its first chair and skips chairs without one: sides 0, 1, 0, -1 give 2.
int CGameTable::CountSides() const {
    int count = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (chairSide[c] == -1) continue;
        bool seen = false;
        for (int d = 0; d < c; ++d) seen |= chairSide[d] == chairSide[c];
        count += !seen;
    }
    return count;
}

int CGameTable::ChairsOnSide(int side) const {
    int count = 0;
    for (int c = 0; c < chairCount; ++c) count += chairSide[c] == side;
    return count;
}

// A chair without a side (-1) counts as not on the side asked for.
int CGameTable::ChairsNotOnSide(int side) const {
    int count = 0;
    for (int c = 0; c < chairCount; ++c) count += chairSide[c] != side;
    return count;
}

// Searches in play order from the chair after this one and gives -1 once it is back at the start;
// the starting chair itself is never the answer.
int CGameTable::NextChairOfSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (chairSide[c] == side) return c;
    return -1;
}

int CGameTable::NextChairNotOfSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (chairSide[c] != side) return c;
    return -1;
}

// Two different valid chairs give 1 on different sides and 0 on the same one. The same chair gives
// -x, even when its number is out of range, because that test comes first.
int CGameTable::SideRelation(int a, int b, int x) const {
    if (a == b) return -x;
    if (!IsValidChair(a) || !IsValidChair(b)) return 0;
    return chairSide[a] != chairSide[b];
}

int CGameTable::BankerWon(int, int, int chair) {
    if (!IsValidChair(chair) || !IsValidChair(banker)) return 0;
    // Bit 0x1 is tested first and asks for the banker's side; with either bit of 0xC the answer
    // turns round to the other side. An end with none of these bits gives 0 for everyone.
    if (handEndFlags & 0x1) return chairSide[chair] == chairSide[banker];
    if (handEndFlags & 0xC) return chairSide[chair] != chairSide[banker];
    return 0;
}

// --- state word and turns ------------------------------------------------------

void CGameTable::SetStateBits(uint32_t bits) {
    state |= bits;
    if (bits & 0x1) state &= ~0x2u;
    stateTick = Now();
}

void CGameTable::ClearStateBits(uint32_t bits) {
    state &= ~bits;
    stateTick = Now();
}

void CGameTable::SetState(uint32_t value) {
    state = value;
    stateTick = Now();
}

void CGameTable::EnterPlay() { SetStateBits(0x1); }
void CGameTable::TouchState() { stateTick = Now(); }

// Naming the chair that already acts changes nothing, so its turn clock keeps running. Otherwise
// the time since turnStartTick is added to the old chair before the clock restarts; turnLimitMs
// stays as it was.
void CGameTable::SetActingChair(int chair) {
    if (chair == actingChair) return;
    const uint32_t now = Now();
    if (IsValidChair(actingChair) && turnStartTick != 0)
        chairThinkTime[actingChair] += static_cast<int32_t>(now - turnStartTick);
    actingChair = chair;
    turnTick = turnStartTick = now;
}

// Unlike SetActingChair this restarts the clock even for the same chair, and stamps the chair's
// own tick, which ChairTimedOut uses.
void CGameTable::SetTurn(int chair, int seconds) {
    const uint32_t now = Now();
    if (IsValidChair(actingChair) && turnStartTick != 0)
        chairThinkTime[actingChair] += static_cast<int32_t>(now - turnStartTick);
    actingChair = chair;
    turnTick = turnStartTick = now;
    if (IsValidChair(chair)) chairTurnTick[chair] = now;
    // One second of grace is added to the limit: 15 seconds become 16000 ms. The wide arithmetic
    // and clamp keep a huge value from overflowing.
    turnLimitMs = ClampToInt32((static_cast<int64_t>(seconds) + 1) * 1000);
}

int CGameTable::GiveTurnToBanker() {
    SetActingChair(banker);
    return actingChair;
}

// Ticks are unsigned 32-bit, so the difference stays right when the counter wraps: from 4294967000
// to 704 is 1000 ms. Widening before the subtraction would lose this.
int CGameTable::IsTurnTimedOut() const { return static_cast<int64_t>(Now() - turnStartTick) >= turnLimitMs; }

int CGameTable::ChairTimedOut(int chair) const {
    if (!IsValidChair(chair)) return 0;
    // A chair with flag 0x8 counts as timed out at once, whatever its clock shows.
    if (chairFlags[chair] & 0x8) return 1;
    return turnLimitMs < static_cast<int64_t>(Now() - chairTurnTick[chair]);
}

// During play the table is stale after twice the turn limit plus ten seconds, so a limit of 16000
// ms gives 42000 ms. Outside play it takes more than two minutes without a state change.
int CGameTable::IsTableStale() const {
    if (IsPlaying()) return static_cast<int64_t>(Now() - turnStartTick) >= 2LL * turnLimitMs + 10000;
    return Now() - stateTick > 120000;
}

// Gives the acting chair instead of the one asked about once the current turn is older than the
// seconds given; up to then, or when both are the same, the chair comes back unchanged.
int CGameTable::TurnTimeoutOrChair(int chair, int seconds) const {
    if (chair != actingChair && static_cast<int64_t>(Now() - turnTick) > static_cast<int64_t>(seconds) * 1000)
        return actingChair;
    return chair;
}

int CGameTable::WithinSecondsSinceStart(int seconds) const {
    return seconds != 0 && static_cast<int64_t>(Now() - handStartTick) < static_cast<int64_t>(seconds) * 1000;
}

int CGameTable::GetElapsedSinceStart(int32_t* seconds, int32_t* minutes) {
    // A missing or negative limit is replaced for good in startParams, which is why this getter is
    // not const.
    if (startParams.durationLimit < 1) startParams.durationLimit = 60000;
    return GetElapsedTime(handStartTick, Now(), seconds, minutes, startParams.durationLimit);
}

void CGameTable::SetChairReady(int chair) {
    if (IsValidChair(chair)) chairFlags[chair] |= 0x2;
}

int CGameTable::ChairHasFlag32or8(int chair) const {
    return IsValidChair(chair) && (chairFlags[chair] & 0x28) != 0;
}

int CGameTable::ChairHasFlag16(int chair) const { return IsValidChair(chair) && (chairFlags[chair] & 0x10) != 0; }

int CGameTable::IncChairCounter(int chair) { return IsValidChair(chair) ? ++chairCounterC[chair] : 0; }

// --- option tests ----------------------------------------------------------------

int CGameTable::AnyUserFlags(uint32_t bits) const { return AnyHasFlags(chairUserFlags.data(), chairCount, bits); }
int CGameTable::AnyOptionFlags(uint32_t bits) const { return AnyHasFlags(chairOptionFlags.data(), chairCount, bits); }

int CGameTable::IsHandAllowedByOptions() const {
    return (tileSetFlags & 0x1000000) ? 1 : AnyUserFlags(0x100000);
}

int CGameTable::IsChairFlag4Missing() const { return !AllHaveFlags(chairUserFlags.data(), chairCount, 0x4); }

// Compares the money changes that FillResultRecord leaves in words 48 onwards, so the record must
// be filled first. A limit of 0, or tile set bit 0x2000000 not set, switches the test off.
int CGameTable::ReachesScoreLimit(ConstWordSpan result) const {
    if (!(tileSetFlags & 0x2000000) || startParams.scoreLimit == 0) return 0;
    for (int c = 0; c < chairCount; ++c)
        if (GetWord(result, 48 + c) >= startParams.scoreLimit) return 1;
    return 0;
}

int CGameTable::IsParamTableIdle() const { return tableParams[34] != 0 && Now() - stateTick > 60000; }
int CGameTable::IsFullTableRequired() const { return AnyOptionFlags(0x2); }
int CGameTable::IsPartialStartAllowed() const { return AnyOptionFlags(0x1000); }

int CGameTable::SettleWin(int, int, int, int32_t*) { return 0; }

// --- scores, money and fees ------------------------------------------------------

namespace {
// The smallest positive value of the chairs; 0 when none is positive.
int32_t SmallestPositive(const int32_t* values, int count) {
    int32_t smallest = 0;
    for (int c = 0; c < count; ++c)
        if (values[c] > 0 && (smallest == 0 || values[c] < smallest)) smallest = values[c];
    return smallest;
}

template <class Field>
std::array<int32_t, MAX_CHAIRS> ChairValues(const std::array<TablePlayer*, MAX_CHAIRS>& players, int count,
                                            Field field) {
    std::array<int32_t, MAX_CHAIRS> values{};
    for (int c = 0; c < count; ++c) values[c] = players[c] ? players[c]->*field : 0;
    return values;
}
}  // namespace

// A positive parameter wins, then word 31 of loaded table parameters, and last the rate derived
// from the players' scores.
int CGameTable::GetBaseScore(int32_t baseScoreParam) {
    if (baseScoreParam > 0) return baseScoreParam;
    return BaseScoreFromLevels(ChairValues(chairPlayer, chairCount, &TablePlayer::score).data());
}

int CGameTable::BaseScoreFromLevels(const int32_t* scores) {
    if (HasTableParams()) return tableParams[31];
    return GetLevelRate(scores, 0, chairCount, levelTableKind);
}

int CGameTable::MoneyRateFromList(const int32_t* money, int32_t amount) {
    return ClampToInt32(ScaleByMinimum(money, amount, chairCount));
}

int CGameTable::GetMoneyRate(int32_t moneyMultiplier) {
    const auto money = ChairValues(chairPlayer, chairCount, &TablePlayer::money);
    // Multiplied in 64 bits and clamped at the end, so a large multiplier cannot wrap the rate.
    int64_t rate = static_cast<int64_t>(MoneyRateFromList(money.data(), allChairsFlag2 ? 0 : roomId)) * moneyMultiplier;
    const int mode = startParams.feeMode;
    const int32_t cap = startParams.rateCap;
    if ((mode == 0 || mode == 1) && cap != 0) rate = std::min<int64_t>(rate, cap);
    // In these modes the cap is a fixed rate for tables that can afford it and can raise the rate.
    // With a cap of 50 and a computed 20, a poorest chair holding 80 gives 50, while one holding
    // 30 leaves 20.
    if ((mode == 7 || mode == 8 || mode == 9) && cap != 0) {
        if (SmallestPositive(money.data(), chairCount) >= cap) rate = cap;
    }
    return ClampToInt32(rate);
}

void CGameTable::UpdateLevels(const int32_t* before, const int32_t* change, int32_t* out) const {
    for (int c = 0; c < chairCount; ++c)
        out[c] = LevelFromScore(ClampToInt32(static_cast<int64_t>(before[c]) + change[c]), levelTableKind);
}

// Reads the levels in words 64 onwards, so those must be written before. Each title takes 16
// bytes, or four words, from word 72 on: chair 2 starts at word 80. Option 0x1 on any chair leaves
// the titles out.
int CGameTable::FillLevelTitles(WordSpan record, const TitleMap& titles) {
    if (AnyOptionFlags(0x1)) return 0;
    for (int c = 0; c < chairCount; ++c) {
        char title[16] = {};
        CopyTextFromMap(titles, GetWord(record, 64 + c), title, sizeof title);
        PutText(record, 72 + 4 * c, title, sizeof title);
    }
    return 1;
}

void CGameTable::StoreNextMoneyRate(WordSpan record) { PutWord(record, 104, GetMoneyRate(startParams.moneyMultiplier)); }

int64_t CGameTable::SumChairs(const int32_t* values) const { return SumWords(values, chairCount); }

// Cuts losses to what can be paid and takes the missing part from the winners in proportion to
// their gains. The array change is altered in place; initial keeps the values that decide who won
// and by how much.
void CGameTable::CapLossesByMoney(const int32_t* money, int32_t* change) {
    int64_t gain = 0;
    std::array<int64_t, MAX_CHAIRS> initial{};
    for (int c = 0; c < chairCount; ++c) {
        initial[c] = change[c];
        if (change[c] > 0) gain += change[c];
    }
    int64_t shortfall = 0;
    // With this bit each loser is limited by their own money; without it every loss is limited by
    // the smallest positive holding at the table, and if nobody holds anything the changes stay as
    // they are.
    if (tileSetFlags & 0x4000000) {
        for (int c = 0; c < chairCount; ++c)
            if (change[c] < 0 && static_cast<int64_t>(change[c]) + money[c] < 0) {
                shortfall += -(static_cast<int64_t>(change[c]) + money[c]);
                change[c] = -money[c];
            }
    } else {
        const int32_t cap = SmallestPositive(money, chairCount);
        if (cap == 0) return;
        for (int c = 0; c < chairCount; ++c)
            if (change[c] < -cap) {
                shortfall += -static_cast<int64_t>(change[c]) - cap;
                change[c] = -cap;
            }
    }
    if (shortfall == 0 || gain == 0) return;
    for (int c = 0; c < chairCount; ++c) {
        if (initial[c] <= 0) continue;
        // Rounding the cut up keeps the winners from receiving more than is paid. For a loss of
        // 300 cut to 100 and gains of 200 and 100, the shortfall of 200 cuts 134 and 67, leaving
        // 66 and 33.
        const auto cut = static_cast<int64_t>(std::ceil(static_cast<double>(shortfall) / gain * initial[c]));
        change[c] = ClampToInt32(std::max<int64_t>(change[c] - cut, 0));
    }
}

// Mode 1 charges each playing chair a fixed fee and mode 6 takes a share of the gains; other modes
// charge nothing here. The fees come off change in place, and the sum is returned for
// CheckZeroSum.
int CGameTable::ComputeFee(int32_t* change, int32_t* fees) {
    int64_t total = 0;
    const int mode = startParams.feeMode;
    if (mode == 1) {
        int64_t shortfall = 0;
        for (int c = 0; c < chairCount; ++c) {
            if (!ChairPlays(c)) continue;
            const int32_t fee = ApplyFee(chairPlayer[c]->money, &change[c], &fees[c]);
            total += fee;
            // With a fixed fee of 50, a loser left with 20 pays 20 and adds 30 here. A winner of
            // 280 first pays 50, then the loop below takes the 30 too, leaving 200 and a fee of
            // 80.
            shortfall += startParams.fixedFee - fee;
        }
        // What the poor chairs could not pay comes from the winners, in chair order.
        for (int c = 0; c < chairCount && shortfall > 0; ++c) {
            if (change[c] <= 0) continue;
            const int64_t take = std::min<int64_t>(change[c], shortfall);
            change[c] = ClampToInt32(change[c] - take);
            fees[c] = ClampToInt32(fees[c] + take);
            total += take;
            shortfall -= take;
        }
    } else if (mode == 6) {
        for (int c = 0; c < chairCount; ++c) total += ApplyFee(0, &change[c], &fees[c]);
    }
    return ClampToInt32(total);
}

int CGameTable::ApplyFee(int32_t money, int32_t* change, int32_t* fee) {
    int64_t due = 0;
    if (startParams.feeMode == 1) {
        // The fee is limited to what remains after the hand's change and never falls below 0, so
        // paying it cannot push the chair's money under zero.
        due = std::clamp<int64_t>(static_cast<int64_t>(*change) + money, 0, std::max(startParams.fixedFee, 0));
    } else if (startParams.feeMode == 6 && *change > 0) {
        // Only whole hundreds count, and a gain of 100 or less is free. A gain of 50000 with a
        // factor of 3 gives 500 * 3 = 1500, tripled to 4500 by the step for gains above 10000,
        // before the cap.
        const int64_t hundreds = *change / 100;
        due = *change < 101 ? 0 : hundreds * startParams.feeFactor;
        if (*change > 100000)
            due *= 5;
        else if (*change > 10000)
            due *= static_cast<int64_t>(std::ceil(*change * 0.00005));
        due = std::min<int64_t>(due, FeeCapFactor() * hundreds);
    }
    *change = ClampToInt32(*change - due);
    *fee = ClampToInt32(due);
    return *fee;
}

int CGameTable::ComputeFeeByRate(const int32_t* values, int32_t* after, int32_t* fees) {
    int64_t total = 0;
    const int32_t poorest = SmallestPositive(values, chairCount);
    const bool partial = IsPartialStartAllowed();
    // Leaves values unchanged and writes what remains to after, because the caller still needs the
    // money before the fee.
    for (int c = 0; c < chairCount; ++c) {
        // With partial starts only the chairs that came with a player and money pay the poorest's rate.
        const bool pays = startParams.feeMode != 8 || !partial || (chairInfo[c][0] != 0 && chairInfo[c][6] >= 1);
        const int32_t fee = pays ? FeeByRate(values[c], poorest) : 0;
        fees[c] = fee;
        after[c] = ClampToInt32(static_cast<int64_t>(values[c]) - fee);
        total += fee;
    }
    return ClampToInt32(total);
}

// The poorest holding comes from word 6 of the chairInfo snapshot, not from the seated players, so
// that snapshot must have been filled.
int CGameTable::SplitFee(int32_t value, int32_t* after, int32_t* fee) {
    std::array<int32_t, MAX_CHAIRS> money{};
    for (int c = 0; c < chairCount; ++c) money[c] = chairInfo[c][6];
    *fee = FeeByRate(value, SmallestPositive(money.data(), chairCount));
    *after = ClampToInt32(static_cast<int64_t>(value) - *fee);
    return *fee;
}

int32_t CGameTable::FeeByRate(int32_t value, int32_t poorest) const {
    const int64_t held = std::max(value, 0);
    auto rateOf = [&](int64_t base) {
        // The rate counts in ten-thousandths and rounds up: a rate of 50 on 1030 is 5.15, so 6.
        // The fee cannot exceed what the chair holds.
        return std::min<int64_t>(held, static_cast<int64_t>(std::ceil(startParams.feeRate * double(base) * 0.0001)));
    };
    int64_t fee = 0;
    // Mode 7 takes a fixed amount, mode 8 a rate on the poorest chair's money and mode 9 a rate on
    // the chair's own. In modes 8 and 9 that base must reach feeThreshold, or nothing is due.
    switch (startParams.feeMode) {
        case 7:
            fee = std::min<int64_t>(held, startParams.fixedFee);
            break;
        case 8:
            if (poorest > 0 && poorest >= startParams.feeThreshold) fee = rateOf(poorest);
            break;
        case 9:
            if (value >= startParams.feeThreshold) fee = rateOf(held);
            break;
        default:
            break;
    }
    return ClampToInt32(std::max<int64_t>(fee, 0));
}

int CGameTable::NoExtraScores(int, int32_t* x, int32_t* y, int32_t* z) const {
    for (int32_t* out : {x, y, z})
        if (out) *out = 0;
    return 0;
}

int CGameTable::CheckZeroSum(int32_t* values, int32_t* fees, int64_t total) {
    // The changes plus the fees may add up to 0 or less, since rounding can lose a little, but a
    // positive sum would create money. In that case both arrays are zeroed and the hand moves no
    // money.
    if (SumChairs(values) + total < 1) return 1;
    for (int c = 0; c < chairCount; ++c) values[c] = fees[c] = 0;
    return 0;
}

// Keeps a total that value can cover and answers 1; otherwise total is cut to exactly minus value.
// With value 100, a total of -150 becomes -100.
int CGameTable::CapAtZero(int32_t value, int32_t* total) const {
    if (static_cast<int64_t>(value) + *total >= 0) return 1;
    *total = -value;
    return 0;
}

// A pair whose sum is 0 or less is kept and answers 1; a positive sum sets both to 0.
int CGameTable::ZeroIfNonPositive(int32_t* a, int32_t* b) const {
    if (static_cast<int64_t>(*a) + *b < 1) return 1;
    *a = *b = 0;
    return 0;
}

int CGameTable::LossForChair(int chair, int32_t units, int32_t* fee) const {
    *fee = 0;
    if (!ChairSeated(chair)) return 0;
    int64_t change = static_cast<int64_t>(moneyRate) * units;
    if (change < 0) {
        // The loss is limited first by the player's money and then by maxLoss, if one is set. A
        // rate of 10 with -50 units gives -500; money of 400 and a maxLoss of 300 bring it to
        // -300.
        change = std::max<int64_t>(change, -static_cast<int64_t>(chairPlayer[chair]->money));
        if (startParams.maxLoss != 0) change = std::max<int64_t>(change, -static_cast<int64_t>(startParams.maxLoss));
    }
    *fee = ClampToInt32(startParams.feePercent * change / 100);
    return ClampToInt32(change);
}

// Gives chair a's part of a value shared among the chairs not on b's side. Division leaves a
// remainder that goes to the first of them after b, so 100 among three gives 34, 33 and 33. The
// caller must pass an a from another side.
int CGameTable::SplitScore(int a, int b, int value) const {
    if (a == b || !IsValidChair(b)) return 0;
    const int n = ChairsNotOnSide(chairSide[b]);
    if (n == 0) return 0;
    return value / n + (a == NextChairNotOfSide(b, chairSide[b]) ? value % n : 0);
}

// With partial starts the figures come from the snapshot taken when the hand began, so a player
// removed by RemoveUser meanwhile still has theirs; otherwise an empty chair gives zeros.
void CGameTable::FillChairScores(WordSpan record) {
    const bool partial = IsPartialStartAllowed();
    for (int c = 0; c < chairCount; ++c) {
        int32_t score = 0, money = 0;
        if (partial) {
            score = chairInfo[c][5];
            money = chairInfo[c][6];
        } else if (chairPlayer[c]) {
            score = chairPlayer[c]->score;
            money = chairPlayer[c]->money;
        }
        PutWord(record, 24 + c, score);
        PutWord(record, 32 + c, money);
    }
}

// For a void hand the changes become 0 and the level goes back to the player's current one, which
// FillLevelTitles then shows.
void CGameTable::ClearResultTotals(WordSpan record) {
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c]) continue;
        PutWord(record, 40 + c, 0);
        PutWord(record, 48 + c, 0);
        PutWord(record, 64 + c, chairPlayer[c]->level);
    }
}

// Computes from the values before the hand plus the change, both in the record, and not from the
// player's current ones; applying the same record twice therefore gives the same result. Money is
// kept at 0 or above.
void CGameTable::UpdatePlayersAfterHand(ConstWordSpan result) {
    for (int c = 0; c < chairCount; ++c) {
        if (!ChairPlays(c)) continue;
        TablePlayer& p = *chairPlayer[c];
        p.score = ClampToInt32(static_cast<int64_t>(GetWord(result, 24 + c)) + GetWord(result, 40 + c));
        p.level = GetWord(result, 64 + c);
        if (allChairsFlag4 && moneyRate != 0)
            p.money = ClampToInt32(std::max<int64_t>(
                static_cast<int64_t>(GetWord(result, 32 + c)) + GetWord(result, 48 + c), 0));
    }
}

int CGameTable::ScaleScores(WordSpan, int32_t*, int32_t*) { return 0; }

void CGameTable::MaybeApplyLossRelief(WordSpan record, int32_t* scoreChanges, int32_t*) {
    if (ReliefSwitch()) ApplyLossRelief(record, scoreChanges);
}

// Softens lost scores, not money, for present players with flag 0x1. The points given back go to
// chairBonus, from which CollectReliefs reports them.
void CGameTable::ApplyLossRelief(WordSpan, int32_t* scoreChanges) {
    chairBonus.fill(0);
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c] || chairPlayer[c]->away || !(chairPlayer[c]->playerFlags & 0x1)) continue;
        if (scoreChanges[c] >= 0) continue;
        const int32_t relieved = ReliefForLoss(scoreChanges[c]);
        chairBonus[c] = relieved - scoreChanges[c];
        scoreChanges[c] = relieved;
    }
}

void CGameTable::ReliefTable(int32_t* chance, int32_t* tiers, int32_t* reductions, int n) const {
    *chance = 55;
    // A caller with room for fewer than four entries gets just the chance; the arrays then stay
    // unwritten.
    if (n < 4) return;
    static constexpr int32_t tierShares[4] = {84, 12, 4, 0};
    static constexpr int32_t tierReductions[4] = {10, 50, 100, 0};
    std::copy(tierShares, tierShares + 4, tiers);
    std::copy(tierReductions, tierReductions + 4, reductions);
}

// One draw decides whether there is relief at all, a second picks the tier. The shares 84, 12 and
// 4 add up, so a roll of 90 passes 84 but not 96 and lands in the second tier: a loss of 200
// becomes 100.
int CGameTable::ReliefForLoss(int32_t score) {
    if (score >= 0) return score;
    int32_t chance = 0, tiers[4] = {}, reductions[4] = {};
    ReliefTable(&chance, tiers, reductions, 4);
    if (Random().Below(100) > chance) return score;
    const int roll = Random().Below(100);
    int cumulative = 0;
    for (int t = 0; t < 4; ++t) {
        cumulative += tiers[t];
        if (cumulative > roll) {
            // At least one point is given back, even where the percentage rounds to 0: a loss of 5
            // at 10 percent becomes 4.
            const int64_t rise = std::max<int64_t>(-static_cast<int64_t>(score) * reductions[t] / 100, 1);
            return ClampToInt32(score + rise);
        }
    }
    return score;
}

// Both arrays need room for one entry per chair. The answer says whether there are reliefs, not
// how many.
int CGameTable::CollectReliefs(int32_t* ids, int32_t* amounts) const {
    if (!ReliefSwitch()) return 0;
    int n = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (!chairPlayer[c] || !(chairPlayer[c]->playerFlags & 0x1) || chairBonus[c] <= 0) continue;
        ids[n] = chairPlayer[c]->userId;
        amounts[n] = chairBonus[c];
        ++n;
    }
    return n > 0;
}

int CGameTable::FinishHandRecord(WordSpan record, int isVoid, const TitleMap& titles) {
    // The order matters: the record is filled, then the players take over its results or a void
    // hand drops them, and only then are titles read from the levels and the next money rate
    // computed from the new holdings.
    FillResultRecord(record);
    if (isVoid)
        ClearResultTotals(record);
    else
        UpdatePlayersAfterHand(record);
    FillLevelTitles(record, titles);
    StoreNextMoneyRate(record);
    return 1;
}

// --- settings, seats, countdown, owner, presence ----------------------------------

int CGameTable::ReadKickTime() const {
    return environment.serverSettings ? environment.serverSettings->GetInt("SoloAlone", "KickTime", 120) : 120;
}

std::string CGameTable::GetSeatName(int seat) const {
    static const char* const seats[MAX_CHAIRS] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                  "【戊】", "【己】", "【庚】", "【辛】"};
    std::string name = "游戏玩家";
    if (seat >= 0 && seat < MAX_CHAIRS) name += seats[seat];
    return name;
}

int CGameTable::FillSeatList(WordSpan out, const TitleMap& titles) const {
    // Checks every chair before writing, so an unfinished table answers 0 and leaves the list
    // untouched.
    for (int c = 0; c < chairCount; ++c)
        if (!chairPlayer[c] || !(chairFlags[c] & 0x1)) return 0;
    PutWord(out, 0, chairCount);
    for (int c = 0; c < chairCount; ++c) {
        const TablePlayer& p = *chairPlayer[c];
        // Each chair takes 13 words after a head of 5, so chair 1 starts at word 18; five numbers
        // come first, then the title text.
        const int at = 5 + 13 * c;
        PutWord(out, at, p.userId);
        PutWord(out, at + 1, c);
        PutWord(out, at + 2, p.score);
        PutWord(out, at + 3, p.money);
        PutWord(out, at + 4, p.level);
        char title[TITLE_TEXT_BYTES] = {};
        if (CopyTextFromMap(titles, p.level, title, sizeof title)) PutText(out, at + 5, title, sizeof title);
    }
    return 1;
}

// Bit c stands for chair c, so chairs 1 and 3 empty or away give 2 + 8 = 10.
void CGameTable::MarkEmptyChairs(WordSpan record) const {
    int32_t bits = 0;
    for (int c = 0; c < chairCount; ++c)
        if (!chairPlayer[c] || chairPlayer[c]->away) bits |= 1 << c;
    PutWord(record, 105, bits);
}

void CGameTable::CopyPlayersToChairInfo(int includeAway) {
    if (!IsPartialStartAllowed()) return;
    for (auto& info : chairInfo) info.fill(0);
    for (int c = 0; c < chairCount; ++c) {
        const TablePlayer* p = chairPlayer[c];
        if (!p || (p->away && !includeAway)) continue;
        // The word order is relied on elsewhere: the fee and score code reads word 0 as user id, 5
        // as score and 6 as money. Chairs skipped above stay all zero, which ComputeFeeByRate
        // reads as nobody there.
        chairInfo[c] = {p->userId, p->playerFlags, p->chair,  p->lookerOn, p->away,
                        p->score,  p->money,       p->level,  p->reward,   p->handsPlayed};
    }
}

// Refreshes score and money alone, so the other snapshot words still describe the player as of the
// start of the hand.
void CGameTable::CopyPlayerToChairInfo(int includeAway, int chair) {
    if (!ChairSeated(chair)) return;
    const TablePlayer* p = chairPlayer[chair];
    if (p->away && !includeAway) return;
    chairInfo[chair][5] = p->score;
    chairInfo[chair][6] = p->money;
}

int CGameTable::IsCountdownRunning() const { return IsIdle() && IsCountdownEnabled() && countdownStart != 0; }

int CGameTable::StartCountdown(int on, int seconds) {
    if (!IsCountdownEnabled()) return 0;
    if (!on) {
        ClearCountdown();
        return 1;
    }
    // A second start while one is running is refused, so repeated calls cannot push the end
    // further away.
    if (IsCountdownRunning() || seconds < 1) return 0;
    countdownSeconds = seconds;
    countdownStart = Now();
    if (countdownStart == 0) countdownStart = 1;  // 0 means "not started"
    return 1;
}

int CGameTable::CountdownRemaining(uint32_t now) const {
    if (!IsCountdownRunning()) return 0;
    // Less than one second counts as one: of 10 seconds, 9 remain right after the start. Once the
    // time is used up the answer stays at 2, so 0 always means that no countdown is running.
    const int64_t elapsed = std::max<int64_t>((now - countdownStart) / 1000, 1);
    const int64_t left = countdownSeconds - elapsed;
    return left > 0 ? static_cast<int>(left) : 2;
}

void CGameTable::ClearCountdown() {
    countdownStart = 0;
    countdownSeconds = 0;
}

int CGameTable::CountPlayersWithUserId() const {
    int count = 0;
    for (int c = 0; c < chairCount; ++c) count += chairPlayer[c] && chairPlayer[c]->userId > 0;
    return count;
}

// Holds only for an idle table before its first hand, and only while reserved word 2 is set. A
// tick of 0 means that StampReconnect was not called for the chair.
int CGameTable::IsWithinReconnectWindow(int chair, int seconds) const {
    if (!IsValidChair(chair) || !IsIdle() || !IsBeforeFirstHand() || reservedWords[2] == 0) return 0;
    if (chairReconnectTick[chair] == 0) return 0;
    return static_cast<int64_t>(Now() - chairReconnectTick[chair]) < static_cast<int64_t>(seconds) * 1000;
}

// Empty and away chairs do not hold the others up. Another chair counts as marked through its own
// chairCounterB or through its entry in this chair's row of gameAreaB, so with nobody else present
// the answer is 1.
int CGameTable::AllOthersMarked(int chair) const {
    if (!IsValidChair(chair)) return 0;
    for (int c = 0; c < chairCount; ++c) {
        if (c == chair || !chairPlayer[c] || chairPlayer[c]->away) continue;
        if (!chairCounterB[c] && !gameAreaB[chair][c]) return 0;
    }
    return 1;
}

// Takes no lock itself, so CountPresentPlayers and IsChairPresent can call it while they hold
// dataLock.
int CGameTable::ChairPlays(int chair) const {
    return ChairSeated(chair) && !chairPlayer[chair]->away && chairPlayer[chair]->IsPresent();
}

int CGameTable::GetLockedValue() const {
    std::lock_guard lock(dataLock);
    return lockedValue;
}

void CGameTable::SetLockedValue(int32_t value) {
    std::lock_guard lock(dataLock);
    lockedValue = value;
}

int CGameTable::CountPresentPlayers() const {
    std::lock_guard lock(dataLock);
    int count = 0;
    for (int c = 0; c < chairCount; ++c) count += ChairPlays(c);
    return count;
}

int CGameTable::IsChairPresent(int chair) const {
    std::lock_guard lock(dataLock);
    return ChairPlays(chair);
}

}  // namespace rules
