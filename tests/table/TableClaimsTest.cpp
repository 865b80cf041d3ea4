// The own player's claims on the two-player view against the test game
// server on loopback: the claim buttons, the pung, kong and chow requests with
// each scripted reply, the chow and kong choices, the concealed-kong offer
// after a draw and the wait cursor around the kong requests. Expected places
// and positions are worked out by hand from the table's rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineSystem.h"
#include "engine/scene/CEngineImage.h"
#include "platform/Cursor.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/StripImage.h"
#include "tests/table/DuoRecording.h"
#include "tests/table/ReceivedRequests.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using localgame::ScriptedReply;
using testsupport::StripImage;
using localgame::GameServer;
using localgame::WireMessage;
using Tiles = std::vector<int32_t>;

constexpr int32_t TURN_SECONDS = 15;
constexpr int32_t CLAIM_SECONDS = 8;
constexpr int32_t CLOCK_BEFORE = 5;

// Skin images of known sizes for the widgets the tests place.
constexpr SkinSize kClaimsSkin[] = {
    {"btn_Guo_big", 50, 50}, {"btn_Hu_big", 50, 50},   {"btn_Gang_big", 50, 50}, {"btn_Peng_big", 50, 50},
    {"btn_Chi_big", 50, 50}, {"btn_Xiao_big", 50, 50}, {"btn_Ting_big", 50, 50}, {"吃碰杠提示底", 125, 50},
    {"动画_碰", 40, 40},     {"动画_杠", 40, 40},      {"动画_吃", 40, 40},      {"arrow_ani2", 20, 30},
};

// The view with its voices and clock-hand turns written down.
struct ClaimView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void PlayVoice(int seat, const char* name) override { voices.push_back(std::to_string(seat) + ":" + name); }
  std::vector<std::string> voices;
};

class TableClaims : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("tableclaims", settings_, key_));
    platform::MSG msg;
    platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
    services_.withScreens = false;
    ASSERT_TRUE(store_.StoreTableInfo(PayloadBuilder(kTableInfoBytes)
                                          .Word(0x48, W(TURN_SECONDS))
                                          .Word(0x9C, W(CLAIM_SECONDS))
                                          .Word(0x70, 1)
                                          .Word(0x88, W(-1))
                                          .Word(0x8C, W(-1))
                                          .Bytes()));
    for (const SkinSize& size : kClaimsSkin) {
      images_.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{0xFF808080, 0xFF404040}));
      engine_.paint->AddImageCopy(&images_.back()->placement, size.name);
    }
    SetMainWindowFlasher([this] { ++flashes_; });
    Start();
  }

  // A server, a connected client and a view of their own for each case of a table.
  void Start() {
    server_ = std::make_unique<GameServer>(key_);
    // A view of an earlier case stays with the engine and keeps its client.
    if (client_) retired_.push_back(std::move(client_));
    client_ = std::make_unique<table::CDuoRequestClient>();
    client_->SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(*client_, *server_, settings_.string()));
    view_ = new ClaimView(table::DuoTableLinks{&app_, &services_, client_.get(), &store_});
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
    ClearTable();
    view_->SetClock(CLOCK_BEFORE);
    flashes_ = 0;
  }

  void Stop() {
    client_->Disconnect();
    server_->StopServing();
  }

  void Restart() {
    Stop();
    Start();
  }

  void TearDown() override {
    SetMainWindowFlasher({});
    Stop();
    std::filesystem::remove(settings_);
  }

  void ClearTable() {
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    view_->m_apWallTiles.fill(nullptr);
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    view_->m_apLastDiscard.fill(nullptr);
  }

  CMahjongTileSprite* HandTile(int place, int32_t tile) { return OwnHandTile(*view_, place, tile); }

  // The own concealed hand from place 1, and a drawn tile at place 0 unless -1.
  void Deal(const Tiles& tiles, int32_t drawn = -1) {
    for (size_t i = 0; i < tiles.size(); ++i) HandTile(int(i) + 1, tiles[i]);
    if (drawn >= 0) HandTile(0, drawn);
  }

  void WallTile(int place) {
    CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
    sprite->m_nRowKind = table::ROW_WALL;
    sprite->m_nIndex = place;
    view_->m_apWallTiles[size_t(place)] = sprite;
  }
  // Its own turn with the kong button lit: the click declares the one kong,
  // the server answers with the replacement from the wall's place 44, and
  // that one request went out.
  void ClickKongWithItsReplacement() {
    WallTile(44);
    view_->m_nClockDirection = 6;
    view_->ShowClaimButtonSet(1);
    view_->EnableClaimButton(2, 1);
    server_->SetReply(229047, {10, KongResult(Tile(8), 44, 0)});
    view_->OnKongButton();
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{229047}));
  }

  // The replacement tile comes from its wall place into own place 0 200 ms after the kong.
  void ExpectReplacementTile(int32_t tile) {
    ASSERT_EQ(view_->PendingDrawResultCount(), 1u);
    EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
    engine_.Tick(199);
    EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
    for (int i = 0; i < 10; ++i) engine_.Tick(30);
    ASSERT_NE(view_->m_apHandTiles[OWN][0], nullptr);
    EXPECT_EQ(view_->m_apHandTiles[OWN][0]->m_nTileId, tile);
    EXPECT_EQ(view_->PendingDrawResultCount(), 0u);
  }

  void Discard(int32_t tile) {
    CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
    sprite->m_nRowKind = table::ROW_THROWN;
    sprite->m_nSeat = TOP;
    sprite->m_bPlaced = sprite->m_bFaceUp = 1;
    sprite->m_nTileId = tile;
    view_->m_apLastDiscard[TOP] = sprite;
  }

  static void SetOption(table::ActionOption& option, int32_t tile, const Tiles& own) {
    option = {};
    option.nChair = 1;
    option.nTile = tile;
    option.nTileCount = int32_t(own.size());
    std::fill(std::begin(option.anTiles), std::end(option.anTiles), -1);
    std::copy(own.begin(), own.end(), option.anTiles);
    option.bEnabled = 1;
  }

  // Tile ids of the own row's places (-1 where empty).
  Tiles Places(int first, int last) const {
    Tiles tiles;
    for (int place = first; place <= last; ++place) {
      const CMahjongTileSprite* sprite = view_->m_apHandTiles[OWN][size_t(place)];
      tiles.push_back(sprite != nullptr ? sprite->m_nTileId : -1);
    }
    return tiles;
  }

  static std::multiset<int32_t> Set(const Tiles& tiles) { return {tiles.begin(), tiles.end()}; }

  std::vector<uint32_t> RequestIds(size_t count = 0) { return ReceivedIds(*server_, count); }
  std::vector<uint8_t> Payload(uint32_t id) { return ReceivedPayload(*server_, id); }
  static int32_t Word(const std::vector<uint8_t>& payload, size_t offset) { return PayloadWord(payload, offset); }

  // A kong's result record: the replacement tile, its wall place and the new hand's flags.
  static std::vector<uint8_t> KongResult(int32_t tile, int32_t wallPlace, uint32_t flags) {
    return PayloadBuilder(32).Word(4, W(tile)).Word(8, W(wallPlace)).Word(12, flags).Bytes();
  }

  void EnableButton(CImageButton* button) {
    button->Show();
    button->Enable(true);
  }

  HeadlessEngine engine_{1024, 768};
  std::filesystem::path settings_;
  localgame::Key key_;
  std::unique_ptr<GameServer> server_;
  TableApp app_;
  table::CDuoGameData store_{app_};
  DuoRecordingApp services_{store_};
  std::unique_ptr<table::CDuoRequestClient> client_;
  std::vector<std::unique_ptr<table::CDuoRequestClient>> retired_;
  std::vector<std::unique_ptr<StripImage>> images_;
  ClaimView* view_ = nullptr;
  int flashes_ = 0;
};

