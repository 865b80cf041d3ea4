#pragma once
// The whole two-player view as the program runs it, for the view's fuzz
// target and the test that holds its reset: the real view in a headless
// engine on a manual clock with the default skin, the real store and
// notification sink, the program's services and a request client with no
// server (every request is answered "not connected").
//
// An input is a list of steps, each a byte naming its kind followed by what
// it reads:
//   notification  an id byte (past the table's ids, the next four bytes are
//                 the id), a two-byte length and that many payload bytes,
//                 handed over in a block of their own exact size;
//   mouse         an action byte (move, left or right press or release, a
//                 left click) and two bytes scaled to the screen's x and y;
//   tile click    a byte naming a pool sprite, clicked at its picture's
//                 centre while the picture is shown;
//   clock         a byte of 40 ms units the clock moves on, in up to eight
//                 engine ticks;
//   area          a byte choosing the view's area (the whole screen or a
//                 smaller window's).
// After every step each pool sprite must stand in exactly one place or be
// free: a sprite lost or held twice aborts the run with where it happened.
// The window shows a frame every kDrawEvery steps and after the last one,
// and is minimised between: the scene goes on changing and the changes are
// drawn together at the next frame, as a player who brings the window back
// sees them. A frame puts every change through the drawing (placing the
// dirty areas, decoding pictures, the blits over hostile sizes and clips);
// the checks between frames are the state's.
//
// What a run leaves is observed as every registered object's state in
// registration order (ids aside), the store's records and the frame's
// pixels: two runs that observe alike left the same table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineRect.h"
#include "engine/core/FrameView.h"
#include "engine/core/ImageRecord.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectModule.h"
#include "platform/NarrowLiterals.h"
#include "platform/TextEncoding.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"
#include "tests/table/ViewServices.h"

// The reset's own comparisons, thousands an input, are the harness's and no
// guide to the fuzzer: under clang they are left out of its coverage.
#if defined(__clang__)
#define TABLEVIEWRUN_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define TABLEVIEWRUN_UNTRACED
#endif

namespace tableviewrun {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int64_t kClockStartMs = 1000;
constexpr size_t kDrawEvery = 16;
// A reset lets what the input left running (a deal's timers, tiles sliding
// to their places, objects removed on a later tick) finish in up to this
// many steps of the clock, the table reset again after each. A deal cut
// short by the input's end may need most of them: the dice's two throws,
// the deal's steps, then the fades its end starts (a fade steps once a tick).
constexpr int kFinishSteps = 60;
constexpr int64_t kFinishStepMs = 100;

constexpr uint32_t kIds[] = {
    201160, 201213, 211000, 211010, 211011, 211020, 211028, 211030, 211040, 211080, 211150, 211160,
    211202, 211230, 211240, 211300, 222170, 229160, 229165, 229170, 229175, 229180, 229185, 229190,
    229195, 229197, 229199, 229210, 229500, 229550, 229570, 229580, 229611, 229614, 229616, 229617,
    229618, 229619, 229622, 229623, 229624, 229625, 229700, 400012, 401011, 401020, 401030, 401031,
    401032, 401033, 401034, 401035, 19840342, 19840343, 19840344, 19840345,
};
constexpr size_t kIdCount = sizeof kIds / sizeof kIds[0];

enum Step { NOTIFICATION, MOUSE, TILE_CLICK, CLOCK, AREA, STEP_KINDS };
enum Mouse { MOVE, LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP, LEFT_CLICK, MOUSE_ACTIONS };

// The program's narrow literals are GBK, as the skin packages' names are; a
// compiler that keeps them UTF-8 (clang) needs the names spelled in GBK, or
// no package with a Chinese name is found and the view draws without them.
inline std::string PackagePath(const char* name) {
  const std::string path = std::string(SKIN_PROGRAM_DIR) + name;
  return platform::NARROW_LITERALS_ARE_UTF8 ? platform::Utf8ToGbk(path).value_or(path) : path;
}

// Written out field by field: a tuple's compare is a call of its own for
// each field, and under the fuzzer each is traced (the reset compares every
// object after every input).
TABLEVIEWRUN_UNTRACED inline bool SameGeometry(const ObjectGeometry& a, const ObjectGeometry& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.angle == b.angle && a.alpha == b.alpha && a.width == b.width &&
         a.height == b.height && a.flags == b.flags && a.drawOrder == b.drawOrder && a.shown == b.shown &&
         a.clip.left == b.clip.left && a.clip.top == b.clip.top && a.clip.right == b.clip.right &&
         a.clip.bottom == b.clip.bottom;
}

// The placement's picture is told apart by its resource key: two engines
// hold the same picture at different addresses, under ids given in the
// order pictures were first asked for. Ids 0 and 1 mark a record never
// looked up again (a canvas).
TABLEVIEWRUN_UNTRACED inline bool SamePicture(const ImagePlacement& a, const ImagePlacement& b) {
  return (a.imageId > 1) == (b.imageId > 1) && a.sourceX == b.sourceX && a.sourceY == b.sourceY &&
         a.width == b.width && a.height == b.height && a.frame == b.frame && a.colourKeyWord == b.colourKeyWord &&
         a.key.rs == b.key.rs && a.key.js == b.key.js && a.key.h31 == b.key.h31;
}

// One registered object as a player or the engine could tell it apart.
struct ObjectState {
  uint32_t type = 0;
  std::string name;
  ObjectGeometry geometry;
  std::optional<ImagePlacement> placement;
  uint64_t canvasHash = 0;  // a sprite's canvas pixels (texts drawn on it)

