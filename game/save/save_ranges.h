// The ranges a game's save can reach: every upgrade level within 0 … its top level, every count
// within 0 … MAX_ITEM_CNT, every fixed-length array at its length, volumes within 0..1. A save
// read from the store is brought into them (the text as it was is kept as a backup first); an
// imported save outside them is refused.
#pragma once

#include <string>
#include <vector>

#include "game/save/db.h"

namespace dd::game {

// What `db` holds outside the ranges, compared with a new game's record `fresh` (whose top
// levels and array lengths are the game's own): one line per value, naming the member and both
// values ("rebornDB.upgDecUpgradePricePer.Lv is 150, the top is 99"). With `repair` each value is
// also brought into its range: a level or count to the nearest end, a top level above the
// game's to the game's, an array of another length cut or filled from the new game.
std::vector<std::string> CheckRanges(DB& db, const DB& fresh, bool repair);

// The first line of CheckRanges without changing anything; empty when all is in range.
std::string FirstOutOfRange(const DB& db, const DB& fresh);

}  // namespace dd::game
