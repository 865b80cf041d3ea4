// The two-player side panel's layout: the bars of the upper part 8 pixels
// narrower than the panel, the chat box and the input bar full width at the
// bottom, the backdrop and the separator strip behind the advert bar and
// the user list.

#include "engine/scene/CEngineSprite.h"
#include "panels/side/SubSystem.h"
#include "shell/frame/GameFrameSkinNames.h"

namespace panels {

namespace {

// Stacks the two-player panel's bars inside the rectangle that GetAreaRect gives. Layout puts the
// felt down first, then looks each bar up by name, so a bar that was not created is left out.
// SetPosition takes a centre, which is why the coordinates are an edge plus half a size. The
// heights come from the panel's own height methods, which also decide what is left for the chat
// box.
constexpr int32_t UPPER_BAR_INSET = 8;
constexpr int32_t USER_LIST_GAP = 2;
constexpr int32_t BACKDROP_EXTRA = 6;
constexpr int32_t STRIP_RAISE = 5;
constexpr const char* BACKGROUND_IMAGE = "bit_SystemBar";

// Centre, size, redraw and the bar's own layout.
void Place(CEngineObject* bar, int32_t x, int32_t y, int32_t width, int32_t height) {
  bar->Resize(width, height);
  bar->SetPosition(x, y);
  bar->Invalidate();
}

// Runs after the size is set, since a bar arranges its contents itself; an object that is not a
// SidePanelBar stays as placed.
void LayoutBar(CEngineObject* bar) {
  if (auto* own = dynamic_cast<SidePanelBar*>(bar)) own->Layout();
}

}  // namespace

void CDuoSubSystem::Layout() {
  EngineRect area;
  GetAreaRect(&area);
  const int32_t L = area.left, T = area.top, W = area.right - area.left, H = area.bottom - area.top;
  const int32_t operate = GetOperateBarHeight(), advert = GetAdvertBarHeight();
  PlaceFelt(area);
  if (CEngineObject* bar = FindObjectByName(OPERATE_BAR_NAME)) {
    Place(bar, L + W / 2, T + operate / 2, W - UPPER_BAR_INSET, operate);
    LayoutBar(bar);
  }
  if (CEngineObject* bar = FindObjectByName(ADVERT_BAR_NAME)) {
    Place(bar, L + W / 2, T + advert / 2, W - UPPER_BAR_INSET, advert);
    LayoutBar(bar);
  }
  if (CEngineObject* bar = FindObjectByName(MATCH_LIST_BAR_NAME)) {
    bar->SetPosition(L + W / 2, T + operate + static_cast<int32_t>(bar->GetHeight()) / 2);
    bar->Resize(W - UPPER_BAR_INSET, GetMatchListBarHeight());
    bar->Show();
    bar->Invalidate();
    LayoutBar(bar);
  }
  PlaceUserListAndBackdrop(area, operate, advert);
  if (CEngineObject* box = FindObjectByName(CHAT_BOX_NAME)) {
    const int32_t chat = GetChatBoxHeight();
    if (chat <= 0) {
      box->Hide();
      box->Invalidate();
    } else {
      // The lower edge meets the input bar: with H 600, input 30 and chat 200 the centre lies 470
      // below T, so the box spans 370 to 570. (W + 1) / 2 rounds an odd width up, 201 giving 101.
      Place(box, L + (W + 1) / 2, T + H - GetInputBarHeight() - chat / 2, W, chat);
      box->Show();
      LayoutBar(box);
    }
  }
  if (CEngineObject* bar = FindObjectByName(INPUT_BAR_NAME)) {
    const int32_t input = GetInputBarHeight();
    Place(bar, L + W / 2, area.bottom - input / 2, W, input);
    LayoutBar(bar);
  }
}

void CDuoSubSystem::PlaceUserListAndBackdrop(const EngineRect& area, int32_t operate, int32_t advert) {
  CEngineObject* list = FindObjectByName(USER_LIST_BAR_NAME);
  // Without a user list the backdrop and the strip stay untouched too.
  if (list == nullptr) return;
  const int32_t L = area.left, T = area.top, W = area.right - area.left;
  const int32_t users = GetUserListBarHeight();
  Place(list, L + W / 2, T + operate + advert + USER_LIST_GAP + users / 2, W - UPPER_BAR_INSET, users);
  list->Show();
  LayoutBar(list);
  ImagePlacement top, middle, bottom;
  GetImage(&top, BACKGROUND_IMAGE, 0);
  GetImage(&middle, BACKGROUND_IMAGE, 1);
  GetImage(&bottom, BACKGROUND_IMAGE, 2);
  if (background_ != nullptr) {
    // The backdrop starts at the operate bar's lower edge. With users 100 and advert 150 it is 256
    // high, while the list ends at 150 + 2 + 100 = 252, so 4 pixels show below the list.
    const int32_t height = users + advert + BACKDROP_EXTRA;
    background_->ResizeCanvasCleared(W, height);
    background_->Resize(W, height);
    background_->DrawImageColumn(&top, &middle, &bottom);
    background_->SetZ(GetZ());
    background_->SetPosition(L + W / 2, T + operate + height / 2);
    background_->Show();
    background_->Invalidate();
  }
  if (backgroundStrip_ != nullptr) {
    const int32_t height = bottom.height;
    backgroundStrip_->ResizeCanvasCleared(W, height);
    backgroundStrip_->Resize(W, height);
    backgroundStrip_->DrawImage(&bottom, 0, 0, 0, 0, 0.0, 1.0);
    // For a strip 25 high the centre lies 10 pixels above the line where the advert height ends,
    // so about 2 pixels reach past that line.
    backgroundStrip_->SetPosition(L + W / 2, T + operate + advert - (height - STRIP_RAISE) / 2);
    backgroundStrip_->Show();
    backgroundStrip_->Invalidate();
  }
}

void CDuoSubSystem::PlaceFelt(const EngineRect& area) {
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  // Made once, at the first layout with a positive size; later layouts only resize and repaint it.
  if (felt_ == nullptr) felt_ = CreateSprite(w, h, SPRITE_DEFAULT_COLOUR_KEY);
  if (felt_ == nullptr) return;
  felt_->ResizeCanvasCleared(w, h);
  felt_->Resize(w, h);
  felt_->SetPosition(area.left + w / 2.0, area.top + h / 2.0);
  // Tiled from the window's corner as the frame paints the felt, so that it joins the felt around.
  ImagePlacement felt;
  GetImage(&felt, shell::SKIN_TABLE_PATTERN, 0);
  // A tile without a size would divide by zero below and never advance the loops.
  if (felt.width > 0 && felt.height > 0) {
    // With area.top 130 and tiles 100 high the first row starts at -30, which puts its edge on
    // window row 100, a multiple of the tile height.
    for (int32_t y = -(area.top % felt.height); y < h; y += felt.height) {
      for (int32_t x = -(area.left % felt.width); x < w; x += felt.width) {
        felt_->DrawImage(&felt, x, y, felt.width, felt.height, 0.0, 1.0);
      }
    }
  }
  // Under every bar of the panel.
  felt_->SetZ(GetZ() - 1);
  felt_->Show();
  felt_->Invalidate();
}

}  // namespace panels
