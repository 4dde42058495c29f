#pragma once

// A firm database for the orders tests: the program's schema projects with
// this folder's resource/orders.psq in place of any copy there, and the
// accounting, services and stock projects it stands on from the checkout
// while the program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace ordtest {

// The folder of the schema projects, filled once per test program and
// removed at its end.
inline const std::string& OrdersResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {kvtest::SourcePath("resource/orders.psq")},
        {kvtest::SourcePath("../accounting/resource/accounting.psq"),
         kvtest::SourcePath("../services/resource/services.psq"), kvtest::SourcePath("../stock/resource/stock.psq")});
    return path;
}

// A firm database of the test's own with the orders project, logged in as
// user 7 when asked.
struct TOrdersFirm : vqetest::TModuleFirm {
    explicit TOrdersFirm(bool vLogIn = true) : TModuleFirm(OrdersResourceFolder(), "orders", vLogIn) {}
};

} // namespace ordtest
