// The parts of a web address that the address rules look at, read without a network library:
// the scheme and host of an http or https address, and whether a host is a loopback host.
#pragma once

#include <optional>
#include <string>

namespace dd::platform {

struct WebAddress {
  std::string scheme;  // lower case: "http" or "https"
  std::string host;    // lower case; an IPv6 host keeps its brackets
};

// Reads an absolute http:// or https:// address the way a browser finds its host: the authority
// runs to the first '/', '\', '?' or '#', user information ends at its last '@', and a port is
// digits only. Nothing for any other scheme, a missing "//", an empty host or a bad port.
std::optional<WebAddress> ParseWebAddress(const std::string& url);

// Whether the host of an address is a loopback host: localhost, 127.0.0.0/8 or ::1 (brackets
// allowed around an IPv6 host).
bool IsLoopbackHost(const std::string& host);

}  // namespace dd::platform
