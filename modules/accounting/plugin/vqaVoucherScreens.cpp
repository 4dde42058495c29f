/*
 * Supplies the layout and panel text shared by the voucher screens as free functions without state
 * of their own. A screen calls Frame for its name and size, TVoucherHeader::Place for the header
 * edits, and PlaceGrid or PlaceBalancePanel for what lies below. FactsOf then copies what the
 * panel needs out of the loaded voucher's form, and FillBalancePanel turns that copy and the
 * balances into labels, so the filling does not touch the form.
 */
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

namespace vqaVoucherScreens {

namespace {

constexpr Integer ScreenWidth = 900;
// The lines grid's height under a balance panel.
constexpr Integer GridHeight = 330;

} // namespace

std::string CreateDateText(TDateTime vDate) {
    // A raw value of 0 counts as no date and gives an empty text instead of the calendar's first
    // day.
    if (vDate.Value == 0) return {};
    // U+2013 between the date's parts.
    return rtl::FormatDateTime("yyyy\"\xE2\x80\x93\"mm\"\xE2\x80\x93\"dd hh:nn:ss", vDate);
}

void SetElement(TvqeLookupEdit& vEdit, Integer vID) {
    vEdit.SetData(vID);
}

void PlaceGrid(TWinControl& vParent, TprmCustomGrid& vGrid) {
    vGrid.SetName("VouItemsGrid");
    vGrid.SetParent(&vParent);
    // 136 + 344 = 480, the client height Frame sets, so the grid ends at the screen's lower edge.
    vGrid.SetBounds(0, 136, ScreenWidth, 344);
    vGrid.SetAlign(alBottom);
}

// The panel's height follows from its item height times BalancePanelRows, plus 2. The form is
// resized before the grid is placed, because the grid is aligned to the bottom of the form.
void PlaceBalancePanel(TCustomForm& vForm, TprmLabelControl& vPanel, TprmCustomGrid& vGrid, Integer vHeaderRows) {
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight * vHeaderRows;
    const Integer height = vPanel.ItemHeight() * BalancePanelRows + 2;
    vPanel.SetName("LabelControl");
    vPanel.SetParent(&vForm);
    vPanel.SetCaption("معلومات");
    vPanel.SetDrawCells(true);
    vPanel.SetBounds(vqaPlace::FirstLeft, top, ScreenWidth - 2 * vqaPlace::FirstLeft, height);
    const Integer gridTop = top + height + 6;
    vForm.SetClientSize(ScreenWidth, gridTop + GridHeight);
    PlaceGrid(vForm, vGrid);
    // Replaces the bounds PlaceGrid has just set, which suit a screen without a panel.
    vGrid.SetBounds(0, gridTop, ScreenWidth, GridHeight);
}

void Frame(TCustomForm& vForm, const char* vName, std::string_view vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(std::string(vCaption));
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(ScreenWidth, 480);
}

void TVoucherHeader::Place(TWinControl* vParent, Integer vDateRow, Integer vDocRow, Integer vNoteRow) {
    vqaPlace::Labelled(DateEdit, vParent, "DateEdit", "VouDate", "التاريخ", 0, vDateRow);
    vqaPlace::Labelled(DocEdit, vParent, "DocEdit", "VouDoc", "الوثيقة", 1, vDocRow);
    vqaPlace::Labelled(NoteEdit, vParent, "NoteEdit", "VouNote", "ملاحظات", 0, vNoteRow,
                       vqaPlace::ColumnWidth * 2 + 16);
}

void TVoucherHeader::Detach() {
    vqaPlace::Detach({&DateEdit, &DocEdit, &NoteEdit});
}

TVoucherFacts FactsOf(TvqaVouchersForm& vForm) {
    TVoucherFacts facts;
    facts.MunNumber = vForm.JurMunNumber();
    facts.UserName = vForm.UserName();
    facts.CreateDate = vForm.VouCreateDate();
    facts.HoldText = prmLangs::_(vForm.VouIsHoldStr());
    facts.HoldColor = vForm.VouIsHoldColor();
    facts.Stage = vForm.StageText();
    return facts;
}

// Items are given a row and no column, so the order of creation matters: the captions and facts
// come first, then the balances for the same rows.
void FillBalancePanel(TLabelItems& vItems, const TVoucherFacts& vFacts, const TAccCurBalanceArr& vBalances) {
    const auto label = [](const char* vID) { return prmLangs::_(vID); };
    vItems.CreateLabel(label("JurMunNumber"), vFacts.MunNumber)->AtRow(0);
    vItems.CreateCaption("")->AtRow(1);
    vItems.CreateLabel(label("UserName"), vFacts.UserName)->AtRow(2);
    vItems.CreateLabel(label("CreateDate"), CreateDateText(vFacts.CreateDate), clNone, CreateDateColor)->AtRow(3);
    vItems.CreateLabel(label("Hold"), vFacts.HoldText, clNone, vFacts.HoldColor)->AtRow(4);
    vItems.CreateCaption(vFacts.Stage)->AtRow(5);
    const TAccCurBalanceArrHelper sums{vBalances};
    const TBalance total = sums.Balance();
    const TBalance available = sums.AvailableBalance();
    vItems.CreateMoney(label("Balance"), total.Debit - total.Credit)->AtRow(0);
    vItems.CreateMoney(label("AvailableBalance"), available.Debit - available.Credit, clNone, AvailableColor)->AtRow(1);
    Integer n = 0;
    for (const TAccCurBalanceRec& currency : vBalances) {
        if (currency.Hit == 0) continue;
        // Three currencies share a row: n = 0 to 2 gives row 2, n = 3 gives row 3. Rows 2 to 5 of
        // the panel take twelve.
        const Integer row = 2 + n / 3;
        ++n;
        const Currency balance = currency.CurBalance.Debit - currency.CurBalance.Credit;
        // A balance of 0 still uses up its place through an empty caption, so the currencies after
        // it do not move.
        if (balance == Currency())
            vItems.CreateCaption("")->AtRow(row);
        else
            vItems.CreateMoney(currency.CurName, balance)->AtRow(row);
    }
}

} // namespace vqaVoucherScreens
