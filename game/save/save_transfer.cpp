// The save's export line and the complete check of a save text.
#include "game/save/save_transfer.h"

#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/localization.h"
#include "game/save/data_manager.h"
#include "game/save/db_json.h"
#include "game/save/save_backups.h"
#include "game/save/save_ranges.h"
#include "platform/base64.h"
#include "platform/log.h"

namespace dd::game {

namespace {

using Json = nlohmann::ordered_json;

// Pads to 16 lowercase digits, so equal values give equal strings and the checksum can be compared
// as text: 255 becomes "00000000000000ff". The 17th byte of the buffer holds the terminating null.
std::string Hex16(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The first member a save has that `tree` lacks, as a path ("stageDB.bestFloorArr"); arrays of
// records are compared element by element with the new game's first element.
std::string FirstMissing(const Json& tree, const Json& fresh, const std::string& path) {
  // The recursion follows the new game's tree, so members that only the save has go unnoticed
  // here.
  if (fresh.is_object()) {
    if (!tree.is_object()) return path;
    for (const auto& [key, value] : fresh.items()) {
      const std::string at = path.empty() ? key : path + "." + key;
      auto it = tree.find(key);
      if (it == tree.end()) return at;
      if (std::string m = FirstMissing(*it, value, at); !m.empty()) return m;
    }
  } else if (fresh.is_array() && !fresh.empty() && fresh.front().is_object() && tree.is_array()) {
    // The loop runs over the save's own elements, so a list that is too short or too long is not
    // reported here; the range check tells of it.
    for (std::size_t i = 0; i < tree.size(); ++i)
      if (std::string m = FirstMissing(tree[i], fresh.front(), path + "[" + std::to_string(i) + "]"); !m.empty())
        return m;
  }
  return "";
}

CheckedSave Refused(SaveTextFault fault, std::string detail) {
  CheckedSave c;
  c.fault = fault;
  c.detail = std::move(detail);
  return c;
}

}  // namespace

const char* SaveTextFaultKey(SaveTextFault fault) {
  switch (fault) {
    case SaveTextFault::None: return "";
    case SaveTextFault::Empty: return "UI_ImportEmptyMsg";
    case SaveTextFault::NotASave: return "UI_ImportNotASaveMsg";
    case SaveTextFault::NewerVersion: return "UI_ImportNewerMsg";
    case SaveTextFault::Damaged: return "UI_ImportDamagedMsg";
    case SaveTextFault::Unreadable: return "UI_ImportUnreadableMsg";
    case SaveTextFault::OutOfRange: return "UI_ImportOutOfRangeMsg";
  }
  return "UI_ImportUnreadableMsg";
}

// The first failing test decides the fault, so the order of the steps matters. A database is
// handed back only when all of them pass.
CheckedSave CheckSaveText(const std::string& text, bool isPC) {
  if (text.empty()) return Refused(SaveTextFault::Empty, "the save text is empty");
  DbParseResult parsed = ParseDbJson(text);
  if (!parsed.ok) return Refused(SaveTextFault::Unreadable, parsed.error);
  if (parsed.ignoredMembers > 0)
    return Refused(SaveTextFault::Unreadable, std::to_string(parsed.ignoredMembers) + " member(s) have a wrong type or value");
  DB fresh;
  fresh.Init(isPC);
  const Json tree = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // This needs the raw tree, since in parsed.db an absent member already looks like a zero. It
  // also has to run before the range check, which would report a missing skill tree level as "is
  // 0, below 1".
  if (std::string missing = FirstMissing(tree, DbToJson(fresh), ""); !missing.empty())
    return Refused(SaveTextFault::Unreadable, missing + " is missing");
  // A value no game reaches (an array of another length among them) is told as such.
  if (std::string range = FirstOutOfRange(parsed.db, fresh); !range.empty())
    return Refused(SaveTextFault::OutOfRange, range);
  if (std::vector<std::string> odd = UnusualShapes(text, fresh); !odd.empty())
    return Refused(SaveTextFault::Unreadable, odd.front());
  CheckedSave c;
  c.db = std::move(parsed.db);
  return c;
}

// The hash is taken of the JSON text before encoding, so the reader can verify it only after
// decoding. Base64 has no colon in its alphabet, which lets the reader split the line at its first
// and last colon.
std::string ExportLine(const DB& db) {
  const std::string text = DbToJson(db).dump();
  return std::string(kExportPrefix) + std::to_string(kExportVersion) + ":" + platform::Base64Encode(text) + ":" +
         Hex16(TextHash(text));
}

ImportedLine ReadExportLine(const std::string& line) {
  ImportedLine out;
  auto refuse = [&out](SaveTextFault f, std::string detail) {
    out.fault = f;
    out.detail = std::move(detail);
    return out;
  };
  std::string s;
  s.reserve(line.size());
  // Spaces and line breaks picked up while copying are dropped wherever they stand. The cast
  // matters because isspace is undefined for a negative char.
  for (char c : line)
    if (!std::isspace(static_cast<unsigned char>(c))) s += c;
  if (s.empty()) return refuse(SaveTextFault::Empty, "the text is empty");
  const std::string prefix = kExportPrefix;
  if (s.rfind(prefix, 0) != 0) return refuse(SaveTextFault::NotASave, "the text does not start with " + prefix);
  const std::size_t colon = s.find(':');
  const std::string version = s.substr(prefix.size(), colon == std::string::npos ? std::string::npos : colon - prefix.size());
  // Six digits at most keep the value within 999999, so the std::stoi calls below cannot throw.
  if (version.empty() || version.size() > 6 || version.find_first_not_of("0123456789") != std::string::npos)
    return refuse(SaveTextFault::NotASave, "no version after " + prefix);
  if (std::stoi(version) > kExportVersion) return refuse(SaveTextFault::NewerVersion, "version " + version);
  if (std::stoi(version) != kExportVersion) return refuse(SaveTextFault::NotASave, "unknown version " + version);
  const std::size_t sum = s.rfind(':');
  // With a single colon, the first and the last one found are the same, so there is no third part.
  if (colon == std::string::npos || sum == colon) return refuse(SaveTextFault::Damaged, "the checksum is missing");
  // Takes what lies strictly between the two colons: with colons at 5 and 20 the view starts at 6
  // and is 14 characters long. It points into s, which outlives the call.
  std::optional<std::string> text = platform::Base64Decode(std::string_view(s).substr(colon + 1, sum - colon - 1));
  if (!text) return refuse(SaveTextFault::Damaged, "the encoded save is broken");
  if (s.substr(sum + 1) != Hex16(TextHash(*text))) return refuse(SaveTextFault::Damaged, "the checksum does not match");
  out.saveText = std::move(*text);
  return out;
}

// Decoding proves only that the line arrived intact, not that its text is a usable save; the text
// goes on to ReplaceFromText. A line refused here never reaches that call, so beforeReplace does
// not run. The log gets the technical detail, while `why`, which may be null, gets the message
// from the English table.
bool ImportSaveLine(DM& dm, const std::string& line, std::string* why, const std::function<void()>& beforeReplace) {
  ImportedLine imported = ReadExportLine(line);
  if (imported.fault != SaveTextFault::None) {
    platform::Logger::Get().Warning("save", "an imported save line was refused: " + imported.detail + "; nothing changed");
    if (why != nullptr) *why = EnglishTable().Get(SaveTextFaultKey(imported.fault));
    return false;
  }
  return dm.ReplaceFromText(imported.saveText, why, beforeReplace);
}

}  // namespace dd::game
