// The stock balance query and the material and warehouse selections on a
// firm database of the test PostgreSQL: how the period splits the sums,
// held bills, the bill-line filters (every id set bound, a text that is no
// id set refused before anything runs) and the array texts of selections.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

// Material 7 "حليب طويل الأجل بنكهة الفراولة المنتج محليا" moves on the
// 10th (in 10 at 08:00), 15th (out 3, held bill), 20th (in 5 at 23:30) and
// 25th (out 1) of March 2024 in warehouses 101 and 102, branches 3 and 4;
// bill 911 is held. Warehouse 103 sits under 101; category 40 has 41 below
// it and material 7 is in 41; material 8 is a group with 9 below it.
class stcBalancesTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (3, 'فرع ٣'), (4, 'فرع ٤'), (5, 'فرع ٥')");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"WhrBranch\") values (103, 'رف "
            "المستودع', 101, 4)");
        Run("update \"Warehouses\" set \"WhrBranch\" = 3 where \"ElmID\" = 101");
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (40, 'ألبان')");
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (41, 'حليب', 40), (42, 'فارغة', "
            "0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCategory\") values (7, 'حليب "
            "طويل الأجل بنكهة الفراولة المنتج محليا', 4, 41)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (8, 'مجموعة', true)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"MatClass\") values (9, 'فرعية', 8, 4)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilIsHold\") values (910, '2024-03-10', false), (911, "
            "'2024-03-15', true), (912, '2024-03-20', false), (913, '2024-03-25', false)");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmBranch\", "
            "\"BtmElement\", \"BtmDebit\", \"BtmCredit\") values "
            "(910, 0, '2024-03-10 08:00', 101, 3, 7, 10, 0), (911, 0, '2024-03-15', 102, 4, 7, 0, 3), "
            "(912, 0, '2024-03-20 23:30', 102, 5, 7, 5, 0), (913, 0, '2024-03-25', 101, 3, 7, 0, 1)");
    }

    // The eight sums of material 7 (or vMaterial) in the balance query of the bag.
    std::map<std::string, Currency> Sums(const stcClasses::TParamsPtr& vParams, Integer vMaterial = 7) {
        const TvqaGather gather = stcClasses::GatherMatBalancesSQL(vParams);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(Transaction());
        std::map<std::string, Currency> sums;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            if (kvFields::ReadAsInteger(command->Fields()->FieldByName("BtmElement")) != vMaterial) continue;
            for (const char* name : {"PriorDebit", "PriorCredit", "AfterDebit", "AfterCredit", "Debit", "Credit",
                                     "HoldDebit", "HoldCredit"})
                sums[name] = kvFields::ReadAsCurrency(command->Fields()->FieldByName(name));
        }
        return sums;
    }
};

stcClasses::TParamsPtr BalancesBag(const std::vector<std::pair<std::string, std::string>>& vItems,
                                   TDateTime vFrom = 0, TDateTime vTo = 0) {
    stcClasses::TParamsPtr params = prmClasses::MakeParams();
    for (const auto& [name, value] : vItems)
        params->GetParam(name)->SetAsString(value);
    if (vFrom.Value != 0) params->GetParam("FromDate")->SetAsDateTime(vFrom);
    if (vTo.Value != 0) params->GetParam("ToDate")->SetAsDateTime(vTo);
    return params;
}

} // namespace

TEST_F(stcBalancesTest, ThePeriodSplitsTheSumsAndTheDatesFilterNothing) {
    struct TCase {
        const char* Name;
        int From, To;
        // prior debit/credit, after debit/credit, debit/credit, hold debit/credit
        const char* Expect[8];
    };
    // FromDate the 10th and ToDate the 20th: the line of the 10th at 08:00
    // and of the 20th at 23:30 are in the period.
    const TCase cases[] = {
        {"both", 10, 20, {"0", "0", "0", "1", "15", "3", "0", "3"}},
        {"from only", 15, 0, {"10", "0", "0", "0", "5", "4", "0", "3"}},
        {"to only", 0, 15, {"0", "0", "5", "1", "10", "3", "0", "3"}},
        {"neither", 0, 0, {"0", "0", "0", "0", "15", "4", "0", "3"}},
    };
    const char* names[] = {"PriorDebit", "PriorCredit", "AfterDebit", "AfterCredit",
                           "Debit",      "Credit",      "HoldDebit",  "HoldCredit"};
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        std::map<std::string, Currency> sums =
            Sums(BalancesBag({}, item.From != 0 ? stctest::WriterDay(item.From) : TDateTime(),
                             item.To != 0 ? stctest::WriterDay(item.To) : TDateTime()));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sums[names[i]], WriterMoney(item.Expect[i])) << names[i];
    }
    // Quantities at the edges of their column stay exact in the sums:
    // material 9 takes in the largest quantity its bill's total may reach on
    // the 10th, and the smallest in on the 20th and out of the held bill.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmBranch\", "
        "\"BtmElement\", \"BtmDebit\", \"BtmCredit\") values (910, 1, '2024-03-10', 101, 3, 9, 99999999999989.9999, 0), "
        "(912, 1, '2024-03-20', 101, 3, 9, 0.0001, 0), (911, 1, '2024-03-15', 101, 3, 9, 0, 0.0001)");
    const std::map<std::string, Currency> edges = Sums(BalancesBag({}, stctest::WriterDay(12), TDateTime()), 9);
    EXPECT_EQ(edges.at("PriorDebit"), WriterMoney("99999999999989.9999"));
    EXPECT_EQ(edges.at("Debit"), WriterMoney("0.0001"));
    EXPECT_EQ(edges.at("Credit"), WriterMoney("0.0001"));
    EXPECT_EQ(edges.at("HoldCredit"), WriterMoney("0.0001"));
    EXPECT_EQ(edges.at("HoldDebit"), Currency());
    EXPECT_EQ(Sums(BalancesBag({}), 9).at("Debit"), WriterMoney("99999999999990.0000"));
}

