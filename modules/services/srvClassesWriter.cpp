/*
 * Turns a service bill record into database rows and accounting pairs. WriteBill is the main path:
 * it completes the record from the service's settings, checks the accounts when a voucher is
 * wanted, inserts or updates the SrvBills row, stores the expense lines and then posts the
 * voucher. The order matters, because the lines and the voucher are keyed by the bill id that the
 * row's statement answers. WriteBill does not itself compute expense totals, so lines loaded from
 * the service need UpdateTotals first.
 */
#include "modules/services/srvClassesWriter.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <memory>

namespace {

// The open services agent with a connected session; raises otherwise.
TsrvAgent& SrvWriterAgent() {
    TsrvAgent* agent = srvClasses::srvAgent();
    if (agent == nullptr || agent->GetTransaction() == nullptr)
        throw Exception("Cannot write a service bill: no session is connected");
    return *agent;
}

TkvcSQLTransaction& SrvWriterTransaction() {
    return *SrvWriterAgent().GetTransaction();
}

void SrvWriteIdOrNull(TkvCustomField* vField, Int64 vID) {
    kvFields::WriteAsForeign(vField, vID);
}

void SrvRegisterPair(TVouWriter& vWriter, Currency vValue, Integer vDebit, Integer vCredit,
                     const TSrvBillsRec& vBill, const std::string& vNote) {
    srvClasses::RegisterPair(vWriter, vValue, vDebit, vCredit, vBill.Date, vBill.Cur, vBill.Equ, vNote);
}

// The 25 columns an insert and an update of a bill both write.
const std::vector<TSQLName>& SrvBillColumns() {
    // Both statements in WriteBill are built from this list, so a name added here needs a matching
    // Param write there. SbilMuniment is absent because the insert adds it separately; an update
    // therefore leaves the bill's kind unchanged.
    static const std::vector<TSQLName> columns = {
        "SbilAccount", "SbilService",     "SbilSrvAccount", "SbilBranch",   "SbilSubAccount",
        "SbilAccDealer", "SbilDate",      "SbilCurDebit",   "SbilCurCredit", "SbilCur",
        "SbilEqu",     "SbilDebit",       "SbilCredit",     "SbilNote",     "SbilRefID",
        "SbilQnt",     "SbilPrice",       "SbilDiscountRate", "SbilDiscount", "SbilAccTax",
        "SbilTaxRate", "SbilTax",         "SbilPreTotal",   "SbilTotal",    "SbilTag"};
    return columns;
}

} // namespace

namespace srvClasses {

// Both raw values carry the currency scale, so dividing by Scale x 100 removes one scale and the
// percent together. 250 at rate 15 is 2,500,000 x 150,000 / 1,000,000 = 375,000 raw, or 37.5. The
// product is taken in 128 bits because 1,000,000,000 at rate 100 already gives 10^19, more than a
// signed 64-bit integer holds.
Currency PercentOf(Currency Value, Currency vRate) {
    return Currency::FromRaw(static_cast<int64_t>(
        rtl::DivideRoundingToEven(static_cast<__int128>(Value.Raw()) * vRate.Raw(),
                                  static_cast<__int128>(Currency::Scale) * 100)));
}

// Zero means "not given", so the first nonzero of value and price decides and the rate is the last
// resort. With no value, price 2.5 and quantity 4 give 10; with no price either, rate 5 on a
// pre-tax 200 also gives 10.
Currency ExpenseLineTotal(Currency vRate, Currency Value, Currency vPrice, Currency vQnt, Currency vPreTotal) {
    if (Value != Currency()) return Value;
    if (vPrice != Currency()) return vQnt * vPrice;
    return PercentOf(vPreTotal, vRate);
}

void RegisterPair(TVouWriter& vWriter, Currency vValue, Integer vDebit, Integer vCredit, TDateTime vDate, Integer vCur,
                  double vEqu, const std::string& vNote) {
    // The second line is made from the first one's band: only the account changes and the sides
    // are swapped. Amount, date, currency and note stay equal, which keeps the pair balanced.
    TItmBand band = vWriter.RegisterBand(vValue, vDebit, vDate, vCur, vEqu, "", vNote, false);
    band.Account = vCredit;
    band.SwapDebitCredit();
    vWriter.RegisterBand(band);
}

} // namespace srvClasses

