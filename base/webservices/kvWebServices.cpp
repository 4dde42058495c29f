/*
 * Connects the service frame's start, stop, wait and console hooks to the shared registry of web
 * servers, and drives certificate renewal for servers that have ACME settings. Renewal has two
 * entrances that meet in RenewNow: a console command runs it directly, while the idle check runs
 * it on a TAcmeRenewThread. The thread object and the last error are shared between threads under
 * FRenewLock. An ended thread stays in place until ReapRenewal collects its error, so every start
 * is preceded by that call.
 */
#include "base/webservices/kvWebServices.h"

#include "base/commons/kvUtils.h"
#include "base/web/kvWebElementsLibraries.h"

#include "platform/rtl/rtlUnicode.h"

#include <iostream>
#include <limits>

// --- TWebAppService --------------------------------------------------------------------------

void TWebAppService::DoStart() {
    TServiceApp::DoStart();
    TWebServers& servers = kvWebModules::WebServers();
    // An empty registry is only logged, so the frame still starts without any server.
    if (servers.Count() == 0)
        kvLogs::WriteLn(lglInfo, "Server is not created yet");
    else if (servers.Started())
        kvLogs::WriteLn(lglInfo, "Server is already started");
    else
        servers.Start();
}

void TWebAppService::DoStop() {
    TServiceApp::DoStop();
    TWebServers& servers = kvWebModules::WebServers();
    if (servers.Started())
        servers.Stop();
    else
        kvLogs::WriteLn(lglInfo, "Server is already stopped");
}

void TWebAppService::Wait() {
    // The listeners end once the servers stop, which a signal asks for here;
    // the registry's own Wait could not be interrupted.
    while (kvWebModules::WebServers().Started() && !Terminated()) {
        // This loop occupies the main thread, so calls that other threads hand to it would stay
        // queued unless they are run here.
        rtl::ProcessPending(10);
        HandleSignals(20);
    }
    // The loop also ends when the frame is terminated, so this last wait covers servers that are
    // still winding down. Signals are no longer handled from here on.
    kvWebModules::WebServers().Wait();
}

void TWebAppService::DoShutdown() {
    TServiceApp::DoShutdown();
    kvWebModules::WebServers().Disconnect();
}

void TWebAppService::DoPrepareConsole() {
    TServiceApp::DoPrepareConsole();
    // The leading true makes each of these commands synchronised: the console thread waits for it
    // to finish before reading the next line.
    Commands->Add(
        true, "Info",
        [](TStrings&) {
            std::cout << "Connection count:" << kvWebModules::WebServers().Default()->Count() << std::endl;
        },
        "Get info of current connections");
    Commands->Add(
        true, "Open", [this](TStrings& P) { OpenWebBrowser(P); }, "Open Default WebBrowser");
    Commands->Add(
        true, "MakeCert", [this](TStrings& P) { MakeCert(P); }, "Make certificate and private key files");
    Commands->Add(
        true, "RenewCert", [this](TStrings& P) { RenewCert(P); }, "Renew certificate Let's encrypts");
    Commands->Add(
        true, "Flush", [](TStrings&) { std::cout << "All logs now flushed" << std::endl; }, "Clear all execution logs");
    Commands->Add(
        true, "Reload", [](TStrings&) {}, "Reload data");
}

void TWebAppService::OpenWebBrowser(TStrings& Params) {
    TWebServers& servers = kvWebModules::WebServers();
    if (servers.Count() == 0) {
        std::cout << "No server exists" << std::endl;
        return;
    }
    if (!servers.Started()) {
        kvLogs::WriteLn(lglError, "Server is not started");
        return;
    }
    TmodWebServer* server = servers.Default();
    TmodModules& modules = server->Modules();
    if (modules.Count() == 0) {
        std::cout << "No modules exists" << std::endl;
        return;
    }
    TmodModule* module = nullptr;
    if (Params.Count() > 0) {
        // The typed name is trimmed and lower-cased before the lookup, so " Shop " searches for
        // "shop".
        module = modules.Find(rtl::AnsiLowerCase(rtl::Trim(Params[0])));
        if (module == nullptr) return;
    } else {
        // Items(0) exists here because an empty module list has already returned above.
        module = modules.Default() != nullptr ? modules.Default() : modules.Items(0);
    }
    auto* webModule = dynamic_cast<TmodWebModule*>(module);
    // When run as a console command, this exception is caught and logged by
    // TExecuteCommand::Execute.
    if (webModule == nullptr) throw EInvalidCast("Invalid class typecast");
    kvWebServices::OpenInDefaultBrowser(webModule->GetDefaultURL());
}

void TWebAppService::MakeCert(TStrings&) {}

void TWebAppService::RenewCert(TStrings&) {
    TWebServers& servers = kvWebModules::WebServers();
    for (Int64 i = 0; i < servers.Count(); ++i) {
        auto* server = dynamic_cast<TWebAppServer*>(servers.Servers(i));
        if (server != nullptr && server->IsSecure()) {
            // Renews at once, however many days the certificate has left, and keeps the main
            // thread busy until done. Errors go up to the caller and are not stored in
            // LastRenewError.
            server->Renew(false);
            return;
        }
    }
}

// --- TWebAppServer ---------------------------------------------------------------------------

TWebAppServer::TWebAppServer() = default;

