#pragma once

// The accounting agent as the client's session makes it: its class-level
// seeds put the accounting menu's voucher branch in place ("Accounts",
// "Vouchers", "VouGeneral") and register the voucher screens as the internal
// target seeds the voucher kinds name ("GeneralVoucher", "CashVoucher",
// "CurDiffVoucher", "BranchVoucher"), so that each kind's seed shows in the
// menu under "VouGeneral" and opens its screen with the kind's number.

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"

#include <cstdint>
#include <string_view>

namespace vqaSeeds {

inline constexpr std::string_view AccountsMenu = "Accounts";
inline constexpr std::string_view VouchersMenu = "Vouchers";
inline constexpr std::string_view VouGeneralMenu = "VouGeneral";
// Ctrl+F8: the account inquiry.
inline constexpr uint16_t AccInquiryShortCut = 0x4000 | 0x77;
// F8: the accounts tree.
inline constexpr uint16_t AccTreeShortCut = 0x77;
// Ctrl+1 .. Ctrl+4: the statement of account, the ledger, the trial
// balance and the voucher lines.
inline constexpr uint16_t AccEntireShortCut = 0x4000 | '1';
inline constexpr uint16_t AccLedgerShortCut = 0x4000 | '2';
inline constexpr uint16_t AccBalancesShortCut = 0x4000 | '3';
inline constexpr uint16_t VouItemsShortCut = 0x4000 | '4';
// The firm-wide option group of the accounting number formats.
inline constexpr std::string_view AdminGroup = "vqaAdminGroup";

} // namespace vqaSeeds

class TGuiAccAgent : public TAccAgent {
public:
    using TAccAgent::TAccAgent;
    std::string ClassName() const override { return "TGuiAccAgent"; }

    // The library's seeds once per process (a client started again in the
    // same process asks again), then the menu and the voucher screens.
    static void InitSeeds(TSeedItems* vSeeds);
    // The base's; a new firm's first administrator's log-in then makes its
    // first accounting kinds, once.
    void DoOpen(TvqeSession* vSession) override;
    // The base's, then the options "aoptDefaultFormat", "aoptMoneyFormat"
    // and "aoptQuantityFormat" become the framework's number formats.
    void DoOptionsUpdated() override;
};

// The workflow actions of vouchers (document type "Vouchers"), each one
// statement on the workflow's transaction, so a failing stage writes
// nothing: hold or release the voucher, lock or unlock its journal.
class TVouHolddAction : public TDocAction {
public:
    std::string ClassName() const override { return "TVouHolddAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override;
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override;
};

class TVouUnHolddAction : public TDocAction {
public:
    std::string ClassName() const override { return "TVouUnHolddAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override;
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override;
};

class TVouLockdAction : public TDocAction {
public:
    std::string ClassName() const override { return "TVouLockdAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override;
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override;
};

class TVouUnLockdAction : public TDocAction {
public:
    std::string ClassName() const override { return "TVouUnLockdAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override;
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override;
};
