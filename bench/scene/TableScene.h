#pragma once
// A 1024 x 768 mahjong table as the scene benchmarks draw it: a backdrop in
// the paint module's background, 118 tiles (walls, hands, discards) with
// rounded corners and a soft shadow in their alpha, six lines of Chinese text
// on sprite canvases, four turned tiles (two smooth) and four faded ones.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ImagePlacement.h"
#include "engine/core/ImageRecord.h"
#include "engine/core/ManualTimer.h"
#include "engine/media/BlitImage.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectModule.h"

// A 32-bit image with per-pixel alpha that the holder owns.
struct AlphaArt {
  AlphaArt(int w, int h, uint32_t face) : pixels(static_cast<size_t>(w) * h) {
    // Opaque face, a shadow fading over the last 4 pixels, corners cut round.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        const uint32_t a = edge >= 4 ? 255 : static_cast<uint32_t>(50 + edge * 50);
        const bool corner = (x < 3 || x > w - 4) && (y < 3 || y > h - 4);
        const uint32_t shade = static_cast<uint32_t>((x * 7 + y * 3) & 0x1F);
        pixels[static_cast<size_t>(y) * w + x] = corner ? 0 : a << 24 | ((face - shade * 0x010101) & 0xFFFFFF);
      }
    }
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.frameCount = 1;
    record.flags = IMAGE_FLAG_ALPHA;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.colourKey = 0xFF00FF;
    placement.image = &record;
    placement.width = w;
    placement.height = h;
    placement.colourKeyWord = BLIT_NO_MATTE;
  }
  AlphaArt(const AlphaArt&) = delete;
  AlphaArt& operator=(const AlphaArt&) = delete;

  std::vector<uint32_t> pixels;
  ImageRecord record;
  ImagePlacement placement;
};

class TableScene {
 public:
  static constexpr int kWidth = 1024, kHeight = 768;

  TableScene() : backdrop(kWidth, kHeight, 0xFF2E6B3A), upright(40, 58, 0xFFF4EEDC), flat(40, 50, 0xFFE8E0C8) {
    for (uint32_t& p : backdrop.pixels) p = 0xFF000000u | (p & 0xFFFFFF);  // the cloth is opaque
    backdrop.record.flags = 0;
    core = std::make_unique<GameCore>(std::make_unique<ManualTimer>(1000));
    core->LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objectModule = std::make_unique<ObjectModule>();
    objects = objectModule.get();
    core->LoadModule(std::move(objectModule), true, false);
    auto paintModule = std::make_unique<GdiPaintModule>();
    paint = paintModule.get();
    core->LoadModule(std::move(paintModule), true, true);
    paint->Resize(kWidth, kHeight);
    paint->DrawImage(&backdrop.placement, 0, 0, kWidth, kHeight, 0);
    objects->SetViewportCentre(kWidth / 2, kHeight / 2);
    objects->SetViewportSize(kWidth, kHeight);

    // Both hands (14 upright tiles each), the walls (2 x 17 on each of four
    // sides, drawn as one layer of flat tiles), and 36 discards.
    for (int i = 0; i < 14; ++i) Add(&upright.placement, 232 + i * 40, 700);
    for (int i = 0; i < 14; ++i) Add(&upright.placement, 232 + i * 40, 60);
    for (int i = 0; i < 17; ++i) {
      Add(&flat.placement, 172 + i * 40, 150);
      Add(&flat.placement, 172 + i * 40, 610);
    }
    for (int i = 0; i < 10; ++i) {
      Add(&flat.placement, 120, 170 + i * 44);
      Add(&flat.placement, 904, 170 + i * 44);
    }
    for (int i = 0; i < 36; ++i) Add(&flat.placement, 332 + (i % 9) * 40, 260 + (i / 9) * 52);
    lifted = images.front();
    // Turned and faded tiles: a discard being thrown, hints.
    for (int i = 0; i < 4; ++i) {
      CEngineImage* turned = Add(&upright.placement, 250 + i * 160, 520);
      turned->SetAngle(15 + i * 25);
      if (i % 2) turned->AddFlags(BLIT_FLAG_SMOOTH_ROTATE);
      CEngineImage* faded = Add(&upright.placement, 330 + i * 120, 470);
      faded->SetAlpha(0.5);
    }
    // Player names, scores, the round and a message line.
    static const char* const kLines[] = {"东风东局  庄家：一筒先生", "南家  积分 12800  连庄 2",
                                         "西家  积分 9600  听牌", "北家  积分 7300",
                                         "剩余牌数：五十二张", "系统消息：欢迎来到麻将桌，祝您好运！"};
    int row = 0;
    for (const char* line : kLines) {
      CEngineSprite* text = objects->CreateSprite(360, 24, 0, nullptr);
      text->SetFont(16, 400, "宋体");
      text->SetTextColour(0xFFFFFF, 1.0);
      text->DrawText(0, 4, line);
      text->SetPosition(200 + (row % 2) * 420, 330 + (row / 2) * 30 + (row >= 4 ? 200 : 0));
      text->Show();
      text->Invalidate();
      ++row;
    }
    objects->Render();
  }

  CEngineImage* Add(const ImagePlacement* placement, int x, int y) {
    CEngineImage* image = objects->CreateImage(placement, nullptr);
    image->SetPosition(x, y);
    image->Show();
    image->Invalidate();
    images.push_back(image);
    return image;
  }

  AlphaArt backdrop, upright, flat;
  std::unique_ptr<GameCore> core;
  ObjectModule* objects = nullptr;
  GdiPaintModule* paint = nullptr;
  std::vector<CEngineImage*> images;
  CEngineImage* lifted = nullptr;
};
