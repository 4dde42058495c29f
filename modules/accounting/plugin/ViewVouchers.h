#pragma once

// The voucher viewer ("سند"): any single voucher, whatever document kind
// wrote it (a bill, a payment, an order), read-only, with a link back to
// the document that wrote it.

#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include <memory>
#include <string>
#include <string_view>

namespace ViewVouchers {

inline constexpr std::string_view SeedName = "ViewVouchers";
inline constexpr std::string_view Caption = "سند";
inline constexpr std::string_view ReportName = "repVouPrint";

} // namespace ViewVouchers

class TViewVouchersForm : public TvqaVouchersForm {
    std::unique_ptr<TvqaVouItemsGrid> FVouItemsGrid;

public:
    TViewVouchersForm();
    ~TViewVouchersForm() override;
    std::string ClassName() const override { return "TViewVouchersForm"; }

    // Of the voucher shown: the kind that wrote it and its document's id.
    Integer VouMuniment() const { return FVouMuniment; }
    Int64 VouRefID() const { return FVouRefID; }
    // Opens the document of the voucher: its kind's form on the document
    // (fixed on it), or on the voucher itself when it names no document.
    void ShowRefClick();
    // The link of the last build; nullptr before one or without a kind.
    TToolLink* RefLink() const { return FRefLink; }

    vqaVoucherScreens::TVoucherHeader Header;
    TvqaAccountsEdit AccEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaVouItemsGrid& VouItemsGrid;

protected:
    std::string DefaultsProfileName() override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    Integer GetMuniment() override { return FVouMuniment; }
    bool DoGetReadOnly() override { return true; }
    bool DoCheckHiddenItems() override { return false; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    std::string DoGetReportName() override { return std::string(ViewVouchers::ReportName); }
    void DoGetActivityData(TvqeActivityData& vData) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    Integer FVouMuniment = 0;
    Int64 FVouRefID = 0;
    TToolLink* FRefLink = nullptr;
};

namespace ViewVouchers {

// What the viewers' "ShowRefClick" opens: the kind's form with "ID" the
// document and "FixRefID", or, without a document, on voucher vVoucher.
void ShowRef(Integer vKind, Int64 vRefID, Int64 vVoucher);

// The header controls of both viewers, bound to the voucher's fields, in
// the rows from vRow on.
void PlaceHeader(TWinControl* vParent, vqaVoucherScreens::TVoucherHeader& vHeader, TvqaAccountsEdit& vAccEdit,
                 TvqaAccDealersEdit& vAccDealerEdit, TvqaBranchesEdit& vBranchEdit);

} // namespace ViewVouchers
