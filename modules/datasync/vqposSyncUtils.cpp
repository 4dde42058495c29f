/*
 * Pulls a shop point's bills, delivery customers and booking flags from its Firebird database into
 * the firm's PostgreSQL staging tables, and sends the firm's master data the other way. A run
 * takes one session number for its points, then opens each accepted, reachable point in turn,
 * checks its code and currency, and does either the lone check pass or the element and data steps.
 * One TSyncData carries the point's connection and transaction, the firm's transaction and the
 * session through these steps. Chosen bill ids are marked in the point's TempData, which the later
 * reads and the final stamp join to, so marking, staging and stamping must share one point
 * transaction. Summaries and clearing use the same reachability test but open connections of their
 * own.
 */
#include "modules/datasync/vqposSyncUtils.h"

#include "modules/accounting/vqaClasses.h"

#include "core/dataserver/vqdsClients.h"

#include "framework/database/prmDB.h"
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
#include <map>
#include <utility>

namespace {

// One limit serves both ways of probing: the echo, and the TCP connect that replaces it when no
// echo socket can be had.
constexpr uint32_t PingTimeOutMS = 1850;
// Kept as text because it stands in for an empty port setting and goes through the same number
// conversion.
constexpr const char* DataServerDefaultPort = "979";

// ---- the probe ----------------------------------------------------------------------------------

// A TCP connect to vAddress:vPort within vTimeoutMS.
bool TCPConnects(const in_addr& vAddress, int vPort, uint32_t vTimeoutMS) {
    // Non-blocking, so that connect returns at once and the wait is bounded by poll below rather
    // than by the system's own, much longer, connect timeout.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(vPort));
    target.sin_addr = vAddress;
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    // EINPROGRESS is the normal answer of a non-blocking connect. Any other errno, such as an
    // unreachable network, is final and leaves connected false without waiting.
    if (!connected && errno == EINPROGRESS) {
        pollfd wait{socket, POLLOUT, 0};
        // A result of 1 means that the socket has settled, not that it is connected: a refused
        // connect also wakes poll. A timeout gives 0 and counts as no connection.
        if (::poll(&wait, 1, static_cast<int>(vTimeoutMS)) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            // SO_ERROR holds the outcome of the finished connect, 0 for success. A refused port
            // wakes poll well before the timeout and is told apart from success here.
            connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(socket);
    return connected;
}

// ---- point commands -----------------------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> SyncCommand(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const std::string& vSQL) {
    // The command comes back with its text set but not run, so the caller binds the parameters
    // first. It belongs to vTR and is released before that transaction ends wherever the two are
    // handled together below.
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

void CopyMoney(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom, std::string_view vField) {
    kvFields::WriteAsCurrency(vTo.Param(vParam), RowMoney(vFrom, vField));
}

// The staged bill row of 44.131's table: point columns in, firm columns out.
const char* const sInsertVqposBill =
    "insert into \"VqposBills\" (\"CpblDate\", \"CpblPos\", \"CpblPoint\", \"CpblRefID\", \"CpblNumber\", "
    "\"CpblMuniment\", \"CpblCode\", \"CpblUser\", \"CpblAccount\", \"CpblBranch\", \"CpblTable\", "
    "\"CpblSubAccount\", \"CpblDealer\", \"CpblDealerUser\", \"CpblWarehouse\", \"CpblAccCode\", "
    "\"CpblItemsCount\", \"CpblItemsPreTax\", \"CpblItemsTax\", \"CpblItemsTotal\", \"CpblOffer\", "
    "\"CpblOfrTotal\", \"CpblCur\", \"CpblEqu\", \"CpblRebate\", \"CpblDiscount\", \"CpblTotal\", \"CpblPaid\", "
    "\"CpblBank\", \"CpblCash\", \"CpblDebt\", \"CpblRound\", \"CpblCommission\", \"CpblNote\", \"CpblSession\", "
    "\"CpblEID\", \"CpblEUUID\", \"CpblENumber\", \"CpblERefNumber\", \"CpblEIsStandard\", \"CpblEPIH\", "
    "\"CpblEHash\", \"CpblEBarcode\", \"CpblEInvoice\", \"CpblEStatus\", \"CpblEUploaded\", \"CpblEAgent\", "
    "\"CpblETaxNumber\") values (?Date, ?Pos, ?Point, ?RefID, 0, ?Muniment, '', ?User, ?Account, ?Branch, "
    "?TableID, ?SubAccount, ?Dealer, null, ?Warehouse, '', ?ItemsCount, ?ItemsPreTax, ?ItemsTax, ?ItemsTotal, "
    "?Offer, ?OfrTotal, ?Cur, ?Equ, ?Rebate, ?Discount, ?Total, ?Paid, ?Bank, ?Cash, ?Debt, ?Round, ?Commission, "
    "?Note, ?Session, ?EID, ?EUUID, ?ENumber, ?ERefNumber, ?EIsStandard, ?EPIH, ?EHash, ?EBarcode, ?EInvoice, "
    "?EStatus, ?EUploaded, ?EAgent, ?ETaxNumber) "
    // A bill staged by an earlier run whose point commit failed is not
    // staged again; its lines and payments are left out below.
    "on conflict (\"CpblPos\", \"CpblRefID\") do nothing returning \"CpblID\"";

// Serials, pack quantity, discount rate, tax fees and qualifiers are fixed in the text because the
// point's line gives no value for them. The conflict rule of the bills is not repeated here: lines
// are written just for bills newly inserted in the same run.
const char* const sInsertCpblItem =
    "insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
    "\"CbltmCategory\", \"CbltmVariety\", \"CbltmBarcode\", \"CbltmSerials\", \"CbltmIsDoubleSerials\", "
    "\"CbltmSize\", \"CbltmQnt\", \"CbltmPackQnt\", \"CbltmPrice\", \"CbltmTotal\", \"CbltmDiscountRate\", "
    "\"CbltmDiscount\", \"CbltmTaxRate\", \"CbltmTaxFees\", \"CbltmTax\", \"CbltmQualifies\", \"CbltmNote\", "
    "\"CbltmModifiers\") values (?Master, ?Number, ?Element, ?Unity, ?Category, ?Variety, ?Barcode, '', false, "
    "?Size, ?Qnt, 0, ?Price, ?Total, 0, ?Discount, ?TaxRate, 0, ?Tax, '', ?Note, ?Modifiers)";

// CpayNumber comes from TBillCounter, and CpayMaster is the staged bill's id, not the point's.
const char* const sInsertVqposPayment =
    "insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayMuniment\", \"CpayIsBank\", "
    "\"CpayValue\", \"CpayCommission\") values (?Master, ?Number, ?Muniment, ?IsBank, ?Value, ?Commission)";

// Numbers the rows of each bill from 0, in the order read.
class TBillCounter {
public:
    // Relies on the rows of a bill being adjacent, which the "order by" of the reading queries
    // ensures. Bills 7, 7, 9 give 0, 1, 0; read as 7, 9, 7 they would give 0, 0, 0 and bill 7
    // would have the same number twice.
    Integer Next(Int64 vBill) {
        if (vBill != FBill) {
            FBill = vBill;
            FNumber = 0;
        }
        // Returns the number before raising it, so the first row of a bill gets 0.
        return FNumber++;
    }

private:
    Int64 FBill = 0;
    Integer FNumber = 0;
};

// One VqposPayments row per point payment of a staged bill (vStaged: the
// point's bill id to the staged id), numbered from 0 in each bill.
void StagePayments(const TdasSyncer& vSyncer, TkvcSQLCommand& vRows, TkvcSQLTransaction& vFirm,
                   const std::map<Int64, Int64>& vStaged) {
    // One command serves all the rows: its parameters are bound anew for each row, and it is
    // closed after each run.
    std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(vSyncer, vFirm, sInsertVqposPayment);
    TBillCounter numbers;
    while (vSyncer.CurlCMD(vRows)) {
        const auto master = vStaged.find(RowInt64(vRows, "BpayBill"));
        // A payment of a bill that this run did not insert is passed over. Its payments belong to
        // the run that staged the bill, and writing them again would double them.
        if (master == vStaged.end()) continue;
        kvFields::WriteAsInt64(insert->Param("Master"), master->second);
        // Called after the skip above, so passed-over rows use up no numbers. The key of the map,
        // the point's bill id, is what marks the start of a new bill.
        kvFields::WriteAsInteger(insert->Param("Number"), numbers.Next(master->first));
        kvFields::WriteAsForeign(insert->Param("Muniment"), RowInt64(vRows, "BpayMuniment"));
        kvFields::WriteAsBoolean(insert->Param("IsBank"), RowBoolean(vRows, "BpayIsBank"));
        CopyMoney(*insert, "Value", vRows, "BpayValue");
        CopyMoney(*insert, "Commission", vRows, "BpayCommission");
        vSyncer.ExecuteCMD(*insert);
        insert->Close();
    }
}

} // namespace

namespace vqposSyncUtils {

// Tries an ICMP echo first and falls back to a TCP connect just when the system gives no socket
// for the echo. A name that does not resolve ends the probe at once.
bool HostAnswers(const std::string& vHost, const std::string& vPort, uint32_t vTimeoutMS) {
    const osPing::TEchoResult echo = osPing::Echo(vHost, vTimeoutMS);
    if (!echo.Resolved) return false;
    // Once an echo could be sent its result is final: a host that stays silent is reported as not
    // answering, and the port is not tried.
    if (echo.Socket != osPing::TEchoSocket::None) return echo.Answered;
    // No ICMP socket can be opened here: the data server's port stands in.
    in_addr address{};
    if (!osPing::ResolveIPv4(vHost, address)) return false;
    // An empty vPort becomes 979; text that is no number becomes 0, which the test below turns
    // into "does not answer" without a connect.
    const int port = rtl::StrToIntDef(vPort.empty() ? std::string(DataServerDefaultPort) : vPort, 0);
    return port > 0 && TCPConnects(address, port, vTimeoutMS);
}

} // namespace vqposSyncUtils

// ---- TvqposSyncer -------------------------------------------------------------------------------

namespace {
constexpr int VK_CONTROL = 0x11;

// Throws rather than returning null because the constructor binds the result to a reference, so a
// syncer cannot exist without an open agent.
TdasAgent& OpenAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}
} // namespace

// The points and the state of the Ctrl key are taken once, here, and not read again by the methods
// below. The accounting and stock agents are optional: without them the base currency and the
// material models are simply not loaded.
TvqposSyncer::TvqposSyncer() : FAgent(OpenAgent()) {
    FIsControlKey = osDesktop::Desktop().IsKeyDown(VK_CONTROL);
    FvqposPoses = FAgent.BuildVqePoses();
    if (TAccAgent* accounting = vqaClasses::AccAgent()) FBaseCur = accounting->BaseCur().ID;
    if (TstcAgent* stock = stcClasses::stcAgent()) FMatModels = stock->BuildMatModels();
}

TvqposSyncer::~TvqposSyncer() = default;

// vPos is the point's index in FvqposPoses, not its database id. An empty FActiveList accepts
// every point; a list of 0 and 2 lets just the first and third through.
bool TvqposSyncer::DataAccepted(Integer vPos) const {
    return FActiveList.empty() || std::find(FActiveList.begin(), FActiveList.end(), vPos) != FActiveList.end();
}

// The port matters just for the TCP fallback of the probe, and the wait is limited by
// PingTimeOutMS.
bool TvqposSyncer::Reachable(const std::string& vHost) const {
    return vqposSyncUtils::HostAnswers(vHost, vqfxSyncClasses::DataServerPort(), PingTimeOutMS);
}

void TvqposSyncer::Execute(const TvqposSyncItems& vItems) {
    (void)ExecVqpos(vItems);
    // Also what earlier runs left staged.
    ExecData();
}

// Failures of a single point are logged and the next point goes on, so the session number comes
// back even when no point could be read. A failure while the barcodes are refreshed or the session
// is made is not caught and ends the run before the first point.
Int64 TvqposSyncer::ExecVqpos(const TvqposSyncItems& vItems) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    Int64 session = 0;
    // The barcodes are refreshed and the session number is taken before any point is opened, since
    // the number goes into the points' login calls, the staged bills and the stamps.
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            dasElements::UpdateDasBarcodes(vTR);
            session = FAgent.NewVqposSession();
        },
        false);
    // Built up front when no elements are sent. With csiElements it is left for later, and
    // ImportVqposBills builds it if it is still null when the first bills come.
    if (!vItems.Contains(csiElements)) FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(firm);
    for (size_t id = 0; id < FvqposPoses.size(); ++id) {
        TVqePosesInfo& point = FvqposPoses[id];
        // Set before the skips below, so skipped points hold the items of this run too and not
        // those of an earlier one.
        point.SyncItems = vItems;
        // The index, not the point's id, is what DataAccepted expects.
        if (!point.Hit || point.Data.Suspend || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string label = "data@" + point.Data.Host;
        if (!Reachable(point.Data.Host)) {
            prmClasses::LogWriteln("Data Not Found: " + label);
            continue;
        }
        // Must come before SyncvqposData, which opens the point's connection.
        if (point.Data.SlowNetwork) vqdsTempReadTimeOut = 600;
        point.Session = static_cast<Integer>(session);
        // What arrives here is a failure to connect, to read the registry or to count the open
        // tickets. Errors of the sync steps themselves are logged inside SyncvqposData and do not
        // get this far.
        try {
            SyncvqposData(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            prmClasses::LogWriteln("Sync [%s] ................. Error", {label});
        }
    }
    // Dropped so that the next run reads the barcodes afresh; within a run the points share the
    // one map.
    FvqposBarcodesEx.reset();
    return session;
}

// Reads one setting of the point in a short transaction of its own, so vData.FBTR is not started
// by it. A missing row gives an empty string, and spaces around the value are cut because the
// caller compares the point code exactly.
std::string TvqposSyncer::ReadFBRegistry(TSyncData& vData, const std::string& vGuid, const std::string& vName) const {
    std::string value;
    prmDB::TRExecute(*vData.FBDB, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        std::unique_ptr<TkvcSQLCommand> command =
            SyncCommand(*this, vTR,
                    "select \"RegValue\" from \"Registry\" where \"RegGuid\" = ?RegGuid and \"RegData\" = 0 and "
                    "\"RegName\" = ?RegName");
        command->Param("RegGuid")->SetValue(Variant(vGuid));
        command->Param("RegName")->SetValue(Variant(vName));
        if (ExecuteCMD(*command)) value = rtl::Trim(RowText(*command, "RegValue"));
        // The command is released before the commit, as it still belongs to the transaction being
        // ended.
        command.reset();
        vTR.Commit();
    });
    return value;
}

