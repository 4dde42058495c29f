/*
 * Builds the dialog that shows a row of the Vouchers table: date and note in one row of fields,
 * and the voucher's lines in a read-only grid that fills the space down to the status bar. A
 * static registrar keeps the form class in the state-management registry for as long as the module
 * is loaded. On a read, DoGatherSQL widens the query with journal columns, DoReadCustomData
 * rebuilds the links from the new row, and DoDocInfoChanged passes the document kind on to the
 * grid.
 */
#include "modules/accounting/plugin/ManageVouStates.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cMvsWidth = 760;
constexpr Integer cMvsHeight = 420;
constexpr Integer cMvsStatusHeight = 19;

// The form in the state-management registry for the document type.
struct TManageVouStatesRegistrar {
    TManageVouStatesRegistrar() { RegisterManageStateForm<TManageVouStatesForm>(); }
    ~TManageVouStatesRegistrar() { vqrManageStates().Unregister(TManageVouStatesForm::DWFGuid()); }
} gManageVouStatesRegistrar;

} // namespace

TManageVouStatesForm::TManageVouStatesForm()
    : VouItemsGridOwned(rtl::New<TvqaVouItemsGrid>()), VouItemsGrid(*VouItemsGridOwned) {
    SetName("ManageVouStatesForm");
    SetCaption(std::string(ManageVouStates::Caption));
    SetBorderStyle(bsDialog);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cMvsWidth, cMvsHeight);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "VouDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "VouNote", "ملاحظات", 1, 0);
    DateEdit.SetEnabled(false);
    NoteEdit.SetEnabled(false);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    VouItemsGrid.SetName("VouItemsGrid");
    VouItemsGrid.SetParent(this);
    // The grid takes what the field row and the status bar leave. With gridTop at 40, for example,
    // its height is 420 - 40 - 19 = 361.
    VouItemsGrid.SetBounds(0, gridTop, cMvsWidth, cMvsHeight - gridTop - cMvsStatusHeight);
    VouItemsGrid.SetReadOnly(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, cMvsHeight - cMvsStatusHeight, cMvsWidth, cMvsStatusHeight);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 150;
    StatusBar.AddPanel().Width = 300;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TManageVouStatesForm::~TManageVouStatesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &NoteEdit, &VouItemsGrid, &StatusBar});
}

void TManageVouStatesForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrManageStatesForm::InitDBInfo(Info);
    Info.TableName = "Vouchers";
    Info.IDField = "VouID";
}

// JurRefID is a column of Journals, so the join has to be registered along with it. A left join
// keeps a voucher that has no journal in the result.
void TManageVouStatesForm::DoGatherSQL(TSQLGather& Gather) {
    TvqrManageStatesForm::DoGatherSQL(Gather);
    Gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"VouJournal\"");
    for (const char* field : {"JurRefID", "VouJournal", "VouMuniment", "VouIsHold"})
        Gather.RegisterField(TSQLName(std::string(field)));
}

// The links are built after the base has read the row, so that they follow the voucher just read
// and not the one before it.
void TManageVouStatesForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqrManageStatesForm::DoReadCustomData(vID, Command);
    BuildLinks(DBState());
}

void TManageVouStatesForm::DoDocInfoChanged() {
    TvqrManageStatesForm::DoDocInfoChanged();
    VouItemsGrid.SetMuniment(Muniment());
}
