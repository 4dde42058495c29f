/*
 * Gathers a voucher's lines in memory and stores them with their header in PostgreSQL, for one
 * voucher or many at a time. New lines enter Bands through StoreBand, and FCount says how many of
 * them belong to the current voucher. ComputeTotals has to run before a header is bound, since it
 * sets the totals and refuses a voucher that does not balance. The lines then travel as array
 * parameters, one array to a column, and the count stored is compared with the count sent, inside
 * a transaction that is rolled back on failure.
 */
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <exception>
#include <set>

namespace {

// ---- array texts of bound parameters (PostgreSQL's array input form) -------------------------

// Four decimals with a point, whatever the process's format settings.
std::string VouMoneyText(Currency Value) {
    return rtl::CurrToStrF(Value, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The base amount of a line side: the explicit amount when not 0, else the
// currency amount at the rate, exact and unrounded: the voucher's totals are
// rounded once, so lines that balance in their currency balance in the base too.
prmMoneyRate::TRateDecimal VouBaseAmount(Currency vExplicit, Currency vCurrency, double vEqu) {
    // An explicit amount of 0 cannot be told from none given, so it leads to the rate as well: 0
    // explicit with 10.0000 at 1.5 gives 15.
    if (vExplicit != Currency()) return prmMoneyRate::DecimalOfMoney(vExplicit);
    return prmMoneyRate::DecimalTimesRate(vCurrency, vEqu);
}

// Runs a command; a failure logs its text and parameters and propagates.
bool VouExecuteLogged(TkvcSQLCommand& vCommand, bool vLoadFirst) {
    try {
        return vCommand.Execute(vLoadFirst);
    } catch (...) {
        prmDB::LogQuery(vCommand);
        throw;
    }
}

// Raises unless a statement stored the vExpected rows of vWhat.
void VouCheckStored(Int64 vStored, Int64 vExpected, const char* vWhat) {
    if (vStored != vExpected)
        throw Exception(rtl::Format("Cannot write the voucher's %s: %d of %d were stored", {vWhat, vStored, vExpected}));
}

// Runs one of the counting inserts; raises unless it stored vExpected rows.
void VouInsertCounted(TkvcSQLCommand& vCommand, Int64 vExpected, const char* vWhat) {
    // An answer without a row counts as 0 stored, so it raises like a short count whenever rows
    // were expected.
    const bool row = VouExecuteLogged(vCommand, true) && !vCommand.Done();
    VouCheckStored(row ? kvFields::ReadAsInt64(vCommand.Fields()->Items(0)) : 0, vExpected, vWhat);
}

// The header's id columns and the lines' journal share this one way of binding, apart from plain
// numbers such as "VouCount".
void VouWriteKey(TkvcSQLCommand& vCommand, const char* vName, Int64 vValue) {
    kvFields::WriteAsForeign(vCommand.Param(vName), vValue);
}

// The header's values shared by the insert and the update.
void VouWriteHeader(TkvcSQLCommand& vCommand, const TVouWriter& vWriter, const TBalance& vAccDebitCredit) {
    // The totals bound here are those ComputeTotals left in the writer, so it must have run. The
    // kind, the unhold date and the reference UID are not bound here: the update leaves these
    // columns as they are, and InsertNew binds them itself.
    VouWriteKey(vCommand, "VouAccount", vWriter.Account());
    VouWriteKey(vCommand, "VouAccDealer", vWriter.AccDealer());
    VouWriteKey(vCommand, "VouBranch", vWriter.Branch());
    VouWriteKey(vCommand, "VouBatch", vWriter.Batch());
    kvFields::WriteAsDate(vCommand.Param("VouDate"), vWriter.Date());
    kvFields::WriteAsCurrency(vCommand.Param("VouDebit"), vWriter.Debit());
    kvFields::WriteAsCurrency(vCommand.Param("VouCredit"), vWriter.Credit());
    kvFields::WriteAsString(vCommand.Param("VouNote"), vWriter.Note());
    kvFields::WriteAsString(vCommand.Param("VouDoc"), vWriter.Doc());
    // The writer's hold state has more values than the column: 2 is stored as true and the rest as
    // false. InsertMany applies the same test.
    kvFields::WriteAsBoolean(vCommand.Param("VouIsHold"), vWriter.Hold() == 2);
    kvFields::WriteAsInteger(vCommand.Param("VouCount"), vWriter.Count());
    kvFields::WriteAsCurrency(vCommand.Param("VouAccDebit"), vAccDebitCredit.Debit);
    kvFields::WriteAsCurrency(vCommand.Param("VouAccCredit"), vAccDebitCredit.Credit);
}

// The insert of a voucher's lines: each column one bound array, the
// voucher and its journal given as the expressions vMaster and vJournal over
// the rows of vFrom (empty, or a list ending in ", ").
std::string VouLinesInsertSQL(const char* vMaster, const char* vJournal, const char* vFrom) {
    // The arrays are matched by position, so the casts must stand in the order of the names in
    // l(...), and the arrays must be equally long: unnest fills a shorter one up with nulls. The
    // parameter names are those TVouLineArrays::Bind writes, while the kind is one value for all
    // the lines. "returning 1" gives the enclosing statement one row per stored line to count.
    return std::string("insert into \"VouItems\"(\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", "
                       "\"ItmJournal\", \"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", "
                       "\"ItmAccDealer\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                       "\"ItmCredit\", \"ItmNote\", \"ItmDoc\", \"ItmKind\", \"ItmIsAuto\")\r\nselect ") +
           vMaster + ", l.n, l.f, cast(?Muniment as integer), " + vJournal +
           ", l.d, l.acc, l.brn, l.sba, l.btc, l.dlr, l.cur, l.equ, l.cdb, l.ccr, l.db, l.cr, l.note, l.doc, l.kind, "
           "l.auto\r\nfrom " +
           vFrom +
           "unnest(cast(?Numbers as integer[]), cast(?Faces as integer[]), cast(?Dates as date[]), "
           "cast(?Accounts as integer[]), cast(?Branches as integer[]), cast(?SubAccounts as integer[]), "
           "cast(?Batches as integer[]), cast(?Dealers as integer[]), cast(?Curs as integer[]), "
           "cast(?Equs as double precision[]), cast(?CurDebits as numeric[]), cast(?CurCredits as numeric[]), "
           "cast(?Debits as numeric[]), cast(?Credits as numeric[]), cast(?Notes as text[]), "
           "cast(?Docs as text[]), cast(?Kinds as integer[]), cast(?Autos as boolean[])) "
           "as l(n, f, d, acc, brn, sba, btc, dlr, cur, equ, cdb, ccr, db, cr, note, doc, kind, auto)\r\n"
           "returning 1";
}

// The lines of a stored voucher in one statement. It answers how many it
// stored, so that its error (a pipelined statement's comes later) is raised
// by Write itself.
const std::string& VouLinesSQL() {
    // Built at the first call and kept, so the reference stays good for the callers.
    static const std::string sql =
        "with l as (" + VouLinesInsertSQL("cast(?Master as bigint)", "cast(?Journal as bigint)", "") +
        ")\r\nselect count(*) from l";
    return sql;
}

// The insert of a new voucher's header, answering its id and journal: its
// journal and reference are the expressions vJournal and vRefID, the other
// columns the parameters of their names.
std::string VouHeaderInsertSQL(std::string_view vJournal, std::string_view vRefID) {
    // A column added here needs its parameter bound for a new voucher too, in VouWriteHeader or in
    // InsertNew, and its array in InsertMany.
    static constexpr const char* columns[] = {"VouMuniment", "VouAccount", "VouAccDealer", "VouBranch",
                                              "VouBatch",    "VouDate",    "VouDebit",     "VouCredit",
                                              "VouNote",     "VouDoc",     "VouIsHold",    "VouAutoUnholdDate",
                                              "VouRefUID",   "VouCount",   "VouAccDebit",  "VouAccCredit"};
    std::string names = "\"VouJournal\", \"VouRefID\"";
    std::string values = std::string(vJournal) + ", " + std::string(vRefID);
    // "VouDate", for instance, adds its quoted name to the one list and ?VouDate to the other, so
    // names and values keep the same order.
    for (const char* column : columns) {
        names += std::string(", \"") + column + '"';
        values += std::string(", ?") + column;
    }
    return "insert into \"Vouchers\"(" + names + ") values (" + values + ")\r\nreturning \"VouID\", \"VouJournal\"";
}

// A new voucher, header and lines, in one statement: the lines take the id
// and the journal the header's insert gave it (its triggers numbering a
// journal of its own when none is given). It answers both and how many lines
// it stored. A document given goes first, as "d": the insert of the document
// the voucher posts, answering its id as "RefID" and its journal as
// "Journal", which the voucher takes as its reference and journal; the
// statement then answers "RefID" too.
std::string VouNewVoucherSQL(const std::string& vDocument) {
    // With a document the header reads its journal and reference from the row of d, so the
    // parameters "VouJournal" and "VouRefID" do not occur in the text and must not be bound.
    const bool document = !vDocument.empty();
    const std::string header = document ? VouHeaderInsertSQL("(select \"Journal\" from d)", "(select \"RefID\" from d)")
                                        : VouHeaderInsertSQL("?VouJournal", "?VouRefID");
    // The parts are chained d, v, l, each reading what the one before returned. The header gives
    // one row, so listing v beside the unnested arrays does not multiply the lines. The lines are
    // counted from l and not from the table, because rows inserted by a statement cannot yet be
    // seen in the table by that same statement.
    return (document ? "with d as (" + vDocument + "),\r\nv as (" : std::string("with v as (")) + header +
           "),\r\nl as (" + VouLinesInsertSQL("v.\"VouID\"", "v.\"VouJournal\"", "v, ") + ")\r\nselect " +
           (document ? "d.\"RefID\", " : "") +
           "v.\"VouID\", v.\"VouJournal\", (select count(*) from l) as \"Lines\" from " + (document ? "d, v" : "v");
}

// The descriptor values of the lines in one statement.
constexpr const char* sVouDescriptorsSQL =
    "with v as (insert into \"DscData\"(\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
    "\"DscdValue\")\r\n"
    "select 'VouItems', cast(?Master as bigint), v.n, v.dsc, v.val\r\n"
    "from unnest(cast(?Numbers as integer[]), cast(?Descriptors as integer[]), cast(?Values as text[])) "
    "as v(n, dsc, val)\r\n"
    "returning 1)\r\n"
    "select count(*) from v";

// The ids as an array text, for "= any(...)".
std::string VouIDsText(const std::vector<Int64>& vIDs) {
    // The whole list becomes one parameter, so the statement's text is the same for one id and for
    // a thousand.
    TprmDBArrayText text;
    for (Int64 id : vIDs)
        text.Int(id);
    return text.Done();
}

// One delete "where <field> = ?Key" of a key that is not 0.
void VouDeleteBy(TkvcSQLTransaction& vTR, const char* vTable, const char* vField, Int64 vKey) {
    // The key 0 stands for no record, so no statement is sent.
    if (vKey == 0) return;
    // Names of tables and columns cannot be bound as parameters and are put into the text, so pass
    // fixed names here; the key itself is bound.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        rtl::Format("delete from \"%s\" where \"%s\" = ?Key", {std::string(vTable), std::string(vField)}));
    kvFields::WriteAsInt64(command->Param("Key"), vKey);
    (void)command->Execute(false);
}

// The innermost run of kept statements of this thread.
thread_local TVouKeptStatements* tVouKeptRun = nullptr;

} // namespace

// ============================================================================
// TVouKeptStatements, TVouKeptCommand
// ============================================================================

TVouKeptStatements::TVouKeptStatements(TkvcSQLTransaction& vTR) : FTransaction(vTR), FOuter(tVouKeptRun) {
    // The new run becomes the innermost of this thread and remembers the one before it. Runs must
    // therefore end in the reverse order of their start and on the thread that started them, as
    // local objects do.
    tVouKeptRun = this;
}

TVouKeptStatements::~TVouKeptStatements() {
    // The run outside this one takes over again, or none when this was the outermost.
    tVouKeptRun = FOuter;
}

// Looks from the innermost run outwards for one opened on this very transaction object, compared
// by address. Null means that no run keeps commands for it, so a nested run on another transaction
// does not hide the outer one.
TVouKeptStatements* TVouKeptStatements::Of(const TkvcSQLTransaction& vTR) {
    TVouKeptStatements* run = tVouKeptRun;
    while (run != nullptr && &run->FTransaction != &vTR)
        run = run->FOuter;
    return run;
}

// Finds a command by the exact text of its statement. The command leaves the list while it is in
// use, so two holders at the same time do not share one; the second gets a new command.
std::unique_ptr<TkvcSQLCommand> TVouKeptStatements::Take(const std::string& vSQL) {
    const auto kept =
        std::find_if(FCommands.begin(), FCommands.end(), [&](const auto& vKept) { return vKept.first == vSQL; });
    if (kept == FCommands.end()) return FTransaction.CreateCommand(vSQL);
    std::unique_ptr<TkvcSQLCommand> command = std::move(kept->second);
    FCommands.erase(kept);
    return command;
}

// The first command given back for a text stays in the list; a later one is dropped, so there is
// at most one idle command for a text.
void TVouKeptStatements::GiveBack(const std::string& vSQL, std::unique_ptr<TkvcSQLCommand> vCommand) {
    // A second holder's command of the same statement is not kept.
    if (std::none_of(FCommands.begin(), FCommands.end(), [&](const auto& vKept) { return vKept.first == vSQL; }))
        FCommands.emplace_back(vSQL, std::move(vCommand));
}

// A retired command stays alive in a list that Take does not search, so it is not handed out
// again.
void TVouKeptStatements::Retire(std::unique_ptr<TkvcSQLCommand> vCommand) {
    FRetired.push_back(std::move(vCommand));
}

// The number of exceptions under way is noted at the start, for the destructor to compare with.
// Without a run for the transaction the command is a plain one that goes with this object.
TVouKeptCommand::TVouKeptCommand(TkvcSQLTransaction& vTR, const std::string& vSQL)
    : FRun(TVouKeptStatements::Of(vTR)), FSQL(vSQL), FExceptions(std::uncaught_exceptions()) {
    FCommand = FRun != nullptr ? FRun->Take(vSQL) : vTR.CreateCommand(vSQL);
}

TVouKeptCommand::~TVouKeptCommand() {
    if (FRun == nullptr) return;
    // A higher count than at the start means that this scope is being left by an exception,
    // perhaps one from the command itself, so the command is not used again. Testing for more than
    // 0 would be too strict: a holder made while another exception is unwinding starts at 1, ends
    // at 1 when all went well, and may give its command back.
    if (std::uncaught_exceptions() > FExceptions)
        FRun->Retire(std::move(FCommand));
    else
        FRun->GiveBack(FSQL, std::move(FCommand));
}

// ============================================================================
// TItmBand
// ============================================================================

TItmBand TItmBand::Create(Integer vAcc) {
    TItmBand band;
    band.Account = vAcc;
    return band;
}

prmMoneyRate::TRateDecimal TItmBand::ExactDebit() const {
    return VouBaseAmount(IDebit, CurDebit, Equ);
}

prmMoneyRate::TRateDecimal TItmBand::ExactCredit() const {
    return VouBaseAmount(ICredit, CurCredit, Equ);
}

double TItmBand::Debit() const {
    return prmMoneyRate::DecimalToDouble(ExactDebit());
}

double TItmBand::Credit() const {
    return prmMoneyRate::DecimalToDouble(ExactCredit());
}

// The difference is taken on the exact amounts and rounded once at the end; the factor -1 turns
// the sum into debit less credit, so a credit line of 15 gives -15.
Currency TItmBand::Balance() const {
    return prmMoneyRate::DecimalToMoney(prmMoneyRate::DecimalSum(ExactDebit(), ExactCredit(), -1));
}

// The base amounts decide first, the debit before the credit. The currency amount is asked when
// both base sides are 0, as on a line with the rate 0; a line without amounts counts as credit.
bool TItmBand::IsDebit() const {
    if (!ExactDebit().IsZero()) return true;
    if (!ExactCredit().IsZero()) return false;
    return CurDebit != Currency();
}

// Moves the amounts of the side in use to the other side and empties the first. It expects a line
// with one side filled, since the target side is overwritten. The rate stays, so the base amount
// moves over unchanged.
void TItmBand::SwapDebitCredit() {
    if (IsDebit()) {
        CurCredit = CurDebit;
        ICredit = IDebit;
        CurDebit = Currency();
        IDebit = Currency();
    } else {
        CurDebit = CurCredit;
        IDebit = ICredit;
        CurCredit = Currency();
        ICredit = Currency();
    }
}

std::string TItmBand::Note255() const {
    return rtl::LeftStr(Note, 255);
}

// ============================================================================
// TVouWriter: registering lines
// ============================================================================

PItmBand TVouWriter::StoreBand(const TItmBand& vBand) {
    // The capacity counts VouWriterGrowth lines at a time; only the lines
    // stored are made, so a voucher of two lines holds two.
    if (FCount >= FSize) FSize += vqaClasses::VouWriterGrowth;
    const auto at = static_cast<size_t>(FCount);
    // Clear sets FCount back but leaves the elements in Bands, so they may outnumber the lines.
    // Loops over the lines must therefore stop at FCount and not at Bands.size().
    if (at < Bands.size())
        Bands[at] = vBand; // a line kept from before Clear
    else
        Bands.push_back(vBand);
    ++FCount;
    // This points at the stored line itself, so a change made through it is written with the
    // voucher. After Clear the same element is used again for a new line.
    return &Bands[at];
}

// Number, Face and Kind are set on the caller's band before the copy is stored, so both have them.
// Index is set afterwards, so the caller's band learns the position while the stored copy keeps
// the Index it came with.
void TVouWriter::RegisterBand(TItmBand& vBand) {
    vBand.Number = FCount;
    vBand.Face = FFace;
    vBand.Kind = FItemKind;
    const Integer position = FCount;
    (void)StoreBand(vBand);
    vBand.Index = position;
}

// Leaves the caller's band alone and puts position, face and kind on the stored copy. These
// replace whatever vBand held in those fields.
PItmBand TVouWriter::AddItmBand(const TItmBand& vBand) {
    const Integer position = FCount;
    PItmBand stored = StoreBand(vBand);
    stored->Index = position;
    stored->Number = position;
    stored->Face = FFace;
    stored->Kind = FItemKind;
    return stored;
}

PItmBand TVouWriter::AddItmBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, Integer vBranch,
                                Integer vSubAccount, Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu,
                                Currency /*vDebit*/, Currency /*vCredit*/, const std::string& vDoc,
                                const std::string& vNote, bool vAuto) {
    // A line without a currency amount is logged and not stored, and the answer is null, so
    // callers have to test the pointer before they use it.
    if (vCurDebit == Currency() && vCurCredit == Currency()) {
        prmClasses::LogWriteln("Zero Value Band: [%d %s %s]",
                               {vAccount, rtl::FormatDateTime("dd-mm-yyyy", vDate), vNote});
        return nullptr;
    }
    TItmBand band;
    band.CurDebit = vCurDebit;
    band.CurCredit = vCurCredit;
    band.Account = vAccount;
    band.Branch = vBranch;
    band.SubAccount = vSubAccount;
    band.AccDealer = vAccDealer;
    band.Date = vDate;
    band.Cur = vCur;
    // The explicit base amounts are left unset, so the line's base value comes from its currency
    // amount at this rate.
    band.Equ = vEqu;
    band.Doc = vDoc;
    band.Note = vNote;
    band.Auto = vAuto;
    return AddItmBand(band);
}

// Branch, sub-account and dealer come from the writer as they are at this moment; setting them
// later does not change lines already added.
PItmBand TVouWriter::AddItmBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, TDateTime vDate,
                                Integer vCur, double vEqu, Currency vDebit, Currency vCredit, const std::string& vDoc,
                                const std::string& vNote, bool vAuto) {
    return AddItmBand(vCurDebit, vCurCredit, vAccount, FBranch, FSubAccount, FAccDealer, vDate, vCur, vEqu, vDebit,
                      vCredit, vDoc, vNote, vAuto);
}

