// The accounting grid bases: the rate cell's "1 / x" text and its Latin
// digits, the column class registered for forms, the look-up columns' hook
// and sub-account rule, and the descriptor columns of a voucher kind's
// descriptor group on a firm database (made once, written as DscData keeps
// them: dates "yyyy-mm-dd", times "hh:mm:ss", nothing for an empty cell).
#include "modules/accounting/controls/vqaGrids.h"
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(vqaGrids, ARateBelowOneReadsAsOneOverItsInverse) {
    const struct {
        double Rate;
        const char* Text;
    } cases[] = {{1, ""}, {3.75, ""}, {0.5, "1 / 2"}, {-0.5, "1 / 2"}, {0, ""}, {0.2667, "1 / 3.75"},
                 {0.00025, "1 / 4,000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rate);
        EXPECT_EQ(vqaGrids::EquText(c.Rate), c.Text);
    }
    // In the cell: the plain number from 1 up, European digits in every language.
    tkForms::EnsureApplication();
    auto grid = rtl::New<TvqaVouItemsGrid>();
    const struct {
        double Rate;
        const char* Shown;
    } cells[] = {{1, "1"}, {0.5, "1 / 2"}, {-0.5, "1 / 2"}, {0, ""}};
    // Each pass overwrites the same cell in row 0, so the order of the table matters: the 0 in its
    // last entry is what AsDouble reads after the loop.
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Rate);
        grid->SetActiveRow(0);
        grid->EquCol->SetAsDouble(c.Rate);
        // For 1, EquText gives nothing yet the cell shows "1", so the cell falls back to the plain
        // number; for 0 both stay empty.
        EXPECT_EQ(grid->EquCol->GetCellDisplayText(0), c.Shown);
    }
    EXPECT_EQ(grid->EquCol->AsDouble(), 0.0) << "set last to 0";
    grid->EquCol->SetAsDouble(-0.5);
    // The sign is gone from the stored value too, not just from the text shown.
    EXPECT_EQ(grid->EquCol->AsDouble(), 0.5) << "a rate is never negative in the grid";
    EXPECT_TRUE(grid->EquCol->TextFlags().Contains(txtNumericsLatin));
    // The lookup goes by class name as text; building a column from the entry found proves that
    // the name leads to the right class.
    const TprmColumnClass* registered = prmGrids::FindColumnGridClass("TprmEquColumn");
    ASSERT_NE(registered, nullptr) << "forms may declare rate columns";
    EXPECT_EQ(registered->Make()->ClassName(), "TprmEquColumn");
}

// An edit that records the column it was made for.
class TVgrRecordedEdit : public TprmEdit {
public:
    std::string ClassName() const override { return "TVgrRecordedEdit"; }
    // Starts at a value this test never gives the column, so finding lchAll here later proves that
    // the maker copied it.
    TLeachData Leach = lchCustom;
};

