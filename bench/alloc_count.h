#pragma once
// Counts every heap allocation of the benchmark program (include from exactly one file of it), so
// a benchmark can report allocations per step or per frame.
#include <cstdint>
#include <cstdlib>
#include <new>

// GCC takes the free() inside a replaced operator delete for a mismatch with the new expression.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench {
inline uint64_t g_allocations = 0;
inline uint64_t allocations() { return g_allocations; }
}  // namespace bench

void* operator new(std::size_t size) {
    ++bench::g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, std::align_val_t align) {
    ++bench::g_allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
