#pragma once

// The item-kind chooser (unit SheetChoose): the captions of the statement
// engine's kinds in registration order; the chosen entry's position is the
// kind's. Main thread only.

#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSheetChooseForms : public TvqrForm {
public:
    TSheetChooseForms();
    ~TSheetChooseForms() override;
    std::string ClassName() const override { return "TSheetChooseForms"; }

    TvqeDblClickable<TprmListBox> SheetItemList;
    TButton OkBtn;
    TButton CloseBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // OK without an entry is refused.
    void DoInitCloseValidators(Integer vCloseMode) override;
};

namespace SheetChoose {
inline constexpr const char* Caption = "اختيار عنصر قائمة";

// On OK a new item of the chosen kind in vItem and true.
bool DoSheetChoose(std::unique_ptr<TCustomSheetItem>& vItem);
} // namespace SheetChoose
