// Part of the unit vqeSessions: records and look-ups on the session's transaction.

#include "core/session/vqeSessions.h"

#include "core/session/vqeElements.h"

#include "core/maps/mapClasses.h"

#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include <functional>
#include <initializer_list>
#include <limits>

namespace {

using TBind = std::function<void(TkvcSQLCommand& Command)>;

bool IsConnected(TvqeSession& vSession) {
    TkvcSQLConnection* db = vSession.GetDB();
    return db != nullptr && db->Connected();
}

// Refuses any name that is not an identifier, connected or not.
void CheckNames(std::initializer_list<std::string_view> vNames) {
    for (std::string_view name : vNames)
        (void)vqe::SQLIdent(name);
}

std::string Ident(std::string_view vName) {
    return vqe::SQLIdent(vName).str();
}

// vSQL with vBind's values on a new command of one level of the session's
// transaction; vRead gets the command when a row is ready. False when not
// connected (nothing run).
bool RunCommand(TvqeSession& vSession, const std::string& vSQL, const TBind& vBind, const TBind& vRead = {}) {
    if (!IsConnected(vSession)) return false;
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(vSQL);
        if (vBind) vBind(Command);
        const bool row = Command.Execute(vRead != nullptr) && !Command.Done();
        if (row && vRead) vRead(Command);
    });
    return true;
}

// The first row's first field as text; "" without a row, for null or when not connected.
std::string FirstText(TvqeSession& vSession, const std::string& vSQL, const TBind& vBind) {
    std::string text;
    (void)RunCommand(vSession, vSQL, vBind, [&](TkvcSQLCommand& Command) {
        const TkvcField* field = Command.Fields()->Items(0);
        if (!field->GetIsNull()) text = kvFields::ReadAsString(field);
    });
    return text;
}

Int64 FirstInt64(TvqeSession& vSession, const std::string& vSQL, const TBind& vBind) {
    Int64 value = 0;
    (void)RunCommand(vSession, vSQL, vBind,
                     [&](TkvcSQLCommand& Command) { value = kvFields::ReadAsInt64(Command.Fields()->Items(0)); });
    return value;
}

TBind BindID(Int64 vID) {
    return [vID](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("ID"), vID); };
}

// One column of the "Elements" row of that id.
std::string ElementText(TvqeSession& vSession, const char* vColumn, Integer vID) {
    if (vID == 0) return {};
    return FirstText(vSession, "select \"" + std::string(vColumn) + "\" from \"Elements\" where \"ElmID\" = ?ID",
                     BindID(vID));
}

// How many random codes NewCodeID tries before it gives up.
constexpr int cCodeAttempts = 64;

} // namespace

Integer TvqeSession::CountTable(const std::string& vTable) {
    const std::string table = Ident(vTable);
    return static_cast<Integer>(FirstInt64(*this, "select count(*) from " + table, {}));
}

void TvqeSession::RunSQL(const TSQLText& vSQL) {
    RunSQL(vSQL, std::vector<std::pair<std::string, Variant>>());
}

void TvqeSession::RunSQL(const TSQLText& vFormat, TSQLArgs vArgs) {
    RunSQL(prmSQL::FormatSQL(vFormat, vArgs));
}

void TvqeSession::RunSQL(const TSQLText& vSQL, const std::vector<std::pair<std::string, Variant>>& vParams) {
    if (vSQL.empty()) return;
    prmSQL::RecentSQL(vSQL.View());
    if (!IsConnected(*this)) throw Exception("Cannot run SQL: the session is not connected");
    (void)RunCommand(*this, vSQL.str(), [&](TkvcSQLCommand& Command) {
        for (const auto& [name, value] : vParams) {
            TkvcParam* param = Command.Param(TSQLName(name).ParamName());
            if (param == nullptr)
                throw ESQLTextError("Cannot bind \"" + name + "\": the statement has no such parameter");
            param->SetValue(value);
        }
    });
}

Int64 TvqeSession::GetNextIDField64(const std::string& vField) {
    CheckNames({vField});
    // The schema makes sequences with unquoted names, so the name is passed
    // unquoted too and folds the same way ("SeqAttID" is seqattid).
    const std::string sequence = "Seq" + vField;
    return FirstInt64(*this, "select nextval(cast(?Seq as regclass))", [&](TkvcSQLCommand& C) {
        kvFields::WriteAsString(C.Param("Seq"), sequence);
    });
}