// --- claims and the server's replies

TEST_F(TableClaims, EachReplyDecidesWhatAClaimLeavesOnTheTable) {
  enum Action { PUNG, DISCARD_KONG, CHOW };
  enum Outcome { LAID_OUT, HELD_BACK, NOTHING };
  struct Case {
    Action action;
    uint32_t reply;
    Outcome outcome;
  };
  const Case cases[] = {
      {PUNG, 10, LAID_OUT},         {PUNG, 210050, HELD_BACK},         {PUNG, 10100, NOTHING},
      {PUNG, 229101, NOTHING},      {DISCARD_KONG, 10, LAID_OUT},      {DISCARD_KONG, 210050, HELD_BACK},
      {DISCARD_KONG, 10100, NOTHING}, {DISCARD_KONG, 229101, NOTHING}, {CHOW, 10, LAID_OUT},
      {CHOW, 210050, HELD_BACK},    {CHOW, 10100, NOTHING},            {CHOW, 229101, NOTHING},
  };
  const char* names[] = {"pung", "kong on a discard", "chow"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(names[c.action]) + " answered " + std::to_string(c.reply));
    Restart();
    const Tiles hand = c.action == PUNG           ? Tiles{Tile(1), Tile(5, 0), Tile(5, 1), Tile(7), Tile(9)}
                       : c.action == DISCARD_KONG ? Tiles{Tile(1), Tile(5, 0), Tile(5, 1), Tile(5, 3), Tile(9)}
                                                  : Tiles{Tile(3), Tile(4), Tile(7), Tile(9)};
    Deal(hand);
    WallTile(40);
    const int32_t discard = c.action == CHOW ? Tile(5) : Tile(5, 2);
    Discard(discard);
    std::vector<uint32_t> sent;
    Tiles meld;
    int meldFirst = 15;
    int32_t pendingKind = 0;
    view_->m_nClockDirection = 6;
    switch (c.action) {
      case PUNG:
        SetOption(view_->m_PungOption, discard, {Tile(5, 0), Tile(5, 1)});
        server_->SetReply(229025, {c.reply, {}});
        view_->OnPungButton();
        sent = {229010, 229025};
        meld = {Tile(5, 0), Tile(5, 1), discard};
        pendingKind = 1;
        break;
      case DISCARD_KONG:
        SetOption(view_->m_KongOption, discard, {Tile(5, 0), Tile(5, 1), Tile(5, 3)});
        server_->SetReply(229045, {c.reply, KongResult(Tile(8), 40, 0)});
        view_->OnKongButton();
        sent = {229015, 229045};
        meld = {Tile(5, 0), Tile(5, 1), Tile(5, 3), discard};
        meldFirst = 14;
        pendingKind = 2;
        break;
      case CHOW:
        SetOption(view_->m_ChowOption, discard, {Tile(3), Tile(4)});
        view_->ShowClaimButtonSet(1);
        view_->EnableClaimButton(3, 1);
        server_->SetReply(229030, {c.reply, {}});
        view_->OnChowButton();
        sent = {229020, 229030};
        meld = {Tile(3), Tile(4), discard};
        pendingKind = 3;
        break;
    }
    EXPECT_EQ(RequestIds(sent.size()), sent);
    const Tiles melds = Places(meldFirst, 17);
    const Tiles standing = Places(0, 13);
    Tiles left;
    for (int32_t tile : standing) {
      if (tile != -1) left.push_back(tile);
    }
    switch (c.outcome) {
      case LAID_OUT:
        EXPECT_EQ(Set(melds), Set(meld));
        EXPECT_EQ(view_->m_apLastDiscard[TOP], nullptr);
        EXPECT_EQ(int(left.size()), int(hand.size()) - int(meld.size()) + 1);
        EXPECT_EQ(view_->GetClock(), TURN_SECONDS);
        EXPECT_EQ(view_->m_nPendingClaim, 0);
        EXPECT_EQ(view_->m_bActionPending, 0);
        if (c.action == CHOW) {
          // The run lies in rising order from the top place down.
          EXPECT_EQ(melds, (Tiles{discard, Tile(4), Tile(3)}));
          EXPECT_TRUE(view_->m_pAnimChow->IsShown());
        }
        if (c.action == PUNG) {
          EXPECT_TRUE(view_->m_pAnimPung->IsShown());
          // The arrow points down at the pung's middle tile (meld place 1 = row place 16).
          ASSERT_NE(view_->m_pTurnArrow, nullptr);
          const CMahjongTileSprite* marked = view_->m_apHandTiles[OWN][16];
          EXPECT_TRUE(view_->m_pTurnArrow->IsShown());
          EXPECT_DOUBLE_EQ(view_->m_pTurnArrow->GetX(), marked->GetX());
          EXPECT_DOUBLE_EQ(view_->m_pTurnArrow->GetY(), marked->GetY() - 0.75 * marked->GetHeight());
        }
        if (c.action == DISCARD_KONG) {
          EXPECT_TRUE(view_->m_pAnimKong->IsShown());
          ExpectReplacementTile(Tile(8));
        }
        break;
      case HELD_BACK:
      case NOTHING:
        EXPECT_EQ(Set(left), Set(hand));
        EXPECT_EQ(melds, Tiles(size_t(18 - meldFirst), -1));
        EXPECT_NE(view_->m_apLastDiscard[TOP], nullptr);
        EXPECT_EQ(view_->GetClock(), CLOCK_BEFORE);
        EXPECT_EQ(view_->m_nPendingClaim, c.outcome == HELD_BACK ? pendingKind : 0);
        EXPECT_EQ(view_->m_bActionPending, c.outcome == HELD_BACK ? 1 : 0);
        break;
    }
  }
}

