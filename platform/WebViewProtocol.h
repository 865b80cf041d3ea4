#pragma once
// The frames that the client and its web view process exchange over their
// socket: a 32-bit little-endian length (of what follows), a one-byte kind,
// then the kind's fields: 32-bit little-endian numbers and byte strings
// (a 32-bit length, then the bytes). Both sides read with bounds checks and
// refuse a frame longer than kMaxFrame, so a damaged peer cannot make the
// other read out of bounds or allocate without limit.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform::webview {

constexpr std::uint32_t kMaxFrame = 16u << 20;

enum class Kind : std::uint8_t {
    // client → view
    Create = 1,   // x, y, width, height, parent native window (0: screen coordinates), zoom in percent;
                  // places in device pixels
    Navigate = 2, // address, extra headers, has post data (0/1), post data
    Show = 3,
    Hide = 4,
    Move = 5,     // x, y, width, height, in device pixels
    Decide = 6,   // serial, allow (0/1)
    ClickLinks = 7, // text: clicks every link and area of the page whose inner text is the text
    // view → client
    AskNavigate = 64, // serial, address, 1 when the player's input in the page made it
    Loaded = 65,      // address
    LoadFailed = 66,  // address
};

class FrameWriter {
public:
    explicit FrameWriter(Kind kind);
    FrameWriter& Number(std::uint32_t value);
    FrameWriter& Bytes(const std::string& bytes);
    // The whole frame with its length in front.
    const std::vector<std::uint8_t>& Data();

private:
    std::vector<std::uint8_t> data_;
};

struct Frame {
    Kind kind{};
    std::string body;
};

// Reads the fields of one frame's body in order; every read past the end
// fails and leaves the reader failed.
class FrameReader {
public:
    explicit FrameReader(const std::string& body) : body_(body) {}
    std::optional<std::uint32_t> Number();
    std::optional<std::string> Bytes();

private:
    const std::string& body_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Cuts a byte stream into frames.
class FrameReceiver {
public:
    // False once the stream is damaged (a frame too long or empty); the
    // connection should then be dropped.
    bool Feed(const std::uint8_t* data, std::size_t length);
    std::optional<Frame> Next();
    // Bytes received and not yet handed out as frames.
    std::size_t PendingBytes() const;

private:
    std::string pending_;
    std::deque<Frame> frames_;
    bool damaged_ = false;
};

// Writes the whole frame to a blocking socket, never raising SIGPIPE; false
// when the peer is gone.
bool SendFrame(int fd, FrameWriter& frame);

} // namespace platform::webview
