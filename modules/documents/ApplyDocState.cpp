// Applying and showing a workflow move.

#include "modules/documents/ApplyDocState.h"

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrESign.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// The layout below is computed from these three sizes. With a width of 728 the edit column starts
// at 728 - 8 - 360 = 360, and the signature image fills 8 to 352 beside it, leaving an 8 pixel
// gap. Tops such as 238 for the grid and 354 for the buttons are fixed, so a change of height
// moves only the status bar.
constexpr Integer ApplyStateWidth = 728;
constexpr Integer ApplyStateHeight = 410;
constexpr Integer ApplyStateButtonWidth = 90;

// The descriptor grid's bag of a move: its type, target stage and group.
std::shared_ptr<IMiscParams> ApplyStateGridParams(const TDocStateInfo& vInfo) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Type", TValue::From(vInfo.DocType));
    params->AddValue("Stage", TValue::From(vInfo.ToStage));
    params->AddValue("DscGroup", TValue::From(vInfo.DscGroup));
    return params;
}

// A copy of the bitmap; nullptr for none.
std::unique_ptr<TBitmap> ApplyStateCopy(const TBitmap* vBitmap) {
    if (vBitmap == nullptr) return nullptr;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*vBitmap);
    return copy;
}

// Frees a dialog when the routine that showed it ends.
struct TApplyStateFreeForm {
    TCustomForm* Form;
    // Runs on every way out of the showing routine: a cancelled dialog, a normal return, or an
    // exception thrown by WriteDocState. The form pointer must not be used after that.
    ~TApplyStateFreeForm() {
        if (Application() != nullptr) Application()->FreeForm(Form);
        (void)rtl::ProcessPending();
    }
};

} // namespace

// The grid is created in the initializer list because the body dereferences it to name, place and
// size it like the other controls.
TApplyDocStateForm::TApplyDocStateForm() : FDurDescriptorsGrid(rtl::New<TvqrDurDescriptorsGrid>()) {
    SetName("ApplyDocStateForm");
    SetCaption(std::string(ApplyDocState::ApplyCaption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(ApplyStateWidth, ApplyStateHeight);

    CaptionLbl.SetName("CaptionLbl");
    CaptionLbl.SetParent(this);
    CaptionLbl.SetAutoSize(false);
    CaptionLbl.SetBounds(0, 0, ApplyStateWidth, 28);
    CaptionLbl.SetAlign(alTop);
    CaptionLbl.SetAlignment(taCenter);
    CaptionLbl.SetLayout(tlCenter);
    CaptionLbl.SetColor(clGray);
    CaptionLbl.Font().SetColor(clWhite);
    CaptionLbl.Font().SetStyle({fsBold});
    CaptionLbl.SetCaption("قبول");

    // The record and the move on the reading side, one under the other.
    const Integer fieldsLeft = ApplyStateWidth - 8 - 360;
    Integer top = 36;
    Integer order = 0;
    // Captures top and order by reference, so the sequence of calls decides both the row and the
    // tab position. The seven calls give tops 36, 64, 92 and so on to 204; the last row ends at
    // 228, level with the bottom of the signature button.
    const auto field = [&](TprmCustomEdit& vEdit, const char* vName, const char* vLabel, bool vReadOnly) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(fieldsLeft, top, 360, 24);
        vEdit.SetReadOnly(vReadOnly);
        vEdit.SetTabOrder(order++);
        top += 28;
    };
    field(MunEdit, "MunEdit", "المستند", true);
    field(NameEdit, "NameEdit", "الاسم", true);
    NameEdit.SetAlignment(eaCenter);
    NameEdit.Font().SetStyle({fsBold});
    field(FromStageEdit, "FromStageEdit", "من المرحلة", true);
    field(ToStageEdit, "ToStageEdit", "الى المرحلة", true);
    field(AcsSignsEdit, "AcsSignsEdit", "العلامة", true);
    field(UserEdit, "UserEdit", "المستخدم", true);
    // The one editable field among the seven; WriteDocState stores its text, and DoShowDocState
    // makes it read-only as well.
    field(NoteEdit, "NoteEdit", "ملاحظات", false);

    ESignImage.SetName("ESignImage");
    ESignImage.SetParent(this);
    ESignImage.SetBounds(8, 36, fieldsLeft - 16, 160);
    ESignImage.SetStretch(true);

    ESignBtn.SetName("ESignBtn");
    ESignBtn.SetParent(this);
    ESignBtn.SetCaption("توقيع الكتروني");
    ESignBtn.SetBounds(8, 200, 130, 28);
    ESignBtn.SetTabOrder(order++);
    ESignBtn.OnClick = [this] { ESignBtnClick(); };
    ESignBtn.Loaded();

    TvqrDurDescriptorsGrid& grid = *FDurDescriptorsGrid;
    grid.SetName("DurDescriptorsGrid");
    grid.SetParent(this);
    grid.SetBounds(8, 238, ApplyStateWidth - 16, 110);
    grid.SetRows(10);
    grid.SetShowFooter(true);
    grid.SetTabOrder(order++);

    // From the reading side: OK, then Cancel.
    const struct {
        TprmImageButton* Button;
        const char* Name;
        const char* Caption;
        Integer Result;
    } buttons[] = {{&OKBtn, "OKBtn", "موافق", mrOk}, {&CancelBtn, "CancelBtn", "إلغاء", mrCancel}};
    Integer right = ApplyStateWidth - 8;
    // Places the buttons from right to left while the tab order goes up. OK spans 630 to 720, then
    // right drops by 96 to 624 and Cancel spans 534 to 624. The modal result set here is what
    // ShowModal's callers compare with mrOk.
    for (const auto& [button, name, caption, result] : buttons) {
        button->SetName(name);
        button->SetParent(this);
        button->SetCaption(caption);
        button->SetModalResult(result);
        button->SetBounds(right - ApplyStateButtonWidth, 354, ApplyStateButtonWidth, 28);
        button->SetAnchors({akRight, akBottom});
        button->SetTabOrder(order++);
        button->Loaded();
        right -= ApplyStateButtonWidth + 6;
    }

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, ApplyStateHeight - 19, ApplyStateWidth, 19);
    StatusBar.SetAlign(alBottom);
    // The first element names std::pair so that the list's type can be deduced; the other two
    // convert to it. Panel order matters, because ReadDocState writes the item's ID to panel 0 and
    // its creation time to panel 1.
    for (const auto& [width, color] : {std::pair{100, clWindowText}, {200, clMaroon}, {100, clWindowText}}) {
        TpmrStatusBar::TPanel& panel = StatusBar.AddPanel();
        panel.Width = width;
        panel.TextColor = color;
        panel.Bold = true;
        panel.Alignment = taCenter;
    }
}