TEST_F(TableClaims, ThePungsSecondRequestCarriesTheClaimedTileAndTheOwnPair) {
  Deal({Tile(1), Tile(5, 0), Tile(5, 1)});
  Discard(Tile(5, 2));
  SetOption(view_->m_PungOption, Tile(5, 2), {Tile(5, 0), Tile(5, 1)});
  view_->OnPungButton();
  EXPECT_EQ(view_->voices, (std::vector<std::string>{"3:peng0"}));
  const std::vector<uint8_t> followup = Payload(229025);
  EXPECT_EQ(Word(followup, 16), 1);
  EXPECT_EQ(Word(followup, 20), Tile(5, 2));
  EXPECT_EQ(Word(followup, 24), Tile(5, 0));
  EXPECT_EQ(Word(followup, 28), Tile(5, 1));
}

// The arrow a claim shows animates while that turn runs; the hand's end hides
// it and ends its animation (a resting table runs none), and the next claim's
// arrow animates once again, however often it is placed.
TEST_F(TableClaims, TheTurnArrowAnimatesOnlyWhileATurnRuns) {
  // Tasks start and end on the scene's updates: a tenth of a second on.
  const auto updated = [this] {
    for (int i = 0; i < 10; ++i) engine_.Tick(10);
  };
  Deal({Tile(1), Tile(5, 0), Tile(5, 1), Tile(7), Tile(9)});
  WallTile(40);
  Discard(Tile(5, 2));
  view_->m_nClockDirection = 6;
  SetOption(view_->m_PungOption, Tile(5, 2), {Tile(5, 0), Tile(5, 1)});
  server_->SetReply(229025, {10, {}});
  view_->OnPungButton();
  ASSERT_NE(view_->m_pTurnArrow, nullptr);
  ASSERT_TRUE(view_->m_pTurnArrow->IsShown());
  // Past the claim's own animations: what runs then is the turn's.
  for (int i = 0; i < 30; ++i) updated();
  const size_t turning = engine_.objects->GetTaskCount();
  ASSERT_GT(turning, 0u);
  view_->MarkHandEnded();
  updated();
  EXPECT_FALSE(view_->m_pTurnArrow->IsShown());
  EXPECT_EQ(engine_.objects->GetTaskCount(), turning - 1);
  for (int shown = 0; shown < 2; ++shown) view_->ShowTurnArrow(OWN, Tile(5, 2));
  updated();
  EXPECT_TRUE(view_->m_pTurnArrow->IsShown());
  EXPECT_EQ(engine_.objects->GetTaskCount(), turning);
}

// Ten concealed tiles beside a laid pung fill the row up to the next meld group until the claim's
// pair leaves it: the pung still goes out and lands in that group (places 11 to 13 of 18).
TEST_F(TableClaims, AFullHandBesideALaidMeldCanStillClaim) {
  Deal({Tile(1), Tile(2), Tile(3), Tile(4), Tile(5, 0), Tile(5, 1), Tile(6), Tile(7), Tile(8), Tile(9)});
  for (int place : {15, 16, 17}) {
    CMahjongTileSprite* laid = HandTile(place, Tile(1, 1 + (place - 15) % 3));
    laid->m_bMovable = 0;
    laid->m_nMeldType = 1;
  }
  Discard(Tile(5, 2));
  SetOption(view_->m_PungOption, Tile(5, 2), {Tile(5, 0), Tile(5, 1)});
  EXPECT_EQ(view_->CMahjongTableView::CompletePungClaim(), 1);
  EXPECT_EQ(RequestIds(1), std::vector<uint32_t>{229025});
  EXPECT_EQ(Set(Places(11, 13)), Set({Tile(5, 0), Tile(5, 1), Tile(5, 2)}));
  EXPECT_EQ(Places(8, 10), (Tiles{-1, -1, -1}));
}

