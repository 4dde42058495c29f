/*
 * Writes payments and their vouchers, together with the related operation payments, account
 * procedures and memberships. A TPaymentInfo carries what the caller set, and its Pay methods fill
 * the gaps from the payment's kind or the base currency of the open agent. WritePayment stores one
 * payment in a single statement with its voucher; WritePayments stores many through array
 * parameters and then inserts their vouchers together. Both build the voucher lines in payVoucher,
 * which posts balanced pairs for the value, the broker's cut and the commission. Writes run on the
 * transaction of the agent's session, which must exist beforehand.
 */
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesNotices.h"
#include "modules/accounting/kinds/vqaClassesOperations.h"
#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/records/vqacross.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Gives the transaction that the agent's session already holds. It starts none, so a caller that
// needs several statements to stand or fall together must have opened a level itself.
TkvcSQLTransaction& payTransaction(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr || session->Transaction() == nullptr)
        throw EprmException("The accounting agent's session has no transaction");
    return *session->Transaction();
}

// Turns a missing open agent into an exception, so the Pay methods below can use the reference
// without a test.
TAccAgent& payOpenAgent() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw EprmException("No accounting agent is open");
    return *agent;
}

// Binds an id column; ids, accounts, branches and currencies go through here, while plain values
// use the typed writers directly.
void payKey(TkvcSQLCommand& vCommand, const char* vName, Int64 vValue) {
    kvFields::WriteAsForeign(vCommand.Param(vName), vValue);
}

// Runs a statement returning one row; the row must come.
void payExecuteRow(TkvcSQLCommand& vCommand, const char* vTable) {
    if (!vCommand.Execute(true) || vCommand.Done())
        throw Exception(std::string("Cannot write \"") + vTable + "\": the database answered with no row");
}

// Reads a column of the current row by the name the statement gave it, so it must be called while
// the command is still open on that row.
Int64 payReturned(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsInt64(vCommand.Fields()->FieldByName(vName));
}

// vValue * vRate to four decimals.
Currency payTimes(Currency vValue, double vRate) { return Currency(vValue.ToDouble() * vRate); }

// The pair of a face: vValue on vFirst, its counter line on vSecond.
struct TPayFace {
    // Writer, Doc and Note are references: the payment and the voucher writer must live as long as
    // the face. The other values are copies, shared by the lines that the face registers.
    TVouWriter& Writer;
    TDateTime Date;
    Integer Cur;
    double Equ;
    const std::string& Doc;
    const std::string& Note;

    // Registers the leading line and returns its band, from which Counter derives the opposite
    // line.
    TItmBand First(Currency vValue, Integer vAccount) const {
        return Writer.RegisterBand(vValue, vAccount, Date, Cur, Equ, Doc, Note, false);
    }
    // The band is taken by value, so the caller's copy keeps its account, branch and side and can
    // be used again, as the cross-branch posting does. Swapping debit and credit gives the same
    // amount on the other side, which keeps the pair balanced. A branch of 0 leaves the band's own
    // branch in place.
    void Counter(TItmBand vBand, Integer vAccount, Integer vBranch = 0) const {
        vBand.Account = vAccount;
        if (vBranch != 0) vBand.Branch = vBranch;
        vBand.SwapDebitCredit();
        Writer.RegisterBand(vBand);
    }
    // The plain case, both lines in one branch: the same value on vFirst and, with its side
    // swapped, on vSecond.
    void Pair(Currency vValue, Integer vFirst, Integer vSecond) const { Counter(First(vValue, vFirst), vSecond); }
};

// The current accounts of branches vFirst and vSecond.
std::unordered_map<Integer, Integer> payBranchAccounts(TkvcSQLTransaction& vTR, Integer vFirst, Integer vSecond) {
    // One query serves both branches; the answer may hold fewer than two rows, which the check
    // after the loop deals with.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"ElmID\", \"BrnAccCurrent\" from \"Branches\" where \"ElmID\" in (?First, ?Second)");
    kvFields::WriteAsInteger(command->Param("First"), vFirst);
    kvFields::WriteAsInteger(command->Param("Second"), vSecond);
    std::unordered_map<Integer, Integer> accounts;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        accounts[kvFields::ReadAsInteger(command->Fields()->FieldByName("ElmID"))] =
            kvFields::ReadAsInteger(command->Fields()->FieldByName("BrnAccCurrent"));
    // Indexing the map adds 0 for a branch that had no row, so an unknown branch and one without a
    // current account are refused alike. After this loop both keys exist, and the at() calls in
    // payVoucher cannot fail.
    for (const Integer branch : {vFirst, vSecond})
        if (accounts[branch] == 0)
            throw EprmException("Cannot write the payment's voucher: branch " + std::to_string(branch) +
                                " has no current account");
    return accounts;
}

// A payment posts its value between its two accounts: without either the
// voucher would be one-sided (the line of account 0 lost) while the caller's
// save reported success. It is refused, naming the kind, before anything is
// written; the caller's transaction then takes back what the save wrote.
void payRequireAccounts(const TPaymentInfo& vInfo, const TPaymentMuniment& vKind) {
    // The moving account is tested first, so a payment lacking both accounts is reported for that
    // one. Callers test for a zero value and an unknown kind beforehand; such payments are left
    // out quietly and do not reach this point.
    const char* missing = vInfo.AccMove == 0      ? "accounts->msgPaymentNoAccMove"
                          : vInfo.AccBenefit == 0 ? "accounts->msgPaymentNoAccount"
                                                  : nullptr;
    if (missing != nullptr) throw EprmException(prmLangs::_(missing, std::vector<FormatArg>{FormatArg(vKind.Name())}));
}

