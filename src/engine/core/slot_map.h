#pragma once
// SlotMap<T>: values in numbered slots, each with a generation, the one free-list of the engine
// (objects, components, colliders, broad-phase volumes, crowd agents). Slot 0 is never handed out,
// so an index of 0 is null; freeing a slot moves its generation on, so an (index, generation) kept
// from before reads as gone; the slot freed last is reused first.
//
//   const uint32_t i = map.insert(value);   // a slot of its own
//   map.find(i, map.generation(i))          // the value, or null once the slot was freed
//   map[i]                                  // a live slot's value, unchecked (hot loops)
//   map.erase(i)                            // frees the slot; its value is reset
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class SlotMap {
public:
    SlotMap() : slots_(1) {}

    uint32_t insert(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        s.live = true;
        ++live_;
        return index;
    }
    void erase(uint32_t index) {
        assert(live(index) && "erase of a free slot");
        Slot& s = slots_[index];
        // The value dies after the slot is free: what its destructor resolves reads it as gone.
        [[maybe_unused]] T gone = std::exchange(s.value, T{});
        s.live = false;
        ++s.generation;
        free_.push_back(index);
        --live_;
    }

    bool live(uint32_t index) const { return index != 0 && index < slots_.size() && slots_[index].live; }
    bool live(uint32_t index, uint32_t generation) const { return live(index) && slots_[index].generation == generation; }
    T* find(uint32_t index, uint32_t generation) { return live(index, generation) ? &slots_[index].value : nullptr; }
    const T* find(uint32_t index, uint32_t generation) const {
        return live(index, generation) ? &slots_[index].value : nullptr;
    }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }

    T& operator[](uint32_t index) { return slots_[index].value; }
    const T& operator[](uint32_t index) const { return slots_[index].value; }

    uint32_t end_index() const { return uint32_t(slots_.size()); }  // one past the highest slot made
    std::size_t size() const { return live_; }                        // slots in use

private:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace engine
