// The actor's services against the real resource and paint modules: images
// by name, saving them, drawing onto the backdrop and the core notification.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/scene/CEngineActor.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/ResourceModule.h"
#include "tests/engine_scene/SolidImage.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"

namespace {

// Each event is copied before the base handler runs, because that handler frees the block an event
// may carry. The pointer kept in a copy can therefore be stale, so a test should read the ids and
// plain numbers from got and leave the block alone.
class Listener : public CEngineObject {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(*ev);
    return CEngineObject::HandleEvent(ev);  // frees a handed-over block
  }
  std::vector<EngineEvent> got;
};

// Builds a core with the resource, object and paint modules and registers one actor. The core owns
// the modules, so objects and paint are plain pointers that are good only while core lives.
class ActorServicesTest : public ::testing::Test {
 protected:
  ActorServicesTest() {
    core = std::make_unique<GameCore>(std::make_unique<ManualTimer>(1000));
    core->LoadDefaultValues();
    core->LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objectModule = std::make_unique<ObjectModule>();
    // The pointer has to be taken before std::move, which leaves objectModule empty. The paint
    // module below is handled the same way.
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto paintModule = std::make_unique<GdiPaintModule>();
    paint = paintModule.get();
    core->LoadModule(std::move(paintModule), true, true);
    // Sets the 64 by 48 backdrop that the drawing test counts on, where the last pixel has index
    // 64 * 48 - 1 = 3071.
    paint->Resize(64, 48);
    // The actor is handed to the object module and the fixture never deletes it.
    actor = new CEngineActor;
    objects->AddObject(actor, nullptr);
  }

  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  GdiPaintModule* paint = nullptr;
  CEngineActor* actor = nullptr;
};

// The image's name is its file name without the extension. The requested frame wraps round, so
// with 4 frames, for example, frame 7 would become 3.
TEST_F(ActorServicesTest, ImagesAreFoundByNameWithTheirFrameTakenModuloTheCount) {
  const auto gif = MediaFixtureDir("images") / "animation.gif";
  EXPECT_NE(actor->LoadResourceFile(gif.string().c_str(), nullptr), 0u);
  ImagePlacement placement;
  actor->GetImage(&placement, "animation", 7);
  ASSERT_NE(placement.image, nullptr);
  // With a single frame 7 % 1 is 0, and the next check would pass without showing any wrapping.
  // Stopping here also keeps a count of zero out of the modulo.
  ASSERT_GT(placement.image->frameCount, 1);
  EXPECT_EQ(placement.frame, 7 % placement.image->frameCount);
  EXPECT_EQ(placement.colourKeyWord, 0xFF00FFu);

  // The placement still holds the animation from the lookup above, so the null image and zero
  // width show that a miss clears it instead of leaving old values.
  actor->GetImage(&placement, "missing", 0);
  EXPECT_EQ(placement.image, nullptr);
  EXPECT_EQ(placement.width, 0);
}

TEST_F(ActorServicesTest, SavedImagesAreWrittenAsPpsFiles) {
  const auto png = MediaFixtureDir("images") / "rgba.png";
  actor->LoadResourceFile(png.string().c_str(), nullptr);
  const auto out = std::filesystem::path(::testing::TempDir()) / "actor_saved.pps";
  // A file left by an earlier run would satisfy the size check even if this save wrote nothing.
  std::filesystem::remove(out);
  EXPECT_EQ(actor->SaveImage("rgba", out.string().c_str()), 1);
  EXPECT_GT(std::filesystem::file_size(out), 32u);
  // The failed save names the same path, and the bytes are read only afterwards, so the checks
  // below also show that a miss leaves the existing file in place.
  EXPECT_EQ(actor->SaveImage("missing", out.string().c_str()), 0);

  std::ifstream file(out, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 3u);
  EXPECT_EQ(bytes[3], 6);  // coding mode: the smaller of run coding and zlib for each layer
}