Integer TvqeSession::GetNextIDField(const std::string& vField) {
    const Int64 next = GetNextIDField64(vField);
    // A value past 32 bits would come back as another id, so it is refused;
    // a 64-bit key reads its sequence whole.
    if (next > std::numeric_limits<Integer>::max() || next < std::numeric_limits<Integer>::min())
        throw Exception("Cannot take the next id of \"" + vField + "\" as a 32-bit number: the sequence stands at " +
                        std::to_string(next));
    return static_cast<Integer>(next);
}

std::string TvqeSession::NewCodeID(const std::string& vTable, const std::string& vField) {
    const std::string sql = "select count(*) from " + Ident(vTable) + " where " + Ident(vField) + " = ?Code";
    if (!IsConnected(*this)) return {};
    for (int attempt = 0; attempt < cCodeAttempts; ++attempt) {
        const std::string code = prmStrings::MakeRandomHex(vqe::NewCodeLength);
        const Int64 used =
            FirstInt64(*this, sql, [&](TkvcSQLCommand& C) { kvFields::WriteAsString(C.Param("Code"), code); });
        if (used == 0) return code;
    }
    throw Exception("Cannot make a new code for \"" + vTable + "\".\"" + vField + "\": every code tried is taken");
}

std::string TvqeSession::LookupText(const std::string& vTable, const std::string& vKeyField,
                                    const std::string& vTextField, Int64 vID) {
    CheckNames({vTable, vKeyField, vTextField});
    if (vID == 0 || !IsConnected(*this)) return {};
    std::string text;
    TRExecute([&](TkvcSQLTransaction& Transaction) {
        text = vqe::LookupFieldText(Transaction, vTextField, vTable, vKeyField, vID);
    });
    return text;
}

bool TvqeSession::LookupElement(Integer vID, TElementsRec& vRec) {
    vRec.Clear();
    if (vID == 0 || !IsConnected(*this)) return false;
    TRExecute([&](TkvcSQLTransaction& Transaction) { vRec = TElementsRec::Create(Transaction, vID); });
    return vRec.ID != 0;
}

std::string TvqeSession::LookupElmName(Integer vID) {
    return ElementText(*this, "ElmName", vID);
}

TmapPoint TvqeSession::GetElmLocation(Integer vID) {
    return TmapPoint(ElementText(*this, "ElmLocation", vID), 16);
}

void TvqeSession::SetElmLocation(Integer vID, const TmapPoint& vLocation) {
    if (vID == 0) return;
    const std::string text = vLocation.AsString();
    (void)RunCommand(*this, "update \"Elements\" set \"ElmLocation\" = ?Location where \"ElmID\" = ?ID",
                     [&](TkvcSQLCommand& Command) {
                         kvFields::WriteAsInt64(Command.Param("ID"), vID);
                         kvFields::WriteAsString(Command.Param("Location"), text);
                         if (text.empty()) Command.Param("Location")->Clear(); // a text null
                     });
}

TmapPoint TvqeSession::DefLocation() const {
    return TmapPoint(prmEngines::OptionManager()->GetOption("aoptDefLocation")->AsString(), 16);
}

std::string TvqeSession::LookupElmCodeName(Integer vID) {
    std::string text;
    if (vID == 0) return text;
    (void)RunCommand(*this, "select \"ElmCode\", \"ElmName\" from \"Elements\" where \"ElmID\" = ?ID", BindID(vID),
                     [&](TkvcSQLCommand& Command) {
                         text = prmStrings::MergeCode(kvFields::ReadAsString(Command.Fields()->Items(0)),
                                                      kvFields::ReadAsString(Command.Fields()->Items(1)));
                     });
    return text;
}

std::string TvqeSession::LookupElmBarcode(Integer vID) {
    return ElementText(*this, "ElmBarcode", vID);
}

