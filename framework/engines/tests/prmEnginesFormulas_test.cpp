/*
 * Checks formulas, built from fixed texts or from named variables, against their expression text,
 * display text and results. A helper turns a table of operands into a formula, while other tests
 * register items by name and let the formula look the values up. The same items are read in
 * several ways: Expression spells the values as plain digits, AsDouble and AsCurrency evaluate
 * them, and DisplayText shows captions. The later tests cover change events, assigning, and the
 * text form that carries operands from one formula to another.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

// Action joins the operand to the one before it, so the first operand's action does not appear in
// the expression. Level is the number of brackets around the operand.
struct TOperand {
    std::string Value;
    TprmOperator Action;
    Integer Level;
};

std::unique_ptr<TprmFormula> MakeFormula(const std::vector<TOperand>& Operands) {
    auto formula = rtl::New<TprmFormula>();
    for (const TOperand& operand : Operands) {
        TprmFormulaItem* item = formula->RegisterFixed(operand.Value);
        item->SetAction(operand.Action);
        item->SetLevel(operand.Level);
    }
    return formula;
}

TEST(prmEnginesFormulas, ExpressionsFollowTheLevels) {
    struct TCase {
        const char* Name;
        std::vector<TOperand> Operands;
        // Brackets come from the change of level between neighbours: in the first case 0 to 1
        // opens one before 3, and 1 to 0 closes it after 4. A group of brackets has one space
        // before it, hence the double space after an operator.
        std::string Expression;
        // A negative operand is written as a bracketed subtraction from 0. Concatenation joins the
        // digits before evaluation, so 1 and 2 give 12, not 3.
        double Value;
    } cases[] = {
        {"the example",
         {{"2", dopAdd, 0}, {"3", dopAdd, 1}, {"4", dopMul, 1}, {"1", dopSub, 0}},
         "2 +  (3 * 4 ) - 1",
         13},
        {"a negative operand", {{"-5", dopAdd, 0}}, "( 0-5 )", -5},
        {"levels 0, 2", {{"1", dopAdd, 0}, {"2", dopMul, 2}}, "1 *  ((2 ))", 2},
        {"levels 2, 0", {{"1", dopAdd, 2}, {"2", dopSub, 0}}, " ((1 )) - 2", -1},
        {"concatenation", {{"1", dopAdd, 0}, {"2", dopConcat, 0}}, "12", 12},
        {"fixed decimals", {{"0.00001", dopAdd, 0}, {"100000", dopMul, 0}}, "0.00001 * 100000", 1},
        {"an empty operand counts 0", {{"7", dopAdd, 0}, {"", dopAdd, 0}}, "7 + 0", 7},
        {"empty", {}, "", 0},
        {"an open bracket closes at the end", {{"1", dopAdd, 0}, {"5", dopMod, 1}}, "1 %  (5 )", 1},
        // The sign is the double's, whatever a currency could hold.
        {"past the currency range",
         {{"1000000000000000000", dopAdd, 0}, {"2", dopMul, 0}},
         "1000000000000000000 * 2",
         2e18},
        {"negative past the currency range",
         {{"-1000000000000000000", dopAdd, 0}, {"1", dopSub, 0}},
         "( 0-1000000000000000000 ) - 1",
         -1e18},
        {"negative below a currency's last digit",
         {{"-0.00001", dopAdd, 0}, {"100000", dopMul, 0}},
         "( 0-0.00001 ) * 100000",
         -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto formula = MakeFormula(c.Operands);
        EXPECT_EQ(formula->Expression(), c.Expression);
        EXPECT_DOUBLE_EQ(formula->AsDouble(), c.Value);
    }
}

TEST(prmEnginesFormulas, AsCurrencyRoundsTiesToEven) {
    struct TCase {
        const char* Value;
        // Raw counts ten-thousandths: 0.00025 is 2.5 units and goes to the even 2, 0.00035 is 3.5
        // and goes to 4. 1.23456 is no tie, so 12345.6 becomes 12346.
        int64_t Raw;
    } cases[] = {{"0.00005", 0}, {"0.00025", 2}, {"0.00035", 4}, {"1.23456", 12346}, {"-0.00025", -2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        auto formula = MakeFormula({{c.Value, dopAdd, 0}});
        EXPECT_EQ(formula->AsCurrency(), Currency::FromRaw(c.Raw));
    }
}

TEST(prmEnginesFormulas, VariablesSupplyTheirValues) {
    auto formula = rtl::New<TprmFormula>();
    formula->Variables().RegisterVar("Qty", "Quantity", Variant(4));
    double price = 0.00001;
    // The callback reads price by reference, so the later change to 2.5 gives 4 * 2.5 = 10 without
    // a new registration.
    formula->Variables().RegisterVar("Price", "Unit price", [&](TprmFormulaVarItem*) { return Variant(price); });
    formula->RegisterItem("QTY");
    formula->RegisterItem("price")->SetAction(dopMul);
    // No variable has this name: the expression counts it as 0, but the display text marks it as
    // an error.
    formula->RegisterItem("Missing")->SetAction(dopAdd);
    EXPECT_EQ(formula->Expression(), "4 * 0.00001 + 0"); // never "1E-05"
    EXPECT_DOUBLE_EQ(formula->AsDouble(), 0.00004);
    EXPECT_EQ(formula->DisplayText(), "Quantity * Unit price + #ERROR#");
    price = 2.5;
    EXPECT_DOUBLE_EQ(formula->AsDouble(), 10);
    // Names ignore case, so this replaces the value and caption of Qty instead of adding a third
    // variable: 3 * 2.5 = 7.5.
    formula->Variables().RegisterVar("qty", "Count", Variant(3));
    EXPECT_EQ(formula->Variables().Count(), 2);
    EXPECT_EQ(formula->Variables().Find("QTY")->Caption(), "Count");
    EXPECT_DOUBLE_EQ(formula->AsDouble(), 7.5);
    // A value that is not a number makes the evaluation throw; it does not count as 0.
    formula->Variables().RegisterVar("Qty", "Count", Variant("many"));
    EXPECT_ANY_THROW(formula->AsDouble());
    EXPECT_EQ(formula->FindItem("PRICE"), formula->Items(1));
}

TEST(prmEnginesFormulas, VariablesPastTheCurrencyRangeEvaluate) {
    auto formula = rtl::New<TprmFormula>();
    formula->Variables().RegisterVar("Big", "", Variant(1e20));
    formula->Variables().RegisterVar("Debt", "", Variant(-3e19));
    formula->RegisterItem("Big");
    formula->RegisterItem("Debt")->SetAction(dopAdd);
    // Large doubles are written out in full, without an exponent.
    EXPECT_EQ(formula->Expression(), "100000000000000000000 + ( 0-30000000000000000000 )");
    EXPECT_DOUBLE_EQ(formula->AsDouble(), 7e19);
    EXPECT_ANY_THROW((void)formula->AsCurrency()); // no currency holds it
}

TEST(prmEnginesFormulas, DisplayTextMarksOperandsWithoutValue) {
    auto formula = rtl::New<TprmFormula>();
    formula->RegisterFixed("");
    // An item whose name matches no variable falls back on its own value, so it shows 12 and no
    // error mark.
    formula->RegisterItem("Unknown")->SetValue("12");
    formula->Items(1)->SetLevel(1);
    EXPECT_EQ(formula->DisplayText(), "#ERROR# +  (12 )");
}

TEST(prmEnginesFormulas, EditsTellTheFormulaOnlyWhenTheyChangeIt) {
    auto formula = MakeFormula({{"1", dopAdd, 8}, {"2", dopAdd, 0}});
    int changes = 0;
    // Set after the formula is built, so that registering the operands is not counted.
    formula->SetOnChanged([&](TObject* Sender) {
        EXPECT_EQ(Sender, formula.get());
        ++changes;
    });
    TprmFormulaItem* first = formula->Items(0);
    TprmFormulaItem* last = formula->Items(1);
    // Levels stop at 8 and 0. These two calls, the unchanged action and the moves past either end
    // must raise no event.
    first->IncLevel();
    last->DecLevel();
    first->SetAction(dopAdd);
    EXPECT_FALSE(first->MoveUp());
    EXPECT_FALSE(last->MoveDown());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(first->Level(), 8);
    first->DecLevel();
    last->SetAction(dopDiv);
    EXPECT_TRUE(first->MoveDown());
    EXPECT_EQ(formula->Items(1), first);
    // The move put first at index 1, so this removes the other item and last must not be used
    // afterwards. The four events are the level, the action, the move and the deletion.
    formula->Delete(0);
    EXPECT_EQ(changes, 4);
}

TEST(prmEnginesFormulas, AssignTakesOnlyFormulas) {
    auto target = MakeFormula({{"9", dopAdd, 0}});
    target->Variables().RegisterVar("Rate", "Own rate", Variant(2));
    TprmFormulaItem notAFormula;
    target->Assign(notAFormula);
    EXPECT_EQ(target->Expression(), "9");

    auto source = rtl::New<TprmFormula>();
    source->Variables().RegisterVar("rate", "Their rate", Variant(5));
    int calls = 0;
    source->Variables().RegisterVar("Live", "Live", [&](TprmFormulaVarItem*) { return Variant(++calls); });
    source->RegisterItem("Rate");
    source->RegisterItem("Live")->SetAction(dopMul);
    target->Assign(*source);
    EXPECT_EQ(target->Count(), 2);
    // The source's two variables are appended to the target's own, even though rate is there
    // already. Look-up takes the first match, so Rate stays 2.
    EXPECT_EQ(target->Variables().Count(), 3);
    EXPECT_EQ(target->Expression(), "2 * 0"); // own variable first; callbacks are not copied
    EXPECT_EQ(calls, 0);
}

TEST(prmEnginesFormulas, OnlyOperandsAreKeptAsText) {
    auto formula = MakeFormula({{"2", dopAdd, 0}, {"3", dopMul, 1}});
    formula->Variables().RegisterVar("Secret", "Secret", Variant(1));
    const std::string text = formula->GetAsString();
    EXPECT_EQ(text.find("Secret"), std::string::npos);
    EXPECT_NE(text.find("dopMul"), std::string::npos);
    auto copy = rtl::New<TprmFormula>();
    copy->SetAsString(text);
    EXPECT_EQ(copy->Expression(), formula->Expression());
    // Items read from text must belong to the formula that read them, not to the one that wrote
    // them.
    EXPECT_EQ(copy->Items(0)->Formula(), copy.get());
}

} // namespace
