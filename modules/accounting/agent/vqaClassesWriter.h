#pragma once

// The voucher writer and the deletes of vouchers (part of the unit
// vqaClasses).
//
// Every document that moves money ends in one voucher: a "Vouchers" row and
// one "VouItems" row per line. TVouWriter is the one place that writes them.
// A caller fills one writer per document (header values, then TItmBand lines
// in faces) and calls Write with its own transaction and the id of the
// document's existing voucher (0 for a new one). Write refuses unbalanced
// totals before any statement runs, inserts or updates the header, and writes
// all lines in one statement and their descriptor values in one more; every
// value is bound (the lines as arrays through unnest). Its Start, Commit and
// Rollback nest by count on the connection, so a failure inside a caller's
// transaction dooms the caller's whole save.
//
// The deletes (namespace vqaClasses) each run one statement on the given
// transaction, starting and committing nothing, and do nothing for a key of
// 0. DeleteVouchersOf is the form for screens: it first checks the "Delete"
// right on each voucher's document kind.
//
// TvqaInstWay is the installment plan that the installment screens fill.
// Main thread only; a writer belongs to the one save that made it.

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/objects/prmMoneyRate.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLTransaction;
class TvqeSession;

// One user-defined value of a voucher line.
struct TDescriptorInfo {
    Integer Number = 0; // kept for the caller; not written
    Integer Descriptor = 0;
    std::string Value;
};

// One voucher line; every field zero or empty when made, the rate included.
struct TItmBand {
    Currency CurDebit;  // debit in the line's currency
    Currency CurCredit; // credit in the line's currency
    Integer Account = 0;
    Integer Branch = 0;     // 0: none
    Integer SubAccount = 0; // 0: none
    Integer Batch = 0;      // 0: none
    Integer AccDealer = 0;  // 0: none
    TDateTime Date;
    std::string Note;
    std::string Doc;
    Integer Cur = 0;
    double Equ = 0;  // one unit of the line's currency in the base currency
    Currency IDebit; // explicit base debit; 0: CurDebit * Equ
    Currency ICredit;
    bool Auto = false; // the caller's flag, stored as ItmIsAuto
    std::vector<TDescriptorInfo> Descriptors;
    Integer Number = 0; // set by the writer: the line's position
    Integer Face = 0;   // set by the writer: its current face
    Integer Kind = 0;   // set by the writer: its ItemKind
    Integer Index = 0;  // the position of the line in the writer

    // A line on vAcc, every other field empty.
    static TItmBand Create(Integer vAcc);
    void Clear() { *this = TItmBand(); }

    // The base amounts: IDebit when not 0, else CurDebit * Equ, exact (the
    // rate taken as the decimal it was typed as) and not rounded; Debit and
    // Credit answer their nearest doubles.
    prmMoneyRate::TRateDecimal ExactDebit() const;
    prmMoneyRate::TRateDecimal ExactCredit() const;
    double Debit() const;
    double Credit() const;
    Currency CurBalance() const { return CurDebit - CurCredit; }
    // Debit - Credit rounded to four decimals (halves to even).
    Currency Balance() const;
    // Whether the line stands on the debit side: its base debit, or, while it
    // has no base amounts (no rate yet), its currency debit.
    bool IsDebit() const;
    // Moves the amounts of the side that holds them to the other side.
    void SwapDebitCredit();
    // The first 255 characters (UTF-16 units) of Note.
    std::string Note255() const;
};
using TItmBandArray = std::vector<TItmBand>;
using PItmBand = TItmBand*;

// The statements of a run of many new documents on one transaction (an
// import): while a TVouKeptStatements of the transaction lives, the new
// vouchers and payments written on it run from commands it keeps, each a
// prepared statement from its second document on, which the server parses
// and plans once instead of at every document; its end drops them from the
// server. Outside such a run every document's statement is a command of its
// own, as a single save needs. Scopes belong to the thread that makes them
// and end in the reverse order; the innermost of a transaction serves.
class TVouKeptStatements {
public:
    explicit TVouKeptStatements(TkvcSQLTransaction& vTR);
    ~TVouKeptStatements();
    TVouKeptStatements(const TVouKeptStatements&) = delete;
    TVouKeptStatements& operator=(const TVouKeptStatements&) = delete;

