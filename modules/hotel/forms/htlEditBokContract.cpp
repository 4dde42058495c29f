/*
 * Edits a booking contract in a modal dialog: account, currency, period and note as edits, and the
 * items as a grid stored as JSON in the same row. The two entry functions load the form, either by
 * UID or from the caller's parameters, show it and call Save only after OK. The kept parameters
 * decide what Save does: an empty BkcntUID inserts a contract, any other updates the one it names.
 * Load must therefore run before Save.
 */
#include "modules/hotel/forms/htlEditBokContract.h"

#include "modules/hotel/records/htlClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr Integer cHecWidth = 720;
constexpr Integer cHecLabelWidth = 80;
// Two columns and three gaps of 8 share the width: (720 - 24) / 2 = 348.
constexpr Integer cHecEditWidth = (cHecWidth - 24) / 2;

// Throws when there is no usable session, so Save reports the reason instead of returning a bare
// false.
TkvcSQLTransaction& HecTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot reach the contracts: no database session");
    return *session->Transaction();
}

// Drops the time of day, so two times on the same date compare as equal in the validator.
Integer HecDay(TDateTime vDate) { return static_cast<Integer>(std::floor(vDate.Value)); }

} // namespace

// BkcntItemsGrid is bound to the object FItemsGrid holds, so FItemsGrid has to be initialised
// first.
ThtlEditBokContractForm::ThtlEditBokContractForm()
    : FItemsGrid(rtl::New<TBkcntItemsGrid>()), BkcntItemsGrid(*FItemsGrid) {
    vqeDialogControls::Frame(*this, "htlEditBokContractForm", prmLangs::_(std::string(htlEditBokContract::Caption)),
                             cHecWidth, 420, true);
    const auto put = [this](auto& vEdit, const char* vName, const char* vLabel, Integer vPlace) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cHecLabelWidth);
        vEdit.SetLabelText(prmLangs::_(vLabel));
        // Places run across, then down: place 5 is column 1 of row 2, so x is 8 + 356 = 364 and y
        // is 8 + 60 = 68. Place 3 is left free for the note.
        vEdit.SetBounds(8 + (vPlace % 2) * (cHecEditWidth + 8), 8 + (vPlace / 2) * 30, cHecEditWidth, 24);
        vEdit.SetTabOrder(vPlace);
    };
    AccEdit.SetLeach(lchChilds);
    put(CodeEdit, "CodeEdit", "الرمز", 0);
    put(AccEdit, "AccEdit", "الحساب", 1);
    put(CurEdit, "CurEdit", "العملة", 2);
    put(FromDateEdit, "FromDateEdit", "من تاريخ", 4);
    put(ToDateEdit, "ToDateEdit", "الى تاريخ", 5);
    CodeEdit.SetReadOnly(true);
    CodeEdit.SetColor(clBtnFace);
    NoteEdit.SetName("NoteEdit");
    // The note takes the free place 3, hence the top of 38 and the tab order of 3.
    htlDBCtrls::PlaceNote(NoteLabel, NoteEdit, *this, 8 + cHecEditWidth + 8, 38, cHecEditWidth, cHecLabelWidth);
    NoteEdit.SetTabOrder(3);
    BkcntItemsGrid.SetName("BkcntItemsGrid");
    BkcntItemsGrid.SetParent(this);
    // The grid starts below three rows of edits (8 + 3 * 30 = 98); its height of 314 ends at 412
    // and leaves a margin of 8 in the 420 high form.
    BkcntItemsGrid.SetBounds(8, 98, cHecWidth - 16, 420 - 106);
    BkcntItemsGrid.SetTabOrder(6);
    ThtlAgent* hotel = htlClasses::htlAgent();
    AccEdit.ParentID = hotel != nullptr ? hotel->Options()->BusinessBook : 0;
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &AccEdit, &CurEdit, &FromDateEdit,
                                                              &ToDateEdit, &NoteLabel, &NoteEdit, &BkcntItemsGrid})
        control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlEditBokContractForm::~ThtlEditBokContractForm() {
    BeforeDestruction();
    // The edits are members and are destroyed before the base form, so they are taken off it
    // first; otherwise it could still reach children that are gone.
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &AccEdit, &CurEdit, &FromDateEdit,
                                                              &ToDateEdit, &NoteLabel, &NoteEdit, &BkcntItemsGrid})
        control->SetParent(nullptr);
}

