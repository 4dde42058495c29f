/*
 * Loads accounting operations with their item lines and turns an amount into pairs of opposite
 * voucher lines. Reload fills the list and the id map that Find searches, so it has to run before
 * an operation can be looked up. WritePayVoucher prepares a writer with the payment's details,
 * lets WriteBands register the lines in it and then stores the voucher. EnumPrivileges stands
 * apart: it queries the table itself and needs no loaded list.
 */
#include "modules/accounting/kinds/vqaClassesOperations.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmMoneyRate.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlRtti.h"

namespace {

TkvcSQLTransaction& opsTransaction(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    // Callers get a reference and need no null check of their own, since a missing session or
    // transaction raises here.
    if (session == nullptr || session->Transaction() == nullptr)
        throw EprmException("The accounting agent's session has no transaction");
    return *session->Transaction();
}

const TkvcField* opsField(const TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->FieldByName(vName);
}

Integer opsInt(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsInteger(opsField(vCommand, vName));
}

bool opsBool(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsBoolean(opsField(vCommand, vName));
}

Currency opsMoney(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(opsField(vCommand, vName));
}

// vValue * vRate / 100, rounded once to four decimals, ties to even.
Currency opsPercent(Currency vValue, Currency vRate) {
    // Both raw values carry the Currency scale, so their product carries it twice; dividing by the
    // scale times 100 removes one of them and the percent. With four decimals, 250 at a rate of 10
    // is 2,500,000 * 100,000 / 1,000,000 = 250,000, which is 25. The product of two 64-bit values
    // needs 128 bits. On a tie, 0.0005 at 10 gives 0 and 0.0015 at 10 gives 0.0002.
    const __int128 raw = rtl::DivideRoundingToEven(static_cast<__int128>(vValue.Raw()) * vRate.Raw(),
                                                   static_cast<__int128>(Currency::Scale) * 100);
    // The range is checked before the cast to 64 bits, which would otherwise cut off a large
    // result silently, for instance at a rate far above 100.
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

} // namespace

// ---- TAcopItem

void TAcopItem::Load(const TkvcSQLCommand& vCommand) {
    FAccBenefit = opsInt(vCommand, "AcptmAccBenefit");
    FRate = opsMoney(vCommand, "AcptmRate");
    FValue = opsMoney(vCommand, "AcptmValue");
    FAccount = opsInt(vCommand, "AcptmAccount");
    FIsPrinted = opsBool(vCommand, "AcptmIsPrinted");
    FAcbUseLocal = opsBool(vCommand, "AcptmAcbUseLocal");
    FAccUseLocal = opsBool(vCommand, "AcptmAccUseLocal");
}

// ---- TAccOperationItem

void TAccOperationItem::Load(const TkvcSQLCommand& vCommand) {
    FName = kvFields::ReadAsString(opsField(vCommand, "AcopName"));
    // Reload uses this id as the map key, so Load has to run before the operation is entered
    // there.
    FID = opsInt(vCommand, "AcopID");
    FDirection = opsInt(vCommand, "AcopDirection");
    FColor = opsInt(vCommand, "AcopColor");
    FDefAcc = opsInt(vCommand, "AcopDefAcc");
    FIsBook = opsBool(vCommand, "AcopIsBook");
    FUseAccDealer = opsBool(vCommand, "AcopUseAccDealer");
    FUseSubAccount = opsBool(vCommand, "AcopUseSubAccount");
    FValue = opsMoney(vCommand, "AcopValue");
    FDefGroup = opsInt(vCommand, "AcopDefGroup");
    FSbaGroup = opsInt(vCommand, "AcopSbaGroup");
    FAcceptAccOpposite = opsBool(vCommand, "AcopAcceptAccOpposite");
    FIsDebt = opsBool(vCommand, "AcopIsDebt");
    FRequireAccOpposite = opsBool(vCommand, "AcopRequireAccOpposite");
    FNote = kvFields::ReadAsString(opsField(vCommand, "AcopNote"));
    FIsNewWay = opsBool(vCommand, "AcopIsNewWay");
    FIsDescriptorBothSides = opsBool(vCommand, "AcopIsDescriptorBothSides");
}

bool TAccOperationItem::HasPrinted() const {
    // An operation without items answers false.
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->IsPrinted()) return true;
    return false;
}

