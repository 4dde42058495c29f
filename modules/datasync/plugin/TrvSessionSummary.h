#pragma once

// The outside points' import sessions ("استعلام النقاط", seed
// "trvSessionSummary", modal): the sessions newest first with the number of
// their staged Tarvel bills (those without bills only with the parameter
// "ShowEmpty"), docked beside the amounts of the chosen session per point
// (entry 0 all of them) and the ERP bills it produced. The parameter "ID"
// chooses the session on opening (an unknown one: the first row).

#include "modules/datasync/plugin/VqposSessionSummary.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TtrvSessionSummaryForm : public TdasForm {
public:
    TtrvSessionSummaryForm();
    ~TtrvSessionSummaryForm() override;
    std::string ClassName() const override { return "TtrvSessionSummaryForm"; }

    // The sessions again; the row of FID current, else the first.
    void LoadSessions();
    Integer trvSession() const { return FtrvSession; }
    // Another session is shown; the same one again reloads nothing.
    void SettrvSession(Integer Value);
    void ShowSessionSummary(Integer vID);

    std::unique_ptr<TvqposSessionsGrid> trvSessionGridOwned;
    TvqposSessionsGrid& trvSessionGrid;
    std::unique_ptr<TdasSummaryGrid> SummaryGridOwned;
    TdasSummaryGrid& SummaryGrid;
    std::unique_ptr<TvqposSessionBillsGrid> BillsGridOwned;
    TvqposSessionBillsGrid& BillsGrid;
    TPanel ToolsPanel;
    TButton CloseBtn;
    // How many times the summary and bills were filled.
    Integer ShownCount() const { return FShownCount; }

protected:
    void DoParamsUpdated() override;

private:
    Integer FtrvSession = 0;
    TtrvPoses FtrvPoses;
    Integer FID = 0;
    bool FShowEmpty = false;
    Integer FShownCount = 0;
};

namespace TrvSessionSummary {
// The statement of LoadSessions (vShowEmpty lists the sessions without bills).
std::string SessionsSQL(bool vShowEmpty);
} // namespace TrvSessionSummary
