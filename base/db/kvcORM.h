#pragma once

// A small object model of a database schema, built in code, and the SQL it
// writes. A root (TkvcORM, or a dialect such as TkvcSQLiteORM) owns
// databases; a database owns schemas and rows to insert; a schema owns
// tables; a table owns its field list, whose fields are typed by their class:
//
//   auto orm = rtl::New<TkvcSQLiteORM>("Store");
//   auto* schema = orm->AddSchema(orm->AddDatabase("Main"), "main");
//   auto* items = orm->AddTable(schema, "Items");
//   items->Fields()->Add<TkvcORM::TIDField>();
//   items->Fields()->Add<TkvcORM::TNameField>("", 100);
//   items->Fields()->Add<TkvcORM::TRefIDField>("GroupID", "Groups");
//   TStringList script;
//   orm->GenerateSQL(script);          // statements, each followed by a line "^"
//   items->SelectSQL({}, {"ID"}, {});  // select ... where ID=?ID
//
// Every node that writes SQL (TormSQLObject) takes, when it is made, the
// generator class its root registered for its class or the nearest ancestor
// of it; a dialect registers its generators in its root's Created, before any
// node exists. A root that registered none (TkvcORM, TkvcStdORM) refuses
// tables: "Generator should be TableGenerator".
//
// References between tables are declared by name and resolved by Check,
// which generation runs first, so tables may be declared in any order; a
// missing table or field raises "<class>: <name> not exists in <where>".
//
// Nodes are made with TormObject::Make (or the Add... operations), which
// appends them to their parent; the parent owns them.

#include "base/db/kvcCommons.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

class TormObject;
class TormSQLObject;
class TormGenerator;
class TormTableGenerator;
class TkvcORM;

// --- enumerations (ordinals are fixed) ------------------------------------------------

enum TormFieldType : int {
    ftString,
    ftBoolean,
    ftSmallInteger,
    ftInteger,
    ftBigInteger,
    ftCurrency,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftText,
    ftUUID,
    ftBlob
};
// Not used by the generators.
enum TormFieldSubType : int { ftJSON };

enum TormFieldOption : int { foReferenced, foInternal, foPrimary, foSequenced, foNotNull, foUnique, foIndexed };
using TormFieldOptions = TSet<TormFieldOption, 7>;

// The statement kinds a field takes part in.
enum TFieldFilterKind : int { ffSelect, ffView, ffData };
using TFieldFilter = TSet<TFieldFilterKind, 3>;

enum TormReferenceOption : int { rfoNothing, rfoSetNull, rfoSetDefault, rfoRestrict, rfoCascade };
// rfRestrict: update cascades, delete is restricted; rfCascade: both cascade.
enum TormReferenceType : int { rfRestrict, rfCascade };

enum TCallbackObjectOption : int { cboEndLine, cboEndChunk, cboMore };
using TCallbackObjectOptions = TSet<TCallbackObjectOption, 3>;

// Where a table statement puts its primary key, foreign keys or indexes.
enum TGeneratePlace : int { gnpNone, gnpAttribute, gnpInternal, gnpExternal };

// --- class references -------------------------------------------------------------------

// The class of a node: identity, short name ("TTable") and parent class, so
// that a class can be matched with its ancestors without an instance. Each
// node class declares KVC_ORM_CLASS(ThisClass, Base).
class TormObjectClass {
public:
    TormObjectClass() = default;

    template <std::derived_from<TormObject> T> static TormObjectClass Of() {
        TormObjectClass ref;
        ref.FType = &typeid(T);
        ref.FName = &T::StaticClassName;
        if constexpr (!std::is_same_v<T, TormObject>) ref.FParent = &TormObjectClass::Of<typename T::Inherited>;
        return ref;
    }

    explicit operator bool() const { return FType != nullptr; }
    std::string Name() const { return FName ? FName() : std::string(); }
    // The class this one derives from; empty for TormObject.
    TormObjectClass Parent() const { return FParent ? FParent() : TormObjectClass(); }
    // This class or a descendant of Ancestor.
    bool InheritsFrom(const TormObjectClass& Ancestor) const;

