// Part of the unit stcClasses: stock counts, their sheets, reconciled lines
// and the posting of a reconcilement.

#include "modules/stock/agent/stcClassesCounts.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/agent/stcClassesWriter.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The functions here that open their own transaction reach the session through this guard, so an
// agent without one fails with a clear exception before any SQL is prepared, not on a null pointer
// further in. The session is returned by reference and stays the agent's.
TvqeSession& CountsSession(TstcAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot run a stock count operation: the agent has no session");
    return *session;
}

// The header's columns written by both the insert and the update, bound
// from the same names.
void CountsBindHeader(TkvcSQLCommand& vCommand, Integer vAcc, Integer vBranch, Integer vSubAccount,
                      Integer vAccDealer, Integer vWarehouse, TDateTime vDate, Integer vCur, double vEqu, bool vFull,
                      const std::string& vName, const std::string& vNote, const std::string& vDoc) {
    // Each name bound here has to occur in both statements of WriteReconcilement. ID and Muniment
    // are left to that caller, because ID appears in the update alone and Muniment in the insert
    // alone.
    kvFields::WriteAsString(vCommand.Param("Name"), vName);
    kvFields::WriteAsInteger(vCommand.Param("Warehouse"), vWarehouse);
    kvFields::WriteAsForeign(vCommand.Param("Account"), vAcc);
    kvFields::WriteAsForeign(vCommand.Param("Branch"), vBranch);
    kvFields::WriteAsForeign(vCommand.Param("SubAccount"), vSubAccount);
    kvFields::WriteAsForeign(vCommand.Param("AccDealer"), vAccDealer);
    kvFields::WriteAsForeign(vCommand.Param("Cur"), vCur);
    kvFields::WriteAsDouble(vCommand.Param("Equ"), vEqu);
    kvFields::WriteAsDateTime(vCommand.Param("Date"), vDate);
    kvFields::WriteAsString(vCommand.Param("Note"), vNote);
    kvFields::WriteAsString(vCommand.Param("Doc"), vDoc);
    kvFields::WriteAsBoolean(vCommand.Param("IsFull"), vFull);
}

// Quantities and prices worked out in double come back to Currency through this one conversion, so
// the base quantity in CountsWriteBill and the price in ApplyCostPrices are treated alike.
Currency CountsRound(double vValue) {
    return Currency(vValue);
}

// The two common tables: what the sheets counted and what the books hold at
// the cut-off, both by material, category and variety (0 for none).
std::string CountsCTEs(const TStcReconcilementRec& vRec) {
    // Null categories and varieties become 0 on both sides because the two tables are later joined
    // by equality, and null never equals null in SQL. The book side takes lines dated before the
    // count, and lines on the same date with a lower journal. For a count in journal 7, a line of
    // that date in journal 5 or in none is included and one in journal 7 is not. The adjustment
    // bill gets the count's own date and journal, which keeps it on the excluded side of this
    // test.
    std::string sql =
        "with \"SrtmMatCTE\" as (select coalesce(\"StmatElement\", 0) \"StmatElement\", coalesce(\"StmatCategory\", "
        "0) \"StmatCategory\", coalesce(\"StmatVariety\", 0) \"StmatVariety\", sum(coalesce(\"StmatDebit\", 0) - "
        "coalesce(\"StmatCredit\", 0)) \"StmatQnt\"\r\nfrom \"SrtmMaterials\" where \"StmatMaster\" = ?ID\r\n"
        "group by 1, 2, 3),\r\n"
        "\"InvMatCTE\" as (select \"BtmElement\", coalesce(\"BtmCategory\", 0) \"BtmCategory\", "
        "coalesce(\"BtmVariety\", 0) \"BtmVariety\", sum(coalesce(\"BtmDebit\", 0) - coalesce(\"BtmCredit\", 0)) "
        "\"BtmQnt\"\r\nfrom \"BilItems\" inner join \"Bills\" on \"BilID\" = \"BtmMaster\"\r\n"
        "where (\"BtmDate\" < ?Date or (\"BtmDate\" = ?Date and coalesce(\"BilJournal\", 0) < ?Journal))";
    // A zero warehouse or branch means no restriction, so the placeholder is left out of the text
    // altogether. CountsBindCTEs repeats these two conditions and has to change together with
    // them.
    if (vRec.Warehouse != 0) sql += " and \"BtmWarehouse\" = ?Warehouse";
    if (vRec.Branch != 0) sql += " and \"BtmBranch\" = ?Branch";
    sql += "\r\ngroup by 1, 2, 3)\r\n";
    return sql;
}

