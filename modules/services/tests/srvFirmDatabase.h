#pragma once

// A firm database for the services tests, made by the PostgreSQL scriptor
// from the program's schema projects (bin/resource) with this folder's
// resource/services.psq in place of any copy there, so the tests always try
// the project as it stands in the checkout (and the accounting project it
// stands on from the checkout too while the program's folder lacks it).

#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace srvtest {

// The folder of the schema projects, filled once per test program and
// removed at its end.
inline const std::string& ServicesResourceFolder() {
    namespace fs = std::filesystem;
    static const kvtest::TempDir folder;
    static const std::string path = [] {
        for (const fs::directory_entry& entry : fs::directory_iterator(vqetest::ResourceFolder()))
            if (entry.path().extension() == ".psq")
                fs::copy_file(entry.path(), folder.Path() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        fs::copy_file(kvtest::SourcePath("resource/services.psq"), folder.Path() / "services.psq",
                      fs::copy_options::overwrite_existing);
        const fs::path accounting = kvtest::SourcePath("../accounting/resource/accounting.psq");
        if (!fs::exists(folder.Path() / "accounting.psq") && fs::exists(accounting))
            fs::copy_file(accounting, folder.Path() / "accounting.psq");
        return folder.Path().string();
    }();
    return path;
}

// A firm database of the test's own with the services project, a connection
// to it and, when asked, a log-in as user 7 (procLogin), so inserts take
// their session.
struct TServicesFirm {
    explicit TServicesFirm(bool vLogIn = true) : Made(Firm.Create(ServicesResourceFolder())) {
        if (!Made) return;
        Connection = Firm.Connect();
        if (vLogIn) Session = Sql("select procLogin(7, 'services')");
    }
    std::string Sql(const std::string& SQL) { return vqetest::Scalar(*Connection, SQL); }
    void Run(const std::string& SQL) { vqetest::Exec(*Connection, SQL); }

    // The database just made is current, and a second run of the scriptor
    // over the same projects changes nothing: no rebuild, the same shape.
    void ExpectCurrentAndASecondRunChangesNothing() {
        std::unique_ptr<TPGScriptor> scriptor = Firm.Scriptor(ServicesResourceFolder());
        EXPECT_TRUE(scriptor->Check(Firm.Name)->State().Empty()) << "a database just made is current";
        const std::string shape = vqetest::SchemaShape(*Connection);
        Connection.reset();
        EXPECT_TRUE(scriptor->AutoDB(Firm.Name, true));
        EXPECT_EQ(Firm.Databases(), std::vector<std::string>{Firm.Name}) << "no rebuild ran";
        Connection = Firm.Connect();
        EXPECT_EQ(vqetest::SchemaShape(*Connection), shape);
    }

    vqetest::TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::string Session;
};

} // namespace srvtest
