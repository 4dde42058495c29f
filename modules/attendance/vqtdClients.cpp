// The relay's client calls.

#include "modules/attendance/vqtdClients.h"

#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/net/kvOpenSSL.h"
#include "base/net/kvSockets.h"

#include "platform/os/osSettings.h"

#include <arpa/inet.h>

#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

// Opens one connection per call to the relay, sends a single request carrying the shared secret
// and turns the answer into a result. A call builds a stream, wraps it in a writer named after the
// command, fills the writer, and lets Exchange send it and read the reply. The secret, the TLS
// settings and the TLS context are shared by the whole process, and one mutex guards them. The
// settings must be loaded before the context is built, which is why CreateVqtdStream asks for
// Tls() before TlsContext().
std::mutex gSecretLock;
std::string gSecret;
// Read from the settings store on first use unless set before.
std::optional<vqtdClients::TTlsSettings> gTls;
// The client context of gTls.CAFile, made on the first TLS call (under gSecretLock).
std::shared_ptr<TContext> gTlsContext;

// Builds the context once and hands out shared ownership, so a stream keeps its context alive even
// after SetTls has dropped the cached one. gTlsContext is assigned last: if SetVerifyFile raises,
// nothing is cached and the next call tries again.
std::shared_ptr<TContext> TlsContext() {
    std::lock_guard lock(gSecretLock);
    if (gTlsContext == nullptr) {
        kvOpenSSL::InitOpenSSL();
        // The client method verifies the peer's chain; the CA file names the authorities.
        auto context = std::make_shared<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
        // Reads gTls directly because Tls() takes the same non-recursive mutex, which is already
        // held here.
        const std::string caFile = gTls ? gTls->CAFile : std::string();
        if (!caFile.empty()) context->SetVerifyFile(caFile);
        gTlsContext = std::move(context);
    }
    return gTlsContext;
}

// A stream to the relay that starts TLS on its socket as soon as it is
// connected, unless it was made to go in the clear.
class TvqtdClientStream : public TpdcClientSocketStream {
public:
    TvqtdClientStream(const std::string& vHost, const std::string& vPort, std::shared_ptr<TContext> vContext)
        : TpdcClientSocketStream(vHost, vPort), FContext(std::move(vContext)) {}
    ~TvqtdClientStream() override {
        try {
            if (Connected()) Disconnect();
        } catch (const std::exception&) {
        }
        // The socket goes before the TLS context it points to.
        FreeSocket();
    }
    std::string ClassName() const override { return "TvqtdClientStream"; }

protected:
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override {
        // A null socket is passed back untouched, with Err as the base left it. If EnableSSL
        // raises, the local unique_ptr frees the socket on the way out.
        std::unique_ptr<TkvCustomSocket> socket = TpdcClientSocketStream::CreateSocket(Err);
        if (socket != nullptr && FContext != nullptr) {
            // The socket gets a bare pointer; FContext holds the ownership and must outlive it.
            socket->Context = FContext.get();
            // Raises "SSL Connect failed" when the certificate or its name does not pass.
            socket->EnableSSL();
        }
        return socket;
    }

private:
    std::shared_ptr<TContext> FContext;
};

std::string Or(const std::string& vValue, const char* vDefault) {
    return vValue.empty() ? std::string(vDefault) : vValue;
}

// Sends the writer's message with the secret on its request line and reads
// the answer, under the stream's lock as every exchange takes it.
void Exchange(TStreamDataWriter& vWriter) {
    // Enter comes before the guard exists, so Leave runs only for a lock that was taken, and also
    // when a write or read below raises.
    vWriter.Enter();
    struct TLeave {
        TStreamDataWriter& Writer;
        ~TLeave() { Writer.Leave(); }
    } leave{vWriter};
    // With the secret "abc" the line reads "Protocol=VQL;Command=Data;Password=abc;" and a
    // carriage return. Secret() copies under its own lock, so gSecretLock is not held during
    // network traffic.
    vWriter.DoWriteAnsi("Protocol=VQL;Command=Data;Password=" + vqtdClients::Secret() + ";\r");
    vWriter.WriteResponse();
    vWriter.ReadResponse();
}

} // namespace

namespace vqtdClients {

std::string Address(const std::string& vHost, const std::string& vPort) {
    return Or(vHost, DefaultHost) + ":" + Or(vPort, DefaultPort);
}

void SetSecret(const std::string& vSecret) {
    std::lock_guard lock(gSecretLock);
    gSecret = vSecret;
}

std::string Secret() {
    std::lock_guard lock(gSecretLock);
    return gSecret;
}

// Dropping the context makes the next TLS call build one from the new CA file; streams already
// made keep the old one.
void SetTls(const TTlsSettings& vSettings) {
    std::lock_guard lock(gSecretLock);
    gTls = vSettings;
    gTlsContext.reset();
}

TTlsSettings Tls() {
    std::lock_guard lock(gSecretLock);
    // The store is read under the lock, so StoredTls must not take gSecretLock itself. The result
    // is kept even when the store holds nothing, so later changes in the store go unseen until
    // SetTls is called.
    if (!gTls) gTls = StoredTls();
    return *gTls;
}

TTlsSettings StoredTls() {
    TTlsSettings settings;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(SettingsKey)) return settings;
    if (registry.ValueExists("CAFile")) settings.CAFile = registry.ReadString("CAFile");
    // ReadBool is reached only when the value exists; a missing value means TLS on loopback too.
    settings.PlainOnLoopback = registry.ValueExists("PlainOnLoopback") && registry.ReadBool("PlainOnLoopback");
    return settings;
}

