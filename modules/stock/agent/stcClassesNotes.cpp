// Part of the unit stcClasses: bill notes, their document and their voucher
// (stcClassesNotes.h).

#include "modules/stock/agent/stcClassesNotes.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClasses.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <map>
#include <memory>

namespace {

using NotesInt128 = __int128;

// a x b / c on the raw fixed-point values, rounded to the nearest (ties to
// even), as money.
Currency NotesMulDiv(Currency vA, Currency vB, Currency vC) {
    // Both raw values carry the fixed-point scale, so the product carries it twice and dividing by
    // the raw vC takes one off again; the quotient is raw money as it stands. The product is
    // formed in 128 bits because two 64-bit values can overflow 64. vC must not be 0: SpreadShares
    // and SplitTaxes test their divisors before calling.
    const NotesInt128 n = NotesInt128(vA.Raw()) * vB.Raw();
    const NotesInt128 d = vC.Raw();
    NotesInt128 q = n / d;
    NotesInt128 r = n % d;
    if (r != 0) {
        // Comparing twice the remainder with the divisor finds the half without fractions. In raw
        // units 5 x 1 / 2 leaves q = 2, r = 1, an exact tie on an even q, so 2 stays; 7 x 1 / 2
        // leaves q = 3 on a tie, odd, so it becomes 4.
        const NotesInt128 twice = (r < 0 ? -r : r) * 2;
        const NotesInt128 ad = d < 0 ? -d : d;
        // The sign comes from the operands, since integer division truncates toward zero and a q
        // of 0 has lost it: -2 / 3 gives q = 0, r = -2, and must step to -1, not to 1.
        const bool negative = (n < 0) != (d < 0);
        if (twice > ad || (twice == ad && (q % 2 != 0))) q += negative ? -1 : 1;
    }
    return Currency::FromRaw(static_cast<int64_t>(q));
}

// The line of a bill as the note reads it.
struct TNotesLine {
    Integer Number = 0;
    Currency Qnt;
    Currency Total;
    Integer Element = 0;
    Integer Unity = 0;
    std::string ElmName;
    std::string UntName;
    struct TTax {
        Integer ID = 0;
        Currency Rate;
    };
    // Ordered by tax ID, as the query aggregates them. CreateBilNote pairs these with the split
    // amounts by index, so the order must not change between the two.
    std::vector<TTax> Taxes;
};

std::vector<TNotesLine> NotesReadLines(TkvcSQLTransaction& vTR, Int64 vBill) {
    // The taxes are aggregated into one JSON column so that a line stays one row whatever its
    // number of taxes, and the left joins keep a line whose element or unit is not found. The
    // order by line number also decides which line comes last, and so which one takes the rounding
    // remainder in SpreadShares.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select i.\"BtmNumber\", i.\"BtmQnt\", i.\"BtmTotal\", i.\"BtmElement\", i.\"BtmUnity\", e.\"ElmdName\", "
        "u.\"SelmName\", (select json_agg(json_build_object('ID', x.\"BtxTax\", 'Rate', x.\"BtxTaxRate\") order by "
        "x.\"BtxTax\") from \"BtmTaxes\" x where x.\"BtxMaster\" = i.\"BtmMaster\" and x.\"BtxNumber\" = "
        "i.\"BtmNumber\")::text as \"Taxes\" from \"BilItems\" i left join \"viewElmdData\" e on e.\"ElmdID\" = "
        "i.\"BtmElement\" left join \"Units\" u on u.\"SelmID\" = i.\"BtmUnity\" where i.\"BtmMaster\" = ?ID order "
        "by i.\"BtmNumber\"");
    kvFields::WriteAsInt64(command->Param("ID"), vBill);
    std::vector<TNotesLine> lines;
    while (command->Fetch()) {
        TNotesLine line;
        line.Number = kvFields::ReadAsInteger(command->Field("BtmNumber"));
        // Only the quantity loses its sign here; Total keeps the stored one, and CreateBilNote
        // takes its magnitude when it builds the shares.
        line.Qnt = kvFields::ReadAsCurrency(command->Field("BtmQnt")).Abs();
        line.Total = kvFields::ReadAsCurrency(command->Field("BtmTotal"));
        line.Element = kvFields::ReadAsInteger(command->Field("BtmElement"));
        line.Unity = kvFields::ReadAsInteger(command->Field("BtmUnity"));
        line.ElmName = kvFields::ReadAsString(command->Field("ElmdName"));
        line.UntName = kvFields::ReadAsString(command->Field("SelmName"));
        // json_agg over no rows yields null, so a line without taxes has no array to read; when
        // the parse returns none, Taxes stays empty and SplitTaxes later finds nothing to take
        // out.
        if (std::unique_ptr<TJSONArray> taxes =
                TJSONObjectHelper::ParseJSONArray(kvFields::ReadAsString(command->Field("Taxes")), true, false))
            for (const TJSONValue* tax : *taxes)
                line.Taxes.push_back({TJSONValueHelper::GetAsInteger(tax, "ID"),
                                      TJSONValueHelper::GetAsCurrency(tax, "Rate")});
        lines.push_back(std::move(line));
    }
    return lines;
}

