// Blocks forwarding to their body, areas and their hooks, and the cursor object.

#include <filesystem>
#include <string>

#include "engine/scene/CEngineArea.h"
#include "engine/scene/CEngineBlock.h"
#include "engine/scene/CEngineCursor.h"
#include "platform/ProgramFolder.h"
#include "tests/engine_scene/SceneFixture.h"

namespace scene_test {
namespace {

// Notes the id of each event the block handles, in order, before the normal handling goes on.
class RecordingBlock : public CEngineBlock {
 public:
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(ev->eventId);
    return CEngineBlock::HandleEvent(ev);
  }
  std::vector<uint32_t> got;
};

// Block and body differ in place and size, 10 by 10 at (50, 50) against 30 by 20 at (80, 80), so a
// getter's answer tells which of the two gave it. The body is not linked here; each test calls
// SetBody with the flags it needs.
class BlockTest : public SceneFixture {
 protected:
  BlockTest() {
    block = new RecordingBlock;
    block->SetSize(10, 10);
    block->SetPosition(50, 50);
    block->Show();
    objects->AddObject(block, nullptr);
    body = Add(80, 80, 30, 20);
  }
  RecordingBlock* block = nullptr;
  Probe* body = nullptr;
};

TEST_F(BlockTest, WithoutABodyTheBlockAnswersForItself) {
  // Without a body GetBody answers the block itself, not null, so callers can use the result
  // directly.
  EXPECT_EQ(block->GetBody(), block);
  EXPECT_EQ(block->GetWidth(), 10.0);
  EXPECT_EQ(block->GetX(), 50.0);
}

TEST_F(BlockTest, TheBodyAnswersWhatItsLinkFollows) {
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  // The size changes after the link is made, so 44 shows that the width follows the body and is
  // not a value remembered by SetBody.
  body->SetSize(44, 20);
  EXPECT_EQ(block->GetWidth(), 44.0);
  EXPECT_TRUE(block->IsPassThrough());
  // The qualified call bypasses any override and reads the flags stored in the block itself, not
  // those of the body.
  EXPECT_TRUE(block->CEngineObject::GetFlags() & OBJECT_FLAG_PASS_THROUGH);
  EXPECT_EQ(block->GetX(), 80.0);

  // Setting the same body again replaces the link flags. Without the move link the block's own
  // position counts once more, for GetX as well as for the hit test.
  block->SetBody(body, CHILD_LINK_SIZE);  // no CHILD_LINK_MOVE
  EXPECT_EQ(block->GetX(), 50.0);
  EXPECT_TRUE(block->HitTest(50, 50));
  EXPECT_FALSE(block->HitTest(80, 80));
}

TEST_F(BlockTest, SetZPutsTheBodyAtTheDepthAndItsChildrenKeepTheirDistance) {
  block->SetZ(10.0);
  body->SetZ(300.0);
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  Probe* label = Add(0, 0, 1, 1);
  label->SetZ(300.5);
  block->AddChild(label, CHILD_LINK_FOLLOW_ALL);
  // The shift is measured from the body's depth: 300 to 1000 is 700, which takes the label from
  // 300.5 to 1000.5. Measured from the block's own 10 it would be 990, and the label would land at
  // 1290.5.
  block->SetZ(1000.0);
  EXPECT_EQ(block->GetZ(), 1000.0);
  EXPECT_EQ(body->GetZ(), 1000.0);
  EXPECT_EQ(label->GetZ(), 1000.5);
}

TEST_F(BlockTest, TheBlockItselfTakesTheFocusGivenToItsBody) {
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  block->SetFocusable(true);
  EXPECT_FALSE(body->IsFocusable());
  // The body is what lies under the pointer or in the tree, but the search that starts from its id
  // ends at the block. An answer of 0 means that nothing focusable was found.
  EXPECT_EQ(objects->FindFocusable(body->GetId()), block->GetId());
  EXPECT_EQ(objects->FindFocusable(block->GetId()), block->GetId());
  block->SetFocusable(false);
  EXPECT_EQ(objects->FindFocusable(body->GetId()), 0u);
}

TEST_F(BlockTest, ChildrenAndBindingsGoToTheBody) {
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  Probe* c = Add(0, 0, 1, 1);
  // The call is forwarded, so the child hangs under the body, and the link flags can still be
  // asked for through the block.
  block->AddChild(c, CHILD_LINK_MOVE);
  EXPECT_TRUE(body->HasChild(c->GetId()));
  EXPECT_EQ(block->GetChildLinkFlags(c->GetId()), CHILD_LINK_MOVE);
  block->RemoveChild(c->GetId());
  EXPECT_FALSE(body->HasChild(c->GetId()));

  // The binding is repeated on the body with the block's id as its target, so a click that reaches
  // the body is reported to the block.
  block->BindEventToSelf(EVENT_CLICK);
  const EngineEvent* repeated = body->FindBinding(EVENT_CLICK);
  ASSERT_NE(repeated, nullptr);
  EXPECT_EQ(repeated->targetId, block->GetId());
}

TEST_F(BlockTest, DisablingClearsTheBodysInputAndTellsTheBlockAtOnce) {
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  block->SetInputEnabled(true);
  EXPECT_TRUE(body->IsInputEnabled());
  block->Enable(false);
  EXPECT_FALSE(body->IsInputEnabled());
  EXPECT_FALSE(block->IsInputEnabled());
  // No tick has run, so the event arrived inside Enable itself, and nothing else was sent to the
  // block on the way.
  EXPECT_EQ(block->got, (std::vector<uint32_t>{EVENT_BLOCK_DISABLED}));
}

TEST_F(BlockTest, ASecondBodyReplacesTheFirst) {
  block->SetBody(body, CHILD_LINK_FOLLOW_ALL);
  Probe* second = Add(0, 0, 5, 5);
  block->SetBody(second, CHILD_LINK_FOLLOW_ALL);
  // Child calls on a block go to its body, so the qualified form is needed to look into the
  // block's own list, where the body is linked.
  EXPECT_FALSE(block->CEngineObject::HasChild(body->GetId()));
  EXPECT_TRUE(block->CEngineObject::HasChild(second->GetId()));
  EXPECT_EQ(body->GetParent(), nullptr);
  EXPECT_EQ(block->GetBody(), second);
}

TEST_F(BlockTest, AreasLayOutOnEveryRectangleAndLockTheEngine) {
  struct Area : CEngineArea {
    void Layout() override { ++layouts; }
    int layouts = 0;
  };
  auto* area = new Area;
  objects->AddObject(area, nullptr);
  const EngineRect r = MakeRect(0, 0, 300, 200);
  area->SetAreaRect(&r);
  // The same rectangle is passed again on purpose: the area does not compare it with the old one,
  // and a second layout is expected.
  area->SetAreaRect(&r);
  EXPECT_EQ(area->layouts, 2);
  EngineRect out;
  EXPECT_EQ(*area->GetAreaRect(&out), r);
  area->LockEngine();
  area->LockEngine();  // recursive
  // Everything runs on one thread, so a lock that could not be entered again would hang at the
  // second LockEngine or here. Each lock needs its own unlock afterwards.
  Tick();               // a tick on the same thread enters too
  area->UnlockEngine();
  area->UnlockEngine();
}

using CursorTest = SceneFixture;

TEST_F(CursorTest, HandAndArrowFallBackToTheSystemCursors) {
  auto* cursor = new CEngineCursor;
  objects->AddObject(cursor, nullptr);
  EXPECT_EQ(objects->FindObjectByName(CURSOR_OBJECT_NAME), cursor);
  EngineEvent apply{cursor->GetId(), EVENT_CURSOR_APPLY, 0, 0};
  // The current cursor belongs to the platform and not to the test, so one set earlier has to be
  // cleared before "nothing applied" can be checked.
  platform::SetCursor(nullptr);
  EXPECT_EQ(cursor->HandleEvent(&apply), 1);  // nothing chosen yet: nothing applied
  EXPECT_EQ(platform::GetCursor(), nullptr);

  EngineEvent hand{cursor->GetId(), EVENT_CURSOR_HAND, 0, 0};
  cursor->HandleEvent(&hand);
  EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(nullptr, platform::IDC_HAND));
  EngineEvent arrow{cursor->GetId(), EVENT_CURSOR_ARROW, 0, 0};
  cursor->HandleEvent(&arrow);
  EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(nullptr, platform::IDC_ARROW));
  // An event the cursor object does not know is answered with 0, unlike the apply event, which
  // gives 1 even when there is nothing to apply.
  EngineEvent other{cursor->GetId(), EVENT_CLICK, 0, 0};
  EXPECT_EQ(cursor->HandleEvent(&other), 0);
}

