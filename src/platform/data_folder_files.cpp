#include "platform/data_folder_files.h"

#include "platform/browser_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

namespace platform {

namespace {

std::string reason(int err) { return std::strerror(err); }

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

// Errors that a second try may not meet: a disk that hiccups, a full table of open files, a signal.
bool may_pass(int err) {
    return err == EIO || err == ENOSPC || err == EINTR || err == EAGAIN || err == ENOMEM || err == ENFILE ||
           err == EMFILE || err == EBUSY || err == ETIMEDOUT;
}

// One attempt at the whole file; sets `err` to the failing call's errno, or 0 for a refusal that
// no retry changes (not a regular file, too large).
engine::Result<Bytes> read_once(const std::string& path, const ReadOptions& options, int& err) {
    using R = engine::Result<Bytes>;
    err = 0;
    const FileCalls& calls = file_calls();
    const std::size_t cap = options.max_size;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (options.follow_links ? 0 : O_NOFOLLOW);
    Fd fd(calls.open(path.c_str(), flags, 0));
    if (fd.get() < 0) {
        err = errno;
        if (err == ELOOP) {
            err = 0;
            return R::fail("a link, which is not read here");
        }
        return R::fail(reason(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        err = errno;
        return R::fail(reason(err));
    }
    if (!S_ISREG(st.st_mode)) return R::fail("not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > cap) return R::fail("larger than " + std::to_string(cap) + " bytes");
    // Grow only by what the file actually yields, never past the cap, whatever its size said.
    Bytes out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = calls.read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            return R::fail(reason(err));
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > cap) return R::fail("larger than " + std::to_string(cap) + " bytes");
        out.insert(out.end(), chunk, chunk + n);
    }
    return R::ok(std::move(out));
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A rename that fails with EEXIST instead of replacing what is there.
int rename_no_replace(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
    // A browser's file system is this page's alone and has neither the flag nor hard links; no
    // other program can make the name between the look and the rename.
    if (::access(to, F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
#else
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without that flag: a hard link is never made over an existing name either.
    if (::link(from, to) != 0) return -1;
    return ::unlink(from);
#endif
}

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t system_read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }
ssize_t system_write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }

}  // namespace

FileCalls system_file_calls() { return {system_open, system_read, system_write, ::fsync, ::rename, ::unlink}; }

FileCalls& file_calls() {
    static FileCalls calls = system_file_calls();
    return calls;
}

FileRead read_data_file(const std::string& path, ReadOptions options) {
    int err = 0;
    engine::Result<Bytes> result;
    for (int attempt = 1; attempt <= read_attempts; ++attempt) {
        result = read_once(path, options, err);
        if (result || !may_pass(err)) break;
        if (attempt < read_attempts) std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
    if (result) return FileRead::ok(std::move(*result));
    const ReadError kind = err == 0                        ? ReadError::refused
                           : err == ENOENT || err == ENOTDIR ? ReadError::missing
                           : may_pass(err)                 ? ReadError::may_pass
                           : err == EACCES || err == EPERM ? ReadError::denied
                                                           : ReadError::other;
    return FileRead::fail(kind, std::move(result.error));
}

engine::Status remove_file_durably(const std::string& path) {
    if (file_calls().unlink(path.c_str()) != 0 && errno != ENOENT) return engine::Status::fail(reason(errno));
    data_folder_changed();
    Fd dir(file_calls().open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) return engine::Status::fail("cannot open its folder to sync it: " + reason(errno));
    if (file_calls().fsync(dir.get()) != 0) return engine::Status::fail("cannot sync its folder: " + reason(errno));
    return engine::Status::ok();
}

engine::Result<UniqueFile> create_unique_file(const std::string& path, std::string_view label) {
    // Unique per process and per call, so two programs or two saves never share a name; O_EXCL also
    // refuses a link planted under the name instead of writing through it.
    static std::mt19937_64 names{std::random_device{}()};
    for (int tries = 0; tries < 16; ++tries) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "-%d-%016llx", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(names()));
        UniqueFile file{path + "." + std::string(label) + suffix};
        file.fd = file_calls().open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd >= 0) return engine::Result<UniqueFile>::ok(std::move(file));
        if (errno != EEXIST) return engine::Result<UniqueFile>::fail(reason(errno));
    }
    return engine::Result<UniqueFile>::fail("no unused temporary name beside " + path);
}

namespace {

engine::Result<std::string> write_temp(const std::string& path, std::span<const std::uint8_t> bytes, bool sync) {
    using R = engine::Result<std::string>;
    auto created = create_unique_file(path, "tmp");
    if (!created) return R::fail(created.error);
    const std::string temp = created->path;
    Fd fd(created->fd);
    const FileCalls& calls = file_calls();
    const auto fail = [&](int err) {
        file_calls().unlink(temp.c_str());
        return R::fail(reason(err));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        done += static_cast<std::size_t>(n);
    }
    if (sync && calls.fsync(fd.get()) != 0) return fail(errno);
    if (!fd.close()) return fail(errno);
    return R::ok(temp);
}

}  // namespace

engine::Result<std::string> write_temp_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    return write_temp(path, bytes, true);
}

Saved replace_with_temp_file(const std::string& temp_path, const std::string& path) {
    if (file_calls().rename(temp_path.c_str(), path.c_str()) != 0) {
        const int err = errno;
        file_calls().unlink(temp_path.c_str());  // the old file stays as it was
        return Saved::fail(SaveError::not_written, reason(err));
    }
    data_folder_changed();
    // The new file is in place; the rename itself lasts a crash only once its folder is synced.
    Fd dir(file_calls().open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) return Saved::fail(SaveError::not_synced, "cannot open its folder to sync it: " + reason(errno));
    if (file_calls().fsync(dir.get()) != 0) return Saved::fail(SaveError::not_synced, "cannot sync its folder: " + reason(errno));
    return Saved::ok();
}

Saved save_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes, std::size_t max_size) {
    if (bytes.size() > max_size)
        return Saved::fail(SaveError::not_written, std::to_string(bytes.size()) + " bytes is more than a data file may hold");
    const auto temp = write_temp_file(path, bytes);
    if (!temp) return Saved::fail(SaveError::not_written, temp.error);
    return replace_with_temp_file(*temp, path);
}

Saved write_picture_file(const std::string& path, std::span<const std::uint8_t> bytes, std::size_t max_size) {
    if (bytes.size() > max_size)
        return Saved::fail(SaveError::not_written, std::to_string(bytes.size()) + " bytes is more than a picture may hold");
    const auto temp = write_temp(path, bytes, false);
    if (!temp) return Saved::fail(SaveError::not_written, temp.error);
    if (file_calls().rename(temp->c_str(), path.c_str()) != 0) {
        const int err = errno;
        file_calls().unlink(temp->c_str());
        return Saved::fail(SaveError::not_written, reason(err));
    }
    return Saved::ok();
}

Saved save_file_atomically(const std::string& path, std::string_view text, std::size_t max_size) {
    return save_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                max_size);
}

engine::Result<std::string> move_aside(const std::string& path, std::string_view label) {
    using R = engine::Result<std::string>;
    const std::string base = path + "." + std::string(label) + "-" + utc_stamp();
    for (int n = 1; n <= 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (rename_no_replace(path.c_str(), aside.c_str()) == 0) {
            data_folder_changed();
            return R::ok(aside);
        }
        if (errno != EEXIST) return R::fail(reason(errno));
    }
    return R::fail("no unused name beside it");
}

}  // namespace platform
