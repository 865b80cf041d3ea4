/*
 * Takes web addresses apart and matches their hosts against a list. Case folding covers ASCII
 * letters alone and ignores the locale. HostOfWebAddress returns a lower-case host, and
 * IsHostOnList compares exactly, so list entries must be lower case too.
 */
#include "shell/WebAddress.h"

#include <algorithm>

namespace shell {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Holds(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The form with both end iterators also compares lengths and never reads past the shorter text.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

std::string HostOfWebAddress(std::string_view address) {
  if (StartsWithNoCase(address, "http://"))
  address.remove_prefix(7);
  else if (StartsWithNoCase(address, "https://"))
  address.remove_prefix(8);
  else
  return {};
  // A backslash ends the authority too, since browsers treat it like a slash in http addresses.
  std::string_view authority = address.substr(0, address.find_first_of("/?#\\"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  return ToLowerAscii(authority);
}

bool IsHostOnList(const std::string& host, const std::vector<std::string>& list) {
  if (host.empty() || list.empty()) return false;
  // Tries up to three names: for "a.b.c.d.com" these are the full host, "b.c.d.com" and "d.com",
  // but not "c.d.com".
  if (Holds(list, host)) return true;
  const std::size_t firstDot = host.find('.');
  if (firstDot == std::string::npos) return false;
  if (Holds(list, std::string_view(host).substr(firstDot + 1))) return true;
  const std::size_t lastDot = host.rfind('.');
  // With lastDot 0, lastDot - 1 would wrap round to npos and the search would find the same dot
  // again.
  const std::size_t otherDot = lastDot == 0 ? std::string::npos : host.rfind('.', lastDot - 1);
  return otherDot != std::string::npos && Holds(list, std::string_view(host).substr(otherDot + 1));
}

std::string AppendUrlQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  // "x?a=1" with "b=2" becomes "x?a=1&b=2"; "x" becomes "x?b=2".
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

} // namespace shell
