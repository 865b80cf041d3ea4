#pragma once
// The framework table model shared by the platform's games: chairs, players
// and lookers-on, sides, the table state word, turn timing, the start of a
// hand with its refusals, scores, money and fees, and the result rows.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rules/TableHelpers.h"
#include "rules/TablePlayer.h"
#include "rules/TableServices.h"
#include "rules/WordRecord.h"

namespace rules {

constexpr int MAX_CHAIRS = 8;

// StartRound refusals.
constexpr int START_NOT_SEATED = -10010;
constexpr int START_MONEY_LOW = -10001;
constexpr int START_SCORE_LOW = -10100;
constexpr int START_SCORE_HIGH = -10200;
constexpr int START_PLAYER_HAND_LIMIT = -10300;
constexpr int START_TABLE_HAND_LIMIT = -10400;

// Framework hand result record: 108 words.
constexpr int GAME_RESULT_WORDS = 108;
constexpr int TABLE_PARAM_WORDS = 61;
constexpr int CHAIR_INFO_WORDS = 18;
constexpr int RESULT_ROW_WORDS = 29;
constexpr int RESULT_HEADER_WORDS = 7;

// The values a hand starts with (the money rules read them).
struct RoundStartParams {
    int32_t moneyMultiplier = 0;
    int32_t minMoney = 0;
    int32_t feeFactor = 0;
    int32_t maxLoss = 0;
    int32_t feePercent = 0;
    int32_t scoreLimit = 0;
    int32_t feeMode = 0;
    int32_t fixedFee = 0;
    int32_t rateCap = 0;
    int32_t durationLimit = 0;
    int32_t baseScoreParam = 0;
    int32_t minScore = 0;
    int32_t maxScore = 0;
    int32_t playerHandLimit = 0;
    int32_t tableHandLimit = 0;
    int32_t minReady = 0;
    int32_t feeRate = 0;
    int32_t feeThreshold = 0;
};

class CGameTable {
public:
    CGameTable(int32_t tableNumber, int32_t roomId, int32_t levelTableKind, int32_t chairCount,
               uint32_t tileSetFlags, int32_t gameOptionWord, int32_t unused = 0);
    virtual ~CGameTable();
    CGameTable(const CGameTable&) = delete;
    CGameTable& operator=(const CGameTable&) = delete;

    // Services from outside; unset ones fall back to the process defaults.
    void SetEnvironment(const TableEnvironment& environment);
    uint32_t Now() const;

    // --- construction and reset ---
    virtual void SetTableParams(const int32_t* record);
    virtual void ClearTableParams();
    virtual int HasTableParams() const;
    virtual void Reset(int full);
    virtual void ClearChair(int chair);
    virtual void ResetMatch();
    virtual void ResetFull() { Reset(1); }

    // --- players ---
    // Takes ownership of the player when seated (answers the user count), else -1.
    virtual int SitDown(std::unique_ptr<TablePlayer> player);
    // Adds a looker-on watching a chair; -1 when the chair is invalid.
    int AddLooker(std::unique_ptr<TablePlayer> looker);
    // The user's object is deleted unless keep takes it back.
    virtual int StandUp(int32_t userId, std::unique_ptr<TablePlayer>* keep = nullptr);
    virtual void RemoveUser(int32_t userId, int chair);
    virtual void RemoveUserEverywhere(int32_t userId, std::unique_ptr<TablePlayer>* keep = nullptr);
    virtual int IsPlayer(int32_t userId) const;
    virtual int IsLooker(int32_t userId) const;
    virtual int IsTableFull() const;
    virtual int IsTableEmpty() const;
    virtual int IsReadyToStart() const;
    virtual int IsValidChair(int chair) const;
    virtual int GetUserCount() const;
    virtual TablePlayer* GetPlayer(int32_t userId) const;
    virtual TablePlayer* GetLooker(int32_t userId) const;
    TablePlayer* ChairPlayer(int chair) const { return IsValidChair(chair) ? chairPlayer[chair] : nullptr; }
    int GetUserWord13(int32_t userId) const;
    int HasUsers() const { return !users.empty(); }

    // --- the hand ---
    virtual void BeginHand();
    virtual int SetDrawPositionAfterDeal() { return 1; }
    virtual void OpeningHook() {}
    virtual void RollDice() {}
    virtual int StartRound(int32_t* errorChair, const RoundStartParams& params);
    virtual int FirstHandAccumulator();
    virtual int AccumulateRoundScore(ConstWordSpan result);
    virtual int PrepareNextHand(ConstWordSpan result);

