/*
 * Edits the sections of a report live, without an OK button. SetReport fills the section list,
 * choosing an entry goes through SetSection to ReadData, and a change in a control goes to
 * WriteData, which stores every value in the current section and refreshes the view. FSection is
 * the section being edited, and the lock on FLock separates the two directions: while ReadData
 * fills the controls, their change events must not write half-loaded values back. A new property
 * therefore needs a control, a line in ReadData, a line in WriteData and a handler.
 */
#include "framework/designers/pmrSectionProps.h"

#include "framework/designers/pmrCellProps.h"

namespace {

constexpr Integer FormWidth = 390;
constexpr Integer ListHeight = 110;

} // namespace

TpmrSectionPropsForm::TpmrSectionPropsForm() {
    using pmrCellProps::Place;
    SetName("pmrSectionPropsForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetCaption("Designer");

    pmrCellProps::PlaceBand(_SectionLbl, this, FormWidth);

    pmrCellProps::TPropsLayout rows(this, FormWidth, 30);
    // The label covers 282 to 382 and the list 8 to 274, so the margins and the gap between them
    // are all 8.
    Place(SectionsLbl, this, "SectionsLbl", FormWidth - 108, rows.Top(), 100, 20);
    SectionsLbl.SetCaption("المقطع");
    // A member list box finishes its set-up (its item list) here, as rtl::New would.
    SectionsListBox.AfterConstruction();
    Place(SectionsListBox, this, "SectionsListBox", 8, rows.Top(), FormWidth - 124, ListHeight);
    // The list was placed by hand, so the layout has to be moved past its 110 pixels, plus 4 of
    // spacing, before the next row.
    rows.Skip(ListHeight + 4);
    rows.Edit(PenStyleBox, "PenStyleBox", "حدود الخلايا");
    rows.Edit(PenColorBox, "PenColorBox", "لون الحد");
    pmrCellProps::PrepareColorBox(PenColorBox);
    rows.Edit(FontBox, "FontBox", "الخط");
    rows.Edit(FontColorBox, "FontColorBox", "لون الخط");
    pmrCellProps::PrepareColorBox(FontColorBox);
    rows.Edit(FontSizeBox, "FontSizeBox", "حجم الخط");
    rows.Checks({{&FontBoldChk, "FontBoldChk", "عريض"},
                 {&FontItalicChk, "FontItalicChk", "مائل"},
                 {&FontUnderlineChk, "FontUnderlineChk", "اسفله خط"}});
    rows.Edit(SectionTextAlignmentBox, "SectionTextAlignmentBox", "اتجاه الكتابة");
    rows.Edit(BackColorBox, "BackColorBox", "لون الخلفية");
    pmrCellProps::PrepareColorBox(BackColorBox);
    rows.Edit(EvenColorBox, "EvenColorBox", "السطر المزدوج");
    pmrCellProps::PrepareColorBox(EvenColorBox);
    rows.Edit(RowHeightEdit, "RowHeightEdit", "ارتفاع السطر");
    RowHeightEdit.SetMax(1000);
    rows.Edit(RowCountEdit, "RowCountEdit", "عدد الاسطر");
    RowCountEdit.SetMax(1000);
    rows.Checks({{&NumericsLatinChk, "NumericsLatinChk", "ارقام لاتينية"},
                 {&AppendDetailTitlesChk, "AppendDetailTitlesChk", "اضافة العناوين"}});
    rows.Checks({{&AppendPageTitlesChk, "AppendPageTitlesChk", "اضافة العناوين لراس الصفحه"}});
    rows.Checks({{&AppendReportTitlesChk, "AppendReportTitlesChk", "اضافة العناوين لراس التقرير"}});
    rows.Checks({{&AppendDetailTotalsChk, "AppendDetailTotalsChk", "اضافة المجاميع"},
                 {&SplitDetailsChk, "SplitDetailsChk", "كل تفصيل في صفحة"}});
    rows.Checks({{&AppendPageTotalsChk, "AppendPageTotalsChk", "اضافة المجاميع لاسفل الصفحة"}});
    rows.Checks({{&AppendReportTotalsChk, "AppendReportTotalsChk", "اضافة المجاميع لنهاية التقرير"}});
    rows.Checks({{&AddEmptyLineChk, "AddEmptyLineChk", "اضافة سطر فاصل في البداية"}});
    rows.Checks({{&AppendEmptyLineChk, "AppendEmptyLineChk", "اضافة سطر فاصل في النهاية"}});
    // Taken from the layout after the last row, so the form grows with added rows.
    SetClientSize(FormWidth, rows.Top() + 8);

    // An item without a section leaves the current one in place, because the cast then gives null.
    SectionsListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) {
        if (auto* section = dynamic_cast<TpmrSection*>(SectionsListBox.SelectedData())) SetSection(section);
    };
    // The handlers are attached after the controls have been set up, so nothing above can trigger
    // WriteData while there is no section to write to.
    const auto write = [this] { WriteData(); };
    for (TprmCustomComboBox* box :
         std::initializer_list<TprmCustomComboBox*>{&PenStyleBox, &PenColorBox, &FontBox, &FontColorBox, &FontSizeBox,
                                                    &SectionTextAlignmentBox, &BackColorBox, &EvenColorBox})
        box->OnClick = write;
    // The size is read as text, so a typed number counts as well as a picked one; this second
    // event covers typing, when no item is clicked.
    FontSizeBox.OnExitChanged = write;
    RowHeightEdit.OnChange = write;
    RowCountEdit.OnChange = write;
    // A check box left out of this list would still show its value, but a click on it would be
    // stored only when some other control triggers the next write.
    for (TprmCheckBox* check :
         {&FontBoldChk, &FontItalicChk, &FontUnderlineChk, &NumericsLatinChk, &AppendDetailTitlesChk,
          &AppendPageTitlesChk, &AppendReportTitlesChk, &AppendDetailTotalsChk, &AppendPageTotalsChk,
          &AppendReportTotalsChk, &AddEmptyLineChk, &AppendEmptyLineChk, &SplitDetailsChk})
        check->OnClick = write;
}

