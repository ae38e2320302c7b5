// libcurl easy handles, one per request, with verification, protocol and address rules fixed.
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace dd::platform {

namespace {

// Both ParseUrl and Perform come through here first, on whatever thread they run; call_once makes
// rivals wait until libcurl is set up and then skips the call.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
// Touch the returned reference only while holding SettingsMutex; the function itself takes no
// lock.
HttpSettings& DefaultSettings() {
  static HttpSettings s;
  return s;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Fills `out` only on success; after a failure it is as the caller left it.
bool ParseUrl(const std::string& url, UrlParts& out) {
  GlobalInit();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  // With flags 0 libcurl does not guess a missing scheme, so "example.com/x" fails here instead of
  // being taken for http.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  // If the scheme cannot be read, the host is not asked for and stays null; curl_free accepts
  // null, so both frees below run on either path.
  bool ok = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    out.scheme = Lower(scheme);
    out.host = Lower(host);
  }
  curl_free(scheme);
  curl_free(host);
  return ok;
}

// What WriteBody needs to know, handed over through CURLOPT_WRITEDATA as a bare pointer, so it has
// to live until the transfer ends.
struct BodySink {
  std::string* body;
  std::size_t maxBytes;  // 0: no limit
};

// Taking fewer bytes than given makes the transfer fail.
std::size_t WriteBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  // Checked before appending, so the body stays within the limit: with a limit of 1000, 900 bytes
  // held and 200 arriving, 1100 > 1000 returns 0 and the body stays at 900. Exactly 1000 passes.
  if (sink->maxBytes > 0 && sink->body->size() + size * n > sink->maxBytes) return 0;
  sink->body->append(data, size * n);
  return size * n;
}

// libcurl hands over one header line per call, without a terminating null, hence the explicit
// length. Every path returns the full size, as a smaller number would abort the transfer.
std::size_t WriteHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
  std::string line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A new status line starts a new header block (after a 100 Continue, for one).
  if (line.rfind("HTTP/", 0) == 0) {
    headers->clear();
    return size * n;
  }
  // The blank line that ends a header block has no colon and is passed over.
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    auto start = value.find_first_not_of(" \t");
    // An all-blank value gives npos, which substr would answer with an exception, so it becomes an
    // empty string.
    value = start == std::string::npos ? "" : value.substr(start);
    headers->emplace_back(line.substr(0, colon), value);
  }
  return size * n;
}

}  // namespace

// Lowers both names for each comparison, since servers differ in case and HTTP/2 sends names in
// lower case. An empty result can also mean a header present without a value.
std::string HttpResponse::Header(const std::string& name) const {
  std::string wanted = Lower(name);
  for (const auto& [k, v] : headers)
    if (Lower(k) == wanted) return v;
  return {};
}

bool IsAllowedRequestUrl(const std::string& url) {
  UrlParts parts;
  if (!ParseUrl(url, parts) || parts.host.empty()) return false;
  if (parts.scheme == "https") return true;
  return parts.scheme == "http" && IsLoopbackHost(parts.host);
}

std::string UrlEncode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // The unsigned type keeps c >> 4 within 0..15 for bytes above 127. A space (0x20) gives "%20"; a
  // two-byte UTF-8 letter C3 A9 gives "%C3%A9".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void HttpClient::SetDefaultSettings(HttpSettings settings) {
  std::lock_guard lock(SettingsMutex());
  DefaultSettings() = std::move(settings);
}

// The settings are copied while the lock is held, so Perform reads its own copy without locking,
// and later changes do not reach clients already made.
HttpClient HttpClient::Default() {
  std::lock_guard lock(SettingsMutex());
  return HttpClient(DefaultSettings());
}

HttpResponse HttpClient::Perform(const HttpRequest& request) const {
  HttpResponse response;
  if (!IsAllowedRequestUrl(request.url)) {
    response.error = "refused address: only https, or http to a loopback host, is allowed";
    return response;
  }
  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    response.error = "cannot create an HTTP handle";
    return response;
  }
  CURL* h = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  // To libcurl a time-out of 0 means none, so anything that rounds down to 0 becomes 1 ms: 0.0004
  // s is 0.4, cut to 0, raised to 1.
  long timeoutMs = std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0));

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its time-outs, which do not mix with requests on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect target would not have passed IsAllowedRequestUrl; a 3xx answer goes back to the
  // caller as a completed response.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  BodySink sink{&response.body, request.maxBodyBytes};
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  // Fails early when the server announces too large a size; WriteBody still covers answers that
  // announce none.
  if (request.maxBodyBytes > 0)
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);

  if (request.method == HttpRequest::Method::Post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the request's body must stay unchanged until
    // the transfer ends. The explicit size lets it contain null bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  curl_slist* headerList = nullptr;
  for (const auto& [name, value] : request.headers)
    headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
  // No "Expect: 100-continue" round trip on larger bodies.
  headerList = curl_slist_append(headerList, "Expect:");
  // The list must outlive curl_easy_perform, as libcurl stores only the pointer.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList, curl_slist_free_all);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  CURLcode rc = curl_easy_perform(h);
  // An error status is no failure here: a 404 arrives as CURLE_OK and ends up completed, with
  // status 404.
  if (rc != CURLE_OK) {
    response.error = rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED
                         ? "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes"
                         : (errorText[0] ? errorText : curl_easy_strerror(rc));
    // Whatever arrived before the failure is dropped, so a caller cannot take a partial body for
    // an answer.
    response.body.clear();
    response.headers.clear();
    return response;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.completed = true;
  return response;
}

}  // namespace dd::platform
