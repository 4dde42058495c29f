/*
 * Checks on a real Firebird file when connecting may create a database. The test writes a small
 * project, connects once by a bare name and once by a full path, then stores a row and reads it
 * back with isql where that tool exists. The session finds the project's script files through a
 * static pointer, which has to be set before the first Connect.
 */
#include "framework/dbcontrols/prmSessions.h"

#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/tests/prmSessionsTesting.h"
#include "framework/objects/prmClassesParams.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TTestFBSession : public TprmFBSession {
public:
    // Not owned: it points at a folder local to the test.
    static inline const kvtest::TempDir* Project = nullptr;

protected:
    void DoPrepareScriptor(TprmCustomScriptor& vScriptor) override { vScriptor.EnumFiles(Project->Path().string()); }
};

std::shared_ptr<IMiscParams> Params(const std::string& Name) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(Name));
    params->AddValue("DBUserName", TValue::From(std::string("sysdba")));
    return params;
}

} // namespace

TEST(TprmFBSession, AMissingFileOfThisMachineIsCreatedAndAnAliasNever) {
    kvctest::UseOwnFirebirdLockFolder();
    prmdbtest::UsePostgreSQLDialect();
    kvtest::TempDir project;
    kvtest::TempDir data;
    prmsessionstest::WriteShopProject(project);
    TTestFBSession::Project = &project;

    const fs::path before = fs::current_path();
    std::unique_ptr<TTestFBSession> alias = rtl::New<TTestFBSession>();
    // The working folder becomes the empty data folder, so a file wrongly created under the bare
    // name would show up in the check below.
    fs::current_path(data.Path());
    EXPECT_THROW((void)alias->Connect(Params("erp_alias")), std::exception) << "no such alias";
    EXPECT_TRUE(fs::is_empty(data.Path())) << "an alias is never made a file";
    fs::current_path(before);

    const std::string file = data.File("shop.fdb");
    std::unique_ptr<TTestFBSession> session = rtl::New<TTestFBSession>();
    ASSERT_TRUE(session->Connect(Params(file)));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(session->CountTable("Items"), 0);
    // The start value differs from 1, so the later check proves that the callback ran past its
    // insert.
    int stored = -1;
    session->WithNewTransaction([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Items\" (\"ItmID\", \"ItmName\") values (1, 'مؤسسة')");
        (void)Command.Execute(true);
        stored = 1;
    });
    EXPECT_EQ(stored, 1);
    ASSERT_TRUE(session->Disconnect());
    if (kvctest::HaveIsql()) {
        // The listing puts the padded column name before the value; the Arabic text must come back
        // unchanged.
        EXPECT_EQ(kvctest::IsqlList("select \"ItmName\" from \"Items\";", file), "ItmName                         مؤسسة");
    }
}
