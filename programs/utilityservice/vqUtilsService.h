#pragma once

// The utility service's host: the service application (TVQUtilsApp, its
// console commands and certificate maker) and its one web server
// (TutilsServer, which reads "Toolhost.conf" each time it starts).
//
// The web modules are registered for TutilsServer in the service's order:
// home, notes, fileserver (alias "fs"), tasks; those not built yet are left
// out. A console command that talks to the file server goes over the
// network like any client (vqFilesClient), never into the server's state.

#include "base/webservices/kvWebServices.h"

#include <string>
#include <vector>

class TutilsServer : public TWebAppServer {
public:
    TutilsServer();
    ~TutilsServer() override;
    std::string ClassName() const override { return "TutilsServer"; }

protected:
    // Port, TLS files, home path and every module's alias, keep-alive and
    // compression from the configuration.
    void LoadConfig() override;
};

class TVQUtilsApp : public TWebAppService {
public:
    TVQUtilsApp();
    explicit TVQUtilsApp(std::vector<std::string> Params);
    std::string ClassName() const override { return "TVQUtilsApp"; }
    void Created() override;

    // A self-signed certificate and its key in the work folder, naming the
    // configured host (CertificateHosts).
    void MakeCert(TStrings& Params) override;

protected:
    void DoInit() override;
    void DoInstall() override;
    // Starts the server, then prints the address of the sign-in page.
    void DoStart() override;
    void DoPrepareConsole() override;

private:
    void SetIdentity();
};

namespace vqUtilsService {

// "UNHANDLED <class>: <message>" for the exception (and CR LF and the stack
// trace when it carries one): the line the program prints before it ends
// with exit code 2.
std::string UnhandledText(const std::exception_ptr& E);
// The names a certificate of the service is made for: the configured host,
// or localhost and 127.0.0.1 when none is configured or it is one of them.
std::vector<std::string> CertificateHosts(const std::string& Host);
// The address of the sign-in page of the started server: scheme, localhost
// (or the configured host), the port and the home module's "auth".
std::string SignInAddress();
// The main block: the server "Utils" in the registry, then the frame. The
// process's exit code.
int Main(std::vector<std::string> Params);

} // namespace vqUtilsService
