#pragma once

#include <cstddef>
#include <utility>

namespace norvalis {

namespace detail {
// Stands for a member of any type in a braced initialiser.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class T, std::size_t... I>
constexpr bool bracedFrom(std::index_sequence<I...>)
{
    return requires { T{(void(I), AnyMember{})...}; };
}
} // namespace detail

// The number of members of an aggregate without bases: the most initialisers it takes.
template <class T, std::size_t N = 0>
constexpr std::size_t memberCount()
{
    if constexpr (detail::bracedFrom<T>(std::make_index_sequence<N + 1>{}))
        return memberCount<T, N + 1>();
    else
        return N;
}

} // namespace norvalis
