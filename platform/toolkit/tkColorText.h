#pragma once

// Colours as text, as the forms and grids show them: a standard colour by
// its name ("clRed", "clBtnFace", "clNone"), any other value as "$" and its
// eight hexadecimal digits ("$00A0B0C0", blue-green-red).

#include "platform/toolkit/tkGraphics.h"

#include <string>

namespace tkGraphics {
std::string ColorToString(TColor Color);
} // namespace tkGraphics
