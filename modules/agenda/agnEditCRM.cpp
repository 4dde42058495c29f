// The CRM card.

#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnElements.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesPool.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

namespace {

TManagedParams AgnCrmMarkRow(Integer vMark) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr || vMark == 0) return {};
    return prmDB::LookupRowEx(*session->Transaction(), TSQLName("CrmMarks"), TSQLName("CrmkID"), vMark);
}

// A member's text; "" for a JSON null or no member.
std::string AgnCrmCardJsonText(const TDON_Object& vItem, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(&vItem, vName);
    return value == nullptr || value->GetIsNull() ? std::string() : pmpClasses::JsonValueText(value);
}

Int64 AgnCrmInt64(TManagedParams& vRow, std::string_view vName) {
    return vRow.Find(vName).AsInt64();
}

} // namespace

TagnEditCRMForm::TagnEditCRMForm() : CRMGridOwned(rtl::New<TvqGrid>()), CRMGrid(*CRMGridOwned) {
    vqeDialogControls::Frame(*this, "agnEditCRMForm", agnEditCRM::Caption, 620, 470, false);
    _MarkprmLabel.SetName("_MarkprmLabel");
    _MarkprmLabel.SetParent(this);
    _MarkprmLabel.SetBounds(8, 8, 604, 24);
    _MarkprmLabel.SetAlignment(taCenter);
    _MarkprmLabel.Font().SetStyle(TFontStyles{fsBold});
    agnDBForms::PlaceEdit(TitleEdit, this, "TitleEdit", "العنوان", 8, 40, 604);
    agnDBForms::PlaceEdit(ContactEdit, this, "ContactEdit", "جهه الاتصال", 8, 70, 604);
    ContactEdit.SetLeach(lchChilds);
    agnDBForms::PlaceEdit(CrmUserEdit, this, "CrmUserEdit", "المستخدم", 8, 100, 604);
    CrmUserEdit.SetLeach(lchChilds);
    agnDBForms::PlaceEdit(FromDateEdit, this, "FromDateEdit", "التاريخ", 8, 130, 300);
    agnDBForms::PlaceEdit(FromTimeEdit, this, "FromTimeEdit", "الوقت", 316, 130, 296);
    agnDBForms::PlaceEdit(ToDateEdit, this, "ToDateEdit", "التاريخ", 8, 160, 300);
    agnDBForms::PlaceEdit(ToTimeEdit, this, "ToTimeEdit", "الوقت", 316, 160, 296);
    agnDBForms::PlaceControl(NoteEdit, this, "NoteEdit", {8, 190, 612, 260});
    agnDBForms::PlaceEdit(CrmEdit, this, "CrmEdit", "المهمه", 8, 268, 604);
    agnDBForms::PlaceEdit(CreateDateEdit, this, "CreateDateEdit", "تاريخ الانشاء", 8, 298, 300, 110);
    agnDBForms::PlaceEdit(CreateUserEdit, this, "CreateUserEdit", "مستخدم الانشاء", 316, 298, 296, 110);
    prmCtrls::EnableControls({&CrmEdit, &CreateDateEdit, &CreateUserEdit}, false);
    CRMGrid.SetName("CRMGrid");
    CRMGrid.SetParent(this);
    CRMGrid.SetReadOnly(true);
    CRMGrid.SetRowSelect(true);
    CRMGrid.SetShowCaption(true);
    CRMGrid.SetRowHeight(21);
    CRMGrid.SetBounds(8, 328, 604, 134);
    FromTimeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CRMGrid, "FromTimeCol", "من", 70, "");
    ToTimeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CRMGrid, "ToTimeCol", "الى", 70, "");
    MarkCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CRMGrid, "MarkCol", "العلامة", 420, "");
    FromDateEdit.OnChange = [this] { FromDateEditChange(true); };
    FromTimeEdit.OnChange = [this] { FromDateEditChange(false); };
    CrmUserEdit.OnDataChanged = [this] { LoadCRMs(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnEditCRMForm::~TagnEditCRMForm() {
    BeforeDestruction();
    FromDateEdit.OnChange = nullptr;
    FromTimeEdit.OnChange = nullptr;
    CrmUserEdit.OnDataChanged = nullptr;
    agnDBForms::Detach({&_MarkprmLabel, &TitleEdit, &ContactEdit, &CrmUserEdit, &FromDateEdit, &FromTimeEdit,
                        &ToDateEdit, &ToTimeEdit, &NoteEdit, &CrmEdit, &CreateDateEdit, &CreateUserEdit, &CRMGrid});
}

bool TagnEditCRMForm::ToDateLocked() {
    return !(FMark.Find("CrmkIsRange").AsBoolean() && FMark.Find("CrmkPeriod").AsInteger() == 0);
}

TDateTime TagnEditCRMForm::FromDate() {
    return agnDBForms::DayAndTime(FromDateEdit.AsDate(), FromTimeEdit.Value());
}

TDateTime TagnEditCRMForm::ToDate() {
    if (ToDateLocked()) return rtl::IncMinute(FromDate(), FMark.Find("CrmkPeriod").AsInteger());
    return agnDBForms::DayAndTime(ToDateEdit.AsDate(), ToTimeEdit.Value());
}

std::string TagnEditCRMForm::CrmCaption() {
    return "[" + FMark.Find("CrmkName").AsString() + "]";
}

void TagnEditCRMForm::ShowCaption() {
    _MarkprmLabel.SetCaption(CrmCaption());
    const PDataString color = FMark.Find("CrmkColor");
    TColor value = color && !color.AsString().empty() ? static_cast<TColor>(color.AsInteger()) : clNone;
    if (value == clNone) return;
    _MarkprmLabel.SetColor(value);
    _MarkprmLabel.Font().SetColor(TColorHelper(value).Opposite());
}

void TagnEditCRMForm::Load(TDateTime vDate) {
    FFollowing = true;
    FromDateEdit.SetAsDate(vDate);
    FromTimeEdit.SetAsTime(vDate);
    FFollowing = false;
    ShowCaption();
    CrmUserEdit.SetCrmUsers(FMark.Find("CrmkUsers").AsInteger());
    CreateDateEdit.SetText(agnDBForms::DateTimeText(rtl::Now()));
    TvqeSession* session = GetSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    CreateUserEdit.SetText(user != nullptr ? user->Name : std::string());
    if (ToDateLocked()) {
        ToDateEdit.SetAsDate(ToDate());
        ToTimeEdit.SetAsTime(ToDate());
        prmCtrls::EnableControls({&ToDateEdit, &ToTimeEdit}, false);
    } else {
        const TDateTime end = rtl::IncMinute(vDate, 15);
        ToDateEdit.SetAsDate(end);
        ToTimeEdit.SetAsTime(end);
    }
}

void TagnEditCRMForm::Load(Int64 vID, bool vReadOnly) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    FMark = prmDB::LookupRowEx(*transaction, TSQLName("viewCrmData"), TSQLName("CrmdID"), vID);
    // The mark's own columns (user set, period, note rule) beside the item's.
    const TManagedParams mark = AgnCrmMarkRow(FMark.Find("CrmdMark").AsInteger());
    for (const TManagedParam& pair : mark.Pairs())
        if (!FMark.Exists(pair.Key)) FMark.AppendPair(pair.Key, pair.Value);
    FFollowing = true;
    const TDateTime from = FMark.Find("CrmdFromDate").AsDateTime();
    const TDateTime to = FMark.Find("CrmdToDate").AsDateTime();
    FromDateEdit.SetAsDate(from);
    FromTimeEdit.SetAsTime(from);
    ToDateEdit.SetAsDate(to);
    ToTimeEdit.SetAsTime(to);
    FFollowing = false;
    TitleEdit.SetText(FMark.Find("CrmdTitle").AsString());
    NoteEdit.SetText(FMark.Find("CrmdNote").AsString());
    CrmEdit.Lookup(AgnCrmInt64(FMark, "CrmdParent"));
    CreateDateEdit.SetText(agnDBForms::DateTimeText(FMark.Find("CrmdCreateDate").AsDateTime()));
    CreateUserEdit.SetText(FMark.Find("CrmdFromUserName").AsString());
    ContactEdit.SetInfo(FMark.Find("CrmdCntName").AsString(), AgnCrmInt64(FMark, "CrmdContact"));
    CrmUserEdit.SetInfo(FMark.Find("CrmdToUserName").AsString(), AgnCrmInt64(FMark, "CrmdToUser"));
    CrmUserEdit.SetCrmUsers(FMark.Find("CrmkUsers").AsInteger());
    ShowCaption();
    if (vReadOnly) {
        prmCtrls::EnableControls(
            {&TitleEdit, &ContactEdit, &CrmUserEdit, &FromDateEdit, &FromTimeEdit, &ToDateEdit, &ToTimeEdit, &NoteEdit},
            false);
        NoteEdit.SetReadOnly(true);
        if (TprmButton* ok = OKBtn()) ok->SetEnabled(false);
    } else {
        const bool range = FMark.Find("CrmkIsRange").AsBoolean();
        prmCtrls::EnableControls({&ToDateEdit, &ToTimeEdit}, range);
    }
    BuildLinks();
}

void TagnEditCRMForm::LoadCRMs() {
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) return;
    if (FMarks.empty()) FMarks = agent->EnumCRMMarks();
    ++FCRMsLoads;
    const prmGrids::TUpdateScope update(CRMGrid);
    CRMGrid.Clear();
    CRMGrid.SetCaption(prmLangs::_(agnEditCRM::CRMsMsg) + "-" + CrmUserEdit.Text() + " [" +
                       rtl::FormatDateTime("yyyy-mm-dd", FromDateEdit.AsDate()) + "]");
    CRMGrid.SetActiveRow(-1);
    TManagedParams params;
    params.Force("Date").SetAsDateTime(rtl::DateOf(FromDateEdit.AsDate()));
    params.Force("CrmdUser").SetAsInt64(CrmUserEdit.Data());
    params.Force("ShowFinal").SetAsBoolean(false);
    const std::unique_ptr<TDON_Array> items = agent->EnumUserCRMs(params, FMarks);
    for (Int64 i = 0; items != nullptr && i < items->Count(); ++i) {
        const auto* item = dynamic_cast<const TDON_Object*>(items->Item(i));
        if (item == nullptr) continue;
        TManagedParams row(*item);
        CRMGrid.ActivateNextRow();
        FromTimeCol->SetAsString(rtl::FormatDateTime("hh:nn", row.Find("CrmdFromDate").AsDateTime()));
        ToTimeCol->SetAsString(rtl::FormatDateTime("hh:nn", row.Find("CrmdToDate").AsDateTime()));
        MarkCol->SetAsString("[" + AgnCrmCardJsonText(*item, "CrmkName") + "]" +
                             AgnCrmCardJsonText(*item, "CrmdCntName"));
        CRMGrid.Columns()->SetActiveTag(row.Find("CrmdID").AsInt64());
    }
    CRMGrid.SetActiveRow(-1);
}