// Checks the defaults of the look-up columns first, then swaps the maker registered for one edit
// class name. That registry outlives the grid, so the maker found there is kept and put back for
// later tests.
TEST(vqaGrids, TheLookupColumnsAskTheInstalledEditOfTheirClass) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<TvqaVouItemsGrid>();
    EXPECT_EQ(grid->AccountCol->EditClassName(), "TvqaAccountsEdit");
    EXPECT_EQ(grid->AccountCol->Leach(), lchChilds);
    EXPECT_EQ(grid->AccountCol->ChainGuid(), "Accounts");
    EXPECT_EQ(grid->SubAccountCol->ChainGuid(), "SubAccounts");
    EXPECT_EQ(grid->BatchCol->ChainGuid(), "Batches");
    EXPECT_EQ(grid->AccountCol->FieldText, "ElmName");
    EXPECT_EQ(grid->CurrCol->FieldText, "CurName");
    EXPECT_EQ(vqaGrids::CreateLookupEdit("TvqaNoSuchEdit", *grid->AccountCol), nullptr) << "none installed";
    // Registering hands back the maker held under that name before, which may be empty; keeping it
    // is what makes the restore further down possible.
    const vqaGrids::TLookupEditMaker installed = vqaGrids::RegisterLookupEdit(
        "TvqaAccountsEdit", [](TprmCustomColumn& vColumn) -> std::unique_ptr<TprmCustomEdit> {
            auto edit = std::make_unique<TVgrRecordedEdit>();
            // The unchecked cast holds because this test only ever passes AccountCol to this
            // maker.
            edit->Leach = static_cast<TvqaAccountCol&>(vColumn).Leach();
            return edit;
        });
    // Changed after the maker is registered and before the edit is made: the column's Leach has to
    // be read at creation, not at registration.
    grid->AccountCol->SetLeach(lchAll);
    std::unique_ptr<TprmCustomEdit> edit = vqaGrids::CreateLookupEdit("TvqaAccountsEdit", *grid->AccountCol);
    // Has to stop the test on failure, as the next check casts the same pointer without testing
    // it.
    ASSERT_NE(dynamic_cast<TVgrRecordedEdit*>(edit.get()), nullptr);
    EXPECT_EQ(static_cast<TVgrRecordedEdit*>(edit.get())->Leach, lchAll) << "set from the column's Leach";
    // Removed, and the look-up edits' own maker (when their unit installed one) back.
    EXPECT_TRUE(vqaGrids::RegisterLookupEdit("TvqaAccountsEdit", {}));
    // An empty maker counts as none installed: the name gives null again, just like a name never
    // registered.
    EXPECT_EQ(vqaGrids::CreateLookupEdit("TvqaAccountsEdit", *grid->AccountCol), nullptr);
    (void)vqaGrids::RegisterLookupEdit("TvqaAccountsEdit", installed);

    // A sub-account belongs to one account: another account clears it, the same keeps it.
    grid->SetActiveRow(0);
    // The account is set before the value, so that SetAccount(7) is no change and 800 stays.
    // SetAccount(9) is one: the sub-account drops to 0 and the column now holds account 9.
    grid->SubAccountCol->FollowAccount(7);
    grid->SubAccountCol->SetDataInfo(800, "مشروع البناء");
    grid->SubAccountCol->SetAccount(7);
    EXPECT_EQ(grid->SubAccountCol->AsData64(), 800);
    grid->SubAccountCol->SetAccount(9);
    EXPECT_EQ(grid->SubAccountCol->AsData64(), 0);
    EXPECT_EQ(grid->SubAccountCol->Account(), 9);
}

// A firm with voucher kind 12 (descriptor group set per test), the
// descriptors 61 due date (date), 62 cheque number (text of 6, required),
// 63 hour (time) in group 5, and group 6 holding nothing but 62.
class TVgrDescriptorsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip raised in the base SetUp leaves only that function; without this return the
        // inserts below would still run.
        if (IsSkipped()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (100, 'الصندوق', '1101'), "
             "(200, 'المبيعات', '4101')");
        // Two kinds share one guid, so a single grid can be switched between them.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (12, 'قيد يومية', 'Vouchers', false, 0, ''), "
             "(13, 'قيد افتتاحي', 'Vouchers', false, 0, '')");
        // The size of 6 for descriptor 62 just fits the cheque number "004512" used by the tests.
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\", \"DscSize\", "
             "\"DscNotEmpty\") values (61, 'تاريخ الاستحقاق', 3, '{VouItems}', 0, false), "
             "(62, 'رقم الشيك', 0, '{VouItems}', 6, true), (63, 'الساعة', 4, '{VouItems}', 0, false)");
        Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
             "(5, 'الشيكات', 'VouItems', '{61,62,63}'), (6, 'الأرقام', 'VouItems', '{62}')");
        // The id is above 4294967296, so a voucher id cut to 32 bits anywhere on the way would not
        // match this row.
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (5000000001, 12, "
             "'2026-03-01')");
        // Comes after all the inserts, so whatever the session loads at login already includes
        // them.
        ASSERT_NE(LogIn(), nullptr);
    }
    // The kind of that id with that descriptor group.
    void KindGroup(Integer vKind, Integer vGroup) {
        // Changes the kind held by the session, not the database, so call it after LogIn and
        // before the grid's SetMuniment. The cast gives null both for an unknown id and for an
        // item of another class.
        auto* kind = dynamic_cast<TVoucherMuniment*>(Session->Muniments().GetMunItem(vKind));
        ASSERT_NE(kind, nullptr);
        kind->SetDscGroup(vGroup);
    }
    // Every call builds a new set, so writing and reading share no object. Date and currency match
    // the voucher and currency rows made in SetUp.
    std::shared_ptr<IMiscParams> Context() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("VouDate")->SetAsDateTime(rtl::EncodeDate(2026, 3, 1));
        params->GetParam("CurID")->SetAsInteger(1);
        params->GetParam("CurName")->SetAsString("دينار");
        params->GetParam("CurEqu")->SetAsDouble(1);
        return params;
    }
    Integer VisibleColumns(TvqaVouItemsGrid& vGrid) { return vGrid.VisibleCount(); }
};

