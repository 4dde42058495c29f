// The data-sync agent in a logged-in session of a firm with the data-sync
// project: its place among the agents, the point arrays, the import
// sessions and their exact summaries, the cash-register files.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/engines/tests/prmTestBoxer.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The plug-in's descendant, as the data-sync screens register it.
class TTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    // The name that SetUp registers this class under; the ordering test looks it up again in the
    // sorted agent list.
    std::string ClassName() const override { return "TTestDasAgent"; }
};

// Each test gets a fixture object of its own and so a newly made firm, which lets the tests count
// whole tables and expect exact ids. A test normally fills tables through Firm->Run, calls LogIn,
// works through the agent it returns, and checks either with Scalar, inside the agent's
// transaction, or with Firm->Sql, outside it.
class TdasAgentTest : public ::testing::Test {
protected:
    // The order matters: the firm must exist before its first administrator can be written, and
    // LogIn later connects as that administrator. An ASSERT that fails here ends SetUp and the
    // test body is not run.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<dastest::TSyncFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            // The inner block ends the transaction object's life before the agents are registered,
            // so it is gone by the time a test logs in.
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // The data-sync agent is registered ahead of the other two. Its place behind them in
        // Sorted(), which the first test checks, therefore cannot come from the order of
        // registration.
        RegisterAgents<TTestDasAgent>("TTestDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
    }
    // Clears the sessions while Firm is still alive, since the members are destroyed only after
    // TearDown. GoogleTest also calls this when SetUp stopped early, so nothing here may rely on
    // Firm or Session being set. A test may already have cleared the list itself; clearing it
    // twice is expected.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Opens a session as the firm's administrator and returns its data-sync agent. The lookup is
    // by the base class TdasAgent, yet it finds the registered descendant. A failed Connect is
    // recorded with EXPECT, because ASSERT cannot be used in a function that returns a value;
    // callers therefore check the result for null themselves.
    TdasAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before ownership moves into the core's session list. From then
        // on the list owns the session.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        return Session->Agents().Find<TdasAgent>();
    }
    // The first column of vSQL's first row, read on the agent's main transaction.
    std::string Scalar(TdasAgent& vAgent, const std::string& vSQL) {
        // A query without a row gives the text "<no row>", so a missing row cannot be mistaken for
        // an empty column in a comparison.
        std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
        command->SetSQLText(vSQL);
        return command->Execute(true) ? command->Fields()->Items(0)->GetAsString() : "<no row>";
    }

    // Declared before Firm, so it is constructed first and destroyed last, after the firm has
    // gone.
    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<dastest::TSyncFirm> Firm;
    // Not owned: it points into the core's session list and dangles once Sessions()->Clear() has
    // run.
    TvqeSession* Session = nullptr;
};

// Amounts are built from decimal text, so an expected value such as 922337203.6853 never passes
// through a floating-point number and can be compared for equality.
Currency AgentMoney(const char* vText) {
    return rtl::StrToCurr(vText);
}

} // namespace

// dasAgent() follows the session: null before log-in, the very object LogIn returned while the
// session lives, and null again once the session list is cleared. After that Clear, agent and
// Session must not be dereferenced.
TEST_F(TdasAgentTest, AfterLogInDasAgentIsTheAgentAfterTheKindsAgentsAndAfterLogOutNone) {
    EXPECT_EQ(dasClasses::dasAgent(), nullptr);
    EXPECT_EQ(TdasAgent::Priority(), 1500);
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(dasClasses::dasAgent(), agent);
    std::vector<std::string> order;
    for (const TvqeAgentClass* agentClass : vqeSessions::AgentClasses().Sorted())
        order.push_back(agentClass->Name);
    // Gives the position of a name in the sorted order, so that "less than" on the iterators means
    // "comes earlier". The names were copied out of the agent classes into order.
    const auto at = [&order](const std::string& vName) { return std::find(order.begin(), order.end(), vName); };
    EXPECT_LT(at("TAccAgent"), at("TTestDasAgent"));
    EXPECT_LT(at("TstcAgent"), at("TTestDasAgent"));
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(dasClasses::dasAgent(), nullptr);
}