void TagnEditCRMForm::FromDateEditChange(bool vFromDate) {
    if (FFollowing) return;
    if (ToDateLocked()) {
        const TDateTime end = ToDate();
        FFollowing = true;
        ToDateEdit.SetAsDate(end);
        ToTimeEdit.SetAsTime(end);
        FFollowing = false;
    }
    if (!Starting() && vFromDate) LoadCRMs();
}

Int64 TagnEditCRMForm::Save() {
    TCrmDataRec data;
    data.ID = FID;
    data.Parent = CrmEdit.Data();
    data.Mark = FMark.Find("CrmkID").AsInteger();
    if (data.Mark == 0) data.Mark = FMark.Find("CrmdMark").AsInteger();
    data.User = static_cast<Integer>(CrmUserEdit.Data());
    data.Title = TitleEdit.Text();
    data.Contact = static_cast<Integer>(ContactEdit.Data());
    data.FromDate = FromDate();
    data.ToDate = ToDate();
    data.Note = NoteEdit.Text();
    const Int64 id = agnDBForms::Agent().WriteCRMData(data);
    Reload();
    return id;
}

void TagnEditCRMForm::DoStartUp() {
    TagnCRMForm::DoStartUp();
    LoadCRMs();
}

void TagnEditCRMForm::DoParamsUpdated() {
    TagnCRMForm::DoParamsUpdated();
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    if (id == 0) return;
    FID = id;
    TkvcSQLTransaction* transaction = GetTransaction();
    TManagedParams row =
        transaction != nullptr
            ? prmDB::LookupRowEx(*transaction, TSQLName("CrmData"), TSQLName("CrmdID"), FID,
                                 {TSQLName("CrmdID"), TSQLName("CrmdMark"), TSQLName("CrmdUser"), TSQLName("CrmdTitle"),
                                  TSQLName("CrmdContact"), TSQLName("CrmdFromDate"), TSQLName("CrmdToDate"),
                                  TSQLName("CrmdNote")})
            : TManagedParams();
    if (row.Find("CrmdID").AsInt64() == 0) {
        FID = 0;
        FFollowing = true;
        FromDateEdit.SetAsDate(rtl::Now());
        FromTimeEdit.SetAsTime(rtl::Now());
        FFollowing = false;
        return;
    }
    // Opened by its seed: the whole item, editable for a user with "Update".
    Load(FID, !IsAllow("Update"));
}

