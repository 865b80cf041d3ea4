/*
 * Collects looked-up resource names through the module's observer.
 */
#include "tests/skin/SkinNameRecorder.h"

#include "engine/media/ResourceModule.h"

namespace skin_test {

SkinNameRecorder::SkinNameRecorder(HeadlessEngine& engine)
    : resources_(static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE))) {
  resources_->SetLookupObserver([this](std::string_view keyString, bool found) {
    // A new name starts as false, and one hit keeps it true through later misses.
    names_[std::string(keyString)] |= found;
  });
}

// The observer captures this, so it must go first; the engine must outlive the recorder.
SkinNameRecorder::~SkinNameRecorder() { resources_->SetLookupObserver(nullptr); }

std::vector<std::string> SkinNameRecorder::Missing() const {
  std::vector<std::string> missing;
  for (const auto& [name, found] : names_) {
    if (!found) missing.push_back(name);
  }
  return missing;
}

}  // namespace skin_test
