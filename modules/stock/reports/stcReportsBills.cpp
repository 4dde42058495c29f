// The bills report (part of the unit stcReports).

#include "modules/stock/reports/stcReports.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClassesEInvoice.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <memory>

namespace {

// Runs the bills statement and shows the accepted bills with their paid state, colour and cells.
// Start takes the statement from MakeGather, binds its values and runs it on the detail command;
// DetailFetch then steps through that command. BilAccepted loads FBilData from the current row and
// tests it against the paid-state switches, and BilRowColor reads the same FBilData, so it has to
// run after BilAccepted. The cells read the command's current row, partly through functions of
// their own and partly through the named requests of DoInitRequests.
const TpmrReportTable stcrBillsTable("TrepBills", &TpmrCustomReport::Table);

// The text of a firm option; "" when the option is not registered.
std::string stcrOptionText(const char* vName) {
    TprmOptionManager* options = prmEngines::OptionManager();
    TprmCustomOption* option = options != nullptr ? options->GetOption(vName) : nullptr;
    return option != nullptr ? option->AsString() : std::string();
}

} // namespace

TkvcField* TrepBills::Field(const char* vName) const {
    // At the end there is no current row, so the answer is nullptr there as well as without a
    // command; a caller that looks into the field itself must test for it.
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// ---- parameters and caches -----------------------------------------------------------------------

void TrepBills::FixupParams() {
    if (IMiscParams* params = Params())
        if (params->ItemOfName("_IsInternal") != nullptr && params->ItemOfName("_IsInternal")->GetAsBoolean())
            params->GetParam("WarehousesArr")->SetAsString("");
    TCustomBillsReport::FixupParams();
}

void TrepBills::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    // BilAccepted joins these four switches by or, so a bill shows when one that fits it is on;
    // with all four off no bill passes.
    SetParam("ShowNoValue", prmShowNoValue, true);
    SetParam("ShowPaid", prmShowPaid, true);
    SetParam("ShowPartlyPaid", prmShowPartlyPaid, true);
    SetParam("ShowNotPaid", prmShowNotPaid, true);
    SetParam("Number", prmNumber);
}

void TrepBills::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaDealers, ccaBranches, ccaRegions, ccaSubAccounts});
}

// ---- the statement -------------------------------------------------------------------------------