PItmBand TVouWriter::AddItmBand(Currency vCurValue, Integer vAccount, Integer vBranch, Integer vSubAccount,
                                Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu, const std::string& vDoc,
                                const std::string& vNote, bool vAuto) {
    const Integer cur = vCur != 0 ? vCur : FCur;
    const double equ = vEqu != 0 ? vEqu : FEqu;
    const Integer branch = vBranch != 0 ? vBranch : FBranch;
    const Integer subAccount = vSubAccount != 0 ? vSubAccount : FSubAccount;
    const Integer dealer = vAccDealer != 0 ? vAccDealer : FAccDealer;
    const std::string& doc = vDoc.empty() ? FDoc : vDoc;
    const Currency zero;
    // The sign picks the side: 25 becomes a debit of 25 and -25 a credit of 25. An amount of 0
    // takes the second way with both sides 0 and is refused there with null.
    if (vCurValue > zero)
        return AddItmBand(vCurValue, zero, vAccount, branch, subAccount, dealer, vDate, cur, equ, zero, zero, doc,
                          vNote, vAuto);
    return AddItmBand(zero, -vCurValue, vAccount, branch, subAccount, dealer, vDate, cur, equ, zero, zero, doc, vNote,
                      vAuto);
}

PItmBand TVouWriter::AddItmBand(Currency vCurValue, Integer vAccount, TDateTime vDate, Integer vCur, double vEqu,
                                const std::string& vDoc, const std::string& vNote, bool vAuto) {
    // The zeros make the longer form take branch, sub-account and dealer from the writer.
    return AddItmBand(vCurValue, vAccount, 0, 0, 0, vDate, vCur, vEqu, vDoc, vNote, vAuto);
}

