/*
 * Packs a recording into a compact byte string and reads it back bit for bit. A file is a header
 * with magic, format and payload length, then the payload, then the payload's CRC-32. Frames are
 * stored as differences from the frame before, so writer and reader must visit the same fields in
 * the same order and start from the same default frame. Reading checks the envelope first, then
 * decodes each frame; decode_recording keeps them all, while RecordingStream checks them once in
 * open and decodes them again one at a time in next.
 */
#include "engine/input/recording.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"

namespace engine {

namespace {

constexpr char kMagic[4] = {'T', 'A', 'R', 'P'};
// Magic, a two-byte format and a four-byte payload length: 10 bytes. The four-byte checksum comes
// after the payload, so a payload of 100 bytes makes a file of 114.
constexpr std::size_t kHeaderSize = 4 + 2 + 4;
constexpr std::size_t kMaxFiles = 64;
constexpr double kPixelGrain = 16.0;       // pointer and screen values: sixteenths of a pixel
constexpr double kTimeGrain = 1'000'000.0;  // frame time: microseconds

// Frame flags.
constexpr uint8_t kDtChanged = 1 << 0;
constexpr uint8_t kWentDown = 1 << 1;
constexpr uint8_t kHeld = 1 << 2;
constexpr uint8_t kWentUp = 1 << 3;
constexpr uint8_t kMoved = 1 << 4;
constexpr uint8_t kDeltaIsMove = 1 << 5;     // motion equals the position's change
constexpr uint8_t kDeltaGiven = 1 << 6;      // motion written out
constexpr uint8_t kExtras = 1 << 7;          // an extras byte follows
// Extras flags.
constexpr uint8_t kKeys = 1 << 0;
constexpr uint8_t kScreen = 1 << 1;
constexpr uint8_t kLoads = 1 << 2;
constexpr uint8_t kProgress = 1 << 3;
constexpr uint8_t kVirtualDrag = 1 << 4;     // the pointer is a virtual drag (keys or a pad)
// read_frame refuses a frame with an extras bit outside this set, so a new extras flag has to be
// added here as well.
constexpr uint8_t kKnownExtras = kKeys | kScreen | kLoads | kProgress | kVirtualDrag;

// Header flags.
constexpr uint8_t kHasResult = 1 << 0;
constexpr uint8_t kBonus = 1 << 1;

constexpr float kMaxScreen = 16384.f;   // the largest window there is

// What a window can hand the game: a frame time within the window's clamp, a screen within the
// largest window, a pointer that is finite and no further outside the window than one window's
// size (a drag held past the edge still reports), progress between 0 and 1.
bool plausible(const RecordedFrame& f) {
    const auto finite = [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    const PointerState& p = f.pointer;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(f.dt >= 0.f && f.dt <= Time::max_frame_dt)) return false;
    if (!finite(p.screen_size) || p.screen_size.x < 1.f || p.screen_size.y < 1.f || p.screen_size.x > kMaxScreen ||
        p.screen_size.y > kMaxScreen)
        return false;
    if (!finite(p.position) || !finite(p.delta)) return false;
    for (int axis = 0; axis < 2; ++axis) {
        const float size = p.screen_size[axis];
        if (p.position[axis] < -size || p.position[axis] > 2.f * size) return false;
        // Positions may run from -size to 2 * size, so the longest step between two of them is 3 *
        // size: on a screen 1280 wide, from -1280 to 2560 is 3840.
        if (std::fabs(p.delta[axis]) > 3.f * size) return false;
    }
    for (float progress : f.load_progress)
        if (!(progress >= 0.f && progress <= 1.f)) return false;
    return true;
}

// Folds the sign into the low bit so that small steps either way stay small numbers: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// A value on its grain as a whole number, when it sits exactly on it.
std::optional<int64_t> on_grain(float v, double grain) {
    const double q = std::round(double(v) * grain);
    // The negated test also catches NaN and infinity, and keeps the conversion to int64_t in
    // range.
    if (!(std::fabs(q) < 1e15)) return std::nullopt;
    const int64_t n = int64_t(q);
    const float back = float(double(n) / grain);
    // Only a value that comes back unchanged may be stored as a whole number. With grain 16, 10.5
    // gives 168 and returns as 10.5, but 0.1 gives 2 and returns as 0.125, so it is refused. The
    // sign test refuses -0, which compares equal to 0 but has other bits.
    if (back != v || std::signbit(back) != std::signbit(v)) return std::nullopt;
    return n;
}

// The base that steps are counted from. It need not match v exactly, but Writer::number and
// Reader::number must get the same base, so a value out of range counts as 0 on both sides.
int64_t grain_of(float v, double grain) {
    const double q = std::round(double(v) * grain);
    return std::fabs(q) < 1e15 ? int64_t(q) : 0;
}

class Writer {
public:
    void byte(uint8_t b) { out.push_back(char(b)); }
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(uint8_t(v) | 0x80);
            v >>= 7;
        }
        byte(uint8_t(v));
    }
    // Lowest byte first whatever the machine's own byte order, so files move between machines.
    void fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) byte(uint8_t(v >> (8 * i)));
    }
    void text(std::string_view s) {
        varint(s.size());
        out.append(s);
    }
    // On the grain: zigzag step from the previous value, low bit clear; else the raw bits.
    void number(float v, float previous, double grain) {
        if (auto n = on_grain(v, grain)) {
            // Going from 10 to 10.5 pixels is a step of 168 - 160 = 8, zigzag 16, shifted 32: one
            // byte. The shift frees the low bit, which tells a step from raw bits.
            varint(zigzag(*n - grain_of(previous, grain)) << 1);
        } else {
            // A tag of 1 cannot be a step, since those are even; the four bytes after it keep the
            // float's exact bits.
            byte(1);
            fixed(std::bit_cast<uint32_t>(v), 4);
        }
    }
    std::string out;
};

