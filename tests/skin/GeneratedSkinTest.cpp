// The skin drawn beside the program: every described file is there, every
// picture decodes at its described size, every sound is a wave, the
// message box frames work as frames, buttons have four looks, pictures with
// kept ends stretch without a gap, the program finds the skin ini, and
// drawing again gives the same bytes.

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/controls/CFramedPanel.h"
#include "engine/core/ImageRecord.h"
#include "engine/media/ImageFileDecoder.h"
#include "engine/media/PackageReader.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "platform/PathName.h"
#include "platform/ProgramFolder.h"
#include "shell/frame/DialogBitmap.h"
#include "shell/app/GameSettings.h"
#include "shell/app/ProgramPaths.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/skin/SkinFixture.h"

extern char** environ;

namespace {

using skin_test::Description;
using skin_test::PixelOf;
using skin_test::ProgramDir;

struct SkinEngine : ::testing::Test {
  void SetUp() override { skin_test::LoadSkinPackages(engine); }
  ImagePlacement Image(const std::string& name, int frame = 0) {
    ImagePlacement placement;
    engine.paint->GetImagePlacement(&placement, name.c_str(), frame);
    return placement;
  }
  HeadlessEngine engine{skin_test::kScreenWidth, skin_test::kScreenHeight};
};

double Luminance(double r, double g, double b) {
  const auto linear = [](double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

TEST(GeneratedSkin, EveryDescribedFileIsBesideTheProgram) {
  ASSERT_FALSE(Description().files.empty());
  for (const SkinFile& file : Description().files) {
    const std::string path = ProgramDir() + file.path;
    switch (file.type) {
      case SkinFileType::Package: {
        PackageReader reader(path);
        ASSERT_TRUE(reader.IsOpen()) << file.path;
        EXPECT_EQ(reader.GetEntryCount(), file.entries.size()) << file.path;
        break;
      }
      case SkinFileType::Ini:
        EXPECT_FALSE(skin_test::ReadProgramFile(file.path).empty()) << file.path;
        break;
      case SkinFileType::Folder:
        for (const SkinEntry& entry : file.entries) {
          EXPECT_FALSE(skin_test::ReadProgramFile(file.path + entry.name).empty()) << file.path << entry.name;
        }
        break;
    }
  }
}

TEST_F(SkinEngine, EveryPackedPictureDecodesAtItsDescribedSizeAndEverySoundIsAWave) {
  auto* resources = static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE));
  size_t pictures = 0, sounds = 0;
  for (const SkinFile& file : Description().files) {
    for (const SkinEntry& entry : file.entries) {
      if (file.type != SkinFileType::Package) continue;
      if (IsSoundKind(entry.kind)) {
        const uint8_t* data = resources->GetResourceData(NameKey::FromName(entry.name + ".sound"));
        ASSERT_NE(data, nullptr) << entry.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "RIFF") << entry.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 8, 4), "WAVE") << entry.name;
        ++sounds;
        continue;
      }
      if (IsMusicKind(entry.kind)) {
        const uint8_t* data = resources->GetResourceData(NameKey::FromName(entry.name + ".sound"));
        ASSERT_NE(data, nullptr) << entry.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "MThd") << entry.name;
        continue;
      }
      if (IsTextKind(entry.kind)) {
        const uint8_t* data = resources->GetResourceData(NameKey::FromName(entry.name));
        ASSERT_NE(data, nullptr) << entry.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), entry.Option("text")) << entry.name;
        continue;
      }
      const ImagePlacement image = Image(entry.name);
      ASSERT_NE(image.image, nullptr) << entry.name;
      EXPECT_EQ(image.width, entry.width) << entry.name;
      EXPECT_EQ(image.height, entry.height) << entry.name;
      EXPECT_EQ(image.image->frameCount, entry.frames) << entry.name;
      // A banner's strip keeps its frame timing (150 ms unless the line says), which times the
      // one-pass animations that hide at their end; so does any strip whose line gives a delay
      // (the flower marks, whose one pass ends on their lit frame).
      if ((entry.kind == "banner" || !entry.Option("delay").empty()) && entry.frames > 1) {
        ASSERT_NE(image.image->delays, nullptr) << entry.name;
        const uint32_t delay = uint32_t(entry.IntOption("delay", 150));
        for (int f = 0; f < entry.frames; ++f) EXPECT_EQ(image.image->delays[f], delay) << entry.name << " " << f;
      }
      ++pictures;
    }
  }
  EXPECT_GT(pictures, 50u);
  EXPECT_GT(sounds, 5u);
}

