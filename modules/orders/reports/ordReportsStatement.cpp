// The orders' sections of the statement of account and of the audit report,
// and what the order reports register with both when the library is loaded
// (part of the unit ordReports).

#include "modules/orders/reports/ordReportsStatement.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ids of the session's kinds of the guids, as an array text ("{}" for none).
std::string ordrsKinds(const std::vector<std::string>& vGuids) {
    // Ids 4 and 9 become "{4,9}", the text form of a PostgreSQL array. A comparison with any('{}')
    // matches no row, so a filter built without a connected session lets no line through.
    std::string kinds;
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        const TArrList<Integer> found = session->Muniments().EnumGuids(vGuids);
        for (Int64 i = 0; i < found.Count(); ++i)
            kinds += (kinds.empty() ? "" : ",") + std::to_string(found.FList[static_cast<size_t>(i)]);
    }
    return "{" + kinds + "}";
}

} // namespace

// ---- TordAccEntireProvider: the statement ------------------------------------------------------

TordAccEntireProvider::~TordAccEntireProvider() = default;

TkvcField* TordAccEntireProvider::Field(const char* vName) const {
    // The result is null when there is no current row, so a caller that uses the field itself must
    // test it first.
    return HasRow() ? FOrdersCMD->Field(vName) : nullptr;
}

bool TordAccEntireProvider::HasRow() const {
    // The order of the tests matters. FAccount stays 0 until DoInitAccountData has executed the
    // query, so Done is not asked of a command that has only been given its text.
    return FOrdersCMD != nullptr && FAccount != 0 && !FOrdersCMD->Done();
}

Currency TordAccEntireProvider::MoneyOf(const char* vName) const {
    return kvFields::ReadAsCurrency(Field(vName));
}

Currency TordAccEntireProvider::Amount() const {
    // The amounts are worked out again from the current row for each cell. For a user without the
    // cost right the query returns the price as 0 on purchase lines, and the product is then 0 as
    // well.
    return MoneyOf("OtmQnt") * MoneyOf("OtmPrice");
}

Currency TordAccEntireProvider::OtmPreTax() const {
    // Quantity 3 at price 20 with increment 5 and discount 2 gives 60 + 5 - 2 = 63.
    return Amount() + MoneyOf("OtmIncrement") - MoneyOf("OtmDiscount");
}

Currency TordAccEntireProvider::OtmPreTotal() const {
    // Kept as the stored designs read it: quantity x price with the tax.
    return Amount() + MoneyOf("OtmTax");
}

Currency TordAccEntireProvider::OtmTotal() const {
    // The same line with tax 6 gives 60 + 5 + 6 - 2 = 69, while OtmPreTotal gives 66 because it
    // leaves out increment and discount.
    return Amount() + MoneyOf("OtmIncrement") + MoneyOf("OtmTax") - MoneyOf("OtmDiscount");
}

