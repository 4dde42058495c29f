/*
 * Tests the in-memory dataset and the wrappers that give fields, parameters and command columns
 * one interface for their values. TSQLiteTestDataset supplies the few overrides TprmDataset needs
 * to load rows from a select, and TNamesFile sets up a SQLite file, a transaction and such a
 * dataset over a small table of names. The wrapper tests work partly without a database, on the
 * SQL a TFieldSupport generates from its fields' roles, and partly on that file, to see how nulls
 * and empty texts are stored and read.
 */
#include "framework/database/kvHelpersDataset.h"

#include "framework/database/prmSQLite.h"

#include "base/commons/kvFields.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dataset over a select of a SQLite file: it reads every row of its select
// command into its records at open, keeping one value per column.
class TSQLiteTestDataset : public TprmDataset {
public:
    std::string ClassName() const override { return "TSQLiteTestDataset"; }
    using TprmDataset::ActiveBuffer;
    using TprmDataset::GetRecord;
    using TprmDataset::InternalFirst;
    using TprmDataset::RecordCount;

protected:
    std::unique_ptr<TkvcSQLCommand> CreateCMD() override { return Transaction()->CreateCommand(); }
    void InternalInitFieldDefs() override {
        // Cleared first, so opening again does not append the columns a second time.
        FieldDefs().clear();
        TkvcSQLCommand* select = GetSelectCMD();
        for (Int64 i = 0; i < select->Columns().Count(); ++i)
            FieldDefs().push_back({select->Columns().Items(i)->GetName(), ftUnknown, 0, false});
    }
    void InternalOpen() override {
        TprmDataset::InternalOpen();
        SetRecordSize(static_cast<Integer>(FieldDefs().size()));
        TkvcSQLCommand* select = GetSelectCMD();
        TRecordBuffer row;
        // The select already stands on its first row here, so a row is read before Next is called.
        // No Fields object or a Done select means no rows, and the body is then skipped.
        for (bool more = select->Fields() != nullptr && !select->Done(); more;
             more = select->Next() && !select->Done()) {
            row.Values.clear();
            for (Int64 i = 0; i < select->Fields()->Count(); ++i) {
                TkvcField* field = select->Fields()->Items(i);
                row.Values.push_back(field->GetIsNull() ? Variant::Null() : field->GetValue());
            }
            InternalAddRecord(&row, true);
        }
        // Places the cursor before the first record, so the first step forward reaches record 0
        // and does not skip it.
        FCurRec = -1;
    }
    bool GetActiveRecBuf(TRecordBufferPtr& Buffer) override {
        Buffer = ActiveBuffer();
        return Buffer != nullptr;
    }
};

struct TNamesFile {
    // The names are pasted into the insert between quotes, so they must not contain a quote
    // themselves. Ids count from 1 in the order given, which together with the select's "order by
    // id" fixes the position of each record.
    explicit TNamesFile(const std::vector<std::string>& Names) {
        Connection = rtl::New<TprmSQLiteConnection>();
        Connection->SetResource(Dir.File("names.sqlite"));
        Connection->Connect();
        Connection->Execute("create table names (id integer primary key, name text)");
        for (size_t i = 0; i < Names.size(); ++i)
            Connection->Execute("insert into names values (" + std::to_string(i + 1) + ", '" + Names[i] + "')");
        Transaction = Connection->CreateTransaction();
        Transaction->Start();
        Dataset = rtl::New<TSQLiteTestDataset>();
        Dataset->SetTransaction(Transaction.get());
        Dataset->SelectSQL().SetText("select id, name from names order by id");
    }
    // The dataset holds a bare pointer to the transaction, so it has to go first.
    ~TNamesFile() { Dataset.reset(); }
    std::string Name() const { return Dataset->FieldByName("name")->AsString(); }

    // Declared first and therefore destroyed last: the connection is gone before the folder
    // holding its file.
    kvtest::TempDir Dir;
    std::unique_ptr<TprmSQLiteConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TSQLiteTestDataset> Dataset;
};

} // namespace

// --- the dataset ---------------------------------------------------------------------------------

TEST(TprmDataset, GetRecordWithoutRecordsGivesTheEndInEveryMode) {
    TNamesFile file({});
    file.Dataset->Open();
    EXPECT_TRUE(file.Dataset->Eof());
    EXPECT_TRUE(file.Dataset->IsEmpty());
    // Without records there is no beginning to run into either, so even gmPrior answers grEOF and
    // not grBOF.
    for (TGetMode mode : {gmCurrent, gmNext, gmPrior})
        EXPECT_EQ(file.Dataset->GetRecord(file.Dataset->ActiveBuffer(), mode, true), grEOF) << mode;
}

