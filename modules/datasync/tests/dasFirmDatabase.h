#pragma once

// A firm database for the data-sync tests: the program's schema projects with
// this folder's resource/datasync.psq in place of any copy there, and the
// projects it stands on (accounting, stock) from the checkout while the
// program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace dastest {

// The folder of the schema projects, filled once per test program and
// removed at its end.
inline const std::string& SyncResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path =
        vqetest::FillModuleResources(folder, {kvtest::SourcePath("resource/datasync.psq")},
                                     {kvtest::SourcePath("../accounting/resource/accounting.psq"),
                                      kvtest::SourcePath("../stock/resource/stock.psq")});
    return path;
}

// A firm database of the test's own with the data-sync project, logged in as
// user 7 when asked.
struct TSyncFirm : vqetest::TModuleFirm {
    explicit TSyncFirm(bool vLogIn = true) : TModuleFirm(SyncResourceFolder(), "datasync", vLogIn) {}
};

} // namespace dastest
