/*
 * Turns a medical service into a bill with its medical row, tax rows, voucher and optional
 * payment, and reads services, bills and bill states back. The WriteMedService overloads narrow
 * down to the one taking facts, which fills a bill record, has a TmsrvData write it and then pays
 * it. A bill must pass through FixupInfo before BillTaxes, because the tax class travels in the
 * bill's _Tag. Writing then runs in a fixed order: account checks, the base bill, the medical row
 * with its taxes, the voucher. The code here starts and commits no transaction of its own, so a
 * raised error leaves the undoing to the caller.
 */
#include "modules/medical/medClassesBills.h"

#include "modules/services/srvClasses.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// The open medical agent; raises without one (a writer used outside a session).
TmedAgent& WriterAgent() {
    TmedAgent* agent = medClasses::medAgent();
    // An agent without a transaction is refused as well, so callers may dereference
    // GetTransaction() without a test of their own.
    if (agent == nullptr || agent->GetTransaction() == nullptr)
        throw Exception("Cannot write a medical bill: no session is connected");
    return *agent;
}

void RunCommand(TmedAgent& vAgent, const TSQLText& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(vSQL.str());
    command->Execute();
}

std::string MoneyText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// Ids of the present taxes of a CalcTaxes result, ascending.
template <typename F> void ForEachPresentTax(const TDataKeyArray& vTaxes, F vDo) {
    // Starts at 1 because slot 0 holds the total, not a tax. The index is the tax's id, and a Hit
    // of 0 marks an id the calculation did not use.
    for (size_t i = 1; i < vTaxes.size(); ++i)
        if (vTaxes[i].Hit != 0) vDo(static_cast<Integer>(i), vTaxes[i].Value);
}

// An empty array is what BillTaxes gives a bill without a class or a direction, and it counts as a
// tax of zero.
Currency TaxTotal(const TDataKeyArray& vTaxes) {
    return vTaxes.empty() ? Currency() : vTaxes[0].Value;
}

} // namespace

// ============================================================================
// TmsrvInfo
// ============================================================================

Currency TmsrvInfo::PreTax() const {
    // The price of one unit less the service's own discount: a price of 200 with a discount of 20
    // leaves 180.
    return Price - srvClasses::PercentOf(Price, DiscountRate);
}

// Copies the fields the base writer knows. MdsvColor, MdsvHideExpenses and MtsClass have no place
// there and stay in TmsrvInfo only.
TsrvInfo TmsrvInfo::srvInfo() const {
    TsrvInfo info;
    info.ID = ID;
    info.Name = Name;
    info.Account = Account;
    info.Direction = Direction;
    info.DiscountRate = DiscountRate;
    info.AccTax = AccTax;
    info.TaxRate = TaxRate;
    info.Price = Price;
    info.QntFormula = QntFormula;
    info.TotalFormula = TotalFormula;
    return info;
}

// ============================================================================
// TmsrvData
// ============================================================================

TmsrvData::TmsrvData() : TsrvData(TsrvInfo()) {}

TmsrvData::~TmsrvData() = default;

// Setting the id already held costs no query. Any other id replaces both copies of the service
// together, since the methods here read the direction from FInfo in some places and from FmsrvInfo
// in others.
void TmsrvData::SetmedService(Integer vID) {
    if (vID == FmedService) return;
    FmedService = vID;
    FmsrvInfo = medClasses::LookupServiceInfo(WriterAgent(), vID);
    FInfo = FmsrvInfo.srvInfo();
}

// Takes a service the caller has already read, which saves the look-up SetmedService would make.
void TmsrvData::SetmsrvInfo(const TmsrvInfo& vInfo) {
    FmsrvInfo = vInfo;
    FInfo = FmsrvInfo.srvInfo();
}

// Lets several writers share one loaded set of classes. It must be called before the first use of
// MatClasses(), or that call has already loaded a set from the database.
void TmsrvData::SetMatClasses(std::shared_ptr<const TMatClassesItems> vClasses) {
    FMatClasses = std::move(vClasses);
}

// Loaded at the first need and kept for the writer's life, so a bill without a class or direction
// need not load the set at all.
const TMatClassesItems& TmsrvData::MatClasses() {
    if (!FMatClasses) FMatClasses = std::make_shared<TMatClassesItems>(WriterAgent().GetTransaction());
    return *FMatClasses;
}

