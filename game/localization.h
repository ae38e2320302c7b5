// Text lookup: the English string table (every JSON file of assets/strings/en merged) and the
// localisation manager LM that answers keys from it and builds the item catalogue.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/item_catalogue.h"
#include "game/localize_hook.h"
#include "platform/scene.h"

namespace dd::game {

// Keys and texts. Each file is one JSON object of key → text; the files of a folder are merged
// in name order, and a key defined twice keeps its first text (the clash is reported).
class StringTable {
 public:
  struct LoadReport {
    std::vector<std::string> files;     // file names read, in order
    std::vector<std::string> problems;  // unreadable files, non-text values, clashes
  };

  // Reads every "*.json" file directly inside `folder`. A missing folder gives an empty table
  // (and a problem).
  static StringTable LoadFolder(const std::filesystem::path& folder, LoadReport* report = nullptr);

  // Adds the entries of one JSON text; `source` names it in problems. False when the text is
  // not a JSON object (nothing is added then).
  bool AddJson(const std::string& text, const std::string& source, std::vector<std::string>* problems = nullptr);
  // Adds one entry unless the key exists; false on a clash.
  bool Add(const std::string& key, std::string text, const std::string& source = {});

  // The text, or null for a missing key.
  const std::string* Find(const std::string& key) const;
  // The text, or "" for a missing key.
  std::string Get(const std::string& key) const;
  bool Contains(const std::string& key) const { return entries_.count(key) != 0; }
  // The file a key came from ("" when missing).
  std::string SourceOf(const std::string& key) const;
  std::size_t Size() const { return entries_.size(); }
  std::vector<std::string> Keys() const;

 private:
  struct Entry {
    std::string text;
    std::string source;
  };
  std::unordered_map<std::string, Entry> entries_;
};

// The folder of the English table inside the asset folder.
inline constexpr const char* kEnglishStringsFolder = "strings/en";

// The English table, read from the asset folder on first use and kept for the process.
// Problems found while reading are logged as warnings once.
const StringTable& EnglishTable();

// The localisation manager of the game scene.
class LM : public platform::Component {
 public:
  // The single instance, set while it lives.
  static LM* _;

  // Keys the game's code names.
  static constexpr const char* UI_BestRecord = "UI_BestRecord";
  static constexpr const char* UI_Floor = "UI_Floor";
  static constexpr const char* UI_OpenAll = "UI_OpenAll";
  static constexpr const char* UI_Confirm = "UI_Confirm";
  static constexpr const char* UI_Yes = "UI_Yes";
  static constexpr const char* UI_No = "UI_No";
  static constexpr const char* UI_Caution = "UI_Caution";
  static constexpr const char* UI_AskResetDataMsg = "UI_AskResetDataMsg";
  static constexpr const char* UI_ComingSoonMsg = "UI_ComingSoonMsg";
  static constexpr const char* UI_NotAvailableInPlayMsg = "UI_NotAvailableInPlayMsg";
  static constexpr const char* UI_NotEnoughItemMsg = "UI_NotEnoughItemMsg";
  static constexpr const char* UI_MaxLvMsg = "UI_MaxLvMsg";
  static constexpr const char* UI_UpgradeCompleteMsg = "UI_UpgradeCompleteMsg";
  static constexpr const char* ORE1 = "ORE1";
  static constexpr const char* CRISTAL = "CRISTAL";
  static constexpr const char* GOLDCOIN = "GOLDCOIN";
  static constexpr const char* Detail_Ore = "Detail_Ore";

  // Every constant above, for checks that the table holds them.
  static constexpr std::array<std::string_view, 17> kKeyConstants{
      UI_BestRecord, UI_Floor, UI_OpenAll, UI_Confirm, UI_Yes, UI_No, UI_Caution, UI_AskResetDataMsg,
      UI_ComingSoonMsg, UI_NotAvailableInPlayMsg, UI_NotEnoughItemMsg, UI_MaxLvMsg, UI_UpgradeCompleteMsg,
      ORE1, CRISTAL, GOLDCOIN, Detail_Ore};

  // The English text of `tbKey`, or "" when the table has no such key.
  std::string Localize(const std::string& tbKey) const;
  // Other languages have no texts: the game always reads the English table.
  void ChangeLocale(int languageIdx);

  // Localised name and description of every inventory item, in INV order (built at start, or
  // on first use when that comes earlier).
  const InvItemCatalogue& InvItemInfoArr();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine CoResetLanguageWhenSaved();
  void ResetLanguage();

  InvItemCatalogue catalogue_{};
  bool catalogueBuilt_ = false;
  bool duplicate_ = false;
  LocalizeFn previousHook_ = nullptr;
};

// The text of `key` through the live LM; "" when there is none or the key is missing.
std::string L(const std::string& key);

}  // namespace dd::game
