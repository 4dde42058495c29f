#pragma once

// A firm database for the salaries tests: the program's schema projects with
// this folder's resource/salaries.psq in place of any copy there, and the
// accounting project it stands on from the checkout while the program's
// folder lacks it.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace saltest {

inline const std::string& SalariesResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path =
        vqetest::FillModuleResources(folder, {kvtest::SourcePath("resource/salaries.psq")},
                                     {kvtest::SourcePath("../accounting/resource/accounting.psq")});
    return path;
}

// A firm database of the test's own with the salaries project, logged in as
// user 7 when asked.
struct TSalariesFirm : vqetest::TModuleFirm {
    explicit TSalariesFirm(bool vLogIn = true) : TModuleFirm(SalariesResourceFolder(), "salaries", vLogIn) {}
};

} // namespace saltest
