#pragma once

// A logger for the stock tests that keeps every line written to it, so that a
// test counts what a run logged once the main thread's queue is drained.

#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlThreads.h"

#include <string>
#include <vector>

namespace stctest {

class TstcLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    // The lines holding vText, after what other threads queued for the main
    // thread has run.
    Integer CountOf(const std::string& vText) {
        while (rtl::ProcessPending()) {
        }
        Integer count = 0;
        for (const std::string& line : Lines)
            if (line.find(vText) != std::string::npos) ++count;
        return count;
    }
    std::vector<std::string> Lines;
};

} // namespace stctest
