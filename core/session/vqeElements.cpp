#include "core/session/vqeElements.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>

namespace vqeElements {

// --- fields of a command's row -----------------------------------------------------------------

void ReadField(const TkvCustomField* Field, Integer& Value) {
    Value = kvFields::ReadAsInteger(Field);
}
void ReadField(const TkvCustomField* Field, Int64& Value) {
    Value = kvFields::ReadAsInt64(Field);
}
void ReadField(const TkvCustomField* Field, double& Value) {
    Value = kvFields::ReadAsDouble(Field);
}
void ReadField(const TkvCustomField* Field, Currency& Value) {
    Value = kvFields::ReadAsCurrency(Field);
}
void ReadField(const TkvCustomField* Field, bool& Value) {
    Value = kvFields::ReadAsBoolean(Field);
}
void ReadField(const TkvCustomField* Field, TDateTime& Value) {
    Value = kvFields::ReadAsDateTime(Field);
}
void ReadField(const TkvCustomField* Field, std::string& Value) {
    Value = kvFields::ReadAsString(Field);
}

const TkvcField* FindField(const TkvcFields& Fields, const char* Name, Int64& Place) {
    if (Place >= 0 && Place < Fields.Count()) {
        const TkvcField* field = Fields.Items(Place);
        if (field != nullptr && field->Column() != nullptr &&
            (field->Column()->Name() == Name || rtl::SameText(field->Column()->Name(), Name)))
            return field;
    }
    const TkvcField* found = Fields.Field(Name);
    Place = -1;
    for (Int64 i = 0; found != nullptr && i < Fields.Count(); ++i)
        if (Fields.Items(i) == found) Place = i;
    return found;
}

// --- values of a bag ---------------------------------------------------------------------------

void ReadParam(PDataString Data, Integer& Value) {
    Value = Data.AsInteger();
}
void ReadParam(PDataString Data, Int64& Value) {
    Value = Data.AsInt64();
}
void ReadParam(PDataString Data, double& Value) {
    Value = Data.AsDouble();
}
void ReadParam(PDataString Data, Currency& Value) {
    Value = Data.AsCurrency();
}
void ReadParam(PDataString Data, bool& Value) {
    Value = Data.AsBoolean();
}
void ReadParam(PDataString Data, TDateTime& Value) {
    Value = Data.AsDateTime();
}
void ReadParam(PDataString Data, std::string& Value) {
    Value = Data.AsString();
}

// --- members of a JSON object ------------------------------------------------------------------

namespace {

bool IsNested(const TJSONValue* Node) {
    return Node->DONKind() == TDON_Value::dkObject || Node->DONKind() == TDON_Value::dkArray;
}

// The scalar's text (a number's text as written) in a bag value of its own,
// so that the bag's exact readers apply; nothing for null and nested values.
template <typename T> void ReadScalar(const TJSONValue* Node, T& Value) {
    Value = T();
    if (pmpClasses::JsonIsNull(Node) || IsNested(Node)) return;
    DataString text = pmpClasses::JsonValueText(Node);
    ReadParam(PDataString(&text), Value);
}

} // namespace

void ReadJson(const TJSONValue* Node, Integer& Value) {
    ReadScalar(Node, Value);
}
void ReadJson(const TJSONValue* Node, Int64& Value) {
    ReadScalar(Node, Value);
}
void ReadJson(const TJSONValue* Node, double& Value) {
    ReadScalar(Node, Value);
    Value = std::round(Value * 10000) / 10000;
}
void ReadJson(const TJSONValue* Node, Currency& Value) {
    ReadScalar(Node, Value);
}
void ReadJson(const TJSONValue* Node, bool& Value) {
    if (Node->DONKind() == TDON_Value::dkBoolean) {
        Value = kvFields::ReadAsBoolean(Node);
        return;
    }
    ReadScalar(Node, Value);
}
void ReadJson(const TJSONValue* Node, TDateTime& Value) {
    ReadScalar(Node, Value);
}
void ReadJson(const TJSONValue* Node, std::string& Value) {
    if (pmpClasses::JsonIsNull(Node))
        Value.clear();
    else if (IsNested(Node))
        Value = pmpClasses::JsonText(Node);
    else
        Value = pmpClasses::JsonValueText(Node);
}

const TJSONValue* JsonMember(const TJSONValue* Json, std::string_view Name) {
    const auto* object = dynamic_cast<const TDON_Object*>(Json);
    if (object == nullptr) return nullptr;
    for (const TDON_Pair* pair : *object)
        if (rtl::SameText(pair->Name(), Name)) return pair->Value();
    return nullptr;
}

// --- the row of a key --------------------------------------------------------------------------

// The key is written as a number, so that an id past a 32-bit key's range
// (a bigint literal) matches no row where a bound parameter, typed as the
// column, would fail.
std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& Transaction, const std::string& Table,
                                        const std::vector<std::string>& Columns, Int64 ID) {
    const std::vector<TSQLName> fields(Columns.begin(), Columns.end());
    const TSQLText sql = "select " + prmSQL::GDBNames(fields) + " from " + prmSQL::GDBName(TSQLName(Table)) +
                         " where " + prmSQL::GDBName(fields.front()) + " = " + prmSQL::SQLNumber(ID);
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(sql.str());
    if (!command->Execute(true) || command->Done()) return nullptr;
    return command;
}

