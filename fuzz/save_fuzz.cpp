// libFuzzer target for the save text under "DB": any bytes are read into the records. A text
// that is accepted is written back and read again, which must give the same text (the writer
// and the reader walk the same field lists), and must hold no member the reader ignores; the
// shape check runs over it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/save/db_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  dd::game::DbParseResult first = dd::game::ParseDbJson(dd::fuzz::Text(data, size));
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
  dd::game::DbParseResult second = dd::game::ParseDbJson(written);
  if (!second.ok || second.ignoredMembers != 0) std::abort();
  if (dd::game::DbToJsonText(second.db) != written) std::abort();
  return 0;
}
