/*
 * Builds small trees of databases, schemas, tables and fields, and checks both the tree and the
 * SQL written from it. Nodes are added under a parent, references are kept as names until Check
 * resolves them, and GenerateSQL then writes through generators registered for node classes. Text
 * passes through a callback object that joins pieces into lines and closes statements. A template
 * fixture supplies the root, one database and one schema; it uses the SQLite root unless a test
 * asks for the root with standard generators defined below.
 */
#include "base/db/kvcORM.h"

#include "base/db/kvcSQLiteORM.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TTable = TkvcORM::TTable;
using TField = TkvcORM::TField;

// A plain vector lets one assertion compare a whole script and print both sides when it fails.
std::vector<std::string> LinesOf(const TStrings& Lines) {
    return Lines.ToStringArray();
}

// A root with the standard generators: every placement inside the table,
// columns written by the SQLite field generator.
class TTestStdORM : public TkvcStdORM {
    KVC_ORM_CLASS(TTestStdORM, TkvcStdORM)

public:
    using TkvcStdORM::TkvcStdORM;
    // The table generator has to be registered before the first AddTable, which raises an error on
    // a root without one. The base runs first, so these entries come on top of whatever it sets
    // up.
    void Created() override {
        TkvcStdORM::Created();
        RegisterGenerator(TormObjectClass::Of<TTable>(), TormGeneratorClass::Of<TTableStd>());
        RegisterGenerator(TormObjectClass::Of<TFields>(), TormGeneratorClass::Of<TFieldsStd>());
        // Taken from the SQLite root, which is why the column lines in the last test use SQLite
        // wording such as "autoincrement".
        RegisterGenerator(TormObjectClass::Of<TField>(), TormGeneratorClass::Of<TkvcSQLiteORM::TFieldSQLite>());
    }
};

// A model of one database and schema on a root of class R.
template <typename R = TkvcSQLiteORM> struct TModel {
    // The root's name "App" reappears in the error texts, as in "TTable: Groups not exists in
    // App".
    TModel() : ORM(rtl::New<R>("App")) {
        Database = ORM->AddDatabase("Main");
        Schema = ORM->AddSchema(Database, "main");
    }
    // Each call fills a list of its own, so a script never contains lines from an earlier one.
    std::vector<std::string> Script() {
        TStringList lines;
        ORM->GenerateSQL(lines);
        return LinesOf(lines);
    }
    std::unique_ptr<R> ORM;
    // Plain pointers to nodes below ORM, which is the only owning member here; do not use them
    // after the root is gone.
    TkvcORM::TDatabase* Database;
    TkvcORM::TSchema* Schema;
};

} // namespace

// --- the model -----------------------------------------------------------------------

TEST(kvcORM, NodesAreFoundByNameAndClass) {
    TModel<> model;
    TTable* groups = model.ORM->AddTable(model.Schema, "Groups");
    groups->Fields()->Add<TkvcORM::TIDField>();
    TTable* items = model.ORM->AddTable(model.Schema, "Items");
    // The field has the same name as its table on purpose, so that the lookups below must choose
    // by depth and by class.
    TField* named = items->Fields()->Add<TkvcORM::TNameField>("Items", 40);

    // Two levels down from the root.
    EXPECT_EQ(model.ORM->FindObject<TTable>("groups", false), groups);
    // A direct child wins over a deeper node of the same name.
    EXPECT_EQ(model.Schema->FindObject<TormSQLObject>("items", false), items);
    // The search starts below the node it is called on, so the table does not find itself. It also
    // passes through the nameless field list to reach the field.
    EXPECT_EQ(items->FindObject<TormSQLObject>("items", false), named);
    // Asking for TField skips the table of the same name, which lies nearer to the root.
    EXPECT_EQ(model.ORM->FindObject<TField>("Items", false), named);
    EXPECT_EQ(named->ObjectClass().Name(), "TNameField");
    // Descendant classes count.
    EXPECT_EQ(groups->FindObject<TField>("id", false)->ClassName(), "TIDField");
    EXPECT_EQ(model.ORM->FindObject<TTable>("Nope", false), nullptr);
    // With true a failed search raises an error instead of returning null. The text gives the
    // class asked for, the name, and the node where the search began.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { model.ORM->FindObject<TTable>("Nope", true); }),
              "TTable: Nope not exists in App");

    EXPECT_EQ(model.Schema->Find("ITEMS"), items);
    // Find and IndexOfName look at direct children only in these checks: Groups is child 0 of the
    // schema and Items is child 1.
    EXPECT_EQ(model.Schema->IndexOfName("items"), 1);
    // The field list has no name; an empty name finds nothing.
    EXPECT_EQ(items->Items(0)->Name(), "");
    // Child 0 does have an empty name, so a plain comparison would have returned 0 here.
    EXPECT_EQ(items->IndexOfName(""), -1);
    EXPECT_EQ(items->Find(""), nullptr);
    EXPECT_EQ(items->Root(), model.ORM.get());
    EXPECT_EQ(items->Parent(), model.Schema);
}