// The service's own class wins, and the early return also saves the query for the patient's class.
// Otherwise BillClass decides from the patient's class; a result of 0 means the bill is not taxed.
Integer TmsrvData::ServiceClass(Integer vPatient) const {
    if (FmsrvInfo.MtsClass != 0) return FmsrvInfo.MtsClass;
    return medClasses::BillClass(FmsrvInfo.MtsClass, WriterAgent().LookupPntMtsClass(vPatient));
}

// What one unit of the service costs the patient, taxes included, worked out before a bill exists.
// A net price of 180 with taxes totalling 18 gives 198; without a class, or with a direction other
// than 1 or -1, it stays 180.
Currency TmsrvData::RequireValue(Integer vPatient) {
    if (FmsrvInfo.ID == 0) return Currency();
    const Currency preTax = FmsrvInfo.PreTax();
    const Integer serviceClass = ServiceClass(vPatient);
    if (serviceClass == 0 || (FmsrvInfo.Direction != 1 && FmsrvInfo.Direction != -1)) return preTax;
    return preTax + TaxTotal(MatClasses().CalcTaxes(FmsrvInfo.Direction, 0, serviceClass, preTax, false));
}

// Reads the class from _Tag, so the bill must have been through DoFixupInfo first. The result is
// computed afresh from the bill's amounts at each call, which is why the rows, the voucher and the
// bill's Tax agree.
TDataKeyArray TmsrvData::BillTaxes(const TSrvBillsRec& vBill) {
    const auto serviceClass = static_cast<Integer>(vBill._Tag);
    if (serviceClass == 0 || (FInfo.Direction != 1 && FInfo.Direction != -1)) return {};
    return MatClasses().CalcTaxes(FInfo.Direction, 0, serviceClass, TmedSrvBillHelper::PreTax(vBill), false);
}

void TmsrvData::DoFixupInfo(TSrvBillsRec& vBill) {
    TsrvData::DoFixupInfo(vBill);
    // A sum the screen gives (a typed sum its price was derived from) stands
    // as given, rather than the price times the quantity again.
    if (FGivenSum) vBill.Total = *FGivenSum;
    // The class's taxes replace whatever rate or tax the record came with.
    vBill.TaxRate = Currency();
    vBill.Tax = Currency();
    // Everything from here depends on the order: _Tag must be set before BillTaxes reads it, and
    // the total must be settled before a tax is taken on it. A class of 0 leaves with the rate and
    // the tax at the zero set above.
    const Integer serviceClass = ServiceClass(vBill.Account);
    vBill._Tag = serviceClass;
    if (serviceClass == 0) return;
    if (FInfo.Direction == 1) vBill.TaxRate = MatClasses().InTaxRate(serviceClass);
    if (FInfo.Direction == -1) vBill.TaxRate = MatClasses().OutTaxRate(serviceClass);
    // The sum of the parts the rows and the voucher post, so the patient is
    // charged exactly what is posted.
    vBill.Tax = TaxTotal(BillTaxes(vBill));
}

// Raises when the voucher would lack an account or a direction. A bill worth nothing passes
// unchecked, because it posts no price or tax lines. The service's account is asked for only when
// there is a price to post, and a tax's account only when that tax has a value.
void TmsrvData::CheckAccounts(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes) {
    const Currency preTax = TmedSrvBillHelper::PreTax(vBill);
    if (preTax == Currency() && TaxTotal(vTaxes) == Currency()) return;
    if (FInfo.Direction != 1 && FInfo.Direction != -1)
        throw EprmException(prmLangs::_("services->msgServiceNoDirection"));
    if (vBill.Account == 0) throw EprmException(prmLangs::_("services->msgBillNoAccount"));
    if (preTax != Currency() && vBill.SrvAccount == 0)
        throw EprmException(prmLangs::_("services->msgServiceNoAccount"));
    ForEachPresentTax(vTaxes, [&](Integer vTax, Currency vValue) {
        if (vValue != Currency() && MatClasses().GetAccTax(vTax, "") == 0)
            throw EprmException(prmLangs::_("services->msgServiceNoTaxAccount"));
    });
}

