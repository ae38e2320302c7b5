// The string table loader and the localisation manager.
#include "game/localization.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "game/assets.h"
#include "game/miner_debug.h"
#include "game/save/data_manager.h"
#include "platform/log.h"

namespace dd::game {

// ---- StringTable ----

bool StringTable::Add(const std::string& key, std::string text, const std::string& source) {
  // emplace leaves an existing entry untouched and reports false, which is what makes the first
  // text win.
  return entries_.emplace(key, Entry{std::move(text), source}).second;
}

bool StringTable::AddJson(const std::string& text, const std::string& source, std::vector<std::string>* problems) {
  auto note = [problems](std::string p) {
    if (problems) problems->push_back(std::move(p));
  };
  // Broken syntax gives a discarded value instead of an exception, and the is_object test rejects
  // it along with arrays and plain values. A key repeated inside one text is already merged by the
  // parser, so only clashes with earlier entries reach the note below.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    note(source + ": not a JSON object of key → text; skipped");
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) {
      note(source + ": the value of \"" + it.key() + "\" is not a text; skipped");
      continue;
    }
    if (!Add(it.key(), it.value().get<std::string>(), source))
      note(source + ": \"" + it.key() + "\" is already defined in " + SourceOf(it.key()) + "; the first text stays");
  }
  return true;
}

StringTable StringTable::LoadFolder(const std::filesystem::path& folder, LoadReport* report) {
  StringTable table;
  LoadReport local;
  LoadReport& rep = report ? *report : local;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code keeps one unreadable entry from ending the folder loop through `ec`.
    std::error_code fileEc;
    if (it->path().extension() == ".json" && it->is_regular_file(fileEc)) files.push_back(it->path());
  }
  // An error partway through also ends here: the files found so far are dropped rather than loaded
  // as a partial table.
  if (ec) {
    rep.problems.push_back(folder.string() + ": cannot read the folder (" + ec.message() + ")");
    return table;
  }
  // Name order, so the first of two clashing definitions is the same on every machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string name = file.filename().string();
    std::optional<std::string> text = ReadTextFile(file);
    if (!text) {
      rep.problems.push_back(name + ": cannot be read; skipped");
      continue;
    }
    // Listed once its text is read, even if AddJson then rejects it for not being a JSON object.
    rep.files.push_back(name);
    table.AddJson(*text, name, &rep.problems);
  }
  return table;
}

// The pointer leads into the map and stays valid when later additions make the map grow.
const std::string* StringTable::Find(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second.text;
}

std::string StringTable::Get(const std::string& key) const {
  const std::string* t = Find(key);
  return t ? *t : std::string();
}

std::string StringTable::SourceOf(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? std::string() : it->second.source;
}

std::vector<std::string> StringTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& [k, e] : entries_) keys.push_back(k);
  // The map has no fixed order; sorting makes the result repeatable.
  std::sort(keys.begin(), keys.end());
  return keys;
}

const StringTable& EnglishTable() {
  static const StringTable table = [] {
    StringTable::LoadReport report;
    StringTable t = StringTable::LoadFolder(AssetPath(kEnglishStringsFolder), &report);
    for (const std::string& p : report.problems) platform::Logger::Get().Warning("strings", p);
    return t;
  }();
  return table;
}

// ---- LM ----

LM* LM::_ = nullptr;

namespace {
// Goes through the instance pointer on each call, so it gives "" once the LM is gone.
std::string LookupThroughLM(const std::string& key) { return L(key); }
}  // namespace

void LM::Awake() {
  if (_ != nullptr && _ != this) {
    // Start checks this flag in case it still runs before the removal takes effect.
    duplicate_ = true;
    platform::Logger::Get().Warning("strings", "a second LM removes itself");
    world().Destroy(*this);
    return;
  }
  // Must come before any lookup, because L answers "" while no instance is set.
  _ = this;
  (void)EnglishTable();  // read the table now rather than in the middle of a frame's work
  previousHook_ = SetLocalizeFn(&LookupThroughLM);
}

void LM::Start() {
  if (duplicate_) return;
  (void)InvItemInfoArr();
  if (DM::_ != nullptr && DM::_->DB() != nullptr) ResetLanguage();
  else StartRoutine(CoResetLanguageWhenSaved(), "LM.CoResetLanguageWhenSaved");
}

void LM::OnDestroy() {
  // A duplicate never took over the instance or the hook, so it must not clear or restore them
  // when it goes.
  if (_ != this) return;
  _ = nullptr;
  SetLocalizeFn(previousHook_);
}

platform::Routine LM::CoResetLanguageWhenSaved() {
  while (DM::_ == nullptr || DM::_->DB() == nullptr) co_await platform::NextFrame();
  ResetLanguage();
}

// Needs a loaded save; both callers check DM and its DB first.
void LM::ResetLanguage() { DM::_->DB()->languageIdx = 0; }

std::string LM::Localize(const std::string& tbKey) const { return EnglishTable().Get(tbKey); }

void LM::ChangeLocale(int languageIdx) {
  MinerDebug::Log("LM.ChangeLocale(" + std::to_string(languageIdx) + "): the texts stay English");
}

const InvItemCatalogue& LM::InvItemInfoArr() {
  // The result is kept for good, so a build made before Awake sets the instance would fix every
  // text as "".
  if (!catalogueBuilt_) {
    catalogue_ = BuildInvItemCatalogue(&LookupThroughLM);
    catalogueBuilt_ = true;
  }
  return catalogue_;
}

std::string L(const std::string& key) { return LM::_ != nullptr ? LM::_->Localize(key) : std::string(); }

}  // namespace dd::game