TEST(kvcORM, TypedFieldsCarryTheirDefaults) {
    TModel<> model;
    TTable* table = model.ORM->AddTable(model.Schema, "T");
    TkvcORM::TFields* fields = table->Fields();
    struct TCase {
        TField* Field;
        const char* Name;
        TormFieldType Type;
        TormFieldOptions Options;
        Integer Size;
        Variant Default;
    };
    // An empty name falls back to the default of the class: TNameField("", 100) becomes "Name".
    // Sizes have defaults too, 250 for a comment and 60 for a string added through AddField. Two
    // fields called "ID" and a reference to an undeclared table "Groups" are accepted, since Check
    // is not called.
    const TCase cases[] = {
        {fields->Add<TkvcORM::TIDField>(),
         "ID",
         ftInteger,
         {foInternal, foPrimary, foSequenced, foNotNull, foIndexed},
         0,
         Variant()},
        {fields->Add<TkvcORM::TUIDField>(), "ID", ftUUID, {foInternal, foPrimary, foNotNull, foIndexed}, 0, Variant()},
        {fields->Add<TkvcORM::TUUIDField>("Ref", TormFieldOptions{foUnique}, "(lower(hex(randomblob(16))))"),
         "Ref",
         ftUUID,
         {foUnique},
         0,
         Variant("(lower(hex(randomblob(16))))")},
        {fields->Add<TkvcORM::TNameField>("", 100), "Name", ftString, {foNotNull, foIndexed}, 100, Variant()},
        {fields->Add<TkvcORM::TStringField>("Code", TormFieldOptions{foUnique}, 40),
         "Code",
         ftString,
         {foUnique},
         40,
         Variant()},
        {fields->Add<TkvcORM::TCommentField>(), "Comment", ftString, {}, 250, Variant()},
        {model.ORM->AddField(table, "Plain", ftString, {}), "Plain", ftString, {}, 60, Variant()},
        {fields->Add<TkvcORM::TIntegerField>("Count", TormFieldOptions{}, "5"),
         "Count",
         ftInteger,
         {},
         0,
         Variant("5")},
        {fields->Add<TkvcORM::TDateTimeField>("At", TormFieldOptions{foNotNull}, "CURRENT_TIMESTAMP"),
         "At",
         ftDateTime,
         {foNotNull},
         0,
         Variant("CURRENT_TIMESTAMP")},
        {fields->Add<TkvcORM::TBooleanField>("Active", true), "Active", ftBoolean, {foNotNull}, 0, Variant(true)},
        {fields->Add<TkvcORM::TCurrencyField>("Amount"), "Amount", ftCurrency, {foNotNull}, 0, Variant(0)},
        {fields->Add<TkvcORM::TRefIDField>("GroupID", "Groups"), "GroupID", ftInteger, {foReferenced}, 0, Variant()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Field->Name(), c.Name);
        EXPECT_EQ(c.Field->Title(), c.Name);
        EXPECT_EQ(c.Field->FieldType(), c.Type);
        EXPECT_EQ(c.Field->Options(), c.Options);
        EXPECT_EQ(c.Field->FieldSize(), c.Size);
        // The type is compared separately so that the text "5" and the number 5 cannot pass for
        // each other.
        EXPECT_EQ(c.Field->DefaultValue().VarType(), c.Default.VarType());
        EXPECT_TRUE(rtl::VarSameValue(c.Field->DefaultValue(), c.Default));
        // A new field takes part in select, view and data statements until SetFilter narrows that.
        EXPECT_EQ(c.Field->Filter(), TFieldFilter({ffSelect, ffView, ffData}));
    }
}

