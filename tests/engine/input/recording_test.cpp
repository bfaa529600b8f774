// The recording file: what goes in comes out bit for bit, a long match stays small, and every kind
// of bad file is refused with its own reason.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/input/recording.h"

using namespace engine;

namespace {

// Puts recordings through the encoder and reads them back two ways: whole with decode_recording,
// and frame by frame with RecordingStream. frame() and at() build single frames, and sample()
// gathers awkward values into one recording that most tests start from. Bad input is made at two
// levels: by breaking or hand-writing the bytes of a file, and by encoding a frame whose values
// are implausible. Both readers report a refusal as a false result with an error code.
RecordedFrame frame(float dt, PointerState p, std::vector<KeyPress> keys = {}, uint32_t loads = 0) {
    return RecordedFrame{dt, p, std::move(keys), loads};
}

PointerState at(float x, float y, bool down = false, bool held = false, bool up = false, Vec2 delta = Vec2{0.f}) {
    // The screen size is left at its default; sample() sets it by hand on the frames that need
    // another one.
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
    // The top bit is set, so a seed cut to 32 bits or squeezed through a signed type on the way
    // would show.
    r.seed = 0xfedcba9876543210ull;
    r.start_scene = "Main";
    r.result_at = 3;
    r.bonus = true;
    // The explicit length keeps the leading zero byte; built from the bare literal, the string
    // would end there and be empty.
    r.files = {{"TobScore.dat", std::string("\x00\x01\xff\x7f", 4)}, {"PlayerName.dat", "Gem젬"}};
    PointerState resized = at(640.5f, 360.25f, true, true, false);
    resized.screen_size = {1920.f, 1080.f};
    // The third frame's motion is exactly the step between positions: 700 - 640.5 = 59.5 and 300 -
    // 360.25 = -60.25. The fourth says 1.1, but 701.1f - 700 is not the same float, so a reader
    // that rebuilt every motion from the positions would lose its bits.
    r.frames = {
        frame(1.f / 60.f, at(0.f, 0.f)),                                        // off the grain: raw bits
        frame(1.f / 60.f, resized, {{KeyPress::Kind::Text, "한글Name"}, {KeyPress::Kind::Enter, {}}}),
        frame(0.016667f, at(700.f, 300.f, false, true, false, {59.5f, -60.25f})),   // motion is the move
        frame(whole_microseconds(0.0171234f), at(701.1f, 299.f, false, false, true, {1.1f, -1.f}), {}, 2),
        frame(0.f, at(-0.f, 1079.99f, true, true, true, {-0.f, 0.1f}), {{KeyPress::Kind::Escape, {}}}),
        frame(std::numeric_limits<float>::denorm_min(), at(-5.f, -5.f), {{KeyPress::Kind::Backspace, {}}}),
    };
    r.frames[2].load_progress = {0.27f, 0.9f};
    // Frames 2 and 3 keep the default size between frames 1 and 4, so the size changes, changes
    // back and changes again.
    r.frames[4].pointer.screen_size = {1920.f, 1080.f};
    r.frames[5].pointer.screen_size = {1920.f, 1080.f};
    r.frames[3].pointer.virtual_drag = true;   // keys steering
    // Idle frames, read as repeats of the one before them once it is quiet: after a frame with a
    // key (not quiet), after a move, and at the very end.
    RecordedFrame idle = r.frames[5];
    // Frame 5 carries a Backspace; without it, idle is the same frame with no key.
    idle.keys.clear();
    RecordedFrame moved = idle;
    // The position jumps but delta stays zero, so here the motion is not the difference of
    // positions.
    moved.pointer.position = {12.f, 14.f};
    // Three idle, three moved and two idle frames follow the first six, 14 in all. Frames 0 to 5
    // keep their indices, which other tests rely on when they change frame 3.
    r.frames.insert(r.frames.end(), {idle, idle, idle, moved, moved, moved, idle, idle});
    r.end_digest = 0x0123456789abcdefull;
    return r;
}

bool same_bits(const Recording& a, const Recording& b) {
    // Equality covers the header, keys and flags but takes -0 and 0 as the same, so the floats are
    // compared again below by their bits.
    if (!(a == b) || a.frames.size() != b.frames.size()) return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const PointerState &p = a.frames[i].pointer, &q = b.frames[i].pointer;
        if (std::bit_cast<uint32_t>(a.frames[i].dt) != std::bit_cast<uint32_t>(b.frames[i].dt)) return false;
        // A Vec2 is as wide as a uint64_t, so one cast compares x and y together.
        for (auto [u, v] : {std::pair{p.position, q.position}, {p.delta, q.delta}, {p.screen_size, q.screen_size}})
            if (std::bit_cast<uint64_t>(u) != std::bit_cast<uint64_t>(v)) return false;
    }
    return true;
}

