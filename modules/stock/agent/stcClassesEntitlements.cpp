/*
 * Splits an amount owed into dated parts, stores the plan as one head row with child rows in
 * "Entitlements", and turns parts that have come due into payments or bills. EnttDecode computes
 * the schedule; CreateEntitlement writes head and parts and passes those already due to
 * CreateEnttDues, which writes each document and links it through InsertEnttDue. A head has
 * "EnttParent" 0 and its parts carry the head's id. All of this runs inside the session's
 * transaction under advisory locks that are tried, not waited for, so a call may return an empty
 * result and must be checked.
 */
#include "modules/stock/agent/stcClassesEntitlements.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesRoot.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// --- the column tables -------------------------------------------------------------------------

#define STC_ENTT_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// Emits the quoted column name with its comma, whereas the Val form below emits nothing. The
// reference list of a record thus holds just the columns marked Ref.
#define STC_ENTT_REFERENCE_Ref(Column) #Column,
#define STC_ENTT_REFERENCE_Val(Column)
// Pastes the Kind of the column onto the macro name to pick one of the two forms above, so a new
// Kind in a column list needs a form of its own here.
#define STC_ENTT_REFERENCE(Column, Field, Type, Kind) STC_ENTT_REFERENCE_##Kind(Column)
// Name gives the record type and the table name, NAME the column list: EnttWays with ENTTWAYS
// defines TEnttWaysRec::Table and References for table "EnttWays" from STC_ENTTWAYS_COLUMNS.
#define STC_ENTT_TABLE(Name, NAME)                                                                                     \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            #Name, R::IsKeyed, {STC_##NAME##_COLUMNS(STC_ENTT_TABLE_COLUMN)}};                                         \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{STC_##NAME##_COLUMNS(STC_ENTT_REFERENCE)};                         \
        return names;                                                                                                  \
    }

STC_ENTT_TABLE(EnttWays, ENTTWAYS)
STC_ENTT_TABLE(Entitlements, ENTITLEMENTS)
STC_ENTT_TABLE(EnttDues, ENTTDUES)
STC_ENTT_TABLE(EnttDrops, ENTTDROPS)

#undef STC_ENTT_TABLE
#undef STC_ENTT_REFERENCE
#undef STC_ENTT_REFERENCE_Val
#undef STC_ENTT_REFERENCE_Ref
#undef STC_ENTT_TABLE_COLUMN

namespace {

// vText with every vFrom replaced by vTo.
std::string EnttReplaced(std::string vText, std::string_view vFrom, std::string_view vTo) {
    // The search goes on behind the text just inserted, so a vTo that contains vFrom is not
    // replaced again without end. vFrom must not be empty.
    for (size_t at = vText.find(vFrom); at != std::string::npos; at = vText.find(vFrom, at + vTo.size()))
        vText.replace(at, vFrom.size(), vTo);
    return vText;
}

// A decimal text as money; 0 when it is empty or not a number.
Currency EnttMoneyOf(std::string_view vText) {
    Currency value;
    const std::string text = rtl::Trim(vText);
    // Invariant settings keep a stored text such as "2.5" independent of the user's decimal sign.
    if (text.empty() || !rtl::TryStrToCurr(text, value, rtl::InvariantFormatSettings())) return Currency();
    return value;
}

// vValue truncated toward zero to a whole multiple of vStep (unchanged for 0).
Currency EnttToStep(Currency vValue, Currency vStep) {
    // Works on the raw integers, so no binary fraction is involved: 33.3333 in steps of 0.25 is
    // 333333 / 2500 = 133 steps, or 33.25. The test for 0 also keeps the division below from
    // dividing by zero.
    if (vStep.Raw() == 0) return vValue;
    return Currency::FromRaw((vValue.Raw() / vStep.Raw()) * vStep.Raw());
}

// vValue x vShare / 100, rounded to four decimals, ties to even.
Currency EnttShareOf(Currency vValue, Currency vShare) {
    // Both raw values carry the currency scale, so their product needs more than 64 bits for large
    // amounts. Dividing by 100 times the scale removes the percent and one of the two scales: 200
    // at 12.5 gives 25.
    const __int128 product = static_cast<__int128>(vValue.Raw()) * vShare.Raw();
    return Currency::FromRaw(static_cast<int64_t>(rtl::DivideRoundingToEven(product, __int128(100) * Currency::Scale)));
}

TvqeSession& EnttSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    // Raising here lets the callers use the session as a reference without testing it again.
    if (session == nullptr) throw EprmException("Cannot write an entitlement: the agent has no session");
    return *session;
}

