#include "programs/utilityservice/tasks/vqTaskKinds.h"

#include "base/net/kvSMTPClient.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcPostgre.h"
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The task's parameter object; nothing when the text holds none.
std::unique_ptr<TDON_Object> ParamsObject(const std::string& AParams) {
    if (rtl::Trim(AParams).empty()) return nullptr;
    std::unique_ptr<TDON_Object> root;
    try {
        kvDON::JsonParseString(root, AParams, {});
    } catch (const std::exception&) {
        return nullptr;
    }
    return root;
}

std::string Param(const TDON_Object& Params, std::string_view Name) {
    return kvFields::ReadAsString(Params.FindItem(Name));
}

// A file named in the parameters: a plain name of its folder, which exists.
std::string FileOfFolder(const std::string& Folder, const std::string& Name, const std::string& Extension,
                         const std::string& Missing) {
    if (!vqCore::IsValidName(Name)) throw Exception(Missing);
    const std::string file = Folder + Name + Extension;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) throw Exception(Missing);
    return file;
}

// An INI file's sections, keys in file order.
using TIniSection = std::vector<std::pair<std::string, std::string>>;

std::map<std::string, TIniSection> ReadIni(const std::string& FileName) {
    std::map<std::string, TIniSection> sections;
    std::ifstream in(FileName);
    std::string line, section;
    while (std::getline(in, line)) {
        line = rtl::Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = rtl::LowerCase(rtl::Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t equal = line.find('=');
        if (equal == std::string::npos) continue;
        sections[section].emplace_back(rtl::Trim(line.substr(0, equal)), rtl::Trim(line.substr(equal + 1)));
    }
    return sections;
}

std::string IniValue(const TIniSection& Section, const std::string& Key) {
    for (const auto& [key, value] : Section)
        if (rtl::SameText(key, Key)) return value;
    return {};
}

bool ReadsAsTrue(const std::string& Text) {
    const std::string value = rtl::LowerCase(rtl::Trim(Text));
    return value == "true" || value == "1" || value == "yes" || value == "on";
}

} // namespace

namespace vqTaskKinds {

bool IsDatabaseName(const std::string& AName) {
    if (AName.empty() || AName.size() > 63 || AName[0] == '-' || AName[0] == '.') return false;
    for (const char c : AName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) || c == '_' || c == '$' || c == '-' || c == '.') continue;
        return false;
    }
    return true;
}

} // namespace vqTaskKinds

// --- command tasks ------------------------------------------------------------------------------

void TCommandTask::Execute(std::string& Output, bool& Success) {
    Output.clear();
    try {
        TProcessCommand command;
        GetCommand(command);
        // The log line shows the arguments only: secrets travel in Env.
        kvLogs::WriteLn(lglInfo, "Executing " + vqProcessRunner::BuildCommandLine(command.Exe, command.Params));
        Success = vqProcessRunner::RunProcess(command, {}, Output);
    } catch (const std::exception& e) {
        Success = false;
        Output = e.what();
    }
}

void TPGBackupTask::GetCommand(TProcessCommand& Command) {
    const std::unique_ptr<TDON_Object> params = ParamsObject(Info.Params);
    if (!params) throw Exception("Invalid Params");
    const std::string resource = Param(*params, "resource");
    if (resource.empty()) throw Exception("Invalid Params");
    if (!vqTaskKinds::IsDatabaseName(resource)) throw Exception("Invalid database name");
    TCore& core = vqCore::Core();
    const TDateTime now = FModule ? FModule->Now() : rtl::Now();
    const std::string name = resource + rtl::FormatDateTime("yyyy-mm-dd-hh-nn", now) + ".Backup";
    Info.FileName = name;

    Command.Exe = core.PostgrePath() + "pg_dump";
    if (!vqProcessRunner::FindInPath(Command.Exe)) {
        Command.Exe = "pg_dump";
        if (!vqProcessRunner::FindInPath(Command.Exe)) throw Exception("Missing PostgrePath");
    }
    Command.WorkDir = core.WorkPath();
    Command.Env = {"PGPASSWORD=" + Param(*params, "password")};
    Command.Params = {"-v",
                      "--no-owner",
                      "--no-privileges",
                      "--host",
                      Param(*params, "host"),
                      "--port",
                      Param(*params, "port"),
                      "--username",
                      Param(*params, "userName"),
                      "--blobs",
                      "--format",
                      "custom",
                      "--compress=9",
                      "--file",
                      core.FilesPath() + name,
                      "--dbname=" + rtl::LowerCase(resource)};
}

