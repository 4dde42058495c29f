#pragma once

// The own points' synchronisation screen ("تزامن نقاط Velqor", seed
// "vqposSync"): the top-level points not suspended, each ticked, the POS user
// and the closing date; its links build one own-POS synchroniser per action
// (freed when the action ends, also when it fails), configured with the
// user, the date and the ticked points (none ticked: every point), and call
// it. The pending summary the synchroniser reads from the points opens in
// TvqeSummaryForm ("استعلام النقاط"), one link per point that gave one.
//
// TdasSummaryGrid is the grid of a summary's amounts, one row per account or
// point; the session summary (VqposSessionSummary.h) shows it too.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <vector>

// A check-box column that toggles in a read-only grid.
class TdasSelectCol : public TprmBooleanColumn {
public:
    std::string ClassName() const override { return "TdasSelectCol"; }

protected:
    bool DoGetOverrideReadOnly() const override { return true; }
};

// The amounts of a summary (TposSummaryInfo), one row each; the titles are
// the store's names of the amounts. With dates, the first and last entry
// times close the row ("yyyy–mm–dd hh:nn:ss", en dashes; empty for none).
class TdasSummaryGrid : public TdasGrid {
public:
    explicit TdasSummaryGrid(bool vWithDates = true, std::string vBankTitle = "Bank");
    std::string ClassName() const override { return "TdasSummaryGrid"; }

    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn *SaleCol = nullptr, *SaleNetCol = nullptr, *SaleDebtCol = nullptr, *SaleCashCol = nullptr;
    TprmCustomColumn *RejectSaleCol = nullptr, *RejectBuyCol = nullptr, *BuyCol = nullptr, *TransCol = nullptr;
    TprmCustomColumn *PaidCol = nullptr, *CashCol = nullptr, *DebtCol = nullptr, *BankCol = nullptr;
    TprmCustomColumn *ReceiveCol = nullptr, *RebateCol = nullptr, *AdditionCol = nullptr, *PaymentsCol = nullptr;
    TprmCustomColumn *PayCountCol = nullptr, *CommissionsCol = nullptr, *CountCol = nullptr, *OthersCol = nullptr;
    TprmCustomColumn *FromDateCol = nullptr, *ToDateCol = nullptr;

    // A row named vName with the entry's amounts.
    void AddSummaryRow(const std::string& vName, const TposSummaryInfo& vInfo);

protected:
    void CreateColumns() override;

private:
    bool FWithDates;
    std::string FBankTitle;
};

namespace vqposSync {
// A time as the summaries write it: "yyyy–mm–dd hh:nn:ss" with en dashes;
// empty for 0.
std::string SummaryTime(TDateTime vTime);
// The points' names in a session summary or a pending summary: entry 0
// reads the translated "syncplug->msgAll".
inline constexpr const char* AllText = "syncplug->msgAll";
inline constexpr const char* SummaryText = "syncplug->msgSummary";
inline constexpr const char* BillsText = "syncplug->msgBills";
inline constexpr const char* ClearDataQuestion = "syncplug->msgClearData";
} // namespace vqposSync

// The points to synchronise: tag the point's id.
class TvqposPosesGrid : public TdasGrid {
public:
    TvqposPosesGrid();
    std::string ClassName() const override { return "TvqposPosesGrid"; }

    TprmCustomColumn* SelectCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* HostCol = nullptr;
    // The points' card on the row's point.
    std::function<void(Int64 vPos)> OnIndicator;

    // A row per listed point, tagged by its id, ticked unless it is
    // suspended, with its host where points have one.
    template <class TPoses> void FillPoses(const TPoses& vPoses) {
        const prmGrids::TUpdateScope update(*this);
        Clear();
        Integer row = 0;
        for (const auto& pos : vPoses) {
            if (!pos.Hit) continue;
            Columns()->GetForceRows(row)->SetTag(pos.Data.ID);
            SetActiveRow(row++);
            SelectCol->SetAsBoolean(!pos.Data.Suspend);
            NameCol->SetAsString(pos.Data.Name);
            if constexpr (requires { pos.Data.Host; }) HostCol->SetAsString(pos.Data.Host);
        }
    }
    // The ids of the ticked rows, in the grid's order.
    std::vector<Integer> TickedPoses();

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};

class TvqposSyncForm : public TdasForm {
public:
    TvqposSyncForm();
    ~TvqposSyncForm() override;
    std::string ClassName() const override { return "TvqposSyncForm"; }

    std::unique_ptr<TvqposPosesGrid> DataGridOwned;
    TvqposPosesGrid& DataGrid;
    TPanel TopPanel;
    TvqaAccDealersEdit UserEdit;
    TprmDateEdit ToDateEdit;

    // The top-level points not suspended, each ticked.
    void LoadData();
    // The ticked points' ids as an array text "{3,7}"; "" when none is ticked.
    std::string ActivePoses();
    // A synchroniser of the user, the date and the ticked points; the caller owns it.
    std::unique_ptr<TvqposSyncer> CreateSyncer();

    void SyncDataClick();
    void SyncElementsClick();
    void SyncImagesClick();
    void SyncAccDeliverClick();
    void ChekDataClick();
    void ClearDataClick();
    // vTag 0: every point's invoices; 1: the ticked points'.
    void ReportEInvoices(Int64 vTag);
    void ShowSummaryClick();
    void ShowSessionSummaryClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;

private:
    // One synchroniser for vRun, freed when it returns or raises.
    void WithSyncer(const std::function<void(TvqposSyncer&)>& vRun);
};

// The pending summary of the points: one link per point that gave one, the
// amounts of the shown point per POS user (entry 0 all of them).
class TvqeSummaryForm : public TdasForm {
public:
    TvqeSummaryForm();
    ~TvqeSummaryForm() override;
    std::string ClassName() const override { return "TvqeSummaryForm"; }

    // The points (by id) and their summaries; the first point that has one is shown.
    void Load(TVqePoses vPoses, TvqeSummary vSummary);
    Integer vqePos() const { return FvqePos; }
    void SetvqePos(Integer Value);
    void ShowPosSummary(Integer vPos);

    std::unique_ptr<TdasSummaryGrid> SummaryGridOwned;
    TdasSummaryGrid& SummaryGrid;
    const TKeyArray& Accounts() const { return FAccounts; }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    Integer FvqePos = 0;
    TKeyArray FAccounts;
    TVqePoses FvqePoses;
    TvqeSummary FSummary;
};

namespace vqposSync {
// Opens the pending summary modally; true when it closed with OK.
bool ShowSummary(TVqePoses vPoses, TvqeSummary vSummary);
} // namespace vqposSync