TpmrSectionPropsForm::~TpmrSectionPropsForm() {
    // Called while the controls are still alive, since they are destroyed right after this body.
    BeforeDestruction();
}

void TpmrSectionPropsForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    // LoadSections reads through FReport, so it needs a report to be set.
    if (FReport != nullptr) LoadSections();
}

void TpmrSectionPropsForm::LoadSections() {
    SectionsListBox.Clear();
    // The items hold plain pointers to the report's sections; after the sections change, the list
    // has to be loaded again before it is used.
    for (TpmrSection* section : FReport->EnumSections())
        SectionsListBox.Items()->Add(section->Caption(), section->Name(), 0, section);
    // Makes the SetSection below take effect even if the first section is the one edited before.
    // Otherwise its early return would leave the refilled list without a selection and the
    // controls with old values.
    FSection = nullptr;
    if (SectionsListBox.Count() > 0) SetSection(dynamic_cast<TpmrSection*>(SectionsListBox.Items()->Items(0)->Data()));
}

void TpmrSectionPropsForm::SetSection(TpmrSection* Value) {
    // Also ends the round trip with the list: FSection is assigned before the list's index moves,
    // so an OnIndexChanged raised by that move arrives here with the same section and stops.
    if (Value == FSection) return;
    FSection = Value;
    // When the user picked the entry, the list already stands on it; only a call from elsewhere
    // has to move the selection.
    if (SectionsListBox.SelectedData() != FSection) {
        const Integer index = SectionsListBox.Items()->IndexOfData(FSection);
        SectionsListBox.ChangeItemIndex(index, false, false);
    }
    // nullptr is accepted as "no section"; the controls are then not read, because ReadData
    // dereferences FSection.
    if (FSection != nullptr) ReadData();
}

