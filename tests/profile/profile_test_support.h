#pragma once
// Shared by the profile tests: a fresh folder per test, hex fixtures, a way to make writes fail.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "profile/single_value_file.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace profile_test {

using test_support::TempFolder;

// "00 01 FF" -> {0x00, 0x01, 0xFF}
inline profile::Bytes from_hex(std::string_view hex) {
    profile::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The files of a first run, byte for byte.
inline const profile::Bytes& int_file_holding_0() {
    static const profile::Bytes b = from_hex(
        "00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00 04 01 00 00 00 0C 53 79 73 74 65 6D 2E 49 6E 74 33 32 "
        "01 00 00 00 07 6D 5F 76 61 6C 75 65 00 08 00 00 00 00 0B");
    return b;
}
inline const profile::Bytes& string_file_holding_Player() {
    static const profile::Bytes b = from_hex(
        "00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00 06 01 00 00 00 06 50 6C 61 79 65 72 0B");
    return b;
}

using test_support::FileSizeLimit;
using test_support::read_bytes;
using test_support::write_bytes;

}  // namespace profile_test