// The registering forms answer a copy of what the adding forms stored, with
// the line's position in Index.
TItmBand TVouWriter::RegisterBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, Integer vBranch,
                                  Integer vSubAccount, Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu,
                                  Currency vDebit, Currency vCredit, const std::string& vDoc, const std::string& vNote,
                                  bool vAuto) {
    PItmBand band = AddItmBand(vCurDebit, vCurCredit, vAccount, vBranch, vSubAccount, vAccDealer, vDate, vCur, vEqu,
                               vDebit, vCredit, vDoc, vNote, vAuto);
    // A refused line comes back as a blank band and not as an error. A copy is answered, so
    // changing it does not change the voucher.
    return band != nullptr ? *band : TItmBand();
}

TItmBand TVouWriter::RegisterBand(Currency vCurDebit, Currency vCurCredit, Integer vAccount, TDateTime vDate,
                                  Integer vCur, double vEqu, Currency vDebit, Currency vCredit, const std::string& vDoc,
                                  const std::string& vNote, bool vAuto) {
    // The writer's branch, sub-account and dealer are passed explicitly, as the form with two
    // amounts takes its values as given.
    return RegisterBand(vCurDebit, vCurCredit, vAccount, FBranch, FSubAccount, FAccDealer, vDate, vCur, vEqu, vDebit,
                        vCredit, vDoc, vNote, vAuto);
}

