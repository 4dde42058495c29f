#include "core/screens/vqeFilterIDsForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include "core/screens/vqeScreensLayout.h"

#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr TColor MaroonColor = tkGraphics::RGB(128, 0, 0);

// The form a modal call made: the dialog frees itself once it is closed.
template <class TForm> TForm* MakeDialog() {
    TForm* form = TprmForm::CreateModal<TForm>();
    form->UpdateParams(prmClasses::MakeParams());
    return form;
}

} // namespace

TvqeEditFilterIDsGroupForm::TvqeEditFilterIDsGroupForm()
    : FClientPanel(std::make_unique<TPanel>()), FNameEdit(std::make_unique<TprmEdit>()), FListBox(rtl::New<TprmListBox>()),
      FFindEdit(std::make_unique<TprmEdit>()), FStatusBar(std::make_unique<TPanel>()), FStatus1(std::make_unique<TPanel>()),
      FStatus2(std::make_unique<TPanel>()) {
    SetName("vqeEditFilterIDsGroupForm");
    SetCaption(std::string(vqeFilterIDsForms::Caption));
    SetClientSize(460, 480);
    FClientPanel->SetName("ClientPanel");
    FClientPanel->SetBevelOuter(bvNone);
    FClientPanel->SetParent(this);
    FClientPanel->SetAlign(alClient);

    FNameEdit->SetName("NameEdit");
    FNameEdit->SetParent(FClientPanel.get());
    FNameEdit->SetTextAlignment(taCenter);
    FNameEdit->OnChange = [this] { Reload(); };

    FListBox->SetName("ListBox");
    FListBox->SetParent(FClientPanel.get());
    FListBox->SetShowCheckBoxes(true);
    FListBox->Font().SetStyle({fsBold});
    FListBox->OnItemCheckChanged = [this](TprmCustomListBox*, TprmListItem* Item) { ItemCheckChanged(Item); };

    FFindEdit->SetName("FindEdit");
    FFindEdit->SetParent(FClientPanel.get());
    FFindEdit->OnChange = [this] { Reload(); };

    FStatusBar->SetName("StatusBar");
    FStatusBar->SetBevelOuter(bvNone);
    FStatusBar->SetParent(FClientPanel.get());
    FStatus1->SetName("StatusPanel1");
    FStatus1->SetParent(FStatusBar.get());
    FStatus1->SetBevelOuter(bvLowered);
    FStatus2->SetName("StatusPanel2");
    FStatus2->SetParent(FStatusBar.get());
    FStatus2->SetBevelOuter(bvLowered);
    FStatus2->Font().SetStyle({fsBold});
    FStatus2->Font().SetColor(MaroonColor);
    // The application's direction, before the side column is made on loading:
    // right to left it goes on the right and the controls follow.
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    PlaceControls();
}

TvqeEditFilterIDsGroupForm::~TvqeEditFilterIDsGroupForm() {
    FNameEdit->OnChange = nullptr;
    FFindEdit->OnChange = nullptr;
    FListBox->OnItemCheckChanged = nullptr;
}

void TvqeEditFilterIDsGroupForm::PlaceControls() {
    const Integer width = FClientPanel->ClientWidth() > 0 ? FClientPanel->ClientWidth() : ClientWidth();
    const Integer height = FClientPanel->ClientHeight() > 0 ? FClientPanel->ClientHeight() : ClientHeight();
    constexpr Integer margin = 8, editHeight = 24, statusHeight = 22;
    const bool named = FNameEdit->Visible();
    Integer top = margin;
    if (named) {
        FNameEdit->SetBounds(margin, top, width - 2 * margin, editHeight);
        top += editHeight + margin;
    }
    const Integer bottom = height - statusHeight;
    FStatusBar->SetBounds(0, bottom, width, statusHeight);
    const bool rtl = UseRightToLeftReading();
    const Integer first = std::min<Integer>(150, width);
    FStatus1->SetBounds(rtl ? width - first : 0, 0, first, statusHeight);
    FStatus2->SetBounds(rtl ? 0 : first, 0, width - first, statusHeight);
    FFindEdit->SetBounds(margin, bottom - margin - editHeight, width - 2 * margin, editHeight);
    FListBox->SetBounds(margin, top, width - 2 * margin, std::max<Integer>(0, bottom - 2 * margin - editHeight - top));
}

