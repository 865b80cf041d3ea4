/*
 * Matches sign answers, which arrive on one thread, with the queries another thread waits on. The
 * waiter adds a query, polls its signal and closes it, while the reply side looks the query up by
 * its reference and fills in the text. One lock guards the map and the counter, and entries are
 * not erased.
 */
#include "net/HallSignQueries.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "platform/MessageQueue.h"

namespace net {

uint32_t CHallSignQueries::Add(int32_t userId) {
    std::lock_guard lock(lock_);
    const uint32_t reference = nextReference_++;
    queries_[reference].userId = userId;
    return reference;
}

bool CHallSignQueries::IsSignalled(uint32_t reference) const {
    std::lock_guard lock(lock_);
    auto it = queries_.find(reference);
    return it != queries_.end() && it->second.signalled;
}

std::string CHallSignQueries::Close(uint32_t reference) {
    std::lock_guard lock(lock_);
    auto it = queries_.find(reference);
    if (it == queries_.end()) return {};
    it->second.hasEvent = false;
    return it->second.text;
}

bool CHallSignQueries::OnSignReply(std::span<const uint8_t> enciphered) {
    if (enciphered.size() < kReplyMinBytes) return false;
    // The record keeps the received size, at least 272 bytes, so the fixed offsets read below lie
    // inside it.
    const std::vector<uint8_t> record = DecryptHallData(key_, enciphered);
    const auto userId = static_cast<int32_t>(platform::ReadLe32(record.data()));
    const uint32_t reference = platform::ReadLe32(record.data() + kReplyReferenceOffset);
    {
        // The inner block frees the lock before the wake-up, so a woken waiter can take it at once
        // in IsSignalled.
        std::lock_guard lock(lock_);
        auto it = queries_.find(reference);
        if (it == queries_.end()) return false;
        Query& query = it->second;
        if (userId == query.userId) {
            const auto* sign = record.data() + kReplyTextOffset;
            // The text ends at the first zero or after 255 bytes. From offset 8 it reaches byte
            // 262 at most, short of the reference at 268, and it leaves a terminating zero in the
            // 272-byte buffer that Close reads as a C string.
            const size_t length = std::find(sign, sign + kMaxSignChars, uint8_t{0}) - sign;
            std::fill(std::begin(query.text), std::end(query.text), '\0');
            std::copy(sign, sign + length, query.text);
        }
        if (!query.hasEvent) return true;
        query.signalled = true;
    }
    // The waiter checks its event from its message queue's wait.
    platform::MessageQueue::WakeAll();
    return true;
}

}  // namespace net
