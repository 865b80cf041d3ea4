// The poster and the sign-in worker against the test web server on loopback.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/HttpFormPoster.h"
#include "table/duo/SoapCommandQueue.h"
#include "activities/SoapThread.h"
#include "tests/support/WebServer.h"

namespace table {
namespace {

using platform::test::WebServer;
using Clock = std::chrono::steady_clock;

// jsoncpp's stream operator throws on malformed or empty text, so an empty reply passed in here
// fails the test at once.
Json::Value ParseLine(const std::string& line) {
  Json::Value value;
  std::istringstream in(line);
  in >> value;
  return value;
}

// The requests whose path starts with `prefix`, as logged.
std::vector<Json::Value> RequestsTo(const WebServer& server, const std::string& prefix) {
  std::vector<Json::Value> found;
  for (const std::string& line : server.Requests()) {
    Json::Value request = ParseLine(line);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (request["path"].asString().rfind(prefix, 0) == 0) found.push_back(request);
  }
  return found;
}

// The server and its request log are shared by the tests of a suite, so requests add up from test
// to test. Tests that count requests therefore use script names of their own. SignInWorker
// inherits the set-up and tear-down and so runs against a second server, which lets both suites
// use "stall" and "days30".
class SignInService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new WebServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // The script name is the first part of the path; it selects how the server behaves and also
  // marks the request in the log.
  static std::string Url(const std::string& script, const char* what = "GetCheckInByPeriod?actid=175") {
    return server->Base() + "/" + script + "/Checkin/" + what;
  }
  static WebServer* server;
};

WebServer* SignInService::server = nullptr;

TEST_F(SignInService, PostSendsAnEmptyFormWithTheServicesHeaders) {
  const std::string reply = CHttpFormPoster().Post(Url("days29"));
  const auto requests = RequestsTo(*server, "/days29/");
  ASSERT_EQ(requests.size(), 1u);
  const Json::Value& request = requests[0];
  EXPECT_EQ(request["method"].asString(), "POST");
  EXPECT_EQ(request["body"].asString(), "");
  EXPECT_EQ(request["headers"]["content-length"].asString(), "0");
  EXPECT_EQ(request["headers"]["content-type"].asString(), "application/x-www-form-urlencoded");
  EXPECT_EQ(request["headers"]["accept"].asString(), "*/*");
  const Json::Value body = ParseLine(reply);
  EXPECT_EQ(body["Reward"].size(), 29u);
}

TEST_F(SignInService, PostRefusesWhatIsNotAPlainBoundedReply) {
  // Never followed: the address it names is not asked for.
  EXPECT_EQ(CHttpFormPoster().Post(Url("redirect")), "");
  // Holds as long as no other test of this suite asks for "days30" before this one.
  EXPECT_TRUE(RequestsTo(*server, "/days30/").empty());
  EXPECT_EQ(RequestsTo(*server, "/redirect/").size(), 1u);
  // Past one megabyte.
  EXPECT_EQ(CHttpFormPoster().Post(Url("megabyte")), "");
  // The request did arrive, so the empty result comes from the reply and not from a failed
  // connection.
  EXPECT_EQ(RequestsTo(*server, "/megabyte/").size(), 1u);
  // Other schemes reach nothing.
  const std::string refused[] = {"file:///etc/hostname", "ftp://127.0.0.1/x", "",
                                 "gopher" + server->Base().substr(4) + "/other/Checkin/"};
  // Cutting the first four characters takes "http" off the server's base, so the gopher address
  // names the real host and port. A poster that accepted the scheme would show up in the log.
  for (const std::string& url : refused) {
    EXPECT_EQ(CHttpFormPoster().Post(url), "") << url;
  }
  EXPECT_TRUE(RequestsTo(*server, "/other/").empty());
}

TEST_F(SignInService, PostEndsSoonAfterItIsCancelled) {
  // Shared by the two threads: the canceller sets it while Post blocks this one. It has to outlive
  // both, hence the join before the test ends.
  std::atomic<bool> cancelled{false};
  // Waits for the request to be logged before cancelling, so that the poster is caught in the
  // middle of an exchange and not before its start.
  std::thread canceller([&] {
    while (RequestsTo(*server, "/stall/").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancelled = true;
  });
  const auto start = Clock::now();
  EXPECT_EQ(CHttpFormPoster(&cancelled).Post(Url("stall")), "");
  canceller.join();
  // The server stalls for a minute; the poster notices within about a second
  // (the bound leaves a loaded machine room and still tells it from the minute).
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
}

// The worker's replies once `count` have come, or what came within 20 s.
std::vector<SoapReply> AwaitReplies(SoapThread& worker, size_t count) {
  std::vector<SoapReply> replies;
  // Replies are taken in batches, so more than `count` can come back, and after the deadline
  // fewer. Callers check the size before they index.
  for (auto until = Clock::now() + std::chrono::seconds(20); replies.size() < count && Clock::now() < until;) {
    for (SoapReply& reply : worker.TakeReplies()) replies.push_back(std::move(reply));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return replies;
}

// The queue belongs to the fixture and the workers are locals of the test bodies, so a worker is
// destroyed before the queue it was given.
class SignInWorker : public SignInService {
 protected:
  std::unique_ptr<SoapThread> StartWorker(const std::string& script) {
    // CheckinBaseUrl adds "/Checkin/" behind the script name, giving the same paths as Url. The
    // "&" in the user name would split the query if it were not escaped.
    return std::make_unique<SoapThread>(queue, CheckinIdentity{CheckinBaseUrl(server->Base() + "/" + script),
                                                               12345, "a&b", "dev12345"});
  }
  SoapCommandQueue queue;
};

TEST_F(SignInWorker, QueriesAndClaimsOneASecond) {
  auto worker = StartWorker("days30");
  queue.Push(SoapCommandQueue::COMMAND_QUERY);
  queue.Push(7);  // not a command
  queue.Push(SoapCommandQueue::COMMAND_CLAIM);
  queue.Push(SoapCommandQueue::COMMAND_CLAIM);
  // Four entries were pushed but three replies are awaited: the 7 is skipped without one.
  const auto replies = AwaitReplies(*worker, 3);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].command, 1);
  ASSERT_TRUE(replies[0].query && replies[0].query->rewards);
  EXPECT_EQ(replies[0].query->rewards->size(), 30u);
  EXPECT_EQ(replies[1].command, 2);
  ASSERT_TRUE(replies[1].claim);
  EXPECT_EQ(replies[1].claim->status, 1);
  EXPECT_EQ(replies[1].claim->silverNum, 500);
  ASSERT_TRUE(replies[2].claim);
  EXPECT_EQ(replies[2].claim->status, 0);
  // The prefix contains the escaped name, "a%26b", so a claim sent with a bare "&" would not be
  // counted.
  const auto claims = RequestsTo(*server, "/days30/Checkin/addcheckin?actid=175&userid=12345&username=a%26b&");
  ASSERT_EQ(claims.size(), 2u);
  // The server's own log times are compared; 0.9 instead of 1 leaves room for jitter between
  // sending and logging.
  EXPECT_GE(claims[1]["time"].asDouble() - claims[0]["time"].asDouble(), 0.9);
  EXPECT_EQ(RequestsTo(*server, "/days30/Checkin/GetCheckInByPeriod?actid=175&deviceid=dev12345&").size(), 1u);
}

TEST_F(SignInWorker, GoesOnAfterAnUnreadableReply) {
  auto worker = StartWorker("texttype");
  queue.Push(SoapCommandQueue::COMMAND_CLAIM);
  queue.Push(SoapCommandQueue::COMMAND_QUERY);
  const auto replies = AwaitReplies(*worker, 2);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].command, 2);
  // The reply still arrives and names its command, but carries no parsed result. The second one
  // proves that the worker went on to the next command.
  EXPECT_FALSE(replies[0].claim);
  EXPECT_EQ(replies[1].command, 1);
  EXPECT_FALSE(replies[1].query);
}

