#pragma once
// The readable description of a skin: which files the skin has, and for each
// skin name of a package what to draw (kind, size, frames, options). The
// text is UTF-8; names, labels and values come out as GBK, as the program
// asks for them.
//
//   # comment
//   [skins/frame.jqr]                   a package: one entry a line
//   Frame_Top  wood  64x26  trim=bottom     name kind WxH[xFrames] key=value...
//   btnSet2    button 48x20x4 label="设置"   values with blanks are quoted
//   Snd_msg    tone   notes=988:140         sounds and music have no size
//   [skins/skin.ini]                    an ini text: Section.Key = value
//   CommColors.TitleText = 255 240 200
//   [skins/]                            loose files: the name has its extension
//   commdlg.bmp  waitdialog 311x74

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SkinEntry {
  std::string name;  // GBK skin name (package) or file name (folder)
  std::string kind;
  int width = 0;
  int height = 0;
  int frames = 1;
  std::map<std::string, std::string> options;  // GBK values
  int line = 0;                                // in the description, for messages

  // The option's value, or fallback when the entry has none.
  std::string Option(const std::string& key, const std::string& fallback = {}) const;
  int IntOption(const std::string& key, int fallback) const;
};

struct SkinIniValue {
  std::string section;
  std::string key;
  std::string value;  // GBK
};

enum class SkinFileType { Package, Ini, Folder };

struct SkinFile {
  std::string path;  // GBK, '/' separators, relative to the program folder
  SkinFileType type = SkinFileType::Package;
  std::vector<SkinEntry> entries;     // packages and folders
  std::vector<SkinIniValue> values;   // ini texts
};

struct SkinDescription {
  std::vector<SkinFile> files;
};

// Kinds drawn as sounds (wave files: "tone", "speech"); every other kind is a
// picture but music and texts.
bool IsSoundKind(std::string_view kind);
// Music ("melody"), written as a MIDI file.
bool IsMusicKind(std::string_view kind);
// Texts of the skin ("text", its option text= holds the bytes).
bool IsTextKind(std::string_view kind);
// The file an entry becomes: in a package its name with ".wav", ".mid" or
// ".pps", a text its name as written; in a folder its name as written.
std::string EntryFileName(const SkinFile& file, const SkinEntry& entry);

// Parses the description; false with "line N: why" in error on the first
// fault (unknown section, malformed size, text outside GBK, a name twice in
// one file).
bool ParseSkinDescription(std::string_view utf8, SkinDescription* out, std::string* error);