TEST_F(TableClaims, AWinIsSentWithItsKindAndNothingWithoutTheOffer) {
  struct Case {
    const char* name;
    int32_t enabled;
    bool drawn;
    uint32_t reply;
    int result;
    int32_t kind;  // word +24 of the request; 0: nothing sent
    int32_t pending;
  };
  const Case cases[] = {
      {"not offered", 0, false, 10, 0, 0, 0},
      {"on a discard", 1, false, 10, 1, 1, 0},
      {"on the own draw", 1, true, 10, 1, 2, 0},
      {"held back", 1, false, 210050, 0, 1, 4},
      {"not processed", 1, false, 10100, 0, 1, 0},
      {"refused", 1, false, 229101, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Deal({Tile(1), Tile(2)}, c.drawn ? Tile(3) : -1);
    SetOption(view_->m_WinOption, Tile(3), {});
    view_->m_WinOption.bEnabled = c.enabled;
    EnableButton(view_->m_pBtnWin);
    server_->SetReply(229080, {c.reply, {}});
    EXPECT_EQ(view_->RequestWin(), c.result);
    EXPECT_FALSE(view_->m_pBtnWin->IsInputEnabled());
    EXPECT_EQ(view_->m_nPendingClaim, c.pending);
    if (c.kind == 0) {
      EXPECT_TRUE(RequestIds().empty());
    } else {
      EXPECT_EQ(Word(Payload(229080), 24), c.kind);
    }
  }
}

// The win request's context (+24) and kong kind (+28): a kong the other player announces may be
// robbed (context 4 with the kind); an offer on an ordinary discard, also one that follows an
// announcement, is a win on a discard (context 1, no kind).
TEST_F(TableClaims, AWinOnAnAnnouncedKongGoesOutInTheKongFormAndOnADiscardAsOne) {
  constexpr int32_t OTHER = 1;
  constexpr uint32_t OFFER_WIN = 0x8;
  struct Case {
    const char* name;
    bool announced;
    bool discardAfter;
    int32_t tile, context, kind;
  };
  const Case cases[] = {
      {"announced added kong", true, false, Tile(3), 4, 2},
      {"discard after an announcement", true, true, Tile(5), 1, 0},
      {"plain discard", false, true, Tile(5), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Deal({Tile(1), Tile(2)});
    server_->SetReply(229080, {10, {}});
    if (c.announced) {
      // +0 the kong's chair, +4 the chair robbed, +8 the tile, +12 the kind, +16 the option word of chair 0.
      view_->OnKongAnnounced(PayloadBuilder(24).Word(0, OTHER).Word(4, OTHER).Word(8, W(Tile(3))).Word(12, 2)
                                 .Word(16, OFFER_WIN).Bytes());
      ASSERT_EQ(view_->m_WinOption.bEnabled, 1);
    }
    if (c.discardAfter) {
      view_->OfferClaims(OTHER, TOP, c.tile, OFFER_WIN);
      // A declared ready hand listing the tile would enable the win; the offer itself is what counts here.
      view_->m_WinOption.bEnabled = 1;
    }
    EnableButton(view_->m_pBtnWin);
    EXPECT_EQ(view_->RequestWin(), 1);
    const std::vector<uint8_t> win = Payload(229080);
    EXPECT_EQ(Word(win, 16), OTHER);
    EXPECT_EQ(Word(win, 20), c.tile);
    EXPECT_EQ(Word(win, 24), c.context);
    EXPECT_EQ(Word(win, 28), c.kind);
  }
}

TEST_F(TableClaims, AHeldBackAddedKongDisablesOnlyTheWinAndIsNotAskedForTwice) {
  // An exposed pung of 5s at places 15-17 and the fourth 5 drawn.
  Deal({Tile(1), Tile(2)}, Tile(5, 3));
  for (int i = 0; i < 3; ++i) {
    CMahjongTileSprite* sprite = HandTile(17 - i, Tile(5, i));
    sprite->m_bMovable = 0;
    sprite->m_nMeldType = 1;
  }
  view_->EnableAllClaimButtons(1);
  server_->SetReply(229049, {210050, {}});
  EXPECT_EQ(view_->CMahjongTableView::DeclareAddedKong(Tile(5, 3)), 0);
  EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{229015, 229049}));
  EXPECT_FALSE(view_->m_pBtnWin->IsInputEnabled());
  EXPECT_TRUE(view_->m_pBtnPass->IsInputEnabled());
  EXPECT_EQ(view_->GetClock(), CLAIM_SECONDS);
  EXPECT_EQ(view_->m_nPendingClaim, 2);
  EXPECT_EQ(Places(15, 17), (Tiles{Tile(5, 2), Tile(5, 1), Tile(5, 0)}));

  // Sent again by the automatic player: only the second request goes out.
  server_->SetReply(229049, {10, KongResult(Tile(9), 30, 0)});
  EXPECT_EQ(view_->CMahjongTableView::DeclareAddedKong(Tile(5, 3)), 1);
  EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{229015, 229049, 229049}));
  EXPECT_EQ(Set(Places(14, 17)), Set({Tile(5, 0), Tile(5, 1), Tile(5, 2), Tile(5, 3)}));
  EXPECT_EQ(view_->m_nPendingClaim, 0);
  EXPECT_EQ(view_->m_bActionPending, 0);
  EXPECT_EQ(view_->GetClock(), TURN_SECONDS);
}