void TvqeEditFilterIDsGroupForm::BiDiModeChanged() {
    TvqeForm::BiDiModeChanged();
    if (!FListBox) return;
    for (TControl* control : std::initializer_list<TControl*>{FClientPanel.get(), FNameEdit.get(), FListBox.get(),
                                                              FFindEdit.get(), FStatusBar.get()})
        control->SetBiDiMode(BiDiMode());
    PlaceControls();
}

Integer TvqeEditFilterIDsGroupForm::FilterRegData() {
    TvqeSession* session = GetSession();
    return session ? TvqeFilterIDS(*session).FilterRegData() : 0;
}

void TvqeEditFilterIDsGroupForm::InitIDs(const TvqeFilterIDsInfo& vInfo) {
    FInfo = vInfo;
    TvqeSession* session = GetSession();
    if (session == nullptr) throw Exception("Cannot pick the records of \"" + FInfo.TableName + "\": no session");
    FList = std::make_unique<TsidList>(*session);
    FList->Load(FInfo);
    if (FInfo.IsManaging()) {
        FNameEdit->SetVisible(false);
        FStatus2->SetCaption(std::string(vqeFilterIDsForms::ManageHint));
    } else {
        FNameEdit->SetText(FInfo.ResultName);
        FNameEdit->SetEnabled(FInfo.ResultName.empty());
        if (!FInfo.ResultName.empty()) FList->LoadGroup(FInfo.TableName, FInfo.ResultName);
    }
    PlaceControls();
    Reload();
    LoadGroupNames();
    BuildLinks();
}

void TvqeEditFilterIDsGroupForm::LoadGroupNames() {
    FGroups.clear();
    for (const std::string& name : TvqeFilterIDS(*GetSession()).EnumGroups(FInfo.TableName))
        if (!name.empty() && name[0] != '_') FGroups.push_back(name);
}

void TvqeEditFilterIDsGroupForm::Reload() {
    if (!FList) return;
    const Integer index = FListBox->ItemIndex();
    const std::string find = FFindEdit->Text();
    FListBox->BeginUpdate();
    FListBox->Clear();
    for (Integer i = 0; i < FList->Count(); ++i) {
        const TsidItem& item = FList->Items(i);
        if (!find.empty() && item.Name.find(find) == std::string::npos) continue;
        TprmListItem* row = FListBox->Items()->Add(item.Name, {}, i);
        row->SetChecked(item.Checked);
    }
    FListBox->EndUpdate();
    if (FListBox->Count() > 0) FListBox->SetItemIndex(std::min(std::max<Integer>(index, 0), FListBox->Count() - 1));
    FStatus1->SetCaption(std::to_string(FListBox->Count()) + " / " + std::to_string(FList->Count()));
}

std::vector<Integer> TvqeEditFilterIDsGroupForm::ShownItems() const {
    std::vector<Integer> shown;
    for (Integer i = 0; i < FListBox->Count(); ++i)
        shown.push_back(static_cast<Integer>(FListBox->Items()->Items(i)->Tag()));
    return shown;
}

void TvqeEditFilterIDsGroupForm::LoadGroup(const std::string& vName) {
    if (FList->LoadGroup(FInfo.TableName, vName)) Reload();
}

void TvqeEditFilterIDsGroupForm::SaveGroup(const std::string& vName) {
    if (vName.empty()) return;
    FList->SaveGroup(FInfo.TableName, vName);
    LoadGroupNames();
    BuildLinks();
}

void TvqeEditFilterIDsGroupForm::ItemCheckChanged(TprmListItem* vItem) {
    if (vItem == nullptr) return;
    const Integer index = static_cast<Integer>(vItem->Tag());
    if (index < 0 || index >= FList->Count()) return;
    TsidItem& item = FList->Items(index);
    item.Checked = vItem->Checked();
    if (item.ID == 0) return;
    bool changed = false;
    for (Integer i = 0; i < FList->Count(); ++i) {
        TsidItem& child = FList->Items(i);
        if (i == index || child.Parent != item.ID || child.Checked == item.Checked) continue;
        child.Checked = item.Checked;
        changed = true;
    }
    if (changed) Reload();
}

