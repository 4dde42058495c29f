#pragma once

// The note tests compare the JSON the notes store with jq: a filter's
// answer over a JSON text, compact and with sorted keys, trimmed.

#include "testing/kvRunTool.h"

#include <string>

namespace stctest {

inline std::string NotesJq(const std::string& vJson, const std::string& vFilter) {
    int status = 0;
    std::string output = kvtest::RunTool({"jq", "-c", "-S", vFilter}, vJson, status);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return status == 0 ? output : "jq failed: " + output;
}

} // namespace stctest