// The array is indexed by point id, so its size is the highest id plus one and the ids between are
// unhit slots. Points 3 and 7 give 8 slots, of which only 3 and 7 have Hit set. Code walking the
// array must test Hit before using a slot.
TEST_F(TdasAgentTest, ThePointArrayHoldsEveryPointAtItsIdAndRootsOnlyLeavesSubPointsOut) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // With no point in the table there is still slot 0, which belongs to no point and stays unhit.
    EXPECT_EQ(agent->BuildVqePoses().size(), 1u);
    EXPECT_FALSE(agent->BuildVqePoses()[0].Hit);
    Firm->Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgTaxNumber\") values "
                "('a1b2', '{5E1F}', 'وكيل الفوترة', '300000000000003')");
    // Point 3 is a root with an invoicing agent, joined by its UUID 'a1b2'; point 7 is its
    // sub-point and has a null agent, which must read as empty texts and not drop the point.
    Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposHost\", \"VqposParent\", "
                "\"VqposEinvAgent\", \"VqposExportOnly\") values (3, 'فرع الملز', '127.0.0.2', 0, 'a1b2', true), "
                "(7, 'صندوق 2', '127.0.0.2', 3, null, false)");
    const TVqePoses points = agent->BuildVqePoses();
    ASSERT_EQ(points.size(), 8u);
    for (size_t id = 0; id < points.size(); ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(points[id].Hit, id == 3 || id == 7);
    }
    EXPECT_EQ(points[3].NameHost(), "فرع الملز [127.0.0.2]");
    EXPECT_EQ(points[3].EnvgGuid, "{5E1F}");
    EXPECT_EQ(points[3].EnvgName, "وكيل الفوترة");
    EXPECT_EQ(points[3].EnvgTaxNumber, "300000000000003");
    EXPECT_TRUE(points[3].Data.ExportOnly);
    EXPECT_EQ(points[7].EnvgGuid, "");
    EXPECT_EQ(points[7].Data.Parent, 3);
    EXPECT_EQ(points[3].munSale, nullptr) << "a kind column of 0 refers to no kind";
    // Leaving the sub-points out does not shorten the array: it still has 8 slots, so that id and
    // index stay the same, and slot 7 is merely unhit.
    const TVqePoses roots = agent->BuildVqePoses(true);
    ASSERT_EQ(roots.size(), 8u);
    EXPECT_TRUE(roots[3].Hit);
    EXPECT_FALSE(roots[7].Hit);
}