void TpmrSectionPropsForm::ReadData() {
    // Held until the method returns, so it covers every assignment below.
    pmrCellProps::TLockScope lock(FLock);
    const TpmrSection& section = *FSection;
    _SectionLbl.SetCaption(section.Caption());
    PenStyleBox.SetPenStyle(section.PenStyle());
    PenColorBox.SetSelectedColor(section.PenColor());
    pmrCellProps::SelectFont(FontBox, section.FontName());
    FontColorBox.SetSelectedColor(section.FontColor());
    // Shown as text to match WriteData, which turns the text back into a number: 12 becomes "12"
    // and then 12 again.
    FontSizeBox.SetText(std::to_string(section.FontSize()));
    pmrCellProps::ShowFontStyles(section.FontStyles(), FontBoldChk, FontItalicChk, FontUnderlineChk);
    SectionTextAlignmentBox.SetTextFlags(section.TextFlags());
    BackColorBox.SetSelectedColor(section.BackColor());
    EvenColorBox.SetSelectedColor(section.EvenColor());
    RowHeightEdit.SetPosition(section.RowHeight());
    RowCountEdit.SetPosition(section.RowCount());
    NumericsLatinChk.SetChecked(section.NumericsLatin());
    AppendDetailTitlesChk.SetChecked(section.AppendDetailTitles());
    AppendPageTitlesChk.SetChecked(section.AppendPageTitles());
    AppendReportTitlesChk.SetChecked(section.AppendReportTitles());
    AppendDetailTotalsChk.SetChecked(section.AppendDetailTotals());
    AppendPageTotalsChk.SetChecked(section.AppendPageTotals());
    AppendReportTotalsChk.SetChecked(section.AppendReportTotals());
    AddEmptyLineChk.SetChecked(section.AddEmptyLine());
    AppendEmptyLineChk.SetChecked(section.AppendEmptyLine());
    SplitDetailsChk.SetChecked(section.SplitDetails());
}

// Writes all properties whichever control changed. That is correct only because ReadData has
// loaded every control from the same section beforehand; a control it missed would overwrite the
// section with an old value.
void TpmrSectionPropsForm::WriteData() {
    if (Locked()) return;
    TpmrSection& section = *FSection;
    section.SetPenStyle(PenStyleBox.PenStyle());
    section.SetPenColor(PenColorBox.SelectedColor());
    section.SetFontName(FontBox.Text());
    section.SetFontColor(FontColorBox.SelectedColor());
    section.SetFontSize(pmrCellProps::TextToInt(FontSizeBox.Text()));
    section.SetFontStyles(pmrCellProps::FontStylesOf(FontBoldChk, FontItalicChk, FontUnderlineChk));
    section.SetTextFlags(SectionTextAlignmentBox.TextFlags());
    section.SetBackColor(BackColorBox.SelectedColor());
    section.SetEvenColor(EvenColorBox.SelectedColor());
    section.SetRowHeight(RowHeightEdit.Position());
    section.SetRowCount(RowCountEdit.Position());
    section.SetNumericsLatin(NumericsLatinChk.Checked());
    section.SetAppendDetailTitles(AppendDetailTitlesChk.Checked());
    section.SetAppendPageTitles(AppendPageTitlesChk.Checked());
    section.SetAppendReportTitles(AppendReportTitlesChk.Checked());
    section.SetAppendDetailTotals(AppendDetailTotalsChk.Checked());
    section.SetAppendPageTotals(AppendPageTotalsChk.Checked());
    section.SetAppendReportTotals(AppendReportTotalsChk.Checked());
    section.SetAddEmptyLine(AddEmptyLineChk.Checked());
    section.SetAppendEmptyLine(AppendEmptyLineChk.Checked());
    section.SetSplitDetails(SplitDetailsChk.Checked());
    // Comes last, so that the view is refreshed once with the complete set of values.
    pmrCellProps::UpdateView(section.Report(), nullptr);
}
