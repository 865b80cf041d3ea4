// The exchange of tickets on a headless engine: the prize panel's pages and
// places, the price check, the contact form's checks and what reaches the
// request (cut on whole characters), the server's answers and each
// exchange's own time-out, and the tickets gained.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "activities/CPrizeCell.h"
#include "activities/CTicketContactForm.h"
#include "activities/CTicketDealingPanel.h"
#include "activities/ExchangeResultPanels.h"
#include "engine/controls/CFramedEditBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "panels/safebox/CInputBox.h"
#include "platform/LittleEndian.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/panels/SafeBoxFixture.h"

namespace activities {
namespace {

using Record = std::vector<uint8_t>;
using controls_test::StripImage;

// Drives CDuoActivities with hand-built prize blocks and direct calls in place of a server, then
// checks the widgets it makes and the requests and texts StandInActivityHost records. A case feeds
// a list, sets the ticket count and opens the panel, in that order. A deal click then leads either
// to a message box or to the contact form, and the form's commit sends an exchange to the host.
// The answer, or the lack of one, comes in through OnTicketExchangeReply or the simulated clock.
// Clock steps taken inside the helpers count towards the time-out as well.
struct Prize {
  int32_t price, remaining;
  const char* text;
};

// A prize list block: the count, then 268-byte records (price +4, stock +8, text +12).
Record PrizeBlock(const std::vector<Prize>& prizes) {
  // The zero fill ends each text, as the copy below leaves out the terminator. Nothing here checks
  // sizes: a text must stay under 256 bytes to fit its record, and the records must fit
  // BLOCK_BYTES.
  Record block(PrizeList::BLOCK_BYTES, 0);
  platform::WriteLe32(block.data(), uint32_t(prizes.size()));
  for (size_t i = 0; i < prizes.size(); ++i) {
    // The second record starts at 4 + 268 = 272, so its price lies at 276 and its text at 284.
    uint8_t* record = block.data() + 4 + 268 * i;
    platform::WriteLe32(record + 4, uint32_t(prizes[i].price));
    platform::WriteLe32(record + 8, uint32_t(prizes[i].remaining));
    std::memcpy(record + 12, prizes[i].text, std::strlen(prizes[i].text));
  }
  return block;
}

std::vector<Prize> Prizes(size_t count) {
  std::vector<Prize> prizes;
  // Prices rise by one from 10 so that prizes can be told apart: prize 1 costs 11. Each has stock,
  // which leaves its deal button enabled.
  for (size_t i = 0; i < count; ++i) prizes.push_back({int32_t(10 + i), 5, "prize"});
  return prizes;
}

class TicketExchangeTest : public panels_test::SafeBoxFixture {
 protected:
  // The expected places are worked out from these sizes. A picture 80 high and a deal button 20
  // high make a cell 100 high, so changing one of them moves the numbers in the paging test.
  static constexpr int kPanelW = 600, kPanelH = 450, kPicW = 100, kPicH = 80, kDealH = 20;

