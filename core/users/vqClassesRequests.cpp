// Report requests and key arrays of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <limits>

// ============================================================================
// Requests
// ============================================================================

TvqDBRequest::TvqDBRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD)
    : TpmrRequest(AReport, AName), CMD(ACMD) {}

// ADataFld names the column that GetAsData reads, apart from the one read for the displayed value.
TvqDBRequest::TvqDBRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                           const std::string& ADataFld, const std::string& AFieldName)
    : TpmrRequest(AReport, AName), CMD(ACMD), DataFld(ADataFld), FieldName(AFieldName) {}

// Tells two cases apart: without a command or an open result it returns nullptr, which goes on to
// the kvFields readers, while an open result lacking the column throws, so a misspelt name shows
// up at once.
TkvcField* TvqDBRequest::ReadField(const std::string& vName) const {
    if (CMD == nullptr || CMD->Fields() == nullptr) return nullptr;
    TkvcField* field = CMD->Field(vName);
    if (field == nullptr)
        throw EvqRequestError(
            rtl::Format("Cannot read the field \"%s\" of the request \"%s\": the command has none", {vName, Name()}));
    return field;
}

// With AutoTrans on, the column's text serves as a message key. Text that IsMsgText accepts is
// translated as it stands; other text gets the prefix first, so "Total" is looked up as
// "msgTotal". Empty text is returned early, since it would otherwise become the bare key "msg".
std::string TvqDBRequest::GetAsString() {
    std::string text = kvFields::ReadAsString(ReadField(ReadName()));
    if (!AutoTrans || text.empty()) return text;
    return prmLangs::IsMsgText(text) ? prmLangs::_(text) : prmLangs::_("msg" + text);
}

Integer TvqDBRequest::GetAsInteger() {
    return kvFields::ReadAsInteger(ReadField(ReadName()));
}

bool TvqDBRequest::GetAsBoolean() {
    return kvFields::ReadAsBoolean(ReadField(ReadName()));
}

Currency TvqDBRequest::GetAsCurrency() {
    return kvFields::ReadAsCurrency(ReadField(ReadName()));
}

double TvqDBRequest::GetAsDouble() {
    return kvFields::ReadAsDouble(ReadField(ReadName()));
}

TDateTime TvqDBRequest::GetAsDateTime() {
    return kvFields::ReadAsDateTime(ReadField(ReadName()));
}

// Without a data column the value is 0 and the command is not touched.
Int64 TvqDBRequest::GetAsData() {
    return DataFld.empty() ? 0 : kvFields::ReadAsInt64(ReadField(DataFld));
}

// Only the address of the array is kept, so the array must outlive the request. It may be filled
// after this constructor, because entries are read when the text is asked for.
TvqDBKeyRequest::TvqDBKeyRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                                 const TKeyArray& AKeyArray)
    : TvqDBRequest(AReport, AName, ACMD), KeyArray(&AKeyArray) {}

TvqDBKeyRequest::TvqDBKeyRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                                 const TLookupDictionary* ADic)
    : TvqDBRequest(AReport, AName, ACMD), Dic(ADic) {}

namespace {

// The dictionary's text; "" for a key outside 32 bits or not in it.
std::string DictionaryText(const TLookupDictionary* vDic, Int64 vKey) {
    // The range test must come before the cast to 32 bits. Without it, key 4294967297 would
    // typically shrink to 1 and show the text of an unrelated entry.
    if (vDic == nullptr || vKey < std::numeric_limits<Integer>::min() || vKey > std::numeric_limits<Integer>::max())
        return {};
    return vDic->GetData(static_cast<Integer>(vKey));
}

} // namespace

// The key is read from the column named like the request itself, not from DataFld.
Int64 TvqDBKeyRequest::GetAsData() {
    return kvFields::ReadAsInt64(ReadField(Name()));
}

// A dictionary takes precedence over a key array. In an array the key is the index: with 42
// entries, keys 0 to 41 are found, while -1 and 42 give empty text.
std::string TvqDBKeyRequest::GetAsString() {
    const Int64 id = GetAsData();
    if (Dic != nullptr) return DictionaryText(Dic, id);
    if (KeyArray == nullptr || id < 0 || id >= static_cast<Int64>(KeyArray->size())) return {};
    const TKeyRec& entry = (*KeyArray)[static_cast<size_t>(id)];
    return prmStrings::MergeCode(entry.Code, entry.Name);
}

