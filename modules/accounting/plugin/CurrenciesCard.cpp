/*
 * The card edits one record of the Currencies table and keeps the accounting agent's currency list
 * in step with it. The base form drives the record through clear, before-post, after-post and
 * after-delete hooks, and each override here calls the inherited step first. Saves, deletes and a
 * visit to the rates dialog all end in the same agent reload. Rates are never typed here: a new
 * record gets a starting rate, and later changes come through the dialog.
 */
#include "modules/accounting/plugin/CurrenciesCard.h"

#include "modules/accounting/plugin/EditCurHistory.h"
#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/dialogs/vqaEditCurExchanges.h"

#include "core/screens/vqeScreensLayout.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

#include <memory>

namespace {

constexpr Integer cCurCardWidth = 640;

} // namespace

TCurrenciesCardForm::TCurrenciesCardForm() {
    SetName("CurrenciesCardForm");
    SetCaption(std::string(CurrenciesCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CurName", "الاسم", 0, 0);
    vqaPlace::Labelled(CurCodeEdit, this, "CurCodeEdit", "CurCode", "الرمز", 1, 0);
    vqaPlace::Labelled(CurPartNameEdit, this, "CurPartNameEdit", "CurPartName", "اسم الجزء", 0, 1);
    vqaPlace::Labelled(CurPartValueEdit, this, "CurPartValueEdit", "CurPartValue", "عدد الخانات", 1, 1);
    vqaPlace::Labelled(CurEquEdit, this, "CurEquEdit", "CurEqu", "القيمة", 0, 2);
    vqaPlace::Labelled(vqeDBNumberEdit1, this, "vqeDBNumberEdit1", "CurBuy", "سعر الشراء", 0, 3);
    vqaPlace::Labelled(vqeDBNumberEdit2, this, "vqeDBNumberEdit2", "CurSale", "سعر البيع", 1, 3);
    // The rates dialog keeps these three; the card only shows them.
    for (TvqeDBNumberEdit* shown : {&CurEquEdit, &vqeDBNumberEdit1, &vqeDBNumberEdit2})
        shown->SetReadOnly(true);
    // Tall enough for the side column's buttons and links.
    SetClientSize(cCurCardWidth, vqaPlace::SmallCardHeight);
    // Comes after the placing and the final client size, since mirroring depends on both.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TCurrenciesCardForm::~TCurrenciesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CurCodeEdit, &CurPartNameEdit, &CurPartValueEdit, &CurEquEdit, &vqeDBNumberEdit1,
                      &vqeDBNumberEdit2});
}

void TCurrenciesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Currencies";
    Info.IDField = "CurID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaCurrenciesEdit>()); };
    Info.NameEdit = &NameEdit;
}

void TCurrenciesCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqrDBForm::DoClearData(Action, KeepControls);
    // Only the display is set here; DoBeforePost guards the stored value separately.
    if (Action == pdaNew) CurEquEdit.SetText("1");
}

void TCurrenciesCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    // The command may carry no such parameter, in which case the rate is left alone.
    TkvcParam* rate = Command.Param("CurEqu");
    // Only an insert gets the default, so saving an edited currency never resets its rate.
    if (DBState() != dbsNew || rate == nullptr) return;
    // A null or 0 becomes 1, while a rate such as 3.75 is stored as it stands.
    if (kvFields::ReadIsNull(rate) || kvFields::ReadAsDouble(rate) == 0) kvFields::WriteAsDouble(rate, 1.0);
}

void TCurrenciesCardForm::DoAfterPost(TprmDBState OldState) {
    TvqrDBForm::DoAfterPost(OldState);
    ReloadAgentCurrencies();
    // OldState tells an insert from an update. The read comes after the agent's reload, so the
    // card is refilled when the agent is already current.
    if (OldState == dbsNew && ID() != 0) (void)LoadID(ID());
}

void TCurrenciesCardForm::DoAfterDelete(Int64 vID) {
    TvqrDBForm::DoAfterDelete(vID);
    ReloadAgentCurrencies();
}

void TCurrenciesCardForm::ReloadAgentCurrencies() {
    // Without an agent there is no list to refresh, and the save or delete goes on as usual.
    if (TAccAgent* agent = vqaClasses::AccAgent()) agent->ReloadCurrencies();
}

void TCurrenciesCardForm::EditCurExchangesClick() {
    // An open edit would be lost by the LoadID below, and ID 0 means there is no saved record to
    // load again.
    if (DBState() != dbsBrowse || ID() == 0) return;
    (void)vqaEditCurExchanges::DoEditCurExchanges();
    // The dialog's result is ignored, so agent and card are refreshed even when it was cancelled.
    ReloadAgentCurrencies();
    (void)LoadID(ID());
}

void TCurrenciesCardForm::CurHistoryClick() {
    if (DBState() != dbsBrowse) return;
    // An ID of 0 needs no check here, as DoEditCurHistory returns at once for it.
    EditCurHistory::DoEditCurHistory(static_cast<Integer>(ID()));
}

void TCurrenciesCardForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    // Both tools get this flag, which matches the state test at the start of their handlers.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("اسعار الصرف", [this](TToolLink*) { EditCurExchangesClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("جدول تغير الصرف", [this](TToolLink*) { CurHistoryClick(); }, Int64(0), browsing);
}
