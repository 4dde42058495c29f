/*
 * Runs metadata readers against a test engine and checks what they collect. One reader turns the
 * rows of a small catalogue table into items; the other only records which enumeration was
 * reached, so that dispatch can be checked without a connection. A fixture opens the connection,
 * creates a transaction on it and lends that to the catalogue reader, which must happen before a
 * query is run. The remaining tests cover copying items, the lifetime of transactions, fixed SQL
 * texts and the making of connections.
 */
#include "base/db/kvcMeta.h"

#include "base/db/tests/kvcTestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A reader over the test engine, whose catalogue is the table "catalog".
class TTestMeta : public TkvcSQLMeta {
public:
    TkvcMetaClass ClassType() const override { return TkvcMetaClass::Of<TTestMeta>(); }
    std::string QuoteIt(const std::string& Name) override { return "\"" + Name + "\""; }
    void EnumTables(TkvcMetaItems& Meta, const std::string& /*SQLName*/, TmetaEnumOptions /*Options*/) override {
        // The short form gets only a kind and a query. The tests expect it to take the item name
        // from the column "name" and to derive the type text "Table" from the kind.
        EnumCMD(Meta, sokTable, "select name from catalog where kind = 'table'");
    }
    void EnumViews(TkvcMetaItems& Meta, TmetaEnumOptions /*Options*/) override {
        // The long form spells out the transaction, the name column, the type text and the columns
        // to keep as attributes. "missing" is deliberately no column of the catalogue, to show how
        // an absent one is handled.
        EnumCMD(*Transaction(), Meta, sokView, "name", "View", "select * from catalog where kind = 'view'",
                {"kind", "missing"});
    }

protected:
    // No settings are applied here, so the user name and host seen in the last test must be filled
    // in by the base class.
    std::unique_ptr<TkvcConnection> DoCreateConnection() override { return rtl::New<TkvcTestConnection>(); }
};