// ============================================================================
// TsrvData
// ============================================================================

TsrvData::TsrvData(Integer vID) {
    Load(vID);
}

TsrvData::TsrvData(const TsrvInfo& vInfo) : FInfo(vInfo) {}

// Clearing first lets a reload replace the expense lines instead of appending to them. The lines
// are read in SaceNumber order, and their position in this list becomes the SlaeNumber stored with
// a bill.
void TsrvData::Load(Integer vID) {
    Clear();
    TsrvAgent& agent = SrvWriterAgent();
    FInfo = agent.LookupServiceInfo(vID);
    std::unique_ptr<TkvcSQLCommand> command = agent.CreateCMD();
    command->SetSQLText("select \"SaceAccount\", \"SaceAccBenefit\", \"SaceRate\", \"SaceValue\", \"SacePrice\" "
                        "from \"SrvAccExpense\" where \"SaceMaster\" = " +
                        std::to_string(vID) + " order by \"SaceMaster\", \"SaceNumber\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields& fields = *command->Fields();
        RegisterExpenses(kvFields::ReadAsInteger(fields.Items(0)), kvFields::ReadAsInteger(fields.Items(1)),
                         kvFields::ReadAsCurrency(fields.Items(2)), kvFields::ReadAsCurrency(fields.Items(3)),
                         kvFields::ReadAsCurrency(fields.Items(4)), Currency(), "");
    }
}

void TsrvData::RegisterExpenses(Integer vAcc, Integer vAccBenefit, Currency vRate, Currency Value, Currency vPrice,
                                Currency vTotal, const std::string& vNote) {
    // The item's constructor takes its arguments in another order than this method. Several share
    // a type, so a swapped pair would compile and store the wrong figures.
    Add(std::make_unique<TsrvExpensesItem>(vPrice, vAccBenefit, vRate, Value, vAcc, vTotal, vNote));
}

// Overwrites the totals passed to RegisterExpenses, including any entered by hand. Lines from Load
// start at total 0 and would post no pair until this has run.
void TsrvData::UpdateTotals(Currency Qnt, Currency Value) {
    for (Int64 i = 0; i < Count(); ++i) {
        TsrvExpensesItem* item = Items(i);
        item->SetTotal(srvClasses::ExpenseLineTotal(item->Rate(), item->Value(), item->Price(), Qnt, Value));
    }
}

void TsrvData::FixupInfo(TSrvBillsRec& vBill) {
    // The mark travels with the record, so the copy made in WriteVoucher is not completed again
    // after WriteBill. DoFixupInfo thus adjusts a record once.
    if (vBill._Hit != 0) return;
    vBill._Hit = 1;
    // Currency and rate are replaced together, so an Equ given without a currency is lost. Without
    // an accounting agent both stay as they were.
    if (vBill.Cur == 0) {
        if (const TAccAgent* accounts = vqaClasses::AccAgent()) {
            vBill.Cur = accounts->BaseCur().ID;
            vBill.Equ = accounts->BaseCur().Equ;
        }
    }
    if (vBill.Qnt == Currency()) vBill.Qnt = Currency(1.0);
    if (vBill.Price == Currency()) vBill.Price = FInfo.Price;
    // A total set by the caller is overwritten here, and this must come before the discount and
    // tax, which are computed from it. For quantity 2, price 100, discount rate 10 and tax rate
    // 15: total 200, discount 20, tax 30.
    vBill.Total = vBill.Qnt * vBill.Price;
    if (vBill.Discount == Currency()) vBill.Discount = srvClasses::PercentOf(vBill.Total, vBill.DiscountRate);
    if (vBill.SrvAccount == 0) vBill.SrvAccount = FInfo.Account;
    if (vBill.Tax == Currency()) vBill.Tax = srvClasses::PercentOf(vBill.Total, vBill.TaxRate);
    DoFixupInfo(vBill);
}

Integer TsrvData::TaxAccountOf(const TSrvBillsRec& vBill) const {
    return vBill.AccTax != 0 ? vBill.AccTax : FInfo.AccTax;
}

