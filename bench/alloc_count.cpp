// The global operator new of the benchmark binary, counting each allocation.
#include "bench/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so it is ready even for allocations made while other globals are being
// constructed.
std::atomic<std::uint64_t> gAllocations{0};

void* Allocate(std::size_t n) {
  // Counted before the attempt, so a failed allocation counts too; relaxed order is enough because
  // only the total matters.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for exhaustion here, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t a = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 gives 163 / 64 *
  // 64 = 128. Zero bytes stay 0, so one full alignment unit is requested instead.
  std::size_t size = (n + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, size == 0 ? a : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace dd::bench {
std::uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace dd::bench

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// The exception must be caught here: leaving a noexcept function, it would end the process.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// free takes memory from both malloc and aligned_alloc, so the delete forms can ignore size and
// alignment; changing either allocator means changing these too.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