TEST_F(SignInWorker, NoQueryOnceTheCalendarWasShown) {
  auto worker = StartWorker("closed");
  // Set before anything is pushed, or the worker could take the query first.
  worker->SetReplyShown();
  queue.Push(SoapCommandQueue::COMMAND_QUERY);
  queue.Push(SoapCommandQueue::COMMAND_CLAIM);
  const auto replies = AwaitReplies(*worker, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].command, 2);
  // Commands are handled in order, so once the claim's reply is in, the query has already been
  // passed over and this check does not come too early.
  EXPECT_TRUE(RequestsTo(*server, "/closed/Checkin/GetCheckInByPeriod").empty());
}

TEST_F(SignInWorker, StopsInTheMiddleOfAnExchange) {
  auto worker = StartWorker("stall");
  queue.Push(SoapCommandQueue::COMMAND_QUERY);
  queue.Push(SoapCommandQueue::COMMAND_CLAIM);
  // Waits until the query is on its way; a worker destroyed earlier might not have taken it from
  // the queue, and the final count would differ.
  for (auto until = Clock::now() + std::chrono::seconds(20);
       RequestsTo(*server, "/stall/").empty() && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(RequestsTo(*server, "/stall/").size(), 1u);
  const auto start = Clock::now();
  // Destroying the worker has to break off the running exchange, and the time measured is that of
  // the destructor.
  worker.reset();
  // The server stalls for a minute; the worker is gone within about a second
  // (the bound leaves a loaded machine room and still tells it from the minute).
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  // The query was taken, the claim was not: a stopping worker leaves the remaining commands in the
  // queue.
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace table
