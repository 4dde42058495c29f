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
    ~ScopedEnvironment() { Restore(); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Puts the previous value back now (once; the destructor then does nothing).
    void Restore() {
        if (FRestored) return;
        FRestored = true;
        if (FOld)
            setenv(FName.c_str(), FOld->c_str(), 1);
        else
            unsetenv(FName.c_str());
    }

private:
    std::string FName;
    std::optional<std::string> FOld;
    bool FRestored = false;
};

} // namespace kvtest