// Slot 0 of the summary holds the totals and the other slots hold the point of that id. Unlike in
// the point array, slot 0 is hit here as soon as the session has bills.
TEST_F(TdasAgentTest, AnOwnSessionsSummaryIsExactPerPointAndInTheTotals) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposParent\") values (3, 'فرع الملز', 0), "
                "(5, 'فرع العليا', 0)");
    const Int64 session = agent->NewVqposSession();
    EXPECT_GT(session, 0);
    // The import session records the log-in session it was made in, as the database's own SesID
    // variable gives it.
    EXPECT_EQ(Scalar(*agent, "select \"CpssSession\" from \"VqposSessions\" where \"CpssID\" = " + std::to_string(session)),
              Scalar(*agent, "select procGetVar('SesID')"));
    // A second import session made in the same log-in gets an id of its own. It receives no bills,
    // so it later shows what an empty session reads as.
    const Int64 empty = agent->NewVqposSession();
    EXPECT_NE(empty, session);
    // Point 3 has two sales: 230 less a discount of 10, and 50, together 270. Point 5 has one
    // sale, 922337203.6854 less 0.0001, and a return of 40 under kind '2'. The small discount on a
    // large amount shows any loss in the fourth decimal.
    Firm->Run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", \"CpblTotal\", "
                "\"CpblDiscount\", \"CpblCash\", \"CpblDebt\", \"CpblBank\", \"CpblPaid\", \"CpblSession\") values "
                "(3, 1, 3, '1', 230.0000, 10.0000, 150.0000, 70.0000, 0, 150.0000, " + std::to_string(session) + "), "
                "(3, 2, 3, '10', 50.0000, 0, 50.0000, 0, 0, 50.0000, " + std::to_string(session) + "), "
                "(5, 1, 5, '1', 922337203.6854, 0.0001, 0, 0, 922337203.6853, 0, " + std::to_string(session) + "), "
                "(5, 2, 5, '2', 40.0000, 0, 0, 0, 0, 0, " + std::to_string(session) + ")");
    const TvqePosSummary summary = agent->VqposSessionSummary(session);
    // The highest point with bills is 5, so there are 6 slots. Slots 1 and 4 have no bills and
    // stay unhit.
    ASSERT_EQ(summary.size(), 6u);
    EXPECT_TRUE(summary[3].Hit);
    EXPECT_EQ(summary[3].Sale, AgentMoney("270.0000"));
    EXPECT_EQ(summary[3].SaleCash, AgentMoney("-200.0000"));
    EXPECT_EQ(summary[3].SaleDebt, AgentMoney("70.0000"));
    EXPECT_EQ(summary[3].Rebate, AgentMoney("10.0000"));
    EXPECT_EQ(summary[3].Count, 2);
    EXPECT_EQ(summary[5].Sale, AgentMoney("922337203.6853"));
    EXPECT_EQ(summary[5].Bank, AgentMoney("922337203.6853"));
    EXPECT_EQ(summary[5].Count, 2) << "the return counts, its total is no sale";
    EXPECT_FALSE(summary[1].Hit);
    EXPECT_FALSE(summary[4].Hit);
    EXPECT_TRUE(summary[0].Hit);
    // 270.0000 of point 3 plus 922337203.6853 of point 5. The return of 40 adds to the count of 4
    // but not to this sum.
    EXPECT_EQ(summary[0].Sale, AgentMoney("922337473.6853"));
    EXPECT_EQ(summary[0].Count, 4);
    // Only point 3 took cash: 150 on its first bill and 50 on its second.
    EXPECT_EQ(summary[0].Cash, AgentMoney("200.0000"));
    // A session without bills leaves every slot unhit, the totals included, and its bill list is
    // empty.
    for (const TposSummaryInfo& point : agent->VqposSessionSummary(empty))
        EXPECT_FALSE(point.Hit);
    EXPECT_TRUE(agent->VqposSessionBills(empty).empty());
}

// The outside points have tables and a session of their own, but their summary is laid out in the
// same way: totals in slot 0, then one slot per point id.
TEST_F(TdasAgentTest, AnOutsideSessionsSaleAndReturnGiveTheSaleAndTheRejectsExactly) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Firm->Run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\", \"ShpHost\") values (2, 'فرع الملز', '127.0.0.2')");
    const Int64 session = agent->NewtrvSession();
    // The bill of kind 1 is a sale: 100 less the discount 5 plus the addition 2 gives 97. Its
    // reject of 3 is not taken from the sale but joins the return of 20, the bill of kind 2,
    // making 23 in rejects.
    Firm->Run("insert into \"TrvBills\" (\"ShbPos\", \"ShbRefID\", \"ShbKind\", \"ShbTotal\", \"ShbDiscount\", "
                "\"ShbAddition\", \"ShbReject\", \"ShbSession\") values "
                "(2, 11, 1, 100, 5, 2, 3, " + std::to_string(session) + "), "
                "(2, 12, 2, 20, 0, 0, 0, " + std::to_string(session) + ")");
    const TtrvPosSummary summary = agent->trvSessionSummary(session);
    // The highest id is 2, hence three slots. With a single point, the totals in slot 0 equal
    // those of slot 2.
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[2].Sale, AgentMoney("97.0000"));
    EXPECT_EQ(summary[2].RejectSale, AgentMoney("23.0000"));
    EXPECT_EQ(summary[2].Count, 2);
    EXPECT_EQ(summary[0].Sale, AgentMoney("97.0000"));
    EXPECT_EQ(summary[0].RejectSale, AgentMoney("23.0000"));
    EXPECT_FALSE(summary[1].Hit);
}