void TUniversalTask::GetCommand(TProcessCommand& Command) {
    const std::unique_ptr<TDON_Object> params = ParamsObject(Info.Params);
    if (!params) throw Exception("Invalid Params");
    const std::string name = Param(*params, "command");
    if (name.empty()) throw Exception("Invalid Params");
    TCore& core = vqCore::Core();
    const auto ini = ReadIni(FileOfFolder(core.ProgramPath() + "commands/", name, ".ini", "missingSettingFile"));
    const auto settings = ini.find("settings");
    const TIniSection none;
    const TIniSection& section = settings == ini.end() ? none : settings->second;
    Command.Exe = IniValue(section, "CommandPath");
    if (Command.Exe.empty()) throw Exception("missingCommandPath");
    Command.WorkDir = IniValue(section, "WorkingDir");
    if (Command.WorkDir.empty()) Command.WorkDir = core.WorkPath();
    const auto arguments = ini.find("params");
    if (arguments == ini.end()) return;
    for (const auto& [key, value] : arguments->second) {
        if (value.empty()) continue;
        const std::vector<std::string> parts = kvUtils::SplitAt(value, '?');
        if (parts.size() > 2) continue;
        Command.Params.insert(Command.Params.end(), parts.begin(), parts.end());
    }
}

// --- script tasks -------------------------------------------------------------------------------

void TScriptTask::Execute(std::string& Output, bool& Success) {
    Output.clear();
    Success = false;
    const std::unique_ptr<TDON_Object> params = ParamsObject(Info.Params);
    if (!params) throw Exception("Invalid Params");
    const std::string resource = Param(*params, "resource");
    if (!vqTaskKinds::IsDatabaseName(resource)) throw Exception("Invalid database name");
    const std::string file = FileOfFolder(vqCore::Core().ProgramPath() + "scripts/", Param(*params, "script"), ".SQL",
                                          "Missing Script File");
    std::ifstream in(file, std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(Param(*params, "host"));
    connection->SetPort(Param(*params, "port"));
    connection->SetUserName(Param(*params, "userName"));
    connection->SetPassword(Param(*params, "password"));
    connection->SetResource(resource);
    connection->Connect();
    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(script);
    while (command->Fetch()) {
        const TkvcFields* fields = command->Fields();
        for (Int64 i = 0; i < fields->Count(); ++i)
            Output += command->Columns().Items(i)->Name() + ": " + kvFields::ReadAsString(fields->Items(i)) + "\r\n";
    }
    command.reset();
    transaction->Commit();
    Success = true;
    transaction.reset();
    connection->Disconnect();
}

// --- mail tasks ---------------------------------------------------------------------------------

void TMailTask::Execute(std::string& Output, bool& Success) {
    Output.clear();
    Success = false;
    try {
        if (rtl::Trim(Info.Params).empty()) throw Exception("Params is empty");
        const std::unique_ptr<TDON_Object> params = ParamsObject(Info.Params);
        if (!params) throw Exception("invalid Params");
        FHost = Param(*params, "host");
        FPort = Param(*params, "port");
        FUsername = Param(*params, "userName");
        FPassword = Param(*params, "password");
        FFrom = Param(*params, "from");
        FTo = Param(*params, "to");
        FSubject = Param(*params, "subject");
        FBody = Param(*params, "body");
        FUseSSL = ReadsAsTrue(Param(*params, "useSSL"));
        // A port of its own wins over one the host may carry.
        std::string host = FHost;
        if (!FPort.empty()) host = (FHost.find(':') != std::string::npos ? "[" + FHost + "]" : FHost) + ":" + FPort;
        Success = kvSMTPClient::SendEmail(host, FUsername, FPassword, FFrom, FTo, FSubject, FBody, FUseSSL);
        Output = Success ? "success" : "error";
    } catch (const std::exception& e) {
        Success = false;
        Output = std::string("error : ") + e.what();
    }
}

namespace vqTasks {

void RegisterStandardKinds(TTasksModule& AModule) {
    AModule.RegisterTask("PGBackup", [] { return std::make_unique<TPGBackupTask>(); });
    AModule.RegisterTask("Universal", [] { return std::make_unique<TUniversalTask>(); });
    AModule.RegisterTask("Script", [] { return std::make_unique<TScriptTask>(); });
    AModule.RegisterTask("Mail", [] { return std::make_unique<TMailTask>(); });
}

} // namespace vqTasks
