// The stock section of the statement of account (part of the unit stcReports).

#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/params/pmpClassesJson.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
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

constexpr Integer stcrsBtmSectionID = 11003;
constexpr Integer stcrsBtxSectionID = 11004;
// The descriptor kinds whose cells the bill-lines section answers itself.
constexpr const char* stcrsDscKinds[] = {"Materials", "Bills", "BilItems"};

// The sign is tested before the conversion, because -1 as an unsigned size would become a huge
// number.
bool stcrsInside(Int64 vIndex, size_t vSize) {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < vSize;
}

} // namespace

namespace stcReports {

// Adds one descriptor's text as a column through a left join, so a row without that descriptor
// stays. The name from DscField serves as both join alias and column alias, which keeps several
// descriptors apart in one statement. vIDColumn and vNumberColumn go into the SQL as written, so
// the caller passes them already quoted.
void JoinDscColumn(TSQLGather& vGather, Integer vID, const std::string& vKind, const std::string& vDataGuid,
                   const std::string& vIDColumn, const std::string& vNumberColumn) {
    const std::string d = vqeClasses::DscField(vID, vKind, true);
    (void)TSQLName{vDataGuid}.Identifier();
    vGather.RegisterField(TSQLName(TSQLText::Trusted(d + ".\"DscdText\" " + d)));
    std::string join = "left join \"viewDscData\" " + d + " on " + d + ".\"DscdGuid\" = " +
                       prmSQL::SQLStr(vDataGuid).str() + " and " + d + ".\"DscdID\" = " + vIDColumn;
    // Given for data kept per line, which needs the bill and the line number; left empty for data
    // kept per bill.
    if (!vNumberColumn.empty()) join += " and " + d + ".\"DscdNumber\" = " + vNumberColumn;
    join += " and " + d + ".\"DscdDescriptor\" = " + std::to_string(vID);
    vGather.RegisterJoin(TSQLText::Trusted(join));
}

} // namespace stcReports

TstcAccEntireProvider::~TstcAccEntireProvider() = default;

// Gives nullptr when there is no current line: before the first account, past the last line and
// after the finish.
TkvcField* TstcAccEntireProvider::Field(const char* vName) const {
    return HasRow() ? FBillsCMD->Field(vName) : nullptr;
}

// The command exists from DoStart on but is first executed in DoInitAccountData. The test on
// FAccount keeps Done() from being asked of a command that has not run yet.
bool TstcAccEntireProvider::HasRow() const {
    return FBillsCMD != nullptr && FAccount != 0 && !FBillsCMD->Done();
}

// ---- the statement ---------------------------------------------------------------------------

