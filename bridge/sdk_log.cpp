// Bridge log lines go to the platform logger under the tag "SdkLog".
#include "bridge/sdk_log.h"

#include "bridge/sdk_const.h"
#include "bridge/sdk_test.h"
#include "platform/log.h"

namespace dd::bridge {

// Drops an unforced line unless detailed logging is on, and otherwise hands it to the logger
// method for its level. Redaction is a separate step, so callers must pass bridge texts through
// Redact before they build the line.
void SdkLog::Write(Level level, bool force, const std::string& line) {
  if (!force && !SdkTest::IsNeedLog()) return;
  auto& log = platform::Logger::Get();
  switch (level) {
    case Level::Info: log.Info("SdkLog", line); break;
    case Level::Warning: log.Warning("SdkLog", line); break;
    case Level::Error: log.Error("SdkLog", line); break;
  }
}

bool SdkLog::IsSensitiveKey(std::string_view key) {
  static constexpr std::string_view kSensitive[] = {
      SdkConst::JSON_NAME,  SdkConst::HEADER,       SdkConst::GA_ID,          SdkConst::EMAIL,
      SdkConst::BUGLY_ID,   SdkConst::TEST_CONFIG,  SdkConst::COPY_TEXT_TO_CLIPBOARD,
      SdkConst::MEDIA_SOURCE, SdkConst::MEDIA_SOURCE_AD_SET, SdkConst::GAME};
  for (auto k : kSensitive)
    if (k == key) return true;
  return false;
}

std::string SdkLog::Redact(std::string_view key, std::string_view text) {
  // The size counts bytes: a 12-byte text under "email" becomes "<12 chars>", while an empty text
  // stays empty so the log still shows that nothing came.
  if (text.empty() || !IsSensitiveKey(key)) return std::string(text);
  return "<" + std::to_string(text.size()) + " chars>";
}

}  // namespace dd::bridge
