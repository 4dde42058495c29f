/*
 * Runs arithmetic texts through two evaluators and compares validity and value with what a table
 * expects. Bad texts go to both, while precedence, brackets and unary minus are tried on the
 * evaluator that supports them. The last tests look below the result, at the reordered token text
 * and the token list from which a value is computed.
 */
#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    bool valid;
    double value;
};

// Builds a new evaluator per row, so no state carries over. The value is compared for invalid
// texts too: a failed evaluation must read as 0.
template <typename TEval> void Check(const Case& c) {
    SCOPED_TRACE(c.text);
    auto eval = rtl::New<TEval>(c.text);
    EXPECT_EQ(eval->IsValid(), c.valid);
    EXPECT_DOUBLE_EQ(eval->Value(), c.value);
}

} // namespace

TEST(prmClassesEval, TextsThatAreNoExpression) {
    const Case cases[] = {
        {"", false, 0},    {" ,; \r\n", false, 0},                      // only what cleaning removes
        {"2x3", false, 0}, {"abc", false, 0},      {"1.2.3", false, 0}, // a run that is no number
    };
    for (const Case& c : cases) {
        Check<TprmSimpleEval>(c);
        Check<TprmShuntingYardEval>(c);
    }
    EXPECT_FALSE(TprmEvalItems("2x3").IsValid());
    EXPECT_EQ(TprmEvalItems("1, 000;\r\n").Text(), "1000");
}

TEST(prmClassesEval, SimpleEvaluatorWorksLeftToRight) {
    // Operators apply as they come: 2+3*4 is (2+3)*4 = 20. Division by zero makes the text invalid
    // here, whereas the other evaluator accepts it with value 0.
    const Case cases[] = {
        {"2+3*4", true, 20}, {"2*(3+4)", true, 6}, // the 3 after the bracket is ignored
        {"-5", true, -5},    {"100+50", true, 150},        {"8/2/2", true, 2},
        {"10/0", false, 0},  {"1,250.5+10", true, 1260.5}, {"7%3", true, 7},
        {"7#3", true, 7},
    };
    for (const Case& c : cases)
        Check<TprmSimpleEval>(c);
}

TEST(prmClassesEval, ShuntingYardHonoursPrecedenceAndBrackets) {
    const Case cases[] = {
        {"2+3*4", true, 14},
        {"(2+3)*4", true, 20},
        {"2*(3+4)", true, 14},
        {"-5+3", true, -2},
        {"7%3", true, 1},
        {"-7%3", true, -1},
        {"7.9%3", true, 1}, // operands truncated
        {"10/0", true, 0},
        {"10%0", true, 0},
        {"8/2/2", true, 2},
        {"8-2-2", true, 4},
        {"1,250.5+10", true, 1260.5},
        {"7#2", true, 3}, // the integer quotient
        {"-7#2", true, -3},
        {"7#0", true, 0},
        // a minus where an operand is expected negates
        {"2*-3", true, -6},
        {"2*(-3)", true, -6},
        {"5--3", true, 8},
        {"-(2+3)*2", true, -10},
        {"+4", true, 4},
        {"((1))", true, 1},
        // malformed: never a silent value
        {"(2+3", false, 0},
        {"2+3)", false, 0},
        {")(", false, 0},
        {"()", false, 0},
        {"5-", false, 0},
        {"*3", false, 0},
        {"2(3)", false, 0},
        {"2*/3", false, 0},
    };
    for (const Case& c : cases)
        Check<TprmShuntingYardEval>(c);
}

TEST(prmClassesEval, Infix) {
    // The text is in postfix order with a space after each token, the last one included.
    EXPECT_EQ(rtl::New<TprmShuntingYardEval>("2+3*4")->Infix(), "2 3 4 * + ");
    // Brackets disappear in postfix form, and ~ marks the minus that negates 4, distinct from a
    // subtraction.
    EXPECT_EQ(rtl::New<TprmShuntingYardEval>("(1.5+2)/-4")->Infix(), "1.5 2 + 4 ~ / ");
    EXPECT_EQ(rtl::New<TprmShuntingYardEval>("(1")->Infix(), "");
}

TEST(prmClassesEval, TokenListing) {
    TprmEvalItems items("1+2");
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.AsString(), "ettOperand  eoNONE  1\r"
                                "ettOperator  eoADD  0\r"
                                "ettOperand  eoNONE  2\r");
    // As a single token x means multiplication, though the text "2x3" is not a valid expression.
    EXPECT_EQ(TprmEvalItem('#').EvalOP(), eoIntDIV);
    EXPECT_EQ(TprmEvalItem('x').EvalOP(), eoMUL);
}
