#include "table/boards/CDuoPlayerBoard.h"

#include <algorithm>
#include <cstdio>

#include "engine/controls/CImageFontText.h"
#include "engine/controls/CToolTip.h"
#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/boards/CGameResultPanel.h"

namespace table {

namespace {

constexpr double FACE_DEPTH = 1000.0;
constexpr double PART_LIFT = 0.1;
// The face's parts move, turn and take z changes with it but show on their own.
constexpr uint32_t FACE_PART_LINKS =
    CHILD_LINK_ROTATE | CHILD_LINK_INVALIDATE | CHILD_LINK_SIZE | CHILD_LINK_Z | CHILD_LINK_MOVE;
constexpr int32_t SIDE_PANEL_WIDTH = 135;
constexpr int32_t SIDE_PANEL_HEIGHT = 270;
constexpr int32_t LEVEL_PANEL_WIDTH = 135;
constexpr int32_t LEVEL_PANEL_HEIGHT = 108;
constexpr int32_t TIP_WIDTH = 120;
// Between the own level panel's name frame and the own hand row above which it stands on a narrow table.
constexpr int32_t LEVEL_PANEL_ROW_GAP = 4;
constexpr int32_t LEVEL_TITLE_X = 100;
// Between hands, wider "MainGame" areas lay the flower row onto the place of the hidden face.
constexpr int32_t WIDE_TABLE = 1080;
constexpr int32_t LEVEL_PANEL_TABLE = 760;
constexpr int32_t FLOWER_TILE_FIRST = 136;
// How far the flower row's picture reaches under the face beside it, and the least gap between the
// row and the table's edge.
constexpr double OWN_ROW_UNDER_FACE = 60, TOP_ROW_UNDER_FACE = 5, FLOWER_ROW_EDGE_GAP = 2;
// Between the flower row's outer flower and the mark beyond it on a wide table.
constexpr double MARK_GAP = 15;
// Between the level panel's name frame and the ready image under it.
constexpr double STATE_IMAGE_GAP = 5;
constexpr int32_t FLOWER_FRAME_OWNED = 2;
constexpr int OWN_SEAT = 3;
constexpr int TOP_SEAT = 1;
constexpr uint32_t EVENT_FRAME_SHOW_DETAIL = 80000047;
constexpr uint32_t EVENT_FRAME_HIDE_DETAIL = 80000048;
constexpr uint32_t FACE_TEXT_COLOUR = 0xFFFFFF;
constexpr uint32_t NAME_COLOUR = 0xF4FEFF;
constexpr uint32_t LEVEL_COLOUR = 0x000000;
constexpr const char* FLOWER_NAMES[CDuoPlayerBoard::FLOWER_MARKS] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};
constexpr const char* LEVEL_TITLES[] = {"初出茅庐", "略知一二", "普普通通", "平平常常", "略有小成",
                                        "已有小成", "鹤立鸡群", "驾轻就熟", "青出于蓝", "融会贯通",
                                        "心领神会", "炉火纯青", "了然于胸", "略有大成", "已有大成",
                                        "豁然贯通", "非比寻常", "出类拔萃", "技冠群雄", "罕有敌手"};
constexpr int32_t EXCHANGE_DISCOUNTS[] = {99, 98, 97, 96, 94, 92, 90, 88, 85, 82, 79, 76, 72, 68, 64, 60};
constexpr int32_t DISCOUNT_FROM_LEVEL = 21;
constexpr int32_t LEVELS_PER_STEP = 5;

void SetCentre(CEngineObject* object, double x, double y) {
  if (object == nullptr) return;
  object->SetPosition(x, y);
  object->Invalidate();
}

int32_t FrameHeight(CEngineActor& actor, const char* element) {
  ImagePlacement placement;
  return actor.GetImage(&placement, element, 0)->height;
}

void DrawLabel(CEngineSprite* sprite, int32_t x, int32_t y, const char* text, const char* font, int32_t size,
               int32_t weight, uint32_t colour) {
  sprite->SetFont(size, weight, font);
  sprite->SetTextColour(colour, 1.0);
  sprite->DrawTextCentred(x, y, text);
}

// The state image beside whichever of the face and the level panel shows.
// Between hands the face is hidden and the level panel stands for it in the
// table's corner, too near the edge for the image on its left: the image
// goes under the panel's name frame.
void PlaceBesideBoard(CEngineImage& image, const CEngineSprite* face, const CEngineSprite* panel,
                      const CEngineSprite* nameFrame) {
  const bool panelOnly = (face == nullptr || face->IsShown() == 0) && panel != nullptr && panel->IsShown() != 0;
  if (panelOnly) {
    const bool framed = nameFrame != nullptr && nameFrame->IsShown() != 0;
    const double bottom = framed ? nameFrame->GetBottom() : panel->GetBottom();
    image.SetPosition(panel->GetX(), bottom + STATE_IMAGE_GAP + image.GetHeight() / 2);
  } else if (face != nullptr) {
    image.SetPosition(face->GetLeft() - 5, face->GetY() + 3);
  }
}

std::string LevelText(int32_t level) {
  char text[32];
  std::snprintf(text, sizeof text, "Lv%d", level);
  return text;
}

}  // namespace

