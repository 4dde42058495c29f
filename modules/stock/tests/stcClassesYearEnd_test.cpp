// Year-end stock on two firm databases of one test cluster: the opening
// bills a new year's database gets from the old one (one per branch and
// warehouse, at each warehouse's average cost, serials still in stock, no
// line for what nets to zero or below or sits in a broker warehouse), the
// closing-stock entries of the year closing, and the opening and closing
// stock items of the statements with their editor.
#include "modules/stock/agent/stcClassesYearEnd.h"

#include "modules/stock/forms/FinalStockSheetItemEditor.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClassesClosing.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The number ties several places together: SetUp registers the opening kind under it, the queries
// pick out the opening bills and lines by it, and one test deletes it to leave the firm without
// such a kind.
constexpr Integer cSyeOpenKind = 47;

// The fixture's firm is the new year's database; Source is last year's.
class TstcYearEndTest : public stctest::TstcWriterFirmTest {
public:
    // The new year's database gets an opening kind and an opening account on its classes; the old
    // one is then filled with a year of movements. The session reloads its kinds after the first
    // part, so that it knows kind 47 before a test runs.
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A failure or skip in the base SetUp returns from that method alone; without this check
        // the statements below would run on a firm that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        AddKind<TOpenBillMuniment>(cSyeOpenKind, "بضاعة أول المدة", "OpenBill", {});
        Run("update \"MatClasses\" set \"MtcsAccOpen\" = 511");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (8, 'هاتف', 4)");
        Session->ReloadMuniments();

        // A fatal failure here ends SetUp, and GoogleTest then leaves the test body out, so the
        // tests can use Old without checking it.
        ASSERT_TRUE(Source.Create(stctest::StockResourceFolder()));
        Old = Source.Connect();
        const auto old = [&](const std::string& vSQL) { vqetest::Exec(*Old, vSQL); };
        old("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (71, 'الفرع الأول'), (72, 'الفرع الثاني')");
        old("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"WhrBranch\", \"WhrIsBroker\") values (101, "
            "'المستودع الرئيسي', 71, false), (102, 'مستودع الفرع', 72, false), (103, 'مستودع الوسيط', 71, true)");
        old("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (4, 'مواد غذائية')");
        // The phone is the one material flagged as serial, so its opening line has to name the
        // units left and not just count them.
        old("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatIsSerial\") values (3, 'سكر', 4, "
            "false), (4, 'ثلاجة', 4, false), (6, 'أرز', 4, false), (8, 'هاتف', 4, true)");
        old("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة')");
        old("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 1, "
            "1), (4, 0, 1, 1), (6, 0, 1, 1), (8, 0, 1, 1)");
        old("insert into \"Bills\" (\"BilID\", \"BilDate\") values (10, '2023-02-01'), (11, '2023-05-01'), (12, "
            "'2023-09-01')");
        // Sugar: 10 in at 6 and 4 out in 101; 3 in at 10 in 102; 8 in the broker's 103.
        // The fridge nets to 0, the rice to -1; the phone: SN-1 in twice and out once, SN-2 in and out.
        old("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmBranch\", \"BtmWarehouse\", "
            "\"BtmElement\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values "
            "(10, 0, '2023-02-01', 71, 101, 3, 10, 10, 0, 60, 0, 1), (10, 1, '2023-02-01', 72, 102, 3, 3, 3, 0, 30, 0, "
            "1), (10, 2, '2023-02-01', 71, 103, 3, 8, 8, 0, 80, 0, 1), (10, 3, '2023-02-01', 71, 101, 4, 5, 5, 0, 50, "
            "0, 1), (10, 4, '2023-02-01', 71, 101, 6, 2, 2, 0, 20, 0, 1), (10, 5, '2023-02-01', 71, 101, 8, 1, 1, 0, "
            "100, 0, 1), (10, 6, '2023-02-01', 71, 101, 8, 1, 1, 0, 100, 0, 1), "
            "(11, 0, '2023-05-01', 71, 101, 3, -4, 0, 4, -40, 0, 1), (11, 1, '2023-05-01', 71, 101, 4, -5, 0, 5, -60, "
            "0, 1), (11, 2, '2023-05-01', 71, 101, 6, -3, 0, 3, -30, 0, 1), (11, 3, '2023-05-01', 71, 101, 8, -1, 0, "
            "1, -150, 0, 1), (11, 4, '2023-05-01', 71, 101, 8, -1, 0, 1, -150, 0, 1), "
            "(12, 0, '2023-09-01', 71, 101, 8, 1, 1, 0, 100, 0, 1)");
        // Serials point to lines by bill and line number. SN-1 is on 10/5, 11/3 and 12/0, in, out
        // and in again, so it is in stock; SN-2 is on 10/6 and 11/4, in and out, so it is gone.
        old("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (10, 5, 0, "
            "'SN-1'), (10, 6, 0, 'SN-2'), (11, 3, 0, 'SN-1'), (11, 4, 0, 'SN-2'), (12, 0, 0, 'SN-1')");
    }

    // The opening bills: "branch/warehouse:material=qnt@price[serials]" per line.
    std::string OpeningLines() {
        // For a line without serials the subselect gives null, which runs through the brackets,
        // and coalesce turns it into no suffix. trim_scale drops trailing zeros and works on
        // numeric, hence the cast of the price.
        return Read("select string_agg(concat(b.\"BilBranch\", '/', b.\"BilWarehouse\", ':', i.\"BtmElement\", '=', "
                    "trim_scale(i.\"BtmQnt\"), '@', trim_scale(i.\"BtmPrice\"::numeric), coalesce('[' || (select "
                    "string_agg(\"BtsSerial\", ',' order by \"BtsSerial\") from \"BtmSerials\" where \"BtsMaster\" = "
                    "i.\"BtmMaster\" and \"BtsNumber\" = i.\"BtmNumber\") || ']', '')), ' ' order by "
                    "b.\"BilWarehouse\", i.\"BtmElement\") from \"Bills\" b join \"BilItems\" i on i.\"BtmMaster\" = "
                    "b.\"BilID\" where b.\"BilMuniment\" = " +
                    std::to_string(cSyeOpenKind));
    }

    vqetest::TFirmDatabase Source;
    // Declared after Source on purpose of order: members are destroyed in reverse, so the
    // connection goes before the database object it came from.
    std::unique_ptr<TprmPGConnection> Old;
};

} // namespace

