#pragma once

// The statement parameters frame (unit SheetParamsFrames): branch,
// sub-account, currency, period, the balance shown and compared, the account
// level and order, the closing options and the stock accounts of a
// statement, turned into the parameter bag the statement computation and the
// statement reports read. Six of the choices are kept per design in the
// logged-in user's options ("Sheet[<id>].<setting>"): read when the design
// id is set, written when the frame goes. Main thread only.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "platform/toolkit/tkFrames.h"

#include <memory>
#include <string>

class IMiscParams;

// The value types of a statement: an empty entry (tag -1, "keep each item's
// own"), then balance 0, debit 1, credit 2, period 4, currency 5, average 6;
// nothing chosen at first.
class TSheetValueTypeBox : public TprmComboBox {
public:
    TSheetValueTypeBox() { RebuildItems(); }
    std::string ClassName() const override { return "TSheetValueTypeBox"; }
    void RebuildItems() { CreateRuntimeItems(); }
    // The chosen entry's tag; -1 for the empty entry or none.
    Integer ChosenTag() const;

protected:
    void DoCreateRuntimeItems() override;
};

// None 0, a month earlier 1, a year earlier 2; the first chosen.
class TSheetCompareDateBox : public TprmComboBox {
public:
    TSheetCompareDateBox() { RebuildItems(); }
    std::string ClassName() const override { return "TSheetCompareDateBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

class TSheetParamsFrame : public TFrame {
public:
    TSheetParamsFrame();
    // Saves the six settings of the design.
    ~TSheetParamsFrame() override;
    std::string ClassName() const override { return "TSheetParamsFrame"; }

    Integer ID() const { return FID; }
    // The design whose settings show: they are read from the user's options.
    void SetID(Integer vID);
    // "Sheet[<id>]".
    std::string SettingName() const;
    // The choices into vParams (see the source for the order); "ValueType"
    // and "AltValueType" only with a value chosen, "ShowLevel" only when not 0.
    void GatherParams(IMiscParams& vParams) const;
    // The six settings of the design into the user's options.
    void SaveSettings() const;

    TvqaBranchesEdit BranchEdit;
    TvqaFilterSubAccountsEdit SubAccountEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqaAccountsEdit AccDiffExchangeEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox ShowColumnsChk;
    TSheetValueTypeBox ValueTypeCbo;
    TSheetValueTypeBox AltValueTypeCbo;
    TprmSpinEdit LevelEdit;
    TvqaAccSortBox AccSortBox;
    TSheetCompareDateBox CompareDateBox;
    TprmCheckBox CloseAccountsChk;
    TprmCheckBox CalcCostAccountsChk;
    TvqaAccountsEdit MatAccOpenEdit;
    TvqaAccountsEdit MatAccCloseEdit;
    TvqaAccountsEdit MatAccFinalEdit;

private:
    Integer FID = 0;
};