TvqaGather TstcAccEntireProvider::MakeSQL() const {
    TvqaGather gather;
    gather.Clear();
    gather.Create(TSQLName("BilItems"));
    gather.RegisterField(std::vector<TSQLName>{"SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "BilID",
                                               "BilJournal", "BilMuniment", "BilDate", "BilAccount", "BilBranch",
                                               "BilToBranch", "BilSubAccount", "BilWarehouse", "BilToWarehouse",
                                               "BilDoc", "BilNote", "BilCost", "BilRefID"});
    gather.RegisterField(std::vector<TSQLName>{"BilCurDebit", "BilCurCredit", "BilCur", "BilEqu", "BilDiscountRate",
                                               "BilDiscount", "BilDebit", "BilCredit", "BilAccDealer", "BilCount",
                                               "BilRound", "BilCreateDate"});
    gather.RegisterField(std::vector<TSQLName>{
        "BtmMaster", "BtmNumber", "BtmMuniment", "BtmBarcode", "BtmElement", "BtmUnity", "BtmCategory",
        "BtmVariety", "BtmWarehouse", "BtmAccount", "BtmBranch", "BtmSubAccount", "BtmDate", "BtmQnt",
        "BtmUntSize", "BtmDebit", "BtmCredit", "BtmPrice", "BtmCur", "BtmEqu", "BtmDiscountRate", "BtmDiscount",
        "BtmIncrement", "BtmCurTotal", "BtmTotal", "BtmNote"});
    gather.RegisterField(TSQLName("BinfTaxes"));
    gather.RegisterField(TSQLName("JurMunNumber"), false, TSQLName("BilMunNumber"));
    // A left join, so bills without this extra record stay; the bill and the journal below are
    // inner joins, since a line means nothing here without them.
    gather.RegisterJoin(TSQLText("left join \"BilInfo\" on \"BinfMaster\" = \"BtmMaster\""));
    gather.RegisterJoin(TSQLText("inner join \"Bills\" on \"BilID\" = \"BtmMaster\""));
    gather.RegisterJoin(TSQLText("inner join \"Journals\" on \"JurID\" = \"BilJournal\""));
    // The session only names the user: a bill of a session that has ended
    // (or of none) stays in the statement.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"BilSession\""));
    TrepAccEntire* report = Report();
    // The bills' and the lines' descriptors the design shows.
    if (report != nullptr && report->DesignLayouts() != nullptr) {
        const TkvrLayoutList* used = report->DesignLayouts();
        TvqeDescriptorsList& list = report->DscList();
        for (Integer i = 0; i < list.Count(); ++i) {
            const Integer id = list.Items(i).DscID;
            if (used->FindLayout(id, "Bills") != nullptr)
                stcReports::JoinDscColumn(gather, id, "Bills", "Bills", "\"BilID\"");
            // A line is identified by bill and number together. With the bill alone, a bill of
            // three lines would pair each line with the descriptor data of all three.
            if (used->FindLayout(id, "BilItems") != nullptr)
                stcReports::JoinDscColumn(gather, id, "BilItems", "BilItems", "\"BtmMaster\"", "\"BtmNumber\"");
        }
    }
    // Keeps what comes strictly after the account's last process, by date and then by journal. If
    // that process is journal 500 of 10 March, a line of the same day in journal 501 is kept and
    // one in journal 500 is not. The inner join also drops accounts that are not in the view.
    if (report != nullptr && report->prmFromLastProc) {
        gather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccID\" = \"BtmAccount\""));
        gather.FilterCustom(TSQLText("(\"BtmDate\">\"AccLastProc\" or (\"BtmDate\"=\"AccLastProc\" and "
                                     "\"BilJournal\">\"AccLastID\"))"));
    }
    // The account stays a named parameter that DoInitAccountData fills, so one statement text
    // serves every account of the run.
    gather.FilterCustom(TSQLText("\"BtmAccount\" = ?BtmAccount"));
    // The statement's bill-line filters, in a sub-selection of their own:
    // the joins they make do not meet the statement's.
    if (report != nullptr && report->Params() != nullptr) {
        // The shared pointer is built over an empty owner, so it refers to the report's parameters
        // without owning them and never deletes them. The report must outlive its use.
        TvqaGather lines =
            stcClasses::ApplyBilItemsParams(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), report->Params()));
        // With no filter set there is no sub-selection at all, and every line of the account
        // qualifies.
        if (!lines.Where.empty()) {
            lines.TableName = TSQLName("BilItems");
            lines.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"BtmMaster\""), true);
            lines.RegisterField(std::vector<TSQLName>{"BtmMaster", "BtmNumber"});
            gather.FilterCustom(TSQLText("(\"BilItems\".\"BtmMaster\", \"BilItems\".\"BtmNumber\") in (") +
                                lines.MakeSelectSQL() + ")");
            // The sub-selection's placeholders are now part of the outer text, and only the outer
            // gather is bound later, so its values have to be carried over.
            gather.AddBinds(lines);
        }
    }
    // The merge depends on this order. LineBeforeVoucher compares date and then journal, and
    // fetching stops at the first line that is not before the voucher, so a line out of order
    // would hold back those behind it. Master and number then keep a bill's lines together and in
    // sequence.
    gather.RegisterOrder(std::vector<TSQLName>{"BtmDate", "JurID", "BtmMaster", "BtmNumber"}, false);
    return gather;
}

// ---- start, accounts and finish --------------------------------------------------------------

