// The skinned message box and the two request dialogs: their sizes, the
// buttons and what each answer sends, the countdowns, and the link that only
// a confirmation opens (and only for web addresses).

#include <cstring>

#include "engine/controls/CEditBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/CExitRequestDlg.h"
#include "panels/dialogs/CSeeCardsRequestDlg.h"
#include "panels/dialogs/CForceQuitReasonDlg.h"
#include "panels/dialogs/CSkinMessageBox.h"
#include "tests/game_screens/ScreensFixture.h"

namespace screens_test {
namespace {

using panels::CExitRequestDlg;
using panels::CForceQuitReasonDlg;
using panels::CSkinMessageBox;

constexpr uint32_t kOk = 71001, kCancel = 71002;

class SkinDialogsTest : public ScreensFixture {
 protected:
  // Ok and Cancel carry different parameters, so comparing whole records shows that the right one
  // came back with both its parameters unchanged. They are addressed to the owner, whose got list
  // collects them.
  EngineEvent Ok() const { return {owner->GetId(), kOk, 11, 12}; }
  EngineEvent Cancel() const { return {owner->GetId(), kCancel, 21, 22}; }
  // The two records are locals that end with this call, while the answers come much later; a box
  // that kept only their addresses would answer from dead memory.
  CSkinMessageBox* Box(const char* text, int seconds, uint32_t style, const char* face = nullptr) {
    auto* box = Make<CSkinMessageBox>();
    const EngineEvent ok = Ok(), cancel = Cancel();
    box->Build(text, &ok, &cancel, seconds, style, face, nullptr, nullptr);
    Place(box);
    return box;
  }
  // Looks the box up by id, because its pointer is no longer usable once the box has been
  // released. Tests therefore save the id before they click.
  bool Alive(uint32_t id) const { return owner->FindObject(id) != nullptr; }
};

TEST_F(SkinDialogsTest, APlainOneLineBoxHasTheMinimumTextAreaCentredBetweenItsMargins) {
  CSkinMessageBox* box = Box("hello", 0, 0);
  EXPECT_EQ(box->GetTextWidth(), 238);
  EXPECT_EQ(box->GetTextHeight(), 56);
  const EngineRect content = box->GetContentRect();
  // 238 pixels of text area and a margin of 21 on either side make 280.
  EXPECT_EQ(content.right - content.left, 280);
  // 24-pixel buttons, 14 above and below the text, 14 between text and buttons.
  EXPECT_EQ(content.bottom - content.top, 24 + 28 + 56 + 14);
  CEngineSprite* text = box->GetTextSprite();
  EXPECT_EQ(text->GetLeft(), box->GetLeft() + content.left + 21);
  EXPECT_EQ(text->GetTop(), box->GetTop() + content.top + 14);
  // Style 0 gives one button, even though Box passes a Cancel record as well.
  EXPECT_EQ(box->GetCancelButton(), nullptr);
  // One button, centred, its top 14 under the text area.
  EXPECT_EQ(box->GetOkButton()->GetX(), box->GetX());
  EXPECT_EQ(box->GetOkButton()->GetTop(), text->GetBottom() + 14);
}

TEST_F(SkinDialogsTest, AFaceWidensTheBoxAndPushesTheTextRight) {
  // Style 0x11 joins two bits: 0x1 gives the second button and 0x10 lets the face appear.
  CSkinMessageBox* box = Box("hello", 0, 0x11, "jqf打牌");
  const EngineRect content = box->GetContentRect();
  // The sum is 317. The face begins 10 pixels in and the text 69 pixels in, so 317 - 69 - 238
  // leaves 10 pixels free on the right.
  EXPECT_EQ(content.right - content.left, 238 + 48 + 21 + 10);
  ASSERT_NE(box->GetFace(), nullptr);
  EXPECT_EQ(box->GetFace()->GetLeft(), box->GetLeft() + content.left + 10);
  EXPECT_EQ(box->GetTextSprite()->GetLeft(), box->GetLeft() + content.left + 69);
  // Two buttons 20 pixels apart about the middle.
  EXPECT_EQ(box->GetOkButton()->GetRight(), box->GetX() - 10);
  EXPECT_EQ(box->GetCancelButton()->GetLeft(), box->GetX() + 10);
}

TEST_F(SkinDialogsTest, TheFaceNeedsItsStyleBit) {
  // The same face name as above, but without bit 0x10: no face is made and the width falls back to
  // the plain 280.
  CSkinMessageBox* box = Box("hello", 0, 0x1, "jqf打牌");
  EXPECT_EQ(box->GetFace(), nullptr);
  EXPECT_EQ(box->GetContentRect().right - box->GetContentRect().left, 280);
}

struct ButtonCase {
  const char* name;
  uint32_t style;
  // Used as the index into the button array of the test below, so the order there must stay OK,
  // Cancel, close.
  int which;  // 0 OK, 1 Cancel, 2 close
  uint32_t expected;
};

class BoxButtonTest : public SkinDialogsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(BoxButtonTest, EachButtonSendsItsRecordOnceAndTheBoxGoes) {
  const ButtonCase& c = GetParam();
  CSkinMessageBox* box = Box("question", 0, c.style);
  // Read before the click, since the box is gone by the time the id is looked up.
  const uint32_t id = box->GetId();
  CImageButton* buttons[] = {box->GetOkButton(), box->GetCancelButton(), box->GetCloseButton()};
  ASSERT_NE(buttons[c.which], nullptr);
  Click(buttons[c.which]);
  RunFor(100);  // the release is deferred to the next task run
  ASSERT_EQ(owner->got.size(), 1u);
  // The expected id is turned back into the full record, so the parameters are checked along with
  // it.
  EXPECT_EQ(owner->got[0], c.expected == kOk ? Ok() : Cancel());
  EXPECT_FALSE(Alive(id));
}

// The close button follows the number of buttons: it confirms in a one-button box, where OK is the
// only answer, and cancels in a two-button box.
INSTANTIATE_TEST_SUITE_P(
    Buttons, BoxButtonTest,
    ::testing::Values(ButtonCase{"OkOfOneButtonBox", 0, 0, kOk}, ButtonCase{"CloseOfOneButtonBoxConfirms", 0, 2, kOk},
                      ButtonCase{"OkOfTwoButtonBox", 1, 0, kOk}, ButtonCase{"CancelOfTwoButtonBox", 1, 1, kCancel},
                      ButtonCase{"CloseOfTwoButtonBoxCancels", 1, 2, kCancel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinDialogsTest, ACountdownEndsWithCancelOnlyWithItsStyleBit) {
  // Both styles have two buttons through bit 0x1. Bit 0x4 decides what the end of the countdown
  // means: 0x05 ends in Cancel, 0x01 in OK.
  for (const uint32_t style : {0x05u, 0x01u}) {
    owner->got.clear();
    CSkinMessageBox* box = Box("wait", 5, style);
    ASSERT_NE(box->GetCountdownDigits(), nullptr);
    RunSeconds(5);
    EXPECT_EQ(box->GetCountdown(), 0);  // 5, 4, 3, 2, 1, 0 shown
    EXPECT_TRUE(owner->got.empty());
    // A countdown of n seconds answers on tick n + 1: after five ticks the box shows 0 and is
    // still open, and the sixth sends the record.
    RunSeconds(1);
    ASSERT_EQ(owner->got.size(), 1u) << style;
    EXPECT_EQ(owner->got[0].eventId, (style & 0x4) ? kCancel : kOk);
    RunSeconds(4);  // the spare ticks never arrive
    EXPECT_EQ(owner->got.size(), 1u);
  }
}

TEST_F(SkinDialogsTest, WithoutACountdownTheBoxWaits) {
  // Bit 0x4 is set, but zero seconds means no countdown at all: there are no digits, and forty
  // seconds pass without an answer.
  CSkinMessageBox* box = Box("wait", 0, 0x05);
  EXPECT_EQ(box->GetCountdownDigits(), nullptr);
  RunSeconds(40);
  EXPECT_TRUE(owner->got.empty());
  EXPECT_TRUE(Alive(box->GetId()));
}

TEST_F(SkinDialogsTest, TheLinkOpensOnConfirmationOnly) {
  CSkinMessageBox* box = Box("see", 0, 0x1);
  box->SetLink("http://example.test/r?a=1", 0);
  Click(box->GetCloseButton());  // a two-button box's close button cancels
  EXPECT_TRUE(opened.empty());
  // The first box has been answered, so the confirming half needs a new one. The opened list needs
  // no clearing, as it was just found empty.
  box = Box("see", 0, 0x1);
  box->SetLink("http://example.test/r?a=1", 0);
  Click(box->GetOkButton());
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.test/r?a=1"}));
  // Only the last record is compared, because the first box's Cancel is still in the list.
  EXPECT_EQ(owner->got.back(), Ok());
}

TEST_F(SkinDialogsTest, ALinkThatIsNoWebAddressIsNotOpenedButTheAnswerStillGoes) {
  // The third link begins like a web address but has a line break inside, so the right beginning
  // alone is not enough. The others are two foreign schemes and a bare file name.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "http://a\nb", "calc.exe"}) {
    owner->got.clear();
    CSkinMessageBox* box = Box("see", 0, 0);
    box->SetLink(link, 0);
    Click(box->GetOkButton());
    EXPECT_TRUE(opened.empty()) << link;
    // Refusing the link must not swallow the answer: the owner still gets its one OK record.
    ASSERT_EQ(owner->got.size(), 1u);
    EXPECT_EQ(owner->got[0], Ok());
  }
}

TEST_F(SkinDialogsTest, TheSignerIsAskedOnlyForSignedLinks) {
  // Appends the kind it was given, so the opened address shows both that the signer ran and which
  // value reached it. Kind 1 becomes &sig=1, while kind 0 must leave the address as it was.
  shell::SetLinkSigner([](const std::string& link, int32_t kind) { return link + "&sig=" + std::to_string(kind); });
  CSkinMessageBox* box = Box("see", 0, 0);
  box->SetLink("https://example.test/p?x=1", 1);
  Click(box->GetOkButton());
  box = Box("see", 0, 0);
  box->SetLink("https://example.test/p?x=1", 0);
  Click(box->GetOkButton());
  // The signer is set outside the fixture, so it is taken away again before the checks and does
  // not stay in force for later tests.
  shell::SetLinkSigner(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/p?x=1&sig=1", "https://example.test/p?x=1"}));
}

class ExitRequestTest : public SkinDialogsTest {
 protected:
  CExitRequestDlg* Request(const char* name, int seconds) {
    auto* box = Make<CExitRequestDlg>();
    const EngineEvent agree = Ok(), refuse = Cancel();
    box->ShowRequest(name, "家里有事", "jqf打牌", &agree, &refuse, seconds);
    Place(box);
    return box;
  }
};

TEST_F(ExitRequestTest, TheFirstLineSetsTheWidthInWholeCharactersNeverBelowTwelve) {
  // Characters are 14 pixels wide, so the minimum is 12 * 14 = 168. The ten-character name needs
  // 15 cells, five more than its own length; by the same sum this two-character name would need
  // about seven, and the minimum applies.
  EXPECT_EQ(Request("张三", 30)->GetTextWidth(), 12 * 14);
  EXPECT_EQ(Request("一二三四五六七八九十", 30)->GetTextWidth(), 15 * 14);
}

TEST_F(ExitRequestTest, AgreeAndRefuseAreCaptionedButtonsWithoutAClose) {
  CExitRequestDlg* box = Request("张三", 30);
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  // The request does have a running time of thirty seconds, but shows no digits for it.
  EXPECT_EQ(box->GetCountdownDigits(), nullptr);
  ASSERT_NE(box->GetFace(), nullptr);
  Click(box->GetOkButton());
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(owner->got[0], Ok());
  // Forty seconds reach past the thirty-first tick, on which an unanswered request would refuse.
  RunSeconds(40);
  EXPECT_EQ(owner->got.size(), 1u);  // the timer never fires again
}

TEST_F(ExitRequestTest, LeftAloneItRefusesOnTheThirtyFirstTick) {
  Request("张三", 30);
  // Counts like the message box: thirty ticks pass silently and the next one sends the refusal.
  RunSeconds(30);
  EXPECT_TRUE(owner->got.empty());
  RunSeconds(1);
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(owner->got[0], Cancel());
}

TEST_F(ExitRequestTest, ASeeCardsRequestHasNoCountdownAndAnswersWithItsButtons) {
  auto* box = Make<panels::CSeeCardsRequestDlg>();
  const EngineEvent accept = Ok(), refuse = Cancel();
  box->ShowRequest("张三", "jqf打牌", &accept, &refuse);
  Place(box);
  EXPECT_EQ(box->GetTextWidth(), 12 * 14);
  // Two lines of 14 pixels, with no minimum of 56 as in the plain message box.
  EXPECT_EQ(box->GetTextHeight(), 2 * 14);
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  ASSERT_NE(box->GetFace(), nullptr);
  // Longer than the 31 ticks after which an exit request would have answered by itself.
  RunSeconds(40);
  EXPECT_TRUE(owner->got.empty());
  Click(box->GetCancelButton());
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_EQ(owner->got[0], Cancel());
}

class ForcedQuitTest : public SkinDialogsTest {
 protected:
  CForceQuitReasonDlg* Prompt() {
    auto* box = Make<CForceQuitReasonDlg>();
    // The parameters are zero here because the OK record comes back with the address of the typed
    // text in param1.
    const EngineEvent ok{owner->GetId(), kOk, 0, 0}, cancel{owner->GetId(), kCancel, 0, 0};
    // The 3 is the number of input lines, which add to the height of the text area.
    box->ShowPrompt("游戏还没结束", &ok, &cancel, 3);
    box->SetMaxLength(60);
    Place(box);
    return box;
  }
  // The text handed over in the one OK record, freed here as a receiver does.
  std::string TakeText() {
    // EXPECT and a separate return are used because ASSERT cannot leave a function that returns a
    // value. The early return also keeps param1 from being read as an address when the record is
    // no OK.
    EXPECT_EQ(owner->got.size(), 1u);
    if (owner->got.size() != 1u || owner->got[0].eventId != kOk) return "<none>";
    // Copied before the block is freed, since the string would otherwise be read from released
    // memory.
    std::string text(reinterpret_cast<const char*>(owner->got[0].param1));
    FreeEventBlock(owner->got[0].param1);
    return text;
  }
};

TEST_F(ForcedQuitTest, TheInputLinesAddToTheTextAreaAndTheBoxSitsOnItsBottom) {
  CForceQuitReasonDlg* box = Prompt();
  EXPECT_EQ(box->GetTextWidth(), 238);
  // The prompt keeps its minimum of 56; three input lines of 14 and a gap of 6 bring it to 104.
  EXPECT_EQ(box->GetTextHeight(), 56 + 3 * 14 + 6);
  CEditBox* input = box->GetInputBox();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetX(), box->GetTextSprite()->GetX());
  EXPECT_EQ(input->GetBottom(), box->GetTextSprite()->GetBottom());
  ASSERT_NE(box->GetCloseButton(), nullptr);
}

TEST_F(ForcedQuitTest, OkHandsOverTheTypedTextCutToTheLimit) {
  // Short texts pass whole, including one of multibyte characters; 80 letters are cut to the 60
  // set in Prompt.
  const std::pair<std::string, std::string> cases[] = {{"a", "a"}, {"家里有事", "家里有事"},
                                                       {std::string(80, 'x'), std::string(60, 'x')}};
  for (const auto& [typed, sent] : cases) {
    // TakeText demands exactly one record, so each round starts with an empty list.
    owner->got.clear();
    CForceQuitReasonDlg* box = Prompt();
    box->GetInputBox()->AppendPlainText(typed.c_str());
    Click(box->GetOkButton());
    EXPECT_EQ(TakeText(), sent);
  }
}

TEST_F(ForcedQuitTest, AnEmptyReasonIsSentAsAnEmptyText) {
  Click(Prompt()->GetOkButton());
  EXPECT_EQ(TakeText(), "");
}

TEST_F(ForcedQuitTest, CancelAndCloseSendNoText) {
  Click(Prompt()->GetCancelButton());
  Click(Prompt()->GetCloseButton());
  ASSERT_EQ(owner->got.size(), 2u);
  // Param1 stays zero, so a receiver of Cancel has no block to free.
  for (const EngineEvent& e : owner->got) EXPECT_EQ(e, (EngineEvent{owner->GetId(), kCancel, 0, 0}));
}

class RechargeBoxTest : public SkinDialogsTest {
 protected:
  static constexpr uint32_t kRecharge = 71003;
  // Builds through the factory instead of calling the box directly, because the third record
  // travels in the spec. The spec points to locals, which are valid only until this helper
  // returns.
  CSkinMessageBox* RechargeBox(uint32_t style, int seconds) {
    const EngineEvent ok = Ok(), cancel = Cancel(), recharge{owner->GetId(), kRecharge, 0, 0};
    shell::MessageBoxSpec spec;
    spec.text = "silver";
    spec.ok = &ok;
    spec.cancel = &cancel;
    spec.seconds = seconds;
    spec.style = style;
    spec.face = "jqf打牌";
    spec.recharge = &recharge;
    auto* box = static_cast<CSkinMessageBox*>(shell::GetSkinDialogs()->BuildMessageBox(owner, spec));
    Place(box);
    return box;
  }
};

TEST_F(RechargeBoxTest, TheSecondButtonRechargesThenCancels) {
  // 53 is 0x35: it has the two-button bit 0x1, the cancel-at-end bit 0x4 and the face bit 0x10.
  CSkinMessageBox* box = RechargeBox(53, 10);
  ASSERT_NE(box->GetCloseButton(), nullptr);
  Click(box->GetCancelButton());
  // The order matters: the recharge record goes out first, then the cancel that ends the dialog.
  // The close button sends the cancel alone.
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kRecharge, kCancel}));
  owner->got.clear();
  Click(RechargeBox(53, 10)->GetCloseButton());
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kCancel}));
}

