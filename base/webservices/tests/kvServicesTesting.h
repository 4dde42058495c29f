#pragma once

// Helpers of the service frame's tests.

#include "base/net/kvLogs.h"

#include <mutex>
#include <string>
#include <vector>

namespace kvtest {

// Collects the lines written to the process's log while it lives.
class ServiceLog {
public:
    explicit ServiceLog(TLogLevel Level = lglDebug) {
        auto sink = std::make_unique<TEventLog>([this](const std::string& S) {
            const std::lock_guard lock(FLock);
            FText += S;
        });
        FSink = sink.get();
        kvLogs::Log()->Install(Level, std::move(sink));
    }
    ~ServiceLog() {
        if (TLogDispatcher* log = kvLogs::Log())
            for (Int64 i = 0; i < log->Count(); ++i)
                if (log->Items(i)->LogObject() == FSink) {
                    log->Delete(i);
                    break;
                }
    }
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    std::string Text() const {
        const std::lock_guard lock(FLock);
        return FText;
    }
    size_t Count(const std::string& Part) const {
        const std::string text = Text();
        size_t count = 0;
        for (size_t at = text.find(Part); at != std::string::npos; at = text.find(Part, at + Part.size()))
            ++count;
        return count;
    }

private:
    mutable std::mutex FLock;
    std::string FText;
    TkvInterfacedPersistent* FSink = nullptr;
};

} // namespace kvtest
