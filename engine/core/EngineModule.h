#pragma once
// The abstract engine module. A module is loaded into a GameCore, collects
// the messages posted to it just before each of its ticks, and runs its
// Update when strictly more than its interval has passed since the last one.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/EngineMessage.h"
#include "engine/core/EngineResult.h"
#include "engine/core/ModuleMessageQueue.h"

class GameCore;

// Module ids (EngineModule::GetID).
constexpr uint32_t MODULE_ID_RESOURCE = 1001;
constexpr uint32_t MODULE_ID_OBJECT = 1002;
constexpr uint32_t MODULE_ID_PAINT = 1003;
constexpr uint32_t MODULE_ID_MUSIC = 1004;
constexpr uint32_t MODULE_ID_INPUT = 1005;

// Module flags.
constexpr uint32_t MODULE_FLAG_ENABLED = 0x1;     // Tick runs Update
constexpr uint32_t MODULE_FLAG_PROTECTED = 0x40;  // the core ticks it inside a fault guard

// Fault notices, sent to MODULE_EVENT_TARGET before the core reports a fault
// itself; a module with that id answering GLIMWELL_RETURN_OK takes over.
constexpr uint32_t MODULE_EVENT_TARGET = 1010;
constexpr uint32_t MODULE_EVENT_FAULT = 1002;           // p1: pointer to the module id
constexpr uint32_t MODULE_EVENT_DUPLICATE = 1003;       // p1: pointer to the module id
constexpr uint32_t MODULE_EVENT_INIT_FAILED = 1004;     // p1: pointer to the module id
constexpr uint32_t MODULE_EVENT_QUEUE_OVERFLOW = 1005;  // p1: the module id

constexpr uint32_t MODULE_DEFAULT_QUEUE_LIMIT = 8192;
constexpr uint32_t MODULE_DEFAULT_INTERVAL = 10;

class EngineModule {
 public:
  EngineModule() = default;
  virtual ~EngineModule() = default;
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  // Nonzero on success. Runs inside GameCore::LoadModule, with the core set.
  virtual int Init() = 0;
  // Undoes Init; runs when the module is unloaded.
  virtual void Release() = 0;
  // Periodic work.
  virtual void Update() = 0;
  virtual uint32_t GetID() const = 0;
  virtual const char* GetName() const = 0;
  // GLIMWELL_RETURN_OK when the message was handled.
  virtual int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) = 0;
  // Most records the queue may hold before a collection drops them all.
  virtual uint32_t GetQueueLimit() const { return MODULE_DEFAULT_QUEUE_LIMIT; }

  // 0 when disabled; otherwise 1, after running Update when now is strictly
  // more than the interval past the last update (32-bit wrapping arithmetic).
  int Tick(uint32_t now);
  // How long from now (ms) until the module has work for its Update: 0 for
  // messages in its queue (all the base knows of); none while it has
  // nothing to do until something is done to it, so that the engine can
  // rest instead of ticking.
  virtual std::optional<uint32_t> WorkDelay(uint32_t now) const;
  // How long from now until a tick runs the Update for that work (or for
  // records posted to it, when posted): not before the interval has passed
  // since the last update; none when disabled or without work.
  std::optional<uint32_t> NextUpdateDelay(uint32_t now, bool posted) const;

  void Enable() { flags_ |= MODULE_FLAG_ENABLED; }
  void Disable() { flags_ &= ~MODULE_FLAG_ENABLED; }
  bool IsEnabled() const { return (flags_ & MODULE_FLAG_ENABLED) != 0; }
  void SetProtected(bool on);
  bool IsProtected() const { return (flags_ & MODULE_FLAG_PROTECTED) != 0; }
  uint32_t GetFlags() const { return flags_; }
  void SetInterval(uint32_t ms) { interval_ = ms; }
  uint32_t GetInterval() const { return interval_; }
  // The core time of the last update: the module's "now".
  uint32_t GetLastUpdateTime() const { return lastUpdate_; }
  uint32_t GetLoadCount() const { return loadCount_; }

  // The core that loaded the module (null before), and its operations.
  GameCore* GetCore() const { return core_; }
  EngineModule* FindModule(uint32_t id) const;
  int SendMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) const;
  size_t PostMessage(uint32_t target, uint32_t msg, uintptr_t p1, uintptr_t p2) const;

  // Drops the whole queue when it holds more than the limit (after a
  // MODULE_EVENT_QUEUE_OVERFLOW notice), then moves the records posted to
  // this module into it.
  void CollectPosted(PostedMessageList& posted);
  // Hands every queued record to OnMessage, oldest first, then empties the
  // queue. Modules call it from their Update.
  void DispatchQueue();
  ModuleMessageQueue& GetQueue() { return queue_; }
  const ModuleMessageQueue& GetQueue() const { return queue_; }

 private:
  friend class GameCore;

  uint32_t loadCount_ = 0;
  uint32_t interval_ = MODULE_DEFAULT_INTERVAL;
  uint32_t lastUpdate_ = 0;
  uint32_t flags_ = 0;
  ModuleMessageQueue queue_;
  GameCore* core_ = nullptr;
};
