#include "modules/datasync/syncers/casSyncUtils.h"

#include "modules/datasync/records/dasCasioDevices.h"
#include "modules/datasync/records/dasPosting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include <algorithm>
#include <vector>

namespace {

using dasPosting::FirstOf;

constexpr const char* casRootName = "CasioRoot";
constexpr const char* casDefaultRoot = "/srv/casio";

TdasAgent& casAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}

struct TcasStatusShown {
    explicit TcasStatusShown(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TcasStatusShown() { prmEngines::HideStatus(); }
    TcasStatusShown(const TcasStatusShown&) = delete;
    TcasStatusShown& operator=(const TcasStatusShown&) = delete;
};

Integer casInteger(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInteger(vRow.Field(vName));
}

std::string casText(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsString(vRow.Field(vName));
}

// The point's waiting rows: its own only.
const char* const sCasPendingRows =
    "select * from \"CasBills\" left join \"viewMatElements\" on \"ElmID\" = \"CsblElement\" left join \"Models\" on "
    "\"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"CsblElement\" where \"CsblBilID\" is null and \"CsblPosID\" = "
    "?Pos order by \"CsblFileID\", \"CsblID\"";

const char* const sCasStampFile = "update \"CasBills\" set \"CsblBilID\" = ?CsblBilID where \"CsblFileID\" = "
                                  "?CsblFileID and \"CsblBilID\" is null";

const char* const sCasFileDiscount =
    "select \"CspyValue\" from \"CasPayments\" where \"CspyCode\" = '-1' and \"CspyFileID\" = ?CspyFileID";

const char* const sCasFilePayments =
    "select * from \"CasPayments\" left join \"CspPayments\" on \"CppyMaster\" = ?Pos and \"CppyCode\" = \"CspyCode\" "
    "where \"CspyFileID\" = ?File order by \"CspyID\"";

const char* const sCasStampPayment = "update \"CasPayments\" set \"CspyPayID\" = ?CspyPayID where \"CspyID\" = ?CspyID";

// The prepared inserts the reader fills, one parameter per column.
std::unique_ptr<TkvcSQLCommand> casInsert(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const char* vTable,
                                          const std::vector<const char*>& vColumns) {
    std::string columns;
    std::string values;
    for (const char* column : vColumns) {
        columns += std::string(columns.empty() ? "" : ", ") + "\"" + column + "\"";
        values += std::string(values.empty() ? "" : ", ") + "?" + column;
    }
    std::unique_ptr<TkvcSQLCommand> command = vSyncer.CreateCMD(vTR);
    command->SetSQLText(std::string("insert into \"") + vTable + "\" (" + columns + ") values (" + values + ")");
    return command;
}

std::pair<Integer, double> casBaseCurrency() {
    if (TAccAgent* accounting = vqaClasses::AccAgent()) return {accounting->BaseCur().ID, 1};
    return {0, 1};
}

// Every value of the first column of vSQL.
std::vector<Int64> casIDs(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const std::string& vSQL) {
    std::vector<Int64> ids;
    std::unique_ptr<TkvcSQLCommand> rows = vSyncer.CreateCMD(vTR);
    rows->SetSQLText(vSQL);
    while (vSyncer.CurlCMD(*rows))
        ids.push_back(kvFields::ReadAsInt64(rows->Fields()->Items(0)));
    return ids;
}

} // namespace

// ---- settings -------------------------------------------------------------------------------------

std::string casSyncUtils::FilesRoot() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(vqfxSyncClasses::FBSettingsKey) || !registry.ValueExists(casRootName))
        return casDefaultRoot;
    const std::string root = registry.ReadString(casRootName);
    return root.empty() ? std::string(casDefaultRoot) : root;
}

void casSyncUtils::SetFilesRoot(const std::string& vRoot) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(vqfxSyncClasses::FBSettingsKey, true))
        throw Exception(
            rtl::Format("Cannot open the settings key \"%s\"", {std::string(vqfxSyncClasses::FBSettingsKey)}));
    registry.WriteString(casRootName, vRoot);
}

std::string casSyncUtils::PointFolder(const std::string& vWorkDir) {
    if (vWorkDir.empty()) return {};
    const std::string folder = kvUtils::ExcludePathDelimiter(kvUtils::ToUnixPathDelimiter(vWorkDir));
    return kvUtils::IsPathInside(folder, FilesRoot()) ? folder : std::string();
}

