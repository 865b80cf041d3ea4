// The actor's ready-made boards: the message box and the system details box
// (built on the installed message box control), the stats overlay, the
// system board and the soft shadow.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/MemoryPool.h"
#include "engine/media/PaintModule.h"
#include "engine/scene/CEngineActor.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/CInfoBoxBase.h"
#include "engine/scene/ObjectModule.h"

// Builds boards out of sprites and fills them with drawing calls. The message box and the details
// box get a new control from the installed factory on each call, while the overlay and the system
// board are kept under a fixed name, so a later call finds the same sprite and reuses it. Boards
// are sized and drawn first and then faded in by a timed task; the overlay instead appears at once
// and is redrawn by a repeating task. The shadow stands apart: it blurs an object's alpha into a
// new sprite linked to that object.
constexpr const char* STATS_OVERLAY_NAME = "object_systemnote";
constexpr const char* SYSTEM_BOARD_NAME = "object-systemboard";
constexpr int32_t BOARD_FONT_SIZE = 15;
constexpr uint32_t BOARD_BACK_COLOUR = 0x8000;

namespace {

// Null until SetInfoBoxFactory is called; until then NewInfoBox returns null and both box methods
// return without showing anything.
InfoBoxFactory infoBoxFactory = nullptr;

// The lines between line feeds; a feed that ends the text opens no line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\n\nb" gives "a", "" and "b", so blank lines inside the text survive; "a\n" gives just "a",
  // and an empty text gives no lines at all.
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  return lines;
}

// Height of the lines when each is wrapped at this width. The drawing loop in ShowMessageBox
// advances by the same measure, so the two must change together.
int32_t LinesHeight(CEngineSprite* s, const std::vector<std::string>& lines, int32_t width) {
  int32_t height = 0;
  for (const std::string& line : lines) height += s->MeasureTextHeight(line.c_str(), width);
  return height;
}

// The format must hold one conversion that matches the type of the value, which is why callers
// cast first. Text beyond 127 bytes is cut off.
std::string Format(const char* format, auto value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void UseBoardFont(CEngineSprite* s) { s->SetFont(BOARD_FONT_SIZE, 400, "宋体"); }

}  // namespace

void SetInfoBoxFactory(InfoBoxFactory factory) { infoBoxFactory = factory; }
InfoBoxFactory GetInfoBoxFactory() { return infoBoxFactory; }

namespace {

// A registered box of the installed kind, built by Create; null without one.
CInfoBoxBase* NewInfoBox(CEngineActor* actor, int32_t width, int32_t height, const EngineEvent* ok,
                         const EngineEvent* cancel, int32_t seconds) {
  if (infoBoxFactory == nullptr) return nullptr;
  CInfoBoxBase* box = infoBoxFactory();
  actor->AddObject(box);
  // Ownership passes to the object module on registration. A box it did not take is still ours to
  // delete; once registered, it has to go through DestroyObject instead.
  if (!box->IsRegistered()) {
    delete box;
    return nullptr;
  }
  if (box->Create(width, height, ok, cancel, seconds) == nullptr) {
    actor->DestroyObject(box, false);
    return nullptr;
  }
  return box;
}

// Centred on the screen, fading in from transparent.
void FadeInCentred(CEngineActor* actor, CEngineObject* box) {
  box->SetPosition(actor->GetScreenWidth() / 2, actor->GetScreenHeight() / 2);
  // The alpha is reset before Show, so a reused board does not appear at its old strength. It also
  // gives the fade its full range: from 0.0 in steps of 0.1 up to 1.0.
  box->SetAlpha(0.0);
  box->Show();
  box->Invalidate();
  actor->StartFade(box, 0.1, 1.0, 0, nullptr);
}

// Sets the buttons and the countdown relative to the text surface's centre and right edge, so the
// surface must already have its final size. With the centre at y 100 and a height of 200, the row
// is centred at 100 + 100 - 20 = 180.
void PlaceButtons(CInfoBoxBase* box, CEngineSprite* s, int32_t height) {
  CEngineBlock* ok = box->GetOkButton();
  CEngineBlock* cancel = box->GetCancelButton();
  CEngineSprite* countdown = box->GetCountdownSurface();
  const double x0 = s->GetX();
  const double y0 = s->GetY();
  const double y1 = y0 + height / 2 - 20;
  if (ok != nullptr && cancel == nullptr) {
    ok->SetPosition(x0, y1);
    if (countdown != nullptr) countdown->SetPosition(s->GetRight() - 10, y1);
  } else if (ok != nullptr) {
    // Each button moves outward by half its own width plus 10, which leaves a gap of 20 between
    // them whatever their widths.
    ok->SetPosition(x0 - ok->GetWidth() / 2 - 10, y1);
    cancel->SetPosition(x0 + cancel->GetWidth() / 2 + 10, y1);
    if (countdown != nullptr) {
      // With two buttons the countdown goes above the row, its lower edge touching the top of the
      // OK button.
      countdown->SetPosition(s->GetRight() - 10, ok->GetY() - ok->GetHeight() / 2 - countdown->GetHeight() / 2);
    }
  } else if (countdown != nullptr) {
    countdown->SetPosition(x0 + countdown->GetHeight() / 2, y1);
  }
}

}  // namespace

