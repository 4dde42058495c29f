// The settlement lines grid, the descriptor-value grids of payments and
// exchanges and the accounts' descriptor groups table, the journal payment
// dialog and the payment kinds' NewPayment, over a firm database with the
// accounting schema and the administrator logged in.
#include "modules/accounting/dialogs/PayJournal.h"
#include "modules/accounting/dialogs/PayUtils.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaGridsDescriptors.h"
#include "modules/accounting/grids/vqaGridsPayments.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Cut to 32 bits this id would become 1705032805, and StoredItems and VoucherLines, which look
// rows up by the full number, would return an empty text.
constexpr Int64 cAptDocument = 6000000101; // past 32 bits
// The SQL texts below write this id as a plain 70, both in the document's row and in the voucher
// lookups, so a new value has to be entered there too.
constexpr Integer cAptKind = 70;

// Currencies 1 dinar (the base) and 2 dollar at 3.75. Book 40 with 41 owed
// 250 dollars (a credit, at 3.75), 42 owing 100 dollars booked at 3.5, 43
// settled; 60 the cash account. Kind 70 settles book 40 in dollars against
// 60; document cAptDocument of 2026-03-01.
class TAptGridTest : public vqatest::TAccSessionTest {
protected:
    // A skip raised in the base set-up returns to this method and does not end it, hence the check
    // before the first insert.
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
             "(2, 'دولار', 3.75)");
        // 41, 42 and 43 have 40 as their parent, which is what Fill(40) goes by. 60 has no parent
        // and therefore stays out of the grid's rows.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(40, 'الذمم', '12', true, null), (41, 'شركة النور للتجارة العامة والمقاولات', '1201', false, 40), "
             "(42, 'مؤسسة الرافدين', '1202', false, 40), (43, 'حساب مسدد', '1203', false, 40), "
             "(60, 'الصندوق', '1101', false, null)");
        // Debits and credits both add up to 937.5 + 350 + 50 = 1337.5, so the voucher balances; a
        // changed amount needs its counterpart changed with it. 43 gets 50 on either side and ends
        // at 0, which makes it the settled account.
        Voucher(5000000001, {{41, 2, "3.75", "0", "250", "0", "937.5"},
                             {60, 1, "1", "937.5", "0", "937.5", "0"},
                             {42, 2, "3.5", "100", "0", "350", "0"},
                             {60, 1, "1", "0", "350", "0", "350"},
                             {43, 1, "1", "50", "0", "50", "0"},
                             {43, 1, "1", "0", "50", "0", "50"}});
        // The grid is given just the kind's id, so the parent, the currency and the balancing
        // account have to reach it through the options text stored in the kind's row.
        auto kind = rtl::New<TAccPayMuniment>();
        kind->SetAccParent(40);
        kind->SetDefCur(2);
        kind->SetAccBalance(60);
        AddKind(cAptKind, "تسديد الذمم", "AccPay", kind->VQLString());
        // The insert names no journal number: the database assigns one and returns it as text.
        // SaveParams later hands the same number to the grid.
        Journal = Sql("insert into \"AccPays\" (\"AccpID\", \"AccpMuniment\", \"AccpDate\", \"AccpCur\", \"AccpEqu\") "
                      "values (" +
                      std::to_string(cAptDocument) + ", 70, '2026-03-01', 2, 3.75) returning \"AccpJournal\"");
        // A failed assertion here leaves SetUp at once, and gtest then does not run the test body,
        // so no test works without a login.
        ASSERT_NE(LogIn(), nullptr);
        // The validator does not belong to the fixture, and the test that looks for MsgNoValue
        // searches everything in it. Entries left from the set-up or an earlier test could make
        // that search succeed by accident.
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    // vName and vGuid go between quotes as they are and must hold no single quote. vOptions goes
    // through SQLStr, which supplies the quotes as well, so that text may hold anything.
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vOptions).str() + ")");
    }
    // (account, currency, rate, currency debit, currency credit, debit, credit)
    using TAptLine = std::tuple<Integer, Integer, const char*, const char*, const char*, const char*, const char*>;
    // Amounts and rates come as text and are put into the statement as written, so no
    // floating-point step touches them. The voucher is stored with no kind, which keeps it out of
    // the lookups for kind 70.
    void Voucher(Int64 vID, const std::vector<TAptLine>& vLines) {
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", null, '2026-02-01') returning \"VouJournal\"");
        Integer number = 0;
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        // The first line of the set-up voucher becomes (5000000001, 0, 41, journal, '2026-02-01',
        // 2, 3.75, 0, 250, 0, 937.5). Numbering starts at 0 and the separator is left out while
        // the text is still empty.
        for (const auto& [account, cur, equ, curDebit, curCredit, debit, credit] : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", " + std::to_string(account) + ", " + journal + ", '2026-02-01', " +
                      std::to_string(cur) + ", " + equ + ", " + curDebit + ", " + curCredit + ", " + debit + ", " +
                      credit + ")";
        // The column list follows the order in which the loop above joins its values; the two have
        // to be changed together, since amounts in swapped columns would still be valid SQL.
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values " +
             values);
    }
    // The kind is set before Fill or ReadGrid is called, because the rows depend on its options. A
    // new grid per call lets a test read a document back with nothing carried over from the grid
    // that wrote it.
    std::unique_ptr<TvqaPayItemsGrid> Grid() {
        auto grid = rtl::New<TvqaPayItemsGrid>();
        grid->SetMuniment(cAptKind);
        return grid;
    }
    // The row of account vAccount; -1 when none.
    static Integer RowOf(TvqaPayItemsGrid& vGrid, Integer vAccount) {
        // AccCol is read for the active row, so the comma expression first moves the active row
        // and then compares. The search therefore has a side effect: the row found stays active,
        // or the last one when the account is not listed.
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.SetActiveRow(row), vGrid.AccCol->AsData64() == vAccount) return row;
        return -1;
    }
    // vMain is the document's own main account, 0 when it has none. The expected vouchers balance
    // against 60 in both cases: with 0 that account can come only from the kind's options.
    std::shared_ptr<IMiscParams> SaveParams(Integer vMain = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("AccpAccount")->SetAsInteger(vMain);
        params->GetParam("AccpDate")->SetAsDateTime(rtl::EncodeDate(2026, 3, 1));
        // std::stoll throws on an empty text, so a document row that returned no journal number
        // ends the test here and not in a later comparison.
        params->GetParam("Journal")->SetAsInt64(std::stoll(Journal));
        return params;
    }
    // Gives number:account:currency debit/currency credit:debit/credit per line, as in
    // 0:42:100.0000/0.0000:375.0000/0.0000. No lines give an empty text and not null. A null in
    // any joined column would make string_agg leave that line out altogether.
    std::string StoredItems() {
        return Sql("select coalesce(string_agg(\"AptmNumber\" || ':' || \"AptmAccount\" || ':' || \"AptmCurDebit\" "
                   "|| '/' || \"AptmCurCredit\" || ':' || \"AptmDebit\" || '/' || \"AptmCredit\", ' ' order by "
                   "\"AptmNumber\"), '') from \"AccpItems\" where \"AptmMaster\" = " +
                   std::to_string(cAptDocument));
    }
    // Finds the voucher by kind and by the document it refers to, so the set-up voucher is not
    // mixed in. Lines come in the order of their numbers, as 60:350/0:auto, where the last word
    // tells the balancing line from the account's own.
    std::string VoucherLines() {
        return Sql("select coalesce(string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\" || ':' "
                   "|| case when \"ItmIsAuto\" then 'auto' else 'user' end, ' ' order by \"ItmNumber\"), '') from "
                   "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 70 "
                   "and v.\"VouRefID\" = " +
                   std::to_string(cAptDocument));
    }
    // Kept as the text the insert returned; SaveParams turns it into a number.
    std::string Journal;
};

