// Arbitrary (id, payload) pairs through the whole sink chain with a recording
// application: the first byte picks a handled id (or, past the table, takes
// the next four bytes as the id), the rest is the payload in a block of its
// own exact size.
#include <optional>

#include "fuzz/NotifyInput.h"
#include "net/MahjongNotifySink.h"
#include "tests/support/RecordingGameApp.h"

namespace {

constexpr uint32_t kIds[] = {
    60031,  201200, 201210, 201212, 201213, 210530, 211000, 211010, 211011, 211020, 211025, 211028,
    211030, 211110, 211120, 211130, 211132, 211134, 211136, 211137, 211138, 211150, 211170, 211190,
    211191, 211199, 211200, 211201, 211202, 211203, 211204, 211205, 211206, 211210, 211220, 211230,
    211241, 211242, 211243, 211400, 211410, 211430, 211440, 211510, 211600, 211601, 211700, 211800,
    211900, 211910, 211920, 211930, 211931, 214100, 214101, 214102, 214103, 214110, 201160, 211240,
    211300, 222170, 229160, 229165, 229170, 229175, 229180, 229185, 229190, 229195, 229197, 229199,
    229210, 229500, 229550, 229570, 229580,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<NotifyInput> input = ReadNotifyInput(data, size, kIds);
    if (!input) return 0;
    static testsupport::RecordingGameApp app;
    app.log.calls.clear();
    app.Seat(0, 502, 12);
    app.Seat(1, 501, 12);
    app.playerCount = 2;
    net::CMahjongNotifySink sink;
    sink.SetApp(&app);
    Deliver(sink, *input);
    return 0;
}
