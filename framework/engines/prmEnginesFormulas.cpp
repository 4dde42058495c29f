/*
 * Computes a user-built formula by writing its operands out as bracketed arithmetic text and
 * having TprmShuntingYardEval evaluate that text. Each operand yields a number from its constant
 * or from a variable looked up by name in the owning formula. BuildText joins these numbers,
 * AsDouble evaluates the result and AsCurrency rounds it. DisplayText takes the same path with
 * captions, so both texts have the same bracket structure. Operands report edits to the formula,
 * which passes them on to DoChanged and then to the installed listener.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

const TTypeInfo* RttiEnumTypeInfo(TprmOperator) {
    // The names stand in the order of the enumerators, dopAdd first, so a new operator needs the
    // same place in both lists.
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TprmOperator", {"dopAdd", "dopSub", "dopMul", "dopDiv", "dopMod", "dopConcat"});
    return &info;
}

namespace {

// IncLevel stops here without raising a change.
constexpr Integer MaxLevel = 8;

// The shortest text that reads back as the same number, always with fixed
// decimals and a "." (the evaluator reads no exponent such as "1E-5").
std::string FixedText(double Value) {
    // Fixed notation can be long: the largest double has 309 digits before the point and the
    // tiniest ones need over 320 characters, so 512 leaves room.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

const char* OperatorText(TprmOperator Action) {
    switch (Action) {
    case dopAdd:
        return " + ";
    case dopSub:
        return " - ";
    case dopMul:
        return " * ";
    case dopDiv:
        return " / ";
    case dopMod:
        return " % ";
    case dopConcat:
        // Nothing between the operands joins their digits: 1 and 2 at the same level give "12".
        return "";
    }
    return "";
}

// " (" or " )" and one more bracket for each level beyond the first.
std::string Brackets(char Bracket, Integer Levels) {
    std::string text(1, ' ');
    // The clamp matters because a negative count cast to size_t would become huge.
    text.append(static_cast<size_t>(std::max(Levels, 0)), Bracket);
    return text;
}

} // namespace

// --- variables ------------------------------------------------------------------------------

Variant TprmFormulaVarItem::CurrentValue() {
    // The result is not cached, so a callback is asked at every read and may answer differently
    // each time.
    return FOnGetVariableValue ? FOnGetVariableValue(this) : FValue;
}

double TprmFormulaVarItem::AsDouble() {
    return CurrentValue().AsDouble();
}

Currency TprmFormulaVarItem::AsCurrency() {
    return CurrentValue().AsCurrency();
}

std::unique_ptr<TprmFormulaVarItem> TprmFormulaVarItem::CreateSame() const {
    // Until it is given a callback, the copy answers with the stored value, which GetVars starts
    // at 0.
    return std::make_unique<TprmFormulaVarItem>(FName, FCaption, FValue, nullptr);
}

TprmFormulaVarItem* TprmFormulaVarItems::Find(const std::string& vName) const {
    for (TprmFormulaVarItem* item : *this)
        if (rtl::SameText(item->Name(), vName)) return item;
    return nullptr;
}

TprmFormulaVarItem* TprmFormulaVarItems::GetVars(const std::string& vName) {
    if (TprmFormulaVarItem* item = Find(vName)) return item;
    auto item = std::make_unique<TprmFormulaVarItem>(vName, "", Variant(0.0), nullptr);
    // The pointer is taken before the move because the list then owns the variable.
    TprmFormulaVarItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

TprmFormulaVarItem* TprmFormulaVarItems::RegisterVar(const std::string& vName, const std::string& vCaption,
                                                     TOnGetVariableValue vOnGetValue) {
    // Registering a known name again updates the existing variable, so pointers to it stay valid
    // and its name keeps the original spelling.
    TprmFormulaVarItem* item = GetVars(vName);
    item->SetCaption(vCaption);
    item->SetOnGetVariableValue(std::move(vOnGetValue));
    return item;
}

TprmFormulaVarItem* TprmFormulaVarItems::RegisterVar(const std::string& vName, const std::string& vCaption,
                                                     const Variant& Value) {
    TprmFormulaVarItem* item = GetVars(vName);
    item->SetCaption(vCaption);
    item->SetValue(Value);
    return item;
}

// --- operands -------------------------------------------------------------------------------

const TPropTable TprmFormulaItem::Table{
    "TprmFormulaItem",
    nullptr,
    {rtl::MakeProp("Action", &TprmFormulaItem::Action, &TprmFormulaItem::SetAction).WithDefault(dopAdd),
     rtl::MakeProp("Level", &TprmFormulaItem::Level, &TprmFormulaItem::SetLevel).WithDefault(0),
     rtl::MakeProp("Name", &TprmFormulaItem::Name, &TprmFormulaItem::SetName),
     rtl::MakeProp("Value", &TprmFormulaItem::Value, &TprmFormulaItem::SetValue)},
    {}};

TprmFormula* TprmFormulaItem::Formula() const {
    // The cast gives nullptr for an item in no list and for one in a list that is not a formula.
    return dynamic_cast<TprmFormula*>(Items());
}

TprmFormulaVarItem* TprmFormulaItem::Variable() {
    TprmFormula* formula = Formula();
    if (FName.empty() || formula == nullptr) {
        FVariable = nullptr;
        return nullptr;
    }
    // The last match is reused while its name equals FName exactly. A name that differs only in
    // case is still found, but by a new search on each call. The pointer is not owned: the
    // variable belongs to the formula.
    if (FVariable == nullptr || FVariable->Name() != FName) FVariable = formula->Variables().Find(FName);
    return FVariable;
}

double TprmFormulaItem::AsDouble() {
    // A constant wins over a name. An operand with neither, or with a name nobody registered,
    // counts as 0.
    if (!FValue.empty()) return prmStrings::StrToDoubleNumber(FValue);
    if (TprmFormulaVarItem* variable = Variable()) return variable->AsDouble();
    return 0;
}

Currency TprmFormulaItem::AsCurrency() {
    // The text is converted straight to currency instead of passing through a double.
    if (!FValue.empty()) return prmStrings::StrToCurrNumber(FValue);
    if (TprmFormulaVarItem* variable = Variable()) return variable->AsCurrency();
    return Currency();
}

std::string TprmFormulaItem::DisplayText() {
    if (TprmFormulaVarItem* variable = Variable()) return variable->Caption();
    return FValue.empty() ? "#ERROR#" : FValue;
}

void TprmFormulaItem::SetAction(TprmOperator Value) {
    if (Value == FAction) return;
    FAction = Value;
    Changed();
}

void TprmFormulaItem::IncLevel() {
    if (FLevel >= MaxLevel) return;
    ++FLevel;
    Changed();
}

void TprmFormulaItem::DecLevel() {
    if (FLevel <= 0) return;
    --FLevel;
    Changed();
}

// Swaps the item with the one vStep away; action and level travel with it. As the first operand's
// operator is not written, "2 * 3" becomes "3 + 2" when the 3 moves up and the 2 carries dopAdd. A
// target outside the list returns false and raises no change.
bool TprmFormulaItem::MoveBy(Integer vStep) {
    TprmFormula* formula = Formula();
    if (formula == nullptr || formula->Count() < 2) return false;
    const Integer index = ItemIndex();
    const Integer target = index + vStep;
    if (target < 0 || target >= formula->Count()) return false;
    formula->Exchange(index, target);
    Changed();
    return true;
}

bool TprmFormulaItem::MoveUp() {
    return MoveBy(-1);
}

bool TprmFormulaItem::MoveDown() {
    return MoveBy(1);
}

void TprmFormulaItem::Changed() {
    if (TprmFormula* formula = Formula()) formula->Changed();
}

std::unique_ptr<TprmFormulaItem> TprmFormulaItem::CreateSame() const {
    // FVariable stays null in the copy, so the copy looks its name up in the formula that receives
    // it.
    auto item = rtl::New<TprmFormulaItem>();
    item->FName = FName;
    item->FAction = FAction;
    item->FLevel = FLevel;
    item->FValue = FValue;
    return item;
}

// --- TprmFormula ----------------------------------------------------------------------------

TprmFormula::TprmFormula() : TVQLItems(true), FVariables(std::make_unique<TprmFormulaVarItems>()) {}

TprmFormula::~TprmFormula() {
    // Clearing here, not in the base destructor, happens while FVariables and FOnChanged still
    // exist and virtual calls still reach this class.
    Clear();
}

TprmFormulaItem* TprmFormula::AddOperand(const std::string& vName, const std::string& Value) {
    auto item = rtl::New<TprmFormulaItem>();
    // Name and value are set before the item joins the list, so the single change notice shows a
    // complete operand.
    item->SetName(vName);
    item->SetValue(Value);
    TprmFormulaItem* raw = item.get();
    Add(std::move(item));
    Changed();
    return raw;
}

TprmFormulaItem* TprmFormula::RegisterItem(const std::string& vName) {
    return AddOperand(vName, "");
}

TprmFormulaItem* TprmFormula::RegisterFixed(const std::string& Value) {
    return AddOperand("", Value);
}

TprmFormulaItem* TprmFormula::FindItem(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

// Walks the operands once, comparing each level with the previous one, and writes brackets just
// for the difference. Operands 2, 3, 4, 1 with levels 0, 1, 1, 0 and operators +, *, - after the
// first give "2 +  (3 * 4 ) - 1". Neighbours at the same level share one pair of brackets.
std::string TprmFormula::BuildText(const std::function<std::string(TprmFormulaItem&)>& OperandText) const {
    std::string text;
    Integer depth = 0;
    for (Integer i = 0; i < Count(); ++i) {
        TprmFormulaItem& item = *Items(i);
        const Integer level = item.Level();
        if (level >= depth) {
            // Going deeper, the operator comes before the opening bracket; going back up, it
            // follows the closing one. The first operand has nothing to join to, so its action is
            // skipped.
            if (i > 0) text += OperatorText(item.Action());
            if (level > depth) text += Brackets('(', level - depth);
        } else {
            text += Brackets(')', depth - level);
            if (i > 0) text += OperatorText(item.Action());
        }
        text += OperandText(item);
        depth = level;
    }
    // Closes whatever the last operand left open: ending at level 2 appends " ))".
    if (depth > 0) text += Brackets(')', depth);
    return text;
}

std::string TprmFormula::Expression() const {
    // The sign is the double's: an operand past the currency range has none
    // as a currency, and one too small for it is still negative.
    return BuildText([](TprmFormulaItem& Item) {
        const double value = Item.AsDouble();
        // Writing -5 as "( 0-5 )" makes the sign a subtraction, and the brackets keep it whole
        // after another operator, as in "3 - ( 0-5 )".
        if (value < 0) return "( 0-" + FixedText(-value) + " )";
        return FixedText(value == 0 ? 0.0 : value); // no "-0"
    });
}

std::string TprmFormula::DisplayText() const {
    return BuildText([](TprmFormulaItem& Item) { return Item.DisplayText(); });
}

double TprmFormula::AsDouble() const {
    // Text and evaluator are built anew on each call, so current variable values count even when
    // no change was raised. A caller can't tell an invalid formula from one worth 0.
    const auto eval = rtl::New<TprmShuntingYardEval>(Expression());
    return eval->IsValid() ? eval->Value() : 0;
}

// The product is rounded in double precision, so that a value written as
// 0.00025 is the tie 2.5 and goes to the even 2.
Currency TprmFormula::AsCurrency() const {
    const double value = AsDouble();
    const double scaled = value * 10000;
    // The negated comparison also catches NaN, for which every ordering test is false. The limit
    // lies just under the int64_t maximum of about 9.22e18, which keeps the cast below in range.
    if (!(std::fabs(scaled) < 9.2e18)) return Currency(value); // raises: NaN or out of range
    // The raw value counts ten-thousandths: 1.23456 scales to 12345.6, rounds to 12346 and stands
    // for 1.2346. Ties go to even under the default floating-point rounding mode.
    return Currency::FromRaw(static_cast<int64_t>(std::nearbyint(scaled)));
}

void TprmFormula::Assign(const TObject& Source) {
    const auto* source = dynamic_cast<const TprmFormula*>(&Source);
    if (source == nullptr) return;
    Clear();
    // Copies are added without comparing names, so a name may then occur twice in the list.
    for (const TprmFormulaVarItem* variable : source->Variables())
        FVariables->Add(variable->CreateSame());
    for (Integer i = 0; i < source->Count(); ++i)
        Add(source->Items(i)->CreateSame());
}

void TprmFormula::Changed() {
    // The subclass hook runs before the listener, which therefore sees whatever the hook updated.
    DoChanged();
    if (FOnChanged) FOnChanged(this);
}

std::unique_ptr<TVQLItem> TprmFormula::DoCreateItem(const std::string&, const std::string&) {
    // Both names are ignored because a formula holds one item class; the static_cast in Items
    // relies on this.
    return rtl::New<TprmFormulaItem>();
}

void TprmFormula::DoDeleted(Integer Index) {
    // The base class finishes its own handling before anyone is told of the deletion.
    TVQLItems::DoDeleted(Index);
    Changed();
}

namespace {
// Runs during static initialisation; Table is defined earlier in this same source file, so it is
// already built.
TPropTableRegistrar formulaItemTable(&TprmFormulaItem::Table);
} // namespace
