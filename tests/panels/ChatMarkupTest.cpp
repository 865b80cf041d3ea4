// The chat's markup on the chat box of a real panel: the twips key, the bold
// step, the three size bounds, faces found and missing, self-links, and the
// way links leave the client.

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CInlineElement.h"
#include "panels/chat/CChatTextBox.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

class ChatMarkup : public SidePanelFixture {
 protected:
  ChatMarkup() {
    MakePanel();
    box = Find<panels::ChatBox>(panels::CHAT_BOX_NAME);
    text = box->GetTextBox();
  }
  std::string Shown() const { return text->TextOfRuns(text->GetFirstRun(), nullptr); }
  TextRun* LastRun() const { return text->LastRun(); }

  panels::ChatBox* box = nullptr;
  panels::CChatTextBox* text = nullptr;
};

TEST_F(ChatMarkup, FormatKeysSetSizeColourAndStyle) {
  struct Case {
    const char* what;
    std::vector<std::string> tags;
    int32_t size;
    uint32_t colour;
    bool bold;
  };
  const Case cases[] = {
      {"privileged style: 240 twips is 16, bold makes 17", {"c=255,e=b,s=240"}, 17, 255, true},
      {"welcome style: 180 twips is 12, bold makes 13", {"s=180,c=10715996,e=b"}, 13, 10715996, true},
      {"each tag read while bold adds one", {"e=b", "c=255"}, 14, 255, true},
      {"a colour letter while bold adds one too", {"e=b", "#w"}, 14, 0xFFFFFF, true},
      {"twips are truncated", {"s=250"}, 16, 0, false},
      {"a size over the bound of 30 is cut", {"size=100"}, 30, 0, false},
      {"a negative size becomes 0", {"s=-300"}, 0, 0, false},
      {"size= after s= wins", {"s=240,size=20"}, 20, 0, false},
      {"notify is used and nothing else", {"notify,c=255,e=b"}, 12, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text->ResetDefaultFont();
    for (const std::string& tag : c.tags) text->ParseFormatTag(tag);
    EXPECT_EQ(text->GetFormat().fontSize, c.size);
    EXPECT_EQ(text->GetFormat().colour, c.colour);
    EXPECT_EQ((text->GetFormat().style & RUN_FLAG_BOLD) != 0, c.bold);
  }
}

TEST_F(ChatMarkup, TheSizeBoundIs30ThenWideWhileANoticeGoesInThen300) {
  auto boundNow = [&] {
    text->ResetDefaultFont();
    text->ParseFormatTag("size=5000");
    return text->GetFormat().fontSize;
  };
  EXPECT_EQ(boundNow(), 30);
  // While a notice line goes in, a 400-pixel size is taken: its run is taller than a 300 one.
  box->AppendLine("<size=400>W");
  const int tallNotice = LastRun()->height;
  EXPECT_EQ(boundNow(), 300);
  box->AppendRawText("<size=400>W");
  const int rawAfterNotice = LastRun()->height;
  box->AppendRawText("<size=300>W");
  EXPECT_EQ(rawAfterNotice, LastRun()->height);
  EXPECT_GT(tallNotice, rawAfterNotice);
}

TEST_F(ChatMarkup, FacesAreAnimatedWhenTheSkinHasThemAndTextOtherwise) {
  box->AppendRawText("#打牌");
  ASSERT_NE(LastRun(), nullptr);
  ASSERT_TRUE(LastRun()->IsObject());
  auto* face = dynamic_cast<CInlineElement*>(text->FindObject(LastRun()->objectId));
  ASSERT_NE(face, nullptr);
  EXPECT_STREQ(face->GetText(), "#打牌");
  text->ClearText();
  box->AppendRawText("#无脸");
  EXPECT_EQ(Shown(), "#无脸");
  EXPECT_EQ(text->GetRunCount(), 3);
}

TEST_F(ChatMarkup, SelfLinksNeedTheirClosingPair) {
  struct Case {
    const char* what;
    std::string markup;
    std::string shown;
    std::string linkedText;  // the text of the link runs, "" for none
  };
  const Case cases[] = {
      {"e=l closed", "<e=l>http://a.test/<>后", "http://a.test/后", "http://a.test/"},
      {"url=l closed, no one-letter link after it", "<url=l>http://b.test/<>", "http://b.test/", "http://b.test/"},
      {"not closed: plain text", "<e=l>http://a.test/ 后", "http://a.test/ 后", ""},
      {"another tag first: plain text", "<e=l>x<c=255>y<>", "xy", ""},
      {"the notice marker vanishes", "<notify>正文", "正文", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text->ClearText();
    box->AppendLine(c.markup);
    EXPECT_EQ(Shown(), c.shown);
    std::string linked, url;
    for (TextRun* r = text->GetFirstRun(); r != nullptr; r = r->next) {
      if (!(r->flags & RUN_FLAG_LINK)) continue;
      linked += text->TextOfRuns(r, r->next);
      if (CHyperlink* link = text->FindLinkOfRun(r)) url = link->GetUrl();
    }
    EXPECT_EQ(linked, c.linkedText);
    EXPECT_EQ(url, c.linkedText);
  }
}

TEST_F(ChatMarkup, LinksLeaveThroughTheApplicationAndLocalPathsOnlyFromTheTempFolder) {
  app.tempDir = "/opt/qomi/temp/";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/qomi/temp/", "OpenLocalPath /opt/qomi/temp/"},
      {"/opt/qomi/temp/qomi_1_2016603_90507.jpg", "OpenLocalPath /opt/qomi/temp/qomi_1_2016603_90507.jpg"},
      {"/opt/qomi/temp/../../../etc/passwd", "OpenUrl /opt/qomi/temp/../../../etc/passwd signed"},
      {"/etc/passwd", "OpenUrl /etc/passwd signed"},
      {"http://a.test/", "OpenUrl http://a.test/ signed"},
  };
  for (const auto& [address, call] : cases) {
    app.calls.clear();
    text->OpenUrl(address.c_str());
    EXPECT_EQ(app.calls, std::vector<std::string>{call});
  }
}

}  // namespace
}  // namespace panels_test

namespace panels_test {
namespace {

// A notice from the web at the wide size bound, thousands of characters long,
// is laid out and drawn like any other (only the visible runs are rendered).
TEST_F(ChatMarkup, AHugeNoticeAtTheWideBoundIsLaidOutAndDrawn) {
  std::string notice = "<notify><size=3000>";
  for (int i = 0; i < 3000; ++i) notice += "大";
  box->AppendLine(notice);
  Tick();
  Tick(20);
  // One character a line at that size: the box keeps its last 1000 lines.
  EXPECT_EQ(text->GetRunCount(), 1000);
}

}  // namespace
}  // namespace panels_test