TEST(kvcORM, ReferencesAreDeclaredByNameWithTheirOptions) {
    TModel<> model;
    TkvcORM::TFields* fields = model.ORM->AddTable(model.Schema, "T")->Fields();
    struct TCase {
        TField* Field;
        const char* Table;
        // The trailing underscore only keeps this apart from the member Field above.
        const char* Field_;
        TormReferenceOption Update;
        TormReferenceOption Delete;
    };
    TField* cascade = model.ORM->AddField(fields->Table(), "C", ftInteger, {});
    // The single-option form sets both rules at once: rfCascade cascades updates and deletes,
    // while rfRestrict, used next, restricts deletes but still cascades updates.
    cascade->ReferenceTo("M", "X", rfCascade);
    TField* restrict = model.ORM->AddField(fields->Table(), "R", ftInteger, {});
    restrict->ReferenceTo("M", "X", rfRestrict);
    // The classes differ in their defaults. TRefIDField points to "ID", cascades updates and
    // restricts deletes; TRefDetailField does the reverse, so detail rows go with their master;
    // TRefStringField restricts both. Table "M" is never declared, which is fine as long as only
    // names are stored.
    const TCase cases[] = {
        {fields->Add<TkvcORM::TRefIDField>("A", "M"), "M", "ID", rfoCascade, rfoRestrict},
        {fields->Add<TkvcORM::TRefStringField>("B", "M", "Code"), "M", "Code", rfoRestrict, rfoRestrict},
        {fields->Add<TkvcORM::TRefDetailField>("D", "M"), "M", "ID", rfoRestrict, rfoCascade},
        {cascade, "M", "X", rfoCascade, rfoCascade},
        {restrict, "M", "X", rfoCascade, rfoRestrict},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field->Name());
        EXPECT_EQ(c.Field->ReferenceInfoStr.Table, c.Table);
        EXPECT_EQ(c.Field->ReferenceInfoStr.Field, c.Field_);
        EXPECT_EQ(c.Field->ReferenceInfoStr.UpdateOption, c.Update);
        EXPECT_EQ(c.Field->ReferenceInfoStr.DeleteOption, c.Delete);
        // Nothing is resolved before Check.
        EXPECT_EQ(c.Field->ReferenceInfo.Table, nullptr);
    }
}

TEST(kvcORM, CheckResolvesReferencesAndCountsKeys) {
    TModel<> model;
    // Declared before the table it refers to.
    TTable* items = model.ORM->AddTable(model.Schema, "Items");
    items->Fields()->Add<TkvcORM::TIDField>();
    TField* group = items->Fields()->Add<TkvcORM::TRefIDField>("GroupID", "Groups");
    TTable* groups = model.ORM->AddTable(model.Schema, "Groups");
    TField* id = groups->Fields()->Add<TkvcORM::TIDField>();
    // Resolving waits for this call, when the whole model is known, so tables may be declared in
    // any order. It turns the names in ReferenceInfoStr into the node pointers of ReferenceInfo
    // and carries the update and delete options over.
    model.ORM->Check();
    EXPECT_EQ(group->ReferenceInfo.Table, groups);
    EXPECT_EQ(group->ReferenceInfo.Field, id);
    EXPECT_EQ(group->ReferenceInfo.UpdateOption, rfoCascade);
    EXPECT_EQ(group->ReferenceInfo.DeleteOption, rfoRestrict);
    // Items has one key of each sort: ID is its primary key and GroupID its foreign key.
    EXPECT_EQ(items->Fields()->PrimaryKeys(), 1);
    EXPECT_EQ(items->Fields()->ForignKeys(), 1);
    EXPECT_EQ(groups->Fields()->ForignKeys(), 0);
}