// In warehouse 101 sugar comes in as 10 for 60, an average of 6, and 4 leave, so 6 open at 6. The
// 40 on the outgoing line plays no part: netting it would leave 20 for 6 units. Warehouse 102 has
// its own average, 30 for 3, and the phone opens at its incoming cost of 100, not at 150.
TEST_F(TstcYearEndTest, OpeningBillsCarryWhatIsLeftAtEachWarehousesAverageCost) {
    std::unique_ptr<TkvcSQLTransaction> source = Old->CreateTransaction();
    source->Start();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The opening bills take their account from this parameter; it is the 530 read back below.
    params->GetParam("AccProfitLoss")->SetAsInteger(stctest::accDiscount);
    TkvcSQLTransaction& target = Transaction();
    target.Start();
    stcClasses::RoundOpenBills(*source, target, *params);
    target.Commit();
    // The old year serves as a source to read from, so its transaction is rolled back while the
    // new bills are committed on the target.
    source->Rollback();
    EXPECT_EQ(OpeningLines(), "71/101:3=6@6 71/101:8=1@100[SN-1] 72/102:3=3@10");
    EXPECT_EQ(Read("select count(*) || '|' || min(\"BilAccount\") from \"Bills\" where \"BilMuniment\" = " +
                   std::to_string(cSyeOpenKind)),
              "2|530")
        << "one bill per branch and warehouse, on AccProfitLoss";
    EXPECT_EQ(Read("select count(*) from \"Vouchers\" where \"VouMuniment\" = " + std::to_string(cSyeOpenKind)), "2");
}

TEST_F(TstcYearEndTest, WithoutAnOpeningKindNothingIsWritten) {
    Run("delete from \"Muniments\" where \"MunID\" = " + std::to_string(cSyeOpenKind));
    // Deleting the row is not enough: the session has to reload its kinds to notice. The one bill
    // counted at the end is the fixture's own.
    Session->ReloadMuniments();
    std::unique_ptr<TkvcSQLTransaction> source = Old->CreateTransaction();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    stcClasses::RoundOpenBills(*source, Transaction(), *params);
    EXPECT_EQ(Read("select count(*) from \"Bills\""), "1");
}

TEST_F(TstcYearEndTest, ClosingEntriesSkipPerpetualClassesAndCreditTheFinalAccount) {
    TAccBalanceItems balances;
    // Names and values pair up by position, so AccClose is 511 and AccFinal 551. The result
    // mirrors them: a group under 551 holding one line that credits 511 with 300.
    TManagedParams params(std::vector<std::string>{"AccClose", "AccFinal", "FromDate", "ToDate"},
                          std::vector<std::string>{"511", "551", "", ""});
    TstcCloseBalanceAlter alter;
    alter.Alter(Transaction(), balances, params);
    // Material 3 (class 4) holds 300 from bill 900; material 4 is of class 5, kept perpetually.
    ASSERT_EQ(balances.Count(), 1);
    const TAccBalanceItem* item = balances.Items(0);
    EXPECT_EQ(item->FID, 551);
    ASSERT_EQ(item->Count(), 1);
    EXPECT_EQ(item->Items(0)->FID, 511);
    EXPECT_EQ(item->Items(0)->FCredit, Currency(300));
    EXPECT_EQ(item->Items(0)->FDebit, Currency());
    EXPECT_NE(item->Items(0)->FNote.find("[مواد غذائية]"), std::string::npos) << item->Items(0)->FNote;
}

