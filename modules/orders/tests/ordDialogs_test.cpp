// What the order pickers list, on a firm database of the test PostgreSQL:
// the quotations that have not ended, with or without those an order was
// made from; the orders a filter text finds (none without one), of one kind
// or any, delivered in full or not, the text bound so that a quote in it is
// only text; the pickers' dialogs answer Enter and Escape, and the
// quotation picker keeps its check box as a user option.
#include "modules/orders/forms/ordDialogs.h"
#include "modules/orders/forms/ordDialogsForms.h"

#include "modules/orders/tests/ordSessionTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// dialogs here are the program's first widgets that draw text).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its exact name, hence the C linkage. A leak whose stack
    // passes through a module with this text in its name is not reported, and others still are. In
    // a build without the sanitizer nothing calls it.
    return "leak:libfontconfig.so\n";
}

namespace {

class TordDialogsTest : public ordtest::TordSessionTest {
protected:
    void SetUp() override {
        TordSessionTest::SetUp();
        // A skip in the base SetUp only returns from there, so without this check the inserts
        // would run with no firm database.
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'عرض سعر', "
             "'ordSaleQuotation'), (62, 'طلب مبيعات', 'ordSaleRequest'), (63, 'تسليم مبيعات', 'ordSaleDeliver')");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (104, 'شركة النور للتجارة'), "
             "(105, 'O''Hara Trading')");
        Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (301, 'أرز بسمتي')");
        // Quotations: ended yesterday, ending today, open, one an order was
        // made from, one of the other account.
        Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdWarehouse\", \"OrdDate\", "
             "\"OrdNote\", \"OrdEndDate\") values "
             "(1099511627001, 61, 104, 1, current_date - 5, 'انتهى امس', current_date - 1), "
             "(1099511627002, 61, 104, 1, current_date - 4, 'ينتهي اليوم', current_date), "
             "(1099511627003, 61, 104, 2, current_date - 3, 'مفتوح', null), "
             "(1099511627004, 61, 104, 1, current_date - 2, 'مستخدم', null), "
             "(1099511627005, 61, 105, 1, current_date - 1, 'حساب اخر', null)");
        // Both lines are of material 301, which shows later that the picker counts lines and
        // repeats the name for each, not for each distinct material.
        Exec("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmQnt\") "
             "values (1099511627003, 0, 61, 301, 2), (1099511627003, 1, 61, 301, 3)");
        // Requests of 10: one delivered 8, one delivered 10.
        Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdNote\", "
             "\"OrdRefID\") values (1099511627010, 62, 104, current_date, 'طلب ثمانية', 1099511627004), "
             "(1099511627011, 62, 104, current_date, 'طلب عشرة', null), "
             "(1099511627020, 63, 104, current_date, 'تسليم', 1099511627010), "
             "(1099511627021, 63, 104, current_date, 'تسليم', 1099511627011)");
        // A delivery line names its request in OtmRefID: 1099511627020 delivers 8 of the 10 in
        // 1099511627010, and 1099511627021 delivers all 10 of 1099511627011.
        Exec("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmQnt\", "
             "\"OtmRefID\") values (1099511627010, 0, 62, 301, 10, null), (1099511627011, 0, 62, 301, 10, null), "
             "(1099511627020, 0, 63, 301, 8, 1099511627010), (1099511627021, 0, 63, 301, 10, 1099511627011)");
        // The login comes last, when the kinds, accounts and orders are already in the database.
        ASSERT_NE(LogIn(), nullptr);
    }
    // Keeps the order of the rows, so comparing the ids also checks how the picker sorts.
    static std::vector<Int64> Ids(const std::vector<ordDialogs::TOrdPickRow>& vRows) {
        std::vector<Int64> ids;
        for (const auto& row : vRows)
            ids.push_back(row.ID);
        return ids;
    }
};

} // namespace

