#pragma once
// Web addresses as the HTML views judge them: the host an address goes to,
// whether an allow-list of hosts and domains admits it, and query texts
// appended to an address. Plain text work, so it is tested without a browser.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Letter case ignored, ASCII only (the texts are GBK or URL bytes).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// The host (with its port) of an http or https address as the browser
// reads it (the URL rules of the web): lower-cased, with international names
// in their ASCII form, IPv4 addresses written out and the scheme's own port
// left out. Leading and trailing spaces and controls are ignored and tabs and
// line breaks anywhere; any run of '/' and '\' follows the scheme; the host
// ends at the first '/', '\', '?' or '#', and user information before the
// last '@' is not part of it, so a text such as "a.com#.b.com" cannot pass as
// b.com. Empty for any other scheme and for an address whose host the browser
// would refuse (an IPv6 literal too: the client speaks IPv4 only).
std::string HostOfWebAddress(std::string_view address);

// Whether the list (lower-case entries) admits the host: it holds the host
// itself, its parent domain (what follows its first '.') or its last two
// labels. A port stays part of the host and of its domains.
bool IsHostOnList(const std::string& host, const std::vector<std::string>& list);

// The address followed by "?" and the query when it has no "?" yet, else
// by "&" and the query; an empty query leaves the address as it is.
std::string AppendUrlQuery(const std::string& url, const std::string& query);

// Every byte but letters, digits and "-._~" as "%" and two upper-case
// hexadecimal digits, so that a text stays one query value.
std::string PercentEncode(std::string_view bytes);

} // namespace shell