  bool operator==(const ObjectState& other) const {
    return type == other.type && name == other.name && SameGeometry(geometry, other.geometry) &&
           placement.has_value() == other.placement.has_value() &&
           (!placement || SamePicture(*placement, *other.placement)) && canvasHash == other.canvasHash;
  }
};

inline uint64_t HashWords(const uint32_t* words, size_t count) {
  uint64_t hash = 1469598103934665603ULL;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ words[i]) * 1099511628211ULL;
  return hash;
}

inline ObjectState StateOf(CEngineObject& object) {
  ObjectState state;
  state.type = object.GetType();
  if (const char* name = object.GetName()) state.name = name;
  object.GetGeometry(&state.geometry);
  if (FrameView* graphic = object.GetGraphic()) graphic->GetPlacement(&state.placement.emplace());
  if (state.type == OBJECT_TYPE_SPRITE) {
    const auto& sprite = static_cast<const CEngineSprite&>(object);
    if (const uint32_t* pixels = sprite.GetPixels()) {
      state.canvasHash = HashWords(pixels, size_t(sprite.GetCanvasWidth()) * size_t(sprite.GetCanvasHeight()));
    }
  }
  return state;
}

// Every registered object's state in registration order.
inline std::vector<ObjectState> ObserveObjects(const ObjectModule& objects) {
  std::vector<ObjectState> states;
  const size_t count = objects.GetObjectCount();
  for (uint32_t id = 1; states.size() < count; ++id) {
    if (CEngineObject* object = objects.FindObject(id)) states.push_back(StateOf(*object));
  }
  return states;
}

// What the view reaches outside itself: the application, the store, the
// request client and the sink, linked as the program links them.
struct TableModel {
  TableModel() {
    requests.SetApp(&services);
    sink.SetApp(&services);
  }
  tabletest::TableApp app;
  table::CDuoGameData store{app};
  table::CDuoRequestClient requests;
  table::CDuoNotifySink sink{app};
  tabletest::ViewServices services{app, &requests, &sink, &store};
};

// The saved state of one registered object: its geometry, its graphic's
// placement and a sprite's canvas pixels.
struct SavedObject {
  CEngineObject* object = nullptr;
  FrameView* graphic = nullptr;
  uint32_t id = 0;
  std::string name;
  ObjectGeometry geometry;
  std::optional<ImagePlacement> placement;
  std::vector<uint32_t> canvas;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  // The canvas record's change stamp: pixels with the same stamp are unchanged.
  uint64_t canvasStamp = 0;
};

inline uint64_t CanvasStamp(CEngineObject& sprite) {
  const ImageRecord* record = sprite.GetGraphic()->GetImage();
  return record != nullptr ? record->changeStamp : 0;
}

