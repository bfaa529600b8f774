/*
 * Keeps volumes in a sparse x-z grid so that overlap candidates can be found cell by cell. Bounds
 * become an inclusive rectangle of cells, and the proxy's slot is listed in each of them, or in
 * large_ when there are more than 64. Cells, overflow blocks and proxies refer to one another by
 * index, which stays valid when the vectors grow. A cell lives as long as it has a member, so the
 * cell indices a proxy has cached hold until its own rectangle changes. moved_ gathers the slots
 * from which the next pair pass starts.
 */
#include "engine/physics/broad_phase.h"

#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Cell coordinates stay far inside int32, so rectangle sizes and keys never overflow.
constexpr float kMaxCoord = float(1 << 29);
// Must be a power of two, as must each doubling of it: probing wraps with size - 1 as a mask.
constexpr size_t kMinTable = 64;

}  // namespace

// A size that is zero, negative or NaN trips the assert and, with asserts off, falls back to the
// default. inv_cell_ reads the member, not the argument, so it gets the corrected size.
BroadPhase::BroadPhase(float cell_size)
    : cell_size_(cell_size > 0.f ? cell_size : kDefaultCellSize), inv_cell_(1.f / cell_size_) {
    assert(cell_size > 0.f && "cell size must be positive");
}

ProxyId BroadPhase::add(const Aabb& b, uint32_t user_data) {
    const uint32_t slot = proxies_.insert(Proxy{});
    if (bounds_.size() < proxies_.end_index()) bounds_.resize(proxies_.end_index());
    Proxy& p = proxies_[slot];
    p.user_data = user_data;
    bounds_[slot] = b;
    place(slot, rect_of(b));
    mark_moved(slot);
    ++live_proxies_;
    return id_of(slot);
}

void BroadPhase::move(ProxyId id, const Aabb& b) {
    const uint32_t slot = slot_of(id);
    if (slot == kNone) {
        assert(false && "move of a removed or null proxy");
        return;
    }
    // Stored and marked before the early return below, because overlaps can change while the cells
    // stay the same.
    bounds_[slot] = b;
    mark_moved(slot);
    Proxy& p = proxies_[slot];
    const CellRect r = rect_of(b);
    if (r == p.rect) return;  // the common case: still inside the same cells
    const bool large = cell_count(r) > kLargeCells;
    // From one grid placement to another only the difference is touched: going from x 0..1 to x
    // 1..2 in one row leaves cell 0, enters cell 2 and keeps cell 1. A placement that involves
    // large_ takes the full route below.
    if (p.large_at == kNone && !large) {
        const CellRect old = p.rect;
        leave_cells(slot, old, &r);
        enter_cells(slot, r, &old);
        // Set after leaving and entering, and before cache_cells(), which walks p.rect and needs
        // its cells to exist.
        p.rect = r;
        cache_cells(slot);
    } else {
        unplace(slot);
        place(slot, r);
    }
}

void BroadPhase::remove(ProxyId id) {
    const uint32_t slot = slot_of(id);
    if (slot == kNone) {
        assert(false && "remove of a removed or null proxy");
        return;
    }
    // Both calls read positions stored in the proxy, so they come before the erase.
    unplace(slot);
    unmark_moved(slot);
    proxies_.erase(slot);  // outstanding ids of this slot now read as removed
    --live_proxies_;
}

uint64_t BroadPhase::cell_count(const CellRect& r) {
    if (r.x1 < r.x0 || r.z1 < r.z0) return 0;
    // Widened before subtracting: clamped coordinates span up to 2^30 + 1 cells a side, so the
    // product stays near 2^60.
    return uint64_t(int64_t(r.x1) - r.x0 + 1) * uint64_t(int64_t(r.z1) - r.z0 + 1);
}

int32_t BroadPhase::cell_coord(float v) const {
    // Rounds down, not toward zero: with a cell size of 3, -0.5 falls in cell -1, where a plain
    // cast would put it in cell 0.
    float c = std::floor(v * inv_cell_);
    if (!(c >= -kMaxCoord)) c = -kMaxCoord;  // NaN lands here too
    if (c > kMaxCoord) c = kMaxCoord;
    return int32_t(c);
}