void TagnEditCRMForm::DoBuildLinks() {
    TagnCRMForm::DoBuildLinks();
    if (FID == 0) return;
    BuildCRMLinks(false);
    RegisterToolLabel(std::string(agnEditCRM::LinksLabel), clNone);
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    TSQLGather tree;
    tree.Create(TSQLText("fnCrmDataTree(%d)"), {FID});
    tree.RegisterField(TSQLName("*"));
    const TManagedParamsArray rows = prmDB::LookupRows(*transaction, tree);
    if (rows.size() > 1) {
        const TManagedParamsArray marks = prmDB::LookupRows(*transaction, TSQLName("CrmMarks"), {}, TSQLName("CrmkID"));
        for (const TManagedParams& item : rows) {
            TManagedParams row = item;
            const Int64 id = row.Find("ID").AsInt64();
            if (id == FID) continue;
            const Int64 mark = row.Find("Mark").AsInt64();
            std::string name;
            TColor color = clNone;
            for (const TManagedParams& m : marks) {
                TManagedParams entry = m;
                if (entry.Find("CrmkID").AsInt64() != mark) continue;
                name = entry.Find("CrmkName").AsString();
                if (!entry.Find("CrmkColor").AsString().empty())
                    color = static_cast<TColor>(entry.Find("CrmkColor").AsInteger());
                break;
            }
            RegisterToolLink(
                "[" + name + "]" + row.Find("Title").AsString() + std::string(agnDBForms::Untranslated),
                [this](TToolLink* Sender) { OnLinkClick(Sender->Tag()); }, id, true, {}, {}, color);
        }
    }
    if (CrmEdit.Data() != 0)
        RegisterToolLink(
            CrmEdit.Text() + std::string(agnDBForms::Untranslated),
            [this](TToolLink* Sender) { OnLinkClick(Sender->Tag()); }, CrmEdit.Data(), true, {}, {}, clNone);
}

