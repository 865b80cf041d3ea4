/*
 * Draws the current round's task as a strip of pictures and digits whose content depends on the
 * range the task number falls in. The parts are created once and hidden; UpdateTasksBar then reads
 * the task and reward from the game data, picks the skins and frames, and stacks the parts around
 * the bar by fixed offsets. It can run in full, which shows the parts, or only re-place them,
 * which leaves their visibility alone. The bar must exist before an update does anything.
 */
#include <initializer_list>

#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"

namespace table {

// The tasks bar at the table's left edge: the hand's task (a pung or a kong
// of a tile, a fan pattern or a number of doublings), its reward and, after
// the round, whether it was met.

namespace {

// Task kinds: pungs of a tile, fan patterns, kongs of a tile, doublings.
constexpr int32_t FIRST_FAN_TASK = 16;
// The kinds split without gaps: 0 to 15 pungs, 16 to 47 fan patterns, 48 to 63 kongs, 64 to 68
// doublings. Each kind's offset within its range selects the tile, frame or count.
constexpr int32_t FIRST_KONG_TASK = 48;
constexpr int32_t FIRST_DOUBLING_TASK = 64;
constexpr int32_t TASK_KINDS = 69;
constexpr int32_t MIN_TASK_REWARD = 1;
constexpr int32_t MAX_TASK_REWARD = 8;
// Tiles of a task: the nine of the suit, then the seven honours from frame 27 of the tile strip.
constexpr int32_t TASK_SUIT_TILES = 9;
constexpr int32_t HONOUR_FRAME = 27;

}  // namespace

// Suit tiles keep their index, so 4 gives frame 4. Honours jump ahead: index 9 gives 9 - 9 + 27 =
// 27, and the last one, 15, gives 33.
int32_t CDuoTableView::TaskTileFrame(int32_t tileIndex) {
  return tileIndex < TASK_SUIT_TILES ? tileIndex : tileIndex - TASK_SUIT_TILES + HONOUR_FRAME;
}

bool CDuoTableView::IsFanOrDoublingTask(int32_t kind) {
  return (kind >= FIRST_FAN_TASK && kind < FIRST_KONG_TASK) || kind >= FIRST_DOUBLING_TASK;
}

void CDuoTableView::CreateTasksBar() {
  auto digits = [&](const char* skinName) {
    auto* display = new CNumberDisplay;
    AddObject(display);
    display->CreateDigits(skinName, IMAGE_TEXT_GLYPH_SIZE);
    return display;
  };
  m_pTaskRewardDigits = digits("任务_奖励数字");
  m_pTaskDoubleDigits = digits("任务_加倍次数数字");
  ImagePlacement image;
  auto picture = [&](const char* skinName, int32_t frame) { return CreateImage(GetImage(&image, skinName, frame)); };
  m_pTaskIcon = picture("任务_碰", 0);
  m_pTaskBack = picture("任务_倍数底", 0);
  m_pTaskBar = picture("杠碰任务栏", 0);
  m_pTaskFailCover = picture("任务栏_失败遮盖", 0);
  m_pTaskDone = picture("任务_完成", 0);
  m_pTaskFans = picture("任务_番数", 0);
  m_pTaskDouble = picture("任务_加倍", 0);
  m_pTaskTile = picture("800_middle3", 1);
  ShowTasksBar(0);
}

// Switches all ten parts together, whatever the kind. Showing a single task therefore goes through
// UpdateTasksBar, which brings back just the parts its kind uses.
void CDuoTableView::ShowTasksBar(int show) {
  for (CEngineObject* object : std::initializer_list<CEngineObject*>{
           m_pTaskRewardDigits, m_pTaskDoubleDigits, m_pTaskIcon, m_pTaskBack, m_pTaskBar, m_pTaskFailCover,
           m_pTaskDone, m_pTaskFans, m_pTaskDouble, m_pTaskTile}) {
    ShowOrHide(object, show != 0);
  }
}

// With placeOnly nonzero the parts move but stay hidden or shown as they were. With zero the bar
// is rebuilt and shown for the current task.
void CDuoTableView::UpdateTasksBar(int placeOnly) {
  CDuoGameData* store = GetGameData();
  if (store == nullptr || m_pTaskBar == nullptr) return;
  const int32_t kind = store->GetRoundTaskKind();
  const int32_t reward = store->GetRoundTaskMultiplier();
  // A kind outside the task kinds means the round has no task (the server sends -1 then).
  if (kind < 0 || kind >= TASK_KINDS) return;
  // An unusable reward leaves the bar untouched. It is logged on a full update alone, so repeated
  // re-placing does not fill the log.
  if (reward < MIN_TASK_REWARD || reward > MAX_TASK_REWARD) {
    if (placeOnly == 0) WriteRunLog("table: task kind %d with reward %d skipped", kind, reward);
    return;
  }
  const bool finished = store->GetGameFlags() == 0;
  auto place = [&](CEngineObject* object, double x, double y, double z) {
    if (object == nullptr) return;
    object->SetPosition(x, y);
    object->SetZ(z);
    if (placeOnly == 0) object->Show();
    object->Invalidate();
  };
  auto picture = [&](CEngineImage* target, const char* skinName, int32_t frame) {
    ImagePlacement image;
    if (target != nullptr) target->SetImage(GetImage(&image, skinName, frame), true);
  };

  picture(m_pTaskBar, IsFanOrDoublingTask(kind) ? "胡加倍任务栏" : "杠碰任务栏", 0);
  EngineRect area;
  GetAreaRect(&area);
  // Positions are centres: half the width plus 5 leaves a gap of 5 at the left edge. The skin is
  // set first because the width comes from it.
  m_pTaskBar->SetPosition(area.left + m_pTaskBar->GetWidth() / 2 + 5, area.top + (area.bottom - area.top) / 2);
  if (placeOnly == 0) {
    // Hiding everything first removes parts that a task of another kind, or an earlier result
    // mark, left on the bar.
    ShowTasksBar(0);
    m_pTaskBar->Show();
  }
  m_pTaskBar->Invalidate();
  const double x = m_pTaskBar->GetX(), y = m_pTaskBar->GetY(), z = m_pTaskBar->GetZ();
  const double top = m_pTaskBar->GetTop(), bottom = m_pTaskBar->GetBottom();

  if (m_pTaskRewardDigits != nullptr) m_pTaskRewardDigits->SetValue(reward - 1);
  if (kind < FIRST_FAN_TASK || (kind >= FIRST_KONG_TASK && kind < FIRST_DOUBLING_TASK)) {
    const bool pung = kind < FIRST_FAN_TASK;
    picture(m_pTaskIcon, pung ? "任务_碰" : "任务_杠", 0);
    // Kong kind 58 becomes index 10, hence frame 28; pung kind 3 is used directly as frame 3.
    picture(m_pTaskTile, "800_middle3", TaskTileFrame(pung ? kind : kind - FIRST_KONG_TASK));
    place(m_pTaskIcon, x, top + 50, z + 1);
    place(m_pTaskBack, x, top + 70, z + 1);
    place(m_pTaskTile, x, top + 70, z + 2);
    place(m_pTaskRewardDigits, x, bottom - 70, z + 2);
  } else if (kind < FIRST_KONG_TASK) {
    picture(m_pTaskIcon, "任务_胡", 0);
    picture(m_pTaskFans, "任务_番数", kind - FIRST_FAN_TASK);
    place(m_pTaskIcon, x, top + 50, z + 1);
    place(m_pTaskBack, x + 15, y - 15, z + 1);
    place(m_pTaskFans, x + 15, y - 15, z + 2);
    place(m_pTaskRewardDigits, x, bottom - 80, z + 2);
  } else {
    if (m_pTaskDoubleDigits != nullptr) m_pTaskDoubleDigits->SetValue(kind - FIRST_DOUBLING_TASK);
    place(m_pTaskDouble, x, y - 50, z + 1);
    place(m_pTaskDoubleDigits, x, y, z + 2);
    place(m_pTaskRewardDigits, x, bottom - 80, z + 2);
  }
  // The result mark lies at z + 3, over the task parts, which reach z + 2.
  if (finished) place(store->IsRoundTaskDone() ? m_pTaskDone : m_pTaskFailCover, x, top + 115, z + 3);
}

}  // namespace table
