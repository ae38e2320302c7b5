// Which addresses the HTTP client accepts, and how form values are encoded.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/http.h"

using namespace dd::platform;

TEST(HttpAddressRules, HttpsAnywherePlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://pay.example.com/api", true},     {"HTTPS://pay.example.com", true},
      {"http://127.0.0.1:8080/x", true},         {"http://127.8.9.10/", true},
      {"http://localhost:1234/", true},          {"http://[::1]:99/", true},
      {"http://example.com/", false},            {"http://10.0.0.1/", false},
      {"http://128.0.0.1/", false},              {"http://localhost.example.com/", false},
      {"ftp://example.com/file", false},         {"file:///etc/passwd", false},
      {"", false},                               {"not a url", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAllowedRequestUrl(c.url), c.allowed) << c.url;
}

TEST(HttpAddressRules, RefusedAddressIsNotRequested) {
  HttpRequest r;
  r.url = "http://example.com/never";
  // A refusal is an ordinary response: completed stays false, status stays 0, and the reason is in
  // the error text.
  auto resp = HttpClient().Perform(r);
  EXPECT_FALSE(resp.completed);
  EXPECT_EQ(resp.status, 0);
  EXPECT_NE(resp.error.find("refused"), std::string::npos);
}

TEST(HttpAddressRules, FormValuesArePercentEncoded) {
  // A space becomes %20 rather than '+', and a literal '+' becomes %2B, so the two cannot be
  // confused.
  EXPECT_EQ(UrlEncode("a+b/c=d e"), "a%2Bb%2Fc%3Dd%20e");
  EXPECT_EQ(UrlEncode("Az09-_.~"), "Az09-_.~");
}
