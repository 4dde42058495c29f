/*
 * Moves unsynchronised bills with their lines and payments from each point's Firebird database
 * into the firm's staging tables in PostgreSQL, and runs export scripts the other way. ExecVqpos
 * picks the points and, in a pass for data alone, has several read at once on threads, while
 * SyncvqposData handles them one by one on the calling thread. A TvqposPointRead carries the rows
 * from ReadData to ImportVqposBills, and its phases tell which of its fields may be read yet. The
 * firm commits before the point's bills are stamped, so bills left unstamped are met again by the
 * next run.
 */
#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/dataserver/vqdsClients.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/os/osPing.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <future>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Spent by Reachable before a point is opened. HostAnswers gives it to the echo and, where no echo
// socket can be opened, to the TCP connect that stands in for it.
constexpr uint32_t PingTimeOutMS = 1850;
// How many points a data pass reads ahead of the one the firm stages (each
// an open point transaction and its day's rows in memory until its turn).
constexpr size_t ReadAheadPoints = 4;
constexpr const char* DataServerDefaultPort = "979";
// The material classes' one row with their taxes (TMatClassesItems::Reload's).
constexpr const char* sMatClassesSQL = "select * from \"viewMatClasses\"";

// ---- the probe ----------------------------------------------------------------------------------

// A TCP connect to vAddress:vPort within vTimeoutMS.
bool TCPConnects(const in_addr& vAddress, int vPort, uint32_t vTimeoutMS) {
    // The socket is non-blocking so that connect returns at once and poll sets the limit, instead
    // of the system's own connect time-out, which can be far longer. SOCK_CLOEXEC keeps the
    // descriptor out of programs the process may start.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(vPort));
    target.sin_addr = vAddress;
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    // EINPROGRESS is the normal answer of a non-blocking connect that is still under way. Any
    // other error, such as an unreachable network, is final and leaves connected false without a
    // wait.
    if (!connected && errno == EINPROGRESS) {
        pollfd wait{socket, POLLOUT, 0};
        // poll gives 1 once the attempt has ended, 0 when the time ran out and -1 on an error, an
        // interrupting signal included. Only 1 leads on to the result.
        if (::poll(&wait, 1, static_cast<int>(vTimeoutMS)) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            // The socket also turns ready when the peer refused, so readiness proves nothing by
            // itself. SO_ERROR holds the outcome: 0 for a connection made, ECONNREFUSED for a
            // closed port.
            connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(socket);
    return connected;
}

// ---- point commands -----------------------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> SyncCommand(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vSyncer.CreateCMD(vTR);
    command->SetSQLText(vSQL);
    return command;
}

Int64 RowInt64(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInt64(vRow.Field(vName));
}

Currency RowMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

std::string RowText(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsString(vRow.Field(vName));
}

bool RowBoolean(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsBoolean(vRow.Field(vName));
}

// A point's staged rows go in one statement a table: each column one bound
// array of the rows' values, what is the point's bound once.

// The staged bills, in the point's order. A bill staged by an earlier run
// whose point commit failed is not staged again, and its lines and payments
// are left out: they go only to the point's bills of this session.
const char* const sInsertVqposBills =
    "insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", \"CpblNumber\", "
    "\"CpblMuniment\", \"CpblCode\", \"CpblUser\", \"CpblAccount\", \"CpblBranch\", \"CpblTable\", "
    "\"CpblSubAccount\", \"CpblDealer\", \"CpblDealerUser\", \"CpblWarehouse\", \"CpblAccCode\", "
    "\"CpblItemsCount\", \"CpblItemsPreTax\", \"CpblItemsTax\", \"CpblItemsTotal\", \"CpblOffer\", "
    "\"CpblOfrTotal\", \"CpblCur\", \"CpblEqu\", \"CpblRebate\", \"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", "
    "\"CpblBank\", \"CpblCash\", \"CpblDebt\", \"CpblRound\", \"CpblCommission\", \"CpblNote\", \"CpblSession\", "
    "\"CpblEID\", \"CpblEUUID\", \"CpblENumber\", \"CpblERefNumber\", \"CpblEIsStandard\", \"CpblEPIH\", "
    "\"CpblEHash\", \"CpblEBarcode\", \"CpblEInvoice\", \"CpblEStatus\", \"CpblEUploaded\", \"CpblEAgent\", "
    "\"CpblETaxNumber\")\r\n"
    "select b.dat, cast(?Pos as integer), b.pnt, b.ref, 0, b.mun, '', b.usr, b.acc, cast(?Branch as integer), b.tbl, "
    "cast(?SubAccount as integer), b.dlr, null, cast(?Warehouse as integer), '', b.cnt, b.ipt, b.itx, b.itt, b.ofr, "
    "b.oft, b.cur, b.equ, b.rbt, b.dsc, b.tot, b.pad, b.bnk, b.csh, b.dbt, b.rnd, b.cms, b.note, "
    "cast(?Session as bigint), b.eid, b.euid, b.enum, b.eref, b.estd, b.epih, b.ehsh, b.ebar, b.einv, b.ests, b.estd, "
    "cast(?EAgent as text), cast(?ETaxNumber as text)\r\n"
    "from unnest(cast(?Dates as timestamp[]), cast(?Points as integer[]), cast(?RefIDs as bigint[]), "
    "cast(?Muniments as integer[]), cast(?Users as integer[]), cast(?Accounts as integer[]), "
    "cast(?Tables as integer[]), cast(?Dealers as integer[]), cast(?ItemsCounts as integer[]), "
    "cast(?ItemsPreTaxes as numeric[]), cast(?ItemsTaxes as numeric[]), cast(?ItemsTotals as numeric[]), "
    "cast(?Offers as numeric[]), cast(?OfrTotals as numeric[]), cast(?Curs as integer[]), "
    "cast(?Equs as numeric[]), cast(?Rebates as numeric[]), cast(?Discounts as numeric[]), "
    "cast(?Totals as numeric[]), cast(?Paids as numeric[]), cast(?Banks as numeric[]), cast(?Cashes as numeric[]), "
    "cast(?Debts as numeric[]), cast(?Rounds as numeric[]), cast(?Commissions as numeric[]), "
    "cast(?Notes as text[]), cast(?EIDs as bigint[]), cast(?EUUIDs as text[]), cast(?ENumbers as text[]), "
    "cast(?ERefNumbers as text[]), cast(?EIsStandards as boolean[]), cast(?EPIHs as text[]), "
    "cast(?EHashes as text[]), cast(?EBarcodes as text[]), cast(?EInvoices as text[]), cast(?EStatuses as text[])) "
    "with ordinality as b(dat, pnt, ref, mun, usr, acc, tbl, dlr, cnt, ipt, itx, itt, ofr, oft, cur, equ, rbt, dsc, "
    "tot, pad, bnk, csh, dbt, rnd, cms, note, eid, euid, enum, eref, estd, epih, ehsh, ebar, einv, ests, n)\r\n"
    "order by b.n\r\n"
    "on conflict (\"CpblPos\", \"CpblRefID\") do nothing";

// The staged bill of each row's point bill (mst), staged by this session.
#define KV_VQPOS_STAGED_BILL(ROWS)                                                                                     \
    "join \"VqposBills\" s on s.\"CpblPos\" = cast(?Pos as integer) and s.\"CpblRefID\" = " ROWS                       \
    ".mst and s.\"CpblSession\" = cast(?Session as bigint)\r\n"

// The join matches each line to its staged bill, so a line whose bill this session did not stage
// drops out without an error. The select list follows the column list by position; serials, double
// serials, pack quantity, discount rate, tax fees and qualifies are constants because the arrays
// carry none of them. A new column needs its array in TvqposPointRead::Lines and its place in the
// enum of ReadData as well.
const char* const sInsertCpblItems =
    "insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
    "\"CbltmCategory\", \"CbltmVariety\", \"CbltmBarcode\", \"CbltmSerials\", \"CbltmIsDoubleSerials\", "
    "\"CbltmSize\", \"CbltmQnt\", \"CbltmPackQnt\", \"CbltmPrice\", \"CbltmTotal\", \"CbltmDiscountRate\", "
    "\"CbltmDiscount\", \"CbltmTaxRate\", \"CbltmTaxFees\", \"CbltmTax\", \"CbltmQualifies\", \"CbltmNote\", "
    "\"CbltmModifiers\")\r\n"
    "select s.\"CpblID\", l.num, l.elm, l.unt, l.cat, l.vrt, l.bar, '', false, l.siz, l.qnt, 0, l.prc, l.tot, 0, "
    "l.dsc, "
    "l.txr, 0, l.tax, '', l.note, l.mdf\r\n"
    "from unnest(cast(?Masters as bigint[]), cast(?Numbers as integer[]), cast(?Elements as integer[]), "
    "cast(?Unities as integer[]), cast(?Categories as integer[]), cast(?Varieties as integer[]), "
    "cast(?Barcodes as text[]), cast(?Sizes as numeric[]), cast(?Qnts as numeric[]), cast(?Prices as numeric[]), "
    "cast(?Totals as numeric[]), cast(?Discounts as numeric[]), cast(?TaxRates as numeric[]), "
    "cast(?Taxes as numeric[]), cast(?Notes as text[]), cast(?Modifiers as text[])) "
    "with ordinality as l(mst, num, elm, unt, cat, vrt, bar, siz, qnt, prc, tot, dsc, txr, tax, note, mdf, "
    "n)\r\n" KV_VQPOS_STAGED_BILL("l") "order by l.n";

// The payments of staged bills (mst the staged id)...
#define KV_VQPOS_PAYMENTS(MASTER, JOIN)                                                                                \
    "insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayMuniment\", \"CpayIsBank\", "                \
    "\"CpayValue\", \"CpayCommission\")\r\n"                                                                           \
    "select " MASTER ", p.num, p.mun, p.bnk, p.val, p.cms\r\n"                                                         \
    "from unnest(cast(?Masters as bigint[]), cast(?Numbers as integer[]), cast(?Muniments as integer[]), "             \
    "cast(?IsBanks as boolean[]), cast(?Amounts as numeric[]), cast(?Commissions as numeric[])) "                      \
    "with ordinality as p(mst, num, mun, bnk, val, cms, n)\r\n" JOIN "order by p.n"
// Masters hold staged ids here, so the text has no ?Pos or ?Session and StagePayments binds
// nothing but the arrays. The variant below takes the point's bill ids and needs both parameters,
// which ImportVqposBills sets.
const char* const sInsertVqposPayments = KV_VQPOS_PAYMENTS("p.mst", "");
// ... and of the bills this session staged (mst the point's bill id).
const char* const sInsertImportedPayments = KV_VQPOS_PAYMENTS("s.\"CpblID\"", KV_VQPOS_STAGED_BILL("p"));
#undef KV_VQPOS_PAYMENTS
#undef KV_VQPOS_STAGED_BILL

} // namespace