void TAccOperationItem::WriteBands(TVouWriter& vWriter, Integer vAccount, Integer vBenefit, Integer vDealer,
                                   Integer vSubAccount, Integer vCur, double vEqu, Currency vAmount,
                                   const std::string& vDoc, const std::string& vNote,
                                   const std::vector<TDescriptorInfo>& vDescriptors) const {
    const Currency zero;
    // Only the operation amount is reversed: with Direction 2 an amount of 250 becomes -250, and
    // every item that uses a rate or the whole amount follows it.
    const Currency amount = FDirection == 2 ? -vAmount : vAmount;
    for (Int64 i = 0; i < Count(); ++i) {
        const TAcopItem& item = *Items(i);
        // A fixed value keeps its own sign.
        Currency value = item.Value();
        // For an item without a fixed value, a rate of 10 on an amount of 250 posts 25. With no
        // rate either, the percentage is 0 and the next step takes the full 250.
        if (value == zero) value = opsPercent(amount, item.Rate());
        if (value == zero) value = amount;
        // The base amount decides below whether the item posts at all and which line comes first.
        const Currency base = prmMoneyRate::TimesRate(value, vEqu);
        const Integer account = item.Account() != 0 ? item.Account() : vAccount;
        Integer benefit = item.AccBenefit() != 0 ? item.AccBenefit() : vBenefit;
        // The fallback is the caller's vAccount, not the item's own account. A debt operation gets
        // no such fallback, so its beneficiary must come from the item or from vBenefit.
        if (benefit == 0 && !FIsDebt) benefit = vAccount;
        // Both account checks precede the skip for a zero base amount, so an item lacking an
        // account raises even when it would post nothing.
        if (account == 0) throw EprmException("Account not found");
        if (benefit == 0) throw EprmException("Benefit Account not found");
        // Skipping here also passes over IncFace, so an item that posts nothing uses up no face.
        if (base == zero) continue;
        const std::string note = !vNote.empty() ? vNote : "[" + FName + "]";

        // +vValue on vAcc (a debit when positive); a local side in the
        // writer's currency and rate, every side with its base amount given.
        const auto line = [&](Integer vAcc, Currency vValue, Currency vBase, bool vLocal, bool vWithDescriptors) {
            TItmBand band = TItmBand::Create(vAcc);
            // A local side shows the base amount as its currency amount, matching the writer's
            // currency and rate chosen for it further down.
            const Currency shown = vLocal ? vBase : vValue;
            // The sign picks the column and the stored figure is positive: -25 with a base of -50
            // becomes a credit of 25 and a base credit of 50. This relies on the value and the
            // base having the same sign, which is why callers negate both together.
            if (vValue > zero) {
                band.CurDebit = shown;
                band.IDebit = vBase;
            } else {
                band.CurCredit = -shown;
                band.ICredit = -vBase;
            }
            band.Branch = vWriter.Branch();
            // An argument of 0 means the writer's own setting. WritePayVoucher relies on this: it
            // sets the sub-account and dealer on the writer and passes 0 for both.
            band.SubAccount = vSubAccount != 0 ? vSubAccount : vWriter.SubAccount();
            band.AccDealer = vDealer != 0 ? vDealer : vWriter.AccDealer();
            band.Date = vWriter.Date();
            band.Doc = !vDoc.empty() ? vDoc : vWriter.Doc();
            band.Note = note;
            band.Cur = vLocal ? vWriter.Cur() : (vCur != 0 ? vCur : vWriter.Cur());
            // Currency and rate must follow the same vLocal choice as the amount, or the line
            // would show a base amount under a foreign currency.
            band.Equ = vLocal ? vWriter.Equ() : (vEqu != 0 ? vEqu : vWriter.Equ());
            band.Auto = false;
            if (vWithDescriptors) band.Descriptors = vDescriptors;
            (void)vWriter.AddItmBand(band);
        };
        const auto accountLine = [&] {
            line(account, value, base, item.AccUseLocal(), FIsDescriptorBothSides);
        };
        // Negating the value and the base amount gives the beneficiary the exact opposite of the
        // account line, so the two base amounts cancel without a second rounding.
        const auto benefitLine = [&] { line(benefit, -value, -base, item.AcbUseLocal(), true); };
        // With a positive base the account line is the debit; with a negative one the negated
        // beneficiary line is. Either way the debit is registered first.
        if (base > zero) {
            accountLine();
            benefitLine();
        } else {
            benefitLine();
            accountLine();
        }
        // Called after both lines, so that the pair shares one face and the next item starts on
        // another.
        vWriter.IncFace();
    }
}