// --- the view, the application and the table area

CDuoTableView* CDuoPlayerBoard::TableView() const {
  return dynamic_cast<CDuoTableView*>(FindObjectByName(shell::MAIN_GAME_NAME));
}

shell::CGameApp* CDuoPlayerBoard::App() const {
  const CDuoTableView* view = TableView();
  return view != nullptr ? view->GetApplication() : nullptr;
}

bool CDuoPlayerBoard::HasValidChair() const { return m_nChair >= 0 && m_nChair < shell::SEAT_COUNT; }

EngineRect CDuoPlayerBoard::TableRect() const {
  EngineRect rect;
  if (const CDuoTableView* view = TableView()) view->GetAreaRect(&rect);
  return rect;
}

// --- construction and placement

void CDuoPlayerBoard::Build(int seat) {
  m_nSeat = seat;
  ImagePlacement placement;
  GetImage(&placement, "PlayerBoardSmall", 0);
  m_pFace = CreateSprite(placement.width, placement.height, SPRITE_DEFAULT_COLOUR_KEY);
  if (m_pFace == nullptr) return;
  m_pFace->SetTopmost();
  m_pFace->SetZ(FACE_DEPTH);
  m_pFace->SetTextColour(FACE_TEXT_COLOUR, 1.0);
  SetBody(m_pFace, CHILD_LINK_FOLLOW_ALL);
  const double partZ = m_pFace->GetZ() + PART_LIFT;
  const double faceY = m_pFace->GetY();

  m_pDiceSurface = CreateSprite(50, 30, SPRITE_DEFAULT_COLOUR_KEY);
  m_pDiceSurface->SetPosition(m_pFace->GetLeft() + 20, faceY + 3);
  m_pDiceSurface->SetZ(partZ);
  m_pFace->AddChild(m_pDiceSurface, FACE_PART_LINKS);

  m_pMarkImage = CreateImage(GetImage(&placement, "animation_AutoPlay", 0));
  m_pMarkImage->SetZ(partZ);
  m_pFace->AddChild(m_pMarkImage, FACE_PART_LINKS);

  // Made as on every board of the family; this game never shows the count.
  m_pFlowerDigits = new CNumberDisplay;
  AddObject(m_pFlowerDigits);
  m_pFlowerDigits->CreateDigits("digit_flower", 2);
  m_pFlowerDigits->SetPosition(m_pFace->GetRight() - 40, faceY + 1);
  m_pFlowerDigits->SetZ(partZ);
  m_pFlowerDigits->Invalidate();
  m_pFace->AddChild(m_pFlowerDigits, FACE_PART_LINKS);

  char name[32];
  std::snprintf(name, sizeof name, "玩家姓名板%d", seat);
  SetName(name);

  m_pFlowerRowBase = CreateImage(GetImage(&placement, "花字底", 0));
  for (size_t i = 0; i < m_apFlowerMarks.size(); ++i) {
    m_apFlowerMarks[i] = CreateImage(GetImage(&placement, FLOWER_NAMES[i], 0));
    ShowOrHide(m_apFlowerMarks[i], false);
  }
  ShowOrHide(m_pFlowerRowBase, false);

  PlaceMarkImage(false);

  m_pSidePanel = CreateSprite(SIDE_PANEL_WIDTH, SIDE_PANEL_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  m_pSidePanel->SetZ(partZ);
  m_pSidePanel->Hide();

  m_pLevelPanel = CreateSprite(LEVEL_PANEL_WIDTH, LEVEL_PANEL_HEIGHT, SPRITE_DEFAULT_COLOUR_KEY);
  m_pLevelPanel->SetZ(m_pFace->GetZ());
  m_pLevelPanel->Hide();
  GetImage(&placement, "玩家信息框", 0);
  m_pLevelInfoFrame = CreateSprite(placement.width, placement.height, SPRITE_DEFAULT_COLOUR_KEY);
  m_pLevelInfoFrame->SetZ(m_pLevelPanel->GetZ() - 1);
  m_pLevelPanel->AddChild(m_pLevelInfoFrame, CHILD_LINK_FOLLOW_ALL);

  CreateTingMarks();
  m_pDoubleMark = CreateImage(GetImage(&placement, "加倍字", 0));
  ShowOrHide(m_pDoubleMark, false);
}

void CDuoPlayerBoard::CreateTingMarks() {
  ImagePlacement placement;
  m_pTingMark = CreateImage(GetImage(&placement, "text_听", 0));
  if (m_pTingMark != nullptr) m_pTingMark->SetZ(FACE_DEPTH);
  m_pTingAutoMark = CreateImage(GetImage(&placement, "text_听牌自动打", 0));
  ShowTingMark(0);
}

void CDuoPlayerBoard::PlaceBoard() {
  const EngineRect r = TableRect();
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  const int32_t boardHeight = FrameHeight(*this, "PlayerBoardSmall");
  const int32_t infoHeight = m_pLevelInfoFrame != nullptr ? int32_t(m_pLevelInfoFrame->GetHeight()) : 0;
  if (m_nSeat == OWN_SEAT) {
    SetPosition(FaceCentreX(r), r.bottom - boardHeight / 2 + 4);
    SetCentre(m_pSidePanel, r.left + 4 * w / 5 - SIDE_PANEL_WIDTH / 2, r.top + 7 * h / 8 - SIDE_PANEL_HEIGHT / 2);
    SetCentre(m_pLevelPanel, r.left + w / 30 + LEVEL_PANEL_WIDTH / 2, OwnLevelPanelCentreY(r, infoHeight));
  } else if (m_nSeat == TOP_SEAT) {
    SetPosition(FaceCentreX(r), r.top + boardHeight / 2);
    SetCentre(m_pSidePanel, r.left + w / 5 + SIDE_PANEL_WIDTH / 2, r.top + h / 8 + SIDE_PANEL_HEIGHT / 2);
    SetCentre(m_pLevelPanel, r.left + w / 30 + LEVEL_PANEL_WIDTH / 2, r.top + h / 50 + LEVEL_PANEL_HEIGHT / 2);
  }
  Invalidate();
  Layout();
  PlaceFlowerRow();
  PlaceTingMarks();
  PlaceDoubleMark();
}

// The face stands at the table's middle, the flower row beside it on all but the wide tables between hands
// (the own row left of it, the top one right of it; see PlaceFlowerRow): on a table too narrow for both at
// the middle (beside the open side panel on a small screen) the face moves aside, until the row ends at
// the table's edge.
double CDuoPlayerBoard::FaceCentreX(const EngineRect& r) const {
  const double middle = r.left + (r.right - r.left) / 2;
  if (r.right - r.left > WIDE_TABLE || m_pFlowerRowBase == nullptr || m_pFace == nullptr) return middle;
  const double row = m_pFlowerRowBase->GetWidth(), face = m_pFace->GetWidth();
  if (m_nSeat == OWN_SEAT) return std::max(middle, r.left + FLOWER_ROW_EDGE_GAP + row - OWN_ROW_UNDER_FACE + face / 2);
  return std::min(middle, r.right - FLOWER_ROW_EDGE_GAP - row + TOP_ROW_UNDER_FACE - face / 2);
}

// The own level panel stands in the bottom-left corner, its name frame under it. On a table so narrow
// that the own melds would start under it, it stands above the own hand row instead: the frame ends
// LEVEL_PANEL_HEIGHT below the panel's centre.
int32_t CDuoPlayerBoard::OwnLevelPanelCentreY(const EngineRect& r, int32_t infoHeight) const {
  const int32_t corner = r.bottom - LEVEL_PANEL_HEIGHT / 2 - infoHeight - 25;
  CDuoTableView* view = TableView();
  if (view == nullptr) return corner;
  EngineRect row{};
  view->GetHandRowRect(OWN_SEAT, row);
  const int32_t panelRight = r.left + (r.right - r.left) / 30 + LEVEL_PANEL_WIDTH;
  if (row.left + CDuoTileSprite::OWN_MELD_INDENT > panelRight) return corner;
  return std::min(corner, row.top - LEVEL_PANEL_ROW_GAP - LEVEL_PANEL_HEIGHT);
}

void CDuoPlayerBoard::Layout() {
  const CDuoTableView* view = TableView();
  if (m_pStateImage == nullptr || view == nullptr) return;
  const EngineRect r = TableRect();
  const int32_t w = r.right - r.left;
  const int32_t h = int32_t(m_pStateImage->GetHeight());
  const auto& m = view->m_aTileMetrics;
  if (m_nSeat == OWN_SEAT) {
    m_pStateImage->SetPosition(r.left + w / 2, r.bottom - view->m_nHandTileHeight - m[3] - 2 * m[4] - 95 - h / 2);
  } else if (m_nSeat == TOP_SEAT) {
    // The settlement's boards cover the middle of the table, either chair's
    // board over the place the image has in a hand, and a drawn round's board
    // leaves the river that place lies on shown: it moves beside the board.
    const shell::CGameApp* app = App();
    const bool ownChair = app != nullptr && m_nChair == app->GetMyChair();
    int isWinner = 0;
    const CGameResultPanel* panel = view->m_pResultPanel;
    const bool settlement = panel != nullptr && !ownChair &&
                            (panel->IsBoardShownForChair(m_nChair, isWinner) != 0 || panel->IsDrawBoardShown());
    if (settlement) {
      PlaceBesideBoard(*m_pStateImage, m_pFace, m_pLevelPanel, m_pLevelInfoFrame);
    } else {
      m_pStateImage->SetPosition(r.left + w / 2, r.top + m[3] + 2 * m[4] + m[9] + m[10] + 55 + h / 2);
    }
  }
  m_pStateImage->Invalidate();
}

void CDuoPlayerBoard::PlaceFlowerRow() {
  if (TableView() == nullptr || m_pFlowerRowBase == nullptr || m_pFace == nullptr) return;
  const EngineRect r = TableRect();
  const bool wide = r.right - r.left > WIDE_TABLE && StandsByLevelPanel();
  const double baseWidth = m_pFlowerRowBase->GetWidth();
  double x = 0;
  double y = 0;
  if (m_nSeat == OWN_SEAT) {
    x = wide ? m_pFace->GetX() + 40 : m_pFace->GetLeft() - baseWidth / 2 + OWN_ROW_UNDER_FACE;
    y = r.bottom - 20;
  } else if (m_nSeat == TOP_SEAT) {
    x = wide ? m_pFace->GetX() + 40 : m_pFace->GetRight() + baseWidth / 2 - TOP_ROW_UNDER_FACE;
    y = wide ? m_pFace->GetY() : m_pFace->GetY() - 2;
  }
  const double partZ = m_pFace->GetZ() + PART_LIFT;
  m_pFlowerRowBase->SetPosition(int32_t(x), int32_t(y));
  m_pFlowerRowBase->SetZ(partZ);
  m_pFlowerRowBase->Invalidate();
  const int32_t firstX = int32_t(m_pFlowerRowBase->GetLeft() + 15) + 17;
  for (size_t i = 0; i < m_apFlowerMarks.size(); ++i) {
    if (m_apFlowerMarks[i] == nullptr) continue;
    m_apFlowerMarks[i]->SetPosition(firstX + 27 * int32_t(i), m_pFlowerRowBase->GetY());
    m_apFlowerMarks[i]->SetZ(partZ);
    m_apFlowerMarks[i]->Invalidate();
  }
  PlaceMarkImage(wide);
}

void CDuoPlayerBoard::PlaceMarkImage(bool wide) {
  if (m_pMarkImage == nullptr || m_pFace == nullptr) return;
  const double y = m_pFace->GetY() + 3;
  const double half = m_pMarkImage->GetWidth() / 2;
  CEngineImage* first = m_apFlowerMarks.front();
  CEngineImage* last = m_apFlowerMarks.back();
  // Between hands a wide table lays the flower row over the hidden face's place: the auto-play,
  // offline or dan mark stands beyond the row's outer flower instead of beside the face, where the
  // row's flowers would lie under it.
  if (wide && m_nSeat == OWN_SEAT && last != nullptr) {
    m_pMarkImage->SetPosition(last->GetRight() + MARK_GAP + half, y);
  } else if (wide && m_nSeat == TOP_SEAT && first != nullptr) {
    m_pMarkImage->SetPosition(first->GetLeft() - MARK_GAP - half, y);
  } else if (m_nSeat == TOP_SEAT) {
    m_pMarkImage->SetPosition(m_pFace->GetLeft() - 50, y);
  } else {
    m_pMarkImage->SetPosition(m_pFace->GetRight() + 35, y);
  }
  m_pMarkImage->Invalidate();
}

void CDuoPlayerBoard::PlaceTingMarks() {
  const CDuoTableView* view = TableView();
  if (view == nullptr || m_pFace == nullptr) return;
  const EngineRect r = TableRect();
  const int32_t w = r.right - r.left;
  if (m_nSeat == OWN_SEAT) {
    const double baseHeight = m_pFlowerRowBase != nullptr ? m_pFlowerRowBase->GetHeight() : 0;
    int32_t y = int32_t(r.bottom - view->m_nHandTileHeight - 35 - baseHeight / 2 - 5);
    if (w <= WIDE_TABLE) y += 10;
    if (m_pTingMark != nullptr) m_pTingMark->SetPosition(int32_t(m_pFace->GetX()) - 15, y);
    if (m_pTingAutoMark != nullptr) m_pTingAutoMark->SetPosition(r.left + w / 2, y);
  } else if (m_nSeat == TOP_SEAT && m_pTingMark != nullptr) {
    // Left of the face where the face moved aside on a narrow table.
    const double half = m_pTingMark->GetWidth() / 2;
    m_pTingMark->SetPosition(std::min(double(r.left + w / 5), m_pFace->GetLeft() - half - 2), m_pFace->GetY() + 8);
  }
  if (m_pTingMark != nullptr) m_pTingMark->Invalidate();
  if (m_pTingAutoMark != nullptr) m_pTingAutoMark->Invalidate();
}

void CDuoPlayerBoard::PlaceDoubleMark() {
  const CDuoTableView* view = TableView();
  if (view == nullptr || m_pDoubleMark == nullptr) return;
  const EngineRect r = TableRect();
  const int32_t h = r.bottom - r.top;
  // Smaller tables keep the mark nearer the middle and closer to the tiles.
  struct Margins {
    int32_t above, right, extra;
  };
  Margins m{65, 0, 9};
  if (h < 600) {
    m = {50, 50, 0};
  } else if (h == 600) {
    m = {65, 50, 5};
  } else if (h < 768) {
    m = {65, 0, 5};
  } else if (h < 900) {
    m = {65, 0, 7};
  }
  int32_t x = r.right + m.right - 180;
  // On a narrow table (beside the open panel) the words keep right of the rivers' tiles.
  EngineRect river{};
  if (view->GetShownRiverRect(m_nSeat, river)) x = std::max(x, river.right + int32_t(m_pDoubleMark->GetWidth()) / 2 + 2);
  if (m_nSeat == OWN_SEAT) {
    m_pDoubleMark->SetPosition(x, r.bottom - view->m_nHandTileHeight - m.extra - m.above - 115);
  } else if (m_nSeat == TOP_SEAT) {
    m_pDoubleMark->SetPosition(x, r.top + view->m_aTileMetrics[21] + view->m_aTileMetrics[22] + m.extra + 107);
  }
  m_pDoubleMark->Invalidate();
}

// --- the chair, its marks and leaving

void CDuoPlayerBoard::ShowRankMark(int chair) {
  // Chair -1 and chairs outside the seat table name no player.
  if (chair < 0 || chair >= shell::SEAT_COUNT) return;
  m_nChair = chair;
  ShowDetailTip();
  ShowDanMarkOrHide();
  const shell::CGameApp* app = App();
  if (app != nullptr && app->IsMatchMode()) SetMatchInfo(0, 0);
  if (m_pFace != nullptr) {
    for (uint32_t source : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_MOUSE_DOWN, EVENT_RBUTTON_DOWN}) {
      m_pFace->UnbindEvent(source);
    }
    m_pFace->BindEventTo(EVENT_MOUSE_ENTER, GetId(), EVENT_BOARD_HOVER_ON, 0, 0);
    m_pFace->BindEventTo(EVENT_MOUSE_LEAVE, GetId(), EVENT_BOARD_HOVER_OFF, 0, 0);
    BindDetailBoardClick(m_pFace, EVENT_MOUSE_DOWN, EVENT_FRAME_SHOW_DETAIL);
    BindDetailBoardClick(m_pFace, EVENT_RBUTTON_DOWN, EVENT_FRAME_HIDE_DETAIL);
  }
  Show();
  Invalidate();
  RequestLevelOfNewPlayer();
}

