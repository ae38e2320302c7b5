// Address parts by hand, for the callers that must not depend on the HTTP library.
#include "platform/web_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace dd::platform {

namespace {

// Takes an http or https URL apart by hand and tests whether a host is loopback. ParseWebAddress
// cuts out the authority, drops user information, then parts host from port; a failed step returns
// nothing, and the port is checked but not handed back. IsLoopbackHost accepts the lower-case,
// possibly bracketed host that the parser yields.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A port after the host: empty, or at most five digits up to 65535.
bool IsPort(const std::string& s) {
  if (s.empty()) return true;
  // The length test comes first so that std::stol sees at most five digits and cannot overflow;
  // 65535 passes, 65536 does not.
  return s.size() <= 5 && AllDigits(s) && std::stol(s) <= 65535;
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  WebAddress out;
  out.scheme = Lower(url.substr(0, colon));
  if (out.scheme != "http" && out.scheme != "https") return std::nullopt;
  if (url.compare(colon + 1, 2, "//") != 0) return std::nullopt;

  const std::size_t start = colon + 3;
  const std::size_t end = std::min(url.find_first_of("/\\?#", start), url.size());
  std::string authority = url.substr(start, end - start);
  // The authority is already cut at this point, so an '@' in the path or query cannot be mistaken
  // for the end of user information.
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

  std::string host;
  std::string port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    // Splits at the first colon, so a second one lands in the port and fails the digit test.
    const auto portColon = authority.find(':');
    host = authority.substr(0, portColon);
    if (portColon != std::string::npos) port = authority.substr(portColon + 1);
  }
  if (host.empty() || host == "[]" || !IsPort(port)) return std::nullopt;
  out.host = Lower(host);
  return out;
}

bool IsLoopbackHost(const std::string& rawHost) {
  std::string host = Lower(rawHost);
  // inet_pton reads a bare IPv6 address, so the brackets must go first.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    static const in6_addr loop = IN6ADDR_LOOPBACK_INIT;
    return std::equal(std::begin(v6.s6_addr), std::end(v6.s6_addr), std::begin(loop.s6_addr));
  }
  return false;
}

}  // namespace dd::platform