// The side is the sign of the balance: 41 with a credit of 250 gives -1, 42 with a debit of 100
// gives 1, 43 gives 0. The available amount stands on the same side as the balance, and the other
// column stays at 0.
TEST_F(TAptGridTest, AKindWithAParentListsItsAccountsUncheckedAndColouredBySide) {
    auto grid = Grid();
    EXPECT_TRUE(grid->Solid()) << "rows are neither added nor removed";
    EXPECT_TRUE(grid->AccCol->ReadOnly());
    EXPECT_EQ(grid->DefCur().ID, 2);
    grid->Fill(40);
    ASSERT_EQ(grid->RowCount(), 3);
    struct TCase {
        Integer Account;
        Integer Side;
        const char* DebitAvailable;
        const char* CreditAvailable;
    };
    const TCase cases[] = {{41, -1, "0", "250"}, {42, 1, "100", "0"}, {43, 0, "0", "0"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Account);
        const Integer row = RowOf(*grid, c.Account);
        // RowOf gives -1 for an account that is not listed, and the reads below need a real row.
        ASSERT_GE(row, 0);
        EXPECT_FALSE(grid->RowChecked(row));
        EXPECT_EQ(grid->RowSide(row), c.Side);
        EXPECT_EQ(grid->GetRowColor(row), vqaGridsPayments::SideColor(c.Side));
        EXPECT_EQ(grid->DebitAvailableBalanceCol->ReadRowValue<Currency>(row), Money(c.DebitAvailable));
        EXPECT_EQ(grid->CreditAvailableBalanceCol->ReadRowValue<Currency>(row), Money(c.CreditAvailable));
        EXPECT_EQ(grid->ValueCol->ReadRowValue<Currency>(row), Currency()) << "unchecked rows carry no value";
    }
    // The text joins code and name with an en dash between spaces; a plain hyphen would not match.
    EXPECT_EQ(grid->AccCol->GetText(RowOf(*grid, 41)), "1201 – شركة النور للتجارة العامة والمقاولات");
    // The rate is the one the balance was booked at, 350 over 100, and not the currency's current
    // 3.75.
    EXPECT_DOUBLE_EQ(grid->EquCol->ReadRowValue<double>(RowOf(*grid, 42)), 3.5);
    // If both sides had the same colour, the colour checks above would hold even with the sides
    // mixed up.
    EXPECT_NE(vqaGridsPayments::SideColor(1), vqaGridsPayments::SideColor(-1));
}