namespace vqposSyncRows {

// Named arrays of a statement's columns, bound when the rows are in.
class TStagedArrays {
public:
    // The names are kept as bare pointers and must outlive the object; string literals do. Their
    // order fixes the column positions, so the enum that fills a set of rows has to list its
    // columns in the same order.
    explicit TStagedArrays(std::initializer_list<const char*> vNames) : FNames(vNames), FArrays(vNames.size()) {}
    size_t Count() const { return FCount; }
    // Counts a row whose columns are in.
    void Added() { ++FCount; }
    // Each row must put exactly one value into each column. PostgreSQL's unnest fills shorter
    // arrays up with null at the end, so a column skipped in one row would move the later rows'
    // values up by one, possibly without any error.
    TprmDBArrayText& operator[](size_t vColumn) { return FArrays[vColumn]; }
    // Each array goes in as text, and the casts in the statement, such as cast(?Masters as
    // bigint[]), make typed values of it. Parameters that are not arrays, such as Pos and Session,
    // are left to the caller.
    void Bind(TkvcSQLCommand& vCommand) const {
        for (size_t i = 0; i < FNames.size(); ++i)
            kvFields::WriteAsString(vCommand.Param(FNames[i]), FArrays[i].Done());
    }

private:
    std::vector<const char*> FNames;
    std::vector<TprmDBArrayText> FArrays;
    size_t FCount = 0;
};

// Numbers the rows of each bill from 0, in the order read.
class TBillCounter {
public:
    // Relies on rows that come grouped by bill, which the order by of the queries provides. Bills
    // 7, 7, 9 give 0, 1, 0; in the order 7, 9, 7 the second 7 would start from 0 again and repeat
    // a number within its bill.
    Integer Next(Int64 vBill) {
        if (vBill != FBill) {
            FBill = vBill;
            FNumber = 0;
        }
        return FNumber++;
    }

private:
    // Starting from 0 needs no flag for the first row: even a bill with id 0 finds FNumber at 0.
    Int64 FBill = 0;
    Integer FNumber = 0;
};

// The VqposPayments columns of point payments, each row's master as given
// (Masters), numbered from 0 in each point bill in the order read.
class TPaymentRows {
public:
    // vMaster is the id the row is filed under, while the numbering goes by BpayBill. With point
    // bill 12 staged as 900, StagePayments passes 900 and the bill's two payments get the numbers
    // 0 and 1; the import passes 12 and leaves the translation to the join.
    void Add(Int64 vMaster, const TkvcSQLCommand& vRow) {
        const Int64 bill = RowInt64(vRow, "BpayBill");
        FRows[Master].Int(vMaster);
        FRows[Number].Int(FNumbers.Next(bill));
        FRows[Muniment].Key(RowInt64(vRow, "BpayMuniment"));
        FRows[IsBank].Bool(RowBoolean(vRow, "BpayIsBank"));
        FRows[Amount].Money(RowMoney(vRow, "BpayValue"));
        FRows[Commission].Money(RowMoney(vRow, "BpayCommission"));
        FRows.Added();
    }
    const TStagedArrays& Rows() const { return FRows; }

private:
    // The order is that of the names in FRows, which Bind pairs with the arrays by position.
    enum { Master, Number, Muniment, IsBank, Amount, Commission };
    TStagedArrays FRows{"Masters", "Numbers", "Muniments", "IsBanks", "Amounts", "Commissions"};
    TBillCounter FNumbers;
};

} // namespace vqposSyncRows

using vqposSyncRows::TBillCounter;
using vqposSyncRows::TPaymentRows;
using vqposSyncRows::TStagedArrays;

// What one point's pass read of the point before the firm stages it
// (TvqposSyncer::ReadPoint and ReadData), on the calling thread or on a
// thread of its own (Ahead), which the calling thread follows phase by
// phase: the firm stages the bills while their lines are still read.
struct TvqposPointRead {
    // Where a failure was met: the checks, the accounts' settings, the data.
    enum TStep { stNone, stChecks, stAccInfo, stData };
    // How far the read has come; phDone also when it stopped or failed.
    enum TPhase { phNone, phChecked, phMarked, phBills, phLines, phDone };

    TvqposPointRead(const TVqePosesInfo& vPoint, Int64 vSession) : Point(vPoint), Session(vSession) {}
    // Refers into the list that Points() keeps, so that list must not be rebuilt or resized while
    // a read is alive. ExecVqpos drops its reads before it returns.
    const TVqePosesInfo& Point;
    const Int64 Session;
    // Set before the thread starts and taken back when no thread could be had, so the calling
    // thread can test it without the lock. While it is false Await returns at once, because the
    // reading is done in line.
    bool Ahead = false;
    bool Unreachable = false;
    // Checked and DataRead say that ReadPoint and ReadData were entered, not that they succeeded.
    // Both are set first, so a step that failed is not tried a second time at the point's turn.
    bool Checked = false;
    bool DataRead = false;
    // Declared before Transaction and therefore destroyed after it. One thread at a time may use
    // the two: the reading one until phDone, the calling one from then on.
    std::unique_ptr<TkvcSQLConnection> Database;
    // On Database: read_committed, rec_version, nowait; a data pass leaves
    // it open with the bills marked.
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    // Code and Currency are what the point's own registry says, to be compared with what the firm
    // holds for the point. A currency that is missing or not a number counts as 0.
    std::string Code;
    Integer Currency = 0;
    Int64 OpenTickets = 0;
    // Taken on the thread that reads and logged by SyncData at the point's turn, so the entry
    // stands under that point's heading. MarkTime stays empty when the read ended before the
    // marking was done.
    TTimeSpan AccInfoTime{};
    std::optional<TTimeSpan> MarkTime;
    // Settled by the time phMarked or phDone is seen. It counts the bills chosen at the point,
    // which can be more than the rows the firm's insert adds.
    size_t Marked = 0;
    // The e-invoices of the marked bills, when the point has an agent.
    std::optional<Int64> Issued;
    // The marked bills and their lines (Masters: the point's bill ids) and
    // payments, as the firm stages them.
    TStagedArrays Bills{"Dates",        "Points",    "RefIDs",      "Muniments",     "Users",      "Accounts",
                        "Tables",       "Dealers",   "ItemsCounts", "ItemsPreTaxes", "ItemsTaxes", "ItemsTotals",
                        "Offers",       "OfrTotals", "Curs",        "Equs",          "Rebates",    "Discounts",
                        "Totals",       "Paids",     "Banks",       "Cashes",        "Debts",      "Rounds",
                        "Commissions",  "Notes",     "EIDs",        "EUUIDs",        "ENumbers",   "ERefNumbers",
                        "EIsStandards", "EPIHs",     "EHashes",     "EBarcodes",     "EInvoices",  "EStatuses"};
    // The ids in Masters become staged ids only in the join of the firm's insert, which lets the
    // lines be read before their bills are staged. The rows are complete from phLines on.
    TStagedArrays Lines{"Masters",  "Numbers", "Elements", "Unities",  "Categories", "Varieties",
                        "Barcodes", "Sizes",   "Qnts",     "Prices",   "Totals",     "Discounts",
                        "TaxRates", "Taxes",   "Notes",    "Modifiers"};
    // The last rows read, without a phase of their own: they are complete at phDone.
    TPaymentRows Payments;

