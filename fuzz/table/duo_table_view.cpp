// The whole two-player view as the program runs it (TableViewRun.h says how
// an input reads). Making the view is nearly all of a fresh run, so one view
// serves input after input: after each, the view and the scene are put back
// as they were made and the model is made anew (ViewRun::Reset). An input
// that leaves what cannot be put back (an object that came or went, a
// running task) has the next input start from a fresh view.
// TableViewResetTest holds that an input run after a reset leaves what it
// leaves in a fresh view.
#include <cstddef>
#include <cstdint>

#include "fuzz/table/TableViewRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept to the process's end and never destroyed: other statics the
  // engine's teardown uses may be gone by then.
  static tableviewrun::ViewRun* run = nullptr;
  if (run == nullptr) {
    run = new tableviewrun::ViewRun;
    run->SaveAsMade();
  }
  tableviewrun::RunSteps(*run, data, size);
  if (!run->Reset()) {
    delete run;
    run = nullptr;
  }
  return 0;
}
