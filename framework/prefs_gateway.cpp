// The direct settings gateway.
#include "framework/prefs_gateway.h"

#include "platform/log.h"
#include "platform/settings_store.h"

namespace dd::framework {

// Forwards each settings call unchanged to the platform store held by reference, which must
// outlive the gateway; no value is cached here, and only Save adds anything, a log entry on
// failure.
bool StorePrefsGateway::HasKey(const std::string& key) { return store_.HasKey(key); }
std::int32_t StorePrefsGateway::GetInt(const std::string& key, std::int32_t d) { return store_.GetInt(key, d); }
float StorePrefsGateway::GetFloat(const std::string& key, float d) { return store_.GetFloat(key, d); }
std::string StorePrefsGateway::GetString(const std::string& key, const std::string& d) { return store_.GetString(key, d); }
// The setters and DeleteKey do not call Save; a caller that needs a write attempted at once calls
// it afterwards.
void StorePrefsGateway::SetInt(const std::string& key, std::int32_t v) { store_.SetInt(key, v); }
void StorePrefsGateway::SetFloat(const std::string& key, float v) { store_.SetFloat(key, v); }
void StorePrefsGateway::SetString(const std::string& key, const std::string& v) { store_.SetString(key, v); }
void StorePrefsGateway::DeleteKey(const std::string& key) { store_.DeleteKey(key); }

void StorePrefsGateway::Save() {
  // The error is logged but not returned or retried, so callers cannot tell that the write failed.
  if (!store_.Save()) platform::Logger::Get().Error("settings", "the settings could not be written; they stay pending");
}

}  // namespace dd::framework