TEST_F(ActorServicesTest, ReleasingAnImageKeepsOrFreesItsResourceBytes) {
  const auto png = MediaFixtureDir("images") / "rgba.png";
  actor->LoadResourceFile(png.string().c_str(), nullptr);
  ImagePlacement placement;
  actor->GetImage(&placement, "rgba", 0);
  ASSERT_NE(placement.image, nullptr);
  ASSERT_NE(actor->GetResourceData("rgba.imge"), nullptr);

  // With false only the decoded image goes; with true further down the file's bytes go as well,
  // and then there is nothing left to decode from.
  actor->ReleaseImage("rgba", false);
  // The old placement still points at the image record, which is read after the release. The image
  // counts as unloaded once the record's id differs from the one the placement noted, or its
  // pixels are null.
  EXPECT_FALSE(placement.image->id == placement.imageId && placement.image->pixels != nullptr)
      << "the decoded image is unloaded";
  EXPECT_NE(actor->GetResourceData("rgba.imge"), nullptr) << "the file's bytes stay for a later decode";
  actor->GetImage(&placement, "rgba", 0);
  ASSERT_NE(placement.image, nullptr) << "decoded again from the kept bytes";

  actor->ReleaseImage("rgba", true);
  EXPECT_EQ(actor->GetResourceData("rgba.imge"), nullptr);
  actor->GetImage(&placement, "rgba", 0);
  EXPECT_EQ(placement.image, nullptr);
}

TEST_F(ActorServicesTest, AFolderLoadsThroughTheResourceModule) {
  MediaTempDir dir;
  std::ifstream png(MediaFixtureDir("images") / "rgba.png", std::ios::binary);
  // The picture is stored under a new name, so finding "face" below shows that the name comes from
  // the file in the folder.
  dir.Write("skin/face.png", std::vector<uint8_t>{std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>()});
  dir.Write("skin/notes.txt", std::string("hello"));
  // The answer is the core's (1 only for the module's OK code), not the file
  // count: what counts is what the folder made available.
  actor->LoadResourceFolder((dir.Path() / "skin").string().c_str());
  ImagePlacement placement;
  actor->GetImage(&placement, "face", 0);
  EXPECT_NE(placement.image, nullptr);
  const uint8_t* text = actor->GetResourceData("notes.text");
  ASSERT_NE(text, nullptr);
  // The length is given because the resource bytes are not assumed to end in a zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 5), "hello");
  EXPECT_EQ(actor->GetResourceData("notes.imge"), nullptr);  // the key names the type class too
}

TEST_F(ActorServicesTest, DrawingToTheScreenWithoutASizeFillsTheWholeScreen) {
  EXPECT_EQ(actor->GetScreenWidth(), 64);
  EXPECT_EQ(actor->GetScreenHeight(), 48);
  // A COLORREF keeps red in its lowest byte, while the surface keeps it above green and blue with
  // alpha on top, so 0x000000FF is read back as 0xFFFF0000.
  actor->SetScreenColour(0x000000FF);  // COLORREF red
  BlitSurface surface;
  paint->GetSurface(&surface);
  EXPECT_EQ(surface.pixels[0], 0xFFFF0000u);
  SolidImage green(4, 4, 0xFF00FF00);
  // No argument after the placement is positive, so no usable size is given. The image is just 4
  // by 4, yet both the first and the last pixel of the screen must turn green.
  actor->DrawImageToScreen(&green.placement, 0, 0, 0, -5, 0);
  EXPECT_EQ(surface.pixels[0], 0xFF00FF00u);
  EXPECT_EQ(surface.pixels[64 * 48 - 1], 0xFF00FF00u);
}

TEST_F(ActorServicesTest, TheCoreNotificationGoesToTheConfiguredObject) {
  actor->NotifyCoreHandler(0, 5);  // no target configured: nothing is sent
  auto* listener = new Listener;
  // Registration comes first because the listener's id is what the core setting below stores.
  objects->AddObject(listener, nullptr);
  actor->SetCoreInt(CORE_INT_NOTIFY_TARGET, static_cast<int32_t>(listener->GetId()));
  actor->NotifyCoreHandler(NewEventBlock(16), 9);
  // Exactly one event also shows that the earlier call without a target was dropped, not kept for
  // later. No tick is run in between, so delivery happens within the call.
  ASSERT_EQ(listener->got.size(), 1u);
  EXPECT_EQ(listener->got[0].eventId, EVENT_CORE_NOTIFY);
  EXPECT_EQ(listener->got[0].param2, 9u);
}

}  // namespace
