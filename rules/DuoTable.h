#pragma once
// The table rules model of the two-player game: the mahjong family table for
// two chairs and the 72-tile set, with its own win check and fan counting,
// deal tasks, claim priorities, ready-hand declarations, the minimum fan total
// of a win, tile-exchange discounts, the server settings file and its records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/DuoDealTask.h"
#include "rules/DuoFanCounter.h"
#include "rules/DuoSettingsFile.h"
#include "rules/DuoWinEvaluator.h"
#include "rules/FanTables.h"
#include "rules/IniFileStore.h"
#include "rules/MahjongTable.h"

namespace rules {

constexpr int DUO_CHAIRS = 2;
constexpr int DUO_READY_BLOCK_WORDS = 33;
constexpr int DUO_HAND_PLACES = 32;

// Record sizes (bytes) of the two-player level.
constexpr int DUO_START_INFO_BYTES = 1096;
constexpr int DUO_TABLE_INFO_BYTES = 6304;
constexpr int DUO_ROUND_START_BYTES = 264;
constexpr int DUO_RESULT_BLOCK_BYTES = 1404;
constexpr int DUO_CHAIR_RECORD_BYTES = 88;
constexpr int DUO_SNAPSHOT_ID = 229700;

// The constructor parameters of the two static tables of the client.
struct DuoTableParams {
    int32_t tableNumber = -1;
    int32_t roomId = -1;
    int32_t levelTableKind = 1;
    int32_t chairCount = DUO_CHAIRS;
    uint32_t tileSetFlags = DUO_TILESET_FLAGS;
    int32_t gameOptionWord = 0;
    MahjongRuleValues values;
};

class CDuoTable : public CMahjongTable {
public:
    // Installs the two-player tile callbacks for the whole process.
    explicit CDuoTable(const DuoTableParams& params = {});
    ~CDuoTable() override;

    // Colour and face callbacks of the two-player tile set.
    static int TileColour(TileId tile, uint32_t flags);
    static int TileFace(TileId tile, uint32_t flags);
    static TileCallbacks DuoTileCallbacks();

    // The server settings file ("QoMiSvr.ini" beside the program by default);
    // a store set here is borrowed and must outlive the table.
    void SetDuoSettings(const IniStore* store) { settings_ = DuoSettingsFile(store ? store : &ownSettings_); }
    const DuoSettingsFile& Settings() const { return settings_; }
    std::string GetSettingsPath() const { return ownSettings_.Path(); }
    int ReadDiBaoActiveId() const { return settings_.ReadDiBaoActiveId(); }
    int ReadSoapWelfareActive() const { return settings_.ReadSoapWelfareActive(); }
    int ReadPaimingActive() const { return settings_.ReadPaimingActive(); }
    int ReadSignInLevel() const { return settings_.ReadSignInLevel(); }

    // --- reset and the deal ---
    void Reset(int full) override;
    void BeginHand() override;
    int PrepareNextHand(ConstWordSpan result) override;
    int NextBanker(ConstWordSpan result) override;
    int BankerWon(int a, int b, int chair) override;
    void EnterPlay() override;
    int GetWallBreakPosition() override;
    void BuildWall() override;
    int IsWallComplete() const override;
    // The 72 tiles in random order (every tile taken once), drawn from the
    // table's random source, which is seeded once rather than from the clock
    // and the player's seed words at every deal.
    void ShuffleWall(std::vector<int32_t>& out);
    int MakeAutoDiscard(WordSpan request) override;
    int ApplyFlower(ConstWordSpan request) override;
    virtual TileId SetFlowerAsideWithReplacement(int chair, TileId flower);
    int DrawTile(int chair) override;
    int GetBaseStake();

    // --- settlement ---
    int SettleWin(int a, int b, int c, int32_t* scores) override;
    int ScaleScores(WordSpan record, int32_t* scoreChanges, int32_t* moneyChanges) override;
    int ComputeFeeByRate(const int32_t* values, int32_t* after, int32_t* fees) override;
    int KongScores(int a, int b, int c, int32_t* scores) override;
    virtual int GetBankerStreakMultiplier() const { return 0; }