    // The pointers are borrowed, so the result must not outlive this object. ReadData passes null
    // for vFirm, because the firm's transaction belongs to the calling thread and a read may run
    // on another.
    TSyncData Data(TkvcSQLTransaction* vFirm) const {
        return {Database.get(), Transaction.get(), vFirm, Point.Data, Session};
    }
    // The point's stored code and currency let it be synchronised.
    bool Accepted() const {
        // With 1 held by the firm and 2 stored at the point, the point passes when no ticket is
        // open and is refused when 3 are. SyncvqposData makes the same tests again in order to log
        // the reason, so a change here has to be made there too.
        return !Failure() && Code == Point.Data.Code && (Currency == Point.Data.Cur || OpenTickets == 0);
    }
    // Keeps the exception being handled as the failure of the step.
    void Fail(TStep vStep) { Fail(vStep, std::current_exception()); }
    // The exception is kept by pointer so that the calling thread can raise it later with Rethrow.
    // A failure has to be stored before the next phase is reached, or a waiting thread could wake
    // up and find none.
    void Fail(TStep vStep, std::exception_ptr vError) {
        const std::lock_guard lock(FLock);
        FError = std::move(vError);
        FFailed = vStep;
    }
    bool Failure() const {
        const std::lock_guard lock(FLock);
        return FFailed != stNone;
    }
    // Raises the failure of the step, if that is where the read failed.
    void Rethrow(TStep vStep) const {
        const std::lock_guard lock(FLock);
        // A failure of another step is passed over, so each stage raises what belongs to it:
        // SyncvqposData the checks, SyncData the accounts' settings and the data, ImportVqposBills
        // the data again after each wait. Raising does not clear the stored error.
        if (FFailed == vStep) std::rethrow_exception(FError);
    }
    void Reach(TPhase vPhase) {
        {
            // What the reader wrote before this call is visible to a thread that sees the phase in
            // Await, since both take FLock. The rows can therefore be read without a lock, as long
            // as the reader leaves them alone from their phase on.
            const std::lock_guard lock(FLock);
            // A phase does not go back, so reaching phDone twice, first at the end of ReadData and
            // then at the end of the thread, changes nothing.
            FPhase = std::max(FPhase, vPhase);
        }
        FReached.notify_all();
    }
    // Waits until a read ahead has reached the phase (or ended).
    void Await(TPhase vPhase) const {
        if (!Ahead) return;
        std::unique_lock lock(FLock);
        // The predicate covers a phase reached before the wait began and wake-ups without a cause.
        // phDone is the highest value, so an ended read releases a wait for any phase, and the
        // caller has to look for a failure next.
        FReached.wait(lock, [&] { return FPhase >= vPhase; });
    }

private:
    // Guards FPhase, FError and FFailed. The other fields have no lock and rely on the phases.
    mutable std::mutex FLock;
    mutable std::condition_variable FReached;
    TPhase FPhase = phNone;
    std::exception_ptr FError;
    TStep FFailed = stNone;
};

namespace {

// The VqposPayments rows of the point payments of staged bills (vStaged: the
// point's bill id to the staged id), numbered from 0 in each bill, in one
// statement; nothing when none is of a staged bill.
void StagePayments(const TdasSyncer& vSyncer, TkvcSQLCommand& vRows, TkvcSQLTransaction& vFirm,
                   const std::map<Int64, Int64>& vStaged) {
    // vRows must come ordered by BpayBill, or the numbers would repeat within a bill. The rows are
    // read to the end before the insert, which then goes out once for all of them.
    TPaymentRows rows;
    while (vSyncer.CurlCMD(vRows)) {
        const auto master = vStaged.find(RowInt64(vRows, "BpayBill"));
        if (master != vStaged.end()) rows.Add(master->second, vRows);
    }
    if (rows.Rows().Count() == 0) return;
    std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(vSyncer, vFirm, sInsertVqposPayments);
    rows.Rows().Bind(*insert);
    vSyncer.ExecuteCMD(*insert);
}

// The stored values of the names under vGuid of the point's registry, read
// in one statement and a point transaction of its own; a name without a row
// is absent.
std::map<std::string, std::string> RegistryValues(const TdasSyncer& vSyncer, TkvcSQLConnection& vPoint,
                                                  const std::string& vGuid, std::initializer_list<std::string> vNames) {
    // Only parameter names go into the text and the values are bound: two names give "?Name0,
    // ?Name1". vNames must hold at least one name, since "in ()" is not valid SQL.
    std::string names;
    for (size_t i = 0; i < vNames.size(); ++i)
        names += (i == 0 ? "?Name" : ", ?Name") + std::to_string(i);
    std::map<std::string, std::string> values;
    prmDB::TRExecute(vPoint, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        std::unique_ptr<TkvcSQLCommand> command = SyncCommand(
            vSyncer, vTR,
            "select \"RegName\", \"RegValue\" from \"Registry\" where \"RegGuid\" = ?RegGuid and \"RegData\" = 0 "
            "and \"RegName\" in (" +
                names + ")");
        command->Param("RegGuid")->SetValue(Variant(vGuid));
        size_t i = 0;
        for (const std::string& name : vNames)
            command->Param("Name" + std::to_string(i++))->SetValue(Variant(name));
        // The stored name is trimmed as well, so callers find it by its plain text even where the
        // column holds blanks around it.
        while (vSyncer.CurlCMD(*command))
            values[rtl::Trim(RowText(*command, "RegName"))] = rtl::Trim(RowText(*command, "RegValue"));
        // The command read within this transaction, so it is released before the transaction ends.
        command.reset();
        vTR.Commit();
    });
    return values;
}

// A step timed off the calling thread, written as the log's stopwatch
// writes its ticks (in debug mode).
void LogElapsed(TTimeSpan vElapsed, const std::string& vTitle) {
    if (!prmClasses::IsDebugMode()) return;
    if (TLogger* logger = prmClasses::Log()) logger->TickMessage(vElapsed, vTitle);
}

// The connections made at once take turns: the one-shot read time-out of a
// slow point goes to the stream of that point's connection.
std::mutex gConnecting;

} // namespace

namespace vqposSyncUtils {

bool HostAnswers(const std::string& vHost, const std::string& vPort, uint32_t vTimeoutMS) {
    const osPing::TEchoResult echo = osPing::Echo(vHost, vTimeoutMS);
    // A name that does not resolve ends the test here, as the TCP attempt would need the same
    // address.
    if (!echo.Resolved) return false;
    // Once an echo socket could be opened its answer is final: a host that drops pings counts as
    // not answering, even with its database port open.
    if (echo.Socket != osPing::TEchoSocket::None) return echo.Answered;
    // No ICMP socket can be opened here: the data server's port stands in.
    in_addr address{};
    if (!osPing::ResolveIPv4(vHost, address)) return false;
    // An empty port means the default; a text that is not a number gives 0, and the test then
    // fails without a connection attempt.
    const int port = rtl::StrToIntDef(vPort.empty() ? std::string(DataServerDefaultPort) : vPort, 0);
    return port > 0 && TCPConnects(address, port, vTimeoutMS);
}

} // namespace vqposSyncUtils

// ---- TvqposSyncer -------------------------------------------------------------------------------

namespace {
constexpr int VK_CONTROL = 0x11;

// A missing agent is raised from the constructor's initialiser list, so no half-made syncer
// remains and the methods can use FAgent without a null test.
TdasAgent& OpenAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}
} // namespace

// The posting pass's settings read on a further connection of the session:
// the points' statement (unless the points were read) and the material
// classes'. The thread ends before the commands, the commands before their
// transaction and connection.
struct TvqposSettingsAside {
    std::unique_ptr<TkvcSQLConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TkvcSQLCommand> Points;
    std::unique_ptr<TkvcSQLCommand> Classes;
    std::future<void> Run;
    bool Failed = false;
    ~TvqposSettingsAside() {
        // Waits without get, so a failure that nobody asked about is not raised out of the
        // destructor.
        if (Run.valid()) Run.wait();
    }
    // Waits for the read; false (logged once) when it failed.
    bool Done() {
        // get empties the future, so the wait and the log line happen on the first call and later
        // calls answer from Failed. Once it has returned, the thread is over and its commands can
        // be read on this one.
        if (Run.valid()) {
            try {
                Run.get();
            } catch (const std::exception& E) {
                Failed = true;
                prmClasses::LogWriteln("The posting reads its settings on the session's connection: %s",
                                       {std::string(E.what())});
            }
        }
        return !Failed;
    }
};

TvqposSyncer::TvqposSyncer() : FAgent(OpenAgent()) {
    // The key's state is taken when the syncer is made, not when a pass starts.
    FIsControlKey = osDesktop::Desktop().IsKeyDown(VK_CONTROL);
    // Used in ReadData for bills that name no currency. Without an accounting agent FBaseCur keeps
    // its initial value.
    if (TAccAgent* accounting = vqaClasses::AccAgent()) FBaseCur = accounting->BaseCur().ID;
}

// Defined here, after TvqposSettingsAside, because destroying what FSettingsAside owns needs the
// complete type.
TvqposSyncer::~TvqposSyncer() = default;

// Starts the settings queries on a second connection while the caller goes on with other work.
// Points and TakeMatClasses pick up the results and otherwise read for themselves, so an early
// return here costs nothing but time.
void TvqposSyncer::ReadSettingsAside() {
    if (FSettingsAside != nullptr) return;
    TvqeSession* session = FAgent.Session();
    TkvcSQLConnection* own = session != nullptr ? session->GetDB() : nullptr;
    // Inside an open transaction only the session's connection sees what it
    // wrote: the settings are read there.
    const TkvcSQLTransaction* firm = FAgent.Transaction();
    if (own == nullptr || !own->Connected() || own->StartCount() > 0 || (firm != nullptr && firm->Active())) return;
    // Made here, connected on the thread: the session's connection is only
    // read on this one.
    std::unique_ptr<TkvcSQLConnection> link = own->Clone(false);
    if (link == nullptr) return;
    auto aside = std::make_unique<TvqposSettingsAside>();
    aside->Connection = std::move(link);
    // The thread works on the raw pointer, which stays valid when aside is moved into
    // FSettingsAside, since the object itself stays where it is. Whether the points are wanted is
    // copied now, so a later change of FPosesRead does not reach the thread.
    aside->Run = std::async(std::launch::async, [read = aside.get(), points = !FPosesRead] {
        read->Connection->Connect();
        // Connect can come back without an exception and without a connection. Raising here turns
        // that into a failed read, which Done logs and the callers get round by reading on the
        // session's connection.
        if (!read->Connection->Connected()) throw Exception("the server refused a further connection");
        read->Transaction = read->Connection->CreateTransaction();
        if (points) {
            read->Points = read->Transaction->CreateCommand(TdasAgent::VqePosesSQL());
            (void)read->Points->Execute(true);
        }
        read->Classes = read->Transaction->CreateCommand(sMatClassesSQL);
        (void)read->Classes->Execute(true);
    });
    FSettingsAside = std::move(aside);
}

