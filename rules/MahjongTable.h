/*
 * Splits the game into small virtual steps so that a game level can replace one rule and keep the
 * rest, while the protected fields hold the state those steps share. A hand runs from Reset
 * through BeginHand, SetDrawPositionAfterDeal and EnterPlay to draws, discards and claims, then to
 * the win summary and the next banker. The wall vector holds each tile's state and owner, hand
 * holds the players' tiles as counts per shape, and both must change together. Claims, a robbable
 * kong and a replacement run are short-lived, and DrawTile ends them.
 */
#pragma once
// The mahjong-family table model: wall, hands, melds, discards, claims and
// wins of one table, over the framework table. Requests arrive as the game's
// request records (words 0-3 the request head, 3 = the chair) and are answered
// with codes, records and state changes.

#include <array>
#include <cstdint>
#include <vector>

#include "rules/GameTable.h"
#include "rules/MahjongRecords.h"
#include "rules/WinCheck.h"

namespace rules {

// Sizes the claim, meld, discard and win arrays, and the constructor cuts a larger chair count
// down to it. The arrays hand, handHistory and handTotals use MAX_CHAIRS instead.
constexpr int MAHJONG_CHAIRS = 4;
constexpr int DISCARD_LIST_TILES = 64;
constexpr int MAX_BIDS = 32;
constexpr int HAND_HISTORY = 30;

// Table state bits of the family level.
constexpr uint32_t STATE_PLAYING = 0x1;
constexpr uint32_t STATE_BIDDING = 0x10;
// This bit and the next two belong to a single hand: Reset drops them on every call, full or not.
constexpr uint32_t STATE_AFTER_CHOW = 0x20;
constexpr uint32_t STATE_AFTER_PUNG = 0x40;
constexpr uint32_t STATE_OWES_REPLACEMENT = 0x80;
// Set together with STATE_PLAYING by EnterPlay, so play opens with a discard and not a draw;
// DealHands has already given the starter one tile more than the others.
constexpr uint32_t STATE_DISCARD_PHASE = 0x100;
constexpr uint32_t STATE_BLOCKED = 0x200;
constexpr uint32_t STATE_CLAIM_PHASE = 0x400;
constexpr uint32_t STATE_REFUSE_REQUESTS = 0x1000000;
constexpr uint32_t STATE_KONGED_DISCARD_ROBBABLE = 0x2000000;
constexpr uint32_t STATE_ADDED_KONG_ROBBABLE = 0x4000000;
constexpr uint32_t STATE_ROBBING_EXTRA = 0x8000000;

// Hand-end flags set by the win summary.
constexpr int32_t HANDEND_ON_DISCARD = 0x1000000;
// These flags sit in the high bits, clear of low bits such as the 0x2 that NextBanker tests in the
// same word.
constexpr int32_t HANDEND_SELF_DRAWN = 0x2000000;
constexpr int32_t HANDEND_ROBBED_KONG = 0x4000000;
constexpr int32_t HANDEND_SEVERAL_WINNERS = 0x10000000;

constexpr int32_t WIN_REFUSED_SCORE = -1000;
constexpr int32_t RSP_WIN_REFUSED = 229100;
constexpr int32_t RSP_NO_WIN = 10100;

// Record sizes of the family level.
constexpr int START_RECORD_WORDS = 49;
// The sizes count 32-bit words; the size methods multiply by 4, so this record is 9436 bytes.
constexpr int TABLE_RECORD_WORDS = 2359;
constexpr int START_INFO_WORDS = 274;
constexpr int MAHJONG_RESULT_WORDS = 172;
constexpr int MELD_BLOCK_WORDS = 1156;

// Constructor parameters 8 to 25; the defaults are the two-player values.
struct MahjongRuleValues {
    // Goes to the base constructor as its last argument, in spite of the name.
    int32_t unused7 = 3;
    int32_t wallSize = 72;
    int32_t copiesPerTile = 4;
    int32_t snapshotValueA = 32;
    int32_t snapshotValueB = 0;
    int32_t shapeSlotCountA = 49;
    int32_t shapeMultiplier = 10;
    int32_t shapeSlotCountB = 49;
    int32_t unused15 = 0;
    int32_t discardSeconds = 15;
    // The limit stands before the count here but after it in CMahjongTable; keep that in mind when
    // filling this struct by position.
    int32_t startRecordLimit = 0x7FFFFFFF;
    int32_t startRecordCount = 2;
    // For rising bids: a bid of at least this much ends the bidding on the spot.
    int32_t bidWinAtOnce = 400;
    // The same bar for falling bids: a bid at or below it ends the bidding.
    int32_t bidFloor = 0;
    // The starting value that a bid has to equal or beat in the final scan: with 100, a rising bid
    // of 90 is passed over.
    int32_t defaultBid = 100;
    int32_t claimSeconds = 4;
    int32_t snapshotValueC = 100;
    int32_t winRuleWord = static_cast<int32_t>(DUO_WIN_RULES);
    int32_t winRuleWord2 = 0;
};

// Request words.
constexpr int REQ_CHAIR = 3;
constexpr int REQ_SOURCE = 4;
constexpr int REQ_TILE = 5;
// Word 6 has two meanings: the first own tile of a meld request, or the win context
// (REQ_WIN_CONTEXT) of a win request. Three own tiles, as in KongTiles, take words 6 to 8 and end
// just before REQ_KIND.
constexpr int REQ_OWN_TILES = 6;
constexpr int REQ_KIND = 9;
constexpr int REQ_WIN_CONTEXT = 6;
constexpr int REQ_ROB_KIND = 7;
constexpr int REQ_DISCARD_LIST = 26;

// A game level derives from this class and replaces what its game does
// differently: scoring (CountFans, and the payment through ScoreHook and
// KongScores), the wall (BuildWall, IsWallComplete, GetWallBreakPosition,
// DrawTile, DrawFromTail), the claim rules (GetClaimMask, the Validate* checks,
// the MustWait* windows, HasSoleClaim, IsWinAllowed), the changing operations
// (Discard, Apply*), the win tests (TestWinForm, TestAnyWin, EvaluateWin) and
// the records (Fill*Record, FillTableInfo, FillStartInfo). Tile colour and face
// come from the installed callbacks unless GetTileColour and GetTileFace are
// replaced.
class CMahjongTable : public CGameTable {
public:
    // Installs the six tile callbacks for the whole process.
    CMahjongTable(int32_t tableNumber, int32_t roomId, int32_t levelTableKind, int32_t chairCount,
                  uint32_t tileSetFlags, int32_t gameOptionWord, const MahjongRuleValues& values,
                  const TileCallbacks& callbacks);
    ~CMahjongTable() override;

