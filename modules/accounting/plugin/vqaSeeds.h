#pragma once

// The accounting agent as the client's session makes it: its class-level
// seeds put the accounting menu's voucher branch in place ("Accounts",
// "Vouchers", "VouGeneral") and register the voucher screens as the internal
// target seeds the voucher kinds name ("GeneralVoucher", "CashVoucher",
// "CurDiffVoucher", "BranchVoucher"), so that each kind's seed shows in the
// menu under "VouGeneral" and opens its screen with the kind's number.

#include "modules/accounting/vqaClasses.h"

#include <cstdint>
#include <string_view>

namespace vqaSeeds {

inline constexpr std::string_view AccountsMenu = "Accounts";
inline constexpr std::string_view VouchersMenu = "Vouchers";
inline constexpr std::string_view VouGeneralMenu = "VouGeneral";
// Ctrl+F8: the account inquiry.
inline constexpr uint16_t AccInquiryShortCut = 0x4000 | 0x77;

} // namespace vqaSeeds

class TGuiAccAgent : public TAccAgent {
public:
    using TAccAgent::TAccAgent;
    std::string ClassName() const override { return "TGuiAccAgent"; }

    // The library's seeds once per process (a client started again in the
    // same process asks again), then the menu and the voucher screens.
    static void InitSeeds(TSeedItems* vSeeds);
    // The base's; a new firm's first administrator's log-in then makes its
    // first voucher kind, once.
    void DoOpen(TvqeSession* vSession) override;
};