TEST(GeneratedSkin, LoosePicturesDecodeAsTheirExtensionSays) {
  for (const SkinFile& file : Description().files) {
    if (file.type != SkinFileType::Folder) continue;
    for (const SkinEntry& entry : file.entries) {
      const std::string bytes = skin_test::ReadProgramFile(file.path + entry.name);
      const ImageFileFormat format =
          entry.name.ends_with(".bmp") ? ImageFileFormat::Bmp : ImageFileFormat::Png;
      ImageRecord image;
      ASSERT_TRUE(DecodeImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format, &image))
          << entry.name;
      // A loose picture's frames lie side by side (a skin button's states).
      EXPECT_EQ(image.width, entry.width * entry.frames) << entry.name;
      EXPECT_EQ(image.height, entry.height) << entry.name;
      ImageRecord::Free(&image);
    }
  }
}

// The recharge dialog reads its close button's states as quarters of the
// bitmap: each quarter is a different look of the 34 x 23 button.
TEST(GeneratedSkin, TheRechargeCloseButtonsQuartersAreItsFourLooks) {
  const auto strip = shell::LoadDialogBitmap(skin_test::ProgramDir() + "skins/reswebcharge/btnChargeClose.bmp");
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->width, 4 * 34);
  ASSERT_EQ(strip->height, 23);
  std::set<std::vector<uint32_t>> looks;
  for (int state = 0; state < 4; ++state) {
    std::vector<uint32_t> look;
    for (int y = 0; y < 23; ++y)
      look.insert(look.end(), strip->pixels.begin() + y * strip->width + state * 34,
                  strip->pixels.begin() + y * strip->width + state * 34 + 34);
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), 4u);
  // The dialog reads its quarters as normal, pressed, focused, disabled: pressed is the darkest of
  // the first three, focused (drawn as the hover look) the lightest.
  auto brightness = [&](int state) {
    uint64_t sum = 0;
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 34; ++x) {
        const uint32_t p = strip->pixels[size_t(y * strip->width + state * 34 + x)];
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      }
    }
    return sum;
  };
  EXPECT_LT(brightness(1), brightness(0));
  EXPECT_GT(brightness(2), brightness(0));
  const auto frame = shell::LoadDialogBitmap(skin_test::ProgramDir() + "skins/reswebcharge/charge_frame.bmp");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 462);
  EXPECT_EQ(frame->height, 416);
}

// A message box finds its frame pieces by the clear hole of the template
// and fills the hole with the template's second frame; its title is drawn
// 6 pixels down in a 12-pixel font, so the top edge must hold 18 pixels.
// The faces the program's boxes show: the safe box's messages, the table's
// apology and the quit box after a lost connection.
TEST_F(SkinEngine, EveryFaceABoxShowsIsInTheSkin) {
  for (const char* face : {"jqf打牌", "jqf抱歉", "jqf大哭"}) EXPECT_NE(Image(face).image, nullptr) << face;
}

TEST_F(SkinEngine, MessageBoxTemplatesFrameAContentAreaWithRoomForTheTitle) {
  int templates = 0;
  for (const SkinFile& file : Description().files) {
    for (const SkinEntry& entry : file.entries) {
      if (entry.kind != "template") continue;
      ++templates;
      const ImagePlacement frame = Image(entry.name, 0);
      const ImagePlacement paper = Image(entry.name, 1);
      ASSERT_NE(frame.image, nullptr) << entry.name;
      auto* panel = new CFramedPanel;
      engine.root->AddObject(panel);
      panel->CreateWithParts(&frame, &paper, 238, 56);
      const FramePieces& pieces = panel->GetSourcePieces();
      const EngineRect& inner = pieces[FRAME_PIECE_INNER];
      EXPECT_GT(inner.left, 0) << entry.name;
      EXPECT_LT(inner.right, entry.width) << entry.name;
      EXPECT_GE(inner.top, 18) << entry.name;
      EXPECT_LT(inner.bottom, entry.height) << entry.name;
      const EngineRect content = panel->GetContentRect();
      EXPECT_EQ(content.right - content.left, 238) << entry.name;
      EXPECT_EQ(content.bottom - content.top, 56) << entry.name;
      // The paper is opaque where the hole is clear.
      const int cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
      EXPECT_EQ(PixelOf(frame.image, cx, cy, 0) >> 24, 0u) << entry.name;
      EXPECT_EQ(PixelOf(frame.image, cx, cy, 1) >> 24, 0xFFu) << entry.name;
    }
  }
  EXPECT_EQ(templates, 2);
}

