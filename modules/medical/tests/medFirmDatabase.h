#pragma once

// A firm database for the medical tests: the program's schema projects with
// this folder's resource/medical.psq in place of any copy there, and the
// projects it stands on (accounting, agenda, services, stock) from the
// checkout while the program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>

namespace medtest {

// The module's folder in the checkout, found from this header (the tests of
// the library and of the plug-in include it from their own folders).
inline std::string MedicalModuleFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().string();
}

inline const std::string& MedicalResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string module = MedicalModuleFolder();
    static const std::string path = vqetest::FillModuleResources(
        folder, {module + "/resource/medical.psq"},
        {module + "/../accounting/resource/accounting.psq", module + "/../agenda/resource/agenda.psq",
         module + "/../services/resource/services.psq", module + "/../stock/resource/stock.psq"});
    return path;
}

// A firm database of the test's own with the medical project, logged in as
// user 7 when asked.
struct TMedicalFirm : vqetest::TModuleFirm {
    explicit TMedicalFirm(bool vLogIn = true) : TModuleFirm(MedicalResourceFolder(), "medicals", vLogIn) {}
};

} // namespace medtest