void CDuoPlayerBoard::RequestLevelOfNewPlayer() {
  const shell::CGameApp* app = App();
  const uint32_t player = app != nullptr ? uint32_t(app->GetSeatUserId(m_nChair)) : 0;
  if (m_nLevelAskedFor == player) return;
  CDuoTableView* view = TableView();
  if (view == nullptr) return;
  m_nLevelAskedFor = player;
  view->RequestLevelInfoAfterQueue();
}

void CDuoPlayerBoard::BindDetailBoardClick(CEngineObject* target, uint32_t sourceEventId, uint32_t frameEventId) {
  const CEngineObject* frame = FindObjectByName(shell::GAME_FRAME_NAME);
  const shell::CGameApp* app = App();
  if (frame == nullptr || app == nullptr) return;
  target->BindEventTo(sourceEventId, frame->GetId(), frameEventId, uintptr_t(uint32_t(app->GetSeatUserId(m_nChair))),
                      0);
}

void CDuoPlayerBoard::ShowElementFrame(CEngineImage* image, const char* element, int32_t frame) {
  if (image == nullptr) return;
  ImagePlacement placement;
  image->SetImage(GetImage(&placement, element, frame), true);
}

void CDuoPlayerBoard::ShowDanMarkOrHide() {
  if (m_pMarkImage == nullptr) return;
  const shell::CGameApp* app = App();
  const int32_t grade = app != nullptr && HasValidChair() ? app->GetMatchRecordValue(m_nChair) : -1;
  m_pMarkImage->SetAlpha(1.0);
  if (grade >= 0) ShowElementFrame(m_pMarkImage, "bit_Duan", grade);
  ShowOrHide(m_pMarkImage, grade >= 0);
}

