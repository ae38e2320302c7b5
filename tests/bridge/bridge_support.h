// Shared pieces of the bridge tests: a headless world with the main-thread queue, and the
// proxies built from the shipped proxy settings.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bridge/loom.h"
#include "bridge/mgr.h"
#include "bridge/proxies.h"
#include "bridge/sdk.h"
#include "bridge/sdk_test.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace dd::bridge::testing {

inline std::string ShippedProxySettings() { return std::string(DD_TEST_DATA_DIR) + "/../assets/config/native_proxy.json"; }

inline GameFacts SampleFacts() {
  return GameFacts{4242, "DelveTest", "https://privacy.test.example/p", "https://terms.test.example/t",
                   "https://tss.test.example/"};
}

inline ProxySettings LoadSettings() {
  std::string error;
  auto s = ProxySettings::Load(ShippedProxySettings(), error);
  if (!s) throw std::runtime_error(error);
  return *s;
}

// A world that runs frames headless, with the queue component in it.
struct HeadlessWorld {
  HeadlessWorld() { Loom::Initialize(world); }
  // Steps frames until `done` holds or about `seconds` of real time have passed; answers
  // whether it held. Each frame sleeps a millisecond so worker threads get going.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop.RunFrames(1);
      ++framesRun;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  platform::Random random{1};
  platform::ManualWallClock wall;
  platform::World world{platform::WorldServices{&random, &wall, nullptr}};
  platform::FrameLoop loop{world};
  int framesRun = 0;
};

// Puts a fresh bridge in place and forgets the facade's state around each test.
inline void UseFreshBridge(std::shared_ptr<IBridge> bridge) {
  Mgr::UseBridge(std::move(bridge));
  Sdk::Reset();
  SdkAb::Reset();
  SdkTest::Reset();
}

}  // namespace dd::bridge::testing
