/*
 * Lists the objects of a database as items and runs the catalogue queries behind those lists. A
 * reader holds a link to a transaction, which it may also own; EnumObjects passes a kind on to the
 * matching virtual enumeration, which an engine's reader overrides. For SQL engines the short
 * EnumCMD forms fill in defaults and end in the long one, which runs a query and appends one item
 * per row to the caller's list. The transaction must be set before a command is created without
 * one, or CheckedTransaction throws.
 */
#include "base/db/kvcMeta.h"

#include "base/commons/kvFields.h"

#include <array>

// --- TkvcMetaItem ----------------------------------------------------------------

void TkvcMetaItem::Clear() {
    SetName("");
    FSQLName.clear();
    FAttributes.Clear();
    FDefinitions.Clear();
}

void TkvcMetaItem::Clone(const TkvcMetaItem* Item) {
    Clear();
    if (Item == nullptr) return;
    SetName(Item->Name());
    FSQLName = Item->SQLName();
    for (const TkvcMetaAttribute* attribute : Item->Attributes())
        FAttributes.Add(attribute->Name(), attribute->Value());
    for (const TkvcMetaAttribute* definition : Item->Definitions())
        FDefinitions.Add(definition->Name(), definition->Value());
}

void TkvcMetaItem::CopyDefinitions(const TkvcMetaItem& Item, bool Force) {
    for (const TkvcMetaAttribute* definition : Item.Definitions()) {
        TkvcMetaAttribute* own = FDefinitions.Find(definition->Name());
        if (own == nullptr) {
            FDefinitions.Add(definition->Name(), definition->Value());
        } else if (Force) {
            // Find ignores case, so the stored name can differ in spelling from Item's; an own
            // "type" matched by "Type" is renamed to "Type" here.
            own->SetName(definition->Name());
            own->SetValue(definition->Value());
        }
    }
}

// --- TkvcMetaItems ---------------------------------------------------------------

TkvcMetaItem* TkvcMetaItems::Add(const std::string& Name) {
    auto item = rtl::New<TkvcMetaItem>();
    item->SetName(Name);
    // The pointer is taken before the move, which leaves item empty; from then on the list owns
    // the object.
    TkvcMetaItem* added = item.get();
    Add(std::move(item));
    return added;
}

void TkvcMetaItems::Clone(const TkvcMetaItems* Items) {
    Clear();
    if (Items == nullptr) return;
    for (const TkvcMetaItem* item : *Items)
        Add("")->Clone(item);
}

// --- TkvcMeta --------------------------------------------------------------------

TkvcMeta::~TkvcMeta() {
    // The link goes first, so that it does not point to an owned transaction already freed.
    SetLink(nullptr);
    FOwnedTransaction.reset();
}

TkvcTransaction* TkvcMeta::Transaction() const {
    return kvcCommons::CheckedCast<TkvcTransaction>(Link(), "The link of a metadata reader");
}

void TkvcMeta::SetTransaction(TkvcTransaction* Transaction) {
    // An owned transaction is freed when another one, or nullptr, takes its place. Setting the
    // same pointer again keeps both the object and its ownership.
    if (FOwnedTransaction && FOwnedTransaction.get() != Transaction) {
        SetLink(nullptr);
        FOwnedTransaction.reset();
    }
    SetLink(Transaction);
}

void TkvcMeta::AdoptTransaction(std::unique_ptr<TkvcTransaction> Transaction) {
    // get() must run before the move below, which empties Transaction. An earlier owned
    // transaction is freed inside SetTransaction.
    SetTransaction(Transaction.get());
    FOwnedTransaction = std::move(Transaction);
}

void TkvcMeta::EnumObjects(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& SQLName, TmetaEnumOptions Options) {
    // SQLName reaches the enumerations of tables, indexes, triggers, constraints and fields; for
    // the other kinds it has no effect.
    switch (Kind) {
    case sokTable:
        EnumTables(Meta, SQLName, Options);
        break;
    case sokView:
        EnumViews(Meta, Options);
        break;
    case sokProcedure:
        EnumProcedures(Meta, Options);
        break;
    case sokFunction:
        EnumFunctions(Meta, Options);
        break;
    case sokException:
        EnumExceptions(Meta, Options);
        break;
    case sokTrigger:
        EnumTriggers(Meta, SQLName, Options);
        break;
    case sokSequence:
        EnumSequences(Meta, Options);
        break;
    case sokIndex:
        EnumIndices(Meta, SQLName, Options);
        break;
    case sokConstraint:
        EnumConstraints(Meta, SQLName, Options);
        break;
    case sokField:
        EnumFields(Meta, SQLName, Options);
        break;
    case sokDomain:
        EnumDomains(Meta, Options);
        break;
    default:
        break;
    }
}

