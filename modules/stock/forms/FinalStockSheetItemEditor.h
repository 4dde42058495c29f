#pragma once

// The editor of the stock items of the financial statements (unit
// FinalStockSheetItemEditor): the opening-stock and the closing-stock items
// share it. It edits what every item has (name, note, colour, operation)
// and the two flags "اخفاء القيمه" and "إظهار عناصر القائمة"; an empty name
// is refused. The editor joins the statement engine for both kinds when the
// library loads. Main thread only.

#include "modules/accounting/forms/SheetItemEditor.h"

#include "framework/controls/prmCtrlsToggles.h"

#include <string>

class TFinalStockSheetItemEditorForm : public TSheetEditor<TCustomSheetItem> {
public:
    TFinalStockSheetItemEditorForm();
    ~TFinalStockSheetItemEditorForm() override;
    std::string ClassName() const override { return "TFinalStockSheetItemEditorForm"; }

    TprmCheckBox HideValueChk;
    TprmCheckBox ExpandedChk;

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};
