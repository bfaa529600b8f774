#pragma once
// Overlap broad phase: a uniform grid over x-z whose cells are kept in a hash of cell coordinates,
// so the world needs no bounds and a volume that never moves costs nothing per step unless
// something moves near it. The physics world does the exact shape test on the candidates.
//
//   Aabb, overlaps()                  axis-aligned bounds; touching counts as overlapping
//   ProxyId                           a volume in the broad phase: slot index + generation, 0 is null
//   BroadPhase::add / move / remove   keep the grid in step with the volumes; add and move mark moved
//   BroadPhase::query                 every proxy overlapping a box, each exactly once
//   BroadPhase::for_each_moved_pair   every overlapping pair with a moved proxy, once; clears moved
//
// One fixed step of the world: move() the volumes whose object moved, carry over last step's pairs
// in which neither proxy moved(), then for_each_moved_pair() for the rest. Steady state allocates
// nothing. Visitors must not add, move or remove proxies while they are being called.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/slot_map.h"

namespace engine {

struct Aabb {
    Vec3 min{0.f};
    Vec3 max{0.f};
};

// Evaluated without short cuts: one branch on the result is cheaper than six unpredictable ones.
inline bool overlaps(const Aabb& a, const Aabb& b) {
    return (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.z <= b.max.z) & (b.min.z <= a.max.z) &
           (a.min.y <= b.max.y) & (b.min.y <= a.max.y);
}

struct ProxyId {
    uint32_t index = 0;  // the slot; slot 0 is never used, so a default id is null
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    bool operator==(const ProxyId&) const = default;
};

class BroadPhase {
public:
    // Fastest of 1 to 6 units in bench_broad_phase (flat from 2.5 to 3.5); a runner or a turned
    // segment then spans at most 2 x 2 cells, whose indices each proxy keeps.
    static constexpr float kDefaultCellSize = 3.f;

    explicit BroadPhase(float cell_size = kDefaultCellSize);

    ProxyId add(const Aabb& bounds, uint32_t user_data);  // counts as moved until the next pairs
    void move(ProxyId id, const Aabb& bounds);            // marks moved even if the bounds are equal
    void remove(ProxyId id);                              // its pairs are the caller's to drop

    bool contains(ProxyId id) const { return slot_of(id) != kNone; }  // false for null and removed ids
    const Aabb& bounds(ProxyId id) const;
    uint32_t user_data(ProxyId id) const;
    bool moved(ProxyId id) const;              // added or moved since the last for_each_moved_pair
    size_t size() const { return live_proxies_; }
    float cell_size() const { return cell_size_; }

    // visit(ProxyId) for every proxy whose bounds overlap `box`, each once.
    template <class F>
    void query(const Aabb& box, F&& visit) const;

    // visit(ProxyId a, ProxyId b) once for every overlapping pair in which at least one proxy was
    // added or moved; `a` is always one that moved. Pairs of two unmoved proxies are never visited.
    template <class F>
    void for_each_moved_pair(F&& visit);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint64_t kLargeCells = 64;  // a proxy over more lives in large_, tested by all
    static constexpr uint32_t kCachedCells = 4;
    static constexpr uint32_t kInlineSlots = 12;  // fills the cell's cache line
    static constexpr uint32_t kBlockSlots = 15;
    static constexpr Aabb kNoBounds{};

    struct CellRect {
        int32_t x0, z0, x1, z1;  // inclusive
        bool operator==(const CellRect&) const = default;
    };
    struct Proxy {
        CellRect rect{};
        uint32_t user_data = 0;
        uint32_t moved_at = kNone;  // position in moved_
        uint32_t large_at = kNone;  // position in large_, kNone when it lives in grid cells
        uint32_t cells[kCachedCells]{};  // its cells when it spans few, so a step needs no hashing
        uint32_t cached = 0;             // how many of cells[] are in use; 0: look cells up
    };
    // A cell holds its first members itself, so a scan is one cache line; a crowded cell chains
    // blocks from a shared pool, which is sized by the crowd of the whole grid, not of one cell.
    struct alignas(64) Cell {
        int32_t x = 0, z = 0;
        uint32_t count = 0;
        uint32_t more = kNone;  // first overflow block
        uint32_t slots[kInlineSlots]{};
    };
    struct alignas(64) Block {
        uint32_t slots[kBlockSlots]{};
        uint32_t next = kNone;
    };
    struct Bucket {
        uint64_t key = 0;
        uint32_t cell = kNone;  // kNone: empty
    };

    static uint64_t cell_count(const CellRect& r);
    static bool in_rect(const CellRect& r, int32_t x, int32_t z) {
        return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
    }
    static uint64_t key_of(int32_t x, int32_t z) {
        return uint64_t(uint32_t(x)) << 32 | uint32_t(z);
    }
    int32_t cell_coord(float v) const;
    CellRect rect_of(const Aabb& b) const;
    uint32_t slot_of(ProxyId id) const {  // kNone for a stale or null id
        return proxies_.live(id.index, id.generation) ? id.index : kNone;
    }
    size_t home_of(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> hash_shift_); }

    uint32_t find_cell(int32_t x, int32_t z) const;
    uint32_t find_or_make_cell(int32_t x, int32_t z);
    void grow_table();
    void erase_cell(uint32_t cell);
    uint32_t* member_at(Cell& cell, uint32_t i);
    void add_member(uint32_t cell, uint32_t slot);
    void remove_member(uint32_t cell, uint32_t slot);
    void enter_cells(uint32_t slot, const CellRect& r, const CellRect* keep);
    void leave_cells(uint32_t slot, const CellRect& r, const CellRect* keep);
    void cache_cells(uint32_t slot);
    void place(uint32_t slot, const CellRect& r);
    void unplace(uint32_t slot);
    void mark_moved(uint32_t slot);
    void unmark_moved(uint32_t slot);

