// The recording file: what goes in comes out bit for bit, a long match stays small, and every kind
// of bad file is refused with its own reason.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/input/recording.h"

using namespace engine;

namespace {

RecordedFrame frame(float dt, PointerState p, std::vector<KeyPress> keys = {}, uint32_t loads = 0) {
    return RecordedFrame{dt, p, std::move(keys), loads};
}

PointerState at(float x, float y, bool down = false, bool held = false, bool up = false, Vec2 delta = Vec2{0.f}) {
    PointerState p;
    p.went_down = down;
    p.held = held;
    p.went_up = up;
    p.position = {x, y};
    p.delta = delta;
    return p;
}

Recording sample() {
    Recording r;
    r.version = "9.8.7";
    r.seed = 0xfedcba9876543210ull;
    r.start_scene = "Main";
    r.result_at = 3;
    r.bonus = true;
    r.files = {{"TobScore.dat", std::string("\x00\x01\xff\x7f", 4)}, {"PlayerName.dat", "Gem젬"}};
    PointerState resized = at(640.5f, 360.25f, true, true, false);
    resized.screen_size = {1920.f, 1080.f};
    r.frames = {
        frame(1.f / 60.f, at(0.f, 0.f)),                                        // off the grain: raw bits
        frame(1.f / 60.f, resized, {{KeyPress::Kind::Text, "한글Name"}, {KeyPress::Kind::Enter, {}}}),
        frame(0.016667f, at(700.f, 300.f, false, true, false, {59.5f, -60.25f})),   // motion is the move
        frame(whole_microseconds(0.0171234f), at(701.1f, 299.f, false, false, true, {1.1f, -1.f}), {}, 2),
        frame(0.f, at(-0.f, 1e30f, true, true, true, {-0.f, 0.1f}), {{KeyPress::Kind::Escape, {}}}),
        frame(std::numeric_limits<float>::denorm_min(), at(-5.f, -5.f), {{KeyPress::Kind::Backspace, {}}}),
    };
    r.frames[2].load_progress = {0.27f, 0.9f};
    r.frames[4].pointer.screen_size = {1920.f, 1080.f};
    r.frames[5].pointer.screen_size = {1920.f, 1080.f};
    r.frames[3].pointer.virtual_drag = true;   // keys steering
    r.end_digest = 0x0123456789abcdefull;
    return r;
}

bool same_bits(const Recording& a, const Recording& b) {
    if (!(a == b) || a.frames.size() != b.frames.size()) return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const PointerState &p = a.frames[i].pointer, &q = b.frames[i].pointer;
        if (std::bit_cast<uint32_t>(a.frames[i].dt) != std::bit_cast<uint32_t>(b.frames[i].dt)) return false;
        for (auto [u, v] : {std::pair{p.position, q.position}, {p.delta, q.delta}, {p.screen_size, q.screen_size}})
            if (std::bit_cast<uint64_t>(u) != std::bit_cast<uint64_t>(v)) return false;
    }
    return true;
}

TEST(Recording, RoundTripKeepsEveryValueBitForBit) {
    const Recording in = sample();
    Recording out;
    const ReadResult r = decode_recording(encode_recording(in), out);
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(same_bits(in, out));

    Recording empty;
    ASSERT_TRUE(decode_recording(encode_recording(empty), out));
    EXPECT_TRUE(same_bits(empty, out));
    EXPECT_FALSE(out.result_at);
}

// 120 s of a hand on a mouse in a window: the frame time jitters and the pointer moves every frame.
TEST(Recording, AWholeWindowedMatchStaysWellUnderAHundredKilobytes) {
    Recording r;
    r.version = "1";
    Vec2 p{640.f, 360.f};
    for (int i = 0; i < 120 * 60; ++i) {
        const Vec2 next = p + Vec2{float(i % 7) - 3.f, float(i % 5) - 2.f};
        PointerState s = at(next.x, next.y, i % 90 == 0, i % 90 != 89, i % 90 == 89, next - p);
        r.frames.push_back(frame(whole_microseconds(0.0166f + 0.0002f * float(i % 3)), s));
        p = next;
    }
    const std::string bytes = encode_recording(r);
    EXPECT_LT(bytes.size(), 50'000u);
    Recording back;
    ASSERT_TRUE(decode_recording(bytes, back));
    EXPECT_TRUE(same_bits(r, back));
}

TEST(Recording, BadFilesAreRefusedWithTheirReason) {
    const std::string good = encode_recording(sample());
    // Hostile payloads wrapped with a correct length and checksum.
    auto wrap = [](const std::string& payload) {
        std::string file = "TARP";
        file += char(kRecordingFormat & 0xff);
        file += char(kRecordingFormat >> 8);
        for (int i = 0; i < 4; ++i) file += char(payload.size() >> (8 * i));
        file += payload;
        const uint32_t c = crc32(payload);
        for (int i = 0; i < 4; ++i) file += char(c >> (8 * i));
        return file;
    };
    const std::string digest(8, '\0');
    // version "", seed 0, scene "", flags, files, frames
    const std::string no_frames = std::string("\0\0\0\0\0\0", 6) + digest;
    std::string other_format = good;
    other_format[4] = 2;
    std::string flipped = good;
    flipped[good.size() - 20] ^= 0x10;   // a byte among the frames
    const struct {
        const char* what;
        std::string bytes;
        RecordingError error;
    } cases[] = {
        {"empty", "", RecordingError::NotARecording},
        {"another file", "\x89PNG\r\n\x1a\n", RecordingError::NotARecording},
        {"cut in the header", good.substr(0, 7), RecordingError::Cut},
        {"cut in the frames", good.substr(0, good.size() / 2), RecordingError::Cut},
        {"cut in the checksum", good.substr(0, good.size() - 1), RecordingError::Cut},
        {"longer than it says", good + "x", RecordingError::Malformed},
        {"another file format", other_format, RecordingError::OtherFormat},
        {"a changed byte in the frames", flipped, RecordingError::Damaged},
        {"sound, empty", wrap(no_frames), RecordingError::None},
        {"unknown header flags", wrap(std::string("\0\0\0\xf0\0\0", 6) + digest), RecordingError::Malformed},
        {"more frames than bytes", wrap(std::string("\0\0\0\0\0\xff\xff\xff\xff\x0f", 10) + digest),
         RecordingError::Malformed},
        {"a name longer than the file", wrap(std::string("\0\0\0\0\x01\xff\xff\x03", 8) + digest), RecordingError::Malformed},
        {"a varint of eleven bytes", wrap(std::string("\0", 1) + std::string(10, '\xff') + "\x01" + digest),
         RecordingError::Malformed},
        {"unknown key kind", wrap(std::string("\0\0\0\0\0\x01\x80\x01\x01\x09", 10) + digest), RecordingError::Malformed},
        {"a result after the last frame", wrap(std::string("\0\0\0\x01\x05\0\0", 7) + digest), RecordingError::Malformed},
        {"the digest cut", wrap(std::string("\0\0\0\0\0\0\0\0", 8)), RecordingError::Malformed},
    };
    for (const auto& c : cases) {
        Recording out = sample();
        out.seed = 1;
        const ReadResult r = decode_recording(c.bytes, out);
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.message;
        if (c.error == RecordingError::None) continue;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_EQ(out.seed, 1u) << c.what << ": a refused file leaves the recording alone";
    }
}

}  // namespace