TEST_F(RechargeBoxTest, ARechargeOnlyBoxRechargesFromBothButtonsAndHasNoClose) {
  CSkinMessageBox* box = RechargeBox(80001213, 0);
  EXPECT_EQ(box->GetCloseButton(), nullptr);
  Click(box->GetOkButton());
  // OK sends the same pair as the second button did in the test above, and the kOk record is not
  // sent at all.
  EXPECT_EQ(owner->Ids(), (std::vector<uint32_t>{kRecharge, kCancel}));
}

TEST_F(RechargeBoxTest, AOneButtonBoxCountsDownToACancelThatSendsNothing) {
  // 52 is 53 without bit 0x1, so there is one button, while bit 0x4 still makes the countdown end
  // in Cancel. With no Cancel record kept, the box closes on tick 31 and the owner hears nothing.
  CSkinMessageBox* box = RechargeBox(52, 30);
  const uint32_t id = box->GetId();
  EXPECT_EQ(box->GetCancelButton(), nullptr);  // a one-button box keeps no Cancel record
  RunSeconds(30);
  EXPECT_TRUE(Alive(id));
  RunSeconds(1);
  RunFor(100);  // the release is deferred to the next task run
  EXPECT_FALSE(Alive(id));
  EXPECT_TRUE(owner->got.empty());
}

