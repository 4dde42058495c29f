// The bill lines report (part of the unit stcReports).

#include "modules/stock/reports/stcReportsLines.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/reports/vqaReports.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/params/pmpUtils.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

const TpmrReportTable stcrlBilItemsTable("TrepBilItems", &TpmrCustomReport::Table);

// The kinds whose lines carry cost prices: opening stock, purchases and
// purchase returns.
const std::vector<Byte>& stcrlCostKinds() {
    // MakeGather passes these to EnumKinds and masks the money of the lines whose kind is in the
    // result.
    static const std::vector<Byte> kinds{1, 10, 12};
    return kinds;
}

// A column of the lines statement that only cells read, and the layouts of
// those cells: it is selected when one of them is shown (or when the report
// selects every column). The layout of the column's own name is among them.
struct TstcrlColumn {
    const char* Name;
    // Views of string literals, which outlive the table; a name built at run time would leave a
    // dangling view here.
    std::vector<std::string_view> Cells;
};

// The bill's and the line's columns, the masked money aside.
const std::vector<TstcrlColumn>& stcrlCellColumns() {
    // The lists follow what the cells really read. "BilCost" names "BtmCostPrice" because
    // BtmCostPrice() adds BtmExtrCost(), which reads it. When a cell's code starts to read another
    // column, the cell must be added to that column's list, or the column is missing from the
    // statement whenever that cell is shown without the others.
    static const std::vector<TstcrlColumn> columns{
        {"JurIsLocked", {"JurIsLocked"}},
        {"BilMuniment", {"BilMuniment"}},
        {"BilDate", {"BilDate", "BilAge"}},
        {"BilBranch", {"BilBranch"}},
        {"BilToBranch", {"BilToBranch"}},
        {"BilWarehouse", {"BilWarehouse"}},
        {"BilToWarehouse", {"BilToWarehouse"}},
        {"BilDoc", {"BilDoc"}},
        {"BilNote", {"BilNote"}},
        {"BilCost", {"BilCost", "BtmExtraCost", "BtmCostPrice"}},
        {"BilRefID", {"BilRefID"}},
        {"BilCur", {"BilCur", "BilCurTotal", "BilPaid", "BilRemain"}},
        {"BilDiscountRate", {"BilDiscountRate"}},
        {"BilCommission", {"BilCommission"}},
        {"BilAccDealer", {"BilAccDealer"}},
        {"BilCount", {"BilCount"}},
        {"BilRound", {"BilRound"}},
        {"BilCreateDate", {"BilCreateDate", "BilQR"}},
        {"BtmBarcode", {"BtmBarcode"}},
        {"BtmCategory", {"BtmCategory"}},
        {"BtmVariety", {"BtmVariety"}},
        {"BtmWarehouse", {"BtmWarehouse"}},
        {"BtmAccount", {"BtmAccount"}},
        {"BtmBranch", {"BtmBranch"}},
        {"BtmSubAccount", {"BtmSubAccount"}},
        {"BtmDate", {"BtmDate"}},
        {"BtmUntSize", {"BtmUntSize", "BtmSize"}},
        {"BtmCur", {"BtmCur", "BtmPreTotal", "BtmPreTax", "BtmTotalPrice"}},
        {"BtmEqu", {"BtmEqu", "BtmCostPrice"}},
        {"BtmDiscountRate", {"BtmDiscountRate"}},
        {"BtmIncrementRate", {"BtmIncrementRate"}},
        {"BtmTaxRate", {"BtmTaxRate"}},
        {"BtmNote", {"BtmNote"}},
        // The line's serials, joined by DoGatherSerialsSQL.
        {"BtsSerial", {"BtsSerial"}},
        {"BtxdRates", {"BtxdRates"}},
        {"BtxdValue", {"BtxdValue", "BilQR"}},
        {"BiplValue", {"BiplValue"}},
        {"BiplPay", {"BiplPay"}},
        {"BiplPayMuniment", {"BiplPayMuniment"}},
        {"PrntCount", {"PrntCount", "AplgCount"}},
        // The points the bill moved and its account's membership and points.
        {"BpntdDebit", {"BpntdDebit"}},
        {"BpntdCredit", {"BpntdCredit"}},
        {"ApntdMshpName", {"ApntdMshpName"}},
        {"ApntdMshpCode", {"ApntdMshpCode"}},
        {"ApntdDebit", {"ApntdDebit"}},
        {"ApntdCredit", {"ApntdCredit"}},
    };
    return columns;
}