void TvqposSyncer::RunScriptBuffer(const std::string& vTitle, const TprmSQLScriptBuffer* vBuffer,
                                   TSyncData& vData) const {
    RunPointScript(vTitle, vBuffer, *vData.FBTR);
}

// Identity comes first: nothing is written until the point's own code matches the configured one
// and a currency change has been cleared. A refusal is logged and returns normally; failures
// before the sync steps are thrown on to ExecVqpos, while failures of the steps are logged here.
void TvqposSyncer::SyncvqposData(TVqePosesInfo& vPoint) {
    const std::string& host = vPoint.Data.Host;
    prmClasses::LogWriteln("---------------Sync: " + host + "---------------------------");
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(host, "vqtill");
    std::unique_ptr<TkvcSQLTransaction> transaction = database->CreateTransaction();
    // Firebird isolation options: the transaction sees what others have committed, reads the last
    // committed version of a row that is being changed, and gets an error at once on a lock
    // conflict instead of waiting. Tills may be working in the database during the sync.
    for (const char* line : {"read_committed", "rec_version", "nowait"})
        transaction->Params().Add(line);
    // Holds bare pointers to the connection and the transaction, which this method owns, so it
    // must not outlive the call. The transaction is declared after the connection and is therefore
    // destroyed before it.
    TSyncData data{database.get(), transaction.get(), FAgent.Transaction(), vPoint.Data,
                   static_cast<Int64>(vPoint.Session)};
    prmClasses::LogBeginTick();
    // Called on each way out: both refusals, the rethrow and the normal end. It rolls back what a
    // step left open and closes the time measurement begun just above.
    const auto cleanUp = [&] {
        if (transaction->Active()) transaction->Rollback();
        prmClasses::LogEndTick(host);
        prmClasses::LogWriteln("------------------------------------------");
    };
    try {
        const std::string code = ReadFBRegistry(data, "System", "PosCode");
        // A missing or unreadable currency becomes 0, which differs from any configured currency
        // and so goes through the open-ticket check below.
        const Integer currency = rtl::StrToIntDef(ReadFBRegistry(data, "System", "Currency"), 0);
        // Guards against a host name that leads to another point's database: its bills would be
        // staged under the wrong point and its data overwritten. Nothing has been written at this
        // stage.
        if (code != data.Pos.Code) {
            prmClasses::LogErr("PosCodeError[%s - %s]", {data.Pos.Code, code});
            cleanUp();
            return;
        }
        if (currency != data.Pos.Cur) {
            // A new currency must not meet tickets opened under the old one.
            Int64 open = 0;
            // Started for the count alone and ended on both paths, because SyncData and CheckPass
            // start this same transaction again themselves.
            transaction->Start();
            try {
                open = GetCount(*transaction, "viewOpenTickets");
            } catch (...) {
                transaction->Commit();
                throw;
            }
            transaction->Commit();
            // With 3 open tickets the point is left for this run and tried again in the next one;
            // its bills are not fetched either.
            if (open != 0) {
                prmClasses::LogErr("PosCurChanged[%s - %d]", {data.Pos.Code, open});
                cleanUp();
                return;
            }
            // Reached when the currencies differ and no ticket is open; the flag travels with the
            // step data so that steps can tell a change from an ordinary run.
            data.CurChanged = true;
        }
        try {
            // An exact comparison: the check pass runs when csiCheck is the single item. Together
            // with other items it is the ordinary sync that runs.
            if (vPoint.SyncItems == TvqposSyncItems{csiCheck}) {
                if (vPoint.CheckData()) CheckPass(data);
            } else {
                SyncElements(data, vPoint);
                SyncData(data, vPoint);
            }
            // Reached whenever no step threw, including when a step found nothing to do.
            prmClasses::LogWriteln("Sync.................OK");
        } catch (const std::exception& E) {
            // Not rethrown, so ExecVqpos goes on to the next point without a second error line.
            // Whatever is still open on the point is rolled back by cleanUp.
            prmClasses::LogWriteln("Sync.................Error");
            prmClasses::LogWriteln(std::string(E.what()));
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// Builds a script and runs it on the point's transaction, timing the two together. The transaction
// must already be active, since this method neither starts nor commits it.
void TvqposSyncer::RunScript(const std::string& vTitle, const TCreateScriptProcedure& vBuilder, TSyncData& vData) {
    prmClasses::LogBeginTick();
    // The end of the measurement sits in a destructor so that it is logged even when the builder
    // or the script throws; otherwise the begin and end ticks would no longer pair up.
    struct TEndTick {
        const std::string& Title;
        ~TEndTick() { prmClasses::LogEndTick("Run [%s]", {Title}); }
    } endTick{vTitle};
    const std::unique_ptr<TprmSQLScriptBuffer> buffer = vBuilder(*this, vData);
    RunScriptBuffer(vTitle, buffer.get(), vData);
    (void)rtl::CheckSynchronize();
}

// Runs the chosen exports, and then the two imports, inside one point transaction, so a failing
// step undoes the point's earlier ones. Images and delivery customers can be sent without the
// elements, but the elements bring the imports with them.
void TvqposSyncer::SyncElements(TSyncData& vData, const TVqePosesInfo& vPoint) {
    if (!vPoint.SyncElements() && !vPoint.SyncImages() && !vPoint.SyncDelivers()) return;
    prmDB::TRExecute(
        *vData.FBTR,
        [&](TkvcSQLCommand& vCommand) {
            // Sent first and for each of the three choices, even when just the images are wanted.
            ExportSystem(vData);
            if (vPoint.SyncImages()) ExportImages(vData);
            if (vPoint.SyncDelivers()) RunScript("AccDelivers", &TvqposSyncer::ExportAccDeliver, vData);
            // Leaves the block normally, so what was sent for images or delivery customers is
            // still kept.
            if (!vPoint.SyncElements()) return;
            // The session goes in the first argument for an element sync and in the second for a
            // data sync, the other being null. It comes before the exports that follow in this
            // transaction.
            vCommand.SetSQLText(rtl::Format("execute procedure \"fnloginSync\"(%d, null)", {vData.Session}));
            ExecuteCMD(vCommand);
            ExportPoints(vData);
            ExportReports(vData);
            // The order of ElementSteps is the order of running, and an exception in one step
            // stops the rest.
            for (const TElementStep& step : ElementSteps())
                RunScript(step.Title, step.Builder, vData);
            // The imports read the point but write to the firm. Both can be repeated with the same
            // result, so a later failure on the point does no harm to a second run.
            ImportAccDeliver(vData);
            ImportBookings(vData);
        },
        false);
}

// Sends the account information in a transaction of its own, then fetches the bills. The two
// databases cannot commit as one, so the order decides what a failure leaves: staged bills without
// a stamp, which the next run picks again and the insert's conflict rule recognises, and not
// stamped bills that never reached the firm.
void TvqposSyncer::SyncData(TSyncData& vData, const TVqePosesInfo& vPoint) {
    if (!vPoint.SyncData()) return;
    prmDB::TRExecute(
        *vData.FBTR, [&](TkvcSQLTransaction&) { RunScript("AccInfo", &TvqposSyncer::ExportAccInfoScript, vData); },
        false);
    // Grows as the steps succeed, so the log shows how far a run came. For session 12, an error
    // after "commit PG" means that the firm has the bills but the point did not commit its stamps.
    std::string message = rtl::Format("Sync Data [%d] ", {vData.Session});
    TkvcSQLTransaction& point = *vData.FBTR;
    // Started by hand, because it has to stay open across the firm's commit: the marks in TempData
    // are still needed for the stamp.
    point.Start();
    try {
        point.Execute(rtl::Format("execute procedure \"fnloginSync\"(null, %d)", {vData.Session}));
        // The staged rows commit first; the point's bills are stamped after.
        size_t staged = 0;
        prmDB::TRExecute(
            *vData.PGTR, [&](TkvcSQLTransaction&) { staged = ImportVqposBills(vData, vPoint); }, false);
        message += " commit PG ";
        // Zero when no bill was chosen or the invoices did not match; then nothing may be stamped.
        // The point still commits, which keeps the login call.
        if (staged > 0) ArchiveBills(vData);
        point.Commit();
        message += " commit FB OK";
    } catch (const std::exception& E) {
        // Takes back the login call, the marks and the stamps together. The firm's staged rows
        // stay if they were committed before.
        if (point.Active()) point.Rollback();
        message += " error " + std::string(E.what());
        pmpUtils::LogAppMsg(message);
        throw;
    }
    pmpUtils::LogAppMsg(message);
}

// Chooses the bills not yet stamped and marks their ids in TempData, which the bill, line, payment
// and stamp statements join to. Must run in the point transaction that those statements use.
std::vector<Int64> TvqposSyncer::EnumPosBills(TSyncData& vData) const {
    prmClasses::LogBeginTick();
    // BilSyncID is what ArchiveBills fills, so a bill stops being chosen once its stamp has been
    // committed.
    std::string sql = "select \"BilID\" from \"viewBills\" where \"BilSyncID\" is null";
    if (FUser != 0) sql += " and \"SesUser\" = ?User";
    // A given end date wins over the point's own setting and includes its very moment. Without
    // one, and without SyncUpToDate, bills stop before today's midnight moved by HourShift: with a
    // shift of 3, a run on the 10th at 14:00 takes the bills dated before 03:00 on the 10th.
    const bool toDate = FToDate.Value != 0;
    if (toDate)
        sql += " and \"BilDate\" <= ?ToDate";
    else if (!vData.Pos.SyncUpToDate)
        sql += " and \"BilDate\" < ?CutOff";
    std::unique_ptr<TkvcSQLCommand> select = SyncCommand(*this, *vData.FBTR, sql + " order by \"BilID\"");
    // The parameters are bound under the same conditions that put them into the text; change both
    // places together.
    if (FUser != 0) kvFields::WriteAsInteger(select->Param("User"), FUser);
    if (toDate)
        kvFields::WriteAsDateTime(select->Param("ToDate"), FToDate);
    else if (!vData.Pos.SyncUpToDate)
        kvFields::WriteAsDateTime(select->Param("CutOff"), rtl::IncHour(rtl::Date(), vData.Pos.HourShift));
    std::vector<Int64> ids;
    while (CurlCMD(*select))
        ids.push_back(RowInt64(*select, "BilID"));
    // The reading command is finished before the same transaction writes the marks.
    select.reset();
    // With no ids the marks are left as they are, which is harmless because the caller then
    // neither reads nor stamps by them.
    if (!ids.empty()) {
        // Marks of an earlier step of this transaction would add bills.
        vData.FBTR->Execute("delete from \"TempData\" where \"TpdtGuid\" = 'BilID'");
        TprmSQLScriptBuffer script;
        // Each id makes a two-line statement; id 42 ends with "values ('BilID', 42);". The ids are
        // integers from the point, so they need no quoting.
        for (Int64 id : ids) {
            script.Writeln("insert into \"TempData\"(\"TpdtGuid\", \"TpdtID\")");
            // The data server ends a statement at a line ending with ";".
            script.Writeln("values ('BilID', " + std::to_string(id) + ");");
        }
        RunScriptBuffer("IDs Buffer", &script, vData);
    }
    prmClasses::LogEndTick("EnumPosBills");
    return ids;
}

// Stages bills, then lines, then payments, each read by joining to the marked ids. The result is
// the number of bills chosen, not of bills inserted: bills staged by an earlier run count too, so
// that they get the stamp they missed.
size_t TvqposSyncer::ImportVqposBills(TSyncData& vData, const TVqePosesInfo& vPoint) {
    const std::vector<Int64> ids = EnumPosBills(vData);
    if (ids.empty()) return 0;
    prmClasses::LogWriteln("Sync Bills");
    TkvcSQLTransaction& point = *vData.FBTR;
    TkvcSQLTransaction& firm = *vData.PGTR;
    // With an invoice agent set, the batch goes whole or not at all: each chosen bill needs an
    // invoice that has a status. With 5 bills and 4 such invoices, "[5-4]" is logged and 0
    // returned, so nothing is staged or stamped and the bills are chosen again next time.
    if (!vData.Pos.EinvAgent.empty()) {
        std::unique_ptr<TkvcSQLCommand> count =
            SyncCommand(*this, point,
                    "select count(*) from \"EInvoices\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and "
                    "\"TpdtID\" = \"EinvBill\" where \"EinvStatus\" is not null");
        // The count has no column name, so it is read by position.
        const Int64 issued = ExecuteCMD(*count) ? kvFields::ReadAsInt64(count->Fields()->Items(0)) : 0;
        if (issued != static_cast<Int64>(ids.size())) {
            prmClasses::LogErr("Count Bills-EInvoices mismatch [%d-%d]", {static_cast<Int64>(ids.size()), issued});
            return 0;
        }
    }
    // Covers the runs in which ExecVqpos left the map unbuilt; later points of the run find it
    // ready.
    if (FvqposBarcodesEx == nullptr) FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(firm);

    // Bills: the point's id to the new staged id; a bill staged before is absent.
    std::map<Int64, Int64> staged;
    // The left join keeps bills without an invoice; an inner join would drop them here while they
    // were still counted and stamped as done.
    std::unique_ptr<TkvcSQLCommand> bills =
        SyncCommand(*this, point,
                "select \"viewBills\".*, \"EInvoices\".* from \"viewBills\" inner join \"TempData\" on \"TpdtGuid\" = "
                "'BilID' and \"TpdtID\" = \"BilID\" left join \"EInvoices\" on \"EinvBill\" = \"BilID\" order by \"BilID\"");
    std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(*this, firm, sInsertVqposBill);
    while (CurlCMD(*bills)) {
        const TkvcSQLCommand& row = *bills;
        TkvcSQLCommand& into = *insert;
        kvFields::WriteAsDateTime(into.Param("Date"), kvFields::ReadAsDateTime(row.Field("BilDate")));
        kvFields::WriteAsForeign(into.Param("Pos"), vData.Pos.ID);
        kvFields::WriteAsInteger(into.Param("Point"), kvFields::ReadAsInteger(row.Field("SesPoint")));
        // The point's own bill id; with the point it forms the key by which a bill staged before
        // is recognised.
        kvFields::WriteAsInt64(into.Param("RefID"), RowInt64(row, "BilID"));
        kvFields::WriteAsInteger(into.Param("Muniment"), kvFields::ReadAsInteger(row.Field("BilMuniment")));
        kvFields::WriteAsForeign(into.Param("User"), RowInt64(row, "SesUser"));
        kvFields::WriteAsForeign(into.Param("Account"), RowInt64(row, "BilAccount"));
        kvFields::WriteAsForeign(into.Param("Branch"), vData.Pos.Branch);
        kvFields::WriteAsForeign(into.Param("TableID"), RowInt64(row, "BilTable"));
        kvFields::WriteAsForeign(into.Param("SubAccount"), vData.Pos.SubAccount);
        kvFields::WriteAsForeign(into.Param("Dealer"), RowInt64(row, "BilDealer"));
        kvFields::WriteAsForeign(into.Param("Warehouse"), vData.Pos.Warehouse);
        kvFields::WriteAsInteger(into.Param("ItemsCount"), kvFields::ReadAsInteger(row.Field("BilItemsCount")));
        CopyMoney(into, "ItemsPreTax", row, "BilItemsPreTax");
        CopyMoney(into, "ItemsTax", row, "BilItemsTax");
        CopyMoney(into, "ItemsTotal", row, "BilItemsTotal");
        CopyMoney(into, "Offer", row, "BilOffer");
        CopyMoney(into, "OfrTotal", row, "BilOfrTotal");
        // A bill without a currency is taken to be in the firm's base currency.
        const Integer currency = kvFields::ReadAsInteger(row.Field("BilCur"));
        kvFields::WriteAsInteger(into.Param("Cur"), currency != 0 ? currency : FBaseCur);
        // A missing rate becomes 1, so that amounts multiplied by it are not wiped out; a stored
        // rate of 3.75 is kept as it is.
        const double rate = kvFields::ReadAsDouble(row.Field("BilEqu"));
        kvFields::WriteAsDouble(into.Param("Equ"), rate != 0 ? rate : 1.0);
        CopyMoney(into, "Rebate", row, "BilRebate");
        CopyMoney(into, "Discount", row, "BilDiscount");
        CopyMoney(into, "Total", row, "BilTotal");
        CopyMoney(into, "Paid", row, "BilPaid");
        CopyMoney(into, "Bank", row, "BilBank");
        CopyMoney(into, "Cash", row, "BilCash");
        CopyMoney(into, "Debt", row, "BilDebt");
        CopyMoney(into, "Round", row, "BilRound");
        CopyMoney(into, "Commission", row, "BilCommission");
        kvFields::WriteAsString(into.Param("Note"), RowText(row, "BilNote"));
        kvFields::WriteAsForeign(into.Param("Session"), vData.Session);
        kvFields::WriteAsInt64(into.Param("EID"), RowInt64(row, "EinvID"));
        // Pairs of insert parameter and invoice column, copied as text. A new text column needs a
        // pair here and a place in sInsertVqposBill.
        static constexpr std::pair<const char*, const char*> eInvoiceTexts[] = {
            {"EUUID", "EinvUUID"},       {"ENumber", "EinvNumber"},   {"ERefNumber", "EinvRefNumber"},
            {"EPIH", "EinvPIH"},         {"EHash", "EinvHash"},       {"EBarcode", "EinvBarcode"},
            {"EInvoice", "EinvInvoice"}, {"EStatus", "EinvStatus"}};
        for (const auto& [param, field] : eInvoiceTexts)
            kvFields::WriteAsString(into.Param(param), RowText(row, field));
        const bool standard = RowBoolean(row, "EinvIsStandard");
        kvFields::WriteAsBoolean(into.Param("EIsStandard"), standard);
        // Standard invoices count as uploaded; simplified ones are reported later.
        kvFields::WriteAsBoolean(into.Param("EUploaded"), standard);
        kvFields::WriteAsString(into.Param("EAgent"), vData.Pos.EinvAgent);
        kvFields::WriteAsString(into.Param("ETaxNumber"), vPoint.EnvgTaxNumber);
        // The insert returns a row just when it really inserted one. For a bill staged earlier
        // there is no CpblID, the bill stays out of the map, and its lines and payments are
        // skipped below.
        if (ExecuteCMD(into)) staged[RowInt64(row, "BilID")] = RowInt64(into, "CpblID");
        // The insert returns rows, so its result is closed before the next bill is bound to the
        // same command.
        into.Close();
    }
    // Both commands are released before the next pass, which uses insert again for another
    // statement.
    bills.reset();
    insert.reset();

    // Ordered by bill first, since the numbering needs the lines of a bill together, and then by
    // line id, which keeps the point's order.
    std::unique_ptr<TkvcSQLCommand> lines =
        SyncCommand(*this, point,
                "select * from \"viewBilItems\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
                "\"BtmBill\" order by \"BtmBill\", \"BtmID\"");
    insert = SyncCommand(*this, firm, sInsertCpblItem);
    TBillCounter lineNumbers;
    while (CurlCMD(*lines)) {
        const TkvcSQLCommand& row = *lines;
        const auto master = staged.find(RowInt64(row, "BtmBill"));
        // Skipped before Next is called, so the numbers of the staged bills stay without gaps.
        if (master == staged.end()) continue;
        TkvcSQLCommand& into = *insert;
        TDasBarcodesRec barcode;
        // A material that is not in the map does not stop the import: the line is staged with 0
        // for element, unit, category and variety and an empty size, while its barcode text,
        // quantity and amounts still come from the bill.
        const bool known = FvqposBarcodesEx->TryGetValue(kvFields::ReadAsInteger(row.Field("BtmMaterial")), barcode);
        kvFields::WriteAsInt64(into.Param("Master"), master->second);
        kvFields::WriteAsInteger(into.Param("Number"), lineNumbers.Next(master->first));
        kvFields::WriteAsForeign(into.Param("Element"), known ? barcode.Element : 0);
        kvFields::WriteAsForeign(into.Param("Unity"), known ? barcode.Unity : 0);
        kvFields::WriteAsForeign(into.Param("Category"), known ? barcode.Category : 0);
        kvFields::WriteAsForeign(into.Param("Variety"), known ? barcode.Variety : 0);
        kvFields::WriteAsString(into.Param("Barcode"), RowText(row, "BtmBarcode"));
        // The size comes from the firm's barcode record, as the bill line is not asked for one.
        kvFields::WriteAsCurrency(into.Param("Size"), known ? barcode.UntSize : Currency());
        CopyMoney(into, "Qnt", row, "BtmQnt");
        CopyMoney(into, "Price", row, "BtmPrice");
        CopyMoney(into, "Total", row, "BtmTotal");
        CopyMoney(into, "Discount", row, "BtmDiscount");
        CopyMoney(into, "TaxRate", row, "BtmTaxRate");
        CopyMoney(into, "Tax", row, "BtmTax");
        kvFields::WriteAsString(into.Param("Note"), RowText(row, "BtmNote"));
        kvFields::WriteAsString(into.Param("Modifiers"), RowText(row, "BtmModifiers"));
        ExecuteCMD(into);
        into.Close();
    }
    lines.reset();
    insert.reset();

    // Ordering by BpayMuniment within a bill fixes the numbers StagePayments gives; CheckVqpos
    // reads in the same order, so payments staged later are numbered the same way.
    std::unique_ptr<TkvcSQLCommand> payments =
        SyncCommand(*this, point,
                "select * from \"viewBilPayments\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
                "\"BpayBill\" order by \"BpayBill\", \"BpayMuniment\"");
    StagePayments(*this, *payments, firm, staged);
    // Deliberately not staged.size(): after a failed point commit that could be 0, and the bills
    // would then never be stamped.
    return ids.size();
}

// Stamps the marked bills with the session, including those that were already staged by an earlier
// run. It does not commit; SyncData does so, after the firm's rows are in place.
void TvqposSyncer::ArchiveBills(TSyncData& vData) const {
    std::unique_ptr<TkvcSQLCommand> stamp =
        SyncCommand(*this, *vData.FBTR,
                "update \"Bills\" set \"BilSyncID\" = ?Session where \"BilID\" in (select \"TpdtID\" from "
                "\"TempData\" where \"TpdtGuid\" = 'BilID')");
    kvFields::WriteAsInt64(stamp->Param("Session"), vData.Session);
    ExecuteCMD(*stamp);
}

// Copies the point's delivery customers to the firm, adding new ones and refreshing known ones.
// Customers deleted at the point are not removed here.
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
                // Part of the key, because points number their customers independently: customer 5
                // of two points makes two rows.
                kvFields::WriteAsInteger(upsert->Param("Pos"), vData.Pos.ID);
                kvFields::WriteAsInteger(upsert->Param("ID"), kvFields::ReadAsInteger(customers->Field("AdlvID")));
                // The names serve twice: "Phone" is the parameter and, with "Adlv" before it, the
                // point's column AdlvPhone.
                for (const char* name : {"Code", "Phone", "Name", "Address", "Location", "Note"})
                    kvFields::WriteAsString(upsert->Param(name), RowText(*customers, std::string("Adlv") + name));
                ExecuteCMD(*upsert);
                upsert->Close();
            }
        },
        false);
    prmClasses::LogEndTick("ImportAccDeliver");
}

