#pragma once

// A firm database for the services tests: the program's schema projects with
// this folder's resource/services.psq in place of any copy there (and the
// accounting project it stands on from the checkout while the program's
// folder lacks it).

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace srvtest {

// The folder of the schema projects, filled once per test program and
// removed at its end.
inline const std::string& ServicesResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path =
        vqetest::FillModuleResources(folder, {kvtest::SourcePath("resource/services.psq")},
                                     {kvtest::SourcePath("../accounting/resource/accounting.psq")});
    return path;
}

// A firm database of the test's own with the services project, logged in as
// user 7 when asked.
struct TServicesFirm : vqetest::TModuleFirm {
    explicit TServicesFirm(bool vLogIn = true) : TModuleFirm(ServicesResourceFolder(), "services", vLogIn) {}
};

} // namespace srvtest
