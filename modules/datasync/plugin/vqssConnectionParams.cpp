#include "modules/datasync/plugin/vqssConnectionParams.h"

#include "modules/datasync/records/dasClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqPlatformUtils.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/os/osMachine.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cvqssWidth = 440;
constexpr Integer cvqssRowHeight = 32;
constexpr TColor cvqssKeyBand = 0xFFF0D8; // light blue, as BGR
constexpr Word cvqssEnglishLayout = 0x409;

TvqeSession& vqssSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot edit the connection data: no user is logged in");
    return *session;
}

std::string vqssParam(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams ? prmClasses::ParamAsString(vParams->ItemOfName(vName)) : std::string();
}

std::string vqssSystemValue(TvqeSession& vSession, const char* vIdent) {
    std::unique_ptr<TkvcSQLCommand> command = vSession.Transaction()->CreateCommand(
        "select \"SysValue\" from \"System\" where \"SysSection\" = 'System' and \"SysIdent\" = ?Ident");
    kvFields::WriteAsString(command->Param("Ident"), vIdent);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Field("SysValue"));
}

// Whether vUser, or any role it belongs to however indirectly (it may
// SET ROLE to each), could take the server over: a superuser, a role that
// may create roles, replicate or pass row security, or one of the built-in
// roles that read, write or run files on the server.
bool vqssIsStrongLogin(TvqeSession& vSession, const std::string& vUser) {
    std::unique_ptr<TkvcSQLCommand> command = vSession.Transaction()->CreateCommand(
        "with recursive \"Held\" (\"Role\") as (\n"
        "  select \"oid\" from pg_roles where \"rolname\" = ?User\n"
        "  union\n"
        "  select m.\"roleid\" from pg_auth_members m join \"Held\" h on m.\"member\" = h.\"Role\")\n"
        "select exists (select 1 from \"Held\" h join pg_roles r on r.\"oid\" = h.\"Role\"\n"
        "  where r.\"rolsuper\" or r.\"rolcreaterole\" or r.\"rolreplication\" or r.\"rolbypassrls\"\n"
        "     or r.\"rolname\" in ('pg_execute_server_program', 'pg_read_server_files', 'pg_write_server_files'))\n"
        "  as \"Strong\"");
    kvFields::WriteAsString(command->Param("User"), vUser);
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Field("Strong"));
}

} // namespace

TvqssConnectionParamsForm::TvqssConnectionParamsForm() {
    vqeDialogControls::Frame(*this, "vqssConnectionParamsForm", "البيانات", cvqssWidth, 48 + 6 * cvqssRowHeight + 8, true);
    DataKeyLbl.SetName("DataKeyLbl");
    DataKeyLbl.SetParent(this);
    DataKeyLbl.SetAlignment(taCenter);
    DataKeyLbl.SetLayout(tlCenter);
    DataKeyLbl.SetColor(cvqssKeyBand);
    DataKeyLbl.Font().SetStyle({fsBold});
    DataKeyLbl.SetBounds(0, 0, cvqssWidth, 40);
    DataKeyLbl.OnPress = [this](TMouseButton vButton) { DataKeyLblMouseDown(vButton); };
    const std::pair<TprmEdit*, std::pair<const char*, const char*>> edits[] = {
        {&ServerDataEdit, {"ServerDataEdit", "اسم البيانات"}},
        {&ServerHostEdit, {"ServerHostEdit", "عنوان المخدم"}},
        {&ServerPortEdit, {"ServerPortEdit", "المنفذ"}},
        {&ServerUserEdit, {"ServerUserEdit", "اسم المستخدم"}},
        {&ServerPassEdit, {"ServerPassEdit", "كلمة المرور"}},
        {&ServicePortEdit, {"ServicePortEdit", "منفذ مخدم البيانات"}}};
    Integer top = 48;
    for (const auto& [edit, names] : edits) {
        edit->SetName(names.first);
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(130);
        edit->SetLabelText(names.second);
        edit->SetLangID(cvqssEnglishLayout);
        edit->SetBounds(8, top, cvqssWidth - 16, 24);
        top += cvqssRowHeight;
    }
    ServerPassEdit.SetPasswordChar('*');
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqssConnectionParamsForm::~TvqssConnectionParamsForm() {
    BeforeDestruction();
    DataKeyLbl.OnPress = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&DataKeyLbl, &ServerDataEdit, &ServerHostEdit,
                                                              &ServerPortEdit, &ServerUserEdit, &ServerPassEdit,
                                                              &ServicePortEdit})
        control->SetParent(nullptr);
}

void TvqssConnectionParamsForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث بيانات الاتصال", [this](TToolLink*) { UpdateConnectionDataClick(); });
}

