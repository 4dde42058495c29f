// The audit grids of vouchers and payments and the currency rate history on a
// firm database of the test PostgreSQL, the audit rows written by the
// database's own triggers.
#include "modules/accounting/grids/vqaGridsAudits.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vqatest::Money;

// Runs real inserts, updates and deletes through the logged-in session and checks what the audit
// grids and the rate history table then show. A test logs in first, changes records with AdtRun so
// that the database's triggers write the audit rows, then hands the record's id, wrapped by AdtID,
// to a grid's ReadData and compares cells as text through AdtCell. Plain Exec and Sql prepare or
// inspect rows beside that path. The rate history table is driven by SetCurr instead, and is also
// written through.
class TvqaGridsAuditsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (1, 'سند قيد', 0)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (2147480001, '1101', 'الصندوق "
             "الرئيسي'), (2147480002, '2101', 'المورد')");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (2147483001, 'فرع الرياض')");
    }
    // vSQL on the session's transaction, committed: the triggers see the session's user.
    std::string AdtRun(const std::string& vSQL) {
        // The session must already be logged in: the audit rows take their user from its
        // connection.
        TkvcSQLTransaction* transaction = Session->GetTransaction();
        transaction->Start();
        std::string result;
        {
            // The inner block destroys the command before the commit below.
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
            // Only the first field of the first row is kept, which is how "returning" hands back a
            // new id; a statement that yields no row gives an empty string.
            if (command->Execute(true) && !command->Done()) result = kvFields::ReadAsString(command->Fields()->Items(0));
        }
        transaction->Commit();
        return result;
    }
    static std::shared_ptr<IMiscParams> AdtID(const std::string& vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // Voucher and payment ids are 64-bit. std::stoll throws on empty text, so an insert that
        // returned no id ends the test here.
        params->GetParam("ID")->SetAsInt64(std::stoll(vID));
        return params;
    }
};

template <typename TColumn> std::string AdtCell(TColumn* vColumn, Integer vRow) {
    // The "template" keyword is required because the type of vColumn depends on TColumn.
    return vColumn->template ReadRowValue<std::string>(vRow);
}

} // namespace

TEST_F(TvqaGridsAuditsTest, AVoucherShowsItsHeaderAsItStoodAtEachChangeWithTheUser) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TvqaVouAuditsGrid>();
    grid->ReadData(AdtID("999"));
    EXPECT_EQ(grid->RowCount(), 0) << "a voucher without audit rows";

    const std::string voucher =
        AdtRun("insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouBranch\", \"VouDate\", \"VouDebit\", "
               "\"VouCredit\", \"VouDoc\", \"VouNote\") values (1, 2147480001, 2147483001, '2026-03-05 14:05', "
               "9999999999.9999, 9999999999.9999, 'م/77', 'قيد الافتتاح') returning \"VouID\"");
    AdtRun("update \"Vouchers\" set \"VouNote\" = 'قيد الافتتاح المعدل', \"VouAccount\" = 2147480002 where \"VouID\" = " +
           voucher);
    // This sets the note to itself, so the count stays at two: the insert and the one real update.
    AdtRun("update \"Vouchers\" set \"VouNote\" = \"VouNote\" where \"VouID\" = " + voucher);
    // The same grid is read again, and each read replaces its rows: 0 at first, 2 here, 3 after
    // the delete.
    grid->ReadData(AdtID(voucher));
    ASSERT_EQ(grid->RowCount(), 2) << "an update that changes nothing leaves no row";
    EXPECT_EQ(AdtCell(grid->AdtActionCol, 0), "I");
    EXPECT_EQ(AdtCell(grid->AdtActionCol, 1), "U");
    EXPECT_EQ(AdtCell(grid->AdtUserCol, 0), vqetest::sAdminName);
    EXPECT_EQ(AdtCell(grid->NoteCol, 0), "قيد الافتتاح") << "the note as it stood then";
    EXPECT_EQ(AdtCell(grid->NoteCol, 1), "قيد الافتتاح المعدل");
    EXPECT_EQ(AdtCell(grid->AccountCol, 0), "1101 – الصندوق الرئيسي");
    EXPECT_EQ(AdtCell(grid->AccountCol, 1), "2101 – المورد");
    EXPECT_EQ(AdtCell(grid->BranchCol, 0), "فرع الرياض");
    EXPECT_EQ(AdtCell(grid->SubAccountCol, 0), "");
    EXPECT_EQ(AdtCell(grid->DocCol, 0), "م/77");
    // AsCurrency and AsDateTime take no row, so the active row has to be chosen before they are
    // read.
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->DebitCol->AsCurrency(), Money("9999999999.9999")) << "a large amount, exact";
    // The moment is the sum of a day value and a fraction of a day; the tolerance of 1e-6 day is
    // under a tenth of a second.
    EXPECT_NEAR(grid->DateCol->AsDateTime().Value, rtl::EncodeDate(2026, 3, 5).Value + rtl::EncodeTime(14, 5, 0, 0).Value,
                1e-6);
    // A row's tag is its AdtID. Row 0 carrying the smallest one shows that the grid runs oldest
    // first.
    const Int64 first = grid->Columns()->GetRowsTag(0);
    EXPECT_EQ(std::to_string(first), Sql("select min(\"AdtID\") from \"Audits\" where \"AdtKey\" = '" + voucher + "'"));

    // A deleted voucher keeps its history; a user no longer there shows no name.
    AdtRun("delete from \"Vouchers\" where \"VouID\" = " + voucher);
    // Only the first audit row gets the unknown user, so row 0 loses its name while row 2 keeps
    // the administrator's.
    Exec("update \"Audits\" set \"AdtUser\" = 2147483600 where \"AdtID\" = " + std::to_string(first));
    grid->ReadData(AdtID(voucher));
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(AdtCell(grid->AdtActionCol, 2), "D");
    EXPECT_EQ(AdtCell(grid->NoteCol, 2), "قيد الافتتاح المعدل") << "the row as it was deleted";
    EXPECT_EQ(AdtCell(grid->AdtUserCol, 0), "");
    EXPECT_EQ(AdtCell(grid->AdtUserCol, 2), vqetest::sAdminName);
}

