// The default skin's pictures where the table's layout rules put them: the
// flower rows beside the two name plates, the auto-play words over the
// clock, the activity buttons in the table's top corners and the prize
// panel's cells. A picture counts by what it shows (its pixels that are not
// clear, over all its frames), placed by the rule its user follows; the
// rules are written out here from the table's layout, each at its use.

#include <string>
#include <vector>

#include "tests/skin/SkinPictures.h"

namespace {

using skin_test::Box;
using skin_test::Inside;
using skin_test::Meet;

// "MainGame" of the client's frame on a screen: the side panel folded away
// on screens up to 1050 wide (x 1 to W - 9, y 25 to H - 4), and a table
// wider than 1080, on which a player sees the level panel instead of the
// name plate and the flower rows move onto the plate's place.
struct Table {
  const char* what;
  Box area;
  bool wide;
};
constexpr Table kTables[] = {
    {"800 x 600", {1, 25, 791, 596}, false},
    {"1024 x 768", {1, 25, 1015, 764}, false},
    {"1366 x 768, side panel out", {1, 25, 1101, 764}, true},
};

constexpr int kOwnSeat = 3, kTopSeat = 1;
constexpr const char* kFlowers[8] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};

class SkinLayout : public skin_test::SkinPictures {
 protected:
  // The name plate of a seat: centred on the table's middle line, its
  // bottom 4 pixels below the table's (own seat) or its top on the table's.
  Box Face(const Box& area, int seat) {
    const int w = area.right - area.left, h = Height("PlayerBoardSmall");
    return Whole("PlayerBoardSmall", area.left + w / 2, seat == kOwnSeat ? area.bottom - h / 2 + 4 : area.top + h / 2);
  }
  // The centre of the flower row's plate picture: beside the name plate on
  // a narrow table (the own row ending 60 pixels into the plate's left end,
  // the opposite one starting 5 pixels inside its right end), 40 pixels
  // right of the plate's centre on a wide one.
  void FlowerRowCentre(const Table& table, int seat, int* x, int* y) {
    const Box face = Face(table.area, seat);
    const int bw = Width("花字底"), faceX = (face.left + face.right) / 2, faceY = (face.top + face.bottom) / 2;
    if (seat == kOwnSeat) {
      *x = table.wide ? faceX + 40 : face.left - bw / 2 + 60;
      *y = table.area.bottom - 20;
    } else {
      *x = table.wide ? faceX + 40 : face.right + bw / 2 - 5;
      *y = table.wide ? faceY : faceY - 2;
    }
  }

};

// Every flower mark is 27 pixels right of the one before, the first 32
// right of the row picture's left edge, all on its middle line.
TEST_F(SkinLayout, AllEightFlowersStandOnTheirRowAndOffTheNamePlate) {
  for (const Table& table : kTables) {
    for (int seat : {kOwnSeat, kTopSeat}) {
      SCOPED_TRACE(std::string(table.what) + (seat == kOwnSeat ? ", own seat" : ", opposite seat"));
      int x = 0, y = 0;
      FlowerRowCentre(table, seat, &x, &y);
      const Box plate = Shown("花字底", x, y);
      const Box face = Face(table.area, seat);
      EXPECT_TRUE(Inside(plate, table.area)) << plate;
      // On a wide table the player sees the level panel, not the name plate.
      if (!table.wide) {
        EXPECT_FALSE(Meet(plate, face)) << plate << " over the name plate " << face;
      }
      const int rowLeft = x - Width("花字底") / 2;
      for (int i = 0; i < 8; ++i) {
        const Box mark = Shown(kFlowers[i], rowLeft + 15 + 17 + 27 * i, y);
        EXPECT_TRUE(Inside(mark, plate)) << kFlowers[i] << " " << mark << " off its row " << plate;
        if (!table.wide) {
          EXPECT_FALSE(Meet(mark, face)) << kFlowers[i] << " " << mark << " over " << face;
        }
      }
    }
  }
}

// The auto-play picture is centred 35 pixels above the table's middle,
// where the clock stands: its hand with the right edge on the middle line
// (the game information board starts there), the start phases' dial
// centred on the line or also left of it.
TEST_F(SkinLayout, TheAutoPlayWordsLeaveTheClockAndTheGameBoardInSight) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.what);
    const Box& a = table.area;
    const int cx = a.left + (a.right - a.left) / 2, cy = a.top + (a.bottom - a.top) / 2 - 35;
    const Box words = Shown("animation_autoplaying", cx, cy);
    EXPECT_TRUE(Inside(words, a)) << words;
    EXPECT_LE(words.right, cx) << words << " over the game information board";
    for (const Box& clock : {Whole("clock_hand_big", cx - Width("clock_hand_big") / 2, cy),
                             Whole("clock_hand_Start", cx, cy),
                             Whole("clock_hand_Start", cx - Width("clock_hand_Start") / 2, cy)}) {
      EXPECT_FALSE(Meet(words, clock)) << words << " over the clock " << clock;
    }
  }
}

