/*
 * Runs a set of modules in load order and carries messages between them and the core. Posted
 * records wait in one shared list: in a tick a module first collects its own, then does its timed
 * work, and records for target 0 are handled after the last module. Sent messages skip the list
 * and run inside the call. Handlers may load, unload or tick again during a tick, so the loops
 * walk copies and unloaded modules are kept until the outermost tick ends.
 */
#include "engine/core/GameCore.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/EngineLog.h"
#include "engine/core/PerformanceTimer.h"
#include "platform/MessageBox.h"

GameCore::GameCore() : GameCore(std::make_unique<PerformanceTimer>()) {}

GameCore::GameCore(std::unique_ptr<EngineTimer> clock) : clock_(std::move(clock)) {}

GameCore::~GameCore() {
  // Done before any member is destroyed, so a module's Release can still use the core's lists and
  // tables.
  UnloadAllModules();
  // Posted records still waiting are dropped; pointers they carry belong to
  // their senders' protocol and are not released here.
}

void GameCore::Start(void* window) {
  // Virtual, so a derived core can store its own defaults; called from the constructor it would
  // stop at this class.
  LoadDefaultValues();
  window_ = window;
  StartRunLog();
  WriteRunLog("GlimwellVesion:%f", kEngineVersion);
  WriteRunLog("GlimwellLastBulid:<%s>,<%s>", kEngineBuildDate, kEngineBuildTime);
}

void GameCore::LoadDefaultValues() {
  SetCoreInt(3, 22);
  SetCoreInt(4, 16);
  SetCoreInt(CORE_INT_TEXT_SIZE, 14);
  SetCoreInt(CORE_INT_ROW_TEXT_SIZE, 12);
  SetCoreInt(7, 40);
  SetCoreInt(CORE_INT_MSGBOX_TEXT, 0xFFFFFF);
  SetCoreInt(CORE_INT_MSGBOX_BACK, 0x8000);
  SetCoreInt(CORE_INT_MSGBOX_BORDER, 0);
  SetCoreInt(CORE_INT_INFOBOX_BUTTON_BACK, 0xFF0080);
  SetCoreInt(CORE_INT_NOTIFY_TARGET, 0);
  SetCoreInt(CORE_INT_NOTIFY_EVENT, 19840388);  // the actor's core notification event
  static const char* const scrollBarSkins[] = {
      "ScrollBar_VertBack",    "ScrollBar_VertBtn",      "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
      "ScrollBar_VertDownBtn", "ScrollBar_HorzBack",     "ScrollBar_HorzBtn",     "ScrollBar_HorzPattern",
      "ScrollBar_HorzLeftBtn", "ScrollBar_HorzRightBtn",
  };
  // The ids run from 22 to 31 in table order, the horizontal set starting at 27, so reordering the
  // table changes which part a skin belongs to.
  uint32_t id = CORE_TEXT_SCROLLBAR_FIRST;
  for (const char* name : scrollBarSkins) SetCoreText(id++, name);
}

// The receiver gets the address of this call's own parameter, so it must read the id before it
// returns. False leaves the reporting to the caller.
bool GameCore::NoticeTaken(uint32_t event, uint32_t moduleId) {
  return SendMessage(MODULE_EVENT_TARGET, event, reinterpret_cast<uintptr_t>(&moduleId), 0) != 0;
}

int GameCore::LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool protect) {
  if (!module) return GLIMWELL_RETURN_MODULE_INITIAL_FAILD;
  uint32_t id = module->GetID();
  if (FindModule(id)) {
    if (!NoticeTaken(MODULE_EVENT_DUPLICATE, id)) {
      WriteDailyLog("GameCore::LoadModule---->GLIMWELL_RETURN_MODULE_CRASH");
    }
    return GLIMWELL_RETURN_MODULE_CRASH;
  }
  // Set before Init, so that Init can already reach the core. FindModule does not find the module
  // until Init has succeeded.
  module->core_ = this;
  ++module->loadCount_;
  if (module->Init() == 0) {
    if (!NoticeTaken(MODULE_EVENT_INIT_FAILED, id)) {
      WriteDailyLog("GameCore::LoadModule---->GLIMWELL_RETURN_MODULE_INITIAL_FAILD");
      WriteDailyLog("ErrorModule%s", module->GetName());
    }
    return GLIMWELL_RETURN_MODULE_INITIAL_FAILD;  // destroyed without Release
  }
  if (enable) module->Enable();
  module->SetProtected(protect);
  modules_.push_back(std::move(module));
  // Lookups made before the push, Init's own included, may have cached null for this id.
  typed_.clear();
  return GLIMWELL_RETURN_OK;
}