void CDuoPlayerBoard::StartMarkPulse(const char* element) {
  CancelObjectTasks(m_pMarkImage->GetId());
  ShowElementFrame(m_pMarkImage, element, 0);
  ShowOrHide(m_pMarkImage, true);
  StartAlphaPulse(m_pMarkImage, 0.1, 3, 200, 1.0, 0.3, nullptr);
}

void CDuoPlayerBoard::ShowAutoPlay(int on) {
  if (m_pMarkImage == nullptr) return;
  if (on) {
    StartMarkPulse("animation_AutoPlay");
    return;
  }
  // The mark image is shared: switching off gives the dan mark back.
  CancelObjectTasks(m_pMarkImage->GetId());
  ShowDanMarkOrHide();
}

void CDuoPlayerBoard::ShowOffline(int on) {
  m_bOffline = on;
  if (m_pMarkImage == nullptr) return;
  if (on) {
    StartMarkPulse("animation_Offline");
    return;
  }
  CancelObjectTasks(m_pMarkImage->GetId());
  ShowDanMarkOrHide();
}

void CDuoPlayerBoard::Clear() {
  if (m_pFace != nullptr) m_pFace->UnbindEvent(EVENT_MOUSE_ENTER);
  HideReady();
  HideStateImage();
  HideBankerDice();
  if (const CDuoTableView* view = TableView(); view != nullptr && view->GetGameData() != nullptr) {
    view->GetGameData()->ClearChairStarted(m_nChair);
  }
  m_nChair = -1;
  m_nLevelAskedFor.reset();
  m_bHighlight = 0;
  m_nFlowerCount = 0;
  HideSidePanel();
  HideLevelPanel();
  ShowAutoPlay(0);
  Hide();
  Invalidate();
}