// Declared ahead because WritePayment and WritePayVoucher use it before its definition further
// down.
bool payVoucher(TAccAgent& vAgent, Int64 vID, Int64 vJur, const TPaymentInfo& vInfo, TVouWriter& writer);

// The insert of one payment, each column from the parameter of its name,
// answering its id and journal as a voucher's document does.
std::string payInsertSQL() {
    // The returned columns are renamed to RefID and Journal, the names under which the voucher's
    // part of the joined statement picks them up. A column added here needs a parameter of the
    // same name bound in payBindInsert.
    return prmSQL::ForInsert("Payments",
                             {"PayJournal", "PayRefID",          "PayRefUID",   "PayMuniment",   "PayAccMove",
                              "PayAccount", "PayAccDealer",      "PayBatch",    "PayAccIncome",  "PayAccCommission",
                              "PayDate",    "PayDueDate",        "PayCur",      "PayEqu",        "PayValue",
                              "PayCutRate", "PayCommissionRate", "PayDebit",    "PayCredit",     "PayDoc",
                              "PayNote",    "PayBranch",         "PayToBranch", "PaySubAccount", "PayMunGroupNumber",
                              "PayGroupID", "PayGroupGuid"})
               .str() +
           "\r\nreturning \"PayID\" as \"RefID\", \"PayJournal\" as \"Journal\"";
}

// Binds by name, so the order here is free. Values with a fallback go through the Pay methods,
// which means the row stores the account, rate or branch actually used and not the 0 the caller
// left. Those methods consult the open agent and raise when the kind is unknown.
void payBindInsert(TkvcSQLCommand& vCommand, const TPaymentInfo& vInfo) {
    payKey(vCommand, "PayJournal", vInfo.Jur);
    payKey(vCommand, "PayRefID", vInfo.RefID);
    kvFields::WriteAsString(vCommand.Param("PayRefUID"), vInfo.RefUID);
    payKey(vCommand, "PayMuniment", vInfo.Mun);
    payKey(vCommand, "PayAccMove", vInfo.AccMove);
    payKey(vCommand, "PayAccount", vInfo.AccBenefit);
    payKey(vCommand, "PayAccDealer", vInfo.AccDealer);
    payKey(vCommand, "PayAccIncome", vInfo.PayAccIncome());
    payKey(vCommand, "PayAccCommission", vInfo.PayAccCommission());
    kvFields::WriteAsDateTime(vCommand.Param("PayDate"), vInfo.Date);
    kvFields::WriteAsDateTime(vCommand.Param("PayDueDate"), vInfo.DueDate);
    payKey(vCommand, "PayCur", vInfo.PayCur());
    kvFields::WriteAsDouble(vCommand.Param("PayEqu"), vInfo.PayEqu());
    kvFields::WriteAsCurrency(vCommand.Param("PayValue"), vInfo.Value);
    kvFields::WriteAsDouble(vCommand.Param("PayCutRate"), vInfo.PayCutRate());
    kvFields::WriteAsDouble(vCommand.Param("PayCommissionRate"), vInfo.PayCommissionRate());
    kvFields::WriteAsString(vCommand.Param("PayDoc"), vInfo.Doc);
    kvFields::WriteAsString(vCommand.Param("PayNote"), vInfo.Note);
    payKey(vCommand, "PayBranch", vInfo.PayBranch());
    payKey(vCommand, "PayToBranch", vInfo.PayToBranch());
    payKey(vCommand, "PaySubAccount", vInfo.SubAccount);
    payKey(vCommand, "PayBatch", vInfo.Batch);
    kvFields::WriteAsString(vCommand.Param("PayMunGroupNumber"), vInfo.GroupNumber);
    payKey(vCommand, "PayGroupID", vInfo.GroupID);
    kvFields::WriteAsString(vCommand.Param("PayGroupGuid"), vInfo.GroupGuid);
    kvFields::WriteAsCurrency(vCommand.Param("PayDebit"), vInfo.PayDebit());
    kvFields::WriteAsCurrency(vCommand.Param("PayCredit"), vInfo.PayCredit());
}

} // namespace

// ---- TPaymentInfo

TPaymentInfo TPaymentInfo::Create(Integer vMun) {
    // Sets the kind alone; the other fields keep the defaults of the structure for the caller to
    // fill.
    TPaymentInfo info;
    info.Mun = vMun;
    return info;
}

// Looks the kind up on each call instead of keeping a pointer. Null means either that no agent is
// open or that the agent does not know the kind.
TPaymentMuniment* TPaymentInfo::MunItem() const {
    TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? vqaClasses::FindPayMuniment(*agent, Mun) : nullptr;
}

namespace {
// For callers that cannot go on without a kind: both null cases of MunItem become one exception
// naming the id.
const TPaymentMuniment& payKind(const TPaymentInfo& vInfo) {
    const TPaymentMuniment* kind = vInfo.MunItem();
    if (kind == nullptr) throw EprmException("Payment kind " + std::to_string(vInfo.Mun) + " not found");
    return *kind;
}
} // namespace

// Here the kind's branch wins over the payment's own, the reverse of the accounts and rates below,
// where the payment's value comes first.
Integer TPaymentInfo::PayBranch() const {
    const TPaymentMuniment& kind = payKind(*this);
    return kind.Branch() != 0 ? kind.Branch() : Branch;
}