TvqaGather TordAccEntireProvider::MakeSQL() const {
    // The query has one row per order line and is built once per start. Only the account changes
    // between executions, which is why it is a parameter and not part of the text.
    TvqaGather gather(TSQLName("OrdItems"));
    // Every order line with its signed quantity, to read the line of the
    // same number in the order a request was made from.
    gather.RegisterWithStatement(
        TSQLText("\"OdfCTE\" as ( select \"OrdID\" as \"OdfID\", \"OrdMuniment\" as \"OdfMuniment\", \"OtmNumber\" as "
                 "\"OdfNumber\", \"OtmDebit\"-\"OtmCredit\" as \"OdfQnt\" from \"OrdItems\" left join \"Orders\" on "
                 "\"OrdID\" = \"OtmMaster\" )"));
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "OrdID", "OrdJournal", "OrdMuniment", "JurMunNumber",
        "OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdAccount", "OrdBranch", "OrdSubAccount", "OrdWarehouse",
        "OrdNote", "OrdDoc", "OrdRefID", "OrdCreateDate"});
    gather.RegisterField(std::vector<TSQLName>{"OrdCur", "OrdEqu", "OrdDiscountRate", "OrdDiscount", "OrdDebit",
                                               "OrdCredit", "OrdAccDealer", "OrdCount", "OrdRound"});
    gather.RegisterField(std::vector<TSQLName>{"OtmMaster", "OtmNumber", "OtmMuniment", "OtmBarcode", "OtmElement",
                                               "OtmUnity", "OtmCategory", "OtmVariety", "OtmQnt", "OtmUntSize",
                                               "OtmDiscountRate", "OtmIncrementRate", "OtmTaxRate", "OtmDebit",
                                               "OtmCredit", "OtmNote"});
    // This join precedes the others because they rely on its columns: "OrdJournal" for the journal
    // and "OrdRefID" for the source order.
    gather.RegisterJoin(TSQLText("left join \"viewOrders\" on \"OrdID\" = \"OtmMaster\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"OrdJournal\""));
    // A line's serials as one text.
    gather.RegisterWithStatement(
        TSQLText("\"SerialsCTE\" as (select \"OtsMaster\", \"OtsNumber\", string_agg(\"OtsSerial\", E'\\r' order by "
                 "\"OtsIndex\") \"OtsSerial\" from \"OtmSerials\" group by  \"OtsMaster\", \"OtsNumber\")"));
    // The grouping leaves at most one row per order and line number, so joining it cannot multiply
    // the lines. A line without serials gets null.
    gather.RegisterJoin(
        TSQLText("left join \"SerialsCTE\" on \"OtsMaster\" = \"OtmMaster\" and \"OtsNumber\" = \"OtmNumber\""));
    gather.RegisterField(TSQLName("OtsSerial"));
    // The purchase lines' money only for users with the right.
    static constexpr const char* maskedMoney[] = {"OtmPrice", "OtmDiscount", "OtmIncrement", "OtmTax"};
    // The plain columns are used only with a connected session that holds the right; in every
    // other case the else branch applies.
    TvqeSession* session = vqeSession();
    if (session != nullptr && session->Connected() && session->IsAllow("stcReportCostPrices")) {
        for (const char* name : maskedMoney)
            gather.RegisterField(TSQLName(std::string(name)));
    } else {
        const TSQLText kinds = TSQLText::Trusted(ordrsKinds({"ordBuyRequest", "ordBuyDeliver"}));
        // The masking is done in the query, so the real amounts do not reach the cells or the
        // totals computed from them. A price of 20 comes back as 0 on an "ordBuyDeliver" line and
        // as 20 on a sale line. Each column keeps its own name as alias, so code that reads it by
        // name works the same in both branches.
        for (const char* name : maskedMoney) {
            const TSQLText field = TSQLText::Trusted(name);
            gather.RegisterField(TSQLText("case when \"OtmMuniment\" = any ('%s') then 0 else \"%s\" end \"%s\""),
                                 {kinds, field, field});
        }
    }
    // Only purchase and sale requests reach the statement.
    gather.FilterCustom(TSQLText("\"OrdMuniment\" = any('") +
                        TSQLText::Trusted(ordrsKinds({"ordBuyRequest", "ordSaleRequest"})) + "')");
    // The absolute difference serves both directions: debit 10 with credit 4 leaves 6, and so does
    // debit 4 with credit 10. A line without a row in "OrdTotals" gives null, not 0.
    gather.RegisterField(TSQLText("abs(\"OdtDebit\"-\"OdtCredit\") \"OtmRemain\""), {});
    gather.RegisterField(std::vector<TSQLName>{"OdfID", "OdfMuniment", "OdfQnt", "PrntCount"});
    gather.RegisterJoin(
        TSQLText("left join \"OrdTotals\" on \"OdtMaster\" = \"OtmMaster\" and \"OdtNumber\" = \"OtmNumber\""));
    gather.RegisterJoin(TSQLText("left join \"OdfCTE\" on \"OdfID\" = \"OrdRefID\" and \"OdfNumber\" = \"OtmNumber\""));
    gather.RegisterJoin(
        TSQLText("left join \"PrintTotals\" on \"PrntGuid\" = 'Orders' and \"PrntRefID\" = \"OtmMaster\""));
    TrepAccEntire* report = Report();
    // The orders' and the lines' descriptors the design shows.
    if (report != nullptr && report->DesignLayouts() != nullptr) {
        // Each descriptor shown adds a join, so the ones the design does not use are left out of
        // the query.
        const TkvrLayoutList* used = report->DesignLayouts();
        TvqeDescriptorsList& list = report->DscList();
        for (Integer i = 0; i < list.Count(); ++i) {
            const Integer id = list.Items(i).DscID;
            // The descriptors of an order are keyed by its id alone, those of a line by order id
            // and line number. DoRequestDescriptor builds its column names from the same two
            // kinds, "Bills" and "BilItems", so the spelling must agree in both places.
            if (used->FindLayout(id, "Bills") != nullptr)
                stcReports::JoinDscColumn(gather, id, "Bills", "Orders", "\"OrdID\"");
            if (used->FindLayout(id, "BilItems") != nullptr)
                stcReports::JoinDscColumn(gather, id, "BilItems", "OrdItems", "\"OtmMaster\"", "\"OtmNumber\"");
        }
    }
    // The shared pointer is made from an empty owner, so it points at the report's parameters
    // without owning them and will not delete them. It is valid only as long as the report keeps
    // those parameters.
    if (report != nullptr && report->Params() != nullptr)
        ordClasses::ApplyOrdItemsParams(
            gather, std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), report->Params()));
    // Orders up to the account's last process are left out. If that process was on day D with id
    // 40, an order of day D with journal 41 stays and one with journal 40 goes; later days stay
    // whatever the journal. The inner join also removes accounts that have no row in the view.
    if (report != nullptr && report->prmFromLastProc) {
        gather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccID\" = \"OrdAccount\""));
        gather.FilterCustom(TSQLText("(\"OrdDate\">\"AccLastProc\" or (\"OrdDate\"=\"AccLastProc\" and "
                                     "\"OrdJournal\">\"AccLastID\"))"));
    }
    // The merge depends on this order. DoSectionFetch stops at the first line that is not yet due,
    // so a line sorted after it by mistake would come out too late. The last two keys keep the
    // lines of an order together and in sequence.
    gather.RegisterOrder(std::vector<TSQLName>{"OrdDate", "JurID", "OtmMaster", "OtmNumber"}, false);
    // DoInitAccountData fills this parameter before each execution.
    gather.FilterCustom(TSQLText("\"OrdAccount\" = ?OrdAccount"));
    return gather;
}

