// The account operations screens on a logged-in session of a firm database
// of the test PostgreSQL: books and operations kept apart by their two
// cards, an operation's template lines saved with it, the operation voucher
// storing its lines' base totals and posting its voucher, a line's account
// and sub-account look-ups kept to its operation's groups, and the voucher
// with three lines and the operation card pictured in both reading
// directions. The menu entries are opened by the client walk.
#include "modules/accounting/plugin/AccOperations.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses with invariant settings, so that "250.5" reads the same whichever language is running.
Currency OpsMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Currencies 1 riyal (the base) and 2 dollar at 3.75; accounts 21 to 24;
// book 10 "دفتر التحويلات" holding operation 1 "تحويل" (the whole amount to
// 22) and 2 "عمولة" (10 percent to 24); kind 41 of operation vouchers
// whose default operation is 1.
class TAccOperationsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // The base SetUp may have skipped or failed, and neither ends this function by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال', 'SAR', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(21, 'الصندوق الرئيسي', '1101', false), (22, 'إيرادات التحويلات الخارجية', '4101', false), "
             "(23, 'مصرف الراجحي - الحساب الجاري بالدولار الأمريكي', '1102', false), (24, 'العمولات', '4102', false)");
        // Book 110 holds operations 101 and 102, the ids the tests use throughout. The book is
        // inserted in the same statement as its children.
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", \"AcopIndex\", "
             "\"AcopDirection\", \"AcopNote\") values (110, 'دفتر التحويلات', true, null, 0, 0, ''), "
             "(101, 'تحويل', false, 110, 1, 0, 'تحويل المبلغ كاملا الى الايرادات'), "
             "(102, 'عمولة', false, 110, 2, 0, 'عمولة عشرة بالمئة')");
        // The template lines decide the posting. Operation 101 has neither rate nor value and
        // moves the whole amount to account 22; operation 102 has rate 10 and moves a tenth to
        // account 24. Their own account is null, leaving the voucher line to supply it.
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\", \"AcptmAccUseLocal\", \"AcptmAcbUseLocal\") values "
             "(101, 0, null, 22, 0, 0, false, false, false), (102, 0, null, 24, 10, 0, false, false, false)");
        // The kind's options are written by the kind class itself and quoted as an SQL literal, so
        // the stored text follows whatever format the class uses. Operation 101 becomes the
        // default of new vouchers of kind 41.
        auto kind = rtl::New<TAcopVouchersMuniment>();
        kind->SetOperation(101);
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (41, 'دفتر العمليات', 'AcopVouchers', false, 0, '', " +
             prmSQL::SQLStr(kind->VQLString()).str() + ")");
        // Comes last, so that the session starts with the rows already in place.
        LogIn();
    }
    // Opens a form directly, without a seed. Zero means "not given" for both arguments: without
    // vID the form gets no record to open at, and without vKind no voucher kind.
    template <class TForm> TForm* Open(Int64 vID = 0, Integer vKind = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        if (vKind != 0) params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
    // Fills one grid line. An operation of 0 leaves its cell empty, so that the header's operation
    // applies, and the sign of vAmount picks the side: "1000" is a debit of 1000, "-250.5" a
    // credit of 250.5.
    static void Line(TApvuItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vName, Integer vOperation,
                     Integer vCur, const char* vAmount) {
        // The columns write to the active row, so this has to come before any cell is set.
        vGrid.SetActiveRow(vRow);
        vGrid.AccountCol->SetDataInfo(vAccount, vName);
        // The name is chosen between the fixture's two operations; another id would be shown as
        // "تحويل".
        if (vOperation != 0) vGrid.AccOperationCol->SetDataInfo(vOperation, vOperation == 102 ? "عمولة" : "تحويل");
        vGrid.CurrCol->SetDataInfo(vCur, vCur == 2 ? "دولار" : "ريال");
        const Currency amount = OpsMoney(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    // A voucher of three lines, saved; its id.
    Int64 SaveThreeLines(TAcopVouchersForm& vForm) {
        // Starts a new voucher, fills it and posts it, checking the form's state after both steps.
        // The checks are EXPECTs because the function returns a value, so callers test the id
        // against 0 before going on.
        vForm.New();
        prmdbformtest::Drain();
        EXPECT_EQ(vForm.DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
        vForm.DateEdit.SetAsDate(rtl::EncodeDate(2026, 4, 12));
        vForm.DocEdit.SetText("ح/2026/117");
        vForm.NoteEdit.SetText("تحويلات العملاء لشهر شوال");
        // The three lines cover three ways to an operation: left to the header, set to another
        // one, and set to the same one as the header. They also cover both currencies and both
        // sides.
        Line(vForm.ApvuItemsGrid, 0, 21, "1101 – الصندوق الرئيسي", 0, 1, "1000");
        Line(vForm.ApvuItemsGrid, 1, 23, "1102 – مصرف الراجحي - الحساب الجاري بالدولار الأمريكي", 102, 2, "200");
        Line(vForm.ApvuItemsGrid, 2, 21, "1101 – الصندوق الرئيسي", 101, 1, "-250.5");
        vForm.Post();
        prmdbformtest::Drain();
        EXPECT_EQ(vForm.DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
        return vForm.ID();
    }
};

// Both cards write to the same table, AccOperations, and the AcopIsBook flag tells their rows
// apart. The test saves one row through each card, then asks each card for the other's row.
TEST_F(TAccOperationsTest, BooksAndOperationsAreKeptApartByTheirCards) {
    auto* books = Open<TAcopBooksCardForm>();
    books->New();
    prmdbformtest::Drain();
    ASSERT_EQ(books->DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
    books->NameEdit.SetText("دفتر عمليات الفروع الخارجية والحوالات الدولية");
    books->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(books->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    const Int64 book = books->ID();
    // The id is read after posting, and the flag was not set by the test: the card supplies it.
    EXPECT_EQ(Sql("select \"AcopIsBook\" || '/' || \"AcopColor\" from \"AccOperations\" where \"AcopID\" = " +
                  std::to_string(book)),
              "true/0")
        << "a book, black by default";

    auto* operations = Open<TAccOperationsCardForm>();
    operations->New();
    prmdbformtest::Drain();
    ASSERT_EQ(operations->DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
    operations->NameEdit.SetText("رسوم حوالة");
    // The operation is put under the book just saved, which is why the book card has to post
    // first.
    operations->AcopParentEdit.SetData(book);
    operations->IsDebtChk.SetChecked(true);
    // One template line with a fixed value of 15 instead of a rate. It is stored as line number 0
    // and read back as 15.0000, with four decimals.
    operations->AcopItemsGrid.SetActiveRow(0);
    operations->AcopItemsGrid.AccBenefitCol->SetDataInfo(24, "4102", "العمولات");
    operations->AcopItemsGrid.ValueCol->SetAsCurrency(OpsMoney("15"));
    operations->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(operations->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    const Int64 operation = operations->ID();
    EXPECT_EQ(Sql("select \"AcopIsBook\" || '/' || \"AcopIsDebt\" || '/' || \"AcopParent\" from \"AccOperations\" "
                  "where \"AcopID\" = " +
                  std::to_string(operation)),
              "false/true/" + std::to_string(book));
    EXPECT_EQ(Sql("select string_agg(\"AcptmNumber\" || ':' || \"AcptmAccBenefit\" || ':' || \"AcptmValue\", ' ') "
                  "from \"AcopItems\" where \"AcptmMaster\" = " +
                  std::to_string(operation)),
              "0:24:15.0000");

    // Neither card lists the other's rows.
    Boxer->Messages.clear();
    // The check is that the card does not land on the book; where it stays instead is left open.
    operations->SetID(book);
    prmdbformtest::Drain();
    EXPECT_NE(operations->ID(), book) << "a book is never shown on the operation card";
    books->SetID(operation);
    prmdbformtest::Drain();
    EXPECT_NE(books->ID(), operation) << "an operation is never shown on the book card";
    // A book does open on this card, which shows that the refusal above comes from the kind of row
    // and not from SetID doing nothing.
    books->SetID(110);
    prmdbformtest::Drain();
    EXPECT_EQ(books->ID(), 110);
    // Saved again on the book card, a row stays a book.
    books->Edit();
    prmdbformtest::Drain();
    books->NameEdit.SetText("دفتر التحويلات والحوالات");
    books->Post();
    prmdbformtest::Drain();
    // PostgreSQL returns a bare boolean as "t", while joined to text with || it reads "true",
    // hence the different expected values in this test.
    EXPECT_EQ(Sql("select \"AcopIsBook\" from \"AccOperations\" where \"AcopID\" = 110"), "t");
}

// Follows one voucher from the grid to its stored totals, its lines and the posted entries, then
// reopens it. The posted voucher is found by its kind and by VouRefID, the operation voucher's id.
// Three lines give two entries each, and 1000 + 75 + 250.5 makes 1325.5 on both sides, the 75
// being 10 percent of 750.
TEST_F(TAccOperationsTest, AnOperationVoucherStoresItsBaseTotalsAndPostsItsVoucher) {
    auto* form = Open<TAcopVouchersForm>(0, 41);
    const Int64 id = SaveThreeLines(*form);
    ASSERT_NE(id, 0);
    const std::string key = std::to_string(id);
    // 1000 riyals, 200 dollars = 750 riyals, a credit of 250.5 riyals.
    EXPECT_EQ(Sql("select \"ApvuDebit\" || '/' || \"ApvuCredit\" || '/' || \"ApvuOperation\" from \"AcopVouchers\" "
                  "where \"ApvuID\" = " +
                  key),
              "1750.0000/250.5000/101")
        << "the kind's operation on the new voucher";
    EXPECT_EQ(Sql("select string_agg(\"AutmNumber\" || ':' || \"AutmOperation\", ' ' order by \"AutmNumber\") "
                  "from \"ApvuItems\" where \"AutmMaster\" = " +
                  key),
              "0:101 1:102 2:101");
    // Lines of 1000 and 250.5 transferred whole, 10 percent of 750.
    EXPECT_EQ(Sql("select count(*) || ' ' || sum(\"ItmDebit\") || ' ' || sum(\"ItmCredit\") from \"VouItems\" i join "
                  "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " +
                  key),
              "6 1325.5 1325.5");

    // A second form reads the voucher back from the database, so what follows tests loading, not
    // values left over in the first form.
    auto* again = Open<TAcopVouchersForm>(id, 41);
    ASSERT_EQ(again->ID(), id);
    EXPECT_EQ(again->ApvuItemsGrid.AccOperation(), 101);
    again->ApvuItemsGrid.SetActiveRow(0);
    // The stored 101 equals the header's operation, so the cell comes back empty. Loading thus
    // reverses what saving filled in.
    EXPECT_EQ(again->ApvuItemsGrid.AccOperationCol->AsData64(), 0) << "the header's operation is implied";
    EXPECT_EQ(again->ApvuItemsGrid.TotalDebit(), OpsMoney("1750"));
}

// The look-up of a voucher line's cell, opened as the user opens it.
TprmLookupEdit* OpsOpenLookup(TApvuItemsGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn) {
    // Moves to the cell and opens its in-place editor as the Return key would. The result is null
    // when the column has no edit control or the control is not a look-up, so callers assert on
    // it.
    vGrid.SetActiveRow(vRow);
    // The cell is addressed by the column's visible index, so the column must be a visible one.
    vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
    EXPECT_TRUE(vGrid.OpenEdit(eaReturn, 0)) << vColumn.Name() << " opened no editor";
    auto* column = dynamic_cast<TprmControlColumn*>(&vColumn);
    return column != nullptr ? dynamic_cast<TprmLookupEdit*>(column->EditControl()) : nullptr;
}

// The ids the look-up's drop-down offers, in id order.
std::vector<Int64> OpsOffered(TprmLookupEdit& vEdit, TkvcSQLTransaction& vTransaction) {
    // Runs the very statement the drop-down would run, taken from the look-up's own helper, so the
    // column's current filter is part of it.
    const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 200);
    std::vector<Int64> keys;
    prmDBSQLHelper::Reading(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(vTransaction);
        // Stops when no further row comes or the command reports it is done; the first field is
        // read as the row's id.
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            keys.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    });
    // Sorted so that the comparison does not depend on the order in which the drop-down lists its
    // rows.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Operation 102 keeps to account group 51 (21 and 23) and sub-account group
// 52 (61); the header's operation 101 names no group.
TEST_F(TAccOperationsTest, AVoucherLineOffersOnlyTheAccountsOfItsOperationsGroups) {
    // Row 0 of the grid stays on the header's operation and row 1 gets operation 102, so both
    // rules are tested side by side in one voucher. The groups and the operation's links to them
    // are stored before the form opens.
    Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values "
         "(51, 'حسابات العمولات', 'Accounts', '{21,23}'), (52, 'مشاريع العمولات', 'SubAccounts', '{61}')");
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (61, 'مشروع الرياض', 'S61'), "
         "(62, 'مشروع جدة', 'S62')");
    Exec("update \"AccOperations\" set \"AcopDefGroup\" = 51, \"AcopSbaGroup\" = 52 where \"AcopID\" = 102");
    auto* form = Open<TAcopVouchersForm>(0, 41);
    // The form is shown here because the test opens cell editors, where SaveThreeLines merely
    // writes to the columns.
    form->Show();
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
    TApvuItemsGrid& grid = form->ApvuItemsGrid;
    // The cases for row 0 rest on this: the kind has put 101 in the header, and 101 names no
    // group.
    ASSERT_EQ(grid.AccOperation(), 101);
    grid.SetActiveRow(1);
    grid.AccOperationCol->SetDataInfo(102, "عمولة");
    TkvcSQLTransaction& transaction = *Session->GetTransaction();

    // The ids are listed in ascending order to match OpsOffered. Moving between rows 0 and 1 also
    // checks that the filter follows the row, since the same column offers four accounts on one
    // and two on the other.
    const struct {
        const char* Name;
        Integer Row;
        TprmCustomColumn* Column;
        std::vector<Int64> Offered;
    } offered[] = {
        {"the header's operation, no group", 0, grid.AccountCol, {21, 22, 23, 24}},
        {"the line's operation, its account group", 1, grid.AccountCol, {21, 23}},
        {"the header's operation, every sub-account", 0, grid.SubAccountCol, {61, 62}},
        {"the line's operation, its sub-account group", 1, grid.SubAccountCol, {61}},
    };
    for (const auto& c : offered) {
        SCOPED_TRACE(c.Name);
        TprmLookupEdit* edit = OpsOpenLookup(grid, c.Row, *c.Column);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(OpsOffered(*edit, transaction), c.Offered);
        // Closed with false, as nothing was chosen; the typed cases below close with true and then
        // read the cell.
        ASSERT_TRUE(grid.CloseEdit(false, gmNone));
    }

    // A code typed outside the group finds nothing: the cell keeps no account.
    const struct {
        const char* Name;
        Integer Row;
        TprmCustomColumn* Column;
        const char* Typed;
        Int64 Stored;
    } typed[] = {
        {"an account outside the group", 1, grid.AccountCol, "4101", 0},
        {"an account of the group", 1, grid.AccountCol, "1102", 23},
        {"the same account under the header's operation", 0, grid.AccountCol, "4101", 22},
        {"a sub-account outside the group", 1, grid.SubAccountCol, "S62", 0},
        {"a sub-account of the group", 1, grid.SubAccountCol, "S61", 61},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.Name);
        TprmLookupEdit* edit = OpsOpenLookup(grid, c.Row, *c.Column);
        ASSERT_NE(edit, nullptr);
        edit->SetText(c.Typed);
        // The typed text has to be resolved to a row before the editor closes and hands its value
        // to the cell.
        edit->Complete(true);
        ASSERT_TRUE(grid.CloseEdit(true, gmNone));
        // AsData64 reads the active row, so the row is selected again after the editor has closed.
        grid.SetActiveRow(c.Row);
        EXPECT_EQ(c.Column->AsData64(), c.Stored);
    }
    // A code that finds nothing leaves the cell empty without showing a message.
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
    (void)form->Cancel();
    // The voucher was never posted; the edit is cancelled and pending work finished before the
    // test ends.
    prmdbformtest::Drain();
}

TEST_F(TAccOperationsTest, TheVoucherAndTheCardArePicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    // Declared outside the block because the voucher is saved once and then pictured in both
    // languages, so the two pictures show the same data.
    Int64 id = 0;
    {
        auto* form = Open<TAcopVouchersForm>(0, 41);
        id = SaveThreeLines(*form);
        ASSERT_NE(id, 0);
        // The form used for saving is freed before a language is started, so the pictured forms
        // are all opened under the language they are checked against.
        Application()->FreeForm(form);
    }
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "rtl" : "ltr";
        auto* voucher = Open<TAcopVouchersForm>(id, 41);
        voucher->Show();
        // Row 1 is the dollar line, with the longest account name and an operation of its own.
        voucher->ApvuItemsGrid.SetCurRow(1);
        prmdbformtest::Drain();
        EXPECT_EQ(voucher->UseRightToLeftAlignment(), arabic);
        // At least three, not exactly three, since the grid may show further rows besides the
        // saved lines.
        EXPECT_EQ(voucher->ApvuItemsGrid.RowCount() >= 3, true);
        vqetest::SavePicture(voucher->Grab(), pictures, "ledger-acopvouchers-" + suffix + ".png");
        vqetest::ExpectShownCaption(*voucher);
        // Operation 102 is the one with a rate, so its template line shows a percentage.
        auto* card = Open<TAccOperationsCardForm>(102);
        card->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(card->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(card->Grab(), pictures, "ledger-accoperationscard-" + suffix + ".png");
        vqetest::ExpectShownCaption(*card);
        // Both forms are freed while the language is still in force, and the next round opens new
        // ones.
        Application()->FreeForm(voucher);
        Application()->FreeForm(card);
    }
}

} // namespace