TEST_F(TAptGridTest, TheValueFollowsTheTickAndNeverPassesTheAvailableBalance) {
    auto grid = Grid();
    grid->Fill(40);
    const Integer row = RowOf(*grid, 41);
    // CheckedCol and ValueCol write to the active row, so it has to be chosen before the tick.
    grid->SetActiveRow(row);
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("250")) << "checking takes the available credit";
    // 400 is above the 250 available and is cut back to 250, not refused. The 120.5 that follows
    // is below the limit and is kept, with the row still ticked.
    grid->ValueCol->SetAsCurrency(Money("400"));
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("250"));
    grid->ValueCol->SetAsCurrency(Money("120.5"));
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Money("120.5"));
    EXPECT_TRUE(grid->CheckedCol->AsBoolean());
    grid->ValueCol->SetAsCurrency(Currency());
    EXPECT_FALSE(grid->CheckedCol->AsBoolean()) << "0 unchecks the row";
    // The row is ticked again so that the opposite direction can be seen: removing the tick clears
    // the value, just as a value of 0 removed the tick.
    grid->CheckedCol->SetAsBoolean(true);
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency());
    grid->SetActiveRow(RowOf(*grid, 43));
    grid->CheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency()) << "nothing available, nothing to settle";
    // SetChecked works on the whole grid, including 43, which is ticked although it has nothing to
    // settle.
    grid->SetChecked(true);
    for (Integer r = 0; r < grid->RowCount(); ++r)
        EXPECT_TRUE(grid->RowChecked(r)) << r;
}