void CEngineActor::ShowMessageBox(const char* text, const EngineEvent* ok, const EngineEvent* cancel,
                                  int32_t seconds) {
  // The size here is a placeholder: the real one depends on the text, which can be measured only
  // once the surface has its font and margins.
  CInfoBoxBase* box = NewInfoBox(this, 10, 10, ok, cancel, seconds);
  if (box == nullptr) return;
  CEngineSprite* s = box->GetTextSurface();
  s->SetTextColour(static_cast<uint32_t>(GetCoreInt(CORE_INT_MSGBOX_TEXT)), 1.0);
  UseBoardFont(s);
  s->SetTextMargins(10, 10);

  const std::vector<std::string> lines = SplitLines(text != nullptr ? text : "");
  int32_t width = 200;
  // The 70 is room beyond the text: 10 above the first line and 60 below the last, where the
  // buttons are centred 20 above the lower edge.
  int32_t height = 70 + LinesHeight(s, lines, width);
  // Widens a tall box until its width is at least 0.8 of its height or reaches 500, measuring
  // again because wider lines wrap less. For example, 200 x 470 is too narrow; if the text then
  // needs 270 at a width of 300, the height is 340 and 300 / 340 = 0.88 ends the loop.
  while (static_cast<double>(width) / height < 0.8 && width < 500) {
    width += 50;
    height = 70 + LinesHeight(s, lines, width);
  }
  s->ResizeCanvas(width, height);
  s->Resize(width, height);
  s->SetBackgroundColour(static_cast<uint32_t>(GetCoreInt(CORE_INT_MSGBOX_BACK)));
  // Clear comes after the new background colour and before the borders and text, which it would
  // wipe out.
  s->Clear();
  s->DrawBorder(0, 2);
  s->DrawBorder(static_cast<uint32_t>(GetCoreInt(CORE_INT_MSGBOX_BORDER)), 1);
  int32_t y = 10;
  for (const std::string& line : lines) {
    s->DrawWrappedText(line.c_str(), y);
    y += s->MeasureTextHeight(line.c_str(), width);
  }
  PlaceButtons(box, s, height);
  box->SetZ(100000.0);
  FadeInCentred(this, box);
}

// Draws a snapshot: the figures are read once here and no task refreshes them. A figure whose
// module is missing shows as 0.
void CEngineActor::ShowSystemDetails() {
  CInfoBoxBase* box = NewInfoBox(this, 300, 200, nullptr, nullptr, -1);
  if (box == nullptr) return;
  CEngineSprite* s = box->GetTextSurface();
  s->SetBackgroundColour(BOARD_BACK_COLOUR);
  s->Clear();
  s->DrawBorder(0, 1);
  s->SetTextColour(0xFFFFFF, 1.0);
  UseBoardFont(s);
  const ObjectModule* objects = GetObjectModule();
  const PaintModule* paint = GetPaintModule();
  s->DrawText(100, 0, "<size=20>系统详情");
  s->DrawText(10, 20, Format("实体:%d", objects ? static_cast<int>(objects->GetObjectCount()) : 0).c_str());
  s->DrawText(10, 40, Format("事件:%d", objects ? static_cast<int>(objects->GetTaskCount()) : 0).c_str());
  s->DrawText(10, 60, Format("内存申请:%ld Byte", static_cast<long>(MemoryPool::TotalReserved())).c_str());
  s->DrawText(10, 80, Format("内存使用:%ld Byte", static_cast<long>(MemoryPool::TotalInUse())).c_str());
  s->DrawText(10, 100, Format("FPS:%.1f 帧", paint ? paint->GetAverageFps() : 0.0).c_str());
  FadeInCentred(this, box);
}