// The line's money that a cost line masks, the total aside (always selected).
const std::vector<TstcrlColumn>& stcrlMaskedColumns() {
    // Kept apart because MakeGather may wrap these in a case expression. The same rule holds for
    // the lists: "BtmTax" names "BtmCostPrice" because the cost price subtracts the tax.
    static const std::vector<TstcrlColumn> columns{
        {"BtmPrice", {"BtmPrice", "BtmPreTotal", "BtmPreTax"}},
        {"BtmDiscount", {"BtmDiscount", "BtmPreTax"}},
        {"BtmIncrement", {"BtmIncrement", "BtmPreTax"}},
        {"BtmTax", {"BtmTax", "BtmPreTotal", "BtmCostPrice"}},
        {"BtmCurTotal", {"BtmCurTotal"}},
        {"BtmBilDiscount", {"BtmBilDiscount"}},
    };
    return columns;
}

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrlParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer without a reference count, so
    // releasing it deletes nothing.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

} // namespace

// ---- the current row -------------------------------------------------------------------------

bool TrepBilItems::HasRow() const {
    const TkvcSQLCommand* command = DetailCMD();
    // False without a command and also past the last row, so cell handlers that test it stay off a
    // finished result.
    return command != nullptr && !command->Done();
}

// This and the three readers below take the named column of the detail command's current row, so
// they are meant for use while HasRow() is true, and for columns the statement selects.
Currency TrepBilItems::MoneyOf(const char* vName) const {
    return kvFields::ReadAsCurrency(Field(vName));
}

double TrepBilItems::DoubleOf(const char* vName) const {
    return kvFields::ReadAsDouble(Field(vName));
}

Int64 TrepBilItems::Int64Of(const char* vName) const {
    return kvFields::ReadAsInt64(Field(vName));
}

Integer TrepBilItems::IntOf(const char* vName) const {
    return kvFields::ReadAsInteger(Field(vName));
}

// ---- parameters ----------------------------------------------------------------------------------

void TrepBilItems::DoGatherReportParams() {
    TrepBills::DoGatherReportParams();
    // A printer other than 0 narrows the lines in MakeGather. "UseBtmBarcode" is not used by this
    // report's own statement; TrepBarcodePrint picks its join by it.
    SetParam("MatPrinter", prmMatPrinter);
    SetParam("UseBtmBarcode", prmUseBtmBarcode, false);
}

// ---- the statement -------------------------------------------------------------------------------

bool TrepBilItems::SelectsFor(const std::vector<std::string_view>& vLayouts) {
    // A report that turns this off, as TrepBarcodePrint and TrepBtmTaxes do, gets every optional
    // column, because its code reads columns whose cells may be hidden.
    if (!DoSelectShownColumnsOnly()) return true;
    const TShownLayouts shown(*this);
    // One shown layout is enough to select the column.
    return std::ranges::any_of(vLayouts, [&shown](std::string_view vLayout) { return shown(vLayout); });
}

