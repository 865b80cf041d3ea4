/*
 * Keeps decoded images in a map by key and hands out records whose buffers belong to a shared
 * image behind them. A lookup runs from GetImage or GetImagePlacement through FindOrLoad to
 * LoadImageByKey, which reads the resource, and on to StoreDecoded, which checks the budget and
 * takes over the buffers. A .pps image is stored from its layout alone, and DecodePixels later
 * gives its pixels to the records that share it. The byte count, the release count and the pending
 * list follow the shared images through the deleter set in StoreDecoded. Nothing loads from
 * resources until Init has found the resource module.
 */
#include "engine/media/PaintModule.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/ImageFileDecoder.h"
#include "engine/media/PpsCodec.h"
#include "engine/media/ResourceModule.h"

namespace {

constexpr double kFpsWhenNoTimePassed = 999.99;
constexpr uint32_t kFpsWindow = 100;

struct ExtensionFormat {
    const char* extension;
    ImageFileFormat format;
};
// In the order the extensions are tried.
constexpr ExtensionFormat kImageExtensions[] = {
    {".gif", ImageFileFormat::Gif}, {".bmp", ImageFileFormat::Bmp},   {".png", ImageFileFormat::Png},
    {".jpg", ImageFileFormat::Jpeg}, {".jpeg", ImageFileFormat::Jpeg}, {".ico", ImageFileFormat::Ico},
    {".tif", ImageFileFormat::Tif}, {".tga", ImageFileFormat::Tga},   {".mng", ImageFileFormat::Mng},
    {".pcx", ImageFileFormat::Pcx}, {".wbmp", ImageFileFormat::Wbmp}, {".wmf", ImageFileFormat::Wmf},
};

// A null name counts as an empty one, so the key string is then the type class alone.
std::string ImageKeyString(const char* name) { return std::string(name ? name : "") + kImageTypeClass; }

// What a decoded record holds on the heap.
size_t RecordBytes(const ImageRecord& record) {
    // Palette and delays count only when the record owns them, as only then do they take memory of
    // their own.
    size_t bytes = record.pixelBytes;
    if (record.flags & IMAGE_FLAG_OWNS_PALETTE) bytes += record.PaletteBytes();
    if (record.flags & IMAGE_FLAG_OWNS_DELAYS) bytes += record.frameCount * sizeof(uint32_t);
    return bytes;
}

// A .pps image read into out (all of it, or its layout alone): 0, logged and
// freed, when damaged or when it carries an extra block.
uint32_t AcceptPps(uint32_t decoded, ImageRecord* out) {
    if (decoded == 0) {
        WriteDailyLog("PPS image refused: damaged or too large");
        return 0;
    }
    if (out->flags & PPS_FLAG_EXTRA_BLOCK) {
        WriteDailyLog("PPS image refused: it carries an extra block");
        ImageRecord::Free(out);
        return 0;
    }
    return decoded;
}

// Truncation toward zero, held inside the 32-bit range.
int32_t Truncate(double value) {
    // The comparison is negated so that NaN, which fails every ordering test, ends here as
    // INT32_MIN too. Casting NaN or an out-of-range double to an integer is undefined in C++, so
    // both bounds are settled before the cast.
    if (!(value > INT32_MIN)) return INT32_MIN;
    if (!(value < INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

PaintModule::PaintModule() = default;

// The shared images' last owners go first, while the byte count they
// update is still there.
PaintModule::~PaintModule() { images_.clear(); }

int PaintModule::Init() {
    resources_ = dynamic_cast<ResourceModule*>(FindModule(MODULE_ID_RESOURCE));
    return resources_ != nullptr ? 1 : 0;
}

void PaintModule::Release() {
    // The map entries stay and are only emptied: records handed out keep their address, and the
    // iterators in knownNames_ stay valid.
    for (auto& [key, stored] : images_) Drop(stored);
}

void PaintModule::Update() {
    DispatchQueue();
    const uint32_t now = GetLastUpdateTime();
    // Unsigned subtraction gives the right interval even when the millisecond clock has wrapped
    // round to zero between two frames.
    const uint32_t elapsed = now - lastFrameTime_;
    ++frameCount_;
    const double fps = elapsed == 0 ? kFpsWhenNoTimePassed : 1000.0 / elapsed;
    if (frameCount_ < kFpsWindow) {
        fpsSum_ += fps;
    } else {
        // Once the window is full, one average share leaves the sum for each new value, so no list
        // of past values is needed. With a sum of 6000 (average 60) and a new frame at 50, the sum
        // becomes 6000 - 60 + 50 = 5990 and the average 59.9.
        fpsSum_ = fpsSum_ - fpsSum_ / kFpsWindow + fps;
    }
    lastFrameTime_ = now;
}

double PaintModule::GetAverageFps() const {
    if (frameCount_ == 0) return 0;
    return frameCount_ < kFpsWindow ? fpsSum_ / frameCount_ : fpsSum_ / kFpsWindow;
}

int PaintModule::OnMessage(uint32_t msg, uintptr_t p1, uintptr_t) {
    if (msg == PAINT_MSG_DRAW_FRAME) {
        DrawFrame(reinterpret_cast<RenderFrame*>(p1));
    } else if (msg == PAINT_MSG_FREE_IMAGE) {
        auto* record = reinterpret_cast<ImageRecord*>(p1);
        FreeImageData(record);
        delete record;
    }
    return 0;
}

ImageRecord* PaintModule::FindLoaded(const NameKey& key) const {
    const auto found = images_.find(key);
    // The image decides, not the entry: an unloaded image leaves an entry with an empty record,
    // and a refused one may leave an entry with no record at all.
    return found != images_.end() && found->second.image ? found->second.record.get() : nullptr;
}

size_t PaintModule::GetStoredImageCount() const {
    size_t count = 0;
    for (const auto& [key, stored] : images_) count += stored.image != nullptr;
    return count;
}

ImageRecord* PaintModule::GetImage(const char* keyString) {
    ImageRecord* record = FindOrLoad(keyString);
    return record != nullptr && record->WantPixels() ? record : nullptr;
}

// Tries the key hashed from the name first, and asks the resource module for its key only when
// nothing is loaded under that one. Every lookup is reported to the resource module once, under
// the name as given, whether it succeeded or not.
ImageRecord* PaintModule::FindOrLoad(const char* keyString, NameKey* foundKey) {
    const char* name = keyString ? keyString : "";
    NameKey key = NameKey::FromName(name);
    ImageRecord* record = FindLoaded(key);
    if (record == nullptr) {
        if (resources_) key = resources_->KeyOfName(name);
        record = FindLoaded(key);
        if (record == nullptr && LoadImageByKey(&key)) record = FindLoaded(key);
    }
    if (resources_) resources_->NoteLookup(name, record != nullptr);
    if (foundKey) *foundKey = key;
    return record;
}

std::map<NameKey, PaintModule::StoredImage>::iterator PaintModule::FindKnownName(std::string_view name) {
    const auto known = knownNames_.find(name);
    return known != knownNames_.end() && known->second->second.image ? known->second : images_.end();
}

ImagePlacement* PaintModule::GetImagePlacement(ImagePlacement* out, const char* name, int32_t frame) {
    const std::string_view shortName = name ? name : "";
    NameKey key;
    ImageRecord* record = nullptr;
    if (const auto known = FindKnownName(shortName); known != images_.end()) {
        key = known->first;
        record = known->second.record.get();
        // The full key string is built here only when somebody observes lookups; otherwise a known
        // name costs no string at all.
        if (resources_ && resources_->ObservesLookups()) resources_->NoteLookup(ImageKeyString(name), true);
    } else {
        const std::string keyString = ImageKeyString(name);
        record = FindOrLoad(keyString.c_str(), &key);
        // The key may have come from the resource module instead of the name's own hash, and only
        // the latter may be remembered. The find cannot miss, as the record was just taken from
        // that entry.
        if (record != nullptr && key == NameKey::FromName(keyString)) {
            knownNames_.insert_or_assign(std::string(shortName), images_.find(key));
        }
    }
    *out = ImagePlacement{};
    out->image = record;
    if (!record) return out;
    out->imageId = record->id;
    out->width = record->width;
    out->height = record->height;
    // A record without frames counts as one frame, which keeps the modulo below from dividing by
    // zero.
    const int32_t frames = record->frameCount > 0 ? record->frameCount : 1;
    // C++ lets the remainder of a negative number be negative, so the count is added before a
    // second modulo. With 4 frames, -1 gives -1 + 4 = 3, and 5 gives 1 + 4 = 5, then 1.
    out->frame = ((frame % frames) + frames) % frames;
    out->colourKeyWord = IMAGE_DEFAULT_COLOUR_KEY;
    out->key = key;
    return out;
}

int PaintModule::LoadImageByKey(const NameKey* key) {
    if (!resources_ || !key || !resources_->HasResource(*key)) return 0;
    // A block seen for the first time gets a fresh entry with nothing refused. An empty
    // overBudgetAt equals no count, so it never blocks a load. A block refused while releases_ was
    // 5 is tried again once it is 6, since only a freed image can have made room.
    DecodedBlock& block = blocks_[resources_->GetResourceBlock(*key)];
    // Either was logged when it happened.
    if (block.refused || block.overBudgetAt == releases_) return 0;
    // The weak pointer locks as long as some name still shows the image. The new name then shares
    // its buffers, with no decoding and no further charge to the budget.
    if (SharedImage image = block.image.lock()) {
        StoreShared(*key, std::move(image));
        return 1;
    }
    ResourceEntry* entry = resources_->GetResourceEntry(*key);
    if (!entry) return 0;
    ImageRecord record;
    const uint8_t* data = entry->data.get();
    const bool pps = entry->extensionHash == HashExtension(".pps");
    // For .pps the byte count doubles as the success flag: zero means refused. Other formats
    // arrive with their pixels, so nothing is to come for them.
    const uint32_t pixelsToCome = pps ? ReadPpsImage(data, entry->size, &record) : 0;
    const int decoded = pps ? pixelsToCome != 0 : LoadImageFile(data, entry->size, entry->extensionHash, &record);
    // The resource keeps its directory entry and is read again when next
    // needed; bytes held only in memory have nowhere to be read from again.
    // Bytes whose pixels are still to be decoded stay.
    if (entry->file && !pixelsToCome) entry->data.reset();
    if (!decoded) {
        block.refused = true;
        return 0;
    }
    record.id = 0;
    record.framesPerRow = 1;
    record.timeStamp = 0;
    switch (StoreDecoded(*key, &record, pixelsToCome)) {
        case StoreResult::Stored:
            block.image = images_[*key].image;
            block.overBudgetAt.reset();
            // Filed under the address of the shared image, not of the record handed out, because
            // several records may show the same image and its pixels are decoded for them
            // together.
            if (pixelsToCome) {
                pending_[images_[*key].image.get()] = {*key, resources_->GetResourceBlock(*key), pixelsToCome};
            }
            return 1;
        case StoreResult::OverBudget:
            block.overBudgetAt = releases_;
            return 0;
        // The key already shows an image, which is what the caller asked for, so this counts as
        // success.
        case StoreResult::KeyTaken:
            break;
    }
    return 1;
}

void PaintModule::LoadImageByName(const char* keyString) {
    const NameKey key = NameKey::FromName(keyString ? keyString : "");
    LoadImageByKey(&key);
}

void PaintModule::AddImageCopy(const ImagePlacement* placement, const char* name) {
    // Pixels still to come must be decoded before the copy, as the copy is stored without a pixel
    // source that could supply them later.
    if (!placement || !placement->image || !placement->image->WantPixels()) return;
    ImageRecord record;
    ImageRecord::Copy(placement->image, &record, true);
    NewImageRecord(NameKey::FromName(ImageKeyString(name)), &record);
}

int PaintModule::LoadImageFile(const uint8_t* data, uint32_t size, uint32_t extensionHash,
                               ImageRecord* out) {
    if (extensionHash == HashExtension(".pps")) return DecodePpsImage(data, size, out);
    for (const ExtensionFormat& known : kImageExtensions) {
        if (extensionHash != HashExtension(known.extension)) continue;
        // The first matching extension settles the format; data that does not decode as that
        // format is not tried as another.
        if (!DecodeImageFile(data, size, known.format, out)) return 0;
        // Icons show one picture whatever the file holds.
        if (known.format == ImageFileFormat::Ico) out->frameCount = 1;
        return 1;
    }
    return 0;
}

int PaintModule::DecodePpsImage(const uint8_t* data, uint32_t size, ImageRecord* out) {
    if (!data || !out) return 0;
    return static_cast<int>(AcceptPps(DecodePps(data, size, out), out));
}

uint32_t PaintModule::ReadPpsImage(const uint8_t* data, uint32_t size, ImageRecord* out) {
    if (!data || !out) return 0;
    return AcceptPps(ReadPpsLayout(data, size, out), out);
}

void PaintModule::CopyImageRecord(ImageRecord* destination, const ImageRecord* source) {
    ImageRecord::Copy(source, destination, true);
}

void PaintModule::NewImageRecord(NameKey key, ImageRecord* record) { StoreDecoded(key, record); }

PaintModule::StoreResult PaintModule::StoreDecoded(NameKey key, ImageRecord* record, uint32_t pixelsToCome) {
    // The counter starts at 1 and is raised before use, so the first id given is 2.
    // RefreshViewImage relies on this when it skips ids 0 and 1. A record that is then refused
    // still uses up an id.
    ++imageCounter_;
    record->id = imageCounter_;
    record->timeStamp = GetLastUpdateTime();
    record->changeStamp = ImageRecord::NewChangeStamp();
    record->pixelSource = pixelsToCome ? this : nullptr;
    StoredImage& stored = images_[key];
    // The lookup above creates the entry if there was none, so a null image means the key is free,
    // whether new or unloaded.
    if (stored.image) {
        FreeImageData(record);  // nobody else owns these buffers
        return StoreResult::KeyTaken;
    }
    const size_t bytes = RecordBytes(*record) + pixelsToCome;
    // The room left is worked out by subtraction, so a huge size cannot wrap a sum round to a
    // small one. The minimum covers a budget lowered below what is already stored: with 300 stored
    // and a budget of 256 the room is 0, not a wrapped huge number.
    if (bytes > imageBudget_ - std::min(storedBytes_, imageBudget_)) {
        WriteDailyLog("image refused: the stored images hold %zu bytes, %zu more would exceed the budget of %zu",
                      storedBytes_, bytes, imageBudget_);
        FreeImageData(record);
        return StoreResult::OverBudget;
    }
    storedBytes_ += bytes;
    // The deleter gives back exactly the bytes charged here, whether or not the pixels were ever
    // decoded. It also removes the pending entry, so that a later image at the same address cannot
    // find it. It uses members of the module, so the image must not outlive them.
    stored.image = SharedImage(new ImageRecord(*record), [this, bytes](ImageRecord* owner) {
        storedBytes_ -= bytes;
        ++releases_;
        pending_.erase(owner);
        FreeImageData(owner);
        delete owner;
    });
    // An existing record is overwritten in place, which keeps pointers handed out before an unload
    // good after a reload.
    if (!stored.record) stored.record = std::make_unique<ImageRecord>();
    *stored.record = *record;
    return StoreResult::Stored;
}

void PaintModule::StoreShared(const NameKey& key, SharedImage image) {
    StoredImage& stored = images_[key];
    if (stored.image) return;
    ++imageCounter_;
    if (!stored.record) stored.record = std::make_unique<ImageRecord>();
    *stored.record = *image;
    // Each name gets an id and time of its own, while the change stamp stays that of the shared
    // image, as the pixels are the same.
    stored.record->id = imageCounter_;
    stored.record->timeStamp = GetLastUpdateTime();
    stored.image = std::move(image);
}

// The record goes empty at once; the buffers go with the image's last name.
void PaintModule::Drop(StoredImage& stored) {
    // An entry that was never filled may have no record, so this test also guards the assignment
    // below.
    if (!stored.image) return;
    *stored.record = ImageRecord{};
    stored.image.reset();
}

void PaintModule::UnloadImage(const char* name) {
    const auto found = images_.find(NameKey::FromName(ImageKeyString(name)));
    if (found != images_.end()) Drop(found->second);
}

int PaintModule::RefreshViewImage(FrameView* view) {
    if (!view || view->GetImageId() <= 1) return 0;
    const uint32_t now = GetLastUpdateTime();
    if (now - view->lastRefresh < kViewRefreshInterval) return 0;
    // Set before the lookup, so that a view whose image cannot be found also waits out the
    // interval instead of trying on every frame.
    view->lastRefresh = now;

    ImagePlacement placement;
    view->GetPlacement(&placement);
    ImageRecord* record = FindLoaded(placement.key);
    if (!record) {
        // Wherever LoadImageByKey returns 1, an image is stored under the key, so the second
        // lookup finds a record and its id can be read without a test.
        if (!LoadImageByKey(&placement.key)) return 0;
        record = FindLoaded(placement.key);
    }
    // The placement takes the record's new id too, so the view is current
    // again instead of being looked up (and skipped) on every frame.
    placement.image = record;
    placement.imageId = record->id;
    view->SetPlacement(&placement);
    return 1;
}

void PaintModule::FreeImageData(ImageRecord* record) { ImageRecord::Free(record); }

void PaintModule::DecodePixels(const ImageRecord* record, bool everyFrame) {
    // Holds the image alive to the end: dropping its last name in the loop below would otherwise
    // free it while it is still being compared.
    SharedImage image;
    for (auto& [key, stored] : images_) {
        if (stored.record.get() == record) {
            image = stored.image;
            break;
        }
    }
    const auto found = image ? pending_.find(image.get()) : pending_.end();
    if (found == pending_.end()) return;
    // A picture's first frame stands alone (each later one is a change to
    // the one before): a start that shows only first frames (a button's
    // normal face) decodes nothing more.
    const bool firstOnly = !everyFrame && image->frameCount > 1;
    // The first frame is already there, and the image stays pending for the others.
    if (firstOnly && image->pixels != nullptr) return;
    // Copied, because the entry may be erased before its key and block are last used.
    const PendingPixels pending = found->second;
    if (!firstOnly) pending_.erase(found);
    // DecodePending replaces the pixel pointer only on success, so the old buffer is remembered
    // here to be freed then. After a failure it still belongs to the image and goes with it.
    uint8_t* const firstFrameOnly = image->pixels;
    const bool decoded = DecodePending(image.get(), pending, firstOnly ? 1 : image->frameCount);
    if (!decoded) {
        WriteDailyLog("image unloaded: its pixels do not decode");
        // Keeps LoadImageByKey from reading the layout again and storing an image whose pixels are
        // known not to decode.
        blocks_[pending.block].refused = true;
        pending_.erase(image.get());
    } else if (firstOnly) {
        // DecodePending cleared the source; it is set again so that a request for a later frame
        // comes back here.
        image->pixelSource = this;
    } else if (firstFrameOnly != nullptr) {
        // Whatever was worked out from the buffer of the first frame alone
        // is for another buffer now.
        delete[] firstFrameOnly;
        image->changeStamp = ImageRecord::NewChangeStamp();
    }
    // Every name that shows the image gets its pixels, or goes empty.
    for (auto& [key, stored] : images_) {
        if (stored.image != image) continue;
        if (!decoded) {
            // Dropping empties the entry without erasing it, so the loop over the map can go on.
            Drop(stored);
            continue;
        }
        // The records hold plain copies of the pointer, so each must be updated before anyone
        // reads it: the buffer they still point to may just have been freed.
        stored.record->pixels = image->pixels;
        stored.record->pixelBytes = image->pixelBytes;
        stored.record->pixelSource = image->pixelSource;
        stored.record->changeStamp = image->changeStamp;
    }
}

bool PaintModule::DecodePending(ImageRecord* image, const PendingPixels& pending, uint16_t frames) {
    image->pixelSource = nullptr;
    // If the resource has been loaded again since, its key leads to another block, whose bytes
    // need not match the stored layout.
    if (!resources_ || resources_->GetResourceBlock(pending.key) != pending.block) return false;
    ResourceEntry* entry = resources_->GetResourceEntry(pending.key);
    if (!entry) return false;
    ImageRecord decoded;
    // The pixels must match the layout already handed out and charged to the budget. This holds
    // for a decode of the first frame alone too, which must still report the full byte count and
    // frame count.
    const bool ok = AcceptPps(DecodePps(entry->data.get(), entry->size, &decoded, frames), &decoded) != 0 &&
                    decoded.pixelBytes == pending.pixelBytes && decoded.width == image->width &&
                    decoded.height == image->height && decoded.frameCount == image->frameCount;
    // The bytes stay while frames are still to be decoded from them.
    if (entry->file && (!ok || frames >= image->frameCount)) entry->data.reset();
    if (ok) {
        image->pixels = decoded.pixels;
        image->pixelBytes = decoded.pixelBytes;
        // The buffer now belongs to the image, so it is taken out of the temporary record before
        // that is freed. The image keeps the palette and delays it got with its layout.
        decoded.pixels = nullptr;
    }
    ImageRecord::Free(&decoded);
    return ok;
}

BlitParams PaintModule::MakeBlitParams(const ObjectGeometry& geometry) const {
    BlitParams params;
    params.angle = geometry.angle;
    // The view's offset is added after PixelOf: the blitter moves the clip
    // by the difference of the two, which must be that offset however the
    // position's fraction rounds (truncating the sum instead differs by one
    // at 2.9999999999999982).
    params.worldX = PixelOf(geometry.x);
    params.worldY = PixelOf(geometry.y);
    // Moves from world to window coordinates: at a width of 800 and a view centre of 100, world x
    // 50 lands at 50 + (400 - 100) = 350. The sum is made in double and then clamped, so a far-off
    // position cannot overflow.
    params.centreX = Truncate(static_cast<double>(params.worldX) + (width_ / 2 - viewCentreX_));
    params.centreY = Truncate(static_cast<double>(params.worldY) + (height_ / 2 - viewCentreY_));
    params.width = Truncate(geometry.width);
    params.height = Truncate(geometry.height);
    // Only a turned picture is drawn round its bounding circle; the square
    // root is left out for the rest, most of a frame.
    if (geometry.angle != 0 && geometry.width > 0 && geometry.height > 0) {
        // Half the diagonal, which reaches the corners at any angle: a 30 by 40 picture gives the
        // root of 225 + 400, so 25.
        params.radius = Truncate(std::sqrt((geometry.width / 2) * (geometry.width / 2) +
                                           (geometry.height / 2) * (geometry.height / 2)));
    }
    params.flags = geometry.flags;
    params.clip = geometry.clip;
    return params;
}