TEST_F(TVgrDescriptorsTest, AKindWithoutAGroupAddsNoColumnAndTheColumnsAreMadeOnce) {
    KindGroup(12, 0);
    KindGroup(13, 5);
    auto grid = rtl::New<TvqaVouItemsGrid>();
    // Taken before any kind is set, so the checks count added columns and do not depend on how
    // many the grid has by itself.
    const Integer columns = grid->Columns()->Count();
    EXPECT_EQ(grid->VouMunItem(), nullptr);
    grid->SetMuniment(12);
    ASSERT_NE(grid->VouMunItem(), nullptr);
    EXPECT_EQ(grid->Columns()->Count(), columns) << "group 0 adds nothing";
    EXPECT_FALSE(grid->DescriptorsMade());
    grid->SetMuniment(13);
    EXPECT_EQ(grid->Columns()->Count(), columns + 3);
    // The highest id is 63, hence 64 places; ids without a descriptor in the group, such as 60,
    // hold null, so check before using an entry.
    ASSERT_EQ(grid->DscCols().size(), 64u) << "indexed by descriptor id";
    EXPECT_EQ(grid->DscCols()[61]->ClassName(), "TprmDBDateColumn");
    EXPECT_EQ(grid->DscCols()[62]->ClassName(), "TprmDBStringColumn");
    EXPECT_EQ(grid->DscCols()[62]->Title(), "رقم الشيك");
    EXPECT_EQ(grid->DscCols()[62]->Name(), "_DSC62");
    EXPECT_EQ(grid->DscCols()[62]->Width(), 80);
    EXPECT_EQ(grid->DscCols()[60], nullptr);
    grid->SetMuniment(12);
    grid->SetMuniment(13);
    EXPECT_EQ(grid->Columns()->Count(), columns + 3) << "a second kind change adds none again";
    // Once the columns are made, asking for another group is ignored: the grid stays on 5.
    grid->InitDescriptors(6);
    EXPECT_EQ(grid->Group(), 5);
}