    // --- claims and win permission ---
    virtual int GetClaimPriority(int chair, int discardingChair, int claimBits) const;
    int GetClaimMask(int chair, TileId tile, WinDetail& detail, int kinds) override;
    int Discard(int chair, const TileId* list) override;
    int ValidatePungRequest(ConstWordSpan request) override;
    int ValidateChowRequest(ConstWordSpan request) override;
    int ValidateKongRequest(ConstWordSpan request) override;
    int ValidateAddedKongRequest(ConstWordSpan request) override;
    int MustWaitForWinClaims(ConstWordSpan request) override;
    int MustWaitForKongRobbing(ConstWordSpan request) override;
    virtual int RegisterWinClaim(ConstWordSpan request);
    int MustWaitForKongRobbingSinceKong(ConstWordSpan request) override;
    int CollectWinClaims(ConstWordSpan request, int32_t* out) override;
    int IsClaimWindowClosed(int chair) override;
    int ClaimTimedOut(int chair, int32_t* elapsed) override;
    int DiscardTimedOut(int chair) override;
    int HasSoleClaim(int a, int b) override;
    int IsWinAllowed(ConstWordSpan request) override;
    int PassClaim(ConstWordSpan request) override;
    int ApplyPung(ConstWordSpan request) override;
    int ApplyChow(ConstWordSpan request) override;
    int ApplyExposedKong(ConstWordSpan request) override;
    int ApplyConcealedKong(ConstWordSpan request) override;
    int ApplyAddedKong(ConstWordSpan request) override;

