// Part of the unit vqeSessions: the application files in the firm database and
// the launcher copies of the users.

#include "core/session/vqeSessions.h"

#include "core/session/vqeLauncher.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsFiles.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlExceptions.h"

#include <sys/stat.h>

#include <filesystem>

Integer TvqeSession::LoadAppFiles(TkvcSQLTransaction& vTransaction) {
    return LoadAppFiles(vTransaction, prmEngines::Core()->AppPath());
}

Integer TvqeSession::LoadAppFiles(TkvcSQLTransaction& vTransaction, const std::string& vFolder) {
    if (!IsAdmin()) throw EprmException("Cannot load the application files: only an administrator may");
    const std::vector<vqeLauncher::TAppFile> files = vqeLauncher::EnumAppFiles(vFolder);
    prmDB::TRExecuteTransaction(
        vTransaction,
        [&](TkvcSQLTransaction& Transaction) {
            Transaction.Execute("delete from \"AppFiles\"");
            for (const vqeLauncher::TAppFile& file : files) {
                std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                    "insert into \"AppFiles\" (\"ApfName\", \"ApfPath\", \"ApfHash\", \"ApfSize\", \"ApfData\") "
                    "values (?Name, ?Path, ?Hash, ?Size, ?Data)");
                kvFields::WriteAsString(command->Param("Name"), file.Name);
                kvFields::WriteAsString(command->Param("Path"), file.Path);
                kvFields::WriteAsString(command->Param("Hash"), file.Hash);
                kvFields::WriteAsInt64(command->Param("Size"), file.Size);
                kvFields::WriteAsString(command->Param("Data"), prmUtils::prmFileBase64Text(file.FileName));
                (void)command->Execute(false);
            }
        },
        false);
    prmClasses::LogWriteln("AppFiles: %d files from \"%s\"", {Integer(files.size()), vFolder});
    return static_cast<Integer>(files.size());
}

std::string TvqeSession::LauncherProgram() const {
    return FLauncherProgram.empty() ? prmEngines::Core()->AppPath() + "startgate" : FLauncherProgram;
}

std::vector<std::string> TvqeSession::BuildUserLauncher(Integer vUser) {
    return BuildUserLauncher(vUser, {});
}

std::vector<std::string> TvqeSession::BuildUserLauncher(Integer vUser, const std::string& vFolder) {
    const TUserItem* user = FUsers.Find(vUser);
    if (user == nullptr || user->IsCategory) return {};
    return BuildLaunchers({user}, vFolder);
}

std::vector<std::string> TvqeSession::BuildGroupLauncher(Integer vCategory) {
    return BuildGroupLauncher(vCategory, {});
}

std::vector<std::string> TvqeSession::BuildGroupLauncher(Integer vCategory, const std::string& vFolder) {
    if (vCategory == 0) return {};
    std::vector<const TUserItem*> users;
    for (Integer i = 0; i < FUsers.Count(); ++i)
        if (const TUserItem& user = FUsers.Items(i); !user.IsCategory && user.Category == vCategory)
            users.push_back(&user);
    if (users.empty()) return {};
    return BuildLaunchers(users, vFolder);
}

std::vector<std::string> TvqeSession::BuildLaunchers(const std::vector<const TUserItem*>& vUsers, std::string vFolder) {
    if (!DBConnected()) return {};
    const std::string program = LauncherProgram();
    if (!std::filesystem::is_regular_file(program))
        throw EprmException("Cannot build the launcher copies: program \"" + program + "\" is missing");
    if (vFolder.empty() && !prmUtils::SelectFolder("Launchers", vFolder)) return {};
    // The copies hold the database's password: the folder is the builder's alone.
    std::filesystem::create_directories(vFolder);
    if (::chmod(vFolder.c_str(), 0700) != 0) rtl::RaiseCannot<EOSError>("protect folder", vFolder);

    TprmConnectionInfo record;
    const std::shared_ptr<IMiscParams> params = DBParams();
    record.DBName = prmSessions::ParamText(*params, "DBName");
    record.DBHost = prmSessions::ParamText(*params, "DBHost");
    record.DBPort = prmSessions::ParamText(*params, "DBPort");
    record.DBUserName = prmSessions::ParamText(*params, "DBUserName");
    record.DBPassword = prmSessions::ParamText(*params, "DBPassword");
    const TprmConnectionInfo command = prmEngines::CMDConnectionInfo();
    if (const auto* direct = dynamic_cast<const ::TkvcPGConnection*>(GetDB())) record.UseSSL = direct->UseSSL();
    record.SimpleConnection = command.SimpleConnection;
    record.AppGuid = prmEngines::Core()->AppGuid();
    record.Language = command.Language;
    record.DBService = DBService();
    record.DBServicePort = prmEngines::CMDParams()->Values("DBServicePort");
    if (record.DBServicePort.empty()) record.DBServicePort = command.DBServicePort;

    const std::string packer = vqeLauncher::FindPacker();
    std::vector<std::string> written;
    for (const TUserItem* user : vUsers) {
        if (!vqeLauncher::IsSafeFileName(user->LoginName)) {
            prmClasses::LogWriteln("Cannot build a launcher for user %d: the log-in name is no file name", {user->ID});
            continue;
        }
        record.UserName = user->LoginName;
        const std::string target = (std::filesystem::path(vFolder) / user->LoginName).string();
        vqeLauncher::WriteLauncherCopy(program, target, vqeLauncher::LauncherRecordJson(record, {}, {}, true), packer);
        written.push_back(target);
    }
    prmClasses::LogWriteln("Launchers: %d copies in \"%s\"", {Integer(written.size()), vFolder});
    return written;
}
