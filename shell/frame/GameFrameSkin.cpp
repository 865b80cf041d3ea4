// The window frame and table skin of the scene root: the title bar with the
// game icon, title and frame buttons, the three thin edges, the tiled table
// pattern with its corner ornaments and the four back pieces around the
// table. A skin image that is missing leaves its piece at a fixed thickness
// in a flat colour (the engine logs the missing name).

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "shell/frame/SplitterBar.h"

namespace shell {

namespace {

// Parts are created once and laid out many times. The two CreateFrameParts methods make whatever
// sprites and buttons are still null, sized from the skin or from fallback metrics.
// DrawTableBackground then paints the table pattern and corners straight to the screen and calls
// the Draw methods, which refit each sprite to the current screen size, redraw it and set its z
// and position. Each Draw method returns early when its sprite is null, and the back pieces other
// than the left one also need mainGame_ for the table's area.
constexpr uint32_t FRAME_FALLBACK_COLOUR = 0x004CB122;  // green
constexpr uint32_t BACK_FALLBACK_COLOUR = 0x0000C1FE;   // amber
// The z values stack the pieces: back pieces lowest, then the side edges, the bottom edge over
// them, and the title bar on top.
constexpr double BACK_PIECE_Z = 1000.0;
constexpr double SIDE_EDGE_Z = 100000.0;
constexpr double BOTTOM_EDGE_Z = 100001.0;
constexpr double TITLE_BAR_Z = 100100.0;
constexpr double CAPTION_Z_ABOVE_BAR = 0.0000001;
constexpr int32_t CAPTION_WIDTH = 200;
constexpr int32_t CAPTION_FONT_SIZE = 12;
constexpr int32_t CAPTION_FONT_WEIGHT = 400;
constexpr const char* CAPTION_FONT_FACE = "宋体";
constexpr int32_t CAPTION_ICON_LEFT = 10;
constexpr int32_t CAPTION_TEXT_GAP = 15;
constexpr int32_t CAPTION_TEXT_LIFT = 7;
constexpr double FRAME_BUTTON_RIGHT_MARGIN = 4.0;
// Side panel metrics read by the side panel, and the box counter's start.
constexpr uint32_t CORE_USER_LIST_HEAD = 50007;
constexpr uint32_t CORE_USER_LIST_TITLE = 50008;
constexpr uint32_t CORE_USER_LIST_ROW = 50009;
constexpr uint32_t CORE_SCORE_COLUMN = 50010;
constexpr uint32_t CORE_SCROLL_BAR_HEIGHT = 50011;
constexpr uint32_t CORE_TEXT_HORZ_SCROLL_BAR = 27;
// Offsets of a back piece from the table area, in pixels.
constexpr int32_t BACK_TOP_EXTRA = 14;
constexpr int32_t BACK_LEFT_SHORTER = 15;
constexpr int32_t BACK_RIGHT_SHORTER = 17;
constexpr int32_t BACK_BOTTOM_EXTRA = 11;

// Pairs a button's skin image with the event its click sends to the frame.
struct FrameButtonSpec {
  const char* image;
  uint32_t eventId;
};

// The frame buttons in their order of creation.
constexpr FrameButtonSpec FRAME_BUTTONS[] = {
    {SKIN_BUTTON_FRAME_CLOSE, EVENT_FRAME_CLOSE}, {SKIN_BUTTON_FRAME_FIT, EVENT_TOGGLE_MAXIMIZE},
    {SKIN_BUTTON_FRAME_MIN, EVENT_MINIMIZE},      {SKIN_BUTTON_SETTINGS, EVENT_FRAME_SETTINGS},
    {SKIN_BUTTON_HELP, EVENT_FRAME_HELP},          {SKIN_BUTTON_SHOP, EVENT_FRAME_SHOP}};

// The title bar's mouse events and what they ask of the frame, in binding order.
struct TitleBarBinding {
  uint32_t source;
  uint32_t eventId;
};
// Losing focus sends the same event as releasing the mouse, so a press is ended even when no
// mouse-up arrives.
constexpr TitleBarBinding TITLE_BAR_BINDINGS[] = {{EVENT_DBLCLICK, EVENT_TOGGLE_MAXIMIZE},
                                                  {EVENT_MOUSE_DRAG, EVENT_TITLE_DRAG},
                                                  {EVENT_MOUSE_DOWN, EVENT_TITLE_PRESS},
                                                  {EVENT_MOUSE_UP, EVENT_TITLE_RELEASE},
                                                  {EVENT_FOCUS_LOST, EVENT_TITLE_RELEASE}};

// Looks a picture up by name. For a missing picture, callers rely on a null image pointer and zero
// sizes, which FrameColour and OrDefault turn into the flat fallback piece.
ImagePlacement Image(CEngineActor& actor, const char* name) {
  ImagePlacement placement;
  actor.GetImage(&placement, name, 0);
  return placement;
}

// Only zero selects the fallback.
int32_t OrDefault(int32_t value, int32_t fallback) { return value != 0 ? value : fallback; }

// With a picture the sprite gets the colour key as its colour; without one it gets the flat
// colour, so the piece can still be seen.
uint32_t FrameColour(const ImagePlacement& image, uint32_t fallback) {
  return image.image != nullptr ? SPRITE_DEFAULT_COLOUR_KEY : fallback;
}

CImageButton* NewFrameButton(CGameFrame& frame, const FrameButtonSpec& spec) {
  auto* button = new CImageButton;
  frame.AddObject(button);
  const ImagePlacement image = Image(frame, spec.image);
  // The frame is the receiver, so every frame button reports to the same object and differs only
  // in its event id.
  const EngineEvent click{frame.GetId(), spec.eventId, 0, 0};
  button->Create(&image, &click, 0, 0);
  button->SetSound(BUTTON_SOUND_ENTER, SKIN_SOUND_TOUCH_BUTTON);
  button->SetSound(BUTTON_SOUND_PRESS, SKIN_SOUND_HIT_BUTTON);
  return button;
}

// Resizes a frame sprite's canvas and object to w × h and clears it.
void Refit(CEngineSprite& sprite, int32_t w, int32_t h) {
  // Canvas and object get the same size here, unlike in DrawBackPiece. The clearing matters
  // because the Draw methods paint on the same sprite at every layout.
  sprite.ResizeCanvasCleared(w, h);
  sprite.Resize(w, h);
}

// x and y are the centre of the object, which is why callers pass halves of widths and heights.
void Finish(CEngineObject& object, double z, double x, double y) {
  object.SetZ(z);
  object.SetPosition(x, y);
  object.Show();
  object.Invalidate();
}

// A missing button counts as zero wide, so the buttons to its left move up to close the gap.
double ButtonWidth(const CImageButton* button) { return button != nullptr ? button->GetWidth() : 0.0; }

void PlaceButton(CImageButton* button, double x, double y) {
  if (button == nullptr) return;
  button->SetPosition(x, y);
  button->Show();
  button->Invalidate();
}

}  // namespace

// Most metrics are fixed pixel counts; the scroll bar height is taken from the picture whose name
// the core text holds.
void CMahjongGameFrame::InitCoreValues() {
  SetCoreInt(CORE_USER_LIST_HEAD, 25);
  SetCoreInt(CORE_USER_LIST_ROW, 26);
  SetCoreInt(CORE_SCORE_COLUMN, 70);
  SetCoreInt(CORE_USER_LIST_TITLE, 22);
  const char* scrollBar = GetCoreText(CORE_TEXT_HORZ_SCROLL_BAR);
  // GetCoreText may give null, which must not be passed on as an image name.
  SetCoreInt(CORE_SCROLL_BAR_HEIGHT, Image(*this, scrollBar != nullptr ? scrollBar : "").height);
  SetCoreInt(CORE_BOX_COUNTER, 1);
}

// Safe to repeat in the sense that each part is guarded by its own null test: a second call makes
// only what is still missing and binds no event twice.
void CGameFrame::CreateFrameParts() {
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  const ImagePlacement top = Image(*this, SKIN_FRAME_TOP);
  const ImagePlacement bottom = Image(*this, SKIN_FRAME_BOTTOM);
  const ImagePlacement left = Image(*this, SKIN_FRAME_LEFT);
  const ImagePlacement right = Image(*this, SKIN_FRAME_RIGHT);
  if (titleBar_ == nullptr) {
    // Width and height here are starting values; DrawTitleBar fits the sprite to the screen again
    // at each layout.
    titleBar_ = CreateSprite(W, OrDefault(top.height, titleBarHeight_), FrameColour(top, FRAME_FALLBACK_COLOUR));
    if (titleBar_ != nullptr) {
      for (const TitleBarBinding& binding : TITLE_BAR_BINDINGS)
        titleBar_->BindEventTo(binding.source, GetId(), binding.eventId, 0, 0);
    }
  }
  if (leftEdge_ == nullptr) {
    leftEdge_ = CreateSprite(OrDefault(left.width, sideEdgeWidth_), H,
                             FrameColour(left, FRAME_FALLBACK_COLOUR));
  }
  if (rightEdge_ == nullptr) {
    rightEdge_ = CreateSprite(OrDefault(right.width, sideEdgeWidth_), H,
                              FrameColour(right, FRAME_FALLBACK_COLOUR));
  }
  if (bottomEdge_ == nullptr) {
    bottomEdge_ = CreateSprite(W, OrDefault(bottom.height, bottomEdgeHeight_), FrameColour(bottom, FRAME_FALLBACK_COLOUR));
  }
  // Holds the addresses of the members, so the loop can store each new button in its own field.
  // The order must be that of FRAME_BUTTONS, since one index serves both: a swap would give a
  // button the wrong image and event, and an extra entry here would read past the end of the other
  // array.
  CImageButton** buttons[] = {&closeButton_, &fitButton_, &minimizeButton_, &settingsButton_, &helpButton_,
                              &shopButton_};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    if (*buttons[i] == nullptr) *buttons[i] = NewFrameButton(*this, FRAME_BUTTONS[i]);
  }
  if (splitter_ == nullptr) {
    splitter_ = new SplitterBar(*this);
    splitter_->RaiseToOverlyingAreaLayer();  // beside the panel, also over the table
    AddObject(splitter_);
  }
  FoldOnNarrowWorkArea(NORMAL_WIDTH_SMALL);
}

