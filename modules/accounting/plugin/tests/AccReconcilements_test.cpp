// The currency and branch settlement screens and the reconciliation manager
// on a logged-in session of a firm database of the test PostgreSQL: a new
// settlement whose filter is cancelled makes nothing, one whose filter finds
// open lines saves its lines and voucher, the choice of data only while new,
// the manager opened for an account, and both settlement screens pictured
// right to left and left to right.
#include "modules/accounting/plugin/AccReconcilements.h"
#include "modules/accounting/plugin/ManageAccProcs.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes settlement forms from New to Post and reads the stored rows back with SQL, and opens the
// reconciliation manager on one account. AnswerFilter has to be called before New, because New
// raises the filter dialog it replies to; after Drain, DBState tells whether a settlement was
// begun. The expected voucher lines follow from the two vouchers stored in SetUp, so changing an
// amount there changes the results below. The kind numbers here are registered in SetUp, open the
// forms, and come back as VouMuniment on the posted vouchers.
constexpr Integer cArcCurKind = 71;
// Must differ from the currency kind: the branch test finds its voucher by this number alone.
constexpr Integer cArcBrnKind = 72;

// Currencies 1 riyal (the base) and 2 dollar; branches 1 and 2 with their
// current accounts 91 and 92; account 41 (riyals, branch 1) owes 100 dollars
// booked in dollars, account 43 (branch 2) holds a credit of 50 riyals booked
// at branch 1. Two records of 41 and one of 60.
class TArcScreensTest : public lpptest::TPaymentsTest {
protected:
    void SetUp() override {
        TPaymentsTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skipped or failed start has to
        // be caught before the inserts.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
        // The two current accounts go in first because the branches name them, and the branches go
        // in before the accounts that name a branch.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(91, 'جاري الفرع الرئيسي', '2101', false), (92, 'جاري فرع جدة', '2102', false)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (1, 'الرئيسي', 91), "
             "(2, 'جدة', 92)");
        // Account 61's name starts with the whole of 41's name. A manager that filtered by name
        // instead of by id would show 61's record as well, and the manager test relies on this.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccCurID\", "
             "\"AccBrnID\") values (41, 'شركة النور للتجارة العامة والمقاولات المحدودة', '1201', false, 1, 1), "
             "(43, 'مكتب جدة', '1203', false, 1, 2), (60, 'الصندوق', '1101', false, 1, 1), "
             "(61, 'شركة النور للتجارة العامة والمقاولات المحدودة - فرع الدمام', '1301', false, 1, 1)");
        // 100 dollars at 3.75 make 375 riyals, so the debit on 41 is matched by 375 credited to 60
        // and the voucher balances. 41 is a riyal account, which makes its dollar line the one to
        // settle.
        Voucher(5000000001, {{41, 2, "3.75", "100", "0", "375", "0"}, {60, 1, "1", "0", "375", "0", "375"}});
        // Account 43 belongs to branch 2, but Voucher writes every line in branch 1; that mismatch
        // is what the branch settlement has to clear.
        Voucher(5000000002, {{43, 1, "1", "0", "50", "0", "50"}, {60, 1, "1", "50", "0", "50", "0"}});
        // The ids are above the 32-bit range, so code that cut them to an Integer would show. The
        // first record leaves 500 - 200 = 300, the balance read in the manager test.
        Exec("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDate\", \"AcpsDebit\", \"AcpsCredit\") "
             "values (9000000001, 41, '2026-01-31', 500, 200), (9000000002, 41, '2026-02-28', 10, 0), "
             "(9000000003, 61, '2026-02-28', 1, 0)");
        // The number given here is the one Open is called with, so the form and its muniment meet
        // through it.
        AddKind(cArcCurKind, "تسوية عملات", "AccCurReconcilements", *rtl::New<TAccCurReconcilementMuniment>());
        AddKind(cArcBrnKind, "تسوية فروع", "AccBrnReconcilements", *rtl::New<TAccBrnReconcilementMuniment>());
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }
    struct TArcLine {
        Integer Account, Cur;
        // The amounts are text placed unquoted into the SQL, so PostgreSQL reads "3.75" as written
        // and no binary rounding comes in between.
        const char *Equ, *CurDebit, *CurCredit, *Debit, *Credit;
    };
    // Voucher vID of 2026-02-01 in branch 1 with its lines, written in one
    // statement: it balances when it is stored.
    void Voucher(Int64 vID, const std::vector<TArcLine>& vLines) {
        // The journal is not passed in: the database fills VouJournal while inserting and returns
        // it, and the lines need that number.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", '2026-02-01') returning \"VouJournal\"");
        std::string values;
        // Numbers the lines from 0 in the order given.
        Integer number = 0;
        for (const TArcLine& line : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", " + std::to_string(line.Account) + ", 1, " + journal +
                      ", '2026-02-01', " + std::to_string(line.Cur) + ", " + line.Equ + ", " + line.CurDebit + ", " +
                      line.CurCredit + ", " + line.Debit + ", " + line.Credit + ", 'فاتورة 17')";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmBranch\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
             "\"ItmNote\") values " +
             values);
    }
    // The filter dialog, when it shows, chooses vAccount (0: cancels).
    static void AnswerFilter(Integer vAccount) {
        // The account is captured by value because the handler runs later, when the dialog shows
        // and this function has already returned.
        vqetest::OnDialog<TvqaSelectAccParamsForm>([vAccount](TvqaSelectAccParamsForm& Form) {
            if (vAccount == 0) return Form.SetModalResult(mrCancel);
            // The account is set before the modal result, so it is in place when the dialog ends.
            Form.AccEdit.SetData(vAccount);
            Form.SetModalResult(mrOk);
        });
    }
    // The link of that caption; nullptr when the links bar has none.
    static TToolLink* LinkOf(TvqaMunimentForm& vForm, const std::string& vCaption) {
        // The bar may hold controls that are not links, so each is cast and passed over when the
        // cast fails.
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == vCaption)
                return link;
        return nullptr;
    }
    // The count comes back as text, so it is compared with "0" and not with a number.
    std::string Settlements() { return Sql("select count(*) from \"AccReconcilement\""); }
};

