#pragma once

// The editors of the statement item kinds (unit SheetKindEditors): value,
// subtotal, accounts, final account, ledger and account-balance items. Each
// copies its item's settings into its controls when it opens and back when
// it closes with OK; lists keep the stored value as the entry's tag. The
// editors join the statement engine when the library loads. Main thread.

#include "modules/accounting/forms/SheetItemEditor.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A fixed list of (caption, entry name, tag); the first chosen.
class TSheetTagBox : public TprmComboBox {
public:
    using TEntries = std::vector<std::tuple<std::string, std::string, Integer>>;
    std::string ClassName() const override { return "TSheetTagBox"; }
    void SetEntries(TEntries vEntries);
    // The entry of that tag chosen; none when no entry has it.
    void ChooseTag(Integer vTag);

protected:
    void DoCreateRuntimeItems() override;

private:
    TEntries FEntries;
};

class TValueSheetItemEditorForm : public TSheetEditor<TValueSheetItem> {
public:
    TValueSheetItemEditorForm();
    std::string ClassName() const override { return "TValueSheetItemEditorForm"; }
    TprmNumberEdit ValueEdit;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};

class TSubTotalSheetItemEditorForm : public TSheetEditor<TSubTotalSheetItem> {
public:
    TSubTotalSheetItemEditorForm();
    std::string ClassName() const override { return "TSubTotalSheetItemEditorForm"; }
};

class TAccountSheetItemEditorForm : public TSheetEditor<TAccountSheetItem> {
public:
    TAccountSheetItemEditorForm();
    std::string ClassName() const override { return "TAccountSheetItemEditorForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaAccTypeBox AccTypeBox;
    TprmColorCombobox BackColorBox;
    TprmColorCombobox BooksBackColorBox;
    TvqaRegionsEdit RgnEdit;
    TvqaAccGroupsEdit AcgEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaAccFinalsEdit AccFinalEdit;
    TvqaAccFinalsEdit AccClosedInEdit;
    TprmSpinEdit LevelEdit;
    TSheetTagBox ValueTypeCbo;
    TSheetTagBox PhaseValueCbo;
    TprmCheckBox ShowTotalChk;
    TprmCheckBox ExpandedChk;
    TprmCheckBox ShowEmptyChk;
    TprmCheckBox ShowBooksChk;
    TprmCheckBox ShowAllBooksChk;
    TprmCheckBox HideValueChk;
    TprmCheckBox InvertValuesChk;
    TprmCheckBox UseNameOnlyChk;
    TprmCheckBox InheriteAccTypeChk;
    TprmCheckBox UseAccountsFacedChk;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};

class TFinalAccountSheetItemEditorForm : public TSheetEditor<TFinalAccountSheetItem> {
public:
    TFinalAccountSheetItemEditorForm();
    std::string ClassName() const override { return "TFinalAccountSheetItemEditorForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaAccTypeBox AccTypeBox;
    TvqaAccFinalsEdit AccFinalEdit;
    TSheetTagBox ValueTypeBox;
    TprmCheckBox ShowTotalChk;
    TprmCheckBox ExpandedChk;
    TprmCheckBox ShowEmptyChk;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};

class TLedgerAccountSheetItemEditorForm : public TSheetEditor<TLedgerAccountSheetItem> {
public:
    TLedgerAccountSheetItemEditorForm();
    std::string ClassName() const override { return "TLedgerAccountSheetItemEditorForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaAccTypeBox AccTypeBox;
    TvqaAccountsEdit CrossAccountEdit;
    TvqaAccFinalsEdit AccFinalsEdit; // shown, bound to nothing
    TSheetTagBox ValueTypeBox;
    TprmCheckBox UseAccParentChk;
    TprmCheckBox ShowTotalChk;
    TprmCheckBox ExpandedChk;
    TprmCheckBox ShowEmptyChk;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};

class TAccBalanceSheetItemEditorForm : public TSheetEditor<TAccBakanceSheetItem> {
public:
    TAccBalanceSheetItemEditorForm();
    std::string ClassName() const override { return "TAccBalanceSheetItemEditorForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaAccTypeBox AccTypeBox;
    TvqaAccGroupsEdit AcgEdit;
    TprmEdit MunGroupsEdit;
    TprmCheckBox ShowTotalChk;
    TprmCheckBox ExpandedChk;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};
