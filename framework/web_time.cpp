// The web date request: HTTP date parsing and the site-by-site attempts across frames.
#include "framework/web_time.h"

#include <algorithm>
#include <array>
#include <utility>

#include "framework/util.h"
#include "platform/log.h"
#include "platform/timezone.h"

namespace dd::framework {

namespace {

// Parses HTTP dates and asks a list of sites for one, a site at a time, until an answer can be
// read. StartSendTimeRequest sends the first attempt; OnAnswer then either reports the seconds and
// ends the request, or marks the next site as due. Update sends that due attempt, so it must keep
// being called for the request to get past a failed site. The state is shared without a lock, so
// calls and answers must not overlap on different threads.
bool DebugOn() { return Util::IsLog && platform::Logger::Get().MinLevel() <= platform::LogLevel::Debug; }
void Debug(const std::string& line) {
  if (DebugOn()) platform::Logger::Get().Debug(SWebTimeRequest::kLogTag, line);
}

// Reads exactly `width` digits (or 1..width with `flexible`) at `pos`.
bool Digits(std::string_view s, std::size_t& pos, std::size_t width, int& out, bool flexible = false) {
  std::size_t start = pos;
  int v = 0;
  while (pos < s.size() && pos - start < width && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
  std::size_t n = pos - start;
  // On failure `pos` may already have moved, so the caller has to give up the whole parse; `out`
  // is left unchanged.
  if (n == 0 || (!flexible && n != width)) return false;
  out = v;
  return true;
}

bool Eat(std::string_view s, std::size_t& pos, std::string_view what) {
  // `pos` must not lie beyond the end, where substr throws. At the end itself the rest is empty
  // and simply does not match.
  if (s.substr(pos, what.size()) != what) return false;
  pos += what.size();
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  std::size_t pos = 0;
  // Optional weekday: three letters and a comma.
  if (s.size() > 4 && s[3] == ',') {
    // The weekday is skipped without checking it against the date. In "Tue, 05 Mar 2024 10:20:30
    // GMT" the day is then read from position 5.
    pos = 4;
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  platform::CivilTime t;
  if (!Digits(s, pos, 2, t.day, true) || !Eat(s, pos, " ")) return std::nullopt;
  auto month = std::find(kMonths.begin(), kMonths.end(), s.substr(pos, 3));
  if (month == kMonths.end()) return std::nullopt;
  t.month = static_cast<int>(month - kMonths.begin()) + 1;
  pos += 3;
  if (!Eat(s, pos, " ") || !Digits(s, pos, 4, t.year) || !Eat(s, pos, " ")) return std::nullopt;
  if (!Digits(s, pos, 2, t.hour) || !Eat(s, pos, ":") || !Digits(s, pos, 2, t.minute) || !Eat(s, pos, ":") ||
      !Digits(s, pos, 2, t.second))
    return std::nullopt;
  if (!Eat(s, pos, " ") || (s.substr(pos) != "GMT" && s.substr(pos) != "UTC")) return std::nullopt;
  // Digits yields no negative values, so upper limits are enough except for day 0. The day's upper
  // limit depends on the month and is left to the round trip below.
  if (t.hour > 23 || t.minute > 59 || t.second > 60 || t.day < 1) return std::nullopt;
  // A leap second reads as the last second of its minute.
  if (t.second == 60) t.second = 59;
  std::int64_t seconds = platform::UnixSecondsFromCivil(t);
  // A day beyond its month (31 April) does not come back as itself.
  platform::CivilTime back = platform::CivilFromUnixSeconds(seconds);
  if (back.day != t.day || back.month != t.month) return std::nullopt;
  return seconds;
}

// The request's state; the answers of the source hold it weakly, so an answer that arrives
// after the request is gone finds nothing to touch.
struct SWebTimeRequest::State {
  IWebDateSource* source = nullptr;
  std::vector<std::string> urls;
  std::function<void(std::int64_t)> report;
  bool requesting = false;
  bool inFlight = false;
  bool attemptDue = false;
  std::size_t index = 0;
  // Counts attempts, so that an answer belongs to the attempt that asked for it.
  std::uint64_t attempt = 0;

  static void Attempt(const std::shared_ptr<State>& self) {
    State& s = *self;
    // A copy, because an answer arriving inside Get may reorder `urls`.
    const std::string url = s.urls[s.index];
    Debug("Start request web:" + url);
    // The flag and the attempt number are set before Get, so an answer that arrives before Get
    // returns is accepted too.
    s.inFlight = true;
    std::uint64_t id = ++s.attempt;
    std::weak_ptr<State> weak = self;
    s.source->Get(url, kTimeoutSeconds, [weak, id](IWebDateSource::Answer answer) {
      // The locked pointer keeps the state alive until OnAnswer returns, even if the report
      // callback destroys the request.
      if (std::shared_ptr<State> live = weak.lock()) live->OnAnswer(id, std::move(answer));
    });
  }

  void OnAnswer(std::uint64_t id, IWebDateSource::Answer answer) {
    // Drops a repeated answer: the first one clears `inFlight`, and once a later attempt is out
    // the old id no longer matches.
    if (!inFlight || id != attempt) return;
    inFlight = false;
    const std::string url = urls[index];
    std::optional<std::int64_t> seconds;
    if (answer.succeeded && !answer.date.empty()) seconds = ParseHttpDate(answer.date);
    if (seconds) {
      Debug("Successful:" + url + " timeStamp:" + std::to_string(*seconds));
      // Moves the site that answered to the front and keeps the order of the others: with index 2,
      // A, B, C becomes C, A, B. The next request then asks C first.
      std::rotate(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(index),
                  urls.begin() + static_cast<std::ptrdiff_t>(index) + 1);
      // Cleared before the report, so the callback can start a new request.
      requesting = false;
      if (report) report(*seconds);
      return;
    }
    std::string why = !answer.succeeded ? answer.error : answer.date.empty() ? "no Date header" : "unreadable Date header";
    Debug("Failed:" + url + " error:" + why);
    // When the last site fails the request ends without calling `report`; isRequesting() turning
    // false is the only sign.
    if (++index >= urls.size()) {
      requesting = false;
      return;
    }
    // Leaving the next attempt to Update keeps attempts from nesting when a source answers inside
    // Get.
    attemptDue = true;
  }
};

SWebTimeRequest::SWebTimeRequest(IWebDateSource& source, std::vector<std::string> timeUrlList,
                                 std::function<void(std::int64_t)> report)
    : state_(std::make_shared<State>()) {
  // Held by address, so the source must outlive every attempt made through it.
  state_->source = &source;
  state_->urls = std::move(timeUrlList);
  state_->report = std::move(report);
}

SWebTimeRequest::~SWebTimeRequest() = default;

void SWebTimeRequest::StartSendTimeRequest() {
  if (state_->requesting) {
    Debug("Web Time Is Requesting Return!!! ");
    return;
  }
  Debug("Web Time Start Request");
  // With no sites the request does not begin, and nothing is reported.
  if (state_->urls.empty()) return;
  state_->requesting = true;
  // After a success the index still holds the site's old place, so each request starts again from
  // the front.
  state_->index = 0;
  state_->attemptDue = false;
  State::Attempt(state_);
}

void SWebTimeRequest::Update() {
  if (!state_->attemptDue) return;
  // Cleared before the attempt, because a failure answered inside Get sets it again; clearing it
  // afterwards would lose the next site.
  state_->attemptDue = false;
  State::Attempt(state_);
}

bool SWebTimeRequest::isRequesting() const { return state_->requesting; }
// Shows the current order, which a success may change; the reference is into the request's state
// and must not outlive it.
const std::vector<std::string>& SWebTimeRequest::timeUrlList() const { return state_->urls; }

}  // namespace dd::framework
