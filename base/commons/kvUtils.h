#pragma once

// The base library's toolbox of free routines: text and strings; dates,
// times, command-line arguments and numbers; paths, URLs and files.
// Routines live in namespace kvUtils. Positions and lengths count UTF-16 code
// units on UTF-8 text, 1-based, as the rest of the system expects.

#include <string>
#include <string_view>

namespace kvUtils {

// ---------------------------------------------------------------------------
// Text and string routines (kvUtils.cpp)
// ---------------------------------------------------------------------------



// ---------------------------------------------------------------------------
// Dates, times, arguments, numbers and process-wide values (kvUtilsDates.cpp)
// ---------------------------------------------------------------------------



// ---------------------------------------------------------------------------
// Paths, URLs and files (kvUtilsPaths.cpp)
// ---------------------------------------------------------------------------



}  // namespace kvUtils