// What the due documents of one batch share.
struct TEnttDueContext {
    // The pointers are borrowed: CreateEnttDues owns what they point to and keeps it alive for the
    // whole loop. Classes, expenses and date are set once for the batch.
    TMatClassesItems* Classes = nullptr;
    const TAccExpensesArr* Expenses = nullptr;
    TDateTime Date;
    // Set anew for each row, and null for a way without an element. EnttDueBill dereferences it,
    // so it may only be called after a test.
    const TMatData* MatData = nullptr;
};

// The payment of a due of payment kind vKind; its id.
Int64 EnttDuePayment(const TEntitlementsRec& vRow, TPaymentMuniment& vKind, const TEnttDueContext& vContext) {
    TAccAgent* accounts = vqaClasses::AccAgent();
    // Payments need the accounting agent. Without one the result is 0, which CreateEnttDues takes
    // as "no document" and skips.
    if (accounts == nullptr) return 0;
    TPaymentInfo info = TPaymentInfo::Create(vKind.ID());
    info.Jur = 0;
    // The payment refers back to the entitlement's own id, not to the document the plan was made
    // for; the bill below does the same.
    info.RefID = vRow.ID;
    info.AccBenefit = vRow.Account;
    info.AccMove = vKind.AccMove();
    info.AccDealer = vRow.Dealer;
    info.Branch = vRow.Branch;
    info.ToBranch = 0;
    info.SubAccount = vRow.SubAccount;
    // The batch's date, so the payment is dated on the day it is written and not on the day the
    // part fell due.
    info.Date = vContext.Date;
    info.DueDate = TDateTime(0);
    info.Cur = vRow.Cur;
    info.Equ = vRow.Equ;
    info.Value = TEntitlementsRecHelper::Value(vRow);
    info.Doc.clear();
    info.Note = vRow.Note;
    return vqaClasses::WritePayment(*accounts, info);
}

// The one-line bill of a due of bill kind vKind over the way's element; its id.
Int64 EnttDueBill(TkvcSQLTransaction& vTR, const TEntitlementsRec& vRow, const TEnttWaysRec& vWay,
                  TstcBaseBillMuniment& vKind, const TEnttDueContext& vContext) {
    const TMatData& mat = *vContext.MatData;
    const Currency value = TEntitlementsRecHelper::Value(vRow);
    // The direction steers the choice of tax rates, the fixing up of the line and the sign of the
    // stored taxes, so all of them must use this one value.
    const Integer direction = vKind.GetDirection();
    TBilWriter writer;
    writer.SetAccount(vRow.Account);
    writer.SetMuniment(vKind.ID());
    writer.SetJournal(0);
    writer.SetRefID(vRow.ID);
    writer.SetDate(vContext.Date);
    writer.SetCur(vRow.Cur);
    writer.SetEqu(vRow.Equ);
    writer.SetDoc(vRow.Doc);
    writer.SetNote(vRow.Note);
    writer.SetSubAccount(vRow.SubAccount);
    writer.SetAccDealer(vRow.Dealer);
    writer.SetBranch(vRow.Branch);
    writer.SetWarehouse(vKind.Warehouse());

    TBtmBand band = TBtmBand::Create(vWay.Element);
    band.Date = vContext.Date;
    band.Barcode.clear();
    // The line is one unit of the material in the unit and size its data gives. With quantity 1
    // below, the price of the line is the whole net amount of the due.
    band.Unity = mat.UntID();
    band.UntSize = mat.UntSize();
    band.Category = 0;
    band.Variety = 0;
    band.Batch = 0;
    band.Qnt = Currency(1);
    band.Note = vRow.Note;
    mat.UpdateBand(band);
    band.ElmName = mat.Name();
    // The taxes split the due as a total that holds them; each is stored with
    // the rate it was reckoned at.
    std::vector<TTaxRatePair> applied;
    TDataKeyArray taxes;
    // A kind without a tax account leaves both lists empty, and the whole due becomes the price.
    if (vKind.AccTax() != 0) {
        // Rates and amounts are asked for with the same direction, region and material class;
        // otherwise a stored rate would not belong to its amount.
        applied = vContext.Classes->EnumTaxRates(direction, vKind.Region(), mat.ClassID());
        taxes = vContext.Classes->CalcTaxes(direction, vKind.Region(), mat.ClassID(), value.ToDouble(), true);
    }
    // Slot 0 holds the sum of the taxes and the other slots are found by tax number. For a due of
    // 115 whose taxes come to 15, the line gets price 100 and tax 15, and together they are the
    // due again.
    const Currency total = taxes.empty() ? Currency() : taxes[0].Value;
    band.Price = (value - total).ToDouble();
    band.Tax = total;
    (void)band.Fixup(direction);
    writer.RegisterBand(band);
    // For direction -1 the single tax amounts are stored negative; for any other direction they
    // keep their sign.
    const Currency sign = direction == -1 ? Currency(-1) : Currency(1);
    for (const TTaxRatePair& pair : applied) {
        const size_t at = static_cast<size_t>(pair.Tax);
        // A tax number beyond the calculated slots, or one whose slot was not hit, has no amount
        // and gets no tax row.
        if (at >= taxes.size() || taxes[at].Hit == 0) continue;
        writer.TaxBuffer().RegisterTax(band.Number, pair.Tax, pair.Rate, taxes[at].Value * sign);
    }
    const Int64 id = writer.Write(vTR);
    // The voucher needs the bill's id, so it comes second and only when a bill was written. Both
    // go through the same transaction.
    if (id != 0) writer.WriteVoucher(vTR, id, *vContext.Classes, *vContext.Expenses);
    return id;
}

} // namespace

