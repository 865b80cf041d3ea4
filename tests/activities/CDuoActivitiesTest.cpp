#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "platform/LittleEndian.h"
#include "tests/activities/StandInActivityHost.h"

namespace activities {
namespace {

using Record = std::vector<uint8_t>;

// The record is as long as its words or as size, whichever is greater, and bytes past the words
// stay zero. Words({0, 9}) is therefore 8 bytes, which the own-rank test relies on for a record
// that is too short.
Record Words(std::initializer_list<int32_t> words, size_t size = 0) {
  Record record(std::max(size, 4 * words.size()), 0);
  size_t i = 0;
  for (int32_t word : words) platform::WriteLe32(record.data() + 4 * i++, uint32_t(word));
  return record;
}

// The offset is in bytes, not words, and nothing checks it: the caller must leave four bytes of
// the record from there on.
void PutWord(Record& record, size_t offset, int32_t word) { platform::WriteLe32(record.data() + offset, uint32_t(word)); }

// The lottery counters' seven words: minDelay, delay, dailyMax, perDraw, -, played, used.
Record Counters(int32_t dailyMax, int32_t perDraw, int32_t played, int32_t used, int32_t delay = 0) {
  // The leading 3 is minDelay. The lottery result carries these same seven words as its tail.
  return Words({3, delay, dailyMax, perDraw, 0, played, used});
}

// A lottery result: word 3 the winner, 12 the kind, 13 the amount, 14-20 the counters.
Record Result(uint32_t winner, int32_t kind, int32_t amount, int32_t delay = 0) {
  // 84 bytes are 21 words. The 28 bytes of counters copied to offset 56 end exactly at the
  // record's end, so another counter word would write past it.
  Record record(84, 0);
  PutWord(record, 12, int32_t(winner));
  PutWord(record, 48, kind);
  PutWord(record, 52, amount);
  // These counters stand for one chance: 12 played at 5 per draw earn 2 draws, and 1 is used.
  const Record counters = Counters(10, 5, 12, 1, delay);
  std::memcpy(record.data() + 56, counters.data(), counters.size());
  return record;
}

// The host has to be declared before the activities, because they are constructed with it and must
// be destroyed first. googletest builds a new fixture for each test, so no lottery or ticket state
// carries over.
class ActivitiesTest : public testing::Test {
 protected:
  StandInActivityHost host;
  CDuoActivities activities{host};
};

TEST(DuoActivitiesInstall, EveryViewMakesItsOwnThroughTheInstalledMaker) {
  StandInActivityHost host;
  // The maker is shared by the whole process, so the test clears it first to see the null result
  // and clears it again at the end to leave nothing installed for later tests.
  table::InstallDuoActivitiesMaker(nullptr);
  EXPECT_EQ(table::MakeDuoActivities(host), nullptr);
  InstallDuoActivities();
  auto first = table::MakeDuoActivities(host);
  auto second = table::MakeDuoActivities(host);
  ASSERT_NE(dynamic_cast<CDuoActivities*>(first.get()), nullptr);
  EXPECT_NE(first.get(), second.get());
  table::InstallDuoActivitiesMaker(nullptr);
}

// Each notification is dropped below the bytes it reads and taken at them.
TEST_F(ActivitiesTest, NotificationSizes) {
  using A = CDuoActivities;
  // need is the smallest size accepted, deliver calls the notification, and taken reads a piece of
  // state that only an accepted record turns on.
  struct Case {
    const char* name;
    size_t need;
    std::function<void(A&, const Record&)> deliver;
    std::function<bool(const A&)> taken;
  };
  const Case cases[] = {
      {"lottery result", 84, [](A& a, const Record& r) { a.OnLotteryResult(r); },
       [](const A& a) { return a.Lottery().boxShown; }},
      {"lottery state", 16, [](A& a, const Record& r) { a.OnLotteryAvailability(r); },
       [](const A& a) { return a.Lottery().open; }},
      {"lottery progress", 28, [](A& a, const Record& r) { a.OnLotteryInfo(r); },
       [](const A& a) { return a.Lottery().boxShown; }},
      {"big-winner list", 176, [](A& a, const Record& r) { a.OnBigWinnerRowsDone(r); },
       [](const A& a) { return a.BigWinners().has_value(); }},
      {"prize list", 8580, [](A& a, const Record& r) { a.OnPrizeList(r); },
       [](const A& a) { return a.Tickets().iconShown; }},
      {"recent exchanges", 28 + 1440, [](A& a, const Record& r) { a.OnRecentExchanges(r); },
       [](const A& a) { return !a.GetRecentExchanges().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object per case, since the lottery result and the lottery progress are both judged
    // by boxShown and the first would hide a failure of the second.
    CDuoActivities fresh(host);
    // Words that make every record count: the own user as winner, an open
    // state, a count of 1 for the lists.
    Record record(c.need, 0);
    // Offset 0 serves as the switch or count, offset 12 as the winner or the lottery state, and
    // offset 28 as the count of recent exchanges, which follows a 28-byte head. The size test
    // keeps that last write out of the 16- and 28-byte records.
    PutWord(record, 0, 1);
    PutWord(record, 12, int32_t(host.userId));
    if (c.need > 32) PutWord(record, 28, 1);
    // One byte short of the need. The short and the empty record go first, while the state is
    // still unset, so a wrongly accepted one shows up in the check before the full record arrives.
    Record shortRecord(record.begin(), record.end() - 1);
    c.deliver(fresh, shortRecord);
    c.deliver(fresh, {});
    EXPECT_FALSE(c.taken(fresh));
    c.deliver(fresh, record);
    EXPECT_TRUE(c.taken(fresh));
  }
}

TEST_F(ActivitiesTest, PrizeListsAreCutAndFollowTheLatest) {
  // 8580 bytes are the count word and 32 entries of 268 bytes. Within an entry the price is at 4,
  // the remaining number at 8 and a 256-byte text at 12. The last price is 100 + 31 = 131.
  Record block(8580, 0);
  PutWord(block, 0, 40);  // more than the block holds
  for (size_t i = 0; i < 32; ++i) PutWord(block, 4 + 268 * i + 4, int32_t(100 + i));
  std::memset(block.data() + 4 + 12, 'x', 256);  // a text without its zero
  activities.OnPrizeList(block);
  ASSERT_EQ(activities.GetPrizes().size(), 32u);
  EXPECT_EQ(activities.GetPrizes()[31].price, 131);
  EXPECT_EQ(activities.GetPrizes()[0].text, std::string(256, 'x'));

  Record next(8580, 0);
  PutWord(next, 0, 3);
  PutWord(next, 4 + 4, 20);
  PutWord(next, 4 + 8, 7);
  std::memcpy(next.data() + 4 + 12, "new", 4);
  activities.OnPrizeList(next);
  ASSERT_EQ(activities.GetPrizes().size(), 3u);
  EXPECT_EQ(activities.GetPrizes()[0].price, 20);
  EXPECT_EQ(activities.GetPrizes()[0].remaining, 7);
  EXPECT_EQ(activities.GetPrizes()[0].text, "new");

  // A negative count is taken as an empty list and clears the three prizes, instead of being read
  // as a huge unsigned number.
  PutWord(next, 0, -1);
  activities.OnPrizeList(next);
  EXPECT_TRUE(activities.GetPrizes().empty());
}

TEST_F(ActivitiesTest, RecentExchangesAreCutAtFiveAndNamesStayInTheirFields) {
  // After the 28-byte head the block holds its count, five 32-byte names from offset 4 and five
  // 255-byte prize texts from offset 164 (4 + 5 x 32). The first name and the first text fill
  // their fields without a closing zero, so each must stop at its field's width.
  Record body(28 + 1440, 0);
  uint8_t* block = body.data() + 28;
  PutWord(body, 28, 9);
  std::memset(block + 4, 'n', 32);
  std::memset(block + 164, 'p', 255);
  std::memcpy(block + 4 + 32 * 4, "last", 5);
  activities.OnRecentExchanges(body);
  ASSERT_EQ(activities.GetRecentExchanges().size(), 5u);
  EXPECT_EQ(activities.GetRecentExchanges()[0].userName, std::string(32, 'n'));
  EXPECT_EQ(activities.GetRecentExchanges()[0].prizeText, std::string(255, 'p'));
  EXPECT_EQ(activities.GetRecentExchanges()[4].userName, "last");
}

TEST_F(ActivitiesTest, BigWinnerListAndOwnRank) {
  // Word 1 is the rank index and word 2 the amount. Without a list there is nothing to update, and
  // the record must not create one.
  activities.UpdateLotteryProgress(Words({0, 4, 900}));
  EXPECT_FALSE(activities.BigWinners().has_value());  // no list yet
  Record list(176, 0);
  PutWord(list, 0, 1);
  PutWord(list, 8, 5000);        // rank 1's amount, word 2
  PutWord(list, 4 * 40, 77);     // rank 20's amount, word 40
  PutWord(list, 4 * 42, 3);      // own rank index
  PutWord(list, 4 * 43, 1234);   // own amount
  activities.OnBigWinnerRowsDone(list);
  ASSERT_TRUE(activities.BigWinners().has_value());
  EXPECT_TRUE(activities.BigWinners()->enabled);
  EXPECT_EQ(activities.BigWinners()->amounts[0], 5000);
  EXPECT_EQ(activities.BigWinners()->amounts[19], 77);
  EXPECT_EQ(activities.BigWinners()->own.rankIndex, 3);
  EXPECT_EQ(activities.BigWinners()->own.amount, 1234);
  activities.UpdateLotteryProgress(Words({0, 4, 900}));
  EXPECT_EQ(activities.BigWinners()->own.rankIndex, 4);
  EXPECT_EQ(activities.BigWinners()->own.amount, 900);
  activities.UpdateLotteryProgress(Words({0, 9}));  // short: dropped
  EXPECT_EQ(activities.BigWinners()->own.rankIndex, 4);
}

TEST_F(ActivitiesTest, LotteryQueryIsReusedForFiveSeconds) {
  host.chair = 1;
  activities.OnActivityEvent(EVENT_LOTTERY_BUTTON, 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, GAME_MSG_LOTTERY_QUERY);
  EXPECT_EQ(host.messages[0].second, Words({1}));
  EXPECT_FALSE(activities.Lottery().boxShown);  // the progress answer shows it

  activities.OnLotteryInfo(Counters(10, 5, 12, 1));
  EXPECT_TRUE(activities.Lottery().boxShown);
  activities.OnLotteryButton();  // shown: hides
  EXPECT_FALSE(activities.Lottery().boxShown);
  // The query was sent at the clock's starting value, so 4999 ms later its answer still serves and
  // the box shows without a second message. One more millisecond makes 5000, and the button asks
  // again.
  host.ticks += 4999;
  activities.OnLotteryButton();
  EXPECT_TRUE(activities.Lottery().boxShown);
  EXPECT_EQ(host.messages.size(), 1u);
  activities.OnLotteryButton();
  host.ticks += 1;  // 5000 after the query
  activities.OnLotteryButton();
  EXPECT_EQ(host.messages.size(), 2u);

  // Across the tick clock's wrap.
  StandInActivityHost wrapHost;
  CDuoActivities wrapping(wrapHost);
  // Unsigned subtraction gives the age across the wrap: 0x100 - 0xFFFFF000 = 0x1100 = 4352, under
  // 5000. Comparing the tick values directly would get this wrong.
  wrapHost.ticks = 0xFFFFF000u;
  wrapping.OnLotteryButton();
  wrapHost.ticks = 0x100;  // 4352 ms later
  wrapping.OnLotteryButton();
  EXPECT_EQ(wrapHost.messages.size(), 1u);
  EXPECT_TRUE(wrapping.Lottery().boxShown);
}

TEST_F(ActivitiesTest, LotteryCountersDecideTheEntry) {
  // Chances are played / perDraw, held to dailyMax, less used. 12 / 5 gives 2, less 1 leaves 1; 3
  // / 5 gives 0; 60 / 5 gives 12, held to 10, less 10 used leaves 0. A perDraw of zero or below
  // must yield no chances rather than a division. The entry shows in each case but is animated
  // only with a chance left.
  const struct {
    Record counters;
    int32_t chances;
    bool animated;
  } cases[] = {
      {Counters(10, 5, 12, 1), 1, true},
      {Counters(10, 5, 3, 0), 0, false},
      {Counters(10, 5, 60, 10), 0, false},
      {Counters(10, 0, 12, 1), 0, false},
      {Counters(10, -5, 12, 1), 0, false},
  };
  for (const auto& c : cases) {
    CDuoActivities fresh(host);
    fresh.OnLotteryInfo(c.counters);
    EXPECT_EQ(fresh.Lottery().chances, c.chances);
    EXPECT_TRUE(fresh.Lottery().entryShown);
    EXPECT_EQ(fresh.Lottery().entryAnimated, c.animated);
  }
  // During a game the flag and the counters change, the entry does not show.
  host.gameRunning = true;
  CDuoActivities playing(host);
  playing.OnLotteryChances(2);
  EXPECT_TRUE(playing.Lottery().open);
  EXPECT_FALSE(playing.Lottery().entryShown);
  playing.OnLotteryAvailability(Words({0, 0, 0, 1}));
  EXPECT_FALSE(playing.Lottery().entryShown);
}

TEST_F(ActivitiesTest, LotteryResults) {
  // Another user's result changes nothing.
  activities.OnLotteryResult(Result(host.userId + 1, 1, 5000));
  EXPECT_FALSE(activities.Lottery().boxShown);
  EXPECT_EQ(activities.Lottery().chances, 0);

  // While hidden: the box opens with the prize shown at once.
  activities.OnLotteryResult(Result(host.userId, 1, 5000));
  EXPECT_TRUE(activities.Lottery().boxShown);
  EXPECT_TRUE(activities.Lottery().prizeShown);
  // Two cells carry this prize, so either is a correct target.
  EXPECT_TRUE(activities.Lottery().targetCell == 3 || activities.Lottery().targetCell == 9);
  EXPECT_EQ(activities.Lottery().chances, 1);
  ASSERT_EQ(host.chatLines.size(), 1u);
  EXPECT_EQ(host.chatLines[0], " 恭喜你获得5000两银子!\n");
  EXPECT_EQ(activities.Lottery().startDelaySeconds, 3);  // the info's minDelay default

  // While shown (the ring turning): the target is set, the prize waits for the ring.
  activities.OnLotteryResult(Result(host.userId, 2, 50, 8));
  // The new result also takes back the prize shown by the previous one, and its chat line is held
  // off, so the outcome is not given away early.
  EXPECT_FALSE(activities.Lottery().prizeShown);
  EXPECT_EQ(activities.Lottery().targetCell, 0);  // phone credit has no cell
  EXPECT_EQ(host.chatLines.size(), 1u);
}

TEST_F(ActivitiesTest, LotteryDelaysAreSignedAndBounded) {
  // After an info record the delay is used alone, held to 0..3600 seconds. After a prize it is
  // first raised to the minDelay of that info: with {3, -1} the info gives 0 and the prize 3. With
  // a minDelay of -4 the larger value is still negative, so the result is 0.
  const struct {
    int32_t minDelay, delay, afterInfo, afterPrize;
  } cases[] = {{3, 5, 5, 5}, {3, -1, 0, 3}, {-4, int32_t(0x80000000u), 0, 0}, {3, 100000, 3600, 3600}};
  for (const auto& c : cases) {
    StandInActivityHost h;
    CDuoActivities a(h);
    Record info = Counters(10, 5, 12, 1, c.delay);
    PutWord(info, 0, c.minDelay);
    a.OnLotteryInfo(info);
    EXPECT_EQ(a.Lottery().startDelaySeconds, c.afterInfo) << c.minDelay << " " << c.delay;
    // The info record opened the box. Hiding it makes the result take the path that shows the
    // prize at once.
    a.HideLotteryBox();
    a.OnLotteryResult(Result(h.userId, 1, 188, c.delay));
    EXPECT_EQ(a.Lottery().startDelaySeconds, c.afterPrize) << c.minDelay << " " << c.delay;
  }
}

TEST_F(ActivitiesTest, ClosedLotteryHidesBoxAndEntry) {
  activities.OnLotteryInfo(Counters(10, 5, 12, 1));
  ASSERT_TRUE(activities.Lottery().boxShown);
  // The state is the signed word 3: -1 closes the lottery, while 0 already counts as open.
  activities.OnLotteryAvailability(Words({0, 0, 0, -1}));
  EXPECT_FALSE(activities.Lottery().open);
  EXPECT_FALSE(activities.Lottery().boxShown);
  EXPECT_FALSE(activities.Lottery().entryShown);
  activities.OnLotteryAvailability(Words({0, 0, 0, 0}));
  EXPECT_TRUE(activities.Lottery().open);
  EXPECT_TRUE(activities.Lottery().entryShown);
}

TEST_F(ActivitiesTest, ExchangeRepliesAndReasons) {
  // Codes outside 1 to 4, negative ones included, share the last text. A refusal also asks for the
  // prize list and the recent exchanges again, once each.
  const struct {
    int32_t code;
    const char* reason;
  } cases[] = {{1, "一般错误。"},
               {2, "兑换券不足！"},
               {3, "抱歉，这个奖品刚刚兑换光了，请换别的兑换吧！"},
               {4, "抱歉，兑换活动已结束。"},
               {5, "未知错误！"},
               {-7, "未知错误！"}};
  for (const auto& c : cases) {
    StandInActivityHost h;
    CDuoActivities a(h);
    a.OnTicketExchangeReply(c.code);
    ASSERT_TRUE(a.Tickets().outcome.has_value());
    EXPECT_EQ(*a.Tickets().outcome, c.reason);
    EXPECT_EQ(h.prizeListRequests, std::vector<int32_t>{1});
    EXPECT_EQ(h.recentExchangeRequests, 1);
  }
  activities.OnTicketExchangeReply(0);
  // Success sets an outcome too, only without a reason; an unset optional would fail this
  // comparison.
  EXPECT_EQ(activities.Tickets().outcome, std::string());
  EXPECT_TRUE(host.prizeListRequests.empty());
  EXPECT_EQ(host.recentExchangeRequests, 0);
}

TEST_F(ActivitiesTest, TicketsGained) {
  activities.SetTicketCount(5);
  // Each gain is added, even 0 and -2, giving 31, but only 1 and 13 are announced: 0, 14 and -2
  // write no chat line.
  for (int32_t gained : {0, 1, 13, 14, -2}) activities.OnTicketsGained(gained);
  EXPECT_EQ(host.tickets.GetTicketRecord().count, 5 + 1 + 13 + 14 - 2);
  EXPECT_EQ(host.chatLines, (std::vector<std::string>{" <c=255>恭喜您获得 1 张兑换券\r\n",
                                                      " <c=255>恭喜您获得 13 张兑换券\r\n"}));
  // At the largest int32_t a further gain leaves the count there instead of wrapping to a negative
  // number.
  activities.SetTicketCount(2147483647);
  activities.OnTicketsGained(5);
  EXPECT_EQ(host.tickets.GetTicketRecord().count, 2147483647);
}

TEST_F(ActivitiesTest, RankingMedalsAreReplacedByTheNextList) {
  // Rows start at offset 4 and are 48 bytes apart, with the silver at 32 and the rank at 36 in
  // each. Rank n takes medal frame n - 1, so the third row has frame 2 and silver 1000 - 2 = 998.
  Record first(528, 0);
  for (int i = 0; i < 3; ++i) {
    PutWord(first, 4 + 48 * i + 32, 1000 - i);
    PutWord(first, 4 + 48 * i + 36, i + 1);
  }
  activities.ShowRankingBoard(first);
  EXPECT_TRUE(activities.Ranking().shown);
  EXPECT_EQ(activities.Ranking().rows[2].medalFrame, 2);
  // The view draws each list as it comes.
  EXPECT_EQ(host.rankingDraws, 1);
  EXPECT_EQ(host.rankingRows[2].medalFrame, 2);
  EXPECT_EQ(host.rankingRows[2].silver, "998");

  // Only the first row has a rank now. The others hold rank 0, which shows as "-" and must reset
  // the medal frame to -1, or the medals of the first list would remain.
  Record next(528, 0);
  PutWord(next, 4 + 32, 50);
  PutWord(next, 4 + 36, 1);
  activities.ShowRankingBoard(next);
  EXPECT_EQ(host.rankingDraws, 2);
  EXPECT_EQ(host.rankingRows[2].rank, "-");
  EXPECT_EQ(activities.Ranking().rows[0].medalFrame, 0);
  EXPECT_EQ(activities.Ranking().rows[1].medalFrame, -1);
  EXPECT_EQ(activities.Ranking().rows[2].medalFrame, -1);
  EXPECT_EQ(activities.Ranking().rows[2].rank, "-");
}

TEST_F(ActivitiesTest, ViewOwnedRecordsGoBackToTheView) {
  // These records reach the host byte for byte, whatever their length here.
  activities.OnLevelUpdate(Words({1, 2, 3}));
  activities.OnChestOpened(Words({4}));
  activities.OnTicketsConverted(Words({5, 6}));
  EXPECT_EQ(host.levelRecords, std::vector<Record>{Words({1, 2, 3})});
  EXPECT_EQ(host.chestRecords, std::vector<Record>{Words({4})});
  EXPECT_EQ(host.conversions, std::vector<Record>{Words({5, 6})});
}

}  // namespace
}  // namespace activities