TItmBand TVouWriter::RegisterBand(Currency vCurValue, Integer vAccount, Integer vBranch, Integer vSubAccount,
                                  Integer vAccDealer, TDateTime vDate, Integer vCur, double vEqu,
                                  const std::string& vDoc, const std::string& vNote, bool vAuto) {
    PItmBand band =
        AddItmBand(vCurValue, vAccount, vBranch, vSubAccount, vAccDealer, vDate, vCur, vEqu, vDoc, vNote, vAuto);
    return band != nullptr ? *band : TItmBand();
}

TItmBand TVouWriter::RegisterBand(Currency vCurValue, Integer vAccount, TDateTime vDate, Integer vCur, double vEqu,
                                  const std::string& vDoc, const std::string& vNote, bool vAuto) {
    return RegisterBand(vCurValue, vAccount, 0, 0, 0, vDate, vCur, vEqu, vDoc, vNote, vAuto);
}

// Adds an amount to an existing line instead of making a new one. The first line of the current
// face with the same account, date and side is taken; without one a new line is registered. An
// amount of 0 changes nothing and gives a blank band.
TItmBand TVouWriter::JoinBand(Currency vCurValue, Integer vAccount, TDateTime vDate, const std::string& vNote) {
    const Currency zero;
    if (vCurValue == zero) return TItmBand();
    const bool positive = vCurValue > zero;
    for (Integer i = 0; i < FCount; ++i) {
        TItmBand& band = Bands[static_cast<size_t>(i)];
        const Currency balance = band.CurBalance();
        // Lines on the other side are passed over, so debits and credits on one account are not
        // netted into each other. A line whose currency balance is 0 has no side and is passed
        // over too.
        if (band.Face != FFace || band.Account != vAccount || band.Date != vDate || balance == zero ||
            (balance > zero) != positive)
            continue;
        // Copied before the amounts change, so the caller gets the line as it stood before the
        // joining.
        TItmBand result = band;
        if (positive) {
            band.CurDebit += vCurValue;
            // The joined amount is valued at the rate of the line found. This running total is
            // provisional: ComputeTotals sums all the lines anew before anything is written.
            FDebit += prmMoneyRate::TimesRate(vCurValue, band.Equ);
        } else {
            // The amount is negative here, so subtracting it makes the credit grow: a credit of 10
            // joined with -5 becomes 15.
            band.CurCredit -= vCurValue;
            FCredit += prmMoneyRate::TimesRate(-vCurValue, band.Equ);
        }
        band.Note = prmStrings::ConcatWS(std::vector<std::string>{band.Note, vNote});
        return result;
    }
    // Currency and rate are given as 0, so the new line takes the writer's. Its note starts from
    // the writer's note, which the other registering forms do not add.
    return RegisterBand(vCurValue, vAccount, vDate, 0, 0, std::string(),
                        prmStrings::ConcatWS(std::vector<std::string>{FNote, vNote}), false);
}

// Starts a new group of lines. Before the first line it does nothing, so the first group has the
// number 0. JoinBand does not reach back into earlier groups.
void TVouWriter::IncFace() {
    if (FCount > 0) ++FFace;
}

// Sums the lines that stand on the voucher's own account. Here each line is rounded to money
// before it is added, while ComputeTotals rounds the finished sums.
TBalance TVouWriter::AccDebitCredit() const {
    TBalance balance;
    for (Integer i = 0; i < FCount; ++i) {
        const TItmBand& band = Bands[static_cast<size_t>(i)];
        if (band.Account != FAccount) continue;
        balance.Inc(prmMoneyRate::DecimalToMoney(band.ExactDebit()), prmMoneyRate::DecimalToMoney(band.ExactCredit()));
    }
    return balance;
}

// Drops the lines and totals but keeps the header values, such as account, date, reference and
// journal. As an insert puts the journal it was given into FJournal, the next voucher of a cleared
// writer goes into that journal unless it is set to 0 again.
void TVouWriter::Clear() {
    FFace = 0;
    FCount = 0;
    FDebit = Currency();
    FCredit = Currency();
}

// ============================================================================
// TVouWriter: writing
// ============================================================================

