// Schema items: text, parameters and script; versions and the change chain;
// walks and names; the root and its global tables; item texts in the object
// text; project files; variables and placeholders.

#include "framework/sql/prmSQLItems.h"

#include "testing/kvTempDir.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Turns the list into a plain vector, so that a test can compare it with a literal and a failed
// check prints both sides line by line.
std::vector<std::string> Lines(const TStringList& List) {
    return List.ToStringArray();
}

// root / Sales (Database) / Users (Table, Prefix Usr) / ID, Name (Field)
struct TSchema {
    // Root holds the whole tree. The pointers below are borrowed from it, so they must not be used
    // once Root is gone or once the item, or an item above it, has been removed.
    std::unique_ptr<TprmSQLRootItem> Root = rtl::New<TprmSQLRootItem>();
    TprmSQLItem* Database = nullptr;
    TprmSQLItem* Table = nullptr;
    TprmSQLItem* ID = nullptr;
    TprmSQLItem* Name = nullptr;

    TSchema() {
        // The arguments of Add are name, classing, GUID, version and text. The text is a run of
        // Key=Value lines that may be separated by a bare CR, as in the fields below.
        Database = Root->Add("Sales", "Database", "{DB}", 0, "");
        Table = Database->Add("Users", "Table", "{T-USERS}", 0, "Prefix=Usr");
        ID = Table->Add("ID", "Field", "{F-ID}", 0, "DataType=integer\rPrimary=True\rNotNull=True");
        Name = Table->Add("Name", "Field", "{F-NAME}", 0, "DataType=varchar(50)\rIndexed=True");
        // Sets each item of this tree from 0 to version 1, so that in the tests a 2 means one rise
        // and a 1 means the item was left alone.
        Root->ResetVersion();
    }
};

// Opened in binary mode, so line ends and UTF-16 bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadBytes(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// ----------------------------------------------------------------------------
// Text, parameters, script
// ----------------------------------------------------------------------------

TEST(prmSQLItems, FourLineTextGivesParametersAndScript) {
    auto item = rtl::New<TprmSQLItem>();
    item->SetText("DataType=integer\r\nPrimary=True\r\n\r\ncreate index IdxA on T (A)");
    EXPECT_EQ(item->GetParam("DataType"), "integer");
    EXPECT_TRUE(item->GetAsBoolean("Primary"));
    // Script starts at the first line without "=". Here that is the blank third line, so the
    // script has two entries, the blank one and the statement.
    EXPECT_EQ(Lines(item->GetScript()), (std::vector<std::string>{"", "create index IdxA on T (A)"}));
    // A line without "=" still counts as an existing key, with nothing as its value. Existence and
    // value therefore have to be asked for separately.
    EXPECT_TRUE(item->GetIsExist("create index IdxA on T (A)"));
    EXPECT_EQ(item->GetParam("create index IdxA on T (A)"), "");
    EXPECT_FALSE(item->GetIsExist("datatype")) << "keys compare case-sensitively";
}

// A [Script] line ends the parameters without becoming part of the script. It can be found as a
// key, its case does not matter, and the lines after it keep their leading spaces.
TEST(prmSQLItems, ScriptMarkerLineIsNotScript) {
    auto item = rtl::New<TprmSQLItem>();
    item->SetText("[Script]\rselect 1\rfrom T");
    EXPECT_TRUE(item->GetIsExist("[Script]"));
    EXPECT_EQ(item->GetParam("[Script]"), "");
    EXPECT_EQ(Lines(item->GetScript()), (std::vector<std::string>{"select 1", "from T"}));
    item->SetText("A=1\n[script]\n  select 2");
    EXPECT_EQ(Lines(item->GetScript()), (std::vector<std::string>{"  select 2"})) << "lines are kept untrimmed";
}

TEST(prmSQLItems, LaterLineOfAKeyWinsAndValuesReadTyped) {
    auto item = rtl::New<TprmSQLItem>();
    // Two lines give Size, and the read returns the 40 of the lower one. Bad holds text that is no
    // number and reads as 0, just like the missing key, so a caller cannot tell the two apart by
    // the integer.
    item->SetText("Size = 12\nSize=40\nFlag=yes\nOff=False\nBad=x1");
    EXPECT_EQ(item->GetAsInteger("Size"), 40);
    EXPECT_EQ(item->GetAsInteger("Bad"), 0);
    EXPECT_EQ(item->GetAsInteger("Missing"), 0);
    EXPECT_TRUE(item->GetAsBoolean("Flag"));
    EXPECT_FALSE(item->GetAsBoolean("Off"));
    EXPECT_FALSE(item->GetAsBoolean("Missing"));
}