    // The constructor's own call does not reach an override, because the derived part does not
    // exist yet. A game level with extra state has to initialise that state in its own
    // constructor.
    void Reset(int full) override;
    void ResetMatch() override;
    // Needs dice that are already set and leaves frontPosition untouched; SetDrawPositionAfterDeal
    // must follow before the first draw.
    void BeginHand() override;
    int SetDrawPositionAfterDeal() override;
    void RollDice() override;
    int StartRound(int32_t* errorChair, const RoundStartParams& params) override;
    int PrepareNextHand(ConstWordSpan result) override;
    // Sizes are in bytes. The names cross over: this one goes with FillStartInfo and
    // START_INFO_WORDS, 1096 bytes, whereas ShortTableRecordSize uses START_RECORD_WORDS, 196
    // bytes.
    int StartRecordSize() const override { return START_INFO_WORDS * 4; }
    int FillStartInfo(WordSpan record) override;
    int TableInfoSize() const override { return TABLE_RECORD_WORDS * 4; }
    int FillTableInfo(WordSpan record, int chair, int hideOwn) override;
    int ShortTableRecordSize() const override { return START_RECORD_WORDS * 4; }
    int FillShortTableRecord(WordSpan record) override;
    int ResultRecordSize() const override { return MAHJONG_RESULT_WORDS * 4; }
    int FillResultRecord(WordSpan record) override;
    int AccumulateRoundScore(ConstWordSpan result) override;
    // The first hand draws the banker at random, so a banker set earlier is replaced; later hands
    // keep the stored one.
    int ChooseBanker() override;
    int NextBankerFromResult(ConstWordSpan result) override;
    void EnterPlay() override;
    int SettleWin(int a, int b, int c, int32_t* scores) override;
    int BankerWon(int a, int b, int chair) override;
    void UpdatePlayersAfterHand(ConstWordSpan result) override;
    int ScaleScores(WordSpan record, int32_t* scoreChanges, int32_t* moneyChanges) override;
    int LossForValue(int) const override { return -8; }

