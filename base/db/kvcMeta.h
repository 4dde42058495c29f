#pragma once

// Listing a database's objects (tables, views, fields, indexes, triggers ...)
// in an engine-neutral form. A metadata reader (TkvcMeta) is linked to a
// transaction and fills lists of items; each item has a name, a kind, the
// name to use in statements and name/value lists of attributes and
// definitions. Each engine's reader supplies the catalogue queries; the SQL
// readers turn the rows of such a query into items with EnumCMD. Readers are
// made through the engine registry by their class reference (TkvcMetaClass).

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcORM;

// The kinds of database objects; the order is fixed.
enum TmetaKind : int {
    sokNone,
    sokMeta,
    sokData,
    sokHost,
    sokSchema,
    sokDatabase,
    sokTable,
    sokView,
    sokProcedure,
    sokFunction,
    sokException,
    sokRole,
    sokTrigger,
    sokSequence,
    sokForeign,
    sokIndex,
    sokConstraint,
    sokField,
    sokOperator,
    sokProperty,
    sokType,
    sokDomain
};

enum TmetaEnumOption : int { ekExtra, ekAlter, ekSystem, ekSort };
using TmetaEnumOptions = TSet<TmetaEnumOption, 4>;

class TkvcMetaAttribute : public TkvNameValueObject {
public:
    std::string ClassName() const override { return "TkvcMetaAttribute"; }
};

// Name/value pairs found by name ignoring case.
class TkvcMetaAttributes : public TkvNameValueObjectList<TkvcMetaAttribute> {
public:
    TkvcMetaAttributes() : TkvNameValueObjectList<TkvcMetaAttribute>(1024, true) {}
    std::string ClassName() const override { return "TkvcMetaAttributes"; }
};

// One database object.
class TkvcMetaItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvcMetaItem"; }

    TkvcMetaAttributes& Definitions() { return FDefinitions; }
    const TkvcMetaAttributes& Definitions() const { return FDefinitions; }
    TmetaKind Kind() const { return FKind; }
    void SetKind(TmetaKind Value) { FKind = Value; }
    // The name to write in statements (quoted as the engine needs).
    const std::string& SQLName() const { return FSQLName; }
    void SetSQLName(const std::string& Value) { FSQLName = Value; }
    TkvcMetaAttributes& Attributes() { return FAttributes; }
    const TkvcMetaAttributes& Attributes() const { return FAttributes; }
    const std::string& SQLType() const { return FSQLType; }
    void SetSQLType(const std::string& Value) { FSQLType = Value; }

    // Empties the name, SQLName, attributes and definitions (the kind and the
    // SQL type stay).
    void Clear();
    // Clear, then a copy of Item's name, SQLName, attributes and definitions
    // (nothing more for nullptr).
    void Clone(const TkvcMetaItem* Item);
    // Adds Item's definitions this item lacks; with Force also overwrites the
    // ones both have.
    void CopyDefinitions(const TkvcMetaItem& Item, bool Force);

private:
    TkvcMetaAttributes FDefinitions;
    TmetaKind FKind = sokNone;
    std::string FSQLName;
    TkvcMetaAttributes FAttributes;
    std::string FSQLType;
};

class TkvcMetaItems : public TkvNamedObjectList<TkvcMetaItem> {
public:
    std::string ClassName() const override { return "TkvcMetaItems"; }

    using TkvNamedObjectList<TkvcMetaItem>::Add;
    // A new item of that name, appended.
    TkvcMetaItem* Add(const std::string& Name);
    // Replaces the items with clones of Items' (none for nullptr).
    void Clone(const TkvcMetaItems* Items);
};

// A type code of an engine and its name.
struct TkvcMetaType {
    Integer SQLType = 0;
    std::string TypeName;
};

class TkvcMeta;
using TkvcMetaClass = TkvcClassRef<TkvcMeta>;

// Receives the statements a schema generation writes.
using TkvcSchemaCallback = std::function<void(const std::string& SQL)>;

// A metadata reader, linked to a transaction. The enumerations do nothing
// here; engines override them.
class TkvcMeta : public TkvcLinkObject {
public:
    ~TkvcMeta() override;
    std::string ClassName() const override { return "TkvcMeta"; }

    // The class of this reader, for the engine registry.
    virtual TkvcMetaClass ClassType() const = 0;

