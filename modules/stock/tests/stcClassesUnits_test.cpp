// The units of materials on a firm database of the test PostgreSQL: the
// base, default and named units, a quantity written over a material's units
// (whether the list holds one material or all) and the agent's look-ups.
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/tests/stcMaterialsFirm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using stctest::MatMoney;

// Material 5 counts in Box (12) and Carton (144) with no unit of exchange 1
// and no default unit; material 6 in Piece (1), Pack (0.5, the default).
class TstcUnitsTest : public stctest::TstcMaterialsFirmTest {
public:
    // Units 50 and 51 and materials 3 and 4 are used by the tests but not inserted here, so they
    // come from the base fixture. New rows must keep clear of their numbers.
    void BeforeLogIn() override {
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (52, 'Carton'), (53, 'كرتونة')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (5, 'زيت'), (6, 'خيط')");
        // MtuNumber 0 marks the default unit. Material 5 has the numbers 1 and 2, so it has no
        // default, while unit 53 is the default of material 6.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (5, 1, "
            "51, 12), (5, 2, 52, 144), (6, 1, 50, 1), (6, 0, 53, 0.5)");
    }
};

} // namespace

TEST_F(TstcUnitsTest, AQuantityReadsOverTheMaterialsUnitsLargestFirst) {
    TElmUnits all(Transaction());
    // Built without a material, the list takes the material as the first argument of its look-ups.
    // Built for material 3, it offers the same look-ups without that argument.
    TElmUnits sugar(Transaction(), 3);
    EXPECT_EQ(sugar.Element(), 3);
    EXPECT_EQ(sugar.Count(), 2);
    struct TQntCase {
        Integer Element;
        const char* Qnt;
        const char* Text;
    };
    // The quantity is divided by the units from the largest down: 27 gives 2 boxes of 12 and
    // leaves 3 pieces. The last unit takes the fraction, so 27.5 leaves 3.5 pieces, but a rest
    // below one of the smallest unit is dropped, as 12.5 reads as one box. The sign is dropped
    // too.
    const TQntCase cases[] = {
        {3, "27", "[2] Box \r[3] Piece "},
        {3, "-27", "[2] Box \r[3] Piece "},
        {3, "24", "[2] Box "},
        {3, "27.5", "[2] Box \r[3.5] Piece "},
        {3, "12.5", "[1] Box "},
        {3, "0.5", ""},
        {3, "0", ""},
        {4, "2.5", "[2.5] Piece "},
        {5, "300", "[2] Carton \r[1] Box "},
        {6, "3.5", "[3] Piece \r[1] كرتونة "},
        {0, "27", ""},
        {9, "27", ""},
    };
    for (const TQntCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Element) + ": " + c.Qnt);
        EXPECT_EQ(all.DecodeQnt(c.Element, MatMoney(c.Qnt)), c.Text);
        if (c.Element == 3) {
            EXPECT_EQ(sugar.DecodeQnt(MatMoney(c.Qnt)), c.Text) << "one material or all alike";
        }
    }
    // The default unit alone takes the whole quantity, fraction and sign included: 30 / 12 is 2.5
    // and -24 / 12 is -2. A unit smaller than the base raises the number, as 3 / 0.5 is 6.
    EXPECT_EQ(all.DecodeQntDefUnity(3, MatMoney("30")), "2.5 Box");
    EXPECT_EQ(sugar.DecodeQntDefUnity(MatMoney("-24")), "-2 Box");
    EXPECT_EQ(all.DecodeQntDefUnity(6, MatMoney("3")), "6 كرتونة");
    EXPECT_EQ(all.DecodeQntDefUnity(5, MatMoney("30")), "") << "no default unit";
    EXPECT_EQ(all.DecodeQntDefUnity(3, Currency()), "");
}