void TsrvData::CheckAccounts(const TSrvBillsRec& vBill) const {
    // A bill whose discount equals its total and that has no tax posts neither the main nor the
    // tax pair, so it passes without accounts or a direction.
    const bool posts = vBill.Total - vBill.Discount != Currency() || vBill.Tax != Currency();
    if (!posts) return;
    if (FInfo.Direction != 1 && FInfo.Direction != -1)
        throw EprmException(prmLangs::_("services->msgServiceNoDirection"));
    if (vBill.Account == 0) throw EprmException(prmLangs::_("services->msgBillNoAccount"));
    if (vBill.Total - vBill.Discount != Currency() && vBill.SrvAccount == 0)
        throw EprmException(prmLangs::_("services->msgServiceNoAccount"));
    if (vBill.Tax != Currency() && TaxAccountOf(vBill) == 0)
        throw EprmException(prmLangs::_("services->msgServiceNoTaxAccount"));
}

namespace {

// The writer's expense lines of bill vID, numbered from 0.
void InsertExpenseLines(const TsrvData& vData, Int64 vID) {
    // Expects that the bill has no lines yet: WriteExpenses deletes them first, and WriteBill
    // calls this directly for a new bill.
    if (vData.ID() == 0 || vData.Count() == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = SrvWriterTransaction().CreateCommand(
        prmSQL::ForInsert(TSQLName("SbilAccExpense"), {"SlaeMaster", "SlaeNumber", "SlaeAccount", "SlaeAccBenefit",
                                                       "SlaeRate", "SlaeValue", "SlaePrice", "SlaeTotal", "SlaeNote"})
            .str());
    // One command serves all the lines, so every parameter has to be written again on each turn or
    // it would keep the previous line's value.
    for (Int64 i = 0; i < vData.Count(); ++i) {
        const TsrvExpensesItem& item = *vData.Items(i);
        kvFields::WriteAsInt64(command->Param("SlaeMaster"), vID);
        kvFields::WriteAsInteger(command->Param("SlaeNumber"), static_cast<Integer>(i));
        SrvWriteIdOrNull(command->Param("SlaeAccount"), item.Account());
        SrvWriteIdOrNull(command->Param("SlaeAccBenefit"), item.AccBenefit());
        kvFields::WriteAsCurrency(command->Param("SlaeRate"), item.Rate());
        kvFields::WriteAsCurrency(command->Param("SlaeValue"), item.Value());
        kvFields::WriteAsCurrency(command->Param("SlaePrice"), item.Price());
        kvFields::WriteAsCurrency(command->Param("SlaeTotal"), item.Total());
        kvFields::WriteAsString(command->Param("SlaeNote"), item.Note());
        command->Execute();
    }
}

} // namespace

// Deleting before inserting also removes rows left over when the bill now has fewer lines. Without
// a service it returns before the delete, so stored lines stay.
void TsrvData::WriteExpenses(Int64 vID, Integer /*vAcc*/) {
    if (FInfo.ID == 0) return;
    TkvcSQLTransaction& transaction = SrvWriterTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        prmSQL::ForDelete(TSQLName("SbilAccExpense"), {TSQLName("SlaeMaster")}).str());
    kvFields::WriteAsInt64(command->Param("SlaeMaster"), vID);
    command->Execute();
    InsertExpenseLines(*this, vID);
}

void TsrvData::WriteExpensePairs(TVouWriter& vWriter, const TSrvBillsRec& vBill) const {
    for (Int64 i = 0; i < Count(); ++i) {
        const TsrvExpensesItem& item = *Items(i);
        // A line with one account is still posted, against the bill's account. With Account 501,
        // no AccBenefit and total 30, 501 is debited 30 and the bill's account credited 30.
        if ((item.Account() == 0 && item.AccBenefit() == 0) || item.Total() == Currency()) continue;
        vWriter.IncFace();
        SrvRegisterPair(vWriter, item.Total(), item.Account() != 0 ? item.Account() : vBill.Account,
                        item.AccBenefit() != 0 ? item.AccBenefit() : vBill.Account, vBill, item.Note());
    }
}