TEST_F(SkinDialogsTest, TheFactoryBuildsEachBoxRegisteredWithItsCreator) {
  shell::SkinDialogFactory* dialogs = shell::GetSkinDialogs();
  ASSERT_NE(dialogs, nullptr);
  shell::MessageBoxSpec spec;
  spec.text = "hi";
  const EngineEvent ok = Ok();
  spec.ok = &ok;
  spec.link = "https://example.test/";
  CEngineBlock* box = dialogs->BuildMessageBox(owner, spec);
  ASSERT_NE(box, nullptr);
  Place(box);
  Click(static_cast<CSkinMessageBox*>(box)->GetOkButton());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/"}));
  // The 3 is the number of input lines and the 4 the length limit, so of the six letters typed
  // only "abcd" is handed over. The 11 that Ok() has in param1 gives way to the address of the
  // text.
  CEngineBlock* quit = dialogs->BuildForcedQuitReason(owner, "m", Ok(), Cancel(), 3, 4, "标题请求强退");
  ASSERT_NE(quit, nullptr);
  static_cast<CForceQuitReasonDlg*>(quit)->GetInputBox()->AppendPlainText("abcdef");
  Place(quit);
  owner->got.clear();
  Click(static_cast<CForceQuitReasonDlg*>(quit)->GetOkButton());
  ASSERT_EQ(owner->got.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(owner->got[0].param1), "abcd");
  FreeEventBlock(owner->got[0].param1);
}

}  // namespace
}  // namespace screens_test