namespace stcClasses {

std::vector<Currency> EnttFactors(std::string_view vText) {
    std::vector<Currency> result;
    std::string text = rtl::Trim(vText);
    // The empty forms give no factors at all, which EnttDecode reads as "split evenly". Without
    // this test they would yield one factor of 0.
    if (text.empty() || text == "{}" || text == "[]") return result;
    // Takes off the brackets of a JSON or PostgreSQL array, so "{50,30,20}" and "[50,30,20]" read
    // the same; a text without brackets is taken as it is.
    if (text.front() == '[' || text.front() == '{') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // An empty or unreadable part counts as 0 but keeps its place: "50,,50" gives 50, 0 and
        // 50. The position matters because EnttDecode matches factors to payments by index.
        result.push_back(EnttMoneyOf(
            std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

TEnttDataArr EnttDecode(const TEnttWaysRec& vEntw, TDateTime vDate, Currency vValue, Currency vFirstPay) {
    TEnttDataArr result;
    const TpgInterval interval(vEntw.Interval);
    // No schedule for a count below 1, for an interval without months and days, or when the first
    // payment already covers the value. CreateEntitlement writes nothing for the empty result.
    if (vEntw.Count <= 0 || (interval.Months == 0 && interval.Days == 0) || vFirstPay >= vValue) return result;
    result.resize(static_cast<size_t>(vEntw.Count));
    for (Integer i = 0; i < vEntw.Count; ++i) {
        // Each date is reckoned from vDate and not from the date before it, so month ends do not
        // drift: monthly from 31 January gives 28 February and then 31 March, where chaining would
        // give 28 March.
        const TDateTime date = rtl::IncDay(rtl::IncMonth(vDate, i * interval.Months), Int64(i) * interval.Days);
        result[static_cast<size_t>(i)] = TEnttData::Create(Currency(), date);
    }
    // A single payment is the whole value on vDate. First payment, factors and rounding step play
    // no part.
    if (vEntw.Count == 1) {
        result[0] = TEnttData::Create(vValue, vDate);
        return result;
    }
    const Currency step = EnttMoneyOf(vEntw.Round);
    const std::vector<Currency> factors = EnttFactors(vEntw.Factors);
    if (factors.empty()) {
        const Currency rest = vFirstPay != Currency() ? vValue - vFirstPay : vValue;
        // With a first payment the rest is spread over the other payments only. The count is at
        // least 2 here, so the divisor is never 0.
        const Integer parts = vFirstPay != Currency() ? vEntw.Count - 1 : vEntw.Count;
        // For 1000 in 3 payments with step 10, the part is 333.3333 cut down to 330.
        const Currency part = EnttToStep(rest / Currency(parts), step);
        for (size_t i = 1; i < result.size(); ++i)
            result[i].Value = part;
        // The first payment takes whatever the rounding left, so the sum is exactly vValue: 1000 -
        // 2 x 330 = 340. With a first payment of 100, 5 payments and step 10, the parts are 220
        // and the first becomes 120.
        result[0].Value = vValue - part * Currency(vEntw.Count - 1);
        return result;
    }
    Currency sum;
    for (const Currency factor : factors)
        sum += factor;
    // The factors must match the payments in number and add up to exactly 100. Three times 33.33
    // makes 99.99, so the schedule falls back to one payment of the whole value on vDate.
    if (factors.size() != result.size() || sum != Currency(100)) {
        result.assign(1, TEnttData::Create(vValue, vDate));
        return result;
    }
    const Currency rest = vValue - vFirstPay;
    Currency given;
    for (size_t i = 0; i < result.size(); ++i) {
        // The factors apply to the rest after the first payment, and each share is rounded on its
        // own; what that loses is gathered in the next step.
        result[i].Value = EnttToStep(EnttShareOf(rest, factors[i]), step);
        given += result[i].Value;
    }
    // For 1000 with first payment 100, factors 50, 30, 20 and step 100, the shares of 900 are 400,
    // 200 and 100. The first then gets 100 plus the missing 200 and becomes 700, and the three add
    // up to 1000.
    result[0].Value += vFirstPay + (rest - given);
    return result;
}

std::string EnttNote(const std::string& vTemplate, Integer vPosition, Integer vCount, Int64 vRefID,
                     const std::string& vMunName) {
    // The marks stand for: 0 a line break, 1 the position, 2 the count, 3 the document's id, 4 the
    // name of its kind. "##4 ##3: ##1/##2" can become "Sale 57: 2/12".
    std::string note = EnttReplaced(vTemplate, "##0", "\r");
    note = EnttReplaced(note, "##1", std::to_string(vPosition));
    note = EnttReplaced(note, "##2", std::to_string(vCount));
    note = EnttReplaced(note, "##3", std::to_string(vRefID));
    // Comes last because the name is free text: a mark that happens to stand in it is not
    // expanded.
    return EnttReplaced(note, "##4", vMunName);
}

} // namespace stcClasses

// --- the agent's entitlements ------------------------------------------------------------------

Int64 TstcAgent::CreateEntitlement(const TEnttWaysRec& vEntw, const TEntitlementsRec& vData, const TEnttDataArr& vArr) {
    if (vArr.empty()) return 0;
    TvqeSession& session = EnttSession(*this);
    // The server's date decides which parts are already due, so the clock of the workstation has
    // no influence.
    const TDateTime today = rtl::DateOf(session.ServerDate());
    const std::string munName =
        vData.RefMuniment == 0 ? std::string() : session.LookupText("Muniments", "MunID", "MunName", vData.RefMuniment);
    // Stays 0 when the work below ends early because of a missed lock or an existing plan. Both
    // are only logged, so the caller must test the result.
    Int64 result = 0;
    std::vector<Int64> due;
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        // A plan without a document is neither locked nor checked for a twin; such plans can be
        // written any number of times.
        if (vData.RefID != 0) {
            // One key of 64 bits for the pair (kind, document), so that no two
            // documents share a lock; released with the transaction.
            std::unique_ptr<TkvcSQLCommand> lock = Transaction.CreateCommand(
                "select pg_try_advisory_xact_lock(hashtextextended('Entitlements:' || ?Mun::text || ':' || "
                "?Ref::text, 0))");
            kvFields::WriteAsInteger(lock->Param("Mun"), vData.RefMuniment);
            kvFields::WriteAsInt64(lock->Param("Ref"), vData.RefID);
            // The lock is tried and not waited for. When another session is just planning the same
            // document, this call gives up at once.
            if (!lock->Execute(true) || lock->Done() || !kvFields::ReadAsBoolean(lock->Fields()->Items(0))) {
                prmClasses::LogErr("Lock Fail");
                return;
            }
            // A document keeps one live plan: a second one would bill it twice.
            std::unique_ptr<TkvcSQLCommand> live = Transaction.CreateCommand(
                "select t.\"EnttID\" from \"Entitlements\" t where t.\"EnttParent\" = 0 and t.\"EnttRefID\" = ?Ref "
                "and t.\"EnttRefMuniment\" is not distinct from ?Mun and not exists (select 1 from \"EnttDrops\" p "
                "where p.\"EntpID\" = t.\"EnttID\") limit 1");
            // A plan with a row in "EnttDrops" no longer counts as live, so a document can get a
            // new plan after DropEntitlement.
            kvFields::WriteAsInt64(live->Param("Ref"), vData.RefID);
            // The query compares with "is not distinct from", under which two nulls are equal, so
            // documents without a kind are found as well. The kind is bound the same way as in the
            // insert below.
            kvFields::WriteAsForeign(live->Param("Mun"), vData.RefMuniment);
            if (live->Execute(true) && !live->Done()) {
                prmClasses::LogErr("Entitlement Exists");
                return;
            }
        }
        // Counts the whole schedule, including parts of value 0 that are not written below.
        const Integer count = static_cast<Integer>(vArr.size());
        // The creation time is the column's default, the server's time.
        const auto insert = [&](Int64 vParent, Integer vCount, Currency vValue, TDateTime vDate,
                                const std::string& vNote) {
            std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                "insert into \"Entitlements\" (\"EnttParent\", \"EnttRefID\", \"EnttRefMuniment\", \"EnttWay\", "
                "\"EnttAccount\", \"EnttDate\", \"EnttCount\", \"EnttCurDebit\", \"EnttCurCredit\", \"EnttCur\", "
                "\"EnttEqu\", \"EnttNote\", \"EnttDoc\", \"EnttBranch\", \"EnttSubAccount\", \"EnttDealer\") values "
                "(?Parent, ?RefID, ?RefMuniment, ?Way, ?Account, ?Date, ?Count, ?CurDebit, ?CurCredit, ?Cur, ?Equ, "
                "?Note, ?Doc, ?Branch, ?SubAccount, ?Dealer) returning \"EnttID\"");
            // Parent 0 makes the row a head; this is what the lookups and CreateEnttDues go by.
            kvFields::WriteAsInt64(command->Param("Parent"), vParent);
            kvFields::WriteAsForeign(command->Param("RefID"), vData.RefID);
            kvFields::WriteAsForeign(command->Param("RefMuniment"), vData.RefMuniment);
            kvFields::WriteAsForeign(command->Param("Way"), vEntw.ID);
            kvFields::WriteAsForeign(command->Param("Account"), vData.Account);
            kvFields::WriteAsDate(command->Param("Date"), vDate);
            kvFields::WriteAsInteger(command->Param("Count"), vCount);
            // The amount always goes to the debit side and the credit is written as 0.
            kvFields::WriteAsCurrency(command->Param("CurDebit"), vValue);
            kvFields::WriteAsCurrency(command->Param("CurCredit"), Currency());
            kvFields::WriteAsForeign(command->Param("Cur"), vData.Cur);
            kvFields::WriteAsDouble(command->Param("Equ"), vData.Equ);
            kvFields::WriteAsString(command->Param("Note"), vNote);
            kvFields::WriteAsString(command->Param("Doc"), vData.Doc);
            kvFields::WriteAsForeign(command->Param("Branch"), vData.Branch);
            kvFields::WriteAsForeign(command->Param("SubAccount"), vData.SubAccount);
            kvFields::WriteAsForeign(command->Param("Dealer"), vData.Dealer);
            // Raising leaves the transaction's work, so a plan is not kept with some of its parts
            // missing.
            if (!command->Execute(true) || command->Done()) throw EprmException("Cannot write the entitlement");
            return kvFields::ReadAsInt64(command->Fields()->Items(0));
        };
        // The head comes first since the parts need its id. It carries the total and the number of
        // parts, and no note.
        const Int64 head = insert(0, count, TEntitlementsRecHelper::Value(vData), vData.Date, std::string());
        for (Integer i = 0; i < count; ++i) {
            const TEnttData& data = vArr[static_cast<size_t>(i)];
            // Rounding can bring parts down to nothing: 100 in 3 payments with step 50 gives 100,
            // 0 and 0, and only the first is written.
            if (data.Value == Currency()) continue;
            // The position is the place in the schedule, so a skipped part leaves a gap in the
            // numbering. An empty template gives empty notes.
            const std::string note = vData.Note.empty()
                                         ? std::string()
                                         : stcClasses::EnttNote(vData.Note, i + 1, count, vData.RefID, munName);
            const Int64 id = insert(head, 1, data.Value, data.Date, note);
            // Parts dated today or earlier get their document right away, in the same transaction.
            // The time of day is cut off on both sides, so a part dated later today counts as due.
            if (static_cast<double>(today) >= static_cast<double>(rtl::DateOf(data.Date))) due.push_back(id);
        }
        (void)CreateEnttDues(due);
        session.AppLogsDB("Entitlements", "Post", head);
        // Set after the parts, the documents and the log entry, so a caller sees an id only when
        // all of them went through.
        result = head;
    });
    return result;
}

