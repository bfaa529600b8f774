/*
 * Packs the four profile files into one checksummed block of bytes, unpacks such a block, and
 * carries it out of and into a data folder. Export goes from read_current through a check of each
 * file to encode_profile_bundle. Import keeps a strict order: decode and check the whole bundle,
 * read what the folder holds, set old contents aside, then write. Both directions rely on
 * check_profile_file, and one index ties a file's name, its kind and its place in the bundle
 * together.
 */
#include "profile/profile_bundle.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/input/recording.h"
#include "platform/data_folder_files.h"

namespace profile {

namespace {

constexpr std::size_t crc_size = 4;

// Entries 0 to 2 hold integers and entry 3, the player's name, a string. Reordering
// profile_file_names without changing this bound would check files against the wrong kind.
bool holds_integer(std::size_t index) { return index < 3; }

void put_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Does no bounds check of its own, so the caller must know that four bytes exist from `at`.
std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[at + i]} << (8 * i);
    return v;
}

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
    return engine::crc32(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string in_entry(std::size_t index, const std::string& why) {
    return std::string(profile_file_names[index]) + ": " + why;
}

// What a file in the folder holds now: nothing (missing), or its bytes and whether they hold its kind.
struct Current {
    // No value means there is no such file; a value of zero bytes means the file exists but is
    // empty.
    std::optional<Bytes> bytes;
    bool good = false;
};

engine::Result<Current> read_current(const std::string& path, std::size_t index) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // Tested before ec, since a lookup that finds nothing may set ec too, and a missing file is an
    // answer here, not a failure.
    if (status.type() == std::filesystem::file_type::not_found) return engine::Result<Current>::ok({});
    if (ec) return engine::Result<Current>::fail(ec.message());
    auto file = platform::read_data_file(path);
    if (!file) return engine::Result<Current>::fail(file.error);
    Current current;
    // An empty file passes check_profile_file, so it is ruled out separately: it holds nothing to
    // keep as a copy. This has to run before the bytes are moved out of `file`.
    current.good = !file->empty() && check_profile_file(index, *file).empty();
    current.bytes = std::move(*file);
    return engine::Result<Current>::ok(std::move(current));
}

std::string path_in(const std::string& folder, std::size_t index) {
    return folder + "/" + std::string(profile_file_names[index]);
}

}  // namespace

std::string check_profile_file(std::size_t index, std::span<const std::uint8_t> file) {
    if (file.empty()) return {};
    if (holds_integer(index)) return read_int32_file(file).error;
    return read_string_file(file).error;
}

engine::Result<Bytes> encode_profile_bundle(const ProfileFiles& files) {
    Bytes out(bundle_magic.begin(), bundle_magic.end());
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        // The cap of 1 MiB also keeps the size within the four bytes written for it below.
        if (files[i].size() > max_bundled_file_size) return engine::Result<Bytes>::fail(in_entry(i, "too large"));
        if (const std::string why = check_profile_file(i, files[i]); !why.empty())
            return engine::Result<Bytes>::fail(in_entry(i, why));
        const std::string_view name = profile_file_names[i];
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        put_u32(out, static_cast<std::uint32_t>(files[i].size()));
        out.insert(out.end(), files[i].begin(), files[i].end());
    }
    // The argument is computed before put_u32 appends to out, so the checksum covers the magic and
    // the entries but not itself.
    put_u32(out, crc_of(out));
    return engine::Result<Bytes>::ok(std::move(out));
}