// Every discard disables the row again: each button stays disabled on the frame its first disabling
// chose, and the next enabling lights it on the frame its first enabling chose.
TEST_F(TableClaims, TheRowDisabledAgainStaysDisabledUntilItIsLit) {
  view_->ShowClaimButtonSet(1);
  const std::vector<CImageButton*> row = {view_->m_pBtnPung, view_->m_pBtnKong, view_->m_pBtnChow,
                                          view_->m_pBtnWin,  view_->m_pBtnPass, view_->m_pTingButton};
  std::map<std::pair<CImageButton*, int>, int32_t> firstFrame;
  for (const int enable : {1, 0, 0, 1, 0, 0}) {
    view_->EnableAllClaimButtons(enable);
    for (CImageButton* button : row) {
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->IsInputEnabled(), enable != 0);
      const auto first = firstFrame.emplace(std::make_pair(button, enable), button->GetFrame()).first->second;
      EXPECT_EQ(button->GetFrame(), first) << "enable " << enable;
    }
  }
  for (CImageButton* button : row) {
    EXPECT_NE(firstFrame[std::make_pair(button, 0)], firstFrame[std::make_pair(button, 1)]);
  }
}

// The own turn with the fourth 5 drawn beside an exposed pung of 5s and a ready hand offered: the
// claim row lights the kong and the ready-hand buttons (and the pass, which declines both). The
// kong button's click event adds the kong, with auto-play on or off; nothing passes.
TEST_F(TableClaims, TheKongButtonBesideALitReadyHandButtonAddsTheKong) {
  for (const int autoPlay : {0, 1}) {
    SCOPED_TRACE(autoPlay);
    Restart();
    Deal({Tile(1), Tile(2)}, Tile(5, 3));
    for (int i = 0; i < 3; ++i) {
      CMahjongTileSprite* sprite = HandTile(17 - i, Tile(5, i));
      sprite->m_bMovable = 0;
      sprite->m_nMeldType = 1;
    }
    view_->m_nClockDirection = 6;
    view_->m_bAutoPlay = autoPlay;
    view_->ShowClaimButtonSet(1);
    view_->EnableAllClaimButtons(0);
    ASSERT_EQ(view_->FindConcealedKongTiles(), 1);
    view_->EnableClaimButton(table::CDuoTableView::CLAIM_KIND_TING, 1);
    ASSERT_TRUE(view_->m_pTingButton->IsInputEnabled());
    server_->SetReply(229049, {10, KongResult(Tile(9), 30, 0)});
    EngineEvent click{view_->GetId(), table::CDuoTableView::EVENT_KONG, 0, 0};
    view_->HandleEvent(&click);
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{229015, 229049}));
    EXPECT_EQ(Set(Places(14, 17)), Set({Tile(5, 0), Tile(5, 1), Tile(5, 2), Tile(5, 3)}));
  }
}

// --- the kong choice and the concealed-kong offer

TEST_F(TableClaims, TwoQuadruplesOfferTwoBoxesTheFirstRightmost) {
  Deal({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3), Tile(2, 0), Tile(2, 1), Tile(2, 2), Tile(2, 3), Tile(9)},
       Tile(7));
  view_->m_nClockDirection = 6;
  view_->ShowClaimButtonSet(1);
  view_->EnableClaimButton(2, 1);
  view_->OnKongButton();
  EXPECT_EQ(view_->voices, (std::vector<std::string>{"3:gang0"}));
  EXPECT_TRUE(RequestIds().empty());
  EXPECT_EQ(view_->m_aKongOptionTiles[0], Tile(1, 0));
  EXPECT_EQ(view_->m_aKongOptionTiles[1], Tile(2, 0));
  // Strip of 2 x 125 + 50 = 300 pixels centred on 512: right edge 662, boxes at 662 - 62 and 175 further left.
  ASSERT_TRUE(view_->m_apKongOptionBoxes[0]->IsShown());
  ASSERT_TRUE(view_->m_apKongOptionBoxes[1]->IsShown());
  EXPECT_FALSE(view_->m_apKongOptionBoxes[2]->IsShown());
  EXPECT_DOUBLE_EQ(view_->m_apKongOptionBoxes[0]->GetX(), 600.0);
  EXPECT_DOUBLE_EQ(view_->m_apKongOptionBoxes[1]->GetX(), 425.0);
  // The claim row gives way to the boxes; only the quadruples stay clickable.
  EXPECT_FALSE(view_->m_pBtnKong->IsShown());
  EXPECT_EQ(view_->m_apHandTiles[OWN][1]->m_bDisabled, 0);
  EXPECT_EQ(view_->m_apHandTiles[OWN][9]->m_bDisabled, 1);
}

// The replacement tile gets a whole turn on the clock, as the server gives it.
TEST_F(TableClaims, OneQuadrupleIsDeclaredAtOnceAndTheTurnClockStartsAgain) {
  Deal({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3), Tile(9)}, Tile(7));
  ClickKongWithItsReplacement();
  EXPECT_FALSE(view_->m_apKongOptionBoxes[0]->IsShown());
  EXPECT_EQ(Set(Places(14, 17)), Set({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3)}));
  EXPECT_EQ(view_->GetClock(), TURN_SECONDS);
  EXPECT_FALSE(view_->m_pBtnKong->IsInputEnabled());
  EXPECT_TRUE(view_->m_pAnimKong->IsShown());
  ExpectReplacementTile(Tile(8));
}