// The note kind of vMun; nullptr for an unknown kind or one that is no note.
TstcBaseBillMuniment* NotesKind(TstcAgent& vAgent, Integer vMun) {
    TstcBaseBillMuniment* kind = vAgent.FindBilMuniment(vMun);
    // The cast serves only as a test: it gives nullptr both for a kind of another class and for a
    // null kind, so an unknown vMun needs no check of its own.
    return dynamic_cast<TstcBilNoteMuniment*>(kind) != nullptr ? kind : nullptr;
}

// vAccount, or the refusal of the note naming what needed it.
Integer NotesRequire(Integer vAccount, const std::string& vWhat) {
    // Account 0 means none is set. The exception leaves the voucher half built in memory, before
    // the writer's Write is reached.
    if (vAccount == 0) throw EprmException(rtl::Format("%s %s", {prmLangs::_("stocks->msgEmptyAccount"), vWhat}));
    return vAccount;
}

TkvcSQLTransaction& NotesTransaction(TstcAgent& vAgent) {
    return vAgent.SessionTransaction();
}

} // namespace

// ---------------------------------------------------------------- storing

Int64 TBilAltersRecHelper::Upsert(TBilAltersRec& Self, TkvcSQLTransaction& vTR) {
    // A new note takes its key from the column's sequence; the journal comes
    // from the insert trigger.
    const std::string columns = "\"BaltMuniment\", \"BaltAccount\", \"BaltDate\", \"BaltRefID\", \"BaltRefMuniment\", "
                                "\"BaltDiscountRate\", \"BaltDiscount\", \"BaltCur\", \"BaltEqu\", \"BaltCount\", "
                                "\"BaltNote\", \"BaltDoc\", \"BaltData\"";
    const std::string values = "?Muniment, ?Account, ?Date, ?RefID, ?RefMuniment, ?DiscountRate, ?Discount, ?Cur, "
                               "?Equ, ?Count, ?Note, ?Doc, ?Data";
    // With ID 0 the key column is left out so that the database supplies it. With an ID the row is
    // inserted under that key or, if it exists, updated in its date, discount, count, note and
    // data only; kind, account, referenced bill, currency, rate and document keep their first
    // values. A new column that may change later must be added to the update list too.
    const std::string sql =
        Self.ID == 0
            ? "insert into \"BilAlters\" (" + columns + ") values (" + values +
                  ") returning \"BaltID\", coalesce(\"BaltJournal\", 0) as \"BaltJournal\""
            : "insert into \"BilAlters\" (\"BaltID\", " + columns + ") values (?ID, " + values +
                  ") on conflict (\"BaltID\") do update set \"BaltDate\" = excluded.\"BaltDate\", "
                  "\"BaltDiscountRate\" = excluded.\"BaltDiscountRate\", \"BaltDiscount\" = excluded.\"BaltDiscount\", "
                  "\"BaltCount\" = excluded.\"BaltCount\", \"BaltNote\" = excluded.\"BaltNote\", \"BaltData\" = "
                  "excluded.\"BaltData\" returning \"BaltID\", coalesce(\"BaltJournal\", 0) as \"BaltJournal\"";
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sql);
    // The ?ID parameter exists only in the statement for a note that already has a key.
    if (Self.ID != 0) kvFields::WriteAsInt64(command->Param("ID"), Self.ID);
    kvFields::WriteAsForeign(command->Param("Muniment"), Self.Muniment);
    kvFields::WriteAsForeign(command->Param("Account"), Self.Account);
    kvFields::WriteAsDateTime(command->Param("Date"), Self.Date);
    kvFields::WriteAsForeign(command->Param("RefID"), Self.RefID);
    kvFields::WriteAsForeign(command->Param("RefMuniment"), Self.RefMuniment);
    kvFields::WriteAsCurrency(command->Param("DiscountRate"), Self.DiscountRate);
    kvFields::WriteAsCurrency(command->Param("Discount"), Self.Discount);
    kvFields::WriteAsForeign(command->Param("Cur"), Self.Cur);
    kvFields::WriteAsDouble(command->Param("Equ"), Self.Equ);
    kvFields::WriteAsInteger(command->Param("Count"), Self.Count);
    kvFields::WriteAsString(command->Param("Note"), Self.Note);
    kvFields::WriteAsString(command->Param("Doc"), Self.Doc);
    kvFields::WriteAsString(command->Param("Data"), Self.Data);
    if (!command->Execute(true) || command->Done())
        throw EprmException("Cannot store the note \"" + std::to_string(Self.ID) + "\": no row was returned");
    // The record is updated in place, so the caller's copy holds the new key and the journal
    // afterwards; a null journal reads as 0.
    Self.ID = kvFields::ReadAsInt64(command->Field("BaltID"));
    Self.Journal = kvFields::ReadAsInt64(command->Field("BaltJournal"));
    return Self.ID;
}