// Works on a copy, so the caller's record is not completed; the completed one is kept in FWritten.
// A bill with an ID of 0 is inserted, any other is updated. The accounts are checked before the
// first write, so a bill that cannot be posted is refused without leaving a row.
Int64 TmsrvData::WriteMedBill(const TSrvBillsRec& vBill, Int64 vTreatment, Integer vOrgan) {
    TSrvBillsRec bill = vBill;
    FixupInfo(bill);
    const TDataKeyArray taxes = BillTaxes(bill);
    CheckAccounts(bill, taxes);
    TmedAgent& agent = WriterAgent();
    // Decided before WriteBill, since the voucher further down uses bill.ID as its reference and
    // by then a 0 can no longer tell a new bill from an old one.
    const bool isNew = bill.ID == 0;
    const Int64 id = WriteBill(bill, false);
    // A new bill's tax rows go in the statement of its medical row (the
    // taxes stand on the bill's class and amounts, not on its id, which is a
    // parameter: the log-ins of one check-up share the text).
    const std::string taxRows = isNew ? TaxRowsValues(bill, taxes, "?MdblID") : std::string();
    // Owns the command only when it is made for this one call. A kept command belongs to the
    // agent, so the plain pointer below borrows from either owner.
    std::unique_ptr<TkvcSQLCommand> made;
    TkvcSQLCommand* command = nullptr;
    // Rows exist here only for a new bill, so this branch is always an insert: the medical row
    // goes in the "with" part and the tax rows after it, in a single statement.
    if (!taxRows.empty()) {
        // Numbers only, made here; kept, as the same check-up bills the same taxes.
        command = &agent.KeptCMD("with m as (" +
                                 prmSQL::ForInsert(TSQLName("MedBills"), {"MdblID", "MdblPatient", "MdblMtsClass",
                                                                          "MdblOrgan", "MdblTreatment"})
                                     .str() +
                                 ")\r\ninsert into \"MdblTaxes\" (\"MbtxMaster\", \"MbtxTax\", \"MbtxTaxRate\", "
                                 "\"MbtxTaxValue\") values " +
                                 taxRows);
    } else {
        // Serves an existing bill, whose tax rows WriteMedVoucher replaces, and a new bill without
        // taxes.
        made = agent.CreateCMD();
        command = made.get();
        if (!isNew)
            command->SetSQLText(prmSQL::ForUpdate(TSQLName("MedBills"),
                                                  {"MdblMtsClass", "MdblPatient", "MdblOrgan", "MdblTreatment"},
                                                  {TSQLName("MdblID")})
                                    .str());
        else
            command->SetSQLText(prmSQL::ForInsert(TSQLName("MedBills"), {"MdblID", "MdblPatient", "MdblMtsClass",
                                                                         "MdblOrgan", "MdblTreatment"})
                                    .str());
    }
    // The three statement texts use the same five parameter names, so one set of assignments fits
    // them all. A column added to one text must be added to the others.
    kvFields::WriteAsInt64(command->Param("MdblID"), id);
    kvFields::WriteAsForeign(command->Param("MdblPatient"), bill.Account);
    kvFields::WriteAsForeign(command->Param("MdblMtsClass"), bill._Tag);
    kvFields::WriteAsForeign(command->Param("MdblOrgan"), vOrgan);
    kvFields::WriteAsForeign(command->Param("MdblTreatment"), vTreatment);
    command->Execute();
    // For a new bill the tax rows are already in, or there are none, so the voucher step must not
    // insert them again. For an existing bill both flags are false and the step deletes and
    // rewrites them.
    WriteMedVoucher(bill, isNew, isNew);
    // Kept last, after the voucher succeeded; WriteMedService reads it through Written() to pay
    // the bill without another query.
    FWritten = bill;
    return id;
}

// Builds the tuples of the "values" list, one for each present tax, and an empty string when there
// is none. vMaster goes in as text, so it can be a parameter name or an id: bill 57 with tax 3 at
// rate 5 and value 9 gives "(57, 3, 5, 9)".
std::string TmsrvData::TaxRowsValues(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes,
                                     const std::string& vMaster) {
    const TMatClassesItems& classes = MatClasses();
    const TMatClassesItem* serviceClass = classes.GetMatClasses(static_cast<Integer>(vBill._Tag));
    std::string rows;
    ForEachPresentTax(vTaxes, [&](Integer vTax, Currency vValue) {
        const TMatTaxesItem* tax = classes.Taxes().GetMatTaxes(vTax);
        // The rate the class sets for the tax is preferred; when the class or the tax is not
        // found, the tax's general rate is stored instead.
        const Currency rate = serviceClass != nullptr && tax != nullptr ? classes.TaxRateOf(*serviceClass, *tax)
                                                                        : classes.GetTaxRate(vTax);
        if (!rows.empty()) rows += ",";
        rows += rtl::Format("(%s, %d, %s, %s)", {vMaster, vTax, MoneyText(rate), MoneyText(vValue)});
    });
    return rows;
}