TEST(TprmDataset, WithOneRecordNextGivesItThenTheEnd) {
    TNamesFile file({"Ann"});
    file.Dataset->Open();
    EXPECT_EQ(file.Name(), "Ann");
    // Puts the cursor back before the first record, since Open had already moved it onto Ann.
    file.Dataset->InternalFirst();
    TRecordBufferPtr buffer = file.Dataset->ActiveBuffer();
    EXPECT_EQ(file.Dataset->GetRecord(buffer, gmNext, true), grOK);
    // Reaching the end leaves the cursor on the record. Had it moved past it, gmPrior below would
    // return Ann and not grBOF; and as grBOF does not move it either, gmCurrent still succeeds.
    EXPECT_EQ(file.Dataset->GetRecord(buffer, gmNext, true), grEOF);
    EXPECT_EQ(file.Dataset->GetRecord(buffer, gmPrior, true), grBOF);
    EXPECT_EQ(file.Dataset->GetRecord(buffer, gmCurrent, true), grOK);
    file.Dataset->Next();
    EXPECT_TRUE(file.Dataset->Eof());
    EXPECT_EQ(file.Name(), "Ann") << "the cursor stays on the last record";
}

TEST(TprmDataset, WalksBookmarksAndLocates) {
    TNamesFile file({"Ann", "Bob", "Cy"});
    file.Dataset->Open();
    std::vector<std::string> names;
    for (file.Dataset->First(); !file.Dataset->Eof(); file.Dataset->Next())
        names.push_back(file.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    file.Dataset->Last();
    EXPECT_EQ(file.Name(), "Cy");
    file.Dataset->Prior();
    // Taken while the cursor is on Bob, one step back from Cy; going to First in between proves
    // that the bookmark moves the cursor.
    const TBookmark bob = file.Dataset->GetBookmark();
    file.Dataset->First();
    file.Dataset->GotoBookmark(bob);
    EXPECT_EQ(file.Name(), "Bob");

    EXPECT_TRUE(file.Dataset->Locate("name", Variant("cy"), {loCaseInsensitive}));
    EXPECT_EQ(file.Name(), "Cy");
    EXPECT_TRUE(file.Dataset->Locate("name", Variant("B"), {loPartialKey}));
    EXPECT_EQ(file.Name(), "Bob");
    // Without options the text must match exactly, so "cy" does not find "Cy".
    EXPECT_FALSE(file.Dataset->Locate("name", Variant("cy"), {}));
    EXPECT_EQ(file.Name(), "Ann") << "a failed search goes to the first record";
    // The cursor is on Ann, so this is the number 1 in the type the dataset stores. Searching with
    // that very value works, while the text "1" is not converted.
    const Variant id = file.Dataset->FieldByName("id")->Value();
    EXPECT_TRUE(file.Dataset->Locate("id", id, {}));
    EXPECT_FALSE(file.Dataset->Locate("id", Variant(std::string("1")), {})) << "a text is not the number";
}

TEST(TprmDataset, DeletingTheLastRecordMovesToTheNewLast) {
    TNamesFile file({"Ann", "Bob", "Cy"});
    file.Dataset->Open();
    file.Dataset->Last();
    // The bookmark is taken before its record is deleted, so that going to it later has to fail
    // with a message and not land on a neighbour.
    const TBookmark cy = file.Dataset->GetBookmark();
    file.Dataset->Delete();
    EXPECT_EQ(file.Name(), "Bob");
    EXPECT_EQ(file.Dataset->RecordCount(), 2);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { file.Dataset->GotoBookmark(cy); }), "Bookmark not found");
    // Bob and Ann go as well, which covers the deletion of the only record left.
    file.Dataset->Delete();
    file.Dataset->Delete();
    EXPECT_TRUE(file.Dataset->IsEmpty());
}

TEST(TprmDataset, FieldsAreWrittenOnlyWhileEditing) {
    TNamesFile file({"Ann"});
    std::vector<std::string> changed;
    file.Dataset->OnDataEvent = [&](TDataEvent Event, TField* Field) {
        if (Event == deFieldChange) changed.push_back(Field->FieldName());
    };
    file.Dataset->Open();
    // Found although the column is written in lower case; the change event below reports the
    // column's own spelling, "name".
    TField* name = file.Dataset->FieldByName("NAME");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { name->SetAsString("x"); }), "Dataset not in edit or insert mode");
    file.Dataset->Edit();
    name->SetAsString("Anne");
    EXPECT_EQ(name->AsString(), "Anne");
    EXPECT_EQ(changed, std::vector<std::string>{"name"});
    // Closes in the middle of an edit. The pointer in name must not be used after this, since its
    // field goes with the others.
    file.Dataset->Close();
    EXPECT_EQ(file.Dataset->FieldCount(), 0) << "fields made at open go at close";
}