// Adds the four back pieces around the table to the parts of the base frame.
void CDuoGameFrame::CreateFrameParts() {
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  const ImagePlacement top = Image(*this, SKIN_BACK_TOP);
  const ImagePlacement bottom = Image(*this, SKIN_BACK_BOTTOM);
  const ImagePlacement left = Image(*this, SKIN_BACK_LEFT);
  const ImagePlacement right = Image(*this, SKIN_BACK_RIGHT);
  if (backTop_ == nullptr)
    backTop_ = CreateSprite(W, OrDefault(top.height, backPieceMetric_), FrameColour(top, BACK_FALLBACK_COLOUR));
  if (backLeft_ == nullptr)
    backLeft_ = CreateSprite(OrDefault(left.width, backPieceMetric_), H, FrameColour(left, BACK_FALLBACK_COLOUR));
  if (backRight_ == nullptr)
    backRight_ = CreateSprite(OrDefault(right.width, backPieceMetric_), H, FrameColour(right, BACK_FALLBACK_COLOUR));
  if (backBottom_ == nullptr) {
    backBottom_ =
        CreateSprite(W, OrDefault(bottom.height, backPieceMetric_), FrameColour(bottom, BACK_FALLBACK_COLOUR));
  }
  // The base version makes the title bar, edges, buttons and splitter; without this call they
  // would stay null and their Draw methods would do nothing.
  CGameFrame::CreateFrameParts();
  // The base call has already tried folding with NORMAL_WIDTH_SMALL; this second call uses this
  // frame's own width.
  FoldOnNarrowWorkArea(FOLD_WORK_AREA_WIDTH);
}

