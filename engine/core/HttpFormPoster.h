#pragma once
// One HTTP POST of a form to a web service, answered with the reply's body.
// The addresses come from settings and the replies from a server outside
// our control, so the exchange is held to plain web pages, bounded in time
// and size, and never follows a redirect.

#include <atomic>
#include <cstddef>
#include <string>

class CHttpFormPoster {
 public:
  static constexpr long CONNECT_TIMEOUT_SECONDS = 10;
  static constexpr long TOTAL_TIMEOUT_SECONDS = 30;
  static constexpr size_t MAX_REPLY_BYTES = size_t(1) << 20;

  // A set `cancelled` ends an exchange in progress within about a second.
  // The form text is the request's body (empty for most services).
  explicit CHttpFormPoster(const std::atomic<bool>* cancelled = nullptr, std::string form = {});

  // The reply's body whatever its status; empty when the address is not an
  // http or https one, when the exchange fails, times out or is cancelled,
  // and when the reply grows past MAX_REPLY_BYTES.
  std::string Post(const std::string& url) const;

 private:
  const std::atomic<bool>* cancelled_;
  std::string form_;
};