TEST_F(TAptGridTest, SettledRowsAreStoredAtTheDocumentRateAndPostedAtTheirOwn) {
    auto grid = Grid();
    grid->Fill(40);
    grid->SetChecked(true);
    grid->SetActiveRow(RowOf(*grid, 42));
    // Row 42 has its own rate of 3.5. With 0 in its place the document's 3.75 applies to the
    // voucher as well, which is why both 100 dollar amounts below come to 375.
    grid->EquCol->SetAsDouble(0);
    grid->WriteGrid(cAptDocument, SaveParams());
    // 41 (side -1, 250 at its own 3.75), then 42 (side 1, 100; rate 0 takes
    // the document's); 43 settles nothing and is not written.
    const std::string first = RowOf(*grid, 41) < RowOf(*grid, 42) ? "41" : "42";
    const std::string items = StoredItems();
    // The searched text starts at the colon after the line number, because the order of 41 and 42
    // is left open here. 250 at 3.75 is 937.5.
    EXPECT_NE(items.find(":41:0.0000/250.0000:0.0000/937.5000"), std::string::npos) << items;
    EXPECT_NE(items.find(":42:100.0000/0.0000:375.0000/0.0000"), std::string::npos) << items;
    EXPECT_EQ(items.find(":43:"), std::string::npos) << items;
    const std::string lines = VoucherLines();
    // The stored line keeps the side of the balance while the voucher posts the opposite one to
    // close it: 41's credit of 937.5 becomes a debit. Each pair has its debit line first, so the
    // automatic line on 60 follows 41 but precedes 42.
    EXPECT_NE(lines.find("41:937.5/0:user 60:0/937.5:auto"), std::string::npos) << lines;
    EXPECT_NE(lines.find("60:375/0:auto 42:0/375:user"), std::string::npos) << lines;
    (void)first;
}

// One row shows both rates at work: 100 dollars are stored at the document's 3.75 as 375, but
// posted at the row's 3.5 as 350, the amount that was booked and has to be closed.
TEST_F(TAptGridTest, TheRowRateMakesTheVoucherAndTheDocumentRateTheStoredAmount) {
    auto grid = Grid();
    grid->Fill(40);
    grid->SetActiveRow(RowOf(*grid, 42));
    grid->CheckedCol->SetAsBoolean(true);
    ASSERT_DOUBLE_EQ(grid->EquCol->AsDouble(), 3.5);
    grid->WriteGrid(cAptDocument, SaveParams(60));
    EXPECT_EQ(StoredItems(), "0:42:100.0000/0.0000:375.0000/0.0000");
    EXPECT_EQ(VoucherLines(), "60:350/0:auto 42:0/350:user");
}