void TVouWriter::ComputeTotals() {
    // The sums stay exact until the end. Two debits of 0.0001 at 0.5 are 0.00005 each and together
    // 0.0001, equal to one credit of 0.0002 at 0.5; rounded one by one they would come to 0 or
    // 0.0002 and the voucher would be refused.
    prmMoneyRate::TRateDecimal debit;
    prmMoneyRate::TRateDecimal credit;
    for (Integer i = 0; i < FCount; ++i) {
        const TItmBand& band = Bands[static_cast<size_t>(i)];
        debit = prmMoneyRate::DecimalSum(debit, band.ExactDebit());
        credit = prmMoneyRate::DecimalSum(credit, band.ExactCredit());
    }
    FDebit = prmMoneyRate::DecimalToMoney(debit);
    FCredit = prmMoneyRate::DecimalToMoney(credit);
    // The comparison is made on the rounded totals, so a difference that vanishes in the rounding
    // passes. Without lines both are 0 and no error is raised.
    if (FDebit != FCredit)
        throw Exception(rtl::Format("%s [%s] [%s]", {prmLangs::_("accounts->msgErrorUnbalanced"), VouMoneyText(FDebit),
                                                     VouMoneyText(FCredit)}));
}

// The id picks the way: 0 inserts, another one rewrites that voucher. The totals come first, so an
// unbalanced voucher raises before a statement is sent.
Int64 TVouWriter::Write(TkvcSQLTransaction& vTR, Int64 vID) {
    ComputeTotals();
    if (FCount == 0) {
        // A voucher rewritten without lines is deleted, and the answer 0 tells the caller that it
        // is gone.
        if (vID != 0) vqaClasses::DeleteVouchers(vTR, vID);
        return 0;
    }
    return vID == 0 ? InsertVoucher(vTR) : UpdateVoucher(vTR, vID);
}

// Replaces the stored lines as a whole instead of comparing them with the new ones: old lines and
// their descriptor values go, the header is updated, the new lines come in. It all happens in one
// transaction, so a failure on the way brings the old lines back.
Int64 TVouWriter::UpdateVoucher(TkvcSQLTransaction& vTR, Int64 vID) {
    const TBalance accBalance = AccDebitCredit();
    vTR.Start();
    try {
        vqaClasses::DeleteVouItems(vTR, vID);
        // The old lines' descriptor values go with them, whether or not the
        // database removes them itself.
        std::unique_ptr<TkvcSQLCommand> command =
            vTR.CreateCommand("delete from \"DscData\" where \"DscdGuid\" = 'VouItems' and \"DscdID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        (void)VouExecuteLogged(*command, false);
        command = vTR.CreateCommand(prmSQL::ForUpdate("Vouchers",
                                                      {"VouAccount", "VouBranch", "VouBatch", "VouAccDealer", "VouDate",
                                                       "VouDebit", "VouCredit", "VouNote", "VouDoc", "VouIsHold",
                                                       "VouCount", "VouAccDebit", "VouAccCredit"},
                                                      {"VouID"}, {"VouJournal"})
                                        .str());
        VouWriteHeader(*command, *this, accBalance);
        kvFields::WriteAsInt64(command->Param("VouID"), vID);
        // The update answers a row when the voucher exists. Without one the exception leads to the
        // rollback, which also takes back the deletes above.
        if (!VouExecuteLogged(*command, true) || command->Done())
            throw Exception(rtl::Format("Cannot rewrite the voucher %d: it does not exist", {vID}));
        // The header's journal is not among the updated columns. A writer without a journal takes
        // the stored one, so the new lines carry the voucher's journal; this has to happen before
        // PostLines binds it.
        if (FJournal == 0) FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("VouJournal"));
        command.reset();
        PostLines(vTR, vID);
        vTR.Commit();
        return vID;
    } catch (...) {
        // Everything since Start is undone, then the caller gets the error itself.
        vTR.Rollback();
        throw;
    }
}

namespace {

// The columns of voucher lines as bound arrays, a line at a time; a line's
// descriptor values name the line by its place among the lines added.
struct TVouLineArrays {
    // Add puts one value into each of these, which keeps them equally long as unnest needs. A new
    // column has to be added here, in Add, in Bind and in both statements that insert lines.
    TprmDBArrayText numbers, faces, dates, accounts, branches, subAccounts, batches, dealers, curs, equs, curDebits,
        curCredits, debits, credits, notes, docs, kinds, autos;
    // These three have one entry per descriptor value and not per line, so their length is
    // Descriptors and not Lines.
    TprmDBArrayText dscLines, dscDescriptors, dscValues;
    Int64 Lines = 0;
    Int64 Descriptors = 0;

    void Add(const TItmBand& vBand, Int64 vDscLine) {
        numbers.Int(vBand.Number);
        faces.Int(vBand.Face);
        dates.Date(vBand.Date);
        accounts.Key(vBand.Account);
        branches.Key(vBand.Branch);
        subAccounts.Key(vBand.SubAccount);
        batches.Key(vBand.Batch);
        dealers.Key(vBand.AccDealer);
        curs.Key(vBand.Cur);
        equs.Double(vBand.Equ);
        curDebits.Money(vBand.CurDebit);
        curCredits.Money(vBand.CurCredit);
        // The base amounts go out exact, without the rounding that the header's totals had.
        debits.Decimal(vBand.ExactDebit());
        credits.Decimal(vBand.ExactCredit());
        // The note is cut to its first 255 characters here; the band itself keeps the full text.
        notes.Text(vBand.Note255());
        docs.Text(vBand.Doc);
        kinds.Int(vBand.Kind);
        autos.Bool(vBand.Auto);
        for (const TDescriptorInfo& descriptor : vBand.Descriptors) {
            ++Descriptors;
            dscLines.Int(vDscLine);
            dscDescriptors.Int(descriptor.Descriptor);
            dscValues.Text(descriptor.Value);
        }
        ++Lines;
    }