void TsrvData::WriteVoucher(const TSrvBillsRec& vInfo) {
    // Works on a copy because completing the bill changes it. Called from WriteBill the copy is
    // already marked; called directly, it is completed here and the caller's record stays
    // untouched.
    TSrvBillsRec bill = vInfo;
    FixupInfo(bill);
    CheckAccounts(bill);
    TsrvAgent& agent = SrvWriterAgent();
    TVouWriter writer;
    writer.SetAccount(bill.Account);
    writer.SetBranch(bill.Branch);
    writer.SetAccDealer(bill.AccDealer);
    writer.SetSubAccount(bill.SubAccount);
    writer.SetDate(bill.Date);
    writer.SetMuniment(bill.Muniment);
    writer.SetJournal(bill.Journal);
    writer.SetRefID(bill.ID);
    writer.SetNote(bill.Note);

    const Currency main = bill.Total - bill.Discount;
    if (main != Currency() || bill.Tax != Currency()) {
        // Anything but 1 is -1 by now, since CheckAccounts refused other directions for a bill
        // that posts. Income debits the bill's account and an expense credits it. For total 200,
        // discount 20 and tax 30, the two pairs bring 180 + 30 = 210 to that account, the same sum
        // WriteBill stores in SbilTotal.
        const bool income = FInfo.Direction == 1;
        const Integer taxAccount = TaxAccountOf(bill);
        if (main != Currency()) {
            const TCustomMunimentItem* kind = agent.Session()->Muniments().GetMunItem(bill.Muniment);
            const std::string note = rtl::Format("%s [%d]", {kind != nullptr ? kind->Name() : "", bill.ID});
            SrvRegisterPair(writer, main, income ? bill.Account : bill.SrvAccount,
                            income ? bill.SrvAccount : bill.Account, bill, note);
        }
        if (bill.Tax != Currency()) {
            // The main pair stays on the writer's current face; the tax pair moves to a new one,
            // as each expense pair does.
            writer.IncFace();
            const std::string note = rtl::Format("%s [%d]", {prmLangs::_("accounts->msgTax"), bill.ID});
            SrvRegisterPair(writer, bill.Tax, income ? bill.Account : taxAccount, income ? taxAccount : bill.Account,
                            bill, note);
        }
    }
    WriteExpensePairs(writer, bill);
    // The existing voucher is looked up by kind and bill id, so the bill must already have its id
    // when this runs.
    TkvcSQLTransaction& transaction = *agent.GetTransaction();
    (void)writer.Write(transaction, vqaClasses::VouExistsID(transaction, bill.Muniment, bill.ID));
}

