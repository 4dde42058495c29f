// SQL makers, generators and their registries; the field type mapping.

#include "framework/sql/prmSQLMakers.h"

#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>

// --- generators ---------------------------------------------------------------------------

bool TCustomSQLGenerator::AcceptItem(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions) {
    // DoAcceptItem is the descendants' veto and comes first, so a refusal there holds in every
    // mode. The name test below runs only for dmNone and ignores case, so "synclogs" is refused as
    // well.
    if (!DoAcceptItem(vItem, vOptions)) return false;
    if (vOptions.Mode != dmNone) return true;
    for (const char* syncName : {"Syncs", "SyncLogs", "viewSyncLogs"})
        if (rtl::SameText(vItem->Name(), syncName)) return false;
    return true;
}

void TCustomSQLGenerator::GenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) {
    if (!AcceptItem(vItem, vOptions)) return;
    // smfOnlyIndexes is tested first and returns, so it wins when smfNoIndexes is set too. With
    // neither flag the object statements come before the index statements, which need the objects
    // to exist.
    if (vOptions.Flags.Contains(smfOnlyIndexes)) {
        DoGenerateIndexSQL(vItem, vBuffer, vOptions);
        return;
    }
    DoGenerateSQL(vItem, vBuffer, vOptions);
    if (!vOptions.Flags.Contains(smfNoIndexes)) DoGenerateIndexSQL(vItem, vBuffer, vOptions);
}

// Reads the engine of the owning maker, so it needs a non-null FSQLMaker whose Created has already
// set SQLEngine. The temporary generator that SQLGeneratorClass builds on a null maker must not
// call this.
TSQLText TCustomSQLGenerator::DBName(const std::string& vName) const {
    return FSQLMaker->SQLEngine.DBName(TSQLName(vName));
}

// Runs the whole list of accepted items before GenerateSQL goes on to the indexes. The output is
// therefore all objects of the classing first, then all their indexes, not object and index in
// pairs.
void TCustomClassingGenerator::DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                             const TSQLMakerOptions& vOptions) {
    TCustomSQLGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
    ForEachAccepted(vItem, vOptions, [&](TprmSQLItem* Item) { GenerateItemSQL(Item, vBuffer, vOptions); });
}

void TCustomClassingGenerator::DoGenerateIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                  const TSQLMakerOptions& vOptions) {
    TCustomSQLGenerator::DoGenerateIndexSQL(vItem, vBuffer, vOptions);
    ForEachAccepted(vItem, vOptions, [&](TprmSQLItem* Item) { GenerateItemIndexSQL(Item, vBuffer, vOptions); });
}

void TCustomClassingGenerator::ForEachAccepted(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                                               const std::function<void(TprmSQLItem*)>& Proc) {
    // The list belongs to this call and is freed on return, so Proc must not keep hold of it.
    // AcceptItem is asked again for each entry because GenerateSQL has tested only the item it was
    // started on.
    const std::unique_ptr<TprmSQLList> items = vItem->EnumClassing(ClassSupportName());
    for (TprmSQLItem* item : *items)
        if (AcceptItem(item, vOptions)) Proc(item);
}

// Without NeedVars the text goes straight into vBuffer. Otherwise it is collected in a private
// buffer, so that UpdateVars works on this item's text alone and not on what earlier items left in
// vBuffer. If Generate throws, nothing of the private part reaches vBuffer. Object and index
// passes each come through here, so each loads the variables anew.
void TCustomClassingGenerator::GenerateThrough(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                               const std::function<void(TprmSQLBuffer&)>& Generate) {
    if (!NeedVars()) {
        Generate(vBuffer);
        return;
    }
    TprmSQLBuffer part;
    part.LoadVariables(vItem);
    Generate(part);
    part.UpdateVars(vItem, this);
    vBuffer.Write(part.GetAsString());
}

void TCustomClassingGenerator::GenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                               const TSQLMakerOptions& vOptions) {
    GenerateThrough(vItem, vBuffer, [&](TprmSQLBuffer& Buffer) { DoGenerateItemSQL(vItem, Buffer, vOptions); });
}

void TCustomClassingGenerator::GenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                    const TSQLMakerOptions& vOptions) {
    GenerateThrough(vItem, vBuffer, [&](TprmSQLBuffer& Buffer) { DoGenerateItemIndexSQL(vItem, Buffer, vOptions); });
}

