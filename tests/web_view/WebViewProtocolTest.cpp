// The frames between the client and its web view program: cut from a byte
// stream however it arrives, fields read with bounds, damaged streams
// refused.

#include "platform/WebViewProtocol.h"

#include <gtest/gtest.h>

namespace platform::webview {
namespace {

std::vector<std::uint8_t> Bytes(FrameWriter frame) { return frame.Data(); }

TEST(WebViewProtocolTest, FramesSurviveAnySplitOfTheStream) {
  std::vector<std::uint8_t> stream = Bytes(std::move(FrameWriter(Kind::AskNavigate).Number(7).Bytes("http://a/")));
  const auto second = Bytes(std::move(FrameWriter(Kind::Show)));
  stream.insert(stream.end(), second.begin(), second.end());
  // Hand-counted: length 4 + kind 1 + serial 4 + length 4 + 9 bytes.
  ASSERT_EQ(stream.size(), 4u + 1 + 4 + 4 + 9 + 4 + 1);
  EXPECT_EQ(stream[0], 18u);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameReceiver receiver;
    ASSERT_TRUE(receiver.Feed(stream.data(), cut));
    ASSERT_TRUE(receiver.Feed(stream.data() + cut, stream.size() - cut));
    auto frame = receiver.Next();
    ASSERT_TRUE(frame) << cut;
    EXPECT_EQ(frame->kind, Kind::AskNavigate);
    FrameReader reader(frame->body);
    EXPECT_EQ(reader.Number(), 7u);
    EXPECT_EQ(reader.Bytes(), "http://a/");
    EXPECT_FALSE(reader.Number());  // nothing more
    auto show = receiver.Next();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->kind, Kind::Show);
    EXPECT_TRUE(show->body.empty());
    EXPECT_FALSE(receiver.Next());
  }
}

// A frame longer than a read, between short ones, fed in reads of 16 KiB
// and of odd sizes: every frame whole, in order.
TEST(WebViewProtocolTest, ALongFrameBetweenShortOnesSurvivesItsReads) {
  std::string text(200000, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  std::vector<std::uint8_t> stream = Bytes(std::move(FrameWriter(Kind::Loaded).Bytes("http://a/")));
  const auto longFrame = Bytes(std::move(FrameWriter(Kind::LoadFailed).Bytes(text)));
  const auto last = Bytes(std::move(FrameWriter(Kind::Show)));
  stream.insert(stream.end(), longFrame.begin(), longFrame.end());
  stream.insert(stream.end(), last.begin(), last.end());
  for (const std::size_t read : {std::size_t(16384), std::size_t(4099), std::size_t(70000)}) {
    FrameReceiver receiver;
    for (std::size_t at = 0; at < stream.size(); at += read)
      ASSERT_TRUE(receiver.Feed(stream.data() + at, std::min(read, stream.size() - at)));
    auto first = receiver.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(FrameReader(first->body).Bytes(), "http://a/");
    auto second = receiver.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, Kind::LoadFailed);
    EXPECT_EQ(FrameReader(second->body).Bytes(), text) << read;
    auto third = receiver.Next();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->kind, Kind::Show);
    EXPECT_FALSE(receiver.Next());
    EXPECT_EQ(receiver.PendingBytes(), 0u);
  }
}

TEST(WebViewProtocolTest, DamagedStreamsAndFieldsAreRefused) {
  struct Case {
    std::vector<std::uint8_t> stream;
    bool accepted;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false},                   // a frame without even its kind
      {{0x01, 0x00, 0x00, 0x01, 1}, false},     // 16 MiB and one byte: too long
      {{0x00, 0x00, 0x00, 0x01}, true},         // exactly 16 MiB: waits for the rest
      {{0x05, 0, 0, 0, 64, 1, 0}, true},        // incomplete: waits
  };
  for (const Case& c : cases) {
    FrameReceiver receiver;
    EXPECT_EQ(receiver.Feed(c.stream.data(), c.stream.size()), c.accepted);
    EXPECT_FALSE(receiver.Next());
  }
  // A string whose length runs past the frame, and a short number.
  const std::string body("\xFF\xFF\xFF\x7F" "abc", 7);
  FrameReader reader(body);
  EXPECT_FALSE(reader.Bytes());
  EXPECT_FALSE(reader.Number());  // failed readers stay failed
  const std::string three("\x01\x02\x03", 3);
  EXPECT_FALSE(FrameReader(three).Number());
}

}  // namespace
}  // namespace platform::webview
