#pragma once

// The statement shapes the dialect scriptors (FBScriptor, PGScriptor,
// SQLiteScriptor) write alike, with each dialect's differences as hooks.
//
// - TprmItemScriptGenerator<Shape>: the items written as their script
//   (procedures, functions, views, triggers, rules, index items, external
//   functions) or as one "create <kind> <name>;" statement (sequences,
//   generators, extensions). A dialect states such a generator as one
//   TItemScriptShape: its class and classing names, where its text comes
//   from, the pass it writes in, whether a ";" line ends the text, whether
//   it needs the item's variables and whether it leaves out the items of a
//   base table.
// - TprmDialectTableGenerator: the parts of a table's statements the dialects
//   write alike (the sequences of its auto-increment fields, the column
//   lines, the replication columns, the primary key, the table's and the
//   fields' foreign keys, the field indexes), with hooks for a column's type
//   and default, a key's name, a list of names, the key actions, a field's
//   collation and an index's name. What a dialect writes only its own way
//   (the close of the create statement, its default and replication
//   triggers) stays in the dialect's generator.
// - TprmDialectGuidsGenerator: the Guids rows, with the rows of the fields a
//   table inherits as the hook.

#include "framework/sql/prmSQLItems.h"
#include "framework/sql/prmSQLMakers.h"

#include <memory>
#include <string>

namespace prmScriptorGenerators {
// The fields that belong to the table itself, in project order.
std::unique_ptr<TprmSQLList> OwnFields(TprmSQLItem* Table);
// The item's SeqName, else "Seq" and its display name.
std::string SeqName(const TprmSQLItem* Item);
// The table named by the item's Inherits; nullptr when none.
TprmSQLItem* MasterTable(TprmSQLItem* Item);
} // namespace prmScriptorGenerators

// Names as the maker's dialect writes them: Q an item's display name, N a name.
template <typename TBase> class TprmDialectGenerator : public TBase {
public:
    using TBase::TBase;

protected:
    std::string Q(const TprmSQLItem* Item) const { return this->DBName(Item->GetDisplayName()).str(); }
    std::string N(const std::string& Name) const { return this->DBName(Name).str(); }
};

// --- items written as their script ------------------------------------------------------------

enum TItemScriptSource : int {
    isOwnScript,      // the item's own script
    isModelScript,    // its model's script with the item's replacements, else its own
    isCreateStatement // "<Create><name>;"
};
enum TItemScriptPass : int {
    ipObjects,          // with the objects
    ipIndexes,          // with the indexes
    ipByActiveOnRebuild // with the objects when ActiveOnRebuild, else with the indexes
};

struct TItemScriptShape {
    const char* ClassName;
    const char* SupportName;
    TItemScriptSource Source = isOwnScript;
    TItemScriptPass Pass = ipObjects;
    bool Terminated = false;     // a line ";" follows the text
    bool NeedVars = true;        // the text is written through the item's variables
    bool SkipBaseTables = false; // nothing for an item of a base table ("IsBase")
    const char* Create = "";     // isCreateStatement: "create sequence " ...
};

class TprmCustomItemScriptGenerator : public TprmDialectGenerator<TCustomClassingGenerator> {
public:
    TprmCustomItemScriptGenerator(TCustomSQLMaker* vSQLMaker, const TItemScriptShape& vShape)
        : TprmDialectGenerator<TCustomClassingGenerator>(vSQLMaker), FShape(vShape) {}
    std::string ClassName() const override { return FShape.ClassName; }

protected:
    bool NeedVars() override { return FShape.NeedVars; }
    void DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
    void DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;
    // The item's text as the shape says, then the separator.
    void WriteItem(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer);

private:
    const TItemScriptShape& FShape;
};

// The generator of one shape; Shape is a constant of the dialect's source.
template <const TItemScriptShape& Shape> class TprmItemScriptGenerator : public TprmCustomItemScriptGenerator {
public:
    explicit TprmItemScriptGenerator(TCustomSQLMaker* vSQLMaker) : TprmCustomItemScriptGenerator(vSQLMaker, Shape) {}
    static std::string SupportName() { return Shape.SupportName; }
};

// --- tables -------------------------------------------------------------------------------------

class TprmDialectTableGenerator : public TprmDialectGenerator<TCustomTableGenerator> {
public:
    using TprmDialectGenerator<TCustomTableGenerator>::TprmDialectGenerator;

protected:
    // --- the hooks
    // The type a column line gives the field: its DataType.
    virtual std::string ColumnType(const TprmSQLItem* Field) const;
    // What follows the type: " default <Default>" when the field has one.
    virtual std::string ColumnDefault(TprmSQLItem* Table, const TprmSQLItem* Field, TprmSQLBuffer& Buffer);
    // A constraint's or an index's name: as it stands.
    virtual std::string KeyName(const std::string& Name) const { return Name; }
    // A comma-separated list of column names: quoted as one name.
    virtual std::string NameList(const std::string& Names) const { return N(Names); }
    // " on update x on delete y" as the item gives them.
    virtual std::string ForeignActions(const TprmSQLItem& Item) const;
    // Written after a field's name in an index: nothing.
    virtual std::string Collation(const TprmSQLItem* /*Field*/) const { return {}; }
    // The name of a field's index: KeyName of "Idx", the table's and the field's display names.
    virtual std::string IndexName(const TprmSQLItem* Table, const TprmSQLItem* Field) const;

    // --- the shared statements
    // "create sequence Seq<field>;" for each auto-increment field without a SeqName.
    void WriteOwnSequences(const TprmSQLList& Fields, TprmSQLBuffer& vBuffer);
    // " <name> <type><default>[ not null ][,]" a field.
    void WriteColumns(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer);
    // The <prefix>SyncID and <prefix>SyncMaster columns of a replicated
    // table in a master or slave database, unless it asks for none.
    void WriteSyncColumns(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer,
                          const TSQLMakerOptions& vOptions);
    // "alter table ... add constraint pk<table> primary key (...)" of the primary fields, if any.
    void WritePrimaryKey(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer);
    // The table's foreign key of ForeignFields, ForeignTable and ForeignTableFields, if given.
    void WriteTableForeignKey(TprmSQLItem* Table, TprmSQLBuffer& vBuffer);
    // Each field's foreign key of ForeignTable and ForeignField.
    void WriteFieldForeignKeys(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer);
    // "create [unique] index ..." for each indexed field.
    void WriteFieldIndexes(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer);
};

// --- Guids rows ---------------------------------------------------------------------------------

class TprmDialectGuidsGenerator : public TCustomGuidsGenerator {
public:
    using TCustomGuidsGenerator::TCustomGuidsGenerator;
    // The base rows, then a row for each field the item inherits, as its own.
    void GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) override;

protected:
    // The fields the item lists as its own beside its own fields; none.
    virtual std::unique_ptr<TprmSQLList> InheritedFields(TprmSQLItem* /*vItem*/) { return nullptr; }
};