// Lays out the whole frame for the current screen size. The pattern goes down first because the
// corners are drawn over it on the same surface.
void CDuoGameFrame::DrawTableBackground() {
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  const ImagePlacement pattern = Image(*this, SKIN_TABLE_PATTERN);
  // A missing pattern has zero size, and a step of zero would keep the loops below from ending.
  if (pattern.width > 0 && pattern.height > 0) {
    // Tiles run on until the screen is covered: a pattern 200 wide on a screen of 1024 takes six
    // columns, the last starting at x 1000 and cut off by the edge.
    for (int32_t x = 0; x < W; x += pattern.width) {
      for (int32_t y = 0; y < H; y += pattern.height)
        DrawImageToScreen(&pattern, x, y, pattern.width, pattern.height, 0.0);
    }
  }
  if (mainGame_ != nullptr) {
    // The corners sit inside the table area, so the right and bottom ones are moved in by their
    // own width and height.
    EngineRect a;
    mainGame_->GetAreaRect(&a);
    const ImagePlacement lt = Image(*this, SKIN_TABLE_CORNER_LT);
    const ImagePlacement rt = Image(*this, SKIN_TABLE_CORNER_RT);
    const ImagePlacement lb = Image(*this, SKIN_TABLE_CORNER_LB);
    const ImagePlacement rb = Image(*this, SKIN_TABLE_CORNER_RB);
    DrawImageToScreen(&lt, a.left, a.top, lt.width, lt.height, 0.0);
    DrawImageToScreen(&rt, a.right - rt.width, a.top, rt.width, rt.height, 0.0);
    DrawImageToScreen(&lb, a.left, a.bottom - lb.height, lb.width, lb.height, 0.0);
    DrawImageToScreen(&rb, a.right - rb.width, a.bottom - rb.height, rb.width, rb.height, 0.0);
  }
  DrawTitleBar();
  DrawLeftEdge();
  DrawRightEdge();
  DrawBottomEdge();
  PlaceSplitter();
  DrawBackLeft();
  DrawBackTop();
  DrawBackRight();
  DrawBackBottom();
}