    // --- records ---
    virtual int StartRecordSize() const { return 88; }
    virtual int FillStartInfo(WordSpan record);
    virtual int TableInfoSize() const { return 0; }
    virtual int FillTableInfo(WordSpan record, int chair, int hideOwn);
    virtual int ShortTableRecordSize() const { return 0; }
    virtual int FillShortTableRecord(WordSpan record);
    virtual int ResultRecordSize() const { return GAME_RESULT_WORDS * 4; }
    virtual int FillResultRecord(WordSpan record);
    virtual int ResultHookA(WordSpan) { return 0; }
    virtual int ResultHookB(WordSpan) { return 0; }

    // --- sides and chairs ---
    virtual int NextChair(int chair) const;
    virtual int PrevChair(int chair) const;
    virtual int ChooseBanker();
    virtual int NextBankerFromResult(ConstWordSpan result);
    virtual void SetSidesByChair();
    virtual int CountSides() const;
    virtual int ChairsOnSide(int side) const;
    virtual int ChairsNotOnSide(int side) const;
    virtual int NextChairOfSide(int chair, int side) const;
    virtual int NextChairNotOfSide(int chair, int side) const;
    virtual int SideRelation(int a, int b, int x) const;
    virtual int BankerWon(int a, int b, int chair);
    virtual int SameValue(int a, int b) const { return a == b; }

    // --- state word ---
    virtual void SetStateBits(uint32_t bits);
    virtual void ClearStateBits(uint32_t bits);
    virtual void SetState(uint32_t value);
    virtual void EnterPlay();
    virtual void TouchState();
    virtual void SetStateBit1000() { SetStateBits(0x1000); }
    virtual void ClearStateBit1000() { ClearStateBits(0x1000); }
    virtual int IsIdle() const { return !(state & 0x1); }
    virtual int IsPlaying() const { return (state & 0x1) != 0; }
    virtual int IsStateBit2() const { return (state & 0x2) != 0; }
    uint32_t GetState() const { return state; }

    // --- turns ---
    virtual int GetActingChair() const { return actingChair; }
    virtual void SetActingChair(int chair);
    virtual void SetTurn(int chair, int seconds);
    virtual void StampTurnTick() { turnTick = Now(); }
    virtual int GiveTurnToBanker();
    virtual int IsTurnTimedOut() const;
    virtual int ChairTimedOut(int chair) const;
    virtual int IsTableStale() const;
    virtual int TurnTimeoutOrChair(int chair, int seconds) const;
    virtual int WithinSecondsSinceStart(int seconds) const;
    virtual int GetElapsedSinceStart(int32_t* seconds, int32_t* minutes);
    virtual void SetChairReady(int chair);
    virtual int ChairHasFlag32or8(int chair) const;
    virtual int ChairHasFlag16(int chair) const;
    virtual int IncChairCounter(int chair);
    virtual int IsBeforeFirstHand() const { return handNumber == 0; }

    // --- option tests ---
    virtual int IsHandAllowedByOptions() const;
    virtual int IsChairFlag4Missing() const;
    virtual int ReachesScoreLimit(ConstWordSpan result) const;
    virtual int IsParamTableIdle() const;
    virtual int IsFullTableRequired() const;
    virtual int IsPartialStartAllowed() const;
    int AnyUserFlags(uint32_t bits) const;
    int AnyOptionFlags(uint32_t bits) const;

    // --- hand end ---
    virtual int SettleWin(int a, int b, int c, int32_t* scores);
    virtual void SetHandEndMode(int flag) { handEndFlags = flag ? 8 : 4; }
    virtual void SetHandEndNoPay() { handEndFlags = 2; }
    virtual int ResultWord0(ConstWordSpan result) const { return GetWord(result, 0); }
    virtual int ResultWord1(ConstWordSpan result) const { return GetWord(result, 1); }