void TstcAccEntireProvider::DoStart() {
    TAccEntireProvider::DoStart();
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    // Zero means no account has been given yet, which makes HasRow() false until DoInitAccountData
    // has run.
    FAccount = 0;
    FExecutions = 0;
    TkvcSQLTransaction* transaction = report->Transaction();
    WarehousesArr.clear();
    UnitsArr.clear();
    CategoriesArr.clear();
    VarietiesArr.clear();
    vqClasses::FillKeyArray(transaction, "Warehouses", "ElmID", "ElmName", WarehousesArr);
    vqClasses::FillKeyArray(transaction, "Units", "SelmID", "SelmName", UnitsArr);
    vqClasses::FillKeyArray(transaction, "Categories", "ElmID", "ElmName", CategoriesArr);
    vqClasses::FillKeyArray(transaction, "Varieties", "SelmID", "SelmName", VarietiesArr);
    FMatClasses = rtl::New<TMatClassesItems>(transaction);
    FMatBuffers = rtl::New<TMatBuffers>(
        transaction, std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), report->Params()));
    // DoInitRequests ties its requests to this command and does nothing without it, so the command
    // has to be created first.
    FBillsCMD = report->CreateCMD();
    if (!FBillsCMD) throw Exception("Cannot read the bill lines of the statement: not connected");
    // Kept as a member because its bound values are applied again for each account.
    FGather = MakeSQL();
    FBillsCMD->SetSQLText(FGather.MakeSelectSQL().str());
    const Integer maxTax = FMatClasses->Taxes().MaxID();
    // The array is indexed by tax id, so it needs one slot more than the highest id: a highest id
    // of 5 gives six slots, 0 to 5. With no taxes there is still one slot.
    FTaxes.assign(static_cast<size_t>(maxTax > 0 ? maxTax + 1 : 1), TBilTaxesData());
}

// Runs the statement again for one account and starts its tax sums afresh; without the clear, the
// taxes of one account would be added to those of the next.
void TstcAccEntireProvider::DoInitAccountData(Integer vAccount) {
    TAccEntireProvider::DoInitAccountData(vAccount);
    SubPos = 0;
    TBilTaxesArrayHelper::Clear(FTaxes);
    if (!FBillsCMD) return;
    // The command still holds the previous account's result, so it is closed before new values are
    // bound.
    FBillsCMD->Close();
    FGather.Bind(*FBillsCMD);
    kvFields::WriteAsInteger(FBillsCMD->Param("BtmAccount"), vAccount);
    (void)FBillsCMD->Execute(true);
    // Set once the execution has returned. DoSectionFetch compares it with the statement's current
    // account, so lines read for one account are not merged into another.
    FAccount = vAccount;
    ++FExecutions;
}

// Drops the run's caches and its command before the base finishes. Afterwards HasRow() is false,
// so Field() gives nullptr, and the empty FMatPrices makes the next run load its prices again.
void TstcAccEntireProvider::DoFinish() {
    FMatPrices.reset();
    FMatBuffers.reset();
    FBillsCMD.reset();
    FMatClasses.reset();
    FAccount = 0;
    TAccEntireProvider::DoFinish();
}

// One section with rows in the design is enough, so a design that prints just the lines or just
// the tax sums still makes the provider visible.
bool TstcAccEntireProvider::GetIsVisible() const {
    const auto rows = [](const TkvrSection* vSection) {
        return vSection != nullptr && vSection->DesignRows() != nullptr && vSection->DesignRows()->Count() > 0;
    };
    return rows(Section()) || rows(FBtmSection) || rows(FBtxSection);
}

void TstcAccEntireProvider::DoInitSections(TkvrSections* vSections, TkvrSection* vSection) {
    TAccEntireProvider::DoInitSections(vSections, vSection);
    if (vSection == nullptr) return;
    const std::string name = ClassName();
    // Nested in the provider's own section, so the lines are fetched after DoSectionFetch has
    // accepted a row and left the command on its first line.
    FBtmSection = vSection->Sections()->RegisterSection(
        name + "BTM", name + "BTM", sciDetails, stcrsBtmSectionID + Index(),
        [this](TkvrFetch& vFetch) { BtmSectionFetch(vFetch); }, slCustom);
    TrepAccEntire* report = Report();
    TkvrSection* accounts = report != nullptr ? report->Sections()->Find("AccountsHeader") : nullptr;
    // The tax section hangs under the statement's account header rather than under the bills,
    // because it lists sums gathered over the account. Without that header FBtxSection is not
    // assigned here, and the places that use it test for null.
    if (accounts != nullptr)
        FBtxSection = accounts->Sections()->RegisterSection(
            name + "BTX", name + "BTX", sciDetails, stcrsBtxSectionID + Index(),
            [this](TkvrFetch& vFetch) { BtxSectionFetch(vFetch); }, slwMulti);
}

// ---- the merge -------------------------------------------------------------------------------