// An exposed chow's tiles count toward no kong: beside an exposed chow 3-4-5, three concealed
// 4s make no quadruple, so the one real set of four is declared at once.
TEST_F(TableClaims, AnExposedChowsTileMakesNoQuadrupleWithTheHand) {
  Deal({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3), Tile(4, 0), Tile(4, 1), Tile(4, 2), Tile(9)}, Tile(7));
  int place = 10;
  for (int32_t tile : {Tile(3, 0), Tile(4, 3), Tile(5, 0)}) {
    CMahjongTileSprite* laid = HandTile(place++, tile);
    laid->m_bMovable = 0;
    laid->m_nMeldType = 3;
  }
  ClickKongWithItsReplacement();
  EXPECT_FALSE(view_->m_apKongOptionBoxes[0]->IsShown());
  EXPECT_FALSE(view_->m_apKongOptionBoxes[1]->IsShown());
}

TEST_F(TableClaims, TheConcealedKongOfferFollowsTheDrawAndTheReadyHand) {
  struct Case {
    const char* name;
    Tiles hand;
    int32_t drawn;
    bool ting;
    int offer;
  };
  const Tiles four = {Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3), Tile(9)};
  const Tiles three = {Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(9)};
  const Case cases[] = {
      {"held before the draw", four, Tile(7), false, 1},
      {"held before the draw, ready hand declared", four, Tile(7), true, 0},
      {"made by the drawn tile, ready hand declared", three, Tile(1, 3), true, 1},
      {"no quadruple", three, Tile(7), false, 0},
      {"no drawn tile", four, -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Deal(c.hand, c.drawn);
    view_->m_bTingDeclared[0] = c.ting ? 1 : 0;
    view_->EnableAllClaimButtons(0);
    EXPECT_EQ(view_->FindConcealedKongTiles(), c.offer);
    EXPECT_EQ(view_->m_pBtnKong->IsInputEnabled(), c.offer == 1);
    EXPECT_EQ(view_->m_pBtnPass->IsInputEnabled(), c.offer == 1);
  }
}

// --- the chow choice

