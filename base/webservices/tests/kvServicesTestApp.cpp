// A small service program for the tests: a web application service with one
// web server when "-port=N" is given, and a command "Fail" that raises.
// "-failstart" makes its start raise.

#include "base/webservices/kvWebServices.h"

class TTestService : public TWebAppService {
public:
    TTestService() {
        Name = "kvtestsvc";
        Title = "Test Service";
        Description = "The service frame's test program";
    }
    std::string ClassName() const override { return "TTestService"; }

protected:
    void DoInit() override {
        TWebAppService::DoInit();
        std::string port;
        if (!Arguments->GetValue(port, "-port") || port.empty()) return;
        auto server = rtl::New<TWebAppServer>();
        server->SetPort(port);
        server->SetBind("127.0.0.1");
        server->AddFileModule("files", Path);
        kvWebModules::WebServers().AddServer("test", std::move(server), {wsoDefault});
    }
    void DoStart() override {
        if (Arguments->GetSwitch("-failstart")) throw EInvalidOperation("the test start fails");
        TWebAppService::DoStart();
    }
    void DoPrepareConsole() override {
        TWebAppService::DoPrepareConsole();
        Commands->Add(
            true, "Fail", [](TStrings&) { throw EConvertError("the command fails"); }, "Raise");
    }
};

int main() {
    return kvServices::Run<TTestService>();
}
