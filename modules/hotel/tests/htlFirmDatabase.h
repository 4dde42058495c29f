#pragma once

// A firm database for the hotel's tests: the program's schema projects with
// this folder's resource/hotel.psq in place of any copy there, and the
// projects it stands on (accounting, services, stock) from the checkout
// while the program's folder lacks them.

#include "core/model/tests/vqeModuleFirm.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace htltest {

inline const std::string& HotelResourceFolder() {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {kvtest::SourcePath("resource/hotel.psq")},
        {kvtest::SourcePath("../accounting/resource/accounting.psq"),
         kvtest::SourcePath("../services/resource/services.psq"), kvtest::SourcePath("../stock/resource/stock.psq")});
    return path;
}

// A firm database of the test's own with the hotel project, logged in as
// user 7 when asked.
struct THotelFirm : vqetest::TModuleFirm {
    explicit THotelFirm(bool vLogIn = true) : TModuleFirm(HotelResourceFolder(), "hotel", vLogIn) {}
};

} // namespace htltest