bool TstcAccEntireProvider::LineBeforeVoucher() const {
    // Decides whether the current line goes in front of the statement's current voucher. For a
    // voucher of 5 March in journal 40, a line of the same day in journal 39 goes before it and
    // one in journal 40 does not. Callers check HasRow() first, since without a row there are no
    // columns to compare.
    const TrepAccEntire* report = Report();
    if (report == nullptr) return false;
    const TDateTime date = kvFields::ReadAsDateTime(Field("BtmDate"));
    const Int64 journal = kvFields::ReadAsInt64(Field("BilJournal"));
    return date.Value < report->ItmDate().Value ||
           (date.Value == report->ItmDate().Value && journal < report->ItmJurID());
}

void TstcAccEntireProvider::FillLineRow(TkvrFetch& vFetch) {
    const Int64 refID = kvFields::ReadAsInt64(Field("BilRefID"));
    // A bill that refers to another takes that one's id as the row's id: bill 30 with reference 12
    // gives 12, and with reference 0 it gives 30.
    vFetch.ID = refID != 0 ? refID : kvFields::ReadAsInt64(Field("BilID"));
    // Makes the line's material current in the buffers, which is where the material, price and
    // descriptor cells read it from.
    FMatBuffers->SetElement(kvFields::ReadAsInteger(Field("BtmElement")));
    pmrClasses::FillRowData(vFetch.Data, kvFields::ReadAsInteger(Field("BtmMuniment")), 0, 0,
                            kvFields::ReadAsInteger(Field("BtmNumber")), clNone, clNone, false);
}

// Adds the taxes stored with the bill to the account's sums. An element with BtxTax 3 and
// BtxTaxValue 15 goes to slot 3 with a value of 15 and one hit. Empty text, or text that is not a
// JSON array, adds nothing, and elements that are not objects are passed over.
void TstcAccEntireProvider::AddBillTaxes() {
    const std::string text = kvFields::ReadAsString(Field("BinfTaxes"));
    if (text.empty()) return;
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(text);
    const auto* taxes = dynamic_cast<const TJSONArray*>(json.get());
    if (taxes == nullptr) return;
    for (const TJSONValue* element : *taxes) {
        if (element == nullptr || element->DONKind() != TDON_Value::dkObject) continue;
        const Integer id = TJSONValueHelper::GetAsInteger(element, "BtxTax");
        // A tax id past the list grows the array (the helper's rule); a
        // negative one adds nothing.
        if (id < 0) continue;
        TBilTaxesArrayHelper::Append(FTaxes, id, Currency(),
                                     TJSONValueHelper::GetAsCurrency(element, "BtxTaxValue"), 1);
    }
}

void TstcAccEntireProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAccEntire* report = Report();
    // Not given this account (its sections are not printed): nothing to merge.
    if (!HasRow() || report == nullptr || FAccount != report->BlockAccount() || !LineBeforeVoucher()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // One row per merge point: the statement stays on its line, which the
    // bill lines' section shows and moves past.
    if (!vFetch.IsFirst()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // The bill's amounts are loaded while the command still stands on its line. The total, net,
    // paid and remain cells read this copy, so they do not change as the lines section moves on.
    FBilData.Load(*FBillsCMD);
    FillLineRow(vFetch);
    AddBillTaxes();
}

void TstcAccEntireProvider::BtmSectionFetch(TkvrFetch& vFetch) {
    // The first fetch does not move, because DoSectionFetch left the command on a line that has
    // not been shown yet. Later fetches move until a line no longer precedes the voucher, and that
    // line stays current for the next merge. With lines of one date in journals 10, 11 and 15 and
    // a voucher of that date in journal 12, the first two are shown and 15 waits.
    if (!vFetch.IsFirst() && FBillsCMD != nullptr && !FBillsCMD->Done()) (void)FBillsCMD->Next();
    if (!HasRow() || !LineBeforeVoucher()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    FillLineRow(vFetch);
}

void TstcAccEntireProvider::BtxSectionFetch(TkvrFetch& vFetch) {
    // SubPos walks the slots of FTaxes, so during this section it is the tax id itself.
    if (!vFetch.Step(SubPos, static_cast<Integer>(FTaxes.size()))) return;
    // Tested by hits and not by value, so a tax whose amounts cancel out to zero is still listed.
    if (FTaxes[static_cast<size_t>(SubPos)].Hit == 0) vFetch.AcceptMode = acmSkip;
}

// ---- cells -----------------------------------------------------------------------------------

const TMatTaxesItem* TstcAccEntireProvider::CurrentTax() const {
    // Can be null, and the cells then leave name, code and rate empty while the value is still
    // shown from FTaxes.
    return FMatClasses != nullptr ? FMatClasses->Taxes().GetMatTaxes(SubPos) : nullptr;
}

void TstcAccEntireProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAccEntireProvider::DoInitLayouts(vGroups);
    if (vGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // A second provider of this class shares the first one's cells.
        if (vGroups->FindLayout(vName) != nullptr) return;
        // A cell created with nullptr here gets its request in DoInitRequests, by the same name.
        vGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    // Wraps a material cell so that it runs only with a material set; with material 0 or before
    // the buffers exist, the cell is left untouched.
    const auto material = [this](std::function<void(TMatBuffer&, TkvrCell*)> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            TMatBuffer* buffer = FMatBuffers != nullptr && FMatBuffers->GetElement() != 0 ? FMatBuffers->Current()
                                                                                          : nullptr;
            if (buffer == nullptr) return;
            vValue(*buffer, vCell);
        };
    };
    add("Materials", data, "MatCode", material([](TMatBuffer& m, TkvrCell* c) {
            c->SetAsString(m.Code);
            c->SetDataID(m.ID);
        }));
    add("Materials", data, "MatName", material([](TMatBuffer& m, TkvrCell* c) {
            c->SetAsString(m.Name);
            c->SetDataID(m.ID);
        }));
    add("Materials", data, "MatCodeName", material([](TMatBuffer& m, TkvrCell* c) {
            c->SetAsString(m.CodeName());
            c->SetDataID(m.ID);
        }));
    add("Materials", data, "MatParent", material([this](TMatBuffer& m, TkvrCell* c) {
            // The parent's id is set even when the parent itself is not found, in which case just
            // the name stays empty.
            c->SetDataID(m.Parent);
            if (const TElmBuffer* parent = FMatBuffers->TElmBuffers::GetParent(m.ID)) c->SetAsString(parent->Name);
        }));
    add("Materials", text, "MatCostWay", material([](TMatBuffer& m, TkvrCell* c) { c->SetAsString(m.CostWayName()); }));
    RegisterPriceLayouts(vGroups);

    // Bill ids are 64-bit: shown as text, as the statement shows its voucher ids.
    add("Bills", text, "BilID", nullptr);
    add("Bills", date, "BilDate", nullptr);
    add("Bills", text, "BilNote", nullptr);
    add("Bills", text, "BilDoc", nullptr);
    add("Bills", LayoutClassOf<TpmrBooleanLayout>(), "JurIsLocked", nullptr);
    for (const char* name : {"BilWarehouse", "BilToWarehouse", "BilBranch", "BilToBranch"})
        add("Bills", data, name, nullptr);
    add("Bills", text, "BilMunNumber", nullptr);
    // The bill amounts come from FBilData, not from columns, because the statement does not select
    // them under these names.
    add("Bills", money, "BilTotal", [this](TkvrCell* c) { c->SetAsCurrency(FBilData.Total); });
    add("Bills", money, "BilCurTotal", [this](TkvrCell* c) { c->SetAsCurrency(FBilData.CurTotal); });
    add("Bills", money, "BilNet", [this](TkvrCell* c) { c->SetAsCurrency(FBilData.Net()); });
    add("Bills", money, "BilPaid", [this](TkvrCell* c) { c->SetAsCurrency(FBilData.Paid); });
    add("Bills", money, "BilRemain", [this](TkvrCell* c) { c->SetAsCurrency(FBilData.Remain); });
    add("Bills", date, "BtmDate", nullptr);
    add("Bills", text, "BtmBarcode", nullptr);
    for (const char* name :
         {"BtmMuniment", "BtmBranch", "BtmSubAccount", "BtmWarehouse", "BtmUnity", "BtmCategory", "BtmVariety"})
        add("Bills", data, name, nullptr);
    for (const char* name : {"BtmQnt", "BtmUntSize", "BtmDebit", "BtmCredit", "BtmPrice"})
        add("Bills", money, name, nullptr);
    add("Bills", data, "BtmCur", nullptr);
    for (const char* name : {"BtmEqu", "BtmDiscountRate", "BtmDiscount", "BtmIncrement", "BtmCurTotal", "BtmTotal"})
        add("Bills", money, name, nullptr);
    add("Bills", text, "BtmNote", nullptr);
    RegisterDescriptorLayouts(vGroups);

    add("Taxes", text, "MtxName", [this](TkvrCell* c) {
        if (const TMatTaxesItem* tax = CurrentTax()) c->SetAsString(tax->Name());
    });
    add("Taxes", text, "MtxCode", [this](TkvrCell* c) {
        if (const TMatTaxesItem* tax = CurrentTax()) c->SetAsString(tax->Code());
    });
    add("Taxes", text, "MtxRate", [this](TkvrCell* c) {
        if (const TMatTaxesItem* tax = CurrentTax()) c->SetAsString(rtl::CurrToStr(tax->Rate()));
    });
    add("Taxes", money, "MtxValue", [this](TkvrCell* c) {
        // The index is checked because this cell can be asked for while SubPos lies outside the
        // array, for example before any slot exists.
        if (stcrsInside(SubPos, FTaxes.size())) c->SetAsCurrency(FTaxes[static_cast<size_t>(SubPos)].Tax);
    });
}

void TstcAccEntireProvider::DoInitRequests() {
    TAccEntireProvider::DoInitRequests();
    TrepAccEntire* report = Report();
    if (report == nullptr || !FBillsCMD) return;
    TkvcSQLCommand* command = FBillsCMD.get();
    // Each name is both a column of the statement and a cell of DoInitLayouts, so a rename has to
    // be made in all three places.
    for (const char* name : {"BilID", "BilDate", "BilNote", "BilDoc", "BilMunNumber", "JurIsLocked", "BtmBarcode",
                             "BtmDate", "BtmQnt", "BtmUntSize", "BtmDebit", "BtmCredit", "BtmPrice", "BtmEqu",
                             "BtmDiscountRate", "BtmDiscount", "BtmIncrement", "BtmCurTotal", "BtmTotal", "BtmNote"})
        (void)TvqDBRequest::Create(report, name, command);
    // These columns hold ids; the key request shows the name found for the id in the array that
    // DoStart filled.
    for (const char* name : {"BilWarehouse", "BilToWarehouse", "BtmWarehouse"})
        (void)TvqDBKeyRequest::Create(report, name, command, WarehousesArr);
    (void)TvqDBKeyRequest::Create(report, "BtmUnity", command, UnitsArr);
    (void)TvqDBKeyRequest::Create(report, "BtmCategory", command, CategoriesArr);
    (void)TvqDBKeyRequest::Create(report, "BtmVariety", command, VarietiesArr);
    (void)TvqDBKeyRequest::Create(report, "BtmCur", command, report->CurrenciesArr);
    // The names of branches, sub-accounts and document kinds come from the
    // statement's own lookups.
    const auto lookup = [&](const char* vName, std::function<std::string(Int64)> vNameOf) {
        // Replaces the request of a cell that already exists, and a name without a cell is passed
        // over. The name is kept as a bare pointer, so callers must pass literals.
        if (TkvrLayout* layout = report->Groups()->FindLayout(vName))
            layout->SetOnRequest([this, vName, vNameOf = std::move(vNameOf)](TkvrCell* vCell) {
                const Int64 id = kvFields::ReadAsInt64(Field(vName));
                vCell->SetDataID(id);
                vCell->SetAsString(id != 0 ? vNameOf(id) : std::string());
            });
    };
    for (const char* name : {"BilBranch", "BilToBranch", "BtmBranch", "BtmSubAccount"})
        lookup(name, [report](Int64 vID) { return report->ElementsCacheItems(vID); });
    lookup("BtmMuniment", [report](Int64 vID) {
        const auto found = report->MunimentsArr().find(vID);
        // An unknown kind gives an empty text, while the cell keeps its id as data.
        return found != report->MunimentsArr().end() ? found->second : std::string();
    });
}

void TstcAccEntireProvider::RegisterPriceLayouts(TpmrGroups* vGroups) {
    TrepAccEntire* report = Report();
    TvqeSession* session = vqeSession();
    if (report == nullptr || session == nullptr) return;
    TKeyArray prices;
    vqClasses::FillKeyArray(report->Transaction(), "Prices", "SelmID", "SelmName", prices);
    // The position in the array is the price kind's id, and slot 0 is left out.
    for (size_t id = 1; id < prices.size(); ++id) {
        const TKeyRec& price = prices[id];
        // A price kind's name is the privilege that shows its prices.
        if (!price.HasHit() || !session->IsAllow(price.Name)) continue;
        const std::string name = rtl::Trim(price.Name);
        // A name already taken keeps its existing cell, so a second provider of this class does
        // not create the price cells twice.
        if (name.empty() || vGroups->FindLayout(name) != nullptr) continue;
        const auto priceID = static_cast<Integer>(id);
        vGroups->CreateLayout(
            "Materials", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), name,
            [this, priceID](TkvrCell* vCell) {
                const TMatBuffer* material =
                    FMatBuffers != nullptr && FMatBuffers->GetElement() != 0 ? FMatBuffers->Current() : nullptr;
                TMatPriceItems* cache = material != nullptr ? MatPrices() : nullptr;
                if (cache == nullptr) return;
                // The price is asked for in the material's base unit, whatever unit the line was
                // entered in.
                vCell->SetAsCurrency(cache->GetValues(material->ID, priceID, material->BaseUnity));
            },
            priceID, 0, nullptr, {}, {}, "", "");
    }
}

