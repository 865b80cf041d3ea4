/*
 * Shows a paged grid of faces, previews the one under the pointer and reports the chosen one to
 * the side panel. Create builds the sprites and buttons, the face list is filled, and Rebuild or
 * SetGrid then draws the current page. HandleEvent makes pointer positions relative to the picker;
 * CellAt turns them into a cell and FaceInCell into a face of the page. Hovering and choosing
 * share that path, so they agree on which face a cell holds. The hover mark is dropped whenever
 * the pointer leaves or the picker closes.
 */
#include "panels/chat/CFacePicker.h"

#include <algorithm>
#include <charconv>

#include "engine/controls/CImageButton.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/side/SidePanelEvents.h"
#include "panels/side/SubSystem.h"

namespace panels {

namespace {

// Heights above the canvas: the hover frame lies below the page buttons, and the preview with its
// face lies above both.
constexpr double HOVER_Z = 0.1;
constexpr double HOVER_FRAME_CHILD_Z = 0.001;
constexpr double BUTTON_Z = 0.2;
constexpr double PREVIEW_FRAME_Z = 0.25;
constexpr double PREVIEW_FACE_Z = 0.3;
constexpr int32_t PREVIEW_TEXT_AT = 2;
constexpr int32_t PREVIEW_COLUMNS_RIGHT = 3;

const InputState* InputOf(const EngineEvent* ev) { return reinterpret_cast<const InputState*>(ev->param2); }

}  // namespace

// Reads name=number entries separated by '|': "ab=12|cd=7" gives faces ab and cd with codes "#ab"
// and "#cd" and numbers 12 and 7. Entries without '=', with an empty name or with too long a name
// are skipped and do not count towards MAX_FACES.
std::vector<FaceEntry> ParseFaceList(std::string_view text) {
  std::vector<FaceEntry> faces;
  size_t at = 0;
  while (at < text.size() && faces.size() < MAX_FACES) {
    size_t end = text.find('|', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view segment = text.substr(at, end - at);
    // Moved on before the checks below, or a skipped entry would be read again forever.
    at = end + 1;
    const size_t equals = segment.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals > MAX_FACE_NAME_BYTES) continue;
    FaceEntry face;
    face.name = std::string(segment.substr(0, equals));
    face.code = "#" + face.name;
    const std::string_view number = segment.substr(equals + 1);
    // Reading stops at the first character that is no digit, so "12x" gives 12. Text without a
    // leading number, or one too large, leaves the number as FaceEntry initialises it.
    std::from_chars(number.data(), number.data() + number.size(), face.number);
    faces.push_back(std::move(face));
  }
  return faces;
}

namespace {
// The hover frame and the preview follow the picker but show only for the
// pointer: the picker's showing does not bring them back where they last were.
constexpr uint32_t kPointerPartLink = CHILD_LINK_FOLLOW_ALL & ~CHILD_LINK_SHOW;
}  // namespace

// Draws no faces yet; that is left to Rebuild or SetGrid. A grid without columns or rows is
// refused and leaves no canvas, which those two test for.
void CFacePicker::Create(int32_t columns, int32_t rows, int32_t cellSize, int32_t margin) {
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
  cellSize_ = cellSize;
  margin_ = margin;
  const int32_t pitch = Pitch();
  canvas_ = CreateSprite(pitch * columns, pitch * rows, GRID_BACKGROUND);
  hoverFrame_ = CreateSprite(pitch, pitch, SPRITE_DEFAULT_COLOUR_KEY);
  hoverFrame_->DrawBorder(HOVER_COLOUR, 1);
  hoverFrame_->SetZ(canvas_->GetZ() + HOVER_FRAME_CHILD_Z);
  canvas_->AddChild(hoverFrame_, kPointerPartLink);
  auto makeButton = [&](const char* image, uint32_t eventId) {
    auto* button = new CImageButton;
    AddObject(button);
    ImagePlacement placement;
    GetImage(&placement, image, 0);
    const EngineEvent click{GetId(), eventId, 0, 0};
    button->Create(&placement, &click, 0, 0);
    button->SetZ(canvas_->GetZ() + BUTTON_Z);
    canvas_->AddChild(button, CHILD_LINK_FOLLOW_ALL);
    return button;
  };
  pageBack_ = makeButton("jqf向前翻页", CMD_FACE_PAGE_BACK);
  pageForward_ = makeButton("jqf向后翻页", CMD_FACE_PAGE_FORWARD);
  SetBody(canvas_, CHILD_LINK_FOLLOW_ALL);
  RaiseToDialogLayer();
  for (uint32_t id : {EVENT_MOUSE_MOVE, EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_MOUSE_DOWN, EVENT_RBUTTON_DOWN}) {
    BindEventToSelf(id);
  }
  // A grid too small to hold a face beside the page buttons has no pages and stays hidden.
  if (FacesPerPage() <= 0) {
    pageCount_ = 0;
    Hide();
  }
}

// Takes the code as given, without adding "#", and redraws nothing. The list may move its entries
// when it grows, so pointers from FaceInCell do not survive this call.
void CFacePicker::AddFace(const std::string& name, const std::string& code, int32_t number) {
  faces_.push_back(FaceEntry{name, code, number});
}

void CFacePicker::CountPages() {
  const int32_t perPage = FacesPerPage();
  pageCount_ = perPage > 0 ? static_cast<int32_t>(faces_.size()) / perPage + 1 : 0;
}

void CFacePicker::SetGrid(int32_t columns, int32_t rows) {
  if (canvas_ == nullptr) return;
  columns_ = columns;
  rows_ = rows;
  const int32_t pitch = Pitch();
  canvas_->ResizeCanvas(pitch * columns, pitch * rows);
  Resize(pitch * columns, pitch * rows);
  if (FacesPerPage() > 0) {
    CountPages();
    // Back to the first page, since the old page number may not exist in the new grid.
    page_ = 0;
    Rebuild();
  } else {
    pageCount_ = 0;
    Hide();
  }
}

// Redraws the whole page from the list and page_, so it has to follow any change of either. Pages
// are counted again here because the forward button's state depends on the count.
void CFacePicker::Rebuild() {
  if (canvas_ == nullptr) return;
  const int32_t pitch = Pitch(), width = pitch * columns_, height = pitch * rows_;
  canvas_->Clear();
  canvas_->SetTextColour(GRID_LINE_COLOUR, 1.0);
  for (int32_t k = 1; k < columns_; ++k) canvas_->DrawLine(pitch * k, 0, pitch * k, height);
  for (int32_t k = 1; k < rows_; ++k) canvas_->DrawLine(0, pitch * k, width, pitch * k);
  CountPages();
  const int32_t perPage = FacesPerPage();
  if (perPage > 0) {
    for (int32_t cell = 0; cell < perPage; ++cell) {
      const FaceEntry* face = FaceInCell(cell);
      // Faces fill the cells without gaps, so the first empty cell ends the page.
      if (face == nullptr) break;
      ImagePlacement thumb;
      GetImage(&thumb, ("jqfs" + face->name).c_str(), 0);
      // A face without a thumbnail leaves its cell blank but keeps its place, and can still be
      // chosen.
      if (thumb.image == nullptr) continue;
      canvas_->DrawImage(&thumb, (cell % columns_) * pitch + margin_, (cell / columns_) * pitch + margin_, cellSize_,
                         cellSize_, 0.0, 1.0);
    }
    // The buttons take the two cells after the face cells. With 10 faces a page in 4 columns these
    // are cells 10 and 11, columns 2 and 3 of row 2.
    PlaceButtonInCell(pageBack_, perPage);
    PlaceButtonInCell(pageForward_, perPage + 1);
    pageBack_->Enable(page_ != 0);
    pageForward_->Enable(page_ != pageCount_ - 1);
  }
  // Drawn last so that the border lies over the grid lines and thumbnails.
  canvas_->DrawBorder(0, 1);
  canvas_->Invalidate();
}

void CFacePicker::PlaceButtonInCell(CImageButton* button, int32_t cell) {
  const int32_t pitch = Pitch();
  button->SetPosition(GetLeft() + margin_ + (cell % columns_) * pitch + pitch / 2,
                      GetTop() + margin_ + (cell / columns_) * pitch + pitch / 2);
}

// Takes a position relative to the picker's corner. With a pitch of 30 and 4 columns, (65, 40) is
// column 2, row 1, so cell 6. Negatives are refused before dividing, as -5 / 30 is 0 and would
// count as the first column.
int32_t CFacePicker::CellAt(int32_t x, int32_t y) const {
  const int32_t pitch = Pitch();
  if (pitch <= 0 || x < 0 || y < 0) return -1;
  const int32_t column = x / pitch, row = y / pitch;
  if (column >= columns_ || row >= rows_) return -1;
  return columns_ * row + column;
}

// Null for a cell of -1, for the button cells and for cells past the last face, so callers need no
// checks of their own. The pointer leads into faces_.
const FaceEntry* CFacePicker::FaceInCell(int32_t cell) const {
  const int32_t perPage = FacesPerPage();
  if (cell < 0 || cell >= perPage) return nullptr;
  const int64_t overall = static_cast<int64_t>(page_) * perPage + cell;
  return overall < static_cast<int64_t>(faces_.size()) ? &faces_[static_cast<size_t>(overall)] : nullptr;
}

void CFacePicker::OnHover(int32_t x, int32_t y) {
  const int32_t cell = CellAt(x, y);
  if (cell < 0) return;
  // Counts the page in, so the same cell on another page is a new hover. In a grid of 2 columns
  // and 5 rows, cell 3 of page 1 is 13.
  const int32_t number = page_ * columns_ * rows_ + cell;
  // Moves within one cell end here; otherwise each would restart the preview's animation.
  if (number == hovered_) return;
  hovered_ = number;
  const int32_t pitch = Pitch(), column = cell % columns_, row = cell / columns_;
  hoverFrame_->SetPosition(static_cast<int32_t>(GetLeft() + column * pitch + pitch / 2),
                           static_cast<int32_t>(GetTop() + row * pitch + pitch / 2));
  if (const FaceEntry* face = FaceInCell(cell)) {
    hoverFrame_->SetZ(canvas_->GetZ() + HOVER_Z);
    hoverFrame_->Show();
    ShowPreview(*face, column);
  } else {
    hoverFrame_->Hide();
    HidePreview();
  }
  hoverFrame_->Invalidate();
}

// Frame and image are created together at the first preview and reused afterwards, which is why
// HidePreview tests just the frame.
void CFacePicker::ShowPreview(const FaceEntry& face, int32_t column) {
  ImagePlacement image;
  GetImage(&image, ("jqf" + face.name).c_str(), 0);
  if (previewFrame_ == nullptr) {
    previewFrame_ = CreateSprite(PREVIEW_SIDE, PREVIEW_SIDE, GRID_BACKGROUND);
    previewFrame_->SetZ(canvas_->GetZ() + PREVIEW_FRAME_Z);
    canvas_->AddChild(previewFrame_, kPointerPartLink);
    previewImage_ = CreateImage(&image);
    previewImage_->SetZ(canvas_->GetZ() + PREVIEW_FACE_Z);
    previewFrame_->AddChild(previewImage_, CHILD_LINK_FOLLOW_ALL);
  } else {
    previewImage_->SetImage(&image, false);
  }
  previewImage_->Resize(PREVIEW_FACE_SIDE, PREVIEW_FACE_SIDE);
  previewFrame_->Clear();
  previewFrame_->SetFont(12, 400, "宋体");
  previewFrame_->SetTextColour(HOVER_COLOUR, 1.0);
  previewFrame_->DrawText(PREVIEW_TEXT_AT, PREVIEW_TEXT_AT, face.code.c_str());
  previewFrame_->DrawBorder(0, 1);
  // The preview stands in a corner away from the hovered cell.
  const int32_t pitch = Pitch();
  double x = GetLeft() + pitch, y = GetTop() + pitch;
  // With three columns or more, hovering over columns 0 to 2 sends the preview to the right side.
  // In a narrower grid, rows 0 and 1 send it to the bottom: number 13 in 2 columns and 5 rows
  // gives 13 % 10 / 2 = 1, so the bottom.
  if (columns_ >= PREVIEW_COLUMNS_RIGHT) {
    if (column < PREVIEW_COLUMNS_RIGHT) x = GetRight() - pitch;
  } else if (hovered_ % (columns_ * rows_) / columns_ < 2) {
    y = GetBottom() - pitch;
  }
  previewFrame_->SetPosition(x, y);
  previewImage_->SetPosition(x, y);
  previewFrame_->Show();
  if (image.image != nullptr) previewImage_->Show(); else previewImage_->Hide();
  previewFrame_->Invalidate();
  // The image object is reused, so the last face's animation is ended before the new one starts.
  CancelObjectTasks(previewImage_->GetId());
  StartFrameAnimation(previewImage_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
}

void CFacePicker::HidePreview() {
  if (previewFrame_ == nullptr) return;
  CancelObjectTasks(previewImage_->GetId());
  previewFrame_->Hide();
  previewImage_->Hide();
  previewFrame_->Invalidate();
}

// A press outside the grid, on a button cell or on an empty cell finds no face and leaves the
// picker open.
void CFacePicker::Choose(int32_t x, int32_t y, uint32_t eventId) {
  const int32_t cell = CellAt(x, y);
  const FaceEntry* face = FaceInCell(cell);
  if (face == nullptr) return;
  chosenIndex_ = page_ * FacesPerPage() + cell;
  if (CEngineObject* panel = FindObjectByName(SUBSYSTEM_NAME)) {
    // Both parameters point into the picker, the text into faces_ and the index to chosenIndex_. A
    // receiver that keeps them beyond the call needs copies.
    EngineEvent ev{panel->GetId(), eventId, reinterpret_cast<uintptr_t>(face->code.c_str()),
                   reinterpret_cast<uintptr_t>(&chosenIndex_)};
    panel->HandleEvent(&ev);
  }
  // The canvas is hidden directly below, not through Hide, so the hover has to be forgotten here.
  ForgetHover();
  canvas_->Hide();
  canvas_->Invalidate();
}

void CFacePicker::OnClick(int32_t x, int32_t y) { Choose(x, y, CMD_FACE_PICKED); }

void CFacePicker::OnRightClick(int32_t x, int32_t y) { Choose(x, y, CMD_FACE_PICKED_TO_INPUT); }

void CFacePicker::Hide() {
  ForgetHover();
  CEngineBlock::Hide();
}

// The pointer's cell is no longer marked; the next one it enters is, the same
// as before or not.
void CFacePicker::ForgetHover() {
  hovered_ = -1;
  // Hide may run before Create has made the frame.
  if (hoverFrame_ != nullptr) {
    hoverFrame_->Hide();
    hoverFrame_->Invalidate();
  }
  HidePreview();
}

int32_t CFacePicker::HandleEvent(EngineEvent* ev) {
  if (ev == nullptr) return 1;
  const InputState* input = InputOf(ev);
  // These two read the input state, so they are called only after the null test.
  const auto relativeX = [&] { return input->x - static_cast<int32_t>(GetLeft()); };
  const auto relativeY = [&] { return input->y - static_cast<int32_t>(GetTop()); };
  switch (ev->eventId) {
    case EVENT_MOUSE_LEAVE:
      ForgetHover();
      return 1;
    case EVENT_MOUSE_MOVE:
      if (input != nullptr) OnHover(relativeX(), relativeY());
      return 1;
    case EVENT_MOUSE_DOWN:
      if (input != nullptr) OnClick(relativeX(), relativeY());
      return CEngineBlock::HandleEvent(ev);
    case EVENT_RBUTTON_DOWN:
      if (input != nullptr) OnRightClick(relativeX(), relativeY());
      return 1;
    case CMD_FACE_PAGE_BACK:
      page_ = std::max(page_ - 1, 0);
      Rebuild();
      return 1;
    case CMD_FACE_PAGE_FORWARD:
      // The outer bound covers a picker without pages: with a count of 0 the inner result is -1,
      // and the page stays 0.
      page_ = std::max(std::min(page_ + 1, pageCount_ - 1), 0);
      Rebuild();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace panels
