#pragma once
// Result<T, E>: a value, or the reason there is none. The reason is always a message worded for the
// log; with an error enum E it also carries a code, for a caller that acts on the kind of failure
// (retry, move a file aside, pick an exit code). Every call that can fail returns one; Result<void>
// (Status) says only whether it worked. A result must be looked at: dropping one is a warning.
//
//   Result<Bytes, ReadError> r = read_file(path);
//   if (!r && r.code == ReadError::missing) ...;       // the kind of failure
//   if (!r) log_line("cannot read " + path + ": " + r.error);
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct NoCode {
    bool operator==(const NoCode&) const = default;
};
// Without a message the log would say nothing useful.
inline std::string said(std::string why) { return why.empty() ? std::string("unknown error") : std::move(why); }
}  // namespace detail

template <class T, class E = void>
struct [[nodiscard]] Result {
    using Code = std::conditional_t<std::is_void_v<E>, detail::NoCode, E>;

    std::optional<T> value;
    std::string error;   // empty exactly when value holds something
    Code code{};         // the kind of failure; only meaningful when there is no value

    static Result ok(T v) { return {std::move(v), {}, {}}; }
    static Result fail(std::string why)
        requires std::is_void_v<E>
    {
        return {std::nullopt, detail::said(std::move(why)), {}};
    }
    static Result fail(Code kind, std::string why)
        requires(!std::is_void_v<E>)
    {
        return {std::nullopt, detail::said(std::move(why)), kind};
    }
    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

template <class E>
struct [[nodiscard]] Result<void, E> {
    using Code = std::conditional_t<std::is_void_v<E>, detail::NoCode, E>;

    std::string error;   // empty exactly on success
    Code code{};         // the kind of failure; only meaningful when it failed

    static Result ok() { return {}; }
    static Result fail(std::string why)
        requires std::is_void_v<E>
    {
        return {detail::said(std::move(why)), {}};
    }
    static Result fail(Code kind, std::string why)
        requires(!std::is_void_v<E>)
    {
        return {detail::said(std::move(why)), kind};
    }
    explicit operator bool() const { return error.empty(); }
};

using Status = Result<void>;

}  // namespace engine
