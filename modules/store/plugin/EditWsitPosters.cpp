#include "modules/store/plugin/EditWsitPosters.h"

#include "modules/store/stfAgent.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsImages.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <filesystem>
#include <initializer_list>
#include <tuple>

using prmLangs::_;

namespace {

// A button of a dialog.
void wspButton(TprmButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vLeft,
               Integer vTop, Integer vModalResult = 0) {
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(vCaption);
    vButton.SetBounds(vLeft, vTop, 96, 28);
    if (vModalResult != 0) vButton.SetModalResult(vModalResult);
}

std::unique_ptr<TkvcSQLCommand> wspCommand(TkvcSQLTransaction* vTransaction, const std::string& vSQL) {
    return vTransaction == nullptr ? nullptr : vTransaction->CreateCommand(vSQL);
}

// The site as a reference: 0 as null.
void wspSite(TkvcSQLCommand& vCommand, Integer vSite) {
    if (vSite == 0)
        vCommand.Param("Site")->Clear();
    else
        kvFields::WriteAsInteger(vCommand.Param("Site"), vSite);
}

} // namespace

void TstfPicture::ShowBase64(const std::string& vText) { TImageHelper(*this).SetAsBase64(vText); }

// ============================================================================
// TEditWsitPostersForm
// ============================================================================

TEditWsitPostersForm::TEditWsitPostersForm() {
    vqeDialogControls::Frame(*this, "EditWsitPostersForm", _("العرض"), 640, 420, true);
    ImagesListBox.AfterConstruction();
    ImagesListBox.SetName("ImagesListBox");
    ImagesListBox.SetParent(this);
    ImagesListBox.SetBounds(8, 8, 220, 360);
    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(236, 8, 396, 360);
    wspButton(AddBtn, this, "AddBtn", "اضافه", 8, 380);
    wspButton(EditBtn, this, "EditBtn", "تعديل", 112, 380);
    wspButton(DeleteBtn, this, "DeleteBtn", "حذف", 216, 380);
    wspButton(CloseBtn, this, "CloseBtn", "اغلاق", 536, 380, mrCancel);
    CloseBtn.SetCancel(true);
    AddBtn.OnClick = [this] { AddBtnClick(); };
    EditBtn.OnClick = [this] { EditBtnClick(); };
    DeleteBtn.OnClick = [this] { DeleteBtnClick(); };
    ImagesListBox.OnDblClick = [this] { EditBtnClick(); };
    ImagesListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { ShowImage(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWsitPostersForm::~TEditWsitPostersForm() {
    BeforeDestruction();
    ImagesListBox.OnIndexChanged = nullptr;
    ImagesListBox.OnDblClick = nullptr;
    vqaPlace::Detach({&ImagesListBox, &Image, &AddBtn, &EditBtn, &DeleteBtn, &CloseBtn});
}

void TEditWsitPostersForm::Load(Integer vSite) {
    FID = vSite;
    Reload();
}

void TEditWsitPostersForm::Reload() {
    ImagesListBox.Items()->Clear();
    if (auto command = wspCommand(GetTransaction(), "select \"WsmgUUID\", \"WsmgName\" from \"WsitImages\" where "
                                                    "\"WsmgSite\" = ?Site and \"WsmgKind\" = 100 order by "
                                                    "\"WsmgName\"")) {
        kvFields::WriteAsInteger(command->Param("Site"), FID);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            (void)ImagesListBox.Items()->Add(kvFields::ReadAsString(command->Field("WsmgName")) + "{$t-}",
                                             kvFields::ReadAsString(command->Field("WsmgUUID")));
    }
    ImagesListBox.SetItemIndex(ImagesListBox.Items()->Count() > 0 ? 0 : -1);
    ShowImage();
}

void TEditWsitPostersForm::ShowImage() {
    const std::string uuid = ImagesListBox.SelectedName();
    std::string data;
    if (!uuid.empty())
        if (auto command =
                wspCommand(GetTransaction(), "select \"WsmgData\" from \"WsitImages\" where \"WsmgUUID\" = ?UUID")) {
            kvFields::WriteAsString(command->Param("UUID"), uuid);
            if (command->Execute(true) && !command->Done()) data = kvFields::ReadAsString(command->Field("WsmgData"));
        }
    Image.ShowBase64(data);
}

void TEditWsitPostersForm::AddBtnClick() {
    if (EditWsitPosters::DoAddWsitPoster(FID)) Reload();
}

void TEditWsitPostersForm::EditBtnClick() {
    if (EditWsitPosters::DoEditWsitPoster(FID, ImagesListBox.SelectedName())) Reload();
}

void TEditWsitPostersForm::DeleteBtnClick() {
    const std::string uuid = ImagesListBox.SelectedName();
    if (uuid.empty() || !prmClasses::MsgBox()->MsgWarning(_("Delete"))) return;
    if (auto command = wspCommand(GetTransaction(), "delete from \"WsitImages\" where \"WsmgUUID\" = ?UUID")) {
        kvFields::WriteAsString(command->Param("UUID"), uuid);
        (void)command->Execute(false);
    }
    Reload();
}

// ============================================================================
// TWsitEditPosterForm
// ============================================================================

TWsitEditPosterForm::TWsitEditPosterForm() {
    vqeDialogControls::Frame(*this, "WsitEditPosterForm", _("العرض"), 460, 380, true);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0, 444);
    vqaPlace::Labelled(LinkEdit, this, "LinkEdit", nullptr, "الرابط", 0, 1, 444);
    LinkEdit.SetBiDiMode(bdLeftToRight);
    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(8, 72, 444, 256);
    wspButton(ImageBtn, this, "ImageBtn", "الصوره", 8, 340);
    wspButton(OkBtn, this, "OkBtn", "موافق", 252, 340, mrOk);
    wspButton(CancelBtn, this, "CancelBtn", "إلغاء", 356, 340, mrCancel);
    OkBtn.SetDefault(true);
    CancelBtn.SetCancel(true);
    ImageBtn.OnClick = [this] { ImageBtnClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    LinkEdit.SetBiDiMode(bdLeftToRight);
}

TWsitEditPosterForm::~TWsitEditPosterForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &LinkEdit, &Image, &ImageBtn, &OkBtn, &CancelBtn});
}

