#pragma once

// Sets an environment variable for the life of the object and restores the
// previous value (or its absence) afterwards, so that tests can point the
// system's folders ($XDG_DATA_HOME, $TMPDIR ...) at a temporary directory.

#include <cstdlib>
#include <optional>
#include <string>

namespace kvtest {

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : FName(std::move(name)) {
        if (const char* old = std::getenv(FName.c_str())) FOld = old;
        setenv(FName.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (FOld)
            setenv(FName.c_str(), FOld->c_str(), 1);
        else
            unsetenv(FName.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

} // namespace kvtest
