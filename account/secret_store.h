// The desktop's secret store, behind a small interface: the one secret the shell may remember
// is the last user's password, and it is kept only there, never in the settings store. Where no
// secret store runs (CI, headless, a desktop without one) the null store remembers nothing.
//
// SecretVault runs every operation on one worker thread of its own, in the order they were
// asked for (a store of the secret IPC may take a while), and hands lookups back on the main
// thread through the bridge's queue, so no frame waits for it. Secrets are never logged.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dd::account {

class ISecretStore {
 public:
  virtual ~ISecretStore() = default;
  // Each may block; the vault calls them off the main thread only.
  virtual bool Store(const std::string& key, const std::string& secret) = 0;
  virtual std::optional<std::string> Lookup(const std::string& key) = 0;
  // True when the key holds nothing afterwards (also when it held nothing before).
  virtual bool Erase(const std::string& key) = 0;
  // Whether secrets are kept at all (false for the null store).
  virtual bool Keeps() const { return true; }
  // A name for the log ("none", "libsecret").
  virtual std::string Name() const = 0;
};

// Remembers nothing.
class NullSecretStore : public ISecretStore {
 public:
  bool Store(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
  bool Erase(const std::string&) override { return true; }
  bool Keeps() const override { return false; }
  std::string Name() const override { return "none"; }
};

// Keeps secrets in memory for the process (tests).
class MemorySecretStore : public ISecretStore {
 public:
  bool Store(const std::string& key, const std::string& secret) override;
  std::optional<std::string> Lookup(const std::string& key) override;
  bool Erase(const std::string& key) override;
  std::string Name() const override { return "memory"; }

 private:
  struct State;
  std::shared_ptr<State> state_;

 public:
  MemorySecretStore();
};

class SecretVault {
 public:
  // Installs the store (null: the null store). Waits for queued operations first.
  static void Install(std::shared_ptr<ISecretStore> store);
  static std::shared_ptr<ISecretStore> Current();

  // `done` (optional) runs on the main thread with whether it worked.
  static void Store(const std::string& key, const std::string& secret, std::function<void(bool)> done = {});
  static void Erase(const std::string& key, std::function<void(bool)> done = {});
  // Whether the installed store keeps secrets at all.
  static bool Keeps();
  // `done` runs on the main thread with the secret, or none.
  static void Lookup(const std::string& key, std::function<void(std::optional<std::string>)> done);
  // Blocks until every queued operation has run (tests). The process never waits for the
  // worker as it ends: a quit while the store blocks (an unlock prompt) ends at once.
  static void Flush();
};

}  // namespace dd::account
