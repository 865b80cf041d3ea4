#pragma once
// The engine's text control. Text arrives as markup and is held as a singly
// linked list of runs (one per character, line feed or embedded object),
// each with its own size, colour, face, style and laid-out position. Runs
// are laid out once when they arrive; appending continues from the stored
// layout point, and old lines are dropped by moving the content's top
// offset, so a long-running chat box never re-lays out its whole text.
//
// The run model and layout live in CRichTextRuns.cpp, the markup in
// CRichTextMarkup.cpp, the view in CRichTextView.cpp and the operations and
// input in CRichTextBox.cpp.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/TextRun.h"
#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;
class FrameView;
class CHyperlink;
class CScrollBar;
class CInlineElement;
class MemoryPool;

constexpr uint32_t RTB_FLAG_SCROLL_BAR = 0x1;
constexpr uint32_t RTB_FLAG_FOLLOW_END = 0x2;
constexpr uint32_t RTB_FLAG_SELECTABLE = 0x4;
constexpr uint32_t RTB_FLAG_EXTRA = 0x8;
constexpr uint32_t RTB_FLAG_BACK_IMAGE = 0x100;
constexpr uint32_t RTB_FLAG_BACK_COLOUR = 0x200;
constexpr uint32_t RTB_FLAG_LINKS = 0x400;
constexpr uint32_t RTB_FLAG_URL_LOAD = 0x800;
constexpr uint32_t RTB_FLAG_SINGLE_LINE = 0x2000;
constexpr uint32_t RTB_FLAG_CARET = 0x4000;

// One append makes at most this many runs and reads at most this many tags
// (each tag may make an inline image, a button or a link object): the rest
// of a longer text is dropped, so that one line from the server cannot cost
// the memory and time of a whole box of lines.
constexpr int32_t RTB_MAX_APPEND_RUNS = 16384;
constexpr size_t RTB_MAX_APPEND_TAGS = 256;
constexpr uint32_t RTB_FLAG_AUTO_HEIGHT = 0x8000;
constexpr uint32_t RTB_FLAG_PASSWORD = 0x10000;
constexpr uint32_t RTB_FLAG_IMMEDIATE = 0x20000;
constexpr uint32_t RTB_FLAG_HIDE_ON_BLUR = 0x80000;

constexpr uint32_t CMD_REDRAW = 80000002;
constexpr uint32_t CMD_COPY = 80000003;
constexpr uint32_t CMD_POINT = 80000004;
constexpr uint32_t CMD_CLEAR = 80000005;
constexpr uint32_t CMD_APPEND_OWNED = 80000008;

constexpr int32_t FACE_TABLE_SIZE = 20;

struct LayoutPoint {
  int32_t x = 0;
  int32_t lineTop = 0;
};

class CRichTextBox : public CEngineBlock {
 public:
  CRichTextBox();
  ~CRichTextBox() override;

  int32_t HandleEvent(EngineEvent* ev) override;
  // The caret goes with the box: a hidden box (a closed dialog's) shows none,
  // and shown again with the focus still in it, it shows its caret again.
  void Show() override;
  void Hide() override;

