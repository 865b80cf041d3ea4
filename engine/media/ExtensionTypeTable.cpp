/*
 * Sorts file extensions into type classes by two separate searches, each taking the first matching
 * row. The text search walks lists of extensions and adds the class name to the caller's string;
 * key strings are built through it. The hash search walks 32 hash pairs, made on first use from
 * text rows of their own. An extension meant for both searches therefore has to be entered in both
 * tables.
 */
#include "engine/media/ExtensionTypeTable.h"

#include <array>
#include <utility>

#include "engine/core/EngineFiles.h"
#include "engine/core/NameKey.h"

namespace {

struct TypeClass {
  std::string_view name;
  // Sized for the longest list, the 13 of ".imge"; shorter lists are filled up with empty views.
  std::array<std::string_view, 13> extensions;
};

// The string mapping, in the order it is searched.
constexpr std::array<TypeClass, 8> TYPE_CLASSES = {{
    {".imge",
     {".pps", ".bmp", ".png", ".gif", ".jpg", ".jpeg", ".ico", ".tga", ".tif", ".mng", ".pcx", ".wbmp",
      ".wmf"}},
    {".sound", {".mp3", ".wav", ".mid", ".ogg", ".sound"}},
    {".text", {".txt", ".doc"}},
    {".ini", {".ini", ".jqi"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".script", {".jqs", ".lua"}},
    {".flash", {".swf", ".flv"}},
    {".http", {".htm", ".html", ".asp", ".aspx", ".jsp", ".php", ".cgi"}},
}};

// The hash mapping: 32 rows {extension, type class}, searched in order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> HASHED_ROWS = {{
    {".pps", ".imge"},  {".png", ".imge"},  {".jpg", ".imge"},   {".jpeg", ".imge"},  {".gif", ".imge"},
    {".bmp", ".imge"},  {".mng", ".imge"},  {".ico", ".imge"},   {".tga", ".imge"},   {".tif", ".imge"},
    {".pcx", ".imge"},  {".wbmp", ".imge"}, {".wmf", ".imge"},   {".mp3", ".sound"},  {".wav", ".sound"},
    {".ogg", ".sound"}, {".mid", ".sound"}, {".lua", ".script"}, {".jqs", ".script"}, {".swf", ".flash"},
    {".flv", ".flash"}, {".avi", ".vedio"}, {".rm", ".vedio"},   {".rmvb", ".vedio"}, {".mpeg", ".vedio"},
    {".htm", ".http"},  {".asp", ".http"},  {".html", ".http"},  {".aspx", ".http"},  {".jsp", ".http"},
    {".php", ".http"},  {".cgi", ".http"},
}};

struct HashedRow {
  uint32_t extension;
  uint32_t typeClass;
};

const std::array<HashedRow, 32>& ExtensionTypeTable() {
  // Built on the first call and then kept; a local static is initialised once even when several
  // threads call.
  static const std::array<HashedRow, 32> table = [] {
    std::array<HashedRow, 32> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = {HashExtension(HASHED_ROWS[i].first), HashExtension(HASHED_ROWS[i].second)};
    }
    return rows;
  }();
  return table;
}

}  // namespace

int AppendTypeClass(std::string& title, std::string_view extension) {
  for (const TypeClass& typeClass : TYPE_CLASSES) {
    for (std::string_view listed : typeClass.extensions) {
      // Without the empty check, an empty extension would equal the filler after the ".sound" list
      // and be classed as sound.
      if (!listed.empty() && listed == extension) {
        title += typeClass.name;
        return 1;
      }
    }
  }
  title += extension;
  return 0;
}

uint32_t TypeClassOfHash(uint32_t extensionHash) {
  for (const HashedRow& row : ExtensionTypeTable()) {
    if (row.extension == extensionHash) return row.typeClass;
  }
  return extensionHash;
}

std::string KeyStringOfFileName(std::string_view fileName, std::string_view title) {
  std::string keyString = title.empty() ? GetFileTitle(fileName) : std::string(title);
  // The class comes from the file name even when a title is given: "bg.png" with title "hero"
  // gives "hero.imge".
  AppendTypeClass(keyString, GetLowerExtension(fileName));
  return keyString;
}
