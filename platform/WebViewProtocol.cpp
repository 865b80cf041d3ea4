/*
 * Builds, sends, cuts and reads the length-prefixed frames of the web view socket. A sender fills
 * a FrameWriter and passes it to SendFrame, which writes the finished bytes. On the other side
 * Feed takes whatever the socket gave, in pieces of any size, and queues complete frames for Next,
 * whose bodies a FrameReader then takes apart field by field in the order they were written.
 */
#include "platform/WebViewProtocol.h"

#include "platform/LittleEndian.h"

#include <sys/socket.h>

#include <cerrno>

namespace platform::webview {

// Four bytes are held for the length, which Data fills in, and the kind is the fifth.
FrameWriter::FrameWriter(Kind kind) : data_(5, 0) { data_[4] = static_cast<std::uint8_t>(kind); }

// The offset is taken before the resize, and data() after it, because growing may move the buffer.
FrameWriter& FrameWriter::Number(std::uint32_t value)
{
    const std::size_t at = data_.size();
    data_.resize(at + 4);
    WriteLe32(data_.data() + at, value);
    return *this;
}

FrameWriter& FrameWriter::Bytes(const std::string& bytes)
{
    Number(static_cast<std::uint32_t>(bytes.size()));
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

// The length leaves out its own four bytes but counts the kind: two numbers make 13 bytes in all
// and a length of 9.
const std::vector<std::uint8_t>& FrameWriter::Data()
{
    WriteLe32(data_.data(), static_cast<std::uint32_t>(data_.size() - 4));
    return data_;
}

// at_ never passes the end of the body, so the subtraction cannot wrap.
std::optional<std::uint32_t> FrameReader::Number()
{
    if (failed_ || body_.size() - at_ < 4) {
        failed_ = true;
        return std::nullopt;
    }
    const std::uint32_t value = ReadLe32(reinterpret_cast<const std::uint8_t*>(body_.data() + at_));
    at_ += 4;
    return value;
}

std::optional<std::string> FrameReader::Bytes()
{
    // Number also answers nothing on a reader that has already failed. Comparing with what is
    // left, not adding to at_, keeps a huge length from overflowing.
    const auto length = Number();
    if (!length || body_.size() - at_ < *length) {
        failed_ = true;
        return std::nullopt;
    }
    std::string bytes = body_.substr(at_, *length);
    at_ += *length;
    return bytes;
}

namespace {
// More than either side reads at once.
constexpr std::size_t kReadAhead = 64 * 1024;
} // namespace

bool FrameReceiver::Feed(const std::uint8_t* data, std::size_t length)
{
    if (damaged_) return false;
    pending_.append(reinterpret_cast<const char*>(data), length);
    std::size_t at = 0;
    while (pending_.size() - at >= 4) {
        const std::uint32_t size = ReadLe32(reinterpret_cast<const std::uint8_t*>(pending_.data() + at));
        // The kind is counted, so a length of 0 has no room for one. Frames queued before the
        // damage can still be taken with Next.
        if (size == 0 || size > kMaxFrame) {
            damaged_ = true;
            pending_.clear();
            return false;
        }
        // The frame is incomplete; its bytes stay in pending_ for the next Feed.
        if (pending_.size() - at - 4 < size) break;
        if (at == 0 && size > kReadAhead) {
            // A long frame takes the buffer over instead of a copy of it; only
            // what follows it (less than a read) is copied.
            std::string rest = pending_.substr(4 + size);
            std::string body = std::move(pending_);
            body.resize(4 + size);
            const auto kind = static_cast<Kind>(body[4]);
            body.erase(0, 5);
            frames_.push_back(Frame{kind, std::move(body)});
            pending_ = std::move(rest);
            continue;
        }
        frames_.push_back(Frame{static_cast<Kind>(pending_[at + 4]), pending_.substr(at + 5, size - 1)});
        at += 4 + size;
    }
    // Cut frames are erased in one go. A length still at the front has passed the kMaxFrame check
    // above, which bounds the reserve below.
    pending_.erase(0, at);
    // The next frame's length is known: its bytes, and a read's worth of
    // what follows them, go into room made once, not through a chain of ever
    // larger copies.
    if (pending_.size() >= 4)
        pending_.reserve(4 + ReadLe32(reinterpret_cast<const std::uint8_t*>(pending_.data())) + kReadAhead);
    return true;
}

std::optional<Frame> FrameReceiver::Next()
{
    if (frames_.empty()) return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

// Queued frames count by body alone, without their five leading bytes.
std::size_t FrameReceiver::PendingBytes() const
{
    std::size_t bytes = pending_.size();
    for (const Frame& frame : frames_) bytes += frame.body.size();
    return bytes;
}

// A send may take only part of the data, hence the loop. After false the peer may hold half a
// frame, so the stream cannot be continued.
bool SendFrame(int fd, FrameWriter& frame)
{
    const auto& data = frame.Data();
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform::webview
