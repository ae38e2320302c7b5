// libFuzzer target for the save text under "DB": any bytes are read into the records, by the
// fast reader and by the general JSON tree, which must agree on the verdict, the record and the
// members ignored. A text that is accepted is written back and read again, which must give the
// same text (the writer and the reader walk the same field lists), the same text as the tree
// gives, and must hold no member the reader ignores; the shape check runs over it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/save/db_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  dd::game::DbParseResult first = dd::game::ParseDbJson(dd::fuzz::Text(data, size));
  const dd::game::DbParseResult reference = dd::game::ParseDbJsonWithTree(dd::fuzz::Text(data, size));
  if (first.ok != reference.ok || first.error != reference.error || first.ignoredMembers != reference.ignoredMembers ||
      !(first.db == reference.db))
    std::abort();
  if (!first.ok) {
    if (first.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // The shape check walks the same text beside a new game's record.
  static const dd::game::DB fresh = [] {
    dd::game::DB db;
    db.Init(true);
    return db;
  }();
  (void)dd::game::UnusualShapes(dd::fuzz::Text(data, size), fresh);
  const std::string written = dd::game::DbToJsonText(first.db);
  if (written != dd::game::DbToJson(first.db).dump(4)) std::abort();
  dd::game::DbParseResult second = dd::game::ParseDbJson(written);
  if (!second.ok || second.ignoredMembers != 0) std::abort();
  if (dd::game::DbToJsonText(second.db) != written) std::abort();
  return 0;
}
