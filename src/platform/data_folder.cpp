#include "platform/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/browser_storage.h"
#include "platform/data_folder_files.h"
#include "platform/user_folders.h"

namespace platform {

namespace {
std::string data_path = ".";
bool writable = false;
int lock_fd = -1;   // open for as long as the folder is ours; closing it lets the lock go

std::string default_dir() {
    const std::string home = data_home();
    return home.empty() ? std::string() : home + "/trail-arena";
}

void release_lock() {
    if (lock_fd >= 0) ::close(lock_fd);
    lock_fd = -1;
}

// The lock is an advisory lock on a file in the folder: the system lets it go when the program
// ends however it ends, so a crash never leaves the folder locked.
DataFolderStatus take_lock(const std::string& dir, bool default_folder) {
    // In a browser's page its own folder is the tab's that holds its Web Lock, which the page took;
    // a folder named for the run (a replay's) is the run's alone.
    switch (default_folder ? page_data_lock() : PageLock::no_page) {
    case PageLock::no_page: break;
    case PageLock::held: return DataFolderStatus::ok();
    case PageLock::elsewhere: return DataFolderStatus::fail(DataFolderError::unusable, "the game is open in another tab, which keeps the progress");
    case PageLock::unavailable: return DataFolderStatus::fail(DataFolderError::unusable, "this browser keeps no storage or locks for the game here");
    }
    const std::string path = dir + "/.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return DataFolderStatus::fail(DataFolderError::unusable, "cannot write to data folder " + dir + ": " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return DataFolderStatus::fail(
                DataFolderError::in_use,
                "data folder " + dir + " is in use by another program; close it or choose another --data-dir");
        return DataFolderStatus::fail(DataFolderError::unusable, "cannot lock data folder " + dir + ": " + std::strerror(err));
    }
    lock_fd = fd;
    return DataFolderStatus::ok();
}

// "<name>.<label>-<pid>-<16 hex digits>": what create_unique_file names its files.
bool is_unique_file_name(const std::string& name) {
    const auto dash2 = name.rfind('-');
    if (dash2 == std::string::npos || name.size() - dash2 - 1 != 16) return false;
    if (name.find_first_not_of("0123456789abcdef", dash2 + 1) != std::string::npos) return false;
    const auto dash1 = name.rfind('-', dash2 - 1);
    if (dash1 == std::string::npos || dash1 + 1 == dash2) return false;
    if (name.find_first_not_of("0123456789", dash1 + 1) != dash2) return false;
    const auto dot = name.rfind('.', dash1);
    if (dot == std::string::npos) return false;
    const std::string label = name.substr(dot + 1, dash1 - dot - 1);
    return label == "tmp" || label == "probe";
}

// A program that died between writing a temporary and renaming it left the temporary behind. With
// the folder locked, no other program is writing one now, so every such file is stale.
void remove_stale_temporaries(const std::string& dir) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (is_unique_file_name(it->path().filename().string())) ::unlink(it->path().c_str());
    }
}

// Probe that we can actually write there: a read-only folder would lose every save.
engine::Status probe_writable(const std::string& dir) {
    const auto probe = create_unique_file(dir + "/.write-test", "probe");
    if (!probe) return engine::Status::fail("cannot write to data folder " + dir + ": " + probe.error);
    const bool written = ::write(probe->fd, "x", 1) == 1;
    const int err = errno;
    ::close(probe->fd);
    ::unlink(probe->path.c_str());
    if (!written) return engine::Status::fail("cannot write to data folder " + dir + ": " + std::strerror(err));
    return engine::Status::ok();
}
}  // namespace

DataFolderStatus init_data_folder(const std::string& override_dir) {
    std::string dir = override_dir.empty() ? default_dir() : override_dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    data_path = dir;
    writable = false;
    release_lock();
    if (dir.empty())
        return DataFolderStatus::fail(DataFolderError::unusable, "no data folder: XDG_DATA_HOME is not an absolute path and no home folder is known");

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return DataFolderStatus::fail(DataFolderError::unusable, "cannot create data folder " + dir + ": " + ec.message());
    if (!std::filesystem::is_directory(dir, ec)) return DataFolderStatus::fail(DataFolderError::unusable, "data folder " + dir + " is not a folder");
    auto locked = take_lock(dir, override_dir.empty());
    if (!locked) return locked;
    remove_stale_temporaries(dir);
    const auto probed = probe_writable(dir);
    if (!probed) {
        release_lock();
        return DataFolderStatus::fail(DataFolderError::unusable, probed.error);
    }
    writable = true;
    return DataFolderStatus::ok();
}

const std::string& persistent_data_path() { return data_path; }

bool data_folder_writable() { return writable; }

void stop_writing_data_folder() { writable = false; }

void set_persistent_data_path(std::string path, bool may_write) {
    data_path = std::move(path);
    writable = may_write;
}

}  // namespace platform