// AData becomes the base class's data column, so GetAsData reads that column while the text is
// looked up with the key in the column named like the request.
TvqDBDataKeyRequest::TvqDBDataKeyRequest(TpmrCustomReport* AReport, const std::string& AName, const std::string& AData,
                                         TkvcSQLCommand* ACMD, const TLookupDictionary* ADic)
    : TvqDBRequest(AReport, AName, ACMD, AData), Dic(ADic) {}

std::string TvqDBDataKeyRequest::GetAsString() {
    return DictionaryText(Dic, kvFields::ReadAsInt64(ReadField(Name())));
}

// Binds to one parameter set for good; the set must outlive the request.
TvqParamsRequest::TvqParamsRequest(TpmrCustomReport* AReport, const std::string& AName, TManagedParams& AParams,
                                   const std::string& ADataName, const std::string& AParamName)
    : TpmrRequest(AReport, AName), DataName(ADataName), ParamName(AParamName), FParams(&AParams) {}

// Stores the address of the caller's pointer instead of the set. The pointer variable itself must
// therefore stay alive as long as the request.
TvqParamsRequest::TvqParamsRequest(TpmrCustomReport* AReport, const std::string& AName, PManagedParams& AParams,
                                   const std::string& ADataName, const std::string& AParamName)
    : TpmrRequest(AReport, AName), DataName(ADataName), ParamName(AParamName), FParamsRef(&AParams) {}

// Without a parameter set this gives a default PDataString, so the getters below need no null test
// of their own.
PDataString TvqParamsRequest::Data(const std::string& vName) const {
    TManagedParams* params = Params();
    return params != nullptr ? params->GetData(vName) : PDataString();
}

// The parameter is named by ParamName, or by the request's own name when that is empty.
PDataString TvqParamsRequest::Own() const {
    return Data(ParamName.empty() ? Name() : ParamName);
}

std::string TvqParamsRequest::GetAsString() {
    return Own().AsString();
}

Integer TvqParamsRequest::GetAsInteger() {
    return Own().AsInteger();
}

bool TvqParamsRequest::GetAsBoolean() {
    return Own().AsBoolean();
}

Currency TvqParamsRequest::GetAsCurrency() {
    return Own().AsCurrency();
}

double TvqParamsRequest::GetAsDouble() {
    return Own().AsDouble();
}

TDateTime TvqParamsRequest::GetAsDateTime() {
    return Own().AsDateTime();
}

// DataName can point to a second parameter that holds the key behind the displayed value; without
// it the value's own parameter is read as a number.
Int64 TvqParamsRequest::GetAsData() {
    if (!DataName.empty()) return Data(DataName).AsInt64();
    return Own().AsInt64();
}

// ============================================================================
// Key arrays
// ============================================================================

