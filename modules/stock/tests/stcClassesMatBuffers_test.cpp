// The report cache of materials on a firm database of the test PostgreSQL:
// what it loads for a bag, the balances it fills and clears, and what a
// material shows of them.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

namespace {

// Material 3 has 30 in from bill 900 (the 1st of March 2024); category 44
// holds material 6; unit 1 "قطعة" is material 3's base unit.
class stcMatBuffersTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (44, 'حبوب')");
        Run("update \"Materials\" set \"MatCategory\" = 44 where \"ElmID\" = 6");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'قطعة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "values (3, 0, 1, 1, true)");
    }
    std::unique_ptr<TMatBuffers> Buffers(const stcClasses::TParamsPtr& vParams) {
        return rtl::New<TMatBuffers>(&Transaction(), vParams);
    }
};

} // namespace

TEST_F(stcMatBuffersTest, LoadsTheMaterialsOfTheBagWithTheirBaseUnit) {
    std::unique_ptr<TMatBuffers> all = Buffers(prmClasses::MakeParams());
    EXPECT_EQ(all->Count(), 3);
    ASSERT_NE(all->Find(3), nullptr);
    EXPECT_EQ(all->Find(3)->BaseUnity, 1);
    EXPECT_EQ(all->Find(3)->Unity(), 1);
    EXPECT_EQ(all->Find(4)->BaseUnity, 0);
    EXPECT_EQ(all->Find(4)->MatClass, 5);
    EXPECT_EQ(all->Find(Variant(std::string("nothing"))), nullptr);
    stcClasses::TParamsPtr bag = prmClasses::MakeParams();
    bag->GetParam("MatCategory")->SetAsInteger(44);
    std::unique_ptr<TMatBuffers> category = Buffers(bag);
    ASSERT_EQ(category->Count(), 1);
    EXPECT_EQ(category->Items(0)->ID, 6);
    // Costing ways 0 and 3 are the weighted average.
    for (const Integer way : {0, 3}) {
        TMatBuffer buffer;
        buffer.CostWay = way;
        EXPECT_EQ(buffer.CostWayName(), stcConsts::CostWayNames(0));
    }
}

TEST_F(stcMatBuffersTest, FillsAndClearsTheBalances) {
    std::unique_ptr<TMatBuffers> buffers = Buffers(prmClasses::MakeParams());
    EXPECT_EQ(buffers->DecodeQnt(), "");
    EXPECT_EQ(buffers->GetMatClass(), 0);
    buffers->FillBalances();
    TMatBuffer* sugar = buffers->Find(3);
    ASSERT_NE(sugar, nullptr);
    EXPECT_EQ(sugar->Balance.Debit, Currency(30));
    buffers->SetCurrent(sugar);
    EXPECT_EQ(buffers->GetMatClass(), 4);
    EXPECT_FALSE(buffers->DecodeQnt().empty());
    // Prior 10, period credit 4, after debit 1: 7 today.
    TMatBuffer material;
    material.PriorBalance = TBalance(Currency(10), Currency());
    material.Balance = TBalance(Currency(), Currency(4));
    material.AfterBalance = TBalance(Currency(1), Currency());
    EXPECT_EQ(material.CurrentBalance(), Currency(7));
    EXPECT_EQ(material.CurrentDebit(), Currency(11));
    sugar->PriorBalance = material.PriorBalance;
    sugar->AfterBalance = material.AfterBalance;
    sugar->Balance.HoldDebit = Currency(2);
    buffers->ClearBalances();
    EXPECT_TRUE(sugar->Balance.IsEmpty());
    EXPECT_EQ(sugar->Balance.HoldDebit, Currency());
    EXPECT_EQ(sugar->PriorBalance.Debit, Currency(10));
    EXPECT_EQ(sugar->AfterBalance.Debit, Currency(1));
}
