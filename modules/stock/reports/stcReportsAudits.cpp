// The bills section of the audit report (part of the unit stcReports).
#include "modules/stock/reports/stcReportsAudits.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Extends the bills section of the audit report with the SQL that reads the bill columns, the
// cells that show them and the requests that tie each cell to its column. Each step of
// TBilAuditsProvider calls TAuditsProvider first and then adds its own part. One list of cell
// classes and names feeds both the layouts and the requests, so its names must equal the columns
// or aliases DoGatherSQL selects.
struct TstcraLayout {
    TkvrLayoutClass Class;
    const char* Name;
};

std::vector<TstcraLayout> stcraLayouts() {
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    return {{LayoutClassOf<TpmrDateTimeLayout>(), "BilDate"},
            {text, "BaccName"},
            {text, "BmatName"},
            {text, "BrawName"},
            {text, "BdlrName"},
            {text, "BwhrName"},
            {text, "BwrtName"},
            {text, "BbrnName"},
            {text, "BbntName"},
            {text, "BsbaName"},
            {money, "BilDebit"},
            {money, "BilCredit"},
            {money, "BilDiscount"},
            {LayoutClassOf<TpmrIntegerLayout>(), "BilCount"},
            {text, "BilDoc"},
            {text, "BilNote"}};
}

} // namespace

void TBilAuditsProvider::DoGatherSQL(TSQLGather& vGather) {
    TAuditsProvider::DoGatherSQL(vGather);
    vGather.TableName = TSQLName("viewBilAudits");
    vGather.RegisterField(std::vector<TSQLName>{"BilMuniment", "BilDate", "BilDebit", "BilCredit", "BilDiscount",
                                                "BilCount", "BilDoc", "BilNote"});
    // Accounts is joined four times, Warehouses and Branches twice each, so the table alias alone
    // decides whose name a column holds: ww is the bill's warehouse, wt its destination. BaccCode
    // is selected too, though the cell list has no cell for it.
    const std::pair<const char*, const char*> names[] = {
        {"aa.\"ElmName\"", "BaccName"}, {"aa.\"ElmCode\"", "BaccCode"}, {"mm.\"ElmName\"", "BmatName"},
        {"rr.\"ElmName\"", "BrawName"}, {"dd.\"ElmName\"", "BdlrName"}, {"ww.\"ElmName\"", "BwhrName"},
        {"wt.\"ElmName\"", "BwrtName"}, {"bb.\"ElmName\"", "BbrnName"}, {"bt.\"ElmName\"", "BbntName"},
        {"ss.\"ElmName\"", "BsbaName"}};
    for (const auto& [source, alias] : names)
        vGather.RegisterField(TSQLName(TSQLText::Trusted(source)), false, TSQLName(std::string(alias)));
    // Left joins: a bill that names no such element keeps its rows.
    const char* const joins[] = {
        "left join \"Accounts\" mm on mm.\"ElmID\" = \"BilAccMaterial\"",
        "left join \"Accounts\" rr on rr.\"ElmID\" = \"BilAccRaw\"",
        "left join \"Accounts\" aa on aa.\"ElmID\" = \"BilAccount\"",
        "left join \"Accounts\" dd on dd.\"ElmID\" = \"BilAccDealer\"",
        "left join \"Warehouses\" ww on ww.\"ElmID\" = \"BilWarehouse\"",
        "left join \"Warehouses\" wt on wt.\"ElmID\" = \"BilToWarehouse\"",
        "left join \"Branches\" bb on bb.\"ElmID\" = \"BilBranch\"",
        "left join \"Branches\" bt on bt.\"ElmID\" = \"BilToBranch\"",
        "left join \"SubAccounts\" ss on ss.\"ElmID\" = \"BilSubAccount\""};
    // Trusted takes the text as it stands, so only literals may go into these lists and never a
    // value that a user typed.
    for (const char* join : joins)
        vGather.RegisterJoin(TSQLText::Trusted(join));
}

void TBilAuditsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAuditsProvider::DoInitLayouts(vGroups);
    if (vGroups == nullptr) return;
    // The document kind gets its own layout here and is therefore not in the cell list.
    CreateMunimentLayout(vGroups, "Bills", "BilMuniment");
    for (const TstcraLayout& layout : stcraLayouts())
        vGroups->CreateLayout("Bills", layout.Class, layout.Name, nullptr, 0, 0, nullptr, {}, {}, "", layout.Name);
}

void TBilAuditsProvider::DoInitRequests() {
    TAuditsProvider::DoInitRequests();
    // Without a report there is nothing to attach the requests to.
    if (Report() == nullptr) return;
    for (const TstcraLayout& layout : stcraLayouts())
        (void)TvqDBRequest::Create(Report(), layout.Name, ItemsCMD());
}
