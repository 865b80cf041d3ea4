/*
 * Reads and edits INI text as a list of lines, so that comments, blank lines and key order survive
 * a rewrite. Lookups take a shared snapshot from Load, which reuses the cached one while the
 * file's stat stamp is unchanged, and walk it with ForEachKey. Changes go through Update, which
 * edits a copy of the snapshot and hands it to Save to replace the file. The cached snapshot and
 * its stamp are guarded by cacheLock_, which is not held while the file is read or written.
 */
#include "platform/IniFile.h"

#include "platform/CheckedFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>

namespace platform {
namespace {

// The result is a view into the argument's bytes and lives no longer than they do; an all-blank
// line gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Case-insensitive comparison of GBK names: ASCII letters fold, the two bytes
// of a double-byte character compare exactly.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // The second byte of a GBK character can fall in the range of ASCII letters, so folding it
        // would confuse two characters: 0x81 0x41 and 0x81 0x61 must stay different. A lead byte
        // at the very end has no partner and is compared as a single byte.
        if (x >= 0x81 && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A final newline adds no empty line, but blank lines within the text are kept: "a\r\n\r\nb\r\n"
// gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A file modified less than a step of its file system's times ago could
// change again without a new time, so its lines are not kept until it is
// older. Where the times keep fractions of a second they advance with the
// kernel's clock tick (10 ms at most); a time with no fraction may come from
// a file system that keeps whole seconds.
constexpr int64_t kFineSettleNs = 100'000'000;
constexpr int64_t kCoarseSettleNs = 1'000'000'000;

// A file stamped at 5.25 s is settled once the clock is past 5.35 s, one stamped at exactly 5 s
// once it is past 6 s. A time in the future is not settled.
bool Settled(int64_t modifiedNs) {
    const bool fine = modifiedNs % 1'000'000'000 != 0;
    return modifiedNs < NowNs() - (fine ? kFineSettleNs : kCoarseSettleNs);
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // Text after the closing bracket is ignored, so "[ a ] x" names the section "a".
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c". Both views point
// into the given line.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

// Takes off one matching pair; the size test leaves a lone quote character as it is.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Visits the key lines of the first section named `section`; the visitor gets
// the line index and the parsed line and answers true to stop.
template <typename Visit>
bool ForEachKey(const std::vector<std::string>& lines, std::string_view section, Visit visit) {
    bool inSection = false;
    bool seen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            // Any header after the matching section ends the walk, so a second section of the same
            // name is not visited.
            if (seen) break;
            inSection = NamesEqual(*name, section);
            seen = inSection;
            continue;
        }
        if (!inSection) continue;
        if (auto kv = ParseKeyLine(lines[i]); kv && visit(i, *kv)) return true;
    }
    return false;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    // The text goes to a file beside the target and is renamed over it, so a reader opening the
    // path finds the old contents or the new, not a half-written file. A failure before the rename
    // leaves the target untouched.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile& IniFile::operator=(const IniFile& other) {
    if (this != &other) {
        path_ = other.path_;
        // The cache is dropped, not copied: what it holds belongs to the former path.
        Remember({}, nullptr);
    }
    return *this;
}

IniFile::Stamp IniFile::StampOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return {};
    // Device and inode are part of the stamp because a file renamed into place, as WriteLines
    // does, may match the old one in size and time.
    return {true, uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::shared_ptr<const IniFile::Contents> IniFile::Load() const {
    // The stamp must be taken before the read. If the file changes in between, the new lines are
    // kept under the old stamp, which the next call finds different and reads again.
    const Stamp stamp = StampOf(path_);
    {
        std::lock_guard guard(cacheLock_);
        // The null test matters: after Remember({}, nullptr) the kept stamp equals that of a
        // missing file, yet there is nothing to return.
        if (cached_ && stamp == cachedStamp_) return cached_;
    }
    auto contents = std::make_shared<Contents>();
    if (stamp.exists) {
        const CheckedRead read = ReadCheckedFile(path_, kMaxFileBytes);
        if (read.fault.empty()) {
            contents->lines = SplitLines(read.text);
        } else {
            std::fprintf(stderr, "ini file %s %s: not read\n", path_.c_str(), read.fault.c_str());
            // Lookups then see a file without lines, while Update declines to write. A missing
            // file is not refused, so Update can create it.
            contents->refused = true;
        }
    }
    Remember(stamp, contents);
    return contents;
}

void IniFile::Remember(const Stamp& stamp, std::shared_ptr<const Contents> contents) const {
    std::lock_guard guard(cacheLock_);
    cachedStamp_ = stamp;
    // A missing file counts as settled, so its empty contents are kept until stat finds a file
    // there.
    bool settled = !stamp.exists || Settled(stamp.modifiedNs);
    cached_ = settled ? std::move(contents) : nullptr;
}

bool IniFile::Save(std::vector<std::string> lines) {
    if (!WriteLines(path_, lines)) {
        Remember({}, nullptr);
        return false;
    }
    // The stamp is taken after the rename, so it describes the new file. That file is normally too
    // young to be settled, in which case this empties the cache and the next Load reads from disk.
    Remember(StampOf(path_), std::make_shared<const Contents>(Contents{false, std::move(lines)}));
    return true;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    std::optional<std::string> found;
    // The snapshot returned by Load lives until this call ends, so the value is copied out inside
    // the visitor. The first of several equal keys wins.
    ForEachKey(Load()->lines, section, [&](size_t, const KeyLine& kv) {
        if (!NamesEqual(kv.key, key)) return false;
        found = std::string(Unquote(kv.value));
        return true;
    });
    return found;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
    // A key present with an empty value gives an empty string, not the default.
    if (auto value = Find(section, key)) return *value;
    return std::string(Trim(def));
}

// Reading stops at the first character that is not a digit: "12abc" gives 12, and text without
// leading digits gives 0. "4294967295" comes back as -1, as does anything larger, and
// "-4294967296" saturates first and comes back as 1.
int IniFile::ParseInt(std::string_view value) {
    value = Trim(value);
    bool negative = false;
    size_t i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > std::numeric_limits<unsigned int>::max()) {  // saturate, never overflow
            n = std::numeric_limits<unsigned int>::max();
            break;
        }
    }
    // The profile functions hand back a 32-bit word: large values wrap like it.
    return static_cast<int>(static_cast<unsigned int>(negative ? -n : n));
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
    // The default stands in for a missing key alone; a value that is not a number gives 0.
    if (auto value = Find(section, key)) return ParseInt(*value);
    return def;
}

std::vector<std::string> IniFile::GetKeys(std::string_view section) const {
    std::vector<std::string> keys;
    ForEachKey(Load()->lines, section, [&](size_t, const KeyLine& kv) {
        keys.emplace_back(kv.key);
        // Answering false keeps the walk going, so a repeated key is listed each time it occurs,
        // in file order.
        return false;
    });
    return keys;
}

// Sets the key, or deletes it when there is no value. True means the file already stands as asked
// or was saved.
bool IniFile::Update(std::string_view section, std::string_view key,
                     std::optional<std::string_view> value) {
    auto contents = Load();
    if (contents->refused) return false;  // never rewrite what was not read
    std::vector<std::string> lines = contents->lines;
    std::string newLine = value ? std::string(key) + "=" + std::string(*value) : std::string();

    size_t keyLine = 0;
    bool hasKey = ForEachKey(lines, section, [&](size_t i, const KeyLine& kv) {
        // Set at each visited key; when the walk stops at a match, it holds that key's index.
        keyLine = i;
        return NamesEqual(kv.key, key);
    });
    if (hasKey) {
        // The whole line is replaced, so the key takes the caller's spelling and any indentation
        // is lost.
        if (value) lines[keyLine] = newLine;
        else lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(keyLine));
        // A value written again as it stands leaves the file alone: a file
        // not rewritten stays old enough for its lines to be kept.
        if (lines == contents->lines) return true;
        return Save(std::move(lines));
    }
    if (!value) return true;  // nothing to delete