void CEngineActor::ShowStatsOverlay(bool show) {
  auto* o = dynamic_cast<CEngineSprite*>(FindObjectByName(STATS_OVERLAY_NAME));
  if (o == nullptr) {
    o = CreateSprite(100, 100, SPRITE_DEFAULT_COLOUR_KEY);
    if (o == nullptr) return;
    o->SetTopmost();
    o->SetPosition(50.0, 50.0);
    o->SetName(STATS_OVERLAY_NAME);
    o->SetTextColour(0x0000FF, 1.0);
    UseBoardFont(o);
    o->Invalidate();
  }
  // Cancelled for both cases: hiding must stop the refresh, and showing twice must not leave two
  // refresh tasks running.
  CancelObjectTasks(o->GetId());
  if (!show) {
    o->Hide();
    o->Invalidate();
    return;
  }
  o->BringToFront();
  o->Show();
  o->Invalidate();
  // StartTask copies from this address even for zero bytes, so it gets a real one instead of null.
  const uint8_t noParams = 0;
  StartTask(o, 1000, &noParams, 0, StatsOverlayStep, nullptr);
}

int CEngineActor::StatsOverlayStep(CEngineObject* overlay, void*, GameCore* core, uint32_t) {
  auto* o = dynamic_cast<CEngineSprite*>(overlay);
  if (o == nullptr || core == nullptr) return 1;
  const auto* objects = dynamic_cast<ObjectModule*>(core->FindModule(MODULE_ID_OBJECT));
  const auto* paint = dynamic_cast<PaintModule*>(core->FindModule(MODULE_ID_PAINT));
  o->Clear();
  // Raised again at each refresh, so an object brought to the front since the last one does not
  // stay above the overlay.
  o->BringToFront();
  o->DrawText(0, 0, Format("实体:%ld", static_cast<long>(objects ? objects->GetObjectCount() : 0)).c_str());
  o->DrawText(0, 20, Format("事件:%ld", static_cast<long>(objects ? objects->GetTaskCount() : 0)).c_str());
  o->DrawText(0, 40, Format("FPS :%0.1f", paint ? paint->GetAverageFps() : 0.0).c_str());
  o->Invalidate();
  return 0;
}

// Shows the one system board, creating it on first use. A null text keeps the previous text and
// size and just shows the board again.
void CEngineActor::ShowSystemBoard(const char* text, int32_t seconds) {
  auto* b = dynamic_cast<CEngineSprite*>(FindSystemBoard());
  if (b == nullptr) {
    b = CreateSprite(10, 10, SPRITE_DEFAULT_COLOUR_KEY);
    if (b == nullptr) return;
    b->SetTopmost();
    b->SetName(SYSTEM_BOARD_NAME);
    b->SetTextColour(0, 1.0);
    UseBoardFont(b);
    b->SetDraggable(true);
  }
  if (text != nullptr) {
    TextStyle style;
    b->GetTextFormat(&style);
    // Guesses half the font size per byte of text: 40 bytes at size 15 give 300. The guess is
    // capped at half the screen width, and longer text wraps. The product is taken in 64 bits so
    // that a long text cannot overflow it.
    const uint64_t estimate = static_cast<uint64_t>(static_cast<uint32_t>(style.size)) * std::strlen(text) / 2;
    const auto limit = static_cast<uint64_t>(std::max(GetScreenWidth() / 2, 0));
    int32_t width = static_cast<int32_t>(std::min(estimate, limit));
    int32_t height = b->MeasureTextHeight(text, width);
    width += 20;
    height += 20;
    b->ResizeCanvas(width, height);
    b->Resize(width, height);
    b->SetBackgroundColour(BOARD_BACK_COLOUR);
    b->SetTextMargins(10, 10);
    b->Clear();
    b->DrawText(0, 10, text);
    b->DrawBorder(0, 2);
    b->DrawBorder(0xFFFFFF, 1);
  }
  b->BringToFront();
  FadeInCentred(this, b);
  if (seconds > 0) {
    // The event names the board by id, not by pointer, so nothing dangles if the board is gone
    // when the timer ends. With seconds at 0 or below the board stays until it is closed.
    const EngineEvent hide{b->GetId(), EVENT_HIDE_OBJECT, 0, 0};
    StartTimer(static_cast<uint32_t>(seconds) * 1000, &hide);
  }
}