    // The innermost scope of vTR on this thread; nullptr for none.
    static TVouKeptStatements* Of(const TkvcSQLTransaction& vTR);
    // The kept command of vSQL, or a new one; its holder gives it back.
    std::unique_ptr<TkvcSQLCommand> Take(const std::string& vSQL);
    void GiveBack(const std::string& vSQL, std::unique_ptr<TkvcSQLCommand> vCommand);
    // A command whose statement failed is not run again; it goes with the
    // scope, when its failed transaction is over and the server can drop it.
    void Retire(std::unique_ptr<TkvcSQLCommand> vCommand);

private:
    TkvcSQLTransaction& FTransaction;
    TVouKeptStatements* FOuter;
    std::vector<std::pair<std::string, std::unique_ptr<TkvcSQLCommand>>> FCommands;
    std::vector<std::unique_ptr<TkvcSQLCommand>> FRetired;
};

// The command of one document's statement vSQL on vTR: the kept one of the
// transaction's run (TVouKeptStatements) when there is one, given back
// afterwards (retired when its holder goes while an exception unwinds); else
// a command of its own.
class TVouKeptCommand {
public:
    TVouKeptCommand(TkvcSQLTransaction& vTR, const std::string& vSQL);
    ~TVouKeptCommand();
    TVouKeptCommand(const TVouKeptCommand&) = delete;
    TVouKeptCommand& operator=(const TVouKeptCommand&) = delete;
    TkvcSQLCommand& operator*() const { return *FCommand; }
    TkvcSQLCommand* operator->() const { return FCommand.get(); }

private:
    TVouKeptStatements* FRun;
    std::string FSQL; // a copy: the caller's text may be a temporary
    std::unique_ptr<TkvcSQLCommand> FCommand;
    int FExceptions;
};

