#pragma once
// The event records of a replay image walked as its bytes pass by, in
// pieces of any size (a body inflated through a small window): each record
// head is read and the walk goes on past its payload, so that no byte needs
// to stay once it has passed.

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/ReplayFormat.h"

namespace net {

class ReplayRecordWalk {
public:
    // The records start at firstRecord; the first piece fed starts at
    // firstPiece (bytes before the first record are passed over).
    ReplayRecordWalk(uint64_t firstRecord, uint32_t snapshotOffset, uint64_t firstPiece);

    // The image's next bytes, straight after the last piece.
    void Feed(std::span<const uint8_t> piece);

    // After the image's last byte: EventRecord unless the records lay end to
    // end up to that byte, at least recordCount of them; then SnapshotOffset
    // unless the snapshot offset (unless none) started one; else Ok.
    ReplayFault Finish(uint32_t recordCount) const;

private:
    uint64_t pieceStart_;  // image offset of the next byte fed
    uint64_t nextRecord_;  // image offset of the record being read
    uint8_t head_[REPLAY_EVENT_HEAD_BYTES] = {};
    size_t headBytes_ = 0;  // bytes of its head read so far
    uint64_t records_ = 0;
    uint32_t snapshotOffset_;
    bool snapshotFound_;
};

}  // namespace net