void CDuoPlayerBoard::ResetRound() {
  m_nFlowerCount = 0;
  m_bHighlight = 0;
  ShowDetailTip();
  HideReady();
  // Every reset of a hand, the round start's too (the settlement may have closed without one): the
  // last hand's flowers never show lit into the next hand's doubling; its deal shows the row again.
  HideFlowerRow();
}

// --- flower row, ready-hand and doubling marks, panels

void CDuoPlayerBoard::ShowFlowerCount() {
  ShowOrHide(m_pFlowerRowBase, true);
  for (size_t i = 0; i < m_apFlowerMarks.size(); ++i) {
    ShowElementFrame(m_apFlowerMarks[i], FLOWER_NAMES[i], 0);
    ShowOrHide(m_apFlowerMarks[i], true);
  }
}

void CDuoPlayerBoard::ShowFlowerTiles() {
  std::array<int32_t, FLOWER_MARKS> flowers{};
  int count = 0;
  const CDuoTableView* view = TableView();
  if (view != nullptr && view->GetGameData() != nullptr && HasValidChair()) {
    count = std::clamp(view->GetGameData()->GetFlowers(m_nChair, flowers), 0, FLOWER_MARKS);
  }
  ShowOrHide(m_pFlowerRowBase, true);
  for (size_t i = 0; i < m_apFlowerMarks.size(); ++i) ShowElementFrame(m_apFlowerMarks[i], FLOWER_NAMES[i], 0);
  for (int i = 0; i < count; ++i) {
    const int32_t index = flowers[size_t(i)] - FLOWER_TILE_FIRST;
    if (index < 0 || index >= FLOWER_MARKS) continue;
    ShowElementFrame(m_apFlowerMarks[size_t(index)], FLOWER_NAMES[index], FLOWER_FRAME_OWNED);
  }
  for (CEngineImage* mark : m_apFlowerMarks) ShowOrHide(mark, true);
}