    // fn(const Cell&) for each live cell inside r; scans the live cells when r holds more.
    template <class F>
    void for_each_cell(const CellRect& r, F&& fn) const;
    // fn(const uint32_t* slots, uint32_t n) for the cell's own slots, then for each overflow block.
    template <class F>
    void for_each_span(const Cell& cell, F&& fn) const;
    template <class F>
    void pairs_in_cell(uint32_t m, const CellRect& rm, const Cell& cell, F& visit) const;
    ProxyId id_of(uint32_t slot) const { return ProxyId{slot, proxies_.generation(slot)}; }

    float cell_size_;
    float inv_cell_;
    std::vector<Aabb> bounds_;  // by slot, apart from Proxy: the pair loop reads little else
    SlotMap<Proxy> proxies_;
    std::vector<uint32_t> moved_;
    std::vector<uint32_t> large_;
    std::vector<Cell> cells_;
    std::vector<uint32_t> free_cells_;
    std::vector<Block> blocks_;
    uint32_t free_block_ = kNone;  // free blocks are chained through next
    std::vector<Bucket> table_;  // open addressing, linear probing, cell coordinates to cell
    unsigned hash_shift_ = 64;
    size_t live_cells_ = 0;
    size_t live_proxies_ = 0;
};

inline const Aabb& BroadPhase::bounds(ProxyId id) const {
    const uint32_t slot = slot_of(id);
    assert(slot != kNone && "bounds of a removed or null proxy");
    return slot == kNone ? kNoBounds : bounds_[slot];
}

inline uint32_t BroadPhase::user_data(ProxyId id) const {
    const uint32_t slot = slot_of(id);
    assert(slot != kNone && "user data of a removed or null proxy");
    return slot == kNone ? 0 : proxies_[slot].user_data;
}

inline bool BroadPhase::moved(ProxyId id) const {
    const uint32_t slot = slot_of(id);
    return slot != kNone && proxies_[slot].moved_at != kNone;
}

template <class F>
void BroadPhase::for_each_cell(const CellRect& r, F&& fn) const {
    if (cell_count(r) > live_cells_) {
        for (const Cell& cell : cells_)
            if (cell.count != 0 && in_rect(r, cell.x, cell.z)) fn(cell);
        return;
    }
    for (int32_t z = r.z0; z <= r.z1; ++z)
        for (int32_t x = r.x0; x <= r.x1; ++x)
            if (const uint32_t c = find_cell(x, z); c != kNone) fn(cells_[c]);
}

template <class F>
void BroadPhase::for_each_span(const Cell& cell, F&& fn) const {
    const uint32_t own = std::min(cell.count, kInlineSlots);
    fn(cell.slots, own);
    uint32_t left = cell.count - own;
    for (uint32_t b = cell.more; left != 0; b = blocks_[b].next) {
        const uint32_t n = std::min(left, kBlockSlots);
        fn(blocks_[b].slots, n);
        left -= n;
    }
}

template <class F>
void BroadPhase::query(const Aabb& box, F&& visit) const {
    const CellRect rq = rect_of(box);
    for_each_cell(rq, [&](const Cell& cell) {
        for_each_span(cell, [&](const uint32_t* members, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t o = members[i];
                if (!overlaps(box, bounds_[o])) continue;
                // A proxy spanning several cells is reported only from the cell holding the corner
                // of the overlap, which both rectangles contain.
                const CellRect& ro = proxies_[o].rect;
                if (cell.x != std::max(rq.x0, ro.x0) || cell.z != std::max(rq.z0, ro.z0)) continue;
                visit(id_of(o));
            }
        });
    });
    for (const uint32_t l : large_)
        if (overlaps(box, bounds_[l])) visit(id_of(l));
}

template <class F>
void BroadPhase::pairs_in_cell(uint32_t m, const CellRect& rm, const Cell& cell, F& visit) const {
    const Aabb& bm = bounds_[m];
    for_each_span(cell, [&](const uint32_t* members, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t o = members[i];
            if (o == m || !overlaps(bm, bounds_[o])) continue;
            const Proxy& po = proxies_[o];
            if (po.moved_at != kNone && o < m) continue;  // the lower slot of two moved ones reports
            if (cell.x != std::max(rm.x0, po.rect.x0) || cell.z != std::max(rm.z0, po.rect.z0)) continue;
            visit(id_of(m), id_of(o));
        }
    });
}

template <class F>
void BroadPhase::for_each_moved_pair(F&& visit) {
    for (size_t i = 0; i < moved_.size(); ++i) {
        if (i + 3 < moved_.size()) {
            const Proxy& ahead = proxies_[moved_[i + 3]];
            for (uint32_t k = 0; k < ahead.cached; ++k) __builtin_prefetch(&cells_[ahead.cells[k]]);
        }
        const uint32_t m = moved_[i];
        const Proxy& pm = proxies_[m];
        if (pm.cached != 0) {
            for (uint32_t k = 0; k < pm.cached; ++k) pairs_in_cell(m, pm.rect, cells_[pm.cells[k]], visit);
        } else {
            for_each_cell(pm.rect, [&](const Cell& cell) { pairs_in_cell(m, pm.rect, cell, visit); });
        }
        const Aabb& bm = bounds_[m];
        for (const uint32_t l : large_) {
            if (l == m || !overlaps(bm, bounds_[l])) continue;
            if (proxies_[l].moved_at != kNone && l < m) continue;
            visit(id_of(m), id_of(l));
        }
    }
    for (const uint32_t m : moved_) proxies_[m].moved_at = kNone;
    moved_.clear();
}

}  // namespace engine