// C++ destroys members before the base class, so the controls are detached here, while they and
// the form still exist. A control added to the constructor needs an entry in this list too.
TApplyDocStateForm::~TApplyDocStateForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{
             &CaptionLbl, &MunEdit, &NameEdit, &FromStageEdit, &ToStageEdit, &AcsSignsEdit, &UserEdit, &NoteEdit,
             &ESignImage, &ESignBtn, &OKBtn, &CancelBtn, &StatusBar, FDurDescriptorsGrid.get()})
        control->SetParent(nullptr);
}

// Takes ownership of the bitmap and keeps it as the signature that WriteDocState will store. For
// nullptr or an empty bitmap the picture stays blank, and setting it removes whatever the image
// showed before.
void TApplyDocStateForm::SetSignature(std::unique_ptr<TBitmap> vSignature) {
    FSignature = std::move(vSignature);
    TPicture picture;
    if (FSignature != nullptr && !FSignature->Empty()) picture.Assign(FSignature->Image());
    ESignImage.SetPicture(picture);
}

// Keeps a copy of the move in FDocInfo, which signing, WriteDocState and ReadDocState all work
// from, so this must be called before any of them.
void TApplyDocStateForm::SetInfo(const TDocStateInfo& vInfo) {
    FDocInfo = vInfo;
    MunEdit.SetData(vInfo.Muniment);
    NameEdit.SetText(vInfo.Name);
    FromStageEdit.SetData(vInfo.Stage);
    ToStageEdit.SetData(vInfo.ToStage);
    AcsSignsEdit.SetData(vInfo.Sign);
    // Shows the current session's user, which suits a move being made now; for a recorded move
    // ReadDocState replaces it with the user of the session that wrote it.
    if (TvqeSession* session = vqeSession()) UserEdit.SetData(session->UserID());
    CaptionLbl.SetCaption(vInfo.Caption);
    FDurDescriptorsGrid->ReadGrid(vInfo.StageID, ApplyStateGridParams(vInfo));
}