TEST(kvcORM, CheckNamesWhatIsMissing) {
    struct TCase {
        const char* Title;
        // Adds the faulty declaration to a fresh model, so one case cannot affect the next.
        std::function<void(TModel<>&)> Declare;
        const char* Message;
    };
    const TCase cases[] = {
        {"missing table",
         [](TModel<>& m) { m.ORM->AddTable(m.Schema, "Items")->Fields()->Add<TkvcORM::TRefIDField>("G", "Groups"); },
         "TTable: Groups not exists in App"},
        {"missing field",
         [](TModel<>& m) {
             // Groups exists here and only the field is absent, so the message names the table
             // that was searched, "Groups", and not the root.
             m.ORM->AddTable(m.Schema, "Groups")->Fields()->Add<TkvcORM::TIDField>();
             m.ORM->AddTable(m.Schema, "Items")->Fields()->Add<TkvcORM::TRefIDField>("G", "Groups", "Nope");
         },
         "TField: Nope not exists in Groups"},
        {"row of a missing table",
         [](TModel<>& m) { TormObject::Make<TkvcORM::TInsertData>(m.Database, "Nope")->AddValue("ID", 1); },
         "TTable: Nope not exists in App"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TModel<> model;
        c.Declare(model);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { model.ORM->Check(); }), c.Message);
        TStringList lines;
        // GenerateSQL reports the same error by itself, so a caller need not run Check first. It
        // also shows that a failed Check does not leave the model marked as resolved.
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { model.ORM->GenerateSQL(lines); }), c.Message);
    }
}

TEST(kvcORM, NamesInStatementsTakeThePrefixAndTheQuote) {
    TModel<> model;
    TTable* table = model.ORM->AddTable(model.Schema, "Items");
    // The prefix applies to the fields of the table and not to the table itself: the field becomes
    // "itmName" while the table stays "Items".
    table->Prefix = "itm";
    TField* name = table->Fields()->Add<TkvcORM::TNameField>("", 60);
    EXPECT_EQ(name->SQLName(), "itmName");
    // The full path name puts the table name in front and leaves the prefix out.
    EXPECT_EQ(name->FullPathName(), "ItemsName");
    // No quote character has been set yet, so the quoted form equals the plain one.
    EXPECT_EQ(name->QuotedSQLName(), "itmName");
    model.ORM->SetQuoteChar("\"");
    EXPECT_EQ(name->QuotedSQLName(), "\"itmName\"");
    EXPECT_EQ(table->QuotedSQLName(), "\"Items\"");
    // Names are worked out on each call, so switching prefixes off takes effect at once on fields
    // that already exist.
    model.ORM->SetUsePrefexes(false);
    EXPECT_EQ(name->SQLName(), "Name");

    TStringList aliases;
    name->SetTitle("Item name");
    table->GenAliases(aliases);
    // Each alias line is the SQL name, an equals sign and the title. The prefix is off by now,
    // hence "Name" and not "itmName".
    EXPECT_EQ(LinesOf(aliases), (std::vector<std::string>{"Name=Item name"}));
}

TEST(kvcORM, ARootWithoutTableGeneratorRefusesTables) {
    for (const bool standard : {false, true}) {
        SCOPED_TRACE(standard ? "TkvcStdORM" : "TkvcORM");
        // The standard root fails just like the plain one, as neither has a table generator; a
        // derived root has to register its own, as TTestStdORM does.
        std::unique_ptr<TkvcORM> orm = standard ? rtl::New<TkvcStdORM>("Std") : rtl::New<TkvcORM>("Plain");
        TkvcORM::TSchema* schema = orm->AddSchema(orm->AddDatabase("D"), "S");
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { orm->AddTable(schema, "T"); }),
                  "Generator should be TableGenerator");
        // The refusal comes before the table is attached, so the schema is left without a
        // half-made child.
        EXPECT_EQ(schema->Count(), 0);
        // Nodes of other classes get the base generator, which writes nothing.
        TStringList lines;
        orm->GenerateSQL(lines);
        EXPECT_EQ(lines.Count(), 0);
    }
}

