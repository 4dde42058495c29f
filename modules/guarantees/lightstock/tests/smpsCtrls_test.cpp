// The simple stock module's agent and its serials grid on a bill of the
// stock bill writer's firm, in a logged-in session.

#include "modules/guarantees/lightstock/smpsClasses.h"
#include "modules/guarantees/lightstock/smpsCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/model/tests/vqeModuleFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The font library keeps its pattern caches until the process ends, which the
// leak checker would report after a grid is made.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// The library registers no agent itself, so the fixture registers this descendant. A search for
// TsmpsAgent still finds it, through its base type.
class TTestSmpsAgent : public TsmpsAgent {
public:
    using TsmpsAgent::TsmpsAgent;
    std::string ClassName() const override { return "TTestSmpsAgent"; }
};

class TsmpsCtrlsTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override {
        // Both statics are made on the first call and shared by the later tests of the process.
        // The folder is declared before the path that is filled inside it.
        static const kvtest::TempDir folder;
        static const std::string path = vqetest::FillModuleResources(folder, {});
        return path;
    }
    // Registers the agents ahead of the log-in, so that the session has them, and stores one bill
    // with a single line, number 0. The bill's id, 5000000001, is above the 32-bit limit of
    // 2147483647, so it has to travel as Int64 all the way.
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TTestSmpsAgent>("TTestSmpsAgent");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\") values (5000000001, '2024-03-05', 31)");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmMuniment\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (5000000001, "
            "0, '2024-03-05', 101, 4, 31, 2, 0, 9000, 0, 1)");
    }
    // Reads the bill's stored serials first and then types vTyped over the rows from the top. With
    // an empty list the grid shows just what the database holds, which is how a test reads back
    // its own write.
    std::unique_ptr<TsmpsSerialsGrid> Grid(const std::vector<std::string>& vTyped) {
        std::unique_ptr<TsmpsSerialsGrid> grid = rtl::New<TsmpsSerialsGrid>();
        grid->ReadGrid(5000000001LL, prmClasses::MakeParams());
        for (size_t i = 0; i < vTyped.size(); ++i) {
            (void)grid->Columns()->GetForceRows(static_cast<Integer>(i));
            grid->SetActiveRow(static_cast<Integer>(i));
            grid->SerialsCol->SetAsString(vTyped[i]);
        }
        grid->SetModified(true);
        return grid;
    }
    // Collects the messages of error kind and then empties the shared validator, so that the next
    // check does not see the errors of the last one.
    std::vector<std::string> Errors() {
        std::vector<std::string> result;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) result.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return result;
    }
};

TEST_F(TsmpsCtrlsTest, TheAgentOfPriority21IsTheModulesOnlyWhileItsSessionIsOpen) {
    EXPECT_EQ(TsmpsAgent::Priority(), 21);
    TsmpsAgent* agent = Session->Agents().Find<TsmpsAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(smpsClasses::smpsAgent(), agent);
    // Clearing the sessions ends the one the fixture points to, so its pointer is set to null
    // before anything can use it again.
    prmEngines::Core()->Sessions()->Clear();
    Session = nullptr;
    EXPECT_EQ(smpsClasses::smpsAgent(), nullptr);
}

TEST_F(TsmpsCtrlsTest, TheSerialsAreWrittenWithoutReferenceInGridOrderAndARepeatedOneStopsTheSave) {
    std::unique_ptr<TsmpsSerialsGrid> grid = Grid({"SN-000123", "SN-000123"});
    EXPECT_TRUE(grid->ShowCaption());
    grid->InitPostValidators();
    // Two equal serials make one repetition, hence one message and not two.
    EXPECT_EQ(Errors(), std::vector<std::string>{"سيريال مكرر SN-000123"});

    // The empty middle row is neither counted nor stored: three rows give a count of 2, and the
    // stored indexes are 0 and 1, not 0 and 2.
    grid = Grid({"SN-000123", "", "ثلاجة-SN-000124"});
    EXPECT_EQ(grid->SerialsCount(), 2);
    grid->InitPostValidators();
    EXPECT_TRUE(Errors().empty());
    grid->WriteGrid(5000000001LL, prmClasses::MakeParams());
    // Each row reads serial:reference:line number:index. The coalesce is needed because concat_ws
    // leaves out nulls, and a missing reference would then shift the other parts.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select string_agg(concat_ws(':', \"BtsSerial\", coalesce(\"BtsSerialID\"::text, "
                                      "'null'), \"BtsNumber\", \"BtsIndex\"), ' ' order by \"BtsIndex\") from "
                                      "\"BtmSerials\" where \"BtsMaster\" = 5000000001"),
              "SN-000123:null:0:0 ثلاجة-SN-000124:null:0:1");
    grid = Grid({});
    ASSERT_EQ(grid->SerialsCount(), 2);
    EXPECT_EQ(grid->SerialsCol->GetText(1), "ثلاجة-SN-000124");
}

} // namespace