// A failure sticks: after it, reads return zero or empty values, so a caller can read several
// fields and ask ok() once. A value that steers a loop or a size still needs its check before use.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == in_.size(); }
    std::size_t left() const { return in_.size() - pos_; }
    // Skips up to `most` zero bytes in a row; how many it skipped.
    uint64_t skip_zeros(uint64_t most) {
        const std::size_t from = pos_;
        while (pos_ < in_.size() && uint64_t(pos_ - from) < most && in_[pos_] == 0) ++pos_;
        return pos_ - from;
    }

    uint8_t byte() {
        if (!ok_ || pos_ >= in_.size()) return fail<uint8_t>();
        return uint8_t(in_[pos_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            if (!ok_) return 0;
            // The tenth byte lands at shift 63, where one bit is left; anything above 1 would
            // overflow or ask for an eleventh byte.
            if (shift == 63 && b > 1) return fail<uint64_t>();
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail<uint64_t>();
    }
    uint64_t fixed(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(byte()) << (8 * i);
        return ok_ ? v : 0;
    }
    std::string text(std::size_t limit) {
        const uint64_t n = varint();
        // The claimed length is held against the bytes that remain before a string is made, so a
        // false length cannot cause a huge allocation.
        if (!ok_ || n > left() || n > limit) return fail<std::string>();
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    float number(float previous, double grain) {
        const uint64_t tag = varint();
        if (!ok_) return 0.f;
        if (tag == 1) return std::bit_cast<float>(uint32_t(fixed(4)));
        // Among odd tags only 1 has a meaning.
        if (tag & 1) return fail<float>();
        const int64_t step = unzigzag(tag >> 1);
        const int64_t base = grain_of(previous, grain);
        // The base is below 1e15 in size, so this bound keeps base + step far from overflow. Steps
        // made by Writer::number are under 2e15 and fit below 2^52, about 4.5e15.
        if (std::llabs(step) > (int64_t(1) << 52)) return fail<float>();
        return float(double(base + step) / grain);
    }
    template <class T>
    T fail() {
        ok_ = false;
        return T{};
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The lookup table of the common CRC-32, the one zlib and PNG use, in its low-bit-first form. It
// is built on the first call and shared after that.
const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Works out both flag bytes before writing anything, because they come first and tell read_frame
// which fields follow. A field added here must be read at the same place there.
void write_frame(Writer& w, const RecordedFrame& f, const RecordedFrame& prev) {
    const PointerState& p = f.pointer;
    const PointerState& q = prev.pointer;
    uint8_t flags = 0;
    // Comparing bits rather than values tells -0 from 0, so a replay gets exactly the floats that
    // were recorded.
    if (std::bit_cast<uint32_t>(f.dt) != std::bit_cast<uint32_t>(prev.dt)) flags |= kDtChanged;
    if (p.went_down) flags |= kWentDown;
    if (p.held) flags |= kHeld;
    if (p.went_up) flags |= kWentUp;
    const bool moved = std::bit_cast<uint64_t>(p.position) != std::bit_cast<uint64_t>(q.position);
    if (moved) flags |= kMoved;
    // Only a delta of two positive zeros may be left out, as the reader fills in exactly that; one
    // holding -0 is written.
    const bool no_delta = p.delta.x == 0.f && p.delta.y == 0.f && !std::signbit(p.delta.x) && !std::signbit(p.delta.y);
    const Vec2 move = p.position - q.position;
    if (!no_delta) {
        // Plain moves make delta equal the position's change, which the reader can work out
        // itself. A press breaks this: a move from 100 to 120 and then a press at 130 gives a
        // delta of 20 but a change of 30, so the delta is written out.
        if (std::bit_cast<uint64_t>(p.delta) == std::bit_cast<uint64_t>(move)) flags |= kDeltaIsMove;
        else flags |= kDeltaGiven;
    }
    uint8_t extras = 0;
    if (!f.keys.empty()) extras |= kKeys;
    if (std::bit_cast<uint64_t>(p.screen_size) != std::bit_cast<uint64_t>(q.screen_size)) extras |= kScreen;
    if (f.loads_taken) extras |= kLoads;
    if (!f.load_progress.empty()) extras |= kProgress;
    if (p.virtual_drag) extras |= kVirtualDrag;
    // The extras byte is present only when it is not zero. A frame with nothing held, sent or
    // changed is thus a single 0 byte, which the readers take as a repeat.
    if (extras) flags |= kExtras;

    w.byte(flags);
    if (extras) w.byte(extras);
    if (flags & kDtChanged) w.number(f.dt, prev.dt, kTimeGrain);
    if (moved) {
        w.number(p.position.x, q.position.x, kPixelGrain);
        w.number(p.position.y, q.position.y, kPixelGrain);
    }
    if (flags & kDeltaGiven) {
        // Motion is measured from zero, not from the previous frame's motion, as is load progress
        // below.
        w.number(p.delta.x, 0.f, kPixelGrain);
        w.number(p.delta.y, 0.f, kPixelGrain);
    }
    if (extras & kScreen) {
        w.number(p.screen_size.x, q.screen_size.x, kPixelGrain);
        w.number(p.screen_size.y, q.screen_size.y, kPixelGrain);
    }
    if (extras & kKeys) {
        w.varint(f.keys.size());
        for (const KeyPress& k : f.keys) {
            w.byte(uint8_t(k.kind));
            if (k.kind == KeyPress::Kind::Text) w.text(k.text);
        }
    }
    if (extras & kLoads) w.varint(f.loads_taken);
    if (extras & kProgress) {
        w.varint(f.load_progress.size());
        for (float progress : f.load_progress) w.number(progress, 0.f, kTimeGrain);
    }
}

bool read_frame(Reader& r, RecordedFrame& f, const RecordedFrame& prev) {
    const uint8_t flags = r.byte();
    const uint8_t extras = flags & kExtras ? r.byte() : 0;
    // An announced extras byte of zero is refused: write_frame leaves the byte out in that case.
    if (!r.ok() || (extras & ~kKnownExtras) || ((flags & kExtras) && !extras)) return false;
    if ((flags & kDeltaIsMove) && (flags & kDeltaGiven)) return false;
    const PointerState& q = prev.pointer;
    PointerState& p = f.pointer;
    f.dt = flags & kDtChanged ? r.number(prev.dt, kTimeGrain) : prev.dt;
    p.went_down = flags & kWentDown;
    p.held = flags & kHeld;
    p.went_up = flags & kWentUp;
    p.virtual_drag = extras & kVirtualDrag;
    p.position = q.position;
    if (flags & kMoved) {
        p.position.x = r.number(q.position.x, kPixelGrain);
        p.position.y = r.number(q.position.y, kPixelGrain);
    }
    p.delta = Vec2{0.f};
    // Needs the position decoded above, and must use the same subtraction as write_frame to give
    // the same bits.
    if (flags & kDeltaIsMove) p.delta = p.position - q.position;
    if (flags & kDeltaGiven) {
        p.delta.x = r.number(0.f, kPixelGrain);
        p.delta.y = r.number(0.f, kPixelGrain);
    }
    p.screen_size = q.screen_size;
    if (extras & kScreen) {
        p.screen_size.x = r.number(q.screen_size.x, kPixelGrain);
        p.screen_size.y = r.number(q.screen_size.y, kPixelGrain);
    }
    f.keys.clear();
    if (extras & kKeys) {
        const uint64_t n = r.varint();
        // A key takes at least one byte, so a count above the bytes left must be false; refusing
        // it here bounds the loop.
        if (!r.ok() || n == 0 || n > r.left()) return false;
        for (uint64_t i = 0; i < n && r.ok(); ++i) {
            const uint8_t kind = r.byte();
            // Escape is the last kind, which makes it the upper limit; a kind added after it has
            // to move this check.
            if (kind > uint8_t(KeyPress::Kind::Escape)) return false;
            KeyPress k{KeyPress::Kind(kind), {}};
            if (k.kind == KeyPress::Kind::Text) k.text = r.text(r.left());
            f.keys.push_back(std::move(k));
        }
    }
    f.loads_taken = 0;
    if (extras & kLoads) {
        const uint64_t n = r.varint();
        // Zero contradicts the flag, and it is also what varint returns on a failed read, so both
        // are refused here.
        if (n == 0 || n > 0xffff) return false;
        f.loads_taken = uint32_t(n);
    }
    f.load_progress.clear();
    if (extras & kProgress) {
        const uint64_t n = r.varint();
        if (!r.ok() || n == 0 || n > r.left()) return false;
        for (uint64_t i = 0; i < n && r.ok(); ++i) f.load_progress.push_back(r.number(0.f, kTimeGrain));
    }
    // Bytes can decode well and still give values no window produces, so the finished frame is
    // checked as well.
    return r.ok() && plausible(f);
}

// A frame after which a flags byte of 0 decodes to this very frame again: nothing pressed, moved or
// sent, and no load. A replay idling in a menu is mostly such frames, read without decoding.
bool quiet(const RecordedFrame& f) {
    // The press and hold flags are stored outright, not as changes, so a 0 byte means not held and
    // a frame with the pointer held cannot be repeated by one. Frame time, position and screen
    // size need no test: a 0 byte takes them from the frame before.
    const PointerState& p = f.pointer;
    return !p.went_down && !p.held && !p.went_up && !p.virtual_drag && std::bit_cast<uint64_t>(p.delta) == 0 &&
           f.keys.empty() && f.loads_taken == 0 && f.load_progress.empty();
}

RecordingCheck refuse(RecordingError error, std::string message) { return RecordingCheck::fail(error, std::move(message)); }

}  // namespace

uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xffffffffu;
    for (char ch : bytes) c = crc_table()[(c ^ uint8_t(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Puts a frame time on the grain that frames are stored with, so it is written as a short step.
// 1/60 s as a float is off the grain and would take five bytes; rounded to 0.016667 it is 16667
// microseconds, and a change to 16683 takes one byte.
float whole_microseconds(float dt) {
    const double us = std::round(double(dt) * kTimeGrain);
    return float(us / kTimeGrain);
}

// The payload is built first, since its length goes in the header and its checksum at the end.
std::string encode_recording(const Recording& rec) {
    Writer w;
    w.text(rec.version);
    w.varint(rec.seed);
    w.text(rec.start_scene);
    w.byte(uint8_t((rec.result_at ? kHasResult : 0) | (rec.bonus ? kBonus : 0)));
    if (rec.result_at) w.varint(*rec.result_at);
    w.varint(rec.files.size());
    for (const auto& [name, bytes] : rec.files) {
        w.text(name);
        w.text(bytes);
    }
    w.varint(rec.frames.size());
    // The first frame is stored against a default one, as in read_frames and RecordingStream. The
    // defaults are therefore part of the format: a first screen of 1280 by 720 is not written at
    // all, and changing that default in PointerState would change how existing files read.
    RecordedFrame prev;
    for (const RecordedFrame& f : rec.frames) {
        write_frame(w, f, prev);
        prev = f;
    }
    w.fixed(rec.end_digest, 8);

    Writer file;
    file.out.append(kMagic, sizeof kMagic);
    file.fixed(kRecordingFormat, 2);
    file.fixed(w.out.size(), 4);
    file.out += w.out;
    file.fixed(crc32(w.out), 4);
    return file.out;
}

namespace {

// Checks the envelope and reads everything up to the frames; `frames_at` and `frame_count` say where
// the frames begin in the payload and how many there are.
RecordingCheck read_head(std::string_view bytes, Recording& rec, std::string_view& payload, std::size_t& frames_at,
                     uint64_t& frame_count) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return refuse(RecordingError::NotARecording, "not a trail-arena recording");
    if (bytes.size() < kHeaderSize) return refuse(RecordingError::Cut, "the recording is cut short");
    Reader header(bytes.substr(sizeof kMagic, kHeaderSize - sizeof kMagic));
    const auto format = uint16_t(header.fixed(2));
    const uint64_t length = header.fixed(4);
    // Tested before length and checksum, so a file in another format is reported as such rather
    // than as cut or damaged.
    if (format != kRecordingFormat)
        return refuse(RecordingError::OtherFormat, "the recording has file format " + std::to_string(format) +
                                                       "; this program reads format " + std::to_string(kRecordingFormat));
    if (bytes.size() < kHeaderSize + length + 4) return refuse(RecordingError::Cut, "the recording is cut short");
    if (bytes.size() > kHeaderSize + length + 4)
        return refuse(RecordingError::Malformed, "the recording has bytes after its end");
    // A view into `bytes`, not a copy, so it is valid only while the caller keeps those bytes in
    // place.
    payload = bytes.substr(kHeaderSize, length);
    Reader tail(bytes.substr(kHeaderSize + length));
    if (uint32_t(tail.fixed(4)) != crc32(payload))
        return refuse(RecordingError::Damaged, "the recording is damaged (its checksum does not match)");

    const RecordingCheck malformed = refuse(RecordingError::Malformed, "the recording's contents make no sense");
    Reader r(payload);
    rec.version = r.text(256);
    rec.seed = r.varint();
    rec.start_scene = r.text(256);
    const uint8_t flags = r.byte();
    if (flags & ~(kHasResult | kBonus)) return malformed;
    if (flags & kHasResult) rec.result_at = r.varint();
    rec.bonus = flags & kBonus;
    const uint64_t files = r.varint();
    if (!r.ok() || files > kMaxFiles) return malformed;
    for (uint64_t i = 0; i < files && r.ok(); ++i) {
        std::string name = r.text(256);
        std::string data = r.text(r.left());
        rec.files.emplace_back(std::move(name), std::move(data));
    }
    frame_count = r.varint();
    if (!r.ok() || frame_count > r.left()) return malformed;   // every frame takes a byte at least
    // The result may fall at frame_count itself, but not beyond it.
    if (rec.result_at && *rec.result_at > frame_count) return malformed;
    // The reader tells only how much is left, so the offset of the first frame is worked out from
    // the payload's size.
    frames_at = payload.size() - r.left();
    return {};
}

// Reads every frame after `frames_at`, handing each to `take`, then the end digest.
template <class Take>
RecordingCheck read_frames(std::string_view payload, std::size_t frames_at, uint64_t frame_count, uint64_t& end_digest,
                       Take take) {
    const RecordingCheck malformed = refuse(RecordingError::Malformed, "the recording's contents make no sense");
    Reader r(payload.substr(frames_at));
    RecordedFrame prev;
    for (uint64_t i = 0; i < frame_count; ++i) {
        // The first frame goes through read_frame even if its byte is 0, because the default frame
        // before it has not been checked by plausible().
        if (i > 0 && quiet(prev)) {
            // Each repeats the checked frame before it.
            const uint64_t repeats = r.skip_zeros(frame_count - i);
            for (uint64_t n = 0; n < repeats; ++n) take(prev);
            i += repeats;
            // The digest follows the last frame and may itself begin with zero bytes, hence the
            // limit on the skip and this exit. With 100 frames and 99 zero bytes after the first,
            // i goes from 1 to 100 and the digest is left untouched.
            if (i == frame_count) break;
        }
        RecordedFrame f;
        if (!read_frame(r, f, prev)) return malformed;
        take(f);
        // Moves the frame out, so it must come after `take` has seen it.
        prev = std::move(f);
    }
    end_digest = r.fixed(8);
    // Bytes left over after the digest mean that the counts and the contents disagree.
    if (!r.ok() || !r.at_end()) return malformed;
    return {};
}

}  // namespace

// Gives either the whole recording or an error; what was read before a failure is dropped.
RecordingRead decode_recording(std::string_view bytes) {
    Recording rec;
    std::string_view payload;
    std::size_t frames_at = 0;
    uint64_t count = 0;
    if (RecordingCheck head = read_head(bytes, rec, payload, frames_at, count); !head)
        return RecordingRead::fail(head.code, std::move(head.error));
    // Frames are kept as they are read, never reserved from what the file claims.
    if (RecordingCheck frames = read_frames(payload, frames_at, count, rec.end_digest,
                                            [&](const RecordedFrame& f) { rec.frames.push_back(f); });
        !frames)
        return RecordingRead::fail(frames.code, std::move(frames.error));
    return RecordingRead::ok(std::move(rec));
}

// Starts by resetting the stream and sets its members only once the whole file has passed, so a
// failed open leaves it empty rather than holding an earlier recording.
RecordingCheck RecordingStream::open(std::string bytes) {
    *this = {};
    Recording rec;
    std::string_view payload;
    std::size_t frames_at = 0;
    uint64_t count = 0;
    if (RecordingCheck head = read_head(bytes, rec, payload, frames_at, count); !head) return head;
    // The whole file is checked once, without keeping its frames; they are read again as played.
    if (RecordingCheck frames = read_frames(payload, frames_at, count, rec.end_digest, [](const RecordedFrame&) {}); !frames)
        return frames;
    header_ = std::move(rec);
    frame_count_ = count;
    // Kept as offsets because moving a string can move its characters, which would leave `payload`
    // dangling. They must be worked out before `bytes` is moved from.
    const std::size_t payload_at = std::size_t(payload.data() - bytes.data());
    frames_begin_ = payload_at + frames_at;
    frames_end_ = payload_at + payload.size();
    bytes_ = std::move(bytes);
    return {};
}

// Returns a reference to current_, which a later call overwrites, so a caller that needs a frame
// for longer must copy it. The count is not checked here: callers may ask for at most frame_count_
// frames, since the digest's bytes come right after them.
const RecordedFrame& RecordingStream::next() {
    // The same shortcut as in read_frames: a 0 byte after a quiet frame repeats it, so current_
    // stays as it is and only the counters move.
    if (read_ > 0 && quiet(current_) && bytes_[frames_begin_ + at_] == 0) {
        ++at_;
        ++read_;
        return current_;
    }
    const std::string_view frames = std::string_view(bytes_).substr(frames_begin_, frames_end_ - frames_begin_);
    Reader r(frames.substr(at_));
    // Decoded into a separate frame because read_frame still needs current_ as the previous one.
    RecordedFrame f;
    read_frame(r, f, current_);   // checked when the stream was opened
    at_ = frames.size() - r.left();
    current_ = std::move(f);
    ++read_;
    return current_;
}

}  // namespace engine