// Builds the whole statement: the source of the lines, the columns, the joins, the filters and the
// order, then the e-invoice and serial joins and last the hook for derived reports. Joins that
// refer to a column of another join come after it.
TvqaGather TrepBilItems::MakeGather() {
    TvqaGather gather;
    // The lines of the bills asked for are read before anything is joined.
    if (!rtl::Trim(prmBilID).empty()) {
        // All columns are taken, so the outer statement can use the same names whether it reads
        // this result or the table itself.
        TSQLGather lines("BilItems");
        lines.RegisterField(TSQLName("*"));
        lines.FilterFromTo(TSQLName("BtmMaster"), prmBilID);
        gather.Create(TSQLName("BtmCTE"));
        // Defines the name that the gather was just created on.
        gather.RegisterWithStatement(TSQLText("\"BtmCTE\" as (%s)"), {lines.MakeSelectSQL()}, false);
    } else {
        gather.Create(TSQLName("BilItems"));
    }
    // The columns the report's own code reads on every row: the bill's
    // keys and payment state, the line's keys, quantities and running figures.
    gather.RegisterField(std::vector<TSQLName>{"SesUser", "JurElmDebit", "JurElmCredit", "BilID", "BilJournal",
                                               "JurMunNumber", "BilAccount", "BilSubAccount", "BilCurDebit",
                                               "BilCurCredit", "BilEqu", "BilDiscount", "BilDebit", "BilCredit"});
    gather.RegisterField(std::vector<TSQLName>{"BtmMaster", "BtmNumber", "BtmMuniment", "BtmElement", "BtmUnity",
                                               "BtmBatch", "BtmQnt", "BtmDebit", "BtmCredit"});
    // With "BilAge" shown and "BilDate" hidden, "BilDate" is still selected, because its list
    // names both cells.
    for (const TstcrlColumn& column : stcrlCellColumns())
        if (SelectsFor(column.Cells)) gather.RegisterField(TSQLName(std::string(column.Name)));

    // The cost side of the trade is shown only to users with the right.
    TvqeSession* session = vqeSession();
    const bool connected = session != nullptr && session->Connected();
    // The line's money: what a cost line masks (its share of the bill's
    // discount tells its price as its total does); the total always, for
    // the running values.
    std::vector<const char*> maskedMoney{"BtmTotal"};
    // Gathered once and used by both branches below, so the two forms of the statement give the
    // same set of columns.
    for (const TstcrlColumn& column : stcrlMaskedColumns())
        if (SelectsFor(column.Cells)) maskedMoney.push_back(column.Name);
    if (connected && session->IsAllow("stcReportCostPrices")) {
        for (const char* name : maskedMoney)
            gather.RegisterField(TSQLName(std::string(name)));
    } else {
        std::string kinds;
        if (connected)
            for (const Integer kind : session->Muniments().EnumKinds(stcrlCostKinds()))
                kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
        // The kinds become a PostgreSQL array literal: 1, 10 and 12 give {1,10,12}. The text is
        // made of integers, commas and braces.
        const TSQLText array = TSQLText::Trusted("{" + kinds + "}");
        // The expression keeps the column's own name, so the readers and requests need not know
        // about the mask. A masked line with a total of 500 arrives as 0, and what is derived from
        // it, such as the running total and the cost price, is then worked out from that 0.
        for (const char* name : maskedMoney) {
            const TSQLText field = TSQLText::Trusted(name);
            gather.RegisterField(TSQLText("case when \"BtmMuniment\" = any ('%s') then 0 else \"%s\" end \"%s\""),
                                 {array, field, field});
        }
    }

    // Brings in the bill's columns, which the joins and filters below use. A line whose bill is
    // not in the view is left out.
    gather.RegisterJoin(TSQLText("inner join \"viewBillsEX\" on \"BilID\" = \"BtmMaster\""));
    // Both the upload columns and their join are skipped when none of these cells is shown.
    if (SelectsFor({"BilWebURL", "UpsKey", "UpsAgent"})) {
        gather.RegisterField(std::vector<TSQLName>{"UpsKey", "UpsAgent"});
        gather.RegisterJoin(TSQLText("left join \"viewLastUploads\" on \"UpsGuid\" = 'Bills' and \"UpsID\" = "
                                     "\"BilID\" and \"UpsNumber\" = \"BilMuniment\""));
    }

    // Each tax gets a join of its own under its own alias, which puts the taxes of a line side by
    // side in one row. Tax 3 gives the alias "Tax3" with the columns "Tax3R" and "Tax3V". The
    // joins are left joins, so a line without that tax stays and has nulls there.
    if (UseTaxLayouts()) {
        const TMatTaxesItems& taxes = GetMatClasses()->Taxes();
        for (Integer i = 0; i < taxes.Count(); ++i) {
            const TMatTaxesItem* tax = taxes.Items(i);
            // The names are "Tax<id>", "Tax<id>R" and "Tax<id>V" of a numeric id.
            const TSQLText alias = TSQLText::Trusted(tax->BaseFldName());
            gather.RegisterField(TSQLText("\"%s\".\"%s\" \"%s\""),
                                 {alias, TSQLText("BtxTaxRate"), TSQLText::Trusted(tax->RateFldName())});
            gather.RegisterField(TSQLText("\"%s\".\"%s\" \"%s\""),
                                 {alias, TSQLText("BtxTaxValue"), TSQLText::Trusted(tax->ValueFldName())});
            // The tax id is part of the join condition and not of a filter; as a filter it would
            // drop the lines that lack the tax.
            gather.RegisterJoin(TSQLText("left join \"BtmTaxes\" \"%s\" on \"%s\".\"%s\" = \"%s\" and \"%s\".\"%s\" = "
                                         "\"%s\" and \"%s\".\"%s\" = %d "),
                                {alias, alias, TSQLText("BtxMaster"), TSQLText("BtmMaster"), alias,
                                 TSQLText("BtxNumber"), TSQLText("BtmNumber"), alias, TSQLText("BtxTax"), tax->ID()});
        }
    }

    // An inner join used as a filter: lines stay when their material belongs to the chosen
    // printer. 0 leaves the join out.
    if (prmMatPrinter != 0)
        gather.RegisterJoin(TSQLText("inner join \"viewMpntElements\" on \"MpntID\" = %d and \"Element\" = \"BtmElement\""),
                            {prmMatPrinter});
    // The same for the material class, with 0 for no restriction. The alias keeps the view's
    // column names apart from others in the statement.
    if (prmMatClass != 0)
        gather.RegisterJoin(
            TSQLText("inner join \"viewMatElements\" cc on cc.\"ElmID\" = \"BtmElement\" and cc.\"MatClass\" = %d"),
            {prmMatClass});

    (void)GatherDescSQL(gather, "Bills", "Bills", "BilID");
    (void)GatherDescSQL(gather, "BilItems", "BilItems", "BtmMaster", "BtmNumber");

    stcClasses::ApplyBilItemsParams(gather, stcrlParamsRef(*this));
    // For a user with this setting the accounts asked for also limit the line's own account.
    if (connected)
        if (const TUserItem* user = session->LoginUser(); user != nullptr && user->ReportDepartments) {
            const IMiscParams* params = Params();
            const IParamItem* accounts = params != nullptr ? params->ItemOfName("AccountsArr") : nullptr;
            // A missing bag, a missing item and a blank value all end as an empty text, which adds
            // no filter.
            const std::string text = accounts != nullptr ? rtl::Trim(accounts->GetAsString()) : std::string();
            if (!text.empty())
                gather.FilterCustom(TSQLText("\"BtmAccount\" = any(") +
                                    gather.BindIntArray(vqaClasses::ReadIntArray(text, "AccountsArr")) + ")");
        }

    // The running figures in DetailFetch add up in this order, so a change here changes the
    // balance shown beside each line. Bill and line number settle lines of the same date.
    gather.RegisterOrder(std::vector<TSQLName>{"BtmDate", "BtmMaster", "BtmNumber"}, false);
    DoGatherEInvoiceSQL(gather);
    DoGatherSerialsSQL(gather);
    // Runs last, so that derived reports can join to the columns and tables added above.
    DoGatherSQL(gather);
    return gather;
}

