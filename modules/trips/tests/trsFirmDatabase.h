#pragma once

// A firm database for the trips tests: the program's schema projects with
// this folder's resource/trips.psq in place of any copy there, and the
// accounting project it stands on from the checkout while the program's
// folder lacks it.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace trstest {

inline const std::string& TripsResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path =
        vqetest::FillModuleResources(folder, {kvtest::SourcePath("resource/trips.psq")},
                                     {kvtest::SourcePath("../accounting/resource/accounting.psq")});
    return path;
}

// A firm database of the test's own with the trips project, logged in as
// user 7 when asked.
struct TTripsFirm : vqetest::TModuleFirm {
    explicit TTripsFirm(bool vLogIn = true) : TModuleFirm(TripsResourceFolder(), "trips", vLogIn) {}
};

} // namespace trstest
