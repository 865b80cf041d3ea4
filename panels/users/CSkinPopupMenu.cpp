/*
 * Paints the rows of a popup menu and restyles them together. A row keeps its colours, margin,
 * caption position, icon and separator flag, and DrawState paints its face from them for the state
 * asked for. The menu's bulk setters pass through Restyle, which changes the rows present at that
 * moment and redraws them in the normal look. Rows appended later start from the defaults, so
 * styling belongs after the last append.
 */
#include "panels/users/CSkinPopupMenu.h"

#include <string>

#include "engine/scene/CEngineSprite.h"

namespace panels {

namespace {

constexpr uint32_t PRESSED_TEXT_COLOUR = 0xFFFFFF;
constexpr double DISABLED_OPACITY = 0.3;

}  // namespace

void CSkinPopupMenuItem::SetTextColour(uint32_t colour) {
  // Kept in the row as well as set on the surface, because DrawState sets the surface's colour
  // again from this field.
  textColour_ = colour;
  if (CEngineSprite* s = GetTextSurface()) s->SetTextColour(colour, 1.0);
  DrawState(CAPTION_LOOK_NORMAL);
}

void CSkinPopupMenuItem::SetSeparator(bool on) {
  separator_ = on;
  DrawState(CAPTION_LOOK_NORMAL);
}

int32_t CSkinPopupMenuItem::SetTextLeft(int32_t x) {
  if (x > 0) textLeft_ = x;
  return textLeft_;
}

void CSkinPopupMenuItem::SetColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  normal_ = normal;
  hover_ = hover;
  pressed_ = pressed;
}

void CSkinPopupMenuItem::SetSeparatorColours(uint32_t dark, uint32_t light) {
  separatorDark_ = dark;
  separatorLight_ = light;
}

int32_t CSkinPopupMenuItem::GetIconSize() const {
  // Height 16 is drawn at 16, while 30 and an unknown height of 0 are both drawn at 24.
  return icon_.height > 0 && icon_.height < SKIN_MENU_ICON_SIZE ? icon_.height : SKIN_MENU_ICON_SIZE;
}

void CSkinPopupMenuItem::DrawCaption(CEngineSprite& s) {
  // Centres by font size: a canvas 24 high with font size 12 puts the text at y 6.
  const auto y = static_cast<int32_t>(s.GetCanvasHeight() * 0.5 - GetFontSize() / 2);
  s.DrawText(textLeft_, y, GetCaption().c_str());
}

void CSkinPopupMenuItem::DrawSeparator(CEngineSprite& s) {
  // Lines are drawn in the surface's text colour, so it is saved here and put back after the two
  // lines.
  const uint32_t kept = s.GetTextColour();
  const int32_t w = s.GetCanvasWidth(), h = s.GetCanvasHeight();
  s.SetTextColour(separatorDark_, 1.0);
  s.DrawLine(margin_, h - 2, w - margin_, h - 2);
  s.SetTextColour(separatorLight_, 1.0);
  s.DrawLine(margin_, h - 1, w - margin_, h - 1);
  s.SetTextColour(kept, 1.0);
}

void CSkinPopupMenuItem::DrawIcon(CEngineSprite& s) {
  const int32_t size = GetIconSize();
  const auto y = static_cast<int32_t>((s.GetCanvasHeight() - size) * 0.5);
  // Centres the icon in the column left of the caption: text left 40 and size 24 give x 8. Moving
  // the caption therefore moves the icon too.
  s.DrawImage(&icon_, (textLeft_ - size) / 2, y, size, size, 0.0, 1.0);
}

