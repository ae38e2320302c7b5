// The counted scope: callgrind's collection switch and the iteration total.
#include "bench/bench_util.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

namespace dd::bench {

namespace {

struct IterationTotal {
  std::int64_t total = 0;
  ~IterationTotal() {
    const char* path = std::getenv("DD_BENCH_ITERATIONS_FILE");
    // A zero total leaves an existing file untouched.
    if (path == nullptr || total == 0) return;
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(total));
      std::fclose(f);
    }
  }
};

IterationTotal& Total() {
  static IterationTotal t;
  return t;
}

}  // namespace

CountedScope::CountedScope(std::int64_t iterations) : iterations_(iterations) {
  // Builds the static total first, so its one-time set-up is not counted.
  Total();
  // Flips the current state, so scopes must not nest: an inner one would turn collection off.
  CALLGRIND_TOGGLE_COLLECT;
}

CountedScope::~CountedScope() {
  // Flips back before the addition, which stays uncounted.
  CALLGRIND_TOGGLE_COLLECT;
  Total().total += iterations_;
}

}  // namespace dd::bench
