/*
 * Turns a list of journal entries into checksummed text and back. The encoder writes what it is
 * given without checking it; the reader does the refusing. It first settles the frame (heading,
 * closing line, checksum) and only then splits the body into lines, and it hands each line's
 * decoded bytes to the single-value reader that holds_string picks for the name.
 */
#include "profile/result_journal.h"

#include <cstdio>
#include <string_view>

namespace profile {

namespace {

constexpr std::string_view kHead = "trail-arena result journal 1\n";
constexpr std::size_t kMaxEntries = 4;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) h = (h ^ std::uint8_t(c)) * 0x100000001b3ull;
    return h;
}

std::string hex16(std::uint64_t v) {
    // Sixteen digits and the terminating zero.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Capital letters give -1 as well, since the encoder writes only lowercase.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool is_profile_file_name(const std::string& name) {
    return name == "selectplayer.dat" || name == "TobScore.dat" || name == "Total_Score.dat" || name == "PlayerName.dat";
}

bool holds_string(const std::string& name) { return name == "PlayerName.dat"; }

std::string encode_result_journal(const std::vector<JournalEntry>& entries) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(kHead);
    for (const JournalEntry& e : entries) {
        out += e.file;
        out += ' ';
        for (std::uint8_t b : e.bytes) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        out += '\n';
    }
    // The right side is built before anything is appended, so the hash covers the text up to but
    // not including "end ".
    out += "end " + hex16(fnv1a(out)) + "\n";
    return out;
}

engine::Result<std::vector<JournalEntry>> read_result_journal(std::span<const std::uint8_t> file) {
    using R = engine::Result<std::vector<JournalEntry>>;
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (!text.starts_with(kHead)) return R::fail("not a result journal");
    // Searched from the back because the closing line comes last. From there exactly 4 + 16 + 1 =
    // 21 bytes must remain, so text added after it is refused too.
    const auto end_at = text.rfind("end ");
    if (end_at == std::string_view::npos || end_at < kHead.size() || text[end_at - 1] != '\n' ||
        text.size() != end_at + 4 + 16 + 1 || text.back() != '\n')
        return R::fail("the journal is cut short");
    if (text.substr(end_at + 4, 16) != hex16(fnv1a(text.substr(0, end_at))))
        return R::fail("the journal's checksum does not match");

    std::vector<JournalEntry> entries;
    std::string_view body = text.substr(kHead.size(), end_at - kHead.size());
    while (!body.empty()) {
        const auto eol = body.find('\n');
        const std::string_view line = body.substr(0, eol);
        body.remove_prefix(eol + 1);   // the body ends in a newline: the checks above saw to it
        const auto space = line.find(' ');
        if (space == std::string_view::npos) return R::fail("a journal line without a file name");
        JournalEntry e{std::string(line.substr(0, space)), {}};
        const std::string_view hex = line.substr(space + 1);
        if (!is_profile_file_name(e.file)) return R::fail("the journal names a file that is not the profile's");
        for (const JournalEntry& seen : entries)
            if (seen.file == e.file) return R::fail("the journal names " + e.file + " twice");
        // The length limit is 2 * (5 + 1024) = 2058 digits, or 1029 bytes. An odd count must be
        // refused here, as the loop below reads digits in pairs and would run past the end.
        if (entries.size() == kMaxEntries || hex.size() % 2 || hex.size() > 2 * (max_length_prefix_size + 1024))
            return R::fail("the journal holds more than a result");
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
            if (hi < 0 || lo < 0) return R::fail("the journal's bytes are not hex");
            e.bytes.push_back(std::uint8_t(hi * 16 + lo));
        }
        // A line with no hex digits fails here: unlike the profile bundle, the journal does not
        // accept an empty file.
        const bool valid = holds_string(e.file) ? bool(read_string_file(e.bytes)) : bool(read_int32_file(e.bytes));
        if (!valid) return R::fail("the journal's bytes for " + e.file + " are not a profile file");
        entries.push_back(std::move(e));
    }
    return R::ok(std::move(entries));
}

}  // namespace profile