TMatBuffers* TordAccEntireProvider::MatBuffers() {
    // The stock provider is looked up on first need and then remembered. While it is not found the
    // result is null and the next call looks again, so callers must test for null.
    if (FstcProvider == nullptr && Report() != nullptr && Report()->Providers() != nullptr)
        FstcProvider = Report()->Providers()->Find<TstcAccEntireProvider>();
    return FstcProvider != nullptr ? FstcProvider->MatBuffers() : nullptr;
}

// ---- start, accounts and finish --------------------------------------------------------------

void TordAccEntireProvider::DoStart() {
    TAccEntireProvider::DoStart();
    TrepAccEntire* report = Report();
    // With the account at 0, HasRow is false until the first account has been read, even though
    // the command is created below.
    FAccount = 0;
    FstcProvider = nullptr;
    // A firm whose session opened no orders agent has no orders to list.
    if (report == nullptr || ordClasses::ordAgent() == nullptr) return;
    TkvcSQLTransaction* transaction = report->Transaction();
    // The arrays are emptied first so that names from an earlier start do not linger among the new
    // ones.
    WarehousesArr.clear();
    UnitsArr.clear();
    CategoriesArr.clear();
    VarietiesArr.clear();
    vqClasses::FillKeyArray(transaction, "Warehouses", "ElmID", "ElmName", WarehousesArr);
    vqClasses::FillKeyArray(transaction, "Units", "SelmID", "SelmName", UnitsArr);
    vqClasses::FillKeyArray(transaction, "Categories", "ElmID", "ElmName", CategoriesArr);
    vqClasses::FillKeyArray(transaction, "Varieties", "SelmID", "SelmName", VarietiesArr);
    // A single command serves all accounts of the run. DoInitAccountData and DoInitRequests do
    // nothing without it, so a start that returned above leaves the section empty.
    FOrdersCMD = report->CreateCMD();
    if (!FOrdersCMD) throw Exception("Cannot read the order lines of the statement: not connected");
    // The gather is kept in a member because its bound values are needed again for each account,
    // after the text has been set.
    FGather = MakeSQL();
    FOrdersCMD->SetSQLText(FGather.MakeSelectSQL().str());
}