  TicketExchangeTest() {
    AddFlat("Act_DealFrameBK", kPanelW, kPanelH, 0xFFE0E0C0, 1);
    AddFlat("btnPage0", 40, 20, 0xFF3060C0, 4);
    AddFlat("btnPage1", 40, 20, 0xFF3060C0, 4);
    AddFlat("btnDeal", 60, kDealH, 0xFF30C060, 4);
    for (int i = 0; i < 10; ++i) AddFlat(("bitPrizePic" + std::to_string(i)).c_str(), kPicW, kPicH, 0xFF804000, 1);
    AddFlat("Act_FrmSucc", 500, 400, 0xFF40C040, 1);
    AddFlat("Act_FrmFailed", 500, 400, 0xFFC04040, 1);
    AddFlat("Act_btnContinue", 80, 30, 0xFF404040, 4);
    AddFlat("Act_btnOK", 80, 30, 0xFF404080, 4);
    AddFlat("Act_btnCommit", 80, 30, 0xFF408040, 4);
    AddFlat("bit_FormContactBK", 500, 320, 0xFFC0C0C0, 1);
    AddFlat("系统信息框_确定", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_取消", 72, 26, 0xFF3080C0, 4);
    for (int i = 1; i <= 13; ++i) {
      auto frames = std::make_unique<StripImage>(50, 30, std::vector<uint32_t>(3, 0xFF00C0C0));
      // The record points into frameDelays, so that vector must not be resized while the strips
      // are in use.
      frames->record.delays = frameDelays.data();
      AddImage(("aniGetTickets" + std::to_string(i)).c_str(), *frames);
      // Moving the pointer leaves the strip at the address AddImage was given.
      skins.push_back(std::move(frames));
    }
    host.creator = owner;
    // The view hands its activity events on, as the table view does.
    owner->onEvent = [this](EngineEvent* ev) { activities.OnActivityEvent(ev->eventId, ev->param1); };
  }

  CTicketDealingPanel* OpenWith(const std::vector<Prize>& prizes, int32_t tickets) {
    // The list has to come before the opening: without one no panel is made, as the last test
    // shows.
    activities.OnPrizeList(PrizeBlock(prizes));
    activities.SetTicketCount(tickets);
    activities.OpenTicketExchange();
    Tick();
    CTicketDealingPanel* panel = FindTicketPanel(*owner);
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value. A
    // missing panel is reported here and null goes back to the caller.
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  // The box named "Game_MessageBox" that is shown, 0 for none.
  uint32_t ShownBox() const {
    CEngineObject* box = objects->FindObjectByName(MESSAGE_BOX_NAME);
    return box != nullptr && box->IsShown() ? box->GetId() : 0;
  }
  bool Gone(uint32_t id) const {
    // Looked up by id and not held as a pointer, because the box may have been removed. Removed
    // and merely hidden both count as gone.
    CEngineObject* box = objects->FindObject(id);
    return box == nullptr || !box->IsShown();
  }
  void TypePhone(CTicketContactForm& form, const std::string& digits) {
    // Cleared first, so that a second call replaces the number instead of adding to it.
    form.GetPhoneInput()->ClearText();
    form.GetPhoneInput()->AppendText(digits.c_str());
  }
  void Commit(CTicketContactForm& form) {
    // Choice 0 from the form is its commit. The event is handed over directly, without a click on
    // the button.
    EngineEvent commit{form.GetId(), EVENT_TICKET_CHOICE, 0, 0};
    form.HandleEvent(&commit);
    RunFor(50);
  }
  // An exchange sent through the form for prize 0.
  void Exchange(CTicketDealingPanel& panel) {
    // Needs enough tickets for prize 0. Below its price no form is made, and the next line would
    // have nothing to type into.
    panel.OnDealClicked(0);
    TypePhone(*panel.GetContactForm(), "13912345678");
    Commit(*panel.GetContactForm());
  }

  std::vector<uint32_t> frameDelays = std::vector<uint32_t>(3, 100);
  // Declared before activities, whose constructor takes it. Members are built in this order and
  // destroyed in reverse, so the host outlives its user.
  StandInActivityHost host;
  CDuoActivities activities{host};
};

TEST_F(TicketExchangeTest, PagesHoldFourCellsInTwoRowsAndOnlyTwoPagesExist) {
  CTicketDealingPanel* panel = OpenWith(Prizes(10), 100);
  ASSERT_TRUE(panel->IsShown());
  // Centred on the 800 x 600 screen.
  EXPECT_EQ(panel->GetX(), 400);
  EXPECT_EQ(panel->GetY(), 300);
  const auto& cells = panel->GetCells();
  ASSERT_EQ(cells.size(), 10u);
  // Cells 100 x 100: gaps x 2 * 51 / 3 = 34 and y 2 * 33 / 3 = 22; the
  // background's left edge 100, top edge 75.
  const struct {
    // Places are cell centres, hence the last + 50. Cell 0 has x = 100 + 21 + 34 + 50 = 205, and
    // cell 1 lies one cell and one gap (100 + 34) further, at 339.
    size_t cell;
    double x, y;
  } places[] = {{0, 100 + 21 + 34 + 50, 75 + 126 + 50},
                {1, 100 + 21 + 34 + 134 + 50, 75 + 126 + 50},
                {2, 100 + 21 + 34 + 50, 75 + 126 + 127 + 50},
                {3, 100 + 21 + 34 + 134 + 50, 75 + 126 + 127 + 50}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.cell);
    EXPECT_TRUE(cells[p.cell]->IsShown());
    EXPECT_EQ(cells[p.cell]->GetX(), p.x);
    EXPECT_EQ(cells[p.cell]->GetY(), p.y);
  }
  for (size_t i = 4; i < 10; ++i) EXPECT_FALSE(cells[i]->IsShown()) << i;
  EXPECT_FALSE(panel->GetPageButton(0)->IsInputEnabled());
  // For the panel the event's first parameter is the page index, so 1 is the second page.
  EngineEvent second{panel->GetId(), EVENT_TICKET_CHOICE, 1, 0};
  panel->HandleEvent(&second);
  // Page 1 holds cells 4 to 7. Cells 8 and 9 exist but are on neither page.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(cells[i]->IsShown() != 0, i >= 4 && i < 8) << i;
  EXPECT_EQ(cells[4]->GetX(), places[0].x);
  EXPECT_TRUE(panel->GetPageButton(0)->IsInputEnabled());
  EXPECT_FALSE(panel->GetPageButton(1)->IsInputEnabled());
}

TEST_F(TicketExchangeTest, ThreePrizesLeaveTheSecondPageEmpty) {
  CTicketDealingPanel* panel = OpenWith(Prizes(3), 100);
  const auto& cells = panel->GetCells();
  ASSERT_EQ(cells.size(), 3u);
  // The third prize begins the second row, under the first.
  EXPECT_EQ(cells[2]->GetX(), cells[0]->GetX());
  EXPECT_GT(cells[2]->GetY(), cells[0]->GetY());
  EngineEvent second{panel->GetId(), EVENT_TICKET_CHOICE, 1, 0};
  panel->HandleEvent(&second);
  for (CPrizeCell* cell : cells) EXPECT_FALSE(cell->IsShown());
}

TEST_F(TicketExchangeTest, ThePriceCheckAllowsExactlyThePriceAndOpensOneBoxBelowIt) {
  // 19 tickets against a price of 20 is one short; the later raise to 20 meets the price exactly.
  CTicketDealingPanel* panel = OpenWith({{20, 3, "a"}, {30, 0, "b"}}, 19);
  EXPECT_FALSE(panel->GetCells()[1]->GetDealButton()->IsInputEnabled());  // out of stock
  panel->OnDealClicked(0);
  Tick();
  const uint32_t box = ShownBox();
  EXPECT_NE(box, 0u);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetContactForm(), nullptr);
  panel->OnDealClicked(0);
  Tick();
  // The same id means that the second click left the first box standing.
  EXPECT_EQ(ShownBox(), box);
  // A page change closes the box.
  EngineEvent page{panel->GetId(), EVENT_TICKET_CHOICE, 0, 0};
  // Page 0 is already the current one, and choosing it still closes the box.
  panel->HandleEvent(&page);
  RunFor(50);
  EXPECT_TRUE(Gone(box));
  activities.SetTicketCount(20);
  panel->OnDealClicked(0);
  Tick();
  EXPECT_EQ(ShownBox(), 0u);
  EXPECT_FALSE(panel->IsShown());
  ASSERT_NE(panel->GetContactForm(), nullptr);
  EXPECT_TRUE(panel->GetContactForm()->IsShown());
  EXPECT_EQ(panel->GetContactForm()->GetPrizeIndex(), 0);
}

TEST_F(TicketExchangeTest, PricesTextsAndStockFollowTheLatestList) {
  CTicketDealingPanel* panel = OpenWith({{10, 3, "old"}}, 15);
  // 15 tickets covered the old price of 10 but not the new 20, so CanAfford below proves that the
  // check reads the new list.
  activities.OnPrizeList(PrizeBlock({{20, 0, "new"}}));
  const CPrizeCell* cell = panel->GetCells()[0];
  EXPECT_EQ(cell->GetRecord().price, 20);
  EXPECT_EQ(cell->GetRecord().text, "new");
  EXPECT_FALSE(cell->GetDealButton()->IsInputEnabled());
  EXPECT_FALSE(panel->CanAfford(0));
  // A list without the prize leaves it out of stock.
  activities.OnPrizeList(PrizeBlock({}));
  // The cell outlives its prize: after an empty list index 0 is still valid and only the button is
  // disabled.
  EXPECT_FALSE(panel->GetCells()[0]->GetDealButton()->IsInputEnabled());
}

TEST_F(TicketExchangeTest, TheFormSendsOnlyAnElevenDigitNumber) {
  CTicketDealingPanel* panel = OpenWith(Prizes(2), 100);
  panel->OnDealClicked(1);
  CTicketContactForm& form = *panel->GetContactForm();
  uint32_t last = 0;
  for (const char* phone : {"", "1391234567"}) {
    SCOPED_TRACE(phone);
    TypePhone(form, phone);
    Commit(form);
    // The box of the last commit only.
    const uint32_t box = ShownBox();
    EXPECT_NE(box, 0u);
    // Unlike the price check, which keeps its box, each refused commit replaces the previous box
    // with one of a new id.
    EXPECT_NE(box, last);
    if (last != 0) {
      EXPECT_TRUE(Gone(last));
    }
    last = box;
    EXPECT_TRUE(form.IsShown());
    EXPECT_TRUE(host.exchanges.empty());
  }
  TypePhone(form, "13912345678");
  Commit(form);
  EXPECT_FALSE(form.IsShown());
  ASSERT_EQ(host.exchanges.size(), 1u);
  EXPECT_EQ(host.exchanges[0].prizeIndex, 1);
  EXPECT_EQ(host.exchanges[0].phone, "13912345678");
  // The request carries the whole ticket count, not reduced by the prize's price of 11.
  EXPECT_EQ(host.exchanges[0].tickets, 100);
  EXPECT_EQ(host.statusTexts, std::vector<std::string>{"shown 正在处理您的请求，请稍后"});
}

TEST_F(TicketExchangeTest, ContactTextsAreCutToTheRequestOnWholeCharacters) {
  CTicketDealingPanel* panel = OpenWith(Prizes(1), 100);
  // Ten ASCII bytes and a two-byte character: the character does not fit in 11.
  const std::string second = "abcdefghij\xC4\xE3xyz";
  // The two-byte character would fill bytes 49 and 50. The expected result is 48 bytes, so it is
  // dropped whole and not split.
  const std::string third = std::string(48, 'q') + "\xC4\xE3" + "tail";
  // Calling the panel directly goes round the form's length check, which is how a twelve-digit
  // number gets as far as the cut.
  panel->SubmitExchange(0, {"139123456789", second, third});
  ASSERT_EQ(host.exchanges.size(), 1u);
  EXPECT_EQ(host.exchanges[0].phone, "13912345678");
  EXPECT_EQ(host.exchanges[0].second, "abcdefghij");
  EXPECT_EQ(host.exchanges[0].third, std::string(48, 'q'));
  // No prize or no phone: nothing.
  panel->SubmitExchange(-1, {"13912345678", "", ""});
  panel->SubmitExchange(0, {"", "", ""});
  EXPECT_EQ(host.exchanges.size(), 1u);
}

TEST_F(TicketExchangeTest, AnswersShowTheirPanelAndFailuresAskForTheListsAgain) {
  CTicketDealingPanel* panel = OpenWith(Prizes(1), 100);
  Exchange(*panel);
  activities.OnTicketExchangeReply(0);
  ASSERT_NE(panel->GetSuccessPanel(), nullptr);
  EXPECT_TRUE(panel->GetSuccessPanel()->IsShown());
  EXPECT_TRUE(host.prizeListRequests.empty());
  EXPECT_EQ(host.recentExchangeRequests, 0);
  const struct {
    int32_t code;
    const char* reason;
  } failures[] = {{1, "一般错误。"},
                  {2, "兑换券不足！"},
                  {3, "抱歉，这个奖品刚刚兑换光了，请换别的兑换吧！"},
                  {4, "抱歉，兑换活动已结束。"},
                  {5, "未知错误！"},
                  {-1, "未知错误！"}};
  int asked = 0;
  for (const auto& f : failures) {
    SCOPED_TRACE(f.code);
    // Every failure needs an exchange of its own, sent while the panel of the previous answer may
    // still be up.
    Exchange(*panel);
    activities.OnTicketExchangeReply(f.code);
    ++asked;
    ASSERT_NE(panel->GetFailurePanel(), nullptr);
    EXPECT_TRUE(panel->GetFailurePanel()->IsShown());
    EXPECT_EQ(panel->GetFailurePanel()->GetReason(), f.reason);
    // One request with value 1 per failure: after the third the host holds {1, 1, 1}. The success
    // before the loop added none.
    EXPECT_EQ(host.prizeListRequests, std::vector<int32_t>(size_t(asked), 1));
    EXPECT_EQ(host.recentExchangeRequests, asked);
    EXPECT_EQ(host.statusTexts.back(), "hidden 正在处理您的请求，请稍后");
  }
}

TEST_F(TicketExchangeTest, EachExchangeHasItsOwnTimeOut) {
  CTicketDealingPanel* panel = OpenWith(Prizes(1), 100);
  Exchange(*panel);
  activities.OnTicketExchangeReply(0);
  // Hidden so that the check at the end shows the late answer bringing the panel up again.
  panel->GetSuccessPanel()->Hide();
  // The answered exchange's timer fires and does nothing.
  RunFor(10100);
  EXPECT_EQ(panel->GetFailurePanel(), nullptr);

  Exchange(*panel);
  RunFor(6000);
  // Exchange itself runs the clock for 50, so this one starts at 6050 after the first. After the
  // next 4500 the first is 10600 old and the second 4550; the last 6000 brings the second to
  // 10550.
  Exchange(*panel);  // a second exchange while the first still waits
  RunFor(4500);      // the first one's ten seconds are over
  EXPECT_EQ(panel->GetFailurePanel(), nullptr);
  RunFor(6000);  // and now the second one's
  ASSERT_NE(panel->GetFailurePanel(), nullptr);
  EXPECT_TRUE(panel->GetFailurePanel()->IsShown());
  EXPECT_EQ(panel->GetFailurePanel()->GetReason(), "请求处理超时，请检查网络后重试。");
  EXPECT_EQ(host.statusTexts.back(), "hidden 正在处理您的请求，请稍后");
  // A late answer is still taken.
  activities.OnTicketExchangeReply(0);
  EXPECT_TRUE(panel->GetSuccessPanel()->IsShown());
}

TEST_F(TicketExchangeTest, GainsOfOneToThirteenPlayTheirFramesAndSayIt) {
  activities.OnPrizeList(PrizeBlock(Prizes(1)));
  activities.SetTicketCount(5);
  // Gains outside 1 to 13 still change the count, to 5 + 0 - 3 + 14 = 16, but write no chat line.
  for (int32_t gain : {0, -3, 14}) activities.OnTicketsGained(gain);
  EXPECT_EQ(host.tickets.GetTicketRecord().count, 5 - 3 + 14);
  EXPECT_TRUE(host.chatLines.empty());
  activities.OnTicketsGained(13);
  EXPECT_EQ(host.chatLines, std::vector<std::string>{" <c=255>恭喜您获得 13 张兑换券\r\n"});
  ASSERT_NE(activities.GetTicketFrame(13), nullptr);
  EXPECT_TRUE(activities.GetTicketFrame(13)->IsShown());
  EXPECT_FALSE(activities.GetTicketFrame(12)->IsShown());
  // Well past the strip's three delays of 100, after which the image hides itself.
  RunFor(1000);
  EXPECT_FALSE(activities.GetTicketFrame(13)->IsShown());
  // A later list makes no new frames.
  CEngineImage* frames = activities.GetTicketFrame(1);
  activities.OnPrizeList(PrizeBlock(Prizes(2)));
  // The same pointer shows that the frames were kept and not built again.
  EXPECT_EQ(activities.GetTicketFrame(1), frames);
}

TEST_F(TicketExchangeTest, NoPanelBeforeAPrizeList) {
  activities.OpenTicketExchange();
  // Opening without a list is ignored: no panel is made, not even a hidden one to be found.
  EXPECT_EQ(FindTicketPanel(*owner), nullptr);
}

}  // namespace
}  // namespace activities
