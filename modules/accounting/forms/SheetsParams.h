#pragma once

// The statement parameters dialog (unit SheetsParams): the parameters frame
// of one design above OK and Cancel. The frame keeps its design's settings
// when the dialog goes, confirmed or not. Main thread only.
//
// A statement report started from the menu has no design, final account or
// period chosen yet: the dialog then asks for the ones its report needs in a
// header above the frame (TSheetsParamsAsk), and OK waits until a design or a
// final account is chosen. TvqaSheetsReportSeed is a statement report's
// entry that opens this dialog before the report runs, for a report that
// has no parameter form of its own.

#include "modules/accounting/forms/SheetParamsFrames.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeReports.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

// What the dialog asks above the frame.
struct TSheetsParamsAsk {
    bool Sheet = false;  // the stored design ("Sheet")
    bool Final = false;  // the final account of the final-account statement ("AccFaced")
    bool Period = false; // the period of the statement by date ("Period", a month at first)
    bool Any() const { return Sheet || Final || Period; }
};

class TSheetsParamsForm : public TvqrForm {
public:
    TSheetsParamsForm();
    ~TSheetsParamsForm() override;
    std::string ClassName() const override { return "TSheetsParamsForm"; }

    // Shows the header with the choices asked; the dialog grows by its height.
    void AskFor(const TSheetsParamsAsk& vAsk);
    const TSheetsParamsAsk& Asked() const { return FAsk; }
    // The header's choices into vParams: "Sheet", "AccFaced", "Period" as asked.
    void GatherChoices(IMiscParams& vParams) const;

    TPanel HeaderPanel;
    TvqaSheetsEdit SheetsEdit;
    TvqaAccFinalsEdit AccFinalEdit;
    TvqaPeriodBox PeriodBox;
    TSheetParamsFrame SheetParamsFrame;
    TPanel ButtonsPanel;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // OK needs the design, or the final account, when asked for.
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    TSheetsParamsAsk FAsk;
    Integer FFrameWidth = 0;
    Integer FFrameHeight = 0;
};

namespace SheetsParams {
inline constexpr const char* Caption = "خيارات";
inline constexpr const char* NoSheetMsg = "يجب تحديد قائمة";
inline constexpr const char* NoFinalMsg = "يجب تحديد الحساب الختامي";

// The dialog for the design; on OK a new bag with the frame's parameters
// (and the header's choices asked), else nullptr.
std::shared_ptr<IMiscParams> DoCreateSheetParams(Integer vID, const TSheetsParamsAsk& vAsk = {});
} // namespace SheetsParams

// The menu entry of a statement report. Run from the menu it opens the
// statement parameters dialog (for the "Sheet" given, else the settings kept
// for no design, -1), asking for what its report needs and was not given,
// and on OK runs the report with the caller's parameters and the dialog's.
// "Run", "DesignReport", an internal seed or a report form registered for
// the report go the report seed's own way.
class TvqaSheetsReportSeed : public TvqeReportSeed {
public:
    explicit TvqaSheetsReportSeed(std::string vName, TvqReportClass vReport = {}, TSheetsParamsAsk vAsk = {});
    std::string ClassName() const override { return "TvqaSheetsReportSeed"; }
    const TSheetsParamsAsk& Ask() const { return FAsk; }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override;

private:
    TSheetsParamsAsk FAsk;
};
