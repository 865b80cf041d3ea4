/*
 * Sends one form with libcurl and gathers the reply in memory. Post sets up a fresh handle for
 * each call and blocks until the exchange ends; meanwhile the library calls back into OnData for
 * the body and OnProgress for cancelling. Both callbacks share one Reply on Post's stack.
 */
#include "engine/core/HttpFormPoster.h"

#include <memory>

#include "engine/core/CurlLibrary.h"
#include "platform/BrowserLauncher.h"

namespace {

struct Reply {
  std::string body;
  const std::atomic<bool>* cancelled = nullptr;
  bool tooLong = false;
};

size_t OnData(char* data, size_t itemSize, size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const size_t size = itemSize * count;
  // Tested before appending, so a body of exactly 1,048,576 bytes still passes. With 1,048,000
  // held, a piece of 600 is refused.
  if (reply->body.size() + size > CHttpFormPoster::MAX_REPLY_BYTES) {
    reply->tooLong = true;
    // Taking fewer bytes than were offered makes the library abort the transfer.
    return 0;
  }
  reply->body.append(data, size);
  return size;
}

// Called at least once a second while the exchange waits.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* reply = static_cast<const Reply*>(user);
  // A nonzero answer aborts the transfer.
  return reply->cancelled != nullptr && reply->cancelled->load() ? 1 : 0;
}

}  // namespace

// Only the pointer is kept, so the flag must outlive the poster.
CHttpFormPoster::CHttpFormPoster(const std::atomic<bool>* cancelled, std::string form)
    : cancelled_(cancelled), form_(std::move(form)) {}

std::string CHttpFormPoster::Post(const std::string& url) const {
  if (!platform::IsWebAddress(url)) return {};
  const CurlApi* api = Curl();
  if (api == nullptr) return {};
  std::unique_ptr<CURL, CurlHandleCleanup> curl(api->easyInit());
  if (!curl) return {};
  // The service expects these two lines as written, blanks included; they
  // take the place of the library's own lines of the same names.
  curl_slist* headers = api->slistAppend(nullptr, "Content-Type:   application/x-www-form-urlencoded");
  if (headers != nullptr) headers = api->slistAppend(headers, "Accept:   */*");
  std::unique_ptr<curl_slist, CurlListFree> headerList(headers);
  if (!headerList) return {};
  Reply reply;
  reply.cancelled = cancelled_;
  CURL* c = curl.get();
  api->easySetopt(c, CURLOPT_URL, url.c_str());
  api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps the library from using signals for its timeouts, which would affect the whole process
  // when several threads run.
  api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
  api->easySetopt(c, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
  api->easySetopt(c, CURLOPT_TIMEOUT, TOTAL_TIMEOUT_SECONDS);
  api->easySetopt(c, CURLOPT_POST, 1L);
  // The library does not copy this text; form_ stays unchanged until the transfer is over.
  api->easySetopt(c, CURLOPT_POSTFIELDS, form_.c_str());
  api->easySetopt(c, CURLOPT_POSTFIELDSIZE, long(form_.size()));
  api->easySetopt(c, CURLOPT_HTTPHEADER, headerList.get());
  api->easySetopt(c, CURLOPT_WRITEFUNCTION, &OnData);
  api->easySetopt(c, CURLOPT_WRITEDATA, &reply);
  // The progress callback is called only with this switched off.
  api->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
  api->easySetopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  api->easySetopt(c, CURLOPT_XFERINFODATA, &reply);
  if (api->easyPerform(c) != CURLE_OK || reply.tooLong) return {};
  return reply.body;
}