struct ViewRun {
  ViewRun() {
    for (const char* package : shell::SKIN_PACKAGES) {
      engine.root->LoadResourcePackage(PackagePath(package).c_str());
    }
    view = new table::CDuoTableView(table::DuoTableLinks{&model.app, &model.services, &model.requests, &model.store});
    model.services.view = view;
    engine.objects->AddObject(view, engine.root);
    SetArea(0);
    // Made now and kept, as tables played before would have left them: the
    // settlement's boards (the first result makes them) and the players'
    // state marks (the first ready mark), the ranking board (the first
    // ranking list) and the turn arrow (the first claim). A table with
    // more objects than it was saved with cannot be put back.
    view->m_pResultPanel->Build();
    view->RankingFrame();
    view->TurnArrow();
    for (table::CMahjongPlayerBoard* board : view->m_apPlayerBoards) {
      if (board == nullptr) continue;
      board->ShowReady();
      board->HideStateImage();
    }
    engine.objects->SetWindowShowing(false);
  }

  // Saves the table as it stands now as the one Reset returns to.
  void SaveAsMade() {
    engine.Tick();
    tasksAsMade = SIZE_MAX;
    SettleAfterInput();
    saved.clear();
    const size_t count = engine.objects->GetObjectCount();
    for (uint32_t id = 1; saved.size() < count; ++id) {
      CEngineObject* object = engine.objects->FindObject(id);
      if (object == nullptr) continue;
      SavedObject& entry = saved.emplace_back();
      entry.object = object;
      entry.id = id;
      if (const char* name = object->GetName()) entry.name = name;
      object->GetGeometry(&entry.geometry);
      entry.graphic = object->GetGraphic();
      if (entry.graphic != nullptr) entry.placement = *entry.graphic->GetPlacement(&entry.placement.emplace());
      if (object->GetType() == OBJECT_TYPE_SPRITE) {
        const auto& sprite = static_cast<const CEngineSprite&>(*object);
        entry.canvasWidth = sprite.GetCanvasWidth();
        entry.canvasHeight = sprite.GetCanvasHeight();
        if (const uint32_t* pixels = sprite.GetPixels()) {
          entry.canvas.assign(pixels, pixels + size_t(entry.canvasWidth) * size_t(entry.canvasHeight));
        }
        entry.canvasStamp = CanvasStamp(*object);
      }
    }
    tasksAsMade = engine.objects->GetTaskCount();
    lastIdSeen = engine.objects->GetLastObjectId();
    for (SavedObject& entry : saved) ClearMarks(entry);
  }

  // Back to the saved table: the input dropped, the view's own reset, the
  // clock and the view's idle minute set back, the model made anew and the
  // geometry, picture and canvas of every saved object marked changed since
  // put back. False when the table cannot be put back (an object came or
  // went or was renamed, a task runs, or a sprite's canvas changed its
  // size): the caller then makes a fresh run.
  TABLEVIEWRUN_UNTRACED bool Reset() {
    SettleAfterInput();
    if (engine.objects->GetObjectCount() != saved.size()) return Refuse("objects");
    // Objects came (and as many went): the saved ones must all be there still.
    if (engine.objects->GetLastObjectId() != lastIdSeen) {
      for (const SavedObject& entry : saved) {
        if (engine.objects->FindObject(entry.id) != entry.object) return Refuse("objects");
      }
      lastIdSeen = engine.objects->GetLastObjectId();
    }
    engine.clock->Set(kClockStartMs);
    RestartIdleMinute();
    // The minute's end and start are messages: the tick that takes them is
    // the one that took its first start after the view's making.
    engine.Tick();
    if (engine.objects->GetTaskCount() != tasksAsMade) return Refuse("tasks");
    std::destroy_at(&model);
    std::construct_at(&model);
    model.services.view = view;
    putBack = 0;
    for (SavedObject& entry : saved) {
      if (!entry.object->IsMarkedChanged() && (entry.graphic == nullptr || !entry.graphic->IsMarkedChanged())) {
        continue;
      }
      if (!PutBack(entry)) return Refuse("object");
      ClearMarks(entry);
      ++putBack;
    }
    return true;
  }

