#pragma once
// The engine core: owns the modules, the clock, the posted message list and
// the core values, and runs one engine tick at a time under the core lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineMessage.h"
#include "engine/core/EngineModule.h"
#include "engine/core/EngineResult.h"
#include "engine/core/EngineTimer.h"
#include "platform/RecursiveLock.h"

// Messages to the core itself (target 0).
constexpr uint32_t CORE_MSG_ENABLE_MODULE = 1008;   // p1: pointer to a 32-bit module id
constexpr uint32_t CORE_MSG_DISABLE_MODULE = 1009;  // p1: pointer to a 32-bit module id
constexpr uint32_t CORE_MSG_LOAD_MODULE = 1010;     // p1: the module object (the core takes it)
constexpr uint32_t CORE_MSG_UNLOAD_MODULE = 1011;   // p1: pointer to a 32-bit module id

// Core values read by the engine (integer table unless named _TEXT_).
constexpr uint32_t CORE_INT_TEXT_SIZE = 5;
constexpr uint32_t CORE_INT_ROW_TEXT_SIZE = 6;
constexpr uint32_t CORE_INT_MSGBOX_TEXT = 8;
constexpr uint32_t CORE_INT_MSGBOX_BACK = 9;
constexpr uint32_t CORE_INT_MSGBOX_BORDER = 10;
constexpr uint32_t CORE_INT_INFOBOX_BUTTON_BACK = 11;
constexpr uint32_t CORE_INT_NOTIFY_TARGET = 16;
constexpr uint32_t CORE_INT_NOTIFY_EVENT = 17;
constexpr uint32_t CORE_INT_GDI_PAINT = 18;
// Ten default scroll bar skin names from here on: vertical track, thumb,
// thumb pattern, up and down buttons, then the same five horizontally.
constexpr uint32_t CORE_TEXT_SCROLLBAR_FIRST = 22;

// What the start banner in GameRun.log names as the engine's version and build.
constexpr double kEngineVersion = 1.0;
constexpr const char* kEngineBuildDate = "Dec 23 2014";
constexpr const char* kEngineBuildTime = "17:26:25";

class GameCore {
 public:
  // The clock is the high-resolution PerformanceTimer, started at 0 ms.
  GameCore();
  // Another clock (a ManualTimer in tests); null means no clock: time 0.
  explicit GameCore(std::unique_ptr<EngineTimer> clock);
  virtual ~GameCore();
  GameCore(const GameCore&) = delete;
  GameCore& operator=(const GameCore&) = delete;

  // Stores the default core values, keeps the window handle and writes the
  // start banner to GameRun.log. Called once before any module is loaded.
  void Start(void* window);
  void* GetWindow() const { return window_; }

  // Takes the module whatever the outcome. GLIMWELL_RETURN_OK, or
  // GLIMWELL_RETURN_MODULE_CRASH for an id already loaded, or
  // GLIMWELL_RETURN_MODULE_INITIAL_FAILD when its Init failed.
  int LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool protect);
  // GLIMWELL_RETURN_OK or GLIMWELL_RETURN_MODULE_NOT_FOUND.
  int UnloadModule(uint32_t id);
  void UnloadAllModules();
  EngineModule* FindModule(uint32_t id) const;
  // The module of that id as a T, null when none is loaded or it is not a
  // T: what dynamic_cast<T*>(FindModule(id)) answers, kept until a module is
  // loaded or unloaded, since the engine's objects look their modules up at
  // every change they make. The engine's own thread's only, like the rest.
  template <class T>
  T* FindModuleAs(uint32_t id) const {
    for (const TypedModule& known : typed_) {
      if (known.id == id && *known.type == typeid(T)) return static_cast<T*>(known.module);
    }
    T* module = dynamic_cast<T*>(FindModule(id));
    typed_.push_back({id, &typeid(T), module});
    return module;
  }
  size_t GetModuleCount() const { return modules_.size(); }

  // Milliseconds of the clock, kept to 32 bits; 0 without a clock.
  uint32_t GetTime() const;
  // One engine tick: each module in load order collects its posted messages
  // and ticks; then the core handles the messages posted to itself.
  void Tick();
  // How long from now (ms) until a tick has work to do: a module's work
  // (see EngineModule::NextUpdateDelay) or a record posted to the core.
  // None while the engine rests: nothing is to be done until something is
  // done to it, and the host need not tick it.
  std::optional<uint32_t> NextTickDelay();

  // Delivers at once: 1 when the target handled it (the core always does),
  // 0 when the module answered otherwise or no module has that id.
  int SendMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2);
  // Appends to the posted list for a later tick; answers the list's length.
  size_t PostMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2);
  size_t GetPostedCount() const { return posted_.size(); }
  void HandleCoreMessage(uint32_t msg, uintptr_t p1, uintptr_t p2);

  void SetCoreInt(uint32_t id, int32_t value);
  // -1 when absent.
  int32_t GetCoreInt(uint32_t id) const;
  void SetCoreText(uint32_t id, std::string text);
  // Null when absent; valid until that id is set again.
  const char* GetCoreText(uint32_t id) const;

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // Stores the engine's default core values.
  virtual void LoadDefaultValues();

 private:
  // Counts nested ticks; the outermost one frees the modules retired in it.
  class TickScope {
   public:
    explicit TickScope(GameCore& core);
    ~TickScope();

   private:
    GameCore& core_;
  };

  void DispatchModule(EngineModule& module, uint32_t now);
  void DispatchProtected(EngineModule& module, uint32_t now);
  void ReportFault(EngineModule& module);
  // Offers a fault notice to MODULE_EVENT_TARGET; true when it was taken.
  bool NoticeTaken(uint32_t event, uint32_t moduleId);
  void HandlePostedCoreMessages();
  bool IsLoaded(const EngineModule* module) const;

  std::unique_ptr<EngineTimer> clock_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  // What FindModuleAs found: the id, the type asked for and the module as
  // that type (null too), cleared when modules_ changes.
  struct TypedModule {
    uint32_t id;
    const std::type_info* type;
    void* module;
  };
  mutable std::vector<TypedModule> typed_;
  // Modules unloaded during a tick live until the tick ends, so that a module
  // may unload itself from its own update or message handler.
  std::vector<std::unique_ptr<EngineModule>> retired_;
  std::vector<EngineModule*> tickOrder_;
  int tickDepth_ = 0;
  PostedMessageList posted_;
  PostedMessageList coreMessages_;
  platform::RecursiveLock lock_;
  std::unordered_map<uint32_t, int32_t> ints_;
  std::unordered_map<uint32_t, std::string> texts_;
  void* window_ = nullptr;
};