TEST_F(CursorTest, StoredCursorsWinAndIdsAreNotReplaced) {
  auto* cursor = new CEngineCursor;
  objects->AddObject(cursor, nullptr);
  const uint32_t pixels[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
  // The test creates this handle and destroys it at the end, after the last use of the cursor
  // object here.
  platform::HCURSOR custom = platform::CreateCursorFromPixels(0, 0, 2, 2, pixels);
  cursor->SetCursorHandle(custom);
  EXPECT_EQ(platform::GetCursor(), custom);
  // A null handle is ignored and the custom cursor stays current.
  cursor->SetCursorHandle(nullptr);
  EXPECT_EQ(cursor->GetCurrent(), custom);

  EXPECT_NE(cursor->LoadSystemCursor(platform::IDC_CROSS, CURSOR_ID_HAND), nullptr);
  // The hand id is already taken by the cross, so this load answers null. The hand event below
  // still brings up the cross, which shows the first entry survived.
  EXPECT_EQ(cursor->LoadSystemCursor(platform::IDC_WAIT, CURSOR_ID_HAND), nullptr);
  EXPECT_EQ(cursor->LoadCursorFile("/nonexistent/hand.cur", 7), nullptr);
  // A failed load must not leave an entry behind under its id.
  EXPECT_EQ(cursor->FindCursor(7), nullptr);
  EngineEvent hand{cursor->GetId(), EVENT_CURSOR_HAND, 0, 0};
  cursor->HandleEvent(&hand);
  EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(nullptr, platform::IDC_CROSS));
  platform::DestroyCursor(custom);
}