void CDuoPlayerBoard::PlayFlowerMark(int index, const EngineEvent* done) {
  if (index < 0 || index >= FLOWER_MARKS || m_apFlowerMarks[size_t(index)] == nullptr) return;
  CEngineImage* mark = m_apFlowerMarks[size_t(index)];
  ShowElementFrame(mark, FLOWER_NAMES[index], 0);
  // The strip plays three times over; only the last run reports its end.
  BeginTaskGroup();
  StartFrameAnimation(mark, FRAME_ANIM_FRAMES, -1, 0, 100, nullptr);
  NextTaskGroup();
  StartFrameAnimation(mark, FRAME_ANIM_FRAMES, -1, 0, 100, nullptr);
  NextTaskGroup();
  StartFrameAnimation(mark, FRAME_ANIM_FRAMES, -1, 0, 100, done);
  EndTaskGroup();
}

void CDuoPlayerBoard::ShowFlowerMark(int index) {
  if (index >= 0 && index < FLOWER_MARKS) ShowOrHide(m_apFlowerMarks[size_t(index)], true);
}

void CDuoPlayerBoard::HideFlowerRow() {
  ShowOrHide(m_pFlowerRowBase, false);
  for (CEngineImage* mark : m_apFlowerMarks) ShowOrHide(mark, false);
}