    friend bool operator==(const TormObjectClass& A, const TormObjectClass& B) {
        if (A.FType == nullptr || B.FType == nullptr) return A.FType == B.FType;
        return *A.FType == *B.FType;
    }

private:
    const std::type_info* FType = nullptr;
    std::string (*FName)() = nullptr;
    TormObjectClass (*FParent)() = nullptr;
};

// The class of a generator: identity, virtual constructor, and whether it
// writes tables (derives from TormTableGenerator).
class TormGeneratorClass {
public:
    TormGeneratorClass() = default;

    template <std::derived_from<TormGenerator> T> static TormGeneratorClass Of() {
        TormGeneratorClass ref;
        ref.FType = &typeid(T);
        ref.FCreate = [] { return std::unique_ptr<TormGenerator>(rtl::New<T>()); };
        ref.FTableGenerator = std::derived_from<T, TormTableGenerator>;
        return ref;
    }

    explicit operator bool() const { return FType != nullptr; }
    // A new generator of the class; an empty reference raises EkvcException.
    std::unique_ptr<TormGenerator> Create() const;
    bool IsTableGenerator() const { return FTableGenerator; }

    friend bool operator==(const TormGeneratorClass& A, const TormGeneratorClass& B) {
        if (A.FType == nullptr || B.FType == nullptr) return A.FType == B.FType;
        return *A.FType == *B.FType;
    }

private:
    const std::type_info* FType = nullptr;
    std::unique_ptr<TormGenerator> (*FCreate)() = nullptr;
    bool FTableGenerator = false;
};

// Declares what the class references need of a node class.
#define KVC_ORM_CLASS(Class, Base)                                                                                     \
public:                                                                                                                \
    using Inherited = Base;                                                                                            \
    static std::string StaticClassName() {                                                                             \
        return #Class;                                                                                                 \
    }                                                                                                                  \
    std::string ClassName() const override {                                                                           \
        return #Class;                                                                                                 \
    }                                                                                                                  \
    TormObjectClass ObjectClass() const override {                                                                     \
        return TormObjectClass::Of<Class>();                                                                           \
    }

// --- output ---------------------------------------------------------------------------

// Where generators write. Statements are built from pieces: Add appends a
// piece; cboEndLine ends the line, cboEndChunk ends the statement.
class TCallbackObject : public TkvObject {
public:
    std::string ClassName() const override { return "TCallbackObject"; }

    virtual void Add(const std::string& S, TCallbackObjectOptions Options = {}) = 0;
    // S indented by Level (4 blanks a level).
    void Add(int Level, const std::string& S, TCallbackObjectOptions Options = {});

    // Name=value pairs the generators read while they write (a table
    // statement sets "Table" to the table's name).
    TStringList& Params() { return FParams; }
    // Not used by the generators.
    TObject* CallbackObject = nullptr;
    Integer Index = 0;

private:
    TStringList FParams;
};

// Writes into a string list: lines as they end, and a line "^" after each
// statement (none while the list is empty). A line still open is written
// when the object goes.
class TSQLCallbackObject : public TCallbackObject {
public:
    explicit TSQLCallbackObject(TStrings& ASQL) : SQL(&ASQL) {}
    ~TSQLCallbackObject() override;
    std::string ClassName() const override { return "TSQLCallbackObject"; }

    using TCallbackObject::Add;
    void Add(const std::string& S, TCallbackObjectOptions Options = {}) override;

    // The line being built.
    std::string Buffer;
    // The target (not owned).
    TStrings* SQL;

private:
    void Flush();
};

// --- nodes ----------------------------------------------------------------------------

// A node: an owning list of its child nodes, in the order they were made.
class TormObject : public TkvObjectList<TormObject> {
public:
    static std::string StaticClassName() { return "TormObject"; }
    std::string ClassName() const override { return "TormObject"; }
    virtual TormObjectClass ObjectClass() const { return TormObjectClass::Of<TormObject>(); }

    TormObject(TormObject* AParent, std::string AName);

