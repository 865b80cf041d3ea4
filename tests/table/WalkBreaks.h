#pragma once
// The breaks a layout walk finds. A walk goes on past a state that breaks a rule, so that one run
// shows every state a fault reaches; at its end it fails once, listing every break in the order found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletest {

class WalkBreaks {
 public:
  void Add(const std::string& state, const std::string& what) { breaks_.push_back(state + ": " + what); }
  bool Empty() const { return breaks_.empty(); }

  // One failure that lists them all, with the count of states walked.
  void Report(int states) const {
    if (breaks_.empty()) return;
    std::string list;
    for (const std::string& line : breaks_) list += "\n  " + line;
    ADD_FAILURE() << breaks_.size() << " breaks in " << states << " states walked:" << list;
  }

 private:
  std::vector<std::string> breaks_;
};

}  // namespace tabletest
