// Feeds arbitrary bytes to both single-value file readers. Beyond not crashing, whatever a reader
// accepts must be exactly the file the writer makes for that value.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "profile/single_value_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);

    const auto number = profile::read_int32_file(file);
    if (number.value.has_value() == !number.error.empty()) std::abort();
    if (number && profile::encode_int32_file(*number.value) != profile::Bytes(file.begin(), file.end())) std::abort();

    const auto name = profile::read_string_file(file);
    if (name.value.has_value() == !name.error.empty()) std::abort();
    if (name) {
        const auto again = profile::encode_string_file(*name.value);
        if (!again || *again.value != profile::Bytes(file.begin(), file.end())) std::abort();
    }
    if (number && name) std::abort();  // one file is never both kinds
    return 0;
}
