/*
 * Reads a file whole through one descriptor: open, check its type and size, then read in chunks
 * until the end. Any failure returns a reason and no partial content.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

Result<std::string> read_regular_file(const std::string& path, std::size_t max_size) {
    using R = Result<std::string>;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the type check
    // below could refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return R::fail(errno == ENOENT ? "missing" : std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return R::fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return R::fail("not a regular file");
    const std::string too_large = "larger than " + std::to_string(max_size) + " bytes";
    if (static_cast<std::uint64_t>(st.st_size) > max_size) return R::fail(too_large);
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return R::fail(std::strerror(errno));
        if (n == 0) break;
        // The file may have grown since fstat(), so the limit is checked again before each append;
        // exactly max_size bytes still pass.
        if (out.size() + static_cast<std::size_t>(n) > max_size) return R::fail(too_large);
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return R::ok(std::move(out));
}

}  // namespace engine
