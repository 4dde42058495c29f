#pragma once

// The guarantees' reports and the material-balances parameters form (unit
// grntReports).
//
// TrepgrntSerials lists the serials of the guarantee bills' lines only (the
// kinds' view's "MnoIsGrnt"); each row's "Number" is the serial's index and
// breaks the page after it, so that a design prints one serial a page.
// grntReports::TrepPrintGurarantee, the guarantee kind's print, takes the
// serials of the guarantee and of the hotel bill kinds, which name the same
// print ("repPrintGurarantee"). TrepgrntMatBalances lists the material
// balances books apart, then by parent and by name; TrepgrntMatBalancesForm
// ("ارصدة المواد") gives its parameters.

#include "modules/guarantees/grntCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/reports/vqaReports.h"
#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsCosts.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsMbrGroups.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class TgrntReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "TgrntReport"; }
};

class TgrntHeaderDetailReport : public TgrntReport {
public:
    using TgrntReport::TgrntReport;
    std::string ClassName() const override { return "TgrntHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class TgrntDetailReport : public TgrntReport {
public:
    using TgrntReport::TgrntReport;
    std::string ClassName() const override { return "TgrntDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TrepgrntSerials : public TrepSerials {
public:
    using TrepSerials::TrepSerials;
    std::string ClassName() const override { return "TrepgrntSerials"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherSQL(TvqaGather& vGather) override;
    // The firm's stored design, else, when the client's seed asks for it,
    // the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override;
    // The condition on the kinds' view that keeps a line's kind.
    virtual TSQLText KindsCondition();
};

namespace grntReports {

// The guarantee and the hotel bill kinds' print ("repPrintGurarantee").
class TrepPrintGurarantee : public TrepgrntSerials {
public:
    using TrepgrntSerials::TrepgrntSerials;
    std::string ClassName() const override { return "TrepPrintGurarantee"; }

protected:
    TSQLText KindsCondition() override;
};

// The report form under "repgrntMatBalances", once.
void RegisterReportForms();

// Right to left, a report form's filters grid, made with its first
// parameters, widens the form on its left: the form's rows, anchored to its
// right edge before the grid is made, keep their place from that edge.
void KeepRowsBesideFiltersGrid(TvqeReportForm& vForm);

} // namespace grntReports

class TrepgrntMatBalances : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepgrntMatBalances"; }

protected:
    std::unique_ptr<TBufIndexer> CreateIndexer() override;
};

class TrepgrntMatBalancesForm : public TstcReportForm {
    // Made before the references below, which name them.
    std::unique_ptr<TgrntBillsMunListBox> FMunimentsListBox;
    std::unique_ptr<TstcSQLDescriptorsGrid> FSQLDescriptorsGrid;

public:
    TrepgrntMatBalancesForm();
    ~TrepgrntMatBalancesForm() override;
    std::string ClassName() const override { return "TrepgrntMatBalancesForm"; }

    TMaterialsEdit MatEdit;
    TMaterialsEdit MatParentEdit;
    TstcMatGroupsEdit MatGroupEdit;
    TvqaAccountsEdit AccEdit;
    TvqaAccGroupsEdit AcgEdit;
    TvqaRegionsEdit RgnEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountsEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit BilNoteEdit;
    TWarehousesEdit WarehouseEdit;
    TprmEdit BtmNoteEdit;
    TCategoriesEdit CategoryEdit;
    TVarietiesEdit VarietyEdit;
    TgrntBillsMunListBox& MunimentsListBox;
    TstcSQLDescriptorsGrid& SQLDescriptorsGrid;
    TprmCheckBox ShowBooksChk;
    TprmCheckBox ShowEmptyChk;
    TprmCheckBox ShowZeroChk;
    TprmCheckBox ShowDebitChk;
    TprmCheckBox ShowCreditChk;

protected:
    void DoParamsChanged() override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