Int64 TstcAgent::CreateEntitlement(const TEnttWaysRec& vEntw, const TEntitlementsRec& vData) {
    // The schedule starts at the date of vData and splits its debit amount; the first payment is
    // taken from there too.
    return CreateEntitlement(vEntw, vData, stcClasses::EnttDecode(vEntw, vData.Date, vData.CurDebit, vData.FirstPay));
}

Int64 TstcAgent::CreateEntitlement(Integer vEntw, const TEntitlementsRec& vData) {
    if (vEntw == 0) return 0;
    const TEnttWaysRec way = TEnttWaysRec::Create(SessionTransaction(), vEntw);
    // A way that does not exist comes back with id 0, and no plan is written for it.
    if (way.ID == 0) return 0;
    return CreateEntitlement(way, vData);
}

Int64 TstcAgent::DropEntitlement(Int64 vID, const std::string& vNote) {
    if (vID == 0) return 0;
    TvqeSession& session = EnttSession(*this);
    Int64 result = 0;
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        // Dropping deletes nothing. The added row marks the entitlement, and CreateEntitlement
        // looks for it when it decides whether a document still has a live plan.
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "insert into \"EnttDrops\" (\"EntpID\", \"EntpNote\") values (?ID, ?Note) returning \"EntpID\"");
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        kvFields::WriteAsString(command->Param("Note"), vNote);
        if (command->Execute(true) && !command->Done()) result = kvFields::ReadAsInt64(command->Fields()->Items(0));
        session.AppLogsDB("Entitlements", "Drop", vID);
    });
    return result;
}

