/*
 * Fills balance cells in two ways under one colour rule: the active row gets a bare magnitude, so
 * only colour tells the sign, while a row given by index gets signed text.
 */
#include "modules/accounting/controls/vqaDBCtrlsBases.h"

#include "framework/grids/prmGrids.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/toolkit/tkTypes.h"

// ---------------------------------------------------------------- the balance column

void TvqaBalanceColumn::SetBalance(Currency vBalance) {
    SetAsCurrency(vBalance < Currency() ? -vBalance : vBalance);
    // Tests the argument, since the stored magnitude has lost its sign: -50 shows as 50 in maroon,
    // and zero is maroon too.
    SetActiveFontColor(vBalance <= Currency() ? clMaroon : clGreen);
}

void TvqaBalanceColumn::ShowSignedBalance(Integer vRow, Currency vBalance) {
    TprmGridCell* cell = GetForceCells(vRow);
    cell->SetAsString(prmUtils::MoneyToStr(vBalance));
    cell->SetFontColor(vBalance <= Currency() ? clMaroon : clGreen);
}

TTextFlags TvqaBalanceColumn::DoGetTextFlags() {
    // Numbers sit on the side opposite to ordinary text.
    if (UseRightToLeftAlignment()) return {txtLeft, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
    return {txtRight, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
}