void ThtlEditBokContractForm::Load(const std::string& vUID) {
    ThtlAgent* hotel = htlClasses::htlAgent();
    Load(hotel != nullptr ? hotel->LookupContract(vUID) : TManagedParams());
}

void ThtlEditBokContractForm::Load(const TManagedParams& vParams) {
    // The row is kept because Save takes BkcntUID from it; no edit holds that value.
    FBkcnt = vParams;
    CodeEdit.SetText(FBkcnt.GetData("BkcntCode").AsString());
    FromDateEdit.SetAsDate(FBkcnt.GetData("BkcntFromDate").AsDateTime());
    ToDateEdit.SetAsDate(FBkcnt.GetData("BkcntToDate").AsDateTime());
    NoteEdit.SetText(FBkcnt.GetData("BkcntNote").AsString());
    AccEdit.SetInfo(FBkcnt.GetData("AccName").AsString(), FBkcnt.GetData("BkcntAccount").AsInt64());
    CurEdit.SetInfo(FBkcnt.GetData("CurName").AsString(), FBkcnt.GetData("BkcntCur").AsInt64());
    BkcntItemsGrid.Load(FBkcnt.GetData("BkcntUID").AsString());
    BuildLinks();
}

void ThtlEditBokContractForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const std::string empty = prmLangs::_("msgEmptyValue");
    TprmValidateItem::Create(AccEdit.Data() == 0, empty, vkError, &AccEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, empty, vkError, &CurEdit);
    TprmValidateItem::Create(FromDateEdit.AsDate().Value == 0, empty, vkError, &FromDateEdit);
    TprmValidateItem::Create(ToDateEdit.AsDate().Value == 0, empty, vkError, &ToDateEdit);
    // The period must span at least one night: 45000 to 45001 passes, 45000 to 45000 is refused
    // even if the times differ.
    TprmValidateItem::Create(HecDay(ToDateEdit.AsDate()) <= HecDay(FromDateEdit.AsDate()),
                             prmLangs::_("msgInvalidDate"), vkError, &FromDateEdit);
}

bool ThtlEditBokContractForm::Save() {
    TkvcSQLTransaction& transaction = HecTransaction();
    const std::string uid = FBkcnt.GetData("BkcntUID").AsString();
    const std::vector<TSQLName> columns{"BkcntAccount", "BkcntCur", "BkcntFromDate",
                                           "BkcntToDate",  "BkcntItems", "BkcntNote"};
    // Both statements return BkcntUID, which is how success is recognised below. Only the update
    // has it as a key to bind, hence the test before the first write.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        uid.empty() ? prmSQL::ForInsert("BokContracts", columns, {"BkcntUID"}).str()
                    : prmSQL::ForUpdate("BokContracts", columns, {"BkcntUID"}, {"BkcntUID"}).str());
    if (!uid.empty()) kvFields::WriteAsString(command->Param("BkcntUID"), uid);
    kvFields::WriteAsForeign(command->Param("BkcntAccount"), static_cast<Integer>(AccEdit.Data()));
    kvFields::WriteAsForeign(command->Param("BkcntCur"), static_cast<Integer>(CurEdit.Data()));
    kvFields::WriteAsDateTime(command->Param("BkcntFromDate"), rtl::DateOf(FromDateEdit.AsDate()));
    kvFields::WriteAsDateTime(command->Param("BkcntToDate"), rtl::DateOf(ToDateEdit.AsDate()));
    kvFields::WriteAsString(command->Param("BkcntItems"), BkcntItemsGrid.AsJson());
    kvFields::WriteAsString(command->Param("BkcntNote"), NoteEdit.Text());
    // No returned row gives false, for instance when an update finds no contract with that UID.
    if (!command->Execute(true) || command->Done()) return false;
    return !kvFields::ReadAsString(command->Fields()->Items(0)).empty();
}

namespace htlEditBokContract {

bool DoEditBokContract(const std::string& vUID) {
    if (vUID.empty()) return false;
    auto* form = TprmForm::CreateModal<ThtlEditBokContractForm>();
    form->Load(vUID);
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

bool DoNewBokContract(TManagedParams vParams) {
    // Blanking the UID makes Save insert, so parameters taken from an existing contract can't
    // overwrite it; the code is blanked so that the old one is not shown for the new contract.
    vParams.Force("BkcntUID").SetAsString("");
    vParams.Force("BkcntCode").SetAsString("");
    auto* form = TprmForm::CreateModal<ThtlEditBokContractForm>();
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

} // namespace htlEditBokContract