// Binds the placeholders that CountsCTEs wrote for the same record. Warehouse and Branch are bound
// under the same nonzero tests, since otherwise the text has no such parameter. Date is used twice
// in the text but bound once by name.
void CountsBindCTEs(TkvcSQLCommand& vCommand, const TStcReconcilementRec& vRec) {
    kvFields::WriteAsInt64(vCommand.Param("ID"), vRec.ID);
    kvFields::WriteAsDateTime(vCommand.Param("Date"), vRec.Date);
    kvFields::WriteAsInt64(vCommand.Param("Journal"), vRec.Journal);
    if (vRec.Warehouse != 0) kvFields::WriteAsInteger(vCommand.Param("Warehouse"), vRec.Warehouse);
    if (vRec.Branch != 0) kvFields::WriteAsInteger(vCommand.Param("Branch"), vRec.Branch);
}

// One line from a row of element, category, variety, counted, book, unit,
// default unit and its size.
stcClasses::TSrecLine CountsLineOf(const TkvcSQLCommand& vCommand) {
    // Fields are read by position, so the queries of BuildReconcilementLines and
    // ReadReconcilementLines must both keep these eight columns first and in this order.
    const auto field = [&](Integer vIndex) { return vCommand.Fields()->Items(vIndex); };
    stcClasses::TSrecLine line;
    line.Element = kvFields::ReadAsInteger(field(0));
    line.Category = kvFields::ReadAsInteger(field(1));
    line.Variety = kvFields::ReadAsInteger(field(2));
    line.Qnt = kvFields::ReadAsCurrency(field(3));
    line.InvQnt = kvFields::ReadAsCurrency(field(4));
    line.Unity = kvFields::ReadAsInteger(field(5));
    line.DefUnity = kvFields::ReadAsInteger(field(6));
    // A default unit size that reads as zero is replaced by 1, because DefDiffQnt divides by it.
    const Currency exchange = kvFields::ReadAsCurrency(field(7));
    line.DefExchange = exchange == Currency() ? Currency(1) : exchange;
    // Size 1 suits freshly built lines, whose query picks the unit with exchange 1.
    // ReadReconcilementLines overwrites it with the stored size.
    line.Size = Currency(1);
    return line;
}

// Kind 0 gives null without asking the agent. SaveReconcilement takes a null result as a refusal
// to post.
TstcBaseBillMuniment* CountsKind(TstcAgent& vAgent, Integer vKind) {
    return vKind == 0 ? nullptr : vAgent.FindBilMuniment(vKind);
}

// Throws at the first line that fails, with the translated message and the row counted from 1, so
// a missing unit at index 2 is reported as row 3. Quantities are not tested here: a line whose
// count agrees with the books is valid and is stored without reaching the bill.
void CountsCheckLines(const stcClasses::TSrecLines& vLines) {
    for (size_t i = 0; i < vLines.size(); ++i) {
        const stcClasses::TSrecLine& line = vLines[i];
        const Integer row = static_cast<Integer>(i) + 1;
        const auto refuse = [row](const char* vMessage) {
            throw EprmException(rtl::Format("%s: %d", {prmLangs::_(vMessage), row}));
        };
        if (line.Element == 0) refuse("stocks->msgEmptyElemnt");
        if (line.Unity == 0) refuse("stocks->msgEmptyUnity");
        if (line.Size == Currency()) refuse("stocks->msgEmptySize");
        // A negative price would turn the value's sign against the quantity's.
        if (line.Price < Currency()) refuse("stocks->msgNegativePrice");
    }
}

