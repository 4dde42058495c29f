// The bill picker over a firm database with the administrator logged in:
// account 0 answers at once, a kind alone lists nothing until a filter is
// typed, a filter is a bound text (a quote finds its note and changes
// nothing), rows carry the bill's id and kind, Enter and a double click
// choose, and the dialog pictured in both directions.
#include "modules/stock/forms/stcSelectBills.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcPickersTesting.h"

#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids lie above 2147483647, the top of a 32-bit integer, so an id cut short anywhere between
// the grid and the caller fails the comparisons. They repeat the literals in BeforeLogIn and must
// change with them.
constexpr Int64 cSlbFirst = 5000000001;
constexpr Int64 cSlbSecond = 5000000002;
constexpr Int64 cSlbThird = 5000000003;

// Three bills: two sales of 501 and 502 and a purchase of 501, the first
// with two lines.
class TstcSelectBillsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilMunNumber\", \"BilDate\", \"BilAccount\", "
            "\"BilWarehouse\", \"BilDoc\", \"BilNote\") values "
            "(5000000001, 41, '7', '2024-03-02', 501, 101, 'INV-7', 'تسليم لشركة O''Hara'), "
            "(5000000002, 41, '8', '2024-03-05', 502, 101, 'INV-8', 'بيع نقدي'), "
            "(5000000003, 42, '1', '2024-03-06', 501, 101, 'P-1', 'شراء \"سكر\" 100%')");
        // The second bill gets no lines on purpose: it still has to turn up in the filter results,
        // so the picker may not depend on a bill having lines.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmAccount\", \"BtmDate\", "
            "\"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\") values "
            "(5000000001, 0, 41, 501, '2024-03-02', 101, 3, 0, 2), (5000000001, 1, 41, 501, '2024-03-02', 101, 4, 0, "
            "1), (5000000003, 0, 42, 501, '2024-03-06', 101, 5, 4, 0)");
    }
    void TearDown() override {
        // Freeing a form shortens the list, so the loop takes index 0 until none is left. It runs
        // before the base TearDown, while the firm the forms were opened on still stands.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // The direction belongs to the application and not to a form, so it would outlive the test
        // that changed it.
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    // Zero for the account or the warehouse and an empty text for the kinds stand for "not given";
    // several kinds are joined by commas, as in "41,42".
    static std::shared_ptr<IMiscParams> Params(Integer vAccount, Integer vWarehouse, const std::string& vKinds) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Account")->SetAsInteger(vAccount);
        params->GetParam("Warehouse")->SetAsInteger(vWarehouse);
        params->GetParam("Muniments")->SetAsString(vKinds);
        return params;
    }
    // The ids come in grid order, so comparing the result checks the order of the rows as well as
    // their set.
    static std::vector<Int64> Tags(TstcSelectBillsForm& vForm) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vForm.AccBillsGrid().RowCount(); ++row)
            tags.push_back(vForm.AccBillsGrid().Columns()->GetRowsTag(row));
        return tags;
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TstcSelectBillsTest, AccountZeroAndNoKindsAnswerAtOnceWithoutADialog) {
    const Integer forms = Application()->FormCount();
    // 77 is neither a bill nor a kind here, so finding it unchanged shows that a refused call
    // leaves the caller's variables alone instead of zeroing them.
    Int64 id = 77;
    Integer kind = 77;
    EXPECT_FALSE(stcSelectBills::DoSelectAccBill(0, id, kind));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(kind, 77);
    EXPECT_EQ(stcSelectBills::DoSelectAccBill(0), 0);
    // A warehouse without any kind is not enough to open the dialog.
    EXPECT_EQ(stcSelectBills::DoSelectMunBill(std::vector<Integer>{}, 101), 0);
    EXPECT_EQ(stcSelectBills::DoSelectMunBill(std::string()), 0);
    EXPECT_EQ(Application()->FormCount(), forms) << "no dialog was made";
}

TEST_F(TstcSelectBillsTest, AnAccountListsItsBillsWithTheirLinesAndKinds) {
    auto* form = TprmForm::CreateModal<TstcSelectBillsForm>();
    form->Load(Params(501, 0, ""));
    EXPECT_EQ(form->Caption(), prmLangs::_("اختيار فاتورة"));
    EXPECT_EQ(Tags(*form), (std::vector<Int64>{cSlbFirst, cSlbThird}));
    EXPECT_FALSE(form->AccountCol->Visible()) << "the account is given";
    EXPECT_FALSE(form->ElementsCol->Visible());
    TprmGrid& grid = form->AccBillsGrid();
    // Each row keeps its bill's kind as its number beside the id in its tag; that is how a choice
    // can give back both.
    EXPECT_EQ(grid.Columns()->GetRowsNumber(0), 41);
    EXPECT_EQ(grid.Columns()->GetRowsNumber(1), 42);
    // The columns' AsString and AsInteger read the active row, so it has to be set before the
    // cells below are checked.
    grid.SetActiveRow(0);
    EXPECT_EQ(form->IDCol->AsString(), "5000000001");
    EXPECT_EQ(form->MunCol->AsString(), "فاتورة مبيعات");
    EXPECT_EQ(form->MunNumberCol->AsString(), "7");
    EXPECT_EQ(form->DocCol->AsString(), "INV-7");
    EXPECT_EQ(form->CountCol->AsInteger(), 2);
    // The names follow the bill's line order, each in its own brackets: material 3, then material
    // 4.
    EXPECT_EQ(form->ElementsCol->AsString(),
              "[سكر][أرز بسمتي هندي طويل الحبة فاخر من المزارع الشمالية معبأ في أكياس]");

    // A kind narrows them.
    form->Load(Params(501, 0, "42"));
    // Loading the same form again replaces the rows: of bills 41 and 42 of account 501 only the
    // one of kind 42 is left.
    EXPECT_EQ(Tags(*form), (std::vector<Int64>{cSlbThird}));
}

