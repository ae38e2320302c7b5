// The bridge logger: every line starts with "UBridge:" and is written only when forced or when
// detailed logging (SdkTest::NeedLog) is on.
//
// Bridge texts may carry the payment settings, device identifiers or the request header; the
// callers pass such texts through Redact(key, text), which keeps only their length.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace dd::bridge {

class SdkLog {
 public:
  // "UBridge:" followed by every piece, without separators.
  template <typename... Pieces>
  static std::string makeMsg(const Pieces&... pieces) {
    std::string out = "UBridge:";
    (Append(out, pieces), ...);
    return out;
  }

  template <typename... Pieces>
  static void Log(const Pieces&... pieces) {
    Write(Level::Info, false, makeMsg(pieces...));
  }
  template <typename... Pieces>
  static void Log(bool isForceLog, const Pieces&... pieces) {
    Write(Level::Info, isForceLog, makeMsg(pieces...));
  }
  template <typename... Pieces>
  static void LogWarning(const Pieces&... pieces) {
    Write(Level::Warning, false, makeMsg(pieces...));
  }
  template <typename... Pieces>
  static void LogWarning(bool isForceLog, const Pieces&... pieces) {
    Write(Level::Warning, isForceLog, makeMsg(pieces...));
  }
  template <typename... Pieces>
  static void LogError(const Pieces&... pieces) {
    Write(Level::Error, false, makeMsg(pieces...));
  }
  template <typename... Pieces>
  static void LogError(bool isForceLog, const Pieces&... pieces) {
    Write(Level::Error, isForceLog, makeMsg(pieces...));
  }

  // Whether texts under this key may hold settings, identifiers or user data.
  static bool IsSensitiveKey(std::string_view key);
  // The text itself, or "<N chars>" for a sensitive key.
  static std::string Redact(std::string_view key, std::string_view text);

 private:
  enum class Level { Info, Warning, Error };
  static void Write(Level level, bool force, const std::string& line);

  static void Append(std::string& out, std::string_view s) { out += s; }
  static void Append(std::string& out, const std::string& s) { out += s; }
  static void Append(std::string& out, const char* s) { out += s ? s : "null"; }
  static void Append(std::string& out, bool b) { out += b ? "true" : "false"; }
  static void Append(std::string& out, char c) { out += c; }
  template <typename N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
  static void Append(std::string& out, N n) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
  }
};

}  // namespace dd::bridge