void TrepBilItems::DoGatherEInvoiceSQL(TvqaGather& vGather) {
    // Lists the bill's cells and the cells named after the columns themselves; when none is shown
    // the table is not joined.
    if (!SelectsFor({"BilEInvoiceQR", "BilEInvoiceNumber", "BilEInvoiceRefNumbers", "BilEInvoiceDate",
                     "BilEInvIsStandard", "EinvBarcode", "EinvNumber", "EinvRefNumbers", "EinvIsStandard",
                     "EinvCreateDate"}))
        return;
    vGather.RegisterField(
        std::vector<TSQLName>{"EinvBarcode", "EinvNumber", "EinvRefNumbers", "EinvIsStandard", "EinvCreateDate"});
    // The kind must match together with one of two ids: the bill's own or the one it refers to.
    vGather.RegisterJoin(TSQLText("left join \"EInvoices\" on \"EinvRefMuniment\" = \"BilMuniment\" and "
                                  "(\"EinvRefID\"=\"BilID\" or \"EinvRefID\"=\"BilRefID\")"));
}

void TrepBilItems::DoGatherSerialsSQL(TvqaGather& vGather) {
    // The serials of each line, one text separated by carriage returns,
    // under the columns of their view.
    if (!SelectsFor({"BtsSerial"})) return;
    // Grouped before the join, so a line stays one row: serials A1 and A2 arrive as one text in
    // index order. Joined row by row they would repeat the line, and DetailFetch would count its
    // quantity twice. The column itself is selected through stcrlCellColumns under the same
    // condition as this join.
    vGather.RegisterJoin(TSQLText("left join (select \"BtsMaster\", \"BtsNumber\", string_agg(\"BtsSerial\", chr(13) "
                                  "order by \"BtsIndex\") \"BtsSerial\" from \"BtmSerials\" group by \"BtsMaster\", "
                                  "\"BtsNumber\") \"viewBtmSerials\" on \"BtsMaster\" = \"BtmMaster\" and \"BtsNumber\" "
                                  "= \"BtmNumber\""));
}