// An item without a "Model" parameter uses its own script. Otherwise the model is looked up by
// name from the root, and a missing root or model gives an empty text, not the item's own script.
std::string TCustomClassingGenerator::GetScriptText(TprmSQLItem* vItem) {
    const std::string modelName = vItem->GetParam("Model");
    if (modelName.empty()) return prmSQLItems::ScriptText(*vItem);
    TprmSQLItem* root = vItem->Root();
    TprmSQLItem* model = root ? root->FindItem("Model", modelName) : nullptr;
    if (model == nullptr) return {};
    std::string text = prmSQLItems::ScriptText(*model);
    for (const std::string& part : prmStrings::GetPartArr(vItem->GetParam("Replaces"), u';')) {
        // Each part is split at its first comma: "X,Y,Z" replaces "X" with "Y,Z". A part without a
        // comma is ignored.
        const size_t comma = part.find(',');
        if (comma == std::string::npos) continue;
        const std::string from = part.substr(0, comma);
        const std::string to = part.substr(comma + 1);
        // An empty search text would match at every position without moving start, and the loop
        // below would never end. A pair with an empty replacement is skipped too, so it leaves the
        // text as it is.
        if (from.empty() || to.empty()) continue;
        std::string replaced;
        size_t start = 0;
        // The search resumes after each match in the source text, so inserted text is not searched
        // again by the same pair: "A,AA" turns "ABA" into "AABAA" and stops. Later pairs do see
        // earlier results: "a,b;b,c" turns "a" into "c".
        for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
            replaced.append(text, start, found - start);
            replaced += to;
            start = found + from.size();
        }
        // Copies the tail after the last match. With no match start is still 0, and the whole text
        // is kept.
        replaced.append(text, start, std::string::npos);
        text = std::move(replaced);
    }
    return text;
}

void TCustomTableGenerator::DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                   const TSQLMakerOptions& vOptions) {
    TCustomClassingGenerator::DoGenerateItemIndexSQL(vItem, vBuffer, vOptions);
    // Under GenerateSQL this is reached only for a master or slave database, since AcceptItem
    // drops the table for dmNone.
    if (vItem->Name() == "SyncLogs") DoGenerateSyncLogsIndexSQL(vItem, vBuffer, vOptions);
}

TCustomSQLGenerator* TCustomSQLGenerators::Find(TSQLGeneratorClass vClass) const {
    if (vClass == nullptr) return nullptr;
    // Compares class names through the virtual ClassName, so a descendant that overrides it is not
    // found under its ancestor's class.
    for (TCustomSQLGenerator* generator : *this)
        if (generator->ClassName() == vClass->ClassName) return generator;
    return nullptr;
}

Integer TSQLGenClasses::Add(TSQLGeneratorClass vClass) {
    if (vClass == nullptr) return -1;
    FItems.push_back(vClass);
    return Count() - 1;
}

void TSQLGenClasses::Add(const std::vector<TSQLGeneratorClass>& vClasses) {
    for (TSQLGeneratorClass generatorClass : vClasses)
        (void)Add(generatorClass);
}

// --- makers -------------------------------------------------------------------------------

TCustomSQLMaker::TCustomSQLMaker(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions)
    : FItem(vItem), FOptions(vOptions), FOptionsGiven(true) {}

TCustomSQLMaker::~TCustomSQLMaker() = default;

// Kept apart from the constructors because EnumGenerators and GetSQLEngine are virtual, and a base
// constructor would not reach the overrides. The class list must exist before EnumGenerators,
// which fills it through GenClasses().
void TCustomSQLMaker::Created() {
    TObject::Created();
    FGenClasses = std::make_unique<TSQLGenClasses>();
    EnumGenerators();
    if (!FOptionsGiven) FOptions = TSQLMakerOptions::Create(u'^', dmNone, {});
    SQLEngine = GetSQLEngine();
}

TSQLEngine TCustomSQLMaker::GetSQLEngine() const {
    // Renames a local copy, so the shared plan engine keeps its own name.
    TSQLEngine engine = prmSQL::planSQLEngine();
    engine.Name = "Plan";
    return engine;
}

