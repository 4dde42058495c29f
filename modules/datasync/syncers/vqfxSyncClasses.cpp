#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/datasync/syncers/dasPointScript.h"

#include "core/dataserver/vqdsDB.h"
#include "core/model/vqeReports.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlFormat.h"

// ---- the points' Firebird login -------------------------------------------------------------

namespace vqfxSyncClasses {

namespace {

// The value of the data-sync settings; vDefault when missing.
std::string ReadSetting(std::string_view vName, std::string_view vDefault) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(FBSettingsKey) || !registry.ValueExists(vName)) return std::string(vDefault);
    return registry.ReadString(vName);
}

void WriteSetting(std::string_view vName, const std::string& vValue) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(FBSettingsKey, true))
        throw Exception(rtl::Format("Cannot open the settings key \"%s\"", {std::string(FBSettingsKey)}));
    registry.WriteString(vName, vValue);
}

} // namespace

std::string FBUserName() {
    const std::string user = ReadSetting("FBUserName", {});
    return user.empty() ? std::string(DefaultFBUserName) : user;
}

std::string FBPassword() {
    const std::string stored = ReadSetting("FBPassword", {});
    if (stored.empty()) return {};
    // Only the cipher's own form: a password stored in the clear is refused.
    return prmClasses::prmTextDecrypt(stored, prmClasses::TextCipherKey());
}

void SetFBLogin(const std::string& vUserName, const std::string& vPassword) {
    WriteSetting("FBUserName", vUserName);
    WriteSetting("FBPassword", vPassword.empty() ? std::string() : prmClasses::prmTextEncrypt(vPassword));
}

std::string DataServerPort() {
    return ReadSetting("DataServerPort", {});
}

void SetDataServerPort(const std::string& vPort) {
    WriteSetting("DataServerPort", vPort);
}

} // namespace vqfxSyncClasses

// ---- TdasSyncer -------------------------------------------------------------------------------

namespace {

// Runs vRun on the command; a failure writes the command to the query log
// before it passes on.
template <typename F> bool LoggedRun(TkvcSQLCommand& vCMD, F vRun) {
    try {
        return vRun();
    } catch (...) {
        prmDB::LogQuery(vCMD);
        throw;
    }
}

// The first column of the select's first row as a number; 0 for null or no row.
Int64 ScalarOf(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> query = vSyncer.CreateQRY(vTR);
    query->SetSQLText(vSQL);
    if (!vSyncer.ExecuteCMD(*query)) return 0;
    const TkvcField* field = query->Fields()->Items(0);
    return field->GetIsNull() ? 0 : field->GetAsInt64();
}

} // namespace

// ---- TdasSyncer ---------------------------------------------------------------------------------

TdasSyncer::~TdasSyncer() = default;

std::unique_ptr<TkvcSQLCommand> TdasSyncer::CreateCMD(TkvcSQLTransaction& vTR) const {
    return vTR.CreateCommand();
}

std::unique_ptr<TkvcSQLCommand> TdasSyncer::CreateQRY(TkvcSQLTransaction& vTR) const {
    return vTR.CreateCommand();
}

std::unique_ptr<TprmDBScript> TdasSyncer::CreateDBScript(TkvcSQLTransaction& vTR) const {
    return std::make_unique<TvqdsDBScript>(&vTR);
}

std::unique_ptr<TkvcSQLConnection> TdasSyncer::CreateFBConnection(const std::string& vHost,
                                                                  const std::string& vResource) const {
    try {
        std::unique_ptr<TvqdsFBConnection> connection = rtl::New<TvqdsFBConnection>();
        connection->SetHost(vHost);
        connection->SetServicePort(vqfxSyncClasses::DataServerPort());
        connection->SetResource(vResource);
        connection->SetUserName(vqfxSyncClasses::FBUserName());
        connection->SetPassword(vqfxSyncClasses::FBPassword());
        connection->Connect();
        return connection;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Error Connection: [%s]", {std::string(E.what())});
        throw;
    }
}

bool TdasSyncer::ExecuteCMD(TkvcSQLCommand& vCMD) const {
    prmSQL::RecentSQL(vCMD.Request());
    return LoggedRun(vCMD, [&vCMD] { return vCMD.Execute(true); });
}

bool TdasSyncer::CurlCMD(TkvcSQLCommand& vCMD) const {
    // A command that has not run, or whose last result ended, starts an
    // execution with this fetch: only then is its text logged.
    if (!vCMD.Executed()) prmSQL::RecentSQL(vCMD.Request());
    return LoggedRun(vCMD, [&vCMD] { return vCMD.Fetch(); });
}

Int64 TdasSyncer::GetCount(TkvcSQLTransaction& vTR, std::string_view vTable) const {
    return ScalarOf(*this, vTR, "select count(*) from " + vqdsDB::QuoteIdentifier(vTable));
}

Int64 TdasSyncer::GetMAX(TkvcSQLTransaction& vTR, std::string_view vTable, std::string_view vField) const {
    return ScalarOf(*this, vTR,
                    "select max(" + vqdsDB::QuoteIdentifier(vField) + ") from " + vqdsDB::QuoteIdentifier(vTable));
}

// ---- TvqevqposCustomReport --------------------------------------------------------------------

TkvrProfilerClass TvqevqposCustomReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TvqeDBProfiler>();
}

// ---------------------------------------------------------------- the export steps

std::unique_ptr<TprmSQLScriptBuffer> TdasSyncer::NewPointScript() {
    auto script = std::make_unique<TprmSQLScriptBuffer>();
    script->SetEngine(dasPointScript::PointDialect());
    return script;
}

void TdasSyncer::AppendFirmRows(TkvcSQLTransaction& vFirm, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                                const std::function<void(TkvcSQLCommand&)>& vBind,
                                const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
                                size_t* vRows) const {
    prmDB::TRExecute(
        vFirm,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(vTR);
            rows->SetSQLText(vSQL);
            if (vBind) vBind(*rows);
            while (CurlCMD(*rows)) {
                vRow(vScript, *rows);
                if (vRows != nullptr) ++*vRows;
            }
        },
        false);
}

void TdasSyncer::RunPointScript(const std::string& vTitle, const TprmSQLScriptBuffer* vScript,
                                TkvcSQLTransaction& vPoint) const {
    if (vScript == nullptr || vScript->Count() == 0) return;
    const std::string script = vScript->GetAsString();
    try {
        CreateDBScript(vPoint)->Execute(script, vTitle);
    } catch (...) {
        prmClasses::LogWriteln("Error Executing [%s]", {script});
        throw;
    }
}
