#include <cstdio>
#include <initializer_list>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineRect.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongDigits.h"

namespace table {

// The game information board beside the table's centre: the prevailing
// wind, which of its two hands is played, the dealer-repeat mark and the
// base silver. It is drawn again from the table record each time it shows.

namespace {

constexpr uint32_t INFO_COLOUR_KEY = 0xFF00FF;
constexpr double INFO_BOARD_DEPTH = 10500.0;
constexpr double INFO_PARTS_DEPTH = 10501.0;
constexpr int32_t INFO_TILE_WIDTH = 26, INFO_TILE_HEIGHT = 38;
// Screens this high or lower take the small board.
constexpr int32_t SMALL_INFO_SCREEN_HEIGHT = 600;
constexpr double INFO_FADE_STEP = 0.1;

// The pictures and places of one size of the board.
struct InfoBoardSkin {
  const char* winds[4];
  const char* hands[2];
  const char* handLabel;
  const char* dealerRepeat;
  const char* background;
  const char* silverLabel;
  const char* digits;
  const char* liang;
  EnginePoint silverLabelAt;
  EnginePoint silverTextAt;
  EnginePoint windAt;
  const char* jokerSilverLabel;
  const char* jokerLabel;
  EnginePoint jokerSilverLabelAt;
  EnginePoint jokerLabelAt;
  EnginePoint jokerSilverTextAt;
  EnginePoint jokerTileOffset;
};

constexpr InfoBoardSkin SMALL_INFO = {{"东", "南", "西", "北"},
                                      {"一", "二"},
                                      "局",
                                      "连庄",
                                      "gameinfo_bk_small",
                                      "底银",
                                      "digit_basesdeposit_small",
                                      "deposit_liang_small",
                                      {1, 32},
                                      {60, 33},
                                      {11, 13},
                                      "info_deposite_small",
                                      "info_joker_small",
                                      {1, 3},
                                      {1, 25},
                                      {60, 10},
                                      {75, 10}};
constexpr InfoBoardSkin LARGE_INFO = {{"txet_东2", "txet_南2", "txet_西2", "txet_北2"},
                                      {"txet_一2", "txet_二2"},
                                      "txet_局",
                                      "text_连庄",
                                      "gameinfo_bk_big",
                                      "text_底银",
                                      "digit_basesdeposit_big",
                                      "deposit_liang_big",
                                      {6, 44},
                                      {75, 50},
                                      {18, 23},
                                      "info_deposite_big",
                                      "info_joker_big",
                                      {5, 5},
                                      {5, 50},
                                      {75, 15},
                                      {95, 20}};

const InfoBoardSkin& InfoSkinFor(int32_t screenHeight) {
  return screenHeight <= SMALL_INFO_SCREEN_HEIGHT ? SMALL_INFO : LARGE_INFO;
}

void DrawNaturalSize(CEngineActor& actor, CEngineSprite* board, const char* skinName, EnginePoint at) {
  ImagePlacement image;
  actor.GetImage(&image, skinName, 0);
  board->DrawImage(&image, at.x, at.y, image.width, image.height, 0.0, 1.0);
}

}  // namespace

void CDuoTableView::CreateGameInfo() {
  ImagePlacement image;
  GetImage(&image, "gameinfo_bk_big", 0);
  m_pGameInfoBig = CreateSprite(image.width, image.height, INFO_COLOUR_KEY);
  if (m_pGameInfoBig == nullptr) return;
  m_pGameInfoBig->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  m_pGameInfoBig->SetZ(INFO_BOARD_DEPTH);
  m_pInfoTileSprite = CreateSprite(INFO_TILE_WIDTH, INFO_TILE_HEIGHT, INFO_COLOUR_KEY);
  if (m_pInfoTileSprite != nullptr) {
    m_pInfoTileSprite->SetZ(INFO_PARTS_DEPTH);
    m_pGameInfoBig->AddChild(m_pInfoTileSprite, CHILD_LINK_FOLLOW_ALL);
  }
  m_pInfoDigits = new CMahjongDigits;
  AddObject(m_pInfoDigits);
  m_pInfoDigits->CreateDigits("底银", IMAGE_TEXT_GLYPH_SIZE);
  m_pInfoDigits->SetZeroPad(false);
  auto part = [&](const char* skinName) {
    CEngineImage* created = CreateImage(GetImage(&image, skinName, 0));
    if (created != nullptr) created->SetZ(INFO_PARTS_DEPTH);
    return created;
  };
  m_pInfoWindImage = part("txet_南2");
  m_pInfoHandNumberImage = part("txet_一2");
  m_pInfoHandLabel = part("txet_局");
  m_pInfoDealerRepeatImage = part("text_连庄");
}

void CDuoTableView::ShowGameInfo(int show) {
  if (m_pGameInfoBig == nullptr) CreateGameInfo();
  if (m_pGameInfoBig == nullptr) return;
  if (show == 0) {
    for (CEngineObject* object : std::initializer_list<CEngineObject*>{
             m_pGameInfoBig, m_pInfoDealerRepeatImage, m_pInfoHandLabel, m_pInfoHandNumberImage, m_pInfoWindImage}) {
      ShowOrHide(object, false);
    }
    return;
  }
  DrawGameInfo();
  m_pGameInfoBig->Show();
  m_pGameInfoBig->SetAlpha(0.0);
  m_pGameInfoBig->Invalidate();
  // The fade of an earlier deal may still run: its steps would add to this one's.
  CancelObjectTasks(m_pGameInfoBig->GetId());
  StartFade(m_pGameInfoBig, INFO_FADE_STEP, 1.0, 0, nullptr);
  const CDuoGameData* store = GetGameData();
  ShowOrHide(m_pInfoDealerRepeatImage, store != nullptr && store->GetRoundWord() != 0);
  for (CEngineObject* object :
       std::initializer_list<CEngineObject*>{m_pInfoHandLabel, m_pInfoHandNumberImage, m_pInfoWindImage}) {
    ShowOrHide(object, true);
  }
}

void CDuoTableView::DrawGameInfo() {
  CEngineSprite* board = m_pGameInfoBig;
  const CDuoGameData* store = GetGameData();
  if (board == nullptr || store == nullptr) return;
  board->Clear();
  int hand = 0;
  int wind = store->GetRoundPosition(hand);
  if (wind < 0 || hand < 0) {
    // A negative counter has no wind: it is counted from the east like any other.
    WriteRunLog("table: hand counter with wind %d and hand %d taken modulo", wind, hand);
    wind = (wind + 4) % 4;
    hand = (hand + 2) % 2;
  }
  const InfoBoardSkin& skin = InfoSkinFor(GetScreenHeight());
  m_bInfoDrawnSmall = &skin == &SMALL_INFO;
  // The canvas takes the size's picture before the picture is drawn, so a
  // change of size never draws into the other size's canvas.
  ImagePlacement background;
  GetImage(&background, skin.background, 0);
  board->ResizeCanvas(background.width, background.height);
  board->Resize(background.width, background.height);
  board->DrawImage(&background, 0, 0, background.width, background.height, 0.0, 1.0);

  const bool joker = store->HasInfoWord90();
  DrawNaturalSize(*this, board, joker ? skin.jokerSilverLabel : skin.silverLabel,
                  joker ? skin.jokerSilverLabelAt : skin.silverLabelAt);
  if (joker) DrawNaturalSize(*this, board, skin.jokerLabel, skin.jokerLabelAt);
  if (m_pInfoDigits != nullptr) {
    m_pInfoDigits->ReloadDigits(skin.digits);
    ImagePlacement liang;
    m_pInfoDigits->SetGlyph("两", GetImage(&liang, skin.liang, 0));
    m_pInfoDigits->Invalidate();
    char text[24];
    std::snprintf(text, sizeof(text), "%d两", store->GetBaseSilver());
    const EnginePoint at = joker ? skin.jokerSilverTextAt : skin.silverTextAt;
    m_pInfoDigits->DrawTextTo(board, at.x, at.y, text, IMAGE_TEXT_DRAW_LEFT);
  }
  CEngineImage* const row[] = {m_pInfoWindImage, m_pInfoHandNumberImage, m_pInfoHandLabel, m_pInfoDealerRepeatImage};
  const char* const rowPictures[] = {skin.winds[wind], skin.hands[hand], skin.handLabel, skin.dealerRepeat};
  if (!joker) {
    for (size_t i = 0; i < std::size(row); ++i) {
      ImagePlacement image;
      if (row[i] != nullptr) row[i]->SetImage(GetImage(&image, rowPictures[i], 0), true);
    }
  }
  if (joker && m_pInfoTileSprite != nullptr) {
    ImagePlacement tile;
    GetImage(&tile, "800_middle3", 0);
    m_pInfoTileSprite->DrawImage(&tile, 0, 0, INFO_TILE_WIDTH, INFO_TILE_HEIGHT, 0.0, 1.0);
  }
  PlaceGameInfo();
  // The wind labels keep clear of the board in its place.
  PlaceWindLabels();
}

// Beside the table's middle, where the clock stands: placed again with the table whenever its area
// changes, as when the side panel folds or opens during a hand.
void CDuoTableView::PlaceGameInfo() {
  CEngineSprite* board = m_pGameInfoBig;
  const CDuoGameData* store = GetGameData();
  if (board == nullptr || store == nullptr) return;
  const InfoBoardSkin& skin = InfoSkinFor(GetScreenHeight());
  // The window changed between the small board's screens and the large one's (a restore from
  // maximized): the board and its title are drawn again in this size's pictures, which places them.
  if (board->IsShown() != 0 && (&skin == &SMALL_INFO) != m_bInfoDrawnSmall) {
    DrawGameInfo();
    return;
  }
  EngineRect area;
  GetAreaRect(&area);
  const bool joker = store->HasInfoWord90();
  CEngineImage* const row[] = {m_pInfoWindImage, m_pInfoHandNumberImage, m_pInfoHandLabel, m_pInfoDealerRepeatImage};
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  board->SetPosition(area.left + w / 2 + board->GetWidth() / 2, area.top + h / 2 - 35);
  if (joker) {
    if (m_pInfoTileSprite != nullptr) {
      m_pInfoTileSprite->SetPosition(board->GetLeft() + skin.jokerTileOffset.x,
                                     board->GetY() + skin.jokerTileOffset.y);
    }
  } else {
    // One row from the wind on: each picture's left edge on the right edge of the one before.
    double x = board->GetLeft() + skin.windAt.x;
    const double y = board->GetTop() + skin.windAt.y;
    for (size_t i = 0; i < std::size(row); ++i) {
      if (row[i] == nullptr) continue;
      if (i > 0) x += row[i]->GetWidth() / 2;
      row[i]->SetPosition(x, y);
      row[i]->Invalidate();
      x += row[i]->GetWidth() / 2;
    }
  }
  board->Invalidate();
}

// The two-player board is the one of DrawGameInfo: the family's two boxes are not used.
void CDuoTableView::ShowGameInfoBig(int) {}
void CDuoTableView::ShowGameInfoSmall() {}

}  // namespace table