void CSkinPopupMenuItem::DrawState(int32_t state) {
  CEngineSprite* s = GetTextSurface();
  if (s == nullptr) return;
  switch (state) {
    case CAPTION_LOOK_NORMAL:
      s->SetBackgroundColour(normal_);
      s->Clear();
      s->SetAlpha(1.0);
      s->SetTextColour(textColour_, 1.0);
      s->SetTextSpacing(bold_ ? 1 : 0, 0);
      s->SetFont(GetFontSize(), bold_ ? 600 : 400, "宋体");
      DrawCaption(*s);
      break;
    case CAPTION_LOOK_HOVER:
      // Font and spacing are not set here; they carry over from the last normal drawing.
      s->SetBackgroundColour(hover_);
      s->Clear();
      s->SetAlpha(1.0);
      s->SetTextColour(textColour_, 1.0);
      DrawCaption(*s);
      break;
    case CAPTION_LOOK_PRESSED:
      s->SetAlpha(1.0);
      // Inverting works on the pixels already there, so a second pressed drawing in a row would
      // turn them back. As 0 selects this look, black cannot serve as a pressed background.
      if (pressed_ == 0) {
        s->InvertRect(0, 0, s->GetCanvasWidth(), s->GetCanvasHeight());
      } else {
        s->SetBackgroundColour(pressed_);
        s->Clear();
        s->SetTextColour(PRESSED_TEXT_COLOUR, 1.0);
        DrawCaption(*s);
      }
      break;
    case CAPTION_LOOK_DISABLED:
      s->Clear();
      // Weight 400 even for a bold row; the next normal drawing restores weight and opacity.
      s->SetFont(GetFontSize(), 400, "宋体");
      s->SetAlpha(DISABLED_OPACITY);
      s->SetTextColour(textColour_, 1.0);
      DrawCaption(*s);
      break;
    default:
      break;
  }
  // Separator and icon come after the switch because clearing the surface wipes them.
  if (separator_) DrawSeparator(*s);
  if (icon_.height > 0) DrawIcon(*s);
  s->Invalidate();
}

CSkinPopupMenuItem* CSkinPopupMenu::AddItem(const char* caption, const EngineEvent* click, uint32_t textColour,
                                            int32_t, bool bold) {
  CSkinPopupMenuItem* row = AppendItem(caption, click, textColour, bold);
  // Lays the menu out on every call; for many rows, AppendItem and a single layout at the end do
  // less work.
  if (row != nullptr) Relayout();
  return row;
}

CSkinPopupMenuItem* CSkinPopupMenu::AppendItem(const char* caption, const EngineEvent* click, uint32_t textColour,
                                               bool bold) {
  // The downcasts in this class rest on NewItem, which creates each row as a CSkinPopupMenuItem.
  auto* row = static_cast<CSkinPopupMenuItem*>(CPopupMenu::AppendItem(caption, click, textColour));
  if (row == nullptr) return nullptr;
  row->SetBold(bold);
  // The row was first drawn before it knew its weight.
  row->DrawState(CAPTION_LOOK_NORMAL);
  return row;
}

int32_t CSkinPopupMenu::MarkLastSeparator() {
  CPopupMenuItem* last = FirstItem();
  if (last == nullptr) return 0;
  while (last->next != nullptr) last = last->next;
  static_cast<CSkinPopupMenuItem*>(last)->SetSeparator(true);
  return 1;
}

template <typename F>
void CSkinPopupMenu::Restyle(F style) {
  for (CPopupMenuItem* row = FirstItem(); row != nullptr; row = row->next) {
    auto* item = static_cast<CSkinPopupMenuItem*>(row);
    style(*item);
    item->DrawState(CAPTION_LOOK_NORMAL);
    item->Invalidate();
  }
}

void CSkinPopupMenu::SetItemColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  Restyle([&](CSkinPopupMenuItem& row) { row.SetColours(normal, hover, pressed); });
}

void CSkinPopupMenu::SetBorderColour(uint32_t colour) {
  if (CEngineSprite* s = Surface()) s->DrawBorder(colour, 1);
}

void CSkinPopupMenu::SetSeparatorColours(uint32_t dark, uint32_t light) {
  Restyle([&](CSkinPopupMenuItem& row) { row.SetSeparatorColours(dark, light); });
}

void CSkinPopupMenu::SetItemMargin(int32_t margin) {
  Restyle([&](CSkinPopupMenuItem& row) { row.SetMargin(margin); });
}

void CSkinPopupMenu::CentreCaptions() {
  const int32_t fontSize = GetFontSize();
  Restyle([&](CSkinPopupMenuItem& row) {
    // Each byte of the caption counts as half the font size. Row width 100, font size 12 and 6
    // bytes give a text width of 36 and a left of 32. For a caption wider than the row the result
    // is not above 0, and SetTextLeft keeps the old position.
    const double textWidth = fontSize * static_cast<double>(row.GetCaption().size()) * 0.5;
    row.SetTextLeft(static_cast<int32_t>((row.GetWidth() - textWidth) * 0.5));
  });
}

CSkinPopupMenuItem* CSkinPopupMenu::GetItem(int32_t index) const {
  return static_cast<CSkinPopupMenuItem*>(CPopupMenu::GetItem(index));
}

CSkinPopupMenuItem* CSkinPopupMenu::FindItem(const char* caption) const {
  return static_cast<CSkinPopupMenuItem*>(CPopupMenu::FindItem(caption));
}

}  // namespace panels