// Brings back just the reserved flag of the bookings. An id that the firm does not have matches no
// row and is passed over without an error.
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
                // CbokID alone finds the row, so the point's booking ids are used directly as the
                // firm's.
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
    // The result has one entry per point, at the same index as FvqposPoses. A point that is not
    // accepted, not reachable or failing keeps an empty entry, so test for that before reading
    // slot 0. Suspended points are included, unlike in ExecVqpos.
    TvqeSummary summary(FvqposPoses.size());
    for (size_t id = 0; id < FvqposPoses.size(); ++id) {
        const TVqePosesInfo& point = FvqposPoses[id];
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
            // Leaves the failed point's entry empty, the same as for a point that was not read.
            summary[id].clear();
            prmClasses::LogWriteln("Fail Load Summary [%s] ................. Error", {point.Data.Host});
        }
    }
    return summary;
}

// Adds up the point's unstamped bills per user. The result is indexed by account id, and slot 0,
// which no user can have, holds the totals of the point.
TvqePosSummary TvqposSyncer::SummaryPos(const TVqePosesInfo& vPoint) const {
    const Int64 maxUser = FAgent.Session()->MaxID("Accounts", "ElmID");
    // Sized by the highest account id so that an id is its own index: a highest id of 40 gives 41
    // slots. With no accounts there is still one slot, so the totals below can be filled in.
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
                // The user id comes from the point and is used as an index, so it is checked
                // first. Id 0 would fall into the totals slot, and an id above the firm's highest
                // would run past the end. Skipped rows are missing from the totals too.
                if (user <= 0 || user >= static_cast<Int64>(summary.size())) {
                    prmClasses::LogWriteln("Summary [%s]: user %d has no account, skipped",
                                           {vPoint.Data.Host, user});
                    continue;
                }
                // The query gives a row for each user and bill kind, so a user can come several
                // times; hence the amounts are added and not assigned.
                TposSummaryInfo& element = summary[static_cast<size_t>(user)];
                const Currency cash = RowMoney(*rows, "Cash");
                const Currency debt = RowMoney(*rows, "Debt");
                // Used for returns and purchases, while sales take BilTotal. A debt of 20 and a
                // cash of -80 give 100.
                const Currency other = debt - cash;
                element.Hit = true;
                element.Paid += RowMoney(*rows, "Paid");
                element.Cash += cash;
                element.Debt += debt;
                element.Bank += RowMoney(*rows, "Bank");
                // The summary's Rebate is filled from the sum of BilDiscount; the bills' own
                // BilRebate is not read here.
                element.Rebate += RowMoney(*rows, "Discount");
                element.Count += kvFields::ReadAsInteger(rows->Field("Count"));
                const TDateTime from = kvFields::ReadAsDateTime(rows->Field("FromDate"));
                const TDateTime to = kvFields::ReadAsDateTime(rows->Field("ToDate"));
                // A zero start date means not set yet. Without that test no real date would be
                // smaller than it and the start would stay at zero.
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
                    // Other kinds still count in the common sums above but enter none of the sale
                    // and purchase columns.
                    default: break;
                }
            }
            // Released before the commit of the transaction it reads in.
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
        // The first user found seeds both dates, so the comparisons below start from a real date
        // and not from zero. If no user has bills, Hit stays false in the totals.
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
    // Brings in missing payments with the point's transaction around the firm's. Here the point
    // commits first, inside the firm's block: it has just the login call to keep, so if the firm
    // then fails, the same bills are found again by the next check.
    TkvcSQLTransaction& point = *vData.FBTR;
    point.Start();
    try {
        prmDB::TRExecute(
            *vData.PGTR,
            [&](TkvcSQLTransaction&) {
                point.Execute(rtl::Format("execute procedure \"fnloginSync\"(null, %d)", {vData.Session}));
                CheckVqpos(vData);
                try {
                    // Kept inside the block so that a failure here leaves it as an exception,
                    // before the firm's work is completed.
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

// Looks for staged bills of this point that have no payment rows and reads their payments from the
// point again. It covers bills of earlier sessions as well, and bills that do have payments are
// left alone.
void TvqposSyncer::CheckVqpos(TSyncData& vData) const {
    prmClasses::LogWriteln("Check Data");
    // The left join gives null for a bill without payments; count(*) in the grouped part is never
    // 0, so null is the right test.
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
        // Same shape as the map in ImportVqposBills, point id to staged id, because StagePayments
        // finds its bills by the point's id.
        staged[refID] = RowInt64(*unpaid, "CpblID");
        list += (list.empty() ? "" : ",") + std::to_string(refID);
    }
    unpaid.reset();
    // Also needed for the statement below: an empty list would make "in ()", which is not valid
    // SQL.
    if (staged.empty()) return;
    // The list holds numbers read from the firm database only.
    std::unique_ptr<TkvcSQLCommand> payments =
        SyncCommand(*this, *vData.FBTR,
                "select * from \"viewBilPayments\" where \"BpayBill\" in (" + list +
                    ") order by \"BpayBill\", \"BpayMuniment\"");
    // A bill that has no payments at the point either gets none here and is found again by the
    // next check.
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
    // Points are cleared one by one, each in its own transaction, so a failure at one leaves those
    // already cleared as they are.
    for (size_t id = 0; id < FvqposPoses.size(); ++id) {
        const TVqePosesInfo& point = FvqposPoses[id];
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
    // True means that the right was held and the question answered with yes. Points that could not
    // be reached or cleared appear in the log and not in the result.
    return true;
}

// The deleting is done by the point's own stored procedure. It is committed whole or rolled back,
// and the exception goes on to ClearPoses, which logs it.
void TvqposSyncer::ClearPos(const TVqePosesInfo& vPoint) const {
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(vPoint.Data.Host, "vqtill");
    prmDB::TRExecute(*database, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        try {
            vTR.Execute("execute procedure \"procClearData\"");
            vTR.Commit();
        } catch (...) {
            if (vTR.Active()) vTR.Rollback();
            throw;
        }
    });
}