TEST_F(TArcScreensTest, CancellingTheFilterOfANewSettlementMakesNothing) {
    auto* form = Open<TAccCurReconcilementsForm>(cArcCurKind);
    AnswerFilter(0);
    form->New();
    prmdbformtest::Drain();
    // The state is checked instead of a message: a cancelled filter must leave the form out of the
    // new state.
    EXPECT_NE(form->DBState(), dbsNew);
    // Account 60 does have lines in both vouchers, but they are in riyals, its own currency, so a
    // currency settlement finds nothing among them. This differs from a cancel: the dialog is
    // accepted and the search comes back empty.
    AnswerFilter(60);
    form->New();
    prmdbformtest::Drain();
    EXPECT_NE(form->DBState(), dbsNew) << "a filter that finds no open line makes nothing either";
    EXPECT_EQ(Settlements(), "0");
}

TEST_F(TArcScreensTest, ACurrencySettlementSavesItsLinesAndVoucherAndChoosesDataOnlyWhileNew) {
    auto* form = Open<TAccCurReconcilementsForm>(cArcCurKind);
    AnswerFilter(41);
    form->New();
    prmdbformtest::Drain();
    // Boxer->Shown is printed on failure, so a message box that stopped New gives its text in the
    // test output.
    ASSERT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
    EXPECT_NE(form->DateEdit.AsDate().Value, 0) << "the server's date";
    // One row, for the single dollar line of account 41.
    ASSERT_EQ(form->AcrcItemsGrid.RowCount(), 1);
    // The columns are read through the active row, so the row is chosen before the amount is asked
    // for.
    form->AcrcItemsGrid.SetActiveRow(0);
    // 100 dollars × 3.75 = 375 riyals, the value at which the line is carried over.
    EXPECT_EQ(form->AcrcItemsGrid.ToDebitCol->AsCurrency(), Currency(375));
    TToolLink* choose = LinkOf(*form, "اختيار البيانات");
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(choose->Enabled()) << "while new";
    // An apostrophe ends a text in SQL, so this note shows that the form stores it unchanged.
    form->NoteEdit.SetText("O'Hara");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    // Read after the post, when the settlement has its stored id; the queries below depend on it.
    const std::string id = std::to_string(form->ID());
    EXPECT_EQ(Sql("select \"AccrNote\" from \"AccReconcilement\" where \"AccrID\" = " + id), "O'Hara");
    EXPECT_EQ(Sql("select count(*) from \"AcrcItems\" where \"AcrtmMaster\" = " + id), "1");
    // Each line reads account:currency:debit/credit. The 375 goes to the debit of 41 in currency 1
    // and to its credit in currency 2, which cancels the dollar debit and leaves the same value in
    // riyals. VouRefID ties the voucher to this settlement.
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmCur\" || ':' || \"ItmDebit\" || '/' || "
                  "\"ItmCredit\", ' ' order by \"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" "
                  "= i.\"ItmMaster\" where v.\"VouMuniment\" = 71 and v.\"VouRefID\" = " +
                  id),
              "41:1:375/0 41:2:0/375");
    // Looked up again instead of reusing the old pointer, so the test does not rely on the link
    // object outliving the change of state.
    choose = LinkOf(*form, "اختيار البيانات");
    ASSERT_NE(choose, nullptr);
    EXPECT_FALSE(choose->Enabled()) << "not while browsing";
    EXPECT_FALSE(form->StatusText(2).empty()) << "its number";
    // Editing is a third state, different from new and browsing: a stored settlement can be
    // changed, but its data may not be chosen again.
    form->Edit();
    prmdbformtest::Drain();
    choose = LinkOf(*form, "اختيار البيانات");
    ASSERT_NE(choose, nullptr);
    EXPECT_FALSE(choose->Enabled()) << "nor while editing a stored one";
}

