// The markup language: the tokenizer, the format and object keys, links, and
// the steps every append goes through after parsing.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/core/EngineLog.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/ParamValue.h"
#include "engine/scene/CEngineSprite.h"

namespace {

// The value after `key` at `at`: up to the first ';' or the end of the tag.
std::string ValueAfter(const std::string& tag, size_t at, size_t keyLength) {
  // A key with no ';' after it takes the rest of the tag. For "face=Arial;size=12" with the key at
  // 0 and length 5, begin is 5, end is 10 and the value is "Arial".
  const size_t begin = at + keyLength;
  const size_t end = tag.find(';', begin);
  return tag.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Any other character counts as 0, so a malformed colour still yields a number instead of failing.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Two hex digits at `at`; missing ones count as 0.
uint32_t HexPair(const std::string& s, size_t at) {
  // "1F" gives 1 * 16 + 15 = 31.
  const int hi = at < s.size() ? HexDigit(s[at]) : 0;
  const int lo = at + 1 < s.size() ? HexDigit(s[at + 1]) : 0;
  return static_cast<uint32_t>(hi * 16 + lo);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Turns markup into a pending chain of runs that starts at appendFirst_, then lets FinishAppend
// join it to the list and lay it out. Each pass consumes one token: a tag, an escaped character, a
// plain character or a dropped '\r'. Anything that does not parse as a tag is shown as text, one
// character at a time, so every pass moves parsePos_ forward.
void CRichTextBox::ParseMarkup(const char* text) {
  parseText_ = text;
  parseLength_ = std::strlen(text);
  parsePos_ = 0;
  // Position of the next '>' found so far. A value at or before parsePos_ counts as stale, so 0
  // forces a search at the first '<'.
  nextClose_ = 0;
  appendFirst_ = appendLast_ = nullptr;
  appendCount_ = 0;
  // The format from before the text, brought back by "<>" and again at the end, so tags in one
  // append do not leak into the next.
  const RichTextFormat saved = format_;
  size_t tags = 0;
  while (parsePos_ < parseLength_) {
    // The limits are tested between tokens, so a link tag that makes many runs is finished whole
    // before the loop stops.
    if (appendCount_ >= RTB_MAX_APPEND_RUNS || tags >= RTB_MAX_APPEND_TAGS) {
      WriteRunLog("rich text: %zu bytes of markup left out after %d runs and %zu tags", parseLength_ - parsePos_,
                  appendCount_, tags);
      break;
    }
    const char c = text[parsePos_];
    const size_t rest = parseLength_ - parsePos_;
    if (c == '#') {
      const char n = rest > 1 ? text[parsePos_ + 1] : '\0';
      // An escape: the first '#' is skipped and the character after it becomes a plain run, so
      // "#<" shows '<' without opening a tag.
      if (n == '#' || n == '<' || n == '>' || n == '/') {
        parsePos_ += 1 + MakeCharRun(text + parsePos_ + 1);
      } else if (IsLetter(n) && ParseFormatTag(std::string(text + parsePos_, 2)) != 0) {
        parsePos_ += 2;
        ++tags;
      } else if (!IsLetter(n) && !(IsDigit(n) && rest > 2 && IsDigit(text[parsePos_ + 2])) && rest >= 5 &&
                 ParseObjectTag(std::string(text + parsePos_, 5)) != 0) {
        // The short object form is exactly five bytes, such as "#1z=5", whose value is "5". Two
        // digits after the '#' rule it out, so "#12" stays text.
        parsePos_ += 5;
        ++tags;
      } else {
        parsePos_ += MakeCharRun(text + parsePos_);
      }
    } else if (c == '<') {
      // The next '>' is searched once per stretch of text, so a text full of
      // '<' without '>' costs linear time.
      if (nextClose_ <= parsePos_) {
        const void* found = std::memchr(text + parsePos_ + 1, '>', parseLength_ - parsePos_ - 1);
        // With no '>' left the end of the text is stored. It lies beyond every later parsePos_, so
        // the search is not repeated.
        nextClose_ = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : parseLength_;
      }
      if (nextClose_ >= parseLength_) {
        parsePos_ += MakeCharRun(text + parsePos_);
      } else if (nextClose_ == parsePos_ + 1) {
        // "<>" closes all formatting at once; there are no closing tags for single keys.
        format_ = saved;
        parsePos_ += 2;
      } else {
        const std::string tag(text + parsePos_ + 1, nextClose_ - parsePos_ - 1);
        // Object keys are tried only when no format key was used, so a tag holding both makes no
        // object. If neither matches, only the '<' is consumed and "<q>" appears as three
        // characters.
        if (ParseFormatTag(tag) != 0 || ParseObjectTag(tag) != 0) {
          parsePos_ = nextClose_ + 1;
          ++tags;
        } else {
          parsePos_ += MakeCharRun(text + parsePos_);
        }
      }
    } else if (c == '\r') {
      // Dropped so that "\r\n" makes a single line break, from its '\n'.
      ++parsePos_;
    } else {
      parsePos_ += MakeCharRun(text + parsePos_);
    }
  }
  FinishAppend();
  format_ = saved;
  // The text is only borrowed for the length of the call.
  parseText_ = nullptr;
}

// Colours keep red in the low byte: 0x0000FF is red and 0xFF0000 is blue. An unknown letter leaves
// the format alone and returns 0, which tells the caller the key was not used.
int32_t CRichTextBox::ApplyColourLetter(char letter) {
  switch (letter) {
    case 'w': case 'W': format_.colour = 0xFFFFFF; return 1;
    case 'b': case 'B': format_.colour = 0xFF0000; return 1;
    case 'k': case 'K': format_.colour = 0x000000; return 1;
    case 'r': case 'R': format_.colour = 0x0000FF; return 1;
    case 'g': case 'G': format_.colour = 0x00FF00; return 1;
    case 'y': case 'Y': format_.colour = 0x00FFFF; return 1;
    default: return 0;
  }
}

// Returns nonzero when the tag was used and should not be shown. The results are OR-ed, so one tag
// can carry several keys, as in "c=255;size=20". Link keys make their runs at once, so they come
// after the style, size and face keys for the link text to take those on.
int32_t CRichTextBox::ParseFormatTag(const std::string& tag) {
  // Such a tag is swallowed: it changes nothing and is not shown as text.
  if (tag.find("notify") != std::string::npos) return 1;
  int32_t used = ApplyStyleKeys(tag);
  used |= ApplySizeKey(tag);
  used |= ApplyFaceKey(tag);
  used |= ApplyLinkKeys(tag, true);
  return ApplyUrlLoadKey(tag, used);
}

// Keys are found anywhere in the tag, in any order. Styles are only added here; they go away when
// ParseMarkup restores the saved format.
int32_t CRichTextBox::ApplyStyleKeys(const std::string& tag) {
  int32_t used = 0;
  if (tag.find("e=b") != std::string::npos) format_.style |= RUN_FLAG_BOLD, used = 1;
  if (tag.find("e=u") != std::string::npos) format_.style |= RUN_FLAG_UNDERLINE, used = 1;
  if (tag.find("e=i") != std::string::npos) format_.style |= RUN_FLAG_ITALIC, used = 1;
  if (size_t at = tag.find("c="); at != std::string::npos) {
    // A decimal number already in the stored byte order: "c=255" is red.
    format_.colour = static_cast<uint32_t>(std::atoi(tag.c_str() + at + 2));
    used = 1;
  }
  if (size_t at = tag.find("color="); at != std::string::npos) {
    // The digits come red first and are turned round for storage: "color=FF8000" gives 255 + 128 *
    // 256 + 0 = 0x0080FF.
    format_.colour = HexPair(tag, at + 6) + HexPair(tag, at + 8) * 256 + HexPair(tag, at + 10) * 65536;
    used = 1;
  }
  if (size_t at = tag.find('#'); at != std::string::npos && at + 1 < tag.size()) {
    if (ApplyColourLetter(tag[at + 1]) != 0) used = 1;
  }
  return used;
}

int32_t CRichTextBox::ApplySizeKey(const std::string& tag) {
  const size_t at = tag.find("size=");
  if (at == std::string::npos) return 0;
  // A value that is not a number reads as 0.
  SetBoundedFontSize(std::atoi(tag.c_str() + at + 5));
  return 1;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
// With maxFontSize_ at 40, 99 becomes 40.
void CRichTextBox::SetBoundedFontSize(int32_t size) {
  // Negative sizes would make runs of nonsense size: they count as 0.
  format_.fontSize = std::clamp(size, 0, std::max(maxFontSize_, 0));
}

int32_t CRichTextBox::ApplyFaceKey(const std::string& tag) {
  const size_t at = tag.find("face=");
  if (at == std::string::npos) return 0;
  const std::string face = ValueAfter(tag, at, 5);
  // Longer names are cut to the field.
  std::strncpy(format_.faceName, face.c_str(), FACE_NAME_SIZE - 1);
  // strncpy writes no terminator when the name fills the space it is given.
  format_.faceName[FACE_NAME_SIZE - 1] = '\0';
  return 1;
}

int32_t CRichTextBox::ApplyLinkKeys(const std::string& tag, bool withUrlKey) {
  int32_t used = 0;
  if (withUrlKey && ApplyLinkKey(tag, "url=", false) != 0) used = 1;
  if (ApplyLinkKey(tag, "url_text=", true) != 0) used = 1;
  return used;
}

// A negative result means the tag had too few values, so the outcome of the earlier keys stands.
// Otherwise the answer of OnUrlLoad replaces it, even when that is 0.
int32_t CRichTextBox::ApplyUrlLoadKey(const std::string& tag, int32_t used) {
  if (!(flags_ & RTB_FLAG_URL_LOAD) || tag.find("url_load=") == std::string::npos) return used;
  const int32_t loaded = ApplyUrlLoad(tag);
  return loaded >= 0 ? loaded : used;
}

// With withItems the value is a comma list of address, text and an optional image: "a,b" shows "b"
// and links to "a". Without it the whole value serves as both text and address.
int32_t CRichTextBox::ApplyLinkKey(const std::string& tag, const char* key, bool withItems) {
  const size_t at = tag.find(key);
  if (at == std::string::npos) return 0;
  const std::string value = ValueAfter(tag, at, std::strlen(key));
  if (!withItems) {
    AppendLinkText(value, value, "");
    return 1;
  }
  std::vector<std::string> items;
  if (SplitCommaList(value, items) < 2) return 0;
  AppendLinkText(items[1], items[0], items.size() > 2 ? items[2] : "");
  return 1;
}

// The caller has checked that the key is present. The list holds address, text, a flag and an
// extra string; the last two may be missing.
int32_t CRichTextBox::ApplyUrlLoad(const std::string& tag) {
  const size_t at = tag.find("url_load=");
  std::vector<ParamValue> items;
  if (SplitParamList(ValueAfter(tag, at, 9), items) < 2) return -1;
  // Kept in locals so the pointers stay valid during the call. An override that needs the strings
  // later must copy them.
  const std::string text = items[1].GetText(), url = items[0].GetText();
  const std::string extra = items.size() > 3 ? items[3].GetText() : "";
  // A missing fourth value is passed as null, not as an empty string.
  return OnUrlLoad(text.c_str(), url.c_str(), items.size() > 2 ? items[2].ToBool() : 0,
                   items.size() > 3 ? extra.c_str() : nullptr);
}

// Hook for derived boxes. Returning 0 reports the tag as not used.
int32_t CRichTextBox::OnUrlLoad(const char*, const char*, int32_t, const char*) { return 0; }

// Makes one run per character. Without RTB_FLAG_LINKS the same text appears in the current format
// and no link object is made. Colour and style are put back afterwards, so the link look ends with
// its text.
void CRichTextBox::AppendLinkText(const std::string& text, const std::string& url, const std::string& imageName) {
  const uint32_t savedColour = format_.colour, savedStyle = format_.style;
  CHyperlink* link = nullptr;
  if ((flags_ & RTB_FLAG_LINKS) && !text.empty()) {
    format_.colour = 0xFF0000;
    format_.style |= RUN_FLAG_UNDERLINE | RUN_FLAG_LINK;
    link = new CHyperlink;
    AddObject(link);
    link->Create(url.c_str(), imageName.c_str(), GetId());
  }
  TextRun* first = nullptr;
  for (size_t i = 0; i < text.size();) {
    // MakeCharRun returns at least 1 even when the pool is empty, so the loop ends.
    i += static_cast<size_t>(MakeCharRun(text.c_str() + i));
    if (first == nullptr) first = appendLast_;
  }
  if (link != nullptr && first != nullptr) {
    // The two flags bracket the link for FindLinkOfRun; a link of one character carries both on
    // the same run.
    first->flags |= RUN_FLAG_LINK_START;
    appendLast_->flags |= RUN_FLAG_LINK_END;
    AddLink(first, link->GetId());
  }
  format_.colour = savedColour;
  format_.style = savedStyle;
}

// The first key found decides, in the order tested here; a tag makes at most one object.
int32_t CRichTextBox::ParseObjectTag(const std::string& tag) {
  if (size_t at = tag.find("z="); at != std::string::npos) return MakeImageElement(ValueAfter(tag, at, 2), false);
  if (size_t at = tag.find("m="); at != std::string::npos) return MakeImageElement(ValueAfter(tag, at, 2), true);
  if (size_t at = tag.find("url_btn="); at != std::string::npos) return MakeButtonElement(ValueAfter(tag, at, 8));
  return 0;
}

int32_t CRichTextBox::MakeImageElement(const std::string& value, bool animation) {
  std::vector<ParamValue> items;
  const size_t n = SplitParamList(value, items);
  if (n == 0) return 0;
  const std::string name = items[0].GetText();
  const int32_t frame = !animation && n >= 2 ? items[1].ToInt() : 0;
  // The size is read only when there are exactly four values: "pic,0,32,16" asks for 32 by 16,
  // while "pic,0,32" leaves both at 0.
  const int32_t width = n == 4 ? items[2].ToInt() : 0, height = n == 4 ? items[3].ToInt() : 0;
  ImagePlacement placement;
  GetImage(&placement, name.c_str(), frame);
  // An unknown image still counts as used, so the tag vanishes instead of showing as text.
  if (placement.image == nullptr) return 1;
  auto* element = new CInlineElement;
  AddObject(element);
  if (animation) {
    element->CreateAnimation(name.c_str(), width, height);
  } else {
    element->CreateImage(placement, width, height);
  }
  AppendRun(MakeObjectRun(element));
  return 1;
}

int32_t CRichTextBox::MakeButtonElement(const std::string& value) {
  // Returning 0 here leaves the tag unused, so ParseMarkup shows it as plain text.
  if (!(flags_ & RTB_FLAG_LINKS)) return 0;
  std::vector<ParamValue> items;
  const size_t n = SplitParamList(value, items);
  if (n < 2) return 0;
  const std::string url = items[0].GetText(), image = items[1].GetText();
  ImagePlacement placement;
  GetImage(&placement, image.c_str(), 0);
  if (placement.image == nullptr) return 1;
  auto* element = new CInlineElement;
  AddObject(element);
  element->CreateButton(image.c_str(), GetId(), n == 4 ? items[2].ToInt() : 0, n == 4 ? items[3].ToInt() : 0);
  element->SetLink(url.c_str());
  element->SetText(url.c_str());
  TextRun* run = MakeObjectRun(element);
  if (run != nullptr) run->flags |= RUN_FLAG_BUTTON;
  AppendRun(run);
  return 1;
}

// The object must already be registered and created, since its id and size are copied into the
// run. Returns null when the pool has no room, which AppendRun accepts.
TextRun* CRichTextBox::MakeObjectRun(CInlineElement* object) {
  if (GetFlags() & OBJECT_FLAG_TOPMOST) object->SetTopmost();
  object->SetClipRectAndRedraw(GetViewRect());
  object->SetZ(GetTopZ());
  object->Invalidate();
  auto* run = static_cast<TextRun*>(pool_->Alloc(sizeof(TextRun)));
  if (run == nullptr) return nullptr;
  std::memset(run, 0, sizeof(TextRun));
  run->flags = RUN_FLAG_OBJECT;
  // The fields are 16 bits wide: without the clamp a width of 70000 would wrap to 4464.
  run->width = static_cast<uint16_t>(std::clamp(object->GetWidthInt(), 0, 65535));
  run->height = static_cast<uint16_t>(std::clamp(object->GetHeightInt(), 0, 65535));
  // The run holds an id rather than a pointer; drawing looks it up each time and skips the run if
  // the object is gone.
  run->objectId = object->GetId();
  run->advance = 2 * charSpacing_;
  return run;
}

void CRichTextBox::AppendRun(TextRun* run) {
  if (run == nullptr) return;
  if (appendLast_ != nullptr) {
    appendLast_->next = run;
  } else {
    appendFirst_ = run;
    // In an empty box the pending chain becomes the list at once, while lastRun_ stays null until
    // FinishAppend.
    if (firstRun_ == nullptr) firstRun_ = run;
  }
  appendLast_ = run;
  ++appendCount_;
}

// Moves the pending chain into the list. With a caret the new runs go in front of its run: for A B
// C with the caret on B, adding X detaches B C, attaches X, then puts B C back, giving A X B C.
// Without one they are laid out on from the end of the last line.
void CRichTextBox::FinishAppend() {
  TextRun* added = appendFirst_;
  const int32_t count = appendCount_;
  appendFirst_ = appendLast_ = nullptr;
  appendCount_ = 0;
  if (added == nullptr) return;
  TextRun* addedLast = added;
  while (addedLast->next != nullptr) addedLast = addedLast->next;
  if (caretRun_ != nullptr && lastRun_ != nullptr) {
    TextRun* caret = caretRun_;
    DetachRuns(caret);
    ReattachRuns(added);
    ReattachRuns(caret);
  } else {
    // Joined before the layout, because LayoutRuns may go back to the start of the open line and
    // walk from there into the new runs.
    if (lastRun_ != nullptr) lastRun_->next = added;
    layoutPoint_ = LayoutRuns(layoutPoint_.x, layoutPoint_.lineTop, added, count);
    lastRun_ = addedLast;
    runCount_ += count;
    // Heights are measured from topOffset_, which moves down as old lines are trimmed.
    contentHeight_ = lastRun_->Bottom() - topOffset_;
    // Text typed into the middle keeps its first lines: only appends at the end trim.
    TrimToMaxLines();
  }
}

void CRichTextBox::TrimToMaxLines() {
  // RemoveFirstLine keeps the last line, so a limit below 1 stops there.
  while (lineCount_ > maxLines_ && lineCount_ >= 2 && firstRun_ != nullptr) RemoveFirstLine();
  if (static_cast<uint32_t>(contentHeight_) > static_cast<uint32_t>(viewHeight_) && lastRun_ != nullptr) {
    if (!(flags_ & RTB_FLAG_CARET)) {
      contentHeight_ += minParagraphGap_;
    } else {
      const int32_t h = lastRun_->Bottom() - lastRun_->lineTop;
      // The distance from one line top to the next: a height of 16 gives 24 with a factor of 0.5,
      // and 20 with a factor of -4.
      const int32_t g = NextLineTop(0, h);
      contentHeight_ += std::max(g, minParagraphGap_);
    }
  } else if (contentHeight_ < viewHeight_) {
    scrollY_ = topOffset_;
  }
}

// Rebuilds the totals by walking the list. Hidden runs count as runs but not towards lines or
// size. Lines are counted at each change of line top, so tops 0, 20 and 40 give 2.
void CRichTextBox::RecountRuns() {
  lineCount_ = runCount_ = contentHeight_ = contentWidth_ = 0;
  if (firstRun_ == nullptr) return;
  int32_t currentTop = firstRun_->lineTop;
  for (TextRun* r = firstRun_; r != nullptr; r = r->next) {
    ++runCount_;
    if (r->IsHidden()) continue;
    if (r->lineTop != currentTop) {
      ++lineCount_;
      currentTop = r->lineTop;
      contentHeight_ = r->Bottom();
    }
    contentWidth_ = std::max(contentWidth_, r->Right());
  }
}

// Also writes: hidden runs passed on the way take the position of the run before them, so walks
// that compare lineTop keep them on its line. PlaceLine therefore calls it only after placing the
// run.
TextRun* CRichTextBox::NextShownRun(TextRun* run) {
  if (run == nullptr) return nullptr;
  TextRun* before = run;
  TextRun* r = run->next;
  while (r != nullptr && r->IsHidden()) {
    r->x = before->x;
    r->y = before->y;
    r->lineTop = before->lineTop;
    before = r;
    r = r->next;
  }
  return r;
}