TEST_F(SkinEngine, EveryButtonShowsFourDifferentLooks) {
  int buttons = 0;
  for (const SkinFile& file : Description().files) {
    for (const SkinEntry& entry : file.entries) {
      // A loose button bitmap is read by its dialog (the recharge test below).
      if (entry.kind != "button" || file.type == SkinFileType::Folder) continue;
      ++buttons;
      const ImagePlacement image = Image(entry.name);
      ASSERT_NE(image.image, nullptr) << entry.name;
      std::set<std::vector<uint32_t>> looks;
      for (int f = 0; f < 4; ++f) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < entry.height; ++y) {
          for (int x = 0; x < entry.width; ++x) pixels.push_back(PixelOf(image.image, x, y, f));
        }
        looks.insert(pixels);
      }
      EXPECT_EQ(looks.size(), 4u) << entry.name;
    }
  }
  EXPECT_GT(buttons, 30);
}

// A picture with kept ends stretched to five times its length is drawn all
// along, its middle included. The engine's scroll bars always stretch their
// tracks and thumbs, so each of those must keep its ends.
TEST_F(SkinEngine, PicturesWithKeptEndsStretchWithoutAGap) {
  const std::set<std::string> alwaysStretched = {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_HorzBack",
                                                 "ScrollBar_HorzBtn"};
  size_t checked = 0;
  for (const SkinFile& file : Description().files) {
    for (const SkinEntry& entry : file.entries) {
      if (file.type != SkinFileType::Package ||
          (alwaysStretched.count(entry.name) == 0 && entry.IntOption("cap", 0) <= 0))
        continue;
      SCOPED_TRACE(entry.name);
      const ImagePlacement image = Image(entry.name);
      const bool across = entry.Option("dir") == "h";
      const int length = across ? entry.width : entry.height;
      CEngineSprite* strip = across ? engine.root->CreateSprite(length * 5, entry.height, 0xFF00FF)
                                    : engine.root->CreateSprite(entry.width, length * 5, 0xFF00FF);
      ASSERT_NE(strip, nullptr);
      strip->Clear();
      if (across) {
        strip->DrawImageRowFromOne(image);
      } else {
        strip->DrawImageColumnFromOne(image);
      }
      for (int at : {length, length * 5 / 2, length * 4}) {
        EXPECT_GT(across ? strip->GetPixelAlpha(at, entry.height / 2) : strip->GetPixelAlpha(entry.width / 2, at), 0)
            << at;
      }
      engine.root->DestroyObject(strip, false);
      ++checked;
    }
  }
  EXPECT_GE(checked, 6u);
}

// The caption's text colour comes from the skin ini and is drawn over the
// title bar: it must read there (contrast of at least 4.5 : 1).
TEST_F(SkinEngine, TheProgramFindsTheSkinIniAndTheTitleReadsOnTheTitleBar) {
  platform::SetProgramFolder(ProgramDir());
  const std::string iniPath = shell::GetSkinIniPath();
  platform::SetProgramFolder("");
  EXPECT_EQ(iniPath, ProgramDir() + "skins/skin.ini");
  shell::SkinColors colours;
  colours.Load(iniPath);

  const ImagePlacement bar = Image("Frame_Top");
  ASSERT_NE(bar.image, nullptr);
  double r = 0, g = 0, b = 0;
  const int count = bar.width * bar.height;
  for (int y = 0; y < bar.height; ++y) {
    for (int x = 0; x < bar.width; ++x) {
      const uint32_t p = PixelOf(bar.image, x, y, 0);
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
  }
  const double barLight = Luminance(r / count, g / count, b / count);
  const uint32_t text = colours.titleText;
  const double textLight = Luminance(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF);
  EXPECT_GE((std::max(barLight, textLight) + 0.05) / (std::min(barLight, textLight) + 0.05), 4.5);
}

TEST(GeneratedSkin, TheWaitDialogBackgroundIsBesideTheSkinIni) {
  const std::string ini = skin_test::ReadProgramFile("skins/skin.ini");
  const size_t key = ini.find("CommDlgBK=");
  ASSERT_NE(key, std::string::npos);
  const std::string name = ini.substr(key + 10, ini.find('\r', key) - key - 10);
  const std::string bytes = skin_test::ReadProgramFile("skins/" + name);
  ImageRecord image;
  ASSERT_TRUE(DecodeImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ImageFileFormat::Bmp,
                              &image));
  ImageRecord::Free(&image);
}

