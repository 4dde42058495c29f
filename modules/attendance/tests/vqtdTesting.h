#pragma once

// A relay for the tests: its database in a temporary folder, made from the
// checkout's schema project, the simulated fingerprint reader (a sample
// matches a template equal to it), and the server on a free loopback port
// with a shared secret that the process's calls send, speaking TLS with a
// certificate for localhost and 127.0.0.1 signed by a test authority that
// the process's calls trust.

#include "modules/attendance/vqtdClients.h"
#include "modules/attendance/vqtdServer.h"

#include "core/users/tests/vqUserPassTesting.h"

#include "base/net/tests/kvTlsTesting.h"

#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace vqtdtest {

inline std::string SchemaFolder() {
    // Reached the same way from the relay's tests and the salaries'.
    return kvtest::SourcePath("../attendance/resource");
}

// The application log of the day, read as UTF-8 once it holds vText (or after 10 s).
inline std::string WaitForAppLog(const std::string& vText) {
    const std::string file = pmpUtils::AppLogFolder() + pmpUtils::AppLogName("", rtl::Now());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    for (;;) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text = rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() & ~size_t{1});
        if (text.find(vText) != std::string::npos || std::chrono::steady_clock::now() > deadline) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A manager on a folder of its own; the application log goes to the folder too.
struct TRelayDatabase {
    explicit TRelayDatabase(const std::string& vSchema = SchemaFolder())
        : Manager(std::make_unique<TvqtdDBManager>(Dir.File("vqeData"), vSchema)) {}

    kvtest::TempDir Dir;
    kvtest::ScopedEnvironment Logs{"XDG_DATA_HOME", Dir.File("share")};
    std::unique_ptr<TvqtdDBManager> Manager;
};

// A test authority and the relay's certificate it signed (localhost and
// 127.0.0.1), made once for the process.
inline const kvtest::ChainFiles& RelayCertificates() {
    static const kvtest::TempDir dir;
    static const kvtest::ChainFiles chain = kvtest::MakeChain(dir);
    return chain;
}

// The process's calls trust the test authority (and go in the clear to
// loopback only when vPlainOnLoopback), for the fixture's life.
struct TClientTls {
    explicit TClientTls(bool vPlainOnLoopback = false, const std::string& vCAFile = RelayCertificates().CA.Cert) {
        vqtdClients::SetTls({vCAFile, vPlainOnLoopback});
    }
    ~TClientTls() { vqtdClients::SetTls({}); }
};

// The relay serving on 127.0.0.1 at a free port with the secret "s3cret",
// over TLS unless vPlain (then in the clear, allowed on loopback).
struct TRelay : TRelayDatabase {
    explicit TRelay(const std::string& vSchema = SchemaFolder(), bool vPlain = false)
        : TRelayDatabase(vSchema), Client(vPlain) {
        Server = rtl::New<TvqeAttendance>();
        Server->SetPort("0");
        Server->SetPassword("s3cret");
        Server->SetDBManager(Manager.get());
        if (vPlain)
            Server->SetAllowPlainOnLoopback(true);
        else
            Server->SetCertificate(RelayCertificates().Leaf.Cert, RelayCertificates().Leaf.Key);
        auto reader = rtl::New<vqusertest::TSimulatedFingerReader>();
        Reader = reader.get();
        Server->SetDevice(std::move(reader));
        Server->Start(true);
        Port = Server->UsedPort();
        vqtdClients::SetSecret("s3cret");
    }
    ~TRelay() {
        Server->Stop();
        vqtdClients::SetSecret("");
    }

    TClientTls Client;

    std::unique_ptr<TvqeAttendance> Server;
    vqusertest::TSimulatedFingerReader* Reader = nullptr;
    std::string Port;
};

} // namespace vqtdtest