    // Insert after the last non-blank line of the section, or add the section.
    std::optional<size_t> sectionEnd;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            if (inSection) break;
            inSection = NamesEqual(*name, section);
            // A section without keys takes the new line directly below its header. With "[a]",
            // "x=1", "" and "[b]", the end moves from 1 to 2 and stays there, so the line goes in
            // before the blank one.
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (inSection && !Trim(lines[i]).empty()) sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
    } else {
        // This also serves a missing or empty file, which then consists of the header and the one
        // key.
        std::string header(1, '[');
        header.append(section).push_back(']');
        lines.push_back(std::move(header));
        lines.push_back(newLine);
    }
    return Save(std::move(lines));
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return Update(section, key, value);
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
    return Update(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    return Update(section, key, std::nullopt);
}

// Objects are kept by the exact path text, so two spellings of one path get two objects, each with
// its own cache. The lock covers the map, not the use of the returned object.
IniFile& SharedIniFile(const std::string& path) {
    static std::mutex lock;
    // Never erased: a reference handed out stays valid.
    static std::map<std::string, std::unique_ptr<IniFile>> files;
    std::lock_guard guard(lock);
    std::unique_ptr<IniFile>& file = files[path];
    if (!file) file = std::make_unique<IniFile>(path);
    return *file;
}

}  // namespace platform