namespace {

// The highest vFieldName of the table (of the rows vWhere keeps); false when
// the statement gave no row. NULL reads 0.
bool ReadMaxID(TkvcSQLTransaction* vTransaction, const std::string& vTableName, const std::string& vFieldName,
               const TSQLText& vWhere, Int64& vMaxID) {
    // Both names pass through GDBName, while vWhere is appended as given, so the caller must
    // supply a finished condition without the word "where".
    TSQLText sql = TSQLText("select Max(") + prmSQL::GDBName(TSQLName(vFieldName)) + TSQLText(") from ") +
                   prmSQL::GDBName(TSQLName(vTableName));
    if (!vWhere.empty()) sql += TSQLText("\nwhere ") + vWhere;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction->CreateCommand(sql.str());
    // Set before the statement runs, so the caller gets 0 even when the result is false.
    vMaxID = 0;
    if (!command->Execute(true)) return false;
    TkvcFields* fields = command->Fields();
    vMaxID = fields != nullptr && fields->Count() > 0 ? kvFields::ReadAsInt64(fields->Items(0)) : 0;
    return true;
}

// The number of entries for a highest ID; refused past the limit.
size_t CheckedSize(const std::string& vTableName, const std::string& vFieldName, Int64 vMaxID) {
    // The limit can change at run time; it is read once so that the test and the message use the
    // same number.
    const Int64 limit = vqClasses::MaxKeyArraySize.load();
    if (vMaxID >= limit)
        throw EvqKeyArrayLimit(rtl::Format("Cannot load the keys of \"%s\": its highest %s is %d, and a key array "
                                           "holds at most %d entries (setting vqClasses::MaxKeyArraySize)",
                                           {vTableName, vFieldName, vMaxID, limit}));
    // IDs are used directly as indexes, so one more entry than the highest ID is needed: a highest
    // ID of 41 gives 42 entries, 0 to 41. With a limit of 100, ID 99 is still accepted and 100 is
    // refused. vMaxID must not be negative.
    return static_cast<size_t>(vMaxID) + 1;
}

// The fields of a result looked up once by name (a result keeps its field
// objects from row to row; looked up again when the engine makes new ones).
class TRowFields {
public:
    explicit TRowFields(std::vector<std::string> vNames) : FNames(std::move(vNames)), FFields(FNames.size()) {}
    const TkvcField* operator[](size_t vIndex) const { return FFields[vIndex]; }
    void Bind(const TkvcSQLCommand& vCommand) {
        // Called for each row, but the names are looked up only when the result's field collection
        // is a different object. This keeps lookups by name out of the row loop.
        if (vCommand.Fields() == FBound) return;
        FBound = vCommand.Fields();
        // An empty name stands for a column that was not asked for and leaves a null pointer,
        // which the fill loops test before reading.
        for (size_t i = 0; i < FNames.size(); ++i)
            FFields[i] = FNames[i].empty() ? nullptr : vCommand.Field(FNames[i]);
    }

private:
    // FNames must stay declared before FFields: members are initialised in this order, and the
    // constructor sizes FFields from FNames.
    std::vector<std::string> FNames;
    std::vector<TkvcField*> FFields;
    const TkvcFields* FBound = nullptr;
};

// The entry of the row's ID, or nullptr (the row is counted) when the array
// has none.
template <typename TArray>
typename TArray::pointer EntryOf(TArray& vArray, const TkvcField* vIDField, Int64& vSkipped) {
    // Guards the index for both array types. For an array of 42 entries, a row with ID 42 or -1 is
    // counted in vSkipped and the fill goes on. Such a row can appear if it is added between
    // reading the highest ID and reading the rows.
    const Int64 id = kvFields::ReadAsInt64(vIDField);
    if (id < 0 || id >= static_cast<Int64>(vArray.size())) {
        ++vSkipped;
        return nullptr;
    }
    return &vArray[static_cast<size_t>(id)];
}

// Writes one line with the total for the whole fill, and nothing when no row was skipped.
void LogSkipped(const std::string& vTableName, Int64 vSkipped) {
    if (vSkipped > 0)
        prmClasses::LogWriteln("Key array of \"%s\": %d rows without an entry skipped (ID negative or above the "
                               "highest read)",
                               {vTableName, vSkipped});
}

} // namespace

namespace vqClasses {

// Clears the array first, so it is empty if the query gives no row or the size is refused. A
// highest ID of 0 or below still yields one entry, index 0; since NULL reads as 0, that includes a
// table without rows.
bool InitKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& FieldName,
                  TKeyArray& KeyArray, const TSQLText& Where) {
    KeyArray.clear();
    Int64 maxID = 0;
    if (!ReadMaxID(Transaction, TableName, FieldName, Where, maxID)) return false;
    KeyArray.resize(CheckedSize(TableName, FieldName, std::max<Int64>(maxID, 0)));
    return true;
}