Int64 TAccOperationItem::WritePayVoucher(TAccAgent& vAgent, Int64 vJournal, Int64 vID, Integer vKind,
                                         Integer vAccount, Integer vDealer, Integer vBranch, Integer vSubAccount,
                                         TDateTime vDate, Integer vCur, double vEqu, Currency vAmount,
                                         const std::string& vDoc, const std::string& vNote) const {
    // A payment changed to 0 must not keep its old voucher, so that voucher is deleted before any
    // writer is set up.
    if (vAmount == Currency()) {
        vAgent.DeleteVoucher(vKind, vID);
        return 0;
    }
    const TCurrencyInfo& base = vAgent.BaseCur();
    // A base currency with no rate counts as 1, so the amounts are not multiplied by 0.
    const double baseEqu = base.Equ != 0 ? base.Equ : 1;
    TVouWriter writer;
    // These settings come before WriteBands, which reads the branch, sub-account, dealer, date,
    // document, currency and rate back from the writer.
    writer.SetAccount(vAccount);
    writer.SetDate(vDate);
    writer.SetMuniment(vKind);
    writer.SetJournal(vJournal);
    writer.SetRefID(vID);
    writer.SetAccDealer(vDealer);
    writer.SetBranch(vBranch);
    writer.SetSubAccount(vSubAccount);
    writer.SetDoc(vDoc);
    writer.SetNote(vNote);
    writer.SetCur(base.ID);
    writer.SetEqu(baseEqu);
    const Integer cur = vCur != 0 ? vCur : base.ID;
    const double equ = vEqu != 0 ? vEqu : baseEqu;
    // No beneficiary is passed, so an item without one posts against vAccount, or raises when the
    // operation is a debt. The descriptor list is empty as well.
    WriteBands(writer, vAccount, 0, 0, 0, cur, equ, vAmount, vDoc, vNote, {});
    TkvcSQLTransaction& transaction = opsTransaction(vAgent);
    // The lookup by kind and payment id finds the voucher to write over, so saving a payment again
    // replaces its voucher instead of adding a second one.
    return writer.Write(transaction, vqaClasses::VouExistsID(transaction, vKind, vID));
}

// ---- TAccOperations

void TAccOperations::Reload(TAccAgent& vAgent, Integer vID) {
    // The map holds plain pointers to the list's operations, so both are emptied together. This
    // happens before the transaction is checked: if that raises, the list stays empty.
    Clear();
    FMap.clear();
    TkvcSQLTransaction& transaction = opsTransaction(vAgent);
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        std::string("select * from \"AccOperations\"") + (vID != 0 ? " where \"AcopID\" = ?ID" : "") +
        " order by \"AcopIndex\" nulls last, \"AcopID\"");
    // The parameter exists in the statement only when an id was asked for, so it is bound under
    // the same condition.
    if (vID != 0) kvFields::WriteAsInteger(command->Param("ID"), vID);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto operation = rtl::New<TAccOperationItem>();
        operation->Load(*command);
        // Taken before the move, after which the local pointer no longer holds the operation.
        TAccOperationItem* stored = operation.get();
        Add(std::move(operation));
        FMap.emplace(stored->ID(), stored);
    }
    // One query brings the items of all wanted operations. They are matched through the map, so
    // the loop above must have finished; the order by number keeps each operation's items in line
    // order.
    command = transaction.CreateCommand(std::string("select * from \"AcopItems\"") +
                                        (vID != 0 ? " where \"AcptmMaster\" = ?ID" : "") +
                                        " order by \"AcptmMaster\", \"AcptmNumber\"");
    if (vID != 0) kvFields::WriteAsInteger(command->Param("ID"), vID);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TAccOperationItem* operation = Find(opsInt(*command, "AcptmMaster"));
        // Items whose operation was not loaded are passed over.
        if (operation == nullptr) continue;
        auto item = rtl::New<TAcopItem>();
        item->Load(*command);
        operation->Add(std::move(item));
    }
}

TAccOperationItem* TAccOperations::Find(Integer vID) const {
    // Searching with find leaves the map unchanged for an unknown id, where the index operator
    // would add an empty entry.
    const auto found = FMap.find(vID);
    return found != FMap.end() ? found->second : nullptr;
}

void TAccOperations::EnumPrivileges(TAccAgent& vAgent, TSeedItem* /*vSeed*/, TCustomPrivileges* vPrivileges) {
    // Without a target list the method returns before a transaction is required.
    if (vPrivileges == nullptr) return;
    // The comparison with false also leaves out rows where the flag is null, as SQL does not count
    // null as equal to false.
    std::unique_ptr<TkvcSQLCommand> command = opsTransaction(vAgent).CreateCommand(
        "select \"AcopID\", \"AcopName\" from \"AccOperations\" where \"AcopIsBook\" = false "
        "order by \"AcopIndex\" nulls last, \"AcopID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        vPrivileges->Add(rtl::New<TUserPrivilege>(kvFields::ReadAsString(opsField(*command, "AcopName")),
                                                  std::string(), std::string()));
}