Int64 TsrvData::WriteBill(TSrvBillsRec& vInfo, bool vProcessVoucher) {
    FixupInfo(vInfo);
    // Checked before the first statement, and only when a voucher follows; a bill saved without
    // one may lack accounts.
    if (vProcessVoucher) CheckAccounts(vInfo);
    TsrvAgent& agent = SrvWriterAgent();
    const bool isNew = vInfo.ID == 0;
    const std::vector<TSQLName>& columns = SrvBillColumns();
    const std::vector<TSQLName> returns = {"SbilID", "SbilJournal"};
    // Owns the update's command until the method ends. The insert's command belongs to the agent,
    // so the plain pointer below serves both cases without owning either.
    std::unique_ptr<TkvcSQLCommand> updating;
    TkvcSQLCommand* command = nullptr;
    if (isNew) {
        // The same text for every new bill: kept, so the server plans it once a session.
        static const std::string insertSQL = [] {
            std::vector<TSQLName> insertColumns = {"SbilMuniment"};
            const std::vector<TSQLName>& billColumns = SrvBillColumns();
            insertColumns.insert(insertColumns.end(), billColumns.begin(), billColumns.end());
            return prmSQL::ForInsert(TSQLName("SrvBills"), insertColumns, {"SbilID", "SbilJournal"}).str();
        }();
        command = &agent.KeptCMD(insertSQL);
        SrvWriteIdOrNull(command->Param("SbilMuniment"), vInfo.Muniment);
    } else {
        updating = agent.CreateCMD();
        command = updating.get();
        command->SetSQLText(prmSQL::ForUpdate(TSQLName("SrvBills"), columns, {TSQLName("SbilID")}, returns).str());
        kvFields::WriteAsInt64(command->Param("SbilID"), vInfo.ID);
    }
    SrvWriteIdOrNull(command->Param("SbilAccount"), vInfo.Account);
    SrvWriteIdOrNull(command->Param("SbilService"), FInfo.ID);
    SrvWriteIdOrNull(command->Param("SbilSrvAccount"), vInfo.SrvAccount);
    SrvWriteIdOrNull(command->Param("SbilBranch"), vInfo.Branch);
    SrvWriteIdOrNull(command->Param("SbilSubAccount"), vInfo.SubAccount);
    SrvWriteIdOrNull(command->Param("SbilAccDealer"), vInfo.AccDealer);
    kvFields::WriteAsDate(command->Param("SbilDate"), vInfo.Date);
    // These four are written as zero on updates too; the bill's amounts go into the quantity,
    // price, discount, tax and total columns.
    for (const char* zero : {"SbilCurDebit", "SbilCurCredit", "SbilDebit", "SbilCredit"})
        kvFields::WriteAsCurrency(command->Param(zero), Currency());
    SrvWriteIdOrNull(command->Param("SbilCur"), vInfo.Cur);
    kvFields::WriteAsDouble(command->Param("SbilEqu"), vInfo.Equ);
    kvFields::WriteAsString(command->Param("SbilNote"), vInfo.Note);
    kvFields::WriteAsInt64(command->Param("SbilRefID"), vInfo.RefID);
    kvFields::WriteAsCurrency(command->Param("SbilQnt"), vInfo.Qnt);
    kvFields::WriteAsCurrency(command->Param("SbilPrice"), vInfo.Price);
    kvFields::WriteAsCurrency(command->Param("SbilDiscountRate"), vInfo.DiscountRate);
    kvFields::WriteAsCurrency(command->Param("SbilDiscount"), vInfo.Discount);
    // Stores the account that applies, the service's when the bill has none, while vInfo.AccTax
    // itself stays 0.
    SrvWriteIdOrNull(command->Param("SbilAccTax"), TaxAccountOf(vInfo));
    kvFields::WriteAsCurrency(command->Param("SbilTaxRate"), vInfo.TaxRate);
    kvFields::WriteAsCurrency(command->Param("SbilTax"), vInfo.Tax);
    // The record's Total is the amount before discount and tax, hence SbilPreTotal. SbilTotal
    // takes the payable sum, such as 200 + 30 - 20 = 210.
    kvFields::WriteAsCurrency(command->Param("SbilPreTotal"), vInfo.Total);
    kvFields::WriteAsCurrency(command->Param("SbilTotal"), vInfo.Total + vInfo.Tax - vInfo.Discount);
    kvFields::WriteAsInt64(command->Param("SbilTag"), vInfo.Tag);
    // An update whose id matches no row also ends here, since it answers nothing.
    if (!command->Execute(true) || command->Done())
        throw Exception(rtl::Format("Service bill %d was not written: no row answered", {vInfo.ID}));
    const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
    const Int64 journal = kvFields::ReadAsInt64(command->Fields()->Items(1));
    // vInfo.Journal still holds the parent at this point. It is overwritten with the bill's own
    // journal further down, so this step cannot move below that.
    if (isNew && journal != 0) {
        // The session's UpdateJurParent on the agent's kept command: a new bill a log-in.
        TkvcSQLCommand& parent = agent.KeptCMD("update \"Journals\" set \"JurParent\" = ?Parent where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(parent.Param("Parent"), vInfo.Journal);
        kvFields::WriteAsInt64(parent.Param("ID"), journal);
        (void)parent.Execute(false);
    }
    // A bill made just now has no expense lines to replace (they go with
    // their bill).
    if (isNew)
        InsertExpenseLines(*this, id);
    else
        WriteExpenses(id, vInfo.Account);
    // Set before the voucher is written, because WriteVoucher reads both: the id as its reference
    // and lookup key, the journal for the writer.
    vInfo.ID = id;
    vInfo.Journal = journal;
    if (vProcessVoucher) WriteVoucher(vInfo);
    return id;
}
