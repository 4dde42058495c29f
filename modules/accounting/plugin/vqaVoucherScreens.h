#pragma once

// What the four voucher screens share: their frame, the header controls of
// table "Vouchers" every one of them shows (date, document, note), and the
// texts of their information panels.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "modules/accounting/agent/vqaClassesCurDiff.h"

#include "framework/controls/prmLabelControl.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <string_view>

namespace vqaVoucherScreens {

// The colour of a creation time's value (red 25, green 25, blue 112).
inline constexpr TColor CreateDateColor = 7346457;
// The colour of an available balance (green 128).
inline constexpr TColor AvailableColor = 32768;

// "yyyy–mm–dd hh:nn:ss", the date's separators en dashes; "" for none.
std::string CreateDateText(TDateTime vDate);

// The edit shows that element (0: none).
void SetElement(TvqeLookupEdit& vEdit, Integer vID);

// The lines grid below the header, the width of the screen.
void PlaceGrid(TWinControl& vParent, TprmCustomGrid& vGrid);

// The rows of FillBalancePanel.
inline constexpr Integer BalancePanelRows = 6;
// The cash and branch vouchers' panel "معلومات" below their header rows
// (vHeaderRows of them), the screen's width, so that its columns (the
// currencies' rows hold four cells) keep their width; the lines grid below
// it, the screen grown to keep the grid's height.
void PlaceBalancePanel(TCustomForm& vForm, TprmLabelControl& vPanel, TprmCustomGrid& vGrid, Integer vHeaderRows);

// The screen's name, caption and size in the application's reading direction.
void Frame(TCustomForm& vForm, const char* vName, std::string_view vCaption);

// The header controls every voucher screen shows, bound to "VouDate",
// "VouDoc" and "VouNote", in the rows given.
struct TVoucherHeader {
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;

    void Place(TWinControl* vParent, Integer vDateRow, Integer vDocRow, Integer vNoteRow);
    void Detach();
};

// What an information panel tells of the loaded voucher.
struct TVoucherFacts {
    Integer MunNumber = 0;
    std::string UserName;
    TDateTime CreateDate = 0;
    std::string HoldText;
    TColor HoldColor = clNone;
    std::string Stage;
};
TVoucherFacts FactsOf(TvqaVouchersForm& vForm);

// The cash and branch vouchers' panel, a sheet of rows: the first column
// the number, an empty row, the user, the creation time, the hold state and
// the stage; the second the total and the available balance, then the
// currencies the account has lines in, three to a row from row 2 on, each in
// its place and shown only when its balance is not 0.
void FillBalancePanel(TLabelItems& vItems, const TVoucherFacts& vFacts, const TAccCurBalanceArr& vBalances);

} // namespace vqaVoucherScreens
