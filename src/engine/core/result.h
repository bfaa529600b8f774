#pragma once
// Result<T>: a value, or the reason there is none, worded for the log. Every engine call that can
// fail returns one; Result<void> says only whether it worked.
//
//   Result<Bytes> r = read_file(path);
//   if (!r) log_line("cannot read " + path + ": " + r.error);
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <class T>
struct Result {
    std::optional<T> value;
    std::string error;  // empty exactly when value holds something

    static Result ok(T v) { return {std::move(v), {}}; }
    static Result fail(std::string why) { return {std::nullopt, why.empty() ? std::string("unknown error") : std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

template <>
struct Result<void> {
    std::string error;  // empty exactly on success

    static Result ok() { return {}; }
    static Result fail(std::string why) { return {why.empty() ? std::string("unknown error") : std::move(why)}; }
    explicit operator bool() const { return error.empty(); }
};

using Status = Result<void>;

}  // namespace engine
