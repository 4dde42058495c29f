/*
 * Reads service settings and service bills from the database, writes bills and their payments, and
 * registers the two document kinds the module adds. The open agent is published through one
 * file-level pointer, set in DoOpen and dropped in DoClose, so callers reach it only between the
 * two. Reads run on the session's transaction and answer an empty record or 0 when no row is
 * found. The two kinds of write bracket their work in StartTransaction and CommitTransaction, and
 * roll back before passing an exception on. Registration happens in the constructor of a static
 * object at the end of the code.
 */
#include "modules/services/srvClasses.h"

#include "modules/services/srvClassesWriter.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/model/vqeClasses.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

namespace {

// Not owned: it points at the agent whose DoOpen ran last, and nothing here deletes through it.
TsrvAgent* OpenServicesAgent = nullptr;

// A command of the agent's session; raises when the session is not connected.
std::unique_ptr<TkvcSQLCommand> SrvSessionCommand(const TsrvAgent& vAgent) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // Raising here lets callers use the result without a null check of their own.
    if (command == nullptr) throw Exception("Cannot read the services tables: the session is not connected");
    return command;
}

} // namespace

// ============================================================================
// TsrvInfo
// ============================================================================

Currency TsrvInfo::TaxPrice() const {
    // Raw values count ten-thousandths, so the product carries the scale twice, and dividing by
    // Scale x 100 removes one scale and the percent. Price 19.99 at 15 %: 199900 x 150000 /
    // 1000000 = 29985, a tax of 2.9985. The product can exceed 64 bits, hence __int128. A tie goes
    // to the even neighbour: raw price 5 at 10 % gives 0.5, which becomes 0.
    const __int128 tax = rtl::DivideRoundingToEven(static_cast<__int128>(Price.Raw()) * TaxRate.Raw(),
                                                   static_cast<__int128>(Currency::Scale) * 100);
    const __int128 raw = static_cast<__int128>(Price.Raw()) + tax;
    // The check has to come before the cast to int64_t below, which would otherwise silently cut a
    // sum that is too large.
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw)
        throw EOverflow(rtl::Format("Cannot add the tax of %s %% to the price %s: the result is outside money's range",
                                    {rtl::CurrToStr(TaxRate), rtl::CurrToStr(Price)}));
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

// ============================================================================
// TsrvAgent
// ============================================================================

// Few texts a session: a writer's handful. Past that the list starts again
// rather than growing with texts that carry their values.
constexpr size_t kMaxKeptCommands = 16;

// Answers a command owned by this list. The reference survives later additions, because the vector
// moves only the owning pointers, but not a clearing: use it before asking for another text, and
// don't store it.
TkvcSQLCommand& TsrvKeptCommands::Get(const TvqeAgent& vAgent, const std::string& vSQL) {
    TkvcSQLTransaction* transaction = vAgent.GetTransaction();
    // Commands made on an earlier transaction are dropped before the search, so a matching text
    // can't bring back one of them.
    if (transaction != FTransaction) Clear();
    FTransaction = transaction;
    for (auto& [sql, command] : FCommands)
        if (sql == vSQL) return *command;
    // With 16 texts held, a 17th different one empties the list and becomes its only entry; asking
    // again for a held text never clears it.
    if (FCommands.size() >= kMaxKeptCommands) FCommands.clear();
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    if (!command) throw Exception("Cannot make a command: the session is not connected");
    command->SetSQLText(vSQL);
    // Added only once its text is set, so an exception above leaves no half-made entry behind.
    FCommands.emplace_back(vSQL, std::move(command));
    return *FCommands.back().second;
}

void TsrvKeptCommands::Clear() {
    FCommands.clear();
    FTransaction = nullptr;
}

// Published after the base's work, so an exception raised there leaves srvAgent() as it was.
void TsrvAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenServicesAgent = this;
}

void TsrvAgent::DoClose(TvqeSession* vSession) {
    // The kept commands belong to the session's transaction, so they must be destroyed while it
    // still exists, before the base closes.
    FKept.Clear();
    TvqeAgent::DoClose(vSession);
    // If another agent has opened since, the pointer is its own and stays.
    if (OpenServicesAgent == this) OpenServicesAgent = nullptr;
}

