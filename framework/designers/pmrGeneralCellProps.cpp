#include "framework/designers/pmrGeneralCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"

TpmrGeneralCellPropsForm::TpmrGeneralCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrGeneralCellPropsForm");
    SetCaption(prmLangs::_("عام"));
    SetBounds(0, 0, FrameWidth, 400);
    pmrCellProps::TPropsLayout rows(this, FrameWidth);
    rows.Edit(PenStyleBox, "PenStyleBox", "حدود الخلايا", 90);
    rows.Edit(PenColorBox, "PenColorBox", "لون الحد", 90);
    pmrCellProps::PrepareColorBox(PenColorBox);
    rows.Edit(FontBox, "FontBox", "الخط", 90);
    rows.Edit(FontColorBox, "FontColorBox", "لون الخط", 90);
    pmrCellProps::PrepareColorBox(FontColorBox);
    rows.Edit(FontSizeBox, "FontSizeBox", "حجم الخط", 90);
    rows.Checks({{&FontBoldChk, "FontBoldChk", "عريض"},
                 {&FontItalicChk, "FontItalicChk", "مائل"},
                 {&FontUnderlineChk, "FontUnderlineChk", "اسفله خط"}});
    rows.Edit(SectionTextAlignmentBox, "SectionTextAlignmentBox", "اتجاه الكتابة", 90);
    rows.Edit(BackColorBox, "BackColorBox", "لون الخلفية", 90);
    pmrCellProps::PrepareColorBox(BackColorBox);
    rows.Checks({{&RightEdgeChk, "RightEdgeChk", "حد يميني"}, {&LeftEdgeChk, "LeftEdgeChk", "حد يساري"}});
    rows.Checks({{&TopEdgeChk, "TopEdgeChk", "حد علوي"}, {&BottomEdgeChk, "BottomEdgeChk", "حد سفلي"}});
    rows.Checks(
        {{&NumericsLatinChk, "NumericsLatinChk", "ارقام لاتينية"}, {&AddTitleChk, "AddTitleChk", "اضافة العنوان"}});
    rows.Edit(CellHeightEdit, "CellHeightEdit", "ارتفاع الخليه", 90);
    CellHeightEdit.SetMax(1000);
    rows.Checks({{&AutoFitChk, "AutoFitChk", "احتواء تلقائي"}, {&GraphChk, "GraphChk", "رسم القيمة"}});
    GraphChk.SetVisible(false);

    const auto write = [this] { WriteData(); };
    for (TprmCustomComboBox* box :
         std::initializer_list<TprmCustomComboBox*>{&PenStyleBox, &PenColorBox, &FontBox, &FontColorBox, &FontSizeBox,
                                                    &SectionTextAlignmentBox, &BackColorBox})
        box->OnClick = write;
    FontSizeBox.OnChange = write;
    FontSizeBox.OnExitChanged = write;
    CellHeightEdit.OnChange = write;
    for (TprmCheckBox* check : {&FontBoldChk, &FontItalicChk, &FontUnderlineChk, &LeftEdgeChk, &RightEdgeChk,
                                &TopEdgeChk, &BottomEdgeChk, &NumericsLatinChk, &AddTitleChk, &AutoFitChk})
        check->OnClick = write;
}

void TpmrGeneralCellPropsForm::ReadData() {
    TpmrDesignCell& cell = *Cell();
    PenStyleBox.SetPenStyle(cell.GetPenStyle());
    PenColorBox.SetSelectedColor(cell.GetPenColor());
    pmrCellProps::SelectFont(FontBox, cell.GetFontName());
    FontColorBox.SetSelectedColor(cell.GetFontColor());
    FontSizeBox.SetText(std::to_string(cell.GetFontSize()));
    pmrCellProps::ShowFontStyles(cell.GetFontStyles(), FontBoldChk, FontItalicChk, FontUnderlineChk);
    SectionTextAlignmentBox.SetTextFlags(cell.GetTextFlags());
    BackColorBox.SetSelectedColor(cell.GetBackColor());
    const TCellStyles styles = cell.GetStyles();
    LeftEdgeChk.SetChecked(styles.Contains(csLeftEdge));
    RightEdgeChk.SetChecked(styles.Contains(csRightEdge));
    TopEdgeChk.SetChecked(styles.Contains(csTopEdge));
    BottomEdgeChk.SetChecked(styles.Contains(csBottomEdge));
    NumericsLatinChk.SetChecked(cell.GetNumericsLatin());
    AddTitleChk.SetChecked(cell.GetAddTitle());
    CellHeightEdit.SetPosition(cell.GetHeight());
    AutoFitChk.SetChecked(cell.GetAutoFit());
}

void TpmrGeneralCellPropsForm::WriteData() {
    if (Locked()) return;
    TpmrDesignCell& cell = *Cell();
    cell.SetFontStyles(pmrCellProps::FontStylesOf(FontBoldChk, FontItalicChk, FontUnderlineChk));
    // The four edges are exactly the boxes ticked; the styles this page
    // does not show (side edge, graph, format) stay as they were.
    TCellStyles styles = cell.GetStyles();
    for (const auto& [box, style] : {std::pair{&LeftEdgeChk, csLeftEdge}, std::pair{&RightEdgeChk, csRightEdge},
                                     std::pair{&TopEdgeChk, csTopEdge}, std::pair{&BottomEdgeChk, csBottomEdge}}) {
        if (box->Checked())
            styles.Include(style);
        else
            styles.Exclude(style);
    }
    cell.SetStyles(styles);
    cell.SetPenStyle(PenStyleBox.PenStyle());
    cell.SetPenColor(PenColorBox.SelectedColor());
    cell.SetTextFlags(SectionTextAlignmentBox.TextFlags());
    cell.SetBackColor(BackColorBox.SelectedColor());
    cell.SetFontName(FontBox.Text());
    cell.SetFontColor(FontColorBox.SelectedColor());
    cell.SetFontSize(pmrCellProps::TextToInt(FontSizeBox.Text()));
    cell.SetNumericsLatin(NumericsLatinChk.Checked());
    cell.SetAddTitle(AddTitleChk.Checked());
    cell.SetHeight(CellHeightEdit.Position());
    pmrCellProps::UpdateView(cell.Report(), &cell);
    cell.SetAutoFit(AutoFitChk.Checked());
}