// Replaces the whole set of stored lines: the old rows are deleted, then the new ones go in as one
// bulk insert. It relies on the caller's transaction, which is what keeps the old rows if the
// insert fails.
void CountsWriteLines(TkvcSQLTransaction& vTR, Int64 vID, const stcClasses::TSrecLines& vLines) {
    std::unique_ptr<TkvcSQLCommand> drop =
        vTR.CreateCommand("delete from \"SrecMaterials\" where \"ScmatMaster\" = ?ID");
    kvFields::WriteAsInt64(drop->Param("ID"), vID);
    (void)drop->Execute(false);
    // An empty list still has its effect, since the delete above has already run and the count is
    // left with no stored lines.
    if (vLines.empty()) return;
    // This list, the typed list below it and the column indexes 0 to 9 in the loop describe the
    // same ten columns in the same order. A column added or moved in one has to be added or moved
    // in all three.
    const std::vector<std::string> names{"ScmatNumber", "ScmatElement", "ScmatUnity",  "ScmatSize",
                                         "ScmatCategory", "ScmatVariety", "ScmatQnt", "ScmatInvQnt",
                                         "ScmatPrice",  "ScmatNote"};
    TStcBoundRows rows(stcClasses::BoundRowsSQL("SrecMaterials", "ScmatMaster",
                                                {{"ScmatNumber", "integer"},
                                                 {"ScmatElement", "integer"},
                                                 {"ScmatUnity", "integer"},
                                                 {"ScmatSize", "numeric"},
                                                 {"ScmatCategory", "integer"},
                                                 {"ScmatVariety", "integer"},
                                                 {"ScmatQnt", "numeric"},
                                                 {"ScmatInvQnt", "numeric"},
                                                 {"ScmatPrice", "numeric"},
                                                 {"ScmatNote", "text"}}),
                       names);
    // Numbers run from 0 in the order of the vector, and ReadReconcilementLines sorts by them, so
    // the lines come back in the order in which they were saved.
    Integer number = 0;
    for (const stcClasses::TSrecLine& line : vLines) {
        rows.Column(0).Int(number++);
        rows.Column(1).Key(line.Element);
        rows.Column(2).Key(line.Unity);
        rows.Column(3).Money(line.Size);
        rows.Column(4).Key(line.Category);
        rows.Column(5).Key(line.Variety);
        rows.Column(6).Money(line.Qnt);
        rows.Column(7).Money(line.InvQnt);
        // CountsCheckLines has already refused negative prices on the way here, so Abs leaves a
        // checked price unchanged.
        rows.Column(8).Money(line.Price.Abs());
        rows.Column(9).Text(line.Note);
        rows.NextRow();
    }
    rows.Execute(vTR, vID, "SrecMaterials");
}

// The adjustment bill and its voucher; the ids written.
struct TCountsPosting {
    Int64 Bill = 0;
    Int64 Voucher = 0;
};

// Turns the differing lines into one bill and their money totals into one voucher, both headed
// from the same record. A band is registered per differing line, while the voucher gets at most
// two pairs of entries, one for the whole surplus and one for the whole shortage. The caller must
// have set BilID and VouID to 0 where the row no longer exists, because these ids decide what the
// writers save to.
TCountsPosting CountsWriteBill(TkvcSQLTransaction& vTR, const TStcReconcilementRec& vRec,
                               const TstcBaseBillMuniment& vKind, const stcClasses::TSrecLines& vLines) {
    TBilWriter bill(vRec.BilID);
    TVouWriter voucher;
    bill.SetJournal(vRec.Journal);
    bill.SetMuniment(vRec.Muniment);
    bill.SetDate(vRec.Date);
    bill.SetAccount(vRec.Account);
    bill.SetBranch(vRec.Branch);
    bill.SetSubAccount(vRec.SubAccount);
    bill.SetNote(vRec.Note);
    bill.SetRefID(vRec.ID);
    bill.SetCur(vRec.Cur);
    // A rate of 0 is taken as 1, so a count saved without a rate is posted at par.
    bill.SetEqu(vRec.Equ == 0 ? 1.0 : vRec.Equ);
    bill.SetWarehouse(vRec.Warehouse);
    voucher.SetJournal(vRec.Journal);
    voucher.SetMuniment(vRec.Muniment);
    voucher.SetDate(vRec.Date);
    voucher.SetAccount(vRec.Account);
    voucher.SetBranch(vRec.Branch);
    voucher.SetSubAccount(vRec.SubAccount);
    voucher.SetNote(vRec.Note);
    voucher.SetRefID(vRec.ID);
    voucher.SetCur(vRec.Cur);
    // Taken from the bill and not from the record, so the voucher shares the fallback to 1. This
    // line therefore has to follow the bill's SetEqu.
    voucher.SetEqu(bill.Equ());

    // Both sums are kept as positive amounts. Line totals of 500, -200 and 50 give a surplus of
    // 550 and a shortage of 200, which are posted separately and not netted to 350.
    Currency surplus;
    Currency shortage;
    for (const stcClasses::TSrecLine& line : vLines) {
        const Currency qnt = line.DiffQnt();
        // Lines without a difference need no adjustment and stay out of the bill, though
        // CountsWriteLines has stored them with the count.
        if (qnt == Currency()) continue;
        TBtmBand band = TBtmBand::Create(line.Element);
        band.Unity = line.Unity;
        band.Category = line.Category;
        band.Variety = line.Variety;
        // Qnt keeps its sign and is in the line's own unit, while Debit and Credit below are in
        // units of size 1 and not negative.
        band.Qnt = qnt;
        band.UntSize = line.Size.ToDouble();
        band.Price = line.Price.ToDouble();
        band.Note = line.Note;
        // A difference of -3 in a unit of size 12 gives a base of -36, which is booked as a Credit
        // of 36. A difference of +3 would be booked as a Debit of 36.
        const Currency base = CountsRound(qnt.ToDouble() * band.UntSize);
        if (qnt < Currency())
            band.Credit = -base;
        else
            band.Debit = base;
        bill.RegisterBand(band, true);
        // The sign of the band's total decides the side. A total of zero, as from a zero price,
        // falls into the else branch and changes nothing.
        const Currency total = band.CurTotal();
        if (total > Currency())
            surplus += total;
        else
            shortage -= total;
    }
    TCountsPosting posting;
    // The bill is written after all bands are registered, and also when no line differed.
    posting.Bill = bill.Write(vTR);

    // Registers one balanced pair of entries for an amount. The accounts are checked here and not
    // up front, so a missing account stops the posting only if its side has an amount. The bill
    // has been written by then, and undoing it is left to the caller's transaction.
    const auto post = [&](Currency vValue, Integer vDebitAccount, Integer vCreditAccount) {
        if (vDebitAccount == 0 || vCreditAccount == 0)
            throw EprmException(prmLangs::_("stocks->msgEmptyAccount"));
        TItmBand debit = voucher.RegisterBand(vValue, Currency(), vDebitAccount, vRec.Date, voucher.Cur(),
                                              voucher.Equ(), Currency(), Currency(), std::string(), vRec.Note, false);
        // The credit entry is a copy of the debit entry with another account and its sides
        // swapped, so amount, date, currency and rate cannot differ between the two.
        TItmBand credit = debit;
        credit.Account = vCreditAccount;
        credit.SwapDebitCredit();
        voucher.RegisterBand(credit);
    };
    // A surplus debits the kind's AccMaterial and credits the count's account. IncFace is called
    // after this pair and before any shortage entries are registered.
    if (surplus != Currency()) {
        post(surplus, vKind.AccMaterial(), vRec.Account);
        voucher.IncFace();
    }
    // A shortage runs the other way, debiting the count's account and crediting the kind's AccRaw.
    // With the amounts above, 200 is posted here after 550 for the surplus.
    if (shortage != Currency()) post(shortage, vRec.Account, vKind.AccRaw());
    posting.Voucher = voucher.Write(vTR, vRec.VouID);
    return posting;
}

} // namespace

