// The save as JSON text: records become objects whose members follow the records' field lists.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/db.h"

namespace dd::game {

struct DbParseResult {
  bool ok = false;
  // The record read. Members absent from the text (or ignored) keep freshly-constructed values,
  // not new-game defaults.
  DB db;
  // Why the text was refused, when !ok.
  std::string error;
  // Members skipped because they had the wrong type or an out-of-range number (each logged as
  // a warning under the tag "save").
  int ignoredMembers = 0;
};

// The save tree, members in field order.
nlohmann::ordered_json DbToJson(const DB& db);
// The save text: the tree indented by 4 spaces, written straight from the records (the same
// bytes as DbToJson(db).dump(4), without building the tree). Floats are written as their
// shortest decimal form that reads back as the same float (0.05f as 0.05).
std::string DbToJsonText(const DB& db);

// Reads a save text. Text that is not JSON, or not a JSON object, is refused (ok false);
// unknown members are ignored; of members with the same key the last one counts. Never throws.
DbParseResult ParseDbJson(const std::string& text);
// The same through the general JSON tree only: the reference the fast reader is held to.
DbParseResult ParseDbJsonWithTree(const std::string& text);
// What a readable save text holds that no game writes, compared with a new game's record
// `fresh`: a fixed-length array (one whose new-game value is not empty) of another length, and a
// negative count of an item whose count never goes below 0. Each entry names the member
// ("stageDB.isUnlockArr has 0 entries, a game has 8"). Members absent from the text are not
// listed (older saves lack them). The record is read as it is all the same.
std::vector<std::string> UnusualShapes(const std::string& text, const DB& fresh);
// Reads a save text and, from the same tree, lists its unusual shapes into `unusual` (as
// UnusualShapes does) when it was read: the load's one parse.
DbParseResult ParseDbJson(const std::string& text, const DB& fresh, std::vector<std::string>& unusual);
// Fills `db` from a tree holding a JSON object; returns the number of ignored members.
int DbFromJson(const nlohmann::ordered_json& tree, DB& db);

}  // namespace dd::game