TsrvInfo TsrvAgent::LookupServiceInfo(Integer vID) {
    TsrvInfo info;
    if (vID == 0) return info;
    // Built once, at the first lookup. The column order is the index order of the reads below: a
    // column added in the middle shifts every Items() number after it.
    static const TSQLText sql =
        prmSQL::ForSelect(TSQLName("Services"),
                          {TSQLName("ElmName"), TSQLName("SrvAccount"), TSQLName("SrvDiscountRate"),
                           TSQLName("SrvAccTax"), TSQLName("SrvTaxRate"), TSQLName("SrvPrice"),
                           TSQLName("SrvDirection"), TSQLName("SrvQntFormula"), TSQLName("SrvTotalFormula")},
                          {TSQLName("ElmID")});
    std::unique_ptr<TkvcSQLCommand> command = SrvSessionCommand(*this);
    command->SetSQLText(sql.str());
    kvFields::WriteAsInteger(command->Param("ElmID"), vID);
    if (!command->Execute(true) || command->Done()) return info;
    const TkvcFields& fields = *command->Fields();
    // Set only once a row has been found, so callers can tell a missing service by ID 0.
    info.ID = vID;
    vqeElements::ReadField(fields.Items(0), info.Name);
    vqeElements::ReadField(fields.Items(1), info.Account);
    vqeElements::ReadField(fields.Items(2), info.DiscountRate);
    vqeElements::ReadField(fields.Items(3), info.AccTax);
    vqeElements::ReadField(fields.Items(4), info.TaxRate);
    vqeElements::ReadField(fields.Items(5), info.Price);
    vqeElements::ReadField(fields.Items(6), info.Direction);
    vqeElements::ReadField(fields.Items(7), info.QntFormula);
    vqeElements::ReadField(fields.Items(8), info.TotalFormula);
    return info;
}

TSrvBillsRec TsrvAgent::LookupsrvBill(Int64 vID) {
    // Tested ahead of the transaction, so 0 gets its empty record even without a connection.
    if (vID == 0) return TSrvBillsRec();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot read the services tables: the session is not connected");
    return TSrvBillsRec::Create(*transaction, vID);
}

Integer TsrvAgent::LookupsrvBillMuniment(Int64 vID) {
    if (vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = SrvSessionCommand(*this);
    command->SetSQLText("select \"SbilMuniment\" from \"SrvBills\" where \"SbilID\" = " + std::to_string(vID));
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

TPaymentMuniment* TsrvAgent::FindPayMuniment(Integer vID) const {
    if (vID == 0 || Session() == nullptr) return nullptr;
    // The cast gives nullptr for a kind of any other class, so callers test for one value only.
    return dynamic_cast<TPaymentMuniment*>(Session()->Muniments().GetMunItem(vID));
}

Int64 TsrvAgent::WriteSrvPayment(Int64 vID, Integer vPayMun, Integer vAccMove, TDateTime vDate, Currency Value) {
    const TSrvBillsRec bill = LookupsrvBill(vID);
    // LookupsrvBill answers an empty record for 0 and for an unknown id alike, so this one test
    // covers both.
    if (bill.ID == 0) {
        prmClasses::LogErr("Service bill %d not found: no payment written", {vID});
        return 0;
    }
    return WriteSrvPayment(bill, vPayMun, vAccMove, vDate, Value);
}

// Relies on vBill carrying a stored id, journal and account; the test for a missing bill is in the
// overload that takes an id. The refusals come before StartTransaction, so answering 0 leaves no
// transaction open.
Int64 TsrvAgent::WriteSrvPayment(const TSrvBillsRec& vBill, Integer vPayMun, Integer vAccMove, TDateTime vDate,
                                 Currency Value) {
    TPaymentMuniment* kind = FindPayMuniment(vPayMun);
    if (kind == nullptr) {
        prmClasses::LogErr("Payment kind %d not found: service bill %d not paid", {vPayMun, vBill.ID});
        return 0;
    }
    // Not null here: FindPayMuniment finds no kind without a session.
    TvqeSession* session = Session();
    if (!session->IsAllow(kind) || session->IsReadOnly()) {
        prmClasses::LogErr("The user may not write payments of kind %d: service bill %d not paid", {vPayMun, vBill.ID});
        return 0;
    }
    TPaymentInfo payment;
    payment.Jur = vBill.Journal;
    payment.RefID = vBill.ID;
    payment.Mun = vPayMun;
    payment.AccBenefit = vBill.Account;
    // A kind with move account 120 uses 120 whatever vAccMove holds; a kind with 0 takes vAccMove.
    payment.AccMove = kind->AccMove() != 0 ? kind->AccMove() : vAccMove;
    payment.Date = vDate;
    payment.Value = Value;
    // The payment and its voucher land together or not at all.
    StartTransaction();
    // The commit is inside the try, so a commit that raises is rolled back too.
    try {
        const Int64 id = payment.WritePayment();
        CommitTransaction();
        return id;
    } catch (...) {
        RollbackTransaction();
        throw;
    }
}

Int64 TsrvAgent::WriteSrvBill(const TSrvBillsRec& vInfo) {
    StartTransaction();
    try {
        TsrvData writer(vInfo.Service);
        // vInfo is const, so the fields are completed in a copy and the caller's record stays as
        // passed.
        TSrvBillsRec bill = vInfo;
        writer.FixupInfo(bill);
        // The split's lines come with no totals: each is worked out from the
        // completed bill, so the voucher posts them.
        writer.UpdateTotals(bill.Qnt, bill.Total);
        const Int64 id = writer.WriteBill(bill, true);
        CommitTransaction();
        return id;
    } catch (...) {
        RollbackTransaction();
        // Rethrows the same exception, so the caller sees the first cause. The writer has already
        // been destroyed by the time the rollback runs.
        throw;
    }
}

// ============================================================================
// The document kinds
// ============================================================================

const TPropTable TSrvBillMuniment::Props{
    "TSrvBillMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TSrvBillMuniment::DefCur, &TSrvBillMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("CashPayMuniment", &TSrvBillMuniment::CashPayMuniment, &TSrvBillMuniment::SetCashPayMuniment)
         .WithDefault(Integer{0}),
     rtl::MakeProp("InternalPay", &TSrvBillMuniment::InternalPay, &TSrvBillMuniment::SetInternalPay),
     rtl::MakeProp("Payments", &TSrvBillMuniment::Payments, &TSrvBillMuniment::SetPayments)},
    {}};

// Each declared default of 0 equals the field's initial value in the class; change the two
// together.
const TPropTable TSrvPayMuniment::Props{
    "TSrvPayMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TSrvPayMuniment::DefCur, &TSrvPayMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AccBroker", &TSrvPayMuniment::AccBroker, &TSrvPayMuniment::SetAccBroker).WithDefault(Integer{0}),
     rtl::MakeProp("AccCash", &TSrvPayMuniment::AccCash, &TSrvPayMuniment::SetAccCash).WithDefault(Integer{0}),
     rtl::MakeProp("PayMuniment", &TSrvPayMuniment::PayMuniment, &TSrvPayMuniment::SetPayMuniment)
         .WithDefault(Integer{0}),
     rtl::MakeProp("ReceiptMuniment", &TSrvPayMuniment::ReceiptMuniment, &TSrvPayMuniment::SetReceiptMuniment)
         .WithDefault(Integer{0})},
    {}};