void TmsrvData::WriteTaxRows(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes) {
    const std::string rows = TaxRowsValues(vBill, vTaxes, std::to_string(vBill.ID));
    // An insert with nothing after "values" is not valid SQL, so an untaxed bill sends no
    // statement.
    if (rows.empty()) return;
    // Numbers only, made here.
    RunCommand(WriterAgent(), TSQLText::Trusted("insert into \"MdblTaxes\" (\"MbtxMaster\", \"MbtxTax\", "
                                                "\"MbtxTaxRate\", \"MbtxTaxValue\") values " +
                                                rows));
}

// Posts the taxes as lines that cancel out: the whole tax on the patient's account against each
// tax on its own account. With direction 1 and two taxes of 9, the patient gets 18 and each tax
// account -9; direction -1 turns the signs round and puts the tax lines first.
void TmsrvData::RegisterTaxLines(TVouWriter& vWriter, const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes) {
    const Currency total = TaxTotal(vTaxes);
    const std::string totalNote = rtl::Format("%s [%s - %d]", {prmLangs::_("stocks->msgTaxes"), FInfo.Name, vBill.ID});
    // Tax lines take the header's currency and rate.
    const auto line = [&](Currency vValue, Integer vAccount, const std::string& vNote) {
        // Zero lines are left out. CheckAccounts relies on this when it accepts a tax that has no
        // account but also no value.
        if (vValue != Currency()) (void)vWriter.RegisterBand(vValue, vAccount, vBill.Date, 0, 0.0, "", vNote, false);
    };
    const auto eachTax = [&](bool vCredit) {
        ForEachPresentTax(vTaxes, [&](Integer vTax, Currency vValue) {
            line(vCredit ? -vValue : vValue, MatClasses().GetAccTax(vTax, ""),
                 "[" + MatClasses().GetTaxName(vTax) + "]");
        });
    };
    if (FInfo.Direction == 1) {
        line(total, vBill.Account, totalNote);
        eachTax(true);
    } else if (FInfo.Direction == -1) {
        eachTax(false);
        line(-total, vBill.Account, totalNote);
    }
}

// For callers outside WriteMedBill: the tax rows are taken as not yet written, so this call
// inserts them along with the voucher.
void TmsrvData::WriteMedVoucher(const TSrvBillsRec& vBill, bool vNewBill) {
    WriteMedVoucher(vBill, vNewBill, false);
}

// Rebuilds the voucher, and the tax rows unless the caller has written them. The bill is completed
// again here because the shorter overload may be given a record that never went through FixupInfo.
void TmsrvData::WriteMedVoucher(const TSrvBillsRec& vBill, bool vNewBill, bool vTaxRowsWritten) {
    TSrvBillsRec bill = vBill;
    FixupInfo(bill);
    TmedAgent& agent = WriterAgent();
    // The old rows go first, as the insert below adds a full set and would otherwise double the
    // bill's taxes. A new bill has none to delete.
    if (!vNewBill) {
        std::unique_ptr<TkvcSQLCommand> command = agent.CreateCMD();
        command->SetSQLText(prmSQL::ForDelete(TSQLName("MdblTaxes"), {TSQLName("MbtxMaster")}).str());
        kvFields::WriteAsInt64(command->Param("MbtxMaster"), bill.ID);
        command->Execute();
    }

    const TDataKeyArray taxes = BillTaxes(bill);
    CheckAccounts(bill, taxes);
    if (!vTaxRowsWritten) WriteTaxRows(bill, taxes);

    TVouWriter writer;
    writer.SetAccount(bill.Account);
    writer.SetBranch(bill.Branch);
    writer.SetSubAccount(bill.SubAccount);
    writer.SetAccDealer(bill.AccDealer);
    writer.SetDate(bill.Date);
    writer.SetMuniment(bill.Muniment);
    writer.SetJournal(bill.Journal);
    // Together with the muniment set above, this reference is how VouExistsID finds the voucher
    // again when the bill is rewritten, so both must stay as they are stored.
    writer.SetRefID(bill.ID);
    writer.SetNote(bill.Note);
    writer.SetCur(bill.Cur);
    writer.SetEqu(bill.Equ);

    const Currency preTax = TmedSrvBillHelper::PreTax(bill);
    if (preTax != Currency()) {
        const TCustomMunimentItem* kind = agent.Session()->Muniments().GetMunItem(bill.Muniment);
        const std::string note = rtl::Format("%s [%d]", {kind != nullptr ? kind->Name() : "", bill.ID});
        // CheckAccounts has refused any other direction for a bill with a price, so "not income"
        // can only mean -1 here, and the two accounts simply change places.
        const bool income = FInfo.Direction == 1;
        srvClasses::RegisterPair(writer, preTax, income ? bill.Account : bill.SrvAccount,
                                 income ? bill.SrvAccount : bill.Account, bill.Date, bill.Cur, bill.Equ, note);
    }
    WriteExpensePairs(writer, bill);
    RegisterTaxLines(writer, bill, taxes);
    TkvcSQLTransaction& transaction = *agent.GetTransaction();
    // A bill made just now has no voucher yet (its id is new; a voucher goes
    // with its journal).
    (void)writer.Write(transaction, vNewBill ? 0 : vqaClasses::VouExistsID(transaction, bill.Muniment, bill.ID));
}