// The table's cursors: the program's resources 288 (normal) and 291 (hand),
// files shipped in the program folder.
TEST_F(CursorTest, ProgramCursorResourcesLoadUnderTheirIds) {
  auto* cursor = new CEngineCursor;
  objects->AddObject(cursor, nullptr);
  // The program folder is shared by the whole process, so it is put back before the ASSERT lines,
  // which would leave the test early on a failure.
  const std::string previous = platform::ProgramFolder();
  platform::SetProgramFolder(PROGRAM_FILES_DIR);
  platform::HCURSOR normal = cursor->LoadCursorResource(288, CURSOR_ID_NORMAL);
  // Only the low 16 bits count: 0x10000 | 291 is 65827, and cutting it to 16 bits gives 291 again.
  platform::HCURSOR hand = cursor->LoadCursorResource(0x10000 | 291, CURSOR_ID_HAND);  // a 16-bit number
  EXPECT_EQ(cursor->LoadCursorResource(288, CURSOR_ID_HAND), nullptr);  // id taken
  platform::SetProgramFolder(previous);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(normal, platform::LoadCursor(platform::ProgramInstance(), 288));
  EXPECT_EQ(hand, platform::LoadCursor(platform::ProgramInstance(), 291));
  EngineEvent handEvent{cursor->GetId(), EVENT_CURSOR_HAND, 0, 0};
  cursor->HandleEvent(&handEvent);
  EXPECT_EQ(platform::GetCursor(), hand);
  // Takes effect at once, with no event needed to apply it.
  cursor->UseResourceCursor(288);
  EXPECT_EQ(platform::GetCursor(), normal);
}

// Cursor file names are GBK texts with Windows separators.
TEST_F(CursorTest, CursorFileNamesAreConvertedForTheDisk) {
  auto* cursor = new CEngineCursor;
  objects->AddObject(cursor, nullptr);
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / reinterpret_cast<const char*>(u8"鼠标");
  std::filesystem::create_directories(folder);
  // Overwriting lets the test run again when an aborted run has left the folder behind.
  std::filesystem::copy_file(std::filesystem::path(PROGRAM_FILES_DIR) / "cursors" / "291.cur",
                             folder / reinterpret_cast<const char*>(u8"手.cur"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string gbkPath = std::string(::testing::TempDir()) + "鼠标\\手.cur";
  // A failed EXPECT lets the test go on, so the folder below is removed either way.
  EXPECT_NE(cursor->LoadCursorFile(gbkPath.c_str(), 5), nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace scene_test