// ---- the run --------------------------------------------------------------------------------------

TcasSyncer::TcasSyncer() : FAgent(casAgent()) {
    Init();
}

TcasSyncer::~TcasSyncer() = default;

void TcasSyncer::Init() {
    FcasPoses = FAgent.BuildcasPoses();
}

bool TcasSyncer::DataAccepted(Integer vPos) const {
    return FActiveList.empty() || std::find(FActiveList.begin(), FActiveList.end(), vPos) != FActiveList.end();
}

void TcasSyncer::Execute() {
    const TcasStatusShown status(prmLangs::_("syncplug->msgSyncCasio"));
    for (size_t id = 0; id < FcasPoses.size(); ++id) {
        TcasPosesInfo& point = FcasPoses[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        // A point whose files cannot be read waits, logged; the others go on.
        try {
            (void)ProcessData(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Pos[%s] ................. Error: %s", {point.Data.Name, std::string(E.what())});
        }
    }
}

bool TcasSyncer::ProcessData(TcasPosesInfo& vPoint) {
    if (vPoint.munSale == nullptr || vPoint.Device == nullptr) return false;
    SyncCasPos(vPoint);
    return true;
}

void TcasSyncer::SyncCasPos(TcasPosesInfo& vPoint) {
    const std::string& name = vPoint.Data.Name;
    prmClasses::LogWriteln("---------------Process: " + name + "---------------------------");
    prmClasses::LogBeginTick();
    struct TSection {
        std::string Name;
        ~TSection() {
            prmClasses::LogEndTick(Name);
            prmClasses::LogWriteln("------------------------------------------");
        }
    } section{name};
    // The folder is a setting of the point's: it is read only under the root.
    const std::string folder = casSyncUtils::PointFolder(vPoint.Data.WorkDir);
    if (folder.empty()) {
        prmClasses::LogWriteln("Pos[%s]: the folder \"%s\" is not under \"%s\"",
                               {name, vPoint.Data.WorkDir, casSyncUtils::FilesRoot()});
        return;
    }
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            // Another client importing the registers now waits for the next run.
            if (!prmPostgre::pgTryAdvisoryXactLock(vTR, casSyncUtils::PostingLockKey)) {
                prmClasses::LogWriteln("CasData Lock Fail");
                return;
            }
            std::unique_ptr<TkvcSQLCommand> bills =
                casInsert(*this, vTR, "CasBills",
                          {"CsblPosID", "CsblFileID", "CsblDate", "CsblElement", "CsblUnity", "CsblCategory",
                           "CsblVariety", "CsblBarcode", "CsblSize", "CsblQnt", "CsblPrice", "CsblTotal",
                           "CsblDiscount", "CsblTaxFees", "CsblTax", "CsblNote", "CsblCounter", "CsblTerminal"});
            std::unique_ptr<TkvcSQLCommand> payments =
                casInsert(*this, vTR, "CasPayments",
                          {"CspyPosID", "CspyFileID", "CspyName", "CspyCode", "CspyDate", "CspyCount", "CspyValue",
                           "CspyCounter", "CspyTerminal"});
            for (const char* unset : {"CsblDiscount", "CsblTaxFees", "CsblTax", "CsblNote"})
                kvFields::WriteIsNull(bills->Param(unset), true);
            if (vPoint.Device->LoadFiles(*bills, *payments, vPoint.Data.ID, folder)) SynccasBills(vPoint);
        },
        false);
}