class TVouWriter {
public:
    // ---- header values (defaults of lines where said)
    Integer Account() const { return FAccount; }
    void SetAccount(Integer Value) { FAccount = Value; }
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value) { FDate = Value; }
    // 0 is written as null and replaced by the journal the database returns.
    Int64 Journal() const { return FJournal; }
    void SetJournal(Int64 Value) { FJournal = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    const std::string& Doc() const { return FDoc; }
    void SetDoc(const std::string& Value) { FDoc = Value; }
    Integer Muniment() const { return FMuniment; }
    void SetMuniment(Integer Value) { FMuniment = Value; }
    Integer Count() const { return FCount; }
    Integer Size() const { return FSize; }
    Integer Face() const { return FFace; }
    // The totals of the last balance step of Write (JoinBand moves them too).
    Currency Debit() const { return FDebit; }
    Currency Credit() const { return FCredit; }
    Int64 RefID() const { return FRefID; }
    void SetRefID(Int64 Value) { FRefID = Value; }
    Integer ItemKind() const { return FItemKind; }
    void SetItemKind(Integer Value) { FItemKind = Value; }
    // 2: the voucher is held; any other value: not held.
    Integer Hold() const { return FHold; }
    void SetHold(Integer Value) { FHold = Value; }
    double Equ() const { return FEqu; }
    void SetEqu(double Value) { FEqu = Value; }
    Integer Cur() const { return FCur; }
    void SetCur(Integer Value) { FCur = Value; }
    TDateTime AutoUnholdDate() const { return FAutoUnholdDate; }
    void SetAutoUnholdDate(TDateTime Value) { FAutoUnholdDate = Value; }
    Integer Branch() const { return FBranch; }
    void SetBranch(Integer Value) { FBranch = Value; }
    Integer SubAccount() const { return FSubAccount; }
    void SetSubAccount(Integer Value) { FSubAccount = Value; }
    Integer Batch() const { return FBatch; }
    void SetBatch(Integer Value) { FBatch = Value; }
    Integer AccDealer() const { return FAccDealer; }
    void SetAccDealer(Integer Value) { FAccDealer = Value; }
    const std::string& RefUID() const { return FRefUID; }
    void SetRefUID(const std::string& Value) { FRefUID = Value; }

    // The lines; only the first Count are valid.
    TItmBandArray Bands;

    // ---- registering lines
    // Stores a copy of vBand as the next line (Number, Face and Kind set on
    // vBand first); vBand's Index becomes its position.
    void RegisterBand(TItmBand& vBand);
    // The debit/credit forms: a line with these values, IDebit and ICredit 0
    // (vDebit and vCredit are not read). Both amounts 0 register nothing and
    // log "Zero Value Band: [account dd-mm-yyyy note]"; the empty line then.
    TItmBand RegisterBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, Integer vBranch,
                          Integer vSubAccount, Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu,
                          Currency vDebit, Currency vCredit, const std::string& vDoc, const std::string& vNote,
                          bool vAuto);
    // Branch, sub-account and dealer from the writer.
    TItmBand RegisterBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, TDateTime vDate, Integer vCur,
                          double vEqu, Currency vDebit, Currency vCredit, const std::string& vDoc,
                          const std::string& vNote, bool vAuto);
    // The signed forms: a positive value is a currency debit, any other a
    // credit of its negation. Currency, rate, branch, sub-account, dealer and
    // document text of 0 or empty come from the writer.
    TItmBand RegisterBand(Currency vCurValue, Integer vAccount, Integer vBranch, Integer vSubAccount,
                          Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu, const std::string& vDoc,
                          const std::string& vNote, bool vAuto);
    // Branch, sub-account and dealer 0 (so the writer's).
    TItmBand RegisterBand(Currency vCurValue, Integer vAccount, TDateTime vDate, Integer vCur, double vEqu,
                          const std::string& vDoc, const std::string& vNote, bool vAuto);

    // The same, answering the stored line (valid until the next line is
    // added); nullptr when nothing was registered.
    PItmBand AddItmBand(const TItmBand& vBand);
    PItmBand AddItmBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, Integer vBranch, Integer vSubAccount,
                        Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu, Currency vDebit,
                        Currency vCredit, const std::string& vDoc, const std::string& vNote, bool vAuto);
    PItmBand AddItmBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, TDateTime vDate, Integer vCur,
                        double vEqu, Currency vDebit, Currency vCredit, const std::string& vDoc,
                        const std::string& vNote, bool vAuto);
    PItmBand AddItmBand(Currency vCurValue, Integer vAccount, Integer vBranch, Integer vSubAccount, Integer vAccDealer,
                        TDateTime vDate, Integer vCur, double vEqu, const std::string& vDoc, const std::string& vNote,
                        bool vAuto);
    PItmBand AddItmBand(Currency vCurValue, Integer vAccount, TDateTime vDate, Integer vCur, double vEqu,
                        const std::string& vDoc, const std::string& vNote, bool vAuto);

    // Adds vCurValue to the first line of the current face on vAccount, of
    // the same date and the same sign of currency balance, joining vNote to
    // its note; without one registers a new line in the writer's currency
    // with the writer's note and vNote. The line as it was before, or the new
    // line; the empty line for a value of 0.
    TItmBand JoinBand(Currency vCurValue, Integer vAccount, TDateTime vDate, const std::string& vNote);
    // A new face when at least one line is registered.
    void IncFace();
    // The base debit and credit of the lines on the writer's Account.
    TBalance AccDebitCredit() const;
    // Face, Count, Debit and Credit to 0; header values and capacity stay.
    void Clear();

    // Writes the voucher on vTR: an insert for vID 0, else a rewrite of
    // voucher vID (its kind, journal, release date and reference stay, its
    // lines and their descriptor values are replaced). Without lines the
    // voucher vID (if any) is deleted and 0 answered. Unbalanced totals raise
    // "<accounts->msgErrorUnbalanced> [debit] [credit]" before any statement.
    // The id of the written voucher.
    Int64 Write(TkvcSQLTransaction& vTR, Int64 vID);
    // Writes each writer as a new voucher, as Write(vTR, 0) does, the
    // headers of all in one statement and all their lines in another (a
    // voucher's statement triggers then run once for all); each writer's
    // Journal is then the one written. The ids in the writers' order, 0 for
    // a writer without lines. Any unbalanced writer raises before anything
    // is written; an error takes back every voucher of the call.
    static std::vector<Int64> InsertMany(TkvcSQLTransaction& vTR, std::vector<TVouWriter>& vWriters);
    // Writes the voucher as Write(vTR, 0) does, in one statement with the
    // insert of the document it posts: vDocument inserts that one row and
    // returns its id as "RefID" and its journal as "Journal", which become
    // the voucher's reference and journal (its own are not read); vBind
    // binds vDocument's parameters, whose names must differ from the
    // voucher's ("Vou...", "Muniment" and the lines' arrays). The voucher
    // must have lines. Its id; the document's id in vRefID (and RefID), the
    // journal in Journal().
    Int64 InsertWithDocument(TkvcSQLTransaction& vTR, const std::string& vDocument,
                             const std::function<void(TkvcSQLCommand&)>& vBind, Int64& vRefID);