    // A new node of class T made on Parent with Args (after the parent), run
    // through its Created and appended to Parent, which owns it.
    template <std::derived_from<TormObject> T, typename P, typename... A> static T* Make(P* Parent, A&&... Args) {
        std::unique_ptr<T> made = rtl::New<T>(Parent, std::forward<A>(Args)...);
        T* node = made.get();
        static_cast<TormObject*>(Parent)->TkvObjectList<TormObject>::Add(std::move(made));
        return node;
    }

    const std::string& Comment() const { return FComment; }
    void SetComment(const std::string& Value) { FComment = Value; }
    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& Value) { FName = Value; }
    TormObject* Parent() const { return FParent; }
    TkvcORM* Root() const { return FRoot; }
    const std::string& Tags() const { return FTags; }
    void SetTags(const std::string& Value) { FTags = Value; }
    TormObject* This() { return this; }

    // The direct child of that name (ignoring case), nullptr when none.
    TormObject* Find(std::string_view AName) const;
    // Its position, -1 when there is none or the name is empty.
    Integer IndexOfName(std::string_view AName) const;
    // The first direct child of ObjectClass (or a descendant) named AName
    // (ignoring case), else the first such node found below each child in
    // turn; else, with RaiseIfMissing, EkvcException
    // "<short class name>: <name> not exists in <this node's name>".
    TormObject* FindObject(const TormObjectClass& AObjectClass, std::string_view AName, bool RaiseIfMissing) const;
    template <std::derived_from<TormObject> T> T* FindObject(std::string_view AName, bool RaiseIfMissing) const {
        return static_cast<T*>(FindObject(TormObjectClass::Of<T>(), AName, RaiseIfMissing));
    }

    // Validates the node: here the children's Check, in order.
    virtual void Check();

protected:
    TkvcORM* FRoot = nullptr;

private:
    std::string FComment;
    std::string FName;
    TormObject* FParent = nullptr;
    std::string FTags;
};

// A node that writes SQL through its generator class.
class TormSQLObject : public TormObject {
    KVC_ORM_CLASS(TormSQLObject, TormObject)

public:
    using TormObject::TormObject;

    // Takes the generator class the root registered for this class.
    void Created() override;

    const TormGeneratorClass& GeneratorClass() const { return FGeneratorClass; }
    virtual void SetGeneratorClass(const TormGeneratorClass& Value) { FGeneratorClass = Value; }
    // The name in statements.
    virtual std::string SQLName() const { return Name(); }
    // SQLName between the root's QuoteChar (when that is set).
    virtual std::string QuotedSQLName() const;
    // Runs a generator of the node's class on it; nothing without one.
    void GenerateSQL(TCallbackObject& SQL, int vLevel);

private:
    TormGeneratorClass FGeneratorClass;
};

// A node class and the generator class registered for it.
class TRegObject : public TkvObject {
public:
    TRegObject(const TormObjectClass& AObjectClass, const TormGeneratorClass& AGeneratorClass)
        : ObjectClass(AObjectClass), GeneratorClass(AGeneratorClass) {}
    std::string ClassName() const override { return "TRegObject"; }

    TormObjectClass ObjectClass;
    TormGeneratorClass GeneratorClass;
};

// The generator registry of a root, in registration order.
class TRegObjects : public TkvObjectList<TRegObject> {
public:
    std::string ClassName() const override { return "TRegObjects"; }

    // The generator of the first item whose class is AObjectClass or an
    // ancestor of it; the base generator (which writes nothing) when none.
    TormGeneratorClass FindGenerator(const TormObjectClass& AObjectClass) const;
    // The class of the first item whose class's direct parent is
    // AObjectClass; empty when none.
    TormObjectClass FindDerived(const TormObjectClass& AObjectClass) const;
};

// The root of a model.
class TkvcORM : public TormObject {
    KVC_ORM_CLASS(TkvcORM, TormObject)

public:
    class TDatabase;
    class TSchema;
    class TTable;
    class TFields;
    class TVirtualFields;
    class TIndexes;
    class TReferences;
    class TField;
    class TInsertData;
    class TFieldValue;
    class TIDField;
    class TUUIDField;
    class TUIDField;
    class TNameField;
    class TStringField;
    class TCommentField;
    class TIntegerField;
    class TDateTimeField;
    class TBooleanField;
    class TCurrencyField;
    class TRefIDField;
    class TRefStringField;
    class TRefDetailField;
    class TStoredProcedure;
    class TTrigger;