void TvqeEditFilterIDsGroupForm::CheckShown(int vMode) {
    for (const Integer index : ShownItems()) {
        TsidItem& item = FList->Items(index);
        item.Checked = vMode == 0 ? true : vMode == 1 ? false : !item.Checked;
    }
    Reload();
}

void TvqeEditFilterIDsGroupForm::CheckAllClick() {
    CheckShown(0);
}

void TvqeEditFilterIDsGroupForm::UnCheckAllClick() {
    CheckShown(1);
}

void TvqeEditFilterIDsGroupForm::InverseCheckClick() {
    CheckShown(2);
}

void TvqeEditFilterIDsGroupForm::MoveClick(TMoveWay vWay) {
    const std::vector<Integer> shown = ShownItems();
    const Integer row = FListBox->ItemIndex();
    if (shown.empty() || row < 0 || row >= static_cast<Integer>(shown.size())) return;
    const Integer last = static_cast<Integer>(shown.size()) - 1;
    Integer target = row;
    switch (vWay) {
    case mwFirst: target = 0; break;
    case mwUp: target = row - 1; break;
    case mwDown: target = row + 1; break;
    case mwLast: target = last; break;
    }
    if (target < 0 || target > last || target == row) return;
    std::swap(FList->Items(shown[static_cast<size_t>(row)]), FList->Items(shown[static_cast<size_t>(target)]));
    Reload();
    FListBox->SetItemIndex(target);
}

void TvqeEditFilterIDsGroupForm::SaveGroupClick() {
    std::string name;
    if (!prmClasses::MsgBox()->MsgInput(name, "Enter Name")) return;
    name = rtl::Trim(name);
    if (!name.empty()) SaveGroup(name);
}

void TvqeEditFilterIDsGroupForm::GroupClick(const std::string& vName, bool vShift) {
    if (!vShift) {
        LoadGroup(vName);
        return;
    }
    if (!FList->DeleteGroup(FInfo.TableName, vName)) return;
    LoadGroupNames();
    BuildLinks();
}

void TvqeEditFilterIDsGroupForm::SaveIDs(TStrings& vList) const {
    vList.Clear();
    for (const Integer index : ShownItems())
        if (const TsidItem& item = FList->Items(index); item.Checked) vList.Add(std::to_string(item.ID));
}

namespace vqeFilterIDsForms {

std::string CheckedItems(const TsidList& vList) {
    std::string text;
    for (Integer i = 0; i < vList.Count(); ++i)
        if (const TsidItem& item = vList.Items(i); item.Checked)
            text += (text.empty() ? "" : ",") + std::to_string(item.ID);
    return text.empty() ? text : "{" + text + "}";
}

} // namespace vqeFilterIDsForms

void TvqeEditFilterIDsGroupForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    const bool managing = FInfo.IsManaging();
    if (managing) {
        RegisterToolLabel("ادوات");
        RegisterToolLink("حفظ مجموعه", [this](TToolLink*) { SaveGroupClick(); });
    }
    RegisterToolLabel("تحديد");
    RegisterToolLink("تحديد الكل", [this](TToolLink*) { CheckAllClick(); });
    RegisterToolLink("الغاء تحديد الكل", [this](TToolLink*) { UnCheckAllClick(); });
    RegisterToolLink("عكس التحديد", [this](TToolLink*) { InverseCheckClick(); });
    RegisterToolLabel("تحريك");
    RegisterToolLink("نقل للبداية", [this](TToolLink*) { MoveClick(mwFirst); });
    RegisterToolLink("نقل للاعلى", [this](TToolLink*) { MoveClick(mwUp); });
    RegisterToolLink("نقل للاسفل", [this](TToolLink*) { MoveClick(mwDown); });
    RegisterToolLink("نقل للاخير", [this](TToolLink*) { MoveClick(mwLast); });
    if (!managing || FGroups.empty()) return;
    RegisterToolLabel("مجموعه");
    for (const std::string& name : FGroups)
        RegisterToolLink(name + "{$t-}", [this, name](TToolLink*) {
            GroupClick(name, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        });
}

void TvqeEditFilterIDsGroupForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk && !FInfo.IsManaging())
        TprmValidateItem::Create(FNameEdit->Visible() && rtl::Trim(FNameEdit->Text()).empty(),
                                 prmLangs::_(std::string(vqeFilterIDsForms::EmptyNameMsg)), vkError, FNameEdit.get());
}

bool DoEditFilterIDsGroup(TvqeFilterIDsInfo& vInfo) {
    auto* form = MakeDialog<TvqeEditFilterIDsGroupForm>();
    form->InitIDs(vInfo);
    if (form->ShowModal() != mrOk) return false;
    vInfo.ResultName = rtl::Trim(form->NameEdit().Text());
    form->List().SaveGroup(vInfo.TableName, vInfo.ResultName);
    return true;
}

bool DoSelectFilterIDs(TvqeFilterIDsInfo& vInfo) {
    auto* form = MakeDialog<TvqeEditFilterIDsGroupForm>();
    form->InitIDs(vInfo);
    form->LoadGroup(std::string(vqeFilterIDsForms::LastGroup));
    const bool ok = form->ShowModal() == mrOk;
    form->List().SaveGroup(vInfo.TableName, std::string(vqeFilterIDsForms::LastGroup));
    vInfo.ResultItems = ok ? form->CheckedItems() : std::string();
    return ok;
}

// ---------------------------------------------------------------- the groups manager

TvqeManageFilterIDsGroupsForm::TvqeManageFilterIDsGroupsForm()
    : FGroupsList(rtl::New<TprmListBox>()), FItemsList(rtl::New<TprmListBox>()) {
    SetName("vqeManageFilterIDsGroupsForm");
    SetCaption(std::string(vqeFilterIDsForms::Caption));
    SetPosition(poMainFormCenter);
    SetClientSize(560, 420);
    constexpr Integer top = 380;
    FGroupsList->SetName("GroupsList");
    FGroupsList->SetParent(this);
    FGroupsList->SetCaption(std::string(vqeFilterIDsForms::GroupsCaption));
    FGroupsList->SetShowCaption(true);
    FGroupsList->SetBounds(8, 8, 220, top - 16);
    FGroupsList->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { GroupSelected(); };
    FItemsList->SetName("ItemsList");
    FItemsList->SetParent(this);
    FItemsList->SetCaption(std::string(vqeFilterIDsForms::ItemsCaption));
    FItemsList->SetShowCaption(true);
    FItemsList->SetBounds(236, 8, 316, top - 16);
    vqeScreensLayout::PlaceButton(NewBtn, this, "NewBtn", "&جديد", {8, top, 92, top + 30});
    vqeScreensLayout::PlaceButton(EditBtn, this, "EditBtn", "&تعديل", {98, top, 182, top + 30});
    vqeScreensLayout::PlaceButton(DeleteBtn, this, "DeleteBtn", "ح&ذف", {188, top, 272, top + 30});
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {378, top, 462, top + 30});
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {468, top, 552, top + 30});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    NewBtn.OnClick = [this] { NewClick(); };
    EditBtn.OnClick = [this] { EditClick(); };
    DeleteBtn.OnClick = [this] { DeleteClick(); };
    if (Application()) vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
    if (Application()) SetBiDiMode(Application()->BiDiMode());
}

