/*
 * Encodes one integer or one string as a small binary stream and reads it back, accepting only
 * what the encoders produce. The encoders append fields through the put_ helpers; the readers name
 * the same fields in the same order as one chain of Cursor calls joined by &&, which stops at the
 * first mismatch. The Cursor holds the position and the first error, and a value is handed out
 * only after the whole chain, finish included, has succeeded. A change to the layout therefore has
 * to be made in an encoder and its reader together.
 */
#include "profile/single_value_file.h"

#include <utility>

#include "engine/ui/utf8.h"

namespace profile {

namespace {

constexpr std::uint8_t record_stream_header = 0x00;
constexpr std::uint8_t record_int32_class = 0x04;  // a class record with its member types
constexpr std::uint8_t record_string = 0x06;
constexpr std::uint8_t record_end = 0x0B;
constexpr std::uint8_t member_type_primitive = 0x00;
constexpr std::uint8_t primitive_int32 = 0x08;
// Written twice in a file, as the header's root object and as the value record's own id; the
// readers insist on it in both places.
constexpr std::int32_t object_id = 1;
constexpr std::string_view int32_class_name = "System.Int32";
constexpr std::string_view int32_member_name = "m_value";

std::string hex(std::uint8_t b) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[b >> 4], digits[b & 0x0F]};
}

// Shown in a log line: kept short and on one line whatever the file holds.
std::string quoted(std::string_view s) {
    constexpr std::size_t shown = 32;
    std::string out = "\"";
    for (const char ch : s.substr(0, shown)) {
        const auto b = static_cast<std::uint8_t>(ch);
        // A quote or backslash is escaped along with the unprintable bytes, so the closing quote
        // stays unambiguous. hex gives "0x0A" for a line feed, and dropping its first two
        // characters leaves \x0A.
        if (b >= 0x20 && b < 0x7F && ch != '"' && ch != '\\') out += ch;
        else out += "\\x" + hex(b).substr(2);
    }
    return out + (s.size() > shown ? "\"..." : "\"");
}

// ---------------------------------------------------------------- writing

