#pragma once
// Records every resource name that code running on a headless engine asks
// for (images and sounds, by key string such as "Frame_Top.imge"), and
// whether the skin had it, through the resource module's lookup observer.

#include <map>
#include <string>
#include <vector>

#include "tests/support/HeadlessEngine.h"

namespace skin_test {

class SkinNameRecorder {
 public:
  explicit SkinNameRecorder(HeadlessEngine& engine);
  ~SkinNameRecorder();
  SkinNameRecorder(const SkinNameRecorder&) = delete;
  SkinNameRecorder& operator=(const SkinNameRecorder&) = delete;

  // Every key string asked for, with true when it was found at least once.
  const std::map<std::string, bool>& Names() const { return names_; }
  // The key strings never found, in order.
  std::vector<std::string> Missing() const;

 private:
  ResourceModule* resources_;
  std::map<std::string, bool> names_;
};

}  // namespace skin_test
