/*
 * Runs the settlement documents for two kinds of open items, with one template over an item list
 * and a lines grid. A new document starts in DoAcceptDBAction, which asks for the accounts and
 * loads FList; DoDBStateChanged then hands the list to the grid and empties it. FList is thus only
 * a carrier between these two steps, and SelectDataClick uses it the same way for a further
 * selection. Loading a stored document refreshes the status cells and moves the grid to a
 * requested number. The member bodies live here, so the two instantiations near the end provide
 * the code for both forms.
 */
#include "modules/accounting/plugin/AccReconcilements.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <string>

using prmLangs::_;

// AcrcItemsGrid is bound to the object FGrid owns, so the class has to declare FGrid ahead of the
// reference; declaration order, not the order written here, decides.
template <class TList, class TGrid>
TAccReconcilementsScreen<TList, TGrid>::TAccReconcilementsScreen(const char* vName, std::string_view vCaption)
    : FList(std::make_unique<TList>()), FGrid(rtl::New<TGrid>()), AcrcItemsGrid(*FGrid) {
    FJournalField = "AccrJournal";
    FSessionField = "AccrSession";
    FMunimentField = "AccrMuniment";
    vqaVoucherScreens::Frame(*this, vName, _(std::string(vCaption)));
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "AccrDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "AccrDoc", "الوثيقة", 1, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "AccrNote", "ملاحظات", 0, 1, vqaPlace::ColumnWidth * 2 + 16);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetDrawCells(true);
    StatusBar.SetItemWidth(160);
    StatusBar.SetBounds(0, 456, 900, 24);
    StatusBar.SetAlign(alBottom);
    vqaVoucherScreens::PlaceGrid(*this, AcrcItemsGrid);
    AcrcItemsGrid.SetName("AcrcItemsGrid");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Runs while the edits, the status bar and the grid are still alive; as members they are destroyed
// right after this body, before the base form.
template <class TList, class TGrid> TAccReconcilementsScreen<TList, TGrid>::~TAccReconcilementsScreen() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &DocEdit, &NoteEdit, &StatusBar, &AcrcItemsGrid});
}

template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "AccReconcilement";
    Info.IDField = "AccrID";
    Info.DefaultControl = &DateEdit;
}

template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::DoMunimentChanged() {
    TvqaMunimentForm::DoMunimentChanged();
    AcrcItemsGrid.SetMuniment(Muniment());
}

// Can refuse a new document before the form changes state. Other actions, and a New the base has
// already refused, keep the base's answer and show no dialog.
template <class TList, class TGrid>
void TAccReconcilementsScreen<TList, TGrid>::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqaMunimentForm::DoAcceptDBAction(Action, Accept);
    if (Action != pdaNew || !Accept) return;
    // Drops items left from an earlier New that was accepted but never reached DoDBStateChanged.
    FList->Clear();
    // No parameters means no selection was made, and the New is refused. Otherwise the loaded
    // count decides: 3 open items let it go on, 0 stop it.
    std::shared_ptr<IMiscParams> params = vqaSelectAccParams::DoSelectAccParams();
    if (!params) {
        Accept = false;
        return;
    }
    FList->Load(params);
    // Nothing open to settle: no new settlement.
    Accept = FList->Count() > 0;
}

template <class TList, class TGrid>
void TAccReconcilementsScreen<TList, TGrid>::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) UpdateStatus();
    // A new state can be entered with no items waiting; then neither the date nor the lines are
    // touched, though the status cells have already been reset.
    if (NewState != dbsNew || FList->Count() == 0) return;
    DateEdit.LoadServerDate();
    AcrcItemsGrid.LoadList(*FList);
    // Emptied once the grid has the items, so that the next new document cannot receive them
    // again.
    FList->Clear();
}

// Selects again inside a document that is already new. The state is tested here as well as on the
// link, and a cancelled selection leaves the grid alone. The date is not reloaded.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::SelectDataClick() {
    if (DBState() != dbsNew) return;
    std::shared_ptr<IMiscParams> params = vqaSelectAccParams::DoSelectAccParams();
    if (!params) return;
    FList->Load(params);
    AcrcItemsGrid.LoadList(*FList);
    FList->Clear();
}

