/*
 * Turns the text description of a skin into file and entry records, and answers what later steps
 * ask of them: option values, kinds and output names. ParseSkinDescription cuts the text at line
 * feeds and hands the lines in order to one Parser. A bracketed line opens a file and the lines
 * after it go into that file, as ini values or as entries. The first fault ends the parse with its
 * line number, and what was read before it stays in out.
 */
#include "tools/skingen/SkinDescription.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>

#include "platform/TextEncoding.h"

namespace {

// The sides are limited singly and kMaxPixels limits the product: 2048x2048 with one frame just
// fits, 4096x4096 does not.
constexpr int kMaxSide = 4096;
constexpr int kMaxFrames = 64;
// Pixels of all frames of one picture: far above any skin picture, and it
// keeps a slip in the description from asking for gigabytes.
constexpr int64_t kMaxPixels = 4 << 20;

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Carriage returns count as blanks, so lines ending in CR LF parse like those ending in LF.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The whole text must be a decimal number within int: "", "12px" and "+5" fail. "-5" passes, so
// callers check the range.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits an entry line into words; a word may hold a quoted part
// (label="two words") whose quotes are dropped. False on an open quote.
bool SplitWords(std::string_view line, std::vector<std::string>* words) {
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : line) {
    // Comparing single bytes works on GBK, since the second byte of a character is 0x40 or higher
    // and so cannot be a quote, blank or '='.
    if (c == '"') {
      quoted = !quoted;
      // A quote starts a word even if nothing follows, so "" gives an empty word.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words->push_back(word);
  return !quoted;
}

// "WxH" or "WxHxFrames".
bool ParseSize(std::string_view text, SkinEntry* entry) {
  std::vector<int> parts;
  while (true) {
    const size_t x = text.find('x');
    // At the last part x is npos and substr takes the rest. "48x20x4" gives 48, 20 and 4, while
    // "48x" fails on its empty second part.
    const auto value = ParseInt(text.substr(0, x));
    if (!value) return false;
    parts.push_back(*value);
    if (x == std::string_view::npos) break;
    text.remove_prefix(x + 1);
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  entry->width = parts[0];
  entry->height = parts[1];
  entry->frames = parts.size() == 3 ? parts[2] : 1;
  return entry->width > 0 && entry->width <= kMaxSide && entry->height > 0 && entry->height <= kMaxSide &&
         entry->frames > 0 && entry->frames <= kMaxFrames &&
         int64_t{entry->width} * entry->height * entry->frames <= kMaxPixels;
}

// Keeps what must last from line to line. out and error are borrowed and have to outlive the
// parser.
class Parser {
 public:
  Parser(SkinDescription* out, std::string* error) : out_(out), error_(error) {}

  bool Line(int number, std::string_view text) {
    number_ = number;
    text = Trim(text);
    if (text.empty() || text.front() == '#') return true;
    // The line is converted once, so Section, IniValue and Entry all work on GBK bytes. The first
    // character is still tested in the UTF-8 text, as ASCII is the same in both.
    const auto gbk = platform::Utf8ToGbk(text);
    if (!gbk) return Fail("text outside GBK");
    if (text.front() == '[') return Section(*gbk);
    if (out_->files.empty()) return Fail("an entry before the first [file]");
    SkinFile& file = out_->files.back();
    return file.type == SkinFileType::Ini ? IniValue(file, *gbk) : Entry(file, *gbk);
  }

 private:
  bool Fail(const std::string& why) {
    *error_ = "line " + std::to_string(number_) + ": " + why;
    return false;
  }

  bool Section(std::string_view text) {
    // The size test refuses "[]", so the path has at least one character and front() and back()
    // below are valid.
    if (text.back() != ']' || text.size() < 3) return Fail("malformed [file]");
    SkinFile file;
    file.path = std::string(text.substr(1, text.size() - 2));
    // Two dots in a row are refused even inside a name, such as a..b.ini.
    if (file.path.find("..") != std::string::npos || file.path.front() == '/') return Fail("path outside the program folder");
    if (EndsWith(file.path, ".jqr")) {
      file.type = SkinFileType::Package;
    } else if (EndsWith(file.path, ".ini")) {
      file.type = SkinFileType::Ini;
    } else if (file.path.back() == '/') {
      file.type = SkinFileType::Folder;
    } else {
      return Fail("a [file] is a .jqr package, an .ini text or a folder ending in /");
    }
    for (const SkinFile& known : out_->files) {
      if (known.path == file.path) return Fail("[" + file.path + "] twice");
    }
    out_->files.push_back(std::move(file));
    // Names need to be unique only within one file, so each new file starts with an empty set.
    names_.clear();
    return true;
  }

  bool IniValue(SkinFile& file, std::string_view text) {
    const size_t equals = text.find('=');
    const size_t dot = text.find('.');
    // The first dot and the first '=' divide the line, so the value may hold more of both. "A.B.C
    // = 1" gives section A and key B.C.
    if (equals == std::string_view::npos || dot == std::string_view::npos || dot > equals) {
      return Fail("an ini line is Section.Key = value");
    }
    file.values.push_back({std::string(Trim(text.substr(0, dot))),
                           std::string(Trim(text.substr(dot + 1, equals - dot - 1))),
                           std::string(Trim(text.substr(equals + 1)))});
    return true;
  }

  bool Entry(SkinFile& file, std::string_view text) {
    std::vector<std::string> words;
    if (!SplitWords(text, &words)) return Fail("open quote");
    if (words.size() < 2) return Fail("an entry is: name kind WxH[xFrames] [key=value...]");
    SkinEntry entry;
    entry.line = number_;
    entry.name = words[0];
    entry.kind = words[1];
    // Sounds, music and texts have no size.
    const bool sized = words.size() > 2 && words[2].find('=') == std::string::npos;
    if (!sized && !IsSoundKind(entry.kind) && !IsMusicKind(entry.kind) && !IsTextKind(entry.kind)) {
      return Fail("a picture needs its size WxH[xFrames]");
    }
    if (sized && !ParseSize(words[2], &entry)) return Fail("malformed size " + words[2]);
    for (size_t i = sized ? 3 : 2; i < words.size(); ++i) {
      const size_t equals = words[i].find('=');
      if (equals == std::string::npos || equals == 0) return Fail("an option is key=value: " + words[i]);
      // The first '=' splits the word, so a value may contain others. A key given twice keeps its
      // last value.
      entry.options[words[i].substr(0, equals)] = words[i].substr(equals + 1);
    }
    if (!names_.insert(entry.name).second) return Fail(entry.name + " twice in one file");
    file.entries.push_back(std::move(entry));
    return true;
  }

  SkinDescription* out_;
  std::string* error_;
  std::set<std::string> names_;
  int number_ = 0;
};

}  // namespace

std::string SkinEntry::Option(const std::string& key, const std::string& fallback) const {
  const auto found = options.find(key);
  // An option present but empty returns the empty string, not the fallback.
  return found != options.end() ? found->second : fallback;
}

int SkinEntry::IntOption(const std::string& key, int fallback) const {
  const auto found = options.find(key);
  if (found == options.end()) return fallback;
  // A value that is no whole number counts as missing and gives the fallback.
  return ParseInt(found->second).value_or(fallback);
}

bool IsSoundKind(std::string_view kind) { return kind == "tone" || kind == "speech"; }

bool IsMusicKind(std::string_view kind) { return kind == "melody"; }

bool IsTextKind(std::string_view kind) { return kind == "text"; }

std::string EntryFileName(const SkinFile& file, const SkinEntry& entry) {
  // The folder test comes first, so a loose file keeps its name whatever its kind.
  if (file.type == SkinFileType::Folder || IsTextKind(entry.kind)) return entry.name;
  if (IsSoundKind(entry.kind)) return entry.name + ".wav";
  return entry.name + (IsMusicKind(entry.kind) ? ".mid" : ".pps");
}

bool ParseSkinDescription(std::string_view utf8, SkinDescription* out, std::string* error) {
  // out is added to, not cleared, so files already in it count when a path is checked for repeats.
  Parser parser(out, error);
  int number = 0;
  while (!utf8.empty()) {
    const size_t end = utf8.find('\n');
    if (!parser.Line(++number, utf8.substr(0, end))) return false;
    // The last line may lack its line feed; without this stop npos + 1 would wrap to 0 and the
    // same line would be read forever.
    if (end == std::string_view::npos) break;
    utf8.remove_prefix(end + 1);
  }
  return true;
}
