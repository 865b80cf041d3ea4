// The default skin's boards under what the client writes and sets on them,
// where the rules of their users put it: the settlement's two boards, the
// daily ranking list, the ten-round board with its chest and prize bar, the
// big winners' rows and the safe box's balance frame. Every part must lie
// on what its board shows (inside the board's frame, 6 pixels in from its
// edge), apart from its neighbours, at each screen the client is made for.
// Words are boxes of their font's size a character (half that for a digit
// or a space), numbers of their digit pictures' width a character; the
// rules are written out here from the users of the boards.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/skin/SkinPictures.h"

namespace board_words {

using skin_test::Box;
using skin_test::Inset;
using skin_test::Inside;
using skin_test::Meet;

// "MainGame" on each screen: up to 1050 wide the side panel is folded away
// (x 1 to W - 9, y 25 to H - 4); wider, it takes the right of the screen.
struct Screen {
  const char* what;
  Box area;
};
constexpr Screen kScreens[] = {
    {"800 x 600", {1, 25, 791, 596}},
    {"1024 x 768", {1, 25, 1015, 764}},
    {"1366 x 768", {1, 25, 1075, 764}},
    {"1600 x 1000", {1, 25, 1309, 996}},
};

// The frame's edge: 2 pixels of rim and 2 of gold, the inner line 6 in.
constexpr int kFrame = 7;

struct Part {
  std::string what;
  Box box;
};

// A box w x h centred at (x, y).
Box Centred(int x, int y, int w, int h) { return {x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h}; }

// Text drawn from its top-left corner: `chars` characters of `size` pixels.
Box Written(int x, int y, double chars, int size) { return {x, y, x + int(std::ceil(chars * size)), y + size + 2}; }

void ExpectOnBoardAndApart(const std::vector<Part>& parts, const Box& board, const char* boardName) {
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(Inside(parts[i].box, Inset(board, kFrame)))
        << parts[i].what << " " << parts[i].box << " off " << boardName << " " << board;
    for (size_t j = i + 1; j < parts.size(); ++j) {
      EXPECT_FALSE(Meet(parts[i].box, parts[j].box))
          << parts[i].what << " " << parts[i].box << " meets " << parts[j].what << " " << parts[j].box;
    }
  }
}

// Relative luminance of an 0xRRGGBB colour, and the contrast of two.
double Luminance(uint32_t rgb) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    const double v = double((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
    sum += weights[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class BoardWords : public skin_test::SkinPictures {
 protected:
  // A number of `digits` glyphs of the strip, with the pictures of its sign
  // and unit before and after it, centred at (x, y).
  Box Number(int x, int y, const char* strip, int digits, const char* sign = nullptr, const char* unit = nullptr) {
    int w = Width(strip) * digits;
    if (sign != nullptr) w += Width(sign);
    if (unit != nullptr) w += Width(unit);
    return Centred(x, y, w, Height(strip));
  }
  // The mean colour of a picture's rectangle, as 0xRRGGBB.
  uint32_t MeanColour(const char* name, const Box& r) {
    int w = 0, h = 0;
    const ImageRecord* image = Record(name, &w, &h);
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = r.top; image != nullptr && y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x, ++n) {
        const uint32_t p = skin_test::PixelOf(image, x, y, 0);
        for (int c = 0; c < 3; ++c) sum[c] += double((p >> (16 - 8 * c)) & 0xFF);
      }
    }
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) rgb = rgb << 8 | uint32_t(sum[c] / std::max(n, 1));
    return rgb;
  }
};