    // The link as a transaction.
    TkvcTransaction* Transaction() const;
    // Links the reader to Transaction (not owned).
    void SetTransaction(TkvcTransaction* Transaction);
    // Links the reader to Transaction and owns it: the reader frees it.
    void AdoptTransaction(std::unique_ptr<TkvcTransaction> Transaction);
    bool OwnTransaction() const { return FOwnedTransaction != nullptr; }

    bool IncludeHeader() const { return FIncludeHeader; }
    void SetIncludeHeader(bool Value) { FIncludeHeader = Value; }
    const TkvcServerInfo& ServerInfo() const { return FServerInfo; }
    void SetServerInfo(const TkvcServerInfo& Value) { FServerInfo = Value; }

    // The enumeration of Kind; kinds without one add nothing.
    void EnumObjects(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& SQLName, TmetaEnumOptions Options);

    virtual void EnumDatabases(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumTables(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumViews(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumProcedures(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumSequences(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumFunctions(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumExceptions(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumDomains(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumConstraints(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/,
                                 TmetaEnumOptions /*Options*/) {}
    virtual void EnumTriggers(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumIndices(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    virtual void EnumFields(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    virtual void GetTriggerSource(TStrings& /*Strings*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {
    }
    virtual void GetViewSource(TStrings& /*Strings*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    virtual void GetIndexInfo(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) {}
    // "alter table <TableName> add ?FieldName ?FieldType": a template whose
    // two parameters the caller fills.
    virtual std::string GetNewFieldSQL(const std::string& TableName);
    // Writes the statements that create the mapper's schema.
    virtual void GenerateSchema(TkvcORM* /*ORM*/, const TkvcSchemaCallback& /*Callback*/) {}

private:
    bool FIncludeHeader = false;
    TkvcServerInfo FServerInfo;
    std::unique_ptr<TkvcTransaction> FOwnedTransaction;
};

// The reader of SQL engines: its transaction is a SQL transaction, and the
// catalogue queries become items through EnumCMD.
class TkvcSQLMeta : public TkvcMeta {
public:
    std::string ClassName() const override { return "TkvcSQLMeta"; }

    TkvcSQLTransaction* Transaction() const;

    // The text of a kind ("Table", "Field" ...).
    static std::string KindToStr(TmetaKind Kind);
    // " order by <OrderBy>" with ekSort among the options, else empty.
    static std::string GetSortSQL(TmetaEnumOptions Options, const std::string& OrderBy);

    // A new connection of the engine with the reader's server settings;
    // nullptr when the reader cannot make one.
    std::unique_ptr<TkvcConnection> CreateConnection();
    // A command of the transaction (of the reader's transaction) with SQL.
    static std::unique_ptr<TkvcSQLCommand> CreateCMD(TkvcSQLTransaction& Transaction, const std::string& SQL);
    std::unique_ptr<TkvcSQLCommand> CreateCMD(const std::string& SQL);

    // Items of Kind from the rows of SQL run in the reader's transaction,
    // named by the column "name" (or NameField), typed KindToStr(Kind).
    void EnumCMD(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& SQL);
    void EnumCMD(TkvcMetaItems& Meta, TmetaKind Kind, const std::string& NameField, const std::string& SQL);
    // Runs SQL in Transaction and adds an item per row: named by NameField
    // (empty when the result has no such column), SQLName QuoteIt(name),
    // Kind and SQLType; with a SQLType the definitions "Type" = SQLType and
    // SQLType = the name; an attribute per name in Fields from the row.
    virtual void EnumCMD(TkvcSQLTransaction& Transaction, TkvcMetaItems& Meta, TmetaKind Kind,
                         const std::string& NameField, const std::string& SQLType, const std::string& SQL,
                         const std::vector<std::string>& Fields);
    // Adds the NameField value of every row of SQL to Strings.
    void FetchCMD(TStrings& Strings, const std::string& NameField, const std::string& SQL);

    // The name as a statement writes it; engines quote identifiers.
    virtual std::string QuoteIt(const std::string& Name) { return Name; }

protected:
    virtual std::unique_ptr<TkvcConnection> DoCreateConnection() { return nullptr; }

private:
    TkvcSQLTransaction& CheckedTransaction() const;
};