BroadPhase::CellRect BroadPhase::rect_of(const Aabb& b) const {
    assert(b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z && "inverted bounds");
    return {cell_coord(b.min.x), cell_coord(b.min.z), cell_coord(b.max.x), cell_coord(b.max.z)};
}

uint32_t BroadPhase::find_cell(int32_t x, int32_t z) const {
    if (table_.empty()) return kNone;
    const uint64_t key = key_of(x, z);
    const size_t mask = table_.size() - 1;
    for (size_t i = home_of(key);; i = (i + 1) & mask) {
        const Bucket& s = table_[i];
        if (s.cell == kNone) return kNone;
        if (s.key == key) return s.cell;
    }
}

uint32_t BroadPhase::find_or_make_cell(int32_t x, int32_t z) {
    // Growth comes before the probe, since it changes the home of the keys. With 64 buckets the
    // 33rd cell doubles the table to 128. Staying at most half full guarantees the empty bucket
    // that ends a failed search.
    if ((live_cells_ + 1) * 2 > table_.size()) grow_table();
    const uint64_t key = key_of(x, z);
    const size_t mask = table_.size() - 1;
    size_t i = home_of(key);
    for (; table_[i].cell != kNone; i = (i + 1) & mask)
        if (table_[i].key == key) return table_[i].cell;
    uint32_t cell;
    if (!free_cells_.empty()) {
        cell = free_cells_.back();
        free_cells_.pop_back();
    } else {
        cell = uint32_t(cells_.size());
        cells_.emplace_back();
    }
    // A recycled cell needs only new coordinates: it was freed at count 0, and remove_member() had
    // already given back its blocks.
    cells_[cell].x = x;
    cells_[cell].z = z;
    table_[i] = {key, cell};
    ++live_cells_;
    return cell;
}

void BroadPhase::grow_table() {
    const size_t size = std::max(kMinTable, table_.size() * 2);
    std::vector<Bucket> old = std::move(table_);
    table_.assign(size, Bucket{});
    hash_shift_ = 64;
    // Leaves 64 - log2(size), so home_of() keeps the top bits of the product: 64 buckets give a
    // shift of 58 and homes 0 to 63.
    for (size_t s = size; s > 1; s >>= 1) --hash_shift_;
    const size_t mask = size - 1;
    for (const Bucket& s : old) {
        if (s.cell == kNone) continue;
        size_t i = home_of(s.key);
        while (table_[i].cell != kNone) i = (i + 1) & mask;
        table_[i] = s;
    }
}

void BroadPhase::erase_cell(uint32_t cell) {
    const uint64_t key = key_of(cells_[cell].x, cells_[cell].z);
    const size_t mask = table_.size() - 1;
    size_t i = home_of(key);
    while (table_[i].cell != cell) i = (i + 1) & mask;
    // Backward-shift deletion: pull later entries of the probe run into the hole, no tombstones.
    for (size_t j = i;;) {
        j = (j + 1) & mask;
        if (table_[j].cell == kNone) break;
        const size_t home = home_of(table_[j].key);
        // An entry may fill the hole only if its home does not lie after the hole, or a search
        // from that home would miss it. With the hole at 5 and an entry at 7, home 4 gives 3 >= 2
        // and it moves; home 6 gives 1 >= 2 and it stays.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            table_[i] = table_[j];
            i = j;
        }
    }
    table_[i] = Bucket{};
    free_cells_.push_back(cell);
    --live_cells_;
}

// Member 30 is 18 past the 12 inline slots, so it sits in the second block at position 3.
uint32_t* BroadPhase::member_at(Cell& cell, uint32_t i) {
    if (i < kInlineSlots) return &cell.slots[i];
    i -= kInlineSlots;
    uint32_t b = cell.more;
    for (; i >= kBlockSlots; i -= kBlockSlots) b = blocks_[b].next;
    return &blocks_[b].slots[i];
}