void TWsitEditPosterForm::LoadData(Integer vSite, const std::string& vUUID) {
    FID = vSite;
    FUUID = vUUID;
    if (FUUID.empty()) return;
    if (auto command = wspCommand(GetTransaction(), "select \"WsmgName\", \"WsmgLink\", \"WsmgData\" from "
                                                    "\"WsitImages\" where \"WsmgUUID\" = ?UUID")) {
        kvFields::WriteAsString(command->Param("UUID"), FUUID);
        if (command->Execute(true) && !command->Done()) {
            NameEdit.SetText(kvFields::ReadAsString(command->Field("WsmgName")));
            LinkEdit.SetText(kvFields::ReadAsString(command->Field("WsmgLink")));
            Image.ShowBase64(kvFields::ReadAsString(command->Field("WsmgData")));
        }
    }
}

void TWsitEditPosterForm::ImageBtnClick() {
    const std::string file = EditWsitPosters::PickPicture();
    if (file.empty()) return;
    const std::unique_ptr<TPicture> picture = prmUtils::prmLoadImage(file);
    Image.SetPicture(picture ? *picture : TPicture());
}

void TWsitEditPosterForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
}

void TWsitEditPosterForm::SaveData() {
    auto command = wspCommand(
        GetTransaction(),
        FUUID.empty() ? "insert into \"WsitImages\" (\"WsmgSite\", \"WsmgKind\", \"WsmgName\", \"WsmgLink\", "
                        "\"WsmgData\") values (?Site, 100, ?Name, ?Link, coalesce(?Data, ''))"
                      : "update \"WsitImages\" set \"WsmgName\" = ?Name, \"WsmgLink\" = ?Link, \"WsmgData\" = coalesce(?Data, '') "
                        "where \"WsmgUUID\" = ?UUID");
    if (command == nullptr) return;
    if (FUUID.empty())
        wspSite(*command, FID);
    else
        kvFields::WriteAsString(command->Param("UUID"), FUUID);
    kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
    kvFields::WriteAsString(command->Param("Link"), rtl::Trim(LinkEdit.Text()));
    kvFields::WriteAsString(command->Param("Data"), TImageHelper(Image).AsBase64());
    (void)command->Execute(false);
}