// Top right: the ten-round lottery button with the corner as its top right
// corner, its tip at the same place and drawn within it (the tip is a part
// of its button: what it draws must not reach the opposite hand below), then the recharge and ranking buttons 5 pixels
// in from the edge, centred 75 and 140 pixels down; the opposite flower row
// reaches toward them on a narrow table. Top left: the folded big-winner
// button in the corner, the lottery entry with its left edge on the
// table's, centred 40 pixels down, its glow 1 left and 2 down of it, and on
// a table at most 800 wide or 600 high, when the game's flags ask for the
// compact place, the ticket icon 5 pixels in from the edge, 75 down.
TEST_F(SkinLayout, TheActivityButtonsInTheTopCornersStandApart) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.what);
    const Box& a = table.area;
    const auto corner = [&](const char* name) { return Shown(name, a.right - Width(name) / 2, a.top + Height(name) / 2); };
    const auto edge = [&](const char* name, int down) { return Shown(name, a.right - Width(name) / 2 - 5, a.top + down); };
    int x = 0, y = 0;
    FlowerRowCentre(table, kTopSeat, &x, &y);
    const Box right[] = {corner("btn_十局抽大奖"), edge("充值按钮", 75), edge("排行榜图标按钮", 140), Shown("花字底", x, y)};
    const Box tip = corner("btn_十局抽大奖提示");
    EXPECT_TRUE(Inside(tip, right[0])) << "the tip " << tip << " off its button " << right[0];
    const int entryX = a.left + Width("choujiang") / 2, entryY = a.top + 40;
    std::vector<Box> left = {Shown("btn_大赢家排行榜", a.left + Width("btn_大赢家排行榜") / 2, a.top + Height("btn_大赢家排行榜") / 2),
                             Shown("choujiang", entryX, entryY), Shown("choujiangdonghua", entryX - 1, entryY + 2)};
    if (a.right - a.left <= 800 || a.bottom - a.top <= 600) {
      left.push_back(Shown("btnShowAct", a.left + 5 + Width("btnShowAct") / 2, a.top + 75));
    }
    for (size_t i = 0; i < std::size(right); ++i) {
      for (size_t j = i + 1; j < std::size(right); ++j) EXPECT_FALSE(Meet(right[i], right[j])) << right[i] << " and " << right[j];
    }
    for (size_t i = 0; i < left.size(); ++i) {
      for (size_t j = i + 1; j < left.size(); ++j) {
        // The entry's glow lies over the entry itself.
        if (i != 1 || j != 2) {
          EXPECT_FALSE(Meet(left[i], left[j])) << left[i] << " and " << left[j];
        }
      }
    }
  }
}

// A prize cell is its picture P with the exchange button and the prize's
// words under it: both centred H / 2 + 2 below P's bottom (H the button's
// height), the button on P's middle, the words 15 pixels right of it in a
// 12-pixel font on a line P's width + 24 wide. The panel places the cell
// (P's width, P's height + H) at its centre, four to a page in two rows
// from (21, 126) of the panel's background, over the page buttons, whose
// bottom edge is 55 pixels above the background's.
TEST_F(SkinLayout, APrizesWordsShowBesideItsExchangeButtonAndTheCellsClearThePageButtons) {
  const int panelBottom = Height("Act_DealFrameBK");
  const int pw = Width("bitPrizePic0"), ph = Height("bitPrizePic0"), dealH = Height("btnDeal");
  const int w = pw, h = ph + dealH, gapX = 2 * (151 - w) / 3, gapY = 2 * (133 - h) / 3;
  struct Part {
    std::string what;
    Box box;
  };
  std::vector<Part> parts;
  for (int place = 0; place < 4; ++place) {
    const int row = place / 2, column = place % 2;
    const int left = 21 + gapX + column * (w + gapX), top = 126 + row * (h + gapY + 5);
    const int px = left + w / 2, py = top + h / 2;
    const int lineY = py - ph / 2 + ph + dealH / 2 + 2;
    const std::string cell = "cell " + std::to_string(place) + " ";
    parts.push_back({cell + "picture", Shown("bitPrizePic0", px, py)});
    parts.push_back({cell + "button", Shown("btnDeal", px, lineY)});
    parts.push_back({cell + "words", {px + 15 - (pw + 24) / 2, lineY - 6, px + 15 + (pw + 24) / 2, lineY + 6 + 2}});
  }
  for (const char* page : {"btnPage0", "btnPage1"}) {
    const int x = 160 + (page[7] - '0') * (Width(page) + 2);
    parts.push_back({page, Shown(page, x, panelBottom - 55 - Height(page) / 2)});
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      EXPECT_FALSE(Meet(parts[i].box, parts[j].box))
          << parts[i].what << " " << parts[i].box << " meets " << parts[j].what << " " << parts[j].box;
    }
  }
}

}  // namespace