void CDuoPlayerBoard::ShowTingMark(int on) {
  if (on && m_nSeat == OWN_SEAT) {
    ShowOrHide(m_pTingAutoMark, true);
  } else if (on && m_nSeat == TOP_SEAT) {
    ShowOrHide(m_pTingMark, true);
  } else if (!on) {
    ShowOrHide(m_pTingMark, false);
    ShowOrHide(m_pTingAutoMark, false);
  }
}

void CDuoPlayerBoard::ShowDoubleMark(int show, int doubled) {
  if (m_pDoubleMark == nullptr) return;
  ShowElementFrame(m_pDoubleMark, doubled ? "加倍字" : "不加倍", 0);
  if (show) {
    PlaceDoubleMark();
    ShowOrHide(m_pDoubleMark, true);
  } else {
    ShowOrHide(m_pDoubleMark, false);
  }
}

void CDuoPlayerBoard::HideSidePanel() { ShowOrHide(m_pSidePanel, false); }
void CDuoPlayerBoard::HideLevelPanel() { ShowOrHide(m_pLevelPanel, false); }

bool CDuoPlayerBoard::StandsByLevelPanel() const {
  const shell::CGameApp* app = App();
  if (app == nullptr || app->IsLookerOn()) return false;
  const CDuoGameData* store = TableView()->GetGameData();
  return store == nullptr || !store->IsGamePlaying();
}

bool CDuoPlayerBoard::HasRoomForLevelPanel() const {
  const EngineRect r = TableRect();
  return r.right - r.left >= LEVEL_PANEL_TABLE;
}

int CDuoPlayerBoard::IsStateImageShown() const { return m_pStateImage != nullptr && m_pStateImage->IsShown(); }

// --- the player's face and level

const char* CDuoPlayerBoard::LevelTitle(int32_t level) {
  const int32_t index = std::min(std::max(level - 1, 0) / LEVELS_PER_STEP, int32_t(std::size(LEVEL_TITLES)) - 1);
  return LEVEL_TITLES[index];
}

std::string CDuoPlayerBoard::LevelTipText(int32_t level, int32_t experience) {
  char text[96];
  if (level >= DISCOUNT_FROM_LEVEL) {
    const int32_t index = std::min((level - DISCOUNT_FROM_LEVEL) / LEVELS_PER_STEP,
                                   int32_t(std::size(EXCHANGE_DISCOUNTS)) - 1);
    std::snprintf(text, sizeof text, "%d级(%d经验)\r\n换牌%d折", level, experience, EXCHANGE_DISCOUNTS[index]);
  } else {
    std::snprintf(text, sizeof text, "%d级(%d经验)", level, experience);
  }
  return text;
}

void CDuoPlayerBoard::AttachLevelTip(CToolTip*& tip, CEngineObject* target, int32_t level, int32_t experience) {
  if (target == nullptr) return;
  if (tip == nullptr) {
    tip = new CToolTip;
    AddObject(tip);
  }
  // Attaching again binds nothing twice; the text is the new one.
  tip->AttachTo(target, LevelTipText(level, experience).c_str(), TIP_WIDTH);
}