// ============================================================================
// TEditWsitImagesForm
// ============================================================================

TEditWsitImagesForm::TEditWsitImagesForm() {
    vqeDialogControls::Frame(*this, "EditWsitImagesForm", _("العرض"), 640, 420, true);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0, 300);
    WebSitesEdit.SetReadOnly(true);
    WebSitesEdit.SetColor(clBtnFace);
    ImagesListBox.AfterConstruction();
    ImagesListBox.SetName("ImagesListBox");
    ImagesListBox.SetParent(this);
    ImagesListBox.SetBounds(8, 40, 220, 328);
    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(236, 40, 396, 328);
    wspButton(EditBtn, this, "EditBtn", "تعديل", 8, 380);
    wspButton(ClearBtn, this, "ClearBtn", "مسح", 112, 380);
    wspButton(CloseBtn, this, "CloseBtn", "اغلاق", 536, 380, mrCancel);
    CloseBtn.SetCancel(true);
    EditBtn.OnClick = [this] { EditBtnClick(); };
    ClearBtn.OnClick = [this] { ClearBtnClick(); };
    ImagesListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { ShowImage(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWsitImagesForm::~TEditWsitImagesForm() {
    BeforeDestruction();
    ImagesListBox.OnIndexChanged = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &ImagesListBox, &Image, &EditBtn, &ClearBtn, &CloseBtn});
}

void TEditWsitImagesForm::Load(Integer vSite) {
    FID = vSite;
    WebSitesEdit.SetData(vSite);
    ImagesListBox.Items()->Clear();
    (void)ImagesListBox.Items()->Add(_("msgIconImage"), "", EditWsitPosters::KindIcon);
    (void)ImagesListBox.Items()->Add(_("msgLogoImage"), "", EditWsitPosters::KindLogo);
    (void)ImagesListBox.Items()->Add(_("msgDefMatImage"), "", EditWsitPosters::KindDefMaterial);
    ImagesListBox.SetItemIndex(0);
    ShowImage();
}

Integer TEditWsitImagesForm::SelectedKind() const {
    return ImagesListBox.Selected() == nullptr ? 0 : ImagesListBox.SelectedTag();
}

void TEditWsitImagesForm::ShowImage() {
    std::string data;
    if (auto command = wspCommand(GetTransaction(), "select \"WsmgData\" from \"WsitImages\" where \"WsmgSite\" = "
                                                    "?Site and \"WsmgKind\" = ?Kind limit 1")) {
        kvFields::WriteAsInteger(command->Param("Site"), FID);
        kvFields::WriteAsInteger(command->Param("Kind"), SelectedKind());
        if (command->Execute(true) && !command->Done()) data = kvFields::ReadAsString(command->Field("WsmgData"));
    }
    Image.ShowBase64(data);
}

void TEditWsitImagesForm::SetImageFile(const std::string& vFileName) {
    const Integer kind = SelectedKind();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (kind == 0 || transaction == nullptr) return;
    const std::unique_ptr<TPicture> picture = prmUtils::prmLoadImage(vFileName);
    Image.SetPicture(picture ? *picture : TPicture());
    std::unique_ptr<TkvcSQLCommand> clear = transaction->CreateCommand(
        "delete from \"WsitImages\" where \"WsmgSite\" = ?Site and \"WsmgKind\" = ?Kind");
    kvFields::WriteAsInteger(clear->Param("Site"), FID);
    kvFields::WriteAsInteger(clear->Param("Kind"), kind);
    (void)clear->Execute(false);
    if (!std::filesystem::is_regular_file(vFileName)) return;
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand(
        "insert into \"WsitImages\" (\"WsmgSite\", \"WsmgKind\", \"WsmgData\") values (?Site, ?Kind, ?Data)");
    wspSite(*insert, FID);
    kvFields::WriteAsInteger(insert->Param("Kind"), kind);
    kvFields::WriteAsString(insert->Param("Data"), prmUtils::prmImageBase64Text(vFileName));
    (void)insert->Execute(false);
}

void TEditWsitImagesForm::EditBtnClick() {
    const std::string file = EditWsitPosters::PickPicture();
    if (!file.empty()) SetImageFile(file);
}

