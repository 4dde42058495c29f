#pragma once

// The virtual-key numbers the controls' KeyDown and KeyUp receive
// (tkControls::VirtualKeyOf maps Qt's keys to them).

#include "platform/rtl/rtlTypes.h"

namespace tkKeys {
inline constexpr Word VkBack = 0x08;
inline constexpr Word VkTab = 0x09;
inline constexpr Word VkReturn = 0x0D;
inline constexpr Word VkEscape = 0x1B;
inline constexpr Word VkSpace = 0x20;
inline constexpr Word VkPageUp = 0x21;
inline constexpr Word VkPageDown = 0x22;
inline constexpr Word VkEnd = 0x23;
inline constexpr Word VkHome = 0x24;
inline constexpr Word VkLeft = 0x25;
inline constexpr Word VkUp = 0x26;
inline constexpr Word VkRight = 0x27;
inline constexpr Word VkDown = 0x28;
inline constexpr Word VkInsert = 0x2D;
inline constexpr Word VkDelete = 0x2E;
} // namespace tkKeys