void TvqssConnectionParamsForm::FormShow() {
    TvqeSession& session = vqssSession();
    TdasAgent* agent = dasClasses::dasAgent();
    DataKeyLbl.SetCaption(agent != nullptr ? agent->GetvqssDataKey(FGuid) : std::string());
    const std::shared_ptr<IMiscParams> db = session.DBParams();
    std::string host = session.ReadProfile(0, vqssConnectionParams::HostProfile);
    if (host.empty()) host = vqssParam(db, "DBHost");
    if (host.empty()) host = osMachine::ComputerName();
    ServerHostEdit.SetText(host);
    std::string port = session.ReadProfile(0, vqssConnectionParams::PortProfile);
    ServerPortEdit.SetText(port.empty() ? vqssParam(db, "DBPort") : port);
    std::string user = session.ReadProfile(0, vqssConnectionParams::UserProfile);
    ServerUserEdit.SetText(user.empty() ? vqssParam(db, "DBUserName") : user);
    ServerDataEdit.SetText(vqssParam(db, "DBName"));
    // Never the session's own password: the devices get a login of their own.
    ServerPassEdit.SetText({});
    ServicePortEdit.SetText({});
}

void TvqssConnectionParamsForm::DataKeyLblMouseDown(TMouseButton vButton) {
    const std::string key = DataKeyLbl.Caption();
    if (vButton != mbLeft || key.empty()) return;
    DataKeyLbl.SetCaption(vqssConnectionParams::CopiedText);
    DataKeyLbl.Repaint();
    TThread::Sleep(200);
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, key);
    DataKeyLbl.SetCaption(key);
}

void TvqssConnectionParamsForm::UpdateConnectionDataClick() {
    TprmValidator& validator = *prmEngines::Validator();
    validator.Clear();
    const std::pair<TprmEdit*, const char*> required[] = {{&ServerDataEdit, "يجب تحديد اسم البيانات"},
                                                          {&ServerPortEdit, "يجب تحديد المنفذ"},
                                                          {&ServerUserEdit, "يجب تحديد المستخد للمخدم"},
                                                          {&ServerPassEdit, "يجب تحديد كلمة المرور للمخدم"}};
    for (const auto& [edit, message] : required)
        (void)TprmValidateItem::Create(edit->Text().empty(), prmLangs::_(message), vkError, edit);
    if (validator.Validate()) Save();
}

void TvqssConnectionParamsForm::Save() {
    TvqeSession& session = vqssSession();
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    session.WriteProfile(0, vqssConnectionParams::HostProfile, ServerHostEdit.Text());
    session.WriteProfile(0, vqssConnectionParams::PortProfile, ServerPortEdit.Text());
    session.WriteProfile(0, vqssConnectionParams::UserProfile, ServerUserEdit.Text());
    // A login that could take the server over is not handed to the devices.
    if (vqssIsStrongLogin(session, ServerUserEdit.Text())) {
        (void)prmEngines::MsgError(vqssConnectionParams::StrongLoginMsg);
        return;
    }
    const std::string oldKey = agent->GetvqssDataKey(FGuid);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    const std::pair<const char*, std::string> values[] = {
        {"Guid", FGuid},
        {"DBName", ServerDataEdit.Text()},
        {"DBHost", ServerHostEdit.Text()},
        {"DBPort", ServerPortEdit.Text()},
        {"DBUserName", ServerUserEdit.Text()},
        {"DBPassword", ServerPassEdit.Text()},
        {"ServicePort", ServicePortEdit.Text()},
        {"DataName", vqssParam(session.DBParams(), "DBName")},
        {"DataGuid", vqssSystemValue(session, "Guid")},
        {"AppGuid", vqssSystemValue(session, "AppGuid")},
        {"AppVersion", vqssSystemValue(session, "AppVersion")}};
    for (const auto& [name, value] : values)
        params->GetParam(name)->SetAsString(value);
    // The registry keys a firm's row by its licence too and refuses a set
    // without one: the firm's own licence value, else its database's GUID.
    std::string licence = vqssSystemValue(session, "LicID");
    params->GetParam("LicID")->SetAsString(licence.empty() ? vqssSystemValue(session, "Guid") : licence);
    TvqMobileDataManager::UpdateData(*params);
    const std::string key = vqssParam(params, "DataKey");
    if (!key.empty()) {
        agent->SetvqssDataKey(FGuid, key);
        DataKeyLbl.SetCaption(key);
        if (!oldKey.empty() && oldKey != key)
            (void)prmEngines::MsgStop("KeyChanged " + oldKey + "->" + key + "{$t-}");
        else
            (void)prmEngines::MsgInformation("OK");
        return;
    }
    if (const std::string error = vqssParam(params, "Error"); !error.empty())
        (void)prmEngines::MsgError(error + "{$t-}");
}

bool vqssConnectionParams::EditConnectionParams(const std::string& vGuid) {
    TvqssConnectionParamsForm* form = TprmForm::CreateModal<TvqssConnectionParamsForm>();
    const std::unique_ptr<TvqssConnectionParamsForm, void (*)(TvqssConnectionParamsForm*)> owned(
        form, [](TvqssConnectionParamsForm* vForm) { Application()->FreeForm(vForm); });
    form->FGuid = vGuid;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->FormShow();
    return form->ShowModal() == mrOk;
}