void CDuoPlayerBoard::ShowDetailTip() {
  const shell::CGameApp* app = App();
  if (!HasValidChair() || app == nullptr || m_pFace == nullptr) return;
  const shell::PlayerRecord& record = app->Seat(m_nChair);
  const bool lookerOn = app->IsLookerOn();
  if (StandsByLevelPanel()) {
    ShowOrHide(m_pFace, false);
    // A player whose level is not known yet shows none, not the level of the chair's last player.
    if (record.levelKnown == 1) {
      UpdateLevelTitle(m_nChair, record.level, record.levelExperience);
    } else {
      HideLevelPanel();
    }
    PlaceFlowerRow();
    RefreshLayout();
    return;
  }
  if (!lookerOn) {
    m_pFace->Hide();
    HideLevelPanel();
    AttachLevelTip(m_pFaceTip, m_pFace, record.level, record.levelExperience);
  }
  m_pFace->Clear();
  ImagePlacement placement;
  GetImage(&placement, "PlayerBoardSmall", m_bHover ? 2 : 0);
  const int32_t faceWidth = int32_t(m_pFace->GetWidth());
  const int32_t faceHeight = int32_t(m_pFace->GetHeight());
  m_pFace->DrawImage(&placement, 0, 0, faceWidth, faceHeight, 0.0, 1.0);
  const std::string character = shell::CGameFrame::GetCharacterImageName(record.character, 1);
  GetImage(&placement, character.c_str(), 0);
  m_pFace->DrawImage(&placement, 46, faceHeight - 41, placement.width, placement.height, 0.0, 1.0);
  const int32_t cx = faceWidth / 2;
  const int32_t cy = faceHeight / 2;
  DrawLabel(m_pFace, cx + 30, cy + 3, ShortenName(shell::FieldText(record.name)).c_str(), "宋体", 14, 400,
            NAME_COLOUR);
  if (lookerOn) AttachLevelTip(m_pFaceTip, m_pFace, record.level, record.levelExperience);
  DrawLabel(m_pFace, cx - 89, cy + 3, LevelText(record.level).c_str(), "黑体", 14, 500, LEVEL_COLOUR);
  ShowOrHide(m_pFace, true);
  PlaceFlowerRow();
  // A shown state image stands beside whichever of the face and level panel now shows.
  RefreshLayout();
}

void CDuoPlayerBoard::UpdateLevelTitle(int chair, int32_t level, int32_t experience) {
  const shell::CGameApp* app = App();
  if (FindObjectByName(shell::GAME_FRAME_NAME) == nullptr || m_pLevelPanel == nullptr || app == nullptr) return;
  if (chair < 0 || chair >= shell::SEAT_COUNT || m_pLevelInfoFrame == nullptr) return;
  const shell::PlayerRecord& record = app->Seat(chair);
  m_pLevelPanel->Clear();
  ImagePlacement placement;
  const std::string character = shell::CGameFrame::GetCharacterImageName(record.character, 3);
  GetImage(&placement, character.c_str(), 0);
  // The top of the tall picture fills the panel.
  placement.width = std::min(placement.width, LEVEL_PANEL_WIDTH);
  placement.height = std::min(placement.height, LEVEL_PANEL_HEIGHT);
  m_pLevelPanel->DrawImage(&placement, 0, 0, int32_t(m_pLevelPanel->GetWidth()), int32_t(m_pLevelPanel->GetHeight()),
                           0.0, 1.0);

  m_pLevelInfoFrame->Clear();
  ShowOrHide(m_pLevelInfoFrame, false);
  GetImage(&placement, "玩家信息框", 0);
  m_pLevelInfoFrame->SetPosition(m_pLevelPanel->GetX(),
                                 m_pLevelPanel->GetY() + LEVEL_PANEL_HEIGHT - placement.height / 2);
  m_pLevelInfoFrame->DrawImage(&placement, 0, 0, int32_t(m_pLevelInfoFrame->GetWidth()),
                               int32_t(m_pLevelInfoFrame->GetHeight()), 0.0, 1.0);
  DrawLabel(m_pLevelInfoFrame, 50, 38, LevelText(level).c_str(), "黑体", 14, 500, LEVEL_COLOUR);
  // A four-character title centred at 105 would end on the frame's right edge; the frame cannot
  // grow further without meeting the toolbar and the settlement's boards, so the title sits 5 left.
  DrawLabel(m_pLevelInfoFrame, LEVEL_TITLE_X, 40, LevelTitle(level), "宋体", 13, 500, LEVEL_COLOUR);
  DrawLabel(m_pLevelInfoFrame, 78, 18, shell::FieldText(record.name).c_str(), "宋体", 13, 500, NAME_COLOUR);
  AttachLevelTip(m_pLevelTip, m_pLevelInfoFrame, level, experience);

  for (CEngineSprite* target : {m_pLevelInfoFrame, m_pLevelPanel}) {
    target->UnbindEvent(EVENT_MOUSE_DOWN);
    BindDetailBoardClick(target, EVENT_MOUSE_DOWN, EVENT_FRAME_SHOW_DETAIL);
  }
  ShowOrHide(m_pLevelPanel, HasRoomForLevelPanel());
  RefreshLayout();
}

}  // namespace table
