// Message templates: the template objects and lists, the variable registry
// and the agent's statements on "HTMLTemplates".

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnElements.h"
#include "modules/agenda/agnHTMLTemplates.h"
#include "modules/agenda/agnTEXTTemplates.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <memory>

namespace {

// The session whose main transaction the lists read; nullptr when none is
// logged in.
TvqeSession* AgnTemplatesSession() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Transaction() != nullptr ? session : nullptr;
}

// The logged-in user; 0 without a session.
Integer AgnTemplatesUser() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->UserID() : 0;
}

} // namespace

// ---- the template ----

bool TagnHTMLTemplate::Edit() {
    // The kind of the template decides which editor opens, and the editor's answer is returned as
    // it is.
    return IsHTMLTemplate() ? agnHTMLTemplates::DoEditHtmlTemplate(this) : agnTEXTTemplates::DoEditTextTemplate(this);
}

// ---- the lists ----

void TagnHTMLTemplates::LoadTemplates() {
    Reload();
}

// Takes the logged-in user, which is 0 when there is no session.
void TagnHTMLTemplates::LoadUserTemplates() {
    LoadUserTemplates(AgnTemplatesUser());
}

void TagnHTMLTemplates::LoadUserTemplates(Integer vUser) {
    TManagedParams params;
    // The name must be the one Reload looks up; "User" and "ClassID" are the only two it reads.
    params.Force("User").SetAsInteger(vUser);
    Reload(params);
}

void TagnHTMLTemplates::LoadClassTemplates(Integer vClass) {
    TManagedParams params;
    params.Force("ClassID").SetAsInteger(vClass);
    // For class 10 the logged-in user is added as a second filter; for other classes only the
    // class is named.
    if (vClass == 10) params.Force("User").SetAsInteger(AgnTemplatesUser());
    Reload(params);
}

void TagnHTMLTemplates::Reload() {
    Reload(TManagedParams());
}

void TagnHTMLTemplates::Reload(const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues) {
    Reload(TManagedParams(vKeys, vValues));
}

// The other loading methods all end here. The list is cleared before the session is looked for, so
// without a login it ends up empty and does not keep the rows of an earlier load.
void TagnHTMLTemplates::Reload(const TManagedParams& vParams) {
    Clear();
    TvqeSession* session = AgnTemplatesSession();
    if (session == nullptr) return;
    TManagedParams params = vParams;
    TSQLGather gather("HTMLTemplates");
    // Numbers only reach the text; -1024 and -2048 ask whether a value is there.
    gather.FilterData("HtplUser", params.Find("User").AsInteger());
    gather.FilterData("HtplClass", params.Find("ClassID").AsInteger());
    TSQLText sql = "select * from \"HTMLTemplates\"";
    // With no condition gathered the word "where" must be left out too, or the statement would be
    // malformed.
    if (!gather.Where.empty()) sql += TSQLText(" where ") + gather.Where;
    sql += " order by \"HtplID\"";
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql.View());
        for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
            const THTMLTemplatesRec rec = THTMLTemplatesRec::Create(Command);
            // The list takes ownership of each template, so pointers to its items do not outlive
            // the next Reload.
            Add(std::make_unique<TagnHTMLTemplate>(rec.ID, rec.ClassFld, rec.User, rec.Name, rec.Body));
        }
    });
}

// ---- the variables ----

THtplVariable::THtplVariable(Integer vClassID, std::string vName)
    : FClassID(vClassID), FName(std::move(vName)) {}

// Translated at each call; the stored name stays the untranslated key.
std::string THtplVariable::Title() const {
    return prmLangs::_(FName);
}

// Add gives the position of the new entry, and Items turns it into the pointer returned. The
// registry keeps ownership. No check is made here for a name registered before.
THtplVariable* THtplVariables::RegisterHtpl(Integer vClassID, const std::string& vName) {
    return Items(Add(std::make_unique<THtplVariable>(vClassID, vName)));
}

// The pointers lead to the registry's own objects, in the order of its entries, and must not be
// deleted by the caller.
std::vector<THtplVariable*> THtplVariables::ClassVariables(Integer vClassID) const {
    std::vector<THtplVariable*> result;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ClassID() == vClassID) result.push_back(Items(i));
    return result;
}

namespace agnClasses {

// The registry is made at the first call and lives until the program ends, so variables can be
// registered from start-up code in whatever order it runs.
THtplVariables* HtplVariables() {
    static const std::unique_ptr<THtplVariables> variables = std::make_unique<THtplVariables>();
    return variables.get();
}

void CreateHtplVariable(Integer vClassID, const std::vector<std::string>& vNames) {
    for (const std::string& name : vNames)
        (void)HtplVariables()->RegisterHtpl(vClassID, name);
}

} // namespace agnClasses

// ---- the agent's statements ----

void TagnAgent::UpdateHTMLTemplate(Integer vID, Integer vClassID, const std::string& vName, const std::string& vBody) {
    // An id of 0 inserts a template, another id rewrites the name and body of that one. An update
    // leaves the class and owner as they are, so vClassID matters only for a new row.
    TvqeSession* session = Session();
    if (session == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        if (vID != 0) {
            Command.SetSQLText("update \"HTMLTemplates\" set \"HtplName\" = ?HtplName, \"HtplBody\" = ?HtplBody "
                               "where \"HtplID\" = ?HtplID");
            kvFields::WriteAsInteger(Command.Param("HtplID"), vID);
        } else {
            // The author owns the new row: the lists show a user his own.
            Command.SetSQLText(
                "insert into \"HTMLTemplates\" (\"HtplClass\", \"HtplName\", \"HtplBody\", \"HtplUser\") "
                "values (?HtplClass, ?HtplName, ?HtplBody, ?HtplUser)");
            kvFields::WriteAsInteger(Command.Param("HtplClass"), vClassID);
            // Without a logged-in user the owner is stored as null, not as user 0.
            if (session->UserID() != 0)
                kvFields::WriteAsInteger(Command.Param("HtplUser"), session->UserID());
            else
                Command.Param("HtplUser")->Clear();
        }
        // Both statements have these two parameters, so they are set once after the branch, when
        // the text of the statement is known.
        kvFields::WriteAsString(Command.Param("HtplName"), vName);
        kvFields::WriteAsString(Command.Param("HtplBody"), vBody);
        (void)Command.Execute(false);
    });
}

void TagnAgent::DeleteHTMLTemplate(Integer vID) {
    TvqeSession* session = Session();
    if (session == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"HTMLTemplates\" where \"HtplID\" = ?HtplID");
        kvFields::WriteAsInteger(Command.Param("HtplID"), vID);
        (void)Command.Execute(false);
    });
}

std::string TagnAgent::LookupHTMLTemplateName(Integer vID) {
    return LookupName("HTMLTemplates", "HtplID", "HtplName", vID);
}

std::string TagnAgent::LookupHTMLTemplateBody(Integer vID) {
    return LookupName("HTMLTemplates", "HtplID", "HtplBody", vID);
}
