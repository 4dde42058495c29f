/*
 * Makes a fresh, uniquely named folder under the system's temporary directory and deletes it
 * again, ignoring deletion errors because a destructor must not throw.
 */
#include "testing/kvTempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kvtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

}  // namespace kvtest
