#pragma once

// The parameters' forms of the data-sync reports, each registered under the
// names of the reports it serves: the outside points' entries and their print
// ("reptrvEntiers", "reptrvPrintEntiers"), the own points' bills and their
// print ("repvqposBills", "repvqposPrintBills") and the own points' bookings
// ("repvqposBookings"). A look-up left empty sends 0, a kind box's first
// item 0 (no kind filter).

#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/agenda/agnDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

namespace dasReportForms {
// Each form under its reports' names (once).
void RegisterForms();
} // namespace dasReportForms

// The filters the entries' and the bills' forms share, in rows of two
// columns: materials, accounts, warehouse, category, variety, dates, note,
// branch, sub-account, dealer, ids and the POS user.
class TdasBillsFiltersForm : public TdasReportForm {
public:
    TdasBillsFiltersForm();
    ~TdasBillsFiltersForm() override;
    std::string ClassName() const override { return "TdasBillsFiltersForm"; }

    TBtmElementsEdit MaterialEdit;
    TstcMatGroupsEdit MatGroupEdit;
    TvqaAccountsEdit AccEdit;
    TvqaAccGroupsEdit AccGroupEdit;
    TvqaRegionsEdit RegionEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TWarehousesEdit WarehouseEdit;
    TCategoriesEdit CategoryEdit;
    TVarietiesEdit VarietyEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit NoteEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TagnDealersEdit DealerEdit;
    TprmEdit IDsEdit;
    TvqaAccountsEdit UserEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // The next free row below the form's controls.
    Integer FRow = 0;
    // The form sized to its rows; with vMirror (the last constructor's
    // call, every control placed) turned to the reading direction.
    void Finish(bool vMirror);
};

// The outside points' entries: the shared filters, the point, its till and
// the entry kind ("TrvPos", "TrvPoint", "TrvKind").
class TreptrvEntiersForm : public TdasBillsFiltersForm {
public:
    TreptrvEntiersForm();
    ~TreptrvEntiersForm() override;
    std::string ClassName() const override { return "TreptrvEntiersForm"; }

    TTrvPosesEdit PosEdit;
    TTrvPointsEdit PointEdit;
    TTrvKindsBox KindBox;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The own points' bills: the shared filters, the times of day, the point,
// the document kind and the bills paid in cash, on debt or by bank left out
// ("HideCash", "HideDebt", "HideBank"), and only those not yet reported
// ("NotUploaded").
class TrepvqposBillsForm : public TdasBillsFiltersForm {
public:
    TrepvqposBillsForm();
    ~TrepvqposBillsForm() override;
    std::string ClassName() const override { return "TrepvqposBillsForm"; }

    TprmTimeEdit FromTimeEdit;
    TprmTimeEdit ToTimeEdit;
    TvqePosesEdit PosEdit;
    TvqposMunimentsBox MunBox;
    TprmCheckBox HideCashChk;
    TprmCheckBox HideDebtChk;
    TprmCheckBox HideBankChk;
    TprmCheckBox NotUploadedChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The own points' bookings: material, material group, dates, a text the
// booking's name or code holds and the finished bookings left out.
class TrepvqposBookingsForm : public TdasReportForm {
public:
    TrepvqposBookingsForm();
    ~TrepvqposBookingsForm() override;
    std::string ClassName() const override { return "TrepvqposBookingsForm"; }

    TBtmElementsEdit MaterialEdit;
    TstcMatGroupsEdit MatGroupEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit TextEdit;
    TprmCheckBox HideFinishedChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
