#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"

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
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t PingTimeOutMS = 1850;
constexpr const char* DataServerDefaultPort = "979";

// ---- the probe ----------------------------------------------------------------------------------

// A TCP connect to vAddress:vPort within vTimeoutMS.
bool TCPConnects(const in_addr& vAddress, int vPort, uint32_t vTimeoutMS) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(vPort));
    target.sin_addr = vAddress;
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd wait{socket, POLLOUT, 0};
        if (::poll(&wait, 1, static_cast<int>(vTimeoutMS)) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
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
// whose point commit failed is not staged again (its lines and payments are
// left out below); the statement answers the point's id and the staged id of
// each bill it stored.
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
    "on conflict (\"CpblPos\", \"CpblRefID\") do nothing\r\n"
    "returning \"CpblRefID\", \"CpblID\"";

const char* const sInsertCpblItems =
    "insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmUnity\", "
    "\"CbltmCategory\", \"CbltmVariety\", \"CbltmBarcode\", \"CbltmSerials\", \"CbltmIsDoubleSerials\", "
    "\"CbltmSize\", \"CbltmQnt\", \"CbltmPackQnt\", \"CbltmPrice\", \"CbltmTotal\", \"CbltmDiscountRate\", "
    "\"CbltmDiscount\", \"CbltmTaxRate\", \"CbltmTaxFees\", \"CbltmTax\", \"CbltmQualifies\", \"CbltmNote\", "
    "\"CbltmModifiers\")\r\n"
    "select l.mst, l.num, l.elm, l.unt, l.cat, l.vrt, l.bar, '', false, l.siz, l.qnt, 0, l.prc, l.tot, 0, l.dsc, "
    "l.txr, 0, l.tax, '', l.note, l.mdf\r\n"
    "from unnest(cast(?Masters as bigint[]), cast(?Numbers as integer[]), cast(?Elements as integer[]), "
    "cast(?Unities as integer[]), cast(?Categories as integer[]), cast(?Varieties as integer[]), "
    "cast(?Barcodes as text[]), cast(?Sizes as numeric[]), cast(?Qnts as numeric[]), cast(?Prices as numeric[]), "
    "cast(?Totals as numeric[]), cast(?Discounts as numeric[]), cast(?TaxRates as numeric[]), "
    "cast(?Taxes as numeric[]), cast(?Notes as text[]), cast(?Modifiers as text[])) "
    "with ordinality as l(mst, num, elm, unt, cat, vrt, bar, siz, qnt, prc, tot, dsc, txr, tax, note, mdf, n)\r\n"
    "order by l.n";

const char* const sInsertVqposPayments =
    "insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayMuniment\", \"CpayIsBank\", "
    "\"CpayValue\", \"CpayCommission\")\r\n"
    "select p.mst, p.num, p.mun, p.bnk, p.val, p.cms\r\n"
    "from unnest(cast(?Masters as bigint[]), cast(?Numbers as integer[]), cast(?Muniments as integer[]), "
    "cast(?IsBanks as boolean[]), cast(?Amounts as numeric[]), cast(?Commissions as numeric[])) "
    "with ordinality as p(mst, num, mun, bnk, val, cms, n)\r\n"
    "order by p.n";

// Named arrays of a statement's columns, bound when the rows are in.
class TStagedArrays {
public:
    explicit TStagedArrays(std::initializer_list<const char*> vNames) : FNames(vNames), FArrays(vNames.size()) {}
    TdasArrayText& operator[](size_t vColumn) { return FArrays[vColumn]; }
    void Bind(TkvcSQLCommand& vCommand) const {
        for (size_t i = 0; i < FNames.size(); ++i)
            kvFields::WriteAsString(vCommand.Param(FNames[i]), FArrays[i].Done());
    }

private:
    std::vector<const char*> FNames;
    std::vector<TdasArrayText> FArrays;
};

// Numbers the rows of each bill from 0, in the order read.
class TBillCounter {
public:
    Integer Next(Int64 vBill) {
        if (vBill != FBill) {
            FBill = vBill;
            FNumber = 0;
        }
        return FNumber++;
    }

private:
    Int64 FBill = 0;
    Integer FNumber = 0;
};

// The VqposPayments rows of the point payments of staged bills (vStaged: the
// point's bill id to the staged id), numbered from 0 in each bill, in one
// statement; nothing when none is of a staged bill.
void StagePayments(const TdasSyncer& vSyncer, TkvcSQLCommand& vRows, TkvcSQLTransaction& vFirm,
                   const std::map<Int64, Int64>& vStaged) {
    enum { Master, Number, Muniment, IsBank, Amount, Commission };
    TStagedArrays rows({"Masters", "Numbers", "Muniments", "IsBanks", "Amounts", "Commissions"});
    TBillCounter numbers;
    size_t count = 0;
    while (vSyncer.CurlCMD(vRows)) {
        const auto master = vStaged.find(RowInt64(vRows, "BpayBill"));
        if (master == vStaged.end()) continue;
        rows[Master].Int(master->second);
        rows[Number].Int(numbers.Next(master->first));
        rows[Muniment].Key(RowInt64(vRows, "BpayMuniment"));
        rows[IsBank].Bool(RowBoolean(vRows, "BpayIsBank"));
        rows[Amount].Money(RowMoney(vRows, "BpayValue"));
        rows[Commission].Money(RowMoney(vRows, "BpayCommission"));
        ++count;
    }
    if (count == 0) return;
    std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(vSyncer, vFirm, sInsertVqposPayments);
    rows.Bind(*insert);
    vSyncer.ExecuteCMD(*insert);
}

} // namespace