// The opening item takes the lines of the opening kind, 12 + 9 = 21, and divides by the rate: 21 /
// 3.75 = 5.6. The final item values the whole stock, 300 + 60 + 12 + 9 = 381, which gives 101.6.
TEST_F(TstcYearEndTest, StatementItemsValueTheStockAtTheStatementsRate) {
    // An opening bill of 2 at 6 and of 1 at 9 in the new year.
    Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\") values (950, " + std::to_string(cSyeOpenKind) +
        ", '2024-01-01')");
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", "
        "\"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTotal\", \"BtmTax\", \"BtmEqu\") values "
        "(950, 0, " +
        std::to_string(cSyeOpenKind) + ", '2024-01-01', 101, 3, 2, 0, 12, 12, 0, 1), (950, 1, " +
        std::to_string(cSyeOpenKind) + ", '2024-01-01', 101, 6, 1, 0, 9, 9, 0, 1)");
    // Class 4 alone gets a closing-stock account, so that the total and the account's share come
    // out different.
    Run("update \"MatClasses\" set \"MtcsAccClose\" = 511 where \"MtcsID\" = 4");
    TSheetData data;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("CurEqu")->SetAsDouble(3.75);

    TOpenStockSheetItem open;
    open.Compute(data, params);
    EXPECT_EQ(open.ItemValue(), Currency::FromDouble(21 / 3.75)) << "the opening lines' totals at 3.75";
    EXPECT_EQ(open.GetValue().Debit, Currency::FromDouble(5.6));

    TFinalStockSheetItem final;
    final.SetExpanded(true);
    final.Compute(data, params);
    // 300 of sugar and 60 of the fridge (bill 900), 12 and 9 of the opening bill.
    EXPECT_EQ(final.GetValue().GetValue(), Currency::FromDouble(381 / 3.75));
    // Accounts is indexed by account number, so its size is asserted before element 511 is read; a
    // shorter vector would be read past its end.
    ASSERT_GT(final.Accounts().size(), 511u);
    EXPECT_EQ(final.Accounts()[511].Hit, 1);
    // The account's share is 300 + 12 + 9 = 321, or 85.6 at the rate; the 60 of the fridge make up
    // the difference to 381.
    EXPECT_EQ(final.Accounts()[511].Value, Currency::FromDouble(321 / 3.75))
        << "the fridge's class has no closing-stock account: in the total only";
    TSheetElements* list = data.Add();
    final.Collect(data, list, params, 0, 0);
    bool line = false;
    // Looks for the name at any position, so further elements or another order do not fail the
    // test.
    for (const auto& element : *list)
        line = line || element->Name == "المخزون";
    EXPECT_TRUE(line) << "a line of the closing-stock account";
}

// The form gets its parameters first and then the item, whose values fill the controls. A close
// with OK is refused while the name is empty and accepted once it is filled; UpdateItem then
// carries the controls back into the item.
TEST_F(TstcYearEndTest, TheItemEditorRefusesAnEmptyNameAndWritesTheFlagsBack) {
    TFinalStockSheetItem item;
    item.SetName("مخزون آخر المدة");
    item.SetExpanded(true);
    auto* form = TprmForm::CreateModal<TFinalStockSheetItemEditorForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->DesignItem(&item, 0);
    EXPECT_EQ(form->NameEdit.Text(), "مخزون آخر المدة");
    EXPECT_TRUE(form->ExpandedChk.Checked());
    form->NameEdit.SetText("");
    EXPECT_FALSE(form->ValidateClose(mrOk));
    // Clears what the refused close left in the shared validator before the next attempt.
    prmEngines::Validator()->Clear();
    form->NameEdit.SetText("بضاعة آخر المدة");
    form->HideValueChk.SetChecked(true);
    EXPECT_TRUE(form->ValidateClose(mrOk));
    form->UpdateItem();
    EXPECT_EQ(item.Name(), "بضاعة آخر المدة");
    EXPECT_TRUE(item.HideValue());
    // Nobody touched this box after the item was loaded, so the flag must come back as it went in.
    EXPECT_TRUE(item.Expanded());
    // The form was created through a raw pointer, so it is handed back to the application here.
    Application()->FreeForm(form);
}