void TcasSyncer::SynccasBills(TcasPosesInfo& vPoint) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    TstcBaseBillMuniment& kind = *vPoint.munSale;
    const TCasPosesRec& point = vPoint.Data;
    std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(firm);
    rows->SetSQLText(sCasPendingRows);
    kvFields::WriteAsInteger(rows->Param("Pos"), point.ID);
    if (!CurlCMD(*rows)) return;
    const TMatClassesItems classes(&firm);
    TAccExpensesArr expenses;
    if (TstcAgent* stock = stcClasses::stcAgent()) expenses = stock->BuildAccExpenses();
    std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(firm);
    stamp->SetSQLText(sCasStampFile);
    std::unique_ptr<TkvcSQLCommand> discount = CreateCMD(firm);
    discount->SetSQLText(sCasFileDiscount);
    const auto [cur, equ] = casBaseCurrency();
    const Integer direction = kind.GetDirection();
    bool more = true;
    while (more) {
        const Integer file = casInteger(*rows, "CsblFileID");
        // Each file is a bill of its own date and of its own first row's terminal and counter.
        TBilWriter writer;
        writer.SetAccount(FirstOf({point.AccSale, kind.Account()}));
        writer.SetMuniment(kind.ID());
        writer.SetWarehouse(FirstOf({point.Warehouse, kind.Warehouse()}));
        writer.SetBranch(FirstOf({point.Branch, kind.Branch()}));
        writer.SetDate(kvFields::ReadAsDateTime(rows->Field("CsblDate")));
        writer.SetSubAccount(point.SubAccount);
        writer.SetDoc(rtl::Format("%s/%s", {casText(*rows, "CsblTerminal"), casText(*rows, "CsblCounter")}));
        writer.SetCur(cur);
        writer.SetEqu(equ);
        do {
            TBtmBand band;
            band.Barcode = casText(*rows, "CsblBarcode");
            band.Element = casInteger(*rows, "CsblElement");
            band.Unity = casInteger(*rows, "CsblUnity");
            band.Category = casInteger(*rows, "CsblCategory");
            band.Variety = casInteger(*rows, "CsblVariety");
            band.Qnt = kvFields::ReadAsCurrency(rows->Field("CsblQnt"));
            band.UntSize = kvFields::ReadAsCurrency(rows->Field("CsblSize")).ToDouble();
            band.Price = kvFields::ReadAsCurrency(rows->Field("CsblPrice")).ToDouble();
            band.IsService = kvFields::ReadAsBoolean(rows->Field("ElmIsService"));
            band.ElmAccount = casInteger(*rows, "ElmAccount");
            band.ElmAccTax = casInteger(*rows, "ElmAccTax");
            band.ElmClassID = casInteger(*rows, "MatClass");
            band.ElmDirection = casInteger(*rows, "ElmDirection");
            band.MdlData = casText(*rows, "MdlData");
            (void)band.Fixup(direction);
            writer.RegisterBand(band, true);
        } while ((more = CurlCMD(*rows)) && casInteger(*rows, "CsblFileID") == file);

        // The file's total discount, when it has one, is the bill's.
        kvFields::WriteAsInteger(discount->Param("CspyFileID"), file);
        const Currency total = ExecuteCMD(*discount) && !discount->Done()
                                   ? kvFields::ReadAsCurrency(discount->Fields()->Items(0))
                                   : Currency();
        discount->Close();
        writer.SetDiscount(total.Abs() * Currency(direction));
        const Int64 bill = writer.Write(firm);
        if (bill == 0) throw Exception(rtl::Format("Pos[%s]: the bill was not stored", {point.Name}));
        writer.WriteVoucher(firm, bill, classes, expenses);
        kvFields::WriteAsInt64(stamp->Param("CsblBilID"), bill);
        kvFields::WriteAsInteger(stamp->Param("CsblFileID"), file);
        ExecuteCMD(*stamp);
        stamp->Close();
        SynccasPayments(vPoint, file, writer);
        (void)rtl::CheckSynchronize();
    }
}

