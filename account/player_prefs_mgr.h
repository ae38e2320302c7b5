// The settings gateway of the shell: every part of the shell and the framework reads and writes
// the device's settings store through here. On top of the store it records each key written
// through it since the process started, per value type, and offers the account-wide operations
// that walk that record: handing the keys over to an account that has just registered, and
// erasing an account's data. Keys are opaque data; values are never logged.
//
// All operations are static and work on the store bound with Bind (the app binds the world's
// store at start-up). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "framework/prefs_gateway.h"

namespace dd::platform {
class SettingsStore;
}

namespace dd::account {

class PlayerPrefsMgr {
 public:
  // Binds the gateway to a store and to the app's quit request, and starts a fresh key
  // record. Until then the gateway works on a store of its own in memory.
  static void Bind(platform::SettingsStore& store, std::function<void()> quitApplication);
  static void Unbind();

  static bool HasKey(const std::string& key);
  static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  // Setters record the key (the first time) and write the value; they do not save.
  static void SetInt(const std::string& key, std::int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  // Takes the key out of the record, deletes it from the store and saves.
  static void DeleteKey(const std::string& key);
  // Writes the store to the device's storage.
  static void Save();
  // Erases the whole store (recorded keys or not, the game save too), saves and quits the app.
  static void DeleteAll();
  // Deletes the per-account form (key followed by `em`) of every recorded key, then DeleteAll.
  static void DeleteAccount(const std::string& em);
  // Hands every recorded key over to the account that has just registered: its value is
  // written again under KeyHandle(key). A key the store no longer holds, or now holds with a
  // value of another type, is left alone.
  static void SignInSuccessUpdateKey();
  // Called by local sign-out before and after it deletes its keys; nothing to do here.
  static void LoginQuit() {}
  static void LoginQuitAfter() {}
  // The per-account form of a key: keys are shared by all accounts on a device.
  static std::string KeyHandle(const std::string& key) { return key; }

  // The record of keys written since start-up (or since Bind), per value type.
  static const std::map<std::string, std::int32_t>& intKey();
  static const std::map<std::string, float>& fltKey();
  static const std::map<std::string, std::string>& strKey();

  // The framework's view of this gateway, for SPlayer::SetPrefs.
  static framework::PrefsGateway& Gateway();
};

}  // namespace dd::account