TEST_F(TableClaims, ChowOptionsAreTheDistinctRunsInTheOrderOfTheirFirstTiles) {
  // Box width 125: a strip of n boxes is n x 175 - 50 wide, centred on 512.
  struct Case {
    const char* name;
    Tiles hand;
    Tiles candidates;  // the pairs that make a run with the discarded 5, pair after pair
    Tiles options;     // m_ChowOptions afterwards (-1 where none)
    std::vector<double> boxes;
    std::vector<uint32_t> sent;
  };
  const Case cases[] = {
      {"3 4 4: one run, made at once",
       {Tile(3), Tile(4, 0), Tile(4, 1)},
       {Tile(3), Tile(4, 0), Tile(3), Tile(4, 1)},
       {-1, -1, -1, -1, -1, -1},
       {},
       {229020, 229030}},
      {"4 6 7: two runs",
       {Tile(4), Tile(6), Tile(7)},
       {Tile(4), Tile(6), Tile(6), Tile(7)},
       {Tile(4), Tile(6), Tile(6), Tile(7), -1, -1},
       {424.0, 599.0},
       {229020}},
      {"3 4 6 7: three runs",
       {Tile(3), Tile(4), Tile(6), Tile(7)},
       {Tile(3), Tile(4), Tile(4), Tile(6), Tile(6), Tile(7)},
       {Tile(3), Tile(4), Tile(4), Tile(6), Tile(6), Tile(7)},
       {336.0, 511.0, 686.0},
       {229020}},
      {"two runs found in falling order",
       {Tile(4), Tile(6), Tile(7)},
       {Tile(7), Tile(6), Tile(4), Tile(6)},
       {Tile(6), Tile(4), Tile(7), Tile(6), -1, -1},
       {424.0, 599.0},
       {229020}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Deal(c.hand);
    Discard(Tile(5));
    SetOption(view_->m_ChowOption, Tile(5), c.candidates);
    view_->m_ChowOptions.fill(-1);
    view_->m_nClockDirection = 6;
    view_->ShowClaimButtonSet(1);
    view_->EnableAllClaimButtons(1);
    view_->OnChowButton();
    EXPECT_EQ(view_->voices, (std::vector<std::string>{"3:chi0"}));
    EXPECT_EQ(RequestIds(c.sent.size()), c.sent);
    EXPECT_EQ(Tiles(view_->m_ChowOptions.begin(), view_->m_ChowOptions.end()), c.options);
    for (size_t i = 0; i < 3; ++i) {
      const CEngineImage* box = view_->m_apChowOptionBoxes[i];
      EXPECT_EQ(box->IsShown() != 0, i < c.boxes.size()) << "box " << i;
      if (i < c.boxes.size()) {
        EXPECT_DOUBLE_EQ(box->GetX(), c.boxes[i]) << "box " << i;
      }
    }
    if (c.sent.size() == 2) {
      // The first pair of the candidates goes out.
      const std::vector<uint8_t> choice = Payload(229030);
      EXPECT_EQ(Word(choice, 24), c.candidates[0]);
      EXPECT_EQ(Word(choice, 28), c.candidates[1]);
      EXPECT_FALSE(view_->m_pBtnChow->IsInputEnabled());
    } else {
      // While the player chooses, the claim row is hidden and the tiles of other runs are locked.
      EXPECT_FALSE(view_->m_pBtnChow->IsShown());
      EXPECT_FALSE(view_->m_pBtnPass->IsInputEnabled());
    }
  }
}

// The boxes stand over the hand, whose tiles of the runs are raised above the board: where a box
// covers such a tile, the click is the box's and not the tile's.
TEST_F(TableClaims, AnOptionBoxTakesTheClickOverARaisedHandTile) {
  Deal({Tile(4), Tile(6), Tile(7)});
  Discard(Tile(5));
  SetOption(view_->m_ChowOption, Tile(5), {Tile(4), Tile(6), Tile(6), Tile(7)});
  view_->m_nClockDirection = 6;
  view_->ShowClaimButtonSet(1);
  view_->EnableAllClaimButtons(1);
  view_->OnChowButton();
  for (size_t i = 0; i < 2; ++i) {
    CEngineImage* box = view_->m_apChowOptionBoxes[i];
    ASSERT_TRUE(box->IsShown());
    // The box on the screen (this hand's tiles have no pictures to place the board by), and a tile
    // of the runs, as large as the box, under its middle.
    box->SetPosition(box->GetX(), 400);
    box->Invalidate();
    CMahjongTileSprite* tile = view_->m_apHandTiles[OWN][i + 1];
    auto* picture = dynamic_cast<CEngineImage*>(tile->GetBody());
    ASSERT_NE(picture, nullptr);
    ImagePlacement boxSized;
    engine_.paint->GetImagePlacement(&boxSized, "吃碰杠提示底", 0);
    picture->SetImage(&boxSized, true);
    tile->SetPosition(box->GetX(), box->GetY());
    tile->Invalidate();
    engine_.Tick();
    ASSERT_TRUE(tile->GetBody()->HitTest(int32_t(box->GetX()), int32_t(box->GetY())));
    EXPECT_EQ(engine_.objects->HitTest(int32_t(box->GetX()), int32_t(box->GetY())), box) << "box " << i;
  }
}

TEST_F(TableClaims, AChosenPairThatMakesNoRunSendsNothing) {
  Deal({Tile(3), Tile(4), Tile(8)});
  Discard(Tile(5));
  SetOption(view_->m_ChowOption, Tile(5), {Tile(3), Tile(4)});
  EXPECT_EQ(view_->DoChow(0, Tile(3), Tile(8)), 0);
  EXPECT_TRUE(RequestIds().empty());
}

TEST(TableClaimOrder, EqualShapesAreOrderedByPlaceAndNeverEqualToAnother) {
  // Three tiles of one shape and two pairs whose first tiles share a shape.
  const int32_t shapes[3] = {7, 7, 3};
  const int32_t pairs[2][2] = {{Tile(6, 0), Tile(4)}, {Tile(6, 1), Tile(7)}};
  using table::CDuoTableView;
  EXPECT_EQ(CDuoTableView::CompareShapes(&shapes[0], &shapes[0]), 0);
  EXPECT_EQ(CDuoTableView::CompareShapes(&shapes[0], &shapes[1]), -1);
  EXPECT_EQ(CDuoTableView::CompareShapes(&shapes[1], &shapes[0]), 1);
  EXPECT_EQ(CDuoTableView::CompareShapes(&shapes[2], &shapes[0]), -1);
  EXPECT_EQ(CDuoTableView::CompareShapes(&shapes[0], &shapes[2]), 1);
  EXPECT_EQ(CDuoTableView::CompareChowOptions(pairs[0], pairs[0]), 0);
  EXPECT_EQ(CDuoTableView::CompareChowOptions(pairs[0], pairs[1]), -1);
  EXPECT_EQ(CDuoTableView::CompareChowOptions(pairs[1], pairs[0]), 1);
}

// --- the claim buttons

TEST_F(TableClaims, EnablingTheClaimButtonsFlashesOncePerButton) {
  view_->ShowClaimButtonSet(1);
  view_->EnableAllClaimButtons(1);
  EXPECT_EQ(flashes_, 6);
  for (CImageButton* button : {view_->m_pBtnPung, view_->m_pBtnKong, view_->m_pBtnChow, view_->m_pBtnWin,
                               view_->m_pBtnPass, view_->m_pTingButton}) {
    EXPECT_TRUE(button->IsInputEnabled());
  }
  EXPECT_EQ(view_->IsClaimButtonEnabled(2), 1);
  view_->m_bKongButtonNormal = 0;
  view_->m_bChowButtonNormal = 0;
  view_->EnableAllClaimButtons(0);
  EXPECT_EQ(flashes_, 6);
  EXPECT_EQ(view_->IsClaimButtonEnabled(2), 0);
  EXPECT_EQ(view_->m_bKongButtonNormal, 1);
  EXPECT_EQ(view_->m_bChowButtonNormal, 1);
  EXPECT_FALSE(view_->m_pTingButton->IsInputEnabled());
}

TEST_F(TableClaims, TheClaimRowFollowsTheChowRuleAndTheArea) {
  struct Case {
    const char* name;
    EngineRect area;
    int32_t chows;
    std::vector<double> x;  // pass, win, ready hand, kong, pung, chow
    double y;
  };
  // Buttons 50 x 50, 60 pixels kept under the row for the hand.
  const Case cases[] = {
      {"chows, 1024 x 768", {0, 0, 1024, 768}, 1, {663, 723, 775, 827, 879, 931}, 638},
      {"no chows, 1024 x 768", {0, 0, 1024, 768}, 0, {688, 748, 800, 852, 904}, 638},
      {"chows, 800 x 600: the buttons touch", {0, 0, 800, 600}, 1, {505, 565, 615, 665, 715, 765}, 470},
      // Placed by the centring alone the chow button would end at 745: the row moves 5 pixels left.
      {"chows, 740 x 600: the row ends inside the area", {0, 0, 740, 600}, 1, {455, 515, 565, 615, 665, 715}, 470},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetAreaRect(&c.area);
    std::vector<uint8_t> info(store_.GetTableInfo().begin(), store_.GetTableInfo().end());
    platform::WriteLe32(info.data() + 0x70, uint32_t(c.chows));
    ASSERT_TRUE(store_.StoreTableInfo(info));
    view_->m_nHandTileHeight = 60;
    view_->m_pBtnChow->SetPosition(-1, -1);
    view_->PlaceClaimButtons();
    const CImageButton* buttons[] = {view_->m_pBtnPass, view_->m_pBtnWin,  view_->m_pTingButton,
                                     view_->m_pBtnKong, view_->m_pBtnPung, view_->m_pBtnChow};
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_DOUBLE_EQ(buttons[i]->GetX(), c.x[i]) << i;
      EXPECT_DOUBLE_EQ(buttons[i]->GetY(), c.y) << i;
    }
    if (c.chows == 0) {
      EXPECT_DOUBLE_EQ(view_->m_pBtnChow->GetX(), -1.0);
      // Shown as a set, the chow button keeps its state at a table without chows.
      view_->m_pBtnChow->Hide();
      view_->ShowClaimButtonSet(1);
      EXPECT_FALSE(view_->m_pBtnChow->IsShown());
      EXPECT_TRUE(view_->m_pBtnPung->IsShown());
    }
  }
}