void TcasSyncer::SynccasPayments(TcasPosesInfo& vPoint, Integer vFile, TBilWriter& vWriter) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(firm);
    rows->SetSQLText(sCasFilePayments);
    kvFields::WriteAsInteger(rows->Param("Pos"), vPoint.Data.ID);
    kvFields::WriteAsInteger(rows->Param("File"), vFile);
    if (!CurlCMD(*rows)) return;
    TAccAgent* accounting = vqaClasses::AccAgent();
    if (accounting == nullptr) throw Exception("The register payments need the accounting agent");
    std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(firm);
    stamp->SetSQLText(sCasStampPayment);
    // The rows are read whole first: the payments' writers run their own statements.
    struct TcasPaymentRow {
        Int64 ID = 0;
        Integer Kind = 0;
        Currency Value;
        TDateTime Date;
        std::string Doc;
    };
    std::vector<TcasPaymentRow> payments;
    do {
        payments.push_back({kvFields::ReadAsInt64(rows->Field("CspyID")), casInteger(*rows, "CppyMuniment"),
                            kvFields::ReadAsCurrency(rows->Field("CspyValue")),
                            kvFields::ReadAsDateTime(rows->Field("CspyDate")),
                            rtl::Format("%s/%s", {casText(*rows, "CspyTerminal"), casText(*rows, "CspyCounter")})});
    } while (CurlCMD(*rows));
    rows.reset();
    TPaymentInfo info;
    info.Jur = vWriter.Journal();
    info.RefID = vWriter.ID();
    info.AccDealer = vWriter.AccDealer();
    info.Branch = vWriter.Branch();
    info.SubAccount = vWriter.SubAccount();
    info.Cur = vWriter.Cur();
    info.Equ = vWriter.Equ();
    for (const TcasPaymentRow& row : payments) {
        // A code the point maps to no kind, or nothing paid, stays waiting.
        TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*accounting, row.Kind);
        if (kind == nullptr || row.Value == Currency()) continue;
        info.Mun = kind->ID();
        info.AccBenefit = vWriter.Account();
        info.AccMove = kind->AccMove();
        info.Date = row.Date;
        info.Value = row.Value;
        info.Doc = row.Doc;
        const Int64 payment = vqaClasses::WritePayment(*accounting, info);
        if (payment == 0) continue;
        kvFields::WriteAsInt64(stamp->Param("CspyPayID"), payment);
        kvFields::WriteAsInt64(stamp->Param("CspyID"), row.ID);
        ExecuteCMD(*stamp);
        stamp->Close();
    }
}

// ---- deleting the imports -------------------------------------------------------------------------

bool TcasSyncer::ClearData() {
    // Deleting posted bills and payments: a right and a confirmation first.
    if (!FAgent.Session()->IsAllow(casSyncUtils::ClearDataRight)) {
        prmEngines::MsgError("syncplug->msgNoClearCasDataRight");
        return false;
    }
    if (!prmEngines::MsgYes("syncplug->msgClearCasData")) return false;
    TAccAgent* accounting = vqaClasses::AccAgent();
    TstcAgent* stock = stcClasses::stcAgent();
    if (accounting == nullptr || stock == nullptr)
        throw Exception("Deleting the register imports needs the accounting and stock agents");
    prmDB::TRExecute(
        *FAgent.Transaction(),
        [&](TkvcSQLTransaction& vTR) {
            // The payments, each with its voucher.
            std::unique_ptr<TkvcSQLCommand> payments = CreateCMD(vTR);
            payments->SetSQLText("select \"PayID\", \"PayMuniment\" from \"Payments\" where \"PayID\" in (select "
                                 "\"CspyPayID\" from \"CasPayments\") order by \"PayID\"");
            std::vector<std::pair<Int64, Integer>> paid;
            while (CurlCMD(*payments))
                paid.emplace_back(kvFields::ReadAsInt64(payments->Field("PayID")),
                                  casInteger(*payments, "PayMuniment"));
            payments.reset();
            std::unique_ptr<TkvcSQLCommand> drop = CreateCMD(vTR);
            drop->SetSQLText("delete from \"Payments\" where \"PayID\" = ?ID");
            for (const auto& [id, kind] : paid) {
                vqaClasses::DeleteVoucher(vTR, kind, id);
                kvFields::WriteAsInt64(drop->Param("ID"), id);
                ExecuteCMD(*drop);
                drop->Close();
            }
            // The bills, each with its voucher and lines, by the stock writer's rules.
            for (const Int64 bill : casIDs(*this, vTR,
                                           "select distinct \"CsblBilID\" from \"CasBills\" where \"CsblBilID\" is "
                                           "not null order by 1"))
                stcClasses::DeleteBill(*stock, bill);
            // The files' stored copies.
            (void)casIDs(*this, vTR,
                         "select lo_unlink(\"CsflOID\"::oid) from \"CasFiles\" where \"CsflOID\" is not null and exists "
                         "(select 1 from pg_largeobject_metadata where oid = \"CsflOID\"::oid)");
            for (const char* table : {"CasPayments", "CasBills", "CasFiles"}) {
                std::unique_ptr<TkvcSQLCommand> clear = CreateCMD(vTR);
                clear->SetSQLText(std::string("delete from \"") + table + "\"");
                ExecuteCMD(*clear);
            }
        },
        false);
    prmClasses::LogWriteln("Casio data cleared");
    return true;
}