TWebAppServer::~TWebAppServer() {
    // The renewal thread uses this server's settings and log, so it has to end before the members
    // are destroyed.
    WaitRenewal();
    StopForDestruction();
}

void TWebAppServer::RenewNow() {
    // Runs on the caller's thread or the renewal thread and reads the settings without a lock, so
    // they must not change while a renewal runs.
    kvWebModules::RenewCertificate(FAcmeDomain, FAcmeEmail, CertificateFile, PrivateKeyFile, FAcmeChallengeDir,
                                   FAcmeStaging, [this](const std::string& S) { AcmeLog(S); });
}

void TWebAppServer::Renew(bool Threaded) {
    if (!Threaded) {
        RenewNow();
        return;
    }
    // Renewing() only tests whether a thread object exists, so a finished one would block a new
    // renewal if it were not collected first.
    ReapRenewal();
    if (!Renewing()) StartRenewal();
}

void TWebAppServer::StartRenewal() {
    auto thread = std::make_unique<TAcmeRenewThread>(this);
    // Ownership moves into FRenewThread below, so this plain pointer is kept for the Start call
    // outside the lock.
    TAcmeRenewThread* started = thread.get();
    {
        const std::lock_guard lock(FRenewLock);
        FRenewThread = std::move(thread);
    }
    started->Start();
}

void TWebAppServer::ReapRenewal() {
    std::unique_ptr<TAcmeRenewThread> ended;
    {
        const std::lock_guard lock(FRenewLock);
        if (!FRenewThread || !FRenewThread->Finished()) return;
        ended = std::move(FRenewThread);
    }
    // The thread has left the field by now, so joining and reading its message need no lock. An
    // empty message clears the error of an earlier failure.
    ended->WaitFor();
    const std::lock_guard lock(FRenewLock);
    FLastRenewError = ended->ErrorMsg();
}

bool TWebAppServer::Renewing() const {
    const std::lock_guard lock(FRenewLock);
    return FRenewThread != nullptr;
}

std::string TWebAppServer::LastRenewError() const {
    const std::lock_guard lock(FRenewLock);
    return FLastRenewError;
}

void TWebAppServer::WaitRenewal() {
    std::unique_ptr<TAcmeRenewThread> running;
    {
        const std::lock_guard lock(FRenewLock);
        // Taking the thread out under the lock but joining it outside lets Renewing() and
        // LastRenewError() answer during a long wait.
        running = std::move(FRenewThread);
    }
    if (!running) return;
    running->WaitFor();
    const std::lock_guard lock(FRenewLock);
    FLastRenewError = running->ErrorMsg();
}

bool TWebAppServer::CheckRenewal() {
    // A renewal that has ended makes room for another: one that failed is
    // tried again, one that succeeded left a certificate that is not due.
    ReapRenewal();
    if (FAcmeDomain.empty() || FAcmeEmail.empty() || FAcmeChallengeDir.empty() || Renewing()) return false;
    const int daysLeft = kvWebModules::GetCertDaysLeft(CertificateFile);
    // With the default of 30, a result of 31 returns false while 30 or less starts a renewal. The
    // largest int never starts one, even if the threshold is set that high.
    if (daysLeft == std::numeric_limits<int>::max() || daysLeft > FAcmeRenewDaysBefore) return false;
    Log("ACME: certificate expires in " + std::to_string(daysLeft) + " day(s), starting renewal");
    StartRenewal();
    return true;
}

void TWebAppServer::AcmeLog(const std::string& S) {
    Log(S);
}

void TWebAppServer::DoLog(const std::string& S) {
    TmodWebServer::DoLog(S);
    const TLogDispatcher* log = kvLogs::Log();
    if (log != nullptr && log->Enabled()) kvLogs::WriteLn(lglInfo, S);
}

void TWebAppServer::DoStarting() {
    TmodWebServer::DoStarting();
    LoadConfig();
}

void TWebAppServer::DoIdle() {
    TmodWebServer::DoIdle();
    (void)CheckRenewal();
}

// --- TAcmeRenewThread ------------------------------------------------------------------------

TAcmeRenewThread::TAcmeRenewThread(TWebAppServer* AServer) : TThread(true), FServer(AServer) {}

TAcmeRenewThread::~TAcmeRenewThread() {
    // Waits here, while FErrorMsg still exists, because Execute may be writing to it.
    TerminateAndWait();
}

void TAcmeRenewThread::Execute() {
    FErrorMsg.clear();
    try {
        FServer->RenewNow();
    } catch (const std::exception& e) {
        // The message is kept instead of letting the exception leave the thread; ReapRenewal or
        // WaitRenewal copies it to the server after the join.
        FErrorMsg = e.what();
    }
}

// --- the unit --------------------------------------------------------------------------------

namespace kvWebServices {

void OpenInDefaultBrowser(const std::string& URL) {
    kvUtils::OpenURL(URL);
}

void LibDownloadSources(const std::string& Folder) {
    kvWebElements::Libraries().DownloadSources(Folder, [](bool& Cancel) {
        rtl::ProcessPending(10);
        // Ctrl+C ends a download run as a command of the command line too.
        if (App != nullptr) App->HandleSignals(20);
        // Without a frame the download cannot be cancelled from here and runs to its end.
        Cancel = App != nullptr && App->Terminated();
    });
}

} // namespace kvWebServices