engine::Result<ProfileFiles> read_profile_bundle(std::span<const std::uint8_t> bundle) {
    using R = engine::Result<ProfileFiles>;
    const std::size_t magic_size = bundle_magic.size();
    if (bundle.size() < magic_size ||
        std::string_view(reinterpret_cast<const char*>(bundle.data()), magic_size) != bundle_magic)
        return R::fail("not a Trail Arena profile file");
    // Without this the subtraction below would wrap around for a bundle of 8 to 11 bytes.
    if (bundle.size() < magic_size + crc_size) return R::fail("the file is cut short");
    const std::size_t body_end = bundle.size() - crc_size;
    // First, so that any change to the file is called what it is, wherever it fell.
    if (get_u32(bundle, body_end) != crc_of(bundle.first(body_end)))
        return R::fail("the file is damaged or cut short (its checksum does not match)");
    ProfileFiles files;
    std::size_t at = magic_size;
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        const std::string_view want = profile_file_names[i];
        // The entry's fixed part is one length byte, the name and four size bytes. For the first
        // entry that gives 8 + 1 + 16 + 4 = 29, so a body that ends before offset 29 is refused
        // before the name is read.
        if (at + 1 + want.size() + 4 > body_end) return R::fail("the file is cut short");
        if (bundle[at] != want.size() ||
            std::string_view(reinterpret_cast<const char*>(bundle.data() + at + 1), want.size()) != want)
            return R::fail("entry " + std::to_string(i + 1) + " is not " + std::string(want));
        at += 1 + want.size();
        const std::uint32_t size = get_u32(bundle, at);
        at += 4;
        if (size > max_bundled_file_size) return R::fail(in_entry(i, "too large"));
        // The fixed part fitted, so `at` is not beyond body_end and the subtraction cannot wrap.
        if (size > body_end - at) return R::fail("the file is cut short");
        files[i].assign(bundle.begin() + static_cast<std::ptrdiff_t>(at), bundle.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    if (at != body_end) return R::fail("unexpected bytes after the last entry");
    for (std::size_t i = 0; i < profile_file_count; ++i)
        if (const std::string why = check_profile_file(i, files[i]); !why.empty()) return R::fail(in_entry(i, why));
    return R::ok(std::move(files));
}

engine::Result<Bytes> export_profile(const std::string& folder) {
    ProfileFiles files;
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        const auto current = read_current(path_in(folder, i), i);
        if (!current) return engine::Result<Bytes>::fail("cannot read " + path_in(folder, i) + ": " + current.error);
        if (!current->bytes) return engine::Result<Bytes>::fail(path_in(folder, i) + " is missing");
        // An empty file is not good yet may be exported, because the bundle format allows an entry
        // of zero bytes.
        if (!current->bytes->empty() && !current->good)
            return engine::Result<Bytes>::fail(path_in(folder, i) + " is damaged: " + check_profile_file(i, *current->bytes));
        files[i] = std::move(*current->bytes);
    }
    return encode_profile_bundle(files);
}

engine::Status import_profile(const std::string& folder, std::span<const std::uint8_t> bundle) {
    const auto incoming = read_profile_bundle(bundle);
    if (!incoming) return engine::Status::fail(incoming.error);

    std::array<Current, profile_file_count> current;
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        auto read = read_current(path_in(folder, i), i);
        // A file we cannot read now could not be kept: leave everything as it is.
        if (!read) return engine::Status::fail("cannot read " + path_in(folder, i) + ": " + read.error);
        current[i] = std::move(*read);
    }
    // Every copy is made before the first file is replaced, so an import cut short leaves each
    // earlier file either in place or in its copy.
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        const std::string path = path_in(folder, i);
        // The copy leaves the original in place until the write loop replaces it. A missing or
        // empty file matches neither branch, as there is nothing to keep.
        if (current[i].good) {
            const auto kept = platform::save_file_atomically(path + ".bak", *current[i].bytes);
            if (!kept) return engine::Status::fail("cannot keep " + path + " as " + path + ".bak: " + kept.error);
        } else if (current[i].bytes && !current[i].bytes->empty()) {
            const auto aside = platform::move_aside(path, "unreadable");
            if (!aside) return engine::Status::fail("cannot move the unreadable " + path + " aside: " + aside.error);
            engine::log_line("moved unreadable " + path + " aside to " + *aside);
        }
    }
    for (std::size_t i = 0; i < profile_file_count; ++i) {
        const std::string path = path_in(folder, i);
        const auto saved = platform::save_file_atomically(path, (*incoming)[i]);
        if (!saved) return engine::Status::fail("cannot write " + path + ": " + saved.error);
    }
    return engine::Status::ok();
}

}  // namespace profile
