// The markup as tables of input against the runs it makes, with their
// colours, style bits and heights; links, embedded objects and the url_load
// hook.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "engine/controls/CScrollBar.h"
#include "engine/scene/CEngineImage.h"
#include "platform/BrowserLauncher.h"
#include "tests/engine_controls/RichTextFixture.h"

namespace controls_test {
namespace {

constexpr uint32_t S = RUN_FLAG_SINGLE_BYTE;
// Colours hold red in the lowest byte and blue in the highest, so the decimal 255 in the markup
// below is red.
constexpr uint32_t kBlue = 0xFF0000, kRed = 0x0000FF, kYellow = 0x00FFFF;
// The bits shared by the runs of a link; its first and last run carry a start or end mark on top.
constexpr uint32_t kLink = RUN_FLAG_UNDERLINE | RUN_FLAG_LINK;

// The expected runs are compared as a whole, so a missing, extra or reordered run fails a case
// just as a wrong colour, flag or height does.
struct MarkupCase {
  const char* markup;
  std::vector<RunView> runs;
};

// Plain single-byte characters of `text` in the box's own format.
std::vector<RunView> Plain(const std::string& text) {
  std::vector<RunView> out;
  // A line feed is a single-byte run of normal height that also carries the line break flag.
  for (char c : text) out.push_back({std::string(1, c), kPlain, c == '\n' ? S | RUN_FLAG_LINE_BREAK : S, 12});
  return out;
}

// The left side is taken by value, so the caller's vector stays unchanged while the copy grows.
std::vector<RunView> operator+(std::vector<RunView> a, const std::vector<RunView>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RichTextMarkupTest : public RichTextFixture {
 protected:
  // A fresh box for each case keeps a format or scratch face from leaking into the next. The
  // maximum font size of 30 is what the oversized size tag is cut to, and the 400 pixels of width
  // leave these short texts on one line.
  void Check(const std::vector<MarkupCase>& cases, uint32_t flags) {
    for (const MarkupCase& c : cases) {
      CRichTextBox* box = Box(400, 200, flags);
      box->SetMaxFontSize(30);
      box->AppendText(c.markup);
      EXPECT_EQ(Runs(box), c.runs) << "markup: " << c.markup;
      // Many cases never close their tags. A format set by a tag lasts until the end of the append
      // and must not reach the box's own format.
      EXPECT_EQ(box->GetFormat().colour, kPlain) << "format restored after: " << c.markup;
    }
  }
};

// Markup that isn't understood stays in the text byte for byte: unknown tags, an unclosed tag, a
// lone "#" at the end. A known tag with nothing to show, such as a missing image or an empty "<>",
// vanishes instead.
TEST_F(RichTextMarkupTest, FormatTagsEscapesAndColourLetters) {
  // A "color" value is written red first, so FF8000 is stored as 0x0080FF. Bad digits count as 0
  // and missing ones are filled with 0 on the right: "zz8" reads as 008000. Sizes are clamped at
  // both ends, 5000 to 30 and -40 to 0. Without the link flag a text link leaves just its caption
  // in the plain format, while a button link stays as raw text.
  Check({
            {"<c=255>ab<>c", {{"a", 255, S, 12}, {"b", 255, S, 12}, {"c", kPlain, S, 12}}},
            {"#rab", {{"a", kRed, S, 12}, {"b", kRed, S, 12}}},
            {"#Ya", {{"a", kYellow, S, 12}}},
            {"#qa", Plain("#qa")},
            {"#12", Plain("#12")},
            {"#<c=255>", Plain("<c=255>")},
            {"##", Plain("#")},
            {"#>#/", Plain(">/")},
            {"ab#", Plain("ab#")},
            {"<c=255", Plain("<c=255")},
            {"<foo>x", Plain("<foo>x")},
            {"<c=255,s=240>a", {{"a", 255, S, 12}}},
            {"<c=65280>#ya", {{"a", kYellow, S, 12}}},
            {"<color=FF8000>a", {{"a", 0x0080FF, S, 12}}},
            {"<color=zz8>a", {{"a", 0x008000, S, 12}}},
            {"<size=5000>a", {{"a", kPlain, S, 30}}},
            {"<size=x>a", {{"a", kPlain, S, 0}}},
            {"<size=-40>a", {{"a", kPlain, S, 0}}},
            {"<size=20>a<>b", {{"a", kPlain, S, 20}, {"b", kPlain, S, 12}}},
            {"<e=u,e=i>a", {{"a", kPlain, S | RUN_FLAG_UNDERLINE | RUN_FLAG_ITALIC, 12}}},
            {"<face=bold>a", {{"a", kPlain, S | RUN_FLAG_BOLD, 12}}},
            {"<notify c=255>a", Plain("a")},
            {"a\r\nb", Plain("a\nb")},
            {"<url_text=http://x>", Plain("<url_text=http://x>")},
            {"<url_text=http://x,hi>", Plain("hi")},
            {"<url_btn=http://x,pic>", Plain("<url_btn=http://x,pic>")},
            {"<z=missing>a", Plain("a")},
            {"<>a", Plain("a")},
            {"<#w>a", {{"a", 0xFFFFFF, S, 12}}},
            {"\xb0\xa1<c=255>\xb0", {{"\xb0\xa1", kPlain, RUN_FLAG_DOUBLE_BYTE, 12}, {"\xb0", 255, S, 12}}},
        },
        0);
}

// Derived boxes read five-byte codes of their own: "#" and four more bytes.
class CodeBox : public CRichTextBox {
 public:
  // Records what the box offers before deciding. A result of 1 means the code was used and makes
  // the box skip its bytes; other codes go on to the base class.
  int32_t ParseObjectTag(const std::string& tag) override {
    tags.push_back(tag);
    return tag == "#_abc" ? 1 : CRichTextBox::ParseObjectTag(tag);
  }
  std::vector<std::string> tags;
};

TEST_F(RichTextMarkupTest, AHashBeforeOtherBytesOffersFiveBytesToTheObjectTags) {
  struct Case {
    const char* markup;
    std::vector<std::string> offered;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {"x#_abcdy", {"#_abc"}, "xdy"},      // used: all five skipped
           {"x#_abd", {"#_abd"}, "x#_abd"},     // offered, not used: the "#" is text
           {"x#_ab", {}, "x#_ab"},              // four bytes left: not offered
           {"#12345", {}, "#12345"},            // "#" and two digits: plain text
       }) {
    auto* box = Make<CodeBox>();
    box->Create(400, 200, 0, 0);
    box->AppendText(c.markup);
    // The offers and the text are checked separately, because a refused code and one that was
    // never offered leave the same kind of text behind.
    EXPECT_EQ(box->tags, c.offered) << c.markup;
    EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), c.text) << c.markup;
  }
}

