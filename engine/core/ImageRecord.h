#pragma once
// A decoded image: one or more equally sized frames in 32-bit or palette
// form, with optional per-frame delays. Records are made by the paint module
// (from image files and .pps images) and by sprites for their canvas; one
// heap serves them all, since the paint module frees records sprites built.
//
// A plain record: copying it copies the pointers, not what they point at.
// What a record owns is said by its flags and released by ImageRecord::Free.

#include <cstddef>
#include <cstdint>

constexpr uint32_t IMAGE_FLAG_KEYED = 0x1;         // has a transparent colour
constexpr uint32_t PPS_FLAG_EXTRA_BLOCK = 0x2;     // .pps image with a 32-byte extra block in palette
constexpr uint32_t IMAGE_FLAG_OWNS_PALETTE = 0x4;  // palette is a heap block of the record
constexpr uint32_t IMAGE_FLAG_ALPHA = 0x8;         // per-pixel alpha
constexpr uint32_t IMAGE_FLAG_OWNS_DELAYS = 0x10;  // delays is a heap block of the record
constexpr uint32_t PPS_FLAG_CAP_SIZES = 0x20;      // capWidth and capHeight are set
constexpr uint32_t IMAGE_FLAG_DIRTY = 0x200;       // the shown frame or the pixels changed

constexpr uint32_t IMAGE_DEFAULT_COLOUR_KEY = 0xFF00FF;
constexpr uint32_t IMAGE_NO_KEY_INDEX = 256;  // palette images without a transparent index

struct ImageRecord;

// Decodes the pixels of a stored image the first time they are wanted (the
// paint module: a start decodes only the images its first frame shows, and
// of those only the first frame until another is wanted).
class ImagePixelSource {
 public:
  // Gives the stored record its pixels, those of every frame or at least
  // the first's, or leaves it without (logged).
  virtual void DecodePixels(const ImageRecord* record, bool everyFrame) = 0;

 protected:
  ~ImagePixelSource() = default;
};

struct ImageRecord {
  uint32_t id = 0;  // handed out by the paint module's store; 0 outside it
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t* pixels = nullptr;  // owned
  uint32_t pixelBytes = 0;
  // 32-bit images: transparent COLORREF; palette images: transparent index.
  uint32_t colourKey = 0;
  uint16_t frameCount = 0;
  uint32_t flags = 0;
  uint8_t* palette = nullptr;  // red, green, blue per entry; null for 32-bit images
  uint16_t paletteCount = 0;
  uint32_t* delays = nullptr;  // frameCount delays in ms, or null
  // Offsets from the frame's middle of the lines cutting it into end caps
  // and a middle for three-part stretching.
  int16_t capWidth = 0;
  int16_t capHeight = 0;
  // 0 or 1: frames stacked vertically; n > 1: a sheet of n frames a row
  // (32-bit pixels only).
  int32_t framesPerRow = 0;
  uint32_t timeStamp = 0;  // engine time at which the store took the record
  // Set while a stored image's pixels are still to be decoded: pixels is
  // null and pixelBytes 0 until WantPixels or WantFrame asks for them; or,
  // once WantFrame(0) has, the buffer is whole but only the first frame is
  // decoded (the others read zero) until another frame is wanted, which
  // gives the record a new buffer and a new change stamp.
  ImagePixelSource* pixelSource = nullptr;
  // Moves on, to a value no record has had, whenever the pixels may have
  // changed (and when the record is made a copy): what shows the same frame
  // of the same record with the same stamp shows the same pixels as before.
  uint64_t changeStamp = 0;
  // What KnownOpaque last found: the change stamp it looked at, times two,
  // plus one when every pixel was opaque; 0 before any look. One word, read
  // and written whole, since records are drawn from more than one thread.
  mutable uint64_t opacityCheck = 0;

  // 4 for 32-bit pixels (blue, green, red, alpha), 2 for index + alpha,
  // 1 for index only.
  uint32_t BytesPerPixel() const;
  // Size of the palette block: 3 bytes an entry, at least the 32 bytes of
  // a .pps extra block that the palette pointer may hold instead.
  size_t PaletteBytes() const;
  // Byte offset of pixel (x, y) of frame f, by the frame layout.
  size_t PixelOffset(int32_t x, int32_t y, int32_t f) const;
  // Whether the pixel (x, y) of frame f lies inside the pixel buffer.
  bool HasPixel(int32_t x, int32_t y, int32_t f) const;
  // Whatever reads a record's pixels asks for them first: a stored image
  // whose pixels are still to come is decoded now, every frame. Whether it
  // has pixels.
  bool WantPixels() const;
  // The same for a reader of frame f alone.
  bool WantFrame(int32_t f) const;
  // Whether every pixel of a 32-bit record (its whole buffer) has alpha 255.
  // Looked at once per change stamp; a record without one (0) is never
  // looked at and is not known opaque, since nothing says when its pixels
  // change.
  bool KnownOpaque() const;

  // A new one-frame 32-bit record of frame f of a sheet with a change stamp
  // of its own; the caller owns out's pixels. Parts of the frame the sheet's
  // buffer lacks stay 0.
  static ImageRecord* CutFrame(ImageRecord* out, const ImageRecord* sheet, int32_t f);
  // The same record over `pixels` (width x height x 4 bytes, which the
  // caller keeps), so that drawing a sheet's frame needs no allocation. Its
  // change stamp is 0: the caller's buffer is cut into again and again.
  static ImageRecord* CutFrameInto(ImageRecord* out, const ImageRecord* sheet, int32_t f, uint8_t* pixels);
  // Releases what the record owns and zeroes every field.
  static void Free(ImageRecord* r);
  // dst becomes a copy of src with its own delays and palette (as src's
  // flags say) and, withPixels, its own pixels; framesPerRow 1, timeStamp 0.
  static void Copy(const ImageRecord* src, ImageRecord* dst, bool withPixels);
  // A change stamp no record has had yet.
  static uint64_t NewChangeStamp();
};