TvqaGather TrepBills::MakeGather() {
    // Both MakeSQL and Start build on this gather. It carries the values of the conditions beside
    // the statement, so whoever runs the statement must also bind from the same gather.
    TvqaGather gather("Bills");
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "BilID", "BilJournal", "BilMuniment",
        "JurMunNumber", "BilDate", "BilAccount", "BilBranch", "BilToBranch", "BilSubAccount", "BilWarehouse",
        "BilToWarehouse", "BilDoc", "BilNote", "BilCost", "BilRefID"});
    gather.RegisterField(std::vector<TSQLName>{"BilCurDebit", "BilCurCredit", "BilCur", "BilEqu", "BilDiscountRate",
                                               "BilDiscount", "BilCommission", "BilDebit", "BilCredit",
                                               "BilAccDealer", "BilCount", "BilRound", "BilCreateDate"});
    gather.RegisterField(std::vector<TSQLName>{"BiplValue", "BiplPay", "BiplPayMuniment"});
    gather.RegisterField(std::vector<TSQLName>{"PrntCount", "BtxdRates", "BtxdValue", "EinvBarcode", "EinvNumber",
                                               "EinvRefNumbers", "EinvIsStandard", "EinvCreateDate", "UpsKey",
                                               "UpsAgent"});
    // Left joins keep a bill that has no pay log, e-invoice, tax data, print total or upload. A
    // further join should match at most one row per bill, because a second match would list the
    // bill twice.
    gather.RegisterJoin(TSQLText("left join \"BilInternalPayLog\" on \"BiplMuniment\" = \"BilMuniment\" and "
                                 "\"BiplBill\" = \"BilID\""));
    // The e-invoice is looked up by the referenced bill when there is one: with "BilRefID" 700 and
    // "BilID" 912 by 700, with a null "BilRefID" by 912. The kind has to match too.
    gather.RegisterJoin(TSQLText("left join \"EInvoices\" on \"EinvRefID\" = coalesce(\"BilRefID\", \"BilID\") and "
                                 "\"EinvRefMuniment\" = \"BilMuniment\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"BilSession\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"BilJournal\""));
    gather.RegisterJoin(TSQLText("left join \"viewBtxData\" on \"BtxdID\" = \"BilID\""));
    gather.RegisterJoin(TSQLText("left join \"PrintTotals\" on \"PrntGuid\" = 'Bills' and \"PrntRefID\" = \"BilID\""));
    gather.RegisterJoin(TSQLText("left join \"viewLastUploads\" on \"UpsGuid\" = 'Bills' and \"UpsID\" = \"BilID\" "
                                 "and \"UpsNumber\" = \"BilMuniment\""));
    (void)GatherDescSQL(gather, "Bills", "Bills", "BilID");

    // The user's filter rows, each on its column.
    TvqlFilterDataList& filters = Filters();
    if (filters.Count() > 0) {
        struct TstcrFilterColumn {
            const char* Column;
            const char* Name;
        };
        static const TstcrFilterColumn before[] = {
            {"SesUser", "User"}, {"JurIsLocked", "JurLocked"}, {"JurMunNumber", "MunNumber"}, {"BilDate", "Date"}};
        // A column may stand twice: "MunGroup" and "Muniment" each bring their own filter to
        // "BilMuniment". These rows come after the date range, the ones in the first table before
        // it.
        static const TstcrFilterColumn after[] = {
            {"BilMuniment", "MunGroup"},   {"BilMuniment", "Muniment"}, {"BilSubAccount", "SubAccount"},
            {"BilBranch", "Branch"},       {"BilCur", "Currency"},      {"BilWarehouse", "Warehouse"},
            {"BilAccDealer", "Dealer"},    {"BilID", "IDs"},            {"BilNote", "BilNote"},
            {"BilDoc", "BilDoc"}};
        for (const TstcrFilterColumn& item : before)
            stcReports::FilterSQL(gather, filters, TSQLName(item.Column), item.Name);
        filters.FilterFromToDate(gather, TSQLName("BilDate"), "FromDate", "ToDate", false);
        for (const TstcrFilterColumn& item : after)
            stcReports::FilterSQL(gather, filters, TSQLName(item.Column), item.Name);
    }

    // Always: the user's kinds, the accounts, the journal, the descriptor
    // selections and the user's own sessions.
    TvqeSession* session = vqeSession();
    if (session != nullptr && session->Connected()) session->FilterUserMuniments(TSQLName("BilMuniment"), gather);
    if (const std::string accounts = BilAccAgg(); !rtl::Trim(accounts).empty())
        gather.FilterCustom(TSQLText("\"BilAccount\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(accounts, "accounts")) + ")");
    const IMiscParams* params = Params();
    const IParamItem* journal = params != nullptr ? params->ItemOfName("JurID") : nullptr;
    if (journal != nullptr && journal->GetAsInt64() != 0) gather.FilterData(TSQLName("BilJournal"), journal->GetAsInt64());
    // A missing parameter and a blank one both come back as "", so either leaves its condition
    // out.
    const auto text = [params](const char* vName) {
        const IParamItem* item = params != nullptr ? params->ItemOfName(vName) : nullptr;
        return item != nullptr ? rtl::Trim(item->GetAsString()) : std::string();
    };
    if (const std::string accounts = text("DscAccFilter"); !accounts.empty())
        gather.FilterCustom(TSQLText("\"BilAccount\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(accounts, "DscAccFilter")) + ")");
    // Bill ids are bound as a bigint array, the account ids above as an int array; an int array
    // would be too narrow for 64-bit bill ids.
    if (const std::string bills = text("DscBilFilter"); !bills.empty())
        gather.FilterCustom(TSQLText("\"BilID\" = any(") +
                            gather.BindBigintArray(vqaClasses::ReadIntArray(bills, "DscBilFilter")) + ")");
    // A user marked ShowLimited is held to the bills of their own sessions; "SesUser" comes from
    // the join on the bill's session.
    if (session != nullptr && session->Connected())
        if (const TUserItem* user = session->LoginUser(); user != nullptr && user->ShowLimited)
            gather.FilterData(TSQLName("SesUser"), user->ID);

    // Several bills can share a date; the id as second key gives them the same order from run to
    // run.
    gather.RegisterOrder(std::vector<TSQLName>{"BilDate", "BilID"}, false);
    DoMakeSQL(gather);
    return gather;
}

std::string TrepBills::MakeSQL() {
    return MakeGather().MakeSelectSQL().str();
}

void TrepBills::Start() {
    TCustomBillsReport::Start();
    TkvcSQLTransaction* transaction = Transaction();
    TkvcSQLCommand* command = DetailCMD();
    if (transaction == nullptr || command == nullptr) throw Exception("Cannot run the bills: not connected");
    FFiler = TvqFilerClient(*transaction);
    LoadAgentSellers(*transaction);
    FServerDate = 0;
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        FServerDate = session->ServerDate();
    // One gather supplies both the text and the values, so that each value meets the placeholder
    // made for it. The text is set before binding, and the descriptor values have to be bound
    // before the statement runs.
    const TvqaGather gather = MakeGather();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    BindDescParams(*command);
    (void)command->Execute(true);
}

// ---- rows ----------------------------------------------------------------------------------------

bool TrepBills::BilAccepted() {
    const TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        FBilData = TrepBilData();
        return false;
    }
    FBilData.Load(*command);
    const Currency zero;
    const Currency value = FBilData.Value();
    // Examples: value 500, paid 200 and remain 300 passes as partly paid alone; paid 0 and remain
    // 500 as not paid; paid 500 and remain 0 as paid. A bill of value 0 can pass by
    // prmShowNoValue, and also by prmShowPaid when nothing remains.
    return (prmShowNoValue && value == zero) || (prmShowPaid && FBilData.Remain == zero) ||
           (prmShowPartlyPaid && value != zero && FBilData.Paid != zero && FBilData.Remain != zero) ||
           (prmShowNotPaid && value != zero && FBilData.Paid == zero);
}