    // The names must match the parameters of the single and of the many-voucher statement, which
    // share these columns. Voucher, kind and journal differ between the two and are bound by the
    // callers.
    void Bind(TkvcSQLCommand& vCommand) const {
        const std::pair<const char*, const TprmDBArrayText*> columns[] = {
            {"Numbers", &numbers},   {"Faces", &faces},         {"Dates", &dates},
            {"Accounts", &accounts}, {"Branches", &branches},   {"SubAccounts", &subAccounts},
            {"Batches", &batches},   {"Dealers", &dealers},     {"Curs", &curs},
            {"Equs", &equs},         {"CurDebits", &curDebits}, {"CurCredits", &curCredits},
            {"Debits", &debits},     {"Credits", &credits},     {"Notes", &notes},
            {"Docs", &docs},         {"Kinds", &kinds},         {"Autos", &autos}};
        for (const auto& [name, values] : columns)
            kvFields::WriteAsString(vCommand.Param(name), values->Done());
    }
};

// The lines of many vouchers in one statement: their voucher, kind and
// journal bound per line.
constexpr const char* sVouManyLinesSQL =
    "with l as (insert into \"VouItems\"(\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
    "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", \"ItmAccDealer\", \"ItmCur\", "
    "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmDoc\", "
    "\"ItmKind\", \"ItmIsAuto\")\r\n"
    "select l.m, l.n, l.f, l.mun, l.jur, l.d, l.acc, l.brn, l.sba, l.btc, l.dlr, l.cur, l.equ, l.cdb, l.ccr, l.db, "
    "l.cr, l.note, l.doc, l.kind, l.auto\r\n"
    "from unnest(cast(?Masters as bigint[]), cast(?Muniments as integer[]), cast(?Journals as bigint[]), "
    "cast(?Numbers as integer[]), cast(?Faces as integer[]), cast(?Dates as date[]), "
    "cast(?Accounts as integer[]), cast(?Branches as integer[]), cast(?SubAccounts as integer[]), "
    "cast(?Batches as integer[]), cast(?Dealers as integer[]), cast(?Curs as integer[]), "
    "cast(?Equs as double precision[]), cast(?CurDebits as numeric[]), cast(?CurCredits as numeric[]), "
    "cast(?Debits as numeric[]), cast(?Credits as numeric[]), cast(?Notes as text[]), "
    "cast(?Docs as text[]), cast(?Kinds as integer[]), cast(?Autos as boolean[])) "
    "as l(m, mun, jur, n, f, d, acc, brn, sba, btc, dlr, cur, equ, cdb, ccr, db, cr, note, doc, kind, auto)\r\n"
    "returning 1)\r\n"
    "select count(*) from l";

// The descriptor values of many vouchers' lines in one statement.
constexpr const char* sVouManyDescriptorsSQL =
    "with v as (insert into \"DscData\"(\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
    "\"DscdValue\")\r\n"
    "select 'VouItems', v.m, v.n, v.dsc, v.val\r\n"
    "from unnest(cast(?Masters as bigint[]), cast(?Numbers as integer[]), cast(?Descriptors as integer[]), "
    "cast(?Values as text[])) as v(m, n, dsc, val)\r\n"
    "returning 1)\r\n"
    "select count(*) from v";

// The headers of many vouchers in one statement, inserted in the order
// given; their ids come from the vouchers' sequence in that order, so the
// rows answered in the order of their ids are the headers' order.
constexpr const char* sVouManyHeadersSQL =
    "with v as (insert into \"Vouchers\"(\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouAccDealer\", "
    "\"VouBranch\", \"VouBatch\", \"VouDate\", \"VouDebit\", \"VouCredit\", \"VouNote\", \"VouDoc\", \"VouIsHold\", "
    "\"VouAutoUnholdDate\", \"VouRefID\", \"VouRefUID\", \"VouCount\", \"VouAccDebit\", \"VouAccCredit\")\r\n"
    "select h.jur, h.mun, h.acc, h.dlr, h.brn, h.btc, h.d, h.db, h.cr, h.note, h.doc, h.hold, h.unhold, h.ref, h.uid, "
    "h.cnt, h.adb, h.acr\r\n"
    "from unnest(cast(?Journals as bigint[]), cast(?Muniments as integer[]), cast(?Accounts as integer[]), "
    "cast(?Dealers as integer[]), cast(?Branches as integer[]), cast(?Batches as integer[]), cast(?Dates as date[]), "
    "cast(?Debits as numeric[]), cast(?Credits as numeric[]), cast(?Notes as text[]), cast(?Docs as text[]), "
    "cast(?Holds as boolean[]), cast(?Unholds as date[]), cast(?Refs as bigint[]), cast(?UIDs as text[]), "
    "cast(?Counts as integer[]), cast(?AccDebits as numeric[]), cast(?AccCredits as numeric[])) with ordinality "
    "as h(jur, mun, acc, dlr, brn, btc, d, db, cr, note, doc, hold, unhold, ref, uid, cnt, adb, acr, n)\r\n"
    "order by h.n\r\n"
    "returning \"VouID\", \"VouJournal\")\r\n"
    "select \"VouID\", \"VouJournal\" from v order by \"VouID\"";

// The descriptor values of a voucher's lines in one statement; none without any.
void VouPostDescriptors(TkvcSQLTransaction& vTR, Int64 vID, const TVouLineArrays& vLines) {
    // Most of the work is spared for a voucher without descriptor values: no statement is prepared
    // or sent.
    if (vLines.Descriptors == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sVouDescriptorsSQL);
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    kvFields::WriteAsString(command->Param("Numbers"), vLines.dscLines.Done());
    kvFields::WriteAsString(command->Param("Descriptors"), vLines.dscDescriptors.Done());
    kvFields::WriteAsString(command->Param("Values"), vLines.dscValues.Done());
    VouInsertCounted(*command, vLines.Descriptors, "descriptor values");
}

} // namespace

// Stores the lines of a voucher whose header exists already, as UpdateVoucher needs it; a new
// voucher's lines go in with its header. The journal is read from FJournal, so that must be set
// before.
void TVouWriter::PostLines(TkvcSQLTransaction& vTR, Int64 vID) {
    if (FCount == 0) return;
    TVouLineArrays lines;
    // The index goes along as the line's place. It equals the Number given when the line was
    // stored, and so the descriptor values find their line.
    for (Integer i = 0; i < FCount; ++i)
        lines.Add(Bands[static_cast<size_t>(i)], i);
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(VouLinesSQL());
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    kvFields::WriteAsInteger(command->Param("Muniment"), FMuniment);
    VouWriteKey(*command, "Journal", FJournal);
    lines.Bind(*command);
    VouInsertCounted(*command, FCount, "lines");
    command.reset();
    VouPostDescriptors(vTR, vID, lines);
}


Int64 TVouWriter::InsertVoucher(TkvcSQLTransaction& vTR) {
    // The text is the same for all vouchers without a document, so a run of TVouKeptStatements can
    // find the command again by it.
    static const std::string sql = VouNewVoucherSQL(std::string());
    // These two are bound here and not in InsertNew because, with a document, they come from the
    // document's row instead.
    return InsertNew(vTR, sql, false, [&](TkvcSQLCommand& vCommand) {
        VouWriteKey(vCommand, "VouJournal", FJournal);
        VouWriteKey(vCommand, "VouRefID", FRefID);
    });
}

// Stores a document and the voucher that posts it in one statement. vDocument must be an insert
// answering "RefID" and "Journal", and vBind has to bind the parameters that this insert uses.
Int64 TVouWriter::InsertWithDocument(TkvcSQLTransaction& vTR, const std::string& vDocument,
                                     const std::function<void(TkvcSQLCommand&)>& vBind, Int64& vRefID) {
    // Write is not passed on this way, so the totals are computed and the balance is checked here.
    ComputeTotals();
    // Unlike Write, which answers 0 for a voucher without lines, this raises: the document cannot
    // go in without its voucher.
    if (FCount == 0) throw Exception("Cannot write the voucher with its document: the voucher has no lines");
    const Int64 id = InsertNew(vTR, VouNewVoucherSQL(vDocument), true, vBind);
    // Set after the commit, so on a failure the caller's variable keeps its value.
    vRefID = FRefID;
    return id;
}

