#pragma once
// The application's sign queries to the hall: each {user id, event, text of
// 272 bytes} is kept for as long as the program runs, so that a late answer
// still finds its query. The hall gets a query's reference, a 32-bit token of
// this list, never an address; its answer (WM_COPYDATA kind 14, enciphered)
// reaches the wait dialog of the relay thread while the UI thread waits on
// the query's event.

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "net/HallDataCipher.h"

namespace net {

constexpr uint32_t HALL_DATA_SIGN_REPLY = 14;

class CHallSignQueries {
public:
    static constexpr size_t kTextBytes = 272;
    static constexpr size_t kMaxSignChars = 255;
    static constexpr size_t kReplyMinBytes = 272;
    static constexpr size_t kReplyTextOffset = 8;
    static constexpr size_t kReplyReferenceOffset = 268;

    explicit CHallSignQueries(const HallKey& key) : key_(key) {}

    // A new pending query of the user with an unsignalled event: its reference.
    uint32_t Add(int32_t userId);
    // Whether the query's event has been signalled.
    bool IsSignalled(uint32_t reference) const;
    // The waiter gives up or is done: the event goes (a later answer only
    // stores its text); answers the query's text.
    std::string Close(uint32_t reference);

    // The wait dialog's side: deciphers a kind-14 record and answers the query
    // it names. False (the record dropped) when it is shorter than 272 bytes
    // or names no pending query. The text is taken only when the record's user
    // id is the query's; the event is signalled either way.
    bool OnSignReply(std::span<const uint8_t> enciphered);

private:
    struct Query {
        int32_t userId = 0;
        bool hasEvent = true;
        bool signalled = false;
        char text[kTextBytes] = {};
    };

    const HallKey key_;
    mutable std::mutex lock_;  // the sign-query lock
    std::map<uint32_t, Query> queries_;
    uint32_t nextReference_ = 1;
};

} // namespace net
