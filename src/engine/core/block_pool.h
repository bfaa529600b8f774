#pragma once
// Recycled blocks for the small, short-lived things a match makes by the thousand (objects and
// their components: a trail segment lives a few seconds). A freed block goes on a free list of its
// size class and the next one of that size takes it back, so a running match hardly touches the
// heap. Blocks are carved from chunks that are kept for the life of the process.
//
//   class Thing : public Pooled { ... };   // Thing and its subclasses are made from pooled blocks
//
// Any thread may take and give back blocks (each thread keeps its own free lists). Sanitizer builds
// use the heap directly, so they still see every use after free.
#include <cstddef>
#include <new>
#include <vector>

namespace engine {

void* pooled_new(std::size_t size);
void pooled_delete(void* block, std::size_t size) noexcept;

struct Pooled {
    static void* operator new(std::size_t size) { return pooled_new(size); }
    static void operator delete(void* block, std::size_t size) noexcept { pooled_delete(block, size); }
    // Over-aligned classes keep to the heap.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);   // unsized: not every compiler declares the sized forms
    }
};

// For the containers such things carry (a few children, a few components).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: rebinding is implicit by design
    T* allocate(std::size_t n) { return static_cast<T*>(pooled_new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pooled_delete(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const { return true; }
};

template <class T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine
