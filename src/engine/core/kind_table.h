#pragma once
// Which classes of component count as a T (T itself or a subclass of it), for get<T>: decided once
// per world for each pair of asked class and component class, with one dynamic_cast, then read
// from a table, so a lookup casts nothing on the way.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

class KindTable {
public:
    // A number for each class ever asked about, the same in every world.
    template <class T>
    static uint32_t query() {
        static const uint32_t q = next_query();
        return q;
    }

    // `c` as a T, else null; `c` is of the component class numbered `kind` in this world.
    template <class T>
    T* as(Component* c, uint32_t kind) {
        Answer& a = at(query<T>(), kind);
        if (a == Answer::undecided) a = dynamic_cast<T*>(c) ? Answer::yes : Answer::no;
        if (a == Answer::no) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }

private:
    enum class Answer : uint8_t { undecided, yes, no };
    static uint32_t next_query();
    Answer& at(uint32_t query, uint32_t kind) {
        if (query >= answers_.size()) answers_.resize(query + 1);
        std::vector<Answer>& row = answers_[query];
        if (kind >= row.size()) row.resize(kind + 1, Answer::undecided);
        return row[kind];
    }
    std::vector<std::vector<Answer>> answers_;   // [asked class][component class]
};

}  // namespace engine