// The file is kept as a large object referred to by CsflOID, and its row carries the digest it is
// looked up by. The digest is compared with that of the md5sum tool and with one the database
// takes from the stored bytes, so neither check relies on the agent's own calculation.
TEST_F(TdasAgentTest, ACashRegisterFileIsStoredWholeUnderItsDigestAndFoundByIt) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    kvtest::TempDir dir;
    const std::string path = dir.File("Z001 يومية.xls");
    std::string bytes;
    // 131 is odd, so the sequence runs through all 256 byte values, zero bytes and line ends
    // included. A store that treated the content as text would change the length or the digest.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
    std::ofstream(path, std::ios::binary) << bytes;
    int status = -1;
    // md5sum prints the digest first and the path after it; the first 32 characters are the digest
    // in hexadecimal.
    const std::string md5 = kvtest::RunTool({"md5sum", path}, status).substr(0, 32);
    ASSERT_EQ(status, 0);
    // A file that cannot be found gives the id 0, and no row is left behind.
    EXPECT_EQ(agent->ImportCasFile(0, "CasioVR7000", "", dir.File("missing.xls")), 0);
    EXPECT_EQ(Scalar(*agent, "select count(*) from \"CasFiles\""), "0");
    const Integer id = agent->ImportCasFile(0, "CasioVR7000", "", path);
    ASSERT_GT(id, 0);
    const std::string where = " from \"CasFiles\" where \"CsflID\" = " + std::to_string(id);
    EXPECT_EQ(Scalar(*agent, "select \"CsflMD5\"" + where), md5);
    EXPECT_EQ(Scalar(*agent, "select md5(lo_get(\"CsflOID\"::oid))" + where), md5);
    EXPECT_EQ(Scalar(*agent, "select length(lo_get(\"CsflOID\"::oid))" + where), "70000");
    // The name is stored without its folder and its extension, and a point id of 0 is stored as
    // null.
    EXPECT_EQ(Scalar(*agent, "select \"CsflName\" || '|' || \"CsflDevice\" || '|' || coalesce(\"CsflPosID\"::text, 'null')" + where),
              "Z001 يومية|CasioVR7000|null");
    EXPECT_EQ(agent->LookupCasFile(md5), id);
    // An empty digest finds nothing, and quotes in a digest remain part of the searched value.
    // Pasted bare into the statement, the second text would make the condition true and find the
    // stored row instead of giving 0.
    EXPECT_EQ(agent->LookupCasFile(""), 0);
    EXPECT_EQ(agent->LookupCasFile("' or ''='"), 0);
    // A digest handed in by the caller is stored as it is in place of the file's own, and the row
    // is found under it.
    const Integer given = agent->ImportCasFile(0, "CasioVR7000", "0123456789abcdef0123456789abcdef", path);
    EXPECT_EQ(agent->LookupCasFile("0123456789abcdef0123456789abcdef"), given);
}