namespace stcClasses {

TBilAltersRec LookupBilAlterInfo(TkvcSQLTransaction& vTR, Int64 vID) {
    // No key, no query: the caller gets an empty record and can tell by its ID.
    if (vID == 0) return TBilAltersRec();
    return TBilAltersRec::Create(vTR, vID);
}

TBilAltersRec LookupBilAlterInfo(TstcAgent& vAgent, Int64 vID) {
    if (vID == 0) return TBilAltersRec();
    return LookupBilAlterInfo(NotesTransaction(vAgent), vID);
}

// ---------------------------------------------------------------- spreading

std::vector<Currency> SpreadShares(const std::vector<Currency>& vTotals, Currency vValue, Currency vBase) {
    std::vector<Currency> shares(vTotals.size());
    // Nothing can be in proportion to a base of 0, so every share stays 0, and the division below
    // never sees a zero divisor.
    if (vBase == Currency()) return shares;
    // The remainder must go to a line that has an amount, so the last non-zero total is looked up
    // first. If all totals are 0, last stays -1, the loop below does not run and all shares are 0
    // even for a non-zero vValue.
    ptrdiff_t last = -1;
    for (size_t i = 0; i < vTotals.size(); ++i)
        if (vTotals[i] != Currency()) last = static_cast<ptrdiff_t>(i);
    // Each rounded share is taken off rest and the last line gets what remains, so the shares add
    // up to vValue exactly. In raw units, totals 1, 1, 1 with vValue 10 and vBase 3 give 3, 3 and
    // then 4. If vBase is not the sum of the totals, the difference lands on the last share as
    // well: totals 10 and 20, value 8, base 40 give 2 and 6.
    Currency rest = vValue;
    for (ptrdiff_t i = 0; i < last; ++i) {
        if (vTotals[i] == Currency()) continue;
        shares[i] = NotesMulDiv(vTotals[i].Abs(), vValue, vBase.Abs());
        rest -= shares[i];
    }
    if (last >= 0) shares[last] = rest;
    return shares;
}

// vTotal has its taxes in it. The net is worked out first from the sum of the rates, then each tax
// from the net: 115 at rates 10 and 5 gives net 100, taxes 15, parts 10 and 5. The result has one
// entry per rate, in the same order, with 0 for a rate of 0.
std::vector<Currency> SplitTaxes(Currency vTotal, const std::vector<Currency>& vRates) {
    std::vector<Currency> parts(vRates.size());
    Currency sum;
    ptrdiff_t last = -1;
    for (size_t i = 0; i < vRates.size(); ++i) {
        sum += vRates[i];
        if (vRates[i] != Currency()) last = static_cast<ptrdiff_t>(i);
    }
    if (last < 0) return parts;
    const Currency hundred(100);
    const Currency divisor = hundred + sum;
    // Rates adding up to -100 leave no divisor, so no tax is split out and all parts are 0.
    if (divisor == Currency()) return parts;
    const Currency net = NotesMulDiv(vTotal, hundred, divisor);
    // The parts are magnitudes: a negative total gives the same parts as a positive one.
    const Currency taxes = (vTotal - net).Abs();
    Currency rest = taxes;
    for (ptrdiff_t i = 0; i < last; ++i) {
        if (vRates[i] == Currency()) continue;
        parts[i] = NotesMulDiv(net, vRates[i], hundred).Abs();
        rest -= parts[i];
    }
    // The last non-zero rate takes what the rounded parts before it left, so the parts add up to
    // the tax in the total exactly.
    parts[last] = rest;
    return parts;
}

// ---------------------------------------------------------------- making a note

Int64 CreateBilNote(TstcAgent& vAgent, TkvcSQLTransaction& vTR, Integer vMun, Int64 vBilID, Currency vValue,
                    const std::string& vNote) {
    if (vBilID == 0) return 0;
    if (NotesKind(vAgent, vMun) == nullptr) {
        // A wrong kind is logged and answered with 0, not raised, so the caller goes on without a
        // note.
        prmClasses::LogWriteln("Cannot make a note of kind %d: it is no note kind", {vMun});
        return 0;
    }
    const TBillsRec bill = TBillsRec::Create(vTR, vBilID);
    // The bill's credit is the base the value is spread over, so a bill with none cannot carry a
    // note.
    if (bill.ID == 0 || bill.Credit == Currency()) return 0;
    const std::vector<TNotesLine> lines = NotesReadLines(vTR, vBilID);
    if (lines.empty()) return 0;

    // The lines leave stock on a sale and are stored negative: their shares
    // are taken from the totals' magnitudes.
    std::vector<Currency> totals;
    for (const TNotesLine& line : lines)
        totals.push_back(line.Total.Abs());
    const std::vector<Currency> shares = SpreadShares(totals, vValue, bill.Credit.Abs());
    // A rate of 0 counts as 1 here, which avoids a division by zero; the note itself keeps the
    // bill's rate as stored.
    const double equ = bill.Equ != 0 ? bill.Equ : 1;

    auto data = std::make_unique<TJSONObject>(nullptr);
    TJSONArray* items = TJSONObjectHelper::AddJsonArray(data.get(), "items");
    Integer count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TNotesLine& line = lines[i];
        // Lines of total 0 got a share of 0 from SpreadShares and are left out of the document, so
        // icount can be lower than the number of bill lines.
        if (line.Total == Currency()) continue;
        // The share is of the bill's base amount; the note is in the bill's currency.
        const Currency total = equ == 1 ? shares[i] : stcClasses::MoneyQuotient(shares[i], equ);
        std::vector<Currency> rates;
        for (const TNotesLine::TTax& tax : line.Taxes)
            rates.push_back(tax.Rate);
        // The split comes after the conversion, on the amount already rounded in the bill's
        // currency, so that net and taxes add up to the Total stored for the item. A share of 30
        // at a rate of 1.5 becomes 20, and the taxes are taken out of 20.
        const std::vector<Currency> parts = SplitTaxes(total, rates);
        Currency taxSum;
        TJSONObject* item = TJSONArrayHelper::AddJsonObject(items);
        TJSONObjectHelper::AddData(item, "ID", vBilID);
        TJSONObjectHelper::AddData(item, "Muniment", bill.Muniment);
        TJSONObjectHelper::AddData(item, "Number", line.Number, true);
        TJSONObjectHelper::AddData(item, "Qnt", line.Qnt);
        TJSONObjectHelper::AddData(item, "Total", total);
        for (const Currency& part : parts)
            taxSum += part;
        TJSONObjectHelper::AddData(item, "Tax", taxSum);
        TJSONObjectHelper::AddData(item, "Unity", line.Unity);
        TJSONObjectHelper::AddData(item, "Element", line.Element);
        TJSONObjectHelper::AddData(item, "ElmName", line.ElmName);
        TJSONObjectHelper::AddData(item, "UntName", line.UntName);
        TJSONArray* taxes = TJSONObjectHelper::AddJsonArray(item, "Taxes");
        for (size_t j = 0; j < line.Taxes.size(); ++j) {
            TJSONObject* tax = TJSONArrayHelper::AddJsonObject(taxes);
            TJSONObjectHelper::AddData(tax, "ID", line.Taxes[j].ID);
            TJSONObjectHelper::AddData(tax, "Rate", line.Taxes[j].Rate);
            TJSONObjectHelper::AddData(tax, "Tax", parts[j]);
        }
        ++count;
    }
    TJSONObjectHelper::AddData(data.get(), "count", Integer{1});
    TJSONObjectHelper::AddData(data.get(), "icount", count);
    // WriteBilNoteVoucher walks these links and picks the items whose ID equals a link's ID.
    // Without this array it writes no voucher, so the item and link IDs must both stay vBilID.
    TJSONObject* link = TJSONArrayHelper::AddJsonObject(TJSONObjectHelper::AddJsonArray(data.get(), "links"));
    TJSONObjectHelper::AddData(link, "ID", vBilID);
    TJSONObjectHelper::AddData(link, "Muniment", bill.Muniment);

