#pragma once

// The own points' import sessions ("استعلام النقاط", seed
// "VqposSessionSummary"): the sessions newest first with the number of their
// POS bills (those without bills only with the parameter "ShowEmpty"); for
// the chosen one the amounts per point (entry 0 all of them) and the ERP
// bills it produced, a bill's indicator opening it in its document form.
// The parameter "ID" chooses the session on opening (an unknown one: the
// first row).

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/plugin/vqposSync.h"

#include "base/db/kvcSQL.h"

#include <memory>
#include <string>

class TvqposSessionsGrid : public TdasGrid {
public:
    TvqposSessionsGrid();
    std::string ClassName() const override { return "TvqposSessionsGrid"; }

    TprmCustomColumn* ShsIDCol = nullptr;
    TprmCustomColumn* ShsDateCol = nullptr;
    TprmCustomColumn* ShsCountCol = nullptr;

    // A row per session the command selects (vIDField, vDateField and
    // "Count"), tagged by its id; the row of vFind, or -1.
    Integer Fill(TkvcSQLCommand& vCommand, const char* vIDField, const char* vDateField, Int64 vFind);

protected:
    void CreateColumns() override;
};

// The ERP bills of a session: tag the bill, number its document kind.
class TvqposSessionBillsGrid : public TdasGrid {
public:
    TvqposSessionBillsGrid();
    std::string ClassName() const override { return "TvqposSessionBillsGrid"; }

    TprmCustomColumn *BilIDCol = nullptr, *BilMunimentCol = nullptr, *BilDateCol = nullptr;
    TprmCustomColumn *BilWarehouseCol = nullptr, *BilAccountCol = nullptr, *BilDealerCol = nullptr;
    TprmCustomColumn *BilBranchCol = nullptr, *BilSubAccountCol = nullptr;

    // The bill of the row in its document form.
    void OpenBill(Integer vRow);
    // The bills of session vSession, under a caption naming it.
    void Fill(Integer vSession, const TvqeBills& vBills);

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};

class TVqposSessionSummaryForm : public TdasForm {
public:
    TVqposSessionSummaryForm();
    ~TVqposSessionSummaryForm() override;
    std::string ClassName() const override { return "TVqposSessionSummaryForm"; }

    // The sessions again; the row of FID current, else the first.
    void LoadSessions();
    Integer vqeSession() const { return FvqeSession; }
    // Another session is shown; the same one again reloads nothing.
    void SetvqeSession(Integer Value);
    void ShowSessionSummary(Integer vID);

    std::unique_ptr<TvqposSessionsGrid> vqeSessionGridOwned;
    TvqposSessionsGrid& vqeSessionGrid;
    std::unique_ptr<TdasSummaryGrid> SummaryGridOwned;
    TdasSummaryGrid& SummaryGrid;
    std::unique_ptr<TvqposSessionBillsGrid> BillsGridOwned;
    TvqposSessionBillsGrid& BillsGrid;
    // How many times the right-hand grids were filled.
    Integer ShownCount() const { return FShownCount; }

protected:
    void DoParamsChanged() override;

private:
    Integer FvqeSession = 0;
    TVqePoses FvqePoses;
    Integer FID = 0;
    bool FShowEmpty = false;
    Integer FShownCount = 0;
};

namespace VqposSessionSummary {
// The statement of LoadSessions (vShowEmpty lists the sessions without bills).
std::string SessionsSQL(bool vShowEmpty);
} // namespace VqposSessionSummary