TEST_F(RichTextMarkupTest, FaceValuesEndAtSemicolonAndLongNamesAreCut) {
  CRichTextBox* box = Box();
  // The semicolon ends the face name, so the bold style after it is read as an item of its own and
  // not as part of the name.
  box->AppendText("<face=黑体;e=b>a");
  const TextRun* a = box->GetFirstRun();
  // A run points into the box's face table instead of holding its own copy of the name, so the
  // addresses are compared.
  EXPECT_EQ(a->face, box->GetFaceEntry(1));
  EXPECT_EQ(a->flags, S | RUN_FLAG_BOLD);
  box->AppendText(("<face=" + std::string(60, 'F') + ">b").c_str());
  // The unknown name lands in the scratch entry behind the two standard faces, cut from 60
  // characters to 31.
  EXPECT_EQ(std::string(box->GetFaceEntry(2)), std::string(31, 'F'));
}

TEST_F(RichTextMarkupTest, LinksAreBlueUnderlinedAndMarkedAtBothEnds) {
  // A link of one character carries the start and the end mark on the same run. A colour given
  // inside the url tag doesn't touch the link, which stays blue, but colours the text after it: b
  // comes out as 255.
  Check({
            {"<url_text=http://x,hi>!",
             {{"h", kBlue, S | kLink | RUN_FLAG_LINK_START, 12},
              {"i", kBlue, S | kLink | RUN_FLAG_LINK_END, 12},
              {"!", kPlain, S, 12}}},
            {"<url=h>", {{"h", kBlue, S | kLink | RUN_FLAG_LINK_START | RUN_FLAG_LINK_END, 12}}},
            {"<url=http://a;c=255>b",
             std::vector<RunView>{{"h", kBlue, S | kLink | RUN_FLAG_LINK_START, 12}} +
                 std::vector<RunView>{{"t", kBlue, S | kLink, 12},
                                      {"t", kBlue, S | kLink, 12},
                                      {"p", kBlue, S | kLink, 12},
                                      {":", kBlue, S | kLink, 12},
                                      {"/", kBlue, S | kLink, 12},
                                      {"/", kBlue, S | kLink, 12},
                                      {"a", kBlue, S | kLink | RUN_FLAG_LINK_END, 12},
                                      {"b", 255, S, 12}}},
        },
        RTB_FLAG_LINKS);
}