// Each point refers to its kinds by id, and BuildaldPoses turns these ids into pointers to the
// session's kind objects. The test therefore compares object identity and not only names.
TEST_F(TdasAgentTest, AnAldeloPointTakesItsOwnSaleAndVoucherKinds) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Two kinds of each sort, so that a point taking another's shows.
    Integer ids[4] = {};
    const char* guids[4] = {"SaleBill", "SaleBill", "Vouchers", "Vouchers"};
    const char* names[4] = {"فاتورة مبيعات مطعم العليا", "فاتورة مبيعات مطعم الملز", "سند مطعم العليا", "سند مطعم الملز"};
    for (int i = 0; i < 4; ++i) {
        // Each kind is created, named and saved in turn. Its id is read only after Save, when the
        // row exists.
        TCustomMunimentItem* kind = vqClasses::MunClasses()->CreateItem(guids[i], Session->Muniments());
        ASSERT_NE(kind, nullptr) << guids[i];
        kind->SetName(names[i]);
        kind->Save();
        ids[i] = kind->ID();
    }
    // The kinds were made after log-in. The reload has to come before BuildaldPoses and before the
    // lookups below, so that both find the new kinds and yield the same objects.
    Session->ReloadMuniments();
    TstcAgent* stock = stcClasses::stcAgent();
    TAccAgent* accounting = vqaClasses::AccAgent();
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(accounting, nullptr);
    // Point 2 takes ids 0 and 2 of the array, point 5 takes 1 and 3, and point 6 has null in both
    // columns.
    Firm->Run("insert into \"AldPoses\" (\"AdpID\", \"AdpName\", \"AdpHost\", \"AdpSaleMuniment\", "
              "\"AdpVouMuniment\") values (2, 'مطعم العليا', '127.0.0.2', " + std::to_string(ids[0]) + ", " +
              std::to_string(ids[2]) + "), (5, 'مطعم الملز', '127.0.0.3', " + std::to_string(ids[1]) + ", " +
              std::to_string(ids[3]) + "), (6, 'مطعم بلا انواع', '127.0.0.4', null, null)");
    const TaldPoses points = agent->BuildaldPoses();
    ASSERT_EQ(points.size(), 7u);
    for (size_t id = 0; id < points.size(); ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(points[id].Hit, id == 2 || id == 5 || id == 6);
    }
    // The kind ids expected at one point; Point is both its id and its index in the array.
    struct Case {
        size_t Point;
        Integer Sale;
        Integer Voucher;
    };
    for (const Case& c : {Case{2, ids[0], ids[2]}, Case{5, ids[1], ids[3]}}) {
        SCOPED_TRACE(c.Point);
        ASSERT_NE(points[c.Point].munSale, nullptr);
        ASSERT_NE(points[c.Point].munVoucher, nullptr);
        // The sale kind is looked up through the stock agent and the voucher kind through the
        // accounting agent, which is why LogIn needs all three agents registered.
        EXPECT_EQ(points[c.Point].munSale, stock->FindBilMuniment(c.Sale));
        EXPECT_EQ(points[c.Point].munVoucher, vqaClasses::FindVouMuniment(*accounting, c.Voucher));
    }
    EXPECT_NE(points[2].munSale, points[5].munSale);
    EXPECT_NE(points[2].munVoucher, points[5].munVoucher);
    // Null kind columns give null pointers on a point that is itself hit, so users of a point must
    // check both before use.
    EXPECT_EQ(points[6].munSale, nullptr);
    EXPECT_EQ(points[6].munVoucher, nullptr);
    EXPECT_EQ(points[5].Data.Name, "مطعم الملز");
}

