// Test settings from the native layer: detailed bridge logging and test mode.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace dd::bridge {

class SdkTest {
 public:
  // Reads the test settings document ("testConfig") and derives NeedLog, TestMode and the
  // framework's logging switch from it. Settings already on stay on.
  static void Init();
  static bool IsNeedLog() { return needLog_.load(); }
  static bool IsTestMode() { return testMode_.load(); }
  // Sets the flag here and tells the native side ("unityLog" / "testMode").
  static void SetUnityLog(bool isLog);
  static void SetTestMode(bool isTestMode);

  // The member `testKey` of the test settings, read as T; `defaultVal` when the document or
  // the key is empty, or the member is missing or of another type.
  template <typename T>
  static T GetTest(const std::string& testKey, T defaultVal) {
    std::string doc = TestConfig();
    if (doc.empty() || testKey.empty()) return defaultVal;
    auto j = nlohmann::json::parse(doc, nullptr, false);
    if (!j.is_object() || !j.contains(testKey)) return defaultVal;
    try {
      return j.at(testKey).get<T>();
    } catch (const nlohmann::json::exception&) {
      return defaultVal;
    }
  }

  static std::string TestConfig();
  // Puts every flag back to its start-up value (off) and forgets the document.
  static void Reset();

 private:
  static std::atomic<bool> needLog_;
  static std::atomic<bool> testMode_;
};

}  // namespace dd::bridge
