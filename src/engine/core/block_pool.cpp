#include "engine/core/block_pool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TA_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TA_POOL_OFF 1
#endif
#endif

namespace engine {

#ifdef TA_POOL_OFF

void* pooled_new(std::size_t size) { return ::operator new(size); }
void pooled_delete(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

constexpr std::size_t kGrain = 16;           // size classes 16, 32, ... bytes, aligned as new would
constexpr std::size_t kLargest = 1024;       // bigger blocks come from the heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Chunks are never given back: a block may be freed by a thread other than the one that took it,
// or after that thread ended. Kept in one list so they stay reachable to leak checkers.
std::mutex chunks_lock;
std::vector<void*>& chunks() {
    static auto* list = new std::vector<void*>;
    return *list;
}

struct Lists {
    std::array<FreeBlock*, kClasses> free{};

    void refill(std::size_t cls) {
        const std::size_t block = (cls + 1) * kGrain;
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
        {
            std::lock_guard<std::mutex> hold(chunks_lock);
            chunks().push_back(chunk);
        }
        for (std::size_t at = 0; at + block <= kChunkBytes; at += block) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + at);
            b->next = free[cls];
            free[cls] = b;
        }
    }
};

thread_local Lists lists;

std::size_t size_class(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* pooled_new(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t cls = size_class(size);
    if (!lists.free[cls]) lists.refill(cls);
    FreeBlock* b = lists.free[cls];
    lists.free[cls] = b->next;
    return b;
}

void pooled_delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(block);   // unsized: not every compiler declares the sized forms
        return;
    }
    const std::size_t cls = size_class(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.free[cls];
    lists.free[cls] = b;
}

#endif

}  // namespace engine
