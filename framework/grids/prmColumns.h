#pragma once

// Columns edited through the framework edit (TprmCustomEdit): the base of the
// typed columns. The column makes a fresh edit for every open (its EditClass,
// else DoCreateprmEdit), drawn without frame or label, single-line unless
// MultiLine, masked for a password column, and becomes the edit's inplacer.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmGrids.h"

#include <functional>
#include <memory>

class TprmEditColumn : public TprmControlColumn, public IInplacer {
public:
    using TEditClass = std::function<std::unique_ptr<TprmCustomEdit>()>;

    TprmEditColumn();
    ~TprmEditColumn() override;
    std::string ClassName() const override { return "TprmEditColumn"; }

    const TEditClass& EditClass() const { return FEditClass; }
    void SetEditClass(TEditClass Value) { FEditClass = std::move(Value); }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }
    TprmCustomEdit* EditControl() const { return dynamic_cast<TprmCustomEdit*>(TprmControlColumn::EditControl()); }

    void InplaceMove(TInplaceMove Move) override { RequestInplaceMove(Move); }

protected:
    std::unique_ptr<TWinControl> DoCreateEdit() override;
    void ShowEdit() override;
    void DoAcceptEdit() override;
    // Each typed column gives its own edit; none in the base.
    virtual std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() { return nullptr; }

private:
    std::unique_ptr<TprmCustomEdit> CreateprmEdit();

    TEditClass FEditClass;
    bool FMultiLine = false;
};
