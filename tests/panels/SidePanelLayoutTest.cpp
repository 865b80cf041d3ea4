// The two-player panel's stacking, computed by hand from the skin sizes of
// the fixture (halves of odd sizes truncated as the engine reports edges): advert bar 4 × 26 + 16 + 22 + 25 + 1 = 168 high, user list
// 22 + 3 × 20 + 16 = 98, input bar 60, separator strip 10.

#include "engine/scene/CEngineSprite.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

struct Rect {
  int left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

Rect RectOf(const CEngineObject* object) {
  if (object == nullptr || !object->IsShown()) return {0, 0, 0, 0};
  return {int(object->GetLeft()), int(object->GetTop()), int(object->GetRight()), int(object->GetBottom())};
}

struct LayoutCase {
  const char* what;
  EngineRect area;
  int screenHeight;
  bool matchMode;
  Rect advert, userList, matchList, chat, input, backdrop, strip;
};

class Layout : public SidePanelFixture, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // The later bars stand in as named blocks of their own.
  void AddStandIn(const char* name) {
    auto* bar = new CEngineBlock;
    owner->AddObject(bar);
    bar->SetName(name);
    bar->Show();
  }
};

const Rect kNone{0, 0, 0, 0};

const LayoutCase kCases[] = {
    {"NormalRoom", {550, 30, 800, 600}, 600, false,
     {554, 30, 796, 198}, {554, 200, 796, 298}, kNone, {550, 302, 800, 540}, {550, 540, 800, 600},
     {550, 30, 800, 302}, {550, 191, 800, 201}},
    // A screen higher than 600 pixels leaves a gap of 3 instead of 6.
    {"TallerScreen", {550, 30, 800, 600}, 768, false,
     {554, 30, 796, 198}, {554, 200, 796, 298}, kNone, {550, 299, 800, 540}, {550, 540, 800, 600},
     {550, 30, 800, 302}, {550, 191, 800, 201}},
    // An odd width puts the chat box's centre one pixel right of the others'.
    {"OddWidth", {550, 30, 801, 600}, 600, false,
     {553, 30, 796, 198}, {553, 200, 796, 298}, kNone, {550, 302, 801, 540}, {549, 540, 800, 600},
     {549, 30, 800, 302}, {549, 191, 800, 201}},
    // The match list is centred by its skin image's height (150) before it takes it.
    {"MatchRoom", {550, 30, 800, 600}, 600, true,
     kNone, kNone, {554, 30, 796, 180}, {550, 180, 800, 540}, {550, 540, 800, 600}, kNone, kNone},
    {"NoRoomForTheChatBox", {550, 30, 800, 330}, 600, false,
     {554, 30, 796, 198}, {554, 200, 796, 298}, kNone, kNone, {550, 270, 800, 330},
     {550, 30, 800, 302}, {550, 191, 800, 201}},
};

TEST_P(Layout, BarsAndSpritesStackAsComputedByHand) {
  const LayoutCase& c = GetParam();
  paint->Resize(800, c.screenHeight);
  app.matchMode = c.matchMode;
  panels::CDuoSubSystem* panel = MakePanel(c.area);
  if (!c.matchMode) {
    AddStandIn(panels::USER_LIST_BAR_NAME);
  }
  panel->SetAreaRect(&c.area);
  EXPECT_EQ(RectOf(Find<CEngineObject>(panels::ADVERT_BAR_NAME)), c.advert);
  EXPECT_EQ(RectOf(Find<CEngineObject>(panels::USER_LIST_BAR_NAME)), c.userList);
  EXPECT_EQ(RectOf(Find<CEngineObject>(panels::MATCH_LIST_BAR_NAME)), c.matchList);
  EXPECT_EQ(RectOf(Find<CEngineObject>(panels::CHAT_BOX_NAME)), c.chat);
  EXPECT_EQ(RectOf(Find<CEngineObject>(panels::INPUT_BAR_NAME)), c.input);
  EXPECT_EQ(RectOf(panel->GetBackground()), c.backdrop);
  EXPECT_EQ(RectOf(panel->GetBackgroundStrip()), c.strip);
}

INSTANTIATE_TEST_SUITE_P(Cases, Layout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.what; });

}  // namespace
}  // namespace panels_test