TEST_F(TAptGridTest, AStoredDocumentSavedAgainKeepsItsLinesAndVoucherAndNoRowsDeleteIt) {
    auto grid = Grid();
    grid->Fill(40);
    grid->SetChecked(true);
    grid->WriteGrid(cAptDocument, SaveParams());
    const std::string items = StoredItems();
    const std::string lines = VoucherLines();
    // The id is kept because equal lines alone would not show whether the voucher was updated or
    // deleted and written anew.
    const std::string voucher =
        Sql("select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = 70 and \"VouRefID\" = " +
            std::to_string(cAptDocument));
    // An empty id would also equal the result of a later lookup that finds nothing, so the
    // comparison further down needs this check.
    ASSERT_FALSE(voucher.empty());

    auto again = Grid();
    again->ReadGrid(cAptDocument, SaveParams());
    // 43 was ticked at the first save but settled nothing, so it has no stored line to read back.
    ASSERT_EQ(again->RowCount(), 2);
    for (Integer row = 0; row < again->RowCount(); ++row) {
        EXPECT_TRUE(again->RowChecked(row)) << row;
        again->SetActiveRow(row);
        EXPECT_EQ(again->RowSide(row), again->AccCol->AsData64() == 41 ? -1 : 1);
    }
    again->WriteGrid(cAptDocument, SaveParams());
    EXPECT_EQ(StoredItems(), items);
    EXPECT_EQ(VoucherLines(), lines);
    EXPECT_EQ(Sql("select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = 70 and \"VouRefID\" = " +
                  std::to_string(cAptDocument)),
              voucher)
        << "the voucher is rewritten in place";

    // Saving with no row ticked is how a document loses its lines: both the stored items and the
    // voucher go. The count covers kind 70 as a whole, which the set-up voucher, having no kind,
    // does not belong to.
    again->SetChecked(false);
    again->WriteGrid(cAptDocument, SaveParams());
    EXPECT_EQ(StoredItems(), "");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 70"), "0");
}

TEST_F(TAptGridTest, ADocumentThatSettlesNothingIsRefused) {
    auto grid = Grid();
    grid->Fill(40);
    // InitPostValidators adds its findings to the shared validator and returns nothing, so the
    // outcome is looked up there. No row has been ticked since Fill.
    grid->InitPostValidators();
    bool refused = false;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() == vkError && item->Msg() == std::string(vqaGridsPayments::MsgNoValue)) refused = true;
    EXPECT_TRUE(refused);
}

// ---------------------------------------------------------------- descriptor grids

class TAptPayDescriptors : public TpayDescriptorsGrid {
public:
    // DoEnumDscGuids fills a list passed to it; returning that list by value lets the test look at
    // its last entry.
    std::vector<std::string> Guids() const {
        std::vector<std::string> guids;
        DoEnumDscGuids(guids);
        return guids;
    }
    std::string DscdGuid() const { return DoGetDscdGuid(); }
};
class TAptCexDescriptors : public TcexgDescriptorsGrid {
public:
    std::vector<std::string> Guids() const {
        std::vector<std::string> guids;
        DoEnumDscGuids(guids);
        return guids;
    }
    std::string DscdGuid() const { return DoGetDscdGuid(); }
};

// The grid's own guid has to be both the one its values are stored under and the last in the
// enumerated list. back() needs a list that is not empty.
TEST(vqaGridsDescriptors, PaymentsAndExchangesKeepTheirValuesUnderTheirOwnGuid) {
    // The grids are widgets: run alone, this test makes the application itself.
    tkForms::EnsureApplication();
    const TAptPayDescriptors pay;
    EXPECT_EQ(pay.DscdGuid(), "Payments");
    EXPECT_EQ(pay.Guids().back(), "Payments");
    const TAptCexDescriptors cex;
    EXPECT_EQ(cex.DscdGuid(), "CurExchanges");
    EXPECT_EQ(cex.Guids().back(), "CurExchanges");
}

