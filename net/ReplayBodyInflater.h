#pragma once
// The body of a checked replay file, inflated into its image only as far as
// playback has reached. A long replay's image is tens of megabytes: filled
// whole at load, each fresh 4 KB page costs the system (and, on a virtual
// machine, its host) a first touch the player waits for; filled as records
// are played, those costs spread over the game.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ZlibStream.h"

namespace net {

class ReplayBodyInflater {
public:
    // Nothing left to inflate: the whole image is there.
    ReplayBodyInflater();
    // The body packed in the file from bodyOffset on (the header before it
    // is the image's own) fills the image from bodyOffset to imageBytes.
    ReplayBodyInflater(std::string file, size_t bodyOffset, size_t imageBytes);

    // Whether the image's first `end` bytes are there, the body inflated
    // into `image` up to them first (and a step further, so that records
    // played one by one do not inflate a few bytes at a time). False past
    // the image's end, or if the stream failed (it passed its check: only
    // when memory ran out).
    bool Reach(uint8_t* image, size_t end);

private:
    // Where the stream reads: kept where it is however the inflater moves.
    std::unique_ptr<const std::string> file_;
    ZlibInflateStream stream_;
    size_t reached_;  // image bytes there
    size_t imageBytes_;
};

}  // namespace net