// Rebuilds the bar from tiles and three ornaments, then places the buttons and caption that depend
// on it.
void CMahjongGameFrame::DrawTitleBar() {
  if (titleBar_ == nullptr) return;
  const int32_t W = GetScreenWidth();
  const ImagePlacement top = Image(*this, SKIN_FRAME_TOP);
  const ImagePlacement patternLeft = Image(*this, SKIN_FRAME_PATTERN_LEFT);
  const ImagePlacement patternRight = Image(*this, SKIN_FRAME_PATTERN_RIGHT);
  const ImagePlacement patternMiddle = Image(*this, SKIN_FRAME_PATTERN_MIDDLE);
  const int32_t t = OrDefault(top.height, titleBarHeight_);
  Refit(*titleBar_, W, t);
  // Guards the tiling loop against a step of zero, as for the table pattern.
  if (top.width > 0) {
    for (int32_t x = 0; x < W; x += top.width) titleBar_->DrawImage(&top, x, 0, -1, -1, 0.0, 1.0);
  }
  // The ornaments go over the tiles at the left end, the right end and the middle. With W 1000, a
  // middle piece 300 wide starts at 500 - 150 = 350.
  titleBar_->DrawImage(&patternLeft, 0, 0, -1, -1, 0.0, 1.0);
  titleBar_->DrawImage(&patternRight, W - patternRight.width, 0, -1, -1, 0.0, 1.0);
  titleBar_->DrawImage(&patternMiddle, W / 2 - patternMiddle.width / 2, 0, -1, -1, 0.0, 1.0);
  // Has to come before DrawCaption, which reads the bar's position and z. The centre is rounded
  // up, so a bar 31 high is centred at y 16.
  Finish(*titleBar_, TITLE_BAR_Z, W / 2, (t + 1) / 2);
  PlaceFrameButtons(t);
  DrawCaption(t);
}

// Works from the right end to the left by adding up widths. With W 1000 and every button 30 wide,
// close, fit and minimize are centred at 981, 951 and 921, then help at 879, settings at 846 and
// shop at 813.
void CMahjongGameFrame::PlaceFrameButtons(int32_t barHeight) {
  const double W = GetScreenWidth();
  // The division is done in integers, so y0 is a whole pixel although it is a double.
  const double y0 = (barHeight + 1) / 2;
  const double wc = ButtonWidth(closeButton_);
  const double wf = ButtonWidth(fitButton_);
  const double wm = ButtonWidth(minimizeButton_);
  const double margin = FRAME_BUTTON_RIGHT_MARGIN;
  // The cast drops the half pixel an odd width brings: a button 25 wide at W 1000 gives 983.5 and
  // is placed at 983.
  PlaceButton(closeButton_, static_cast<int32_t>(W - 0.5 * wc - margin), y0);
  PlaceButton(fitButton_, static_cast<int32_t>(W - wc - 0.5 * wf - margin), y0);
  PlaceButton(minimizeButton_, static_cast<int32_t>(W - wc - wf - 0.5 * wm - margin), y0);
  // Help, settings and shop follow to the left, 12 pixels apart from the
  // window buttons and 3 from each other; help sits a pixel lower.
  auto edge = static_cast<int32_t>(W - wc - wf - wm - margin);
  if (helpButton_ != nullptr) {
    const double wh = helpButton_->GetWidth();
    PlaceButton(helpButton_, edge - 0.5 * wh - 12, y0 + 1);
    edge = static_cast<int32_t>(edge - wh);
  }
  if (settingsButton_ != nullptr) {
    const double ws = settingsButton_->GetWidth();
    PlaceButton(settingsButton_, edge - 0.5 * ws - 15, y0);
    edge = static_cast<int32_t>(edge - ws);
  }
  if (shopButton_ != nullptr) PlaceButton(shopButton_, edge - 0.5 * shopButton_->GetWidth() - 18, y0);
}