TEST_F(stcBalancesTest, TheBranchListWinsOverTheBranchAndIdSetsAreBound) {
    // Branches 3 and 4 alone: the line of branch 5 (in 5) is left out.
    std::map<std::string, Currency> sums = Sums(BalancesBag({{"BranchesArr", "{3,4}"}, {"Branch", "5"}}));
    EXPECT_EQ(sums["Debit"], Currency(10));
    EXPECT_EQ(sums["Credit"], Currency(4));
    sums = Sums(BalancesBag({{"Branch", "5"}}));
    EXPECT_EQ(sums["Debit"], Currency(5));
    sums = Sums(BalancesBag({{"WarehousesArr", "{102}"}, {"Muniments", ""}}));
    EXPECT_EQ(sums["Debit"], Currency(5));
    EXPECT_EQ(sums["Credit"], Currency(3));
    // A text that is no id set is refused before anything reaches the database.
    for (const char* name : {"BranchesArr", "WarehousesArr", "MaterialsArr", "DscMatFilter", "Muniments"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)stcClasses::GatherMatBalancesSQL(BalancesBag({{name, "1}') or true --"}})), Exception);
    }
    EXPECT_EQ(Read("select count(*) from \"BilItems\""), "6");
}

TEST_F(stcBalancesTest, TheArrayFormKeepsThePeriodSumsByMaterial) {
    std::vector<TBalance> balances{TBalance(Currency(99))};
    stcClasses::FillMatBalances(balances, BalancesBag({}, stctest::WriterDay(10), stctest::WriterDay(20)));
    ASSERT_EQ(balances.size(), 10u);
    EXPECT_EQ(balances[7].Debit, Currency(15));
    EXPECT_EQ(balances[7].Credit, Currency(3));
    EXPECT_EQ(balances[7].HoldCredit, Currency(3));
    // Material 4 moved on the 1st, before the period.
    EXPECT_EQ(balances[4].Debit, Currency());
    EXPECT_EQ(balances[0].Debit, Currency());
    // One material's stock in a warehouse, and in the user's warehouses.
    EXPECT_EQ(stcClasses::MatWarehouseBalance(7, 101).GetValue(), Currency(9));
    EXPECT_EQ(stcClasses::MatWarehouseBalance(7, 0).GetValue(), Currency(11));
    EXPECT_TRUE(stcClasses::MatWarehouseBalance(0, 0).IsEmpty());
}

TEST_F(stcBalancesTest, SelectionsAnswerTheirArrayTexts) {
    // An administrator choosing nothing restricts nothing.
    EXPECT_EQ(stcClasses::MatArrayAgg(0, 0, 0), "");
    EXPECT_EQ(stcClasses::MatArrayAgg(0, 42, 0), "{-1}");
    EXPECT_EQ(stcClasses::MatArrayAgg(0, 40, 0), "{7}");
    EXPECT_EQ(stcClasses::MatArrayAgg(8, 0, 0), "{8,9}");
    EXPECT_EQ(stcClasses::BilMatArrayAgg(0), "");
    EXPECT_EQ(stcClasses::BilMatArrayAgg(999), "{-1}");
    EXPECT_EQ(stcClasses::BilMatArrayAgg(910), "{7}");
    EXPECT_EQ(stcClasses::WhrArrayAgg(Integer(0)), "");
    EXPECT_EQ(stcClasses::WhrArrayAgg(Integer(101)), "{101,103}");
    EXPECT_EQ(stcClasses::LookupBrnWarehouses(*Agent, "{3,4}"), "{101,103}");
    EXPECT_EQ(stcClasses::LookupBrnWarehouses(*Agent, ""), "");
    EXPECT_EQ(stcClasses::LookupWhrBranch(*Agent, 103), 4);
    EXPECT_EQ(stcClasses::LookupWhrBranch(*Agent, 0), 0);
    const TKeyArray categories = stcClasses::CategoriesKeyArr(Transaction(), 40);
    ASSERT_EQ(categories.size(), 43u);
    EXPECT_EQ(categories[40].Hit, 1);
    EXPECT_EQ(categories[41].Hit, 1);
    EXPECT_EQ(categories[42].Hit, 0);
    const TKeyArray materials = stcClasses::MatKeyArray(8, 0, 0);
    ASSERT_EQ(materials.size(), 10u);
    EXPECT_EQ(materials[8].Hit + materials[9].Hit, 2);
    EXPECT_EQ(materials[7].Hit, 0);
    // Material 8's tree restricts the lines: none of material 7.
    stcClasses::TParamsPtr bag = BalancesBag({{"Material", "8"}});
    TvqaGather gather("BilItems");
    gather.RegisterField(TSQLName(TSQLText("count(*)")));
    stcClasses::InnerSelectMaterials(gather, TSQLName("BtmElement"), bag);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(Transaction());
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsInteger(command->Fields()->Items(0)), 0);
}