// ---- start and rows ------------------------------------------------------------------------------

void TrepBilItems::Start() {
    TrepBills::Start();
    // Data and file name of an earlier run are dropped first, so an empty result does not keep
    // them.
    FGS1 = TGS1Data();
    FDefExportFileName.clear();
    TMatBuffers* buffers = GetMatBuffers();
    // The running figures start from zero at every run: quantities and values.
    buffers->ClearBalances();
    for (Integer i = 0; i < buffers->Count(); ++i)
        buffers->Items(i)->Total.Clear();
    // With no rows there is no user or account to bind, and the export name stays empty.
    if (!HasRow()) return;
    // Binds the first row before it is fetched, because the export name below needs the current
    // account.
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("BilAccount"));
    SetSubAccount(IntOf("BilSubAccount"));
    std::string account;
    if (TAccBuffers* accounts = AccBuffers())
        if (const TAccBuffer* current = accounts->Current()) account = current->Name;
    // Number 125 and account "Cash" give "125-Cash"; without a current account the part after the
    // dash is empty.
    FDefExportFileName = kvFields::ReadAsString(Field("JurMunNumber")) + "-" + account;
}

// Binds the line's material, unit and batch. DetailFetch calls it before it asks the material
// buffers for the current one, so that the line's figures go to its own material.
void TrepBilItems::BindLineElements() {
    SetMaterial(IntOf("BtmElement"));
    SetUnity(IntOf("BtmUnity"));
    SetBatch(IntOf("BtmBatch"));
}

void TrepBilItems::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first row is already current after Start, so moving on here would lose it.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // A bill that is not accepted is skipped before anything is bound or added, so its lines do
    // not count in the running figures.
    if (Fetch.Accepted() && !BilAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    // A row that was refused before this call is passed over: the command has moved on, but
    // nothing is bound or counted.
    if (!Fetch.Accepted()) return;
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("BilAccount"));
    SetSubAccount(IntOf("BilSubAccount"));
    BindLineElements();
    // The row carries the bill's id, while the line's number goes into the row data, so lines of
    // one bill share an id.
    Fetch.ID = Int64Of("BilID");
    const Integer kind = IntOf("BtmMuniment");
    pmrClasses::FillRowData(Fetch, kind, Int64Of("BilJournal"), 0, IntOf("BtmNumber"), clNone, GetMunColor(kind),
                            false);
    if (TMatBuffer* material = GetMatBuffers()->Current()) {
        // Added before the cells are asked for, so the running cells include the current line. The
        // credit is taken without its sign: a debit of 10 followed by a credit of -4 or 4 gives 10
        // and 4.
        material->Balance.Inc(MoneyOf("BtmDebit"), MoneyOf("BtmCredit").Abs());
        material->Total.Inc(MoneyOf("BtmTotal"));
        material->Hit = 2;
    }
}

// ---- cells ---------------------------------------------------------------------------------------

Currency TrepBilItems::BtmExtrCost() {
    if (!HasRow()) return {};
    const Currency product = MoneyOf("BtmTotal") * MoneyOf("BilCost");
    return Currency::FromDouble(pmpUtils::SafeDivide(product, BilTotal()));
}

