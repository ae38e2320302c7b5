// Test settings: read once from the bridge, flags only ever switched on by Init.
#include "bridge/sdk_test.h"

#include <mutex>

#include "bridge/mgr.h"
#include "bridge/sdk_const.h"
#include "bridge/sdk_log.h"
#include "framework/util.h"

namespace dd::bridge {

// Keeps two atomic flags and a mutex-guarded settings text. Init has to store the text before it
// derives the flags, because GetTest reads it back through TestConfig; the setters overwrite a
// flag here first and then send it over the bridge.
std::atomic<bool> SdkTest::needLog_{false};
std::atomic<bool> SdkTest::testMode_{false};

namespace {
std::mutex gConfigMutex;
std::string gTestConfig;
}  // namespace

std::string SdkTest::TestConfig() {
  std::lock_guard lock(gConfigMutex);
  return gTestConfig;
}

void SdkTest::Init() {
  std::string doc = Mgr::GetString(SdkConst::TEST_CONFIG, 0, "");
  {
    // The lock must end before GetTest runs: TestConfig takes the same non-recursive mutex, so a
    // wider scope would deadlock.
    std::lock_guard lock(gConfigMutex);
    gTestConfig = doc;
  }
  if (!needLog_) needLog_ = GetTest<bool>("unitylog", false) || GetTest<bool>("log", false);
  if (!testMode_) testMode_ = GetTest<bool>("TestMode", false) || GetTest<bool>("testmode", false);
  if (needLog_)
    SdkLog::Log("testConfig--", doc, "NeedLog=", needLog_.load(), "TestMode=", testMode_.load());
  // Test mode alone is enough: testMode_ true with needLog_ false still gives true.
  framework::Util::IsLog = testMode_ ? true : needLog_.load();
}

void SdkTest::SetUnityLog(bool isLog) {
  needLog_ = isLog;
  Mgr::Set(SdkConst::UNITY_LOG, 0, isLog, "", {});
}

void SdkTest::SetTestMode(bool isTestMode) {
  testMode_ = isTestMode;
  Mgr::Set(SdkConst::TEST_MODE, 0, isTestMode, "", {});
}

void SdkTest::Reset() {
  needLog_ = false;
  testMode_ = false;
  std::lock_guard lock(gConfigMutex);
  gTestConfig.clear();
}

}  // namespace dd::bridge