  void SetArea(uint8_t choice) {
    const EngineRect area = choice % 2 == 0 ? EngineRect{0, 0, kWidth, kHeight} : EngineRect{0, 0, 800, 600};
    view->SetAreaRect(&area);
  }

  void Mouse(uint8_t action, uint8_t x, uint8_t y) {
    const int32_t px = x * kWidth / 256;
    const int32_t py = y * kHeight / 256;
    switch (action % MOUSE_ACTIONS) {
      case MOVE: engine.input->OnMouseMove(px, py, 0); break;
      case LEFT_DOWN: engine.input->OnLButtonDown(px, py, 0); break;
      case LEFT_UP: engine.input->OnLButtonUp(px, py, 0); break;
      case RIGHT_DOWN: engine.input->OnRButtonDown(px, py, 0); break;
      case RIGHT_UP: engine.input->OnRButtonUp(px, py, 0); break;
      default: Click(px, py); break;
    }
  }

  // One frame of what changed since the last, or of the whole scene.
  void DrawFrame(bool whole) {
    engine.objects->SetWindowShowing(true);
    if (whole) {
      engine.objects->RedrawAll();
    } else {
      engine.Tick(0);
    }
    engine.objects->SetWindowShowing(false);
  }

  void Click(int32_t x, int32_t y) {
    engine.input->OnMouseMove(x, y, 0);
    engine.input->OnLButtonDown(x, y, 0);
    engine.input->OnLButtonUp(x, y, 0);
  }

  void ClickTile(uint8_t index) {
    const table::CMahjongTileSprite* sprite = view->m_apTileSprites[index % table::CMahjongTableView::POOL_SIZE];
    if (sprite == nullptr || sprite->m_pTileImage == nullptr || !sprite->m_pTileImage->IsShown()) return;
    ObjectGeometry geometry;
    const EngineRect rect = ObjectModule::GetScreenRect(*sprite->m_pTileImage->GetGeometry(&geometry));
    Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }

  void MoveClock(uint8_t units) {
    const int64_t ms = int64_t(units) * 40;
    const int ticks = units < 8 ? 1 : 8;
    for (int tick = 0; tick < ticks; ++tick) engine.Tick(ms / ticks);
  }

  HeadlessEngine engine{kWidth, kHeight};
  tabletest::InstalledPanels panels;
  TableModel model;
  table::CDuoTableView* view = nullptr;
  std::vector<SavedObject> saved;
  size_t tasksAsMade = 0;
  // The last object id when the saved objects were last found all there.
  uint32_t lastIdSeen = 0;
  // How many objects the last Reset looked at (those marked changed).
  size_t putBack = 0;
  // Why the last Reset could not put the table back.
  const char* refusal = "";

 private:
  // The input dropped and the view's own reset, on the window's area, and
  // what still runs left to finish.
  void SettleAfterInput() {
    engine.input->OnKillFocus();
    view->ResetTable();
    EngineRect area{};
    view->GetAreaRect(&area);
    if (area != EngineRect{0, 0, kWidth, kHeight}) SetArea(0);
    engine.Tick();
    for (int step = 0; step < kFinishSteps && StillRunning(); ++step) {
      engine.Tick(kFinishStepMs);
      view->ResetTable();
      engine.Tick();
    }
  }
  // A task starts by a message the next tick takes, and a task's end may
  // start others (the dice's end starts the deal's timers): messages not
  // yet taken may be tasks still to come.
  bool StillRunning() const {
    return engine.objects->GetTaskCount() > tasksAsMade || engine.core->GetPostedCount() > 0;
  }
  static void ClearMarks(SavedObject& entry) {
    entry.object->ClearChangedMark();
    if (entry.graphic != nullptr) entry.graphic->ClearChangedMark();
  }
  // The view's idle minute runs from its making, as the view starts it: an
  // input may have let it pass or started it again later.
  void RestartIdleMinute() {
    view->CancelTask(view->m_hLotteryTimer);
    const EngineEvent due{view->GetId(), table::CDuoTableView::EVENT_LOTTERY_TIMER, 0, 0};
    view->m_hLotteryTimer = view->StartTimer(table::CDuoTableView::LOTTERY_TIMER_MS, &due);
  }
  bool Refuse(const char* why) {
    refusal = why;
    return false;
  }
  TABLEVIEWRUN_UNTRACED bool PutBack(SavedObject& entry) {
    CEngineObject& object = *entry.object;
    if (!SameName(entry.name, object.GetName())) return false;
    const bool sprite = object.GetType() == OBJECT_TYPE_SPRITE;
    const bool canvasChanged = sprite && !PutCanvasBack(entry);
    if (sprite && CanvasStamp(object) != entry.canvasStamp) return false;
    ObjectGeometry geometry;
    object.GetGeometry(&geometry);
    ImagePlacement placement;
    FrameView* graphic = object.GetGraphic();
    const bool pictureMoved =
        graphic != nullptr && entry.placement && !SamePicture(*graphic->GetPlacement(&placement), *entry.placement);
    // A sprite's graphic is its own canvas, put back above.
    if (pictureMoved && sprite) return false;
    if (SameGeometry(geometry, entry.geometry) && !pictureMoved && !canvasChanged) return true;
    object.Invalidate();
    object.SetGeometry(&entry.geometry);
    if (pictureMoved) graphic->SetPlacement(&*entry.placement);
    object.Invalidate();
    return true;
  }

