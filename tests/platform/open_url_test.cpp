// Which addresses the browser opener accepts: https anywhere, http only to loopback hosts, the
// host read as a browser reads it, without the HTTP library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/open_url.h"
#include "platform/web_address.h"

using namespace dd::platform;

// Checks which addresses may be handed to the browser, first as a pure rule and then through
// OpenUrl with a recording opener in place of the real one. IsOpenableUrl gives the verdict on a
// whole address, and ParseWebAddress shows the scheme and host it is split into. The table
// concentrates on spellings where a careless reading of the host would differ from a browser's,
// such as user names, backslashes and odd ports.
TEST(OpenUrl, TheAddressRuleReadsTheHostAsABrowserDoes) {
  struct Case {
    const char* url;
    bool openable;
  };
  // Port 99999 is refused because it exceeds 65535, and 80x because it is not a number. A doubled
  // backslash in these literals is one backslash in the address.
  const Case cases[] = {
      {"https://pay.example.com/api", true},        {"HTTPS://pay.example.com", true},
      {"http://127.0.0.1:8080/x", true},            {"http://127.8.9.10/", true},
      {"http://localhost:1234/", true},             {"http://LOCALHOST/", true},
      {"http://[::1]:99/", true},                   {"https://user@pay.example.com/", true},
      {"http://example.com/", false},               {"http://10.0.0.1/", false},
      {"http://128.0.0.1/", false},                 {"http://localhost.example.com/", false},
      {"ftp://example.com/file", false},            {"file:///etc/passwd", false},
      {"", false},                                  {"not a url", false},
      {"javascript:alert(1)", false},               {"https:pay.example.com", false},
      {"https://", false},                          {"https:///path", false},
      {"http://[::1/", false},                      {"http://localhost:99999/", false},
      {"http://localhost:80x/", false},
      // The host is what a browser would visit: after the last '@' of the authority, which ends
      // at the first '/', '\', '?' or '#'.
      {"http://127.0.0.1@evil.example.com/", false}, {"http://evil.example.com@127.0.0.1/", true},
      {"http://evil.example.com\\@127.0.0.1/", false}, {"http://evil.example.com?@127.0.0.1/", false},
      {"http://evil.example.com#@127.0.0.1/", false}, {"http://evil.example.com/@127.0.0.1/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;

  // The scheme comes back in lower case, the user part and port are left out of the host, and the
  // brackets of an IPv6 host are kept.
  auto a = ParseWebAddress("HTTP://User:Pw@[::1]:8080/x?y#z");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->scheme, "http");
  EXPECT_EQ(a->host, "[::1]");
}

TEST(OpenUrl, OnlyHttpsOrLoopbackAddressesWithoutBlanksReachTheOpener) {
  std::vector<std::string> opened;
  // The opener records the address and reports success, so nothing is launched while the test
  // runs.
  SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(OpenUrl("https://pay.example.com/page?uniwebview=1"));
  EXPECT_TRUE(OpenUrl("http://127.0.0.1:5000/local"));
  for (const char* refused : {"http://pay.example.com/", "https://a.example.com/x y", "-https://a.example.com",
                              "https://a.example.com/\n", "mailto:someone@example.com", "file:///tmp/x"})
    EXPECT_FALSE(OpenUrl(refused)) << refused;
  // The lambda holds a reference to the local vector, so it must be removed before the test
  // returns.
  SetUrlOpener({});
  // Comparing the whole list also proves that the refused addresses did not reach the opener,
  // beyond OpenUrl returning false.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://pay.example.com/page?uniwebview=1", "http://127.0.0.1:5000/local"}));
}
