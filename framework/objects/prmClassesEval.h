#pragma once

// Expression evaluation: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Expression evaluation
// ============================================================================

enum TEvalTokenType : int { ettNone, ettOperator, ettOperand };
// eoNEG is the unary minus that the precedence evaluator reads where an operand
// is expected (at the start, after "(" or after another operator).
enum TEvalOperator : int { eoNONE, eoLP, eoRP, eoADD, eoSUB, eoMUL, eoDIV, eoMod, eoIntDIV, eoNEG };
enum TEvalOperandType : int { otUnknown, otConst, otVar };

// One token: an operator or a number.
class TprmEvalItem : public TObject {
public:
    TprmEvalItem(double AValue, TEvalOperator AOperator, TEvalTokenType AType)
        : FEvalType(AType), FEvalOP(AOperator), FValue(AValue) {}
    explicit TprmEvalItem(TEvalOperator AOperator) : TprmEvalItem(0, AOperator, ettOperator) {}
    explicit TprmEvalItem(double AValue) : TprmEvalItem(AValue, eoNONE, ettOperand) {}
    // An operator character: # % ( ) + - / and anything else as *.
    explicit TprmEvalItem(char AChar);
    std::string ClassName() const override { return "TprmEvalItem"; }

    TEvalTokenType EvalType() const { return FEvalType; }
    TEvalOperator EvalOP() const { return FEvalOP; }
    double Value() const { return FValue; }

private:
    TEvalTokenType FEvalType;
    TEvalOperator FEvalOP;
    double FValue;
};

// The tokens of one text. The text is cleaned first (line breaks, blanks,
// commas and semicolons removed, so 1,000 reads as 1000); it is valid when it
// is not empty, holds only digits, "." and + - * / % # ( ), and every number
// in it reads as one.
class TprmEvalItems : public TprmObjectList<TprmEvalItem> {
public:
    explicit TprmEvalItems(std::string_view AText);
    std::string ClassName() const override { return "TprmEvalItems"; }

    const std::string& Text() const { return FText; }
    bool IsValid() const { return FIsValid; }
    // One line per token: "<type>  <operator>  <value>" ending in CR.
    std::string AsString() const;

protected:
    bool Validate() const;
    void Process();

private:
    std::string FText;
    bool FIsValid = false;
};

// A last-in, first-out stack of tokens it does not own.
class TprmEvalStack {
public:
    void Push(const TprmEvalItem* Item) { FItems.push_back(Item); }
    const TprmEvalItem* Pop() {
        const TprmEvalItem* item = FItems.back();
        FItems.pop_back();
        return item;
    }
    const TprmEvalItem* Peek() const { return FItems.back(); }
    bool Empty() const { return FItems.empty(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<const TprmEvalItem*> FItems;
};

// An evaluator made for one text with rtl::New: the constructor tokenizes,
// Created computes. An invalid text gives IsValid false and Value 0.
class TprmCustomEval : public TObject {
public:
    explicit TprmCustomEval(std::string_view AText) : FItems(std::make_unique<TprmEvalItems>(AText)) {}
    std::string ClassName() const override { return "TprmCustomEval"; }
    void Created() override;

    const TprmEvalItems* Items() const { return FItems.get(); }
    bool IsValid() const { return FIsValid; }
    double Value() const { return FValue; }
    void NotValid() { FIsValid = false; }

protected:
    virtual void Calc(double& /*AValue*/, bool& /*AIsValid*/) {}

private:
    std::unique_ptr<TprmEvalItems> FItems;
    bool FIsValid = false;
    double FValue = 0;
};

// Strictly left to right, without precedence: 2+3*4 is 20. An operand after a
// bracket, % or # is ignored; division by zero is invalid.
class TprmSimpleEval : public TprmCustomEval {
public:
    using TprmCustomEval::TprmCustomEval;
    std::string ClassName() const override { return "TprmSimpleEval"; }

protected:
    void Calc(double& AValue, bool& AIsValid) override;
};

// With precedence and brackets (shunting-yard to reverse Polish notation):
// * / % # bind tighter than + -, all left-associative; a minus where an
// operand is expected negates. x / 0, x % 0 and x # 0 give 0; % is the
// remainder and # the quotient of the truncated operands. Unbalanced brackets,
// an operator without its operands and operands without an operator between
// them make the text invalid.
class TprmShuntingYardEval : public TprmCustomEval {
public:
    using TprmCustomEval::TprmCustomEval;
    std::string ClassName() const override { return "TprmShuntingYardEval"; }
    // The reverse Polish form: each token followed by a blank, negation as "~".
    std::string Infix() const;

protected:
    void Calc(double& AValue, bool& AIsValid) override;

private:
    // The output in reverse Polish order; false for unbalanced brackets or a
    // missing operand.
    bool CreateRPNList(std::vector<const TprmEvalItem*>& Output) const;
};