TEST_F(TArcScreensTest, ABranchSettlementMovesTheCreditThroughBothCurrentAccounts) {
    auto* form = Open<TAccBrnReconcilementsForm>(cArcBrnKind);
    // Account 43 has the one line booked outside its own branch: a credit of 50 at branch 1.
    AnswerFilter(43);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    // Each line reads account@branch:debit/credit. Branch 1 debits 43 and credits 92, the current
    // account of branch 2; branch 2 debits 91, that of branch 1, and credits 43. Each branch
    // balances by itself at 50/50, and the credit ends up at branch 2.
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || '@' || \"ItmBranch\" || ':' || \"ItmDebit\" || '/' || "
                  "\"ItmCredit\", ' ' order by \"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" "
                  "= i.\"ItmMaster\" where v.\"VouMuniment\" = 72"),
              "43@1:50/0 92@1:0/50 91@2:50/0 43@2:0/50");
}

TEST_F(TArcScreensTest, TheManagerOpenedForAnAccountShowsOnlyItsRecordsAndFixesTheFilter) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    // The id is passed as an Integer and comes back from Acc(); it is what fixes the filter, hence
    // the disabled edit showing the account's name.
    params->AddValue("ID", TValue::From(Integer(41)));
    auto* form = vqetest::OpenForm<TManageAccProcsForm>(params);
    ASSERT_NE(form, nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(form->Acc(), 41);
    EXPECT_FALSE(form->FilterEdit.Enabled());
    EXPECT_EQ(form->FilterEdit.Text(), "شركة النور للتجارة العامة والمقاولات المحدودة");
    // Collects the row tags, which hold the record ids, in the order shown, so one comparison
    // checks both the selection and the order.
    std::string tags;
    for (Integer row = 0; row < form->AccProcsGrid.RowCount(); ++row)
        tags += std::to_string(form->AccProcsGrid.Columns()->GetRowsTag(row)) + " ";
    EXPECT_EQ(tags, "9000000002 9000000001 ") << "not 61, whose name holds 41's too";
    // Row 1 is the January record, listed below the February one; its balance is 500 - 200 = 300.
    form->AccProcsGrid.SetActiveRow(1);
    EXPECT_EQ(form->AccProcsGrid.BalanceCol->AsCurrency(), Currency(300));
    EXPECT_TRUE(form->NewBtn.Enabled()) << "the administrator holds every right";

    form->AccProcsGrid.SetActiveRow(0);
    // Deleting works on the ticked rows, so the tick on row 0, record 9000000002, decides what
    // goes.
    form->AccProcsGrid.CheckedCol->SetAsBoolean(true);
    form->DeleteClick();
    EXPECT_NE(Boxer->Shown, "") << "asked first";
    // The untouched January record of 41 and the record of 61 must both survive.
    EXPECT_EQ(Sql("select string_agg(\"AcpsID\"::text, ' ' order by \"AcpsID\") from \"AccProcs\""),
              "9000000001 9000000003");
}

TEST_F(TArcScreensTest, BothSettlementScreensArePicturedInBothReadingDirections) {
    // Optional: the pictures are checked in every run and written to disk only when this variable
    // names a folder.
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Declared inside the loop body, so it lives until the end of this pass, beyond the
        // opening and picturing of both forms.
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // Set before the forms are opened, so they are built in the direction being tested.
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        // A generic lambda because the two screens are different classes; the body uses only calls
        // both of them have.
        const auto picture = [&]<class TScreen>(TScreen* vForm, Integer vAccount, const char* vName) {
            AnswerFilter(vAccount);
            vForm->New();
            prmdbformtest::Drain();
            EXPECT_EQ(vForm->DBState(), dbsNew) << Boxer->Shown;
            EXPECT_EQ(vForm->UseRightToLeftAlignment(), arabic);
            vForm->Show();
            prmdbformtest::Drain();
            const QImage image = vForm->Grab();
            // A blank picture holds one or two colours at most, so three is the least that shows
            // something was drawn.
            EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
            vqetest::ExpectShownCaption(*vForm);
            EXPECT_FALSE(image.isNull());
            if (folder != nullptr && *folder != '\0')
                (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-" + vName + "-" +
                                                        (arabic ? "rtl" : "ltr") + ".png"));
            (void)vForm->Cancel();
            prmdbformtest::Drain();
        };
        picture(Open<TAccCurReconcilementsForm>(cArcCurKind), 41, "acccurreconcilements");
        picture(Open<TAccBrnReconcilementsForm>(cArcBrnKind), 43, "accbrnreconcilements");
        // Takes index 0 each time because freeing a form shortens the list; counting upwards would
        // pass over some.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