// Records which enumeration EnumObjects reached.
class TRecordingMeta : public TkvcMeta {
public:
    TkvcMetaClass ClassType() const override { return TkvcMetaClass::Of<TRecordingMeta>(); }
    // Holds the last enumeration reached and stays empty when none was, which is how a kind
    // without an enumeration is recognised.
    std::string Called;
    void EnumDatabases(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Databases"; }
    // Overrides that receive a name append it, so the test also sees whether EnumObjects passed
    // the name on.
    void EnumTables(TkvcMetaItems&, const std::string& N, TmetaEnumOptions) override { Called = "Tables " + N; }
    void EnumViews(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Views"; }
    void EnumProcedures(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Procedures"; }
    void EnumSequences(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Sequences"; }
    void EnumFunctions(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Functions"; }
    void EnumExceptions(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Exceptions"; }
    void EnumDomains(TkvcMetaItems&, TmetaEnumOptions) override { Called = "Domains"; }
    void EnumConstraints(TkvcMetaItems&, const std::string& N, TmetaEnumOptions) override {
        Called = "Constraints " + N;
    }
    void EnumTriggers(TkvcMetaItems&, const std::string& N, TmetaEnumOptions) override { Called = "Triggers " + N; }
    void EnumIndices(TkvcMetaItems&, const std::string& N, TmetaEnumOptions) override { Called = "Indices " + N; }
    void EnumFields(TkvcMetaItems&, const std::string& N, TmetaEnumOptions) override { Called = "Fields " + N; }
};

// Member order matters: the transaction is created from the connection, so the connection must be
// declared first. Destruction runs backwards, so the reader goes before the transaction it
// borrows, and the transaction before its connection.
struct TCatalog {
    TCatalog() : Connection(kvctest::NewTestConnection("meta")), Transaction(Connection->CreateTransaction()) {
        Transaction->Execute("create table catalog (name string, kind string)");
        Transaction->Execute("insert into catalog values ('customers', 'table')");
        Transaction->Execute("insert into catalog values ('orders', 'table')");
        Transaction->Execute("insert into catalog values ('open_orders', 'view')");
        Meta.SetTransaction(Transaction.get());
    }
    std::unique_ptr<TkvcTestConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    TTestMeta Meta;
};

} // namespace

TEST(kvcMeta, EnumObjectsCallsTheEnumerationOfTheKind) {
    struct TCase {
        TmetaKind Kind;
        const char* Called;
    };
    // Kinds limited to one table expect the "t" to be passed on. Database, host, none and role
    // expect no call, although the recorder does override EnumDatabases.
    const TCase cases[] = {
        {sokTable, "Tables t"},
        {sokView, "Views"},
        {sokProcedure, "Procedures"},
        {sokFunction, "Functions"},
        {sokException, "Exceptions"},
        {sokTrigger, "Triggers t"},
        {sokSequence, "Sequences"},
        {sokIndex, "Indices t"},
        {sokConstraint, "Constraints t"},
        {sokField, "Fields t"},
        {sokDomain, "Domains"},
        {sokDatabase, ""},
        {sokHost, ""},
        {sokNone, ""},
        {sokRole, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(TkvcSQLMeta::KindToStr(c.Kind));
        // A fresh reader for each case keeps an earlier result from leaking: with a shared one,
        // sokDatabase would still show "Domains" from the case before it.
        TRecordingMeta meta;
        TkvcMetaItems items;
        meta.EnumObjects(items, c.Kind, "t", {});
        EXPECT_EQ(meta.Called, c.Called);
        EXPECT_EQ(items.Count(), 0);
    }
}

TEST(kvcMeta, CatalogueRowsBecomeItems) {
    TCatalog catalog;
    TkvcMetaItems items;
    catalog.Meta.EnumObjects(items, sokTable, "", {});
    ASSERT_EQ(items.Count(), 2);
    // The row holds "orders", so this lookup also shows that names are matched without regard to
    // case.
    const TkvcMetaItem* item = items.Find("ORDERS");
    ASSERT_NE(item, nullptr);
    // Only the SQL name goes through QuoteIt; the definition "Table" below keeps the bare name.
    EXPECT_EQ(item->SQLName(), "\"orders\"");
    EXPECT_EQ(item->Kind(), sokTable);
    EXPECT_EQ(item->SQLType(), "Table");
    EXPECT_EQ(item->Definitions().Values("Type"), "Table");
    EXPECT_EQ(item->Definitions().Values("Table"), "orders");
    EXPECT_EQ(item->Attributes().Count(), 0);

    catalog.Meta.EnumObjects(items, sokView, "", {});
    const TkvcMetaItem* view = items.Find("open_orders");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Attributes().Values("kind"), "view");
    // The count of 2 below shows that an absent column still adds its attribute, with an empty
    // value.
    EXPECT_EQ(view->Attributes().Values("missing"), "");
    EXPECT_EQ(view->Attributes().Count(), 2);
}

TEST(kvcMeta, QueriesWithoutANameColumnGiveNamelessItems) {
    TCatalog catalog;
    TkvcMetaItems items;
    // The query has no filter, so the two tables and the view give three rows. A row without a
    // name still becomes an item, and equal empty names do not collapse into one.
    catalog.Meta.EnumCMD(items, sokTable, "select kind from catalog");
    ASSERT_EQ(items.Count(), 3);
    for (const TkvcMetaItem* item : items)
        EXPECT_EQ(item->Name(), "");
}

TEST(kvcMeta, FetchCMDCollectsOneColumn) {
    TCatalog catalog;
    TStringList names;
    catalog.Meta.FetchCMD(names, "name", "select name from catalog where kind = 'table'");
    EXPECT_EQ(names.ToStringArray(), (std::vector<std::string>{"customers", "orders"}));
}

TEST(kvcMeta, CopyDefinitionsKeepsOwnValuesUnlessForced) {
    TkvcMetaItem mine;
    mine.Definitions().SetValues("Type", "Table");
    TkvcMetaItem theirs;
    theirs.Definitions().SetValues("type", "View");
    theirs.Definitions().SetValues("Owner", "sales");
    // Unforced copying only fills gaps: "Type" stays "Table" and the absent "Owner" is added.
    mine.CopyDefinitions(theirs, false);
    EXPECT_EQ(mine.Definitions().Values("Type"), "Table");
    EXPECT_EQ(mine.Definitions().Values("Owner"), "sales");
    mine.CopyDefinitions(theirs, true);
    EXPECT_EQ(mine.Definitions().Values("Type"), "View");
    // Still two entries, because "type" and "Type" count as the same key; the forced copy replaced
    // the value instead of adding a third entry.
    EXPECT_EQ(mine.Definitions().Count(), 2);
}

TEST(kvcMeta, ClonesCopyNamesAttributesAndDefinitions) {
    TkvcMetaItems source;
    TkvcMetaItem* item = source.Add("customers");
    item->SetSQLName("\"customers\"");
    item->SetKind(sokTable);
    item->Attributes().Add("rows", "12");
    item->Definitions().Add("Type", "Table");

    TkvcMetaItems copy;
    // This entry must vanish: Clone replaces the contents of the list and does not append to them.
    copy.Add("stale");
    copy.Clone(&source);
    ASSERT_EQ(copy.Count(), 1);
    const TkvcMetaItem* cloned = copy.Items(0);
    EXPECT_EQ(cloned->Name(), "customers");
    EXPECT_EQ(cloned->SQLName(), "\"customers\"");
    EXPECT_EQ(cloned->Attributes().Values("rows"), "12");
    EXPECT_EQ(cloned->Definitions().Values("Type"), "Table");
    copy.Clone(nullptr);
    EXPECT_EQ(copy.Count(), 0);

    item->SetSQLType("Table");
    // Clear empties the name and attributes but leaves the kind and SQL type, so a cleared item
    // still knows what sort of object it is.
    item->Clear();
    EXPECT_EQ(item->Name(), "");
    EXPECT_EQ(item->Attributes().Count(), 0);
    EXPECT_EQ(item->Kind(), sokTable);
    EXPECT_EQ(item->SQLType(), "Table");
}

TEST(kvcMeta, AReaderFreesOnlyATransactionItOwns) {
    auto connection = kvctest::NewTestConnection("meta");
    auto kept = connection->CreateTransaction();
    {
        TTestMeta meta;
        meta.SetTransaction(kept.get());
        EXPECT_FALSE(meta.OwnTransaction());
    }
    EXPECT_EQ(connection->Transactions().Count(), 1);
    // The borrowing reader has gone, and it took its link off the transaction without freeing it.
    EXPECT_EQ(kept->Links().Count(), 0);
    // Freed here so that the count of 1 in the next block can only be the adopted transaction.
    kept.reset();
    {
        TTestMeta meta;
        meta.AdoptTransaction(connection->CreateTransaction());
        EXPECT_TRUE(meta.OwnTransaction());
        // Started so that the reader's destructor has open work to finish; the journal must then
        // end with "commit".
        meta.Transaction()->Start();
        EXPECT_EQ(connection->Transactions().Count(), 1);
    }
    EXPECT_EQ(connection->Transactions().Count(), 0);
    EXPECT_EQ(connection->Store()->Journal.back(), "commit");

    auto outlived = std::make_unique<TTestMeta>();
    {
        auto transaction = connection->CreateTransaction();
        outlived->SetTransaction(transaction.get());
    }
    // Here the transaction dies first. The reader's pointer is reset to null and does not dangle.
    EXPECT_EQ(outlived->Transaction(), nullptr);
}

TEST(kvcMeta, TextsOfTheReader) {
    TTestMeta meta;
    // The table name goes in unquoted, and the ?-parameters stay in the text for the caller to
    // fill.
    EXPECT_EQ(meta.GetNewFieldSQL("customers"), "alter table customers add ?FieldName ?FieldType");
    // The leading space lets the clause be appended straight to a select.
    EXPECT_EQ(TkvcSQLMeta::GetSortSQL({ekSort}, "name"), " order by name");
    EXPECT_EQ(TkvcSQLMeta::GetSortSQL({ekSystem}, "name"), "");
    // Indexed by the number of the kind, so the texts must follow the order of the enumeration
    // from sokNone to sokDomain.
    const char* names[] = {"None",       "Meta",     "Data",      "Host",     "Schema",  "Database", "Table",   "View",
                           "Procedure",  "Function", "Exception", "Role",     "Trigger", "Sequence", "Foreign", "Index",
                           "Constraint", "Field",    "Operator",  "Property", "Type",    "Domain"};
    for (int kind = sokNone; kind <= sokDomain; ++kind)
        EXPECT_EQ(TkvcSQLMeta::KindToStr(static_cast<TmetaKind>(kind)), names[kind]);
}

TEST(kvcMeta, ReadersMakeConnectionsWithTheirServerSettings) {
    TTestMeta meta;
    meta.SetServerInfo({"db.local", "5432", "reader", "pw", ""});
    auto connection = meta.CreateConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->UserName(), "reader");
    EXPECT_EQ(connection->Host(), "db.local");
    TRecordingMeta plain;
    EXPECT_EQ(plain.GetNewFieldSQL("t"), "alter table t add ?FieldName ?FieldType");
    auto made = TkvcMetaClass::Of<TTestMeta>().Create();
    EXPECT_TRUE(meta.ClassType().IsClassOf(*made));
}