TvqeManageFilterIDsGroupsForm::~TvqeManageFilterIDsGroupsForm() {
    BeforeDestruction();
    FGroupsList->OnIndexChanged = nullptr;
    NewBtn.OnClick = nullptr;
    EditBtn.OnClick = nullptr;
    DeleteBtn.OnClick = nullptr;
    SetDefaultButton(nullptr);
    SetCancelButton(nullptr);
    for (TControl* control : std::initializer_list<TControl*>{FGroupsList.get(), FItemsList.get(), &NewBtn, &EditBtn,
                                                              &DeleteBtn, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TvqeManageFilterIDsGroupsForm::InitIDs(const TvqeFilterIDsInfo& vInfo) {
    FInfo = vInfo;
    TvqeSession* session = GetSession();
    if (session == nullptr) throw Exception("Cannot list the groups of \"" + FInfo.TableName + "\": no session");
    FList = std::make_unique<TsidList>(*session);
    FList->Load(FInfo);
    LoadGroups();
    if (FGroupsList->Count() > 0) FGroupsList->SetItemIndex(0);
    GroupSelected();
}

void TvqeManageFilterIDsGroupsForm::LoadGroups() {
    const std::string selected = SelectedGroup();
    FGroupsList->BeginUpdate();
    FGroupsList->Clear();
    for (const std::string& name : TvqeFilterIDS(*GetSession()).EnumGroups(FInfo.TableName))
        if (!name.empty() && name[0] != '_') FGroupsList->Items()->Add(name, name);
    FGroupsList->EndUpdate();
    const Integer index = FGroupsList->Items()->IndexOfName(selected);
    FGroupsList->SetItemIndex(index >= 0 ? index : (FGroupsList->Count() > 0 ? 0 : -1));
}

std::string TvqeManageFilterIDsGroupsForm::SelectedGroup() const {
    const TprmListItem* item = FGroupsList->Selected();
    return item != nullptr ? item->Name() : std::string();
}

void TvqeManageFilterIDsGroupsForm::ShowGroup(const std::string& vName) {
    FGroupsList->SetItemIndex(FGroupsList->Items()->IndexOfName(vName));
    if (!vName.empty() && SelectedGroup() == vName) GroupSelected();
}

void TvqeManageFilterIDsGroupsForm::GroupSelected() {
    if (!FList) return;
    const std::string name = SelectedGroup();
    if (!name.empty()) (void)FList->LoadGroup(FInfo.TableName, name);
    FItemsList->BeginUpdate();
    FItemsList->Clear();
    if (!name.empty())
        for (Integer i = 0; i < FList->Count(); ++i)
            if (const TsidItem& item = FList->Items(i); item.Checked) FItemsList->Items()->Add(item.Name, {}, item.ID);
    FItemsList->EndUpdate();
}

void TvqeManageFilterIDsGroupsForm::NewClick() {
    TvqeFilterIDsInfo info = FInfo;
    info.ResultName.clear();
    if (!DoEditFilterIDsGroup(info)) return;
    LoadGroups();
    ShowGroup(info.ResultName);
}

void TvqeManageFilterIDsGroupsForm::EditClick() {
    TvqeFilterIDsInfo info = FInfo;
    info.ResultName = SelectedGroup();
    if (info.ResultName.empty() || !DoEditFilterIDsGroup(info)) return;
    ShowGroup(info.ResultName);
}

void TvqeManageFilterIDsGroupsForm::DeleteClick() {
    const std::string name = SelectedGroup();
    if (name.empty() || !FList->DeleteGroup(FInfo.TableName, name)) return;
    LoadGroups();
    GroupSelected();
}

bool DoSelectFilterIDsGroup(TvqeFilterIDsInfo& vInfo) {
    auto* form = MakeDialog<TvqeManageFilterIDsGroupsForm>();
    form->InitIDs(vInfo);
    if (form->ShowModal() != mrOk || form->SelectedGroup().empty()) {
        vInfo.ResultName.clear();
        return false;
    }
    vInfo.ResultName = form->SelectedGroup();
    vInfo.ResultItems = form->CheckedItems();
    return true;
}

bool DoManageFilterIDsGroups(TvqeFilterIDsInfo& vInfo) {
    auto* form = MakeDialog<TvqeManageFilterIDsGroupsForm>();
    form->InitIDs(vInfo);
    const bool ok = form->ShowModal() == mrOk;
    vInfo.ResultItems = ok ? form->CheckedItems() : std::string();
    return ok;
}

// ---- the document-kind groups edit opens the groups manager ----

namespace {

const struct TFilterIDsEntryRegistrar {
    TFilterIDsEntryRegistrar() {
        vqeDBCtrls::EditFilterIDsEntry() = [](const std::string& vTable, const std::string& vIDField,
                                              const std::string& vNameField, std::string& vGroup) {
            TvqeFilterIDsInfo info;
            MakeFilterIDsInfo(info, vTable, vIDField, vNameField, std::string(), false);
            if (!DoSelectFilterIDsGroup(info)) return false;
            vGroup = info.ResultName;
            return true;
        };
    }
    ~TFilterIDsEntryRegistrar() { vqeDBCtrls::EditFilterIDsEntry() = nullptr; }
} sFilterIDsEntryRegistrar;

} // namespace