  // --- view (CRichTextView.cpp) ---
  // Register the box (AddObject) first.
  virtual void Create(int32_t width, int32_t height, uint32_t flags, int32_t word);
  // Hook of RTB_FLAG_EXTRA: derived boxes make an extra object here (extra_).
  virtual void CreateExtra() {}
  // The space for the view, scroll bar included.
  virtual void ResizeView(int32_t width, int32_t height);
  // Moves the text surface inside the box (offsets from the box's centre).
  void SetTextOffset(int32_t x, int32_t y);
  virtual int32_t GetViewWidth() const { return viewWidth_; }
  virtual int32_t GetViewHeight() const { return viewHeight_; }
  virtual double GetTopZ() const;
  // A vertical bar (horizontal in single-line mode) skinned from the core texts.
  virtual void CreateScrollBar();
  virtual void UpdateScrollBar();
  CScrollBar* GetVerticalScrollBar() const { return vBar_; }
  CScrollBar* GetHorizontalScrollBar() const { return hBar_; }
  virtual void RedrawBackground();
  virtual void ResizeBackground(int32_t width, int32_t height);
  virtual void SetBackgroundColour(uint32_t colour);
  virtual void SetBackgroundImage(const char* name);
  // Until the next RedrawBackground.
  virtual void DrawOnBackground(const FrameView* view, int32_t x, int32_t y, int32_t width, int32_t height);
  CEngineSprite* GetBackground() const { return background_; }
  void SetCaretColour(uint32_t colour);
  EngineRect GetViewRect() const;
  virtual void FitToContent();
  // Coalesced: one redraw 5 ms after the first request.
  virtual void RequestRedraw();
  virtual void Refresh(int32_t) { RequestRedraw(); }
  // Renders the visible runs; with `reuse`, runs that stayed fully visible
  // since the last redraw are copied from it instead of rendered again.
  virtual void Redraw(bool reuse);
  void ScrollTo(int32_t offset);
  void ScrollUp();
  void ScrollDown();
  void ScrollToEnd();
  void ScrollToTop();
  // The line step of the scroll bars: the size of the font the text surface drew with last.
  int32_t GetLineStep() const;
  virtual void ScrollLineUp() { ScrollUp(); }
  virtual void ScrollLineDown() { ScrollDown(); }
  void ReleasePlacedObjects();
  // Tells embedded objects the view size and takes their new sizes into their runs.
  void RefitObjects();
  // Clips the text surface and the placed objects to the view.
  void UpdateClip();
  void SetPosition(double x, double y) override;
  void Move(double dx, double dy) override;
  // The view keeps its share of the box.
  void Scale(double fx, double fy) override;
  // Character runs of the last redraw: rendered through the font engine, and copied from the cache.
  int32_t GetRenderedRuns() const { return renderedRuns_; }
  int32_t GetCopiedRuns() const { return copiedRuns_; }
  bool IsRedrawPending() const { return redrawPending_; }

  // --- operations (CRichTextBox.cpp) ---
  virtual void SetMaxLines(int32_t lines);
  virtual void AppendOwnedText(char* text);
  virtual void AppendText(const char* markup);
  virtual void AppendObject(CInlineElement* object);
  virtual void RemoveRuns(TextRun* from, TextRun* to);
  virtual void RemoveRun(int32_t index);
  virtual void RemoveRunAndNext(TextRun* run) { RemoveRuns(run, run != nullptr ? run->next : nullptr); }
  virtual void RemoveObject(uint32_t objectId, bool destroy);
  virtual void HideRun(int32_t index);
  virtual void ShowRun(int32_t index);
  virtual void ShowAllRuns();
  virtual void FreeRun(TextRun* run);
  // Derived boxes' own hook; the box itself never calls it.
  virtual void OnBoxHook(int32_t) {}
  virtual void ClearText();
  virtual void OpenUrl(const char* url);
  void SetTextColour(uint32_t colour) {
    format_.colour = colour;
    SetCaretColour(colour);
  }
  void SetFontSize(int32_t size) { format_.fontSize = size; }
  void SetLineSpacing(int32_t n) { spacingFactor_ = -static_cast<double>(n < 0 ? -static_cast<int64_t>(n) : n); }
  void SetMaxFontSize(int32_t size) { maxFontSize_ = size; }
  void SetLinkStyle(bool on);
  void ClearSelection();
  // Inserts text as it is: tags and '#' codes stay literal (pasted and typed text).
  virtual void AppendPlainText(const char* text);
  // The bytes a paste may add, to which it is cut on a whole character: a
  // box holds at most RTB_MAX_APPEND_RUNS runs from pastes (one run a
  // character), so that pasting what was copied from the box again and again
  // cannot grow it without end. A length limit cuts further after the paste.
  size_t PasteRoom() const;
  virtual void Backspace();
  virtual void DeleteForward();
  void CaretLeft();
  void CaretRight();
  void CaretUp();
  void CaretDown();