// The cost of one unit: the line's total plus its share of the extra cost, less the tax, divided
// by the quantity. The tax is first multiplied by the line's rate. Total 200, share 10, tax 5,
// rate 2 and quantity 10 give (200 + 10 - 10) / 10 = 20. A quantity of 0 gives 0.
Currency TrepBilItems::BtmCostPrice() {
    const Currency qnt = MoneyOf("BtmQnt");
    if (qnt == Currency()) return {};
    const Currency tax = MoneyOf("BtmTax") * MoneyOf("BtmEqu");
    return Currency::FromDouble(pmpUtils::SafeDivide(MoneyOf("BtmTotal") + BtmExtrCost() - tax, qnt));
}

// The total for one unit, without extra cost or tax correction: 200 for 10 units gives 20. A
// quantity of 0 gives 0 and is not divided by.
Currency TrepBilItems::BtmTotalPrice() {
    const Currency qnt = MoneyOf("BtmQnt");
    if (qnt == Currency()) return {};
    return Currency::FromDouble(pmpUtils::SafeDivide(MoneyOf("BtmTotal"), qnt));
}

void TrepBilItems::RequestSFDA(TkvrCell* Cell) {
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    const char* code = nullptr;
    // The numbers are those DoInitLayouts gives to the "sfda" layouts. They stand for GS1
    // application identifiers, which are texts of two digits here, so 1 has to become "01".
    // Another number leaves the cell as it is.
    switch (Cell->Layout()->Number()) {
    case 1:
        code = "01";
        break;
    case 10:
        code = "10";
        break;
    case 17:
        code = "17";
        break;
    case 21:
        code = "21";
        break;
    default:
        return;
    }
    Cell->SetAsString(FGS1.GetData(code));
}

void TrepBilItems::DoRequestDescriptor(TkvrCell* Cell) {
    // Takes the description cells of the line; those of the bill and others go on to the base. The
    // layout's number tells which description column to read.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "BilItems") {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), "BilItems", false);
        Cell->SetAsString(kvFields::ReadAsString(Field(column.c_str())));
        return;
    }
    TrepBills::DoRequestDescriptor(Cell);
}

