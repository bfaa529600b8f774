/*
 * Rotates numbered log files in a logs folder, opens a new one and hands its stream to the
 * engine's logger. The stream is owned here: starting first stops an earlier log, and stopping
 * detaches the logger before the stream is closed.
 */
#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

namespace platform {

namespace {
std::FILE* open_log = nullptr;

std::string numbered(const std::string& path, int n) { return n == 0 ? path : path + "." + std::to_string(n); }
}  // namespace

engine::Result<std::string> start_log_file(const std::string& data_folder, bool also_stderr) {
    using Started = engine::Result<std::string>;
    stop_log_file();
    const std::string folder = data_folder + "/logs";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Started::fail("cannot make " + folder + ": " + std::strerror(errno));
    struct stat st {};
    // lstat looks at the name itself, so a link to a folder is refused too, although mkdir reports
    // it as EEXIST.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Started::fail(folder + " is not a folder");
    const std::string path = folder + "/trail-arena.log";
    // The folder is locked by this program, so no other one is renaming these at the same time.
    ::unlink(numbered(path, kKeptLogs - 1).c_str());
    // Highest number first, so no log lands on one not yet moved: with five kept, .3 becomes .4
    // and finally the bare name becomes .1. Gaps do no harm, as a failed rename is ignored.
    for (int n = kKeptLogs - 2; n >= 0; --n) ::rename(numbered(path, n).c_str(), numbered(path, n + 1).c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Started::fail("cannot write " + path + ": " + std::strerror(errno));
    open_log = ::fdopen(fd, "w");
    if (!open_log) {
        ::close(fd);
        return Started::fail("cannot write " + path + ": " + std::strerror(errno));
    }
    engine::set_log_file(open_log, also_stderr);
    return Started::ok(path);
}

void stop_log_file() {
    if (!open_log) return;
    engine::set_log_file(nullptr, true);
    std::fclose(open_log);
    open_log = nullptr;
}

}  // namespace platform