  // --- interaction (CRichTextInput.cpp) ---
  void SetSelectable(bool on);
  // The box is dragged by its text: the argument is not used.
  void SetDraggable(bool on) override;
  void SelectRange(TextRun* from, TextRun* to);
  void SelectAll();
  void SelectWordAt(int32_t x, int32_t y);
  void UpdateSelectionFromPoints();
  void CopySelection();
  void PasteClipboard();
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual void OnMouseDrag(int32_t x, int32_t y);
  virtual void OnMouseDown(int32_t x, int32_t y);
  virtual void OnMouseUp(int32_t, int32_t) { dragging_ = false; }
  // keyState: the INPUT_STATE_ word of the key's input state (Ctrl as it was
  // at the key).
  virtual void OnKeyDown(uint32_t key, uint32_t keyState);
  virtual void OnDoubleClick(int32_t x, int32_t y);
  virtual void OnFocusOut();
  virtual void CreateCaret();
  virtual void PlaceCaret(TextRun* run);
  virtual void HideCaret();
  // Takes the input focus and shows the caret at its run. The box that had
  // the focus hides its caret at once: its posted focus loss comes after a
  // frame may have shown both.
  void FocusWithCaret();
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();
  // Screen point to content point, in place.
  virtual void ViewToContent(int32_t& x, int32_t& y) const;
  CEngineSprite* GetSelectionSurface() const { return selection_; }
  CEngineSprite* GetCaret() const { return caret_; }
  bool IsDragging() const { return dragging_; }
  // --- markup (CRichTextMarkup.cpp) ---
  // Drops a selection or the caret position as an append requires.
  void PrepareAppend();
  virtual void ParseMarkup(const char* text);
  virtual int32_t ParseFormatTag(const std::string& tag);
  virtual int32_t ParseObjectTag(const std::string& tag);
  virtual int32_t OnUrlLoad(const char* text, const char* url, int32_t flag, const char* extra);
  // CMD_POINT with a point (two 32-bit words) in param2; derived boxes act on it.
  virtual void OnPointCommand(int32_t, int32_t) {}
  virtual void TrimToMaxLines();
  TextRun* MakeObjectRun(CInlineElement* object);
  void AppendRun(TextRun* run);
  void FinishAppend();
  void RecountRuns();
  static TextRun* NextShownRun(TextRun* run);

  // --- runs and layout (CRichTextRuns.cpp) ---
  int32_t MakeCharRun(const char* text);
  const char* FindFace(const char* name);
  virtual int32_t AddFontFace(const char* name);
  virtual LayoutPoint LayoutRuns(int32_t startX, int32_t startTop, TextRun* start, int32_t count);
  TextRun* DetachRuns(TextRun* run);
  // Runs at or after (x, lineTop) changed: the next redraw renders them
  // instead of copying their old pixels.
  void RedrawFrom(int32_t x, int32_t lineTop);
  TextRun* FreeRuns(TextRun* from, TextRun* to);
  void ReattachRuns(TextRun* chain);
  void RelayoutAll();
  void RemoveFirstLine();
  TextRun* RunAtPoint(int32_t px, int32_t py) const;
  TextRun* InsertionPointAt(int32_t px, int32_t py) const;
  TextRun* SelectionEndAt(int32_t px, int32_t py) const;
  TextRun* FirstRunAtY(int32_t y) const;
  TextRun* LineEndRun(TextRun* run) const;
  TextRun* RunAtIndex(int32_t index) const;
  TextRun* LastRun() const;
  TextRun* PrevRun(TextRun* run) const;
  void AddLink(TextRun* first, uint32_t objectId);
  CEngineObject* GetLinkObject(TextRun* first) const;
  CHyperlink* FindLinkOfRun(TextRun* run) const;
  virtual int32_t GetRunCount() const { return runCount_; }
  int32_t GetContentHeight() const { return contentHeight_; }