Integer TPaymentInfo::PayToBranch() const {
    // The first branch that is not 0 wins: the payment's target, the kind's target, the payment's
    // branch, the kind's branch. With no targets, payment branch 3 and kind branch 5, this gives 3
    // while PayBranch gives 5, so payVoucher posts across the two.
    const TPaymentMuniment& kind = payKind(*this);
    for (const Integer branch : {ToBranch, kind.ToBranch(), Branch, kind.Branch()})
        if (branch != 0) return branch;
    return 0;
}

// A currency of 0 means the base currency of the open agent.
Integer TPaymentInfo::PayCur() const { return Cur != 0 ? Cur : payOpenAgent().BaseCur().ID; }

// Decided apart from the currency: a payment with a currency but a rate of 0 takes the base
// currency's rate, so callers naming a foreign currency should set both.
double TPaymentInfo::PayEqu() const { return Equ != 0 ? Equ : payOpenAgent().BaseCur().Equ; }

// The payment's own account has priority; 0 hands the choice to the kind, whose answer may be 0 as
// well.
Integer TPaymentInfo::PayAccIncome() const { return AccIncome != 0 ? AccIncome : payKind(*this).AccIncome(); }

Integer TPaymentInfo::PayAccCommission() const {
    return AccCommission != 0 ? AccCommission : payKind(*this).AccCommission();
}

// 0 means not given, so a payment cannot ask for a cut of 0 against a kind that has one.
double TPaymentInfo::PayCutRate() const { return CutRate != 0 ? CutRate : payKind(*this).CutRate(); }

// In percent, as payVoucher divides it by 100. As with the cut, 0 falls back to the kind's rate.
double TPaymentInfo::PayCommissionRate() const {
    return CommissionRate != 0 ? CommissionRate : payKind(*this).CommissionRate();
}

// The amount in base currency, filled for direction 1: a value of 100 at a rate of 1.25 gives a
// debit of 125 and a credit of 0.
Currency TPaymentInfo::PayDebit() const {
    return payKind(*this).Direction() == 1 ? payTimes(Value, PayEqu()) : Currency();
}

// The complement of PayDebit: any direction other than 1 counts as credit, so exactly one of the
// two columns receives the amount.
Currency TPaymentInfo::PayCredit() const {
    return payKind(*this).Direction() != 1 ? payTimes(Value, PayEqu()) : Currency();
}

// Exchanges the two ends of the payment in place; the kind and its direction stay as they are, so
// the posting runs the other way round.
void TPaymentInfo::SwapAccounts() { std::swap(AccBenefit, AccMove); }

// Works on the open agent. Both results are set to 0 when nothing is written.
void TPaymentInfo::WritePayment(Int64& vID, Int64& vJur) const {
    vqaClasses::WritePayment(payOpenAgent(), *this, vID, vJur);
}

Int64 TPaymentInfo::WritePayment() const { return vqaClasses::WritePayment(payOpenAgent(), *this); }

namespace vqaClasses {

// Starts no transaction level itself. A zero value or an unknown kind leaves both results at 0
// without an error, whereas a missing account raises, so a caller must check vID to learn whether
// a payment exists.
void WritePayment(TAccAgent& vAgent, const TPaymentInfo& vInfo, Int64& vID, Int64& vJur) {
    vID = 0;
    vJur = 0;
    TPaymentMuniment* kind = FindPayMuniment(vAgent, vInfo.Mun);
    if (vInfo.Value == Currency() || kind == nullptr) return;
    payRequireAccounts(vInfo, *kind);
    // The payment is new: its voucher, which has nothing to rewrite, goes in
    // the payment's statement and takes the payment's id and journal there.
    // A payment of a value always has the lines of its main face.
    TVouWriter writer;
    (void)payVoucher(vAgent, 0, vInfo.Jur, vInfo, writer);
    // The payment's insert and the voucher go to the database as one statement. The callback binds
    // the payment's parameters, vID receives the new payment id, and the journal is read from the
    // writer afterwards.
    const Int64 voucher = writer.InsertWithDocument(
        payTransaction(vAgent), payInsertSQL(), [&](TkvcSQLCommand& vCommand) { payBindInsert(vCommand, vInfo); }, vID);
    vJur = writer.Journal();
    // Notices need a stored voucher and the payment's own consent through ProcessAgenda. They come
    // after the insert because they refer to the payment and voucher ids.
    if (voucher != 0 && vInfo.ProcessAgenda) {
        SendEmails(vAgent, vInfo.Mun, vID, voucher, kind->EmailAccount(), kind->NewEmailTemplate());
        SendSMS(vAgent, vInfo.Mun, vID, voucher, kind->NewSMSTemplate());
    }
    // Opened once the rows are written, and independent of ProcessAgenda; a payment that was
    // refused or left out does not get this far.
    prmEngines::Cashdrawers()->Open(kind->CashDrawer());
}

// For callers that need no journal; 0 means that no payment was written.
Int64 WritePayment(TAccAgent& vAgent, const TPaymentInfo& vInfo) {
    Int64 id = 0;
    Int64 journal = 0;
    WritePayment(vAgent, vInfo, id, journal);
    return id;
}

// Rebuilds the voucher of a payment that already exists. When payVoucher answers false, because
// the value is now 0 or the kind is unknown, the old voucher is deleted so that none outlives its
// payment's value.
Int64 WritePayVoucher(TAccAgent& vAgent, Int64 vID, Int64 vJur, const TPaymentInfo& vInfo) {
    TVouWriter writer;
    if (!payVoucher(vAgent, vID, vJur, vInfo, writer)) {
        vAgent.DeleteVoucher(vInfo.Mun, vID);
        return 0;
    }
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    // The voucher already belonging to this kind and payment is looked up first and its id handed
    // to Write, so a repeated call works on that voucher.
    return writer.Write(transaction, VouExistsID(transaction, vInfo.Mun, vID));
}

} // namespace vqaClasses

