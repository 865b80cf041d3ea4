// Arbitrary (id, payload) pairs through the game level of the sink chain,
// with the real store and a recording view: the first byte picks an id the
// table handles (or, past the table, takes the next four bytes as the id),
// the rest is the payload in a block of its own exact size.
#include <optional>

#include "fuzz/NotifyInput.h"
#include "table/data/CDuoNotifySink.h"
#include "tests/table/DuoRecording.h"

namespace {

constexpr uint32_t kIds[] = {
    201160, 201213, 211000, 211040, 211080, 211160, 211202, 222170,   229160,   229195,   229197,   229199,
    229210, 229611, 229614, 229616, 229617, 229618, 229619, 229622,   229623,   229624,   229625,   229700,
    400012, 401011, 401020, 401030, 401031, 401032, 401033, 401034,   401035,   19840342, 19840343, 19840344,
    19840345,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<NotifyInput> input = ReadNotifyInput(data, size, kIds);
  if (!input) return 0;
  // One application and store for the run: records accumulate as in a session.
  static tabletest::TableApp shellApp;
  static table::CDuoGameData store(shellApp);
  static tabletest::DuoRecordingApp app(store);
  app.log.calls.clear();
  app.lookerOn = (data[0] & 0x80) != 0;
  table::CDuoNotifySink sink(shellApp);
  sink.SetApp(&app);
  Deliver(sink, *input);
  return 0;
}