// ============================================================================
// The agent's bill operations
// ============================================================================

namespace medClasses {

// Kept in one place so that any query feeding ReadServiceInfo selects what it reads by name. A
// field added there needs its column here. The element's id is not among the columns.
std::string ServiceInfoColumns() {
    return "\"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvDiscountRate\", \"SrvAccTax\", \"SrvTaxRate\", "
           "\"SrvPrice\", \"SrvQntFormula\", \"SrvTotalFormula\", \"MdsvColor\", \"MdsvHideExpenses\", \"MtsClass\"";
}

// The row must be loaded already. The id comes from the caller because the columns do not carry
// it, and an id of 0 gives a cleared record without touching the row.
TmsrvInfo ReadServiceInfo(TkvcSQLCommand& vCommand, Integer vService) {
    TmsrvInfo info;
    if (vService == 0) return info;
    info.ID = vService;
    info.Name = kvFields::ReadAsString(vCommand.Field("ElmName"));
    info.Account = kvFields::ReadAsInteger(vCommand.Field("SrvAccount"));
    info.Direction = kvFields::ReadAsInteger(vCommand.Field("SrvDirection"));
    info.DiscountRate = kvFields::ReadAsCurrency(vCommand.Field("SrvDiscountRate"));
    info.AccTax = kvFields::ReadAsInteger(vCommand.Field("SrvAccTax"));
    info.TaxRate = kvFields::ReadAsCurrency(vCommand.Field("SrvTaxRate"));
    info.Price = kvFields::ReadAsCurrency(vCommand.Field("SrvPrice"));
    info.QntFormula = kvFields::ReadAsString(vCommand.Field("SrvQntFormula"));
    info.TotalFormula = kvFields::ReadAsString(vCommand.Field("SrvTotalFormula"));
    info.MdsvColor = kvFields::ReadAsInteger(vCommand.Field("MdsvColor"));
    info.MdsvHideExpenses = kvFields::ReadAsBoolean(vCommand.Field("MdsvHideExpenses"));
    info.MtsClass = kvFields::ReadAsInteger(vCommand.Field("MtsClass"));
    return info;
}

TmsrvInfo LookupServiceInfo(TmedAgent& vAgent, Integer vService) {
    if (vService == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText("select " + ServiceInfoColumns() + " from \"viewMedServices\" where \"ElmID\" = ?ElmID");
    kvFields::WriteAsInteger(command->Param("ElmID"), vService);
    // A service that is not found comes back with an ID of 0, which RequireValue prices at zero
    // and WriteMedService declines to bill.
    if (!command->Execute(true) || command->Done()) return {};
    return ReadServiceInfo(*command, vService);
}

std::unique_ptr<TmsrvData> CreatemsrvData(TmedAgent& /*vAgent: the writer reads through the open agent*/,
                                          Integer vService) {
    auto data = std::make_unique<TmsrvData>();
    data->SetmedService(vService);
    return data;
}

TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   const TmsrvInfo& vService, const std::string& vNote) {
    if (vKind == 0 || vService.ID == 0) return {};
    // A named variable is needed because the next overload takes the facts by non-const reference.
    // Classes is left unset, so the writer loads the tax classes itself when it needs them.
    TmedServiceFacts facts;
    facts.Service = vService;
    facts.Date = vAgent.Session()->ServerDate();
    return WriteMedService(vAgent, vKind, vPayKind, vPatient, facts, vNote);
}

// Bills one service to the patient and, with a pay kind, pays it at once. Without a bill kind or a
// service it writes nothing and returns empty ids. The caller's vFacts.Classes is moved away, so
// facts used for a second bill must be given their classes again.
TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   TmedServiceFacts& vFacts, const std::string& vNote) {
    TmedServiceWritten written;
    const TmsrvInfo& service = vFacts.Service;
    if (vKind == 0 || service.ID == 0) return written;
    // Two records on purpose: "bill" is completed here to find the sum due, while "stored" is the
    // writer's own copy as it was written, which the payment needs.
    TSrvBillsRec bill;
    TSrvBillsRec stored;
    bill.Muniment = vKind;
    bill.Service = service.ID;
    bill.Account = vPatient;
    bill.Date = vFacts.Date;
    bill.Price = service.Price;
    // The service's own discount, so the bill is what RequireValue asks.
    bill.DiscountRate = service.DiscountRate;
    bill.Note = vNote;
    {
        TmsrvData data;
        data.SetmsrvInfo(service);
        if (vFacts.Classes) data.SetMatClasses(std::move(vFacts.Classes));
        // WriteMedBill completes only its own copy, so without this call the sum due below would
        // lack the taxes.
        data.FixupInfo(bill);
        written.Bill = data.WriteMedBill(bill, 0, 0);
        stored = data.Written();
    }
    const Currency due = TmedSrvBillHelper::BilTotal(bill);
    // A bill without a pay kind, or one with nothing due, is complete as it stands and returns
    // with no payment id.
    if (written.Bill == 0 || vPayKind == 0 || due == Currency()) return written;
    TsrvAgent* services = srvClasses::srvAgent();
    if (services == nullptr) throw Exception("Cannot pay a medical bill: the services agent is not open");
    const TPaymentMuniment* payKind = services->FindPayMuniment(vPayKind);
    const bool hasMoveAccount = payKind != nullptr && payKind->AccMove() != 0;
    // A payment needs the pay kind's move account or the user's cash account. With neither, the
    // bill stays written and unpaid and a warning is logged, whereas a missing services agent
    // above raises.
    if (!hasMoveAccount && vAgent.AccCash() == 0) {
        prmClasses::LogErr("Warning: the user has no cash account: medical bill %d of %s left unpaid",
                           {written.Bill, MoneyText(due)});
        return written;
    }
    // The bill as just written: its journal and account, not read again.
    written.Payment = services->WriteSrvPayment(stored, vPayKind, vAgent.AccCash(), bill.Date, due);
    return written;
}