TEST_F(RichTextMarkupTest, ALinkFindsItsObjectFromAnyOfItsRuns) {
  CRichTextBox* box = Box(400, 200, RTB_FLAG_LINKS);
  box->AppendText("a<url_text=http://one,xy>b<url_text=http://two,z>");
  // The runs are a, x, y, b, z: indices 1 and 2 belong to the first link and 4 to the second.
  // Starting from y, the last run of its link, the search must still give the same object as from
  // x.
  const auto runs = List(box);
  auto* first = box->FindLinkOfRun(runs[2]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetUrl(), "http://one");
  EXPECT_EQ(box->FindLinkOfRun(runs[1]), first);
  ASSERT_NE(box->FindLinkOfRun(runs[4]), nullptr);
  EXPECT_EQ(box->FindLinkOfRun(runs[4])->GetUrl(), "http://two");
  box->ClearText();
  Tick();
  EXPECT_EQ(box->GetRunCount(), 0);
}

class EmbeddedObjectTest : public RichTextFixture {
 protected:
  // Two frames of 16 x 10, so the tests can tell a chosen frame from the default one and a given
  // size from the image's own.
  EmbeddedObjectTest() : pic(16, 10, {0xFF112233, 0xFF445566}) { AddImage("pic", pic); }
  StripImage pic;
};

// The link image comes up over the middle of the text, which a shown
// scroll bar moves left of the box's middle by half the bar's width.
TEST_F(EmbeddedObjectTest, ALinkImageFadesInOverTheMiddleOfTheText) {
  StripImage part(12, 12, {0xFF304050});
  // The names of the bar's five images lie one after another in the core texts. Sharing one
  // 12-pixel image among them makes the bar 12 wide, which the expected x below relies on.
  for (uint32_t i = 0; i < 5; ++i) AddImage(owner->GetCoreText(CORE_TEXT_SCROLLBAR_FIRST + i), part);
  CRichTextBox* box = Box(200, 100, RTB_FLAG_LINKS | RTB_FLAG_SCROLL_BAR);  // at (400, 300)
  // Twenty lines at 14 pixels need 280, far more than the box's height of 100, so the bar has to
  // show.
  for (int i = 0; i < 20; ++i) box->AppendText("line\n");
  box->AppendText("<url_text=http://x,go,pic>");
  RunFor(60);
  ASSERT_TRUE(box->GetVerticalScrollBar()->IsShown());
  CHyperlink* link = box->FindLinkOfRun(box->LastRun());
  ASSERT_NE(link, nullptr);
  CEngineImage* image = link->GetLinkImage();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->IsShown());
  link->ShowImage(0, 0);
  EXPECT_TRUE(image->IsShown());
  // The box covers x 300 to 500. The bar takes the last 12 pixels, which leaves 300 to 488 for the
  // text, with its middle at 394.
  EXPECT_EQ(image->GetX(), 400 - 12 / 2);
  EXPECT_EQ(image->GetY(), 300);
  // The image counts as shown from the start but is still fully transparent; its alpha then rises
  // with the ticks.
  EXPECT_EQ(image->GetAlpha(), 0.0);
  Tick();
  EXPECT_NEAR(image->GetAlpha(), 0.1, 1e-9);  // one step of the fade
  RunFor(500);
  EXPECT_EQ(image->GetAlpha(), 1.0);
  link->HideImage(0, 0);
  EXPECT_FALSE(image->IsShown());
}