TEST(Recording, RoundTripKeepsEveryValueBitForBit) {
    const Recording in = sample();
    const RecordingRead out = decode_recording(encode_recording(in));
    ASSERT_TRUE(out) << out.error;
    EXPECT_TRUE(same_bits(in, *out));

    Recording empty;
    const RecordingRead back = decode_recording(encode_recording(empty));
    ASSERT_TRUE(back);
    EXPECT_TRUE(same_bits(empty, *back));
    EXPECT_FALSE(back->result_at);
}

// 120 s of a hand on a mouse in a window: the frame time jitters and the pointer moves every frame.
TEST(Recording, AWholeWindowedMatchStaysWellUnderAHundredKilobytes) {
    Recording r;
    r.version = "1";
    Vec2 p{640.f, 360.f};
    for (int i = 0; i < 120 * 60; ++i) {
        // x steps run from -3 to 3 and y steps from -2 to 2. Each cycle sums to zero, so the
        // pointer stays near its start however many frames there are.
        const Vec2 next = p + Vec2{float(i % 7) - 3.f, float(i % 5) - 2.f};
        // A press every 90 frames: down on the first, held through the 89th, up on the last.
        PointerState s = at(next.x, next.y, i % 90 == 0, i % 90 != 89, i % 90 == 89, next - p);
        r.frames.push_back(frame(whole_microseconds(0.0166f + 0.0002f * float(i % 3)), s));
        p = next;
    }
    const std::string bytes = encode_recording(r);
    // 7,200 frames in 50,000 bytes is just under 7 bytes a frame, while a raw frame time and
    // position alone would take 12.
    EXPECT_LT(bytes.size(), 50'000u);
    const RecordingRead back = decode_recording(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same_bits(r, *back));
}

TEST(Recording, BadFilesAreRefusedWithTheirReason) {
    const std::string good = encode_recording(sample());
    // Hostile payloads wrapped with a correct length and checksum.
    auto wrap = [](const std::string& payload) {
        // Layout: four tag bytes, the format in two bytes, the payload length in four, the
        // payload, then its crc32 in four, low byte first throughout. With these right, a refusal
        // has to come from what the payload says.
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
    // Byte 4 is the low byte of the format, right after the tag. The checksum covers the payload
    // alone, so it still matches.
    other_format[4] = char(kRecordingFormat - 1);   // the format before this one
    std::string flipped = good;
    // The file ends in 8 digest bytes and 4 checksum bytes, so 20 from the end falls before both.
    flipped[good.size() - 20] ^= 0x10;   // a byte among the frames
    // Each refusal must give exactly the listed code. In the last case the six field bytes leave
    // only two of the eight for the digest.
    const struct {
        const char* what;
        std::string bytes;
        std::optional<RecordingError> error;   // none: read
    } cases[] = {
        {"empty", "", RecordingError::NotARecording},
        {"another file", "\x89PNG\r\n\x1a\n", RecordingError::NotARecording},
        {"cut in the header", good.substr(0, 7), RecordingError::Cut},
        {"cut in the frames", good.substr(0, good.size() / 2), RecordingError::Cut},
        {"cut in the checksum", good.substr(0, good.size() - 1), RecordingError::Cut},
        {"longer than it says", good + "x", RecordingError::Malformed},
        {"another file format", other_format, RecordingError::OtherFormat},
        {"a changed byte in the frames", flipped, RecordingError::Damaged},
        {"sound, empty", wrap(no_frames), std::nullopt},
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
        const RecordingRead r = decode_recording(c.bytes);
        EXPECT_EQ(bool(r), !c.error) << c.what << ": " << r.error;
        // The sound file stops here: it has no error to compare, and reading the empty optional
        // would be undefined.
        if (!c.error) continue;
        EXPECT_EQ(r.code, *c.error) << c.what << ": " << r.error;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_FALSE(r.value) << c.what << ": a refused file gives no recording";
    }
}

// A checksum only says the file is as written; what it claims must also be what a window can hand
// the game, or a replay would step physics forever or build broad phases around infinity.
TEST(Recording, ClaimsNoWindowCanMakeAreRefused) {
    // Being constexpr, these can be read by lambdas without a capture; a capturing lambda would
    // not convert to the function pointer in the table.
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        void (*change)(RecordedFrame&);
    } cases[] = {
        {"frame time +inf", [](RecordedFrame& f) { f.dt = inf; }},
        {"frame time NaN", [](RecordedFrame& f) { f.dt = nan; }},
        {"frame time 3e38", [](RecordedFrame& f) { f.dt = 3e38f; }},
        {"frame time 1e6", [](RecordedFrame& f) { f.dt = 1e6f; }},
        {"frame time over the window's clamp", [](RecordedFrame& f) { f.dt = 0.1001f; }},
        {"negative frame time", [](RecordedFrame& f) { f.dt = -0.01f; }},
        {"pointer at infinity", [](RecordedFrame& f) { f.pointer.position.x = inf; }},
        {"pointer NaN", [](RecordedFrame& f) { f.pointer.position.y = nan; }},
        {"pointer far outside the window", [](RecordedFrame& f) { f.pointer.position.x = 1e7f; }},
        {"motion at infinity", [](RecordedFrame& f) { f.pointer.delta.x = -inf; }},
        {"no screen", [](RecordedFrame& f) { f.pointer.screen_size = {0.f, 0.f}; }},
        {"a screen larger than any window", [](RecordedFrame& f) { f.pointer.screen_size.x = 1e9f; }},
        {"progress past the end", [](RecordedFrame& f) { f.load_progress = {2.f}; }},
    };
    for (const auto& c : cases) {
        Recording r = sample();
        // Only frame 3 is spoiled and the checksum is made afterwards, so the refusal must come
        // from this one value.
        c.change(r.frames[3]);
        const RecordingRead read = decode_recording(encode_recording(r));
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(read.code, RecordingError::Malformed) << c.what;
        RecordingStream stream;
        // The stream has to refuse at open, not when it gets to frame 3, or a replay would already
        // have run the frames before it.
        const RecordingCheck opened = stream.open(encode_recording(r));
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(opened.code, RecordingError::Malformed) << c.what;
    }
    // The accepted range includes both ends: 0 and 0.1 pass, while -0.01 and 0.1001 are refused
    // above.
    for (const float dt : {0.f, 1.f / 60.f, 0.1f}) {
        Recording r = sample();
        r.frames[3].dt = dt;
        EXPECT_TRUE(decode_recording(encode_recording(r))) << dt;
    }
}

// The replayer's reader: the same frames as a whole decode, one at a time, the file checked whole
// before the first.
TEST(Recording, AStreamReadsTheFramesOneByOne) {
    const Recording in = sample();
    RecordingStream stream;
    ASSERT_TRUE(stream.open(encode_recording(in)));
    EXPECT_EQ(stream.header().seed, in.seed);
    EXPECT_EQ(stream.header().files, in.files);
    EXPECT_EQ(stream.header().end_digest, in.end_digest);
    // The header comes without frames; they are handed out only by next().
    EXPECT_TRUE(stream.header().frames.empty());
    EXPECT_EQ(stream.frame_count(), in.frames.size());
    for (const RecordedFrame& f : in.frames) {
        ASSERT_TRUE(stream.has_next());
        EXPECT_EQ(stream.next(), f);
        // current() gives the frame next() just returned and does not move on, or the following
        // next() would skip one.
        EXPECT_EQ(stream.current(), f);
    }
    EXPECT_FALSE(stream.has_next());
    EXPECT_EQ(stream.frames_read(), in.frames.size());

    std::string flipped = encode_recording(in);
    flipped[flipped.size() - 20] ^= 0x10;
    // Opens the damaged file on the stream that has just been read to its end, so a refusal must
    // not depend on a fresh object.
    const RecordingCheck damaged = stream.open(flipped);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(damaged.code, RecordingError::Damaged);
}

}  // namespace