void TordAccEntireProvider::DoInitAccountData(Integer vAccount) {
    TAccEntireProvider::DoInitAccountData(vAccount);
    // This is the case of a firm without an orders agent: FAccount stays 0 and no line is fetched.
    if (!FOrdersCMD) return;
    // The previous account's rows are closed before the parameters are set again. The gather's own
    // values go in first, then the account.
    FOrdersCMD->Close();
    FGather.Bind(*FOrdersCMD);
    kvFields::WriteAsInteger(FOrdersCMD->Param("OrdAccount"), vAccount);
    (void)FOrdersCMD->Execute(true);
    // The account is recorded only after the query has run, because DoSectionFetch takes it as the
    // sign that the open rows belong to the block being printed.
    FAccount = vAccount;
}

void TordAccEntireProvider::DoFinish() {
    TAccEntireProvider::DoFinish();
    // DoInitRequests handed out the raw address of this command, so those requests must not read
    // from it after this point.
    FOrdersCMD.reset();
    FAccount = 0;
    FstcProvider = nullptr;
}

// ---- the merge -------------------------------------------------------------------------------

void TordAccEntireProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAccEntire* report = Report();
    // Rows read for another account must not appear in this block, so the section ends before
    // touching the command.
    if (report == nullptr || FAccount != report->BlockAccount()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // A pass's first fetch stays on the row the last pass stopped at.
    if (!vFetch.IsFirst() && HasRow()) (void)FOrdersCMD->Next();
    // This covers an account without orders as well as the end of its rows.
    if (!HasRow()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    const double date = kvFields::ReadAsDateTime(Field("OrdDate")).Value;
    const Int64 journal = kvFields::ReadAsInt64(Field("OrdJournal"));
    // The section gives only lines that come before the report's current item. With the item on
    // day D and journal 50, a line of day D with journal 49 is given, while journal 50 or a later
    // day ends the pass. The command stays on that line, so the next pass can begin with it and
    // nothing is lost.
    if (date > report->ItmDate().Value || (date == report->ItmDate().Value && journal >= report->ItmJurID())) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // All lines of an order share this id; the line number passed to FillRowData below tells them
    // apart.
    vFetch.ID = kvFields::ReadAsInt64(Field("OrdID"));
    // The stock section's buffers are pointed at this line's material, so that the "Materials"
    // descriptors asked for later answer for this row. Without a stock provider the step is left
    // out.
    if (TMatBuffers* materials = MatBuffers()) materials->SetElement(kvFields::ReadAsInteger(Field("OtmElement")));
    pmrClasses::FillRowData(vFetch.Data, kvFields::ReadAsInteger(Field("OtmMuniment")), 0, 0,
                            kvFields::ReadAsInteger(Field("OtmNumber")), clNone, clNone, false);
}

// ---- cells -----------------------------------------------------------------------------------

void TordAccEntireProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAccEntireProvider::DoInitLayouts(vGroups);
    if (vGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    // A layout created without a function stays without a source until DoInitRequests attaches one
    // under the same name.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest = nullptr) {
        // A second provider of this class shares the first one's cells.
        if (vGroups->FindLayout(vName) != nullptr) return;
        vGroups->CreateLayout("Orders", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // A cell of the current line's column, left empty where the column is null.
    const auto unlessNull = [this](const char* vColumn, std::function<void(TkvrCell*, TkvcField*)> vFill) {
        // The returned function keeps the provider's address and the column's pointer, so the
        // provider must outlive the layouts and the column name must be a literal.
        return [this, vColumn, vFill = std::move(vFill)](TkvrCell* vCell) {
            TkvcField* field = Field(vColumn);
            if (field != nullptr && !field->GetIsNull()) vFill(vCell, field);
        };
    };
    const auto textOf = [&](const char* vColumn) {
        return unlessNull(vColumn, [](TkvrCell* c, TkvcField* f) { c->SetAsString(kvFields::ReadAsString(f)); });
    };
    // Order ids are 64-bit: shown as text.
    add(text, "OrdID", textOf("OrdID"));
    // The data cells for ids show names; DoInitRequests supplies them through key arrays or the
    // lookup.
    add(data, "OrdMuniment");
    for (const char* name : {"OrdDate", "OrdEndDate", "OrdDeliverDate"})
        add(date, name);
    add(text, "OrdNote");
    add(text, "OrdDoc");
    add(data, "OrdWarehouse");
    add(data, "OrdBranch");
    add(data, "OrdSubAccount");
    add(LayoutClassOf<TpmrBooleanLayout>(), "JurIsLocked");
    add(text, "JurMunNumber");
    add(text, "OrdCur");
    for (const char* name : {"OrdEqu", "OrdDiscountRate", "OrdDiscount"})
        add(money, name);
    // An order that was not made from another has null here, and the cell stays empty.
    add(text, "OdfID", textOf("OdfID"));
    add(data, "OdfMuniment");
    add(text, "OrdAccDealer");
    add(integer, "OrdCount");
    add(money, "OrdRound");
    add(date, "OrdCreateDate");
    // The layout and the column have different names, so a request by layout name would not find
    // the value and the cell reads "PrntCount" itself.
    add(integer, "AplgCount",
        unlessNull("PrntCount", [](TkvrCell* c, TkvcField* f) { c->SetAsInteger(kvFields::ReadAsInteger(f)); }));
    // Null means there is no source line, which must look different from a source quantity of 0.
    // The quantity is debit less credit, so a credit of 5 shows as -5.
    add(money, "OdfQnt",
        unlessNull("OdfQnt", [](TkvrCell* c, TkvcField* f) { c->SetAsCurrency(kvFields::ReadAsCurrency(f)); }));

    add(data, "OtmBarcode");
    add(data, "OtmUnity");
    add(data, "OtmCategory");
    add(data, "OtmVariety");
    for (const char* name : {"OtmQnt", "OtmUntSize", "OtmPrice", "OtmTaxRate", "OtmTax", "OtmDiscountRate",
                             "OtmDiscount", "OtmIncrementRate", "OtmIncrement"})
        add(money, name);
    // The row test keeps a total empty where there is no current line; without it the cell would
    // be set to a computed amount.
    const auto computed = [this](std::function<Currency()> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            if (HasRow()) vCell->SetAsCurrency(vValue());
        };
    };
    add(money, "OtmPreTotal", computed([this] { return OtmPreTotal(); }));
    add(money, "OtmPreTax", computed([this] { return OtmPreTax(); }));
    add(money, "OtmTotal", computed([this] { return OtmTotal(); }));
    add(money, "OtmDebit");
    add(money, "OtmCredit");
    add(text, "OtmNote");
    add(money, "OtmRemain");
    add(text, "OtsSerial");
}

void TordAccEntireProvider::DoInitRequests() {
    TAccEntireProvider::DoInitRequests();
    TrepAccEntire* report = Report();
    // The command exists only after DoStart, so requests made before it, or for a firm without an
    // orders agent, are not attached at all.
    if (report == nullptr || !FOrdersCMD) return;
    TkvcSQLCommand* command = FOrdersCMD.get();
    // Each name here has to be both a column of MakeSQL and a layout of DoInitLayouts. OrdID,
    // OdfID, OdfQnt, AplgCount and the three totals are left out because their layouts already
    // have functions.
    for (const char* name :
         {"OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdNote", "OrdDoc", "JurIsLocked", "JurMunNumber", "OrdEqu",
          "OrdDiscountRate", "OrdDiscount", "OrdCount", "OrdRound", "OrdCreateDate", "OtmBarcode", "OtmQnt",
          "OtmUntSize", "OtmPrice", "OtmTaxRate", "OtmTax", "OtmDiscountRate", "OtmDiscount", "OtmIncrementRate",
          "OtmIncrement", "OtmDebit", "OtmCredit", "OtmNote", "OtmRemain", "OtsSerial"})
        (void)TvqDBRequest::Create(report, name, command);
    (void)TvqDBKeyRequest::Create(report, "OrdWarehouse", command, WarehousesArr);
    (void)TvqDBKeyRequest::Create(report, "OtmUnity", command, UnitsArr);
    (void)TvqDBKeyRequest::Create(report, "OtmCategory", command, CategoriesArr);
    (void)TvqDBKeyRequest::Create(report, "OtmVariety", command, VarietiesArr);
    (void)TvqDBKeyRequest::Create(report, "OrdCur", command, report->CurrenciesArr);
    // The names of branches, sub-accounts, dealers and document kinds come
    // from the statement's own lookups.
    const auto lookup = [&](const char* vName, std::function<std::string(Int64)> vNameOf) {
        // A layout that the report does not have is passed over.
        if (TkvrLayout* layout = report->Groups()->FindLayout(vName))
            layout->SetOnRequest([this, vName, vNameOf = std::move(vNameOf)](TkvrCell* vCell) {
                // An id of 0 still goes to the cell as its data, but the text is left empty and no
                // name is looked up.
                const Int64 id = kvFields::ReadAsInt64(Field(vName));
                vCell->SetDataID(id);
                vCell->SetAsString(id != 0 ? vNameOf(id) : std::string());
            });
    };
    for (const char* name : {"OrdBranch", "OrdSubAccount", "OrdAccDealer"})
        lookup(name, [report](Int64 vID) { return report->ElementsCacheItems(vID); });
    // A kind the report does not know gives an empty text; find is used so that the search adds no
    // entry to the map.
    for (const char* name : {"OrdMuniment", "OdfMuniment"})
        lookup(name, [report](Int64 vID) {
            const auto found = report->MunimentsArr().find(vID);
            return found != report->MunimentsArr().end() ? found->second : std::string();
        });
}

void TordAccEntireProvider::DoRequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID,
                                                const std::string& vGuid, const std::string& vName,
                                                bool& vHandled) {
    TAccEntireProvider::DoRequestDescriptor(vDscList, vCell, vID, vGuid, vName, vHandled);
    // What the base has answered is left as it is.
    if (vHandled || vCell == nullptr) return;
    if (vGuid == "Materials") {
        TMatBuffers* materials = MatBuffers();
        const Integer material = materials != nullptr ? materials->GetElement() : 0;
        // DoSectionFetch has set the current material. Without one the cell is left untouched, yet
        // the request still counts as handled.
        if (material != 0) vCell->SetAsString(materials->GetDescriptors(material, vID));
        vHandled = true;
        return;
    }
    // The comparison ignores case for these two kinds, unlike "Materials" above, which must match
    // exactly.
    const std::string guid = rtl::LowerCase(vGuid);
    if (guid != "bills" && guid != "bilitems") return;
    // The fixed spelling is restored because the column name is formed from it and must equal the
    // one MakeSQL joined.
    const std::string kind = guid == "bills" ? "Bills" : "BilItems";
    // The column is in the statement only when the design shows the layout.
    vCell->SetAsString(kvFields::ReadAsString(Field(vqeClasses::DscField(vID, kind, false).c_str())));
    vHandled = true;
}