namespace stcClasses {

// The value takes its sign from the difference, as saved prices are not negative: a difference of
// -3 at a price of 10 gives -30.
Currency TSrecLine::Total() const {
    return DiffQnt() * Price;
}

// Expresses the difference in the material's default unit, so a difference of 24 with a default
// unit of size 12 gives 2. A zero size counts as 1, which also covers lines that were not filled
// from a query.
Currency TSrecLine::DefDiffQnt() const {
    const Currency exchange = DefExchange == Currency() ? Currency(1) : DefExchange;
    return DiffQnt() / exchange;
}

// --- the header and its sheets

Int64 WriteReconcilement(TstcAgent& vAgent, Int64 vID, Integer vMun, Integer vAcc, Integer vBranch,
                         Integer vSubAccount, Integer vAccDealer, Integer vWarehouse, TDateTime vDate, Integer vCur,
                         double vEqu, bool vFull, const std::string& vName, const std::string& vNote,
                         const std::string& vDoc) {
    // The update leaves ScrMuniment alone, so a count keeps the kind it was created with. It does
    // not touch the bill and voucher ids either; those belong to SaveReconcilement and
    // ResetReconcilement.
    const char* const update =
        "update \"StcReconcilement\" set \"ScrName\" = ?Name, \"ScrWarehouse\" = ?Warehouse, \"ScrAccount\" = "
        "?Account, \"ScrBranch\" = ?Branch, \"ScrSubAccount\" = ?SubAccount, \"ScrAccDealer\" = ?AccDealer, "
        "\"ScrCur\" = ?Cur, \"ScrEqu\" = ?Equ, \"ScrDate\" = ?Date, \"ScrNote\" = ?Note, \"ScrDoc\" = ?Doc, "
        "\"ScrIsFull\" = ?IsFull\r\nwhere \"ScrID\" = ?ID\r\nreturning \"ScrID\"";
    const char* const insert =
        "insert into \"StcReconcilement\" (\"ScrMuniment\", \"ScrName\", \"ScrWarehouse\", \"ScrAccount\", "
        "\"ScrBranch\", \"ScrSubAccount\", \"ScrAccDealer\", \"ScrCur\", \"ScrEqu\", \"ScrDate\", \"ScrNote\", "
        "\"ScrDoc\", \"ScrIsFull\")\r\nvalues (?Muniment, ?Name, ?Warehouse, ?Account, ?Branch, ?SubAccount, "
        "?AccDealer, ?Cur, ?Equ, ?Date, ?Note, ?Doc, ?IsFull)\r\nreturning \"ScrID\"";
    // Stays 0 if no row comes back, which is how a caller learns that the update found no count
    // with the given id.
    Int64 id = 0;
    CountsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        // A nonzero id selects the update and zero the insert. The branch below binds the one
        // parameter that the chosen statement does not share with the other.
        Command.SetSQLText(vID != 0 ? update : insert);
        if (vID != 0)
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
        else
            kvFields::WriteAsForeign(Command.Param("Muniment"), vMun);
        CountsBindHeader(Command, vAcc, vBranch, vSubAccount, vAccDealer, vWarehouse, vDate, vCur, vEqu, vFull,
                         vName, vNote, vDoc);
        if (Command.Execute(true) && !Command.Done()) id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return id;
}

// Needs a unique key over SrtmMaster and SrtmNumber, since the conflict clause refers to that
// pair. The counted materials of the sheet are in another table and are not changed. True is
// returned once the statement has run, so a failure reaches the caller as an exception.
bool WriteScrItems(TstcAgent& vAgent, Int64 vMaster, Integer vNumber, TDateTime vDate, const std::string& vName,
                   const std::string& vNote) {
    CountsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        // One row per sheet: saving a sheet again replaces its header values.
        Command.SetSQLText("insert into \"ScrItems\" (\"SrtmMaster\", \"SrtmNumber\", \"SrtmDate\", \"SrtmName\", "
                           "\"SrtmNote\")\r\nvalues (?Master, ?Number, ?Date, ?Name, ?Note)\r\non conflict "
                           "(\"SrtmMaster\", \"SrtmNumber\") do update set \"SrtmDate\" = excluded.\"SrtmDate\", "
                           "\"SrtmName\" = excluded.\"SrtmName\", \"SrtmNote\" = excluded.\"SrtmNote\"");
        kvFields::WriteAsInt64(Command.Param("Master"), vMaster);
        kvFields::WriteAsInteger(Command.Param("Number"), vNumber);
        kvFields::WriteAsDateTime(Command.Param("Date"), vDate);
        kvFields::WriteAsString(Command.Param("Name"), vName);
        kvFields::WriteAsString(Command.Param("Note"), vNote);
        (void)Command.Execute(false);
    });
    return true;
}