TEST_F(TstcSelectBillsTest, KindsAloneListNothingUntilAFilterIsTyped) {
    auto* form = TprmForm::CreateModal<TstcSelectBillsForm>();
    form->Load(Params(0, 101, "41,42"));
    EXPECT_EQ(form->AccBillsGrid().RowCount(), 0);
    EXPECT_TRUE(form->AccountCol->Visible()) << "no account given";
    struct TCase {
        const char* Filter;
        std::vector<Int64> Bills;
    };
    // As a LIKE pattern "%" would list all three bills; taken literally it finds only the third,
    // whose note ends in "100%". The cases share one form, so an empty answer also shows that the
    // rows of the case before were cleared.
    const TCase cases[] = {
        {"INV", {cSlbFirst, cSlbSecond}},
        {"O'Hara", {cSlbFirst, cSlbSecond}},            // a quote, in a note and an account
        {"\"سكر\" 100%", {cSlbThird}},                  // double quotes and a percent, literally
        {"inv", {}},                                    // case counts
        {"5000000002", {cSlbSecond}},                   // the id
        {"شركة النور", {cSlbFirst, cSlbThird}},          // the account's name
        {"'; delete from \"Bills\"; --", {}},           // text, never SQL
        {"%", {cSlbThird}},                             // no pattern either
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter);
        form->FilterEdit.SetText(c.Filter);
        // Setting the text is enough to reload the grid; no key or button is involved.
        EXPECT_EQ(Tags(*form), c.Bills);
    }
    // Read from the table itself after all the filters: three bills with their notes intact show
    // that the quoted delete was only searched for.
    EXPECT_EQ(Sql("select count(*) || '|' || string_agg(\"BilNote\", ';' order by \"BilID\") from \"Bills\""),
              "3|تسليم لشركة O'Hara;بيع نقدي;شراء \"سكر\" 100%");
    // The last case left one row in the grid, so zero rows here means that emptying the filter
    // clears the list again.
    form->FilterEdit.SetText("");
    EXPECT_EQ(form->AccBillsGrid().RowCount(), 0);
}

TEST_F(TstcSelectBillsTest, EnterAndADoubleClickChooseTheCurrentRow) {
    // The handler is registered before the call, because DoSelectAccBill returns only after the
    // dialog has closed.
    vqetest::OnDialog<TstcSelectBillsForm>([](TstcSelectBillsForm& Form) {
        ASSERT_EQ(Form.AccBillsGrid().RowCount(), 2);
        // Row 1 is the second bill of account 501, id 5000000003 of kind 42. Choosing a row other
        // than the first shows that Enter follows the current row.
        Form.AccBillsGrid().SetCurRow(1);
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(Form.PreviewKeyDown(key, {}));
    });
    Int64 id = 0;
    Integer kind = 0;
    ASSERT_TRUE(stcSelectBills::DoSelectAccBill(501, id, kind));
    EXPECT_EQ(id, cSlbThird);
    EXPECT_EQ(kind, 42);

    vqetest::OnDialog<TstcSelectBillsForm>([](TstcSelectBillsForm& Form) {
        // Only the second bill's note holds this word, so the grid has a single row and the double
        // click needs no row set first.
        Form.FilterEdit.SetText("نقدي");
        Form.AccBillsGrid().DblClick();
    });
    EXPECT_EQ(stcSelectBills::DoSelectMunBill(41), cSlbSecond);

    vqetest::OnDialog<TstcSelectBillsForm>([](TstcSelectBillsForm& Form) {
        // Escape is handled in the same key preview as Enter, and the caller sees it as id 0, the
        // same answer as for no kinds at all.
        Word key = tkKeys::VkEscape;
        EXPECT_TRUE(Form.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(stcSelectBills::DoSelectMunBill(std::string("SaleBill")), 0) << "cancelled";
}

TEST_F(TstcSelectBillsTest, ThePickerIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto* form = TprmForm::CreateModal<TstcSelectBillsForm>();
        form->Load(Params(0, 0, "41,42"));
        // Without an account the grid stays empty until a filter is typed; "INV" puts two bills
        // into the picture.
        form->FilterEdit.SetText("INV");
        stcpickerstest::Picture(*form, rtl, Dir, "stcselectbills", "اختيار فاتورة");
        // Each direction gets a form of its own, so nothing laid out for one carries over to the
        // other.
        Application()->FreeForm(form);
    }
}