TSrvBillMuniment::TSrvBillMuniment() {
    FInternalPay = true;
    FCashPayMuniment = 0;
}

// The brackets are part of the search: in "[2][13]", 13 is found but 3 is not. An empty list
// allows no kind, and an entry written without brackets never matches.
bool TSrvBillMuniment::AllowPayment(Integer vID) const {
    return FPayments.find("[" + std::to_string(vID) + "]") != std::string::npos;
}

// The base fills the record first, so the values set here win.
void TSrvBillMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "srvBill";
    vData.Group = "Services";
    vData.Table = "SrvBills";
    vData.BrowserGuid = "srvBills";
    vData.ReportName = "repServices";
}

void TSrvBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsService", true);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

// Table and ReportName are not set here, unlike for service bills, so they keep what the base gave
// them.
void TSrvPayMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "SrvPay";
    vData.Group = "Services";
    vData.BrowserGuid = "SrvPays";
    vData.Kind = 2;
}

void TSrvPayMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
}

// ============================================================================
// Seeds
// ============================================================================

void TsrvMunFormSeed::Assign(const TSeedItem& Source) {
    TvqMunFormSeed::Assign(Source);
    // A source of another seed class gives a null pointer, and this seed then keeps its own
    // FSrvClass.
    if (const auto* seed = dynamic_cast<const TsrvMunFormSeed*>(&Source)) FSrvClass = seed->FSrvClass;
}

void TsrvMunFormSeed::DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqMunFormSeed::DoUpdateExecuteParams(vParams);
    // Added even when no class was set, in which case the form receives 0.
    vParams->AddValue("SrvClass", TValue::From(FSrvClass));
}

void TsrvFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TvqeReportSeed::DoEnumFilterIDs(vList);
    for (Integer id : srvClasses::ServicesReportFilterIDs)
        vList.Add(id);
}

// ============================================================================
// The unit
// ============================================================================

namespace srvClasses {

// Callers must allow for nullptr and ask again rather than keep the pointer beyond the session.
TsrvAgent* srvAgent() {
    return OpenServicesAgent;
}

std::vector<std::string> DscSetServices() {
    return {DscGuidServices};
}

} // namespace srvClasses

namespace {

// The descriptor class of services and the two kinds join the core's
// registries when the library loads, the kinds after their property tables.
struct TsrvClassesRegistrar {
    // Statics of one source file are initialized in the order they are defined, so this object has
    // to stay below the two Props tables it registers.
    TsrvClassesRegistrar() {
        vqeClasses::RegisterDscGuid(0, srvClasses::DscGuidServices, dckElement);
        rtl::RegisterPropTable(&TSrvBillMuniment::Props);
        rtl::RegisterPropTable(&TSrvPayMuniment::Props);
        vqeMuniments::RegisterMuniment<TSrvBillMuniment>();
        vqeMuniments::RegisterMuniment<TSrvPayMuniment>();
    }
} srvClassesRegistrar;

} // namespace
