#pragma once

// The statement parameters dialog (unit SheetsParams): the parameters frame
// of one design above OK and Cancel. The frame keeps its design's settings
// when the dialog goes, confirmed or not. Main thread only.

#include "modules/accounting/SheetParamsFrames.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSheetsParamsForm : public TvqrForm {
public:
    TSheetsParamsForm();
    ~TSheetsParamsForm() override;
    std::string ClassName() const override { return "TSheetsParamsForm"; }

    TSheetParamsFrame SheetParamsFrame;
    TPanel ButtonsPanel;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
};

namespace SheetsParams {
inline constexpr const char* Caption = "خيارات";

// The dialog for the design; on OK a new bag with the frame's parameters,
// else nullptr.
std::shared_ptr<IMiscParams> DoCreateSheetParams(Integer vID);
} // namespace SheetsParams