// ---- TOrdAuditsProvider ------------------------------------------------------------------------

namespace {

// Name serves twice, as the layout's name and as the name of the column that fills it.
struct TordrsLayout {
    TkvrLayoutClass Class;
    const char* Name;
};

// One list feeds both DoInitLayouts and DoInitRequests, so a column added here gets its cell and
// its source together. Its name must also be a field or an alias registered in DoGatherSQL.
std::vector<TordrsLayout> ordrsAuditLayouts() {
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    return {{date, "OrdDate"},        {date, "OrdEndDate"},   {date, "OrdDeliverDate"}, {text, "OaccName"},
            {text, "OdlrName"},       {text, "OwhrName"},     {text, "OwrtName"},       {text, "ObrnName"},
            {text, "ObntName"},       {text, "OsbaName"},     {money, "OrdDebit"},      {money, "OrdCredit"},
            {money, "OrdDiscount"},   {LayoutClassOf<TpmrIntegerLayout>(), "OrdCount"}, {text, "OrdDoc"},
            {text, "OrdNote"}};
}

} // namespace

void TOrdAuditsProvider::DoGatherSQL(TSQLGather& vGather) {
    TAuditsProvider::DoGatherSQL(vGather);
    // The view is set after the base has run, so this name is the one that stays.
    vGather.TableName = TSQLName("viewOrdAudits");
    vGather.RegisterField(std::vector<TSQLName>{"OrdMuniment", "OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdDebit",
                                                "OrdCredit", "OrdDiscount", "OrdCount", "OrdDoc", "OrdNote"});
    // Several joined tables have an "ElmName", so each is read through its table alias and given
    // an output name of its own. Accounts, for instance, is joined as aa for the order's account
    // and as dd for the dealer.
    const std::pair<const char*, const char*> names[] = {
        {"aa.\"ElmName\"", "OaccName"}, {"aa.\"ElmCode\"", "OaccCode"}, {"dd.\"ElmName\"", "OdlrName"},
        {"ww.\"ElmName\"", "OwhrName"}, {"wt.\"ElmName\"", "OwrtName"}, {"bb.\"ElmName\"", "ObrnName"},
        {"bt.\"ElmName\"", "ObntName"}, {"ss.\"ElmName\"", "OsbaName"}};
    for (const auto& [source, alias] : names)
        vGather.RegisterField(TSQLName(TSQLText::Trusted(source)), false, TSQLName(std::string(alias)));
    // Left joins: an order that names no such element keeps its rows.
    const char* const joins[] = {"left join \"Accounts\" aa on aa.\"ElmID\" = \"OrdAccount\"",
                                 "left join \"Accounts\" dd on dd.\"ElmID\" = \"OrdAccDealer\"",
                                 "left join \"Warehouses\" ww on ww.\"ElmID\" = \"OrdWarehouse\"",
                                 "left join \"Warehouses\" wt on wt.\"ElmID\" = \"OrdToWarehouse\"",
                                 "left join \"Branches\" bb on bb.\"ElmID\" = \"OrdBranch\"",
                                 "left join \"Branches\" bt on bt.\"ElmID\" = \"OrdToBranch\"",
                                 "left join \"SubAccounts\" ss on ss.\"ElmID\" = \"OrdSubAccount\""};
    // The short aliases in these joins are the ones the field list above uses; changing one means
    // changing both.
    for (const char* join : joins)
        vGather.RegisterJoin(TSQLText::Trusted(join));
}

void TOrdAuditsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAuditsProvider::DoInitLayouts(vGroups);
    if (vGroups == nullptr) return;
    // The kind has its own layout call and is not in the shared list, so the loop in
    // DoInitRequests makes no request for it.
    CreateMunimentLayout(vGroups, "Orders", "OrdMuniment");
    for (const TordrsLayout& layout : ordrsAuditLayouts())
        vGroups->CreateLayout("Orders", layout.Class, layout.Name, nullptr, 0, 0, nullptr, {}, {}, "", layout.Name);
}

void TOrdAuditsProvider::DoInitRequests() {
    TAuditsProvider::DoInitRequests();
    // Requests are created on the report, so without one there is nothing to attach them to.
    if (Report() == nullptr) return;
    for (const TordrsLayout& layout : ordrsAuditLayouts())
        (void)TvqDBRequest::Create(Report(), layout.Name, ItemsCMD());
}

// ---- what loading the library registers ------------------------------------------------------

namespace {

// The one constant object of this type exists for what its constructor does. It runs during static
// initialisation, when no session can be counted on, and so it only registers the two provider
// types and reads nothing.
struct TordReportsRegistrar {
    TordReportsRegistrar() {
        vqaReports::RegisterAccEntireProvider<TordAccEntireProvider>();
        vqdbaReports::RegisterAuditProvider<TOrdAuditsProvider>();
    }
} const ordrsRegistrar;

} // namespace