TEST_F(TableClaims, ALookerOnNeverSeesOrUsesTheClaimButtons) {
  view_->EnableAllClaimButtons(0);
  flashes_ = 0;
  services_.lookerOn = true;
  view_->ShowClaimButtonSet(1);
  EXPECT_FALSE(view_->m_pBtnPass->IsShown());
  EXPECT_TRUE(view_->m_pTingButton->IsShown());
  view_->EnableClaimButton(1, 1);
  EXPECT_EQ(flashes_, 0);
  EXPECT_FALSE(view_->m_pBtnPung->IsInputEnabled());
  view_->OnPassButton();
  view_->OnKongButton();
  EXPECT_TRUE(RequestIds().empty());
}

TEST_F(TableClaims, CancellingTheOwnChoiceClearsSelectionsAndButtons) {
  Deal({Tile(1), Tile(2)});
  view_->m_apHandTiles[OWN][1]->m_bSelected = 1;
  view_->EnableAllClaimButtons(1);
  view_->m_nPendingClaim = 3;
  view_->CancelOwnClaimChoice();
  EXPECT_EQ(view_->m_nPendingClaim, 0);
  EXPECT_EQ(view_->m_apHandTiles[OWN][1]->m_bSelected, 0);
  EXPECT_FALSE(view_->m_pBtnPass->IsInputEnabled());
}

// --- hostile and impossible claims

TEST_F(TableClaims, ClaimsTheHandCannotMakeSendNothing) {
  // A concealed kong of a tile the hand does not hold.
  Deal({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(9)}, Tile(7));
  EXPECT_EQ(view_->DeclareConcealedKong(Tile(1, 3)), 0);
  // A kong whose face lies in an exposed chow.
  CMahjongTileSprite* chow = HandTile(17, Tile(2, 0));
  chow->m_bMovable = 0;
  chow->m_nMeldType = 3;
  view_->ToggleKongTile(HandTile(5, Tile(2, 1)));
  // A pung with every meld group of the own row taken.
  for (int top : {17, 13, 9, 5, 1}) {
    if (view_->m_apHandTiles[OWN][size_t(top)] == nullptr) HandTile(top, Tile(8))->m_bMovable = 0;
  }
  SetOption(view_->m_PungOption, Tile(9, 1), {Tile(9, 0), Tile(9, 2)});
  EXPECT_EQ(view_->CMahjongTableView::CompletePungClaim(), 0);
  EXPECT_TRUE(RequestIds().empty());
}

// --- the wait cursor

TEST_F(TableClaims, KongRequestsWaitUnderTheWaitCursor) {
  std::atomic<int> waitShown{-1};
  server_->SetRequestHandler([&](const WireMessage& request) -> std::optional<ScriptedReply> {
    if (request.MessageId() == 229047) waitShown = app_.IsWaitCursorShown() ? 1 : 0;
    return std::nullopt;
  });
  Deal({Tile(1, 0), Tile(1, 1), Tile(1, 2), Tile(1, 3)}, Tile(7));
  const platform::HCURSOR before = platform::GetCursor();
  server_->SetReply(229047, {10, KongResult(Tile(8), 44, 0)});
  EXPECT_EQ(view_->CMahjongTableView::DeclareConcealedKong(Tile(1, 0)), 1);
  EXPECT_EQ(waitShown.load(), 1);
  EXPECT_FALSE(app_.IsWaitCursorShown());
  EXPECT_EQ(platform::GetCursor(), before);
}

TEST_F(TableClaims, NestedWaitCursorsRestoreTheFirstCursorOnce) {
  TableApp app;
  const platform::HCURSOR arrow = platform::LoadCursor(nullptr, platform::IDC_ARROW);
  const platform::HCURSOR wait = platform::LoadCursor(nullptr, platform::IDC_WAIT);
  platform::SetCursor(arrow);
  app.BeginWaitCursor();
  app.BeginWaitCursor();
  EXPECT_EQ(platform::GetCursor(), wait);
  app.EndWaitCursor();
  EXPECT_EQ(platform::GetCursor(), wait);
  app.EndWaitCursor();
  EXPECT_EQ(platform::GetCursor(), arrow);
  app.EndWaitCursor();
  EXPECT_EQ(platform::GetCursor(), arrow);
  EXPECT_FALSE(app.IsWaitCursorShown());
}

}  // namespace
}  // namespace tabletest