// The generator's exit status for a description, drawn into the folder.
int RunSkingen(const std::string& description, const std::string& folder) {
  std::vector<std::string> args = {SKINGEN_PATH, description, folder};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The packed bytes of a sound or music entry (empty when it is not there).
std::string PackedSound(PackageReader& package, const std::string& name) {
  package.First();
  uint32_t index = 0;
  do {
    const PackageDirEntry entry = package.GetEntry();
    if (entry.Key() == NameKey::FromName(name + ".sound")) {
      const std::unique_ptr<uint8_t[]> bytes = package.ReadEntryAlloc(index);
      return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), entry.size) : std::string();
    }
    ++index;
  } while (package.Next(0));
  return {};
}

// The players' voices are spoken words, the music a MIDI file: a small
// description drawn by the generator. The melody's bytes are worked out by
// hand: a tick is a millisecond (500 ticks a quarter of 500,000 us), delta
// times in seven-bit groups.
TEST(GeneratedSkin, SpeechIsASpokenWaveAndAMelodyAMidiFile) {
  ScratchFolder scratch;
  scratch.Write("skin.txt",
                "[skins/t.jqr]\n"
                "m    speech voice=male text=\"\xE7\xA2\xB0\"\n"
                "f    speech voice=female text=\"\xE7\xA2\xB0\"\n"
                "tune melody notes=60:500,0:250,62:1 program=5 volume=100\n");
  ASSERT_EQ(RunSkingen(scratch.Path() + "skin.txt", scratch.Path() + "out/"), 0);
  PackageReader package(scratch.Path() + "out/skins/t.jqr");
  ASSERT_TRUE(package.IsOpen());

  const std::string tune = PackedSound(package, "tune");
  const std::string expected = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xF4", 14) +
                               std::string("MTrk\0\0\0\x20", 8) +
                               std::string("\0\xFF\x51\x03\x07\xA1\x20"  // tempo 500,000 us
                                           "\0\xC0\x05"                      // program 5
                                           "\0\x90\x3C\x7F\x83\x74\x80\x3C\x40"  // key 60 for 500
                                           "\x81\x7A\x90\x3E\x7F\x01\x80\x3E\x40"  // 250 later, key 62 for 1
                                           "\0\xFF\x2F\0", 32);
  EXPECT_EQ(tune, expected);

  const std::string male = PackedSound(package, "m"), female = PackedSound(package, "f");
  for (const std::string* voice : {&male, &female}) {
    ASSERT_GT(voice->size(), 44u);
    EXPECT_EQ(voice->substr(0, 4), "RIFF");
    EXPECT_EQ(voice->substr(8, 4), "WAVE");
    // 16-bit mono at the skin's 22050 Hz, between a tenth of a second and two.
    EXPECT_EQ(platform::ReadLe16(reinterpret_cast<const uint8_t*>(voice->data()) + 22), 1);
    EXPECT_EQ(platform::ReadLe32(reinterpret_cast<const uint8_t*>(voice->data()) + 24), 22050u);
    const size_t seconds100 = (voice->size() - 44) * 100 / (22050 * 2);
    EXPECT_GE(seconds100, 10u);
    EXPECT_LE(seconds100, 200u);
  }
  EXPECT_NE(male, female);
}

TEST(GeneratedSkin, AMalformedSoundOrPictureBoxStopsTheGenerator) {
  for (const char* line : {"a speech voice=child text=\"x\"\n", "a speech voice=male\n",
                           "a melody notes=128:100\n", "a melody notes=60\n", "a board 20x10 body=0,0,21,5\n",
                           "a board 20x10 body=5,0,5,10\n", "a board 20x10 body=0,0,20\n"}) {
    ScratchFolder scratch;
    scratch.Write("skin.txt", std::string("[skins/t.jqr]\n") + line);
    EXPECT_EQ(RunSkingen(scratch.Path() + "skin.txt", scratch.Path() + "out/"), 1) << line;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "out/skins/t.jqr")) << line;
  }
}

// Run once more into a scratch folder: the build's skin must come out byte
// for byte, so the skin does not change from build to build.
TEST(GeneratedSkin, DrawingAgainGivesTheSameBytes) {
  ScratchFolder scratch;
  ASSERT_EQ(RunSkingen(SKIN_DESCRIPTION_PATH, scratch.Path()), 0);

  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& drawn : fs::recursive_directory_iterator(scratch.Path())) {
    if (!drawn.is_regular_file()) continue;
    ++files;
    const std::string relative = platform::FromDiskPath(fs::relative(drawn.path(), scratch.Path()).string());
    std::ifstream in(drawn.path(), std::ios::binary);
    const std::string again{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(again == skin_test::ReadProgramFile(relative)) << relative;
  }
  EXPECT_GT(files, 15);
}

}  // namespace
