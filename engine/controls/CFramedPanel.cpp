/*
 * Measures a skin image, cuts it into pieces and paints them at another size. LoadFrame fills
 * source_ from the image's transparency, ResizeFrame derives destination_ from the corner sizes
 * and the wanted inner size, and DrawFrame paints one onto the other and fits the title and
 * content sprites to their pieces. Build runs these steps in that order; a later resize starts
 * again at ResizeFrame. DrawFrame does nothing until both surfaces exist, so the layout can be
 * worked out before there is anything to paint on.
 */
#include "engine/controls/CFramedPanel.h"

#include <algorithm>

#include "engine/core/FrameView.h"
#include "engine/scene/CEngineSprite.h"

void CFramedPanel::Create(const ImagePlacement* frame, uint32_t background, int32_t innerWidth,
                          int32_t innerHeight) {
  background_ = background;
  Build(frame, innerWidth, innerHeight);
}

void CFramedPanel::CreateWithParts(const ImagePlacement* frame, const ImagePlacement* centre, int32_t innerWidth,
                                   int32_t innerHeight) {
  if (centre != nullptr) centreImage_ = *centre;
  Build(frame, innerWidth, innerHeight);
}

void CFramedPanel::Build(const ImagePlacement* frame, int32_t innerWidth, int32_t innerHeight) {
  LoadFrame(frame);
  ResizeFrame(innerWidth, innerHeight);
  // 100 by 100 is only a starting size: DrawFrame resizes the surface to destination_[0].
  frameSurface_ = CreateSprite(100, 100, SPRITE_DEFAULT_COLOUR_KEY);
  titleSurface_ = CreateSprite(0, 0, SPRITE_DEFAULT_COLOUR_KEY);
  if (frameSurface_ == nullptr || titleSurface_ == nullptr) return;
  frameSurface_->SetTopmost();
  titleSurface_->SetTopmost();
  DrawFrame();
  titleSurface_->SetZ(frameSurface_->GetZ() + 0.01);
  frameSurface_->AddChild(titleSurface_, CHILD_LINK_FOLLOW_ALL);
  SetBody(frameSurface_, CHILD_LINK_FOLLOW_ALL);
}

void CFramedPanel::SetTitle(const char* text) {
  // A title set before Create is kept here and drawn once Build reaches DrawFrame.
  title_ = text != nullptr ? text : "";
  DrawTitle();
}

void CFramedPanel::LoadFrame(const ImagePlacement* frame) {
  // Null keeps the image and pieces loaded before.
  if (frame == nullptr) return;
  frameImage_ = *frame;
  const ImagePlacement& p = frameImage_;
  FrameView view;
  view.SetPlacement(&p);
  const auto clear = [&view](int32_t x, int32_t y) { return view.AlphaAt(x, y) == 0; };

  // Scans the middle column. y1 skips clear rows above the top edge, yEnd drops clear rows below
  // the bottom edge, and y2 passes through the top edge to the first row of the hole. With rows
  // 0-4 clear, 5-24 opaque, 25-89 clear and 90-99 opaque, y1 is 5, yEnd 100 and y2 25. Without
  // yEnd, a clear margin under a solid image would be taken for the hole.
  const int32_t cx = p.sourceX + p.width / 2;
  const int32_t bottom = p.sourceY + p.height;
  int32_t y1 = p.sourceY;
  while (y1 < bottom && clear(cx, y1)) ++y1;
  int32_t yEnd = bottom;
  while (yEnd - 1 > y1 && clear(cx, yEnd - 1)) --yEnd;
  int32_t y2 = y1;
  while (y2 < yEnd && !clear(cx, y2)) ++y2;
  // No hole was found between the edges, so the middle row is used. In a solid image the inner
  // piece then stays empty and the four corners meet at the centre.
  if (y2 >= yEnd) y2 = p.sourceY + p.height / 2;

  const EngineRect o = MakeRect(p.sourceX, p.sourceY, p.sourceX + p.width, bottom);
  // Grows an empty rectangle from that point until it meets a pixel that is not clear or the
  // image's edge. Right and bottom are exclusive: in the example above, top stays 25 and bottom
  // becomes 90. Only one row and one column are measured, so the hole is taken to be rectangular.
  EngineRect c = MakeRect(cx, y2, cx, y2);
  while (c.left - 1 >= o.left && clear(c.left - 1, y2)) --c.left;
  while (c.right < o.right && clear(c.right, y2)) ++c.right;
  while (c.top - 1 >= o.top && clear(cx, c.top - 1)) --c.top;
  while (c.bottom < o.bottom && clear(cx, c.bottom)) ++c.bottom;

  source_ = {o,
             MakeRect(o.left, o.top, c.left, c.top),
             MakeRect(c.left, o.top, c.right, c.top),
             MakeRect(c.right, o.top, o.right, c.top),
             MakeRect(o.left, c.top, c.left, c.bottom),
             c,
             MakeRect(c.right, c.top, o.right, c.bottom),
             MakeRect(o.left, c.bottom, c.left, o.bottom),
             MakeRect(c.left, c.bottom, c.right, o.bottom),
             MakeRect(c.right, c.bottom, o.right, o.bottom)};

  // With a new skin on an existing frame, the inner area gets what the new corners leave: a
  // surface 300 wide with corners of 20 and 30 leaves 250.
  if (frameSurface_ != nullptr) {
    const EngineRect& tl = source_[FRAME_PIECE_TOP_LEFT];
    const EngineRect& tr = source_[FRAME_PIECE_TOP_RIGHT];
    const EngineRect& bl = source_[FRAME_PIECE_BOTTOM_LEFT];
    ResizeFrame(static_cast<int32_t>(frameSurface_->GetWidth()) - RectWidth(tl) - RectWidth(tr),
                static_cast<int32_t>(frameSurface_->GetHeight()) - RectHeight(tl) - RectHeight(bl));
  }
}