void TagnEditCRMForm::OnLinkClick(Int64 vID) {
    const agnDBForms::TReloadProc reload = FReloadProc;
    const bool readOnly = !IsAllow("update");
    SetModalResult(mrCancel);
    pmpClasses::ForceQueue([vID, readOnly, reload] { (void)agnEditCRM::DoEditCRM(vID, readOnly, reload); });
}

void TagnEditCRMForm::DoReload() {
    TagnCRMForm::DoReload();
    if (FReloadProc) FReloadProc();
}

void TagnEditCRMForm::DoNewCrm(Int64 vID) {
    TagnCRMForm::DoNewCrm(vID);
    BuildLinks();
    Reload();
}

void TagnEditCRMForm::DoGetCurrentCRMInfo(TCurrentCRMInfo& vInfo) {
    TagnCRMForm::DoGetCurrentCRMInfo(vInfo);
    vInfo.Parent = FID;
    const TDateTime now = rtl::Now();
    const TDateTime from = FromDate();
    vInfo.Date = from.Value > now.Value ? from : now;
}

void TagnEditCRMForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnCRMForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const TDateTime from = FromDate();
    const TDateTime to = ToDate();
    TprmValidateItem::Create(CrmUserEdit.Data() == 0, prmLangs::_(agnEditCRM::EmptyUserMsg), vkError, &CrmUserEdit);
    TprmValidateItem::Create(rtl::Trim(TitleEdit.Text()).empty(), prmLangs::_(agnEditCRM::EmptyTitleMsg), vkError,
                             &TitleEdit);
    TprmValidateItem::Create(FMark.Find("CrmkUseNote").AsBoolean() && rtl::Trim(NoteEdit.Text()).empty(),
                             prmLangs::_(agnEditCRM::EmptyNoteMsg), vkError, &NoteEdit);
    TprmValidateItem::Create(from.Value == 0, prmLangs::_(agnEditCRM::EmptyDateMsg), vkError, &FromDateEdit);
    TprmValidateItem::Create(to.Value == 0, prmLangs::_(agnEditCRM::EmptyDateMsg), vkError, &ToDateEdit);
    TprmValidateItem::Create(from.Value > to.Value, prmLangs::_(agnEditCRM::InvalidDateMsg), vkError, &ToDateEdit);
}

namespace agnEditCRM {

Int64 DoCreateCRM(Integer vMark, TDateTime vDate, Int64 vParent, agnDBForms::TReloadProc vReload) {
    TManagedParams mark = AgnCrmMarkRow(vMark);
    if (mark.Find("CrmkID").AsInt64() == 0) return 0;
    auto* form = TprmForm::CreateModal<TagnEditCRMForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FMark = mark;
    form->FReloadProc = std::move(vReload);
    form->CrmEdit.Lookup(vParent);
    form->Load(vDate);
    if (form->ShowModal() != mrOk) return 0;
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = form->Save(); });
    return id;
}

Int64 DoEditCRM(Int64 vID, bool vReadOnly, agnDBForms::TReloadProc vReload) {
    TvqeSession* session = vqeSession();
    if (vID == 0 || session == nullptr || session->Transaction() == nullptr) return 0;
    TManagedParams row =
        prmDB::LookupRowEx(*session->Transaction(), TSQLName("CrmData"), TSQLName("CrmdID"), vID, {TSQLName("CrmdID")});
    if (row.Find("CrmdID").AsInt64() != vID) return 0;
    auto* form = TprmForm::CreateModal<TagnEditCRMForm>();
    form->FID = vID;
    form->FReloadProc = std::move(vReload);
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vID, vReadOnly);
    if (form->ShowModal() != mrOk) return 0;
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = form->Save(); });
    return id;
}

} // namespace agnEditCRM