// The action is called as the screens' menu would call it, with null arguments: it finds the open
// agent by itself, asks, and writes only on Yes.
TEST_F(TdasAgentTest, TheFixMatCodeBarcodesActionAsksFirstAndOnYesGivesTheCodesOnce) {
    // The question is compared word for word in Arabic below, so that language has to be loaded
    // before the action asks.
    prmlangtest::TShippedLanguage language("Arabic");
    Firm->Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
    // Material 7 is an ordinary one with a code. Row 8 is a group and has a code too, so it would
    // show up if the action did not leave groups out.
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
              "(7, 'شاي', 'TEA-07', false), (8, 'مشروبات', '08', true)");
    Firm->Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", "
              "\"MtuIsBase\") values (7, 0, 50, 1, true)");
    // All barcodes as one line of "material:barcode" pairs; coalesce turns the null of an empty
    // table into an empty text.
    const std::string barcodes = "select coalesce(string_agg(\"MbrElement\" || ':' || \"MbrBarcode\", ' '), '') "
                                 "from \"MatBarcodes\"";
    // The message box shares the recorder with the test, which keeps its own pointer to set the
    // next answer and read what was shown.
    auto boxer = std::make_shared<prmtest::TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    boxer->Answer = mrYes;
    dasClasses::trvFixMatCodeBarcodes(nullptr, nullptr);
    EXPECT_EQ(Firm->Sql(barcodes), "") << "no agent open: nothing written";
    ASSERT_NE(LogIn(), nullptr);
    // No leaves the table empty, the first Yes writes 7:TEA-07, and the second Yes finds the
    // material already has a barcode and adds nothing. The question is still asked that third
    // time.
    for (Integer answer : {mrNo, mrYes, mrYes}) {
        SCOPED_TRACE(answer);
        // Cleared on every pass, so that the single message expected below is the one of this
        // call.
        boxer->Shown.clear();
        boxer->Answer = answer;
        dasClasses::trvFixMatCodeBarcodes(nullptr, nullptr);
        ASSERT_EQ(boxer->Shown.size(), 1u);
        EXPECT_EQ(boxer->Shown[0].Msg, "هل تريد جعل رمز المادة باركوداً لكل مادة بلا باركود؟");
        // Read on a connection of its own: a Yes is committed.
        EXPECT_EQ(Firm->Sql(barcodes), answer == mrNo ? "" : "7:TEA-07") << "once, and no group row";
    }
    // The message box outlives the test, so the recorder is taken out of it again.
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The own points' offers, grants and options as the screens post them, one
// statement each on the session's transaction.
TEST_F(TdasAgentTest, TheScreensOffersGrantsAndOptionsGoToTheirRowsAndAnIdOfZeroSendsNothing) {
    Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposParent\") values (3, 'فرع "
              "الملز', '101', 0)");
    // The rule's row exists with empty grants, which the saving below replaces. No row is made for
    // POS user 7: his first SetvqposUserOptions call makes it.
    Firm->Run("insert into \"VqposRules\" (\"CprlID\", \"CprlName\", \"CprlGrants\") values (2, 'مشرف', '')");
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);

    TvqposOffer offer;
    // The name contains doubled single quotes as real characters. They must come back doubled,
    // neither halved nor doubled again.
    offer.Name = "عرض ''رمضان''";
    offer.Code = "RMD";
    offer.FromDate = rtl::EncodeDate(2027, 3, 1);
    offer.ToDate = rtl::EncodeDate(2027, 3, 30);
    auto item = std::make_unique<TvqposOfferItem>();
    item->Name = "خصم ١٠٪";
    item->DiscountRate = 10;
    // The largest amount a Currency holds: the highest 64-bit integer with four decimals. Its 19
    // digits do not fit a double, so any detour through one on the way to the offer's data and
    // back would show.
    item->WhenMatQnt = rtl::StrToCurr("922337203685477.5807");
    offer.Add(std::move(item));
    const Int64 id = agent->PostVqposOffer(offer);
    EXPECT_GT(id, 0) << "an offer of id 0 is inserted";
    // The offer's lines are serialised into CofrData, so the row is compared by that column's
    // digest together with the plain columns.
    const std::string row = "select \"CofrName\" || '|' || \"CofrCode\" || '|' || \"CofrFromDate\"::date || '|' || "
                            "\"CofrToDate\"::date || '|' || \"CofrInActive\" || '|' || md5(\"CofrData\") from "
                            "\"VqposOffers\" where \"CofrID\" = " + std::to_string(id);
    const std::string posted = Scalar(*agent, row);
    // The digest after the last bar is cut off here, as its value is not known beforehand. The
    // whole text is kept in posted and compared after the second posting.
    EXPECT_EQ(posted.substr(0, posted.rfind('|')), "عرض ''رمضان''|RMD|2027-03-01|2027-03-30|false");

    std::unique_ptr<TvqposOffer> read = agent->CreateVqposOffer(id);
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->Items(0)->WhenMatQnt, rtl::StrToCurr("922337203685477.5807"));
    EXPECT_EQ(agent->PostVqposOffer(*read), id) << "an offer with its id is updated";
    EXPECT_EQ(Scalar(*agent, row), posted) << "read and posted unchanged, every column as it was";
    EXPECT_EQ(agent->LookupCofrName(id), "عرض ''رمضان''");
    EXPECT_EQ(agent->LookupVqposOfferInfo(id, false).Data, "") << "without its data";
    EXPECT_NE(agent->LookupVqposOfferInfo(id, true).Data, "");
    // An id of 0 gives an empty offer object and not null, so a screen can start a new offer from
    // it.
    const std::unique_ptr<TvqposOffer> none = agent->CreateVqposOffer(0);
    EXPECT_EQ(none->ID, 0);
    EXPECT_EQ(none->Count(), 0);

    // The POS user's options: his row made, then only its options replaced.
    agent->SetvqposUserOptions(7, "Admin=True");
    // The second call updates the row the first one made; the count of 1 below would be 2 if it
    // inserted again.
    agent->SetvqposUserOptions(7, "Admin=False");
    EXPECT_EQ(agent->GetvqposUserOptions(7), "Admin=False");
    EXPECT_EQ(Scalar(*agent, "select count(*) from \"VqposUsers\""), "1");
    agent->SetvqposOptions(3, "FromNumber=1000");
    EXPECT_EQ(agent->GetvqposOptions(3), "FromNumber=1000");
    TGrants grants;
    grants.SetSecurity("Sale", gsAllow);
    agent->SaveVqposGrants(2, grants);
    EXPECT_EQ(agent->LookupVqposGrants(2), grants.GetAsString());
    const std::unique_ptr<TvqeGrants> readGrants = agent->CreateVqposGrants(2);
    EXPECT_EQ(readGrants->Security("Sale"), gsAllow) << "read back from the rule's grants";
    EXPECT_EQ(readGrants->Count(), 1);

    // An id of 0: no statement, nothing read.
    agent->SetvqposUserOptions(0, "Admin=True");
    agent->SetvqposOptions(0, "x");
    agent->SaveVqposGrants(0, grants);
    agent->DeleteVqposOffer(0);
    // One user and one offer are still there, and no point has taken the options 'x', so none of
    // the calls with an id of 0 reached a row.
    EXPECT_EQ(Scalar(*agent, "select (select count(*) from \"VqposUsers\") || '/' || (select count(*) from "
                             "\"VqposOffers\") || '/' || (select count(*) from \"VqePoses\" where \"VqposOptions\" = "
                             "'x')"),
              "1/1/0");
    EXPECT_EQ(agent->GetvqposUserOptions(0), "");
    EXPECT_EQ(agent->LookupVqposOfferData(0), "");
    agent->DeleteVqposOffer(id);
    EXPECT_EQ(Scalar(*agent, "select count(*) from \"VqposOffers\""), "0");
}

