// The web date source over the platform HTTP client.
#include "framework/web_time_http.h"

#include <utility>

#include "platform/net/http.h"

namespace dd::framework {

HttpWebDateSource::HttpWebDateSource(Executor runAsync, Executor postToMain)
    : runAsync_(std::move(runAsync)), postToMain_(std::move(postToMain)) {}

void HttpWebDateSource::Get(const std::string& url, double timeoutSeconds, Done done) {
  if (!runAsync_ || !postToMain_) {
    // Without a worker the GET would block the frame: fail instead.
    done(Answer{false, "", "no worker pool is connected"});
    return;
  }
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Get;
  request.url = url;
  request.timeoutSeconds = timeoutSeconds;
  // The job carries its own copy of the executor and captures nothing of this object, so a GET
  // still running on a worker does not touch the source's members.
  Executor post = postToMain_;
  runAsync_([request = std::move(request), post = std::move(post), done = std::move(done)]() mutable {
    platform::HttpResponse response = platform::HttpClient::Default().Perform(request);
    Answer answer;
    answer.succeeded = response.IsSuccess();
    answer.date = response.Header("Date");
    // A completed exchange with a failing status, say 404, gives "HTTP status 404"; one that did
    // not complete passes on the client's own error text.
    if (!answer.succeeded) answer.error = response.completed ? "HTTP status " + std::to_string(response.status) : response.error;
    // The worker only fills the answer; the callback itself runs inside the posted action.
    post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
  });
}

}  // namespace dd::framework