TColor TrepBills::BilRowColor() const {
    if (!prmMunColors) return clNone;
    // Red stands for nothing paid. Paid at or above the value turns it green, which takes in a
    // bill of value 0 with nothing paid; 200 paid of 500 gives pale cyan. The order of the tests
    // matters, as a fully paid bill also has a paid amount other than 0.
    TColor base = tkGraphics::RGB(255, 100, 100);
    if (FBilData.Paid >= FBilData.Value())
        base = tkGraphics::RGB(150, 210, 110);
    else if (FBilData.Paid != Currency())
        base = tkGraphics::RGB(150, 230, 230);
    return prmGraphics::LightenColor(base, 120);
}

void TrepBills::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Execute in Start already stands on the first row, so the first call must not move on, or
    // that bill would be lost.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // FBilData is loaded inside BilAccepted, so this test also prepares the row's colour. A
    // refused bill is marked as skipped, and the next call moves past it.
    if (Fetch.Accepted() && !BilAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(Field("BilAccount")));
    SetSubAccount(kvFields::ReadAsInteger(Field("BilSubAccount")));
    const Int64 ref = kvFields::ReadAsInt64(Field("BilRefID"));
    // The line takes the id of the referenced bill where there is one: 700 for "BilRefID" 700 and
    // "BilID" 912, but 912 for a "BilRefID" of 0.
    Fetch.ID = ref != 0 ? ref : kvFields::ReadAsInt64(Field("BilID"));
    const Integer kind = kvFields::ReadAsInteger(Field("BilMuniment"));
    pmrClasses::FillRowData(Fetch.Data, kind, 0, 0, 0, BilRowColor(), GetMunColor(kind), false);
}

// ---- cells ---------------------------------------------------------------------------------------

std::string TrepBills::BilQRText() {
    const TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) return {};
    // The total is what the customer pays: the bill's total less its discount, as its net.
    const Currency net = BilTotal() - kvFields::ReadAsCurrency(Field("BilDiscount"));
    const auto [seller, taxNumber] = BilSeller(kvFields::ReadAsInteger(Field("BilMuniment")));
    // No tags are passed, so a value's meaning in the QR rests on its place: seller, tax number,
    // time, net amount, tax. Reordering the list or leaving out an empty value would shift the
    // rest.
    const std::vector<std::string> values = {
        seller, taxNumber, stcReports::QRDateTime(kvFields::ReadAsDateTime(Field("BilCreateDate"))), stcReports::QRAmount(net),
        stcReports::QRAmount(kvFields::ReadAsCurrency(Field("BtxdValue")))};
    try {
        return prmClasses::prmTextTLV(values);
    } catch (const EprmException& e) {
        // A value over 255 bytes has no one-byte length: no QR rather than a corrupt one.
        prmClasses::LogWrite("Bill " + kvFields::ReadAsString(Field("BilID")) + ": no QR text: " + e.what());
        return {};
    }
}