TEST_F(TordDialogsTest, TheQuotationPickerLeavesOutEndedOnesAndHidesUsedOnesWhenAsked) {
    // The arguments after the guid are the account, the warehouse and whether used quotations are
    // hidden, with 0 for any. Of the five quotations, account 104 excludes 1099511627005 and the
    // end date excludes 1099511627001.
    const auto all = ordDialogs::QuotationRows(*Session, "ordSaleQuotation", 104, 0, false);
    EXPECT_EQ(Ids(all), (std::vector<Int64>{1099511627004, 1099511627003, 1099511627002}))
        << "newest first; yesterday's left out, today's kept";
    // The rows are indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(all.size(), 3u);
    // Request 1099511627010 names this quotation in its OrdRefID, which is what makes it used.
    EXPECT_TRUE(all[0].Used) << "an order was made from it";
    EXPECT_FALSE(all[1].Used) << "shown in maroon";
    EXPECT_EQ(all[1].Count, 2);
    EXPECT_EQ(all[1].Elements, "[أرز بسمتي][أرز بسمتي]");
    EXPECT_EQ(all[1].AccName, "شركة النور للتجارة");
    EXPECT_EQ(all[1].MunName, "عرض سعر");

    EXPECT_EQ(Ids(ordDialogs::QuotationRows(*Session, "ordSaleQuotation", 104, 0, true)),
              (std::vector<Int64>{1099511627003, 1099511627002}));
    // Only 1099511627003 was made for warehouse 2.
    EXPECT_EQ(Ids(ordDialogs::QuotationRows(*Session, "ordSaleQuotation", 104, 2, false)),
              (std::vector<Int64>{1099511627003}));
    EXPECT_EQ(ordDialogs::QuotationRows(*Session, "ordSaleQuotation", 0, 0, false).size(), 4u) << "any account";
    EXPECT_TRUE(ordDialogs::QuotationRows(*Session, "ordBuyQuotation", 0, 0, false).empty());
    // Pasted into the statement, this text would close the quote and add a condition that is true
    // for every row, so the list would not be empty.
    EXPECT_TRUE(ordDialogs::QuotationRows(*Session, "x' or 'a' = 'a", 0, 0, false).empty()) << "the guid is bound";
}

TEST_F(TordDialogsTest, TheOrderPickerFindsByItsBoundTextAndKeepsOnlyFullDeliveriesWhenAsked) {
    ordDialogs::TOrdPickFilter filter;
    EXPECT_TRUE(ordDialogs::OrderRows(*Session, filter).empty()) << "nothing before a text is typed";

    filter.Text = "طلب";
    // Both requests have the same date, and the one with the higher id comes first. The two
    // deliveries do not have this text and stay out.
    EXPECT_EQ(Ids(ordDialogs::OrderRows(*Session, filter)), (std::vector<Int64>{1099511627011, 1099511627010}));
    filter.Delivered = true;
    const auto delivered = ordDialogs::OrderRows(*Session, filter);
    EXPECT_EQ(Ids(delivered), (std::vector<Int64>{1099511627011})) << "10 of 10 kept, 8 of 10 left out";
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].DebitQnt, Currency(10));
    EXPECT_EQ(delivered[0].CreditQnt, Currency(10));
    // The one filter is used throughout, so each condition is taken back before the next is tried.
    filter.Delivered = false;

    // Request 1099511627010 refers to this id but is not found, so the text is matched with the
    // order's own id and not with its reference.
    filter.Text = "1099511627004";
    EXPECT_EQ(Ids(ordDialogs::OrderRows(*Session, filter)), (std::vector<Int64>{1099511627004})) << "by its id";
    filter.Text = "انتهى";
    EXPECT_TRUE(ordDialogs::OrderRows(*Session, filter).empty()) << "ended, any kind";
    // The text is still the one that found nothing a moment ago. Naming the kind is the only
    // change, and it brings the ended quotation back.
    filter.Muniment = 61;
    EXPECT_EQ(Ids(ordDialogs::OrderRows(*Session, filter)), (std::vector<Int64>{1099511627001}))
        << "within one kind the ended ones show too";
    filter.Muniment = 0;

    // The text stands in the name of account 105 and in no note, so the search covers account
    // names too. The single quote has to reach the database unchanged for the name to match.
    filter.Text = "O'Hara";
    EXPECT_EQ(Ids(ordDialogs::OrderRows(*Session, filter)), (std::vector<Int64>{1099511627005}))
        << "a quote in the text is only text";
    filter.Text = "' or ''='";
    EXPECT_TRUE(ordDialogs::OrderRows(*Session, filter).empty());
    // This text is in the name of account 104, which nearly all the orders share, so it is the
    // guid that narrows the list to the two deliveries.
    filter.Text = "شركة";
    filter.MunGuid = "ordSaleDeliver";
    EXPECT_EQ(Ids(ordDialogs::OrderRows(*Session, filter)), (std::vector<Int64>{1099511627021, 1099511627020}));
    filter.MunGuid.clear();
    // The text belongs to account 104 and the filter now asks for 105. The conditions must hold
    // together, so nothing is left.
    filter.Account = 105;
    EXPECT_TRUE(ordDialogs::OrderRows(*Session, filter).empty());
}