void TEditWsitImagesForm::ClearBtnClick() {
    const Integer kind = SelectedKind();
    if (kind == 0) return;
    if (auto command = wspCommand(GetTransaction(),
                                  "delete from \"WsitImages\" where \"WsmgSite\" = ?Site and \"WsmgKind\" = ?Kind")) {
        kvFields::WriteAsInteger(command->Param("Site"), FID);
        kvFields::WriteAsInteger(command->Param("Kind"), kind);
        (void)command->Execute(false);
    }
    ShowImage();
}

// ============================================================================
// TWsitMbrDiscountsForm
// ============================================================================

void TWmbrdFindEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == 114 && OnFindNext) {
        OnFindNext(Key, Shift);
        return;
    }
    TprmEdit::KeyDown(Key, Shift);
}

TWsitMbrDiscountsForm::TWsitMbrDiscountsForm() : FWmbrdGrid(rtl::New<TWmbrdGrid>()), WmbrdGrid(*FWmbrdGrid) {
    SetName("WsitMbrDiscountsForm");
    SetCaption(_("حسومات الباركود"));
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(900, 520);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    WebSitesEdit.SetReadOnly(true);
    WebSitesEdit.SetColor(clBtnFace);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(this);
    FindEdit.SetHint(_("بحث ...."));
    FindEdit.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop, 300, 24);
    WmbrdGrid.SetName("WmbrdGrid");
    WmbrdGrid.SetParent(this);
    WmbrdGrid.SetHint(_("المواد"));
    WmbrdGrid.SetBounds(0, 40, 900, 480);
    WmbrdGrid.SetAlign(alBottom);
    FindEdit.OnChange = [this] { WmbrdGrid.SetFindText(FindEdit.Text()); };
    FindEdit.OnFindNext = [this](Word& vKey, TShiftState vShift) { WmbrdGrid.KeyDown(vKey, vShift); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitMbrDiscountsForm::~TWsitMbrDiscountsForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    FindEdit.OnFindNext = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &FindEdit, &WmbrdGrid});
}

void TWsitMbrDiscountsForm::LoadData() {
    WebSitesEdit.SetData(FWebSite);
    if (const TstfAgent* agent = stfClasses::stfAgent())
        WmbrdGrid.SetHint(agent->LookupName("WebSites", "WsitID", "WsitName", FWebSite));
    WmbrdGrid.ReadData(FWebSite);
    WmbrdGrid.SetModified(false);
}

void TWsitMbrDiscountsForm::SaveData() {
    WmbrdGrid.WriteData(FWebSite);
    WmbrdGrid.SetModified(false);
}

bool TWsitMbrDiscountsForm::ValidateClose(Integer vCloseMode) {
    if (!TstfForm::ValidateClose(vCloseMode)) return false;
    if (vCloseMode == mrOk || !WmbrdGrid.Modified()) return true;
    return prmClasses::MsgBox()->MsgWarning(_("msgIgnoreChanges"));
}

// ============================================================================

namespace EditWsitPosters {

std::string PickPicture() {
    TOpenDialog dialog;
    dialog.SetFilter(PictureFilter);
    return dialog.Execute() ? dialog.FileName() : std::string();
}

bool DoEditWsitPosters(Integer vSite) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TEditWsitPostersForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vSite);
    return form->ShowModal() == mrOk;
}

bool DoEditWsitPoster(Integer vSite, const std::string& vUUID) {
    if (vSite == 0 || vUUID.empty()) return false;
    auto* form = TprmForm::CreateModal<TWsitEditPosterForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vSite, vUUID);
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

bool DoAddWsitPoster(Integer vSite) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TWsitEditPosterForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vSite, "");
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

bool DoEditWsitImages(Integer vSite) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TEditWsitImagesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vSite);
    return form->ShowModal() == mrOk;
}

void DoEditWsitMbrDiscounts(Integer vSite) {
    if (vSite == 0) return;
    auto* form = TprmForm::CreateModal<TWsitMbrDiscountsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetWebSite(vSite);
    form->LoadData();
    if (form->ShowModal() == mrOk) form->SaveData();
}

} // namespace EditWsitPosters