std::pair<std::string, std::string> TrepBills::BilSeller(Integer vKind) const {
    std::pair<std::string, std::string> seller{stcrOptionText("aoptCompanyName"),
                                               stcrOptionText("aoptCompanyTaxNumber")};
    // Each half falls back on its own: with a company name but no tax number in the options, the
    // name stays and the number comes from the agent of the bill's kind. A kind without an agent
    // keeps what the options gave, empty or not.
    if (const auto found = FAgentSellers.find(vKind); found != FAgentSellers.end()) {
        if (seller.first.empty()) seller.first = found->second.first;
        if (seller.second.empty()) seller.second = found->second.second;
    }
    return seller;
}

void TrepBills::LoadAgentSellers(TkvcSQLTransaction& vTransaction) {
    // Emptied before the probe, so an early return leaves no sellers from an earlier run.
    FAgentSellers.clear();
    // A firm made before e-invoicing has neither; its bills name the options' seller.
    std::unique_ptr<TkvcSQLCommand> probe = vTransaction.CreateCommand(
        "select to_regclass('\"viewEnvgMuniments\"') is not null and to_regclass('\"EinvAgents\"') is not null");
    // to_regclass gives null for a missing relation and raises no error, so the second statement
    // is reached only where both exist; against a missing one it would fail.
    if (!probe->Execute(true) || probe->Done() || !kvFields::ReadAsBoolean(probe->Fields()->Items(0))) return;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select m.\"EnvgMuniment\", a.\"EnvgParams\" from \"viewEnvgMuniments\" m "
        "join \"EinvAgents\" a on a.\"EnvgUUID\"::text = m.\"EnvgUUID\"::text");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // New for each row, so a value missing from one agent's text cannot be taken over from the
        // agent before.
        TManagedParams params;
        params.SetAsJson(stcClasses::EInvoiceParamsText(kvFields::ReadAsString(command->Fields()->Items(1))));
        // Filed by kind, which is what BilSeller looks up; when a kind joins to several agents,
        // the last row read stays.
        FAgentSellers[kvFields::ReadAsInteger(command->Fields()->Items(0))] = {
            params.GetData("CompanyName").AsString(), params.GetData("TaxNumber").AsString()};
    }
}

void TrepBills::DoRequestDescriptor(TkvrCell* Cell) {
    // The descriptor cells of "Bills", registered at the end of DoInitLayouts, are told apart by
    // number; DscField turns that number into the column to read. Cells of another guid go to the
    // base class.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "Bills") {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), "Bills", false);
        Cell->SetAsString(kvFields::ReadAsString(Field(column.c_str())));
        return;
    }
    TCustomBillsReport::DoRequestDescriptor(Cell);
}