void TrepBilItems::DoInitLayouts(TpmrGroups* AGroups) {
    // The base makes the bill's cells first; the line's cells below go into the same group
    // "Bills".
    TrepBills::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    RegisterBatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    // A layout added with a null request gets its value from the request of the same name in
    // DoInitRequests. The number matters to the "sfda" cells and is 0 for the rest.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest, Integer vNumber = 0) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), vNumber, 0, nullptr, {}, {}, "", vName);
    };
    // The cell of the current row, nothing at the end.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (HasRow()) vFill(vCell);
        };
    };
    const auto elementName = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) {
            // Id 0 shows as an empty text and is not looked up. The id stays on the cell as its
            // data in both cases.
            const Int64 id = Int64Of(vColumn);
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        });
    };
    // A money value with the line's currency as its data.
    const auto lineMoney = [this, onRow](std::function<Currency()> vValue) {
        return onRow([this, vValue = std::move(vValue)](TkvrCell* vCell) {
            vCell->SetAsCurrency(vValue());
            vCell->SetDataID(Int64Of("BtmCur"));
        });
    };
    // A running figure of the current material; empty without one.
    const auto material = [this](std::function<Currency(const TMatBuffer&)> vValue) -> TOnRequest {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            // Reads the material buffer and not the row, so unlike the handlers above it does not
            // test HasRow().
            if (const TMatBuffer* current = GetMatBuffers()->Current()) vCell->SetAsCurrency(vValue(*current));
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass real = LayoutClassOf<TpmrDoubleLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    add(date, "BtmDate", nullptr);
    add(text, "BtmBarcode", nullptr);
    add(data, "BtmBranch", elementName("BtmBranch"));
    add(data, "BtmWarehouse", elementName("BtmWarehouse"));
    add(data, "BtmUnity", nullptr);
    add(data, "BtmCategory", elementName("BtmCategory"));
    add(data, "BtmVariety", nullptr);
    add(money, "BtmQnt", nullptr);
    add(money, "BtmUntSize", nullptr);
    // The quantity in the unit's size: 3 units of size 12 give 36.
    add(money, "BtmSize", onRow([this](TkvrCell* vCell) { vCell->SetAsCurrency(MoneyOf("BtmQnt") * MoneyOf("BtmUntSize")); }));
    add(money, "BtmDebit", nullptr);
    add(money, "BtmCredit", nullptr);
    add(real, "BtmPrice", nullptr);
    add(data, "BtmCur", nullptr);
    add(money, "BtmEqu", nullptr);
    add(money, "BtmDiscountRate", nullptr);
    add(money, "BtmDiscount", nullptr);
    add(money, "BtmIncrementRate", nullptr);
    add(money, "BtmIncrement", nullptr);
    add(money, "BtmCurTotal", nullptr);
    // Quantity times price plus tax, with discount and increment left out: 10 * 5 + 7.5 = 57.5.
    add(money, "BtmPreTotal",
        lineMoney([this] { return MoneyOf("BtmQnt") * MoneyOf("BtmPrice") + MoneyOf("BtmTax"); }));
    // Quantity times price less discount plus increment, before tax: 10 * 5 - 4 + 1 = 47. It is
    // worked out in doubles, as the layout shows a real number, and carries the line's currency
    // like the money cells.
    add(real, "BtmPreTax", onRow([this](TkvrCell* vCell) {
            vCell->SetAsDouble(DoubleOf("BtmQnt") * DoubleOf("BtmPrice") - DoubleOf("BtmDiscount") +
                               DoubleOf("BtmIncrement"));
            vCell->SetDataID(Int64Of("BtmCur"));
        }));
    add(money, "BtmTaxRate", nullptr);
    add(money, "BtmTax", nullptr);
    add(money, "BtmTotal", nullptr);
    add(money, "BtmTotalPrice", lineMoney([this] { return BtmTotalPrice(); }));
    add(money, "BtmExtraCost", onRow([this](TkvrCell* vCell) { vCell->SetAsCurrency(BtmExtrCost()); }));
    add(money, "BtmCostPrice", onRow([this](TkvrCell* vCell) { vCell->SetAsCurrency(BtmCostPrice()); }));
    add(text, "BtmNote", nullptr);
    add(text, "BtsSerial", nullptr);
    // These four show the figures as they stand after the current line, since DetailFetch adds the
    // line first.
    add(money, "MatDebit", material([](const TMatBuffer& m) { return m.Balance.Debit; }));
    add(money, "MatCredit", material([](const TMatBuffer& m) { return m.Balance.Credit; }));
    add(money, "MatBalance", material([](const TMatBuffer& m) { return m.Balance.GetValue(); }));
    add(money, "MatTotal", material([](const TMatBuffer& m) { return m.Total.GetValue(); }));
    RegisterDescLayouts(AGroups, "Bills", "BilItems", 0);
    // One handler serves the four cells and tells them apart by the layout number; a further cell
    // needs a case in RequestSFDA too.
    const auto sfda = [this](TkvrCell* vCell) { RequestSFDA(vCell); };
    add(text, "sfdaGTIN", sfda, 1);
    add(text, "sfdaBN", sfda, 10);
    add(text, "sfdaXD", sfda, 17);
    add(text, "sfdaSN", sfda, 21);
    // The same condition as in MakeGather, so the tax cells exist just when their columns are
    // selected.
    if (UseTaxLayouts()) RegisterTaxLayouts(AGroups, "Bills");
}

void TrepBilItems::DoInitRequests() {
    TrepBills::DoInitRequests();
    // All requests below read from this one command. Unit, variety and currency hold ids, so they
    // get key requests with the array to look them up in.
    TkvcSQLCommand* command = DetailCMD();
    // The columns shown as they are stored. Cells with a handler in DoInitLayouts, such as
    // "BtmSize" or "BtmPreTax", are left out because they compute their own value.
    for (const char* name : {"BtmBarcode", "BtmDate", "BtmQnt", "BtmUntSize", "BtmDebit", "BtmCredit", "BtmPrice",
                             "BtmEqu", "BtmDiscountRate", "BtmDiscount", "BtmIncrementRate", "BtmIncrement",
                             "BtmTaxRate", "BtmTax", "BtmCurTotal", "BtmTotal", "BtmNote", "BtsSerial"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "BtmUnity", command, static_cast<const TKeyArray&>(StockElementsArr));
    (void)TvqDBKeyRequest::Create(this, "BtmVariety", command, static_cast<const TKeyArray&>(StockElementsArr));
    (void)TvqDBKeyRequest::Create(this, "BtmCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
}
