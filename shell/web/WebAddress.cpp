#include "shell/web/WebAddress.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/SharedLibrary.h"
#include "platform/TextEncoding.h"

namespace shell {
namespace {

// GLib's two functions the host reading calls. The library loads with the
// first web address read, not on the way to the first window.
struct GlibApi {
  decltype(&g_hostname_to_ascii) hostnameToAscii;
  decltype(&g_free) free;
};

const GlibApi* Glib() {
  return OpenLibraryOnce<GlibApi>("libglib-2.0.so.0", "international web addresses",
                                  [](SharedLibrary& library, GlibApi& api) {
                                    return library.Bind(api.hostnameToAscii, "g_hostname_to_ascii") &&
                                           library.Bind(api.free, "g_free");
                                  });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Holds(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// The rules a browser reads an address by: leading and trailing controls and
// spaces do not count, tabs and line breaks nowhere. GBK inside becomes
// UTF-8, as the browser is given it; nothing when it is not GBK.
std::optional<std::string> WithoutIgnoredCharacters(std::string_view address) {
  const auto ignored = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!address.empty() && ignored(address.front())) address.remove_prefix(1);
  while (!address.empty() && ignored(address.back())) address.remove_suffix(1);
  std::string kept;
  for (char c : address) {
    if (c != '\t' && c != '\n' && c != '\r') kept += c;
  }
  return platform::GbkToUtf8(kept);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XY" becomes its byte; a '%' without two hex digits after it stays.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The port as it stays in the host: empty for none or the scheme's own,
// nothing for one that is not a number up to 65535.
std::optional<std::string> PortText(std::string_view port, unsigned schemePort) {
  unsigned long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  if (port.empty() || value == schemePort) return std::string();
  return std::to_string(value);
}

// One part of an IPv4 address: decimal, octal after a leading 0, hex after 0x.
std::optional<uint64_t> Ipv4Number(std::string_view part) {
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : part) {
    const int digit = HexValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * uint64_t(base) + uint64_t(digit);
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> Labels(std::string_view host) {
  std::vector<std::string_view> labels;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return labels;
    start = dot + 1;
  }
}

// A host whose last label is a number is an IPv4 address, in any of the
// forms browsers take ("127.1", "0x7f.0.0.1", "2130706433").
bool EndsInANumber(std::string_view host) {
  std::vector<std::string_view> labels = Labels(host);
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  const std::string_view last = labels.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         last.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string_view::npos;
}

std::optional<std::string> Ipv4Host(std::string_view host) {
  std::vector<std::string_view> labels = Labels(host);
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  if (labels.size() > 4) return std::nullopt;
  uint64_t address = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::optional<uint64_t> number = Ipv4Number(labels[i]);
    if (!number || labels[i].empty()) return std::nullopt;
    const bool last = i + 1 == labels.size();
    if (!last && *number > 255) return std::nullopt;
    if (last && *number >= (uint64_t(1) << (8 * (5 - labels.size())))) return std::nullopt;
    address = last ? address + *number : address + (*number << (8 * (3 - i)));
  }
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The host as the browser goes to it: percent-decoded, international names
// in their ASCII form, lower case, IPv4 forms written out; nothing for a
// host the browser refuses.
std::optional<std::string> ParseHost(std::string_view text) {
  const std::string decoded = PercentDecoded(text);
  if (decoded.empty()) return std::nullopt;
  const GlibApi* glib = Glib();
  if (glib == nullptr) return std::nullopt;
  gchar* ascii = glib->hostnameToAscii(decoded.c_str());
  if (ascii == nullptr) return std::nullopt;
  std::string host = ToLowerAscii(ascii);
  glib->free(ascii);
  if (host.empty() || host.find_first_of(std::string_view("\0 #%/:<>?@[\\]^|\x7f", 16)) != std::string::npos)
    return std::nullopt;
  for (char c : host) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return EndsInANumber(host) ? Ipv4Host(host) : host;
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

std::string HostOfWebAddress(std::string_view address) {
  const std::optional<std::string> text = WithoutIgnoredCharacters(address);
  if (!text) return {};
  std::string_view rest(*text);
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string scheme = ToLowerAscii(rest.substr(0, colon));
  if (scheme != "http" && scheme != "https") return {};
  rest.remove_prefix(colon + 1);
  // Any run of slashes either way leads to the authority, which ends at the
  // first of these; the host follows the last '@' in it.
  rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 literal is no host of ours (the client speaks IPv4 only).
  if (!authority.empty() && authority.front() == '[') return {};
  const std::size_t portColon = authority.find(':');
  const std::optional<std::string> port =
      PortText(portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon + 1),
               scheme == "http" ? 80 : 443);
  const std::optional<std::string> host = ParseHost(authority.substr(0, portColon));
  if (!port || !host) return {};
  return port->empty() ? *host : *host + ":" + *port;
}

bool IsHostOnList(const std::string& host, const std::vector<std::string>& list) {
  if (host.empty() || list.empty()) return false;
  if (Holds(list, host)) return true;
  const std::size_t firstDot = host.find('.');
  if (firstDot == std::string::npos) return false;
  if (Holds(list, std::string_view(host).substr(firstDot + 1))) return true;
  const std::size_t lastDot = host.rfind('.');
  const std::size_t otherDot = lastDot == 0 ? std::string::npos : host.rfind('.', lastDot - 1);
  return otherDot != std::string::npos && Holds(list, std::string_view(host).substr(otherDot + 1));
}

std::string AppendUrlQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        std::string_view("-._~").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += digits[byte >> 4];
      encoded += digits[byte & 15];
    }
  }
  return encoded;
}

} // namespace shell