TkvrProfilerClass TrepBills::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TrepBills::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // A layout given no request here relies on the request of the same name from
        // DoInitRequests, so a new column passed with nullptr needs its name there too.
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // The cell of the current row, nothing at the end.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    // The returned request keeps the bare pointer vColumn until the cell is filled, so callers
    // must pass a string literal or another text that lives as long as the layouts. The same holds
    // for elementName and textOf.
    const auto kindName = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(Field(vColumn));
            const auto found = MunimentsArr().find(id);
            // An id of 0, or one missing from the cache, gives an empty text; the data id is set
            // either way.
            vCell->SetAsString(id != 0 && found != MunimentsArr().end() ? found->second : std::string());
            vCell->SetDataID(id);
        });
    };
    const auto elementName = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(Field(vColumn));
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        });
    };
    const auto textOf = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(vColumn))); });
    };
    const auto baseCur = []() -> Integer {
        const TAccAgent* agent = vqaClasses::AccAgent();
        return agent != nullptr ? agent->BaseCur().ID : 0;
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    const TkvrLayoutClass boolean = LayoutClassOf<TpmrBooleanLayout>();
    // Bill ids are 64-bit: they show as text.
    add(text, "BilID", textOf("BilID"));
    add(data, "BilMuniment", kindName("BilMuniment"));
    add(date, "BilDate", nullptr);
    add(text, "BilNote", nullptr);
    add(text, "BilDoc", nullptr);
    add(data, "BilWarehouse", elementName("BilWarehouse"));
    add(data, "BilToWarehouse", elementName("BilToWarehouse"));
    add(data, "BilBranch", elementName("BilBranch"));
    add(data, "BilToBranch", elementName("BilToBranch"));
    add(boolean, "JurIsLocked", nullptr);
    add(text, "JurMunNumber", nullptr);
    add(money, "BilCurDebit", nullptr);
    add(money, "BilCurCredit", nullptr);
    add(text, "BilCur", nullptr);
    add(money, "BilEqu", nullptr);
    add(money, "BilDiscountRate", nullptr);
    add(money, "BilDiscount", nullptr);
    add(money, "BilCommission", nullptr);
    add(money, "BilDebit", nullptr);
    add(money, "BilCredit", nullptr);
    // The data id of these amounts names their currency: the base currency for "BilTotal" and
    // "BilNet", the bill's own for "BilCurTotal", "BilPaid" and "BilRemain". With no accounting
    // agent the base currency's id is 0.
    add(money, "BilTotal", onRow([this, baseCur](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilTotal());
            vCell->SetDataID(baseCur());
        }));
    add(money, "BilCurTotal", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilCurTotal());
            vCell->SetDataID(kvFields::ReadAsInt64(Field("BilCur")));
        }));
    // Worked out as in BilQRText, so a change to one belongs in the other: a total of 115 less a
    // discount of 15 gives 100 in both.
    add(money, "BilNet", onRow([this, baseCur](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilTotal() - kvFields::ReadAsCurrency(Field("BilDiscount")));
            vCell->SetDataID(baseCur());
        }));
    add(money, "BilPaid", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilPaid());
            vCell->SetDataID(kvFields::ReadAsInt64(Field("BilCur")));
        }));
    add(money, "BilRemain", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilRemain());
            vCell->SetDataID(kvFields::ReadAsInt64(Field("BilCur")));
        }));
    add(integer, "BilAge", onRow([this](TkvrCell* vCell) {
            if (FServerDate == 0) return;
            const TDateTime bill = kvFields::ReadAsDateTime(Field("BilDate"));
            // Dates count in days with the time as a fraction, and trunc keeps the whole days:
            // 45010 less 45007.25 is 2.75 and shows 2. A bill dated half a day ahead shows 0, not
            // -1.
            vCell->SetAsInteger(static_cast<Integer>(std::trunc(FServerDate - bill)));
        }));
    add(text, "BilAccDealer", elementName("BilAccDealer"));
    add(integer, "BilCount", nullptr);
    add(money, "BilRound", nullptr);
    add(text, "BilRefID", textOf("BilRefID"));
    add(date, "BilCreateDate", nullptr);
    add(money, "BiplValue", nullptr);
    add(money, "BiplPay", nullptr);
    add(data, "BiplPayMuniment", kindName("BiplPayMuniment"));
    add(integer, "AplgCount", onRow([this](TkvrCell* vCell) {
            vCell->SetAsInteger(kvFields::ReadAsInteger(Field("PrntCount")) + 1);
        }));
    add(text, "BtxdRates", nullptr);
    add(money, "BtxdValue", nullptr);
    add(text, "BilQR", onRow([this](TkvrCell* vCell) { vCell->SetAsString(BilQRText()); }));
    add(text, "BilEInvoiceQR", textOf("EinvBarcode"));
    add(text, "BilEInvoiceNumber", textOf("EinvNumber"));
    add(text, "BilEInvoiceRefNumbers", textOf("EinvRefNumbers"));
    add(date, "BilEInvoiceDate", onRow([this](TkvrCell* vCell) {
            // Without an e-invoice the left join gives null here; the cell is then left as it is
            // and gets no date.
            if (const TkvcField* field = Field("EinvCreateDate"); field != nullptr && !field->GetIsNull())
                vCell->SetAsDateTime(kvFields::ReadAsDateTime(field));
        }));
    add(boolean, "BilEInvIsStandard", onRow([this](TkvrCell* vCell) {
            vCell->SetAsBoolean(kvFields::ReadAsBoolean(Field("EinvIsStandard")));
        }));
    add(text, "BilWebURL", onRow([this](TkvrCell* vCell) {
            vCell->SetAsString(FFiler.URL(kvFields::ReadAsString(Field("UpsKey"))));
        }));
    // Registered under "Bills", the guid DoRequestDescriptor tests for; another guid here would
    // send these cells to the base class.
    RegisterDescLayouts(AGroups, "Bills", "Bills", 0);
}

void TrepBills::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // Each of these requests is named after the column it reads from the detail command. "BilCur"
    // is made apart below, since its column holds an id that has to be looked up in CurrenciesArr.
    for (const char* name : {"BilDate", "BilNote", "BilDoc", "JurIsLocked", "JurMunNumber", "BilCurDebit",
                             "BilCurCredit", "BilEqu", "BilDiscountRate", "BilDiscount", "BilCommission", "BilDebit",
                             "BilCredit", "BilCount", "BilRound", "BilCreateDate", "BilCost", "BiplValue", "BiplPay",
                             "AttCount", "BtxdRates", "BtxdValue"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "BilCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
}