// --- value wrappers -------------------------------------------------------------------------------

TEST(TFieldSupport, FindsWrappersWithoutRegardToCase) {
    TFieldSupport support;
    // The new wrapper registers itself with the support passed in, so the returned pointer can be
    // ignored.
    TFieldWrapper::Create(&support, "id", {frpKey});
    TFieldWrapper::Create(&support, "Name", {frpSelect});
    EXPECT_EQ(support.FindField("ID"), support.Fields().Items(0));
    EXPECT_EQ(support.FindField("missing"), nullptr);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { support.FieldByName("missing"); }), "Field :\"missing\" not found");
}

TEST(TFieldSupport, ListsWrappersInTheOrderTheirNamesWereSet) {
    TFieldSupport support;
    TValueWrapper* a = TFieldWrapper::Create(&support, "A", {});
    TFieldWrapper::Create(&support, "B", {});
    TValueWrapper* unnamed = TFieldWrapper::Create(&support, "", {});
    // Setting a name puts the wrapper at the end of the list: A, renamed to A2, falls behind B,
    // and the unnamed one comes last when it gets its name C.
    a->SetFieldName("A2");
    unnamed->SetFieldName("C");
    std::vector<std::string> names;
    for (TValueWrapper* wrapper : support.Fields())
        names.push_back(wrapper->FieldName());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A2", "C"}));
    support.Delete(a);
    EXPECT_EQ(support.Fields().Count(), 2);
    support.Clear();
    EXPECT_EQ(support.Fields().Count(), 0);
    // A dummy has a name, which it also returns as its Guid, but no value behind it, so reading
    // one raises an error.
    TValueWrapper* dummy = TValueWrapper::CreateDummy(&support, "D", {});
    EXPECT_THROW(dummy->GetAsString(), EAbstractError);
    EXPECT_EQ(dummy->GetGuid(), "D");
}

TEST(TFieldSupport, GeneratesItsStatementsAlwaysKeyed) {
    TFieldSupport support;
    support.SetTableName("Items");
    // The roles decide where a field appears: ID takes part everywhere and is the key, Memo is
    // only inserted. An empty filter for the select takes all three fields, while frpRefresh
    // leaves Memo out.
    TFieldWrapper::Create(&support, "ID", {frpKey, frpSelect, frpRefresh, frpInsert, frpUpdate});
    TFieldWrapper::Create(&support, "Name", {frpSelect, frpRefresh, frpInsert, frpUpdate});
    TFieldWrapper::Create(&support, "Memo", {frpInsert});
    EXPECT_EQ(support.GenerateSelectSql({}), "SELECT \"ID\",\r\n\"Name\",\r\n\"Memo\"\r\nFROM \"Items\"");
    EXPECT_EQ(support.GenerateSelectSql({frpRefresh}), "SELECT \"ID\",\r\n\"Name\"\r\nFROM \"Items\"");
    EXPECT_EQ(support.GenerateRefreshSql({frpRefresh}),
              "SELECT \"ID\",\r\n\"Name\"FROM \"Items\"\r\nwhere \"ID\"=:\"ID\"");
    // The flag says whether key fields are written too. With false the ID stays out of the insert,
    // for tables that number their rows themselves.
    EXPECT_EQ(support.GenerateInsertSql(false),
              "insert into \"Items\" (\r\n\"Name\",\r\n\"Memo\"\r\n) VALUES (:\"Name\", \r\n:\"Memo\")");
    EXPECT_EQ(support.GenerateInsertSql(true),
              "insert into \"Items\" (\r\n\"ID\",\r\n\"Name\",\r\n\"Memo\"\r\n) VALUES (:\"ID\", \r\n:\"Name\", "
              "\r\n:\"Memo\")");
    // Key fields always form the condition; with true they stand in the set list as well.
    EXPECT_EQ(support.GenerateUpdateSql(false), "update \"Items\" set\r\n\"Name\"=:\"Name\"\r\nwhere \"ID\"=:\"ID\"");
    EXPECT_EQ(support.GenerateUpdateSql(true),
              "update \"Items\" set\r\n\"ID\"=:\"ID\",\r\n\"Name\"=:\"Name\"\r\nwhere \"ID\"=:\"ID\"")
        << "the key condition stays with the keys in the set list";

    TFieldSupport keyless;
    keyless.SetTableName("Log");
    // Without a key field there is no condition to write. The calls raise an error, where a
    // statement without "where" would touch the whole table.
    TFieldWrapper::Create(&keyless, "Text", {frpRefresh, frpUpdate});
    EXPECT_THROW((void)keyless.GenerateRefreshSql({}), EElementException);
    EXPECT_THROW((void)keyless.GenerateUpdateSql(true), EElementException);
    EXPECT_THROW((void)keyless.GenerateUpdateSql(false), EElementException);
}