void RaiseNotKeyed(const std::string& Table) {
    throw Exception("Cannot read a row of \"" + Table + "\" by its key: the table is not keyed by its first column");
}

} // namespace vqeElements

// --- the column tables -------------------------------------------------------------------------

using vqeElements::TRecordTable;

const TRecordTable<TElementsRec>& TElementsRec::Table() {
    using R = TElementsRec;
    static const TRecordTable<R> table{"Elements",
                                       true,
                                       {{"ElmID", &R::ID},
                                        {"ElmClassName", &R::ClassName},
                                        {"ElmCode", &R::Code},
                                        {"ElmName", &R::Name},
                                        {"ElmIsBook", &R::IsBook},
                                        {"ElmParent", &R::Parent},
                                        {"ElmBarcode", &R::Barcode},
                                        {"ElmRefID", &R::RefID},
                                        {"ElmLevel", &R::Level},
                                        {"ElmInactive", &R::Inactive},
                                        {"ElmDepartment", &R::Department},
                                        {"ElmInfo", &R::Info},
                                        {"ElmImage", &R::Image},
                                        {"ElmLocation", &R::Location},
                                        {"ElmCreateDate", &R::CreateDate}}};
    return table;
}

const TRecordTable<TJournalsRec>& TJournalsRec::Table() {
    using R = TJournalsRec;
    static const TRecordTable<R> table{"Journals",
                                       true,
                                       {{"JurID", &R::ID},
                                        {"JurMuniment", &R::Muniment},
                                        {"JurRefID", &R::RefID},
                                        {"JurName", &R::Name},
                                        {"JurParent", &R::Parent},
                                        {"JurElement", &R::Element},
                                        {"JurDate", &R::Date},
                                        {"JurSession", &R::Session},
                                        {"JurDebit", &R::Debit},
                                        {"JurCredit", &R::Credit},
                                        {"JurNote", &R::Note},
                                        {"JurElmDebit", &R::ElmDebit},
                                        {"JurElmCredit", &R::ElmCredit},
                                        {"JurMunNumber", &R::MunNumber},
                                        {"JurCreateDate", &R::CreateDate},
                                        {"JurIsLocked", &R::IsLocked}}};
    return table;
}

const TRecordTable<TAttachmentsRec>& TAttachmentsRec::Table() {
    using R = TAttachmentsRec;
    static const TRecordTable<R> table{"Attachments",
                                       true,
                                       {{"AttID", &R::ID},
                                        {"AttGuid", &R::Guid},
                                        {"AttCode", &R::Code},
                                        {"AttRefMuniment", &R::RefMuniment},
                                        {"AttRefID", &R::RefID},
                                        {"AttRefNumber", &R::RefNumber},
                                        {"AttName", &R::Name},
                                        {"AttSize", &R::Size},
                                        {"AttExtension", &R::Extension},
                                        {"AttType", &R::TypeFld},
                                        {"AttOID", &R::OID},
                                        {"AttData", &R::Data},
                                        {"AttCaption", &R::Caption},
                                        {"AttNumber", &R::Number},
                                        {"AttNote", &R::Note},
                                        {"AttDate", &R::Date},
                                        {"AttSession", &R::Session},
                                        {"AttCreateDate", &R::CreateDate},
                                        {"AttxxxOID", &R::xxxOID}}};
    return table;
}

const TRecordTable<TActivitiesRec>& TActivitiesRec::Table() {
    using R = TActivitiesRec;
    static const TRecordTable<R> table{"Activities",
                                       false,
                                       {{"ActvUID", &R::UID},
                                        {"ActvSession", &R::Session},
                                        {"ActvGuid", &R::Guid},
                                        {"ActvRefUID", &R::RefUID},
                                        {"ActvRefID", &R::RefID},
                                        {"ActvRefNumber", &R::RefNumber},
                                        {"ActvName", &R::Name},
                                        {"ActvDate", &R::Date},
                                        {"ActvNote", &R::Note},
                                        {"ActvValue", &R::Value},
                                        {"ActvCreateDate", &R::CreateDate}}};
    return table;
}