TElmInfo TvqeSession::LookupElmInfo(Integer vID) {
    TElmInfo info;
    if (vID == 0) return info;
    (void)RunCommand(*this,
                     "select \"ElmID\", \"ElmIsBook\", \"ElmParent\", \"ElmName\", \"ElmCode\", \"ElmDepartment\" "
                     "from \"Elements\" where \"ElmID\" = ?ID",
                     BindID(vID), [&](TkvcSQLCommand& Command) {
                         const TkvcFields* fields = Command.Fields();
                         info.ID = kvFields::ReadAsInteger(fields->Items(0));
                         info.IsBook = kvFields::ReadAsBoolean(fields->Items(1));
                         info.Parent = kvFields::ReadAsInteger(fields->Items(2));
                         info.Name = kvFields::ReadAsString(fields->Items(3));
                         info.Code = kvFields::ReadAsString(fields->Items(4));
                         info.Department = kvFields::ReadAsInteger(fields->Items(5));
                     });
    return info;
}

std::string TvqeSession::ElementsTreeArr(Integer vID) {
    if (vID == 0) return {};
    return FirstText(*this, "select fnElmdTreeIDs(?ID)", BindID(vID));
}

std::string TvqeSession::LookupElmTree(Integer vID) {
    if (vID == 0 || !IsConnected(*this)) return {};
    const std::string tree = ElementsTreeArr(vID);
    return tree.empty() || tree == "{}" ? "{-1}" : tree;
}

Integer TvqeSession::SpeedInsert(const std::string& vName, const std::string& vTable, const std::string& vKeyField,
                                 const std::string& vNameField) {
    return SpeedInsert(vName, 0, vTable, vKeyField, vNameField, {}, {}, {});
}

Integer TvqeSession::SpeedInsert(const std::string& vName, Integer vParent, const std::string& vTable,
                                 const std::string& vKeyField, const std::string& vNameField,
                                 const std::string& vParentField, const std::vector<std::string>& vExtraNames,
                                 const std::vector<Variant>& vExtraValues) {
    if (vExtraNames.size() != vExtraValues.size())
        throw Exception("Cannot insert into \"" + vTable + "\": " + std::to_string(vExtraNames.size()) +
                        " extra fields but " + std::to_string(vExtraValues.size()) + " values");
    std::string fields = Ident(vNameField);
    std::string values = "?Name";
    if (!vParentField.empty()) {
        fields += ", " + Ident(vParentField);
        values += ", ?Parent";
    }
    for (size_t i = 0; i < vExtraNames.size(); ++i) {
        fields += ", " + Ident(vExtraNames[i]);
        values += ", ?P" + std::to_string(i);
    }
    const std::string sql =
        "insert into " + Ident(vTable) + " (" + fields + ") values (" + values + ") returning " + Ident(vKeyField);
    if (vName.empty()) return 0;
    return static_cast<Integer>(FirstInt64(*this, sql, [&](TkvcSQLCommand& Command) {
        kvFields::WriteAsString(Command.Param("Name"), vName);
        if (!vParentField.empty()) kvFields::WriteAsInteger(Command.Param("Parent"), vParent);
        for (size_t i = 0; i < vExtraValues.size(); ++i)
            Command.Param("P" + std::to_string(i))->SetValue(vExtraValues[i]);
    }));
}

bool TvqeSession::DeleteID(const std::string& vTable, const std::string& vKeyField, Int64 vKey) {
    const std::string sql = "delete from " + Ident(vTable) + " where " + Ident(vKeyField) + " = ?Key";
    if (vKey == 0) return false;
    return RunCommand(*this, sql, [&](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("Key"), vKey); });
}

bool TvqeSession::DeleteID(const std::string& vTable, const std::string& vKeyField, const std::string& vKey) {
    const std::string sql = "delete from " + Ident(vTable) + " where " + Ident(vKeyField) + " = ?Key";
    if (vKey.empty()) return false;
    return RunCommand(*this, sql,
                      [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("Key"), vKey); });
}

std::string TvqeSession::GenerateCode(const std::string& vTable, Integer vParent) {
    CheckNames({vTable});
    if (vParent == 0) return {};
    return FirstText(*this, "select fnNewElmCode(?Table, ?Parent)", [&](TkvcSQLCommand& Command) {
        kvFields::WriteAsString(Command.Param("Table"), vTable);
        kvFields::WriteAsInteger(Command.Param("Parent"), vParent);
    });
}

std::string TvqeSession::DptArrayAgg(Integer vDepartment) {
    if (vDepartment == 0) return {};
    return FirstText(*this,
                     "select coalesce(array_agg(\"ElmID\" order by \"ElmID\")::text, '{-1}') from \"Elements\" "
                     "where \"ElmDepartment\" = ?ID",
                     BindID(vDepartment));
}