TEST(TprmSQLCommandWrapper, EmptyTextLeavesTheParameterNullButAFieldWrapperWritesIt) {
    TNamesFile file({"Ann"});
    std::unique_ptr<TkvcSQLCommand> command =
        file.Transaction->CreateCommand("update names set name = ?name where id = 1");
    TFieldSupport support;
    TprmSQLCommandWrapper* param = TprmSQLCommandWrapper::Create(&support, "name", {frpUpdate});
    // The wrapper now writes to the command's parameter, so its value takes effect only when the
    // command is executed.
    param->SetField(command->Param("name"));
    param->SetAsString("x");
    EXPECT_FALSE(param->GetIsNull());
    param->SetAsString("");
    EXPECT_TRUE(param->GetIsNull()) << "NullIfEmpty is false";
    command->Execute();
    // Opened on the same transaction as the update, so it sees the null without a commit.
    file.Dataset->Open();
    EXPECT_TRUE(file.Dataset->FieldByName("name")->IsNull());

    TFieldWrapper* field = TFieldWrapper::Create(&support, "name2", {});
    field->SetField(file.Dataset->FieldByName("name"));
    file.Dataset->Edit();
    field->SetAsString("");
    // A dataset field keeps the empty text apart from null, unlike the parameter above.
    EXPECT_EQ(file.Dataset->FieldByName("name")->Value(), Variant(std::string()));
    EXPECT_FALSE(field->GetIsNull());
    // From here on empty values turn into null, and for integers that means 0: 7 is stored and
    // reads back as "7", 0 becomes null.
    field->SetNullIfEmpty(true);
    field->SetAsString("");
    EXPECT_TRUE(field->GetIsNull());
    field->SetAsInteger(7);
    EXPECT_EQ(field->GetAsString(), "7");
    field->SetAsInteger(0);
    EXPECT_TRUE(field->GetIsNull());

    // The wrapper forgets a field that goes.
    file.Dataset->Cancel();
    // Closing removes the dataset's fields, and the wrapper must then return nullptr and not a
    // stale pointer.
    file.Dataset->Close();
    EXPECT_EQ(field->Field(), nullptr);
}

TEST(TprmSQLCommandWrapper, ReadsACommandFieldNullSafe) {
    TNamesFile file({"Ann"});
    // Adds a second row without a name, so one command delivers a value first and a null after it.
    file.Connection->Execute("insert into names values (2, null)");
    std::unique_ptr<TkvcSQLCommand> command =
        file.Transaction->CreateCommand("select id, name, 1 as flag from names order by id");
    ASSERT_TRUE(command->Execute(true));
    TFieldSupport support;
    auto* flag = TprmSQLCommandWrapper::Create(&support, "flag", {});
    flag->SetField(command->Field("flag"));
    EXPECT_TRUE(flag->GetAsBoolean());
    auto* name = TprmSQLCommandWrapper::Create(&support, "name", {});
    name->SetField(command->Field("name"));
    EXPECT_EQ(name->GetAsString(), "Ann");
    // The wrappers are bound once and follow the command: after Next the same wrapper reads the
    // second row, where a null gives an empty text and a null variant.
    ASSERT_TRUE(command->Next());
    EXPECT_TRUE(name->GetIsNull());
    EXPECT_EQ(name->GetAsString(), "");
    EXPECT_TRUE(name->GetAsVariant().IsNull());

    // The starting values differ from empty and false, so that it shows when a variable is reset.
    std::string text = "before";
    Integer number = 5;
    bool yes = true;
    kvHelpers::SafeAssignCMDValue(*command, "id", number);
    EXPECT_EQ(number, 2);
    // A column the command does not have resets the variable; it neither raises an error nor
    // leaves the old value in place.
    kvHelpers::SafeAssignCMDValue(*command, "missing", text);
    kvHelpers::SafeAssignCMDValue(*command, "missing", yes);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(yes);
}