// Loads names, and on request codes, tags and data, into an array indexed by ID. Where a key
// occurs in several rows, the last row read overwrites the earlier ones.
void FillKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                  const std::string& NameField, TKeyArray& KeyArray, const std::string& CodeField,
                  const std::string& TagField, const std::string& DataField, const TSQLText& Where) {
    // The size is taken from the whole table, without Where. Keys that the condition leaves out
    // therefore still have an entry, only one that the loop never marks with Hit.
    if (!InitKeyArray(Transaction, TableName, IDField, KeyArray)) return;

    TSQLGather gather(TSQLName{TableName});
    gather.RegisterField(TSQLName{IDField});
    gather.RegisterField(TSQLName{NameField});
    // The optional columns get fixed aliases, and the lookup below must use exactly these names.
    if (!CodeField.empty()) gather.RegisterField(TSQLName{CodeField}, false, "CodeFld");
    if (!TagField.empty()) gather.RegisterField(TSQLName{TagField}, false, "TagFld");
    if (!DataField.empty()) gather.RegisterField(TSQLName{DataField}, false, "DataFld");
    // The condition narrows only the rows that are read, not the size of the array.
    gather.FilterCustom(Where, "and");

    std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(gather.MakeSelectSQL().str());
    // The order must match the list of names handed to TRowFields, because these values index it.
    enum { fID, fName, fCode, fTag, fData };
    TRowFields fields({IDField, NameField, CodeField.empty() ? "" : "CodeFld", TagField.empty() ? "" : "TagFld",
                       DataField.empty() ? "" : "DataFld"});
    Int64 skipped = 0;
    for (bool more = command->Execute(true); more; more = command->Next()) {
        fields.Bind(*command);
        TKeyRec* entry = EntryOf(KeyArray, fields[fID], skipped);
        if (entry == nullptr) continue;
        entry->Name = kvFields::ReadAsString(fields[fName]);
        // Columns that were not asked for have no field, so their members keep the values that
        // resize gave them.
        if (fields[fCode] != nullptr) entry->Code = kvFields::ReadAsString(fields[fCode]);
        if (fields[fTag] != nullptr) entry->Tag = kvFields::ReadAsInteger(fields[fTag]);
        if (fields[fData] != nullptr) entry->Data = kvFields::ReadAsInteger(fields[fData]);
        // Marks the entry as backed by a row, which tells a real key from a gap in the numbering.
        entry->Hit = 1;
    }
    LogSkipped(TableName, skipped);
}

// Builds the condition from a format and its arguments, then hands over to the overload above.
// Here the condition comes before the optional column names, so the argument order differs between
// the two.
void FillKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                  const std::string& NameField, TKeyArray& KeyArray, const TSQLText& WhereFormat, TSQLArgs WhereArgs,
                  const std::string& CodeField, const std::string& TagField, const std::string& DataField) {
    FillKeyArray(Transaction, TableName, IDField, NameField, KeyArray, CodeField, TagField, DataField,
                 prmSQL::FormatSQL(WhereFormat, WhereArgs));
}

// Unlike InitKeyArray, a highest ID of 0 or below leaves the array empty, without an entry for
// index 0, and the caller gets no result telling why.
void InitDataKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& FieldName,
                      TDataKeyArray& DataKeyArray, const TSQLText& Where) {
    DataKeyArray.clear();
    Int64 maxID = 0;
    if (ReadMaxID(Transaction, TableName, FieldName, Where, maxID) && maxID > 0)
        DataKeyArray.resize(CheckedSize(TableName, FieldName, maxID));
}

void FillDataKeyArray(TkvcSQLTransaction* Transaction, const std::string& TableName, const std::string& IDField,
                      const std::string& DataField, TDataKeyArray& DataKeyArray, const std::string& TagField,
                      const std::string& ValueField, const TSQLText& Where) {
    // Here the condition also sets the size: if it keeps only the IDs 5 and 9, the array has 10
    // entries. The same Where must be used for the rows below, or IDs above that size would be
    // skipped.
    InitDataKeyArray(Transaction, TableName, IDField, DataKeyArray, Where);

    TSQLGather gather(TSQLName{TableName});
    gather.RegisterField(TSQLName{IDField});
    gather.RegisterField(TSQLName{DataField});
    gather.RegisterField(TSQLName{TagField});
    gather.RegisterField(TSQLName{ValueField});
    gather.FilterCustom(Where, "and");

    std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(gather.MakeSelectSQL().str());
    // Indexes the names on the next line, so both must be kept in the same order.
    enum { fID, fData, fTag, fValue };
    TRowFields fields({IDField, DataField, TagField, ValueField});
    Int64 skipped = 0;
    // The rows are read even when the array came out empty; each one is then counted as skipped
    // and reported in the log.
    for (bool more = command->Execute(true); more; more = command->Next()) {
        fields.Bind(*command);
        TDataKeyArrayRec* entry = EntryOf(DataKeyArray, fields[fID], skipped);
        if (entry == nullptr) continue;
        // Data is read as a 32-bit Integer, while the tag is read as Int64 and the value as
        // Currency. The tag and value are set only if their column was named.
        entry->Data = kvFields::ReadAsInteger(fields[fData]);
        if (fields[fTag] != nullptr) entry->Tag = kvFields::ReadAsInt64(fields[fTag]);
        if (fields[fValue] != nullptr) entry->Value = kvFields::ReadAsCurrency(fields[fValue]);
        entry->Hit = 1;
    }
    LogSkipped(TableName, skipped);
}

} // namespace vqClasses
