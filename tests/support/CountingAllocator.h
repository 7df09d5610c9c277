// Counts the program's heap allocations, for tests and benchmarks that show a code path
// allocates nothing. Include it in exactly one source file of a program: it replaces the global
// allocation functions. Read `fp::gAllocations` before and after the code in question.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace fp {
inline std::atomic<long> gAllocations{0};
}

// Kept out of line: gcc otherwise inlines them into one another and mistakes the malloc/free
// pairing for a mismatched new/delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
  fp::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  return operator new(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
// The temporary buffers of the standard algorithms use the nothrow forms; they must pair with
// the replacements above.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  fp::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