    explicit TkvcORM(std::string AName = {});

    bool Impact() const { return FImpact; }
    void SetImpact(bool Value) { FImpact = Value; }
    TRegObjects& ObjectClasses() { return FObjectClasses; }
    const TRegObjects& ObjectClasses() const { return FObjectClasses; }
    // What QuotedSQLName encloses names in; empty (none) unless set.
    const std::string& QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(const std::string& Value) { FQuoteChar = Value; }
    // Whether fields are named in statements with their table's prefix.
    bool UsePrefexes() const { return FUsePrefexes; }
    void SetUsePrefexes(bool Value) { FUsePrefexes = Value; }

    TDatabase* AddDatabase(const std::string& AName);
    TSchema* AddSchema(TDatabase* ADatabase, const std::string& AName);
    // The table with an empty prefix and its field list.
    TTable* AddTable(TSchema* ASchema, const std::string& AName);
    TField* AddField(TTable* ATable, const std::string& AName, TormFieldType AFieldType, TormFieldOptions AOptions);

    void RegisterGenerator(const TormObjectClass& AObjectClass, const TormGeneratorClass& AGeneratorClass);

    // Checks the whole model, then runs the generator of each database.
    bool GenerateSQL(TCallbackObject& Callback);
    // The same into a string list.
    bool GenerateSQL(TStrings& vSQL);
    // The table of that name anywhere in the model, else the SQL object of
    // that name (raises when there is none), checked and written alone.
    bool GenerateSQL(const std::string& AObjectName, TStrings& vSQL);

private:
    bool FImpact = false;
    TRegObjects FObjectClasses;
    std::string FQuoteChar;
    bool FUsePrefexes = true;
};

class TkvcORM::TDatabase : public TormSQLObject {
    KVC_ORM_CLASS(TDatabase, TormSQLObject)

public:
    TDatabase(TkvcORM* AORM, const std::string& AName) : TormSQLObject(AORM, AName) {}

    Integer Version() const { return FVersion; }
    void SetVersion(Integer Value) { FVersion = Value; }

private:
    Integer FVersion = 0;
};

class TkvcORM::TSchema : public TormSQLObject {
    KVC_ORM_CLASS(TSchema, TormSQLObject)

public:
    TSchema(TDatabase* ADatabase, const std::string& AName) : TormSQLObject(ADatabase, AName) {}
};

class TkvcORM::TTable : public TormSQLObject {
    KVC_ORM_CLASS(TTable, TormSQLObject)

public:
    TTable(TSchema* ASchema, const std::string& AName, std::string APrefix)
        : TormSQLObject(ASchema, AName), Prefix(std::move(APrefix)) {}

    // Only table generators: another class raises "Generator should be
    // TableGenerator".
    void SetGeneratorClass(const TormGeneratorClass& Value) override;

    // The column prefix of the table's fields.
    std::string Prefix;
    // The lists made on the table (nullptr until made).
    TFields* Fields() const { return FFields; }
    TVirtualFields* VirtualFields() const { return FVirtualFields; }
    TIndexes* Indexes() const { return FIndexes; }
    TReferences* References() const { return FReferences; }

    // The statements of the table's generator class (empty without one).
    std::string SelectSQL(TFieldFilter AFilter, const std::vector<std::string>& Keys,
                          const std::vector<std::string>& ExtraFields) const;
    std::string SaveSQL(bool Updating, bool Returning, TFieldFilter AFilter,
                        const std::vector<std::string>& Keys) const;
    // One line "<SQLName>=<Title>" per field.
    void GenAliases(TStrings& Strings) const;

private:
    friend class TFields;
    friend class TIndexes;
    friend class TReferences;
    TormTableGenerator* NewGenerator(std::unique_ptr<TormGenerator>& Owner) const;