void CFramedPanel::ResizeFrame(int32_t innerWidth, int32_t innerHeight) {
  // A negative inner size would give pieces of negative size.
  const int32_t w = std::max(innerWidth, 0);
  const int32_t h = std::max(innerHeight, 0);
  const int32_t leftWidth = RectWidth(source_[FRAME_PIECE_TOP_LEFT]);
  const int32_t topHeight = RectHeight(source_[FRAME_PIECE_TOP_LEFT]);
  const int32_t rightWidth = RectWidth(source_[FRAME_PIECE_TOP_RIGHT]);
  const int32_t bottomHeight = RectHeight(source_[FRAME_PIECE_BOTTOM_LEFT]);
  // The order matters: d[2] needs d[3], and d[4] needs d[7]. For an inner size of 200 by 100 with
  // borders of 20 left, 30 right, 25 top and 10 bottom, the whole is 250 by 135 and the inner
  // piece runs from (20, 25) to (220, 125).
  FramePieces& d = destination_;
  d[0] = MakeRect(0, 0, w + leftWidth + rightWidth, h + topHeight + bottomHeight);
  d[1] = MakeRect(0, 0, leftWidth, topHeight);
  d[3] = MakeRect(d[0].right - rightWidth, 0, d[0].right, d[1].bottom);
  d[2] = MakeRect(d[1].right, 0, d[3].left, d[1].bottom);
  d[7] = MakeRect(0, d[0].bottom - bottomHeight, d[1].right, d[0].bottom);
  d[4] = MakeRect(0, d[1].bottom, d[1].right, d[7].top);
  d[5] = MakeRect(d[2].left, d[4].top, d[2].right, d[4].bottom);
  d[6] = MakeRect(d[3].left, d[4].top, d[3].right, d[4].bottom);
  d[8] = MakeRect(d[2].left, d[7].top, d[2].right, d[7].bottom);
  d[9] = MakeRect(d[3].left, d[7].top, d[3].right, d[7].bottom);
  DrawFrame();
}

void CFramedPanel::PlaceOverPiece(CEngineObject* object, int piece) const {
  const EngineRect& r = destination_[piece];
  // Positions are centres, so half the object's size is added to the piece's corner. The object
  // must therefore have its final size before this call.
  object->SetPosition(frameSurface_->GetLeft() + r.left + object->GetWidth() / 2,
                      frameSurface_->GetTop() + r.top + object->GetHeight() / 2);
}