TEST(prmSQLItems, SetParamReplacesItsLineInPlaceOrAppends) {
    struct TCase {
        const char* Text;
        const char* Name;
        const char* Value;
        const char* Expected;
    };
    // The replaced line ends in a bare CR whatever it had before: in the second row NotNull loses
    // its CRLF while A=1 keeps its own, and in the last row a CR is added at the end of the text.
    // A leading space stops a line from matching, so the fifth row appends. NotNullX is not taken
    // for NotNull.
    const TCase cases[] = {
        {"DataType=integer\rNotNull=False\rDefault=0", "NotNull", "True", "DataType=integer\rNotNull=True\rDefault=0"},
        {"A=1\r\nNotNull=False\r\nB=2", "NotNull", "True", "A=1\r\nNotNull=True\rB=2"},
        {"", "NotNull", "True", "NotNull=True"},
        {"A=1", "B", "2", "A=1\rB=2"},
        {" NotNull=False", "NotNull", "True", " NotNull=False\rNotNull=True"},
        {"NotNullX=1\rNotNull=0", "NotNull", "1", "NotNullX=1\rNotNull=1\r"},
    };
    for (const TCase& c : cases) {
        // Puts the row's text into the message of a failed check, since all rows share the same
        // lines of test code.
        SCOPED_TRACE(c.Text);
        auto item = rtl::New<TprmSQLItem>();
        item->SetText(c.Text);
        item->SetParam(c.Name, c.Value);
        EXPECT_EQ(item->GetText(), c.Expected);
        // This holds for the fifth row too, where the old False line stays in the text: the
        // appended line comes later, and the later line wins.
        EXPECT_EQ(item->GetParam(c.Name), c.Value) << "the line written last wins on the next read";
    }
    auto item = rtl::New<TprmSQLItem>();
    item->SetText("DataType=integer\rNotNull=False\rDefault=0");
    item->SetAsBoolean("NotNull", true);
    EXPECT_EQ(item->GetText(), "DataType=integer\rNotNull=True\rDefault=0");
    // Default is now the last line, and replacing a last line leaves a CR after it, as in the last
    // row above. The check reads the value back and does not depend on that line end.
    item->SetAsInteger("Default", 7);
    EXPECT_EQ(item->GetAsInteger("Default"), 7);
}

TEST(prmSQLItems, AddWithKeysAndValuesBuildsTheText) {
    auto root = rtl::New<TprmSQLRootItem>();
    // Keys and values are paired by position, so both lists need the same order. The pairs are
    // joined by CR and the finished text ends in CRLF, unlike a text passed as one string. The
    // given version 5 is stored as it is.
    TprmSQLItem* item = root->Add("Code", "Field", "{G}", 5, {"DataType", "NotNull"}, {"varchar(9)", "True"});
    EXPECT_EQ(item->GetText(), "DataType=varchar(9)\rNotNull=True\r\n");
    EXPECT_EQ(item->Version(), 5u);
    EXPECT_EQ(item->ParentItem(), root.get());
    EXPECT_EQ(item->GetParam("DataType"), "varchar(9)");
}

// ----------------------------------------------------------------------------
// Versions and the change chain
// ----------------------------------------------------------------------------

TEST(prmSQLItems, RenamingAFieldRaisesEveryAncestorOnce) {
    TSchema s;
    int changes = 0;
    // The event comes from the root and names the item that was changed, not the ancestors whose
    // versions rise with it. One rename is one event, however deep the item lies.
    s.Root->OnItemChanged = [&](TObject* Sender, TprmSQLItem* Item) {
        EXPECT_EQ(Sender, s.Root.get());
        EXPECT_EQ(Item, s.Name);
        ++changes;
    };
    s.Name->SetName("FullName");
    // The cast gives the list a single element type. Without it the compiler could not deduce the
    // list from TprmSQLItem and TprmSQLRootItem pointers together.
    for (TprmSQLItem* item : {s.Name, s.Table, s.Database, static_cast<TprmSQLItem*>(s.Root.get())})
        EXPECT_EQ(item->Version(), 2u) << item->Name();
    // The rise goes straight up from the changed item, so a sibling keeps its version.
    EXPECT_EQ(s.ID->Version(), 1u);
    EXPECT_EQ(changes, 1);

    // Setting the name it already has is no change: no version rises and no event is sent.
    s.Name->SetName("FullName");
    EXPECT_EQ(s.Name->Version(), 2u);
    EXPECT_EQ(s.Root->Version(), 2u);
    EXPECT_EQ(changes, 1);
}

TEST(prmSQLItems, StaticItemsStopTheChain) {
    struct TCase {
        const char* Classing;
        const char* Comment;
    };
    // One row is static by its Consts classing, the other is a View with the comment work_TEMP.
    // Both must block the chain in the same way.
    for (const TCase& c : {TCase{"Consts", ""}, TCase{"View", "work_TEMP"}}) {
        SCOPED_TRACE(c.Classing);
        TSchema s;
        TprmSQLItem* holder = s.Database->Add("Holder", c.Classing, "", 1, "A=1");
        holder->SetComment(c.Comment);
        TprmSQLItem* child = holder->Add("Child", "Field", "", 1, "");
        // Building the holder and its child may have moved versions, so they are put back to 1
        // before the event is connected and the real change is made.
        s.Root->ResetVersion();
        int changes = 0;
        s.Root->OnItemChanged = [&](TObject*, TprmSQLItem*) { ++changes; };

        // A static item ignores a change of its own text as far as versions go: it stays at 1, and
        // neither the database nor the root hears of it.
        holder->SetText("A=2");
        EXPECT_EQ(holder->Version(), 1u);
        EXPECT_EQ(s.Database->Version(), 1u);
        EXPECT_EQ(s.Root->Version(), 1u);
        EXPECT_EQ(changes, 0);

        // The child is not static, so it rises to 2 itself. The chain then stops at its static
        // holder, which leaves every version above the child at 1 and sends no event.
        child->SetText("B=1");
        EXPECT_EQ(child->Version(), 2u);
        EXPECT_EQ(holder->Version(), 1u);
        EXPECT_EQ(s.Database->Version(), 1u);
        EXPECT_EQ(changes, 0);
    }
    auto consts = rtl::New<TprmSQLItem>();
    consts->SetClassing("consts");
    EXPECT_FALSE(consts->IsStatic()) << "the Consts classing is compared exactly";
}

