// The web date request: a second source of network time that reads the "Date" header of the
// answer of a web site, trying a list of sites in order until one answers. It is off in this
// system (RequestNetworkTimeMode is 0: the network time comes from the native layer), and it
// holds no site list of its own: whoever switches it on passes the sites from its
// configuration.
//
// Nothing here blocks a frame: each site is asked through IWebDateSource, which answers later
// on the main thread; one frame passes between attempts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dd::framework {

// 0: network time from the native layer only, nothing starts the web date request.
inline constexpr int RequestNetworkTimeMode = 0;

// Unix seconds of an HTTP date in the RFC 1123 form ("Sun, 06 Nov 1994 08:49:37 GMT"); the
// weekday is optional and not checked. Null for anything else.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// One GET of a web site for its "Date" header.
class IWebDateSource {
 public:
  struct Answer {
    // An HTTP answer with a success status arrived.
    bool succeeded = false;
    // Its "Date" header; empty when absent.
    std::string date;
    // Why it failed, when it did.
    std::string error;
  };
  using Done = std::function<void(Answer)>;

  virtual ~IWebDateSource() = default;
  // Starts the GET and returns at once. `done` runs exactly once, on the main thread: as a
  // rule on a later frame; a source that cannot start the GET may call it at once with a
  // failure.
  virtual void Get(const std::string& url, double timeoutSeconds, Done done) = 0;
};

class SWebTimeRequest {
 public:
  static constexpr double kTimeoutSeconds = 5.0;
  static constexpr std::string_view kLogTag = "RequestWebTime";

  // `source` must outlive this object. `report` receives the Unix seconds of the first site
  // that answered with a readable date (as a rule SPlayer::ResponseServerTime).
  SWebTimeRequest(IWebDateSource& source, std::vector<std::string> timeUrlList,
                  std::function<void(std::int64_t)> report);
  ~SWebTimeRequest();
  SWebTimeRequest(const SWebTimeRequest&) = delete;
  SWebTimeRequest& operator=(const SWebTimeRequest&) = delete;

  // Starts trying the sites in order, unless a request is already under way. The site that
  // answers moves to the front of the list (the others keep their order). When every site
  // fails nothing is reported.
  void StartSendTimeRequest();
  // Once per frame: starts the next attempt when one is due.
  void Update();

  bool isRequesting() const;
  const std::vector<std::string>& timeUrlList() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace dd::framework