// Reads the header in a transaction of its own and takes no lock. Id 0 gives a default record, and
// callers test the record's ID for 0 before using it. SaveReconcilement does not use this
// function, because it needs the header read inside its own locked transaction.
TStcReconcilementRec LookupStcReconcilementInfo(TstcAgent& vAgent, Int64 vID) {
    if (vID == 0) return TStcReconcilementRec();
    TStcReconcilementRec rec;
    CountsSession(vAgent).TRExecute(
        [&](TkvcSQLTransaction& Transaction) { rec = TStcReconcilementRec::Create(Transaction, vID); });
    return rec;
}

// Undoes a posting: the voucher, the bill and the stored lines are deleted and the ids on the
// header are cleared, while the header and its sheets remain, so the count can be reconciled
// again. False means that there was nothing to undo. Missing rights or a locked journal throw
// instead, and both are tested before the first delete.
bool ResetReconcilement(TstcAgent& vAgent, Int64 vID) {
    if (vID == 0) return false;
    TvqeSession& session = CountsSession(vAgent);
    bool reset = false;
    session.TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The lock is limited to the header row because PostgreSQL refuses to lock the optional
        // side of an outer join. SaveReconcilement locks the same row, so a save and a reset of
        // one count wait for each other. The last column is true if either the count's journal or
        // the bill's journal is locked.
        std::unique_ptr<TkvcSQLCommand> header = Transaction.CreateCommand(
            "select coalesce(r.\"ScrBilID\", 0), coalesce(r.\"ScrVouID\", 0), coalesce(r.\"ScrMuniment\", 0), "
            "coalesce(j.\"JurIsLocked\", false) or coalesce(bj.\"JurIsLocked\", false)\r\n"
            "from \"StcReconcilement\" r left join \"Journals\" j on j.\"JurID\" = r.\"ScrJournal\" left join "
            "\"Bills\" b on b.\"BilID\" = r.\"ScrBilID\" left join \"Journals\" bj on bj.\"JurID\" = b.\"BilJournal\""
            "\r\nwhere r.\"ScrID\" = ?ID for update of r");
        kvFields::WriteAsInt64(header->Param("ID"), vID);
        if (!header->Execute(true) || header->Done()) return;
        const Int64 bill = kvFields::ReadAsInt64(header->Fields()->Items(0));
        const Int64 voucher = kvFields::ReadAsInt64(header->Fields()->Items(1));
        const Integer kind = kvFields::ReadAsInteger(header->Fields()->Items(2));
        const bool locked = kvFields::ReadAsBoolean(header->Fields()->Items(3));
        header.reset();
        // A count that was not posted is left as it is, including any stored lines.
        if (bill == 0 && voucher == 0) return;
        // Three conditions must hold: the kind is known to the session, the user may use it, and
        // the user holds the Delete right under its seed name.
        const TCustomMunimentItem* item = session.Muniments().GetMunItem(kind);
        if (item == nullptr || !session.IsAllow(item) || !session.IsAllow(item->SeedName(), "Delete"))
            throw EprmException(prmLangs::_("stocks->msgNoDeleteRight"));
        if (locked) throw EprmException(prmLangs::_("The bill's journal is locked"));
        vqaClasses::DeleteVouchers(Transaction, voucher);
        const auto run = [&](const char* vSQL, Int64 vKey) {
            std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(vSQL);
            kvFields::WriteAsInt64(command->Param("ID"), vKey);
            (void)command->Execute(false);
        };
        if (bill != 0) run("delete from \"Bills\" where \"BilID\" = ?ID", bill);
        run("delete from \"SrecMaterials\" where \"ScmatMaster\" = ?ID", vID);
        // With the ids back to null the header reads as unposted, so a second reset returns false
        // and the next save starts a new bill and voucher.
        run("update \"StcReconcilement\" set \"ScrBilID\" = null, \"ScrVouID\" = null where \"ScrID\" = ?ID", vID);
        reset = true;
    });
    return reset;
}