// The last argument of each link is whether it is enabled: the voucher can be opened only while
// browsing, and data selected only on a new document.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), State == dbsBrowse);
    (void)RegisterToolLabel("اختيار");
    (void)RegisterToolLink(
        "اختيار البيانات", [this](TToolLink*) { SelectDataClick(); }, Int64(0), State == dbsNew);
}

template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::DoLoadID(Int64 vID) {
    TvqaMunimentForm::DoLoadID(vID);
    UpdateStatus();
    GoToNumberParam();
}

// Parameters may also change while a document is already open, so the jump to the line is repeated
// here and not only after a load.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::DoParamsUpdated() {
    TvqaMunimentForm::DoParamsUpdated();
    GoToNumberParam();
}

// Without parameters, or without one called "Number", the grid keeps its current line.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::GoToNumberParam() {
    const IParamItem* number = Params() ? Params()->ItemOfName("Number") : nullptr;
    if (number != nullptr) AcrcItemsGrid.GoToNumber(static_cast<Integer>(prmClasses::ParamAsInt64(number)));
}

// Builds the three cells from the form's state. The user name needs a stored document, and the
// number also has to differ from 0: a stored document numbered 57 shows "57", one numbered 0 a
// blank.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::UpdateStatus() {
    // A new settlement has neither yet.
    const bool stored = DBState() != dbsNew && ID() != 0;
    FStatus[0] = stored ? UserName() : std::string();
    FStatus[1].clear();
    FStatus[2] = stored && JurMunNumber() != 0 ? std::to_string(JurMunNumber()) : std::string();
    // Empty texts get a caption too, so the cells keep their positions and match the indexes of
    // StatusText.
    StatusBar.Fill([&](TLabelItems& Items) {
        for (const std::string& text : FStatus)
            Items.CreateCaption(text);
    });
}

// Cells 0 to 2 exist; any other index, negative ones included, gives an empty text.
template <class TList, class TGrid>
std::string TAccReconcilementsScreen<TList, TGrid>::StatusText(Integer vCell) const {
    return vCell >= 0 && vCell < 3 ? FStatus[vCell] : std::string();
}

template <class TList, class TGrid>
void TAccReconcilementsScreen<TList, TGrid>::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaMunimentForm::DoGatherParams(vParams);
    vParams->GetParam("Muniment")->SetAsInteger(Muniment());
    vParams->GetParam("Journal")->SetAsInt64(Journal());
    vParams->GetParam("AccrDate")->SetAsDateTime(DateEdit.AsDate());
    vParams->GetParam("AccrDoc")->SetAsString(DocEdit.Text());
    vParams->GetParam("AccrNote")->SetAsString(NoteEdit.Text());
    // The screen has no branch edit, so the branch is always sent as 0, in the branch settlements
    // too.
    vParams->GetParam("AccrBranch")->SetAsInteger(0);
}

// The header edits get no checks of their own here; what is added to the base's checks comes from
// the grid.
template <class TList, class TGrid> void TAccReconcilementsScreen<TList, TGrid>::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    AcrcItemsGrid.InitPostValidators();
}

// Without these lines other units would find no code for the template. A further pair of list and
// grid needs its own line here.
template class TAccReconcilementsScreen<TAccrItmList, TAccrItemsGrid>;
template class TAccReconcilementsScreen<TAcbnItmList, TAcbnItemsGrid>;

// Both forms differ only in their template arguments, name and caption; the base can be named
// without arguments because each form derives from a single instantiation.
TAccCurReconcilementsForm::TAccCurReconcilementsForm()
    : TAccReconcilementsScreen("AccCurReconcilementsForm", AccReconcilements::CurCaption) {}

TAccBrnReconcilementsForm::TAccBrnReconcilementsForm()
    : TAccReconcilementsScreen("AccBrnReconcilementsForm", AccReconcilements::BrnCaption) {}