// Icon and title are drawn once, when the sprite is made; later calls only line it up with the
// bar. It needs titleBar_, which DrawTitleBar has checked.
void CMahjongGameFrame::DrawCaption(int32_t barHeight) {
  const int32_t middle = (barHeight + 1) / 2;
  const bool made = caption_ == nullptr;
  if (made) {
    caption_ = CreateSprite(CAPTION_WIDTH, barHeight, SPRITE_DEFAULT_COLOUR_KEY);
    if (caption_ == nullptr) return;
    caption_->SetFont(CAPTION_FONT_SIZE, CAPTION_FONT_WEIGHT, CAPTION_FONT_FACE);
    caption_->SetTextColour(App().Colors().titleText, 1.0);
    const ImagePlacement icon = Image(*this, SKIN_GAME_ICON);
    caption_->DrawImage(&icon, CAPTION_ICON_LEFT, middle - icon.height / 2, -1, -1, 0.0, 1.0);
    // The text starts after the icon: with an icon 16 wide, which ends at 10 + 16 = 26, it starts
    // at 16 + 15 = 31.
    caption_->DrawText(icon.width + CAPTION_TEXT_GAP, middle - CAPTION_TEXT_LIFT, App().GetWindowTitle().c_str());
    caption_->Show();
    caption_->SetZ(titleBar_->GetZ() + CAPTION_Z_ABOVE_BAR);
  }
  // Keeps the caption's left end on the bar's left end: at 200 wide its centre is 100 pixels in.
  caption_->SetPosition(titleBar_->GetLeft() + caption_->GetWidth() / 2, titleBar_->GetY());
  // Linked on the first run only, so later layouts do not add the same child again.
  if (made) titleBar_->AddChild(caption_, CHILD_LINK_FOLLOW_BASIC);
  // Invalidated on the first run too: the scene draws only what it was told changed, and otherwise
  // the caption would stay off the screen until the next layout (a panel's toggle).
  caption_->Invalidate();
}

void CMahjongGameFrame::DrawLeftEdge() {
  if (leftEdge_ == nullptr) return;
  const ImagePlacement left = Image(*this, SKIN_FRAME_LEFT);
  const int32_t H = GetScreenHeight();
  const int32_t w = OrDefault(left.width, sideEdgeWidth_);
  Refit(*leftEdge_, w, H);
  leftEdge_->DrawImage(&left, 0, 0, 0, 0, 0.0, 1.0);
  // The centre is fixed at x 1 and does not follow w, whereas the right edge is set in from W by
  // half its thickness.
  Finish(*leftEdge_, SIDE_EDGE_Z, 1.0, H / 2);
}

void CGameFrame::DrawRightEdge() {
  if (rightEdge_ == nullptr) return;
  const ImagePlacement right = Image(*this, SKIN_FRAME_RIGHT);
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  const int32_t w = OrDefault(right.width, sideEdgeWidth_);
  Refit(*rightEdge_, w, H);
  rightEdge_->DrawImage(&right, 0, 0, 0, 0, 0.0, 1.0);
  // Half the thickness is rounded down: with W 1000 and w 5 the centre is at 998.
  Finish(*rightEdge_, SIDE_EDGE_Z, W - w / 2, H / 2);
}

// Besides its own picture this needs those of both side edges, which it draws again at its two
// ends.
void CGameFrame::DrawBottomEdge() {
  if (bottomEdge_ == nullptr) return;
  const ImagePlacement bottom = Image(*this, SKIN_FRAME_BOTTOM);
  const ImagePlacement left = Image(*this, SKIN_FRAME_LEFT);
  const ImagePlacement right = Image(*this, SKIN_FRAME_RIGHT);
  const int32_t W = GetScreenWidth();
  const int32_t H = GetScreenHeight();
  const int32_t t = OrDefault(bottom.height, bottomEdgeHeight_);
  Refit(*bottomEdge_, W, t);
  bottomEdge_->DrawImage(&bottom, 0, 0, 0, 0, 0.0, 1.0);
  // The side edges' ends close the bottom edge's corners.
  if (left.height > 0) bottomEdge_->DrawImage(&left, 0, 0, left.width, bottom.height - 1, 0.0, 1.0);
  // One row less than the bottom picture's height, so its last row stays visible under the corner:
  // a height of 5 leaves 4 rows for the end piece.
  if (right.height > 0) bottomEdge_->DrawImage(&right, W - right.width, 0, right.width, bottom.height - 1, 0.0, 1.0);
  Finish(*bottomEdge_, BOTTOM_EDGE_Z, W / 2, H - t / 2);
}