// Compares text and resolves no names, so a host name that merely points to loopback gives false,
// as does an empty string.
bool IsLoopback(const std::string& vHost) {
    if (vHost == "localhost" || vHost == "::1") return true;
    in_addr address{};
    return ::inet_pton(AF_INET, vHost.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace vqtdClients

std::unique_ptr<TpdcClientSocketStream> CreateVqtdStream(const std::string& vHost, const std::string& vPort) {
    // Defaults are filled in before the loopback test, so an empty host is judged as 127.0.0.1.
    const std::string host = Or(vHost, vqtdClients::DefaultHost);
    const std::string port = Or(vPort, vqtdClients::DefaultPort);
    const bool plain = vqtdClients::Tls().PlainOnLoopback && vqtdClients::IsLoopback(host);
    std::shared_ptr<TContext> context;
    try {
        // A context that cannot be built ends the call; it does not fall back to the clear. For a
        // plain call the pointer stays null, which tells CreateSocket to skip TLS.
        if (!plain) context = TlsContext();
    } catch (const std::exception& error) {
        prmClasses::LogWriteln("Relay [%s]: %s", {vqtdClients::Address(host, port), std::string(error.what())});
        return nullptr;
    }
    auto stream = std::make_unique<TvqtdClientStream>(host, port, std::move(context));
    try {
        stream->Connect();
    } catch (const std::exception& error) {
        // Reached, but the handshake or the certificate did not pass: nothing was sent.
        if (!plain && std::string_view(error.what()).find("SSL") != std::string_view::npos)
            prmClasses::LogWriteln("Relay [%s]: %s", {vqtdClients::Address(host, port), std::string(error.what())});
        return nullptr;
    }
    if (!stream->Connected()) return nullptr;
    return stream;
}

std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, const std::string& vHost,
                                                        const std::string& vPort) {
    std::unique_ptr<TpdcClientSocketStream> stream = CreateVqtdStream(vHost, vPort);
    if (stream == nullptr) return nullptr;
    std::unique_ptr<TStreamDataWriter> writer = TStreamDataHelper::CreateStreamData(std::move(stream), dpVQL);
    writer->SetName(vName);
    return writer;
}

// The writer only refers to vSocket, so the caller must keep the stream alive longer than the
// writer.
std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, TpdcClientSocketStream& vSocket) {
    std::unique_ptr<TStreamDataWriter> writer = TStreamDataHelper::CreateStreamData(vSocket, dpVQL);
    writer->SetName(vName);
    return writer;
}

bool vqtdSyncData(const std::string& vHost, const std::string& vPort, TvqtdData& vData) {
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("Sync", vHost, vPort);
    if (writer == nullptr) return false;
    // Header and buffer have to be complete before Exchange, which sends the message.
    writer->RegisterHeader("System", "BufferCompressed", true);
    vqtdClasses::CompressData(vData, writer->Buffer());
    Exchange(*writer);
    return writer->Response().IsOK();
}

std::unique_ptr<TvqtdData> vqtdReadAttc(const std::string& vHost, const std::string& vPort) {
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("ReadAttc", vHost, vPort);
    if (writer == nullptr) return nullptr;
    Exchange(*writer);
    // The buffer is decoded only after an "OK", so a refused request is not mistaken for an empty
    // punch list.
    if (!writer->Response().IsOK()) return nullptr;
    auto data = rtl::New<TvqtdData>();
    const TprmBuffer& buffer = writer->Response().Buffer();
    try {
        vqtdClasses::DecompressData(buffer.Memory(), buffer.Count(), *data);
    } catch (const std::exception& error) {
        // A punch list cut short would read as a collection that lost punches.
        prmClasses::LogWriteln("ReadAttc [%s]: %s", {vqtdClients::Address(vHost, vPort), std::string(error.what())});
        return nullptr;
    }
    return data;
}

TvqtdLastData vqtdReadLast(const std::string& vHost, const std::string& vPort) {
    TvqtdLastData last;
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("ReadLastAttc", vHost, vPort);
    // The early returns hand back the untouched record, the same result as a relay that holds no
    // punch.
    if (writer == nullptr) return last;
    Exchange(*writer);
    const TStreamData& answer = writer->Response();
    if (!answer.IsOK()) return last;
    const std::string group = vqtdClients::LastGroup;
    last.ID = answer.GetAsInteger(group, "ID");
    last.Element = answer.GetAsInteger(group, "Element");
    last.Finger = answer.GetAsInteger(group, "Finger");
    last.Date = answer.GetAsDateTime(group, "Date");
    last.Name = answer.GetAsString(group, "Name");
    last.Barcode = answer.GetAsString(group, "Barcode");
    return last;
}