void TApplyDocStateForm::ESignBtnClick() {
    // The editor works on a copy, so FSignature stays as it was until SetSignature replaces it.
    // Before the first signature the copy is nullptr, and that is what the editor receives.
    std::unique_ptr<TBitmap> bitmap = ApplyStateCopy(FSignature.get());
    TvqrAgent* agent = vqrAgent();
    // The pen colour follows the move's sign; without an agent to look it up, black is used.
    const TColor color = agent != nullptr ? agent->LookupSignColor(FDocInfo.Sign) : clBlack;
    (void)vqrESign::EditESign(color, bitmap);
    SetSignature(std::move(bitmap));
}

void TApplyDocStateForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // The grid's validators join in only when closing with OK, so a half-filled grid does not
    // bring them into play on Cancel.
    if (vCloseMode == mrOk) FDurDescriptorsGrid->InitPostValidators();
}

// Records the move and returns the new item's ID. The row is inserted first because the grid, the
// manager and the document actions all need that ID. All of it happens inside one TRExecute block,
// so an exception from a later step also undoes the row. Without a session or transaction it
// throws instead of returning 0.
Int64 TApplyDocStateForm::WriteDocState() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) throw Exception("Cannot write the workflow move: no session");
    Int64 stageItem = 0;
    prmDB::TRExecute(*transaction, [&] {
        // The ID is not among the inserted values; the returning clause hands it back as a result
        // row, which is why an insert is checked with Done and read through Field.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", \"DstmPriorStage\", \"DstmStage\", "
            "\"DstmSign\", \"DstmNote\", \"DstmESign\", \"DstmEHash\", \"DstmDraName\") values (?DstmMuniment, "
            "?DstmRefID, ?DstmPriorStage, ?DstmStage, ?DstmSign, ?DstmNote, ?DstmESign, ?DstmEHash, ?DstmDraName) "
            "returning \"DstmID\"");
        kvFields::WriteAsForeign(command->Param("DstmMuniment"), FDocInfo.Muniment);
        kvFields::WriteAsForeign(command->Param("DstmRefID"), FDocInfo.RefID);
        // A move from stage 3 to stage 5 is stored as DstmPriorStage 3 and DstmStage 5.
        // ReadDocState maps the two columns back to Stage and ToStage in the same way.
        kvFields::WriteAsForeign(command->Param("DstmPriorStage"), FDocInfo.Stage);
        kvFields::WriteAsForeign(command->Param("DstmStage"), FDocInfo.ToStage);
        kvFields::WriteAsForeign(command->Param("DstmSign"), FDocInfo.Sign);
        kvFields::WriteAsString(command->Param("DstmNote"), NoteEdit.Text());
        // The caption is stored with the item so that ReadDocState can show the same heading
        // later.
        kvFields::WriteAsString(command->Param("DstmDraName"), FDocInfo.Caption);
        if (FSignature != nullptr && !FSignature->Empty()) {
            // Ties the picture to this move by building the signature over the hash of FDocInfo.
            // ReadDocState must arrive at the same hash to accept it, so a change to what Hash
            // covers affects signatures already stored.
            const TvqrESignEx sign(FDocInfo.Hash(), *FSignature);
            kvFields::WriteAsString(command->Param("DstmESign"), sign.Data());
            kvFields::WriteAsString(command->Param("DstmEHash"), sign.DataHash());
        } else {
            // Data and hash are cleared together, so an unsigned item never carries one without
            // the other.
            command->Param("DstmESign")->Clear();
            command->Param("DstmEHash")->Clear();
        }
        // A move that is not recorded is no move: the level rolls back.
        if (!command->Execute(true) || command->Done()) throw Exception("Cannot write the workflow move");
        // The ID has to be read before the command is closed, since the field belongs to its open
        // result.
        stageItem = kvFields::ReadAsInt64(command->Field("DstmID"));
        command->Close();
        FDurDescriptorsGrid->WriteGrid(stageItem, prmClasses::MakeParams());
        // The manager is optional; when present it adds its own data for the item before the
        // actions run.
        if (FDocInfo.Manager != nullptr) FDocInfo.Manager->DoWriteState(stageItem, FDocInfo);
        DocActions().Execute(*transaction, stageItem, FDocInfo.JurID, Cardinal(FDocInfo.Muniment), FDocInfo.RefID,
                             FDocInfo.ActionGuid);
    });
    return stageItem;
}