TEST(prmSQLItems, AddingAndDeletingChildrenTellTheRootWithoutVersions) {
    TSchema s;
    std::vector<std::string> added, deleted;
    // Both handlers copy the name during the call. Keeping the item pointer would be wrong for
    // deletions, because the item is on its way out of the tree.
    s.Root->OnItemAdded = [&](TObject*, TprmSQLItem* Item) { added.push_back(Item->Name()); };
    s.Root->OnItemDeleted = [&](TObject*, TprmSQLItem* Item) { deleted.push_back(Item->Name()); };
    // The new item reports itself before the test has named it, so the number of added items is
    // checked and not the name. The table's version is read before the rename below, which would
    // raise it.
    TprmSQLItem* extra = s.Table->Add();
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(s.Table->Version(), 1u);
    extra->SetName("Extra");
    s.Table->Items()->Remove(extra);
    EXPECT_EQ(deleted, (std::vector<std::string>{"Extra"}));
    // Takes the whole Users branch out, yet one event arrives, for Users itself; ID and Name send
    // none. A listener that tracks single items has to walk the children of the deleted one
    // itself. The pointers to the three items are not used after this.
    s.Database->Items()->Remove(s.Table);
    EXPECT_EQ(deleted, (std::vector<std::string>{"Extra", "Users"})) << "descendants of a deleted item go silently";
}

TEST(prmSQLItems, ADetachedItemHasNoRootAndKeepsItsVersion) {
    auto item = rtl::New<TprmSQLItem>();
    item->SetName("Loose");
    EXPECT_EQ(item->Root(), nullptr);
    EXPECT_EQ(item->Version(), 0u);
    // A search by name alone starts at the root, and a loose item has none. It therefore does not
    // even find itself under its own name.
    EXPECT_EQ(item->FindItem("Loose"), nullptr);
    EXPECT_EQ(item->SQLGenerator(), nullptr);
}

// ----------------------------------------------------------------------------
// Walks and names
// ----------------------------------------------------------------------------

TEST(prmSQLItems, EnumClassingIgnoresCaseButIsSyncedDoesNot) {
    TSchema s;
    // Its classing differs from "Table" just in case. The walk still collects it, but its
    // SyncClass does not make it synced, as that check wants the exact spelling.
    TprmSQLItem* lower = s.Database->Add("Lower", "table", "", 0, "SyncClass=TLowerSync");
    s.Table->SetParam("SyncClass", "TUserSync");
    auto tables = s.Root->EnumClassing("TABLE");
    EXPECT_NE(tables->FindName("Users"), nullptr);
    EXPECT_NE(tables->FindName("Lower"), nullptr);
    EXPECT_FALSE(lower->IsSynced());
    EXPECT_TRUE(s.Table->IsSynced());
}

TEST(prmSQLItems, DisplayNamesPathsAndOwners) {
    TSchema s;
    TprmSQLItem* virt = s.Database->Add("Shadow", "VirtualTable", "{V}", 0, "Prefix=Usr");
    TprmSQLItem* id = virt->Add("ID", "Field", "", 0, "");
    // A field's display name is the prefix of its table followed by its own name, here Usr and ID.
    // A VirtualTable lends its prefix in the same way as a Table, while a table's own name stays
    // without it.
    EXPECT_EQ(id->GetDisplayName(), "UsrID");
    EXPECT_EQ(id->ParentGuid(), "{V}");
    EXPECT_EQ(s.Name->GetDisplayName(), "UsrName");
    EXPECT_EQ(s.Table->GetDisplayName(), "Users");
    EXPECT_EQ(s.Name->GetFullPath(), "/Sales/Users/Name");
    // The owner is the database, however deep the item lies, and the parent GUID is that of the
    // table. A table has no parent GUID although it sits in a database, so the two are not
    // interchangeable.
    EXPECT_EQ(s.Name->OwnerGuid(), "{DB}");
    EXPECT_EQ(s.Table->ParentGuid(), "");
    EXPECT_EQ(s.Name->GetParentItemByClass("database"), s.Database);
    // Without a SyncPrefix of its own the table falls back to Prefix. Once the parameter is set,
    // it takes over.
    EXPECT_EQ(s.Table->SyncPrefix(), "Usr");
    s.Table->SetParam("SyncPrefix", "Cus");
    EXPECT_EQ(s.Table->SyncPrefix(), "Cus");
}