TEST_F(EmbeddedObjectTest, AButtonElementShowsHoverAfterAClickAndAsksItsOwnerToOpenTheLink) {
  StripImage looks(16, 10, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  AddImage("btn", looks);
  auto* element = Make<CInlineElement>();
  element->CreateButton("btn", owner->GetId(), 0, 0);
  element->SetLink("http://go");
  const auto frame = [element] { return dynamic_cast<CEngineImage*>(element->GetBody())->GetFrame(); };
  // The steps build on one another and must keep this order. After the click the frame goes back
  // to 1, not 0, because the pointer is still over the button; leaving it brings back 0.
  for (const auto& [event, expected] : std::vector<std::pair<uint32_t, int>>{
           {EVENT_MOUSE_ENTER, 1}, {EVENT_MOUSE_DOWN, 2}, {EVENT_CLICK, 1}, {EVENT_MOUSE_LEAVE, 0}}) {
    EngineEvent ev{element->GetId(), event, 0, 0};
    element->HandleEvent(&ev);
    EXPECT_EQ(frame(), expected) << event;
  }
  // The command to the owner is looked for after a tick, not straight after the click event.
  Tick();
  ASSERT_EQ(owner->Count(CMD_OPEN_URL), 1u);
  for (const EngineEvent& e : owner->got) {
    if (e.eventId == CMD_OPEN_URL) {
      // The event carries the address as a pointer in an integer parameter, hence the cast.
      EXPECT_STREQ(reinterpret_cast<const char*>(e.param1), "http://go");
    }
  }
}

// Width and height come only with exactly four items; three keep the image's size.
TEST_F(EmbeddedObjectTest, AnImageTakesAGivenSizeOnlyFromFourItems) {
  struct Case {
    const char* markup;
    int frame, width, height;
  };
  // The first case still takes its frame from the second item, 1, and ignores the lone 30.
  for (const Case& c : std::vector<Case>{{"<z=pic,1,30>", 1, 16, 10},
                                         {"<z=pic,1,30,20>", 1, 30, 20},
                                         {"<z=pic>", 0, 16, 10}}) {
    CRichTextBox* box = Box(400, 200);
    box->AppendText(c.markup);
    const TextRun* run = box->GetFirstRun();
    ASSERT_NE(run, nullptr) << c.markup;
    EXPECT_EQ(run->width, c.width) << c.markup;
    EXPECT_EQ(run->height, c.height) << c.markup;
    auto* element = dynamic_cast<CInlineElement*>(box->FindObject(run->objectId));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(dynamic_cast<CEngineImage*>(element->GetBody())->GetFrame(), c.frame) << c.markup;
  }
}

// One append of a server's line reads 256 tags and makes 16384 runs at most; the rest is dropped,
// whatever the box's line limit would have kept.
TEST_F(EmbeddedObjectTest, OneAppendReadsAFewHundredTagsAndMakesSixteenThousandRunsAtMost) {
  struct Case {
    const char* name;
    std::string markup;
    int runs, objects;
  };
  std::string tags;
  for (int i = 0; i < 290000; ++i) tags += "<z=pic>";
  std::string missing;
  for (int i = 0; i < 290000; ++i) missing += "<z=none>x";
  // In the second case the 256 tags read enclose 255 letters, and the letter after the last tag is
  // already dropped, so 255 runs remain and no objects. The last case stays within both bounds and
  // loses nothing: 200 letters, one image and the b make 202.
  const Case cases[] = {
      {"images", tags, 256, 256},
      {"missing images between letters", missing, 255, 0},
      {"text", std::string(4 << 20, 'a'), 16384, 0},
      {"a line within the bounds", std::string(200, 'a') + "<z=pic><c=255>b", 202, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRichTextBox* box = Box(400, 200);
    // A limit this high keeps the trimming of old lines out of the counts, so they show the bounds
    // of the append alone.
    box->SetMaxLines(100000);
    box->AppendText(c.markup.c_str());
    int objects = 0;
    for (const TextRun* run : List(box)) objects += run->IsObject() ? 1 : 0;
    EXPECT_EQ(box->GetRunCount(), c.runs);
    EXPECT_EQ(objects, c.objects);
  }
}

TEST_F(EmbeddedObjectTest, ImagesAndAnimationsBecomeObjectRunsWithTheirTextForms) {
  CRichTextBox* box = Box();
  box->AppendText("a<z=pic>b<m=pic>c<z=pic,1,30,20>");
  const auto runs = List(box);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[1]->flags, RUN_FLAG_OBJECT);
  EXPECT_EQ(runs[1]->width, 16);
  EXPECT_EQ(runs[1]->height, 10);
  EXPECT_EQ(runs[5]->width, 30);
  EXPECT_EQ(runs[5]->height, 20);
  // Objects have a text form, different for images and animations, so text taken from the box
  // shows where they stood.
  EXPECT_EQ(box->TextOfRuns(runs[0], nullptr), "a[图片]b[动画]c[图片]");
  const uint32_t id = runs[1]->objectId;
  // With false the object must outlive the call, and with true, further down, it must be gone. The
  // time run in between lets a delayed removal happen before the check.
  box->RemoveObject(id, false);
  RunFor(50);
  EXPECT_NE(box->FindObject(id), nullptr);
  // The list is read again because the earlier pointers may be stale. With the first image's run
  // out of it, index 2 is the animation, which was at 3 before.
  const uint32_t other = List(box)[2]->objectId;
  box->RemoveObject(other, true);
  RunFor(50);
  EXPECT_EQ(box->FindObject(other), nullptr);
}

TEST_F(EmbeddedObjectTest, ButtonsNeedLinksAndCarryTheirUrl) {
  CRichTextBox* box = Box(400, 200, RTB_FLAG_LINKS);
  box->AppendText("<url_btn=http://go,pic>");
  const TextRun* run = box->GetFirstRun();
  ASSERT_NE(run, nullptr);
  // The button is a single object run, whatever the length of its address, and its text form is
  // that address instead of an image placeholder.
  EXPECT_EQ(run->flags, RUN_FLAG_OBJECT | RUN_FLAG_BUTTON);
  EXPECT_EQ(box->TextOfRuns(run, nullptr), "http://go");
}

class UrlLoadBox : public CRichTextBox {
 public:
  // The extra text is null when the tag doesn't give it, so it is tested before it is added to the
  // record.
  int32_t OnUrlLoad(const char* text, const char* url, int32_t flag, const char* extra) override {
    calls.push_back(std::string(text) + "|" + url + "|" + std::to_string(flag) + "|" + (extra ? extra : "null"));
    return answer;
  }
  std::vector<std::string> calls;
  int32_t answer = 1;
};

TEST_F(RichTextMarkupTest, UrlLoadOnlyCallsTheHook) {
  auto* box = Make<UrlLoadBox>();
  box->Create(200, 100, RTB_FLAG_URL_LOAD, 0);
  box->AppendText("<url_load=http://u,txt,TRUE,ex>");
  box->AppendText("<url_load=http://u,txt>");
  box->AppendText("<url_load=http://u>");
  // The word TRUE becomes the flag 1, and a missing third item gives 0. The tag with an address
  // alone has too few items: it makes no call and stays as text, while the two that reached the
  // hook leave no runs.
  EXPECT_EQ(box->calls, (std::vector<std::string>{"txt|http://u|1|ex", "txt|http://u|0|null"}));
  EXPECT_EQ(box->TextOfRuns(box->GetFirstRun(), nullptr), "<url_load=http://u>");
}

class LinkOpeningTest : public RichTextFixture {
 protected:
  LinkOpeningTest() {
    // Stands in for starting a program: it records the call and reports success, so no browser
    // opens during these tests.
    platform::SetBrowserStarter([this](const std::string& program, const std::string& address) {
      opened.emplace_back(program, address);
      return true;
    });
  }
  // The starter is kept outside the fixture and its lambda holds a pointer to this object, so it
  // has to be taken out before the fixture goes away.
  ~LinkOpeningTest() override { platform::SetBrowserStarter(nullptr); }
  std::vector<std::pair<std::string, std::string>> opened;
};

TEST_F(LinkOpeningTest, AClickedLinkOpensItsWebAddressAsOneArgument) {
  CRichTextBox* box = Box(400, 200, RTB_FLAG_LINKS);
  // The space, "&" and "$(" would split or change the address in a shell. It must arrive as it was
  // written.
  box->AppendText("<url_text=http://example.com/a b?x=1&y=$(rm),go>");
  box->FindLinkOfRun(box->GetFirstRun())->FireClick(0, 0);
  Tick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "xdg-open");
  EXPECT_EQ(opened[0].second, "http://example.com/a b?x=1&y=$(rm)");
}