// --- the reconciled lines

TSrecLines BuildReconcilementLines(TstcAgent& vAgent, Int64 vID, Integer vPriceKind) {
    TSrecLines lines;
    const TStcReconcilementRec rec = LookupStcReconcilementInfo(vAgent, vID);
    // An unknown id yields an empty list, the same result as a count with nothing on its sheets.
    if (rec.ID == 0) return lines;
    // One statement, so that the book quantities (a pass over the lines up to
    // the cut-off) are summed once: the counted rows first, by material name,
    // category, material and variety; then, on a full count that counted
    // something, what the books hold that no sheet counted, by material,
    // unit, category and variety.
    std::string sql = CountsCTEs(rec) +
                      ",\r\n\"ScrLinesCTE\" as (select 0 \"Part\", s.\"StmatElement\" \"Element\", s.\"StmatCategory\" "
                      "\"Category\", s.\"StmatVariety\" \"Variety\", s.\"StmatQnt\" \"Qnt\", coalesce(i.\"BtmQnt\", 0) "
                      "\"BtmQnt\", m.\"ElmName\" \"Name\"\r\nfrom \"SrtmMatCTE\" s\r\nleft join \"InvMatCTE\" i on "
                      "i.\"BtmElement\" = s.\"StmatElement\" and i.\"BtmCategory\" = s.\"StmatCategory\" and "
                      "i.\"BtmVariety\" = s.\"StmatVariety\"\r\nleft join \"Materials\" m on m.\"ElmID\" = "
                      "s.\"StmatElement\"";
    // If the books hold 5 of a material that no sheet mentions, this part adds a line with a
    // counted quantity of 0 and a book quantity of 5. The final exists test keeps a full count
    // with empty sheets from listing the entire stock as missing. The name is null in these rows,
    // so the sort falls through to the material id.
    if (rec.IsFull)
        sql += "\r\nunion all\r\nselect 1, i.\"BtmElement\", i.\"BtmCategory\", i.\"BtmVariety\", 0::numeric, "
               "i.\"BtmQnt\", null\r\nfrom \"InvMatCTE\" i\r\ninner join \"Materials\" m on m.\"ElmID\" = "
               "i.\"BtmElement\"\r\nwhere i.\"BtmQnt\" <> 0 and not exists (select 1 from \"SrtmMatCTE\" s where "
               "s.\"StmatElement\" = i.\"BtmElement\" and s.\"StmatCategory\" = i.\"BtmCategory\" and "
               "s.\"StmatVariety\" = i.\"BtmVariety\") and exists (select 1 from \"SrtmMatCTE\")";
    // Each row's unit of size 1 (the first by number) and its unit number 0.
    sql += ")\r\nselect r.\"Element\", r.\"Category\", r.\"Variety\", r.\"Qnt\", r.\"BtmQnt\", r.\"MtuUnity\", "
           "r.\"DefMtuUnity\", r.\"DefMtuExchange\"\r\nfrom (select l.*, (select u.\"MtuUnity\" from \"MatUnits\" u "
           "where u.\"MtuElement\" = l.\"Element\" and u.\"MtuExchange\" = 1 order by u.\"MtuNumber\" limit 1) "
           "\"MtuUnity\", d.\"MtuUnity\" \"DefMtuUnity\", d.\"MtuExchange\" \"DefMtuExchange\"\r\nfrom "
           "\"ScrLinesCTE\" l\r\nleft join \"MatUnits\" d on d.\"MtuElement\" = l.\"Element\" and d.\"MtuNumber\" "
           "= 0) r\r\norder by r.\"Part\", r.\"Name\", case when r.\"Part\" = 0 then r.\"Category\" else "
           "r.\"Element\" end, case when r.\"Part\" = 0 then r.\"Element\" else r.\"MtuUnity\" end, case when "
           "r.\"Part\" = 0 then r.\"Variety\" else r.\"Category\" end, r.\"Variety\"";
    CountsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        CountsBindCTEs(Command, rec);
        // The rows are appended in query order, and that order becomes the stored line number when
        // the list is saved.
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            lines.push_back(CountsLineOf(Command));
    });
    // Prices are filled in after the query's transaction has ended. With price kind 0 the lines
    // keep their initial price.
    ApplyKindPrices(vAgent, lines, vPriceKind);
    return lines;
}