    TFields* FFields = nullptr;
    TVirtualFields* FVirtualFields = nullptr;
    TIndexes* FIndexes = nullptr;
    TReferences* FReferences = nullptr;
};

// The fields of a table. Made on the table, it becomes the table's Fields
// (a TVirtualFields its VirtualFields).
class TkvcORM::TFields : public TormSQLObject {
    KVC_ORM_CLASS(TFields, TormSQLObject)

public:
    explicit TFields(TTable* ATable) : TormSQLObject(ATable, {}) {}
    void Created() override;

    TTable* Table() const;
    // Counted by Check.
    Integer ForignKeys() const { return FForignKeys; }
    Integer PrimaryKeys() const { return FPrimaryKeys; }

    using TormObject::Add;
    // A new field of class F on this list: Add<TIDField>(), Add<TNameField>("Name", 100).
    template <std::derived_from<TField> F, typename... A> F* Add(A&&... Args) {
        return Make<F>(this, std::forward<A>(Args)...);
    }

    // The fields' Check, then the counts.
    void Check() override;

private:
    Integer FForignKeys = 0;
    Integer FPrimaryKeys = 0;
};

class TkvcORM::TVirtualFields : public TFields {
    KVC_ORM_CLASS(TVirtualFields, TFields)

public:
    using TFields::TFields;
};

class TkvcORM::TIndexes : public TormSQLObject {
    KVC_ORM_CLASS(TIndexes, TormSQLObject)

public:
    explicit TIndexes(TTable* ATable) : TormSQLObject(ATable, {}) {}
    void Created() override;
};

class TkvcORM::TReferences : public TormSQLObject {
    KVC_ORM_CLASS(TReferences, TormSQLObject)

public:
    explicit TReferences(TTable* ATable) : TormSQLObject(ATable, {}) {}
    void Created() override;
};

class TkvcORM::TField : public TormSQLObject {
    KVC_ORM_CLASS(TField, TormSQLObject)

public:
    // The reference as declared, by names.
    struct TReferenceInfoStr {
        std::string Table;
        std::string Field;
        TormReferenceOption UpdateOption = rfoNothing;
        TormReferenceOption DeleteOption = rfoNothing;
    };
    // The reference as Check resolved it.
    struct TReferenceInfo {
        TTable* Table = nullptr;
        TField* Field = nullptr;
        TormReferenceOption UpdateOption = rfoNothing;
        TormReferenceOption DeleteOption = rfoNothing;
    };

    // Title = the name, Filter = every kind, FieldSize 60 for ftString.
    TField(TFields* AFields, const std::string& AName, TormFieldType AFieldType, TormFieldOptions AOptions);

    // The column's default. A value set here is a value (a text is written
    // as a string literal); SetDefaultSQL stores an SQL expression or number
    // as text, written as it is (what the typed fields' default texts hold).
    const Variant& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const Variant& Value) {
        FDefaultValue = Value;
        FDefaultIsSQL = false;
    }
    void SetDefaultSQL(const std::string& Expression) {
        FDefaultValue = Expression;
        FDefaultIsSQL = true;
    }
    bool DefaultIsSQL() const { return FDefaultIsSQL; }
    Integer FieldSize() const { return FFieldSize; }
    void SetFieldSize(Integer Value) { FFieldSize = Value; }
    TormFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TormFieldType Value) { FFieldType = Value; }
    TFieldFilter Filter() const { return FFilter; }
    void SetFilter(TFieldFilter Value) { FFilter = Value; }
    // Fields with one index name form one index.
    const std::string& IndexName() const { return FIndexName; }
    void SetIndexName(const std::string& Value) { FIndexName = Value; }
    TormFieldOptions Options() const { return FOptions; }
    void SetOptions(TormFieldOptions Value) { FOptions = Value; }
    bool Indexed() const { return FOptions.Contains(foIndexed); }
    void SetIndexed(bool Value) { SetOption(foIndexed, Value); }
    bool Primary() const { return FOptions.Contains(foPrimary); }
    void SetPrimary(bool Value) { SetOption(foPrimary, Value); }
    bool Unique() const { return FOptions.Contains(foUnique); }
    void SetUnique(bool Value) { SetOption(foUnique, Value); }
    bool Sequenced() const { return FOptions.Contains(foSequenced); }
    void SetSequenced(bool Value) { SetOption(foSequenced, Value); }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }

    TReferenceInfoStr ReferenceInfoStr;
    TReferenceInfo ReferenceInfo;

    // The table's prefix and the name (with the root's UsePrefexes).
    std::string SQLName() const override;
    // The table's name immediately followed by the field's.
    std::string FullPathName() const;
    TFields* Fields() const;
    TTable* Table() const;

    void ReferenceTo(const std::string& TableName, const std::string& FieldName, TormReferenceOption UpdateOption,
                     TormReferenceOption DeleteOption);
    void ReferenceTo(const std::string& TableName, const std::string& FieldName, TormReferenceType Option);

    // Resolves the reference (raising for a missing table or field).
    void Check() override;

