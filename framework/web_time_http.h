// The web date source over the platform HTTP client: each GET runs on a worker and its answer
// is handed back to the main thread, through the two executors the caller connects (the
// bridge's thread pool and main-thread queue).
#pragma once

#include <functional>
#include <string>

#include "framework/web_time.h"

namespace dd::framework {

class HttpWebDateSource final : public IWebDateSource {
 public:
  using Executor = std::function<void(std::function<void()>)>;
  // `runAsync` runs a job on a worker; `postToMain` runs an action on the main thread.
  HttpWebDateSource(Executor runAsync, Executor postToMain);
  void Get(const std::string& url, double timeoutSeconds, Done done) override;

 private:
  Executor runAsync_;
  Executor postToMain_;
};

}  // namespace dd::framework