namespace vqposSyncUtils {

bool HostAnswers(const std::string& vHost, const std::string& vPort, uint32_t vTimeoutMS) {
    const osPing::TEchoResult echo = osPing::Echo(vHost, vTimeoutMS);
    if (!echo.Resolved) return false;
    if (echo.Socket != osPing::TEchoSocket::None) return echo.Answered;
    // No ICMP socket can be opened here: the data server's port stands in.
    in_addr address{};
    if (!osPing::ResolveIPv4(vHost, address)) return false;
    const int port = rtl::StrToIntDef(vPort.empty() ? std::string(DataServerDefaultPort) : vPort, 0);
    return port > 0 && TCPConnects(address, port, vTimeoutMS);
}

} // namespace vqposSyncUtils

// ---- TvqposSyncer -------------------------------------------------------------------------------

namespace {
constexpr int VK_CONTROL = 0x11;

TdasAgent& OpenAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}
} // namespace

TvqposSyncer::TvqposSyncer() : FAgent(OpenAgent()) {
    FIsControlKey = osDesktop::Desktop().IsKeyDown(VK_CONTROL);
    FvqposPoses = FAgent.BuildVqePoses();
    if (TAccAgent* accounting = vqaClasses::AccAgent()) FBaseCur = accounting->BaseCur().ID;
    if (TstcAgent* stock = stcClasses::stcAgent()) FMatModels = stock->BuildMatModels();
}

TvqposSyncer::~TvqposSyncer() = default;

bool TvqposSyncer::DataAccepted(Integer vPos) const {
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

Int64 TvqposSyncer::ExecVqpos(const TvqposSyncItems& vItems) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    Int64 session = 0;
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            dasElements::UpdateDasBarcodes(vTR);
            session = FAgent.NewVqposSession();
        },
        false);
    if (!vItems.Contains(csiElements)) FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(firm);
    for (size_t id = 0; id < FvqposPoses.size(); ++id) {
        TVqePosesInfo& point = FvqposPoses[id];
        point.SyncItems = vItems;
        if (!point.Hit || point.Data.Suspend || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string label = "data@" + point.Data.Host;
        if (!Reachable(point.Data.Host)) {
            prmClasses::LogWriteln("Data Not Found: " + label);
            continue;
        }
        if (point.Data.SlowNetwork) vqdsTempReadTimeOut = 600;
        point.Session = static_cast<Integer>(session);
        try {
            SyncvqposData(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            prmClasses::LogWriteln("Sync [%s] ................. Error", {label});
        }
    }
    FvqposBarcodesEx.reset();
    return session;
}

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
        command.reset();
        vTR.Commit();
    });
    return value;
}

