/*
 * Edits the report-wide settings of one report in a modal dialog. EditReportProps loads the report
 * into the controls, runs the form and writes the controls back only after mrOk, so cancelling
 * needs no undo. LoadFromReport and SaveToReport mirror each other, and a new setting needs a
 * control and a line in both. The viewer items point at objects the report owns, so the report and
 * its viewers must outlive the open form.
 */
#include "framework/designers/pmrReportProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"

#include <memory>

namespace {

constexpr Integer FormWidth = 420;

// Each item shows the translated mode and carries the mode's numeric value as its tag. Loading
// selects by that tag and saving casts it back, so pmGrayScale travels as 1 and the translated
// text plays no part. The items must be there before LoadFromReport selects one.
template <typename E> void FillModes(TprmComboBox& Box, std::initializer_list<E> Modes) {
    Box.Items()->Clear();
    for (const E mode : Modes)
        Box.Items()->Add(prmLangs::_(mode), "", Int64(mode));
}

} // namespace

TpmrReportPropForm::TpmrReportPropForm() {
    SetName("pmrReportPropForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetCaption("خصائص التقرير");

    // The layout object hands out the vertical positions, so the order of these calls is the order
    // of the rows on the form.
    pmrCellProps::TPropsLayout rows(this, FormWidth);
    rows.Edit(ReportNameEdit, "ReportNameEdit", "اسم التقرير", 110);
    rows.Edit(ReportDescEdit, "ReportDescEdit", "شرح التقرير", 110);
    rows.Edit(ViewersBox, "ViewersBox", "المستعرض", 110);
    rows.Edit(ReportBidiModeBox, "ReportBidiModeBox", "اتجاه التقرير", 110);
    rows.Edit(PaintModeBox, "PaintModeBox", "تلوين التقرير", 110);
    rows.Edit(CoverPageEdit, "CoverPageEdit", "صفحة الغلاف", 110);
    CoverPageEdit.SetFilter("pmr Page|*.dpg;*.wmf;*.emf");
    rows.Edit(LangBox, "LangBox", "اللغة", 110);
    rows.Edit(ExportPathEdit, "ExportPathEdit", "مسار التصدير", 110);
    rows.Checks({{&BorderReportChk, "BorderReportChk", "حدود للتقرير (إطار)"}});
    rows.Checks({{&WrapWordChk, "WrapWordChk", "التفاف الكلمات عند تجاوز حد الخلية"}});
    rows.Checks({{&SplitDetailsChk, "SplitDetailsChk", "كل تفصيل ببداية صفحة جديدة"}});
    rows.Checks({{&AppendHeaderChk, "AppendHeaderChk", "اسماء حقول رأس التفصيل للترويسة"}});
    rows.Checks({{&DetailChangedTotalsChk, "DetailChangedTotalsChk", "إضافة مجاميع التفصيل عند تغير مقطع التفصيل"}});
    rows.Checks({{&FooterPageToTailChk, "FooterPageToTailChk", "أسفل الصفحة يتبع نهاية التقرير"}});
    rows.Checks({{&CoverPageChk, "CoverPageChk", "طباعة صفحة الغلاف"},
                 {&NumericsLatinChk, "NumericsLatinChk", "أرقام لاتينية"}});
    rows.Skip(8);
    // The buttons span 110 to 200 and 220 to 310, centred on 210, half the form's width. Their top
    // comes from the layout, so added rows push them down.
    pmrCellProps::Place(OkBtn, this, "OkBtn", FormWidth / 2 - 100, rows.Top(), 90, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    pmrCellProps::Place(CloseBtn, this, "CloseBtn", FormWidth / 2 + 10, rows.Top(), 90, 28);
    CloseBtn.SetCaption("إلغاء");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);
    // Must follow the last row: 40 covers the button height of 28 and leaves 12 below it.
    SetClientSize(FormWidth, rows.Top() + 40);

    // The modes in their order, tags 0, 1 and 2.
    FillModes(PaintModeBox, {pmColor, pmGrayScale, pmMono});
    FillModes(ReportBidiModeBox, {prbDefault, prbLeftToRight, prbRightToLeft});
}

TpmrReportPropForm::~TpmrReportPropForm() {
    // Runs here because the member controls are still alive and virtual calls still reach this
    // class; after this body both end.
    BeforeDestruction();
}

void TpmrReportPropForm::LoadFromReport(const TpmrCustomReport& Report) {
    PaintModeBox.SetSelectedTag(Int64(Report.PaintMode()));
    ReportBidiModeBox.SetSelectedTag(Int64(Report.BidiMode()));
    ReportNameEdit.SetText(Report.Name());
    ReportDescEdit.SetText(Report.Desc());
    CoverPageEdit.SetText(Report.CoverPageData());
    ExportPathEdit.SetText(Report.ExportPath());
    BorderReportChk.SetChecked(Report.Border());
    WrapWordChk.SetChecked(Report.WrapWord());
    SplitDetailsChk.SetChecked(Report.SplitDetails());
    AppendHeaderChk.SetChecked(Report.AppendHeader());
    DetailChangedTotalsChk.SetChecked(Report.DetailChangedTotals());
    FooterPageToTailChk.SetChecked(Report.FooterPageToTail());
    CoverPageChk.SetChecked(Report.CoverPage());
    NumericsLatinChk.SetChecked(Report.NumericsLatin());
    // A language the box does not list clears the selection, so that no earlier choice remains;
    // saving in that state stores an empty LangName.
    if (!LangBox.SelectByName(Report.LangName())) LangBox.SetItemIndex(-1);
    LoadViewers(Report);
}

void TpmrReportPropForm::LoadViewers(const TpmrCustomReport& Report) {
    ViewersBox.Items()->Clear();
    ViewersBox.Items()->Add("", "");
    // The items borrow the viewers as raw pointers; the unique_ptrs in the report keep the
    // ownership.
    for (const std::unique_ptr<TpmrViewer>& viewer : Report.Viewers())
        ViewersBox.Items()->Add(viewer->Title(), viewer->Name(), 0, viewer.get());
    // The empty item is selected first as the fallback. With viewers A and B the items are empty,
    // A, B: a report naming B moves to index 2, an unknown name stays at 0, which is why the
    // result of SelectByName can be ignored.
    ViewersBox.ChangeItemIndex(0, true);
    if (!Report.Viewer().empty()) (void)ViewersBox.SelectByName(Report.Viewer());
}

void TpmrReportPropForm::SaveToReport(TpmrCustomReport& Report) const {
    Report.SetPaintMode(TpmrPaintMode(PaintModeBox.ItemIndex() >= 0 ? PaintModeBox.SelectedTag() : 0));
    // The tag is read only with an item selected; 0 stands in otherwise, which is prbDefault here
    // and pmColor in the line above.
    Report.SetBidiMode(TpmrReportBidiMode(ReportBidiModeBox.ItemIndex() >= 0 ? ReportBidiModeBox.SelectedTag() : 0));
    Report.SetName(ReportNameEdit.Text());
    Report.SetDesc(ReportDescEdit.Text());
    Report.SetCoverPageData(CoverPageEdit.Text());
    Report.SetExportPath(ExportPathEdit.Text());
    Report.SetBorder(BorderReportChk.Checked());
    Report.SetWrapWord(WrapWordChk.Checked());
    Report.SetSplitDetails(SplitDetailsChk.Checked());
    Report.SetAppendHeader(AppendHeaderChk.Checked());
    Report.SetDetailChangedTotals(DetailChangedTotalsChk.Checked());
    Report.SetFooterPageToTail(FooterPageToTailChk.Checked());
    Report.SetCoverPage(CoverPageChk.Checked());
    Report.SetNumericsLatin(NumericsLatinChk.Checked());
    Report.SetLangName(LangBox.ItemIndex() >= 0 ? LangBox.SelectedName() : std::string());
    // dynamic_cast of a null pointer gives null, so no selection and an item without a viewer both
    // end as an empty name below.
    const auto* viewer =
        dynamic_cast<const TpmrViewer*>(ViewersBox.ItemIndex() >= 0 ? ViewersBox.SelectedData() : nullptr);
    Report.SetViewer(viewer != nullptr ? viewer->Name() : std::string());
}

void TpmrReportPropForm::CoverPageEditButtonClick() {
    CoverPageEdit.EditButtonClick();
}

namespace pmrReportProps {

bool EditReportProps(TpmrCustomReport* Report) {
    // Without a report no dialog appears, and the caller gets the same answer as for a cancel.
    if (Report == nullptr) return false;
    auto form = std::make_unique<TpmrReportPropForm>();
    form->LoadFromReport(*Report);
    if (form->ShowModal() != mrOk) return false;
    form->SaveToReport(*Report);
    return true;
}

} // namespace pmrReportProps
