// The web date request: HTTP dates, trying sites in order across frames with a fake source,
// answers that arrive late, and the HTTP source's failures on loopback.
#include "framework/web_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util.h"
#include "framework/web_time_http.h"
#include "platform/log.h"

namespace dd::framework {
namespace {

TEST(HttpDate, ReadsRfc1123AndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"06 Nov 1994 08:49:37 GMT", 784111777},
      {"Thu, 24 Dec 2026 17:47:21 GMT\r\n", 1798134441},
      {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
      {"Thu, 29 Feb 2024 23:59:60 GMT", 1709251199},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"Wed, 31 Apr 2024 00:00:00 GMT", std::nullopt},
      {"Thu, 29 Feb 2023 00:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 +0100", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

// Holds each GET until the test answers it.
class FakeSource final : public IWebDateSource {
 public:
  void Get(const std::string& url, double timeoutSeconds, Done done) override {
    asked.push_back(url);
    timeouts.push_back(timeoutSeconds);
    pending.push_back(std::move(done));
  }
  void Answer(bool ok, std::string date, std::string error = "") {
    ASSERT_FALSE(pending.empty());
    Done d = std::move(pending.front());
    pending.erase(pending.begin());
    d(IWebDateSource::Answer{ok, std::move(date), std::move(error)});
  }
  std::vector<std::string> asked;
  std::vector<double> timeouts;
  std::vector<Done> pending;
};

struct WebTimeFixture : ::testing::Test {
  FakeSource source;
  std::vector<std::int64_t> reported;
  std::unique_ptr<SWebTimeRequest> request = std::make_unique<SWebTimeRequest>(
      source, std::vector<std::string>{"https://a.test/", "https://b.test/", "https://c.test/"},
      [this](std::int64_t t) { reported.push_back(t); });
};

TEST_F(WebTimeFixture, TriesSitesInOrderOneFrameApartAndMovesTheAnsweringOneFirst) {
  request->StartSendTimeRequest();
  EXPECT_TRUE(request->isRequesting());
  EXPECT_EQ(source.asked, (std::vector<std::string>{"https://a.test/"}));
  EXPECT_EQ(source.timeouts.front(), SWebTimeRequest::kTimeoutSeconds);

  // A second start while one runs is refused.
  bool wasLog = Util::IsLog;
  Util::IsLog = true;
  {
    platform::LogCapture capture(platform::LogLevel::Debug);
    request->StartSendTimeRequest();
    EXPECT_TRUE(capture.Contains("Web Time Is Requesting Return!!! "));
  }
  Util::IsLog = wasLog;
  EXPECT_EQ(source.asked.size(), 1u);

  // A failed site: the next one starts on the next frame, not inside the answer.
  source.Answer(false, "", "refused");
  EXPECT_EQ(source.asked.size(), 1u);
  request->Update();
  EXPECT_EQ(source.asked.back(), "https://b.test/");
  request->Update();
  EXPECT_EQ(source.asked.size(), 2u);

  // An answer without a readable date counts as failed.
  source.Answer(true, "yesterday");
  request->Update();
  EXPECT_EQ(source.asked.back(), "https://c.test/");
  source.Answer(true, "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(reported, (std::vector<std::int64_t>{784111777}));
  EXPECT_FALSE(request->isRequesting());
  EXPECT_EQ(request->timeUrlList(), (std::vector<std::string>{"https://c.test/", "https://a.test/", "https://b.test/"}));

  // The next request starts with the site that answered last.
  request->StartSendTimeRequest();
  EXPECT_EQ(source.asked.back(), "https://c.test/");
}

TEST_F(WebTimeFixture, WhenEverySiteFailsNothingIsReportedAndItCanStartAgain) {
  request->StartSendTimeRequest();
  for (int i = 0; i < 3; ++i) {
    source.Answer(false, "", "time-out");
    request->Update();
  }
  EXPECT_TRUE(reported.empty());
  EXPECT_FALSE(request->isRequesting());
  EXPECT_EQ(source.asked.size(), 3u);
  request->Update();
  EXPECT_EQ(source.asked.size(), 3u);
  request->StartSendTimeRequest();
  EXPECT_EQ(source.asked.size(), 4u);
}

TEST_F(WebTimeFixture, AnAnswerAfterTheRequestIsGoneTouchesNothing) {
  request->StartSendTimeRequest();
  request.reset();
  source.Answer(true, "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_TRUE(reported.empty());
}

TEST(HttpWebDateSource, FailsWithoutWorkersAndOnARefusedLoopbackPort) {
  std::vector<IWebDateSource::Answer> answers;
  HttpWebDateSource none(nullptr, nullptr);
  none.Get("http://127.0.0.1:9/", 1.0, [&answers](IWebDateSource::Answer a) { answers.push_back(std::move(a)); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].succeeded);

  // Inline executors stand in for the pool and the main-thread queue; the queued answer runs
  // only when the "main thread" drains it.
  std::vector<std::function<void()>> mainQueue;
  HttpWebDateSource http([](std::function<void()> job) { job(); },
                         [&mainQueue](std::function<void()> action) { mainQueue.push_back(std::move(action)); });
  answers.clear();
  http.Get("http://127.0.0.1:9/", 2.0, [&answers](IWebDateSource::Answer a) { answers.push_back(std::move(a)); });
  EXPECT_TRUE(answers.empty());
  ASSERT_EQ(mainQueue.size(), 1u);
  mainQueue.front()();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].succeeded);
  EXPECT_FALSE(answers[0].error.empty());
}

}  // namespace
}  // namespace dd::framework
