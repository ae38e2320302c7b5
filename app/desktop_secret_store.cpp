// libsecret behind the secret-store interface.
#include "app/desktop_secret_store.h"

#include <cstdlib>

#include <libsecret/secret.h>

#include "platform/log.h"

namespace dd::app {

namespace {

// Keeps account passwords in the desktop's Secret Service, each item found by its key and profile
// together, so two profiles can hold the same key without clashing. The calls are synchronous and
// block the caller until the service answers. Storing and erasing get a second attempt on a fresh
// connection after an error, while a lookup gets one attempt. The factory at the end chooses
// between this store and one that remembers nothing.
const SecretSchema* Schema() {
  // The null name ends the attribute list. Items already kept are matched by the schema name and
  // these attributes, so renaming either leaves them unfound.
  static const SecretSchema schema = {"org.deepdelve.Account",
                                      SECRET_SCHEMA_NONE,
                                      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Reports a failure without the secret: only the store's own explanation.
void Report(const char* what, GError* error) {
  // Takes ownership of the error and frees it; null is accepted, so Lookup can call this without
  // checking first.
  if (error == nullptr) return;
  platform::Logger::Get().Warning("secrets", std::string(what) + ": " + error->message);
  g_error_free(error);
}

class LibsecretStore final : public account::ISecretStore {
 public:
  explicit LibsecretStore(std::string profile) : profile_(std::move(profile)) {}

  bool Store(const std::string& key, const std::string& secret) override {
    for (int attempt = 0; attempt < 2; ++attempt) {
      GError* error = nullptr;
      gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Deepdelve account", secret.c_str(),
                                               nullptr, &error, "key", key.c_str(), "profile", profile_.c_str(), nullptr);
      if (ok != FALSE) return true;
      if (error == nullptr) return false;  // refused (a dismissed prompt): not tried again
      Report("the password could not be kept", error);
      secret_service_disconnect();
    }
    return false;
  }

  std::optional<std::string> Lookup(const std::string& key) override {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), "profile",
                                               profile_.c_str(), nullptr);
    Report("the password could not be read", error);
    // Null without an error means no such item, so a missing password and a failed read both come
    // back as nullopt, and only the failed read is logged.
    if (found == nullptr) return std::nullopt;
    std::string out(found);
    secret_password_free(found);
    return out;
  }

  bool Erase(const std::string& key) override {
    for (int attempt = 0; attempt < 2; ++attempt) {
      GError* error = nullptr;
      secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), "profile", profile_.c_str(), nullptr);
      // The call also returns false when nothing matched, so the error decides instead: erasing an
      // absent key succeeds.
      if (error == nullptr) return true;
      Report("the password could not be forgotten", error);
      // The keyring daemon may have restarted under another bus name: drop the connection
      // libsecret keeps, so the retry finds the service afresh.
      secret_service_disconnect();
    }
    return false;
  }

  std::string Name() const override { return "libsecret"; }

 private:
  std::string profile_;
};

}  // namespace

std::shared_ptr<account::ISecretStore> MakeDesktopSecretStore(bool allowed, const std::string& profile) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A bus address set to an empty string counts as no bus.
  if (!allowed || bus == nullptr || *bus == '\0') {
    platform::Logger::Get().Info("secrets", "no secret store: no password is remembered");
    return std::make_shared<account::NullSecretStore>();
  }
  return std::make_shared<LibsecretStore>(profile);
}

}  // namespace dd::app
