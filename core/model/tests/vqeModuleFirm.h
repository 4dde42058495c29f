#pragma once

// A firm database for a module's tests, made by the PostgreSQL scriptor from
// the program's schema projects (bin/resource) with the module's own projects
// of the checkout in place of any copy there, so the tests always try the
// projects as they stand in the checkout; a project a module stands on comes
// from the checkout too while the program's folder lacks it.

#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vqetest {

// Fills Folder with the program's schema projects, then the Own projects
// (paths in the checkout) over their copies, then the Needed ones where the
// program's folder lacks them; Folder's path.
inline std::string FillModuleResources(const kvtest::TempDir& Folder, const std::vector<std::string>& Own,
                                       const std::vector<std::string>& Needed = {}) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(ResourceFolder()))
        if (entry.path().extension() == ".psq")
            fs::copy_file(entry.path(), Folder.Path() / entry.path().filename(), fs::copy_options::overwrite_existing);
    for (const std::string& project : Own)
        fs::copy_file(project, Folder.Path() / fs::path(project).filename(), fs::copy_options::overwrite_existing);
    for (const std::string& project : Needed) {
        const fs::path copy = Folder.Path() / fs::path(project).filename();
        if (!fs::exists(copy) && fs::exists(project)) fs::copy_file(project, copy);
    }
    return Folder.Path().string();
}

// A firm database of the test's own made from a module's resource folder, a
// connection to it and, when asked, a log-in as user 7 (procLogin) under the
// module's name, so inserts take their session.
struct TModuleFirm {
    TModuleFirm(const std::string& vResources, const std::string& vModule, bool vLogIn)
        : Resources(vResources), Made(Firm.Create(vResources)) {
        if (!Made) return;
        Connection = Firm.Connect();
        if (vLogIn) Session = Sql("select procLogin(7, '" + vModule + "')");
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }
    void Run(const std::string& SQL) { Exec(*Connection, SQL); }

    // The database just made is current, and a second run of the scriptor
    // over the same projects changes nothing: no rebuild, the same shape.
    void ExpectCurrentAndASecondRunChangesNothing() {
        vqetest::ExpectCurrentAndASecondRunChangesNothing(Firm, Connection, Resources);
    }

    // A transaction of a connection of its own that reads what the firm's
    // connection committed.
    TkvcSQLTransaction& Reader() {
        if (!FTransaction) {
            FReader = Firm.Connect();
            FTransaction = FReader->CreateTransaction();
        }
        return *FTransaction;
    }

    std::string Resources;
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::string Session;

private:
    std::unique_ptr<TprmPGConnection> FReader;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
};

} // namespace vqetest
