// The scene root's layout and the sizing of the borderless main window:
// filled work area or normal size, minimising, dragging by the title bar,
// and the side panel's width and fold.

#include <algorithm>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "shell/frame/SplitterBar.h"

namespace shell {

namespace {

// The table area lies below the title bar and above the bottom edge.
constexpr int32_t TABLE_TOP = 25;
constexpr int32_t TABLE_BOTTOM_MARGIN = 4;
constexpr int32_t TABLE_LEFT = 1;
constexpr int32_t PANEL_GAP = 1;
constexpr double TABLES_LEFT_TEXT_LAYOUT_GAP = 5.0;


void Place(CEngineObject* object, double x, double y) {
  if (object == nullptr) return;
  object->SetPosition(x, y);
  object->Invalidate();
}

// The advert page's browser is a real window above the scene: it is kept
// out of sight while the areas under it move.
AdvertBarView* ShownAdvertBar(CEngineActor& frame) {
  auto* bar = dynamic_cast<AdvertBarView*>(frame.FindObjectByName(ADVERT_BAR_NAME));
  return bar != nullptr && bar->IsAdvertShown() ? bar : nullptr;
}

}  // namespace

void CMahjongGameFrame::Layout() {
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  if (W <= 0 || H <= 0) return;
  AdvertBarView* advert = ShownAdvertBar(*this);
  if (advert != nullptr) advert->HideBrowser();

  MeasurePanelWidths();
  const bool folded = splitter_ != nullptr && !splitter_->IsFoldStateClear();
  const int32_t panelLeft = folded ? W : W - shownPanelWidth_ - PANEL_GAP;
  const int32_t splitterWidth = splitter_ != nullptr ? static_cast<int32_t>(splitter_->GetWidth()) : 0;
  // The open panel pushes the table aside, on every screen: the table is laid out for the part of the
  // window that shows, and no felt lies under the drawer (at 800 x 600 its tiles shrink to fit the rest).
  const int32_t tableRight = folded ? (W - PANEL_GAP) - splitterWidth : panelLeft - splitterWidth;
  const EngineRect panelRect = MakeRect(panelLeft, TABLE_TOP, panelLeft + sidePanelWidth_, H - TABLE_BOTTOM_MARGIN);
  const EngineRect tableRect = MakeRect(TABLE_LEFT, TABLE_TOP, tableRight, H - TABLE_BOTTOM_MARGIN);
  if (subSystem_ != nullptr) subSystem_->SetAreaRect(&panelRect);
  if (mainGame_ != nullptr) mainGame_->SetAreaRect(&tableRect);
  DrawTableBackground();
  PlaceTableObjects();

  if (advert != nullptr) advert->ShowBrowser();
}

void CMahjongGameFrame::PlaceTableObjects() {
  const EngineRect r = GetMainGameRect();
  const int32_t w = RectWidth(r);
  const int32_t h = RectHeight(r);
  const int32_t centreX = r.left + w / 2;
  Place(matchAnimation_, centreX, r.top + h / 3);
  Place(waitingAnimation_, centreX, r.top + h / 2);
  if (waitingAnimation_ != nullptr && tablesLeftText_ != nullptr) {
    Place(tablesLeftText_, waitingAnimation_->GetX(),
          waitingAnimation_->GetTop() - tablesLeftText_->GetHeight() * 0.5 - TABLES_LEFT_TEXT_LAYOUT_GAP);
  }
  Place(resultDialog_, centreX, r.top + 3 * h / 5);
  Place(countdownText_, centreX, r.top + h / 2);
  Place(eliminationText_, centreX, r.top + h / 2);
  if (withdrawButton_ != nullptr) {
    Place(withdrawButton_, r.left + withdrawButton_->GetWidth() * 0.5,
          r.bottom - withdrawButton_->GetHeight() * 0.5);
  }
  Place(signUpButton_, centreX, r.top + 2 * h / 3);
  Place(autoPlayAnimation_, centreX, r.top + h / 2 - AUTO_PLAY_LIFT);
}

int32_t CGameFrame::GetSidePanelWidth() {
  if (!filled_) return SIDE_PANEL_WIDTH_NORMAL;
  const int32_t width = RectWidth(Window().GetWorkArea());
  if (width >= LARGE_WORK_AREA_WIDTH) return SIDE_PANEL_WIDTH_LARGE;
  return std::max(SIDE_PANEL_WIDTH_NORMAL, 2 * width / 9);
}

// Measured at every layout, not only at creation and at the frame's own maximize button: a window
// resized with its screen keeps no panel width of its earlier size (a 1920 x 1080 screen's wide panel
// would push the table at 1050 x 600 16 px left of where a window made at that size lays it). A
// folded panel keeps the width it had: the splitter's state tells it folded.
void CGameFrame::MeasurePanelWidths() {
  SetSidePanelWidth(GetSidePanelWidth());
  if (splitter_ == nullptr || splitter_->IsFoldStateClear()) SetShownPanelWidth(SidePanelWidth());
}

void CGameFrame::PlaceSplitter() {
  if (splitter_ == nullptr) return;
  ImagePlacement image;
  GetImage(&image, SKIN_SPLITTER_BACK, 0);
  const EngineRect r = GetMainGameRect();
  const int32_t height = RectHeight(r);
  // At the table's right, or at the open panel's left where it lies over the table.
  int32_t left = r.right;
  EngineRect panel;
  if (subSystem_ != nullptr && RectWidth(*subSystem_->GetAreaRect(&panel)) > 0) left = std::min(left, panel.left - image.width);
  splitter_->Resize(image.width, height);
  splitter_->SetPosition(left + image.width / 2, r.top + (height + 1) / 2);
  splitter_->Show();
  splitter_->Invalidate();
  splitter_->Refit();
}

int32_t CGameFrame::GetNormalWidth() {
  return RectWidth(Window().GetWorkArea()) < LARGE_WORK_AREA_WIDTH ? NORMAL_WIDTH_SMALL : NORMAL_WIDTH_LARGE;
}

bool CGameFrame::CheckMaximized() {
  const EngineRect window = Window().GetWindowRect();
  const EngineRect work = Window().GetWorkArea();
  filled_ = RectWidth(window) == RectWidth(work) && RectHeight(window) == RectHeight(work);
  return filled_;
}

void CGameFrame::FoldOnNarrowWorkArea(int32_t limit) {
  if (RectWidth(Window().GetWorkArea()) <= limit && splitter_ != nullptr && splitter_->IsFoldStateClear()) {
    splitter_->SetFoldState(1);
    SetShownPanelWidth(0);
  }
}

void CDuoGameFrame::ToggleMaximize() {
  ImagePlacement fitImage;
  if (CheckMaximized()) {
    filled_ = false;
    SetSidePanelWidth(SIDE_PANEL_WIDTH_NORMAL);
    SetShownPanelWidth(SIDE_PANEL_WIDTH_NORMAL);
    if (GetNormalWidth() <= FOLD_WORK_AREA_WIDTH && splitter_ != nullptr && splitter_->IsFoldStateClear()) {
      splitter_->SetFoldState(1);
      SetShownPanelWidth(0);
    }
    Window().SetWindowPos(normalX_, normalY_, GetNormalWidth(), GetNormalHeight());
    maximized_ = false;
    GetImage(&fitImage, SKIN_BUTTON_FRAME_MAX, 0);
  } else {
    filled_ = true;
    SetSidePanelWidth(GetSidePanelWidth());
    SetShownPanelWidth(GetSidePanelWidth());
    FoldOnNarrowWorkArea(FOLD_WORK_AREA_WIDTH);
    // At the work area's own corner, which is not the screen's origin when
    // a panel sits at the top or the left of the desktop.
    const EngineRect work = Window().GetWorkArea();
    Window().SetWindowPos(work.left, work.top, RectWidth(work), RectHeight(work));
    maximized_ = true;
    GetImage(&fitImage, SKIN_BUTTON_FRAME_FIT, 0);
  }
  if (fitButton_ != nullptr) fitButton_->SetImage(&fitImage, true);
}

void CGameFrame::MinimizeWindow() { Window().Minimize(); }

void CGameFrame::FlashWindow() { Window().Flash(); }

void CGameFrame::OnDragStart(int32_t x, int32_t y) {
  const EngineRect window = Window().GetWindowRect();
  dragAnchorX_ = x + window.left;
  dragAnchorY_ = y + window.top;
}

void CGameFrame::OnDragMove() {
  if (dragAnchorX_ == -1 || dragAnchorY_ == -1) return;
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  Window().GetCursorPos(cursorX, cursorY);
  const EngineRect window = Window().GetWindowRect();
  const int32_t windowW = RectWidth(window);
  const int32_t windowH = RectHeight(window);
  if (CheckMaximized()) {
    // Restores the normal size under the cursor, at the same relative place.
    if (windowW <= 0 || windowH <= 0) return;
    normalX_ = (windowW - GetNormalWidth()) * cursorX / windowW;
    normalY_ = (windowH - GetScreenHeight()) * cursorY / windowH;
    ToggleMaximize();
    return;
  }
  normalX_ += cursorX - dragAnchorX_;
  normalY_ += cursorY - dragAnchorY_;
  Window().MoveWindow(normalX_, normalY_, windowW, windowH);
  dragAnchorX_ = cursorX;
  dragAnchorY_ = cursorY;
}

void CGameFrame::OnDragEnd() {
  dragAnchorX_ = -1;
  dragAnchorY_ = -1;
}

}  // namespace shell
