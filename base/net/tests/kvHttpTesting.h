#pragma once

// A tiny HTTP/1.1 server on loopback for the tests of the message layer, and
// curl as its client. Each request line is read within the default limits,
// parsed, its header received into a TwebRequest, and a handler answers
// through a TwebResponse; the connection stays for the next request while
// the request and the response keep it alive (and the response had a
// length). A refused request gets its status and the connection is closed.

#include "base/net/kvModules.h"
#include "base/net/kvServers.h"

#include "testing/kvRunTool.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

using THttpHandler = std::function<void(TwebRequest& Request, TwebResponse& Response)>;

class THttpTestServer {
public:
    explicit THttpTestServer(THttpHandler Handler) : FHandler(std::move(Handler)) {
        FServer = rtl::New<TkvSimpleServer>(false, "127.0.0.1", "0", 0,
                                            [this](TkvConnectionStream* Stream) { Serve(*Stream); });
        FServer->Start(true);
    }
    ~THttpTestServer() { FServer->Stop(); }
    THttpTestServer(const THttpTestServer&) = delete;
    THttpTestServer& operator=(const THttpTestServer&) = delete;

    std::string URL(const std::string& Path) { return "http://127.0.0.1:" + FServer->UsedPort() + Path; }

    // Options of the module that answers (copied into every request).
    TmodCommunicateUsing Use;

private:
    void Serve(TkvConnectionStream& Stream) {
        Stream.SetEndOfLine("\r\n");
        try {
            std::string line;
            if (!kvModules::ReadRequestLine(Stream, line)) {
                Stream.Disconnect();
                return;
            }
            if (line.empty()) return; // the line break after a body
            TwebRequest request(nullptr, &Stream);
            request.Use = Use;
            request.Info.Raw = line;
            kvModules::ParseHttpHead(line, request.Info.Method, request.Info.URI, request.Info.Protocol);
            kvModules::ParseURI(request.Info.URI, request.Info.Path, request.Info.Query);
            kvModules::ParseQuery(request.Info.Query, request.Params());
            request.ReceiveHeader(false);

            TwebResponse response(&request);
            response.SetTrigger(true);
            FHandler(request, response);
            if (!response.IsHeaderSent() && response.Answer() != hrNone) response.SendHeader(true);
            const bool keep = request.KeepAlive && response.Header().FindField("Content-Length") != nullptr;
            if (!keep) Stream.Disconnect();
        } catch (const EmodRequestRefused& E) {
            kvModules::SendRefusal(Stream, E.Status());
            Stream.Disconnect();
        }
    }

    THttpHandler FHandler;
    std::unique_ptr<TkvSimpleServer> FServer;
};

// curl -s with the arguments; its standard output.
inline std::string Curl(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"curl", "-s", "--max-time", "10"});
    return RunTool(Args);
}

} // namespace kvtest