void TvqposSyncer::RunScriptBuffer(const std::string& vTitle, const TprmSQLScriptBuffer* vBuffer,
                                   TSyncData& vData) const {
    RunPointScript(vTitle, vBuffer, *vData.FBTR);
}

void TvqposSyncer::SyncvqposData(TVqePosesInfo& vPoint) {
    const std::string& host = vPoint.Data.Host;
    prmClasses::LogWriteln("---------------Sync: " + host + "---------------------------");
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(host, "vqtill");
    std::unique_ptr<TkvcSQLTransaction> transaction = database->CreateTransaction();
    for (const char* line : {"read_committed", "rec_version", "nowait"})
        transaction->Params().Add(line);
    TSyncData data{database.get(), transaction.get(), FAgent.Transaction(), vPoint.Data,
                   static_cast<Int64>(vPoint.Session)};
    prmClasses::LogBeginTick();
    const auto cleanUp = [&] {
        if (transaction->Active()) transaction->Rollback();
        prmClasses::LogEndTick(host);
        prmClasses::LogWriteln("------------------------------------------");
    };
    try {
        const std::string code = ReadFBRegistry(data, "System", "PosCode");
        const Integer currency = rtl::StrToIntDef(ReadFBRegistry(data, "System", "Currency"), 0);
        if (code != data.Pos.Code) {
            prmClasses::LogErr("PosCodeError[%s - %s]", {data.Pos.Code, code});
            cleanUp();
            return;
        }
        if (currency != data.Pos.Cur) {
            // A new currency must not meet tickets opened under the old one.
            Int64 open = 0;
            transaction->Start();
            try {
                open = GetCount(*transaction, "viewOpenTickets");
            } catch (...) {
                transaction->Commit();
                throw;
            }
            transaction->Commit();
            if (open != 0) {
                prmClasses::LogErr("PosCurChanged[%s - %d]", {data.Pos.Code, open});
                cleanUp();
                return;
            }
            data.CurChanged = true;
        }
        try {
            if (vPoint.SyncItems == TvqposSyncItems{csiCheck}) {
                if (vPoint.CheckData()) CheckPass(data);
            } else {
                SyncElements(data, vPoint);
                SyncData(data, vPoint);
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

void TvqposSyncer::RunScript(const std::string& vTitle, const TCreateScriptProcedure& vBuilder, TSyncData& vData) {
    prmClasses::LogBeginTick();
    struct TEndTick {
        const std::string& Title;
        ~TEndTick() { prmClasses::LogEndTick("Run [%s]", {Title}); }
    } endTick{vTitle};
    const std::unique_ptr<TprmSQLScriptBuffer> buffer = vBuilder(*this, vData);
    RunScriptBuffer(vTitle, buffer.get(), vData);
    (void)rtl::CheckSynchronize();
}

void TvqposSyncer::SyncElements(TSyncData& vData, const TVqePosesInfo& vPoint) {
    if (!vPoint.SyncElements() && !vPoint.SyncImages() && !vPoint.SyncDelivers()) return;
    prmDB::TRExecute(
        *vData.FBTR,
        [&](TkvcSQLCommand& vCommand) {
            ExportSystem(vData);
            if (vPoint.SyncImages()) ExportImages(vData);
            if (vPoint.SyncDelivers()) RunScript("AccDelivers", &TvqposSyncer::ExportAccDeliver, vData);
            if (!vPoint.SyncElements()) return;
            vCommand.SetSQLText(rtl::Format("execute procedure \"fnloginSync\"(%d, null)", {vData.Session}));
            ExecuteCMD(vCommand);
            ExportPoints(vData);
            ExportReports(vData);
            for (const TElementStep& step : ElementSteps())
                RunScript(step.Title, step.Builder, vData);
            ImportAccDeliver(vData);
            ImportBookings(vData);
        },
        false);
}

void TvqposSyncer::SyncData(TSyncData& vData, const TVqePosesInfo& vPoint) {
    if (!vPoint.SyncData()) return;
    prmDB::TRExecute(
        *vData.FBTR, [&](TkvcSQLTransaction&) { RunScript("AccInfo", &TvqposSyncer::ExportAccInfoScript, vData); },
        false);
    std::string message = rtl::Format("Sync Data [%d] ", {vData.Session});
    TkvcSQLTransaction& point = *vData.FBTR;
    point.Start();
    try {
        point.Execute(rtl::Format("execute procedure \"fnloginSync\"(null, %d)", {vData.Session}));
        // The staged rows commit first; the point's bills are stamped after.
        size_t staged = 0;
        prmDB::TRExecute(
            *vData.PGTR, [&](TkvcSQLTransaction&) { staged = ImportVqposBills(vData, vPoint); }, false);
        message += " commit PG ";
        if (staged > 0) ArchiveBills(vData);
        point.Commit();
        message += " commit FB OK";
    } catch (const std::exception& E) {
        if (point.Active()) point.Rollback();
        message += " error " + std::string(E.what());
        pmpUtils::LogAppMsg(message);
        throw;
    }
    pmpUtils::LogAppMsg(message);
}

std::vector<Int64> TvqposSyncer::EnumPosBills(TSyncData& vData) const {
    prmClasses::LogBeginTick();
    TkvcSQLTransaction& point = *vData.FBTR;
    // Marks of an earlier step of this transaction would add bills.
    point.Execute("delete from \"TempData\" where \"TpdtGuid\" = 'BilID'");
    // The bills are marked where they are chosen, in one statement, and the
    // marks read back: what is marked is exactly what is imported.
    std::string sql =
        "insert into \"TempData\" (\"TpdtGuid\", \"TpdtID\") select 'BilID', \"BilID\" from \"viewBills\" "
        "where \"BilSyncID\" is null";
    if (FUser != 0) sql += " and \"SesUser\" = ?User";
    const bool toDate = FToDate.Value != 0;
    if (toDate)
        sql += " and \"BilDate\" <= ?ToDate";
    else if (!vData.Pos.SyncUpToDate)
        sql += " and \"BilDate\" < ?CutOff";
    std::unique_ptr<TkvcSQLCommand> mark = SyncCommand(*this, point, sql);
    if (FUser != 0) kvFields::WriteAsInteger(mark->Param("User"), FUser);
    if (toDate)
        kvFields::WriteAsDateTime(mark->Param("ToDate"), FToDate);
    else if (!vData.Pos.SyncUpToDate)
        kvFields::WriteAsDateTime(mark->Param("CutOff"), rtl::IncHour(rtl::Date(), vData.Pos.HourShift));
    ExecuteCMD(*mark);
    mark.reset();
    std::unique_ptr<TkvcSQLCommand> marked = SyncCommand(
        *this, point, "select \"TpdtID\" from \"TempData\" where \"TpdtGuid\" = 'BilID' order by \"TpdtID\"");
    std::vector<Int64> ids;
    while (CurlCMD(*marked))
        ids.push_back(RowInt64(*marked, "TpdtID"));
    prmClasses::LogEndTick("EnumPosBills");
    return ids;
}

size_t TvqposSyncer::ImportVqposBills(TSyncData& vData, const TVqePosesInfo& vPoint) {
    const std::vector<Int64> ids = EnumPosBills(vData);
    if (ids.empty()) return 0;
    prmClasses::LogWriteln("Sync Bills");
    TkvcSQLTransaction& point = *vData.FBTR;
    TkvcSQLTransaction& firm = *vData.PGTR;
    if (!vData.Pos.EinvAgent.empty()) {
        std::unique_ptr<TkvcSQLCommand> count =
            SyncCommand(*this, point,
                        "select count(*) from \"EInvoices\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and "
                        "\"TpdtID\" = \"EinvBill\" where \"EinvStatus\" is not null");
        const Int64 issued = ExecuteCMD(*count) ? kvFields::ReadAsInt64(count->Fields()->Items(0)) : 0;
        if (issued != static_cast<Int64>(ids.size())) {
            prmClasses::LogErr("Count Bills-EInvoices mismatch [%d-%d]", {static_cast<Int64>(ids.size()), issued});
            return 0;
        }
    }
    if (FvqposBarcodesEx == nullptr) FvqposBarcodesEx = dasElements::BuildDasBarcodesEx(firm);

    // Bills: the point's id to the new staged id; a bill staged before is absent.
    std::map<Int64, Int64> staged;
    {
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
        TStagedArrays rows({"Dates",        "Points",    "RefIDs",      "Muniments",     "Users",      "Accounts",
                            "Tables",       "Dealers",   "ItemsCounts", "ItemsPreTaxes", "ItemsTaxes", "ItemsTotals",
                            "Offers",       "OfrTotals", "Curs",        "Equs",          "Rebates",    "Discounts",
                            "Totals",       "Paids",     "Banks",       "Cashes",        "Debts",      "Rounds",
                            "Commissions",  "Notes",     "EIDs",        "EUUIDs",        "ENumbers",   "ERefNumbers",
                            "EIsStandards", "EPIHs",     "EHashes",     "EBarcodes",     "EInvoices",  "EStatuses"});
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
        std::unique_ptr<TkvcSQLCommand> bills = SyncCommand(
            *this, point,
            "select \"viewBills\".*, \"EInvoices\".* from \"viewBills\" inner join \"TempData\" on \"TpdtGuid\" = "
            "'BilID' and \"TpdtID\" = \"BilID\" left join \"EInvoices\" on \"EinvBill\" = \"BilID\" order by "
            "\"BilID\"");
        size_t count = 0;
        while (CurlCMD(*bills)) {
            const TkvcSQLCommand& row = *bills;
            rows[Date].Stamp(kvFields::ReadAsDateTime(row.Field("BilDate")));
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
            rows[Cur].Int(currency != 0 ? currency : FBaseCur);
            // The point keeps its rate as a double: staged as the shortest
            // decimal that reads back as it (3.7515), never its binary expansion.
            const double rate = kvFields::ReadAsDouble(row.Field("BilEqu"));
            rows[Equ].Double(rate != 0 ? rate : 1.0);
            rows[Note].Text(RowText(row, "BilNote"));
            rows[EID].Int(RowInt64(row, "EinvID"));
            for (const auto& [column, field] : eInvoiceTexts)
                rows[static_cast<size_t>(column)].Text(RowText(row, field));
            // Standard invoices count as uploaded; simplified ones are reported later.
            rows[EIsStandard].Bool(RowBoolean(row, "EinvIsStandard"));
            ++count;
        }
        bills.reset();
        if (count > 0) {
            std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(*this, firm, sInsertVqposBills);
            TkvcSQLCommand& into = *insert;
            rows.Bind(into);
            kvFields::WriteAsForeign(into.Param("Pos"), vData.Pos.ID);
            kvFields::WriteAsForeign(into.Param("Branch"), vData.Pos.Branch);
            kvFields::WriteAsForeign(into.Param("SubAccount"), vData.Pos.SubAccount);
            kvFields::WriteAsForeign(into.Param("Warehouse"), vData.Pos.Warehouse);
            kvFields::WriteAsForeign(into.Param("Session"), vData.Session);
            kvFields::WriteAsString(into.Param("EAgent"), vData.Pos.EinvAgent);
            kvFields::WriteAsString(into.Param("ETaxNumber"), vPoint.EnvgTaxNumber);
            while (CurlCMD(into))
                staged[RowInt64(into, "CpblRefID")] = RowInt64(into, "CpblID");
        }
    }

    {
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
        TStagedArrays rows({"Masters", "Numbers", "Elements", "Unities", "Categories", "Varieties", "Barcodes", "Sizes",
                            "Qnts", "Prices", "Totals", "Discounts", "TaxRates", "Taxes", "Notes", "Modifiers"});
        static constexpr std::pair<int, const char*> money[] = {{Qnt, "BtmQnt"},         {Price, "BtmPrice"},
                                                                {Total, "BtmTotal"},     {Discount, "BtmDiscount"},
                                                                {TaxRate, "BtmTaxRate"}, {Tax, "BtmTax"}};
        std::unique_ptr<TkvcSQLCommand> lines = SyncCommand(
            *this, point,
            "select * from \"viewBilItems\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
            "\"BtmBill\" order by \"BtmBill\", \"BtmID\"");
        TBillCounter lineNumbers;
        size_t count = 0;
        while (CurlCMD(*lines)) {
            const TkvcSQLCommand& row = *lines;
            const auto master = staged.find(RowInt64(row, "BtmBill"));
            if (master == staged.end()) continue;
            TDasBarcodesRec barcode;
            const bool known =
                FvqposBarcodesEx->TryGetValue(kvFields::ReadAsInteger(row.Field("BtmMaterial")), barcode);
            rows[Master].Int(master->second);
            rows[Number].Int(lineNumbers.Next(master->first));
            rows[Element].Key(known ? barcode.Element : 0);
            rows[Unity].Key(known ? barcode.Unity : 0);
            rows[Category].Key(known ? barcode.Category : 0);
            rows[Variety].Key(known ? barcode.Variety : 0);
            rows[Barcode].Text(RowText(row, "BtmBarcode"));
            rows[Size].Money(known ? barcode.UntSize : Currency());
            for (const auto& [column, field] : money)
                rows[static_cast<size_t>(column)].Money(RowMoney(row, field));
            rows[Note].Text(RowText(row, "BtmNote"));
            rows[Modifiers].Text(RowText(row, "BtmModifiers"));
            ++count;
        }
        lines.reset();
        if (count > 0) {
            std::unique_ptr<TkvcSQLCommand> insert = SyncCommand(*this, firm, sInsertCpblItems);
            rows.Bind(*insert);
            ExecuteCMD(*insert);
        }
    }

    std::unique_ptr<TkvcSQLCommand> payments = SyncCommand(
        *this, point,
        "select * from \"viewBilPayments\" inner join \"TempData\" on \"TpdtGuid\" = 'BilID' and \"TpdtID\" = "
        "\"BpayBill\" order by \"BpayBill\", \"BpayMuniment\"");
    StagePayments(*this, *payments, firm, staged);
    return ids.size();
}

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
                for (const char* name : {"Code", "Phone", "Name", "Address", "Location", "Note"})
                    kvFields::WriteAsString(upsert->Param(name), RowText(*customers, std::string("Adlv") + name));
                ExecuteCMD(*upsert);
                upsert->Close();
            }
        },
        false);
    prmClasses::LogEndTick("ImportAccDeliver");
}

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
            summary[id].clear();
            prmClasses::LogWriteln("Fail Load Summary [%s] ................. Error", {point.Data.Host});
        }
    }
    return summary;
}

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
                if (user <= 0 || user >= static_cast<Int64>(summary.size())) {
                    prmClasses::LogWriteln("Summary [%s]: user %d has no account, skipped",
                                           {vPoint.Data.Host, user});
                    continue;
                }
                TposSummaryInfo& element = summary[static_cast<size_t>(user)];
                const Currency cash = RowMoney(*rows, "Cash");
                const Currency debt = RowMoney(*rows, "Debt");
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

void TvqposSyncer::CheckVqpos(TSyncData& vData) const {
    prmClasses::LogWriteln("Check Data");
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
        list += (list.empty() ? "" : ",") + std::to_string(refID);
    }
    unpaid.reset();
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
    return true;
}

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