TEST(kvcORM, GeneratorsAreFoundForAClassOrItsNearestRegisteredAncestor) {
    auto orm = rtl::New<TkvcSQLiteORM>("App");
    const TRegObjects& registry = orm->ObjectClasses();
    ASSERT_EQ(registry.Count(), 6);
    // The registry keeps the order of registration. That order matters to FindDerived, checked
    // below, which returns the first match.
    const std::vector<TormObjectClass> order = {TormObjectClass::Of<TkvcORM::TDatabase>(),
                                                TormObjectClass::Of<TkvcORM::TSchema>(),
                                                TormObjectClass::Of<TTable>(),
                                                TormObjectClass::Of<TkvcORM::TFields>(),
                                                TormObjectClass::Of<TField>(),
                                                TormObjectClass::Of<TkvcORM::TInsertData>()};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(registry.Items(static_cast<Integer>(i))->ObjectClass == order[i]) << i;
    // TIDField has no entry of its own, so the search climbs to TField and uses that generator.
    // TVirtualFields reaches the entry for TFields in the same way.
    EXPECT_TRUE(registry.FindGenerator(TormObjectClass::Of<TkvcORM::TIDField>()) ==
                TormGeneratorClass::Of<TkvcSQLiteORM::TFieldSQLite>());
    EXPECT_TRUE(registry.FindGenerator(TormObjectClass::Of<TkvcORM::TVirtualFields>()) ==
                TormGeneratorClass::Of<TkvcSQLiteORM::TFieldsSQLite>());
    // No ancestor of TTrigger is registered either, so the result is the base generator, which
    // writes nothing.
    EXPECT_TRUE(registry.FindGenerator(TormObjectClass::Of<TkvcORM::TTrigger>()) ==
                TormGeneratorClass::Of<TormGenerator>());
    // FindDerived looks the other way, for a registered class that descends from the one given.
    // Several descend from TormSQLObject, and TDatabase was registered first.
    EXPECT_TRUE(registry.FindDerived(TormObjectClass::Of<TormSQLObject>()) ==
                TormObjectClass::Of<TkvcORM::TDatabase>());
    // Nothing registered descends from TIDField; its registered ancestor TField does not count,
    // and the empty class value tests as false.
    EXPECT_FALSE(registry.FindDerived(TormObjectClass::Of<TkvcORM::TIDField>()));
    EXPECT_TRUE(TormObjectClass::Of<TkvcORM::TUIDField>().InheritsFrom(TormObjectClass::Of<TkvcORM::TUUIDField>()));
    EXPECT_FALSE(TormObjectClass::Of<TField>().InheritsFrom(TormObjectClass::Of<TkvcORM::TIDField>()));
}

TEST(kvcORM, ValuesBecomeSQLLiterals) {
    struct TCase {
        Variant Value;
        const char* Text;
    };
    // A quote inside text is doubled. An unassigned value gives an empty string literal, while
    // Null gives the word null, so the two must not be mixed up. Currency counts in
    // ten-thousandths, so raw 12345 is 1.2345. Bytes become a hexadecimal literal with two digits
    // each, leading zeros kept.
    const TCase cases[] = {
        {Variant("O'Brien"), "'O''Brien'"},
        {Variant(), "''"},
        {Variant(5), "5"},
        {Variant(int64_t(5000000000)), "5000000000"},
        {Variant(2.5), "2.5"},
        {Variant(Currency::FromRaw(12345)), "1.2345"},
        {Variant::Null(), "null"},
        {Variant(true), "True"},
        {Variant(rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)), "'2024-03-05 10:20:30'"},
        {Variant(TBytes{0x00, 0xAB}), "X'00AB'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvcORM::ValueToStr(c.Value), c.Text);
    }
    EXPECT_EQ(kvcORM::LevelStr(0), "");
    // Four spaces for each level, so level 2 gives eight.
    EXPECT_EQ(kvcORM::LevelStr(2), "        ");

    TormGenerator generator;
    EXPECT_EQ(generator.VarBoolToStr(true), "True");
    EXPECT_EQ(generator.VarBoolToStr(0), "False");
    // Any number other than zero would be expected to read as true; 7 stands for that case. Text,
    // in the next check, is passed through unchanged.
    EXPECT_EQ(generator.VarBoolToStr(7), "True");
    EXPECT_EQ(generator.VarBoolToStr("yes"), "yes");
}

