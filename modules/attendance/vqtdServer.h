#pragma once

// The attendance relay: a data-command server beside one fingerprint reader.
// Every finger the reader captures is compared with the templates the relay
// holds; the first match stores a punch (employee, finger, time) in the
// relay's SQLite file. The salaries side pushes employees and templates
// ("Sync") and reads the punches back ("ReadAttc", "ReadLastAttc"; see
// vqtdClients.h).
//
//   auto relay = rtl::New<TvqeAttendance>();
//   relay->SetDevice(std::move(reader));      // any TCustomFingerPrintDevice
//   relay->SetPassword(secret);                 // the shared secret
//   relay->SetCertificate(certFile, keyFile);   // TLS (PEM files)
//   relay->Start(true);                         // 127.0.0.1:980
//
// Safety. The relay does not start without a shared secret, nor without the
// certificate and key the administrator installs: it speaks only TLS unless
// SetAllowPlainOnLoopback allows the clear and it is bound to a loopback
// address (the secret and the employees' data never cross a network in
// the clear). It listens on
// 127.0.0.1 unless SetBind names another address; a "Sync" profile is read
// strictly (vqtdClasses::DecodeSyncData) and inflated within a limit, so a
// payload that is not whole changes nothing; a request line that does not carry the shared secret (Password)
// is refused and logged by the protocol, and its connection closed. The
// database folder is made 0700 and the database file 0600: the templates and
// punches are the employees' own.
//
// All database work goes through one TvqtdDBManager (vqtdDBManager() unless a
// relay is given its own), whose operations take turns on its one connection.

#include "modules/attendance/vqtdClasses.h"

#include "core/users/vqClasses.h"

#include "framework/protocols/pdcServers.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TprmSQLiteConnection;
class TkvcSQLTransaction;

// The relay's database: "vqtd.db3" in its data folder, made (or brought up to
// date) from the schema projects of its schema folder when the manager is
// made; a database that could not be prepared stays inactive.
class TvqtdDBManager : public TObject {
public:
    TvqtdDBManager(std::string vDataFolder, std::string vSchemaFolder);
    ~TvqtdDBManager() override;
    std::string ClassName() const override { return "TvqtdDBManager"; }

    // The data folder followed by "vqtd.db3"; reading it makes the folder
    // (0700) when missing.
    std::string DBName() const;
    // The database was prepared and its file is there.
    bool Active() const;

    // Compares a capture with every stored template (the order the database
    // gives) and stores a punch for the first match; whether one was stored.
    bool Check(TCustomFingerPrintDevice& vDevice, const std::string& vData, Integer vQuality);
    // Stores the employees (those left out stay, inactive) and templates (a
    // pair stored again is replaced) in one transaction; false, with nothing
    // changed, when any statement fails.
    bool Sync(const TvqtdData& vData);
    // Every stored punch by its number, with the badge of its employee.
    std::unique_ptr<TvqtdData> ReadAttc();
    TvqtdLastData ReadLastAttc();

    // Runs after every matching attempt with its answer and the reader (the
    // feedback a reader may give); it must not wait.
    std::function<void(bool vAccepted, TCustomFingerPrintDevice& vDevice)> OnChecked;

private:
    bool PrepareDB();
    // Connects for one operation and disconnects after it, one operation at a time.
    class TSpan;

    std::string FDataFolder;
    std::string FSchemaFolder;
    bool FDBOK = false;
    std::unique_ptr<TprmSQLiteConnection> FConnection;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    mutable std::mutex FLock;
};

namespace vqtdServer {
// Where the process-wide manager keeps its file ($XDG_DATA_HOME/vqeData
// unless set) and reads its schema (the application's "resource/relay"
// unless set); read when the manager is made.
void SetDataFolder(const std::string& vFolder);
std::string DataFolder();
void SetSchemaFolder(const std::string& vFolder);
std::string SchemaFolder();
} // namespace vqtdServer

// The process-wide manager, made on the first call.
TvqtdDBManager& vqtdDBManager();

// A notice for whoever watches a relay run as a service: a line
// "caption: text" in the application log (a service has no desktop to show
// a box on). For the host; the relay itself does not call it.
void PopServiceBox(const std::string& vCaption, const std::string& vText);

class TvqCommandListener : public TpdcDataCommandListener {
public:
    std::string ClassName() const override { return "TvqCommandListener"; }
};

class TvqeAttendance : public TpdcDataCommandServer {
public:
    TvqeAttendance();
    ~TvqeAttendance() override;
    std::string ClassName() const override { return "TvqeAttendance"; }
    // Port "980" and the three commands.
    void Created() override;

    // The reader whose captures are checked (owned); bound to OnCheck.
    TCustomFingerPrintDevice* Device() const { return FDevice.get(); }
    void SetDevice(std::unique_ptr<TCustomFingerPrintDevice> vDevice);
    // The manager the commands and captures use; vqtdDBManager() unless set.
    TvqtdDBManager& DBManager() const;
    void SetDBManager(TvqtdDBManager* vManager) { FDBManager = vManager; }

    // TLS with the certificate (a PEM chain, leaf first) and its PEM key.
    void SetCertificate(const std::string& vCertificateFile, const std::string& vPrivateKeyFile);
    // Serving in the clear: refused unless allowed here and bound to a loopback address.
    bool AllowPlainOnLoopback() const { return FAllowPlainOnLoopback; }
    void SetAllowPlainOnLoopback(bool vAllow) { FAllowPlainOnLoopback = vAllow; }

    TOnFPImage OnImage;
    TOnFPInfo OnInfo;
    // Accepts a capture when it stored a punch.
    void OnCheck(TObject* Sender, const std::string& vData, Integer vQuality, bool& vAccept);

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override;
    // Refuses to start (raises, and says why in the application log) while
    // no shared secret is set, while its certificate or key file is missing,
    // or in the clear where that is not allowed.
    void DoStarting() override;
    // The base's start, then the reader connected.
    void DoStart() override;

private:
    std::unique_ptr<TCustomFingerPrintDevice> FDevice;
    TvqtdDBManager* FDBManager = nullptr;
    bool FAllowPlainOnLoopback = false;
};

// The relay's commands: each runs DoExecuteCommand and, when that raises,
// logs "Error Execute Command[class]: reason" and answers without "OK".
class TDBCommand : public TpdcDataCommand {
public:
    explicit TDBCommand(TpdcDataCommandConnection* AConnection) : TpdcDataCommand(AConnection) {}
    std::string ClassName() const override { return "TDBCommand"; }
    void Execute(TStreamData& Answer) override;

protected:
    virtual void DoExecuteCommand(TStreamData& /*Answer*/) {}
    TvqtdDBManager& DBManager() const;
};

class TDBSyncCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBSyncCommand"; }

protected:
    void DoExecuteCommand(TStreamData& Answer) override;
};

class TDBReadAttcCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBReadAttcCommand"; }

protected:
    void DoExecuteCommand(TStreamData& Answer) override;
};

class TDBReadLastAttcCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBReadLastAttcCommand"; }

protected:
    void DoExecuteCommand(TStreamData& Answer) override;
};