// A connection's data key is kept enciphered in the firm-wide profile and
// read back for that connection only.
// The outside points' offers and lines, and the registered mobile devices,
// as the screens read, delete and replace them: a missing id reads an empty
// record carrying it, an id of 0 sends nothing, an offer's lines go with it,
// and a replaced handset leaves one row with the new handset's id and
// information, or nothing changed when the new one has no row.
TEST_F(TdasAgentTest, TheOutsideOffersAndTheMobileDevicesAreReadDeletedAndReplacedByTheirIds) {
    // The keys 5000000001 and 6000000001 are above the 32-bit range, so a key cut to 32 bits
    // anywhere would miss its row. Offer 7 has no lines and must survive the deletion of the
    // other.
    Firm->Run("insert into \"TrvOffers\" (\"ShofID\", \"ShofName\", \"ShofCode\", \"ShofFromDate\", \"ShofIsActive\") "
              "values (5000000001, 'عرض ''الجمعة''', 'FRI', '2027-01-01', true), (7, 'بلا بنود', '', null, false)");
    Firm->Run("insert into \"ShofItems\" (\"SftmID\", \"SftmMaster\", \"SftmName\", \"SftmWhenGroup\", \"SftmPrice\", "
              "\"SftmDiscount\") values (6000000001, 5000000001, 'قهوة مجانية', 0, 922337203685477.5807, null)");
    Firm->Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvDeviceID\", "
              "\"MbdvDeviceInfo\") values (1, 'BillDevice', 'مندوب الرياض', 'old-handset', 'قديم'), (2, 'BillDevice', "
              "'جهاز جديد', 'new-handset', 'Android 14')");
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Counts a table's rows on the agent's transaction; the table name is put between quotes
    // because the names are in mixed case.
    const auto count = [&](const char* vTable) {
        return Scalar(*agent, std::string("select count(*) from \"") + vTable + "\"");
    };

    const TTrvOffersRec offer = agent->LookupTrvOffer(5000000001);
    EXPECT_EQ(offer.Name, "عرض 'الجمعة'");
    EXPECT_EQ(offer.Code, "FRI");
    EXPECT_TRUE(offer.IsActive);
    EXPECT_EQ(offer.UID(), "5000000001") << "every digit of a 64-bit key";
    const TTrvOffersRec missing = agent->LookupTrvOffer(99);
    EXPECT_EQ(missing.ID, 99) << "an empty record carrying the id";
    EXPECT_TRUE(missing.Name.empty());
    const TShofItemsRec line = agent->LookupShofItem(6000000001);
    EXPECT_EQ(line.Master, 5000000001);
    EXPECT_EQ(line.Price, rtl::StrToCurr("922337203685477.5807"));
    EXPECT_EQ(line.WhenGroup, 0) << "a written 0 is stored as null and read as 0";
    // The raw column is read as well, since the record alone reads 0 and cannot show that null is
    // stored.
    EXPECT_EQ(Scalar(*agent, "select coalesce(\"SftmWhenGroup\"::text, 'null') from \"ShofItems\""), "null");
    EXPECT_EQ(agent->LookupShofName(5000000001), "عرض 'الجمعة'");
    EXPECT_EQ(agent->LookupShofName(0), "");

    // Nothing is sent for an id of 0; a device replaced by one that has no row changes nothing.
    agent->DeleteTrvOffer(0);
    agent->DeleteShofItem(0);
    agent->DeleteMobileDevice(0);
    agent->ReplaceMobileDevice(1, 0);
    // Handset 42 has no row. Had the old handset's data been cleared or its row deleted before the
    // new one was found, the registered device would be lost.
    agent->ReplaceMobileDevice(1, 42);
    EXPECT_EQ(count("TrvOffers") + "/" + count("ShofItems") + "/" + count("MobileDevices"), "2/1/2");
    // Here a missing id gives ID 0, whereas LookupTrvOffer(99) keeps the id it was asked for. A
    // caller can tell a missing device by its ID but not a missing offer.
    EXPECT_EQ(agent->LookupDeviceItem(42).ID, 0) << "a missing device reads cleared";

    // Row 1 takes over the handset id and information of row 2, and row 2 is then removed, so one
    // handset is never registered twice.
    agent->ReplaceMobileDevice(1, 2);
    const TMobileDevicesRec replaced = agent->LookupDeviceItem(1);
    EXPECT_EQ(replaced.Name, "مندوب الرياض") << "the registered row keeps its name";
    EXPECT_EQ(replaced.DeviceID, "new-handset");
    EXPECT_EQ(replaced.DeviceInfo, "Android 14");
    EXPECT_EQ(count("MobileDevices"), "1") << "the new handset's own row is gone";

    agent->DeleteTrvOffer(5000000001);
    EXPECT_EQ(count("TrvOffers") + "/" + count("ShofItems"), "1/0") << "the offer's lines go with it";
    // A cashier's settings: a null discount limit reads 0, the enciphered password as stored.
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (7, 'محمد العتيبي')");
    Firm->Run("insert into \"TrvUsers\" (\"ShusID\", \"ShusPassword\", \"ShusLimitDiscount\") values (7, 'x9Fq', "
              "null)");
    // Read directly through the firm's reader, without the agent. The password comes out as it is
    // stored; this record does not decipher it.
    const TTrvUsersRec cashier = TTrvUsersRec::Create(Firm->Reader(), 7);
    EXPECT_EQ(cashier.LimitDiscount, Currency());
    EXPECT_EQ(cashier.Password, "x9Fq");
    EXPECT_EQ(cashier.UID(), "7");
    agent->DeleteMobileDevice(1);
    EXPECT_EQ(count("MobileDevices"), "0");
}

// The key is written under a registry name containing the connection's guid, so another guid reads
// an empty text, just as one that was never written does.
TEST_F(TdasAgentTest, AMobileConnectionsDataKeyIsKeptEncipheredAndReadBackForItsGuidOnly) {
    TdasAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetvqssDataKey("{A1}"), "") << "never written";
    // The quote and the backslash in the key would show a fault in quoting or escaping on the way
    // to the registry and back.
    agent->SetvqssDataKey("{A1}", "k-3f9a'\\x");
    EXPECT_EQ(agent->GetvqssDataKey("{A1}"), "k-3f9a'\\x");
    EXPECT_EQ(agent->GetvqssDataKey("{B2}"), "");
    // Reads the stored value past the agent's deciphering. It must be there, and must not contain
    // the beginning of the clear key.
    const std::string stored = Scalar(*agent, "select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and "
                                              "\"RegName\" = 'vqssData.{A1}.Key'");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("k-3f9a"), std::string::npos) << "no clear key in the registry";
}