void put_int32(Bytes& out, std::int32_t value) {
    // Shifting the unsigned form keeps negative values well defined: -1 becomes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

// Seven bits go into a byte, lowest first, and the top bit says that another byte follows. For 300
// the low seven bits are 0x2C, written as AC, and 300 >> 7 = 2 ends it, giving AC 02. A length
// below 128 takes a single byte, and zero is written as 00.
void put_length(Bytes& out, std::uint32_t length) {
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

void put_text(Bytes& out, std::string_view text) {
    put_length(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void put_stream_header(Bytes& out) {
    out.push_back(record_stream_header);
    put_int32(out, object_id);  // root object
    put_int32(out, -1);         // header id
    put_int32(out, 1);          // major version
    put_int32(out, 0);          // minor version
}

// ---------------------------------------------------------------- reading

// Walks the file front to back; every read first checks that the file still holds the bytes.
// The first failure is kept as the error and every later step fails with it.
class Cursor {
public:
    // The cursor only refers to the bytes, so they must outlive it and any view that text() hands
    // out.
    explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}

    bool byte(std::uint8_t& out, std::string_view what) {
        if (!need(1, what)) return false;
        out = data_[pos_++];
        return true;
    }

    bool expect_byte(std::uint8_t want, std::string_view what) {
        // Taken before the read moves pos_ on, so the message points at the byte that was wrong.
        const std::size_t at = pos_;
        std::uint8_t got = 0;
        if (!byte(got, what)) return false;
        if (got != want) return fail(std::string(what) + " at offset " + std::to_string(at) + " is " + hex(got) + ", expected " + hex(want));
        return true;
    }

    bool int32(std::int32_t& out, std::string_view what) {
        if (!need(4, what)) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{data_[pos_++]} << (8 * i);
        out = static_cast<std::int32_t>(u);
        return true;
    }

    bool expect_int32(std::int32_t want, std::string_view what) {
        const std::size_t at = pos_;
        std::int32_t got = 0;
        if (!int32(got, what)) return false;
        if (got != want) return fail(std::string(what) + " at offset " + std::to_string(at) + " is " + std::to_string(got) + ", expected " + std::to_string(want));
        return true;
    }

    // A length-prefixed string; the view points into the file, nothing is allocated here.
    bool text(std::string_view& out, std::string_view what) {
        const std::size_t prefix_at = pos_;
        const auto prefix_fault = [&](std::string_view fault) {
            return fail("length prefix of the " + std::string(what) + " at offset " + std::to_string(prefix_at) + " " + std::string(fault));
        };
        // Five groups of seven bits make 35 bits, more than 32 can hold; the wider type keeps an
        // oversized length intact until the limit check sees it.
        std::uint64_t length = 0;
        for (std::size_t i = 0;; ++i) {
            // Checked before another byte is taken, so a prefix whose fifth byte still has its top
            // bit set is refused without reading a sixth.
            if (i == max_length_prefix_size) return prefix_fault("is longer than 5 bytes");
            if (pos_ == data_.size()) {
                return fail("file ends at offset " + std::to_string(pos_) + " inside the length prefix of the " + std::string(what) + " (from offset " + std::to_string(prefix_at) + ")");
            }
            const std::uint8_t b = data_[pos_++];
            length |= std::uint64_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) {
                // A last group of zero adds nothing: 80 00 would be a second spelling of 0. A lone
                // 00 is the normal prefix of an empty string, hence the test on i.
                if (i > 0 && b == 0) return prefix_fault("is not minimal");
                break;
            }
        }
        // The largest length allowed is spelled FF FF FF FF 07, which is 2^31-1. Five bytes can
        // say more than that, so the byte count alone is not enough.
        if (length > max_string_length) return prefix_fault("says " + std::to_string(length) + ", over 2^31-1");
        const auto n = static_cast<std::size_t>(length);
        // The claimed length is compared with the bytes that are left before the view is made, so
        // a huge claim in a short file ends as an error.
        if (!need(n, what)) return false;
        out = std::string_view(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return true;
    }

    bool expect_text(std::string_view want, std::string_view what) {
        std::string_view got;
        if (!text(got, what)) return false;
        if (got != want) return fail(std::string(what) + " is " + quoted(got) + ", expected " + quoted(want));
        return true;
    }

    bool finish() {
        if (!error_.empty()) return false;
        const std::size_t extra = data_.size() - pos_;
        // pos_ - 1 is the end record's offset only because the readers call this straight after
        // reading that one-byte record.
        if (extra != 0) return fail(std::to_string(extra) + (extra == 1 ? " trailing byte" : " trailing bytes") + " after the end record at offset " + std::to_string(pos_ - 1));
        return true;
    }

    // Returns false whatever happens, so a caller can return it directly or use it as the failing
    // arm of a condition, as the UTF-8 check in read_string_file does.
    bool fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }

    std::size_t offset() const { return pos_; }
    std::string error() const { return error_; }

private:
    bool need(std::size_t n, std::string_view what) {
        if (!error_.empty()) return false;
        // pos_ does not pass the end of the data, so this subtraction cannot wrap, whereas pos_ +
        // n could overflow for a large n.
        if (data_.size() - pos_ >= n) return true;
        return fail("file ends at offset " + std::to_string(data_.size()) + " inside the " + std::string(what) + " (" + std::to_string(n) + " bytes from offset " + std::to_string(pos_) + ")");
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::string error_;
};

bool read_stream_header(Cursor& c) {
    return c.expect_byte(record_stream_header, "stream header record type") &&
           c.expect_int32(object_id, "root object id") && c.expect_int32(-1, "header id") &&
           c.expect_int32(1, "major version") && c.expect_int32(0, "minor version");
}

// The value record's type, with a plain word when the file holds the other kind of value.
bool read_record_type(Cursor& c, std::uint8_t want) {
    const std::size_t at = c.offset();
    std::uint8_t got = 0;
    if (!c.byte(got, "value record type")) return false;
    if (got == want) return true;
    // The wanted type has already returned above, so finding a string here means that an integer
    // was asked for, and the next test works the other way round.
    if (got == record_string) return c.fail("holds a string, not an integer");
    if (got == record_int32_class) return c.fail("holds an integer, not a string");
    return c.fail("value record type at offset " + std::to_string(at) + " is " + hex(got) + ", expected " + hex(want));
}

}  // namespace

// The sizes add up to int32_file_size: header 17, record type 1, object id 4, class name 1 + 12,
// member count 4, member name 1 + 7, two type bytes, value 4 and end record 1, which makes 54.
Bytes encode_int32_file(std::int32_t value) {
    Bytes out;
    out.reserve(int32_file_size);
    put_stream_header(out);
    out.push_back(record_int32_class);
    put_int32(out, object_id);
    put_text(out, int32_class_name);
    put_int32(out, 1);  // member count
    put_text(out, int32_member_name);
    out.push_back(member_type_primitive);
    out.push_back(primitive_int32);
    put_int32(out, value);
    out.push_back(record_end);
    return out;
}

Result<Bytes> encode_string_file(std::string_view utf8) {
    // Comes first so that the size fits the 32-bit cast in put_text.
    if (utf8.size() > max_string_length) return Result<Bytes>::fail("name of " + std::to_string(utf8.size()) + " bytes is too long");
    if (!is_valid_utf8(utf8)) return Result<Bytes>::fail("name is not valid UTF-8");
    Bytes out;
    // Reserves for the longest prefix, so a short name leaves a few bytes of capacity unused.
    out.reserve(string_file_overhead + max_length_prefix_size + utf8.size());
    put_stream_header(out);
    out.push_back(record_string);
    put_int32(out, object_id);
    put_text(out, utf8);
    out.push_back(record_end);
    return Result<Bytes>::ok(std::move(out));
}

Result<std::int32_t> read_int32_file(std::span<const std::uint8_t> file) {
    Cursor c(file);
    std::int32_t value = 0;
    const bool ok = read_stream_header(c) && read_record_type(c, record_int32_class) &&
                    c.expect_int32(object_id, "object id") && c.expect_text(int32_class_name, "class name") &&
                    c.expect_int32(1, "member count") && c.expect_text(int32_member_name, "member name") &&
                    c.expect_byte(member_type_primitive, "member type") && c.expect_byte(primitive_int32, "primitive type") &&
                    c.int32(value, "value") && c.expect_byte(record_end, "end record") && c.finish();
    if (!ok) return Result<std::int32_t>::fail(c.error());
    return Result<std::int32_t>::ok(value);
}

// The name stays a view into the file while the chain runs and is copied into a string only on
// success, so the result does not depend on the caller's buffer. An empty name is accepted.
Result<std::string> read_string_file(std::span<const std::uint8_t> file) {
    Cursor c(file);
    std::string_view name;
    const bool ok = read_stream_header(c) && read_record_type(c, record_string) &&
                    c.expect_int32(object_id, "object id") && c.text(name, "name") &&
                    (is_valid_utf8(name) || c.fail("name is not valid UTF-8")) &&
                    c.expect_byte(record_end, "end record") && c.finish();
    if (!ok) return Result<std::string>::fail(c.error());
    return Result<std::string>::ok(std::string(name));
}

bool is_valid_utf8(std::string_view text) { return engine::is_valid_utf8(text); }

}  // namespace profile
