/*
 * Lets the user start one synchronisation with a master database from five edits. When the
 * parameters change, LoadData reads the stored values through the session's transaction and
 * deciphers the password; SyncDataClick later packs whatever the edits then hold into parameters
 * for the session. The link between edits and values is positional: the edit arrays in the
 * constructor, LoadData and SyncDataClick have to keep the order of cMasterKeys.
 */
#include "modules/datasync/plugin/vqeSyncs.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

constexpr Integer cSyncsWidth = 460;
constexpr Integer cSyncsHeight = 200;

// The edits in the order of the five values.
constexpr const char* cMasterKeys[] = {"MasterName", "MasterHost", "MasterPort", "MasterUserName", "MasterPassword"};

// The slave's stored value of vIdent in section "System"; empty for none.
std::string vqesStored(TkvcSQLTransaction& vTR, const char* vIdent) {
    // Section and ident are bound as parameters, so the text of the statement is the same for each
    // value read.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"SysValue\" from \"System\" where \"SysSection\" = ?Section and \"SysIdent\" = ?Ident");
    kvFields::WriteAsString(command->Param("Section"), "System");
    kvFields::WriteAsString(command->Param("Ident"), vIdent);
    // Done is asked just after a successful Execute; a failed one and a missing row both come back
    // as an empty text.
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Field("SysValue"));
}

// The stored password in the clear; empty when it cannot be deciphered
// (nothing of it is logged).
std::string vqesDecipher(const std::string& vStored) {
    // An empty value means that no password is stored, so deciphering is not tried.
    if (vStored.empty()) return {};
    try {
        return prmClasses::prmTextDecrypt(vStored);
    } catch (const std::exception&) {
        // The failure ends here, so an unreadable password leaves its edit empty and the other
        // four values still load.
        return {};
    }
}

} // namespace

TvqeSyncsForm::TvqeSyncsForm() {
    vqeDialogControls::Frame(*this, "vqeSyncsForm", "تزامن البيانات", cSyncsWidth, cSyncsHeight, false);
    // Each edit is paired with its caption here and with its key by index, so a new value needs an
    // entry at the same place in cMasterKeys.
    const std::pair<TprmEdit*, const char*> edits[] = {{&MasterNameEdit, "اسم البيانات"},
                                                        {&MasterHostEdit, "عنوان المخدم"},
                                                        {&MasterPortEdit, "المنفذ"},
                                                        {&MasterUserNameEdit, "اسم المستخدم"},
                                                        {&MasterPasswordEdit, "كلمة المرور"}};
    Integer top = 8;
    for (size_t i = 0; i < std::size(edits); ++i) {
        TprmEdit& edit = *edits[i].first;
        // The key gives the control its name: "MasterHost" becomes "MasterHostEdit".
        edit.SetName(std::string(cMasterKeys[i]) + "Edit");
        edit.SetParent(this);
        edit.SetLabelStyle(elsLabel);
        edit.SetLabelWidth(110);
        edit.SetLabelText(edits[i].second);
        edit.SetBounds(8, top, 420, 24);
        // Rows are 32 apart: the tops run 8, 40, 72, 104, 136, and the last edit ends at 160,
        // within the form's height of 200.
        top += 32;
    }
    MasterPasswordEdit.SetPasswordChar('*');
    // Mirroring comes before the loop below, which then sets the edits themselves back to left to
    // right.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Names, hosts, ports and passwords are typed left to right.
    for (const auto& [edit, caption] : edits)
        edit->SetBiDiMode(bdLeftToRight);
}

TvqeSyncsForm::~TvqeSyncsForm() {
    BeforeDestruction();
    // The edits are members and die before the base form does, so they are taken off it first.
    for (TControl* control : std::initializer_list<TControl*>{&MasterNameEdit, &MasterHostEdit, &MasterPortEdit,
                                                               &MasterUserNameEdit, &MasterPasswordEdit})
        control->SetParent(nullptr);
}

void TvqeSyncsForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    BuildLinks();
    LoadData();
}

void TvqeSyncsForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { (void)SyncDataClick(); });
}

// Replaces the text of all five edits, including anything typed since the last load. Without a
// session or transaction they are emptied.
void TvqeSyncsForm::LoadData() {
    TprmEdit* edits[] = {&MasterNameEdit, &MasterHostEdit, &MasterPortEdit, &MasterUserNameEdit, &MasterPasswordEdit};
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    for (size_t i = 0; i < std::size(edits); ++i) {
        std::string value = transaction != nullptr ? vqesStored(*transaction, cMasterKeys[i]) : std::string();
        // Of the five values the password alone is stored enciphered; it is recognised by the
        // edit's address, not by its index.
        if (edits[i] == &MasterPasswordEdit) value = vqesDecipher(value);
        edits[i]->SetText(value);
    }
}

bool TvqeSyncsForm::SyncDataClick() {
    TvqeSession* session = vqeSession();
    // False here means that nothing was started; otherwise the result is the session's own answer.
    if (session == nullptr) return false;
    const TprmEdit* edits[] = {&MasterNameEdit, &MasterHostEdit, &MasterPortEdit, &MasterUserNameEdit,
                               &MasterPasswordEdit};
    // A new set for each run, holding the texts as they stand in the edits, so corrections count
    // without being stored.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    for (size_t i = 0; i < std::size(edits); ++i)
        params->GetParam(cMasterKeys[i])->SetAsString(edits[i]->Text());
    return session->SyncData(*params);
}