// Loads the prices when the first price cell asks for them, so a design without such cells never
// pays for it. Gives nullptr without a transaction and leaves the cache empty, so a later call
// tries again.
TMatPriceItems* TstcAccEntireProvider::MatPrices() {
    if (!FMatPrices) {
        TrepAccEntire* report = Report();
        TkvcSQLTransaction* transaction = report != nullptr ? report->Transaction() : nullptr;
        if (transaction == nullptr) return nullptr;
        FMatPrices = rtl::New<TMatPriceItems>(*transaction);
        FMatPrices->LoadPrices();
    }
    return FMatPrices.get();
}

void TstcAccEntireProvider::RegisterDescriptorLayouts(TpmrGroups* vGroups) {
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    report->RegisterDescLayouts(vGroups, "Materials", "Materials", 0);
    report->RegisterDescLayouts(vGroups, "Bills", "Bills", 0);
    report->RegisterDescLayouts(vGroups, "Bills", "BilItems", 0);
    // The statement asks the providers only for cells of their own section:
    // those of the bill-lines section are answered here.
    TvqeDescriptorsList& list = report->DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const Integer id = list.Items(i).DscID;
        for (const char* kind : stcrsDscKinds) {
            TkvrLayout* layout = vGroups->FindLayout(vqeClasses::DscField(id, kind, false));
            // The name alone is not enough: the cell must also belong to this descriptor kind
            // before its request is replaced.
            if (layout == nullptr || layout->Guid() != kind) continue;
            // The earlier request is captured before it is replaced and still answers for other
            // sections. A second provider wraps the first one's request in turn, so each answers
            // for its own lines section and passes the rest down the chain.
            layout->SetOnRequest([this, id, guid = std::string(kind), next = layout->OnRequest()](TkvrCell* vCell) {
                const TkvrRow* row = vCell != nullptr ? vCell->Row() : nullptr;
                if (row != nullptr && FBtmSection != nullptr && row->Section() == FBtmSection) {
                    (void)RequestStockDescriptor(vCell, id, guid);
                    return;
                }
                if (next) next(vCell);
            });
        }
    }
}

