#pragma once
// Engine module 1003, the abstract half of the renderer: the image store
// (every decoded image of the engine by NameKey), decoding of image
// resources (.pps and the common formats), image placements for the objects
// that show images, the frame-rate average and the paint messages. Drawing
// frames (buffers, blitting, presenting) is left to a derived module.
//
// Records handed out stay at their address for the module's lifetime: an
// unloaded image leaves an empty record (id 0, no pixels) behind, so a view
// that still points at it draws nothing and finds the image again by its key
// (RefreshViewImage) instead of reading freed memory.
//
// .pps images (the skins' own) are stored from their layout alone and
// decoded when their pixels are first wanted (ImageRecord::WantPixels: by
// the blitter, a hit test, a copy), so that a start decodes only what its
// first frame shows, not the hidden panels too. Their bytes stay in memory
// until then; pixels that then do not decode are logged and the image is
// unloaded, as if refused at once.
//
// Decoding is remembered per stored block of resource bytes (see
// ResourceBlock): names whose resources alias one block share one decoded
// image, and a block the decoders refused is not decoded again, however
// often its names are looked up, until its resource is loaded again; one the
// budget refused, not until a stored image has been freed.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/EngineModule.h"
#include "engine/core/FrameView.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"
#include "engine/core/NameKey.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/media/BlitImage.h"
#include "engine/media/ResourceModule.h"

struct RenderFrame;
struct DrawItem;

constexpr uint32_t PAINT_MSG_DRAW_FRAME = 1033;  // p1: RenderFrame*, freed by DrawFrame
constexpr uint32_t PAINT_MSG_INVALIDATE = PAINT_MSG_DRAW_FRAME;
constexpr uint32_t PAINT_MSG_PRESENT = 1034;     // handled by the drawing module
constexpr uint32_t PAINT_MSG_FREE_IMAGE = 1035;  // p1: ImageRecord* made with new

constexpr const char* kImageTypeClass = ".imge";
constexpr uint32_t PAINT_QUEUE_LIMIT = 999999;
// RefreshViewImage looks for a view's image at most this often (ms).
constexpr uint32_t kViewRefreshInterval = 1000;
// Bytes the stored images may hold together (pixels, palettes, delays). A
// skin's images need some tens of MiB; the bound keeps a damaged or hostile
// package (entries that alias the same bytes, images at the size limit) from
// taking the machine's memory.
constexpr size_t kPaintImageBudget = 256u << 20;

class PaintModule : public EngineModule, public ImagePixelSource {
 public:
  PaintModule();
  ~PaintModule() override;

  // Finds ResourceModule; 0 (the module is refused) without it.
  int Init() override;
  // Frees every stored image; records keep their (empty) blocks.
  void Release() override;
  // Dispatches the queued messages and counts the frame rate.
  void Update() override;
  uint32_t GetID() const override { return MODULE_ID_PAINT; }
  const char* GetName() const override { return "PaintModule"; }
  // Always 0 (reported as not handled), as callers expect.
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override;
  uint32_t GetQueueLimit() const override { return PAINT_QUEUE_LIMIT; }

  virtual double GetAverageFps() const;
  virtual void Resize(int32_t width, int32_t height) = 0;
  // Draws one frame record and frees it.
  virtual void DrawFrame(RenderFrame* frame) = 0;
  virtual void DrawView(DrawItem* item, FrameView* view) = 0;
  // Placement of image name + ".imge", frame taken modulo its frame count;
  // image null (and every other word 0) when it cannot be had. The
  // record's pixels may be still to come.
  virtual ImagePlacement* GetImagePlacement(ImagePlacement* out, const char* name, int32_t frame);
  // The stored record of a complete key string with its pixels, loaded on
  // first use; null on failure.
  virtual ImageRecord* GetImage(const char* keyString);
  // Reads one image resource into the store (a .pps image without its
  // pixels); 1, or 0 when it is missing or refused.
  virtual int LoadImageByKey(const NameKey* key);
  virtual void LoadImageByName(const char* keyString);
  // Stores a deep copy of the placement's record under name + ".imge".
  virtual void AddImageCopy(const ImagePlacement* placement, const char* name);
  virtual void DrawImage(const ImagePlacement* placement, int32_t x, int32_t y, int32_t width,
                         int32_t height, double angle) = 0;
  virtual void Clear(uint32_t colour) = 0;
  virtual BlitSurface* GetSurface(BlitSurface* out) = 0;
  virtual int32_t GetWidth() const { return width_; }
  virtual int32_t GetHeight() const { return height_; }
  // Decodes an image file held in memory, chosen by the hash of its
  // lower-case extension (with the dot); nonzero on success.
  virtual int LoadImageFile(const uint8_t* data, uint32_t size, uint32_t extensionHash, ImageRecord* out);
  // .pps decoding; 0 for damaged data and for images with an extra block.
  virtual int DecodePpsImage(const uint8_t* data, uint32_t size, ImageRecord* out);
  // A .pps image without its pixels (see ReadPpsLayout), refused as
  // DecodePpsImage refuses; the pixel bytes to come, or 0.
  virtual uint32_t ReadPpsImage(const uint8_t* data, uint32_t size, ImageRecord* out);
  virtual void CopyImageRecord(ImageRecord* destination, const ImageRecord* source);
  virtual uint32_t GetImageCounter() const { return imageCounter_; }
  // Stamps the record with the next id and the current time and stores it;
  // under a key already stored, or when it would take the stored images
  // beyond the budget (logged), the first record stays and this one's
  // buffers are freed.
  virtual void NewImageRecord(NameKey key, ImageRecord* record);
  // Frees the image stored under name + ".imge"; nothing when absent.
  virtual void UnloadImage(const char* name);
  // Rebinds a view whose record went away or was reloaded; 1 when the view
  // now shows a current record.
  virtual int RefreshViewImage(FrameView* view);
  virtual void FreeImageData(ImageRecord* record);
  // Decodes the pixels of a stored .pps image read without them: the first
  // frame alone until another is wanted (see ImageRecord::pixelSource).
  void DecodePixels(const ImageRecord* record, bool everyFrame) override;