// While FPosesRead is set the same list is handed out by reference, so the SyncItems and Session
// that ExecVqpos writes into a point stay there. The rows read aside come first, then a read of
// its own.
TVqePoses& TvqposSyncer::Points() const {
    if (FPosesRead) return FvqposPoses;
    if (FSettingsAside != nullptr && FSettingsAside->Done() && FSettingsAside->Points != nullptr) {
        FvqposPoses = FAgent.BuildVqePoses(*FSettingsAside->Points);
        FSettingsAside->Points.reset();
        FPosesRead = true;
    }
    // Reached when nothing was read aside, when that read failed or when it left the points out.
    if (!FPosesRead) {
        FvqposPoses = FAgent.BuildVqePoses();
        FPosesRead = true;
    }
    return FvqposPoses;
}

// The row read aside serves one call, as its command is released afterwards. A further call
// reloads through the agent's transaction.
std::unique_ptr<TMatClassesItems> TvqposSyncer::TakeMatClasses() {
    auto classes = std::make_unique<TMatClassesItems>();
    if (FSettingsAside != nullptr && FSettingsAside->Done() && FSettingsAside->Classes != nullptr) {
        // The one row of the classes' view, as TMatClassesItems::Reload loads it.
        const TkvcSQLCommand& row = *FSettingsAside->Classes;
        // Done() on the command means that there is no row, which loads as two empty texts and is
        // not an error.
        if (row.Done())
            classes->LoadFromText({}, {});
        else
            classes->LoadFromText(kvFields::ReadAsString(row.Field("MatTaxes")),
                                  kvFields::ReadAsString(row.Field("MatClasses")));
        FSettingsAside->Classes.reset();
    } else {
        classes->Reload(*FAgent.Transaction());
    }
    return classes;
}

void TvqposSyncer::EndSettingsAside() {
    // Points is called before the reset so that a list read aside is taken over while its command
    // still exists. Material classes not yet taken are dropped, and TakeMatClasses then reloads
    // them.
    if (FSettingsAside == nullptr) return;
    (void)Points();
    FSettingsAside.reset();
}

// Read at the first call and kept, an empty result included: without a stock agent the array keeps
// what it held and the agent is not asked for again.
const TKeyArray& TvqposSyncer::MatModels() {
    if (!FMatModelsRead)
        if (TstcAgent* stock = stcClasses::stcAgent()) FMatModels = stock->BuildMatModels();
    FMatModelsRead = true;
    return FMatModels;
}

bool TvqposSyncer::DataAccepted(Integer vPos) const {
    // An empty FActiveList means no restriction, not no points. With {3, 5} the ids 3 and 5 pass
    // and 4 does not; with an empty list 4 passes too.
    return FActiveList.empty() || std::find(FActiveList.begin(), FActiveList.end(), vPos) != FActiveList.end();
}

bool TvqposSyncer::Reachable(const std::string& vHost) const {
    return vqposSyncUtils::HostAnswers(vHost, vqfxSyncClasses::DataServerPort(), PingTimeOutMS);
}

void TvqposSyncer::Execute(const TvqposSyncItems& vItems) {
    (void)ExecVqpos(vItems);
    // Also what earlier runs left staged.
    ExecData();
}