private:
    void SetOption(TormFieldOption Option, bool Value);

    Variant FDefaultValue;
    bool FDefaultIsSQL = false;
    Integer FFieldSize = 0;
    TormFieldType FFieldType = ftString;
    TFieldFilter FFilter;
    std::string FIndexName;
    TormFieldOptions FOptions;
    std::string FTitle;
};

// --- typed fields (an empty name takes the default shown) ----------------------------------

// "ID": integer, internal, primary, sequenced, not null, indexed.
class TkvcORM::TIDField : public TkvcORM::TField {
    KVC_ORM_CLASS(TIDField, TkvcORM::TField)

public:
    explicit TIDField(TkvcORM::TFields* AFields, const std::string& AName = {});
};

// A UUID with the options given and a default text when one is given.
class TkvcORM::TUUIDField : public TkvcORM::TField {
    KVC_ORM_CLASS(TUUIDField, TkvcORM::TField)

public:
    TUUIDField(TkvcORM::TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
               const std::string& ADefault = {});
};

// "ID": a UUID, internal, primary, not null, indexed.
class TkvcORM::TUIDField : public TkvcORM::TUUIDField {
    KVC_ORM_CLASS(TUIDField, TkvcORM::TUUIDField)

public:
    explicit TUIDField(TkvcORM::TFields* AFields, const std::string& AName = {});
};

// "Name": a string of ASize, not null, indexed.
class TkvcORM::TNameField : public TkvcORM::TField {
    KVC_ORM_CLASS(TNameField, TkvcORM::TField)

public:
    TNameField(TkvcORM::TFields* AFields, const std::string& AName, Integer ASize);
};

class TkvcORM::TStringField : public TkvcORM::TField {
    KVC_ORM_CLASS(TStringField, TkvcORM::TField)

public:
    TStringField(TkvcORM::TFields* AFields, const std::string& AName, TormFieldOptions AOptions, Integer ASize);
};

// "Comment": a string of 250.
class TkvcORM::TCommentField : public TkvcORM::TField {
    KVC_ORM_CLASS(TCommentField, TkvcORM::TField)

public:
    explicit TCommentField(TkvcORM::TFields* AFields, const std::string& AName = {});
};

class TkvcORM::TIntegerField : public TkvcORM::TField {
    KVC_ORM_CLASS(TIntegerField, TkvcORM::TField)

public:
    TIntegerField(TkvcORM::TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                  const std::string& ADefault = {});
};

class TkvcORM::TDateTimeField : public TkvcORM::TField {
    KVC_ORM_CLASS(TDateTimeField, TkvcORM::TField)

public:
    TDateTimeField(TkvcORM::TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                   const std::string& ADefault = {});
};

// Not null, with a Boolean default.
class TkvcORM::TBooleanField : public TkvcORM::TField {
    KVC_ORM_CLASS(TBooleanField, TkvcORM::TField)

public:
    TBooleanField(TkvcORM::TFields* AFields, const std::string& AName, bool ADefault);
};