TEntitlementsRec TstcAgent::LookupEntitlement(Int64 vRefID, Integer vRefMun) {
    TEntitlementsRec result;
    // Both halves of the key are required; with either one 0 a cleared record is returned without
    // a query.
    if (vRefID == 0 || vRefMun == 0) return result;
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        "select * from \"Entitlements\" where \"EnttParent\" = 0 and \"EnttRefID\" = ?Ref and \"EnttRefMuniment\" = "
        "?Mun order by \"EnttID\" limit 1");
    kvFields::WriteAsInt64(command->Param("Ref"), vRefID);
    kvFields::WriteAsInteger(command->Param("Mun"), vRefMun);
    if (command->Execute(true) && !command->Done()) result = TEntitlementsRec::Create(*command);
    return result;
}

bool TstcAgent::InsertEnttDue(Int64 vID, Int64 vDueID, Integer vDueMun) {
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        "insert into \"EnttDues\" (\"EntdID\", \"EntdDueID\", \"EntdDueMuniment\") values (?ID, ?DueID, ?DueMun) "
        "returning \"EntdID\"");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    kvFields::WriteAsInt64(command->Param("DueID"), vDueID);
    kvFields::WriteAsInteger(command->Param("DueMun"), vDueMun);
    // True only when the insert gave back a row with an id; CreateEnttDues lists a document only
    // then.
    return command->Execute(true) && !command->Done() && kvFields::ReadAsInt64(command->Fields()->Items(0)) != 0;
}

