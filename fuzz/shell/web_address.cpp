// Web addresses of any bytes as the HTML views judge them: the host an
// address goes to must be lower-case and hold nothing that ends a host or
// hides one (so "a.com#.b.com" cannot pass as b.com), the host is looked up
// in an allow-list of the input's own labels, and the address takes a
// percent-encoded query of the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  const std::string host = shell::HostOfWebAddress(address);
  if (host != shell::ToLowerAscii(host) || host.find_first_of("/\\?#@ \t\r\n") != std::string::npos) std::abort();
  std::vector<std::string> list;
  for (size_t start = 0; start <= address.size();) {
    const size_t end = std::min(address.find('.', start), address.size());
    list.push_back(shell::ToLowerAscii(std::string_view(address).substr(start, end - start)));
    start = end + 1;
  }
  shell::IsHostOnList(host, list);
  const std::string query = shell::PercentEncode(address);
  if (query.find_first_not_of("0123456789ABCDEFabcdefghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ-._~%") !=
      std::string::npos) {
    std::abort();
  }
  shell::AppendUrlQuery(address, "v=" + query);
  return 0;
}
