/*
 * Paints one player's row of the match list onto its own sprite and chooses the stripe a row gets.
 * Create makes the sprite, routes its mouse events to the owning list and stores the entry. Redraw
 * then repaints the whole row from the stored entry, the style and the highlight flag, so a change
 * of look or width only has to update that state and call Redraw again.
 */
#include "panels/users/MatchListBlock.h"

#include "engine/scene/CEngineSprite.h"
#include "panels/users/CUserList.h"

namespace panels {

namespace {

constexpr uint32_t SURFACE_KEY = 0xFF00FF;
constexpr uint32_t TEXT_COLOUR = 0x415928;
constexpr uint32_t HIGHLIGHT_TEXT_COLOUR = 0x407382;
constexpr uint32_t HIGHLIGHT_FRAME = 0;
constexpr int32_t FONT_SIZE = 12;
constexpr const char* FONT_FACE = "宋体";
constexpr const char* KNOCKED_OUT = "出局";
constexpr int32_t STATE_A = -1, STATE_B = -2, STATE_SCORE_SHOWN = -4;

}  // namespace

// Index 0 is tested before the leading group, so the own row uses up one of its places: with
// leadingCount 3, rows 1 and 2 get the leading stripes and row 3 is already MATCH_ROW_ODD.
int32_t MatchRowStyle(int32_t index, int32_t leadingCount, bool leadingValid) {
  if (index == 0) return MATCH_ROW_OWN;
  const bool even = index % 2 == 0;
  if (leadingValid && index < leadingCount) return even ? MATCH_ROW_LEADING_EVEN : MATCH_ROW_LEADING_ODD;
  return even ? MATCH_ROW_EVEN : MATCH_ROW_ODD;
}

bool IsSpecialMatchState(int32_t state) {
  return state == STATE_A || state == STATE_B || state == STATE_SCORE_SHOWN;
}

void MatchListBlock::Create(uint32_t ownerId, int32_t width, int32_t height, const MatchEntry& entry,
                            int32_t style) {
  surface_ = CreateSprite(width, height, SURFACE_KEY);
  // With no surface the entry stays zeroed, and Redraw and FitToView return at once.
  if (surface_ == nullptr) return;
  surface_->SetTextColour(0, 1.0);
  SetBody(surface_, CHILD_LINK_FOLLOW_ALL);
  surface_->SetInputEnabled(true);
  // The row travels by id: a press still queued when a rebuild replaced the
  // rows names no row any more.
  const uint32_t id = GetId();
  surface_->BindEventTo(EVENT_MOUSE_DOWN, ownerId, CMD_MATCH_ROW_CLICK, id, 0);
  surface_->BindEventTo(EVENT_RBUTTON_DOWN, ownerId, CMD_MATCH_ROW_RCLICK, id, 0);
  surface_->BindEventTo(EVENT_MOUSE_ENTER, ownerId, CMD_MATCH_ROW_ENTER, id, 0);
  surface_->BindEventTo(EVENT_MOUSE_LEAVE, ownerId, CMD_MATCH_ROW_LEAVE, id, 0);
  entry_ = entry;
  style_ = style;
  SetText(GetPlayerName().c_str());
  Redraw();
}

void MatchListBlock::Redraw() {
  if (surface_ == nullptr) return;
  const int32_t width = surface_->GetCanvasWidth(), height = surface_->GetCanvasHeight();
  surface_->Clear();
  ImagePlacement frame;
  // The own row borrows frame 1 from the even leading stripe; its bold font tells it apart.
  const int32_t style = style_ == MATCH_ROW_OWN ? 1 : style_;
  GetImage(&frame, MATCH_ROW_IMAGE, static_cast<uint32_t>(highlighted_ ? HIGHLIGHT_FRAME : style));
  if (frame.height > 0) surface_->DrawImage(&frame, 0, 0, width, height, 0.0, 1.0);
  surface_->SetTextColour(highlighted_ ? HIGHLIGHT_TEXT_COLOUR : TEXT_COLOUR, 1.0);
  surface_->SetFont(FONT_SIZE, style_ == MATCH_ROW_OWN ? 700 : 400, FONT_FACE);
  const int32_t y = height / 2;
  surface_->DrawTextCentred(width / 8, y, std::to_string(entry_.rank).c_str());
  surface_->DrawTextCentred(width / 2, y, GetPlayerName().c_str());
  // Only state -4 keeps a knocked-out player's score on show.
  const bool out = entry_.knockedOut != 0 && entry_.state != STATE_SCORE_SHOWN;
  surface_->DrawTextCentred(7 * width / 8, y, out ? KNOCKED_OUT : std::to_string(entry_.score).c_str());
  surface_->Invalidate();
}

void MatchListBlock::SetSelected(bool on) {
  highlighted_ = on;
  Redraw();
}

std::string MatchListBlock::GetPlayerName() const { return RecordText(entry_.name); }

void MatchListBlock::FitToView(int32_t width, int32_t) {
  if (surface_ == nullptr || width <= 0) return;
  // The height is kept. Redraw measures the canvas, so it has to follow ResizeCanvas to centre the
  // three columns on the new width.
  const int32_t height = surface_->GetCanvasHeight();
  Resize(width, height);
  surface_->ResizeCanvas(width, height);
  surface_->Resize(width, height);
  Redraw();
}

}  // namespace panels
