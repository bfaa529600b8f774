/*
 * Swaps one entry of the table behind platform::file_calls() for a lambda that asks hit() whether
 * to fail and otherwise forwards to the same entry of system_file_calls(). The lambdas capture
 * nothing, so the fault and its counters sit in one static State, which also feeds the accessors.
 * Keep one FileFaults alive at a time: a second resets that state, and either destructor restores
 * the whole table.
 */
#pragma once
// Makes the data folder's system calls fail as a failing disk would, while alive: the first `times`
// matching calls fail with `err`, every later one goes through.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/data_folder_files.h"

namespace test_support {

struct FileFault {
    enum class Call { open, read, write, fsync, rename };
    Call call;
    int err;
    int times = 1;              // -1: every matching call
    // Leave empty for read, write and fsync: they pass "" to hit(), which contains no non-empty
    // part, so nothing would match.
    std::string path_part;      // open and rename: only paths that contain it
    bool folders_only = false;  // fsync: only of a folder
};

class FileFaults {
public:
    explicit FileFaults(FileFault fault) {
        state() = {std::move(fault), 0, 0};
        platform::FileCalls& calls = platform::file_calls();
        switch (state().fault.call) {
            case FileFault::Call::open:
                calls.open = [](const char* p, int flags, mode_t mode) {
                    return hit(p) ? fail<int>() : platform::system_file_calls().open(p, flags, mode);
                };
                break;
            case FileFault::Call::read:
                calls.read = [](int fd, void* b, std::size_t n) {
                    return hit("") ? fail<ssize_t>() : platform::system_file_calls().read(fd, b, n);
                };
                break;
            case FileFault::Call::write:
                calls.write = [](int fd, const void* b, std::size_t n) {
                    return hit("") ? fail<ssize_t>() : platform::system_file_calls().write(fd, b, n);
                };
                break;
            case FileFault::Call::fsync:
                calls.fsync = [](int fd) {
                    struct stat st {};
                    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
                    // The folder test comes first, so with folders_only a file's fsync is neither
                    // counted nor uses up one of `times`.
                    if ((folder || !state().fault.folders_only) && hit("")) return fail<int>();
                    return platform::system_file_calls().fsync(fd);
                };
                break;
            case FileFault::Call::rename:
                calls.rename = [](const char* from, const char* to) {
                    // Matched on the target name, not on the source.
                    return hit(to) ? fail<int>() : platform::system_file_calls().rename(from, to);
                };
                break;
        }
    }
    ~FileFaults() { platform::file_calls() = platform::system_file_calls(); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    int calls() const { return state().calls; }    // matching calls, failed or not
    int failed() const { return state().failed; }

private:
    struct State {
        FileFault fault;
        int calls;
        int failed;
    };
    static State& state() {
        static State s{{FileFault::Call::open, 0}, 0, 0};
        return s;
    }
    static bool hit(const char* path) {
        State& s = state();
        if (!s.fault.path_part.empty() && std::string(path).find(s.fault.path_part) == std::string::npos) return false;
        ++s.calls;
        // With times = 2 the third match is counted but goes through: calls() is 3, failed() 2. A
        // negative `times` skips this cap.
        if (s.fault.times >= 0 && s.failed >= s.fault.times) return false;
        ++s.failed;
        return true;
    }
    template <class R>
    static R fail() {
        // The system calls' own convention: -1 returned, the reason in errno.
        errno = state().fault.err;
        return -1;
    }
};

}  // namespace test_support
