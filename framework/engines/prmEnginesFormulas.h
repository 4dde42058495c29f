#pragma once

// Formulas: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A formula is a calculation a user builds from named values without typing
// an expression: operands, each joined to the one before by an operator and
// placed at a bracket depth (0 to 8). The host registers the variables it
// offers (a fixed value or a callback); the formula turns its operands into an
// arithmetic text for the shunting-yard evaluator. Only the operands are kept
// in the object text, never the variables.

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"

#include <functional>
#include <memory>
#include <string>

enum TprmOperator : int { dopAdd, dopSub, dopMul, dopDiv, dopMod, dopConcat };
const TTypeInfo* RttiEnumTypeInfo(TprmOperator);

class TprmFormulaVarItem;
class TprmFormula;

using TOnGetVariableValue = std::function<Variant(TprmFormulaVarItem* Sender)>;

// One variable a formula may use.
class TprmFormulaVarItem : public TObject {
public:
    TprmFormulaVarItem(std::string vName, std::string vCaption, Variant AValue, TOnGetVariableValue vOnGetValue)
        : FCaption(std::move(vCaption)), FName(std::move(vName)), FOnGetVariableValue(std::move(vOnGetValue)),
          FValue(std::move(AValue)) {}
    std::string ClassName() const override { return "TprmFormulaVarItem"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Name() const { return FName; }
    const TOnGetVariableValue& OnGetVariableValue() const { return FOnGetVariableValue; }
    void SetOnGetVariableValue(TOnGetVariableValue Value) { FOnGetVariableValue = std::move(Value); }
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& Value) { FValue = Value; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    TObject* TagData() const { return FTagData; }
    void SetTagData(TObject* Value) { FTagData = Value; }

    // The callback's result when set, else Value; a value that is no number
    // raises the variant conversion error.
    double AsDouble();
    Currency AsCurrency();
    std::string AsString() const { return {}; }
    // Name, caption and fixed value; neither callback nor tags.
    std::unique_ptr<TprmFormulaVarItem> CreateSame() const;

private:
    Variant CurrentValue();

    std::string FCaption;
    std::string FName;
    TOnGetVariableValue FOnGetVariableValue;
    Variant FValue;
    Integer FTag = 0;
    TObject* FTagData = nullptr;
};

class TprmFormulaVarItems : public TkvObjectList<TprmFormulaVarItem> {
public:
    TprmFormulaVarItems() : TkvObjectList<TprmFormulaVarItem>(true) {}
    std::string ClassName() const override { return "TprmFormulaVarItems"; }

    // The first variable of that name, case ignored; nullptr when none.
    TprmFormulaVarItem* Find(const std::string& vName) const;
    // Find, or a new variable of that name worth 0.
    TprmFormulaVarItem* GetVars(const std::string& vName);
    TprmFormulaVarItem* Vars(const std::string& vName) { return GetVars(vName); }
    TprmFormulaVarItem* RegisterVar(const std::string& vName, const std::string& vCaption,
                                    TOnGetVariableValue vOnGetValue);
    TprmFormulaVarItem* RegisterVar(const std::string& vName, const std::string& vCaption, const Variant& Value);
};

// One operand: a constant (Value) or a variable (Name).
class TprmFormulaItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TprmFormulaItem"; }
    static const TPropTable Table;

    TprmOperator Action() const { return FAction; }
    // Changed when it differs.
    void SetAction(TprmOperator Value);
    Integer Level() const { return FLevel; }
    void SetLevel(Integer Value) { FLevel = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }
    // The formula that holds the item; nullptr when none.
    TprmFormula* Formula() const;

    // The formula's variable of Name; nullptr when Name is empty, the item is
    // in no formula or the name is not registered.
    TprmFormulaVarItem* Variable();
    double AsDouble();
    Currency AsCurrency();
    // The variable's caption, else Value, else "#ERROR#".
    std::string DisplayText();
    void IncLevel();
    void DecLevel();
    [[nodiscard]] bool MoveUp();
    [[nodiscard]] bool MoveDown();
    void Changed();
    std::unique_ptr<TprmFormulaItem> CreateSame() const;

private:
    bool MoveBy(Integer vStep);

    TprmOperator FAction = dopAdd;
    Integer FLevel = 0;
    std::string FName;
    std::string FValue;
    TprmFormulaVarItem* FVariable = nullptr;
};

class TprmFormula : public TVQLItems {
public:
    TprmFormula();
    ~TprmFormula() override;
    std::string ClassName() const override { return "TprmFormula"; }

    using TNotifyEvent = std::function<void(TObject* Sender)>;
    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }
    TprmFormulaVarItems& Variables() const { return *FVariables; }
    TprmFormulaItem* Items(Integer Index) const { return static_cast<TprmFormulaItem*>(GetItem(Index)); }

    TprmFormulaItem* RegisterItem(const std::string& vName);
    TprmFormulaItem* RegisterFixed(const std::string& Value);
    // The first operand whose Name is vName, case ignored; nullptr when none.
    TprmFormulaItem* FindItem(const std::string& vName) const;

    // The arithmetic text: every operand's value in fixed decimals ("0.00001",
    // never an exponent), a negative one as "( 0-<value> )".
    std::string Expression() const;
    // The same form with the operands' display texts.
    std::string DisplayText() const;
    // The value of Expression; 0 when the evaluator finds it invalid.
    double AsDouble() const;
    // AsDouble to four decimals, ties to even.
    Currency AsCurrency() const;
    // Only from another formula (anything else is ignored): its variables'
    // copies join this formula's own, then its operands' copies replace the
    // operands.
    void Assign(const TObject& Source);
    void Changed();

protected:
    virtual void DoChanged() {}
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    void DoDeleted(Integer Index) override;

private:
    // Appends an operand (action dopAdd, level 0) and tells of the change.
    TprmFormulaItem* AddOperand(const std::string& vName, const std::string& Value);
    std::string BuildText(const std::function<std::string(TprmFormulaItem&)>& OperandText) const;

    TNotifyEvent FOnChanged;
    std::unique_ptr<TprmFormulaVarItems> FVariables;
};