  // Read access for owners and tests.
  TextRun* GetFirstRun() const { return firstRun_; }
  TextRun* GetCaretRun() const { return caretRun_; }
  void SetCaretRun(TextRun* run) { caretRun_ = run; }
  TextRun* GetSelectionStart() const { return selStart_; }
  TextRun* GetSelectionEnd() const { return selEnd_; }
  void SetSelection(TextRun* from, TextRun* to) {
    selStart_ = from;
    selEnd_ = to;
  }
  int32_t GetLineCount() const { return lineCount_; }
  int32_t GetContentWidth() const { return contentWidth_; }
  int32_t GetTopOffset() const { return topOffset_; }
  int32_t GetScrollY() const { return scrollY_; }
  int32_t GetScrollX() const { return scrollX_; }
  uint32_t GetBoxFlags() const { return flags_; }
  const RichTextFormat& GetFormat() const { return format_; }
  LayoutPoint GetLayoutPoint() const { return layoutPoint_; }
  int32_t GetFaceCount() const { return faceCount_; }
  const char* GetFaceEntry(int32_t i) const { return faces_[i]; }
  CEngineSprite* GetTextSurface() const { return textSurface_; }
  // The text of the runs from `from` up to `to` (null: the end), objects by their text forms.
  std::string TextOfRuns(const TextRun* from, const TextRun* to) const;

 protected:
  // Removes the selected runs, the caret staying where they were; false when nothing is selected.
  bool DeleteSelection();
  // Drops the selection and puts the caret before `run`; false when nothing is selected.
  bool CollapseSelectionTo(TextRun* run);
  // Line top of the line after one at `top` that is `height` high.
  int32_t NextLineTop(int32_t top, int32_t height) const;
  // The gap below a line of the given height (hit tests and selection).
  int32_t LineGap(int32_t lineHeight) const;
  bool Fits(int32_t x, const TextRun* run) const { return x + run->width + run->advance <= viewWidth_; }
  bool IsSingleLine() const { return (flags_ & RTB_FLAG_SINGLE_LINE) != 0; }
  bool VerticallyOn(const TextRun* r, int32_t py) const;
  // Stores the flags and makes the surfaces, bindings and bars they ask for.
  void ApplyFlags(uint32_t flags);
  // A bar of the box (owned, a child of the background), not yet skinned.
  CScrollBar* MakeScrollBar(int32_t orientation, int32_t width, int32_t height);
  // Track, thumb, thumb pattern, then the up and down (left and right) buttons; hides the bar.
  using ScrollBarSkin = std::array<ImagePlacement, 5>;
  void SkinScrollBar(CScrollBar* bar, const ScrollBarSkin& skin);
  // Shows or hides one bar as the content needs and lays it out.
  void UpdateBar(bool vertical);
  // The view's size with a shown bar's room counted in (what ResizeView takes).
  int32_t OuterViewWidth() const;
  int32_t OuterViewHeight() const;
  // Bottom-aligns the shown runs from `first` up to `end` on a line; answers the right end.
  int32_t PlaceLine(TextRun* first, TextRun* end, int32_t left, int32_t top, int32_t height);
  void ForgetRun(const TextRun* run);
  void DestroyEmbeddedObjects();
  void DrawRun(TextRun* run, bool reuse);
  // The first shown run reaching below `y` for a redraw. Bottoms never fall
  // along the list (a line starts at or below the end of the one before), so
  // the search starts at the last run the previous search passed when that
  // run still ends at or above `y`: following the end costs the view's runs,
  // not the whole text.
  TextRun* FirstDrawnRun(int32_t y);
  // Adds the run's pixels of the last redraw to the pending copy.
  bool CopyRunFromCache(const TextRun* run);
  // Copies the pending block from the last redraw's pixels.
  void FlushCopy();
  // The end of the content for scrolling: the offset that shows its last line at the bottom.
  int32_t LastPageOffset() const { return topOffset_ + contentHeight_ - viewHeight_; }
  // Appends `text` run by run in the current format, as a link when links are on.
  void AppendLinkText(const std::string& text, const std::string& url, const std::string& imageName);
  int32_t ApplyLinkKey(const std::string& tag, const char* key, bool withItems);
  int32_t ApplyUrlLoad(const std::string& tag);
  int32_t ApplyColourLetter(char letter);
  // The format keys by group, in the order the parser applies them; each
  // answers 1 when the tag used one of its keys.
  int32_t ApplyStyleKeys(const std::string& tag);
  int32_t ApplySizeKey(const std::string& tag);
  int32_t ApplyFaceKey(const std::string& tag);
  // "url=" (when asked for) and "url_text=".
  int32_t ApplyLinkKeys(const std::string& tag, bool withUrlKey);
  // With the link-load flag, the "url_load=" hook's result becomes the tag's.
  int32_t ApplyUrlLoadKey(const std::string& tag, int32_t used);
  // The size, at most the maximum font size and not below 0.
  void SetBoundedFontSize(int32_t size);
  int32_t MakeImageElement(const std::string& value, bool animation);
  int32_t MakeButtonElement(const std::string& value);

