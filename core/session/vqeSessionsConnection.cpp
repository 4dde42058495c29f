// Part of the unit vqeSessions: the session's connection, direct or through the data server.

#include "core/session/vqeSessions.h"

#include "core/dataserver/vqdsDB.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"

namespace {

// The session's connection through the data server: every request under the
// connection's lock, the program named to the server, and with the local
// option "SlowNetwork" a long read time-out for the stream the connect makes.
class TvqeDBServiceConnection : public TvqdsPGConnection {
public:
    std::string ClassName() const override { return "TvqeDBServiceConnection"; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TvqeDBServiceConnection>(); }
    void Created() override {
        TvqdsPGConnection::Created();
        SetUseLock(true);
        SetAppName(prmEngines::Core()->AppPureName());
    }

protected:
    void DoConnect() override {
        const bool slow = prmEngines::OptionManager()->GetOption("SlowNetwork")->AsBoolean();
        if (!slow) {
            TvqdsPGConnection::DoConnect();
            return;
        }
        const Integer timeOut = vqeSessions::SlowNetworkReadTimeOut;
        vqdsTempReadTimeOut = timeOut;
        // A stream already pooled for the server takes none, and the time-out
        // is not left for an unrelated connection to find.
        struct TUnused {
            Integer Value;
            ~TUnused() {
                Integer expected = Value;
                vqdsTempReadTimeOut.compare_exchange_strong(expected, 0);
            }
        } unused{timeOut};
        TvqdsPGConnection::DoConnect();
    }
};

// The command line's choice: the "DBService" switch, else the connection
// record's flag when the command line carries one.
bool CMDDBService(std::string& vPort) {
    const TStringList* params = prmEngines::CMDParams();
    const TprmConnectionInfo info = prmEngines::IsCMDConnection() ? prmEngines::CMDConnectionInfo() : TprmConnectionInfo();
    // A record that could not be read names no database.
    const bool record = !info.DBName.empty();
    vPort = params->Values("DBServicePort");
    if (vPort.empty() && record) vPort = info.DBServicePort;
    if (params->IndexOfName("DBService") >= 0) return prmStrings::StrToBoolEx(params->Values("DBService"), false);
    return record && info.DBService;
}

} // namespace

std::unique_ptr<TkvcSQLConnection> TvqeSession::DoCreateConnection() {
    std::string port;
    if (!CMDDBService(port)) return TprmPGSession::DoCreateConnection();
    std::unique_ptr<TvqeDBServiceConnection> connection = rtl::New<TvqeDBServiceConnection>();
    connection->SetServicePort(port);
    return connection;
}

bool TvqeSession::ThroughDataServer() {
    return dynamic_cast<TvqdsSQLConnection*>(GetDB()) != nullptr;
}