// The winner's board B: the best pattern's title on its frame (40 and 18 in
// from B's corner), the fan total (185, 50) with "番", the silver won
// (355, 50) as "+" and six digits and "两", the experience word (40, 240)
// and total (120, 240) as "+" and three digits, the four parts' labels at
// 210 and 360 and their values (three digits) at 280 and 430, on the rows
// 225 and 255. The loser's board shows the silver lost on its middle. The
// own board stands 180 above the table's bottom (133 on a table narrower
// than 800 or lower than 600), the other 100 below its top (70), both on
// its middle line; neither meets the activity buttons at the table's right
// edge: the recharge button 75 and the ranking button 140 below its top.
TEST_F(BoardWords, TheSettlementsNumbersStayOnTheirBoards) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.what);
    const Box& a = screen.area;
    const int w = a.right - a.left, h = a.bottom - a.top;
    const bool small = w < 800 || h < 600;
    const int x = a.left + w / 2;
    const Box winner = Whole("结算_底", x, a.bottom - (small ? 133 : 180) - Height("结算_底") / 2);
    const Box loser = Whole("对方结算底", x, a.top + (small ? 70 : 100) + Height("对方结算底") / 2);
    const int l = winner.left, t = winner.top;
    std::vector<Part> parts = {
        {"title", Shown("结算番数底框", l + Width("结算番数") / 2 + 40, t + Height("结算番数") / 2 + 18)},
        {"fan total", Number(l + 185, t + 50, "结算番数数字小", 3, nullptr, "text_结算番小")},
        {"silver won", Number(l + 355, t + 50, "结算数字小", 6, "结算+小", "text_结算两小")},
        {"experience", Shown("胜利结算经验", l + 40, t + 240)},
        {"experience total", Number(l + 120, t + 240, "胜利经验数字", 3, "胜利经验+")},
    };
    for (int part = 0; part < 4; ++part) {
      const int col = part / 2 * 150, y = t + 225 + part % 2 * 30;
      const std::string n = std::to_string(part);
      parts.push_back({"label " + n, Shown("加经验条目", l + 210 + col, y)});
      parts.push_back({"value " + n, Number(l + 280 + col, y, "经验条目数字", 3)});
    }
    ExpectOnBoardAndApart(parts, winner, "the winner's board");
    ExpectOnBoardAndApart({{"silver lost", Number(x, (loser.top + loser.bottom) / 2, "结算数字", 6, "结算-", "text_结算两")}},
                          loser, "the loser's board");

    const auto edge = [&](const char* name, int down) { return Shown(name, a.right - Width(name) / 2 - 5, a.top + down); };
    const Part buttons[] = {{"recharge", edge("充值按钮", 75)}, {"ranking", edge("排行榜图标按钮", 140)}};
    for (const Box& board : {winner, loser}) {
      EXPECT_TRUE(Inside(board, a)) << board;
      for (const Part& button : buttons) EXPECT_FALSE(Meet(board, button.box)) << board << " under " << button.what;
    }
    EXPECT_FALSE(Meet(winner, loser));
  }
}

// The ranking board's frame F on the table's middle, its inner picture I
// on F's middle, the title 213 above and the close button 200 below F's
// middle. On I: the header words ("宋体" 14, 0xF3F3F3) centred at x 86,
// 256, 426 and 596 on y 20; the rows 52 + 26 i down (i < 10) and the own
// row at 309: the rank centred at 85, the name from 205 (up to 12
// characters of 14) and the silver from 395 (8 digits), yesterday's rank
// centred at 595 and the trend ("   ↑") at 651. The medals of ranks 1-3
// stand 240 left of F's middle and 165 above it plus their row's y, beside
// the rank and before the name.
TEST_F(BoardWords, TheRankingListsColumnsAndMedalsStayOnItsInnerPicture) {
  constexpr int kFont = 14;
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.what);
    const Box& a = screen.area;
    const int x = a.left + (a.right - a.left) / 2, y = a.top + (a.bottom - a.top) / 2;
    const Box frame = Whole("签到和排行榜底框", x, y), inner = Whole("排行榜内底", x, y);
    EXPECT_TRUE(Inside(frame, a)) << frame;
    ExpectOnBoardAndApart({{"inner picture", inner}}, frame, "the frame");
    EXPECT_FALSE(Meet(inner, Shown("排行榜标题字", x, y - 213)));
    EXPECT_FALSE(Meet(inner, Shown("排行榜内关闭按钮", x, y + 200)));

    const int il = inner.left, it = inner.top;
    std::vector<Part> parts;
    const char* header[] = {"今日赚银排名", "玩家名称", "赢得银两", "昨日排名"};
    for (int c = 0; c < 4; ++c) {
      const int chars = int(std::string(header[c]).size() / 3);
      parts.push_back({header[c], Centred(il + 86 + 170 * c, it + 20, chars * kFont, kFont + 2)});
    }
    for (int row = 0; row <= 10; ++row) {
      const int ry = it + (row < 10 ? 52 + 26 * row : 309);
      const std::string n = "row " + std::to_string(row) + " ";
      parts.push_back({n + "rank", Centred(il + 85, ry, kFont, kFont + 2)});
      parts.push_back({n + "name", Written(il + 205, ry - 8, 12, kFont)});
      parts.push_back({n + "silver", Written(il + 395, ry - 8, 8 * 0.5, kFont)});
      parts.push_back({n + "yesterday", Centred(il + 595, ry, kFont, kFont + 2)});
      parts.push_back({n + "trend", Centred(il + 651, ry, int(3 * 0.5 * kFont + kFont), kFont + 2)});
      if (row < 3) parts.push_back({n + "medal", Shown("排行榜前三勋章", x - 240, y - 165 + ry - it)});
    }
    ExpectOnBoardAndApart(parts, inner, "the inner picture");
    for (int row = 0; row < 3; ++row) {
      const Box medal = Shown("排行榜前三勋章", x - 240, y - 165 + 52 + 26 * row);
      EXPECT_LE(std::abs((medal.top + medal.bottom) / 2 - (it + 52 + 26 * row)), 2) << "medal " << row << " off its row";
    }
  }
  // Between the header words the picture is dark enough for them, and the
  // rows' ink (0x344447) is dark enough for its light ground.
  const Box inner = Whole("排行榜内底", Width("排行榜内底") / 2, Height("排行榜内底") / 2);
  EXPECT_GE(Contrast(MeanColour("排行榜内底", {14, 12, 40, 28}), 0xF3F3F3), 4.5);
  EXPECT_GE(Contrast(MeanColour("排行榜内底", {14, 60, inner.right - 14, 80}), 0x344447), 4.5);
}