namespace {

// The voucher of payment vID (journal vJur) from vInfo in vWriter; false
// for a value of 0 or an unknown kind (no voucher).
bool payVoucher(TAccAgent& vAgent, Int64 vID, Int64 vJur, const TPaymentInfo& vInfo, TVouWriter& writer) {
    // The same two tests as in the writers, repeated because WritePayVoucher relies on the answer
    // to choose between writing and deleting.
    const TPaymentMuniment* kind = vqaClasses::FindPayMuniment(vAgent, vInfo.Mun);
    if (vInfo.Value == Currency() || kind == nullptr) return false;
    payRequireAccounts(vInfo, *kind);
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    const TCurrencyInfo& base = vAgent.BaseCur();
    // Currency and rate fall back to the base currency of the agent passed in, whereas the Pay
    // methods used below ask the open agent; the two are expected to be the same agent.
    const Integer cur = vInfo.Cur != 0 ? vInfo.Cur : base.ID;
    const double equ = vInfo.Equ != 0 ? vInfo.Equ : base.Equ;
    const Integer commissionAccount = vInfo.PayAccCommission();
    const double commissionRate = vInfo.PayCommissionRate();
    const Integer branch = vInfo.PayBranch();
    const Integer toBranch = vInfo.PayToBranch();
    // Direction 1 makes the payment a receipt, the same test as in PayDebit, so the voucher's
    // sides agree with the payment's debit and credit columns.
    const bool receipt = kind->Direction() == 1;

    // The head is filled before any line is registered. A new single payment arrives with an id of
    // 0, since its real id arises in the joint insert; WritePayments and WritePayVoucher pass the
    // real one.
    writer.SetAccount(vInfo.AccBenefit);
    writer.SetDate(vInfo.Date);
    writer.SetMuniment(vInfo.Mun);
    writer.SetJournal(vJur);
    writer.SetRefID(vID);
    writer.SetAccDealer(vInfo.AccDealer);
    writer.SetBranch(branch);
    writer.SetSubAccount(vInfo.SubAccount);
    writer.SetBatch(vInfo.Batch);
    writer.SetDoc(vInfo.Doc);
    writer.SetNote(vInfo.Note);
    // A payment with a due date gets hold 2; without one the writer's initial hold stays.
    if (vInfo.DueDate != TDateTime()) writer.SetHold(2);
    const TPayFace face{writer, vInfo.Date, cur, equ, vInfo.Doc, vInfo.Note};

    // The main face.
    const Integer first = receipt ? vInfo.AccBenefit : vInfo.AccMove;
    // The roles change with the direction: a receipt leads with AccBenefit and counters on
    // AccMove, any other payment the reverse. One posting path below thus serves both.
    const Integer second = receipt ? vInfo.AccMove : vInfo.AccBenefit;
    // Two different branches are joined through their current accounts. For branches 1 and 2, the
    // first face puts the leading account against the current account of branch 2, and the second
    // puts the current account of branch 1, within branch 2, against the other account. Each face
    // balances by itself.
    if (branch != 0 && toBranch != 0 && branch != toBranch) {
        const std::unordered_map<Integer, Integer> current = payBranchAccounts(transaction, branch, toBranch);
        const TItmBand lead = face.First(vInfo.Value, first);
        face.Counter(lead, current.at(toBranch));
        writer.IncFace();
        // Copied from the leading band, so the second face begins on the same side and with the
        // same value, date and currency; only account and branch change.
        TItmBand through = lead;
        through.Account = current.at(branch);
        through.Branch = toBranch;
        writer.RegisterBand(through);
        // The band passed in still has the leading side, and Counter swaps it, so the second
        // account ends on the side it would have had without the detour.
        face.Counter(through, second, toBranch);
    } else {
        // Same branch, or one of the two unknown: a direct pair is enough and no current accounts
        // are needed.
        face.Pair(vInfo.Value, first, second);
    }

    // In percent of the value: 200 at 2.5 gives 5. Without a commission account the commission is
    // 0, so nothing is taken off below and no commission face is written.
    const Currency commission =
        commissionAccount != 0 ? payTimes(vInfo.Value, commissionRate / 100) : Currency();
    const Integer income = vInfo.PayAccIncome();
    if (kind->AccBroker() != 0 && income != 0) {
        writer.IncFace();
        // The rate is treated as already contained in the amount, so it is divided out: a value of
        // 200 less a commission of 5, at a cut rate of 25, gives 195 / 1.25 = 156.
        const Currency cut((vInfo.Value - commission).ToDouble() / (1 + vInfo.PayCutRate() / 100));
        // The sides follow the direction, so a receipt and an outgoing payment with equal figures
        // cancel each other on the income and broker accounts.
        if (receipt)
            face.Pair(cut, income, kind->AccBroker());
        else
            face.Pair(cut, kind->AccBroker(), income);
    }
    // A face of its own, in which AccMove stands on the side opposite to its place in the main
    // face. For a value of 200 and a commission of 5 its net movement is therefore 195, and the 5
    // goes to the commission account.
    if (commission != Currency()) {
        writer.IncFace();
        if (receipt)
            face.Pair(commission, vInfo.AccMove, commissionAccount);
        else
            face.Pair(commission, commissionAccount, vInfo.AccMove);
    }
    return true;
}

// The ids of the payments in the order of their arrays, and the journals of
// those written without one, made by the schema's fnAccNewJournals as the
// payments' insert would make one a payment (fnAccNewJournal): its kind, the
// payment's id as JurRefID, its date (today's for none), the next number of
// its kind's counter in the payments' order, and the counter moved once a
// kind (left to the insert, the counter's row would be updated once a
// payment, each update reading past every version of the row the
// transaction had made before it). The ids are taken in the arrays' order
// (the sequence evaluated after the sort), as the insert's default takes
// them; the journals are made in that order, so their ids follow it too. One
// row a payment: its id and its new journal (null when it has one).
constexpr const char* sPayJournalsSQL =
    "with u as (select * from unnest(cast(?Muniments as integer[]), cast(?Dates as timestamp[]), "
    "cast(?Fresh as boolean[])) with ordinality as u(mun, d, fresh, n)),\r\n"
    "p as (select nextval(cast('SeqPayID' as regclass)) as id, u.* from u order by u.n),\r\n"
    "f as (select p.n, p.mun, p.id, p.d, row_number() over (order by p.n) as k from p where p.fresh),\r\n"
    "j as (select j.jur, j.k from fnAccNewJournals(array(select f.mun from f order by f.n), "
    "array(select f.id from f order by f.n), array(select f.d from f order by f.n), null, null) "
    "with ordinality as j(jur, k))\r\n"
    "select p.id as \"PayID\", j.jur as \"Journal\" from p left join f on f.n = p.n left join j on j.k = f.k "
    "order by p.n";

// The payments' columns in the order of their insert; each a bound array.
constexpr const char* sPayManySQL =
    "with p as (insert into \"Payments\"(\"PayID\", \"PayJournal\", \"PayRefID\", \"PayRefUID\", \"PayMuniment\", "
    "\"PayAccMove\", \"PayAccount\", \"PayAccDealer\", \"PayBatch\", \"PayAccIncome\", \"PayAccCommission\", "
    "\"PayDate\", \"PayDueDate\", \"PayCur\", \"PayEqu\", \"PayValue\", \"PayCutRate\", \"PayCommissionRate\", "
    "\"PayDebit\", \"PayCredit\", \"PayDoc\", \"PayNote\", \"PayBranch\", \"PayToBranch\", \"PaySubAccount\", "
    "\"PayMunGroupNumber\", \"PayGroupID\", \"PayGroupGuid\")\r\n"
    "select u.id, u.jur, u.ref, u.uid, u.mun, u.mov, u.acc, u.dlr, u.btc, u.inc, u.com, u.d, u.due, u.cur, u.equ, "
    "u.val, u.cut, u.rate, u.db, u.cr, u.doc, u.note, u.brn, u.tob, u.sba, u.grn, u.gid, u.guid\r\n"
    "from unnest(cast(?IDs as bigint[]), cast(?Journals as bigint[]), cast(?Refs as bigint[]), cast(?UIDs as text[]), "
    "cast(?Muniments as integer[]), cast(?Moves as integer[]), cast(?Accounts as integer[]), "
    "cast(?Dealers as integer[]), cast(?Batches as integer[]), cast(?Incomes as integer[]), "
    "cast(?Commissions as integer[]), cast(?Dates as timestamp[]), cast(?DueDates as timestamp[]), "
    "cast(?Curs as integer[]), cast(?Equs as double precision[]), cast(?Values as numeric[]), "
    "cast(?CutRates as double precision[]), cast(?Rates as double precision[]), cast(?Debits as numeric[]), "
    "cast(?Credits as numeric[]), cast(?Docs as text[]), cast(?Notes as text[]), cast(?Branches as integer[]), "
    "cast(?ToBranches as integer[]), cast(?SubAccounts as integer[]), cast(?GroupNumbers as text[]), "
    "cast(?GroupIDs as bigint[]), cast(?GroupGuids as text[])) with ordinality "
    "as u(id, jur, ref, uid, mun, mov, acc, dlr, btc, inc, com, d, due, cur, equ, val, cut, rate, db, cr, doc, note, "
    "brn, tob, sba, grn, gid, guid, n)\r\n"
    "order by u.n\r\n"
    "returning \"PayID\", \"PayJournal\")\r\n"
    "select \"PayID\", \"PayJournal\" from p order by \"PayID\"";

} // namespace