// Opens a session, visits the chosen points in list order and returns the session's id. A point's
// failure is logged and the next point follows, whereas a failure before the loop, such as in
// opening the session, leaves the method.
Int64 TvqposSyncer::ExecVqpos(const TvqposSyncItems& vItems) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    Int64 session = 0;
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            // Both come before a point is visited, as the staged bills carry the session's id and
            // their lines are looked up through the barcodes.
            dasElements::UpdateDasBarcodes(vTR);
            session = FAgent.NewVqposSession();
        },
        false);
    // Left out when the elements go along as well. SyncData then builds the barcodes at the first
    // point that needs them, after that point's SyncElements.
    if (!vItems.Contains(csiElements)) FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(firm);
    // A data pass reads its points at once, each over its own connection, a
    // few ahead of the one the firm stages; what they need of the firm (the
    // barcodes, the accounts' settings) is read here first.
    const bool ahead = vItems == TvqposSyncItems{csiData};
    TVqePoses& points = Points();
    std::vector<size_t> visits;
    for (size_t id = 0; id < points.size(); ++id) {
        TVqePosesInfo& point = points[id];
        point.SyncItems = vItems;
        // The index serves as the point's id for DataAccepted. SyncItems is set on each entry, the
        // skipped ones included, while visits holds only what the loops below work on, in list
        // order.
        if (point.Hit && !point.Data.Suspend && DataAccepted(static_cast<Integer>(id))) visits.push_back(id);
    }
    std::unique_ptr<TprmSQLScriptBuffer> accInfo;
    std::exception_ptr accInfoError;
    if (ahead && !visits.empty()) {
        try {
            // No point is open yet, so the firm's side is all the script can be built from. It is
            // built once and the threads share it for reading.
            TSyncData firmOnly;
            firmOnly.PGTR = &firm;
            accInfo = ExportAccInfoScript(firmOnly);
        } catch (...) {
            // Kept and not raised, so that each accepted point fails with it at its own turn,
            // while a point that fails its checks reports that instead.
            accInfoError = std::current_exception();
        }
    }
    std::vector<std::unique_ptr<TvqposPointRead>> reads(visits.size());
    // Declared after the reads and the script on purpose: on an exception the futures are
    // destroyed first, and a future from std::async waits for its thread. The threads are thus
    // over before the objects they refer to go.
    std::vector<std::future<void>> readers(visits.size());
    for (size_t i = 0; i < visits.size(); ++i)
        reads[i] = std::make_unique<TvqposPointRead>(points[visits[i]], session);
    size_t launched = 0;
    const auto readAhead = [&](size_t vIndex) {
        TvqposPointRead& read = *reads[vIndex];
        read.Ahead = true;
        try {
            // Failures are kept in the read, where the calling thread raises them at the matching
            // step, and do not travel through the future. ReadPoint and ReadData keep their own,
            // so the catch here is for what remains, such as an exception from Reachable.
            readers[vIndex] = std::async(std::launch::async, [this, &read, &accInfo, accInfoError] {
                try {
                    read.Unreachable = !Reachable(read.Point.Data.Host);
                    if (!read.Unreachable) ReadPoint(read);
                    read.Reach(TvqposPointRead::phChecked);
                    // Left empty on purpose: nothing more is read of a point that does not answer,
                    // is refused or is not due for data.
                    if (read.Unreachable || !read.Accepted() || !read.Point.SyncData()) {
                    } else if (accInfoError) {
                        read.DataRead = true;
                        read.Fail(TvqposPointRead::stAccInfo, accInfoError);
                    } else {
                        ReadData(read, accInfo.get());
                    }
                } catch (...) {
                    read.Fail(TvqposPointRead::stChecks);
                }
                // Has to be reached on every way out, also after a failure, or the calling thread
                // would wait in Await without end.
                read.Reach(TvqposPointRead::phDone);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the point is read at its turn.
            read.Ahead = false;
        }
    };
    for (size_t i = 0; i < visits.size(); ++i) {
        TvqposPointRead& read = *reads[i];
        TVqePosesInfo& point = points[visits[i]];
        const std::string label = "data@" + point.Data.Host;
        // At i = 0 this starts the reads 0 to 4, at i = 1 read 5, and so on, so the point being
        // staged has up to four more under way behind it.
        for (; ahead && launched < visits.size() && launched <= i + ReadAheadPoints; ++launched)
            readAhead(launched);
        if (read.Ahead)
            read.Await(TvqposPointRead::phChecked);
        else
            read.Unreachable = !Reachable(point.Data.Host);
        if (read.Unreachable) {
            prmClasses::LogWriteln("Data Not Found: " + label);
            continue;
        }
        point.Session = static_cast<Integer>(session);
        try {
            SyncvqposData(point, read);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            prmClasses::LogWriteln("Sync [%s] ................. Error", {label});
        }
        // The point's connection goes.
        if (readers[i].valid()) readers[i].get();
        reads[i].reset();
    }
    // Points passed over as unreachable left their threads unwaited. The barcodes are shared with
    // the threads, so they are cleared only when none is running.
    for (std::future<void>& reader : readers)
        if (reader.valid()) reader.wait();
    FvqposBarcodesEx.reset();
    return session;
}

std::string TvqposSyncer::ReadFBRegistry(TSyncData& vData, const std::string& vGuid, const std::string& vName) const {
    std::map<std::string, std::string> values = RegistryValues(*this, *vData.FBDB, vGuid, {vName});
    // A name without a row comes back as an empty text, the same as a value stored empty.
    return values[vName];
}

void TvqposSyncer::RunScriptBuffer(const std::string& vTitle, const TprmSQLScriptBuffer* vBuffer,
                                   TSyncData& vData) const {
    RunPointScript(vTitle, vBuffer, *vData.FBTR);
}

// Compares the point's stored code and currency with the firm's, then runs either the check pass
// or the elements followed by the data. Failures of that work are logged here and go no further;
// failures of the checks are cleaned up after and passed on to ExecVqpos, which logs them.
void TvqposSyncer::SyncvqposData(TVqePosesInfo& vPoint, TvqposPointRead& vRead) {
    const std::string& host = vPoint.Data.Host;
    prmClasses::LogWriteln("---------------Sync: " + host + "---------------------------");
    prmClasses::LogBeginTick();
    const auto cleanUp = [&] {
        // The wait comes first, because a rollback while the reading thread still uses the
        // transaction would take it away in the middle of a query.
        vRead.Await(TvqposPointRead::phDone);
        if (vRead.Transaction && vRead.Transaction->Active()) vRead.Transaction->Rollback();
        prmClasses::LogEndTick(host);
        prmClasses::LogWriteln("------------------------------------------");
    };
    try {
        if (!vRead.Checked) ReadPoint(vRead);
        // Raised before Code and Currency are looked at, since a failed check leaves them empty or
        // half read.
        vRead.Rethrow(TvqposPointRead::stChecks);
        TSyncData data = vRead.Data(FAgent.Transaction());
        // The database at this host belongs to another code. Going on would file its bills under
        // this point's id.
        if (vRead.Code != data.Pos.Code) {
            prmClasses::LogErr("PosCodeError[%s - %s]", {data.Pos.Code, vRead.Code});
            cleanUp();
            return;
        }
        if (vRead.Currency != data.Pos.Cur) {
            // A new currency must not meet tickets opened under the old one.
            if (vRead.OpenTickets != 0) {
                prmClasses::LogErr("PosCurChanged[%s - %d]", {data.Pos.Code, vRead.OpenTickets});
                cleanUp();
                return;
            }
            data.CurChanged = true;
        }
        try {
            // The check pass runs only when csiCheck is the sole item. Together with others it
            // takes the branch below, where no CheckPass is made.
            if (vPoint.SyncItems == TvqposSyncItems{csiCheck}) {
                if (vPoint.CheckData()) CheckPass(data);
            } else {
                SyncElements(data, vPoint);
                SyncData(data, vPoint, vRead);
            }
            prmClasses::LogWriteln("Sync.................OK");
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Sync.................Error");
            prmClasses::LogWriteln(std::string(E.what()));
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// Opens the connection and fetches what Accepted decides on. It throws nothing of its own but
// keeps errors as stChecks, so it can run on either thread.
void TvqposSyncer::ReadPoint(TvqposPointRead& vRead) const {
    vRead.Checked = true;
    const TVqePosesRec& pos = vRead.Point.Data;
    try {
        {
            const std::lock_guard connecting(gConnecting);
            if (pos.SlowNetwork) vqdsTempReadTimeOut = 600;
            vRead.Database = CreateFBConnection(pos.Host, "vqtill");
        }
        vRead.Transaction = vRead.Database->CreateTransaction();
        // read_committed lets the transaction see what the point commits while it is open, and
        // rec_version reads the last committed version of a row that someone is changing. nowait
        // makes a clash over a locked row fail at once instead of holding up the pass.
        for (const char* line : {"read_committed", "rec_version", "nowait"})
            vRead.Transaction->Params().Add(line);
        std::map<std::string, std::string> stored =
            RegistryValues(*this, *vRead.Database, "System", {"PosCode", "Currency"});
        vRead.Code = stored["PosCode"];
        vRead.Currency = rtl::StrToIntDef(stored["Currency"], 0);
        // Open tickets matter only where the right point has another currency. In the other cases
        // the count is spared and OpenTickets stays 0.
        if (vRead.Code != pos.Code || vRead.Currency == pos.Cur) return;
        TkvcSQLTransaction& transaction = *vRead.Transaction;
        transaction.Start();
        try {
            vRead.OpenTickets = GetCount(transaction, "viewOpenTickets");
        } catch (...) {
            transaction.Commit();
            throw;
        }
        // Ended here because ReadData starts this same transaction anew. Only a count was read, so
        // the error path above can commit just as well.
        transaction.Commit();
    } catch (...) {
        vRead.Fail(TvqposPointRead::stChecks);
    }
}

void TvqposSyncer::RunScript(const std::string& vTitle, const TCreateScriptProcedure& vBuilder, TSyncData& vData) {
    prmClasses::LogBeginTick();
    // Written as a destructor so that the end tick also comes when the building or the running of
    // the script throws, which keeps begin and end paired in the log.
    struct TEndTick {
        const std::string& Title;
        ~TEndTick() { prmClasses::LogEndTick("Run [%s]", {Title}); }
    } endTick{vTitle};
    const std::unique_ptr<TprmSQLScriptBuffer> buffer = vBuilder(*this, vData);
    RunScriptBuffer(vTitle, buffer.get(), vData);
    (void)rtl::CheckSynchronize();
}

// Works in one point transaction. The system settings go out when any of the three kinds is due,
// images and delivery customers by their own switches, and the rest only with SyncElements; with
// SyncDelivers alone the work stops after the AccDelivers script.
void TvqposSyncer::SyncElements(TSyncData& vData, const TVqePosesInfo& vPoint) {
    if (!vPoint.SyncElements() && !vPoint.SyncImages() && !vPoint.SyncDelivers()) return;
    prmDB::TRExecute(
        *vData.FBTR,
        [&](TkvcSQLCommand& vCommand) {
            ExportSystem(vData);
            if (vPoint.SyncImages()) ExportImages(vData);
            if (vPoint.SyncDelivers()) RunScript("AccDelivers", &TvqposSyncer::ExportAccDeliver, vData);
            if (!vPoint.SyncElements()) return;
            // An element pass gives the session as the first argument. ReadData and CheckPass give
            // it as the second, with null in front, so the places must not be swapped.
            vCommand.SetSQLText(rtl::Format("execute procedure \"fnloginSync\"(%d, null)", {vData.Session}));
            ExecuteCMD(vCommand);
            ExportPoints(vData);
            ExportReports(vData);
            for (const TElementStep& step : ElementSteps())
                RunScript(step.Title, step.Builder, vData);
            // After the exports comes the way back: the delivery customers and the bookings'
            // reserved marks go from the point into the firm's database.
            ImportAccDeliver(vData);
            ImportBookings(vData);
        },
        false);
}

// Stages the marked bills at the firm, commits, then stamps them at the point and commits there.
// If the point's commit fails, its bills are marked again by the next run; the insert skips them
// by point and bill id, their lines and payments find no bill of the new session, and ArchiveBills
// stamps them then.
void TvqposSyncer::SyncData(TSyncData& vData, const TVqePosesInfo& vPoint, TvqposPointRead& vRead) {
    if (!vPoint.SyncData()) return;
    // A point read ahead has its data read (or its failure kept) once accepted.
    if (!vRead.Ahead && !vRead.DataRead) {
        if (FvqposBarcodesEx == nullptr)
            prmDB::TRExecute(
                *vData.PGTR, [&](TkvcSQLTransaction& vTR) { FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(vTR); },
                false);
        const std::unique_ptr<TprmSQLScriptBuffer> accInfo = ExportAccInfoScript(vData);
        ReadData(vRead, accInfo.get());
    }
    // From here on the times, Marked and Issued may be read. A read that ended early also
    // satisfies the wait, with phDone, which is why failures are raised next.
    vRead.Await(TvqposPointRead::phMarked);
    (void)rtl::CheckSynchronize();
    LogElapsed(vRead.AccInfoTime, "Run [AccInfo]");
    // Raised outside the try below, so no message of the data step is logged for it. The caller's
    // clean-up ends a transaction that is still open.
    vRead.Rethrow(TvqposPointRead::stAccInfo);
    std::string message = rtl::Format("Sync Data [%d] ", {vData.Session});
    TkvcSQLTransaction& point = *vData.FBTR;
    try {
        if (vRead.MarkTime) LogElapsed(*vRead.MarkTime, "EnumPosBills");
        if (vRead.Marked > 0) prmClasses::LogWriteln("Sync Bills");
        vRead.Rethrow(TvqposPointRead::stData);
        // Logging is enough here, because ReadData stopped before it read any bill. With 10 bills
        // marked and 9 e-invoices issued, the bill rows are empty, nothing is staged or stamped,
        // and all ten wait for a later run.
        if (vRead.Issued && *vRead.Issued != static_cast<Int64>(vRead.Marked))
            prmClasses::LogErr("Count Bills-EInvoices mismatch [%d-%d]",
                               {static_cast<Int64>(vRead.Marked), *vRead.Issued});
        // The staged rows commit first; the point's bills are stamped after.
        size_t staged = 0;
        prmDB::TRExecute(
            *vData.PGTR, [&](TkvcSQLTransaction&) { staged = ImportVqposBills(vData, vPoint, vRead); }, false);
        // The message grows with each commit, so the line logged after a failure shows whether the
        // firm's rows were already in.
        message += " commit PG ";
        // The stamping uses the point's transaction, which the reading thread gives up only at
        // phDone.
        vRead.Await(TvqposPointRead::phDone);
        if (staged > 0) ArchiveBills(vData);
        point.Commit();
        message += " commit FB OK";
    } catch (const std::exception& E) {
        vRead.Await(TvqposPointRead::phDone);
        if (point.Active()) point.Rollback();
        message += " error " + std::string(E.what());
        pmpUtils::LogAppMsg(message);
        throw;
    }
    pmpUtils::LogAppMsg(message);
}

// Runs the settings script, marks the bills and reads them with their lines and payments, reaching
// a phase after each part so that the firm can start early. Errors are kept in vRead as stAccInfo
// or stData. The transaction stays open on purpose: ArchiveBills needs its marks, and SyncData
// ends it.
void TvqposSyncer::ReadData(TvqposPointRead& vRead, const TprmSQLScriptBuffer* vAccInfo) const {
    vRead.DataRead = true;
    // Reaches phDone on each return, the early ones included. The destructor runs after the catch
    // blocks, so a failure is already stored when the waiting thread wakes up.
    struct TDone {
        TvqposPointRead& Read;
        ~TDone() { Read.Reach(TvqposPointRead::phDone); }
    } done{vRead};
    TSyncData data = vRead.Data(nullptr);
    TkvcSQLTransaction& point = *data.FBTR;
    TStopwatch watch = TStopwatch::StartNew();
    try {
        // The script has a transaction to itself, and Start below opens the next one for the
        // bills. A failure there does not take the accounts' settings back.
        prmDB::TRExecute(
            point, [&](TkvcSQLTransaction&) { RunScriptBuffer("AccInfo", vAccInfo, data); }, false);
    } catch (...) {
        vRead.AccInfoTime = watch.Elapsed();
        vRead.Fail(TvqposPointRead::stAccInfo);
        return;
    }
    vRead.AccInfoTime = watch.Elapsed();
    try {
        point.Start();
        point.Execute(rtl::Format("execute procedure \"fnloginSync\"(null, %d)", {data.Session}));
        watch = TStopwatch::StartNew();
        vRead.Marked = MarkPosBills(data);
        vRead.MarkTime = watch.Elapsed();
        // With nothing marked no phase but phDone follows. SyncData then finds no bill rows and
        // commits without staging or stamping.
        if (vRead.Marked == 0) return;
        // For a point with an e-invoice agent the marked bills are read only when as many
        // e-invoices with a status exist. Those still without one are not counted, so a single
        // missing one holds back the whole batch.
        if (!data.Pos.EinvAgent.empty()) {
            std::unique_ptr<TkvcSQLCommand> count =
                SyncCommand(*this, point,
                            "select count(*) from \"EInvoices\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and "
                            "\"TpdtID\" = \"EinvBill\" where \"EinvStatus\" is not null");
            vRead.Issued = ExecuteCMD(*count) ? kvFields::ReadAsInt64(count->Fields()->Items(0)) : 0;
            if (*vRead.Issued != static_cast<Int64>(vRead.Marked)) return;
        }
        vRead.Reach(TvqposPointRead::phMarked);
        {
            // These are positions in TvqposPointRead::Bills, in the order of its names. A column
            // added in one place only would shift the later ones into the wrong parameters.
            enum {
                Date,
                Point,
                RefID,
                Muniment,
                User,
                Account,
                Table,
                Dealer,
                ItemsCount,
                ItemsPreTax,
                ItemsTax,
                ItemsTotal,
                Offer,
                OfrTotal,
                Cur,
                Equ,
                Rebate,
                Discount,
                Total,
                Paid,
                Bank,
                Cash,
                Debt,
                Round,
                Commission,
                Note,
                EID,
                EUUID,
                ENumber,
                ERefNumber,
                EIsStandard,
                EPIH,
                EHash,
                EBarcode,
                EInvoice,
                EStatus
            };
            TStagedArrays& rows = vRead.Bills;
            // Columns that take their field as plain money, without a rule of their own. The
            // others are filled one by one in the loop.
            static constexpr std::pair<int, const char*> money[] = {{ItemsPreTax, "BilItemsPreTax"},
                                                                    {ItemsTax, "BilItemsTax"},
                                                                    {ItemsTotal, "BilItemsTotal"},
                                                                    {Offer, "BilOffer"},
                                                                    {OfrTotal, "BilOfrTotal"},
                                                                    {Rebate, "BilRebate"},
                                                                    {Discount, "BilDiscount"},
                                                                    {Total, "BilTotal"},
                                                                    {Paid, "BilPaid"},
                                                                    {Bank, "BilBank"},
                                                                    {Cash, "BilCash"},
                                                                    {Debt, "BilDebt"},
                                                                    {Round, "BilRound"},
                                                                    {Commission, "BilCommission"}};
            static constexpr std::pair<int, const char*> eInvoiceTexts[] = {
                {EUUID, "EinvUUID"}, {ENumber, "EinvNumber"},   {ERefNumber, "EinvRefNumber"}, {EPIH, "EinvPIH"},
                {EHash, "EinvHash"}, {EBarcode, "EinvBarcode"}, {EInvoice, "EinvInvoice"},     {EStatus, "EinvStatus"}};
            // The left join keeps a bill that has no e-invoice, with null in the e-invoice fields.
            // BilID order is also the order of staging, which the insert keeps through its
            // ordinality.
            std::unique_ptr<TkvcSQLCommand> bills = SyncCommand(
                *this, point,
                "select \"viewBills\".*, \"EInvoices\".* from \"viewBills\" inner join \"TempData\" on \"TpdtGuid\" = "
                "'BilID' and \"TpdtID\" = \"BilID\" left join \"EInvoices\" on \"EinvBill\" = \"BilID\" order by "
                "\"BilID\"");
            while (CurlCMD(*bills)) {
                const TkvcSQLCommand& row = *bills;
                // A bill without a date is staged on the zero date's day, not null.
                const TDateTime date = kvFields::ReadAsDateTime(row.Field("BilDate"));
                if (date == 0)
                    rows[Date].Date(0, azdDay);
                else
                    rows[Date].Stamp(date);
                rows[Point].Int(kvFields::ReadAsInteger(row.Field("SesPoint")));
                rows[RefID].Int(RowInt64(row, "BilID"));
                rows[Muniment].Int(kvFields::ReadAsInteger(row.Field("BilMuniment")));
                rows[User].Key(RowInt64(row, "SesUser"));
                rows[Account].Key(RowInt64(row, "BilAccount"));
                rows[Table].Key(RowInt64(row, "BilTable"));
                rows[Dealer].Key(RowInt64(row, "BilDealer"));
                rows[ItemsCount].Int(kvFields::ReadAsInteger(row.Field("BilItemsCount")));
                for (const auto& [column, field] : money)
                    rows[static_cast<size_t>(column)].Money(RowMoney(row, field));
                const Integer currency = kvFields::ReadAsInteger(row.Field("BilCur"));
                // A bill without a currency is staged in the base currency, and one whose rate
                // reads as 0 gets the rate 1 below.
                rows[Cur].Int(currency != 0 ? currency : FBaseCur);
                // The point keeps its rate as a double: staged as the shortest
                // decimal that reads back as it (3.7515), never its binary expansion.
                const double rate = kvFields::ReadAsDouble(row.Field("BilEqu"));
                rows[Equ].Double(rate != 0 ? rate : 1.0);
                rows[Note].Text(RowText(row, "BilNote"), aetEmpty);
                rows[EID].Int(RowInt64(row, "EinvID"));
                for (const auto& [column, field] : eInvoiceTexts)
                    rows[static_cast<size_t>(column)].Text(RowText(row, field), aetEmpty);
                // Standard invoices count as uploaded; simplified ones are reported later.
                rows[EIsStandard].Bool(RowBoolean(row, "EinvIsStandard"));
                rows.Added();
            }
            bills.reset();
        }
        // From here on vRead.Bills belongs to the calling thread, which may already be sending it
        // to the firm. Nothing further down may touch it.
        vRead.Reach(TvqposPointRead::phBills);

        {
            // Positions in TvqposPointRead::Lines, in the order of its names.
            enum {
                Master,
                Number,
                Element,
                Unity,
                Category,
                Variety,
                Barcode,
                Size,
                Qnt,
                Price,
                Total,
                Discount,
                TaxRate,
                Tax,
                Note,
                Modifiers
            };
            TStagedArrays& rows = vRead.Lines;
            static constexpr std::pair<int, const char*> money[] = {{Qnt, "BtmQnt"},         {Price, "BtmPrice"},
                                                                    {Total, "BtmTotal"},     {Discount, "BtmDiscount"},
                                                                    {TaxRate, "BtmTaxRate"}, {Tax, "BtmTax"}};
            // Ordered by bill first, which TBillCounter needs, and by BtmID within it, so the line
            // numbers follow the ids.
            std::unique_ptr<TkvcSQLCommand> lines = SyncCommand(
                *this, point,
                "select * from \"viewBilItems\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
                "\"BtmBill\" order by \"BtmBill\", \"BtmID\"");
            TBillCounter lineNumbers;
            while (CurlCMD(*lines)) {
                const TkvcSQLCommand& row = *lines;
                const Int64 bill = RowInt64(row, "BtmBill");
                TDasBarcodesRec barcode;
                // A material the firm does not know does not stop the bill: the line is staged
                // with 0 for element, unity, category and variety and with a default size, keeping
                // the barcode text of the point. The barcodes are shared between threads, so this
                // must stay a pure lookup.
                const bool known =
                    FvqposBarcodesEx->TryGetValue(kvFields::ReadAsInteger(row.Field("BtmMaterial")), barcode);
                rows[Master].Int(bill);
                rows[Number].Int(lineNumbers.Next(bill));
                rows[Element].Key(known ? barcode.Element : 0);
                rows[Unity].Key(known ? barcode.Unity : 0);
                rows[Category].Key(known ? barcode.Category : 0);
                rows[Variety].Key(known ? barcode.Variety : 0);
                rows[Barcode].Text(RowText(row, "BtmBarcode"), aetEmpty);
                rows[Size].Money(known ? barcode.UntSize : Currency());
                for (const auto& [column, field] : money)
                    rows[static_cast<size_t>(column)].Money(RowMoney(row, field));
                rows[Note].Text(RowText(row, "BtmNote"), aetEmpty);
                rows[Modifiers].Text(RowText(row, "BtmModifiers"), aetEmpty);
                rows.Added();
            }
        }
        vRead.Reach(TvqposPointRead::phLines);
        std::unique_ptr<TkvcSQLCommand> payments = SyncCommand(
            *this, point,
            "select * from \"viewBilPayments\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
            "\"BpayBill\" order by \"BpayBill\", \"BpayMuniment\"");
        while (CurlCMD(*payments))
            vRead.Payments.Add(RowInt64(*payments, "BpayBill"), *payments);
    } catch (...) {
        // Rows read so far remain in vRead. The firm may already have inserted the bills, but
        // ImportVqposBills looks for this failure after each wait and raises it inside the firm's
        // transaction, before the commit.
        vRead.Fail(TvqposPointRead::stData);
    }
}

// Returns the chosen bills' ids in ascending order. It marks anew, so a call in the middle of an
// import would replace the marks that ArchiveBills goes by.
std::vector<Int64> TvqposSyncer::EnumPosBills(TSyncData& vData) const {
    (void)MarkPosBills(vData);
    std::unique_ptr<TkvcSQLCommand> marked = SyncCommand(
        *this, *vData.FBTR, "select \"TpdtID\" from \"TempData\" where \"TpdtGuid\" = 'BilID' order by \"TpdtID\"");
    std::vector<Int64> ids;
    while (CurlCMD(*marked))
        ids.push_back(RowInt64(*marked, "TpdtID"));
    return ids;
}

// Chooses the bills not yet stamped, narrowed by user and date, and returns how many there are.
// The later queries join the marks instead of repeating the condition, so a bill saved in the
// meantime is not taken in by some of them only.
size_t TvqposSyncer::MarkPosBills(TSyncData& vData) const {
    TkvcSQLTransaction& point = *vData.FBTR;
    // Marks of an earlier step of this transaction would add bills.
    point.Execute("delete from \"TempData\" where \"TpdtGuid\" = 'BilID'");
    // The bills are marked where they are chosen, in one statement: what is
    // marked is exactly what is imported.
    std::string sql =
        "insert into \"TempData\" (\"TpdtGuid\", \"TpdtID\") select 'BilID', \"BilID\" from \"viewBills\" "
        "where \"BilSyncID\" is null";
    if (FUser != 0) sql += " and \"SesUser\" = ?User";
    // An end date wins and is inclusive. Without one, SyncUpToDate takes bills of any date, and
    // otherwise the limit is today's midnight moved by HourShift, exclusive: with a shift of 3 a
    // bill of 02:59 today is taken and one of 03:00 waits.
    const bool toDate = FToDate.Value != 0;
    if (toDate)
        sql += " and \"BilDate\" <= ?ToDate";
    else if (!vData.Pos.SyncUpToDate)
        sql += " and \"BilDate\" < ?CutOff";
    std::unique_ptr<TkvcSQLCommand> mark = SyncCommand(*this, point, sql);
    // Each parameter is set under the same condition that put it into the text, so the two sets of
    // tests must be changed together.
    if (FUser != 0) kvFields::WriteAsInteger(mark->Param("User"), FUser);
    if (toDate)
        kvFields::WriteAsDateTime(mark->Param("ToDate"), FToDate);
    else if (!vData.Pos.SyncUpToDate)
        kvFields::WriteAsDateTime(mark->Param("CutOff"), rtl::IncHour(rtl::Date(), vData.Pos.HourShift));
    ExecuteCMD(*mark);
    // A count below 0 is raised to 0 before the cast, which would turn -1 into a huge number.
    return static_cast<size_t>(std::max<Integer>(mark->GetRowsChanged(), 0));
}

// Stages bills, lines and payments in this order, because the later two inserts join the rows of
// the first. While one table goes in, the reading thread can still be fetching the next.
size_t TvqposSyncer::ImportVqposBills(TSyncData& vData, const TVqePosesInfo& vPoint, const TvqposPointRead& vRead) {
    // Each table once the point's rows of it are read.
    const auto await = [&](TvqposPointRead::TPhase vPhase) {
        vRead.Await(vPhase);
        vRead.Rethrow(TvqposPointRead::stData);
    };
    await(TvqposPointRead::phBills);
    // Also the way out for a point with nothing marked or with e-invoices outstanding. The 0 tells
    // SyncData to stamp nothing.
    if (vRead.Bills.Count() == 0) return 0;
    TkvcSQLTransaction& firm = *vData.PGTR;
    {
        std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(*this, firm, sInsertVqposBills);
        TkvcSQLCommand& into = *insert;
        vRead.Bills.Bind(into);
        kvFields::WriteAsForeign(into.Param("Pos"), vData.Pos.ID);
        kvFields::WriteAsForeign(into.Param("Branch"), vData.Pos.Branch);
        kvFields::WriteAsForeign(into.Param("SubAccount"), vData.Pos.SubAccount);
        kvFields::WriteAsForeign(into.Param("Warehouse"), vData.Pos.Warehouse);
        // The joins of the next two inserts look for this session, so all three statements must
        // carry the same one.
        kvFields::WriteAsForeign(into.Param("Session"), vData.Session);
        kvFields::WriteAsString(into.Param("EAgent"), vData.Pos.EinvAgent);
        kvFields::WriteAsString(into.Param("ETaxNumber"), vPoint.EnvgTaxNumber);
        ExecuteCMD(into);
    }
    // The lines and payments of the bills this statement staged.
    const auto stage = [&](const char* vSQL, const TStagedArrays& vRows, TvqposPointRead::TPhase vPhase) {
        // Waits before it looks at the count, which is not settled until that phase.
        await(vPhase);
        if (vRows.Count() == 0) return;
        std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(*this, firm, vSQL);
        vRows.Bind(*insert);
        kvFields::WriteAsInteger(insert->Param("Pos"), vData.Pos.ID);
        kvFields::WriteAsInt64(insert->Param("Session"), vData.Session);
        ExecuteCMD(*insert);
    };
    stage(sInsertCpblItems, vRead.Lines, TvqposPointRead::phLines);
    // Waiting for phDone means that a failure anywhere in the read is raised before the firm
    // commits.
    stage(sInsertImportedPayments, vRead.Payments.Rows(), TvqposPointRead::phDone);
    // The marked count, not the number of rows inserted. Bills staged by an earlier run are
    // skipped by the insert but still have to be stamped, so the caller needs a number above 0 for
    // them too.
    return vRead.Marked;
}

// Must run in the transaction that made the marks, before its commit. Once BilSyncID is set,
// MarkPosBills no longer chooses these bills.
void TvqposSyncer::ArchiveBills(TSyncData& vData) const {
    std::unique_ptr<TkvcSQLCommand> stamp = SyncCommand(
        *this, *vData.FBTR,
        // Driven by the marks, each bill found by its key: an "in" of
        // the marks read every mark again for every bill of the point.
        "merge into \"Bills\" using (select \"TpdtID\" from \"TempData\" where \"TpdtGuid\" = 'BilID') "
        "\"Marks\" on \"BilID\" = \"Marks\".\"TpdtID\" when matched then update set \"BilSyncID\" = ?Session");
    kvFields::WriteAsInt64(stamp->Param("Session"), vData.Session);
    ExecuteCMD(*stamp);
}

// Copies the point's delivery customers to the firm, keyed by point and id, so a repeated run
// updates rows instead of doubling them. Nothing is deleted here: a customer removed at the point
// keeps its row at the firm.
void TvqposSyncer::ImportAccDeliver(TSyncData& vData) const {
    prmClasses::LogBeginTick();
    std::unique_ptr<TkvcSQLCommand> customers =
        SyncCommand(*this, *vData.FBTR,
                "select \"AdlvID\", \"AdlvCode\", \"AdlvPhone\", \"AdlvName\", \"AdlvAddress\", \"AdlvLocation\", "
                "\"AdlvNote\" from \"AccDelivers\"");
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            // CadlvAccount is the firm's own link: a point row never clears it.
            std::unique_ptr<TkvcSQLCommand> upsert = SyncCommand(
                *this, vTR,
                "insert into \"VqposAccDelivers\" (\"CadlvPos\", \"CadlvID\", \"CadlvCode\", \"CadlvPhone\", "
                "\"CadlvName\", \"CadlvAddress\", \"CadlvLocation\", \"CadlvNote\") values (?Pos, ?ID, ?Code, ?Phone, "
                "?Name, ?Address, ?Location, ?Note) on conflict (\"CadlvPos\", \"CadlvID\") do update set "
                "\"CadlvCode\" = excluded.\"CadlvCode\", \"CadlvPhone\" = excluded.\"CadlvPhone\", \"CadlvName\" = "
                "excluded.\"CadlvName\", \"CadlvAddress\" = excluded.\"CadlvAddress\", \"CadlvLocation\" = "
                "excluded.\"CadlvLocation\", \"CadlvNote\" = excluded.\"CadlvNote\"");
            while (CurlCMD(*customers)) {
                kvFields::WriteAsInteger(upsert->Param("Pos"), vData.Pos.ID);
                kvFields::WriteAsInteger(upsert->Param("ID"), kvFields::ReadAsInteger(customers->Field("AdlvID")));
                // One word names both sides: "Code" is the parameter ?Code and, behind the prefix,
                // the field AdlvCode.
                for (const char* name : {"Code", "Phone", "Name", "Address", "Location", "Note"})
                    kvFields::WriteAsString(upsert->Param(name), RowText(*customers, std::string("Adlv") + name));
                ExecuteCMD(*upsert);
                // The same command is filled and run again for the next row, so it is closed in
                // between.
                upsert->Close();
            }
        },
        false);
    prmClasses::LogEndTick("ImportAccDeliver");
}

// Brings back nothing but the reserved mark. It updates and does not insert, so a booking the firm
// does not hold changes nothing.
void TvqposSyncer::ImportBookings(TSyncData& vData) const {
    prmClasses::LogBeginTick();
    std::unique_ptr<TkvcSQLCommand> bookings =
        SyncCommand(*this, *vData.FBTR, "select \"BokID\", \"BokReserved\" from \"Bookings\"");
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> update = SyncCommand(
                *this, vTR, "update \"VqposBookings\" set \"CbokReserved\" = ?Reserved where \"CbokID\" = ?ID");
            while (CurlCMD(*bookings)) {
                kvFields::WriteAsBoolean(update->Param("Reserved"), RowBoolean(*bookings, "BokReserved"));
                kvFields::WriteAsInt64(update->Param("ID"), RowInt64(*bookings, "BokID"));
                ExecuteCMD(*update);
                update->Close();
            }
        },
        false);
    prmClasses::LogEndTick("ImportBookings");
}