// Prices each line from the given price kind in the line's own unit. Kind 0 leaves the list
// untouched, and so do lines that lack a material or a unit, which keep the price they had.
void ApplyKindPrices(TstcAgent& vAgent, TSrecLines& vLines, Integer vPriceKind) {
    if (vPriceKind == 0 || vLines.empty()) return;
    // The prices are loaded once before the loop, so the lines are served from the loaded set.
    TMatPriceItems prices(vAgent.SessionTransaction());
    prices.LoadPrices();
    for (TSrecLine& line : vLines)
        if (line.Element != 0 && line.Unity != 0) line.Price = prices.GetValues(line.Element, vPriceKind, line.Unity);
}

// Replaces the prices by costs as of the count's date, for the count's warehouse. The count's own
// bill id is handed to the lookup as well. An unknown count leaves the lines as they were.
void ApplyCostPrices(TstcAgent& vAgent, Int64 vID, TSrecLines& vLines) {
    const TStcReconcilementRec rec = LookupStcReconcilementInfo(vAgent, vID);
    if (rec.ID == 0 || vLines.empty()) return;
    const std::vector<double> costs =
        LookupCosts(vAgent, "", rec.Date, IdSetOf(rec.Warehouse), rec.BilID);
    for (TSrecLine& line : vLines) {
        // The id serves as an index into the cost table, and a negative one would turn into a huge
        // number when cast to size_t.
        if (line.Element <= 0) continue;
        const size_t index = static_cast<size_t>(line.Element);
        // A material id beyond the end of the table has no known cost and is priced at 0.
        const double cost = index < costs.size() ? costs[index] : 0.0;
        // The cost is taken per unit of size 1 and scaled to the line's unit: 2.5 with a size of
        // 12 gives 30.
        line.Price = CountsRound(cost * line.Size.ToDouble());
    }
}