void BroadPhase::add_member(uint32_t c, uint32_t slot) {
    const uint32_t n = cells_[c].count;
    // The storage in use is exactly full at 12 members, then at 27, 42 and so on; only then is a
    // block chained on.
    if (n >= kInlineSlots && (n - kInlineSlots) % kBlockSlots == 0) {
        uint32_t block = free_block_;
        if (block != kNone) {
            free_block_ = blocks_[block].next;
        } else {
            block = uint32_t(blocks_.size());
            blocks_.emplace_back();
        }
        blocks_[block].next = kNone;
        if (n == kInlineSlots) {
            cells_[c].more = block;
        } else {
            uint32_t last = cells_[c].more;
            while (blocks_[last].next != kNone) last = blocks_[last].next;
            blocks_[last].next = block;
        }
    }
    ++cells_[c].count;
    *member_at(cells_[c], n) = slot;
}

void BroadPhase::remove_member(uint32_t c, uint32_t slot) {
    Cell& cell = cells_[c];
    uint32_t i = 0;
    while (i < cell.count && *member_at(cell, i) != slot) ++i;
    assert(i < cell.count && "proxy missing from its cell");
    *member_at(cell, i) = *member_at(cell, cell.count - 1);
    --cell.count;
    const uint32_t n = cell.count;
    if (n < kInlineSlots || (n - kInlineSlots) % kBlockSlots != 0) return;
    // The last block is empty now: unchain it and give it back to the pool.
    uint32_t* link = &cell.more;
    while (blocks_[*link].next != kNone) link = &blocks_[*link].next;
    blocks_[*link].next = free_block_;
    free_block_ = *link;
    *link = kNone;
}

void BroadPhase::enter_cells(uint32_t slot, const CellRect& r, const CellRect* keep) {
    for (int32_t z = r.z0; z <= r.z1; ++z)
        for (int32_t x = r.x0; x <= r.x1; ++x)
            if (!keep || !in_rect(*keep, x, z)) add_member(find_or_make_cell(x, z), slot);
}

void BroadPhase::leave_cells(uint32_t slot, const CellRect& r, const CellRect* keep) {
    for (int32_t z = r.z0; z <= r.z1; ++z) {
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            if (keep && in_rect(*keep, x, z)) continue;
            const uint32_t c = find_cell(x, z);
            assert(c != kNone);
            remove_member(c, slot);
            if (cells_[c].count == 0) erase_cell(c);
        }
    }
}

// Needs the cells of p.rect to have been entered already. Leaving cached at 0 sends the pair pass
// to the hash lookup instead.
void BroadPhase::cache_cells(uint32_t slot) {
    Proxy& p = proxies_[slot];
    const uint64_t n = cell_count(p.rect);
    p.cached = 0;
    if (n == 0 || n > kCachedCells) return;
    uint32_t i = 0;
    for (int32_t z = p.rect.z0; z <= p.rect.z1; ++z)
        for (int32_t x = p.rect.x0; x <= p.rect.x1; ++x) p.cells[i++] = find_cell(x, z);
    p.cached = i;
}

void BroadPhase::place(uint32_t slot, const CellRect& r) {
    Proxy& p = proxies_[slot];
    p.rect = r;
    p.cached = 0;
    if (cell_count(r) > kLargeCells) {
        p.large_at = uint32_t(large_.size());
        large_.push_back(slot);
        return;
    }
    p.large_at = kNone;
    enter_cells(slot, r, nullptr);
    cache_cells(slot);
}

void BroadPhase::unplace(uint32_t slot) {
    Proxy& p = proxies_[slot];
    if (p.large_at == kNone) {
        leave_cells(slot, p.rect, nullptr);
        return;
    }
    const uint32_t last = large_.back();
    large_[p.large_at] = last;
    proxies_[last].large_at = p.large_at;
    large_.pop_back();
    // Cleared last: when slot is itself the last entry, the line that repositions last has just
    // written to this same field.
    p.large_at = kNone;
}

void BroadPhase::mark_moved(uint32_t slot) {
    Proxy& p = proxies_[slot];
    if (p.moved_at != kNone) return;
    p.moved_at = uint32_t(moved_.size());
    moved_.push_back(slot);
}

void BroadPhase::unmark_moved(uint32_t slot) {
    const uint32_t at = proxies_[slot].moved_at;
    if (at == kNone) return;
    const uint32_t last = moved_.back();
    moved_[at] = last;
    proxies_[last].moved_at = at;
    moved_.pop_back();
    // Cleared after the swap for the same reason as in unplace(): last may be slot itself.
    proxies_[slot].moved_at = kNone;
}

}  // namespace engine
