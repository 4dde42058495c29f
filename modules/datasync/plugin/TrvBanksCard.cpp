/*
 * Places a bank's name, account and commission edits on a small card and tells the TdasDBForm base
 * which table, key and controls to work with; loading is left to that base.
 */
#include "modules/datasync/plugin/TrvBanksCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

TTrvBanksCardForm::TTrvBanksCardForm() {
    SetName("TrvBanksCardForm");
    SetCaption("البنوك");
    // Without an application the form keeps its own reading direction.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(AccountEdit, this, "AccountEdit", "ShbkAccount", "الحساب", 1, 0);
    vqaPlace::Labelled(CommissionEdit, this, "CommissionEdit", "ShbkCommission", "العموله", 0, 1);
    SetClientSize(2 * (vqaPlace::ColumnWidth + 16) + 16, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TTrvBanksCardForm::~TTrvBanksCardForm() {
    BeforeDestruction();
    // The edits are members, so they leave the form before they are destroyed.
    vqaPlace::Detach({&NameEdit, &AccountEdit, &CommissionEdit});
}

void TTrvBanksCardForm::InitDBInfo(TprmDBInfo& Info) {
    // Base first, so the values set below stand.
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "TrvBanks";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TTrvBanksEdit>()); };
}

void TTrvBanksCardForm::DoLoadID(Int64 vID) {
    TdasDBForm::DoLoadID(vID);
}
