// A late-game save record for the save and load benchmarks: every array filled with large
// counts, every upgrade levelled, every ore blessed with several abilities.
#pragma once

#include "game/save/db.h"

namespace dd::bench {

game::DB PopulatedDb();

}  // namespace dd::bench