// Canvas and object sizes are given separately because the canvas spans the full length while the
// object is shortened to fit between the corners. The piece is not tested for null here; callers
// do that.
void CDuoGameFrame::DrawBackPiece(CEngineSprite* piece, const char* image, int32_t canvasW, int32_t canvasH,
                                  int32_t objectW, int32_t objectH, double x, double y) {
  const ImagePlacement placement = Image(*this, image);
  piece->ResizeCanvasCleared(canvasW, canvasH);
  piece->Resize(objectW, objectH);
  piece->DrawImage(&placement, 0, 0, 0, 0, 0.0, 1.0);
  Finish(*piece, BACK_PIECE_Z, x, y);
}

void CDuoGameFrame::DrawBackTop() {
  if (backTop_ == nullptr || mainGame_ == nullptr) return;
  const int32_t c = Image(*this, SKIN_TABLE_CORNER_LT).width;
  const int32_t d = OrDefault(Image(*this, SKIN_BACK_TOP).height, backPieceMetric_);
  EngineRect a;
  mainGame_->GetAreaRect(&a);
  const int32_t aw = a.right - a.left;
  // With an area 800 wide and corners of 20, the object is 800 + 14 - 40 = 774 long, centred at x
  // 402. That x comes from the width alone and so is counted from the screen's left.
  DrawBackPiece(backTop_, SKIN_BACK_TOP, aw, d, aw + BACK_TOP_EXTRA - 2 * c, d, aw / 2 + 2, a.top + 2);
}

// Uses only the screen height, not the table area, so it also works before mainGame_ is set.
void CDuoGameFrame::DrawBackLeft() {
  if (backLeft_ == nullptr) return;
  const int32_t c = Image(*this, SKIN_TABLE_CORNER_LT).width;
  const int32_t d = OrDefault(Image(*this, SKIN_BACK_LEFT).width, backPieceMetric_);
  const int32_t H = GetScreenHeight();
  // With H 700 and corners of 20 the length is 700 - 40 - 15 = 645, centred at y 360, 10 below the
  // middle.
  DrawBackPiece(backLeft_, SKIN_BACK_LEFT, d, H, d, H - 2 * c - BACK_LEFT_SHORTER, 3.0, H / 2 + 10);
}

void CDuoGameFrame::DrawBackRight() {
  if (backRight_ == nullptr || mainGame_ == nullptr) return;
  const int32_t c = Image(*this, SKIN_TABLE_CORNER_LT).width;
  const int32_t d = OrDefault(Image(*this, SKIN_BACK_RIGHT).width, backPieceMetric_);
  const int32_t H = GetScreenHeight();
  EngineRect a;
  mainGame_->GetAreaRect(&a);
  const int32_t aw = a.right - a.left;
  // The width of the area gives x: 800 puts the centre at 798. The length follows the screen
  // height as on the left, but 2 pixels shorter and one pixel lower.
  DrawBackPiece(backRight_, SKIN_BACK_RIGHT, d, H, d, H - 2 * c - BACK_RIGHT_SHORTER, aw - 2, H / 2 + 11);
}

void CDuoGameFrame::DrawBackBottom() {
  if (backBottom_ == nullptr || mainGame_ == nullptr) return;
  const int32_t c = Image(*this, SKIN_TABLE_CORNER_LT).width;
  const int32_t d = OrDefault(Image(*this, SKIN_BACK_BOTTOM).height, backPieceMetric_);
  EngineRect a;
  mainGame_->GetAreaRect(&a);
  const int32_t aw = a.right - a.left;
  // Mirrors the top piece with its own allowance: 800 - 40 + 11 = 771 long, centred 3 pixels above
  // the area's bottom.
  DrawBackPiece(backBottom_, SKIN_BACK_BOTTOM, aw, d, aw - 2 * c + BACK_BOTTOM_EXTRA, d, aw / 2 + 2, a.bottom - 3);
}

}  // namespace shell