// The daily sign-in panel in the ranking board's frame on the table's middle
// (fx, fy), its calendar's pane P on the left (centred 3 pixels left of the
// frame's middle less half its width) and its milestones' pane on the right
// (xR, as far right). On P, today's line ("黑体" 15) centred at (170, 285),
// with the silver day's words the longest: "本次签到奖励银子     两". Under it
// the sign-in button at (fx - 180, fy + 140), above it today's picture at
// (fx - 180, fy + 80). The milestone row k (7, 14, 21 and 28 days) at
// (xR, fy - 68 + 60k), a frameless row: its top line "奖励银子      两"
// ("黑体" 16, 0x68463D) centred at (190, 10) with the amount (white "黑体"
// 19, up to four digits) at (213, 9) in its gap, the days' line
// "连续签到28天可领取" (white, 15) centred at (190, 35); its coin pile at
// (xR - 50, fy - 80 + 60k) and its claim button at (fx + 235, fy - 60 + 60k).
TEST_F(BoardWords, TheSignInPanelsWordsStayClearOfItsButtonsAndPictures) {
  const char* const rows[] = {"签到7天", "签到14天", "签到21天", "签到28天"};
  const char* const piles[] = {"签到银两少", "签到银两中", "签到银两中", "签到银两多"};
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.what);
    const Box& a = screen.area;
    const int fx = a.left + (a.right - a.left) / 2, fy = a.top + (a.bottom - a.top) / 2;
    const int half = Width("签到内底框") / 2, xL = fx - half - 3, xR = fx + half + 3;
    const Box pane = Whole("签到内底框", xL, fy);
    const Box today = Centred(pane.left + 170, pane.top + 285, int(std::ceil(9 * 15 + 5 * 7.5)), 17);
    EXPECT_TRUE(Inside(today, Inset(pane, kFrame))) << today << " off the pane " << pane;
    EXPECT_FALSE(Meet(today, Shown("签到按钮", fx - 180, fy + 140))) << "today's line under the sign-in button";
    EXPECT_FALSE(Meet(today, Shown("签到银两多", fx - 180, fy + 80))) << "today's line under its picture";
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(rows[k]);
      const Box row = Whole(rows[k], xR, fy - 68 + 60 * k);
      const Box top = Centred(row.left + 190, row.top + 10, 5 * 16 + 6 * 8, 18);
      const Box days = Centred(row.left + 190, row.top + 35, int(8 * 15 + 2 * 7.5), 17);
      const Box pile = Shown(piles[k], xR - 50, fy - 80 + 60 * k);
      EXPECT_TRUE(Inside(top, row)) << top << " off " << row;
      EXPECT_TRUE(Inside(days, row)) << days << " off " << row;
      EXPECT_FALSE(Meet(top, pile)) << "the top line " << top << " under the coins " << pile;
      EXPECT_FALSE(Meet(days, pile)) << "the days' line " << days << " under the coins " << pile;
      EXPECT_FALSE(Meet(top, Shown("签到按钮可领取", fx + 235, fy - 60 + 60 * k))) << "the top line under the claim";
    }
  }
  // On each row the top line's words, its amount and the days' line can be read.
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    EXPECT_GE(Contrast(MeanColour(row, {126, 1, 190, 19}), 0x68463D), 3.0);
    EXPECT_GE(Contrast(MeanColour(row, {194, 1, 232, 19}), 0xFFFFFF), 3.0);
    EXPECT_GE(Contrast(MeanColour(row, {123, 27, 257, 43}), 0xFFFFFF), 3.0);
  }
}