const TRecordTable<TDscDataRec>& TDscDataRec::Table() {
    using R = TDscDataRec;
    static const TRecordTable<R> table{"DscData",
                                       false,
                                       {{"DscdGuid", &R::Guid},
                                        {"DscdVersion", &R::Version},
                                        {"DscdID", &R::ID},
                                        {"DscdNumber", &R::Number},
                                        {"DscdDescriptor", &R::Descriptor},
                                        {"DscdValue", &R::Value}}};
    return table;
}

const TRecordTable<TDscListsRec>& TDscListsRec::Table() {
    using R = TDscListsRec;
    static const TRecordTable<R> table{"DscLists",
                                       true,
                                       {{"DclID", &R::ID},
                                        {"DclName", &R::Name},
                                        {"DclDescriptor", &R::Descriptor},
                                        {"DclParent", &R::Parent},
                                        {"DclNumber", &R::Number}}};
    return table;
}

const TRecordTable<TMunimentsRec>& TMunimentsRec::Table() {
    using R = TMunimentsRec;
    static const TRecordTable<R> table{"Muniments",
                                       true,
                                       {{"MunID", &R::ID},
                                        {"MunName", &R::Name},
                                        {"MunCode", &R::Code},
                                        {"MunCategory", &R::Category},
                                        {"MunDocType", &R::DocType},
                                        {"MunGuid", &R::Guid},
                                        {"MunSubGuid", &R::SubGuid},
                                        {"MunIsInternal", &R::IsInternal},
                                        {"MunNumber", &R::Number},
                                        {"MunOptions", &R::Options},
                                        {"MunKind", &R::Kind},
                                        {"MunCosting", &R::Costing},
                                        {"MunData", &R::Data},
                                        {"MunColor", &R::Color}}};
    return table;
}

const TRecordTable<TModelsRec>& TModelsRec::Table() {
    using R = TModelsRec;
    static const TRecordTable<R> table{"Models",
                                       true,
                                       {{"MdlID", &R::ID},
                                        {"MdlGuid", &R::Guid},
                                        {"MdlElement", &R::Element},
                                        {"MdlCode", &R::Code},
                                        {"MdlName", &R::Name},
                                        {"MdlNote", &R::Note},
                                        {"MdlDate", &R::Date},
                                        {"MdlCreateDate", &R::CreateDate},
                                        {"MdlData", &R::Data},
                                        {"MdlInactive", &R::Inactive},
                                        {"MdlDepartment", &R::Department}}};
    return table;
}

const TRecordTable<TUploadsRec>& TUploadsRec::Table() {
    using R = TUploadsRec;
    static const TRecordTable<R> table{"Uploads",
                                       false,
                                       {{"UpsUUID", &R::UUID},
                                        {"UpsSession", &R::Session},
                                        {"UpsAgent", &R::Agent},
                                        {"UpsGuid", &R::Guid},
                                        {"UpsID", &R::ID},
                                        {"UpsNumber", &R::Number},
                                        {"UpsCode", &R::Code},
                                        {"UpsMessage", &R::Message},
                                        {"UpsIsError", &R::IsError},
                                        {"UpsKey", &R::Key},
                                        {"UpsData", &R::Data},
                                        {"UpsStatus", &R::Status},
                                        {"UpsCreateDate", &R::CreateDate}}};
    return table;
}

const TRecordTable<TRegistryRec>& TRegistryRec::Table() {
    using R = TRegistryRec;
    static const TRecordTable<R> table{"Registry",
                                       false,
                                       {{"RegGuid", &R::Guid},
                                        {"RegData", &R::Data},
                                        {"RegName", &R::Name},
                                        {"RegValue", &R::Value},
                                        {"RegCreateDate", &R::CreateDate}}};
    return table;
}

const TRecordTable<TEinvAgentsRec>& TEinvAgentsRec::Table() {
    using R = TEinvAgentsRec;
    static const TRecordTable<R> table{"EinvAgents",
                                       false,
                                       {{"EnvgUUID", &R::UUID},
                                        {"EnvgGuid", &R::Guid},
                                        {"EnvgName", &R::Name},
                                        {"EnvgDomain", &R::Domain},
                                        {"EnvgTaxNumber", &R::TaxNumber},
                                        {"EnvgParams", &R::Params},
                                        {"EnvgCompliance", &R::Compliance},
                                        {"EnvgProduction", &R::Production},
                                        {"EnvgDisabled", &R::Disabled},
                                        {"EnvgCreateDate", &R::CreateDate}}};
    return table;
}