TEST_F(TstcUnitsTest, BaseDefaultAndNamedUnitsAreFoundInTheList) {
    TElmUnits all(Transaction());
    EXPECT_EQ(all.Element(), 0);
    EXPECT_EQ(all.BaseUntID(3), 50);
    EXPECT_EQ(all.DefUnity(3)->UntName, "Box");
    // Exchanges of 12 and 144 leave material 5 without a base unit, which reads as a null pointer
    // from one look-up and as 0 from the other.
    EXPECT_EQ(all.BaseUnity(5), nullptr);
    EXPECT_EQ(all.BaseUntID(5), 0);
    EXPECT_EQ(all.DefUnity(5), nullptr);
    EXPECT_EQ(all.BaseUnity(0), nullptr);
    // A fatal check, because the next line dereferences the result.
    ASSERT_NE(all.Unity(3, 51), nullptr);
    EXPECT_EQ(all.Unity(3, 51)->Exchange, Currency(12));
    // Unit 52 exists, but it belongs to material 5. A unit is found through the pair of material
    // and unit.
    EXPECT_EQ(all.Unity(3, 52), nullptr);
    EXPECT_EQ(all.Unity(0, 51), nullptr);
    EXPECT_EQ(all.FindUnity(3, "Box")->UntID, 51);
    EXPECT_EQ(all.FindUnity(3, "box"), nullptr) << "case counts";
    EXPECT_EQ(all.FindUnity(3, ""), nullptr);
    EXPECT_EQ(all.FindUnity(6, "كرتونة")->UntID, 53);
    // Each material's units run from the smallest exchange up.
    EXPECT_EQ(all.Items(0)->Element, 3);
    // Box is the default with number 0 and still comes second, since 12 is larger than 1.
    EXPECT_EQ(all.Items(0)->UntID, 50);
    EXPECT_EQ(all.Items(1)->UntID, 51);
    TElmUnits sugar(Transaction(), 3);
    EXPECT_EQ(sugar.BaseUntID(), 50);
    EXPECT_EQ(sugar.Unity(51)->Number, 0);
    // LoadData reads again.
    Run("delete from \"MatUnits\" where \"MtuElement\" = 3 and \"MtuUnity\" = 51");
    sugar.LoadData();
    EXPECT_EQ(sugar.Count(), 1);
    // With Box gone nothing divides by 12, so the 27 stays whole in pieces.
    EXPECT_EQ(sugar.DecodeQnt(MatMoney("27")), "[27] Piece ");
}

TEST_F(TstcUnitsTest, TheAgentLooksUpOneUnitOfAMaterial) {
    const TUnityInfo box = stcClasses::LookupUntInfo(*Agent, 3, 51, 1);
    // The ID in the result is the material's number, not the unit's.
    EXPECT_EQ(box.ID, 3);
    EXPECT_EQ(box.UntID, 51);
    EXPECT_EQ(box.UntName, "Box");
    EXPECT_EQ(box.UntSize, Currency(12));
    // Three ways to miss: no unit, no material, and a unit that belongs to another material.
    for (const auto& [element, unit] : {std::pair{3, 0}, std::pair{0, 51}, std::pair{3, 52}}) {
        SCOPED_TRACE(std::to_string(element) + "/" + std::to_string(unit));
        const TUnityInfo none = stcClasses::LookupUntInfo(*Agent, element, unit);
        EXPECT_EQ(none.ID, 0);
        EXPECT_EQ(none.UntName, "");
        // A miss still carries a size of 1, so multiplying or dividing by it leaves a quantity
        // unchanged.
        EXPECT_EQ(none.UntSize, Currency(1));
    }
    EXPECT_EQ(stcClasses::LookupMatBaseUnity(*Agent, 3), 50);
    // A material without a unit of exchange 1 gives the same 0 as no material at all.
    EXPECT_EQ(stcClasses::LookupMatBaseUnity(*Agent, 5), 0);
    EXPECT_EQ(stcClasses::LookupMatBaseUnity(*Agent, 0), 0);
}