// Looks the service up first. An unknown id yields a service with ID 0, and the next overload then
// returns empty ids rather than raising.
TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   Integer vService, const std::string& vNote) {
    if (vKind == 0 || vService == 0) return {};
    return WriteMedService(vAgent, vKind, vPayKind, vPatient, LookupServiceInfo(vAgent, vService), vNote);
}

// Joins the general bill record with the medical columns of the same view row. A bill of 0 or one
// without a row gives a cleared record, so callers must test its id.
TmedBillsInfo LookupmedBill(TmedAgent& vAgent, Int64 vBill) {
    TmedBillsInfo info;
    if (vBill == 0) return info;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText("select * from \"viewMedBills\" where \"SbilID\" = ?SbilID");
    kvFields::WriteAsInt64(command->Param("SbilID"), vBill);
    if (!command->Execute(true) || command->Done()) return info;
    info.SrvBills = TSrvBillsRec::Create(*command);
    info.MtsClass = kvFields::ReadAsInteger(command->Field("MdblMtsClass"));
    info.Organ = kvFields::ReadAsInteger(command->Field("MdblOrgan"));
    info.Treatment = kvFields::ReadAsInt64(command->Field("MdblTreatment"));
    return info;
}

// An answer of 0 means the bill has no state row. InsertSrvState refuses a state of 0, so the two
// cases cannot be confused.
Integer LookupsrvBillState(TmedAgent& vAgent, Int64 vBill) {
    if (vBill == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText("select \"MbstState\" from \"viewMdblStates\" where \"MbstBill\" = ?MbstBill");
    kvFields::WriteAsInt64(command->Param("MbstBill"), vBill);
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Field("MbstState"));
}

// Adds a row rather than changing one, so earlier states of the bill stay in the table; which of
// them counts is left to the view LookupsrvBillState reads.
void InsertSrvState(TmedAgent& vAgent, Int64 vBill, Integer vState) {
    if (vBill == 0 || vState == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(prmSQL::ForInsert(TSQLName("MdblStates"), {"MbstBill", "MbstState"}).str());
    kvFields::WriteAsInt64(command->Param("MbstBill"), vBill);
    kvFields::WriteAsInteger(command->Param("MbstState"), vState);
    command->Execute();
}

} // namespace medClasses
