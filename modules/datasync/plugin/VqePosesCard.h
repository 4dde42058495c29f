#pragma once

// The own points' card ("نقطة بيع Velqor", seed "VqePosesCard"): a top-level
// point of VqePoses with its host, warehouse, branch, kinds, accounts and
// groups on seven pages, and a tag per top-level point down the side (a
// suspended one grey with a red caption). Sub-points (VqposParent the
// point) are never in its records, find edit or tags: they are listed by
// TVqeSubPosesForm ("نقاط فرعيه") and edited in TEditVqposSubPosForm
// ("نقطه فرعيه"). A point's options profile opens in the POS options
// editor and is stored only when the editor answers OK.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmTags.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

namespace VqePosesCard {
// A suspended point's tag and caption colours.
inline constexpr TColor SuspendedColor = 13882323;
inline constexpr TColor SuspendedFontColor = 255;
inline constexpr const char* NoCodeMsg = "الرمز غير محدد";
inline constexpr const char* NoHostMsg = "المخدم غير محدد";
// The options profile of point vPos edited under vTitle; stored only on OK.
bool EditPosOptions(Integer vPos, const std::string& vTitle);
} // namespace VqePosesCard

class TVqePosesCardForm : public TdasDBForm {
public:
    TVqePosesCardForm();
    ~TVqePosesCardForm() override;
    std::string ClassName() const override { return "TVqePosesCardForm"; }

    TvqeDBEdit NameEdit, CodeEdit, HostEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBCheckBox SuspendChk;
    // Accounts page.
    TvqaAccGroupsEdit AccGroupEdit, ExpenseGroupEdit, RevenueGroupEdit, EmpGroupEdit, DlrGroupEdit;
    TvqeDscGroupsEdit AccDscGroupEdit;
    TVqposPmnGroupsEdit PaymentsGroupEdit;
    // Materials page.
    TstcMatGroupsEdit MatGroupEdit;
    TPricesEdit SalePriceEdit;
    TstcDescriptorsEdit MatDscIndexEdit, MatDscLangEdit;
    TvqeDBEdit OfferCodeEdit;
    TSclgEdit SclsGroupEdit;
    TvqeDBEdit BokCodeEdit;
    // Documents page.
    TstcSaleMunimentsEdit SaleMunimentEdit;
    TstcRetSaleMunimentsEdit RetSaleMunimentEdit;
    TstcBuyMunimentsEdit BuyMunimentEdit;
    TstcRetBuyMunimentsEdit RetBuyMunimentEdit;
    TstcSaleMunimentsEdit DeliverMunimentEdit;
    TstcPaymentMunimentsEdit AttachMunimentEdit;
    TvqaPayMunimentsEdit OffersMunimentEdit;
    TVqposPayMunimentsEdit ReceiptMunimentEdit, PayMunimentEdit;
    // Data page.
    TvqaAccountsEdit AccCashEdit, AccDiffEdit, AccSaleEdit, AccRetSaleEdit, AccBuyEdit, AccRetBuyEdit,
        AccCommissionEdit, AccRoundEdit;
    // Options page.
    TvqeDBCheckBox FilterBarcodeChk, SyncUpToDateChk, ExportOnlyChk, SlowNetworkChk;
    TvqeDBNumberEdit HourShiftEdit;
    TVqposTblGroupsEdit TblGroupEdit;
    // Point page.
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit FromNumberEdit, ToNumberEdit;
    // E-invoice page.
    TEinvAgentsBox EinvAgentBox;

    TprmPageControl PageControl;
    std::unique_ptr<TTagsControl> PosesTagsOwned;
    TTagsControl& PosesTags;

    // The tags again: one per top-level point in id order, the current one selected.
    void BuildTags();
    void PosesTagsTagClick(TCustomTag* vTag);
    void OptionsClick();
    void SubPosesClick();
    void vqposReportDesignClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void InitPostValidators() override;
    void DoLoadID(Int64 vID) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    std::vector<TprmPageItem*> FPages;
};

// A double click edits the current sub-point.
class TVqeSubPosesGrid : public TdasGrid {
public:
    std::string ClassName() const override { return "TVqeSubPosesGrid"; }
    std::function<void()> OnDoubleClick;
    void DblClick() override {
        TdasGrid::DblClick();
        if (OnDoubleClick) OnDoubleClick();
    }
};

// The sub-points of one point, with the find text over name and code.
class TVqeSubPosesForm : public TdasForm {
public:
    TVqeSubPosesForm();
    ~TVqeSubPosesForm() override;
    std::string ClassName() const override { return "TVqeSubPosesForm"; }

    Integer FID = 0;
    std::unique_ptr<TVqeSubPosesGrid> SubPosesGridOwned;
    TVqeSubPosesGrid& SubPosesGrid;
    TprmCustomColumn *NameCol = nullptr, *CodeCol = nullptr, *SuspendCol = nullptr;
    TPanel FindPanel;
    TprmEdit FindEdit;

    void Reload();
    // The dialog on sub-point vID (0: a new one); the list again after OK.
    void EditSubPos(Int64 vID);
    void EditSubPos();
    // After "accounts->msgDeleteSelected", the current sub-point deleted.
    void DeleteClick();
    void OptionsClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
};

class TEditVqposSubPosForm : public TdasForm {
public:
    TEditVqposSubPosForm();
    ~TEditVqposSubPosForm() override;
    std::string ClassName() const override { return "TEditVqposSubPosForm"; }

    Integer FParent = 0;
    Integer FID = 0;
    TprmEdit NameEdit;
    TprmEdit CodeEdit;
    TprmCheckBox SuspendChk;

    void Load();
    void Save();
    bool CloseQuery() override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
};

namespace VqePosesCard {
// The sub-points of vPos, modally; true on OK.
bool DoEditSubPoses(Integer vPos);
// The sub-point dialog for (vParent, vID), modally; true when it saved.
bool DoEditSubPos(Integer vParent, Int64 vID);
inline constexpr const char* NoNameMsg = "يجب ادخال اسم";
inline constexpr const char* NoSubCodeMsg = "يجب ادخال رمز";
} // namespace VqePosesCard