void CFramedPanel::DrawFrame() {
  if (frameSurface_ == nullptr || titleSurface_ == nullptr) return;
  const FramePieces& d = destination_;
  frameSurface_->Resize(RectWidth(d[0]), RectHeight(d[0]));
  frameSurface_->ResizeCanvas(RectWidth(d[0]), RectHeight(d[0]));
  titleSurface_->Resize(RectWidth(d[FRAME_PIECE_TOP]), RectHeight(d[FRAME_PIECE_TOP]));
  titleSurface_->ResizeCanvas(RectWidth(d[FRAME_PIECE_TOP]), RectHeight(d[FRAME_PIECE_TOP]));
  if (content_ != nullptr) {
    content_->Resize(RectWidth(d[FRAME_PIECE_INNER]), RectHeight(d[FRAME_PIECE_INNER]));
    content_->ResizeCanvas(RectWidth(d[FRAME_PIECE_INNER]), RectHeight(d[FRAME_PIECE_INNER]));
    PlaceOverPiece(content_, FRAME_PIECE_INNER);
  }
  DrawTitle();
  PlaceOverPiece(titleSurface_, FRAME_PIECE_TOP);
  frameSurface_->Clear();
  // Index 0 is the whole frame, so the loop starts at 1, and the inner piece is left to FillInner.
  // Corners keep their source size because ResizeFrame took it from source_; edges stretch in one
  // direction only.
  for (int i = 1; i < FRAME_PIECE_COUNT; ++i) {
    // A piece of no size is left out: a size of 0 would mean the whole canvas.
    if (i == FRAME_PIECE_INNER || RectWidth(d[i]) <= 0 || RectHeight(d[i]) <= 0) continue;
    ImagePlacement piece = frameImage_;
    piece.sourceX = source_[i].left;
    piece.sourceY = source_[i].top;
    piece.width = RectWidth(source_[i]);
    piece.height = RectHeight(source_[i]);
    frameSurface_->DrawImage(&piece, d[i].left, d[i].top, RectWidth(d[i]), RectHeight(d[i]), 0.0, 1.0);
  }
  const EngineRect& inner = d[FRAME_PIECE_INNER];
  if (RectWidth(inner) > 0 && RectHeight(inner) > 0) FillInner(inner);
  frameSurface_->Invalidate();
}

void CFramedPanel::FillInner(const EngineRect& inner) {
  if (centreImage_.image != nullptr) {
    frameSurface_->DrawImage(&centreImage_, inner.left, inner.top, RectWidth(inner), RectHeight(inner), 0.0, 1.0);
    return;
  }
  // Filled in the background colour through the text colour, kept as it was.
  TextStyle saved;
  frameSurface_->GetTextFormat(&saved);
  frameSurface_->SetTextColour(background_, 1.0);
  // The 1 taken off turns the exclusive right and bottom into the last pixel inside.
  frameSurface_->DrawRect(inner.left, inner.top, inner.right - 1, inner.bottom - 1, true, 0);
  frameSurface_->SetTextFormat(&saved);
}

void CFramedPanel::DrawTitle() {
  if (titleSurface_ == nullptr) return;
  titleSurface_->Clear();
  titleSurface_->SetFont(14, 400, "宋体");
  titleSurface_->DrawText(7, 5, title_.c_str());
  titleSurface_->Invalidate();
}

void CFramedPanel::AttachContent(CEngineSprite* content) {
  content->SetZ(frameSurface_->GetZ() + 0.01);
  // Content joining a hidden panel is not shown here.
  if (IsShown()) content->Show();
  content->Invalidate();
  frameSurface_->AddChild(content, CHILD_LINK_FOLLOW_ALL);
}

CEngineSprite* CFramedPanel::GetContentSurface() {
  // Returns null before the frame exists, and afterwards the current content, including a sprite
  // given to SetContent.
  if (content_ != nullptr || frameSurface_ == nullptr) return content_;
  const EngineRect& inner = destination_[FRAME_PIECE_INNER];
  content_ = CreateSprite(RectWidth(inner), RectHeight(inner), SPRITE_DEFAULT_COLOUR_KEY);
  if (content_ == nullptr) return nullptr;
  content_->SetTopmost();
  PlaceOverPiece(content_, FRAME_PIECE_INNER);
  AttachContent(content_);
  return content_;
}

void CFramedPanel::SetContent(CEngineSprite* content) {
  if (frameSurface_ == nullptr || content == nullptr) return;
  if (content_ != nullptr) {
    // The old content is unlinked first, so the frame does not keep a child that is about to go.
    frameSurface_->RemoveChild(content_->GetId());
    DestroyObject(content_, true);
  }
  // The new sprite keeps its own size and place until the next DrawFrame fits it to the inner
  // area.
  content_ = content;
  AttachContent(content);
}
