// Helpers shared by the benchmarks: a scope that callgrind counts. tools/bench runs callgrind
// with collection off at start, so only the measured loops are counted, not their set-up, and
// divides the count by the iterations the scopes report (the benchmark library runs a function
// several times while it settles on an iteration count, so the scopes keep the total).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

namespace dd::bench {

// Counts the instructions of its lifetime when the benchmark runs under callgrind, and adds
// `iterations` to the total written at exit to the file named by DD_BENCH_ITERATIONS_FILE.
class CountedScope {
 public:
  explicit CountedScope(std::int64_t iterations);
  // The whole timed loop of `state`.
  explicit CountedScope(const benchmark::State& state) : CountedScope(static_cast<std::int64_t>(state.max_iterations)) {}
  ~CountedScope();
  CountedScope(const CountedScope&) = delete;
  CountedScope& operator=(const CountedScope&) = delete;

 private:
  std::int64_t iterations_;
};

// A scratch folder of its own under the system's temporary folder, removed with everything in it.
struct BenchFile {
  BenchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~BenchFile() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  std::filesystem::path dir;
};

}  // namespace dd::bench