// Runs the generator classes in the order they were added, all writing into the same buffer. The
// buffer's separator is left to the caller; the overloads that return a buffer set it from the
// options.
void TCustomSQLMaker::GenerateSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions, TprmSQLBuffer& vBuffer) {
    if (vItem == nullptr) throw ESQLSchemaError("Cannot generate SQL: the maker was given no schema item");
    for (Integer i = 0; i < FGenClasses->Count(); ++i) {
        TSQLGeneratorClass generatorClass = FGenClasses->GetItems(i);
        if (!generatorClass->SupportItem(vItem)) continue;
        std::unique_ptr<TCustomSQLGenerator> generator = generatorClass->Create(this);
        // An item that reports no root serves as its own, so the generator is always attached
        // somewhere.
        TprmSQLItem* root = vItem->Root();
        if (root == nullptr) root = vItem;
        // The root carries the generator only while it runs, so that items
        // write their names in this dialect.
        root->SetSQLGenerator(generator.get());
        // Declared after generator and so destroyed before it: the root's pointer is cleared while
        // the generator still exists, also when GenerateSQL throws.
        const rtl::TScopeExit unset([root]() noexcept { root->SetSQLGenerator(nullptr); });
        generator->GenerateSQL(vItem, vBuffer, vOptions);
    }
}

std::unique_ptr<TprmSQLBuffer> TCustomSQLMaker::GenerateSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions) {
    auto buffer = std::make_unique<TprmSQLBuffer>();
    buffer->SetSeparator(vOptions.Separator);
    GenerateSQL(vItem, vOptions, *buffer);
    return buffer;
}

std::unique_ptr<TprmSQLBuffer> TCustomSQLMaker::GenerateSQL(TprmSQLItem* vItem) {
    return GenerateSQL(vItem, FOptions);
}

std::unique_ptr<TprmSQLBuffer> TCustomSQLMaker::GenerateSQL(const TSQLMakerOptions& vOptions) {
    return GenerateSQL(FItem, vOptions);
}

// A maker built without an item has a null FItem, and this call then ends in ESQLSchemaError.
std::unique_ptr<TprmSQLBuffer> TCustomSQLMaker::GenerateSQL() {
    return GenerateSQL(FItem, FOptions);
}

// --- field types ------------------------------------------------------------------------

TprmSQLDataType TCustomSQLMaker::FieldTypeToSQLDataType(const std::string& vFieldType) const {
    struct TRow {
        std::vector<const char*> Words;
        TprmSQLDataType Result;
    };
    // The first row with a word contained in the type decides: "double
    // precision" is a double (row 5) before a currency (row 6).
    static const std::array<TRow, 11> rows{{
        {{"[]"}, sdtString},
        {{"INTEGER", "SMALLINT", "SMALL_ID", "AUTOINC", "DYNAMICINC"}, sdtInteger},
        {{"BIGINT", "BIG_ID"}, sdtInt64},
        {{"COLOR"}, sdtInteger},
        {{"FLOAT", "DOUBLE", "EXCHANGE", "RATE", "EXTENDED"}, sdtDouble},
        {{"NUMERIC", "DOUBLE PRECISION", "AMOUNT", "CURRENCY"}, sdtCurrency},
        {{"DATE", "TIMESTAMP"}, sdtDate},
        {{"TIME"}, sdtTime},
        {{"BOOLEAN"}, sdtBoolean},
        {{"MEMO", "NOTE", "BLOB"}, sdtMemo},
        {{"GUIDSTRING", "CODE", "DOC", "NAME"}, sdtShortString},
    }};
    // Words are matched anywhere in the upper-cased type, so row order matters: "timestamp" also
    // contains TIME but is caught by the date row above it, and "integer[]" is a string because
    // "[]" comes first.
    const std::string type = rtl::UpperCase(vFieldType);
    for (const TRow& row : rows)
        for (const char* word : row.Words)
            if (type.find(word) != std::string::npos) return row.Result;
    // Types that match no word, such as "varchar(20)", become strings. sdtUnknown is never
    // returned here.
    return sdtString;
}

namespace {

[[noreturn]] void RaiseNotSupported() {
    throw Exception("Data type not supported ...!");
}

} // namespace

