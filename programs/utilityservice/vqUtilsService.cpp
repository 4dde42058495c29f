#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/vqCore.h"
#include "programs/utilityservice/vqFileCommands.h"
#include "programs/utilityservice/fileserver/vqFileServerModule.h"
#include "programs/utilityservice/notes/vqNotesModule.h"
#include "programs/utilityservice/home/vqHome.h"
#include "programs/utilityservice/tasks/vqTasksModule.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "base/net/kvOpenSSLUtils.h"
#include "base/web/kvWebElementsModule.h"
#include "base/web/kvWebElementsTree.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The modules in the service's order; unit initialisation of the host.
struct TModuleRegistrar {
    TModuleRegistrar() {
        TkvRegisteredModules& modules = kvModules::RegisteredModules();
        const auto server = TmodModuleServerClass::Of<TutilsServer>();
        modules.RegisterModule("home", "", server, TmodModuleClass::Of<THomeModule>(), false);
        modules.RegisterModule("notes", "notes", server, TmodModuleClass::Of<TNotesModule>(), false);
        modules.RegisterModule("fileserver", "fs", server, TmodModuleClass::Of<TFileServerModule>(), false);
        modules.RegisterModule("tasks", "tasks", server, TmodModuleClass::Of<TTasksWebModule>(), false);
    }
};
const TModuleRegistrar gModuleRegistrar;

// The alias each module was registered with, the default of its "alias" key.
std::string RegisteredAlias(const std::string& Name) {
    static const std::map<std::string, std::string> aliases{
        {"home", ""}, {"notes", "notes"}, {"fileserver", "fs"}, {"tasks", "tasks"}};
    const auto it = aliases.find(rtl::LowerCase(Name));
    return it == aliases.end() ? std::string() : it->second;
}

} // namespace

// --- TutilsServer --------------------------------------------------------------------------------

TutilsServer::TutilsServer() = default;

TutilsServer::~TutilsServer() {
    StopForDestruction();
}

void TutilsServer::LoadConfig() {
    TWebAppServer::LoadConfig();
    TCore& core = vqCore::Core();
    const TConfSection& main = core.Main();
    SetPort(main.ReadString("port", "10905"));
    // A restart binds the port again while the connections the last run
    // closed still wait out their TIME_WAIT.
    SetReuseAddress(true);
    SetIsSecure(vqCore::ReadYesNo(&main, "ssl", false));
    if (IsSecure()) {
        CertificateFile = vqCore::PathBelow(main.ReadString("certificate", "./certificate.pem"), core.WorkPath());
        PrivateKeyFile = vqCore::PathBelow(main.ReadString("privatekey", "./privatekey.pem"), core.WorkPath());
    }
    const std::string homePath = kvUtils::IncludePathDelimiter(
        vqCore::PathBelow(main.ReadString("homepath", "webApp/web"), core.ProgramPath()), true);
    const bool keepAlive = vqCore::ReadYesNo(&main, "keepalive", false);
    const bool compress = vqCore::ReadYesNo(&main, "compress", false);

    // The pages' captions in each language: languages/<language>.json beside
    // the program, read again at every start.
    kvWebElements::InitLanguages(core.ProgramPath() + "languages");

    TmodWebModules& modules = Modules();
    for (Int64 i = 0; i < modules.Count(); ++i) {
        TmodModule* module = modules.Items(i);
        const TConfSection* section = core.Config().GetSection(module->Name());
        module->SetAliasName(kvConfigs::ReadString(section, "alias", RegisteredAlias(module->Name())));
        module->SetUseKeepAlive(keepAlive ? ovUndefined : ovNo);
        module->SetUseCompressing(compress ? ovUndefined : ovNo);
        if (auto* web = dynamic_cast<TkvwWebModule*>(module)) {
            web->Web().AppPath = core.ProgramPath();
            if (web->Web().Assets()) web->Web().Assets()->SetLogoFile(core.ProgramPath() + "vq.svg");
            web->Web().PublicPath = homePath;
            // The module's own address leads to its default page ("/fs/" to
            // "/fs/browse/"), as the navigation's links do, unless the module
            // leads it elsewhere itself (home: to "auth").
            const TkvwRegisterdSchema* page = web->Web().DefaultSchema();
            std::string& fallback = web->Web().FallbackTo;
            if (page != nullptr && !page->Name().empty() &&
                (fallback.empty() || fallback.ends_with(page->Name() + "/")))
                fallback = (web->AliasName().empty() ? "" : web->AliasName() + "/") + page->Name() + "/";
        }
    }
    // A file whose stamp the browser holds is answered "not modified".
    kvUtils::DeveloperMode = false;
}

// --- TVQUtilsApp ---------------------------------------------------------------------------------

TVQUtilsApp::TVQUtilsApp() {
    SetIdentity();
}

