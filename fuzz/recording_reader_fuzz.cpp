// Feeds arbitrary bytes to the recording reader, as a whole file and as a payload wrapped with a
// correct length and checksum (so the fuzzer reaches past the checksum). Beyond not crashing,
// what the reader accepts must write back to a file that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/recording.h"

namespace {

std::string wrap(std::string_view payload) {
    std::string file = "TARP";
    file += char(engine::kRecordingFormat & 0xff);
    file += char(engine::kRecordingFormat >> 8);
    for (int i = 0; i < 4; ++i) file += char(payload.size() >> (8 * i));
    file += payload;
    const uint32_t c = engine::crc32(payload);
    for (int i = 0; i < 4; ++i) file += char(c >> (8 * i));
    return file;
}

void check(std::string_view bytes) {
    engine::Recording rec;
    const engine::ReadResult r = engine::decode_recording(bytes, rec);
    if (bool(r) == !r.message.empty()) std::abort();
    if (!r) return;
    const std::string once = engine::encode_recording(rec);
    engine::Recording again;
    if (!engine::decode_recording(once, again)) std::abort();
    if (engine::encode_recording(again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(wrap(bytes));
    return 0;
}
