// A replay file read in both layouts. The first byte chooses what the rest
// is: 0 a whole file as stored; otherwise a header followed by a body that
// is packed here first, so that the checks behind the inflate are reached.
#include <vector>

#include "engine/core/ZlibBuffer.h"
#include "net/ReplayFormat.h"

namespace {

// A file taken is inflated to its end, as playing it through would.
void Read(const net::ReplayLayout& layout, std::span<const uint8_t> file) {
    net::ReplayImage image;
    if (net::ReadReplayFile(layout, file, "qomi", 2, image) == net::ReplayFault::Ok) image.Reach(image.bytes.size());
}

void ReadBothLayouts(std::span<const uint8_t> file) {
    for (const net::ReplayLayout* layout : {&net::kReplayLayoutA, &net::kReplayLayoutB}) Read(*layout, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] == 0) {
        ReadBothLayouts(rest);
        return 0;
    }
    for (const net::ReplayLayout* layout : {&net::kReplayLayoutA, &net::kReplayLayoutB}) {
        if (rest.size() < layout->headerBytes) continue;
        std::vector<uint8_t> file(rest.begin(), rest.begin() + ptrdiff_t(layout->headerBytes));
        const std::vector<uint8_t> packed =
            CompressBuffer(rest.data() + layout->headerBytes, rest.size() - layout->headerBytes);
        file.insert(file.end(), packed.begin(), packed.end());
        Read(*layout, file);
    }
    return 0;
}