TEST_F(LinkOpeningTest, OnlyHttpAndHttpsAreOpened) {
  CRichTextBox* box = Box();
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-a", "http://", "ftp://x", "http://a\nb"}) {
    box->OpenUrl(url);
  }
  EXPECT_TRUE(opened.empty());
  // The scheme is matched without regard to case.
  box->OpenUrl("HTTPS://Example.com");
  box->OpenUrl("http://x");
  EXPECT_EQ(opened.size(), 2u);
}

TEST(BrowserLauncherTest, TheRealStarterPassesTheAddressAsOneArgumentWithoutAShell) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qomi-browser-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "browser", out = dir / "args";
  // The script writes its argument count and first argument to a temporary name and then renames
  // it, so the wait below never finds a half-written file. The stream is a temporary and closes at
  // the end of the statement, before the script is run.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << out.string() << ".tmp\" && mv \""
                        << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  platform::SetBrowserProgram(script.string());
  // If a shell took part, the part after the semicolon would create the file "pwned", which is
  // checked for at the end.
  const std::string address = "http://x/a b;touch " + (dir / "pwned").string() + "&$(id)";
  EXPECT_TRUE(platform::OpenWebAddress(address));
  // The script runs in a process of its own, so its output is polled for, up to 2000 * 10 ms = 20
  // seconds.
  for (int i = 0; i < 2000 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The program setting outlasts this test, so it is put back before the checks.
  platform::SetBrowserProgram("xdg-open");
  std::string got;
  std::getline(std::ifstream(out), got);
  // The 1 in front is the script's argument count: the address came through whole, spaces
  // included.
  EXPECT_EQ(got, "1|" + address);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace controls_test
