#pragma once

// The service frame as a web application: TWebAppService starts, stops and
// waits for the process's registry of web servers (kvWebModules::WebServers)
// and adds console commands for connections, the browser and certificates;
// TWebAppServer renews its TLS certificate over ACME by itself once it nears
// its end.
//
// The program creates its TWebAppServer objects, sets their port, TLS files
// and ACME settings, registers them in the registry and adds their modules;
// nothing here creates servers, modules or certificates.
//
// Threads: the hooks, the idle check and every command run on the main
// thread; an automatic renewal runs on a thread of its own, owned by its
// server, which waits for it before it goes. A renewal that failed is tried
// again at a later idle check.

#include "base/net/kvWebModules.h"
#include "base/webservices/kvServices.h"

#include <memory>
#include <mutex>
#include <string>

class TWebAppServer;

class TWebAppService : public TServiceApp {
public:
    using TServiceApp::TServiceApp;
    std::string ClassName() const override { return "TWebAppService"; }

    // Waits until every enabled server of the registry has stopped; signals
    // (Ctrl+C, a closed terminal, SIGTERM) stop them meanwhile.
    void Wait() override;

    virtual void OpenWebBrowser(TStrings& Params);
    // Does nothing.
    virtual void MakeCert(TStrings& Params);
    // Renews the certificate of the first secure TWebAppServer of the
    // registry, on this thread.
    virtual void RenewCert(TStrings& Params);

protected:
    void DoStart() override;
    void DoStop() override;
    void DoShutdown() override;
    void DoPrepareConsole() override;
};

class TAcmeRenewThread;

class TWebAppServer : public TmodWebServer {
public:
    TWebAppServer();
    // Waits for a renewal still running.
    ~TWebAppServer() override;
    std::string ClassName() const override { return "TWebAppServer"; }

    const std::string& AcmeDomain() const { return FAcmeDomain; }
    void SetAcmeDomain(const std::string& Value) { FAcmeDomain = Value; }
    const std::string& AcmeEmail() const { return FAcmeEmail; }
    void SetAcmeEmail(const std::string& Value) { FAcmeEmail = Value; }
    const std::string& AcmeChallengeDir() const { return FAcmeChallengeDir; }
    void SetAcmeChallengeDir(const std::string& Value) { FAcmeChallengeDir = Value; }
    bool AcmeStaging() const { return FAcmeStaging; }
    void SetAcmeStaging(bool Value) { FAcmeStaging = Value; }
    Integer AcmeRenewDaysBefore() const { return FAcmeRenewDaysBefore; }
    void SetAcmeRenewDaysBefore(Integer Value) { FAcmeRenewDaysBefore = Value; }

    // Threaded: starts a renewal on its own thread unless one runs already,
    // and returns at once. Otherwise renews on this thread and raises what
    // the renewal raises.
    void Renew(bool Threaded);
    // The check of the idle call: starts a renewal when the ACME settings are
    // given, none runs, and the certificate has AcmeRenewDaysBefore days or
    // fewer left. True when it started one.
    bool CheckRenewal();
    // A renewal thread is running.
    bool Renewing() const;
    // The message of the last automatic renewal that failed; "" after one
    // that succeeded or before any ended.
    std::string LastRenewError() const;
    // Waits for a running renewal to end (for tests and shutdown).
    void WaitRenewal();

    void AcmeLog(const std::string& S);

protected:
    // Read the descendant's settings: runs each time the server is about to start.
    virtual void LoadConfig() {}
    void DoLog(const std::string& S) override;
    void DoStarting() override;
    void DoIdle() override;

private:
    friend class TAcmeRenewThread;
    void RenewNow();
    // Frees a renewal thread that has ended, keeping its error.
    void ReapRenewal();
    void StartRenewal();

    std::string FAcmeDomain;
    std::string FAcmeEmail;
    std::string FAcmeChallengeDir;
    bool FAcmeStaging = false;
    Integer FAcmeRenewDaysBefore = 30;
    std::unique_ptr<TAcmeRenewThread> FRenewThread;
    mutable std::mutex FRenewLock; // FRenewThread and FLastRenewError
    std::string FLastRenewError;
};

// One renewal of a server's certificate; its server owns and frees it.
class TAcmeRenewThread : public TThread {
public:
    explicit TAcmeRenewThread(TWebAppServer* AServer);
    ~TAcmeRenewThread() override;
    std::string ClassName() const override { return "TAcmeRenewThread"; }
    // The renewal's error message; "" when it succeeded. Read once Finished().
    const std::string& ErrorMsg() const { return FErrorMsg; }

protected:
    void Execute() override;

private:
    TWebAppServer* FServer;
    std::string FErrorMsg;
};

namespace kvWebServices {

// Opens the URL with the desktop's handler (xdg-open); the URL is its one
// argument, never part of a shell line.
void OpenInDefaultBrowser(const std::string& URL);
// Copies the source files of every web library into Folder for offline use,
// running main-thread calls between the steps and stopping once the frame
// has terminated.
void LibDownloadSources(const std::string& Folder);

} // namespace kvWebServices