TEST(prmSQLItems, LoopStopsWhenAskedAndFindItemSearchesTheWholeTree) {
    TSchema s;
    std::vector<std::string> seen;
    // The walk visits an item before its children and starts with the root itself, whose name is
    // the first entry. Clearing Continue at ID ends the whole walk, so the next sibling, Name, is
    // not reached.
    s.Root->Loop([&](TprmSQLItem* Item, bool& Continue) {
        seen.push_back(Item->Name());
        if (Item->Name() == "ID") Continue = false;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Sales", "Users", "ID"}));
    // With a name alone the search covers the whole tree, so ID finds its sibling, and case does
    // not matter. With a classing as well, it looks only below the item it is called on.
    EXPECT_EQ(s.ID->FindItem("name"), s.Name);
    EXPECT_EQ(s.ID->FindItem("Table", "users"), nullptr) << "by class only below the item itself";
    EXPECT_EQ(s.Root->FindItem("Table", "users"), s.Table);
}

TEST(prmSQLItems, EnumFieldsExTakesInheritedFieldsFirst) {
    TSchema s;
    TprmSQLItem* base = s.Database->Add("Base", "Table", "", 0, "Prefix=Bas");
    base->Add("Stamp", "Field", "", 0, "");
    base->Add("Note", "ExtField", "", 0, "");
    TprmSQLItem* child = s.Database->Add("Child", "Table", "", 0, "Prefix=Chd\rInherits=Base");
    child->Add("Extra", "ExtField", "", 0, "");
    child->Add("Own", "Field", "", 0, "");
    // Stamp comes from the inherited Base, then the child's own Field, then its ExtField, although
    // Extra was added before Own. Note is missing because an ExtField of the inherited table is
    // not passed on.
    auto fields = child->EnumFieldsEx();
    std::vector<std::string> names;
    for (TprmSQLItem* field : *fields)
        names.push_back(field->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Stamp", "Own", "Extra"}));

    // With the inherited table not found, the child's own two fields remain and no error is
    // raised.
    child->SetParam("Inherits", "Nowhere");
    EXPECT_EQ(child->EnumFieldsEx()->Count(), 2) << "a missing inherited table is skipped";

    base->SetParam("Inherits", "Child");
    // Closes the circle Child, Base, Child. The walk along Inherits has to notice this and raise,
    // or it would not end.
    child->SetParam("Inherits", "Base");
    EXPECT_THROW(child->EnumFieldsEx(), ESQLSchemaError) << "tables inheriting each other";
}

TEST(prmSQLItems, UniqueNames) {
    auto parent = rtl::New<TprmSQLItem>();
    parent->Add()->SetName("prmSQLItem1");
    auto loose = rtl::New<TprmSQLItem>();
    // With no name wished for, a number is added to the class name until it is free: 1 is taken,
    // so 2 is used. A free wish is returned unchanged. A taken one, compared without case, gets a
    // number appended, so PRMSQLITEM1 becomes PRMSQLITEM11.
    EXPECT_EQ(prmSQLItems::CreateUniqueName(parent.get(), loose.get(), ""), "prmSQLItem2");
    EXPECT_EQ(prmSQLItems::CreateUniqueName(parent.get(), loose.get(), "Free"), "Free");
    EXPECT_EQ(prmSQLItems::CreateUniqueName(parent.get(), loose.get(), "PRMSQLITEM1"), "PRMSQLITEM11");
    EXPECT_EQ(prmSQLItems::CreateUniqueName(nullptr, loose.get(), "x"), "");
    TprmSQLItem* own = parent->Items()->GetItem(0);
    EXPECT_TRUE(prmSQLItems::IsUniqueName(parent.get(), own, "prmSQLItem1")) << "an item never clashes with itself";
}

// ----------------------------------------------------------------------------
// The root and its global tables
// ----------------------------------------------------------------------------

TEST(prmSQLRoot, GlobalTablesComeFirst) {
    TSchema s;
    auto tables = s.Root->EnumClassing("Table");
    std::vector<std::string> names;
    for (TprmSQLItem* table : *tables)
        names.push_back(table->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Guids", "System", "Syncs", "SyncLogs", "Users"}));
    // A search by name alone leaves the global tables out, while a search by classing and name
    // includes them. Code that needs a global table has to give its classing.
    EXPECT_EQ(s.Root->FindName("Guids"), nullptr);
    ASSERT_NE(s.Root->FindItem("Table", "Guids"), nullptr);
    EXPECT_EQ(s.Root->FindName("users"), s.Table);
    // GUIDs are compared without regard to case: the field was added as {F-ID}.
    EXPECT_EQ(s.Root->FindGuid("{f-id}"), s.ID);
    EXPECT_EQ(s.Root->FindDatabase("{db}"), s.Database);
    EXPECT_EQ(s.Root->Classing(), "Root");
}

TEST(prmSQLRoot, GlobalItemsCarryTheirFixedIdentities) {
    auto root = rtl::New<TprmSQLRootItem>();
    struct TCase {
        const char* Classing;
        const char* Name;
        const char* Guid;
        const char* Text;
    };
    // Pins the identities and texts of global items, so a changed GUID, data type or key flag
    // fails here. Field texts end in CRLF, like those built from keys and values, and table texts
    // do not. Three of the Guids table's fields are listed.
    const TCase cases[] = {
        {"Table", "Guids", "", "NoGuids=True"},
        {"Field", "GudID", "", "DataType=integer\rPrimary=True\rNotNull=True\rAutoInc=True\rNoGuids=True\r\n"},
        {"Field", "GudGuid", "", "DataType=varchar(50)\rIndexed=True\rNoGuids=True\r\n"},
        {"Field", "GudOptions", "", "DataType=varchar(50)\rNoGuids=True\r\n"},
        {"Table", "System", "{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}", ""},
        {"Field", "SysSection", "{28B2904F-C1CC-4D38-8223-9DE50C103857}",
         "DataType=varchar(40)\rPrimary=True\rNotNull=True\r\n"},
        {"Field", "SysIdent", "{B24383F9-B084-4348-954E-25B6C7F9E2C7}",
         "DataType=varchar(40)\rPrimary=True\rNotNull=True\r\n"},
        {"Field", "SysValue", "{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}", "DataType=varchar(250)\r\n"},
        {"Sequence", "SyncSequence", "{9C88B368-E55A-4D18-9EAB-DCF332EC2A8D}", ""},
        {"Table", "Syncs", "{80B9A422-E698-4238-BC31-B4039EBC0545}", ""},
        {"Field", "SyncID", "{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}",
         "DataType=bigint\rPrimary=True\rNotNull=True\rAutoInc=True\rSeqName=SyncSequence\r\n"},
        {"Field", "SyncFinal", "{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}", "DataType=bigint\r\n"},
        {"Field", "SyncGuid", "{65736327-08B5-4565-8A26-B5E946825552}", "DataType=varchar(40)\r\n"},
        {"Field", "SyncDate", "{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}", "DataType=timestamp\r\n"},
        {"Field", "SyncMode", "{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}", "DataType=smallint\rDefault=0\r\n"},
        {"Table", "SyncLogs", "{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}", ""},
        {"Field", "SclgID", "{CA291305-C6D2-410E-8797-B6DCCF02C2B2}",
         "DataType=bigint\rPrimary=True\rNotNull=True\rAutoInc=True\r\n"},
        {"Field", "SclgGuid", "{B1FEB45E-786F-420A-8DFC-58E49D4253EB}", "DataType=varchar(40)\r\n"},
        {"Field", "SclgSync", "{A41998AE-8475-446D-9773-39A9D29AC5D3}", "DataType=bigint\r\n"},
        {"Field", "SclgAction", "{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}", "DataType=char\r\n"},
        {"Field", "SclgCode", "{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}", "DataType=varchar(40)\r\n"},
        {"Field", "SclgSyncID", "{DC1ED702-E64B-4129-A550-213C92818DC0}", "DataType=bigint\r\n"},
        {"Field", "SclgSyncMaster", "{CAB7A7D0-2675-4469-B531-B5304A074C0B}", "DataType=bigint\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TprmSQLItem* item = root->FindItem(c.Classing, c.Name);
        // Ends the test when an item is not found, because the next lines dereference it.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Guid(), c.Guid);
        EXPECT_EQ(item->GetText(), c.Text);
        EXPECT_EQ(item->Version(), 0u);
    }
    auto fields = root->EnumClassing("Field");
    // The numbers are the fields of Guids, System, Syncs and SyncLogs, 28 in all. The Guids fields
    // that the table above leaves out are covered by this count alone.
    EXPECT_EQ(fields->Count(), 13 + 3 + 5 + 7);

    // Globals never change their versions nor reach the root's events.
    int changes = 0;
    root->OnItemChanged = [&](TObject*, TprmSQLItem*) { ++changes; };
    TprmSQLItem* sysValue = root->FindItem("Field", "SysValue");
    sysValue->SetText("DataType=text");
    EXPECT_EQ(sysValue->Version(), 0u);
    EXPECT_EQ(root->Globals()->Version(), 0u);
    EXPECT_EQ(changes, 0);
    // The globals hang one level apart: a global item's root is the globals holder, and the
    // holder's root is the real one. A change ends at the holder, so versions stay 0 and the event
    // above is not sent.
    EXPECT_EQ(sysValue->Root(), root->Globals());
    EXPECT_EQ(root->Globals()->Root(), root.get());
}

TEST(prmSQLRoot, ClearKeepsTheGlobalsAndResetVersionSetsOne) {
    TSchema s;
    s.Name->SetName("Other");
    // Brings the versions raised by the rename back to 1. The global items are not part of this
    // and keep 0.
    s.Root->ResetVersion();
    EXPECT_EQ(s.Name->Version(), 1u);
    EXPECT_EQ(s.Root->Version(), 1u);
    EXPECT_EQ(s.Root->FindItem("Table", "Syncs")->Version(), 0u);
    s.Root->Clear();
    EXPECT_EQ(s.Root->Items()->Count(), 0);
    // The tree's own items are gone, and the four tables left are the global ones.
    EXPECT_EQ(s.Root->EnumClassing("Table")->Count(), 4);
}

// ----------------------------------------------------------------------------
// Item texts in the object text, schema files, projects
// ----------------------------------------------------------------------------

TEST(prmSQLFiles, TextIsWrittenAsABlockAndReadBack) {
    auto item = rtl::New<TprmSQLItem>();
    item->SetName("V");
    // The blank lines at both ends are dropped on writing. In between, the quote, the semicolon
    // and the braces stand unescaped in the block, and each line is indented by four spaces.
    item->SetText("\r\nselect a\r\n  from t\r\nwhere a = 'x;{}'\r\n");
    const std::string text = prmVQL::vqlWriteObject(item.get());
    EXPECT_EQ(text, "TprmSQLItem {\n"
                    "  Name = 'V';\n"
                    "  Version = 0;\n"
                    "  Text = <?SQLText;\n"
                    "    select a\n"
                    "      from t\n"
                    "    where a = 'x;{}'\n"
                    "    SQLText?>;\n"
                    "}\n");
    auto back = rtl::New<TprmSQLItem>();
    back->SetAsString(text);
    EXPECT_EQ(back->Name(), "V");
    // Reading takes off the block's indent and no more: "from t" was written with six spaces and
    // keeps two. The lines are joined with CRLF again.
    EXPECT_EQ(back->GetText(), "select a\r\n  from t\r\nwhere a = 'x;{}'");
}

TEST(prmSQLFiles, BlankLinesKeepTheScriptWhereItStarts) {
    // The first line without "=" starts the script: a lost blank line would
    // turn "select x=1" into a parameter.
    auto item = rtl::New<TprmSQLItem>();
    item->SetText("Kind=view\r\n\r\nselect x=1\r\nfrom t");
    const std::string text = prmVQL::vqlWriteObject(item.get());
    // The blank line is written as four spaces, the same indent as any other line of the block,
    // and is read back as an empty line.
    EXPECT_NE(text.find("    Kind=view\n    \n    select x=1\n"), std::string::npos) << text;
    auto back = rtl::New<TprmSQLItem>();
    back->SetAsString(text);
    EXPECT_EQ(back->GetText(), item->GetText());
    EXPECT_EQ(Lines(back->GetScript()), (std::vector<std::string>{"", "select x=1", "from t"}));
}

TEST(prmSQLFiles, QuotedTextAndABlockWithoutItsEnd) {
    struct TCase {
        const char* Source;
        const char* Name;
        const char* Text;
    };
    // The opening and closing tags match in any case. In the third row the block runs to the end
    // of the source, and the second line keeps its four spaces because no closing line follows. In
    // the last row the tab indent is removed. Quoted text reads &apos as a quote.
    const TCase cases[] = {
        {"TprmSQLItem {\n  Name = 'a';\n  Text = 'select 1';\n}\n", "a", "select 1"},
        {"TprmSQLItem {\n  Text = 'it&apos&s';\n  Name = 'b';\n}\n", "b", "it's"},
        {"TprmSQLItem {\n  Name = 'c';\n  Text = <?sqltext;\n    select 1\n    from t", "c", "select 1\r\n    from t"},
        {"TprmSQLItem {\n  Text = <?SQLText;\r\n\tselect 2\r\n\tsqltext?>;\r\n  Name = 'd';\n}\n", "d", "select 2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        auto item = rtl::New<TprmSQLItem>();
        item->SetAsString(c.Source);
        EXPECT_EQ(item->Name(), c.Name);
        EXPECT_EQ(item->GetText(), c.Text);
    }
}

TEST(prmSQLFiles, MergedFileKeepsItsTreeAndVersions) {
    kvtest::TempDir dir;
    TSchema s;
    // Raises Name, Users, Sales and the root to 2, so that the file carries versions other than 1
    // and the checks after the merge can tell kept versions from reset ones.
    s.Name->SetName("FullName");
    s.Database->Save(dir.File("Sales.psq"));
    EXPECT_EQ(s.Database->FileName(), dir.File("Sales.psq"));

    auto root = rtl::New<TprmSQLRootItem>();
    std::vector<TprmSQLItem*> added;
    root->OnItemAdded = [&](TObject*, TprmSQLItem* Item) { added.push_back(Item); };
    TprmSQLItem* merged = root->MergeFile(dir.File("Sales.psq"));
    // The merged branch reports itself once, through its top item; its tables and fields arrive
    // without events of their own.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], merged);
    EXPECT_EQ(merged->Name(), "Sales");
    EXPECT_EQ(merged->FileName(), dir.File("Sales.psq"));
    TprmSQLItem* name = root->FindItem("Field", "FullName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetDisplayName(), "UsrFullName");
    EXPECT_EQ(name->GetParam("DataType"), "varchar(50)");
    EXPECT_EQ(name->Version(), 2u) << "reading a file raises no versions";
    EXPECT_EQ(merged->Version(), 2u);
    EXPECT_EQ(name->Root(), root.get());

    // A file that does not exist gives an item without children, not null and not an exception.
    // The caller cannot see the failure from the pointer.
    TprmSQLItem* missing = root->MergeFile(dir.File("none.psq"));
    EXPECT_EQ(missing->Items()->Count(), 0);
}

TEST(prmSQLFiles, ProjectSavedToAFolderListsItsFiles) {
    kvtest::TempDir dir;
    const std::string projectFile = dir.File("app.sqp");
    {
        // This project lives in its own block and is gone before the file is loaded, so the second
        // half works from what is on disk.
        auto project = rtl::New<TprmSQLProject>();
        TprmSQLItem* sales = project->Root()->Add("Sales", "Database", "{DB}", 0, "");
        sales->Add("Users", "Table", "{T}", 0, "Prefix=Usr");
        EXPECT_TRUE(project->Changed());
        // Writes each top item into the project's folder under its own name, here Sales.psq, then
        // lists that file in the project and clears the changed mark.
        project->SaveToFile(projectFile);
        EXPECT_FALSE(project->Changed());
        EXPECT_EQ(project->Items()->ToStringArray(), (std::vector<std::string>{dir.File("Sales.psq")}));
        EXPECT_TRUE(std::filesystem::exists(dir.File("Sales.psq")));
        // The project file is UTF-16 little endian and is converted before the search. Both
        // temporary strings live until the end of the full expression, so the pointer stays valid
        // during the call.
        const std::string written = rtl::Utf16LEBytesToUtf8(
            reinterpret_cast<const uint8_t*>(ReadBytes(projectFile).data()), ReadBytes(projectFile).size());
        EXPECT_NE(written.find("TprmSQLProject {"), std::string::npos) << written;
        EXPECT_NE(written.find(dir.File("Sales.psq")), std::string::npos) << written;
    }
    auto project = rtl::New<TprmSQLProject>();
    project->LoadFromFile(projectFile);
    EXPECT_EQ(project->FileName(), projectFile);
    // Loading fills the tree without marking the project as changed; the first edit afterwards
    // does.
    EXPECT_FALSE(project->Changed());
    ASSERT_EQ(project->Root()->Items()->Count(), 1);
    TprmSQLItem* users = project->Root()->FindItem("Table", "Users");
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->GetParam("Prefix"), "Usr");
    users->SetParam("Prefix", "Use");
    EXPECT_TRUE(project->Changed());

    // Stock.psq is not on disk, yet an item is added for it. Adding the same name again returns
    // that item and does not create a second one.
    TprmSQLItem* added = project->AddFile(dir.File("Stock.psq"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(project->AddFile(dir.File("Stock.psq")), added);
    EXPECT_EQ(project->AddFile(dir.File("Sales.psq")), nullptr) << "names read from the project file carry no item";
    project->Clear();
    EXPECT_EQ(project->Root()->Items()->Count(), 0);
    EXPECT_EQ(project->Items()->Count(), 0);
}

TEST(prmSQLFiles, RootFromAFileHasNoGlobals) {
    kvtest::TempDir dir;
    TSchema s;
    s.Root->SaveToFile(dir.File("root.psq"));
    auto root = TprmSQLRootItem::CreateFromFile(dir.File("root.psq"));
    // A root read from a file has no global tables, so a walk over its tables finds Users and
    // nothing else. Code that reads Globals must expect null here.
    EXPECT_EQ(root->Globals(), nullptr);
    EXPECT_EQ(root->EnumClassing("Table")->Count(), 1);
    ASSERT_NE(root->FindName("Users"), nullptr);
    EXPECT_EQ(root->FindName("Users")->Root(), root.get());
    auto empty = TprmSQLRootItem::CreateFromFile(dir.File("missing.psq"));
    EXPECT_EQ(empty->Items()->Count(), 0);
}

// ----------------------------------------------------------------------------
// Variables and placeholders
// ----------------------------------------------------------------------------

// Counts the requests per name.
class TCountingBuffer : public TprmSQLBuffer {
public:
    std::map<std::string, int> Requests;
    std::string RequestVarValue(TprmSQLItem* vItem, TCustomSQLGenerator* vGenerator,
                                const std::string& vName) override {
        // Counted before the call goes on to the base class, so a request that raises is counted
        // too. The base still does the resolving, which keeps the results the same as with a plain
        // buffer.
        ++Requests[vName];
        return TprmSQLBuffer::RequestVarValue(vItem, vGenerator, vName);
    }
};

// Keeps the order a caller needs: load the item's variables, write the text, then resolve, because
// UpdateVars works on what is already in the buffer. The null means that no generator takes part.
std::string Resolve(TprmSQLItem* Item, const std::string& Text) {
    TprmSQLBuffer buffer;
    buffer.LoadVariables(Item);
    buffer.Write(Text);
    buffer.UpdateVars(Item, nullptr);
    return buffer.GetAsString();
}

TEST(prmSQLVariables, AVariableUsedTwiceIsRequestedOnce) {
    TSchema s;
    s.Table->SetParam("varOwner", "sales");
    TCountingBuffer buffer;
    buffer.LoadVariables(s.Table);
    // Four placeholders but two names. Each name is requested once and its value is put in both
    // places; the variable that was loaded beforehand goes through the request as well.
    buffer.Write("alter table @{Table} owner to @{varOwner};\r\ngrant all on @{Table} to @{varOwner};");
    buffer.UpdateVars(s.Table, nullptr);
    EXPECT_EQ(buffer.GetAsString(), "alter table Users owner to sales;\r\ngrant all on Users to sales;");
    EXPECT_EQ(buffer.Requests["varOwner"], 1);
    EXPECT_EQ(buffer.Requests["Table"], 1);
}

TEST(prmSQLVariables, FirstLoadedValueWins) {
    TSchema s;
    s.Table->SetParam("varOwner", "first");
    s.Name->SetParam("varOwner", "second");
    s.Name->SetParam("other", "not a variable");
    TprmSQLBuffer buffer;
    // The table is loaded before the field, so its varOwner stays and the later one is ignored.
    // Loading from the special to the general lets the special value win.
    buffer.LoadVariables(s.Table);
    buffer.LoadVariables(s.Name);
    EXPECT_EQ(buffer.Variables().GetData("varOwner"), "first");
    EXPECT_FALSE(buffer.Variables().ContainsKey("other"));
}

TEST(prmSQLVariables, BuiltInNamesResolveForTheItem) {
    TSchema s;
    s.Table->SetParam("Prefix", "Cus");
    TprmSQLItem* trigger = s.Table->Add("Upd", "Trigger", "{TR}", 0, "");
    struct TCase {
        TprmSQLItem* Item;
        const char* Text;
        const char* Expected;
    };
    // Name gives the display name, so a trigger gets its table's prefix too. Table and TableGuid
    // mean the enclosing table, or the item itself when it is one. DataType comes from the item's
    // own parameters. The last row shows malformed placeholders, which stay in the text as they
    // are.
    const TCase cases[] = {
        {trigger, "@{Name}", "CusUpd"},
        {s.ID, "@{name}", "CusID"},
        {s.ID, "@{Table}.@{Prefix}", "Users.Cus"},
        {s.Table, "@{Table}", "Users"},
        {s.Database, "[@{Table}]", "[]"},
        {s.ID, "@{Guid} @{TableGuid}", "{F-ID} {T-USERS}"},
        {s.Table, "@{TableGuid}", "{T-USERS}"},
        {trigger, "@{GUID}", "{TR}"},
        {s.ID, "@{DataType}", "integer"},
        {s.ID, "@{my var} @{a-b} @x{y} @{", "@{my var} @{a-b} @x{y} @{"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Resolve(c.Item, c.Text), c.Expected);
    }
}

TEST(prmSQLVariables, ExtractVarsFindsOnlyWellFormedPlaceholders) {
    TprmSQLBuffer buffer;
    // Positions count from 0: the first placeholder covers 2 to 9, which is eight characters. The
    // one with a space inside is skipped. In "@@{f}" the placeholder starts at the second @,
    // position 27.
    buffer.Write("a @{x.y_1} b @{} c @{d e} @@{f}");
    const TSQLMVarArray vars = buffer.ExtractVars();
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0].Position, 2);
    EXPECT_EQ(vars[0].Length, 8);
    EXPECT_EQ(vars[1].Length, 3) << "an empty name is a placeholder";
    EXPECT_EQ(vars[2].Position, 27);
}

TEST(prmSQLVariables, ConstantsResolveThroughTheRoot) {
    TSchema s;
    s.Table->SetParam("Prefix", "Cus");
    // A constant without "=" stands for its own name, as MaxRows does. A value that starts with a
    // placeholder is resolved for the item that asks: Code takes the prefix Cus from Users, and
    // Late leads through MaxLen to 40.
    s.Database->Add("Limits", "Consts", "", 0, "MaxLen=40\rMaxRows\rCode=@{Prefix}_x\rLate=@{MaxLen}");
    EXPECT_EQ(Resolve(s.ID, "varchar(@{MaxLen})"), "varchar(40)");
    EXPECT_EQ(Resolve(s.ID, "@{MaxRows}"), "MaxRows");
    EXPECT_EQ(Resolve(s.ID, "@{Code}"), "Cus_x");
    EXPECT_EQ(Resolve(s.ID, "@{Late}"), "40");
    EXPECT_EQ(Resolve(s.ID, "@{Unknown}"), "");
    s.ID->SetParam("MaxLen", "12");
    EXPECT_EQ(Resolve(s.ID, "@{MaxLen}"), "12") << "the item's own parameter comes before the constants";

    auto loose = rtl::New<TprmSQLItem>();
    EXPECT_EQ(Resolve(loose.get(), "@{MaxLen}"), "") << "without a root there are no constants";
}

TEST(prmSQLVariables, SQLItemIncludesAnotherItemsScriptResolvedForThisItem) {
    TSchema s;
    // The included script is resolved for Users, the item that asks, so its prefix becomes Usr.
    // Script lines are written with their line ends, which is why the result closes with CRLF.
    s.Database->Add("CommonWhere", "Model", "", 0, "[Script]\rwhere @{Prefix}Deleted = 0");
    EXPECT_EQ(Resolve(s.Table, "select * from @{Table} @{SQLItem.CommonWhere}"),
              "select * from Users where UsrDeleted = 0\r\n");
    EXPECT_EQ(Resolve(s.Table, "[@{SQLItem.Nothing}]"), "[]");
}

TEST(prmSQLVariables, FixVarTextResolvesOnlyALeadingPlaceholder) {
    TSchema s;
    TprmSQLBuffer buffer;
    EXPECT_EQ(buffer.FixVarText(s.ID, nullptr, "@{Prefix}_x"), "Usr_x");
    // The placeholder is not at the start, so the text comes back as it was. Full resolution goes
    // through UpdateVars.
    EXPECT_EQ(buffer.FixVarText(s.ID, nullptr, "x_@{Prefix}"), "x_@{Prefix}");
    EXPECT_EQ(buffer.FixVarText(s.ID, nullptr, "@{Prefix"), "@{Prefix");
}

TEST(prmSQLVariables, ChainsThatLeadBackEndWithAnError) {
    struct TCase {
        const char* Consts;
        const char* Text;
    };
    // The first row refers to itself, the second comes back after two steps. Both must end in an
    // exception instead of endless recursion.
    const TCase cases[] = {
        {"Loop=@{Loop}", "@{Loop}"},
        {"A=@{B}\rB=@{A}", "x @{A} y"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Consts);
        TSchema s;
        s.Database->Add("Bad", "Consts", "", 0, c.Consts);
        EXPECT_THROW(Resolve(s.ID, c.Text), ESQLSchemaError);
    }
    TSchema s;
    s.Database->Add("A", "Model", "", 0, "[Script]\ra @{SQLItem.B}");
    s.Database->Add("B", "Model", "", 0, "[Script]\rb @{SQLItem.A}");
    // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has to name
    // an item of the circle.
    try {
        Resolve(s.Table, "@{SQLItem.A}");
        FAIL() << "items including each other must raise";
    } catch (const ESQLSchemaError& e) {
        EXPECT_NE(std::string(e.Message()).find("SQLItem.A"), std::string::npos) << e.Message();
    }
    // The failed request leaves nothing behind: the next one resolves.
    EXPECT_EQ(Resolve(s.Table, "@{Table}"), "Users");
}

} // namespace