namespace vqaClasses {

// The answer has one place for each input, in the same order, with 0 where the value is 0 or the
// kind is unknown. Either all the other payments are stored with their vouchers or an exception
// leaves none of this level's work behind.
std::vector<Int64> WritePayments(TAccAgent& vAgent, const std::vector<TPaymentInfo>& vInfos) {
    std::vector<Int64> ids(vInfos.size(), 0);
    // Positions in vInfos of the payments to be stored. The database rows follow this list, so it
    // is the bridge between a row's number and its input.
    std::vector<size_t> written;
    std::vector<TPaymentMuniment*> kinds(vInfos.size(), nullptr);
    for (size_t i = 0; i < vInfos.size(); ++i) {
        kinds[i] = FindPayMuniment(vAgent, vInfos[i].Mun);
        if (vInfos[i].Value == Currency() || kinds[i] == nullptr) continue;
        // The whole batch is checked before the first statement, so one payment without an account
        // refuses all of them while nothing has been written.
        payRequireAccounts(vInfos[i], *kinds[i]);
        written.push_back(i);
    }
    // Nothing to store: no transaction level is opened and no drawer is touched.
    if (written.empty()) return ids;
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    // A level of its own around all the statements, ended by the Commit or the Rollback below.
    transaction.Start();
    try {
        // The ids first, with the journals of the payments written without one.
        std::vector<Int64> payIDs;
        std::vector<Int64> payJournals;
        {
            // Three arrays of equal length, one element for each payment to be stored; the
            // statement joins them by position.
            TprmDBArrayText muniments, dates, fresh;
            for (const size_t i : written) {
                muniments.Key(vInfos[i].Mun);
                dates.Stamp(vInfos[i].Date);
                // Marks the payments that need a new journal; one that brings its own gets none
                // made, and the answer holds null for it.
                fresh.Bool(vInfos[i].Jur == 0);
            }
            std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sPayJournalsSQL);
            kvFields::WriteAsString(command->Param("Muniments"), muniments.Done());
            kvFields::WriteAsString(command->Param("Dates"), dates.Done());
            kvFields::WriteAsString(command->Param("Fresh"), fresh.Done());
            // Rows come in the order of the arrays, so the entry at position w of both vectors
            // belongs to written[w].
            for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next()) {
                payIDs.push_back(payReturned(*command, "PayID"));
                payJournals.push_back(payReturned(*command, "Journal"));
            }
            // Later code pairs ids with payments by position alone, so a different number of rows
            // would attach ids to the wrong payments or read past the end.
            if (payIDs.size() != written.size())
                throw Exception(rtl::Format("Cannot write the payments: %d ids for %d",
                                            {static_cast<Int64>(payIDs.size()), static_cast<Int64>(written.size())}));
        }
        // One array for each column of the insert. They must grow in step: unnest pads a shorter
        // array with nulls, which would reach the table instead of raising here.
        TprmDBArrayText payments, journals, refs, uids, muniments, moves, accounts, dealers, batches, incomes,
            commissions, dates, dueDates, curs, equs, values, cutRates, rates, debits, credits, docs, notes, branches,
            toBranches, subAccounts, groupNumbers, groupIDs, groupGuids;
        // One pass adds one element to each array. The values are the resolved ones of the Pay
        // methods, as in payBindInsert, so a payment is stored alike whether written alone or in a
        // batch.
        for (size_t w = 0; w < written.size(); ++w) {
            const TPaymentInfo& info = vInfos[written[w]];
            payments.Key(payIDs[w]);
            // The payment's own journal has priority; otherwise the one just made for this
            // position is used.
            journals.Key(info.Jur != 0 ? info.Jur : payJournals[w]);
            refs.Key(info.RefID);
            uids.Text(info.RefUID);
            muniments.Key(info.Mun);
            moves.Key(info.AccMove);
            accounts.Key(info.AccBenefit);
            dealers.Key(info.AccDealer);
            batches.Key(info.Batch);
            incomes.Key(info.PayAccIncome());
            commissions.Key(info.PayAccCommission());
            dates.Stamp(info.Date);
            dueDates.Stamp(info.DueDate);
            curs.Key(info.PayCur());
            equs.Double(info.PayEqu());
            values.Money(info.Value);
            cutRates.Double(info.PayCutRate());
            rates.Double(info.PayCommissionRate());
            debits.Money(info.PayDebit());
            credits.Money(info.PayCredit());
            docs.Text(info.Doc);
            notes.Text(info.Note);
            branches.Key(info.PayBranch());
            toBranches.Key(info.PayToBranch());
            subAccounts.Key(info.SubAccount);
            groupNumbers.Text(info.GroupNumber);
            groupIDs.Key(info.GroupID);
            groupGuids.Text(info.GroupGuid);
        }
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sPayManySQL);
        // The names must be those of the parameters in sPayManySQL. A new column needs an array,
        // an element in the loop above, an entry here and its place in the statement.
        const std::pair<const char*, const TprmDBArrayText*> columns[] = {
            {"IDs", &payments},           {"Journals", &journals},       {"Refs", &refs},
            {"UIDs", &uids},              {"Muniments", &muniments},     {"Moves", &moves},
            {"Accounts", &accounts},      {"Dealers", &dealers},         {"Batches", &batches},
            {"Incomes", &incomes},        {"Commissions", &commissions}, {"Dates", &dates},
            {"DueDates", &dueDates},      {"Curs", &curs},               {"Equs", &equs},
            {"Values", &values},          {"CutRates", &cutRates},       {"Rates", &rates},
            {"Debits", &debits},          {"Credits", &credits},         {"Docs", &docs},
            {"Notes", &notes},            {"Branches", &branches},       {"ToBranches", &toBranches},
            {"SubAccounts", &subAccounts}, {"GroupNumbers", &groupNumbers}, {"GroupIDs", &groupIDs},
            {"GroupGuids", &groupGuids}};
        for (const auto& [name, array] : columns)
            kvFields::WriteAsString(command->Param(name), array->Done());
        std::vector<Int64> paymentJournals(vInfos.size(), 0);
        size_t at = 0;
        // The rows return sorted by payment id. The ids were drawn from the sequence in the order
        // of the input, so row number at belongs to written[at]; the bound on at protects that
        // index if more rows should come.
        for (bool more = command->Execute(true) && !command->Done(); more && at < written.size();
             more = command->Next()) {
            ids[written[at]] = payReturned(*command, "PayID");
            paymentJournals[written[at]] = payReturned(*command, "PayJournal");
            ++at;
        }
        // The command is finished with before the vouchers' statements run on the same
        // transaction.
        command.reset();
        // Fewer rows than payments means some were not stored; raising here leads to the Rollback
        // below.
        if (at != written.size())
            throw Exception(rtl::Format("Cannot write the payments: %d of %d were stored",
                                        {static_cast<Int64>(at), static_cast<Int64>(written.size())}));
        // A new payment has no voucher yet: each is written new.
        std::vector<TVouWriter> writers;
        // For each writer kept, the position of its payment in vInfos, so that the voucher ids can
        // be traced back.
        std::vector<size_t> voucherOf;
        // Room for all writers at once, so adding one does not move those already filled.
        writers.reserve(written.size());
        for (const size_t i : written) {
            writers.emplace_back();
            // A writer without a voucher is taken out again, which keeps writers and voucherOf
            // equally long and InsertMany free of empty entries.
            if (payVoucher(vAgent, ids[i], paymentJournals[i], vInfos[i], writers.back()))
                voucherOf.push_back(i);
            else
                writers.pop_back();
        }
        const std::vector<Int64> vouchers = TVouWriter::InsertMany(transaction, writers);
        for (size_t v = 0; v < vouchers.size(); ++v) {
            const size_t i = voucherOf[v];
            // Notices are sent for a stored voucher whose payment asks for them, as in
            // WritePayment.
            if (vouchers[v] == 0 || !vInfos[i].ProcessAgenda) continue;
            // Still inside the level: an exception raised while preparing a notice takes the
            // payments back too.
            SendEmails(vAgent, vInfos[i].Mun, ids[i], vouchers[v], kinds[i]->EmailAccount(),
                       kinds[i]->NewEmailTemplate());
            SendSMS(vAgent, vInfos[i].Mun, ids[i], vouchers[v], kinds[i]->NewSMSTemplate());
        }
        transaction.Commit();
    } catch (...) {
        // The caller gets the original exception after this level is undone, so it can decide
        // about its own outer level.
        transaction.Rollback();
        throw;
    }
    // Each kind's cash drawer opens once for the payments written.
    std::vector<std::string> drawers;
    // Compared by the drawer's text, so kinds that share a drawer open it once between them. The
    // search is linear in the number of distinct drawers.
    for (const size_t i : written)
        if (std::find(drawers.begin(), drawers.end(), kinds[i]->CashDrawer()) == drawers.end())
            drawers.push_back(kinds[i]->CashDrawer());
    // Reached after the Commit above, so a batch that failed opens no drawer.
    for (const std::string& drawer : drawers)
        prmEngines::Cashdrawers()->Open(drawer);
    return ids;
}