private:
    PItmBand StoreBand(const TItmBand& vBand);
    void ComputeTotals();
    Int64 InsertVoucher(TkvcSQLTransaction& vTR);
    // The new voucher's statement vSQL, whose journal and reference vBind
    // binds, or which reads them from its document (vWithDocument).
    Int64 InsertNew(TkvcSQLTransaction& vTR, const std::string& vSQL, bool vWithDocument,
                    const std::function<void(TkvcSQLCommand&)>& vBind);
    Int64 UpdateVoucher(TkvcSQLTransaction& vTR, Int64 vID);
    void PostLines(TkvcSQLTransaction& vTR, Int64 vID);

    Integer FAccount = 0;
    TDateTime FDate;
    Int64 FJournal = 0;
    std::string FNote;
    std::string FDoc;
    Integer FMuniment = 0;
    Integer FCount = 0;
    Integer FSize = 0;
    Integer FFace = 0;
    Currency FDebit;
    Currency FCredit;
    Int64 FRefID = 0;
    Integer FItemKind = 0;
    Integer FHold = 0;
    double FEqu = 0;
    Integer FCur = 0;
    TDateTime FAutoUnholdDate;
    Integer FBranch = 0;
    Integer FSubAccount = 0;
    Integer FBatch = 0;
    Integer FAccDealer = 0;
    std::string FRefUID;
};

namespace vqaClasses {

// The line array grows by this many lines at a time.
inline constexpr Integer VouWriterGrowth = 255;

// ---- deletes: one statement each on vTR; nothing for a key of 0
// delete from "Vouchers" where "VouID" = any(...); nothing for no id.
void DeleteVouchers(TkvcSQLTransaction& vTR, const std::vector<Int64>& vIDs);
void DeleteVouchers(TkvcSQLTransaction& vTR, Int64 vID);
// The voucher of a document: nothing unless both are non-zero.
void DeleteVoucher(TkvcSQLTransaction& vTR, Integer vMuniment, Int64 vRefID);
void DeleteJurVouchers(TkvcSQLTransaction& vTR, Int64 vJournal);
void DeleteVouItems(TkvcSQLTransaction& vTR, Int64 vVouID);
void DeleteJournal(TkvcSQLTransaction& vTR, Int64 vJournal);
void DeleteAcopPayments(TkvcSQLTransaction& vTR, Int64 vID);

// What a screen calls: the vouchers are deleted on the session's transaction
// only when the logged-in user holds the "Delete" right of every voucher's
// document kind (an administrator holds all); otherwise nothing is deleted
// and the translation of "accounts->msgNoDeleteRight" is raised.
void DeleteVouchersOf(TvqeSession& vSession, const std::vector<Int64>& vIDs);

} // namespace vqaClasses

// An installment plan.
struct TvqaInstWay {
    TCurrencyInfo Cur; // currency of the plan and its rate
    Integer Acc = 0;
    Integer AccBroker = 0;
    Currency Value;    // the plan's total; positive for a debit plan
    Integer Count = 0; // step between installments, in Period units
    TvqaPeriod Period = cpDay;
    Currency FirstPay; // the down payment, 0 for none
    TDateTime FirstPayDate;
    Currency PayValue;    // each installment, 0 when derived
    Integer PayCount = 0; // number of installments, 0 when derived
    TDateTime PayStartDate;
    Currency RoundFactor; // rounding step of installments, 0 for none

    // A monthly plan of two installments at rate 1 with nothing to pay;
    // Acc, AccBroker and Cur.Code stay.
    void Clear();
    // PayCount when set, else as many installments of PayValue as cover what
    // the first payment leaves (none when neither is set or nothing is
    // left); one more for a first payment.
    Integer InstCount() const;
    // PayValue when set, else what the first payment leaves divided by
    // PayCount, to four decimals (halves to even); 0 when neither is set.
    Currency InstValue() const;
    bool IsDebit() const { return Value > Currency(); }
};