    // --- scores, money and fees ---
    virtual int GetTableParamsWord0() const { return tableParams[0]; }
    virtual int GetBaseScore(int32_t baseScoreParam);
    virtual int GetMoneyRate(int32_t moneyMultiplier);
    virtual int LevelFromScore(int32_t score, int32_t kind) const { return GetLevelOfValue(score, kind); }
    virtual void UpdateLevels(const int32_t* before, const int32_t* change, int32_t* out) const;
    virtual int BaseScoreFromLevels(const int32_t* scores);
    virtual int MoneyRateFromList(const int32_t* money, int32_t amount);
    virtual int FillLevelTitles(WordSpan record, const TitleMap& titles);
    virtual void StoreNextMoneyRate(WordSpan record);
    virtual int64_t SumChairs(const int32_t* values) const;
    virtual void CapLossesByMoney(const int32_t* money, int32_t* change);
    virtual int ComputeFee(int32_t* change, int32_t* fees);
    virtual int ComputeFeeByRate(const int32_t* values, int32_t* after, int32_t* fees);
    // One chair's fee of ComputeFee: taken from *change (money is the chair's
    // money before the hand, read by the fixed fee); *fee receives it.
    virtual int ApplyFee(int32_t money, int32_t* change, int32_t* fee);
    // One chair's fee of ComputeFeeByRate on a value; *after = value - fee.
    // The rate of the poorest is that of the smallest positive money the
    // chairs came to the hand with.
    virtual int SplitFee(int32_t value, int32_t* after, int32_t* fee);
    virtual int NoExtraScores(int a, int32_t* x, int32_t* y, int32_t* z) const;
    virtual int FeeCapFactor() const { return 5; }
    virtual int CheckZeroSum(int32_t* values, int32_t* fees, int64_t total);
    virtual void UpdatePlayersAfterHand(ConstWordSpan result);
    virtual void ClearResultTotals(WordSpan record);
    virtual int ScaleScores(WordSpan record, int32_t* scoreChanges, int32_t* moneyChanges);
    virtual void MaybeApplyLossRelief(WordSpan record, int32_t* scoreChanges, int32_t* moneyChanges);
    virtual void FillChairScores(WordSpan record);
    virtual int LossForValue(int value) const { return -value; }
    virtual int LossForChair(int chair, int32_t units, int32_t* fee) const;
    virtual int SplitScore(int a, int b, int value) const;
    virtual int CapAtZero(int32_t value, int32_t* total) const;
    virtual int ZeroIfNonPositive(int32_t* a, int32_t* b) const;
    virtual int ReliefSwitch() const { return 0; }
    virtual void ApplyLossRelief(WordSpan record, int32_t* scoreChanges);
    virtual int ReliefForLoss(int32_t score);
    virtual void ReliefTable(int32_t* chance, int32_t* tiers, int32_t* reductions, int n) const;
    virtual int CollectReliefs(int32_t* ids, int32_t* amounts) const;
    virtual int FinishHandRecord(WordSpan record, int isVoid, const TitleMap& titles);
    // Keeps a hand result until the final rows of the chairs arrive.
    void BufferHandResult(ConstWordSpan result, int chair, int flag);
    // 0 without a buffered result; 1 (nothing applied) when the rows are not one
    // per chair; otherwise the rows' final numbers go into the buffered result
    // and to the players, and 1.
    virtual int ApplyBufferedResult(ConstWordSpan rows, const TitleMap& titles);
    ConstWordSpan BufferedResult() const { return resultBuffer; }

    // --- settings, seats, countdown, owner, presence ---
    virtual int ReadKickTime() const;
    virtual std::string GetSeatName(int seat) const;
    virtual int FillSeatList(WordSpan out, const TitleMap& titles) const;
    virtual void MarkEmptyChairs(WordSpan record) const;
    virtual void CopyPlayersToChairInfo(int includeAway);
    virtual void CopyPlayerToChairInfo(int includeAway, int chair);
    virtual int IsCountdownEnabled() const { return 0; }
    virtual int IsCountdownRunning() const;
    virtual int StartCountdown(int on, int seconds);
    virtual int GetCountdownSeconds() const { return countdownSeconds; }
    virtual int CountdownRemaining(uint32_t now) const;
    virtual void ClearCountdown();
    virtual void MarkUnreadyPlayersAway();
    virtual int CountPlayersWithUserId() const;
    virtual int IsWithinReconnectWindow(int chair, int seconds) const;
    virtual int AllOthersMarked(int chair) const;
    virtual int GetLockedValue() const;
    void SetLockedValue(int32_t value);
    virtual int CountPresentPlayers() const;
    virtual int IsChairPresent(int chair) const;
    int32_t GetOwner() const { return ownerUserId; }

    // --- result rows and generated players ---
    // One chair's 29-word result row from a hand result record.
    virtual void FillPlayerResult(WordSpan row, ConstWordSpan result, int chair, int32_t d, int noChange);
    // Rows of every seated chair (or of the present players only), packed; the count.
    virtual int BuildChairRows(ConstWordSpan result, int32_t d, WordSpan rows, int presentOnly);
    virtual int FillTableResult(ConstWordSpan result, int32_t d, WordSpan header, WordSpan rows);
    virtual int FillSeatsResult(ConstWordSpan result, int32_t d, WordSpan header, WordSpan rows);
    virtual int FillEnterRecord(int32_t userId, ConstWordSpan result, int chair, int32_t d, WordSpan header,
                                WordSpan row);
    virtual int MakeRandomPlayer(int chair, WordSpan record);
    virtual void GeneratePlayerRecords(int chair, WordSpan list);
    virtual void StorePairValues(int chair, ConstWordSpan list);
    virtual void GetPlayerRecordFor(int chair, WordSpan record);
    virtual void StoreNames(ConstWordSpan list);
    std::string GetStoredName(int seat) const;

    // The three option words a chair's user brings (account flags and options).
    void SetChairWords(int chair, int32_t wordA, int32_t userFlags, int32_t optionFlags);
    // Marks the start of a chair's reconnect window.
    void StampReconnect(int chair);
    void SetReservedWord(int index, int32_t value);

