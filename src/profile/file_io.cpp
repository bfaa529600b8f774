#include "profile/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace profile {

namespace {

std::string reason() { return std::strerror(errno); }

// Closes on every path out; a failed close of a written file is still reported by the caller.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<Bytes> read_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Result<Bytes>::fail(reason());
    // Grow only by what the file actually yields, never by a size taken on trust.
    Bytes out;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result<Bytes>::fail(reason());
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return Result<Bytes>::ok(std::move(out));
}

std::string temp_path_for(const std::string& path) { return path + ".tmp"; }

std::string write_temp_file(const std::string& temp_path, std::span<const std::uint8_t> bytes) {
    Fd fd(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return reason();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return reason();
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return reason();
    if (!fd.close()) return reason();
    return {};
}

std::string replace_with_temp_file(const std::string& temp_path, const std::string& path) {
    if (::rename(temp_path.c_str(), path.c_str()) != 0) return reason();
    // Make the rename itself durable. Some file systems cannot sync a folder; the new file is in
    // place either way, so that is no reason to call the save failed.
    Fd dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

std::string save_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temp = temp_path_for(path);
    std::string error = write_temp_file(temp, bytes);
    if (error.empty()) error = replace_with_temp_file(temp, path);
    if (!error.empty()) ::unlink(temp.c_str());  // the old file stays as it was
    return error;
}

}  // namespace profile