// Writes one payment of an account operation, new for a vID of 0 and otherwise changed in place,
// followed by its voucher. The answer is the payment's id, or 0 when nothing was written.
Int64 WriteAcopPayment(TAccAgent& vAgent, Int64 vID, Integer vMun, Integer vAcc, Integer vAcop, Integer vAccDealer,
                       Integer vBranch, Integer vSubAccount, TDateTime vDate, Integer vCur, double vEqu,
                       Currency vValue, const std::string& vDoc, const std::string& vNote) {
    TAccOperations operations;
    operations.Reload(vAgent, vAcop);
    const TAccOperationItem* operation = operations.Find(vAcop);
    // A value of 0 or an unknown operation ends here without touching an existing row, so a stored
    // payment is not cleared by passing 0.
    if (vValue == Currency() || operation == nullptr) return 0;
    const TCurrencyInfo& base = vAgent.BaseCur();
    const Integer cur = vCur != 0 ? vCur : base.ID;
    const double equ = vEqu != 0 ? vEqu : base.Equ;
    const std::vector<TSQLName> columns{"AppyAccount", "AppyOperation", "AppyAccDealer", "AppyDate", "AppyCur",
                                        "AppyEqu", "AppyValue", "AppyDebit", "AppyCredit", "AppyDoc",
                                        "AppyNote", "AppyBranch", "AppySubAccount"};
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    std::unique_ptr<TkvcSQLCommand> command;
    // The kind is not among the updated columns: it is set on insert and stays with the row. The
    // id and journal are returned in both cases, because the voucher needs them.
    if (vID != 0) {
        command = transaction.CreateCommand(
            prmSQL::ForUpdate("AcopPayments", columns, {"AppyID"}, {"AppyID", "AppyJournal"}).str());
        kvFields::WriteAsInt64(command->Param("AppyID"), vID);
    } else {
        // The insert has the kind as an additional first column; the remaining ones are shared
        // with the update and bound by the same code below.
        std::vector<TSQLName> inserted{"AppyMuniment"};
        inserted.insert(inserted.end(), columns.begin(), columns.end());
        command = transaction.CreateCommand(
            prmSQL::ForInsert("AcopPayments", inserted, {"AppyID", "AppyJournal"}).str());
        payKey(*command, "AppyMuniment", vMun);
    }
    payKey(*command, "AppyAccount", vAcc);
    payKey(*command, "AppyOperation", vAcop);
    payKey(*command, "AppyAccDealer", vAccDealer);
    payKey(*command, "AppyCur", cur);
    payKey(*command, "AppyBranch", vBranch);
    payKey(*command, "AppySubAccount", vSubAccount);
    kvFields::WriteAsDateTime(command->Param("AppyDate"), vDate);
    kvFields::WriteAsDouble(command->Param("AppyEqu"), equ);
    kvFields::WriteAsCurrency(command->Param("AppyValue"), vValue);
    kvFields::WriteAsString(command->Param("AppyDoc"), vDoc);
    kvFields::WriteAsString(command->Param("AppyNote"), vNote);
    const Currency amount = payTimes(vValue, equ);
    // Direction 2 puts the amount on the credit side, any other on the debit side. A value of 50
    // at a rate of 1.1 gives 55 on one side and 0 on the other.
    const bool credit = operation->Direction() == 2;
    kvFields::WriteAsCurrency(command->Param("AppyDebit"), credit ? Currency() : amount);
    kvFields::WriteAsCurrency(command->Param("AppyCredit"), credit ? amount : Currency());
    // An update whose id matches no row returns none and so raises, instead of passing for a
    // success.
    payExecuteRow(*command, "AcopPayments");
    const Int64 id = payReturned(*command, "AppyID");
    const Int64 journal = payReturned(*command, "AppyJournal");
    // Id and journal have been read by now; the command is released before the operation writes
    // the voucher on the same transaction.
    command.reset();
    (void)operation->WritePayVoucher(vAgent, journal, id, vMun, vAcc, vAccDealer, vBranch, vSubAccount, vDate, cur,
                                     equ, vValue, vDoc, vNote);
    return id;
}

