#include "engine/core/internal/world_registry.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
// An id is a slot of this table in its low bits and a serial above them, so ids are never reused
// and a handle finds its world in one step: a handle outliving its world finds a different id in
// the slot (or none) and reads null.
constexpr uint32_t kWorldSlotBits = 7;
constexpr uint32_t kWorldSlots = 1u << kWorldSlotBits;
struct WorldSlot {
    std::atomic<uint32_t> id{0};
    std::atomic<World*> world{nullptr};
};
WorldSlot world_slots[kWorldSlots];
std::mutex world_slots_mutex;   // taken to make and end worlds, never to look one up
uint32_t next_world_serial = 1;
}  // namespace

uint32_t claim_world_id(World& world) {
    std::lock_guard lock(world_slots_mutex);
    for (uint32_t slot = 0; slot < kWorldSlots; ++slot) {
        if (world_slots[slot].world.load(std::memory_order_relaxed)) continue;
        const uint32_t id = (next_world_serial++ << kWorldSlotBits) | slot;
        world_slots[slot].world.store(&world, std::memory_order_relaxed);
        world_slots[slot].id.store(id, std::memory_order_release);
        return id;
    }
    log_line("too many worlds alive at once: at most " + std::to_string(kWorldSlots));
    std::abort();
}

void release_world_id(uint32_t id) {
    std::lock_guard lock(world_slots_mutex);
    WorldSlot& slot = world_slots[id & (kWorldSlots - 1)];
    slot.id.store(0, std::memory_order_release);
    slot.world.store(nullptr, std::memory_order_relaxed);
}

World* live_world(uint32_t id) {
    if (id == 0) return nullptr;
    const WorldSlot& slot = world_slots[id & (kWorldSlots - 1)];
    if (slot.id.load(std::memory_order_acquire) != id) return nullptr;
    return slot.world.load(std::memory_order_relaxed);
}

}  // namespace engine