  // Other names of operations used by callers.
  void InvalidateArea(RenderFrame* frame) { DrawFrame(frame); }
  ImagePlacement* CreateImage(ImagePlacement* out, const char* name, int32_t frame) {
    return GetImagePlacement(out, name, frame);
  }
  void LoadImage(const char* name) { UnloadImage(name); }

  // The blitter's parameters for an object's geometry (window coordinates);
  // the bounding radius is worked out for a turned one only (0 otherwise).
  BlitParams MakeBlitParams(const ObjectGeometry& geometry) const;

  uint32_t GetFrameCount() const { return frameCount_; }
  size_t GetStoredImageCount() const;
  // What the stored images hold, against the budget (tests lower it); an
  // image shared by several names counts once.
  size_t GetStoredImageBytes() const { return storedBytes_; }
  void SetImageBudget(size_t bytes) { imageBudget_ = bytes; }

 protected:
  ResourceModule* GetResources() const { return resources_; }

  int32_t bitsPerPixel_ = 32;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t viewCentreX_ = 0;
  int32_t viewCentreY_ = 0;

 private:
  // A decoded image's pixels, palette and delays, owned by the record held
  // here and freed with the last name that shows it.
  using SharedImage = std::shared_ptr<ImageRecord>;
  struct StoredImage {
    std::unique_ptr<ImageRecord> record;  // handed out; its buffers are the shared image's
    SharedImage image;                    // null while not loaded
  };
  // What became of decoding one block.
  struct DecodedBlock {
    std::weak_ptr<ImageRecord> image;
    bool refused = false;
    std::optional<uint64_t> overBudgetAt;  // releases_ when the budget refused it
  };
  // A stored image whose pixels are still to be decoded from the block
  // its layout was read from.
  struct PendingPixels {
    NameKey key;
    ResourceBlock block;
    uint32_t pixelBytes = 0;
  };
  enum class StoreResult { Stored, KeyTaken, OverBudget };
  ImageRecord* FindLoaded(const NameKey& key) const;
  // The stored image a name (without its type class) was last found under
  // by its own key, while that image is loaded; end() otherwise.
  std::map<NameKey, StoredImage>::iterator FindKnownName(std::string_view name);
  // The stored record of a key string, loaded on first use, its pixels
  // perhaps still to come; null on failure. foundKey, when given, takes the
  // key it is kept under.
  ImageRecord* FindOrLoad(const char* keyString, NameKey* foundKey = nullptr);
  // Stores the decoded record under key as NewImageRecord says; the budget
  // counts pixelsToCome bytes too, which a record read without its pixels
  // will take.
  StoreResult StoreDecoded(NameKey key, ImageRecord* record, uint32_t pixelsToCome = 0);
  // Decodes the first `frames` frames of the pending image's pixels into a
  // new buffer; false when they do not decode to what its layout said.
  bool DecodePending(ImageRecord* image, const PendingPixels& pending, uint16_t frames);
  // Shows the image under key with a record of its own.
  void StoreShared(const NameKey& key, SharedImage image);
  void Drop(StoredImage& stored);

  ResourceModule* resources_ = nullptr;
  uint32_t lastFrameTime_ = 0;
  double fpsSum_ = 0;
  size_t storedBytes_ = 0;
  uint64_t releases_ = 0;  // how often stored images were freed
  size_t imageBudget_ = kPaintImageBudget;
  uint32_t frameCount_ = 0;
  uint32_t imageCounter_ = 1;
  std::map<NameKey, StoredImage> images_;
  // Names of pictures found under their own key, with where: a view's
  // picture asked for again (a tile's face on every move) costs a hash of
  // the name, not the key's three. Entries of images_ are never erased
  // while the module lives, so the places stay good; one whose image was
  // dropped is looked up the long way, which may load it again, and a name
  // found under another key (another spelling) is not kept, as a picture
  // stored later under its own key would come first.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, std::map<NameKey, StoredImage>::iterator, NameHash, std::equal_to<>> knownNames_;
  std::map<ResourceBlock, DecodedBlock> blocks_;
  std::map<const ImageRecord*, PendingPixels> pending_;  // by shared image
};