    TBilAltersRec note;
    note.Muniment = vMun;
    note.Date = rtl::Now();
    note.Account = bill.Account;
    note.RefID = vBilID;
    note.RefMuniment = bill.Muniment;
    note.Cur = bill.Cur;
    note.Equ = bill.Equ;
    note.Doc = bill.Doc;
    note.Note = vNote;
    note.Data = pmpClasses::JsonText(data.get());
    note.Count = static_cast<Integer>(data->Count());
    // The note has to be stored before its voucher: WriteBilNoteVoucher reads it back by key
    // through the same transaction, including the journal. An exception raised there passes
    // through to the caller, whereas a voucher result of 0 is dropped and the note's key still
    // returned.
    const Int64 id = TBilAltersRecHelper::Upsert(note, vTR);
    (void)WriteBilNoteVoucher(vAgent, vTR, id);
    return id;
}

// ---------------------------------------------------------------- the voucher

Int64 WriteBilNoteVoucher(TstcAgent& vAgent, Int64 vID) {
    return WriteBilNoteVoucher(vAgent, NotesTransaction(vAgent), vID);
}

Int64 WriteBilNoteVoucher(TstcAgent& vAgent, TkvcSQLTransaction& vTR, Int64 vID) {
    if (vID == 0) return 0;
    const TBilAltersRec note = LookupBilAlterInfo(vTR, vID);
    // A key that was not found shows as a record with another ID; there is nothing to post then.
    if (note.ID != vID) return 0;
    std::unique_ptr<TJSONObject> data = TJSONObjectHelper::ParseJSONObject(note.Data, true, false);
    TJSONArray* links = data ? TJSONValueHelper::GetAsJsonArray(data.get(), "links") : nullptr;
    // Data that does not parse or has no links array ends here with 0, before any voucher is
    // touched.
    if (links == nullptr) return 0;
    TJSONArray* items = TJSONValueHelper::GetAsJsonArray(data.get(), "items");
    TstcBaseBillMuniment* kind = vAgent.FindBilMuniment(note.Muniment);
    if (kind == nullptr)
        throw EprmException(rtl::Format("Cannot write the voucher of the note %d: its kind %d is unknown",
                                        {vID, note.Muniment}));
    const TMatClassesItems classes(&vTR);
    const TAccAgent* accounts = vqaClasses::AccAgent();
    const Integer direction = kind->Direction();
    const std::string caption =
        rtl::Format("%s [%s - %d]", {prmLangs::_("stocks->msgTaxes"), kind->Name(), vID});

    TVouWriter writer;
    writer.SetAccount(note.Account);
    writer.SetDate(note.Date);
    writer.SetMuniment(note.Muniment);
    writer.SetJournal(note.Journal);
    writer.SetRefID(note.ID);
    writer.SetDoc(note.Doc);
    writer.SetNote(note.Note);
    for (const TJSONValue* entry : *links) {
        const Int64 billID = TJSONValueHelper::GetAsInt64(entry, "ID");
        const TBillsRec bill = TBillsRec::Create(vTR, billID);
        Integer cur = bill.Cur;
        double equ = bill.Equ;
        // A bill without a currency or a rate falls back to the base currency's, each on its own.
        // The accounting agent may be absent, hence the last fallback to a rate of 1 below.
        if (accounts != nullptr) {
            if (cur == 0) cur = accounts->BaseCur().ID;
            if (equ == 0) equ = accounts->BaseCur().Equ;
        }
        if (equ == 0) equ = 1;
        writer.SetCur(cur);
        writer.SetEqu(equ);
        writer.SetAccDealer(bill.AccDealer);
        writer.SetBranch(bill.Branch);
        writer.SetSubAccount(bill.SubAccount);
        const std::string doc = "[" + std::to_string(billID) + "]";

        Currency total;
        Currency tax;
        // Amounts are gathered per tax ID over all items of the bill, so each tax gets one band
        // however many lines carry it.
        std::map<Integer, Currency> byTax;
        Currency taxesTotal;
        if (items != nullptr)
            for (const TJSONValue* item : *items) {
                if (TJSONValueHelper::GetAsInt64(item, "ID") != billID) continue;
                total += TJSONValueHelper::GetAsCurrency(item, "Total");
                tax += TJSONValueHelper::GetAsCurrency(item, "Tax");
                if (TJSONArray* taxes = TJSONValueHelper::GetAsJsonArray(item, "Taxes"))
                    for (const TJSONValue* part : *taxes) {
                        const Currency value = TJSONValueHelper::GetAsCurrency(part, "Tax");
                        byTax[TJSONValueHelper::GetAsInteger(part, "ID")] += value;
                        taxesTotal += value;
                    }
            }
        const Currency net = total - tax;
        // A line with no account would post to nobody: the note is refused.
        const Integer material = NotesRequire(kind->AccMaterial(), kind->Name());
        (void)NotesRequire(note.Account, kind->Name());
        // Two opposite bands of the net amount, so they cancel out. For a total of 115 with tax
        // 15, direction 1 posts 100 on the note's account and -100 on the material account; any
        // other direction swaps the two accounts.
        if (direction == 1) {
            (void)writer.RegisterBand(net, note.Account, note.Date, cur, equ, doc, note.Note, false);
            (void)writer.RegisterBand(-net, material, note.Date, cur, equ, doc, note.Note, false);
        } else {
            (void)writer.RegisterBand(net, material, note.Date, cur, equ, doc, note.Note, false);
            (void)writer.RegisterBand(-net, note.Account, note.Date, cur, equ, doc, note.Note, false);
        }
        if (tax != Currency() && (direction == 1 || direction == -1)) {
            // The net pair is complete and sums to zero on its own, so the face advances before
            // the tax bands start.
            writer.IncFace();
            // A mismatch between the items' Tax and the sum of their Taxes entries is only logged.
            // The account's tax band below uses taxesTotal, the sum of the same per-tax amounts
            // the other bands are made from.
            if (taxesTotal != tax) prmClasses::LogWriteln("Invalide Tax sum", {});
            // Goes through the tax classes, so the bands follow that list's order, not the order
            // of the lines. vSign is opposite to the sign of the band on the note's account.
            const auto taxLines = [&](Integer vSign) {
                const TMatTaxesItems& list = classes.Taxes();
                for (Int64 i = 0; i < list.Count(); ++i) {
                    const TMatTaxesItem* item = list.Items(i);
                    const auto found = byTax.find(item->ID());
                    // Skipping absent and zero taxes before NotesRequire means a tax class without
                    // an account refuses the note only when it has an amount to post.
                    if (found == byTax.end() || found->second == Currency()) continue;
                    (void)writer.RegisterBand(vSign > 0 ? found->second : -found->second,
                                              NotesRequire(classes.GetAccTax(item->ID(), kind->Guid()),
                                                           classes.GetTaxName(item->ID())),
                                              note.Date, cur, equ, doc,
                                              "[" + classes.GetTaxName(item->ID()) + "]", false);
                }
            };
            // The taxes follow the direction of the net pair. With parts 10 and 5, direction 1
            // posts 15 on the note's account, then -10 and -5 on the tax accounts; direction -1
            // posts 10 and 5 first, then -15 on the note's account.
            if (direction == 1) {
                (void)writer.RegisterBand(taxesTotal, note.Account, note.Date, cur, equ, doc, caption, false);
                taxLines(-1);
            } else {
                taxLines(1);
                (void)writer.RegisterBand(-taxesTotal, note.Account, note.Date, cur, equ, doc, caption, false);
            }
        }
        writer.IncFace();
        // Dealer, branch and sub-account belong to this bill alone; they are cleared so that
        // nothing done with the writer after the loop still carries them.
        writer.SetAccDealer(0);
        writer.SetBranch(0);
        writer.SetSubAccount(0);
    }
    // One voucher holds the bands of all linked bills. The existing one is looked up by the note's
    // kind and ID, the same pair set on the writer as Muniment and RefID; the two must stay in
    // step for a repeated call to find it.
    return writer.Write(vTR, vqaClasses::VouExistsID(vTR, note.Muniment, note.ID));
}

} // namespace stcClasses
