#pragma once

// The log's lines as the data-sync tests read them: installed as the
// framework log's logger, it keeps every line written (after the queued
// writes have run).

#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlThreads.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dastest {

class TSyncerLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer) override { Lines.push_back(S); }
    std::vector<std::string> Drained() {
        while (rtl::ProcessPending()) {
        }
        return Lines;
    }
    // Whether a line drained holds vText.
    bool Holds(const std::string& vText) {
        const std::vector<std::string> lines = Drained();
        return std::any_of(lines.begin(), lines.end(),
                           [&vText](const std::string& vLine) { return vLine.find(vText) != std::string::npos; });
    }
    std::vector<std::string> Lines;
};

} // namespace dastest