  // runs and layout
  int32_t maxLines_ = 1000;
  int32_t lineCount_ = 0;
  int32_t runCount_ = 0;
  int32_t maxFontSize_ = 1000;
  int32_t minParagraphGap_ = 0;
  double spacingFactor_ = 0.2;
  int32_t charSpacing_ = 0;
  std::map<const TextRun*, uint32_t> linkMap_;
  TextRun* appendFirst_ = nullptr;
  TextRun* appendLast_ = nullptr;
  int32_t appendCount_ = 0;
  int32_t topOffset_ = 0;
  int32_t contentHeight_ = 0;
  int32_t contentWidth_ = 0;
  std::unique_ptr<MemoryPool> pool_;
  RichTextFormat format_;
  LayoutPoint layoutPoint_;
  int32_t openLineHeight_ = 0;
  TextRun* firstRun_ = nullptr;
  TextRun* lastRun_ = nullptr;
  TextRun* caretRun_ = nullptr;
  TextRun* selStart_ = nullptr;
  TextRun* selEnd_ = nullptr;
  char faces_[FACE_TABLE_SIZE][FACE_NAME_SIZE] = {};
  int32_t faceCount_ = 0;

  // view
  CEngineSprite* background_ = nullptr;
  CEngineSprite* textSurface_ = nullptr;
  uint32_t flags_ = 0x202;
  int32_t word_ = 0;
  int32_t viewWidth_ = 0;
  int32_t viewHeight_ = 0;
  std::string backgroundImage_;
  CScrollBar* vBar_ = nullptr;
  CScrollBar* hBar_ = nullptr;
  CEngineObject* extra_ = nullptr;
  bool vBarShown_ = false;
  bool hBarShown_ = false;
  int32_t textOffsetX_ = 0;
  int32_t textOffsetY_ = 0;
  int32_t scrollX_ = 0;
  int32_t scrollY_ = 0;
  int32_t lastRedrawOffset_ = 0;
  std::vector<uint32_t> placedObjects_;
  LayoutPoint redrawFrom_;
  bool redrawPending_ = false;
  uint32_t redrawTime_ = 0;
  std::vector<uint32_t> redrawCache_;
  // Adjacent runs of the same rows copied from the cache, gathered so that a
  // line's row is copied at once instead of run by run.
  struct PixelCopy {
    int32_t y = 0;
    int32_t rows = 0;
    int32_t from = 0;
    int32_t to = 0;
  };
  PixelCopy pendingCopy_;
  TextRun* searchStart_ = nullptr;
  int32_t renderedRuns_ = 0;
  int32_t copiedRuns_ = 0;

  // interaction
  CEngineSprite* selection_ = nullptr;
  CEngineSprite* caret_ = nullptr;
  // The caret showed when the box was hidden.
  bool caretHiddenWithBox_ = false;
  uint32_t hoveredLinkId_ = 0;
  int32_t anchorX_ = 0, anchorY_ = 0;
  int32_t dragX_ = 0, dragY_ = 0;
  bool dragging_ = false;

  // markup parse state
  const char* parseText_ = nullptr;
  size_t parseLength_ = 0;
  size_t parsePos_ = 0;
  size_t nextClose_ = 0;  // index of the next '>' at or after the read position, or the length
};