int GameCore::UnloadModule(uint32_t id) {
  auto found = std::find_if(modules_.begin(), modules_.end(),
                            [id](const std::unique_ptr<EngineModule>& m) { return m->GetID() == id; });
  if (found == modules_.end()) return GLIMWELL_RETURN_MODULE_NOT_FOUND;
  // Taken off the list before Release, which may itself load or unload modules; the iterator is
  // not used after that.
  std::unique_ptr<EngineModule> module = std::move(*found);
  modules_.erase(found);
  typed_.clear();
  // A core owns its modules, so the load count drops to 0 here.
  --module->loadCount_;
  module->Release();
  // During a tick the caller may be this very module, or the tick loop may still hold its pointer.
  // Outside a tick it is destroyed on return.
  if (tickDepth_ > 0) retired_.push_back(std::move(module));
  return GLIMWELL_RETURN_OK;
}

void GameCore::UnloadAllModules() {
  while (!modules_.empty()) UnloadModule(modules_.front()->GetID());
}

EngineModule* GameCore::FindModule(uint32_t id) const {
  for (const auto& module : modules_) {
    if (module->GetID() == id) return module.get();
  }
  return nullptr;
}

bool GameCore::IsLoaded(const EngineModule* module) const {
  return std::any_of(modules_.begin(), modules_.end(),
                     [module](const std::unique_ptr<EngineModule>& m) { return m.get() == module; });
}

// Cut to 32 bits, the time starts again from 0 after about 49.7 days.
uint32_t GameCore::GetTime() const { return clock_ ? static_cast<uint32_t>(clock_->ElapsedMs()) : 0; }

void GameCore::Tick() {
  platform::RecursiveLockGuard guard(lock_);
  uint32_t now = GetTime();
  // A module's handler may load or unload modules: walk a copy of the order
  // and skip modules that left the list meanwhile.
  std::vector<EngineModule*> order;
  // Borrows the member's buffer to save an allocation per tick. A nested tick finds the member
  // empty and builds its own list, leaving this one alone.
  order.swap(tickOrder_);
  order.clear();
  for (const auto& module : modules_) order.push_back(module.get());
  TickScope scope(*this);
  for (EngineModule* module : order) {
    // Comparing addresses is enough because retired modules keep theirs until the outermost tick
    // ends, so no new module can turn up at an old one.
    if (!IsLoaded(module)) continue;
    if (module->IsProtected()) {
      DispatchProtected(*module, now);
    } else {
      DispatchModule(*module, now);  // its exceptions are not the core's to catch
    }
  }
  HandlePostedCoreMessages();
  order.swap(tickOrder_);
}

std::optional<uint32_t> GameCore::NextTickDelay() {
  platform::RecursiveLockGuard guard(lock_);
  const auto postedTo = [this](uint32_t target) {
    return std::any_of(posted_.begin(), posted_.end(), [target](const EngineMessage& m) { return m.target == target; });
  };
  if (postedTo(0)) return 0;
  const uint32_t now = GetTime();
  std::optional<uint32_t> next;
  for (const auto& module : modules_) {
    // A module with nothing to do gives no value and is passed over: answers of none, 40 and 15
    // make the result 15.
    const std::optional<uint32_t> delay = module->NextUpdateDelay(now, postedTo(module->GetID()));
    if (delay && (!next || *delay < *next)) next = delay;
  }
  return next;
}

GameCore::TickScope::TickScope(GameCore& core) : core_(core) { ++core_.tickDepth_; }

// In Tick the scope is declared after the lock guard and so ends first: retired modules are
// destroyed with the lock held, also when an exception leaves the tick.
GameCore::TickScope::~TickScope() {
  if (--core_.tickDepth_ == 0) core_.retired_.clear();
}

