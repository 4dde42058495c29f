/*
 * Builds small projects in memory, has the PostgreSQL maker write their SQL and compares parts of
 * that text with what is expected; no database is connected. A test fills a TProject through Table
 * and reads the result through Script, which shows carriage returns as visible characters, so
 * expected strings spell a line break as backslash, r and a real line feed. The last test reads
 * the maker's constants text instead.
 */
#include "framework/database/PGScriptor.h"

#include "framework/database/tests/prmDBTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One database item holding the tables of a case, and the text the
// PostgreSQL maker writes for it in the given mode (both passes).
struct TProject {
    TProject() { Database = Root->Add("Db", "Database", "{D0000000-0000-0000-0000-000000000001}", 0, ""); }
    TprmSQLItem* Table(const std::string& Name, const std::string& Text) {
        // The guid is derived from the name, so two tables of one case need different names to
        // stay distinct.
        return Database->Add(Name, "Table", "{T-" + Name + "}", 0, Text);
    }
    // A new maker is made for each call, so one project can be scripted in several modes and the
    // texts compared.
    std::string Script(TDatabaseMode Mode) {
        std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TPGSQLMaker>()->Create();
        std::string text = maker->GenerateSQL(Database, TSQLMakerOptions::Create(u'^', Mode, {}))->GetAsString();
        std::string plain;
        for (char c : text)
            if (c == '\r')
                plain += "\\r";
            else
                plain += c;
        return plain;
    }
    std::unique_ptr<TPGSQLRootItem> Root = rtl::New<TPGSQLRootItem>();
    TprmSQLItem* Database = nullptr;
};

} // namespace

TEST(TPGTableGenerator, ATableWithoutFieldsStillGetsItsBrackets) {
    TProject p;
    p.Table("Empty", "Prefix=Emp");
    // The lone "^" line is the separator handed to the maker; it follows the statement's own
    // semicolon.
    EXPECT_EQ(p.Script(dmNone), "create table \"Empty\"\\r\n(\\r\n)\\r\n;\\r\n^\\r\n");
}

TEST(TPGTableGenerator, ASyncedTableWithoutOwnFieldsStartsWithItsSyncID) {
    TProject p;
    p.Table("Bare", "Prefix=Bar\rSyncClass=Bare");
    const std::string script = p.Script(dmMaster);
    // The text is cut before the first semicolon, which leaves just the table statement. BarSyncID
    // has no comma before it because it takes the place of the first column.
    EXPECT_EQ(script.substr(0, script.find(";")),
              "create table \"Bare\"\\r\n(\\r\n \"BarSyncID\" bigint\\r\n, \"BarSyncMaster\" bigint\\r\n)\\r\n");
    EXPECT_NE(script.find("create trigger trgBareSyncsAIUD"), std::string::npos);
    EXPECT_NE(script.find("insert into \"SyncLogs\"(\"SclgAction\", \"SclgGuid\""), std::string::npos)
        << "names of project objects are quoted in the trigger bodies";
    EXPECT_NE(script.find("select coalesce(max(\"SyncID\"), 0) from \"Syncs\" into aID;"), std::string::npos);
    EXPECT_EQ(script.find("if (aSync='0') then"), std::string::npos) << "a master logs every change";
    EXPECT_NE(p.Script(dmSlave).find("if (aSync='0') then"), std::string::npos);
}