// Not null, default 0.
class TkvcORM::TCurrencyField : public TkvcORM::TField {
    KVC_ORM_CLASS(TCurrencyField, TkvcORM::TField)

public:
    TCurrencyField(TkvcORM::TFields* AFields, const std::string& AName);
};

// An integer referring to AMasterField of AMasterTable: updates cascade,
// deletes are restricted.
class TkvcORM::TRefIDField : public TkvcORM::TField {
    KVC_ORM_CLASS(TRefIDField, TkvcORM::TField)

public:
    TRefIDField(TkvcORM::TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                const std::string& AMasterField = {}, TormFieldOptions AOptions = {});
};

// A string referring to AMasterField of AMasterTable: updates and deletes
// are restricted.
class TkvcORM::TRefStringField : public TkvcORM::TField {
    KVC_ORM_CLASS(TRefStringField, TkvcORM::TField)

public:
    TRefStringField(TkvcORM::TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                    const std::string& AMasterField, TormFieldOptions AOptions = {});
};

// The detail side of a master: updates are restricted, deletes cascade.
class TkvcORM::TRefDetailField : public TkvcORM::TField {
    KVC_ORM_CLASS(TRefDetailField, TkvcORM::TField)

public:
    TRefDetailField(TkvcORM::TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                    const std::string& AMasterField = {});
};

// Code text that no generator of this system writes out.
class TkvcORM::TStoredProcedure : public TormSQLObject {
    KVC_ORM_CLASS(TStoredProcedure, TormSQLObject)

public:
    using TormSQLObject::TormSQLObject;
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }

private:
    std::string FCode;
};

class TkvcORM::TTrigger : public TormSQLObject {
    KVC_ORM_CLASS(TTrigger, TormSQLObject)

public:
    using TormSQLObject::TormSQLObject;
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }

private:
    std::string FCode;
};

// A row the creation script inserts into the table named by the row's name.
class TkvcORM::TInsertData : public TormSQLObject {
    KVC_ORM_CLASS(TInsertData, TormSQLObject)

public:
    TInsertData(TDatabase* ADatabase, const std::string& ATableName) : TormSQLObject(ADatabase, ATableName) {}

    // Found by Check from the name.
    TTable* Table() const { return FTable; }
    void SetTable(TTable* Value) { FTable = Value; }

    // A value of the row, named by FieldName's text.
    TFieldValue* AddValue(const Variant& FieldName, const Variant& FieldValue);

    void Check() override;

private:
    TTable* FTable = nullptr;
};

class TkvcORM::TFieldValue : public TormObject {
    KVC_ORM_CLASS(TFieldValue, TormObject)

public:
    TFieldValue(TInsertData* ARow, const std::string& AFieldName) : TormObject(ARow, AFieldName) {}

    Variant Value;
};

// --- generators -------------------------------------------------------------------------

// Writes the SQL of one node. The base writes nothing itself and passes on
// to the node's children.
class TormGenerator : public TkvObject {
public:
    std::string ClassName() const override { return "TormGenerator"; }

    // "True" or "False" for a Boolean, a text as it is, otherwise "True" for
    // a number other than 0.
    virtual std::string VarBoolToStr(const Variant& Value) const;

    // DoGenerateSQL; when that declines, the children's GenerateSQL at the
    // same level.
    bool GenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel);

protected:
    virtual bool DoGenerateSQL(TormSQLObject& /*AObject*/, TCallbackObject& /*SQL*/, int /*vLevel*/) { return false; }
    void DefaultGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel);
};

// A generator of tables, with the statements a program takes from a table.
// Names are the fields' and the table's SQLName, unquoted; parameters are
// "?" and the name. A field takes part when AFilter is empty or its Filter
// holds every kind of AFilter. "\r" separates the clauses.
class TormTableGenerator : public TormGenerator {
public:
    std::string ClassName() const override { return "TormTableGenerator"; }