// Answers a descriptor cell from the current line; the result tells whether the kind is one
// handled here, not whether a text was found. With no material set the cell stays empty and the
// request still counts as handled.
bool TstcAccEntireProvider::RequestStockDescriptor(TkvrCell* vCell, Integer vID, const std::string& vGuid) {
    if (vGuid == "Materials") {
        const Integer material = FMatBuffers != nullptr ? FMatBuffers->GetElement() : 0;
        if (material != 0) vCell->SetAsString(FMatBuffers->GetDescriptors(material, vID));
        return true;
    }
    if (vGuid != "Bills" && vGuid != "BilItems") return false;
    // The column is in the statement only when the design shows the layout:
    // none reads as empty.
    vCell->SetAsString(kvFields::ReadAsString(Field(vqeClasses::DscField(vID, vGuid, false).c_str())));
    return true;
}

void TstcAccEntireProvider::DoRequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID,
                                                const std::string& vGuid, const std::string& vName,
                                                bool& vHandled) {
    TAccEntireProvider::DoRequestDescriptor(vDscList, vCell, vID, vGuid, vName, vHandled);
    // The base goes first, and what it has already answered is not overwritten.
    if (vHandled || vCell == nullptr) return;
    vHandled = RequestStockDescriptor(vCell, vID, vGuid);
}