std::string TkvcMeta::GetNewFieldSQL(const std::string& TableName) {
    return "alter table " + TableName + " add ?FieldName ?FieldType";
}

// --- TkvcSQLMeta -----------------------------------------------------------------

TkvcSQLTransaction* TkvcSQLMeta::Transaction() const {
    return kvcCommons::CheckedCast<TkvcSQLTransaction>(TkvcMeta::Transaction(), "The transaction of a SQL reader");
}

TkvcSQLTransaction& TkvcSQLMeta::CheckedTransaction() const {
    TkvcSQLTransaction* transaction = Transaction();
    // Throwing here lets the commands take the transaction by reference with no null check of
    // their own.
    if (transaction == nullptr) throw EkvcException("Transaction not assigned");
    return *transaction;
}

std::string TkvcSQLMeta::KindToStr(TmetaKind Kind) {
    // The texts are indexed by the value of the kind, so they must stay in the order of TmetaKind;
    // a kind added after sokDomain needs a larger size and a text here.
    static constexpr std::array<const char*, sokDomain + 1> kNames = {
        "None",       "Meta",     "Data",      "Host",     "Schema",  "Database", "Table",   "View",
        "Procedure",  "Function", "Exception", "Role",     "Trigger", "Sequence", "Foreign", "Index",
        "Constraint", "Field",    "Operator",  "Property", "Type",    "Domain"};
    // A negative value turns into a huge index, so the one comparison below turns away values past
    // either end, and the result is empty.
    const auto index = static_cast<size_t>(Kind);
    return index < kNames.size() ? kNames[index] : std::string();
}

std::string TkvcSQLMeta::GetSortSQL(TmetaEnumOptions Options, const std::string& OrderBy) {
    return Options.Contains(ekSort) ? " order by " + OrderBy : std::string();
}

std::unique_ptr<TkvcConnection> TkvcSQLMeta::CreateConnection() {
    std::unique_ptr<TkvcConnection> connection = DoCreateConnection();
    if (connection) connection->SetServerInfo(ServerInfo());
    return connection;
}

std::unique_ptr<TkvcSQLCommand> TkvcSQLMeta::CreateCMD(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    return Transaction.CreateCommand(SQL);
}

std::unique_ptr<TkvcSQLCommand> TkvcSQLMeta::CreateCMD(const std::string& SQL) {
    return CreateCMD(CheckedTransaction(), SQL);
}

void TkvcSQLMeta::EnumCMD(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& SQL) {
    EnumCMD(Meta, Kind, "name", SQL);
}

void TkvcSQLMeta::EnumCMD(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& NameField, const std::string& SQL) {
    EnumCMD(CheckedTransaction(), Meta, Kind, NameField, KindToStr(Kind), SQL, {});
}

// The other forms end here, so an engine that overrides this one changes them as well.
void TkvcSQLMeta::EnumCMD(TkvcSQLTransaction& Transaction, TkvcMetaItems& Meta, TmetaKind Kind,
                          const std::string& NameField, const std::string& SQLType, const std::string& SQL,
                          const std::vector<std::string>& Fields) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(Transaction, SQL);
    command->Prepare();
    command->Execute();
    // Items are appended without clearing Meta, so several queries can fill one list.
    while (!command->Done()) {
        const std::string name = kvFields::ReadAsString(command->Field(NameField));
        TkvcMetaItem* item = Meta.Add(name);
        item->SetSQLName(QuoteIt(name));
        item->SetKind(Kind);
        item->SetSQLType(SQLType);
        // For a table named Orders, SQLType "Table" gives the definitions Type=Table and
        // Table=Orders.
        if (!SQLType.empty()) {
            item->Definitions().SetValues("Type", SQLType);
            item->Definitions().SetValues(SQLType, name);
        }
        for (const std::string& field : Fields)
            item->Attributes().Add(field, kvFields::ReadAsString(command->Field(field)));
        command->Next();
    }
}

void TkvcSQLMeta::FetchCMD(TStrings& Strings, const std::string& NameField, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(SQL);
    for (command->Execute(); !command->Done(); command->Next())
        Strings.Add(kvFields::ReadAsString(command->Field(NameField)));
}