TEST_F(TAptGridTest, TheAccountGroupsTableListsBooksOnlyAndIsRewrittenAtomically) {
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\") values (5, 'واصفات الذمم'), (6, 'واصفات الصندوق')");
    // A material group's entry shares the section; it is the stock module's.
    Exec("insert into \"Elements\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmClassName\") values "
         "(70, 'مواد البناء والتشطيبات', '3', true, 'Materials')");
    // Just the first entry names a book account. The other four are there to be ignored on reading
    // and to survive each write; the element 70 has nothing to do with the payment kind of the
    // same number.
    Session->WriteRegistryItems("ElmDscGroups", 0, {{"40", "5"}, {"41", "6"}, {"x", "5"}, {"999", "6"}, {"70", "5"}});
    auto grid = rtl::New<TvqaAccDscGroupsGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 1) << "41 is no book, x no id, 999 no account";
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->AccountCol->AsData64(), 40);
    EXPECT_EQ(grid->AccountCol->GetText(0), "12 – الذمم");
    EXPECT_EQ(grid->DscGroupCol->GetText(0), "واصفات الذمم");

    // 60 has to become a book before it is entered, as the table deals with book accounts alone.
    // Row 1 lies after the one filled row, so setting its cells adds an entry.
    Exec("update \"Accounts\" set \"ElmIsBook\" = true where \"ElmID\" = 60");
    grid->SetActiveRow(1);
    grid->AccountCol->SetDataInfo(60, "الصندوق");
    grid->DscGroupCol->SetDataInfo(6, "واصفات الصندوق");
    // A failing insert keeps what was stored.
    Exec("create function aptRefuse() returns trigger language plpgsql as $$ begin if new.\"RegName\" = '60' then "
         "raise exception 'refused'; end if; return new; end $$");
    Exec("create trigger aptRefuseTrg before insert on \"Registry\" for each row execute procedure aptRefuse()");
    // The trigger refuses nothing but the entry for 60, so other statements of the same write may
    // already have run. The count of five shows that they were undone together with it.
    EXPECT_ANY_THROW(grid->WriteData());
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'ElmDscGroups'"), "5");
    Exec("drop trigger aptRefuseTrg on \"Registry\"");

    // The same grid is written again with no new input, so the failed attempt must have left its
    // rows as they were. The result is sorted as text, which puts 999 after 70.
    grid->WriteData();
    EXPECT_EQ(Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ' ' order by \"RegName\") from "
                  "\"Registry\" where \"RegGuid\" = 'ElmDscGroups'"),
              "40=5 41=6 60=6 70=5 999=6 x=5")
        << "only the entries of book accounts are the grid's to replace";
    grid->SetActiveRow(0);
    // Id 0 with an empty text clears the cell; the account stays in the row, but 40=5 disappears
    // from the registry.
    grid->DscGroupCol->SetDataInfo(0, "");
    grid->WriteData();
    EXPECT_EQ(Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ' ' order by \"RegName\") from "
                  "\"Registry\" where \"RegGuid\" = 'ElmDscGroups'"),
              "41=6 60=6 70=5 999=6 x=5")
        << "a cleared row removes its entry and no other";
}

} // namespace

// The amount a row settles at the document's rate is the exact product
// rounded to money halves to even, as the voucher rounds its total: 100.0006
// dollars at 3.75 are 375.00225, stored 375.0022 (the double product rounded
// to 375.0023, a ten-thousandth beside the voucher's).
TEST_F(TAptGridTest, TheStoredAmountAtTheDocumentRateIsTheVouchersExactProductRounded) {
    auto grid = Grid();
    grid->Fill(40);
    grid->SetActiveRow(RowOf(*grid, 41));
    grid->CheckedCol->SetAsBoolean(true);
    // The amount is below the 250 available, so it is not cut back, and the assertion after it
    // makes sure that all four decimals were kept.
    grid->ValueCol->SetAsCurrency(Money("100.0006"));
    ASSERT_EQ(grid->ValueCol->AsCurrency(), Money("100.0006"));
    grid->WriteGrid(cAptDocument, SaveParams());
    EXPECT_EQ(StoredItems(), "0:41:0.0000/100.0006:0.0000/375.0022");
    // The voucher's lines keep the fifth decimal, while its totals are rounded to four. The stored
    // item therefore has to match the totals, 375.0022, and not the line.
    EXPECT_EQ(VoucherLines(), "41:375.00225/0:user 60:0/375.00225:auto");
    EXPECT_EQ(Sql("select \"VouDebit\" || ' ' || \"VouCredit\" from \"Vouchers\" where \"VouMuniment\" = 70 and "
                  "\"VouRefID\" = " +
                  std::to_string(cAptDocument)),
              "375.0022 375.0022");
}