  TABLEVIEWRUN_UNTRACED static bool SameName(const std::string& saved, const char* name) {
    if (name == nullptr) return saved.empty();
    size_t i = 0;
    for (; i < saved.size(); ++i) {
      if (saved[i] != name[i]) return false;
    }
    return name[i] == 0;
  }

  // A sprite's canvas at its saved size with its saved pixels: true when it
  // was so already. A canvas that had no pixels when saved is left as it is.
  bool PutCanvasBack(SavedObject& entry) {
    auto& sprite = static_cast<CEngineSprite&>(*entry.object);
    if (CanvasStamp(sprite) == entry.canvasStamp || entry.canvas.empty()) return true;
    if (sprite.GetCanvasWidth() != entry.canvasWidth || sprite.GetCanvasHeight() != entry.canvasHeight) {
      sprite.ResizeCanvasCleared(entry.canvasWidth, entry.canvasHeight);
    }
    std::memcpy(sprite.GetPixels(), entry.canvas.data(), entry.canvas.size() * sizeof(uint32_t));
    entry.canvasStamp = CanvasStamp(sprite);
    return false;
  }
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Id() {
    const uint8_t pick = Byte();
    if (pick < kIdCount) return kIds[pick];
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= uint32_t(Byte()) << (8 * i);
    return id;
  }
  // Up to `length` bytes, fewer when the input ends first.
  std::unique_ptr<uint8_t[]> Bytes(size_t& length) {
    length = std::min(length, size_ - std::min(at_, size_));
    std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
    if (length != 0) std::memcpy(block.get(), data_ + at_, length);
    at_ += length;
    return block;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline void RunSteps(ViewRun& run, const uint8_t* data, size_t size) {
  Input input(data, size);
  for (size_t step = 0; !input.Empty(); ++step) {
    const uint8_t kind = input.Byte() % STEP_KINDS;
    switch (kind) {
      case NOTIFICATION: {
        const uint32_t id = input.Id();
        size_t length = input.Byte();
        length |= size_t(input.Byte()) << 8;
        const std::unique_ptr<uint8_t[]> payload = input.Bytes(length);
        run.model.sink.Dispatch(id, length ? payload.get() : nullptr, uint32_t(length));
        break;
      }
      case MOUSE: {
        const uint8_t action = input.Byte();
        const uint8_t x = input.Byte();
        run.Mouse(action, x, input.Byte());
        break;
      }
      case TILE_CLICK: run.ClickTile(input.Byte()); break;
      case CLOCK: run.MoveClock(input.Byte()); break;
      default: run.SetArea(input.Byte()); break;
    }
    if (kind != CLOCK) run.engine.Tick();
    if (step % kDrawEvery == kDrawEvery - 1 || input.Empty()) run.DrawFrame(false);
    std::string fault;
    if (!run.view->CheckTileSprites(fault)) {
      std::fprintf(stderr, "after step %zu (kind %d): %s\n", step, kind, fault.c_str());
      std::abort();
    }
  }
}

}  // namespace tableviewrun
