#pragma once

// The journal voucher viewer ("سند"): the vouchers of one journal (the
// header a document shares with its vouchers), read-only, one at a time,
// with a link per voucher to switch between them. An administrator may
// also hold or release the voucher shown.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ViewJurVouchers {

inline constexpr std::string_view Caption = "سند";
// The colour of the link of the voucher shown.
inline constexpr TColor ShownColor = 255;

} // namespace ViewJurVouchers

class TViewJurVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaVouItemsGrid> FVouItemsGrid;

public:
    TViewJurVouchersForm();
    ~TViewJurVouchersForm() override;
    std::string ClassName() const override { return "TViewJurVouchersForm"; }

    Int64 JournalID() const { return FJournal; }
    // The journal and its children as integer array text.
    const std::string& JurIDs() const { return FJurIDs; }
    // The journal's vouchers in id order.
    const std::vector<Int64>& Vouchers() const { return FVouchers; }
    Integer VouMuniment() const { return FVouMuniment; }
    Int64 VouRefID() const { return FVouRefID; }

    // The journal's vouchers again; shows the one the "ID" parameter names
    // when it is one of them, else the first (read again when it is shown).
    void LoadVouchers();
    // Shows voucher vID of the journal.
    void ShowVoucher(Int64 vID);
    // After the confirmation, the voucher shown is held or released (the
    // other state) and read again.
    void HoldVoucherClick();
    void ShowRefClick();
    // The information panel of the voucher shown.
    void UpdateInfo();

    // The links of the last build, by voucher id order; the hold link
    // (nullptr for a user who is no administrator).
    const std::vector<TToolLink*>& VoucherLinks() const { return FVoucherLinks; }
    TToolLink* HoldLink() const { return FHoldLink; }
    TToolLink* RefLink() const { return FRefLink; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaAccountsEdit AccEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaBatchesEdit BatchEdit;
    TprmLabelControl InfoControl;
    TvqaVouItemsGrid& VouItemsGrid;

protected:
    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void UpdateSelectParams(TkvcSQLCommand& Command) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    bool DoUseJurID() override { return true; }
    bool DoGetReadOnly() override { return true; }
    Integer GetMuniment() override { return 0; }
    bool DoCheckHiddenItems() override { return false; }
    void DoUpdateSecurity(TPrivileges* vPrivileges) override;
    void DoLoadID(Int64 vID) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    Int64 FJournal = 0;
    std::string FJurIDs;
    Integer FVouMuniment = 0;
    Int64 FVouRefID = 0;
    std::vector<Int64> FVouchers;
    std::vector<TToolLink*> FVoucherLinks;
    TToolLink* FHoldLink = nullptr;
    TToolLink* FRefLink = nullptr;
};