// The ten-round board on the table's middle (x, y): the chest picture at
// (x - 50, y - 190), the chest button at (x + 130, y - 190), the claim
// button at (x + 130, y - 140), the close button at (x + 182, y - 105), the
// prize bar on (x, y), the rounds played (two digits) at (x + 12, y + 62)
// and the draws left (one digit) at (x - 10, y + 84); on the prize bar the
// prize (five digits) 50 right of its middle and 10 above it.
TEST_F(BoardWords, TheTenRoundBoardCarriesItsChestCountersAndPrize) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.what);
    const Box& a = screen.area;
    const int x = a.left + (a.right - a.left) / 2, y = a.top + (a.bottom - a.top) / 2;
    const Box board = Shown("bit_十局一抽奖信息", x, y);
    EXPECT_TRUE(Inside(board, a)) << board;
    const Box bar = Shown("bit_获奖红条", x, y);
    ExpectOnBoardAndApart({{"chest", Shown("bit_开宝箱", x - 50, y - 190)},
                           {"chest button", Shown("btn_开宝箱", x + 130, y - 190)},
                           {"claim button", Shown("btn_去领奖", x + 130, y - 140)},
                           {"close button", Shown("btn_活动关闭", x + 182, y - 105)},
                           {"prize bar", bar},
                           {"rounds played", Number(x + 12, y + 62, "digit_抽奖数字红", 2)},
                           {"draws left", Number(x - 10, y + 84, "digit_抽奖数字红", 1)}},
                          board, "the ten-round board");
    ExpectOnBoardAndApart({{"prize", Number(x + 50, y - 10, "digit_获奖数字", 5)}}, bar, "the prize bar");
  }
}

// A ranking row of the big winners writes "第%d名" and its amount 3 pixels
// below its top ("宋体" 12, from x 10 and 80); the own row writes its
// amount at (120, 10) and its rank at (85, 30) in "宋体" 14. No line of the
// rows' frames crosses those words: the gold of a frame is far lighter than
// the rows' grounds.
TEST_F(BoardWords, TheBigWinnersWordsStayOffTheirRowsLines) {
  const auto noGold = [&](const char* name, const Box& words) {
    int w = 0, h = 0;
    const ImageRecord* image = Record(name, &w, &h);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(Inside(words, {0, 0, w, h})) << name << " " << words;
    for (int py = words.top; py < words.bottom; ++py) {
      for (int px = words.left; px < words.right; ++px) {
        const uint32_t p = skin_test::PixelOf(image, px, py, 0);
        ASSERT_LT(int(p >> 16 & 0xFF), 150) << name << " at (" << px << ", " << py << ")";
      }
    }
  };
  noGold("活动说明2_03", Written(10, 3, 12, 12));
  noGold("活动说明2_02", {85, 10, 190, 30 + 14 + 5});
}

// The big winners' list unfolds under the lottery entry, which stands in
// the table's top-left corner (its left edge on the table's, 40 below its
// top), under the folded ranking button; the button then hangs 16 below the
// list's frame, inside the table.
TEST_F(BoardWords, TheUnfoldedBigWinnersClearTheLotteryEntry) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.what);
    const Box& a = screen.area;
    const Box entry = Whole("choujiang", a.left + Width("choujiang") / 2, a.top + 40);
    const Box frame = Whole("大赢家面板前景", a.left + Width("大赢家面板前景") / 2,
                            entry.bottom + 4 + Height("大赢家面板前景") / 2);
    EXPECT_FALSE(Meet(frame, entry)) << frame;
    EXPECT_FALSE(Meet(frame, Whole("btn_大赢家排行榜", a.left + Width("btn_大赢家排行榜") / 2,
                                   a.top + Height("btn_大赢家排行榜") / 2)));
    EXPECT_TRUE(Inside(Whole("btn_大赢家排行榜", (frame.left + frame.right) / 2, frame.bottom + 16), a));
  }
}