TEST_F(TvqaGridsAuditsTest, APaymentWithoutDealerBranchOrSubAccountShowsThemEmpty) {
    ASSERT_NE(LogIn(), nullptr);
    const std::string payment =
        AdtRun("insert into \"Payments\" (\"PayMuniment\", \"PayDate\", \"PayAccount\", \"PayAccMove\", \"PayValue\", "
               "\"PayDebit\", \"PayNote\") values (1, '2026-03-05', 2147480002, 2147480001, 1500.25, 1500.25, "
               "'دفعة مقدمة') returning \"PayID\"");
    // A voucher of the same id is another record's history.
    EXPECT_EQ(Sql("select count(*) from \"viewVouAudits\" where \"AdtKey\" = '" + payment + "'"), "0");
    auto grid = rtl::New<TvqaPayAuditsGrid>();
    grid->ReadData(AdtID(payment));
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(AdtCell(grid->AdtActionCol, 0), "I");
    EXPECT_EQ(AdtCell(grid->AccountCol, 0), "2101 – المورد");
    // The counter account shows its name alone, unlike AccountCol, which puts the code before the
    // name.
    EXPECT_EQ(AdtCell(grid->AccMoveCol, 0), "الصندوق الرئيسي");
    EXPECT_EQ(AdtCell(grid->AccBrokerCol, 0), "");
    EXPECT_EQ(AdtCell(grid->AccDealerCol, 0), "");
    EXPECT_EQ(AdtCell(grid->BranchCol, 0), "");
    EXPECT_EQ(AdtCell(grid->SubAccountCol, 0), "");
    EXPECT_EQ(AdtCell(grid->NoteCol, 0), "دفعة مقدمة");
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("1500.25"));
}

TEST_F(TvqaGridsAuditsTest, TheRateHistoryIsNewestFirstAndARowAddedCarriesItsCurrency) {
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (2, 'دولار', 3.75), (3, 'يورو', 4.1)");
    Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\", \"CrhBuy\", \"CrhSale\") values "
         "(2, '2026-01-01', 3.75, 3.74, 3.76), (2, '2026-03-05', 3.7501, 3.75, 3.76), (3, '2026-02-01', 4.1, 4, 4.2), "
         "(2, '2026-03-05', 3.7502, 3.75, 3.76)");
    ASSERT_NE(LogIn(), nullptr);
    auto table = rtl::New<TvqaCurHistoryTable>();
    table->SetCurr(2);
    ASSERT_EQ(table->RowCount(), 3);
    // The two rates of 2026-03-05 tie on date, so the later inserted 3.7502 comes before 3.7501.
    const double expected[] = {3.7502, 3.7501, 3.75}; // by date, then by id, newest first
    for (Integer row = 0; row < 3; ++row)
        EXPECT_DOUBLE_EQ(table->EquCol->ReadRowValue<double>(row), expected[row]) << row;

    // The same currency again reads nothing anew.
    Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2026-04-01', 3.8)");
    // Currency 2 now has four stored rates, so a count still at three proves that no read took
    // place.
    table->SetCurr(2);
    EXPECT_EQ(table->RowCount(), 3);

    table->SetCurr(3);
    ASSERT_EQ(table->RowCount(), 1);
    // With one euro row loaded at index 0, index 1 is the new row after it.
    table->SetActiveRow(1);
    table->DateCol->SetAsDateTime(rtl::EncodeDate(2026, 3, 5));
    table->EquCol->SetAsDouble(4.25);
    // CrhCur is never set here; the 3 stored with the new rate comes from SetCurr. After the post
    // the row's tag holds the new CrhID, which the query below relies on.
    table->PostRow(1);
    EXPECT_EQ(Sql("select \"CrhCur\" || ':' || \"CrhEqu\" from \"CurHistory\" where \"CrhID\" = " +
                  std::to_string(table->Columns()->GetRowsTag(1))),
              "3:4.25");
}
