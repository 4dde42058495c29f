#pragma once

// A firm database for the store's tests: the program's schema projects with
// this folder's resource/store.psq in place of any copy there, and the
// projects it stands on (accounting, services, stock, orders) from the
// checkout while the program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace stftest {

// The folder of the schema projects, filled once per test program and
// removed at its end.
inline const std::string& StoreResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {kvtest::SourcePath("resource/store.psq")},
        {kvtest::SourcePath("../accounting/resource/accounting.psq"),
         kvtest::SourcePath("../services/resource/services.psq"), kvtest::SourcePath("../stock/resource/stock.psq"),
         kvtest::SourcePath("../orders/resource/orders.psq")});
    return path;
}

// A firm database of the test's own with the store project, logged in as
// user 7 when asked.
struct TStoreFirm : vqetest::TModuleFirm {
    explicit TStoreFirm(bool vLogIn = true) : TModuleFirm(StoreResourceFolder(), "store", vLogIn) {}
};

} // namespace stftest