// --- the output ------------------------------------------------------------------------

TEST(kvcORM, TheCallbackEndsLinesAndStatements) {
    TStringList lines;
    {
        // The inner block ends the callback's life before the list is compared, so a line left
        // open must have reached the list by then.
        TSQLCallbackObject callback(lines);
        // An end of statement on an empty list writes no separator.
        callback.Add("", {cboEndChunk});
        // Without cboEndLine the text stays open and the next piece joins it: "create table T" and
        // "(" become one line.
        callback.Add("create table T");
        callback.Add("(", {cboEndLine});
        // The first argument is the level, so this text is indented by four spaces. The empty
        // piece after it serves only to end the line.
        callback.Add(1, "a integer");
        callback.Add("", {cboEndLine});
        // The line is finished first and the separator "^" follows on a line of its own.
        callback.Add(")", {cboEndLine, cboEndChunk});
        callback.Add("open line");
    }
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"create table T(", "    a integer", ")", "^", "open line"}));
}

TEST(kvcORM, AnEmptyModelWritesNothing) {
    TModel<> model;
    // The model does hold a database and a schema, but neither writes anything while there is no
    // table.
    EXPECT_TRUE(model.Script().empty());
}

// --- statement templates -----------------------------------------------------------------

namespace {

// Items: ID, Name and Kind (Kind not shown in views).
struct TItems : TModel<> {
    // The base constructor has already run, so the root and the schema are ready for use here.
    TItems() {
        Table = ORM->AddTable(Schema, "Items");
        Table->Fields()->Add<TkvcORM::TIDField>();
        Table->Fields()->Add<TkvcORM::TNameField>("", 60);
        TField* kind = Table->Fields()->Add<TkvcORM::TIntegerField>("Kind", TormFieldOptions{});
        // Leaving out ffView is what drops Kind from the statements for views below.
        kind->SetFilter({ffSelect, ffData});
    }
    TTable* Table;
};

} // namespace

