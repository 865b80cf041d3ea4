/*
 * Runs real uploads against an FTP server on loopback and checks the result code together with the
 * bytes that reach the served folder. The fixture serves a scratch folder under one account, and
 * most tests go through a helper that turns the upload's completion callback into a blocking call.
 * The host name test calls the transfer function directly, so it can vary one field of a request.
 * Result 1 means the file was stored, and the failure cases expect 0.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "engine/core/EngineFiles.h"
#include "tests/engine_core/ScratchProgramFolder.h"
#include "engine/core/FtpUploadTask.h"
#include "tests/support/FtpTestServer.h"

namespace {

class FtpUploadTaskTest : public ScratchProgramFolder {
 protected:
  void SetUp() override {
    ScratchProgramFolder::SetUp();
    std::filesystem::create_directories(folder_ + "/served/up");
    server_ = std::make_unique<testsupport::FtpTestServer>(folder_ + "/served", "player", "s3cret");
    port_ = server_->Port();
    ASSERT_NE(port_, 0) << "the FTP server did not start";
  }

  void TearDown() override {
    // The server goes before the base class teardown because it serves a directory inside the
    // scratch folder.
    server_.reset();
    ScratchProgramFolder::TearDown();
  }

  std::string WriteLocal(const std::string& name, const std::string& data) {
    std::string path = folder_ + "/" + name;
    EXPECT_TRUE(WriteWholeFile(path, data.data(), data.size()));
    return path;
  }

  std::string ReadServed(const std::string& diskName) { return ReadFile("served/" + diskName); }

  struct Outcome {
    std::unique_ptr<FtpUploadRequest> request;
    int result = -1;
  };

  // Blocks until the callback fulfils the promise, then hands back the request and the result. The
  // callback refers to a promise on this stack frame, so the wait has to happen before returning.
  // Port 0 selects the fixture's server.
  Outcome Upload(const std::string& local, const std::string& folder, const std::string& file,
                 const std::string& password = "s3cret", uint16_t port = 0) {
    std::promise<Outcome> finished;
    std::future<Outcome> outcome = finished.get_future();
    FtpUploadTask(
        local, "127.0.0.1", folder, file, "player", password, &window_, 0x4711,
        [&finished](std::unique_ptr<FtpUploadRequest> request, int result) {
          finished.set_value(Outcome{std::move(request), result});
        },
        port ? port : port_);
    return outcome.get();
  }

  std::unique_ptr<testsupport::FtpTestServer> server_;
  uint16_t port_ = 0;
  int window_ = 0;
};

TEST_F(FtpUploadTaskTest, UploadsTheFileBytesExactly) {
  // The explicit length keeps the embedded NUL: 15 written characters plus the literal's
  // terminator make 16. The loop then runs through all 256 byte values, since 7 and 256 share no
  // factor.
  std::string data("head\r\n\0\x1A\xFF body\n", 16);
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(i * 7);
  std::string local = WriteLocal("replay.kvrep", data);
  Outcome outcome = Upload(local, "up/", "回放.kvrep");
  EXPECT_EQ(outcome.result, 1);
  ASSERT_TRUE(outcome.request);
  EXPECT_EQ(outcome.request->done.load(), 1u);
  EXPECT_EQ(outcome.request->notifyWindow, &window_);
  EXPECT_EQ(outcome.request->messageId, 0x4711u);
  // The name arrives as the GBK bytes the program spells it in.
  EXPECT_TRUE(ReadServed("up/\xBB\xD8\xB7\xC5.kvrep") == data);
}

TEST_F(FtpUploadTaskTest, FailuresGiveResultZero) {
  std::string local = WriteLocal("a.bin", "abc");
  EXPECT_EQ(Upload(local, "up/", "a.bin", "wrong").result, 0);
  EXPECT_EQ(Upload(folder_ + "/missing.bin", "up/", "a.bin").result, 0);
  EXPECT_EQ(Upload(local, "no/such/", "a.bin").result, 0);
  // The first two failures aimed at this very path, so neither may leave even an empty file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/served/up/a.bin"));
}

TEST_F(FtpUploadTaskTest, ClosedPortGivesResultZero) {
  // Binding to port 0 lets the system pick a free port, which getsockname reads back. Keeping the
  // socket open reserves that port while connections to it are refused.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  uint16_t closedPort = ntohs(address.sin_port);  // bound, never listening
  std::string local = WriteLocal("a.bin", "abc");
  EXPECT_EQ(Upload(local, "up/", "a.bin", "s3cret", closedPort).result, 0);
  close(probe);
}

TEST_F(FtpUploadTaskTest, HostNamesThatWouldReshapeTheAddressAreRefused) {
  FtpUploadRequest request;
  request.localFile = WriteLocal("a.bin", "abc");
  request.port = port_;
  request.remoteFile = "a.bin";
  request.user = "player";
  request.password = "s3cret";
  for (const char* host : {"", "127.0.0.1/up", "x@127.0.0.1", "127.0.0.1 ", "host\r\nQUIT"}) {
    request.server = host;
    EXPECT_EQ(FtpPutFile(request), 0) << host;
  }
  // The same request succeeds once the host is plain, so the zeros above came from the host alone.
  // With no remote folder set, the file lands in the served root.
  request.server = "127.0.0.1";
  EXPECT_EQ(FtpPutFile(request), 1);
  EXPECT_EQ(ReadServed("a.bin"), "abc");
}

TEST_F(FtpUploadTaskTest, TextsAreCutToTheirFields) {
  std::string local = WriteLocal("b.bin", "b");
  // A 40-character password is cut to 31 and no longer matches.
  EXPECT_EQ(Upload(local, "up/", "b.bin", "s3cret" + std::string(34, 'x')).result, 0);
}

}  // namespace
