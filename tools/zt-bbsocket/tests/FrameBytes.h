#pragma once

#include <initializer_list>
#include <string>

namespace ZT {
namespace Test {

/// The bytes of a frame written as numbers.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v: values) out += static_cast<char>(v);
    return out;
}

} // namespace Test
} // namespace ZT