void CEngineActor::CloseSystemBoard() {
  CEngineObject* b = FindSystemBoard();
  if (b == nullptr) return;
  // Stops a fade still under way. The sprite itself is kept, hidden, for the next ShowSystemBoard.
  CancelObjectTasks(b->GetId());
  b->Hide();
  b->Invalidate();
}

CEngineObject* CEngineActor::FindSystemBoard() const { return FindObjectByName(SYSTEM_BOARD_NAME); }

namespace {

// 3 x 3 box blur of one byte of every pixel, edge cells averaging the
// samples they have, through a summed-area table.
void BlurByte(std::vector<uint32_t>& grid, int32_t w, int32_t h, int shift) {
  const auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * w + x; };
  std::vector<uint64_t> sums(static_cast<size_t>(w) * h);
  // Zero outside the top and left edges, so the table needs no special case for its first row and
  // column.
  const auto sum = [&](int32_t x, int32_t y) -> uint64_t { return x < 0 || y < 0 ? 0 : sums[at(x, y)]; };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      sums[at(x, y)] = ((grid[at(x, y)] >> shift) & 0xFF) + sum(x - 1, y) + sum(x, y - 1) - sum(x - 1, y - 1);
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The window is cut at the edges, so a corner averages 4 cells, a side 6 and an inner cell
      // 9.
      const int32_t x0 = std::max(x - 1, 0), y0 = std::max(y - 1, 0);
      const int32_t x1 = std::min(x + 1, w - 1), y1 = std::min(y + 1, h - 1);
      const uint64_t total = sum(x1, y1) - sum(x0 - 1, y1) - sum(x1, y0 - 1) + sum(x0 - 1, y0 - 1);
      const auto value = static_cast<uint32_t>(total / static_cast<uint64_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
      // Writing in place is possible because this pass reads its samples from the sums, not from
      // the grid. The other three bytes of the cell are kept.
      uint32_t& cell = grid[at(x, y)];
      cell = (cell & ~(0xFFu << shift)) | (value << shift);
    }
  }
}

}  // namespace

CEngineSprite* CEngineActor::CreateShadow(CEngineObject* object) {
  FrameView* graphic = object != nullptr ? object->GetGraphic() : nullptr;
  if (graphic == nullptr || graphic->GetImage() == nullptr) return nullptr;
  const int32_t w = graphic->GetWidth();
  const int32_t h = graphic->GetHeight();
  if (w <= 0 || h <= 0) return nullptr;
  // One extra cell on each side gives the blur room to spread. A single opaque pixel becomes a 3 x
  // 3 grid with 255 / 4 = 63 in the corners, 255 / 6 = 42 on the sides and 255 / 9 = 28 in the
  // middle.
  const int32_t W = w + 2;
  const int32_t H = h + 2;
  CEngineSprite* s = CreateSprite(W, H, SPRITE_DEFAULT_COLOUR_KEY);
  if (s == nullptr || s->GetPixels() == nullptr) return s;
  // Positions are centres. For an even width of 100 the shadow's left edge falls at left + 52 - 51
  // = left + 1, and with the border cell the silhouette lies 2 to the right of and 2 below the
  // object.
  s->SetPosition(object->GetLeft() + w / 2 + 2, object->GetTop() + h / 2 + 2);
  // Just under the object's own z, so the shadow is drawn behind it.
  s->SetZ(object->GetZ() - 0.0000001);
  if (object->IsShown()) s->Show();
  object->AddChild(s, CHILD_LINK_FOLLOW_ALL);

  std::vector<uint32_t> grid(static_cast<size_t>(W) * H, 0);
  const int32_t sourceX = graphic->GetSourceX();
  const int32_t sourceY = graphic->GetSourceY();
  for (int32_t y = 1; y <= h; ++y) {
    for (int32_t x = 1; x <= w; ++x) {
      // Only the alpha is taken, into the top byte; the colour bytes stay zero, which makes the
      // shadow black whatever the picture's colours.
      grid[static_cast<size_t>(y) * W + x] = graphic->AlphaAt(sourceX + x - 1, sourceY + y - 1) << 24;
    }
  }
  for (int shift = 0; shift < 32; shift += 8) BlurByte(grid, W, H, shift);
  std::copy(grid.begin(), grid.end(), s->GetPixels());
  // The pixels were written directly and not through the sprite's drawing methods, so the graphic
  // is marked changed by hand.
  s->GetGraphic()->MarkDirty();
  s->Invalidate();
  return s;
}