TEST(TPGTableGenerator, SequencesAndDefaultsOfAutoIncrementFields) {
    struct TCase {
        const char* Field;
        const char* Column;
        const char* TriggerLine;
        bool CreatesSequence;
    };
    // SeqName replaces the derived name and leaves creating the sequence to others. Default=5
    // changes only the column's default: the trigger still draws from SeqTID, so that sequence is
    // still created. DefaultCalc overwrites whatever was given, while DefaultZero=3 replaces null
    // and 0 alone.
    const TCase cases[] = {
        {"DataType=integer\rAutoInc=True", " \"TID\" integer default nextval('SeqTID') not null ",
         "  if (new.\"TID\" is null) then new.\"TID\" = nextval('SeqTID'); end if;", true},
        {"DataType=integer\rAutoInc=True\rSeqName=MySeq", " \"TID\" integer default nextval('MySeq') not null ",
         "  if (new.\"TID\" is null) then new.\"TID\" = nextval('MySeq'); end if;", false},
        {"DataType=integer\rAutoInc=True\rDefault=5", " \"TID\" integer default 5 not null ",
         "  if (new.\"TID\" is null) then new.\"TID\" = nextval('SeqTID'); end if;", true},
        {"DataType=integer\rDefaultCalc=1 + 1", " \"TID\" integer", "  new.\"TID\" = 1 + 1;", false},
        {"DataType=integer\rDefaultZero=3", " \"TID\" integer",
         "  if (new.\"TID\" is null) or (new.\"TID\" = 0) then new.\"TID\" = 3; end if;", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field);
        TProject p;
        p.Table("T", "Prefix=T")->Add("ID", "Field", "{F-ID}", 0, c.Field);
        const std::string script = p.Script(dmNone);
        // Both brackets are part of the search, so the column has to be the table's only one and
        // match to its end.
        EXPECT_NE(script.find("(\\r\n" + std::string(c.Column) + "\\r\n)"), std::string::npos) << script;
        EXPECT_NE(script.find("begin\\r\n\\r" + std::string(c.TriggerLine) + "\\r\n  return new;"), std::string::npos)
            << script;
        EXPECT_EQ(script.starts_with("create sequence SeqTID;"), c.CreatesSequence);
    }
}

TEST(TPGTableGenerator, AChildTableKeysOnItsMastersPrimaryFields) {
    TProject p;
    TprmSQLItem* docs = p.Table("Docs", "Prefix=Doc");
    docs->Add("ID", "Field", "{F-DOCID}", 0, "DataType=integer\rPrimary=True");
    TprmSQLItem* invoices = p.Table("Invoices", "Prefix=Inv\rInherits=Docs");
    invoices->Add("No", "Field", "{F-INVNO}", 0, "DataType=integer\rPrimary=True");
    const std::string script = p.Script(dmNone);
    EXPECT_NE(script.find("inherits (\"Docs\")"), std::string::npos);
    // The key is DocID alone, although InvNo is marked primary as well: the master's primary field
    // wins over the child's own.
    EXPECT_NE(script.find("alter table \"Invoices\" add constraint pkInvoices primary key (\"DocID\");"),
              std::string::npos)
        << script;
    TProject none;
    none.Table("Plain", "Prefix=Pl")->Add("A", "Field", "{F-A}", 0, "DataType=integer");
    EXPECT_EQ(none.Script(dmNone).find("primary key"), std::string::npos);
}

TEST(TPGTableGenerator, NoReplicationObjectsWithoutReplication) {
    TProject p;
    // SyncClass is set, so it is the mode dmNone that keeps the sync columns and triggers out.
    p.Table("Synced", "Prefix=Syn\rSyncClass=Synced")->Add("A", "Field", "{F-A}", 0, "DataType=integer");
    const std::string script = p.Script(dmNone);
    EXPECT_EQ(script.find("SyncID"), std::string::npos) << script;
    EXPECT_EQ(script.find("SyncsAIUD"), std::string::npos);
}

TEST(TPGSQLMaker, NamesTheSequenceOfAnAutoIncrementFieldWithoutItsOwnInTheConstants) {
    TProject p;
    TprmSQLItem* table = p.Table("T", "Prefix=T");
    table->Add("ID", "Field", "{F-ID}", 0, "DataType=integer\rAutoInc=True");
    table->Add("No", "Field", "{F-NO}", 0, "DataType=integer\rAutoInc=True\rSeqName=OwnSeq");
    std::unique_ptr<TCustomSQLMaker> maker = SQLMakerClass<TPGSQLMaker>()->Create();
    const std::string consts = maker->ConstsText(p.Database);
    // Prefix T and field ID give the column TID, its sequence SeqTID and the constant sSeqTID. The
    // padding before the equals sign is part of the expected text.
    EXPECT_NE(consts.find("\tsSeqTID                              = 'SeqTID';"), std::string::npos) << consts;
    EXPECT_EQ(consts.find("OwnSeq"), std::string::npos);
}