void GameCore::DispatchModule(EngineModule& module, uint32_t now) {
  module.CollectPosted(posted_);
  module.Tick(now);
}

void GameCore::DispatchProtected(EngineModule& module, uint32_t now) {
  // Catches what C++ can catch; a hardware fault ends the process through the
  // crash handler instead.
  try {
    DispatchModule(module, now);
  } catch (...) {
    ReportFault(module);
  }
}

void GameCore::ReportFault(EngineModule& module) {
  // Comes first, since the notice's receiver or the box may run further ticks.
  module.Disable();
  if (NoticeTaken(MODULE_EVENT_FAULT, module.GetID())) return;
  char text[1024];
  std::snprintf(text, sizeof text, "模块:<%s>因故障关闭!", module.GetName());
  // The box is modal and keeps the message loop running: further ticks may
  // run meanwhile, with this module already disabled.
  if (window_) platform::MessageBox(window_, text, "", platform::MB_OK);
  WriteDailyLog("%s", text);
}

void GameCore::HandlePostedCoreMessages() {
  coreMessages_.clear();
  size_t kept = 0;
  // Compacts the list in place, keeping the order: targets 0, 7, 0, 9 leave 7, 9 here and move two
  // records out. The write position never passes the read position.
  for (const EngineMessage& record : posted_) {
    if (record.target == 0) {
      coreMessages_.push_back(record);
    } else {
      posted_[kept++] = record;
    }
  }
  posted_.resize(kept);
  // Handled after the walk: a handler may post again (its records wait for
  // the next tick) or run a nested tick.
  PostedMessageList handling;
  // A nested tick clears and refills coreMessages_, so the records being walked move to a local
  // list.
  handling.swap(coreMessages_);
  for (const EngineMessage& record : handling) HandleCoreMessage(record.msg, record.p1, record.p2);
  handling.swap(coreMessages_);
}

int GameCore::SendMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) {
  if (target == 0) {
    HandleCoreMessage(msg, p1, p2);
    return 1;
  }
  EngineModule* module = FindModule(target);
  if (!module) return 0;
  return module->OnMessage(msg, p1, p2) == GLIMWELL_RETURN_OK ? 1 : 0;
}

size_t GameCore::PostMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) {
  posted_.push_back(EngineMessage{target, msg, p1, p2});
  return posted_.size();
}

void GameCore::HandleCoreMessage(uint32_t msg, uintptr_t p1, uintptr_t) {
  // Not read before the switch, as p1 of a load message is the module itself. For a posted message
  // the id must stay alive until the tick that handles it.
  const auto* id = reinterpret_cast<const uint32_t*>(p1);
  switch (msg) {
    case CORE_MSG_ENABLE_MODULE:
    case CORE_MSG_DISABLE_MODULE: {
      EngineModule* module = id ? FindModule(*id) : nullptr;
      if (!module) return;
      if (msg == CORE_MSG_ENABLE_MODULE) {
        module->Enable();
      } else {
        module->Disable();
      }
      return;
    }
    case CORE_MSG_LOAD_MODULE:
      // The result is dropped, so the sender learns of a failure only through the notice or the
      // log.
      LoadModule(std::unique_ptr<EngineModule>(reinterpret_cast<EngineModule*>(p1)), false, true);
      return;
    case CORE_MSG_UNLOAD_MODULE:
      if (id) UnloadModule(*id);
      return;
    default:
      return;
  }
}

void GameCore::SetCoreInt(uint32_t id, int32_t value) { ints_[id] = value; }

// A stored -1 cannot be told from an absent id.
int32_t GameCore::GetCoreInt(uint32_t id) const {
  auto found = ints_.find(id);
  return found == ints_.end() ? -1 : found->second;
}

void GameCore::SetCoreText(uint32_t id, std::string text) { texts_[id] = std::move(text); }

// Adding other ids does not move the text, since an unordered_map keeps its elements in place when
// it grows.
const char* GameCore::GetCoreText(uint32_t id) const {
  auto found = texts_.find(id);
  return found == texts_.end() ? nullptr : found->second.c_str();
}
