// skingen <description> <program folder>: draws every file of the skin
// description into the program folder: the ".jqr" packages, the skin ini
// and the loose pictures. The output depends only on the description and
// the font, so every build draws the same bytes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/media/TextRenderer.h"
#include "platform/PathName.h"
#include "platform/TextEncoding.h"
#include "tools/jqrpack/PackageBuilder.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"
#include "tools/skingen/SkinDescription.h"
#include "tools/skingen/SkinSound.h"

// The font library keeps its configuration to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The bytes of one entry in the format its file name asks for.
bool DrawFile(const std::string& fileName, const SkinEntry& entry, TextRenderer& text, std::vector<uint8_t>* out,
              std::string* error) {
  if (IsSoundKind(entry.kind)) {
    *out = DrawSkinSound(entry, error);
    return !out->empty();
  }
  if (IsMusicKind(entry.kind)) {
    *out = DrawSkinMusic(entry, error);
    return !out->empty();
  }
  if (IsTextKind(entry.kind)) {
    const std::string bytes = entry.Option("text");
    out->assign(bytes.begin(), bytes.end());
    return true;
  }
  SkinCanvas canvas(entry.width, entry.height, entry.frames);
  if (!DrawSkinEntry(entry, text, &canvas, error)) return false;
  // The engine keeps this many pixels at each end when it stretches the
  // picture from one; it stores them from the picture's middle.
  if (const int cap = entry.IntOption("cap", 0); cap > 0) {
    canvas.SetCaps(cap - (entry.width + 1) / 2, cap - (entry.height + 1) / 2);
  }
  if (EndsWith(fileName, ".pps")) {
    *out = canvas.EncodePps();
  } else if (EndsWith(fileName, ".png")) {
    *out = canvas.EncodePng();
  } else if (EndsWith(fileName, ".bmp")) {
    *out = canvas.EncodeBmp({255, 255, 255});
  } else {
    *error = "line " + std::to_string(entry.line) + ": a loose picture is .pps, .png or .bmp";
    return false;
  }
  if (out->empty()) *error = "line " + std::to_string(entry.line) + ": the picture could not be encoded";
  return !out->empty();
}

// Ini text with CR LF lines, the sections in the order they first appear.
std::vector<uint8_t> IniText(const SkinFile& file) {
  std::vector<std::string> sections;
  std::map<std::string, std::string> lines;
  for (const SkinIniValue& value : file.values) {
    if (!lines.count(value.section)) sections.push_back(value.section);
    lines[value.section] += value.key + "=" + value.value + "\r\n";
  }
  std::string text;
  for (const std::string& section : sections) text += "[" + section + "]\r\n" + lines[section] + "\r\n";
  return {text.begin(), text.end()};
}

// Written beside, then renamed over the old file, so a reader never sees half.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  const fs::path partial = path.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(partial, path, error);
  return !error;
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

bool BuildFile(const SkinFile& file, const fs::path& root, TextRenderer& text, std::string* error) {
  const fs::path target = root / platform::ToDiskPath(file.path);
  if (file.type == SkinFileType::Ini) return WriteFile(target, IniText(file)) || Fail(error, "cannot write");
  std::vector<PackedFile> packed;
  for (const SkinEntry& entry : file.entries) {
    PackedFile one{EntryFileName(file, entry), {}};
    if (!DrawFile(one.gbkName, entry, text, &one.data, error)) return false;
    if (file.type == SkinFileType::Folder) {
      if (!WriteFile(target / platform::ToDiskPath(one.gbkName), one.data)) return Fail(error, "cannot write");
    } else {
      packed.push_back(std::move(one));
    }
  }
  if (file.type == SkinFileType::Folder) return true;
  const std::vector<uint8_t> package = BuildPackage(packed);
  if (package.empty()) return Fail(error, "the package is too large");
  return WriteFile(target, package) || Fail(error, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skingen <description> <program folder>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "skingen: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  SkinDescription description;
  std::string error;
  if (!ParseSkinDescription(utf8, &description, &error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  TextRenderer text;
  if (!text.Init()) {
    std::fprintf(stderr, "skingen: no font for the labels (install the CJK font package)\n");
    return 1;
  }
  for (const SkinFile& file : description.files) {
    if (!BuildFile(file, argv[2], text, &error)) {
      std::fprintf(stderr, "%s:%s (in [%s])\n", argv[1], error.c_str(),
                   platform::GbkToUtf8(file.path).value_or("?").c_str());
      return 1;
    }
  }
  return 0;
}