// Returns the lines as they were last saved, with the book quantities of that moment.
// BuildReconcilementLines is the one that sums the sheets and books afresh.
TSrecLines ReadReconcilementLines(TstcAgent& vAgent, Int64 vID) {
    TSrecLines lines;
    if (vID == 0) return lines;
    CountsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        // The first eight columns follow the order that CountsLineOf expects, and the three after
        // them are read in the loop. The default unit is joined from MatUnits as it stands now and
        // is not stored with the line, so DefDiffQnt follows later changes to that unit.
        Command.SetSQLText(
            "select coalesce(\"ScmatElement\", 0), coalesce(\"ScmatCategory\", 0), coalesce(\"ScmatVariety\", 0), "
            "\"ScmatQnt\", \"ScmatInvQnt\", coalesce(\"ScmatUnity\", 0), d.\"MtuUnity\", d.\"MtuExchange\", "
            "\"ScmatSize\", \"ScmatPrice\", \"ScmatNote\"\r\nfrom \"SrecMaterials\"\r\nleft join \"MatUnits\" d on "
            "d.\"MtuElement\" = \"ScmatElement\" and d.\"MtuNumber\" = 0\r\nwhere \"ScmatMaster\" = ?ID\r\n"
            "order by \"ScmatNumber\"");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            TSrecLine line = CountsLineOf(Command);
            line.Size = kvFields::ReadAsCurrency(Command.Fields()->Items(8));
            line.Price = kvFields::ReadAsCurrency(Command.Fields()->Items(9));
            line.Note = kvFields::ReadAsString(Command.Fields()->Items(10));
            lines.push_back(std::move(line));
        }
    });
    return lines;
}

// Stores the lines and posts their differences in one transaction, so the lines, the bill, the
// voucher and the ids on the header are committed together. Saving again passes the existing ids
// to the writers. Id 0 or a count that no longer exists ends quietly with nothing written.
void SaveReconcilement(TstcAgent& vAgent, Int64 vID, const TSrecLines& vLines) {
    if (vID == 0) return;
    // Runs before the transaction opens, so a bad line is refused without taking the lock or
    // touching stored data.
    CountsCheckLines(vLines);
    CountsSession(vAgent).TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The header is held until the commit, so two saves of one count
        // write one bill.
        std::unique_ptr<TkvcSQLCommand> lock =
            Transaction.CreateCommand("select 1 from \"StcReconcilement\" where \"ScrID\" = ?ID for update");
        kvFields::WriteAsInt64(lock->Param("ID"), vID);
        if (!lock->Execute(true) || lock->Done()) return;
        lock.reset();
        // The header is read after the lock is held, because a save that was waited for may just
        // have stored new bill and voucher ids. Reading it earlier could post a second bill.
        TStcReconcilementRec rec = TStcReconcilementRec::Create(Transaction, vID);
        // An id left behind by a bill deleted meanwhile is written anew.
        if (rec.BilID != 0) {
            std::unique_ptr<TkvcSQLCommand> bill =
                Transaction.CreateCommand("select 1 from \"Bills\" where \"BilID\" = ?ID");
            kvFields::WriteAsInt64(bill->Param("ID"), rec.BilID);
            if (!bill->Execute(true) || bill->Done()) rec.BilID = 0;
        }
        // The voucher is tested apart from the bill, as one may be gone while the other remains.
        // In that case the surviving row keeps its id.
        if (rec.VouID != 0) {
            std::unique_ptr<TkvcSQLCommand> voucher =
                Transaction.CreateCommand("select 1 from \"Vouchers\" where \"VouID\" = ?ID");
            kvFields::WriteAsInt64(voucher->Param("ID"), rec.VouID);
            if (!voucher->Execute(true) || voucher->Done()) rec.VouID = 0;
        }
        const TstcBaseBillMuniment* kind = CountsKind(vAgent, rec.Muniment);
        // The kind supplies the accounts for the voucher, so posting stops here, before the stored
        // lines are replaced.
        if (kind == nullptr)
            throw EprmException(rtl::Format("Cannot post the stock count %d: its kind %d is no bill kind",
                                            {vID, rec.Muniment}));
        CountsWriteLines(Transaction, vID, vLines);
        const TCountsPosting posting = CountsWriteBill(Transaction, rec, *kind, vLines);
        // The header is updated only if an id changed. A first save that turns bill 0 into 41
        // writes it, while a later save that gets the same bill and voucher ids back skips the
        // statement.
        if (posting.Bill != rec.BilID || posting.Voucher != rec.VouID) {
            prmClasses::LogWriteln(std::string("Update StcReconcilement"));
            std::unique_ptr<TkvcSQLCommand> ids = Transaction.CreateCommand(
                "update \"StcReconcilement\" set \"ScrBilID\" = ?Bill, \"ScrVouID\" = ?Voucher where \"ScrID\" = ?ID");
            kvFields::WriteAsForeign(ids->Param("Bill"), posting.Bill);
            kvFields::WriteAsForeign(ids->Param("Voucher"), posting.Voucher);
            kvFields::WriteAsInt64(ids->Param("ID"), vID);
            (void)ids->Execute(false);
        }
    });
}

} // namespace stcClasses