    // --- wins and fans ---
    int TestWinForm(int chair, TileId tile, WinDetail& detail, uint32_t context) override;
    int TestAnyWin(int chair, TileId tile, WinDetail& detail, uint32_t context) override;
    int EvaluateWin(int chair, TileId tile, WinDetail& detail, uint32_t context) override;
    int CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context) override;
    virtual int CountHandFans(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual int CountFansForWinningTile(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual int CheckRegularWin(const ShapeHistogram& histogram, TileId tile, TileId jokerA, TileId jokerB,
                                uint32_t flags, WinDetail& out, uint32_t context, int chair);
    virtual int BuildTingTable(int chair, int32_t* entryCount, TingEntry (&entries)[TING_MAX_ENTRIES]);
    virtual int ComputeFanTotal(int chair, const WinDetail& detail, int tierCount);
    virtual int SumNegativeTiers(const WinDetail& detail, int n) const { return rules::SumNegativeTiers(detail, n); }
    virtual void BuildFullHistogram(int chair, ShapeHistogram& out, int meldMask) const;
    virtual void CollectMeldUnits(int chair, WinDetail& detail, int meldMask) const;
    virtual int UnitsEqual(const WinUnit& a, const WinUnit& b) const { return rules::UnitsEqual(a, b); }
    virtual void SortTiles(int32_t* list, int n) const { rules::SortTiles(list, n); }
    int IsDealTaskComplete(int chair) const;
    // Everything the fan patterns read about a chair, gathered from the table.
    DuoFanView BuildFanView(int chair) const;

    // --- settings ---
    virtual int SetMinimumFans(int n);
    virtual int SetExchangeDiscountActive(int n);
    virtual int ReadHuanPaiDiscount0() { return ReadDiscountBand(0, 0); }
    virtual int ReadHuanPaiDiscount1() { return ReadDiscountBand(0, 1); }
    virtual int ReadHuanPaiDiscount2() { return ReadDiscountBand(0, 2); }
    virtual int ReadHuanPaiStart0() { return ReadDiscountBand(1, 0); }
    virtual int ReadHuanPaiStart1() { return ReadDiscountBand(1, 1); }
    virtual int ReadHuanPaiStart2() { return ReadDiscountBand(1, 2); }
    virtual int ReadHuanPaiEnd0() { return ReadDiscountBand(2, 0); }
    virtual int ReadHuanPaiEnd1() { return ReadDiscountBand(2, 1); }
    virtual int ReadHuanPaiEnd2() { return ReadDiscountBand(2, 2); }
    virtual int IsGameMessageId(int32_t id) const;

    // --- records ---
    int StartRecordSize() const override { return DUO_START_INFO_BYTES; }
    int FillStartInfo(WordSpan record) override;
    int TableInfoSize() const override { return DUO_TABLE_INFO_BYTES; }
    int FillTableInfo(WordSpan record, int chair, int hideOwn) override;
    int ShortTableRecordSize() const override { return DUO_ROUND_START_BYTES; }
    int FillShortTableRecord(WordSpan record) override;
    int ResultRecordSize() const override { return DUO_RESULT_BLOCK_BYTES + DUO_CHAIR_RECORD_BYTES * chairCount; }
    // The round result, built for one chair (the addressee, whose deal task
    // the record reports); the framework's call builds it for the first
    // winner, or chair 0 when nobody won. The record is cleared first.
    int FillResultRecord(WordSpan record) override;
    int FillResultRecordFor(WordSpan record, int addressee);
    virtual int FillChairRecord(int chair, WordSpan out, const WinDetail& detail) const;
    virtual int AppendHandSnapshot();
    virtual int HandSnapshotSize() const { return chairCount * DUO_HAND_PLACES * 4; }
    const DealLogBuffer& DealLog() const { return dealLog_; }

    // --- state the table flow sets (ready hands, doubling, tasks, charges) ---
    void DeclareReadyHand(int chair, int onFirstTurn);
    void SetDoublingCount(int chair, int32_t count);
    void SetBaseMultiplierFlag(int chair, int32_t flag);
    void SetDealTask(int32_t kind, int32_t multiplier);
    void SetWinForbidden(int chair, int32_t flag);
    void SetCharge(int pair, int chair, int32_t amount);
    void SetReadyBlock(int chair, const int32_t* words);

    // Read access for the flow and tests.
    int32_t GetMinimumFans() const { return minimumFans_; }
    const DuoDealTask& GetDealTask() const { return dealTask_; }
    int32_t GetBankerChangeCounter() const { return bankerChanges_; }
    int32_t GetBankerKept() const { return bankerKept_; }
    int32_t GetPreviousBanker() const { return previousBanker_; }
    int32_t IsReadyHandDeclared(int chair) const { return ChairValue(readyHand_, chair); }
    int32_t IsWinForbidden(int chair) const { return ChairValue(winForbidden_, chair); }
    int32_t HasAnswered(int chair) const { return ChairValue(answered_, chair); }
    int32_t RegisteredPriority(int chair) const { return ChairValue(claimPriority_, chair); }
    const FanRow& FanRowOf(int chair) const { return fanTable_[ValidChairOrZero(chair)]; }
    const ExchangeDiscounts& Discounts() const { return discounts_; }
    int32_t GetDiscardSeconds() const { return discardSeconds; }
    int32_t GetClaimSeconds() const { return claimSeconds; }
    using CGameTable::GetMoneyRate;
    int32_t GetMoneyRate() const { return moneyRate; }

private:
    using ChairWords = std::array<int32_t, DUO_CHAIRS>;
    static int32_t ChairValue(const ChairWords& words, int chair) {
        return chair >= 0 && chair < DUO_CHAIRS ? words[chair] : 0;
    }
    bool IsDuoChair(int chair) const { return chair >= 0 && chair < DUO_CHAIRS && chair < chairCount; }
    void ClearDuoMembers(int full);
    int ReadDiscountBand(int which, int band);
    FanTotalRules TotalRulesFor(int chair) const;
    DuoWinRules WinRulesFor(int chair) const;
    int OutrankedByWaitingClaim(ConstWordSpan request, int claimBits);
    int RegisterAndWait(int chair, int priority, uint32_t since);
    int WaitForHigherClaim(ConstWordSpan request, int claimBits);
    void CollectChairHand(int chair, WordSpan record, int at) const;
    int32_t ActionCount() const;
    void ClearWinForbiddenOfRequester(ConstWordSpan request);
    void WriteActivityWords(WordSpan record, int at);
    void WriteDiscountWords(WordSpan record, int at);


    IniFileStore ownSettings_;
    DuoSettingsFile settings_;
    int32_t previousBanker_ = 0;
    int32_t analysisStopScore_ = ANALYSIS_STOP_SCORE;
    // The claim window: who has answered and which claims wait for a better one.
    ChairWords answered_{};
    ChairWords claimPriority_{};
    FanTable fanTable_{};
    int32_t actionsAtDeclaration_ = 0;
    ChairWords readyHand_{};
    ChairWords firstTurnReady_{};
    int32_t bankerChanges_ = 0;
    int32_t bankerKept_ = 0;
    std::array<ChairWords, 4> charges_{};
    int32_t minimumFans_ = 1;
    ExchangeDiscounts discounts_;
    std::array<std::array<int32_t, DUO_READY_BLOCK_WORDS>, DUO_CHAIRS> readyBlocks_{};
    DealLogBuffer dealLog_{64};
    ChairWords baseMultiplierFlags_{};
    DuoDealTask dealTask_;
    ChairWords doublingCount_{};
    ChairWords winForbidden_{};
};

}  // namespace rules
