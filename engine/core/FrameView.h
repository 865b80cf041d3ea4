#pragma once
// The graphic of an image or sprite object: an ImagePlacement and the pixel
// questions about its current frame. A view without a record answers 0 (or
// the default colour key) and ignores frame changes.

#include <cstdint>

#include "engine/core/ImagePlacement.h"

class ImageView {
 public:
  virtual ~ImageView() = default;
  virtual void* ReservedNull() const = 0;
  virtual bool IsOpaqueAt(int32_t x, int32_t y) const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual bool IsImageCurrent() const { return true; }
};

class FrameView : public ImageView {
 public:
  void* ReservedNull() const override { return nullptr; }
  // x, y relative to the shown part; false outside it.
  bool IsOpaqueAt(int32_t x, int32_t y) const override;
  int32_t GetWidth() const override { return placement_.width; }
  int32_t GetHeight() const override { return placement_.height; }
  // The record still carries the id it had when the placement was made.
  bool IsImageCurrent() const override;

  virtual void SetPlacement(const ImagePlacement* placement);
  virtual ImageRecord* GetImage() const { return placement_.image; }
  // Rebinds the record only; the placement's image id is kept.
  virtual void SetImage(ImageRecord* image) {
    if (image != placement_.image) changedMark_ = true;
    placement_.image = image;
  }
  virtual void MarkDirty();
  virtual void ClearDirty();
  virtual uint32_t GetColorKey() const;
  virtual ImagePlacement* GetPlacement(ImagePlacement* out) const;
  virtual int32_t GetSourceX() const { return placement_.sourceX; }
  virtual int32_t GetSourceY() const { return placement_.sourceY; }
  virtual uint32_t GetFrameDelay(int32_t f) const;
  virtual uint32_t GetTotalDuration() const;
  virtual int32_t GetFrame() const { return placement_.frame; }
  virtual uint32_t GetColourKeyWord() const { return placement_.colourKeyWord; }
  virtual int32_t GetCapWidth() const;
  virtual int32_t GetCapHeight() const;
  // x, y inside the whole frame (the shown part's offset is not added);
  // a point outside the record's pixels answers 0.
  virtual uint32_t ColorAt(int32_t x, int32_t y) const;  // COLORREF
  virtual uint32_t AlphaAt(int32_t x, int32_t y) const;
  virtual uint32_t GetFrameCount() const;
  virtual NameKey* GetImageKey(NameKey* out) const;
  virtual uint32_t GetImageId() const { return placement_.imageId; }
  virtual void SetSize(int32_t w, int32_t h);
  // Selects frame f mod the frame count and answers its delay; a change
  // sets the record's dirty flag. Nothing for still images.
  virtual uint32_t SelectFrame(int32_t f);
  // Shows the frame that an animation started at frame start shows t ms later.
  virtual void FrameAtTime(uint32_t t, int32_t start);
  // The first time after t at which FrameAtTime(·, start) moves to another
  // frame; UINT32_MAX when it never does (a still image, no delays).
  virtual uint32_t NextFrameTime(uint32_t t, int32_t start) const;
  // Steps to the next frame and answers its delay; does not mark dirty.
  virtual uint32_t NextFrame();
  virtual void SetColourKeyWord(uint32_t key) {
    if (key != placement_.colourKeyWord) changedMark_ = true;
    placement_.colourKeyWord = key;
  }

  // Set by every change of the placement and by MarkDirty (a setter that
  // leaves the placement as it was may leave it alone), cleared only by
  // ClearChangedMark: what keeps a copy to compare with need look only at
  // marked views.
  bool IsMarkedChanged() const { return changedMark_; }
  void ClearChangedMark() { changedMark_ = false; }

  // Engine time of the paint module's last attempt to find the record again.
  uint32_t lastRefresh = 0;

 private:
  bool IsAnimated() const;
  int32_t WrapFrame(int64_t f) const;

  ImagePlacement placement_;
  bool changedMark_ = true;
};
