#pragma once
// The grid of faces that opens above the input bar: one page of thumbnails
// ("jqfs" + name) with two page buttons in the last two cells, a frame round
// the hovered cell and an enlarged animated preview ("jqf" + name) with the
// face's code. A left press hands the code to the side panel to send or to
// put into the input, a right press always into the input; either closes
// the grid.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CImageButton;

namespace panels {

struct FaceEntry {
  std::string name;
  std::string code;  // "#" + name: the chat markup of the face
  int32_t number = 0;
};

// Bounds a damaged face list stays within.
constexpr size_t MAX_FACES = 390;
constexpr size_t MAX_FACE_NAME_BYTES = 16;

// The faces of "表情索引.text": segments "name=number" separated by '|', in
// file order; a segment without '=', with an empty or overlong name, adds
// none, and at most MAX_FACES are read.
std::vector<FaceEntry> ParseFaceList(std::string_view text);

class CFacePicker : public CEngineBlock {
 public:
  static constexpr uint32_t GRID_BACKGROUND = 0xFFFFFF;
  static constexpr uint32_t GRID_LINE_COLOUR = 0xE1E1E1;
  static constexpr uint32_t HOVER_COLOUR = 0xFF0000;
  static constexpr int32_t PREVIEW_SIDE = 64;
  static constexpr int32_t PREVIEW_FACE_SIDE = 48;

  int32_t HandleEvent(EngineEvent* ev) override;
  // Stops the preview's animation first.
  void Hide() override;

  virtual void Create(int32_t columns, int32_t rows, int32_t cellSize, int32_t margin);
  virtual void AddFace(const std::string& name, const std::string& code, int32_t number);
  // Recounts the pages and draws the current one.
  virtual void Rebuild();
  virtual void SetGrid(int32_t columns, int32_t rows);
  // Points relative to the picker's top-left corner.
  virtual void OnHover(int32_t x, int32_t y);
  virtual void OnClick(int32_t x, int32_t y);
  virtual void OnRightClick(int32_t x, int32_t y);

  int32_t GetPage() const { return page_; }
  int32_t GetPageCount() const { return pageCount_; }
  const std::vector<FaceEntry>& GetFaces() const { return faces_; }
  CImageButton* GetPageBackButton() const { return pageBack_; }
  CImageButton* GetPageForwardButton() const { return pageForward_; }
  CEngineSprite* GetHoverFrame() const { return hoverFrame_; }
  CEngineSprite* GetPreviewFrame() const { return previewFrame_; }
  CEngineSprite* GetCanvas() const { return canvas_; }

 private:
  int32_t Pitch() const { return cellSize_ + 2 * margin_; }
  int32_t FacesPerPage() const { return columns_ * rows_ - 2; }
  // The cell under the point (row by row), -1 outside the grid.
  int32_t CellAt(int32_t x, int32_t y) const;
  // The face shown in a cell of the current page, or null.
  const FaceEntry* FaceInCell(int32_t cell) const;
  void CountPages();
  void PlaceButtonInCell(CImageButton* button, int32_t cell);
  void ShowPreview(const FaceEntry& face, int32_t column);
  void ForgetHover();
  void HidePreview();
  void Choose(int32_t x, int32_t y, uint32_t eventId);

  CEngineSprite* canvas_ = nullptr;
  CEngineSprite* hoverFrame_ = nullptr;
  CEngineImage* previewImage_ = nullptr;
  CEngineSprite* previewFrame_ = nullptr;
  CImageButton* pageBack_ = nullptr;
  CImageButton* pageForward_ = nullptr;
  int32_t page_ = 0;
  int32_t pageCount_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t hovered_ = -1;
  int32_t cellSize_ = 32;
  int32_t margin_ = 0;
  int32_t chosenIndex_ = 0;  // the index the last choice pointed at
  std::vector<FaceEntry> faces_;
};

}  // namespace panels