TEST(kvcORM, TablesGiveTheirStatements) {
    TItems items;
    const TTable& table = *items.Table;
    struct TCase {
        const char* Title;
        std::string SQL;
        const char* Expected;
    };
    // An empty filter takes in all three fields. SaveSQL takes, in order, whether to update,
    // whether to return keys, the filter and the key names. Keys serve an update as its where
    // clause and an insert only as its returning list, so asking for returning has no effect on an
    // update or without keys. The exact spaces and \r breaks are part of what is compared.
    const TCase cases[] = {
        {"select", table.SelectSQL({}, {}, {}), "select ID, Name, Kind from Items "},
        {"select by keys", table.SelectSQL({}, {"ID", "Kind"}, {}),
         "select ID, Name, Kind from Items  where ID=?ID and Kind=?Kind"},
        {"select for a view", table.SelectSQL({ffView}, {}, {"count(*) as N"}),
         "select count(*) as N, ID, Name from Items "},
        {"select for data", table.SelectSQL({ffSelect, ffData}, {}, {}), "select ID, Name, Kind from Items "},
        {"insert", table.SaveSQL(false, false, {}, {"ID"}),
         "insert into Items (ID, Name, Kind) \rvalues (?ID, ?Name, ?Kind)"},
        {"insert for a view", table.SaveSQL(false, false, {ffView}, {}),
         "insert into Items (ID, Name) \rvalues (?ID, ?Name)"},
        {"insert returning", table.SaveSQL(false, true, {}, {"ID"}),
         "insert into Items (ID, Name, Kind) \rvalues (?ID, ?Name, ?Kind)\rreturning ID"},
        {"returning without keys", table.SaveSQL(false, true, {}, {}),
         "insert into Items (ID, Name, Kind) \rvalues (?ID, ?Name, ?Kind)"},
        {"update", table.SaveSQL(true, true, {}, {"ID"}),
         "update Items set \rID=?ID, Name=?Name, Kind=?Kind\rwhere ID=?ID"},
        {"update by two keys", table.SaveSQL(true, false, {ffView}, {"ID", "Name"}),
         "update Items set \rID=?ID, Name=?Name\rwhere ID=?ID and Name=?Name"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(c.SQL, c.Expected);
    }
    TkvcSQLiteORM::TTableSQLite generator;
    // Extra names come before the fields and get a parameter of the same name, as in Extra=?Extra.
    // SelectSQL differs: it copies its extra text as it stands, so an expression like count(*) is
    // possible there.
    EXPECT_EQ(generator.UpdateSQL(table, {}, {"ID"}, {"Extra"}),
              "update Items set \rExtra=?Extra, ID=?ID, Name=?Name, Kind=?Kind\rwhere ID=?ID");
    EXPECT_EQ(generator.InsertSQL(table, {ffView}, {"Extra"}), "insert into Items (Extra, ID, Name) \rvalues "
                                                               "(?Extra, ?ID, ?Name)");
}

// --- the standard table statement ----------------------------------------------------------

TEST(kvcORM, TheStandardTablePutsKeysReferencesAndIndexesInside) {
    TModel<TTestStdORM> model;
    TTable* groups = model.ORM->AddTable(model.Schema, "Groups");
    // Groups needs this ID because the detail reference below resolves to it when the script is
    // generated.
    groups->Fields()->Add<TkvcORM::TIDField>();
    TTable* items = model.ORM->AddTable(model.Schema, "Items");
    items->Fields()->Add<TkvcORM::TIDField>();
    TField* name = items->Fields()->Add<TkvcORM::TNameField>("", 40);
    // Name and Kind share one index name, so they end up in a single index, with columns in field
    // order: IX_Label(Name ,Kind).
    name->SetIndexName("IX_Label");
    TField* kind = items->Fields()->Add<TkvcORM::TIntegerField>("Kind", TormFieldOptions{foIndexed});
    kind->SetIndexName("IX_Label");
    // No index name is given, so one is built from table and field: IDX_Items_Code. Uniqueness
    // shows up on the index, and the column line itself says nothing about it.
    TField* code = items->Fields()->Add<TkvcORM::TStringField>("Code", TormFieldOptions{foIndexed, foUnique}, 10);
    (void)code;
    // A detail reference cascades deletes and restricts updates. Only the cascade appears in the
    // statement; the restrict rule is left unwritten.
    items->Fields()->Add<TkvcORM::TRefDetailField>("GroupID", "Groups");
    // ReferenceTo replaces what the constructor had set. With an empty field name the clause names
    // the table alone, "references Groups", where the line for GroupID has "Groups(ID)".
    items->Fields()->Add<TkvcORM::TRefIDField>("Parent", "Groups")->ReferenceTo("Groups", "", rfoSetNull, rfoSetNull);

    TStringList lines;
    // Given a name, GenerateSQL writes just that table. Groups has to be in the model for the
    // references to resolve, yet it gets no statement here.
    model.ORM->GenerateSQL("Items", lines);
    // The columns come first in declared order, then the primary key, the foreign keys and the
    // indexes. Every entry but the last ends with a comma, so adding a field or index moves the
    // place where the comma is missing.
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{
                                  "create table Items(",
                                  "    ID integer not null primary key autoincrement,",
                                  "    Name varchar(40) not null,",
                                  "    Kind integer,",
                                  "    Code varchar(10),",
                                  "    GroupID integer,",
                                  "    Parent integer,",
                                  "    constraint PK_Items primary key (ID),",
                                  "    foreign key (GroupID) references Groups(ID) on delete cascade,",
                                  "    foreign key (Parent) references Groups on delete set null on update set null,",
                                  "    index IX_Label(Name ,Kind),",
                                  "    unique index IDX_Items_Code(Code)",
                                  ")",
                                  "^",
                              }));
}
