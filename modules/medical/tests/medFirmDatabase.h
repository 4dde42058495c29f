#pragma once

// A firm database for the medical tests: the program's schema projects with
// this folder's resource/medical.psq in place of any copy there, and the
// projects it stands on (accounting, agenda, services, stock) from the
// checkout while the program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace medtest {

inline const std::string& MedicalResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {kvtest::SourcePath("resource/medical.psq")},
        {kvtest::SourcePath("../accounting/resource/accounting.psq"),
         kvtest::SourcePath("../agenda/resource/agenda.psq"), kvtest::SourcePath("../services/resource/services.psq"),
         kvtest::SourcePath("../stock/resource/stock.psq")});
    return path;
}

// A firm database of the test's own with the medical project, logged in as
// user 7 when asked.
struct TMedicalFirm : vqetest::TModuleFirm {
    explicit TMedicalFirm(bool vLogIn = true) : TModuleFirm(MedicalResourceFolder(), "medicals", vLogIn) {}
};

} // namespace medtest