// The common end of both kinds of insert. Both callers have the totals computed before; vBind adds
// the parameters in which their statements differ.
Int64 TVouWriter::InsertNew(TkvcSQLTransaction& vTR, const std::string& vSQL, bool vWithDocument,
                            const std::function<void(TkvcSQLCommand&)>& vBind) {
    const TBalance accBalance = AccDebitCredit();
    TVouLineArrays lines;
    for (Integer i = 0; i < FCount; ++i)
        lines.Add(Bands[static_cast<size_t>(i)], i);
    vTR.Start();
    try {
        // Declared inside the try block, so on an error the holder is gone, and its command
        // retired, before the handler rolls back.
        const TVouKeptCommand command(vTR, vSQL);
        vBind(*command);
        kvFields::WriteAsInteger(command->Param("VouMuniment"), FMuniment);
        VouWriteHeader(*command, *this, accBalance);
        kvFields::WriteAsDate(command->Param("VouAutoUnholdDate"), FAutoUnholdDate);
        kvFields::WriteAsString(command->Param("VouRefUID"), FRefUID);
        // The kind is bound twice under two names: "VouMuniment" for the header and "Muniment" for
        // the lines.
        kvFields::WriteAsInteger(command->Param("Muniment"), FMuniment);
        lines.Bind(*command);
        if (!VouExecuteLogged(*command, true) || command->Done())
            throw Exception("Cannot write the voucher: the database answered its insert with no row");
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->FieldByName("VouID"));
        // The journal may have been numbered by the database during the insert, so it is read
        // back; a writer that had none now has the voucher's.
        FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("VouJournal"));
        if (vWithDocument) FRefID = kvFields::ReadAsInt64(command->Fields()->FieldByName("RefID"));
        const Int64 stored = kvFields::ReadAsInt64(command->Fields()->FieldByName("Lines"));
        // Checked before the commit, so a short count leads to the rollback and leaves no voucher
        // with some of its lines.
        VouCheckStored(stored, FCount, "lines");
        // The descriptor values need the voucher's id, so they follow as a second statement in the
        // same transaction.
        VouPostDescriptors(vTR, id, lines);
        vTR.Commit();
        return id;
    } catch (...) {
        vTR.Rollback();
        throw;
    }
}

// Stores many vouchers with one statement for the headers, one for the lines and one for the
// descriptor values if there are some. The answer has a place for each writer, in their order,
// with 0 for those without lines.
std::vector<Int64> TVouWriter::InsertMany(TkvcSQLTransaction& vTR, std::vector<TVouWriter>& vWriters) {
    std::vector<Int64> ids(vWriters.size(), 0);
    std::vector<size_t> written;
    for (size_t i = 0; i < vWriters.size(); ++i) {
        // All totals are computed before the transaction starts, so one unbalanced voucher stops
        // the whole lot with nothing sent.
        vWriters[i].ComputeTotals();
        // Keeps the indexes of the writers that have lines. With 3, 0 and 2 lines it holds 0 and
        // 2, so the second row answered belongs to the third writer and ids[1] stays 0.
        if (vWriters[i].FCount != 0) written.push_back(i);
    }
    if (written.empty()) return ids;
    TprmDBArrayText journals, muniments, accounts, dealers, branches, batches, dates, debits, credits, notes, docs,
        holds, unholds, refs, uids, counts, accDebits, accCredits;
    // The same header values as VouWriteHeader and InsertNew bind, here as arrays; the two ways
    // must be kept in step.
    for (const size_t i : written) {
        const TVouWriter& writer = vWriters[i];
        const TBalance accBalance = writer.AccDebitCredit();
        journals.Key(writer.FJournal);
        muniments.Int(writer.FMuniment);
        accounts.Key(writer.FAccount);
        dealers.Key(writer.FAccDealer);
        branches.Key(writer.FBranch);
        batches.Key(writer.FBatch);
        dates.Date(writer.FDate);
        debits.Money(writer.FDebit);
        credits.Money(writer.FCredit);
        notes.Text(writer.FNote);
        docs.Text(writer.FDoc);
        holds.Bool(writer.FHold == 2);
        unholds.Date(writer.FAutoUnholdDate);
        refs.Key(writer.FRefID);
        uids.Text(writer.FRefUID);
        counts.Int(writer.FCount);
        accDebits.Money(accBalance.Debit);
        accCredits.Money(accBalance.Credit);
    }
    vTR.Start();
    try {
        std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sVouManyHeadersSQL);
        const std::pair<const char*, const TprmDBArrayText*> headers[] = {
            {"Journals", &journals}, {"Muniments", &muniments}, {"Accounts", &accounts},   {"Dealers", &dealers},
            {"Branches", &branches}, {"Batches", &batches},     {"Dates", &dates},         {"Debits", &debits},
            {"Credits", &credits},   {"Notes", &notes},         {"Docs", &docs},           {"Holds", &holds},
            {"Unholds", &unholds},   {"Refs", &refs},           {"UIDs", &uids},           {"Counts", &counts},
            {"AccDebits", &accDebits}, {"AccCredits", &accCredits}};
        for (const auto& [name, values] : headers)
            kvFields::WriteAsString(command->Param(name), values->Done());
        size_t at = 0;
        // The rows come in the order of the ids, which is the order of the arrays, so the row
        // numbered at belongs to the writer written[at].
        for (bool more = VouExecuteLogged(*command, true) && !command->Done(); more; more = command->Next()) {
            if (at == written.size()) break;
            TVouWriter& writer = vWriters[written[at]];
            ids[written[at]] = kvFields::ReadAsInt64(command->Fields()->FieldByName("VouID"));
            // Taken over before the lines are gathered, since they carry their voucher's journal.
            writer.FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("VouJournal"));
            ++at;
        }
        command.reset();
        // Fewer rows than headers would leave writers without an id, so the whole lot is given up.
        if (at != written.size())
            throw Exception(rtl::Format("Cannot write the vouchers: %d of %d were stored",
                                        {static_cast<Int64>(at), static_cast<Int64>(written.size())}));
        TVouLineArrays lines;
        TprmDBArrayText masters, lineMuniments, lineJournals, dscMasters;
        for (const size_t i : written) {
            const TVouWriter& writer = vWriters[i];
            for (Integer b = 0; b < writer.FCount; ++b) {
                const TItmBand& band = writer.Bands[static_cast<size_t>(b)];
                masters.Int(ids[i]);
                lineMuniments.Int(writer.FMuniment);
                lineJournals.Key(writer.FJournal);
                // The line's place starts at 0 again for each voucher; a descriptor value is tied
                // to its line by the voucher's id together with this place.
                lines.Add(band, b);
                // One id per value, to keep this array as long as those in lines: two values in
                // voucher 501 and one in 502 give 501, 501, 502.
                for (size_t d = 0; d < band.Descriptors.size(); ++d)
                    dscMasters.Int(ids[i]);
            }
        }
        command = vTR.CreateCommand(sVouManyLinesSQL);
        kvFields::WriteAsString(command->Param("Masters"), masters.Done());
        kvFields::WriteAsString(command->Param("Muniments"), lineMuniments.Done());
        kvFields::WriteAsString(command->Param("Journals"), lineJournals.Done());
        lines.Bind(*command);
        // The count covers the lines of all vouchers together, as they went in with one statement.
        VouInsertCounted(*command, lines.Lines, "lines");
        if (lines.Descriptors != 0) {
            command = vTR.CreateCommand(sVouManyDescriptorsSQL);
            kvFields::WriteAsString(command->Param("Masters"), dscMasters.Done());
            kvFields::WriteAsString(command->Param("Numbers"), lines.dscLines.Done());
            kvFields::WriteAsString(command->Param("Descriptors"), lines.dscDescriptors.Done());
            kvFields::WriteAsString(command->Param("Values"), lines.dscValues.Done());
            VouInsertCounted(*command, lines.Descriptors, "descriptor values");
        }
        vTR.Commit();
    } catch (...) {
        vTR.Rollback();
        throw;
    }
    return ids;
}