    // --- records ---
    virtual int BuildStartRecord(WordSpan record);
    virtual void CopyMeldsToRecord(WordSpan record, int at = 0) const;
    virtual int MakeAutoDiscard(WordSpan request);
    virtual int AssignBankerSides();

    // --- wall, dice, dealing, banker ---
    virtual int GetWallBreakPosition();
    virtual int GetWallEndPosition();
    virtual TileId GetJokerIndicatorJoker();
    virtual int GetDealStartChair() { return banker; }
    virtual int GetFirstTurnChair() { return banker; }
    virtual int GetRandomChair() { return Random().Below(chairCount); }
    virtual int GetBankerFor(int, int) { return banker; }
    virtual int IsUnblocked() const { return !(state & STATE_BLOCKED); }
    virtual int NextChairWithTiles(int chair) const;
    // Called by BeginHand when the wall is empty. An override has to fill wall itself, in order of
    // position.
    virtual void BuildWall();
    virtual void FillWall(const std::vector<int32_t>& list);
    // Reads or writes depending on the Made setting: reading overwrites the list, and writing
    // stores it. The list may come back longer, padded with -1 up to wallSize. A result of 0 means
    // that no test store is installed.
    virtual int LoadTestWall(std::vector<int32_t>& list);
    virtual int LoadTestCard(const char* key, int32_t value);
    // DealHands and SetDrawPositionAfterDeal accept just 13 and 16. An override with another size
    // gets no deal and no draw position, so it must replace those two as well.
    virtual int GetHandSize() const { return (tileSetFlags & TILESET_HAND16) ? 16 : 13; }
    virtual void DealHands();
    virtual int IsWallComplete() const;

    // --- tile states, melds, discards, flowers ---
    virtual int FindWallIndex(TileId tile) const;
    virtual TileId GetWallTile(int index) const;
    virtual int CountHandTiles(int chair) const;
    virtual int IsTileInHand(int chair, TileId tile) const;
    virtual int AreTilesInHand(int chair, const TileId* list) const { return AreTilesInHandN(chair, list, 64); }
    virtual int AreTilesInHandN(int chair, const TileId* list, int n) const;
    virtual int CollectHandTiles(int chair, TileId* out, int max) const;
    virtual TileId AnyHandTile(int chair) const;
    virtual int GetTileOwner(TileId tile) const;
    virtual int GetTileState(TileId tile) const;
    virtual int SetTileState(TileId tile, int32_t newState);
    virtual int SetTileOwner(TileId tile, int chair);
    virtual int MoveTileToChair(TileId tile, int chair);
    virtual int Discard(int chair, const TileId* list);
    virtual int RemoveTileFromHand(int chair, TileId tile);
    virtual int AddTileToHand(int chair, TileId tile);
    virtual int RemoveFromHistogram(int chair, int index);
    virtual int AddToHistogram(int chair, int index);
    virtual int IsJokerTileAt(TileId tile) const { return IsJokerTile(tile, joker1, joker2, tileSetFlags); }
    virtual int AddTilesToHistogram(const TileId* list, int n, ShapeHistogram& histogram) const;
    virtual int CollectTilesOfShapes(const int32_t* shapeFlags, const TileId* tiles, int n, TileId* out) const;
    virtual int PickTilesForShapeCounts(const int32_t* counts, TileId* out, int chair) const;
    virtual TileId TakeTileOfShape(std::vector<WallRecord>& wallCopy, int chair, TileShape shape) const;
    virtual TileId FindTileIdOfShape(TileShape shape) const;
    virtual TileShape ShapeOfTile(TileId tile) const;
    virtual int CountNonZeroA(const int32_t* values) const;
    virtual int CountNonZeroB(const int32_t* values) const;
    virtual int64_t SumA(const int32_t* values) const;
    virtual int64_t SumB(const int32_t* values) const;
    virtual int FirstNonZeroA(const int32_t* values) const;
    virtual int FirstNonZeroB(const int32_t* values) const;
    virtual int GetTileColour(TileId tile) const;
    virtual int GetTileFace(TileId tile) const;