// ---- the pending bills' summary -----------------------------------------------------------------

TvqeSummary TvqposSyncer::Summury() {
    const TVqePoses& points = Points();
    // One entry for each position in the list, so the result is indexed like the points. A point
    // that is left out, does not answer or fails keeps an empty entry.
    TvqeSummary summary(points.size());
    for (size_t id = 0; id < points.size(); ++id) {
        const TVqePosesInfo& point = points[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        if (!Reachable(point.Data.Host)) {
            prmClasses::LogWriteln("Host Not Found: " + point.Data.Host);
            continue;
        }
        if (point.Data.SlowNetwork) vqdsTempReadTimeOut = 600;
        try {
            summary[id] = SummaryPos(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            summary[id].clear();
            prmClasses::LogWriteln("Fail Load Summary [%s] ................. Error", {point.Data.Host});
        }
    }
    return summary;
}

// Sums the point's unstamped bills by user, straight from its database and without staging
// anything. The result is indexed by user id with entry 0 for the totals: a highest id of 12 gives
// 13 entries, and a highest id of 0 leaves the totals alone.
TvqePosSummary TvqposSyncer::SummaryPos(const TVqePosesInfo& vPoint) const {
    const Int64 maxUser = FAgent.Session()->MaxID("Accounts", "ElmID");
    TvqePosSummary summary(static_cast<size_t>(std::max<Int64>(maxUser, 0) + 1));
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(vPoint.Data.Host, "vqtill");
    prmDB::TRExecute(*database, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        try {
            std::unique_ptr<TkvcSQLCommand> rows = SyncCommand(
                *this, vTR,
                "select \"SesUser\" \"User\", \"BilMuniment\" \"Muniment\", count(*) \"Count\", sum(\"BilTotal\") "
                "\"Total\", sum(\"BilPaid\") \"Paid\", sum(\"BilCash\") \"Cash\", sum(\"BilDebt\") \"Debt\", "
                "sum(\"BilBank\") \"Bank\", sum(\"BilDiscount\") \"Discount\", min(\"BilDate\") \"FromDate\", "
                "max(\"BilDate\") \"ToDate\" from \"viewBills\" where \"BilSyncID\" is null group by \"SesUser\", "
                "\"BilMuniment\"");
            while (CurlCMD(*rows)) {
                const Int64 user = RowInt64(*rows, "User");
                // Entry 0 is kept for the totals and an id above the highest account has no entry.
                // The amounts of such a row are missing from the totals as well, since these are
                // summed from the entries.
                if (user <= 0 || user >= static_cast<Int64>(summary.size())) {
                    prmClasses::LogWriteln("Summary [%s]: user %d has no account, skipped",
                                           {vPoint.Data.Host, user});
                    continue;
                }
                // A user comes once for each kind of document, so amounts are added to the entry
                // and its dates widened.
                TposSummaryInfo& element = summary[static_cast<size_t>(user)];
                const Currency cash = RowMoney(*rows, "Cash");
                const Currency debt = RowMoney(*rows, "Debt");
                // What returns and purchases add to their columns: a debt of 100 with 30 in cash
                // counts as 70. Sales and deliveries add the bills' total instead and keep debt
                // and cash apart.
                const Currency other = debt - cash;
                element.Hit = true;
                element.Paid += RowMoney(*rows, "Paid");
                element.Cash += cash;
                element.Debt += debt;
                element.Bank += RowMoney(*rows, "Bank");
                element.Rebate += RowMoney(*rows, "Discount");
                element.Count += kvFields::ReadAsInteger(rows->Field("Count"));
                const TDateTime from = kvFields::ReadAsDateTime(rows->Field("FromDate"));
                const TDateTime to = kvFields::ReadAsDateTime(rows->Field("ToDate"));
                // A FromDate of 0 means that none has been taken yet. Without that test 0 would
                // stay the earliest date.
                if (element.FromDate.Value == 0 || from.Value < element.FromDate.Value) element.FromDate = from;
                if (to.Value > element.ToDate.Value) element.ToDate = to;
                switch (kvFields::ReadAsInteger(rows->Field("Muniment"))) {
                    case dasClasses::knSale:
                    case dasClasses::knDeliver:
                        element.Sale += RowMoney(*rows, "Total");
                        element.SaleDebt += debt;
                        element.SaleCash += cash;
                        break;
                    case dasClasses::knRetSale: element.RejectSale += other; break;
                    case dasClasses::knBuy: element.Buy += other; break;
                    case dasClasses::knRetBuy: element.RejectBuy += other; break;
                    // A kind without a case is still part of the paid, cash, debt, bank and count
                    // sums above.
                    default: break;
                }
            }
            rows.reset();
            vTR.Commit();
        } catch (...) {
            if (vTR.Active()) vTR.Rollback();
            throw;
        }
    });
    TposSummaryInfo& totals = summary[0];
    for (size_t i = 1; i < summary.size(); ++i) {
        const TposSummaryInfo& element = summary[i];
        if (!element.Hit) continue;
        // The first user with bills gives the totals their dates as they are; the comparisons
        // below then widen them for the users that follow.
        if (!totals.Hit) {
            totals.FromDate = element.FromDate;
            totals.ToDate = element.ToDate;
        }
        totals.Hit = true;
        totals.Add(element);
        if (element.FromDate.Value < totals.FromDate.Value) totals.FromDate = element.FromDate;
        if (element.ToDate.Value > totals.ToDate.Value) totals.ToDate = element.ToDate;
    }
    return summary;
}

// ---- the check pass -----------------------------------------------------------------------------

void TvqposSyncer::CheckPass(TSyncData& vData) {
    TkvcSQLTransaction& point = *vData.FBTR;
    point.Start();
    try {
        // The point commits inside the firm's transaction, the reverse of SyncData. A failed point
        // commit therefore throws before the firm commits its payments. Should the firm's commit
        // fail afterwards, the bills still lack payments and a later check finds them again.
        prmDB::TRExecute(
            *vData.PGTR,
            [&](TkvcSQLTransaction&) {
                point.Execute(rtl::Format("execute procedure \"fnloginSync\"(null, %d)", {vData.Session}));
                CheckVqpos(vData);
                try {
                    point.Commit();
                } catch (...) {
                    prmClasses::LogWriteln("commit Firebird.................Error");
                    throw;
                }
            },
            false);
    } catch (...) {
        if (point.Active()) point.Rollback();
        throw;
    }
}

// Supplies payments for staged bills of this point that have none: it collects those bills, asks
// the point for their payments and stages these under the firm's ids. A bill without payments at
// the point as well stays as it is and comes up again in the next check.
void TvqposSyncer::CheckVqpos(TSyncData& vData) const {
    prmClasses::LogWriteln("Check Data");
    // The left join leaves CpayCount null exactly for bills without a payment, as a group that
    // exists counts at least 1.
    std::unique_ptr<TkvcSQLCommand> unpaid = SyncCommand(
        *this, *vData.PGTR,
        "with \"CpyCTE\" as (select \"CpayMaster\", count(*) \"CpayCount\" from \"VqposPayments\" group by "
        "\"CpayMaster\") select \"CpblID\", \"CpblRefID\", \"CpayCount\" from \"VqposBills\" left join \"CpyCTE\" on "
        "\"CpayMaster\" = \"CpblID\" where \"CpayCount\" is null and \"CpblPos\" = ?Pos");
    kvFields::WriteAsInteger(unpaid->Param("Pos"), vData.Pos.ID);
    std::map<Int64, Int64> staged;
    std::string list;
    while (CurlCMD(*unpaid)) {
        const Int64 refID = RowInt64(*unpaid, "CpblRefID");
        staged[refID] = RowInt64(*unpaid, "CpblID");
        // The map leads from the point's bill id, which its payment rows carry, to the staged id
        // the insert needs. The list holds only the former: bills 12 and 15 give "12,15".
        list += (list.empty() ? "" : ",") + std::to_string(refID);
    }
    unpaid.reset();
    // An empty list would also make "in ()" in the query below, which is not valid SQL.
    if (staged.empty()) return;
    // The list holds numbers read from the firm database only.
    std::unique_ptr<TkvcSQLCommand> payments =
        SyncCommand(*this, *vData.FBTR,
                "select * from \"viewBilPayments\" where \"BpayBill\" in (" + list +
                    ") order by \"BpayBill\", \"BpayMuniment\"");
    StagePayments(*this, *payments, *vData.PGTR, staged);
}

// ---- clearing the points ------------------------------------------------------------------------

bool TvqposSyncer::ClearPoses() {
    // Clearing deletes the point's data: a right and a confirmation first.
    if (!FAgent.Session()->IsAllow(vqposSyncUtils::ClearPosesRight)) {
        prmEngines::MsgError("syncplug->msgNoClearPosesRight");
        return false;
    }
    if (!prmEngines::MsgYes("syncplug->msgClearPoses")) return false;
    const TVqePoses& points = Points();
    for (size_t id = 0; id < points.size(); ++id) {
        const TVqePosesInfo& point = points[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string& host = point.Data.Host;
        if (!Reachable(host)) {
            prmClasses::LogWriteln("Host Not Found: " + host);
            continue;
        }
        if (point.Data.SlowNetwork) vqdsTempReadTimeOut = 600;
        try {
            ClearPos(point);
            prmClasses::LogWriteln("Clear [%s] ................. OK", {host});
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Clear [%s] ................. Error", {host});
            prmClasses::LogWriteln(std::string(E.what()));
        }
    }
    // True says that the clearing was confirmed and gone through, not that each point was cleared.
    // Points that did not answer or failed are found only in the log.
    return true;
}

// Uses a connection of its own that lives for this call. On a failure the transaction is rolled
// back and the exception goes to ClearPoses, which logs it and takes the next point.
void TvqposSyncer::ClearPos(const TVqePosesInfo& vPoint) const {
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(vPoint.Data.Host, "vqtill");
    prmDB::TRExecute(*database, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        try {
            vTR.Execute("execute procedure \"procClearData\"");
            vTR.Commit();
        } catch (...) {
            // Tested because a commit that failed may already have ended the transaction.
            if (vTR.Active()) vTR.Rollback();
            throw;
        }
    });
}