// Takes values from cells to text, from there to the table, and back into a second grid. The two
// lines balance at 250.5, and with a rate of 1 the local amounts equal the currency amounts.
TEST_F(TVgrDescriptorsTest, DescriptorValuesAreWrittenAsTextAndReadBack) {
    KindGroup(12, 5);
    auto grid = rtl::New<TvqaVouItemsGrid>();
    grid->ContextParams = Context();
    grid->SetMuniment(12);
    grid->BeginUpdate();
    const struct {
        Integer Account;
        const char* CurDebit;
        const char* CurCredit;
        bool Due;
        const char* Cheque;
        const char* Hour;
    } lines[] = {{100, "250.5", "0", true, "004512", "14:05"}, {200, "0", "250.5", false, "", ""}};
    for (Integer row = 0; row < 2; ++row) {
        const auto& l = lines[row];
        grid->SetActiveRow(row);
        grid->AccountCol->SetDataInfo(l.Account, "");
        grid->CurrCol->SetDataInfo(1, "دينار");
        grid->EquCol->SetAsDouble(1);
        grid->CurDebitCol->SetAsCurrency(vqatest::Money(l.CurDebit));
        grid->CurCreditCol->SetAsCurrency(vqatest::Money(l.CurCredit));
        grid->DebitCol->SetAsCurrency(vqatest::Money(l.CurDebit));
        grid->CreditCol->SetAsCurrency(vqatest::Money(l.CurCredit));
        // The second line covers two sorts of empty cell: a date never set, and text and time set
        // to an empty string.
        if (l.Due) grid->DscCols()[61]->SetAsDateTime(rtl::EncodeDate(2026, 3, 5));
        grid->DscCols()[62]->SetAsString(l.Cheque);
        grid->DscCols()[63]->SetAsString(l.Hour);
    }
    grid->EndUpdate();
    // CollectDescriptors works on the active row, and the loop above left row 1 active.
    grid->SetActiveRow(0);
    const std::vector<TDescriptorInfo> collected = grid->CollectDescriptors(4);
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(collected[0].Descriptor, 61);
    EXPECT_EQ(collected[0].Value, "2026-03-05");
    EXPECT_EQ(collected[1].Value, "004512");
    EXPECT_EQ(collected[2].Value, "14:05:00");
    EXPECT_EQ(collected[2].Number, 4);

    grid->WriteGrid(5000000001, Context());
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\", ' ' "
                  "order by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'VouItems' "
                  "and \"DscdID\" = 5000000001"),
              "0:61=2026-03-05 0:62=004512 0:63=14:05:00")
        << "the second line's empty cells write nothing";

    // A new grid, so that what is read can only come from the database and not from cells still
    // filled.
    auto again = rtl::New<TvqaVouItemsGrid>();
    again->ContextParams = Context();
    again->SetMuniment(12);
    again->ReadGrid(5000000001, Context());
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(0);
    EXPECT_EQ(again->DscCols()[61]->AsDateTime().Value, rtl::EncodeDate(2026, 3, 5).Value);
    EXPECT_EQ(again->DscCols()[62]->AsString(), "004512");
    EXPECT_EQ(again->DscCols()[63]->AsString(), "14:05:00");
    again->SetActiveRow(1);
    EXPECT_TRUE(again->DscCols()[62]->AsString().empty());
}

// A row's descriptor values go into the columns made for the group: reading a
// row asks the server nothing more, so a grid of many lines reads its group
// once, not once a line (the group's table is gone while the rows are read).
TEST_F(TVgrDescriptorsTest, ReadingARowsDescriptorsAsksTheGroupNoMore) {
    KindGroup(12, 5);
    auto grid = rtl::New<TvqaVouItemsGrid>();
    grid->ContextParams = Context();
    grid->SetMuniment(12);
    ASSERT_TRUE(grid->DescriptorsMade());
    // From here until the rename back, a query on the group's table would fail, so the columns
    // have to be made before this.
    Exec("alter table \"DscGroups\" rename to \"DscGroupsAway\"");
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    ASSERT_NE(transaction, nullptr);
    // Stands in for a row of the grid's own query: the values are literals, and each column name
    // is "Dscd" plus the descriptor id.
    std::unique_ptr<TkvcSQLCommand> row = transaction->CreateCommand(
        "select '2026-03-05'::text as \"Dscd61\", '004512'::text as \"Dscd62\", '14:05:00'::text as \"Dscd63\"");
    ASSERT_TRUE(row->Execute(true));
    grid->SetActiveRow(0);
    // Does not end the test on failure, so the table gets its name back either way.
    EXPECT_NO_THROW(grid->ReadDescriptors(*row));
    Exec("alter table \"DscGroupsAway\" rename to \"DscGroups\"");
    EXPECT_EQ(grid->DscCols()[61]->AsDateTime().Value, rtl::EncodeDate(2026, 3, 5).Value);
    EXPECT_EQ(grid->DscCols()[62]->AsString(), "004512");
    EXPECT_EQ(grid->DscCols()[63]->AsString(), "14:05:00");
}

} // namespace