std::string TCustomSQLMaker::SQLDataTypeToIdiomType(TprmSQLDataType vDataType) const {
    switch (vDataType) {
    case sdtString:
    case sdtShortString:
    case sdtMemo:
        return "string";
    case sdtInteger:
        return "Integer";
    case sdtInt64:
        return "Int64";
    case sdtCurrency:
        return "Currency";
    case sdtBoolean:
        return "Boolean";
    case sdtDate:
        return "TDateTime";
    case sdtTime:
        return "TTime";
    case sdtDouble:
        return "Double";
    case sdtUnknown:
        break;
    }
    // Reached for sdtUnknown. The switch has no default, so a compiler can warn when a new data
    // type is left out.
    RaiseNotSupported();
}

// Groups the types as SQLDataTypeToIdiomType does. Change both together, or a field's declared
// type and its accessor will disagree.
std::string TCustomSQLMaker::SQLDataTypeToAsIdiomType(TprmSQLDataType vDataType) const {
    switch (vDataType) {
    case sdtString:
    case sdtShortString:
    case sdtMemo:
        return "AsString";
    case sdtInteger:
        return "AsInteger";
    case sdtInt64:
        return "AsInt64";
    case sdtCurrency:
        return "AsCurrency";
    case sdtBoolean:
        return "AsBoolean";
    case sdtDate:
        return "AsDateTime";
    case sdtTime:
        return "AsTime";
    case sdtDouble:
        return "AsDouble";
    case sdtUnknown:
        break;
    }
    RaiseNotSupported();
}

// Goes through the virtual mapping, so overriding FieldTypeToSQLDataType changes both this and the
// accessor name: "BIGINT" gives sdtInt64, then "Int64" here and "AsInt64" there.
std::string TCustomSQLMaker::FieldTypeToIdiomType(const std::string& vFieldType) const {
    return SQLDataTypeToIdiomType(FieldTypeToSQLDataType(vFieldType));
}

std::string TCustomSQLMaker::FieldTypeToAsIdiomType(const std::string& vFieldType) const {
    return SQLDataTypeToAsIdiomType(FieldTypeToSQLDataType(vFieldType));
}

// --- the registry -------------------------------------------------------------------------

Integer TSQLMakers::Add(TCustomSQLMakerClass AClass) {
    // Comparing pointers is enough, because SQLMakerClass returns the address of one static record
    // per maker type.
    for (TCustomSQLMakerClass registered : FItems)
        if (registered == AClass) return -1;
    FItems.push_back(AClass);
    return Count() - 1;
}

TCustomSQLMakerClass TSQLMakers::FindClass(std::string_view vGuid) const {
    for (TCustomSQLMakerClass makerClass : FItems)
        if (rtl::SameText(makerClass->Guid(), vGuid)) return makerClass;
    return nullptr;
}

std::unique_ptr<TprmSQLBuffer> TSQLMakers::MakeSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                                                   TCustomSQLMakerClass vClass) const {
    // vClass must not be null. The maker lives only for this call, while the returned buffer
    // passes to the caller.
    std::unique_ptr<TCustomSQLMaker> maker = vClass->CreateFor(vItem, vOptions);
    return maker->GenerateSQL();
}

std::unique_ptr<TprmSQLBuffer> TSQLMakers::MakeSQL(TprmSQLItem* vItem, const TSQLMakerOptions& vOptions,
                                                   std::string_view vGuid) const {
    TCustomSQLMakerClass makerClass = FindClass(vGuid);
    if (makerClass == nullptr) return nullptr;
    return MakeSQL(vItem, vOptions, makerClass);
}

namespace prmSQLMakers {

TSQLMakers& SQLMakers() {
    // A function-local static is built on the first call, so registrars in other units can add
    // classes during static initialisation, whatever order the units start in.
    static TSQLMakers makers;
    return makers;
}

} // namespace prmSQLMakers

namespace {

// The constructor of the static object below does the registering, before main's work relies on
// the registry.
struct TFlatMakerRegistrar {
    TFlatMakerRegistrar() { (void)prmSQLMakers::SQLMakers().Add(SQLMakerClass<TFlatSQLMaker>()); }
} flatMakerRegistrar;

} // namespace

// Called from Created, once the class list exists.
void TFlatSQLMaker::EnumGenerators() {
    TCustomSQLMaker::EnumGenerators();
    (void)GenClasses().Add(SQLGeneratorClass<TFlatTableGenerator>());
}
