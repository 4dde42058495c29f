#pragma once

// The runtime's scalar type names, so that code follows the widths its data
// formats were written with.

#include <cstdint>
#include <vector>

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Word = uint16_t;
using Byte = uint8_t;
using TBytes = std::vector<uint8_t>;
