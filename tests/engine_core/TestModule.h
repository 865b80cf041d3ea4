#pragma once
// A configurable engine module that records what the core does to it.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

struct TestModuleLog {
  struct Received {
    uint32_t msg;
    uintptr_t p1;
    uintptr_t p2;
    uint32_t at;  // the module's last update time when it arrived
  };
  std::vector<uint32_t> updates;   // time of each update
  std::vector<Received> received;  // every OnMessage call, queued or sent
  int releases = 0;
  int destroyed = 0;
};

class TestModule : public EngineModule {
 public:
  TestModule(uint32_t id, TestModuleLog& log, std::string name = "TestModule")
      : id_(id), name_(std::move(name)), log_(log) {}
  ~TestModule() override { ++log_.destroyed; }

  int Init() override { return initResult; }
  void Release() override { ++log_.releases; }
  void Update() override {
    log_.updates.push_back(GetLastUpdateTime());
    DispatchQueue();
    if (onUpdate) onUpdate(*this);
  }
  uint32_t GetID() const override { return id_; }
  const char* GetName() const override { return name_.c_str(); }
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override {
    log_.received.push_back({msg, p1, p2, GetLastUpdateTime()});
    return answer;
  }
  uint32_t GetQueueLimit() const override { return queueLimit; }

  int initResult = 1;
  int answer = GLIMWELL_RETURN_OK;
  uint32_t queueLimit = MODULE_DEFAULT_QUEUE_LIMIT;
  std::function<void(TestModule&)> onUpdate;

 private:
  uint32_t id_;
  std::string name_;
  TestModuleLog& log_;
};
