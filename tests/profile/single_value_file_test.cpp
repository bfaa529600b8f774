/*
 * Pins the byte layout of the files that hold one integer or one string. The encoders are first
 * compared with fixed bytes, then values go out through an encoder and back through the matching
 * reader, and finally well-formed files are cut short or altered and the readers must refuse them
 * with a stated reason. An encoder or reader result holds either a value or an error text, so the
 * tests check it before they use the value. The shared fixtures are constant, and the helpers that
 * alter bytes work on copies, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "profile/profile_test_support.h"
#include "profile/single_value_file.h"

namespace {

using profile::Bytes;
using profile_test::from_hex;
using profile_test::int_file_holding_0;
using profile_test::string_file_holding_Player;

TEST(SingleValueFile, WritesTheFirstRunFilesByteForByte) {
    EXPECT_EQ(profile::encode_int32_file(0), int_file_holding_0());

    // A copy, because the fixture is one static object shared by the tests. The two files differ
    // in a single byte: offset 49 is the lowest byte of the value, which takes offsets 49 to 52.
    Bytes holding_1 = int_file_holding_0();
    holding_1[49] = 0x01;
    EXPECT_EQ(profile::encode_int32_file(1), holding_1);

    const auto name = profile::encode_string_file("Player");
    // Stops the test here on failure, since the lines below dereference the value.
    ASSERT_TRUE(name) << name.error;
    EXPECT_EQ(*name.value, string_file_holding_Player());
    // 22 fixed bytes, 1 length byte, 6 for the name and 1 end record make 30.
    EXPECT_EQ(name.value->size(), 30u);
}

TEST(SingleValueFile, IntegersRoundTripLittleEndian) {
    for (const int32_t value : {INT32_MIN, -1, 0, 1, 0x12345678, INT32_MAX}) {
        const Bytes file = profile::encode_int32_file(value);
        ASSERT_EQ(file.size(), profile::int32_file_size);
        // Shifting the unsigned form brings in zeros. For -1, u >> 24 is 0xFF and matches the
        // stored byte, while a shift of the signed value would give -1 and never match.
        const auto u = static_cast<uint32_t>(value);
        // Checking both ends of the field fixes the byte order, which a round trip alone would
        // not: 0x12345678 must have 0x78 at offset 49 and 0x12 at offset 52.
        EXPECT_EQ(file[49], u & 0xFF);
        EXPECT_EQ(file[52], u >> 24);
        const auto back = profile::read_int32_file(file);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(*back.value, value);
    }
}

// The prefix counts UTF-8 bytes, 7 bits a byte, lowest group first.
TEST(SingleValueFile, NamesRoundTripWithTheirLengthPrefix) {
    struct Case {
        std::string name;
        Bytes prefix;
    };
    // The lengths sit on both sides of each point where the prefix grows: 127 is the largest that
    // fits 7 bits, 16383 the largest that fits 14. For 128 the low seven bits are 0, so the first
    // byte is just the continuation bit, 0x80, and the second carries the 1.
    const Case cases[] = {
        {"", from_hex("00")},
        {std::string(127, 'a'), from_hex("7F")},
        {std::string(128, 'b'), from_hex("80 01")},
        {std::string(16383, 'c'), from_hex("FF 7F")},
        {std::string(16384, 'd'), from_hex("80 80 01")},
        {"플레이어", from_hex("0C")},   // four syllables, three bytes each
        {"Gem젬", from_hex("06")},
    };
    for (const Case& c : cases) {
        // Traces the length and not the name, which can be 16384 characters long.
        SCOPED_TRACE(c.name.size());
        const auto file = profile::encode_string_file(c.name);
        ASSERT_TRUE(file) << file.error;
        const Bytes& b = *file.value;
        // 23 is the 22 bytes before the prefix plus the end record after the name.
        ASSERT_EQ(b.size(), 23 + c.prefix.size() + c.name.size());
        // The first 17 bytes are the stream header, the same for both kinds of file, so the
        // integer fixture serves as the reference. The kinds part at offset 17, with record type
        // 06 here and 04 for an integer.
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 17), Bytes(int_file_holding_0().begin(), int_file_holding_0().begin() + 17));
        EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 22), from_hex("06 01 00 00 00"));
        EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 22 + static_cast<long>(c.prefix.size())), c.prefix);
        EXPECT_EQ(b.back(), 0x0B);
        const auto back = profile::read_string_file(b);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(*back.value, c.name);
    }
    EXPECT_EQ(profile::encode_string_file("").value->size(), 24u);
}

TEST(SingleValueFile, RefusesToWriteANameThatIsNotUtf8) {
    // 0xC3 opens a two-byte sequence and nothing follows it.
    const auto file = profile::encode_string_file("ab\xC3");
    EXPECT_FALSE(file);
    EXPECT_EQ(file.error, "name is not valid UTF-8");
}

// Every proper prefix of a valid file is a file cut short, and is refused as such.
TEST(SingleValueFile, RejectsAFileTruncatedAtEveryOffset) {
    const Bytes int_file = int_file_holding_0();
    // The length 200 is stored as C8 01, so the cut at 23 bytes falls between the two prefix
    // bytes, a place the integer file cannot test.
    const Bytes name_file = *profile::encode_string_file(std::string(200, 'x')).value;  // 2-byte prefix
    for (std::size_t len = 0; len < int_file.size(); ++len) {
        const auto r = profile::read_int32_file(std::span(int_file).first(len));
        ASSERT_FALSE(r) << len;
        // The reason must name the place where the data stops, which equals len, and not the start
        // of the field being read.
        EXPECT_NE(r.error.find("file ends at offset " + std::to_string(len)), std::string::npos) << r.error;
    }
    for (std::size_t len = 0; len < name_file.size(); ++len) {
        const auto r = profile::read_string_file(std::span(name_file).first(len));
        ASSERT_FALSE(r) << len;
        EXPECT_NE(r.error.find("file ends at offset " + std::to_string(len)), std::string::npos) << r.error;
    }
}

struct Malformed {
    const char* what;
    bool integer;                      // read as an integer file, else as a string file
    std::function<Bytes()> make;
    const char* error;                 // part of the reason given
};

// Overwrites in place, so the file keeps its 54 bytes and the fields after the change stay at
// their offsets. There is no bounds check: offset plus the number of bytes must not pass the end.
Bytes int_with(std::size_t offset, std::initializer_list<uint8_t> bytes) {
    Bytes b = int_file_holding_0();
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(offset));
    return b;
}

// Puts the caller's bytes between the 22 fixed bytes and the end record. The prefix is taken as
// given, never computed, so a case can state a length that disagrees with the name.
Bytes name_file(const Bytes& prefix_and_name) {
    Bytes b = from_hex("00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00 06 01 00 00 00");
    b.insert(b.end(), prefix_and_name.begin(), prefix_and_name.end());
    b.push_back(0x0B);
    return b;
}

Bytes appended(Bytes b, uint8_t extra) {
    b.push_back(extra);
    return b;
}

TEST(SingleValueFile, RejectsMalformedFilesWithAReason) {
    // The expected offsets follow from the layout. For example, prefix C0 84 3D decodes to 64 + 4
    // * 128 + 61 * 16384 = 1000000; the name would start at 22 + 3 = 25, but the file has just 22
    // + 4 + 1 = 27 bytes. Class name length 0x0B reads "System.Int3", which shows the name is
    // compared before the leftover '2' could be taken for part of the member count.
    const Malformed cases[] = {
        {"string file read as integer", true, [] { return string_file_holding_Player(); }, "holds a string, not an integer"},
        {"integer file read as string", false, [] { return int_file_holding_0(); }, "holds an integer, not a string"},
        {"unknown record type", true, [] { return int_with(17, {0x05}); }, "value record type at offset 17 is 0x05, expected 0x04"},
        {"header record type", true, [] { return int_with(0, {0x01}); }, "stream header record type at offset 0 is 0x01"},
        {"root object id", false, [] { Bytes b = string_file_holding_Player(); b[1] = 2; return b; }, "root object id at offset 1 is 2, expected 1"},
        {"header id", true, [] { return int_with(5, {0, 0, 0, 0}); }, "header id at offset 5 is 0, expected -1"},
        {"major version", true, [] { return int_with(9, {2}); }, "major version at offset 9 is 2"},
        {"minor version", false, [] { Bytes b = string_file_holding_Player(); b[13] = 1; return b; }, "minor version at offset 13 is 1"},
        {"object id", true, [] { return int_with(18, {7}); }, "object id at offset 18 is 7"},
        {"wrong class name", true, [] { return int_with(33, {'6', '4'}); }, "class name is \"System.Int64\", expected \"System.Int32\""},
        {"class name length", true, [] { return int_with(22, {0x0B}); }, "class name is \"System.Int3\""},
        {"class name length past the end", true, [] { return int_with(22, {0x7F}); }, "file ends at offset 54 inside the class name (127 bytes from offset 23)"},
        {"class name shown on one line", true, [] { return int_with(23, {'\n', 0xFF, '"'}); }, "class name is \"\\x0A\\xFF\\x22tem.Int32\""},
        {"member count", true, [] { return int_with(35, {2}); }, "member count at offset 35 is 2, expected 1"},
        {"member name", true, [] { return int_with(46, {'f'}); }, "member name is \"m_valuf\""},
        {"member type", true, [] { return int_with(47, {0x01}); }, "member type at offset 47 is 0x01, expected 0x00"},
        {"primitive type", true, [] { return int_with(48, {0x09}); }, "primitive type at offset 48 is 0x09, expected 0x08"},
        {"integer end record", true, [] { return int_with(53, {0x0C}); }, "end record at offset 53 is 0x0C, expected 0x0B"},
        {"integer trailing byte", true, [] { return appended(int_file_holding_0(), 0x00); }, "1 trailing byte after the end record at offset 53"},
        {"string trailing byte", false, [] { return appended(string_file_holding_Player(), 0x0B); }, "1 trailing byte after the end record at offset 29"},
        {"string end record", false, [] { Bytes b = string_file_holding_Player(); b.back() = 0x00; return b; }, "end record at offset 29 is 0x00"},
        {"prefix over 5 bytes", false, [] { return name_file(from_hex("80 80 80 80 80 00")); }, "length prefix of the name at offset 22 is longer than 5 bytes"},
        {"prefix over 2^31-1", false, [] { return name_file(from_hex("FF FF FF FF 0F")); }, "says 4294967295, over 2^31-1"},
        {"prefix not minimal", false, [] { return name_file(from_hex("86 00 50 6C 61 79 65 72")); }, "length prefix of the name at offset 22 is not minimal"},
        {"prefix past the end", false, [] { return name_file(from_hex("C0 84 3D 41")); }, "file ends at offset 27 inside the name (1000000 bytes from offset 25)"},
        {"largest length in a tiny file", false, [] { return name_file(from_hex("FF FF FF FF 07")); }, "inside the name (2147483647 bytes from offset 27)"},
        {"cut UTF-8 sequence", false, [] { return name_file(from_hex("02 EC A0")); }, "name is not valid UTF-8"},
        {"bad continuation", false, [] { return name_file(from_hex("02 C3 28")); }, "name is not valid UTF-8"},
        {"overlong slash", false, [] { return name_file(from_hex("02 C0 AF")); }, "name is not valid UTF-8"},
        {"surrogate", false, [] { return name_file(from_hex("03 ED A0 80")); }, "name is not valid UTF-8"},
        {"above U+10FFFF", false, [] { return name_file(from_hex("04 F4 90 80 80")); }, "name is not valid UTF-8"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.make();
        const std::string error = c.integer ? profile::read_int32_file(file).error : profile::read_string_file(file).error;
        // Looks for a part of the reason, so a case can leave out the wording around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.integer) {
            EXPECT_FALSE(profile::read_int32_file(file));
        } else {
            EXPECT_FALSE(profile::read_string_file(file));
        }
    }
}

TEST(SingleValueFile, AcceptsEveryValidUtf8Form) {
    // The escaped names are the first and last code points of the two-, three- and four-byte
    // forms, plus U+D7FF and U+E000 on either side of the surrogates. The last name needs its
    // explicit length 3, or the string would end at the zero byte inside it.
    const std::string names[] = {"ASCII", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                                 "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        const auto file = profile::encode_string_file(name);
        ASSERT_TRUE(file) << file.error;
        EXPECT_EQ(*profile::read_string_file(*file.value).value, name);
    }
}

}  // namespace