// The safe box's words "您在保险箱存有现银：" ("宋体" 12) stand at (13, y0)
// of its content, y0 = the advert's height + 15; the balance frame is drawn
// at (5, y0 + 5): it shows nothing under the words. The balance ("宋体" 25)
// 18 below y0 lies inside the frame.
TEST_F(BoardWords, TheSafeBoxsWordsStayClearOfTheBalanceFrame) {
  const int y0 = Height("保险箱广告") + 15;
  const Box words = Written(13, y0, 10, 12);
  int w = 0, h = 0;
  const ImageRecord* frame = Record("保险箱框线", &w, &h);
  ASSERT_NE(frame, nullptr);
  for (int py = std::max(words.top, y0 + 5); py < words.bottom; ++py) {
    for (int px = words.left; px < words.right; ++px) {
      ASSERT_EQ(skin_test::PixelOf(frame, px - 5, py - y0 - 5, 0) >> 24, 0u) << "frame under the words at " << px << ", " << py;
    }
  }
  const Box balance{5 + kFrame, y0 + 18, 5 + w - kFrame, y0 + 18 + 25 + 4};
  EXPECT_TRUE(Inside(balance, Inset({5, y0 + 5, 5 + w, y0 + 5 + h}, kFrame))) << balance;
}

// The level panel's name frame "玩家信息框" carries the level ("黑体" 14,
// as "Lv" and up to two digits) centred at (50, 38), the level's title
// (four characters of "宋体" 13) centred at (100, 40) and the name ("宋体"
// 13) centred at (78, 18): the words lie inside the frame's inner line and
// apart, the title 2 pixels clear of it. The longest title is four
// characters, as "初出茅庐".
TEST_F(BoardWords, TheLevelFramesWordsStayInsideItsFrame) {
  const Box frame = Whole("玩家信息框", Width("玩家信息框") / 2, Height("玩家信息框") / 2);
  ExpectOnBoardAndApart({{"level", Centred(50, 38, int(std::ceil(4 * 0.5 * 14)), 14 + 2)},
                         {"title with its clearance", Centred(100, 40, 4 * 13 + 4, 13 + 2)}},
                        frame, "the level's name frame");
  EXPECT_TRUE(Inside(Centred(78, 18, 4 * 13, 13 + 2), Inset(frame, kFrame))) << "a name of four characters";
}

// The settings board: each row's check box "复选框" centred 35 right of the
// board's left edge and 55 + 28 r below its top; the label's words ("宋体"
// 12) start at the label sprite's left + its text x, the sprite centred 40
// left of the board's middle (310 wide, text at 20) for the first row and
// 80 right of its left edge for the others (100 or 105 wide, text at 18).
// No box comes within 3 pixels of its row's label, which ends on the board.
TEST_F(BoardWords, TheSettingsBoardsCheckBoxesLeaveTheirLabelsSeen) {
  constexpr int kFont = 12;
  struct Row {
    const char* label;
    double width;
    int textX;
  };
  const Row rows[] = {{"快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）", 310, 20},
                      {"打开背景音乐", 100, 18},
                      {"打开游戏音效", 100, 18},
                      {"打牌时保持安静", 105, 18},
                      {"不接受看牌请求", 105, 18}};
  const Box board = Whole("bit_gamesetboard", Width("bit_gamesetboard") / 2, Height("bit_gamesetboard") / 2);
  const double middle = (board.left + board.right) / 2.0;
  for (int r = 0; r < 5; ++r) {
    const int y = board.top + 55 + 28 * r;
    const Box box = Whole("复选框", board.left + 35, y);
    const double centre = r == 0 ? middle - 40 : board.left + 80;
    const int textLeft = int(std::floor(centre - rows[r].width / 2)) + rows[r].textX;
    const int chars = int(std::string(rows[r].label).size() / 3);
    const Box words{textLeft, y - kFont / 2, textLeft + chars * kFont, y + kFont / 2};
    EXPECT_FALSE(Meet(Inset(box, -3), words)) << rows[r].label << ": box " << box << " by " << words;
    EXPECT_TRUE(Inside(words, Inset(board, kFrame))) << rows[r].label << " " << words << " off " << board;
  }
}

}  // namespace board_words
