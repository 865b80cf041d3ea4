#pragma once
// The base of skinned dialogs: a frame surface drawn from one skin image as
// a nine-piece frame stretched to any size, a title strip over the frame's
// top edge and a content sprite placed exactly over the inner area. The
// pieces are found in the image itself by scanning its transparent hole,
// so any frame image with a transparent middle works.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/EngineRect.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

// Piece indexes: 0 the whole frame, 1-3 the top row, 4 left edge, 5 the
// inner area, 6 right edge, 7-9 the bottom row.
constexpr int FRAME_PIECE_ALL = 0;
constexpr int FRAME_PIECE_TOP_LEFT = 1;
constexpr int FRAME_PIECE_TOP = 2;
constexpr int FRAME_PIECE_TOP_RIGHT = 3;
constexpr int FRAME_PIECE_INNER = 5;
constexpr int FRAME_PIECE_BOTTOM_LEFT = 7;
constexpr int FRAME_PIECE_COUNT = 10;

using FramePieces = std::array<EngineRect, FRAME_PIECE_COUNT>;

class CFramedPanel : public CEngineBlock {
 public:
  // Register the panel (AddObject) first; then one of the two Create calls.
  virtual void CreateWithParts(const ImagePlacement* frame, const ImagePlacement* centre, int32_t innerWidth,
                               int32_t innerHeight);
  virtual void Create(const ImagePlacement* frame, uint32_t background, int32_t innerWidth, int32_t innerHeight);
  virtual void SetTitle(const char* text);
  // Finds the pieces; an existing frame keeps its outer size.
  virtual void LoadFrame(const ImagePlacement* frame);
  virtual void ResizeFrame(int32_t innerWidth, int32_t innerHeight);
  virtual void SetFrameSize(int32_t innerWidth, int32_t innerHeight) { ResizeFrame(innerWidth, innerHeight); }
  // The hook that draws the title; derived panels style their own.
  virtual void DrawTitle();
  virtual void DrawFrame();

  // Replaces the content (the old one is released deferred).
  void SetContent(CEngineSprite* content);
  // The inner area in frame-surface coordinates.
  EngineRect GetContentRect() const { return destination_[FRAME_PIECE_INNER]; }
  // A transparent sprite over the inner area, made on first use.
  CEngineSprite* GetContentSurface();

  const FramePieces& GetSourcePieces() const { return source_; }
  const FramePieces& GetDestinationPieces() const { return destination_; }
  CEngineSprite* GetFrameSurface() const { return frameSurface_; }

 protected:
  std::string title_;
  CEngineSprite* titleSurface_ = nullptr;

 private:
  void Build(const ImagePlacement* frame, int32_t innerWidth, int32_t innerHeight);
  void PlaceOverPiece(CEngineObject* object, int piece) const;
  void AttachContent(CEngineSprite* content);
  void FillInner(const EngineRect& inner);

  ImagePlacement frameImage_;
  ImagePlacement centreImage_;
  uint32_t background_ = 0xFF00FF;
  CEngineSprite* frameSurface_ = nullptr;
  CEngineSprite* content_ = nullptr;
  FramePieces source_{};
  FramePieces destination_{};
};