    int32_t GetChairCount() const { return chairCount; }
    int32_t GetHandNumber() const { return handNumber; }
    int32_t GetBanker() const { return banker; }
    uint32_t GetTileSetFlags() const { return tileSetFlags; }
    const char* GetHandId() const { return handId; }

protected:
    TableClock& Clock() const;
    RandomSource& Random() const;
    void PickNewOwner(int32_t leavingUserId);
    void ClearPerChairCounters();
    void FreeBufferedResult();
    int ChairSeated(int chair) const { return IsValidChair(chair) && chairPlayer[chair] != nullptr; }
    // Seated, not away and present.
    int ChairPlays(int chair) const;
    // The fee rules of modes 7, 8 and 9 for one value, given the poorest's money.
    int32_t FeeByRate(int32_t value, int32_t poorest) const;
    void MakeHandId();
    void FillRowHeader(WordSpan header, int rows, int32_t d, int32_t flags) const;
    // Entries of a seat list: count (word 2, at most the room the list has), presence, entry words.
    int ListEntryCount(ConstWordSpan list) const;

    TableEnvironment environment{};

    int32_t tableNumber = 0;
    std::array<int32_t, TABLE_PARAM_WORDS> tableParams{};
    int32_t roomId = 0;
    int32_t levelTableKind = 0;
    int32_t chairCount = 0;
    uint32_t tileSetFlags = 0;
    int32_t gameOptionWord = 0;
    std::map<int32_t, std::unique_ptr<TablePlayer>> users;
    std::array<std::map<int32_t, TablePlayer*>, MAX_CHAIRS> chairLookers;
    std::array<TablePlayer*, MAX_CHAIRS> chairPlayer{};
    std::array<int32_t, MAX_CHAIRS> chairWordA{};
    std::array<int32_t, MAX_CHAIRS> chairUserFlags{};
    std::array<int32_t, MAX_CHAIRS> chairOptionFlags{};
    int32_t allChairsFlag2 = 0;
    int32_t allChairsFlag4 = 0;
    int32_t allChairsFlag4000 = 0;
    std::array<int32_t, 4> reservedWords{};
    RoundStartParams startParams{};
    std::array<int32_t, MAX_CHAIRS> chairBonus{};
    int32_t roundValue = 0;
    int32_t handNumber = 0;
    int32_t banker = 0;
    std::array<int32_t, MAX_CHAIRS> chairSide{};
    int32_t lastResultWord = 0;
    std::array<uint32_t, MAX_CHAIRS> chairReconnectTick{};
    char handId[32] = {};
    uint32_t state = 0;
    uint32_t stateTick = 0;
    int32_t actingChair = -1;
    uint32_t turnTick = 0;
    uint32_t turnStartTick = 0;
    uint32_t handStartTick = 0;
    std::array<int32_t, MAX_CHAIRS> chairCounterA{};
    std::array<int32_t, MAX_CHAIRS> chairThinkTime{};
    std::array<int32_t, MAX_CHAIRS> chairCounterB{};
    std::array<uint32_t, MAX_CHAIRS> chairTurnTick{};
    std::array<int32_t, MAX_CHAIRS> chairCounterC{};
    std::array<int32_t, MAX_CHAIRS> chairCounterD{};
    std::array<int32_t, MAX_CHAIRS> chairFlags{};
    std::array<std::array<int32_t, CHAIR_INFO_WORDS>, MAX_CHAIRS> chairInfo{};
    std::array<int32_t, MAX_CHAIRS> gameAreaA{};
    std::array<std::array<int32_t, MAX_CHAIRS>, MAX_CHAIRS> gameAreaB{};
    int32_t baseScore = 0;
    int32_t moneyRate = 0;
    int32_t handEndFlags = 0;
    int32_t turnLimitMs = 0;
    uint32_t createTick = 0;
    uint32_t countdownStart = 0;
    int32_t countdownSeconds = 0;
    std::array<int32_t, 5> resultWords{};
    std::array<int32_t, MAX_CHAIRS> missedHands{};
    std::vector<int32_t> resultBuffer;
    int32_t resultState = 0;
    int32_t resultChair = -1;
    int32_t resultFlag = 0;
    int64_t startTime = 0;
    mutable std::recursive_mutex dataLock;
    int32_t lockedValue = 0;
    int32_t ownerUserId = 0;
    uint8_t ownerFlag = 0;
    uint8_t tableNumberByte = 0;
    uint8_t tableNumberByte2 = 0;
    // Per chair pair [shown to][seat]: the generated words 5, 6 and 8 (empty until first stored).
    std::vector<std::array<int32_t, 8>> pairTable;
    std::vector<std::string> nameTable;
};

}  // namespace rules
