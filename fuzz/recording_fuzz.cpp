// Feeds arbitrary bytes to the recording reader, as a whole file and as a payload wrapped with a
// correct length and checksum (so the fuzzer reaches past the checksum). Beyond not crashing,
// what the reader accepts must write back to a file that reads the same, and is then replayed for
// a few frames by the program's own run (headless, in a data folder of its own): whatever a
// recording that reads holds, the replay may go off or stop, never crash or overrun.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/input/recording.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFramesReplayed = "12";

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

// One folder for the whole run, removed at exit (kept alive past the static destructors for that).
const fs::path& folder() {
    static const fs::path* dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "ta-recording-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::atexit([] { fs::remove_all(folder()); });
        return new fs::path(tmpl);
    }();
    return *dir;
}

void replay(std::string_view bytes) {
    const fs::path file = folder() / "input.rec", data = folder() / "data";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    fs::remove_all(data);   // a replay refuses a folder that holds another profile
    Run run;
    if (run.setup({"--headless", "--replay", file.string(), "--frames", kFramesReplayed, "--data-dir", data.string()}) >= 0)
        return;
    while (run.frame()) {
    }
    run.finish();
}

void check(std::string_view bytes) {
    const engine::RecordingRead r = engine::decode_recording(bytes);
    if (bool(r) == !r.error.empty()) std::abort();
    if (!r) return;
    const std::string once = engine::encode_recording(*r);
    const engine::RecordingRead again = engine::decode_recording(once);
    if (!again) std::abort();
    if (engine::encode_recording(*again) != once) std::abort();
    replay(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(wrap(bytes));
    return 0;
}
