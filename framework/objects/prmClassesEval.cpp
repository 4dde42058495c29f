#include "framework/objects/prmClasses.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>

namespace {

bool IsOperatorChar(char c) {
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '#':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

bool IsMultiplicative(TEvalOperator op) {
    return op == eoMUL || op == eoDIV || op == eoMod || op == eoIntDIV;
}

const char* TokenTypeName(TEvalTokenType type) {
    static constexpr const char* names[] = {"ettNone", "ettOperator", "ettOperand"};
    return names[type];
}

const char* OperatorName(TEvalOperator op) {
    static constexpr const char* names[] = {"eoNONE", "eoLP",  "eoRP",  "eoADD",    "eoSUB",
                                            "eoMUL",  "eoDIV", "eoMod", "eoIntDIV", "eoNEG"};
    return names[op];
}

std::string OperatorText(TEvalOperator op) {
    switch (op) {
    case eoLP:
        return "(";
    case eoRP:
        return ")";
    case eoADD:
        return "+";
    case eoSUB:
        return "-";
    case eoMUL:
        return "*";
    case eoDIV:
        return "/";
    case eoMod:
        return "%";
    case eoIntDIV:
        return "#";
    case eoNEG:
        return "~";
    case eoNONE:
        break;
    }
    return std::string(1, '\0');
}

// The operators of the precedence evaluator; x op 0 gives 0 for / % #.
double Apply(TEvalOperator op, double left, double right) {
    switch (op) {
    case eoADD:
        return left + right;
    case eoSUB:
        return left - right;
    case eoMUL:
        return left * right;
    case eoDIV:
        return right == 0 ? 0 : left / right;
    case eoMod:
    case eoIntDIV: {
        const double l = std::trunc(left);
        const double r = std::trunc(right);
        if (r == 0) return 0;
        return op == eoMod ? std::fmod(l, r) : std::trunc(l / r);
    }
    default:
        return 0;
    }
}

} // namespace

// --- tokens -----------------------------------------------------------------------------------

TprmEvalItem::TprmEvalItem(char AChar) : TprmEvalItem(eoMUL) {
    switch (AChar) {
    case '#':
        FEvalOP = eoIntDIV;
        break;
    case '%':
        FEvalOP = eoMod;
        break;
    case '(':
        FEvalOP = eoLP;
        break;
    case ')':
        FEvalOP = eoRP;
        break;
    case '+':
        FEvalOP = eoADD;
        break;
    case '-':
        FEvalOP = eoSUB;
        break;
    case '/':
        FEvalOP = eoDIV;
        break;
    default:
        break;
    }
}

TprmEvalItems::TprmEvalItems(std::string_view AText) {
    for (const char c : AText)
        if (c != '\n' && c != '\r' && c != ' ' && c != ',' && c != ';') FText += c;
    FIsValid = Validate();
    if (FIsValid) Process();
}

bool TprmEvalItems::Validate() const {
    if (FText.empty()) return false;
    for (const char c : FText)
        if (!(c >= '0' && c <= '9') && c != '.' && !IsOperatorChar(c)) return false;
    return true;
}

void TprmEvalItems::Process() {
    size_t i = 0;
    while (i < FText.size()) {
        if (IsOperatorChar(FText[i])) {
            Add(std::make_unique<TprmEvalItem>(FText[i]));
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < FText.size() && !IsOperatorChar(FText[i]))
            ++i;
        // A run that is no number (1.2.3) makes the text invalid rather than 0.
        double value;
        if (!rtl::TryStrToFloat(FText.substr(start, i - start), value)) {
            FIsValid = false;
            Clear();
            return;
        }
        Add(std::make_unique<TprmEvalItem>(value));
    }
}

std::string TprmEvalItems::AsString() const {
    std::string text;
    for (const TprmEvalItem* item : *this)
        text +=
            rtl::Format("%s  %s  %g\r", {TokenTypeName(item->EvalType()), OperatorName(item->EvalOP()), item->Value()});
    return text;
}

// --- evaluators -------------------------------------------------------------------------------

void TprmCustomEval::Created() {
    TObject::Created();
    FIsValid = FItems->IsValid();
    if (FIsValid) Calc(FValue, FIsValid);
    if (!FIsValid) FValue = 0;
}

void TprmSimpleEval::Calc(double& AValue, bool& AIsValid) {
    AIsValid = Items()->Count() > 0;
    AValue = 0;
    TEvalOperator op = eoNONE;
    bool first = true;
    for (const TprmEvalItem* item : *Items()) {
        if (item->EvalType() == ettOperator) {
            op = item->EvalOP();
        } else if (first) {
            AValue = item->Value();
        } else {
            switch (op) {
            case eoADD:
                AValue += item->Value();
                break;
            case eoSUB:
                AValue -= item->Value();
                break;
            case eoMUL:
                AValue *= item->Value();
                break;
            case eoDIV:
                if (item->Value() == 0) {
                    AIsValid = false;
                    return;
                }
                AValue /= item->Value();
                break;
            default:
                break; // after a bracket, % or #: the operand is ignored
            }
        }
        first = false;
    }
}

bool TprmShuntingYardEval::CreateRPNList(std::vector<const TprmEvalItem*>& Output) const {
    static const TprmEvalItem negate(eoNEG);
    TprmEvalStack stack;
    bool expectOperand = true; // at the start, after "(" and after an operator
    for (const TprmEvalItem* item : *Items()) {
        if (item->EvalType() == ettOperand) {
            if (!expectOperand) return false; // two operands in a row, as in 2(3)
            Output.push_back(item);
            expectOperand = false;
            continue;
        }
        const TEvalOperator op = item->EvalOP();
        switch (op) {
        case eoLP:
            if (!expectOperand) return false;
            stack.Push(item);
            break;
        case eoRP:
            if (expectOperand) return false; // () or an operator before ")"
            while (!stack.Empty() && stack.Peek()->EvalOP() != eoLP)
                Output.push_back(stack.Pop());
            if (stack.Empty()) return false; // ")" without its "("
            stack.Pop();
            break;
        case eoADD:
        case eoSUB:
            if (expectOperand) {
                if (op == eoSUB) stack.Push(&negate);
                break;
            }
            while (!stack.Empty() && stack.Peek()->EvalOP() != eoLP)
                Output.push_back(stack.Pop());
            stack.Push(item);
            expectOperand = true;
            break;
        default: // * / % #
            if (expectOperand) return false;
            while (!stack.Empty() && (IsMultiplicative(stack.Peek()->EvalOP()) || stack.Peek()->EvalOP() == eoNEG))
                Output.push_back(stack.Pop());
            stack.Push(item);
            expectOperand = true;
            break;
        }
    }
    if (expectOperand) return false; // empty, or ends with an operator
    while (!stack.Empty()) {
        if (stack.Peek()->EvalOP() == eoLP) return false; // "(" without its ")"
        Output.push_back(stack.Pop());
    }
    return true;
}

void TprmShuntingYardEval::Calc(double& AValue, bool& AIsValid) {
    AValue = 0;
    std::vector<const TprmEvalItem*> output;
    AIsValid = CreateRPNList(output);
    if (!AIsValid) return;
    std::vector<double> values;
    for (const TprmEvalItem* item : output) {
        if (item->EvalType() == ettOperand) {
            values.push_back(item->Value());
            continue;
        }
        if (item->EvalOP() == eoNEG) {
            values.back() = -values.back();
            continue;
        }
        const double right = values.back();
        values.pop_back();
        values.back() = Apply(item->EvalOP(), values.back(), right);
    }
    AValue = values.back();
}

std::string TprmShuntingYardEval::Infix() const {
    std::vector<const TprmEvalItem*> output;
    if (!CreateRPNList(output)) return {};
    std::string text;
    for (const TprmEvalItem* item : output) {
        text += item->EvalType() == ettOperand ? rtl::FloatToStr(item->Value()) : OperatorText(item->EvalOP());
        text += ' ';
    }
    return text;
}