TEST_F(TordDialogsTest, TheQuotationPickerKeepsItsCheckBoxAfterACancelAndEnterChoosesTheRow) {
    Integer shown = 0, hidden = 0;
    TColor unused = clNone, used = clNone;
    // The handler runs while DoSelectQuotation has the dialog open. It copies what it sees into
    // the locals, which are checked after the call returns.
    vqetest::OnDialog<TSelectOrdQuotationsForm>([&](TSelectOrdQuotationsForm& vPicker) {
        EXPECT_FALSE(vPicker.HideUsedQuotationsChk.GetChecked()) << "the option starts off";
        shown = vPicker.Grid().RowCount();
        // Row 0 is 1099511627004, which is used, and row 1 is 1099511627003, which is not.
        used = vPicker.Grid().GetRowFontColor(0);
        unused = vPicker.Grid().GetRowFontColor(1);
        vPicker.HideUsedQuotationsChk.SetChecked(true);
        // The test raises the click itself after setting the box. The row count read next must
        // already be that of the shorter list, 2 instead of 3.
        vPicker.HideUsedQuotationsChk.OnClick();
        hidden = vPicker.Grid().RowCount();
        Word key = tkKeys::VkEscape;
        EXPECT_TRUE(vPicker.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(ordDialogs::DoSelectQuotation("ordSaleQuotation", 104, 0), 0) << "Escape chooses nothing";
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(unused, clMaroon) << "no order refers to it";
    EXPECT_NE(used, clMaroon);
    EXPECT_TRUE(Session->UserOptions().GetAsBoolean(ordDialogs::HideUsedOption)) << "kept after the cancel";

    // A second opening without any click: the box is checked and the list is short from the start
    // because the option was read back. Enter then takes the first row.
    vqetest::OnDialog<TSelectOrdQuotationsForm>([&](TSelectOrdQuotationsForm& vPicker) {
        EXPECT_TRUE(vPicker.HideUsedQuotationsChk.GetChecked());
        shown = vPicker.Grid().RowCount();
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vPicker.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(ordDialogs::DoSelectQuotation("ordSaleQuotation", 104, 0), 1099511627003) << "the newest unused";
    EXPECT_EQ(shown, 2);
}

TEST_F(TordDialogsTest, TheOrderPickerIsEmptyUntilTextIsTypedAndEnterChoosesTheCurrentOrder) {
    // Starting at -1 keeps a handler that never ran from passing the check for 0 rows.
    Integer before = -1, after = -1;
    vqetest::OnDialog<TordSelectOrdersForm>([&](TordSelectOrdersForm& vPicker) {
        before = vPicker.Grid().RowCount();
        // Setting the text is enough to fill the list, with no key or button in between. The
        // newest request becomes the current row, and Enter chooses it.
        vPicker.FilterEdit.SetText("طلب");
        after = vPicker.Grid().RowCount();
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vPicker.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(ordDialogs::DoSelectOrder(62), 1099511627011);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 2);

    vqetest::OnDialog<TordSelectOrdersForm>([&](TordSelectOrdersForm& vPicker) {
        // The key is still taken by the picker when there is no row to choose, and the result is 0
        // instead of an id.
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vPicker.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(ordDialogs::DoSelectOrder(62), 0) << "Enter on an empty list chooses nothing";
}
