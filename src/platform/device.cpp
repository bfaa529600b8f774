/*
 * Builds one 32-digit device id the first time it is asked for and hands out the same string
 * afterwards. The text of a machine-id file is hashed twice under different keys; when neither
 * file yields text, random numbers fill both halves instead. A compile-time switch separately
 * tells whether the build is a development one.
 */
#include "platform/device.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <string_view>

#include "engine/core/log.h"

namespace platform {

namespace {

// FNV-1a, keyed with the game's name so the id means nothing outside this game.
uint64_t keyed_hash(std::string_view key, std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    mix(key);
    mix(text);
    return h;
}

std::string hex(uint64_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(16, '0');
    // Fills from the last digit backwards, so leading zeros stay: 0x2A gives fourteen zeros and
    // then 2A.
    for (int i = 15; i >= 0; --i, value >>= 4) out[std::size_t(i)] = digits[value & 0xF];
    return out;
}

std::string machine_id() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in >> id && !id.empty()) return id;
    }
    return {};
}

std::string make_device_id() {
    const std::string id = machine_id();
    if (!id.empty()) return hex(keyed_hash("trail-arena device", id)) + hex(keyed_hash("trail-arena id", id));
    engine::log_line("device id: no machine id, using a random one for this run");
    // Not the game's generator: drawing from it here would change a seeded match.
    std::random_device rd;
    return hex((uint64_t(rd()) << 32) | rd()) + hex((uint64_t(rd()) << 32) | rd());
}

}  // namespace

const std::string& device_unique_id() {
    // Kept for the whole run, which also holds a random id steady between calls.
    static const std::string id = make_device_id();
    return id;
}

bool is_development_build() {
#ifdef TA_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

}  // namespace platform