    // --- phases and turn ---
    virtual void EnterClaimPhase();
    virtual void PassTurnToNextChair();
    virtual void EnterDiscardPhase();
    virtual void RestartTurn();
    // Wipes the low bits too, including the 0x2 that NextBanker looks at, so clear the flags after
    // the next banker is chosen.
    virtual void ClearHandEndFlags() { handEndFlags = 0; }
    virtual int ApplyBankerBid(ConstWordSpan bid, int32_t* done);
    virtual int FinishBankerBidding();
    virtual int NextBanker(ConstWordSpan result);
    virtual void UpdateBankerStreak(ConstWordSpan result);
    virtual TileId NextTileInCycle(TileId tile) const;
    virtual int CountJokersInHand(int chair) const;
    virtual int IsFlowerTileAt(TileId tile) const { return IsFlowerTile(tile, joker1, joker2, tileSetFlags); }
    virtual int CopyHistogramIfOpen(int chair, const ShapeHistogram& source, ShapeHistogram& target) const;
    virtual void AfterPung();
    virtual int TakeTurnAfterPung(int chair);
    virtual void AfterChow();
    virtual int TakeTurnAfterChow(int chair);
    virtual void AfterKongOrFlower(int chair);
    virtual void ContinueAfterKongOrFlower(int chair);
    virtual int ClaimTimedOut(int chair, int32_t* elapsed);
    virtual int DiscardTimedOut(int chair);
    virtual int IsClaimWindowClosed(int chair);
    // Returns a wall index, or -1 on failure, whereas DrawFromTail returns a tile id. An answer
    // equal to the joker indicator's index means that no tile was given.
    virtual int DrawTile(int chair);
    virtual int BurnFrontTile();
    virtual int HasSoleClaim(int a, int b);
    virtual int IsOpen() const { return !(state & STATE_REFUSE_REQUESTS); }
    virtual int IsAcceptingRequests() const { return !(state & STATE_REFUSE_REQUESTS); }
    virtual int ValidateKongUpgradeTiles(ConstWordSpan request);
    virtual int ValidatePungRequest(ConstWordSpan request);
    virtual int ValidateChowRequest(ConstWordSpan request);
    virtual int ValidateKongRequest(ConstWordSpan request);
    virtual int ValidateConcealedKongRequest(ConstWordSpan request);
    virtual int ValidateAddedKongRequest(ConstWordSpan request);
    virtual int ValidateFlowerRequest(ConstWordSpan request);
    virtual int MustWaitForWinClaims(ConstWordSpan request);
    virtual int MustWaitForHigherClaims(ConstWordSpan request);
    virtual int MustWaitForKongRobbing(ConstWordSpan request);
    virtual int MustWaitForKongRobbingSinceKong(ConstWordSpan request);

    // --- win checks ---
    virtual int IsWinAllowed(ConstWordSpan request);
    virtual int CanWinOnKongedDiscard(int chair, int source, TileId tile);
    virtual int CanRobAddedKong(int chair, int source, TileId tile);
    virtual int CanWinOnDiscard(int chair, int source, TileId tile);
    virtual int CanWinSelfDrawn(int chair, int source, TileId tile);
    virtual int PassClaim(ConstWordSpan) { return 0; }
    virtual int ClaimHookA(ConstWordSpan) { return 0; }
    virtual int RecordRobbableKong(ConstWordSpan request);
    virtual int ClaimHookB(ConstWordSpan) { return 0; }

    // --- changing operations ---
    virtual int ApplyPung(ConstWordSpan request);
    virtual int ApplyChow(ConstWordSpan request);
    virtual int ApplyExposedKong(ConstWordSpan request);
    virtual int ApplyConcealedKong(ConstWordSpan request);
    virtual int ApplyAddedKong(ConstWordSpan request);
    virtual int ApplyFlower(ConstWordSpan request);
    virtual TileId DrawFromTail(int chair);
    virtual TileId FindFlowerInHand(int chair) const;
    virtual TileId ReplaceFlower(int chair, TileId flower);
    // This hook and the five after it change nothing by default; they are places for a game level
    // to act.
    virtual int AfterPungHook(ConstWordSpan) { return 0; }
    virtual int AfterChowHook(ConstWordSpan) { return 0; }
    virtual int AfterExposedKongHook(ConstWordSpan) { return 0; }
    virtual int AfterConcealedKongHook(ConstWordSpan) { return 0; }
    virtual int AfterAddedKongHook(ConstWordSpan) { return 0; }
    virtual int AfterFlowerHook(ConstWordSpan) { return 0; }