// ============================================================================
// TvqaInstWay
// ============================================================================

void TvqaInstWay::Clear() {
    Value = Currency();
    Count = 1;
    Period = cpMonth;
    FirstPay = Currency();
    FirstPayDate = 0;
    PayValue = Currency();
    // Together with a PayValue of 0 this makes a cleared plan split its value in two equal
    // payments.
    PayCount = 2;
    PayStartDate = 0;
    Cur.ID = 0;
    Cur.Name.clear();
    Cur.Equ = 1.0;
    RoundFactor = Currency();
}

// A given PayCount is used as it stands. Otherwise the count comes from what is left after the
// first payment, divided by the size of one payment and rounded up.
Integer TvqaInstWay::InstCount() const {
    Integer count = PayCount;
    if (count == 0) {
        // Whole ten-thousandths, so the ceiling is exact.
        const Int64 rest = (Value.Abs() - FirstPay).Raw();
        const Int64 step = PayValue.Abs().Raw();
        // For a value of 1000, a first payment of 100 and payments of 400, the rest of 900 needs 3
        // payments, the last one smaller. A payment size of 0 would divide by zero and gives 0
        // instead, as does a rest that the first payment already covers.
        count = step == 0 || rest <= 0 ? 0 : static_cast<Integer>((rest + step - 1) / step);
    }
    // The first payment counts as one more, so the example comes to 4.
    return FirstPay != Currency() ? count + 1 : count;
}

// A fixed payment is answered as it stands, sign included. Otherwise the rest after the first
// payment is shared out: 1000 less 100 over 3 payments gives 300. Without a count there is nothing
// to divide by and the answer is 0.
Currency TvqaInstWay::InstValue() const {
    if (PayValue != Currency()) return PayValue;
    if (PayCount == 0) return Currency();
    return (Value.Abs() - FirstPay) / Currency(PayCount);
}

// ============================================================================
// Deletes
// ============================================================================

namespace vqaClasses {

// Deletes the whole list with one statement; ids that are not in the table do no harm. The user's
// rights are looked at in DeleteVouchersOf, not here.
void DeleteVouchers(TkvcSQLTransaction& vTR, const std::vector<Int64>& vIDs) {
    if (vIDs.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("delete from \"Vouchers\" where \"VouID\" = any(cast(?IDs as bigint[]))");
    kvFields::WriteAsString(command->Param("IDs"), VouIDsText(vIDs));
    (void)command->Execute(false);
}

void DeleteVouchers(TkvcSQLTransaction& vTR, Int64 vID) {
    if (vID == 0) return;
    DeleteVouchers(vTR, std::vector<Int64>{vID});
}

// Finds vouchers by the record they were posted from, which takes both the kind and the reference.
// With either of them 0 nothing is deleted.
void DeleteVoucher(TkvcSQLTransaction& vTR, Integer vMuniment, Int64 vRefID) {
    if (vMuniment == 0 || vRefID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("delete from \"Vouchers\" where \"VouMuniment\" = ?Muniment and \"VouRefID\" = ?RefID");
    kvFields::WriteAsInteger(command->Param("Muniment"), vMuniment);
    kvFields::WriteAsInt64(command->Param("RefID"), vRefID);
    (void)command->Execute(false);
}

void DeleteJurVouchers(TkvcSQLTransaction& vTR, Int64 vJournal) {
    VouDeleteBy(vTR, "Vouchers", "VouJournal", vJournal);
}

// Takes the lines alone; UpdateVoucher deletes their descriptor values with a statement of its
// own.
void DeleteVouItems(TkvcSQLTransaction& vTR, Int64 vVouID) {
    VouDeleteBy(vTR, "VouItems", "ItmMaster", vVouID);
}

void DeleteJournal(TkvcSQLTransaction& vTR, Int64 vJournal) {
    VouDeleteBy(vTR, "Journals", "JurID", vJournal);
}

void DeleteAcopPayments(TkvcSQLTransaction& vTR, Int64 vID) {
    VouDeleteBy(vTR, "AcopPayments", "AppyID", vID);
}

// Deletes on behalf of the session's user. The kinds of all the vouchers are checked first, so one
// kind without the right refuses the whole list before a row is deleted.
void DeleteVouchersOf(TvqeSession& vSession, const std::vector<Int64>& vIDs) {
    if (vIDs.empty()) return;
    TkvcSQLTransaction* transaction = vSession.Transaction();
    if (transaction == nullptr) throw Exception("Cannot delete vouchers: the session has no transaction");
    const TUserItem* user = vSession.LoginUser();
    // Without a login user the check is made as for a user who is no administrator.
    if (user == nullptr || !user->IsAdmin) {
        // A hundred vouchers of one kind give one row and so one check; vouchers without a kind
        // come as 0.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select distinct coalesce(\"VouMuniment\", 0) from \"Vouchers\" where \"VouID\" = any(cast(?IDs as "
            "bigint[]))");
        kvFields::WriteAsString(command->Param("IDs"), VouIDsText(vIDs));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer kind = kvFields::ReadAsInteger(command->Fields()->Items(0));
            const TCustomMunimentItem* item = vSession.Muniments().GetMunItem(kind);
            // A kind that the session does not know is refused too, as there is no seed to ask the
            // right for.
            if (item == nullptr || !vSession.IsAllow(item->SeedName(), "Delete"))
                throw Exception(prmLangs::_("accounts->msgNoDeleteRight"));
        }
    }
    DeleteVouchers(*transaction, vIDs);
}

} // namespace vqaClasses
