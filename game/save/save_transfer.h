// The save as one line of text, to move a game elsewhere: a versioned prefix, the save text in
// base64, and a checksum of it ("DDSAVE1:<base64>:<16 hex digits>"), so a damaged copy is told
// apart from a good one. And the complete check a save text passes before it replaces the game
// (an import or a restored backup): nothing of it may be ignored, missing or out of range.
#pragma once

#include <functional>
#include <string>

#include "game/save/db.h"

namespace dd::game {

class DM;

inline constexpr const char* kExportPrefix = "DDSAVE";
inline constexpr int kExportVersion = 1;

// Why a text was refused; each has a player's sentence in the string table.
enum class SaveTextFault : int {
  None = 0,
  Empty = 1,        // nothing to read
  NotASave = 2,     // no save line at all
  NewerVersion = 3, // a line of a later version of the game
  Damaged = 4,      // the encoding or the checksum is broken: part of it is missing or changed
  Unreadable = 5,   // the save inside cannot be read as a whole (see the detail)
  OutOfRange = 6,   // it reads, but holds a value no game reaches (a level above its top, ...)
};

// The string-table key of a fault's sentence.
const char* SaveTextFaultKey(SaveTextFault fault);

struct CheckedSave {
  SaveTextFault fault = SaveTextFault::None;
  // What exactly is wrong, for the log and after the sentence (empty when nothing is).
  std::string detail;
  DB db;
  bool ok() const { return fault == SaveTextFault::None; }
};

// Reads a save text completely: a JSON object with every record a save has, no member ignored
// (wrong type, number out of range), no array of another length, and every value within the
// ranges a game reaches (save_ranges.h). `isPC` picks the new game it is compared with.
CheckedSave CheckSaveText(const std::string& text, bool isPC);

// The export line of a save record (the save text without indentation inside).
std::string ExportLine(const DB& db);

struct ImportedLine {
  SaveTextFault fault = SaveTextFault::None;
  std::string detail;
  std::string saveText;  // when there is no fault
};

// The save text inside an export line. Blanks around the line (and line breaks a mail program
// put into it) are allowed.
ImportedLine ReadExportLine(const std::string& line);

// Imports an export line into the game through DM::ReplaceFromText: the line and the save inside
// are checked completely before anything changes. False, with the player's reason in `why`,
// when it is refused.
bool ImportSaveLine(DM& dm, const std::string& line, std::string* why, const std::function<void()>& beforeReplace = {});

}  // namespace dd::game