    // --- wins and hand end ---
    virtual int DeclareWin(ConstWordSpan request);
    virtual int DetectKongedDiscardWins(int chair, int source, TileId tile);
    virtual int DetectAddedKongRobbingWins(int chair, int source, TileId tile);
    virtual int DetectDiscardWins(int chair, int source, TileId tile);
    virtual int DetectSelfDrawnWin(int chair, int source, TileId tile);
    virtual void OnJokerDiscarded(int chair, TileId tile);
    virtual void OnOtherDiscarded(int chair, TileId tile);
    // Counts from both ends against one total: with 72 tiles and 27 dealt, 45 more draws in any
    // mix use up the wall. DrawTile asks this one and DrawFromTail asks IsTailExhausted, so a game
    // level can hold tiles back at one end.
    virtual int IsWallExhausted() const { return frontDraws + tailDraws >= wallSize; }
    virtual int IsTailExhausted() const { return frontDraws + tailDraws >= wallSize; }
    virtual int KongGivesTurnAway(int) const { return 0; }
    virtual int GetClaimMask(int chair, TileId tile, WinDetail& detail, int kinds);
    virtual int CanPungTile(int chair, TileId tile) const;
    virtual int CanKongTile(int chair, TileId tile, int kind) const;
    virtual int CanUpgradePung(int chair, TileId tile) const;
    virtual int CanChowTile(int chair, TileId tile) const;
    virtual int CanDeclareFlowerTile(int chair, TileId tile) const;
    virtual int CanWinWithTile(int chair, TileId tile);
    virtual int TestWinForm(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual int TestAnyWin(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual int EvaluateWin(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual int EvaluateWinFor(int chair, TileId tile, WinDetail& detail, uint32_t context) {
        return EvaluateWin(chair, tile, detail, context);
    }
    virtual int CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context);
    virtual void SummariseWin();
    virtual int GetWinReplyCode(int chair) const;
    // Returns 0 and leaves the scores as they are; KongScores does the same but returns 1.
    virtual int ScoreHook(int, int, int, int32_t*) { return 0; }
    virtual int PayForOthers(WordSpan result, int b, int c, int32_t* scores);
    virtual int KongScores(int, int, int, int32_t*) { return 1; }
    virtual int ClearRobbableKong();
    virtual int ClearClaimMasks();
    virtual int CollectWinClaims(ConstWordSpan request, int32_t* out);
    virtual int HasPungMeldWithTiles(int chair, const TileId* tiles, int n) const;
    virtual int RemovePungMeldWithTiles(int chair, const TileId* tiles, int n);
    virtual int HasAddedKongMeldWithTiles(int chair, const TileId* tiles, int n) const;
    virtual int IsSameShapeAt(TileId a, TileId b) const { return ShapeOfTile(a) == ShapeOfTile(b); }
    virtual int IndexInList(const std::vector<int32_t>& list, int32_t value) const;
    virtual int CountNonZero5(const int32_t* counts) const;
    virtual int ColourClassOfShape(TileShape shape, int substitute) const;
    virtual void CountColoursInSplit(int chair, TileId tile, const WinDetail& detail, uint32_t context,
                                     int substitute, int32_t* counts) const;
    virtual void CountColoursInMelds(int chair, int substitute, int32_t* counts) const;
    virtual int HasAnyMeld(int chair) const;
    virtual int AllMeldTilesTwoFiveEight(int chair) const;
    virtual uint32_t MeldColourPattern(int chair) const;

    // Read access for the game level and tests.
    const std::vector<WallRecord>& Wall() const { return wall; }
    // For an invalid chair this and the list readers below return chair 0's data, not an empty
    // result, so check the chair first where that matters. The references follow later changes,
    // and Reset empties the lists.
    const ShapeHistogram& Hand(int chair) const { return hand[ValidChairOrZero(chair)]; }
    const std::vector<MeldRecord>& Pungs(int chair) const { return pungs[ValidChairOrZero(chair)]; }
    const std::vector<MeldRecord>& Chows(int chair) const { return chows[ValidChairOrZero(chair)]; }
    const std::vector<MeldRecord>& ExposedKongs(int chair) const { return exposedKongs[ValidChairOrZero(chair)]; }
    const std::vector<MeldRecord>& ConcealedKongs(int chair) const { return concealedKongs[ValidChairOrZero(chair)]; }
    const std::vector<MeldRecord>& AddedKongs(int chair) const { return addedKongs[ValidChairOrZero(chair)]; }
    const std::vector<int32_t>& Discards(int chair) const { return discards[ValidChairOrZero(chair)]; }
    const std::vector<int32_t>& Flowers(int chair) const { return flowers[ValidChairOrZero(chair)]; }
    // Unlike the list readers, this one gives 0 for an invalid chair, which looks the same as no
    // claim.
    int32_t ClaimMaskOf(int chair) const { return IsValidChair(chair) ? claimMask[chair] : 0; }
    int32_t ClaimFlagsOf(int chair) const { return IsValidChair(chair) ? claimFlags[chair] : 0; }
    int32_t WinScoreOf(int chair) const { return IsValidChair(chair) ? winScore[chair] : 0; }
    const WinDetail& WinDetailOf(int chair) const { return winDetail[ValidChairOrZero(chair)]; }
    int32_t GetWallStart() const { return wallStart; }
    int32_t GetFrontPosition() const { return frontPosition; }
    int32_t GetFrontDraws() const { return frontDraws; }
    int32_t GetTailDraws() const { return tailDraws; }
    int32_t GetBankerStreak() const { return bankerStreak; }
    int32_t GetBestBid() const { return bestBid; }
    int32_t GetReplacementRun() const { return replacementRun; }
    int32_t GetWinnerCount() const { return winnerCount; }
    int32_t GetFirstWinner() const { return firstWinner; }
    int32_t GetWinLoser() const { return winLoser; }
    int32_t GetWinningTile() const { return winningTile; }
    int32_t GetHandEndFlags() const { return handEndFlags; }
    // Takes the numbers without a range check. Set them after Reset, which zeroes the dice, and
    // before BeginHand, which reads them.
    void SetDice(int32_t die1, int32_t die2) { dice = {die1, die2}; }
    void SetBanker(int chair) { banker = IsValidChair(chair) ? chair : banker; }

protected:
    int ValidChairOrZero(int chair) const { return IsValidChair(chair) ? chair : 0; }
    // Points into the wall vector, so the pointer must not be kept across a Reset or a FillWall,
    // which may end or move the records.
    WallRecord* RecordOf(TileId tile);
    const WallRecord* RecordOf(TileId tile) const;
    // The result may fall outside the histogram, so callers compare it with 0 and SHAPE_SLOTS
    // before counting.
    int ShapeIndexOf(const WallRecord& record) const;
    void GiveTileToChair(WallRecord& record, int chair);
    void RemoveFromDiscards(int source, TileId tile);
    bool JokerLockRunning() const;
    int OwnTilesInHand(ConstWordSpan request, int count) const;
    // A claim request names two chairs, the claimer and the discarder; both
    // must be chairs of the table before any turn arithmetic uses them.
    bool RequestChairsValid(ConstWordSpan request) const;
    int OwnTilesMatchShape(ConstWordSpan request, int count, TileId tile) const;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks.
    // After a Reset discardTick is 0, so until it is set the result is simply the clock.
    uint32_t SinceDiscard() const { return Now() - discardTick; }
    void FinishKongOrFlower(int chair);
    struct KongTiles {
        int chair;
        int source;
        TileId tile;
        TileId own[3];
    };
    // Reads a kong request: the replacement run grows and no kong stays robbable.
    bool BeginKong(ConstWordSpan request, KongTiles& k);
    // Claimed tile plus two hand tiles into a meld of the requesting chair; the chair, or -1.
    int MeldClaimedPair(ConstWordSpan request, int32_t handState, int32_t claimedState,
                        std::array<std::vector<MeldRecord>, MAHJONG_CHAIRS>& melds,
                        std::array<std::array<int32_t, MAHJONG_CHAIRS>, MAHJONG_CHAIRS>& claims);
    // The checks shared by every claim of a discard (pung, kong).
    int DiscardClaimable(ConstWordSpan request, int ownTiles);
    int DetectKongRobbingWins(int source, TileId tile);
    int DetectWinsOnTile(int source, TileId tile, uint32_t context, int skipChair);

    // Fields after those of CGameTable.
    std::array<int32_t, 2> dice{};
    // Zero unless TILESET_EXTRA_DICE is set, and not part of the wall break here, which adds up
    // dice alone.
    std::array<int32_t, 2> extraDice{};
    // The nominal size. The vector may hold fewer records when a caller filled it, so reads wrap
    // by this number and then by wall.size().
    int32_t wallSize;
    int32_t copiesPerTile;
    int32_t snapshotValueA;
    int32_t snapshotValueB;
    int32_t shapeSlotCountA;
    int32_t shapeMultiplier;
    int32_t shapeSlotCountB;
    int32_t discardSeconds;
    int32_t startRecordCount;
    int32_t startRecordLimit;
    int32_t bidWinAtOnce;
    int32_t bidFloor;
    int32_t defaultBid;
    int32_t dealStartChair = -1;
    int32_t firstTurnChair = -1;
    // A record's index is its place in the wall. Drawing a tile changes its state and owner and
    // removes nothing, so indexes stay valid through the hand.
    std::vector<WallRecord> wall;
    // Counts per shape index, not tile ids. They repeat what the wall records say, so change a
    // tile's state and its count together.
    std::array<ShapeHistogram, MAX_CHAIRS> hand{};
    std::array<int32_t, 32> bankerWords{};
    int32_t bidCount = 0;
    std::array<BidRecord, MAX_BIDS> bids{};
    int32_t bestBid = 0;
    int32_t wallStart = 0;
    int32_t jokerIndicatorIndex = -1;
    TileId joker1 = TILE_NONE;
    uint32_t discardTick = 0;
    int32_t reservedA = 0;
    int32_t claimSeconds;
    int32_t snapshotValueC;
    int32_t winRuleWord;
    int32_t winRuleWord2;
    int32_t reservedB = 0;
    int32_t reservedC = 0;
    int32_t anyChairFlagged = 0;
    // Hands in a row with the same banker, starting at 1. Reset(0) leaves it alone.
    int32_t bankerStreak = 1;
    TileId joker2 = TILE_NONE;
    // Tiles gone from the front, with the deal and burnt tiles included. It can lag behind
    // frontPosition, which also moves when DrawTile steps over a taken place.
    int32_t frontDraws = 0;
    int32_t tailDraws = 0;
    int32_t frontPosition = 0;
    std::array<int32_t, MAHJONG_CHAIRS> claimMask{};
    std::array<int32_t, MAHJONG_CHAIRS> claimFlags{};
    TileId robbedKongTile = TILE_NONE;
    int32_t robbedKongChair = -1;
    int32_t robbedKongSource = -1;
    std::array<int32_t, MAHJONG_CHAIRS> jokerDiscards{};
    int32_t jokerStreakChair = -1;
    int32_t jokerStreakCount = 0;
    // Set back to 0 by DrawTile, so a run lasts until the next front draw.
    int32_t replacementRun = 0;
    uint32_t kongTick = 0;
    // Reset clears these five by name, so a further meld list has to be added there as well.
    std::array<std::vector<MeldRecord>, MAHJONG_CHAIRS> pungs, chows, exposedKongs, concealedKongs, addedKongs;
    std::array<std::vector<int32_t>, MAHJONG_CHAIRS> discards, flowers;
    std::array<std::array<int32_t, MAHJONG_CHAIRS>, MAHJONG_CHAIRS> pungClaims{}, chowClaims{}, kongClaims{};
    // Counts front and tail draws alike, and also the draw that stops at the joker indicator
    // without giving a tile.
    std::array<int32_t, MAHJONG_CHAIRS> drawCount{};
    // A positive score can let the banker stay, so NextBanker must run before Reset zeroes this.
    std::array<int32_t, MAHJONG_CHAIRS> winScore{};
    std::array<WinDetail, MAHJONG_CHAIRS> winDetail{};
    int32_t winLoser = -1;
    int32_t firstWinner = -1;
    int32_t winnerCount = 0;
    TileId winningTile = TILE_NONE;
    // Spans hands: Reset(0) keeps it, while a full Reset and ResetMatch clear it together with
    // handTotals.
    std::array<std::array<int32_t, HAND_HISTORY>, MAX_CHAIRS> handHistory{};
    std::array<int32_t, MAX_CHAIRS> handTotals{};
    // The result record being filled, for the payment step (word 138).
    WordSpan settlingResult;
};

}  // namespace rules
