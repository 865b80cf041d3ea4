// Removing objects skips work: a removed object leaves an empty entry in the
// registry until such entries are half of it, the task list is searched only
// for an object that has tasks in it, a posted release finds its object by
// id, and the changed record of a removed object waits for the next frame
// instead of being searched for. Over random walks of additions, moves,
// renamings, fades and removals (at once, in batches, by a posted release,
// deferred, with an owner) the registry answers as a plain list of the live
// objects does, and each frame drawn in parts shows what the scene drawn
// whole shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "tests/support/HeadlessEngine.h"

namespace object_removal_test {

constexpr int kW = 160, kH = 120;
constexpr int kSteps = 500;
const char* const kNames[] = {"first", "second", "third"};

struct Live {
  CEngineSprite* sprite;
  int name;             // index into kNames, or -1
  uint32_t owner;       // the id of the object that owns it, or 0
  bool doomed = false;  // its release is on its way: it may still be registered
};

class RemovalWalk {
 public:
  explicit RemovalWalk(uint32_t seed) : random_(seed) {}

  void Run() {
    for (int step = 0; step < kSteps && !testing::Test::HasFailure(); ++step) {
      const int op = Pick(12);
      if (op <= 2 || live_.empty()) {
        Add();
      } else if (op == 3) {
        Move(RandomLive());
      } else if (op == 4) {
        Rename(RandomLive());
      } else if (op == 5) {
        RemoveAtOnce(RandomLive());
      } else if (op == 6) {
        PostRelease(RandomLive());
      } else if (op == 7) {
        const uint32_t id = RandomLive();
        engine_.root->DestroyObject(live_.at(id).sprite, true);
        Doom(id);
      } else if (op == 8) {
        const uint32_t id = RandomLive();
        engine_.root->StartFade(live_.at(id).sprite, -0.05, 0.3, 20, nullptr);
      } else if (op == 9) {
        RemoveBatch();
      } else {
        TickAndCompare();
      }
      ExpectRegistryAsModel();
    }
    // Whatever was doomed goes within two turns of the engine.
    TickAndCompare();
    TickAndCompare();
    for (const auto& [id, object] : live_) EXPECT_FALSE(object.doomed) << "object " << id << " still registered";
    ExpectRegistryAsModel();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  uint32_t RandomLive() {
    auto at = live_.begin();
    std::advance(at, Pick(static_cast<int>(live_.size())));
    return at->first;
  }
  void Add() {
    const uint32_t colours[] = {0xFF2040C0, 0x8040A020, 0xC0C02020, 0x60FFFFFF};
    CEngineSprite* sprite = engine_.root->CreateSprite(8 + Pick(40), 8 + Pick(30), 0xFF00FF);
    sprite->SetBackgroundColour(colours[Pick(4)]);
    sprite->Clear();
    sprite->SetPosition(Pick(kW), Pick(kH));
    sprite->Show();
    sprite->Invalidate();
    Live object{sprite, -1, 0};
    if (!live_.empty() && Pick(4) == 0) {
      object.owner = RandomLive();
      live_.at(object.owner).sprite->AddChild(sprite, CHILD_LINK_OWNED);
    }
    live_.emplace(sprite->GetId(), object);
    if (Pick(2) == 0) Rename(sprite->GetId());
  }

  void Move(uint32_t id) {
    CEngineSprite* sprite = live_.at(id).sprite;
    sprite->SetPosition(Pick(kW), Pick(kH));
    sprite->Invalidate();
  }

  void Rename(uint32_t id) {
    Live& object = live_.at(id);
    object.name = Pick(3);
    object.sprite->SetName(kNames[object.name]);
  }

  // The object and what it owns leave the model.
  void Forget(uint32_t id) {
    std::vector<uint32_t> owned;
    for (const auto& [child, object] : live_) {
      if (object.owner == id) owned.push_back(child);
    }
    live_.erase(id);
    gone_.push_back(id);
    for (const uint32_t child : owned) Forget(child);
  }

  void Doom(uint32_t id) {
    for (auto& [child, object] : live_) {
      if (object.owner == id) Doom(child);
    }
    live_.at(id).doomed = true;
  }

  void RemoveAtOnce(uint32_t id) {
    engine_.objects->RemoveObject(id);
    Forget(id);
  }

  // A release posted as a finished task posts it, and one that names the
  // object by another object's id, which must find nothing. That other
  // object is the root, registered for good at another address: a later
  // object may be made where a removed one was, and a release naming it
  // would rightly remove it.
  void PostRelease(uint32_t id) {
    const auto pointer = reinterpret_cast<uintptr_t>(live_.at(id).sprite);
    engine_.core->PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_RELEASE_OBJECT, pointer, engine_.root->GetId());
    engine_.core->PostMessage(MODULE_ID_OBJECT, OBJECT_MSG_RELEASE_OBJECT, pointer, id);
    Doom(id);
  }

  // Half the objects at once, from the oldest: the registry's empty entries
  // are dropped in the middle of it.
  void RemoveBatch() {
    std::vector<uint32_t> ids;
    for (const auto& [id, object] : live_) ids.push_back(id);
    ids.resize(ids.size() / 2);
    for (const uint32_t id : ids) {
      if (!live_.contains(id)) continue;  // went with its owner
      engine_.objects->RemoveObject(id);
      Forget(id);
    }
  }

  void TickAndCompare() {
    engine_.Tick(25);
    // A doomed object found gone went with its subtree.
    std::vector<uint32_t> gone;
    for (const auto& [id, object] : live_) {
      if (object.doomed && engine_.objects->FindObject(id) == nullptr) gone.push_back(id);
    }
    for (const uint32_t id : gone) {
      if (live_.contains(id)) Forget(id);
    }
    EXPECT_EQ(engine_.PixelsDifferingFromWhole(), 0u);
  }

  void ExpectRegistryAsModel() {
    for (const auto& [id, object] : live_) {
      CEngineObject* found = engine_.objects->FindObject(id);
      if (object.doomed && found == nullptr) continue;  // gone: the model forgets it at the next turn
      EXPECT_EQ(found, object.sprite) << "object " << id;
    }
    for (const uint32_t id : gone_) EXPECT_EQ(engine_.objects->FindObject(id), nullptr) << "object " << id;
    EXPECT_EQ(engine_.objects->GetObjectCount(), 1 + live_.size() - CountGoneDoomed());
    for (int name = 0; name < 3; ++name) {
      const CEngineObject* first = nullptr;
      for (const auto& [id, object] : live_) {
        if (object.name == name && engine_.objects->FindObject(id) != nullptr) {
          first = object.sprite;
          break;
        }
      }
      EXPECT_EQ(engine_.objects->FindObjectByName(kNames[name]), first) << kNames[name];
    }
    EXPECT_TRUE(engine_.objects->IsDrawListSorted());
  }

  size_t CountGoneDoomed() const {
    return static_cast<size_t>(std::count_if(live_.begin(), live_.end(), [this](const auto& entry) {
      return entry.second.doomed && engine_.objects->FindObject(entry.first) == nullptr;
    }));
  }

  HeadlessEngine engine_{kW, kH};
  std::mt19937 random_;
  std::map<uint32_t, Live> live_;  // by id: registration order
  std::vector<uint32_t> gone_;
};

TEST(ObjectRemovalTest, RegistryAndFramesMatchAPlainListOverRandomWalks) {
  for (uint32_t seed = 1; seed <= 12 && !testing::Test::HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RemovalWalk(seed).Run();
  }
}

}  // namespace object_removal_test
