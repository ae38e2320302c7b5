// A count of the heap allocations made by this process (the benchmarks replace the global
// operator new to keep it), for the figures of allocations per frame.
#pragma once

#include <cstdint>

namespace dd::bench {

std::uint64_t AllocationCount();

}  // namespace dd::bench
