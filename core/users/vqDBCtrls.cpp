// The ERP data form, GetEditData, the modules' grid classes and the
// PostgreSQL lookup edit.

#include "core/users/vqDBCtrls.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// A name of the parent check's query in double quotes, whatever the dialect.
TSQLText Quoted(const std::string& vName) {
    return prmSQL::pgSQLEngine(true).DBName(TSQLName(vName));
}

} // namespace

// ---------------------------------------------------------------- GetEditData

namespace vqDBCtrls {

bool GetEditData(const TprmLookupEditClass& vClass, Int64& vID, std::string& vText, TvqDBForm* vForm,
                 TLeachData vLeach) {
    vID = 0;
    vText.clear();
    if (!vClass) return false;
    std::unique_ptr<TprmLookupEdit> edit = vClass();
    if (!edit) return false;
    edit->SetLeach(vLeach);
    if (vForm != nullptr) vForm->DoCreateFindEdit(*edit);
    if (edit->ShowBrowser(vID, vText)) return true;
    vID = 0;
    return false;
}

bool GetEditData(const TprmLookupEditClass& vClass, Int64& vID, TvqDBForm* vForm, TLeachData vLeach) {
    std::string text;
    return GetEditData(vClass, vID, text, vForm, vLeach);
}

Int64 GetEditData(const TprmLookupEditClass& vClass, std::string& vText, TvqDBForm* vForm, TLeachData vLeach) {
    Int64 id = 0;
    (void)GetEditData(vClass, id, vText, vForm, vLeach);
    return id;
}

Int64 GetEditData(const TprmLookupEditClass& vClass, TvqDBForm* vForm, TLeachData vLeach) {
    Int64 id = 0;
    std::string text;
    (void)GetEditData(vClass, id, text, vForm, vLeach);
    return id;
}

// The recursive member is qualified by its table, so that a table with
// columns named like the walk's own ("ID", "Parent") reads no ambiguity; the
// walk unites without duplicates, so that parents stored in a loop end it.
TSQLText ParentIsSonSQL(const std::string& vTable, const std::string& vIDField, const std::string& vParentField,
                        Int64 vID, Int64 vParentID) {
    const TSQLText table = Quoted(vTable), id = Quoted(vIDField), parent = Quoted(vParentField);
    return prmSQL::FormatSQL("with recursive \"TreeCTE\"(\"ID\", \"Parent\") as\r\n"
                             "    (\r\n"
                             "      select %s, %s\r\n"
                             "      from %s\r\n"
                             "      where %s = %d\r\n"
                             "      union\r\n"
                             "      select %s.%s, %s.%s\r\n"
                             "      from %s\r\n"
                             "      join \"TreeCTE\"  on %s.%s = \"TreeCTE\".\"ID\"\r\n"
                             "    )\r\n"
                             "select \"ID\" from \"TreeCTE\"\r\n"
                             "where \"ID\" = %d",
                             {id, parent, table, id, vID, table, id, table, parent, table, table, parent, vParentID});
}

} // namespace vqDBCtrls

// ---------------------------------------------------------------- TvqDBForm

std::string TvqDBForm::GetIDSeqName() {
    return "Seq" + DBInfo().IDField;
}

TSQLText TvqDBForm::GetNewIDSQL() {
    const std::string& engine = prmSQL::Default_SQL_Engine().Name;
    if (engine == prmSQL::pgSQLEngine(false).Name)
        return prmSQL::FormatSQL("select nextval(%s)", {prmSQL::SQLStr(GetIDSeqName())});
    // A generator is named, not given as text: gen_id takes the name itself.
    if (engine == prmSQL::fbSQLEngine(false).Name)
        return prmSQL::FormatSQL("select gen_id(%s, 1) from rdb$database",
                                 {prmSQL::GDBName(TSQLName("Gen" + DBInfo().IDField))});
    return prmSQL::FormatSQL("select coalesce(max(%s), 0)+1 from %s", {prmSQL::GDBName(TSQLName(DBInfo().IDField)),
                                                                       prmSQL::GDBName(TSQLName(DBInfo().TableName))});
}

bool TvqDBForm::CheckParentIsSon(const std::string& vParentField, Int64 vParentID) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return false;
    const TSQLText sql = vqDBCtrls::ParentIsSonSQL(DBInfo().TableName, DBInfo().IDField, vParentField, ID(), vParentID);
    bool found = false;
    prmDBSQLHelper::Reading(*transaction, [&] { found = transaction->CreateCommand(sql.str())->Execute(true); });
    return found;
}

void TvqDBForm::InitPostValidators() {
    TExDBForm::InitPostValidators();
    const TprmDBInfo& info = DBInfo();
    if (info.ParentEdit != nullptr && info.ParentEdit->GetData() != 0)
        if (auto* bound = dynamic_cast<ISQLCommand*>(info.ParentEdit)) {
            const std::string field = bound->GetDBField();
            const Int64 parent = info.ParentEdit->GetData();
            TprmValidateItem::Create(parent == ID(), prmLangs::_(std::string(MsgParentIsSelf)), vkError,
                                     info.ParentEdit);
            // The record itself as parent is said once: its descendants are not asked for.
            if (parent != ID())
                TprmValidateItem::Create(CheckParentIsSon(field, parent), prmLangs::_(std::string(MsgParentIsSon)),
                                         vkError, info.ParentEdit);
        }
    // Blanks alone are no name: the edit writes them as none.
    if (info.NameEdit != nullptr)
        TprmValidateItem::Create(rtl::Trim(info.NameEdit->Text()).empty(), prmLangs::_(std::string(MsgNameRequired)),
                                 vkError, info.NameEdit);
}

void TvqDBForm::DoSelectNumber(Int64& Number) {
    auto form = TvqAutoForm::CreateNew<TvqNumberForm>(this);
    if (form->ShowModal() == mrOk && form->AsInteger() != 0) Number = form->AsInteger();
}

Int64 TvqDBForm::DoFind() {
    return vqDBCtrls::GetEditData(DBInfo().FindEditClass, this, lchAll);
}

// ---------------------------------------------------------------- TvqPGLookupEdit

TvqBrowseFormClass TvqPGLookupEdit::BrowserClass() {
    // Made once: naming the class builds a form of it.
    static const TvqBrowseFormClass browser = TvqBrowseFormClass::Of<TvqBrowseForm>();
    return browser;
}

void TvqPGLookupEdit::DoShowBrowser(Int64& vData, std::string& vText, bool& vPicked) {
    const TvqBrowseFormClass browser = BrowserClass();
    if (!browser.Create) return;
    std::unique_ptr<TvqBrowseForm> form = browser.Create();
    form->SetLookupEdit(this);
    vPicked = form->ShowModal() == mrOk && form->Data() != 0;
    if (vPicked) {
        vText = form->Text();
        vData = form->Data();
    } else {
        vText = form->FindEdit()->Text();
    }
}
