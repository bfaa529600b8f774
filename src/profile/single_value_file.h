#pragma once
// Single-value files: one 32-bit integer or one string in a three-record binary stream (stream
// header, one value record, end record). Pure functions over bytes: no files, no log, so the reader
// can be fuzzed on its own.
//
//   integer file  always 54 bytes
//   string file   23 + n + L bytes: a name of L UTF-8 bytes behind an n-byte length prefix
//                 (7 bits a byte, lowest group first, 1 to 5 bytes)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

using Bytes = std::vector<std::uint8_t>;

// A value, or the reason there is none.
template <class T>
struct Result {
    std::optional<T> value;
    std::string error;  // empty exactly when value holds something

    static Result ok(T v) { return {std::move(v), {}}; }
    static Result fail(std::string why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

inline constexpr std::size_t int32_file_size = 54;
inline constexpr std::size_t string_file_overhead = 23;        // every byte but the prefix and the name
inline constexpr std::size_t max_length_prefix_size = 5;
inline constexpr std::uint32_t max_string_length = 0x7FFFFFFF; // a 32-bit signed length

Bytes encode_int32_file(std::int32_t value);
// Fails only for text that is not valid UTF-8 or is longer than max_string_length bytes.
Result<Bytes> encode_string_file(std::string_view utf8);

// Accept exactly the layouts the encoders write: every fixed byte and every length is checked
// against the file; trailing bytes, a non-minimal or over-long prefix and invalid UTF-8 are refused.
Result<std::int32_t> read_int32_file(std::span<const std::uint8_t> file);
Result<std::string> read_string_file(std::span<const std::uint8_t> file);

bool is_valid_utf8(std::string_view text);

}  // namespace profile