TVQUtilsApp::TVQUtilsApp(std::vector<std::string> Params) : TWebAppService(std::move(Params)) {
    SetIdentity();
}

void TVQUtilsApp::SetIdentity() {
    Name = "vqUtilsService";
    Title = "Velqor Utils Service";
    Description = "Velqor Utils";
    Group = "VelqorUtils_v1";
    Organization = "Velqor";
}

void TVQUtilsApp::Created() {
    TWebAppService::Created();
    // The configuration file is "Toolhost.conf" whatever the program file is called.
    NativeName = "Toolhost";
}

void TVQUtilsApp::DoInit() {
    TWebAppService::DoInit();
    TCore& core = vqCore::Core();
    if (!core.GeneratedAdminPassword().empty())
        WriteLine(cclYellow, "The store was created without \"adminpassword\"; the password of admin is: " +
                                 core.GeneratedAdminPassword() + " (shown this once)");
    AutoStart = vqCore::ReadYesNo(&core.Main(), "autostart", false);
}

void TVQUtilsApp::DoStart() {
    TWebAppService::DoStart();
    const std::string address = vqUtilsService::SignInAddress();
    if (!address.empty()) WriteLine(cclGreen, "Sign in at " + address);
}

void TVQUtilsApp::DoInstall() {
    TWebAppService::DoInstall();
    const TCore& core = vqCore::Core();
    fs::create_directories(core.WorkPath() + "data");
    fs::create_directories(Path + "commands");
    fs::create_directories(Path + "scripts");
}

void TVQUtilsApp::DoPrepareConsole() {
    TWebAppService::DoPrepareConsole();
    if (TConsoleCommand* open = Commands->Find("Open")) open->Note = "Open a web page: open [tasks|files|notes|admin]";
    vqFileCommands::AddCommands(*Commands);
    Commands->Add(
        true, "MakeKey", [](TStrings& P) { vqFileCommands::MakeKey(P); },
        "Make an API key: makekey <username> [upload] [delete] [overwrite] [all] [note]");
}

void TVQUtilsApp::MakeCert(TStrings&) {
    const TCore& core = vqCore::Core();
    const std::string work = core.WorkPath();
    const std::vector<std::string> hosts = vqUtilsService::CertificateHosts(core.Main().ReadString("host"));
    if (!kvOpenSSLUtils::MakeCertificate(work + "certificate.pem", work + "privatekey.pem", "Velqor Utils", "Utils",
                                         "SY", "", 2048, 0, 1024, hosts))
        throw Exception("Cannot make the certificate in \"" + work + "\"");
    std::cout << "Certificate files generated in " << work << std::endl;
    std::string names;
    for (const std::string& host : hosts)
        names += (names.empty() ? "" : ", ") + host;
    std::cout << "  for the hosts " << names << std::endl;
}

// --- the program ---------------------------------------------------------------------------------

namespace vqUtilsService {

std::vector<std::string> CertificateHosts(const std::string& Host) {
    const std::string host = rtl::Trim(Host);
    const bool local = host.empty() || host == "localhost" || host == "127.0.0.1";
    if (local) return {"localhost", "127.0.0.1"};
    return {host};
}

std::string SignInAddress() {
    TWebServers& servers = kvWebModules::WebServers();
    TmodWebServer* server = servers.Started() ? servers.Default() : nullptr;
    if (server == nullptr) return {};
    const TmodModule* home = server->Modules().Find("home");
    if (home == nullptr) return {};
    std::string host = rtl::Trim(vqCore::Core().Main().ReadString("host"));
    if (host.empty()) host = "localhost";
    return std::string(server->IsSecure() ? "https://" : "http://") + host + ":" + server->UsedPort() +
           (home->AliasName().empty() ? "" : "/" + home->AliasName()) + "/auth";
}

std::string UnhandledText(const std::exception_ptr& E) {
    return "UNHANDLED " + kvServices::ExceptionInfo(E);
}

int Main(std::vector<std::string> Params) {
    // The store, the keys, the uploads and the folders the service makes are
    // its owner's alone, whatever the caller's mask.
    ::umask(077);
    int code = 0;
    try {
        kvWebModules::WebServers().AddServer("Utils", rtl::New<TutilsServer>(), {wsoOwnIt, wsoDefault});
        std::unique_ptr<TServiceApp> app = rtl::New<TVQUtilsApp>(std::move(Params));
        App = app.get();
        {
            const rtl::TScopeFail unset([]() noexcept { App = nullptr; });
            app->Run();
        }
        kvWebModules::WebServers().Stop();
        app.reset();
        App = nullptr;
    } catch (...) {
        std::cout << UnhandledText(std::current_exception()) << std::endl;
        code = 2;
    }
    if (kvWebModules::WebServers().Started()) kvWebModules::WebServers().Stop();
    vqCore::SetCore(nullptr);
    return code;
}

} // namespace vqUtilsService