// Stores debit and credit as the caller gives them, with no conversion by a rate, and writes no
// voucher. A vID of 0 adds a row, any other changes that row.
Int64 WriteAccProc(TAccAgent& vAgent, Int64 vID, Integer vAccount, Integer vBranch, Integer vCur, TDateTime vDate,
                   Currency vDebit, Currency vCredit, const std::string& vDoc, const std::string& vNote) {
    const std::vector<TSQLName> columns{"AcpsAccount", "AcpsBranch", "AcpsCur", "AcpsDate",
                                        "AcpsDebit",   "AcpsCredit", "AcpsDoc", "AcpsNote"};
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    std::unique_ptr<TkvcSQLCommand> command =
        transaction.CreateCommand((vID != 0 ? prmSQL::ForUpdate("AccProcs", columns, {"AcpsID"}, {"AcpsID"})
                                            : prmSQL::ForInsert("AccProcs", columns, {"AcpsID"}))
                                      .str());
    // The id parameter exists in the update alone, where it selects the row; the insert has no
    // such parameter to bind.
    if (vID != 0) kvFields::WriteAsInt64(command->Param("AcpsID"), vID);
    payKey(*command, "AcpsAccount", vAccount);
    payKey(*command, "AcpsBranch", vBranch);
    payKey(*command, "AcpsCur", vCur);
    kvFields::WriteAsDateTime(command->Param("AcpsDate"), vDate);
    kvFields::WriteAsCurrency(command->Param("AcpsDebit"), vDebit);
    kvFields::WriteAsCurrency(command->Param("AcpsCredit"), vCredit);
    kvFields::WriteAsString(command->Param("AcpsDoc"), vDoc);
    kvFields::WriteAsString(command->Param("AcpsNote"), vNote);
    // Covers an update of an id that does not exist as well: no row comes back and the call
    // raises.
    payExecuteRow(*command, "AccProcs");
    return payReturned(*command, "AcpsID");
}

