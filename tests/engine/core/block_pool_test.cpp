// Pooled blocks: every size gets a block of its own, whole; freed blocks come back in use without
// overlapping live ones; components of any size are given back to the class they were taken for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Block {
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

void fill(std::vector<Block>& blocks) {
    for (Block& b : blocks) std::memset(b.at, b.mark, b.size);
}

void expect_intact(const std::vector<Block>& blocks) {
    for (const Block& b : blocks)
        for (std::size_t i = 0; i < b.size; ++i)
            ASSERT_EQ(b.at[i], b.mark) << "block of " << b.size << " bytes overwritten at " << i;
}

TEST(BlockPool, BlocksOfEverySizeAreWholeAndApartThroughReuse) {
    std::vector<Block> blocks;
    for (std::size_t size = 1; size <= 1100; size += 7)
        blocks.push_back({static_cast<unsigned char*>(pooled_new(size)), size, static_cast<unsigned char>(size % 251 + 1)});
    for (const Block& b : blocks) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % alignof(std::max_align_t), 0u);
    fill(blocks);
    expect_intact(blocks);
    // Give every other block back and take new ones of other sizes: reused blocks must not reach
    // into the ones still held.
    std::vector<Block> kept, fresh;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2) kept.push_back(blocks[i]);
        else pooled_delete(blocks[i].at, blocks[i].size);
    }
    for (std::size_t size = 1100; size >= 3; size -= 11)
        fresh.push_back({static_cast<unsigned char*>(pooled_new(size)), size, static_cast<unsigned char>(255 - size % 200)});
    fill(fresh);
    expect_intact(kept);
    expect_intact(fresh);
    for (const Block& b : kept) pooled_delete(b.at, b.size);
    for (const Block& b : fresh) pooled_delete(b.at, b.size);
}

template <std::size_t N>
class Payload : public Component {
public:
    unsigned char bytes[N];
    unsigned char mark = 0;
    void stamp(unsigned char m) {
        mark = m;
        std::memset(bytes, m, N);
    }
    bool intact() const {
        for (unsigned char b : bytes)
            if (b != mark) return false;
        return true;
    }
    const char* type_name() const override { return "Payload"; }
};

TEST(BlockPool, ComponentsOfMixedSizesSurviveChurn) {
    World world;
    std::vector<ObjectRef> live;
    unsigned char next = 1;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 25; ++i) {
            Object& o = world.create_object("o");
            o.add<Payload<8>>().stamp(next++);
            o.add<Payload<200>>().stamp(next++);
            o.add<Payload<900>>().stamp(next++);
            o.add<Payload<3000>>().stamp(next++);   // past the pooled sizes
            live.push_back(o.ref());
        }
        // Destroy about a third, oldest first, then let the frame carry the destructions out.
        for (std::size_t i = 0; i < live.size(); i += 3)
            if (Object* o = live[i].get()) world.destroy(*o);
        world.step(1.f / 60.f);
        std::erase_if(live, [](ObjectRef r) { return r.get() == nullptr; });
        for (ObjectRef r : live) {
            Object* o = r.get();
            ASSERT_NE(o, nullptr);
            EXPECT_TRUE(o->get<Payload<8>>()->intact());
            EXPECT_TRUE(o->get<Payload<200>>()->intact());
            EXPECT_TRUE(o->get<Payload<900>>()->intact());
            EXPECT_TRUE(o->get<Payload<3000>>()->intact());
        }
    }
}

}  // namespace