// Lays the stored item over what SetInfo filled in. With no transaction, a StageID of 0 or no
// matching row, it returns quietly and the controls keep SetInfo's values.
void TApplyDocStateForm::ReadDocState() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr || FDocInfo.StageID == 0) return;
    bool found = false;
    TDateTime created;
    prmDB::TRExecute(*transaction, [&] {
        // The left join keeps an item whose session row is missing; an inner join would make such
        // an item look as if it did not exist.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"DstmPriorStage\", \"DstmStage\", \"DstmSign\", \"DstmNote\", \"DstmCreateDate\", \"DstmESign\", "
            "\"DstmEHash\", \"DstmDraName\", \"SesUser\" from  \"DocStageItems\"\r\n"
            "left join \"Sessions\" on \"SesID\" = \"DstmSession\"\r\nwhere \"DstmID\" = ?DstmID");
        kvFields::WriteAsInt64(command->Param("DstmID"), FDocInfo.StageID);
        // This return leaves only the lambda; found stays false, and the check after the block
        // then ends the method.
        if (!command->Execute(true) || command->Done()) return;
        found = true;
        // Only three fields of this copy are replaced from the row. If the record has since
        // reached stage 5 but the item moved it from 2 to 3, the hash is taken with 2 and 3, while
        // FDocInfo stays untouched.
        TDocStateInfo move = FDocInfo;
        move.Stage = kvFields::ReadAsInteger(command->Field("DstmPriorStage"));
        move.ToStage = kvFields::ReadAsInteger(command->Field("DstmStage"));
        move.Sign = kvFields::ReadAsInteger(command->Field("DstmSign"));
        FromStageEdit.SetData(move.Stage);
        ToStageEdit.SetData(move.ToStage);
        AcsSignsEdit.SetData(move.Sign);
        UserEdit.SetData(kvFields::ReadAsInteger(command->Field("SesUser")));
        NoteEdit.SetText(kvFields::ReadAsString(command->Field("DstmNote")));
        CaptionLbl.SetCaption(kvFields::ReadAsString(command->Field("DstmDraName")));
        created = kvFields::ReadAsDateTime(command->Field("DstmCreateDate"));
        const std::string data = kvFields::ReadAsString(command->Field("DstmESign"));
        std::unique_ptr<TBitmap> picture;
        if (!data.empty()) {
            // Checked against the item's own move, not the record's present stage.
            TvqrESignEx sign(move.Hash(), data, kvFields::ReadAsString(command->Field("DstmEHash")));
            // The image is handed over only when the signature checks out. Otherwise picture stays
            // nullptr, and SetSignature shows the item as unsigned.
            if (sign.IsValide()) picture = sign.DetachImage();
        }
        SetSignature(std::move(picture));
    });
    if (!found) return;
    FDurDescriptorsGrid->ReadGrid(FDocInfo.StageID, prmClasses::MakeParams());
    StatusBar.SetText(0, rtl::Format("ID [%d]", {FDocInfo.StageID}));
    StatusBar.SetText(1, rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", created));
}

namespace ApplyDocState {

// Returns true when the dialog was closed with OK, including when the check-out was lost and only
// the error message appeared. Exceptions from WriteDocState reach the caller after the form is
// freed.
bool DoApplyDocState(const TDocStateInfo& vInfo) {
    auto* form = TprmForm::CreateModal<TApplyDocStateForm>();
    const TApplyStateFreeForm freeing{form};
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(vInfo);
    form->SetCaption(prmLangs::_(std::string(ApplyCaption)));
    if (form->ShowModal() != mrOk) return false;
    TvqrAgent* agent = vqrAgent();
    // Checked after the dialog closes, because the check-out can be lost while it is open. A
    // missing agent takes the same path as a lost check-out.
    if (agent != nullptr && agent->UserCheckMunLocked(vInfo.Muniment, vInfo.RefID))
        (void)form->WriteDocState();
    else
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_(std::string(LostCheckOutMessage)));
    return true;
}

bool DoShowDocState(const TDocStateInfo& vInfo) {
    // A StageID of 0 means there is no recorded item to show, so no form is created.
    if (vInfo.StageID == 0) return false;
    auto* form = TprmForm::CreateModal<TApplyDocStateForm>();
    const TApplyStateFreeForm freeing{form};
    form->UpdateParams(prmClasses::MakeParams());
    form->SetCaption(prmLangs::_(std::string(ShowCaption)));
    // Must come before ReadDocState, which takes the StageID from FDocInfo and then overwrites the
    // fields filled here.
    form->SetInfo(vInfo);
    form->NoteEdit.SetReadOnly(true);
    form->DurDescriptorsGrid().SetReadOnly(true);
    // With Cancel hidden, OK remains as the button that closes the view, and pressing it makes the
    // function return true.
    form->CancelBtn.SetVisible(false);
    form->ESignBtn.SetVisible(false);
    form->ReadDocState();
    return form->ShowModal() == mrOk;
}

} // namespace ApplyDocState
