#include "net/ReplayRecordWalk.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace net {

ReplayRecordWalk::ReplayRecordWalk(uint64_t firstRecord, uint32_t snapshotOffset, uint64_t firstPiece)
    : pieceStart_(firstPiece),
      nextRecord_(firstRecord),
      snapshotOffset_(snapshotOffset),
      snapshotFound_(snapshotOffset == REPLAY_NO_SNAPSHOT) {}

void ReplayRecordWalk::Feed(std::span<const uint8_t> piece) {
    const uint64_t pieceEnd = pieceStart_ + piece.size();
    // The next head byte wanted lies in this piece: a head may be split
    // between two pieces, a payload between any number.
    while (nextRecord_ + headBytes_ >= pieceStart_ && nextRecord_ + headBytes_ < pieceEnd) {
        const size_t from = size_t(nextRecord_ + headBytes_ - pieceStart_);
        const size_t take = std::min(REPLAY_EVENT_HEAD_BYTES - headBytes_, piece.size() - from);
        std::memcpy(head_ + headBytes_, piece.data() + from, take);
        headBytes_ += take;
        if (headBytes_ < REPLAY_EVENT_HEAD_BYTES) break;  // the rest comes with the next piece
        if (nextRecord_ == snapshotOffset_) snapshotFound_ = true;
        nextRecord_ += REPLAY_EVENT_HEAD_BYTES + platform::ReadLe32(head_ + 8);
        headBytes_ = 0;
        ++records_;
    }
    pieceStart_ = pieceEnd;
}

ReplayFault ReplayRecordWalk::Finish(uint32_t recordCount) const {
    // A head cut short, a payload running past the end, or records that
    // start past it (the first one past a short body).
    if (headBytes_ != 0 || nextRecord_ != pieceStart_) return ReplayFault::EventRecord;
    // The snapshot record is not counted: the count may be one short of the
    // records present for each snapshot taken, never above them.
    if (records_ < recordCount) return ReplayFault::EventRecord;
    return snapshotFound_ ? ReplayFault::Ok : ReplayFault::SnapshotOffset;
}

}  // namespace net