// Adds a membership for an ID of 0 and changes the given one otherwise; the answer is its id in
// both cases.
Int64 WriteAccMembership(TAccAgent& vAgent, const TAccMembershipsRec& vInfo) {
    const std::vector<TSQLName> columns{"AcmpMembership", "AcmpPntDebit", "AcmpPntCredit", "AcmpNote"};
    TkvcSQLTransaction& transaction = payTransaction(vAgent);
    std::unique_ptr<TkvcSQLCommand> command;
    // The account is left out of the update, so a membership stays with the account it was created
    // for, whatever vInfo.Account holds.
    if (vInfo.ID != 0) {
        command = transaction.CreateCommand(
            prmSQL::ForUpdate("AccMemberships", columns, {"AcmpID"}, {"AcmpID"}).str());
        kvFields::WriteAsInt64(command->Param("AcmpID"), vInfo.ID);
    } else {
        // Only a new row names its account, put ahead of the columns shared with the update.
        std::vector<TSQLName> inserted{"AcmpAccount"};
        inserted.insert(inserted.end(), columns.begin(), columns.end());
        command = transaction.CreateCommand(prmSQL::ForInsert("AccMemberships", inserted, {"AcmpID"}).str());
        kvFields::WriteAsInteger(command->Param("AcmpAccount"), vInfo.Account);
    }
    payKey(*command, "AcmpMembership", vInfo.Membership);
    kvFields::WriteAsCurrency(command->Param("AcmpPntDebit"), vInfo.PntDebit);
    kvFields::WriteAsCurrency(command->Param("AcmpPntCredit"), vInfo.PntCredit);
    kvFields::WriteAsString(command->Param("AcmpNote"), vInfo.Note);
    // Raises when the update finds no row, so the id read next belongs to a row that was really
    // written.
    payExecuteRow(*command, "AccMemberships");
    return payReturned(*command, "AcmpID");
}

// Leaves the statement to the record's helper and contributes the session's transaction, raising
// if there is none.
Int64 WriteMunPays(TAccAgent& vAgent, const TMunPaysRec& vData) {
    return TMunPaysRecHelper::Insert(vData, payTransaction(vAgent));
}

} // namespace vqaClasses