TEnttDueDocs TstcAgent::CreateEnttDues(const std::vector<Int64>& vIDs) {
    TEnttDueDocs result;
    if (vIDs.empty()) return result;
    TvqeSession& session = EnttSession(*this);
    TEnttDueContext context;
    // All documents of the batch bear the server's current date, however long ago their parts fell
    // due.
    context.Date = rtl::DateOf(session.ServerDate());
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        // One key for all callers, so only one transaction at a time creates due documents. When
        // it is taken the result is empty and the parts stay without documents until a later call;
        // CreateEntitlement still keeps its plan.
        if (!prmPostgre::pgTryAdvisoryXactLock(Transaction, stcClasses::EnttDuesLockKey)) {
            prmClasses::LogErr("Lock Fail");
            return;
        }
        TprmDBArrayText ids;
        for (const Int64 id : vIDs)
            ids.Int(id);
        std::string fields;
        // Each name ends in a comma, because the view's further columns follow directly in the
        // select.
        for (const std::string_view name : sEntitlementsFields)
            fields += "\"" + std::string(name) + "\", ";
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "select " + fields +
            "\"CurName\", \"EntwName\", \"EntwElement\", \"EntwMuniment\" from \"viewEntitlements\" where "
            "\"EnttParent\" <> 0 and not \"EnttDueCreated\" and \"EnttID\" = any(?IDs::bigint[]) order by \"EnttID\"");
        // The ids travel as one array value. An id given twice still matches its row once, and
        // heads or parts already flagged as created are left out by the query.
        kvFields::WriteAsString(command->Param("IDs"), ids.Done());
        struct TEnttDueRow {
            TEntitlementsRec Row;
            TEnttWaysRec Way;
        };
        // The rows are all read before the first document is written, since the writing uses the
        // same transaction.
        std::vector<TEnttDueRow> rows;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TEnttDueRow row{TEntitlementsRec::Create(*command), TEnttWaysRec::Create(*command)};
            // The way's id is not among the selected columns, so it is taken from the entitlement
            // that refers to it.
            row.Way.ID = row.Row.Way;
            rows.push_back(std::move(row));
        }
        command.reset();
        // Leaves before the material classes and expense accounts are loaded when there is nothing
        // to create.
        if (rows.empty()) return;
        // Loaded once for the batch. These locals have to outlive the loop, as the context only
        // points to them.
        TMatClassesItems classes(&Transaction);
        const TAccExpensesArr expenses = BuildAccExpenses();
        context.Classes = &classes;
        context.Expenses = &expenses;
        // Keeps the data of each material, so that many parts of one way load it only once.
        std::map<Integer, std::unique_ptr<TMatData>> materials;
        TAccAgent* accounts = vqaClasses::AccAgent();
        for (const TEnttDueRow& row : rows) {
            // Cleared first, so that a way without an element does not inherit the material of the
            // row before.
            context.MatData = nullptr;
            if (row.Way.Element != 0) {
                std::unique_ptr<TMatData>& mat = materials[row.Way.Element];
                if (!mat) mat = TMatData::Create(*this, row.Way.Element, 0);
                context.MatData = mat.get();
            }
            Int64 document = 0;
            // Payment kinds are asked first and bill kinds only when none matches. Without the
            // accounting agent only bills can be created.
            TPaymentMuniment* payKind =
                accounts == nullptr ? nullptr : vqaClasses::FindPayMuniment(*accounts, row.Way.Muniment);
            if (payKind != nullptr) {
                document = EnttDuePayment(row.Row, *payKind, context);
            } else if (TstcBaseBillMuniment* bilKind = FindBilMuniment(row.Way.Muniment);
                       bilKind != nullptr && context.MatData != nullptr) {
                document = EnttDueBill(Transaction, row.Row, row.Way, *bilKind, context);
            }
            // No document was written: the kind is neither a payment nor a bill, a bill had no
            // material, or the writing gave 0. The row gets no link, and the loop goes on with the
            // next one.
            if (document == 0) continue;
            session.AppLogsDB("EnttDues", "Post", document);
            // The link is stored in the same transaction as the document it belongs to.
            if (InsertEnttDue(row.Row.ID, document, row.Way.Muniment))
                result.push_back(TEnttDueDoc{row.Row.ID, row.Way.Muniment, document});
        }
    });
    return result;
}