    // "select <extra and fields> from <table> " and, per key, " where " (then
    // " and ") "<key>=?<key>".
    virtual std::string SelectSQL(const TkvcORM::TTable& Table, TFieldFilter AFilter,
                                  const std::vector<std::string>& Keys, const std::vector<std::string>& ExtraFields);
    // "insert into <table> (<names>) \rvalues (?<name>, ...)".
    virtual std::string InsertSQL(const TkvcORM::TTable& Table, TFieldFilter AFilter,
                                  const std::vector<std::string>& ExtraFields);
    // "update <table> set \r<name>=?<name>, ..." and "\rwhere <key>=?<key>"
    // (then " and ") per key.
    virtual std::string UpdateSQL(const TkvcORM::TTable& Table, TFieldFilter AFilter,
                                  const std::vector<std::string>& Keys, const std::vector<std::string>& ExtraFields);
    // UpdateSQL when Updating, else InsertSQL and, with Returning and keys,
    // "\rreturning <keys>".
    virtual std::string SaveSQL(const TkvcORM::TTable& Table, TFieldFilter AFilter, bool Updating, bool Returning,
                                const std::vector<std::string>& Keys);
};

// A root whose standard generators the dialects derive from; it registers
// none itself.
class TkvcStdORM : public TkvcORM {
    KVC_ORM_CLASS(TkvcStdORM, TkvcORM)

public:
    using TkvcORM::TkvcORM;

    class TDatabaseStd : public TormGenerator {
    public:
        std::string ClassName() const override { return "TDatabaseStd"; }
    };
    class TSchemaStd : public TormGenerator {
    public:
        std::string ClassName() const override { return "TSchemaStd"; }
    };
    class TFieldStd : public TormGenerator {
    public:
        std::string ClassName() const override { return "TFieldStd"; }
    };

    // The column lines of a field list, separated by commas.
    class TFieldsStd : public TormGenerator {
    public:
        std::string ClassName() const override { return "TFieldsStd"; }

    protected:
        bool DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) override;
    };

    // The table statement: "create table <name>(", the column lines, the
    // primary key, foreign keys and indexes where GenerateOptions puts them,
    // ")".
    class TTableStd : public TormTableGenerator {
    public:
        struct TGenerateOptions {
            TGeneratePlace PK = gnpInternal;
            TGeneratePlace FK = gnpInternal;
            TGeneratePlace Indexes = gnpInternal;
        };

        std::string ClassName() const override { return "TTableStd"; }

        TGenerateOptions GenerateOptions;

    protected:
        // The columns of one index.
        class TIndexGroup : public TkvNamedObject {
        public:
            std::string ClassName() const override { return "TIndexGroup"; }
            bool Unique = false;
            std::string Fields;
        };
        class TIndexGroups : public TkvNamedObjectList<TIndexGroup> {
        public:
            TIndexGroups() : TkvNamedObjectList<TIndexGroup>(1024, true) {}
            std::string ClassName() const override { return "TIndexGroups"; }
        };

        bool DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) override;
        virtual void GenInternalIndexes(const TTable& Table, TCallbackObject& SQL, int vLevel);
        virtual void GenExternalIndexes(const TTable& Table, TCallbackObject& SQL, int vLevel);
        virtual void GenInternalForignKeys(const TTable& Table, TCallbackObject& SQL, int vLevel);
        // Writes nothing: no dialect places foreign keys outside the table.
        virtual void GenExternalForignKeys(const TTable& Table, TCallbackObject& SQL, int vLevel);
        // "foreign key (<field>) references <table>(<field>)"; a reference
        // without a field names the table alone, which means its primary key.
        virtual std::string GenForignKey(const TField& Field);
        // "constraint PK_<table> primary key (<keys>)".
        virtual std::string GenPrimaryKey(const TTable& Table);

        // The primary keys of the table being written, separated by ", ".
        std::string FKeys;
        TIndexGroups FGroups;
    };
};

namespace kvcORM {

// The SQL literal of a value: '' for an unassigned value, a text between
// apostrophes with each apostrophe inside doubled, null for null, numbers
// with "." whatever the format settings, a date-time as quoted ISO text
// ('yyyy-mm-dd hh:nn:ss'), bytes as X'<hex>', anything else its text.
std::string ValueToStr(const Variant& Value);
// Level x 4 blanks.
std::string LevelStr(int Level);

} // namespace kvcORM
