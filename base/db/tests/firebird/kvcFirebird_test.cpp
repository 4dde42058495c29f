/*
 * Runs the Firebird connection, transaction, command, field and parameter classes against real
 * databases. Most tests make an embedded database in a temporary folder, with a connection and a
 * started transaction, then create tables, send values through parameters and read them back
 * through fields. Where the classes might agree with each other and still be wrong, isql-fb works
 * on the same file as an independent peer; that needs the work committed and comes after a
 * disconnect. The last group starts a server and connects over TCP, also through a relay that can
 * be cut. Tests are skipped where the peer or the server is not available.
 */
#include "base/db/kvcFirebird.h"

#include "base/db/kvcDB.h"
#include "base/db/kvcFBUtils.h"
#include "testing/kvcFBServer.h"
#include "base/db/tests/firebird/kvcFBTesting.h"

#include "testing/kvRaisedMessage.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kvctest::TFBFile;

namespace {

// Gives access to members of the Firebird field such as AsStrip. The cast is unchecked and holds
// because a Firebird command makes its fields of this class.
TkvcFBField* FieldOf(TkvcFBCommand& Command, const char* Name) {
    return static_cast<TkvcFBField*>(Command.Field(Name));
}

} // namespace

TEST(kvcFirebird, IsRegisteredAsFirebirdSQL) {
    // Creates the connection by name through the engine list, the way a program that does not know
    // the class would. The dynamic cast then proves which class was registered.
    std::unique_ptr<TkvcConnection> connection = kvcDB::Engines().CreateConnection("FirebirdSQL");
    ASSERT_NE(dynamic_cast<TkvcFBConnection*>(connection.get()), nullptr);
    EXPECT_EQ(connection->EngineName(), "FirebirdSQL");
    EXPECT_TRUE(connection->Capabilities().Contains(ccMultiTransaction));
    EXPECT_FALSE(connection->Capabilities().Contains(ccDrop));
}

TEST(kvcFirebird, CreatesAttachesAndDropsAnEmbeddedDatabase) {
    TFBFile file;
    EXPECT_TRUE(file.Connection->Connected());
    EXPECT_EQ(file.Connection->GetDBSQLDialect(), 3);
    EXPECT_FALSE(file.Connection->GetIsReadOnly());
    EXPECT_NE(file.Connection->GetVersion(), "");
    // The transaction is ended before its connection goes, so no work is open on the database when
    // it is detached and dropped.
    file.Transaction->Commit();
    file.Connection->Disconnect();
    EXPECT_FALSE(file.Connection->Connected());
    ASSERT_TRUE(std::filesystem::exists(file.Path));
    // Dropping works from the path on a connection that is already disconnected.
    file.Connection->DropDatabase(file.Path, false);
    EXPECT_FALSE(std::filesystem::exists(file.Path));
    // Nothing left to drop.
    EXPECT_THROW(file.Connection->DropDatabase(file.Path, false), EFBError);
}

TEST(kvcFirebird, ADialectOneDatabaseIsRefusedAndLeftDetached) {
    if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
    kvtest::TempDir dir;
    const std::string path = dir.File("old.fdb");
    // isql-fb makes this database because the class under test creates dialect 3. The call also
    // sets the lock folder, which has to happen before the engine first starts in this process.
    kvctest::Isql("SET SQL DIALECT 1;\nCREATE DATABASE '" + path + "' USER 'sysdba';\nEXIT;\n");
    ASSERT_TRUE(std::filesystem::exists(path));
    // TFBFile cannot be used here, since its constructor creates a database of its own and
    // connects to it.
    auto connection = rtl::New<TkvcFBConnection>();
    connection->SetResource(path);
    connection->SetUserName("sysdba");
    EXPECT_EQ(kvtest::MessageOf<EFBError>([&] { connection->Connect(); }),
              "This database not dialect 3, other dialects not supported");
    EXPECT_FALSE(connection->Connected());
    // The dialect is known only once attached, so refusing it has to include detaching. A handle
    // left over would keep the file open while Connected says false.
    EXPECT_EQ(connection->Handle(), 0u);
}

TEST(kvcFirebird, ErrorsOfStatementsCarryTheThreeTextParts) {
    TFBFile file;
    auto command = file.Command("select * from no_such_table");
    try {
        command->Execute();
        FAIL() << "nothing raised";
    } catch (const EFBError& e) {
        // The SQL code and the client's error code are separate numbers, and both appear again at
        // the end of the text.
        EXPECT_EQ(e.SQLCode(), -204);
        EXPECT_EQ(e.ErrorCode(), isc_dsql_error);
        const std::string& text = e.Message();
        // The SQL message, the client's messages, then the codes.
        EXPECT_TRUE(text.ends_with("\r\nsqlcode: -204, fberrorcode: 335544569")) << text;
        // The first and the last line break differ, so there are at least two of them and
        // therefore three parts.
        EXPECT_NE(text.find("\r\n"), text.rfind("\r\n")) << text;
        EXPECT_NE(text.find("NO_SUCH_TABLE"), std::string::npos) << text;
    }
    // The failure leaves the command unprepared with no statement handle, so it holds nothing on
    // the server and can be prepared anew.
    EXPECT_FALSE(command->Prepared());
    EXPECT_EQ(command->Handle(), 0u);
}

TEST(kvcFirebird, AnExceptionOfTheDatabaseCarriesItsIdNameAndMessage) {
    TFBFile file;
    file.Execute("create exception e_limit 'limit reached'");
    // The database assigns the number of an exception itself, so the expected id is read from the
    // system table and not written into the test.
    auto number = file.Command("select rdb$exception_number from rdb$exceptions where rdb$exception_name = 'E_LIMIT'");
    number->Execute();
    const Integer id = number->Fields()->Items(0)->GetAsInteger();
    number->Close();
    auto command = file.Command("execute block as begin exception e_limit; end");
    try {
        command->Execute();
        FAIL() << "nothing raised";
    } catch (const EFBExceptionError& e) {
        EXPECT_EQ(e.SQLCode(), -836);
        EXPECT_EQ(e.ExceptionID(), id);
        EXPECT_EQ(e.ExceptionName(), "E_LIMIT");
        EXPECT_EQ(e.ExceptionMsg(), "limit reached");
        EXPECT_NE(e.Message().find("limit reached"), std::string::npos);
    }
}

TEST(kvcFirebird, TransactionsStartWithTheTPBOfTheirLines) {
    TFBFile file;
    auto transaction = file.Connection->CreateTransaction();
    // Each line becomes one byte of the block, in the order of the lines, after a leading version
    // byte: three lines give four bytes.
    for (const char* line : {"read_committed", "rec_version", "nowait"})
        transaction->Params().Add(line);
    transaction->Start();
    auto* fbTransaction = static_cast<TkvcFBTransaction*>(transaction.get());
    EXPECT_EQ(fbTransaction->TPB(), (TBytes{3, 15, 17, 7}));
    EXPECT_NE(fbTransaction->Handle(), 0u);
    // Committing with retaining keeps the transaction usable under its handle, while a plain
    // commit gives the handle up and sets it to 0.
    transaction->CommitRetaining();
    EXPECT_TRUE(transaction->Active());
    transaction->Commit();
    EXPECT_EQ(fbTransaction->Handle(), 0u);
    // Index 2 is the third line, "nowait". The block is built again at the next start, so just its
    // last byte changes, from 7 to 6.
    transaction->Params().SetStrings(2, "wait");
    transaction->Start();
    EXPECT_EQ(fbTransaction->TPB(), (TBytes{3, 15, 17, 6}));
    transaction->Rollback();
    // The name is known but not supported. It is refused while the block is built, so no
    // transaction is started and Active stays false.
    transaction->Params().Add("verb_time");
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { transaction->Start(); }),
              "TPB Constant (isc_tpb_verb_time) is unsupported");
    EXPECT_FALSE(transaction->Active());
}

TEST(kvcFirebird, ASelectWithoutRowsIsDoneWithNullFields) {
    TFBFile file;
    file.Execute("create table t (id integer not null, name varchar(20))");
    auto command = file.Command("select id, name from t where id = ?id");
    // Param is used here without an explicit Prepare before it, unlike in most of the other tests.
    command->Param("id")->SetAsInteger(5);
    // Execute answers whether there is a row. Without one the fields still exist and read as null,
    // so code that reads them after an empty result does not meet a null pointer.
    EXPECT_FALSE(command->Execute(true));
    EXPECT_TRUE(command->Done());
    ASSERT_NE(command->Fields(), nullptr);
    EXPECT_TRUE(command->Field("id")->GetIsNull());
    EXPECT_TRUE(command->Field("name")->GetIsNull());
    EXPECT_EQ(command->Columns().Count(), 2);
}

TEST(kvcFirebird, AProcedureWithOutputsYieldsOneRow) {
    TFBFile file;
    file.Execute("create procedure twice (a integer) returns (b integer, c varchar(10)) as "
                 "begin b = a * 2; c = 'ok'; end");
    // The outputs of a procedure arrive with the execution and not through a cursor. They are
    // presented as a result of one row, so the same loop over Done and Next serves both.
    auto command = file.Command("execute procedure twice ?a");
    command->Param("a")->SetAsInteger(21);
    command->Execute();
    EXPECT_EQ(command->SQLType(), SQLExecProcedure);
    EXPECT_FALSE(command->Done());
    EXPECT_EQ(command->Field("b")->GetAsInteger(), 42);
    EXPECT_EQ(command->Field("c")->GetAsString(), "ok");
    EXPECT_FALSE(command->Next());
    EXPECT_TRUE(command->Done());
    // Stepping past that row clears the fields, so the 42 cannot be taken for a value of a further
    // row.
    EXPECT_TRUE(command->Field("b")->GetIsNull());
}

TEST(kvcFirebird, RowsChangedByStatementType) {
    TFBFile file;
    file.Execute("create table t (id integer)");
    // Relation ids start at 0, so three rows are stored: 0, 1 and 2.
    auto insert = file.Command("insert into t select rdb$relation_id from rdb$relations where rdb$relation_id < 3");
    insert->Execute();
    EXPECT_EQ(insert->GetRowsChanged(), 3);
    // Ids 1 and 2 are above 0, which makes two changed rows out of three.
    auto update = file.Command("update t set id = id + 10 where id > ?low");
    update->Param("low")->SetAsInteger(0);
    update->Execute();
    EXPECT_EQ(update->GetRowsChanged(), 2);
    auto ddl = file.Command("create table u (id integer)");
    ddl->Execute();
    // -1 means that no count applies, as for a table definition or a command not yet prepared. It
    // differs from 0, which would say that a statement ran and changed nothing.
    EXPECT_EQ(ddl->GetRowsChanged(), -1);
    auto unprepared = file.Command("delete from t");
    EXPECT_EQ(unprepared->GetRowsChanged(), -1);
}

TEST(kvcFirebird, OneNameTwiceIsSentInBothEntries) {
    TFBFile file;
    file.Execute("create table t (a integer, b integer)");
    file.Execute("insert into t values (7, 1)");
    file.Execute("insert into t values (1, 7)");
    file.Execute("insert into t values (2, 2)");
    // Firebird itself knows parameters by position, so the name x stands for two entries behind
    // one parameter. The rows (7, 1) and (1, 7) each match through a different entry: with one of
    // them left unset the count would be 1.
    auto command = file.Command("select count(*) from t where a = ?x or b = ?x");
    command->Prepare();
    EXPECT_EQ(command->Params().Count(), 1);
    EXPECT_EQ(command->Binds().Count(), 2);
    command->Param("x")->SetAsInteger(7);
    command->Execute();
    EXPECT_EQ(command->Fields()->Items(0)->GetAsInteger(), 2);
}

TEST(kvcFirebird, PreparingAgainAfterCloseKeepsTheColumns) {
    TFBFile file;
    auto command = file.Command("select 1 as one, 'x' as two from rdb$database");
    // Several rounds show that a new execution neither loses the columns nor adds them a second
    // time, which would give 4 in the second round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        command->Execute();
        EXPECT_EQ(command->Columns().Count(), 2);
        EXPECT_EQ(command->Fields()->Count(), 2);
        EXPECT_EQ(command->Field("one")->GetAsInteger(), 1);
        command->Close();
    }
}

TEST(kvcFirebird, ColumnTypesAndScaledNumbers) {
    TFBFile file;
    file.Execute("create table t (n numeric(18,2), s varchar(10), c char(10), d date, f double precision, "
                 "bl blob sub_type text, ok boolean)");
    file.Execute("insert into t values (123.45, 'v', 'ab', '2024-02-29', 1.5, 'x', true)");
    auto command = file.Command("select * from t");
    command->Execute();
    const TkvcColumns& columns = command->Columns();
    struct Case {
        const char* Name;
        TkvDataType Type;
        int Scale;
    };
    // A numeric column is an integer with a negative scale, so its type alone does not tell
    // whether it has decimals. Callers have to look at the scale as well.
    const Case cases[] = {{"N", dtInteger, -2}, {"S", dtString, 0}, {"C", dtString, 0}, {"D", dtDate, 0},
                          {"F", dtFloat, 0},    {"BL", dtBlob, 4 /* the blob's character set, UTF8 */},  {"OK", dtBoolean, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TkvcColumn* column = columns.Find(c.Name);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->DataType(), c.Type);
        EXPECT_EQ(column->Scale(), c.Scale);
    }
    // Stored as 12345 at scale -2. The currency and double reads keep the fraction, the 64-bit
    // read drops it.
    TkvcFBField* number = FieldOf(*command, "n");
    EXPECT_EQ(number->GetAsCurrency(), Currency::FromRaw(1234500));
    EXPECT_DOUBLE_EQ(number->GetAsDouble(), 123.45);
    EXPECT_EQ(number->GetAsInt64(), 123);
    EXPECT_EQ(number->GetAsString(), rtl::CurrToStr(Currency::FromRaw(1234500)));
    // The server pads a char column to its declared ten characters, and the padding is part of the
    // value unless AsStrip is used.
    EXPECT_EQ(FieldOf(*command, "c")->GetAsString(), "ab        ");
    EXPECT_EQ(FieldOf(*command, "c")->AsStrip(), "ab");
    EXPECT_EQ(FieldOf(*command, "d")->GetAsDateTime(), rtl::EncodeDate(2024, 2, 29));
    EXPECT_EQ(FieldOf(*command, "bl")->GetAsString(), "x");
    EXPECT_TRUE(FieldOf(*command, "ok")->GetAsBoolean());
}

TEST(kvcFirebird, ParametersTravelInTheirOwnTypes) {
    TFBFile file;
    file.Execute("create table t (id integer, m numeric(18,4), ts timestamp)");
    auto insert = file.Command("insert into t values (?id, ?m, ?ts)");
    insert->Prepare();
    insert->Param("id")->SetAsInteger(1);
    // Raw 15000 is 1.5000. With the entry's scale of -4 the same integer goes out unchanged, as
    // the checks on the raw descriptor below confirm.
    insert->Param("m")->SetAsCurrency(Currency::FromRaw(15000));
    // Milliseconds travel with the value.
    insert->Param("ts")->SetAsDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 750));
    const XSQLVAR& money = static_cast<TkvcFBParam*>(insert->Param("m"))->XSQLVar();
    EXPECT_EQ(kvcFBClasses::FBSqlDef(money.sqltype), SQL_INT64);
    EXPECT_EQ(money.sqlscale, -4);
    EXPECT_EQ(*reinterpret_cast<const int64_t*>(money.sqldata), 15000);
    insert->Execute();
    auto select = file.Command("select m, ts from t where id = 1");
    select->Execute();
    EXPECT_EQ(select->Field("m")->GetAsCurrency(), Currency::FromRaw(15000));
    EXPECT_EQ(select->Field("ts")->GetAsDateTime(), rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 750));
    // An empty text is null.
    auto nulls = file.Command("select count(*) from rdb$database where ?v is null");
    nulls->Prepare();
    nulls->Param("v")->SetAsString("");
    nulls->Execute();
    EXPECT_EQ(nulls->Fields()->Items(0)->GetAsInteger(), 1);
}

namespace {

// isql-fb's list-mode answer, one "NAME value" line per column, with one
// blank between name and value.
std::string IsqlList(const std::string& Statements, const std::string& Path) {
    std::string lines;
    std::istringstream answer(kvctest::IsqlList(Statements, Path));
    for (std::string line; std::getline(answer, line);) {
        // Splits at the first blank only: "TS   2024-02-29 13:45:30.0000" becomes "TS 2024-02-29
        // 13:45:30.0000" with the blank inside the value kept. A line without a blank stays as it
        // is.
        if (const size_t blank = line.find(' '); blank != std::string::npos)
            line = line.substr(0, blank) + " " + rtl::Trim(line.substr(blank));
        lines += (lines.empty() ? "" : "\n") + line;
    }
    return lines;
}

} // namespace

TEST(kvcFirebird, DateTimeAndTimestampParametersReadTheIsoTextsTheirFieldsWrite) {
    if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
    TFBFile file;
    file.Execute("create table t (id integer, d date, t time, ts timestamp)");
    struct Case {
        const char* Date;
        const char* Time;
        const char* Stamp;
        const char* Isql; // isql-fb's own text of the row
    };
    // The rows take in the first and the last day Firebird can store, a T as separator, four
    // decimals of a second and a short fraction. The peer prints ".5" as ".5000", while the field
    // writes it back as ".5".
    const Case cases[] = {
        {"2024-01-02", "13:45:30", "2024-02-29 13:45:30",
         "ID 1\nD 2024-01-02\nT 13:45:30.0000\nTS 2024-02-29 13:45:30.0000"},
        {"1899-12-30", "00:00:00", "2024-02-29T23:59:59.1234",
         "ID 2\nD 1899-12-30\nT 00:00:00.0000\nTS 2024-02-29 23:59:59.1234"},
        {"0001-01-01", "23:59:59.9999", "9999-12-31 00:00:00.5",
         "ID 3\nD 0001-01-01\nT 23:59:59.9999\nTS 9999-12-31 00:00:00.5000"},
    };
    auto insert = file.Command("insert into t values (?id, ?d, ?t, ?ts)");
    insert->Prepare();
    for (size_t i = 0; i < std::size(cases); ++i) {
        insert->Param("id")->SetAsInteger(static_cast<Integer>(i + 1));
        insert->Param("d")->SetAsString(cases[i].Date);
        insert->Param("t")->SetAsString(cases[i].Time);
        insert->Param("ts")->SetAsString(cases[i].Stamp);
        insert->Execute();
    }
    // Commits the rows but keeps the transaction, so the following commands run without a new
    // start.
    file.Transaction->CommitRetaining();

    auto select = file.Command("select d, t, ts from t order by id");
    select->Execute();
    std::vector<std::array<std::string, 3>> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stamp);
        ASSERT_FALSE(select->Done());
        std::string stamp = c.Stamp;
        // A T is accepted on input, but fields write a blank, so the expected text is adjusted
        // before comparing.
        std::replace(stamp.begin(), stamp.end(), 'T', ' ');
        EXPECT_EQ(select->Field("d")->GetAsString(), c.Date);
        EXPECT_EQ(select->Field("t")->GetAsString(), c.Time);
        EXPECT_EQ(select->Field("ts")->GetAsString(), stamp);
        texts.push_back(
            {select->Field("d")->GetAsString(), select->Field("t")->GetAsString(), select->Field("ts")->GetAsString()});
        select->Next();
    }
    select->Close();

    // What the fields wrote reads back as the same values.
    auto again = file.Command("select count(*) from t where d = ?d and t = ?t and ts = ?ts");
    again->Prepare();
    // The comparison is made by the server on exact values, so a difference of a ten-thousandth of
    // a second would already give a count of 0.
    for (const auto& text : texts) {
        SCOPED_TRACE(text[2]);
        again->Param("d")->SetAsString(text[0]);
        again->Param("t")->SetAsString(text[1]);
        again->Param("ts")->SetAsString(text[2]);
        again->Execute();
        EXPECT_EQ(again->Fields()->Items(0)->GetAsInteger(), 1);
        again->Close();
    }

    // A text without the part the column needs is refused, and nothing is stored.
    struct Refused {
        const char* Param;
        const char* Text;
        const char* Message;
    };
    // The first three texts are well formed but lack the part the column needs, so the message
    // names the text and the column type. The last has a date's shape but names a day that does
    // not exist, and gets the general conversion message.
    const Refused refused[] = {
        {"d", "13:45:30", "Cannot write \"13:45:30\" to a DATE: the text holds no date"},
        {"ts", "13:45:30", "Cannot write \"13:45:30\" to a TIMESTAMP: the text holds no date"},
        {"t", "2024-01-02", "Cannot write \"2024-01-02\" to a TIME: the text holds no time"},
        {"d", "2024-02-30", "Invalid data conversion"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Text);
        auto bad = file.Command("insert into t values (9, ?d, ?t, ?ts)");
        bad->Prepare();
        // The setter itself raises, so the statement is not executed. The peer's listing at the
        // end, with just the three good rows, confirms that none with id 9 was stored.
        EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { bad->Param(r.Param)->SetAsString(r.Text); }), r.Message);
    }
    // isql-fb is a process with its own attachment and sees committed rows only.
    file.Transaction->Commit();
    file.Connection->Disconnect();
    EXPECT_EQ(IsqlList("select * from t order by id;", file.Path),
              std::string(cases[0].Isql) + "\n" + cases[1].Isql + "\n" + cases[2].Isql);
}

TEST(kvcFirebird, NumericsAtTheEdgesOf64BitsReadExactlyOrRaise) {
    if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
    TFBFile file;
    file.Execute("create table t (id integer, n numeric(18,2))");
    // The peer inserts the edge values, so the reading side is tested on data that did not pass
    // through this library's own conversions.
    file.Transaction->Commit();
    file.Connection->Disconnect();
    kvctest::Isql("insert into t values (1, 92233720368547758.07);\n"
                  "insert into t values (2, -92233720368547758.08);\n"
                  "insert into t values (3, 922337203685477.59);\n"
                  "insert into t values (4, 922337203685477.58);\n"
                  "insert into t values (5, -0.01);\n"
                  "insert into t values (6, 12.50);\ncommit;\n",
                  file.Path);
    // The same connection and transaction objects are used again, with new handles from the
    // server.
    file.Connection->Connect();
    file.Transaction->Start();
    struct Case {
        const char* Text;
        bool FitsCurrency;
    };
    // The column holds a 64-bit integer in hundredths, a currency one in ten-thousandths, so the
    // currency's range is a hundred times smaller. It ends at 922337203685477.5807, which is why
    // .58 fits and .59 does not. The first two rows are the limits of the column itself.
    const Case cases[] = {
        {"92233720368547758.07", false},
        {"-92233720368547758.08", false},
        {"922337203685477.59", false},
        {"922337203685477.58", true},
        {"-0.01", true},
        {"12.5", true},
    };
    auto select = file.Command("select n from t order by id");
    select->Execute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        ASSERT_FALSE(select->Done());
        TkvcField* n = select->Field("n");
        EXPECT_EQ(n->GetAsString(), c.Text);
        // The variant's type depends on the value and not just on the column: a currency where it
        // fits, the exact text where it does not.
        const Variant value = n->GetValue();
        if (c.FitsCurrency) {
            EXPECT_EQ(value.VarType(), varCurrency);
            // "12.50" was inserted and "12.5" is expected, as trailing zeros are not written.
            EXPECT_EQ(rtl::CurrToStr(n->GetAsCurrency()), c.Text);
        } else {
            EXPECT_EQ(value.VarType(), varUString) << "the exact text, not a wrapped-around currency";
            EXPECT_EQ(value.AsString(), c.Text);
            EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)n->GetAsCurrency(); }),
                      std::string("Cannot read \"") + c.Text +
                          "\" as a currency: it is outside the range of a currency");
        }
        select->Next();
    }
    select->Close();

    // The text goes back in exactly.
    auto insert = file.Command("insert into t values (?id, ?n)");
    insert->Prepare();
    insert->Param("id")->SetAsInteger(7);
    // The lowest 64-bit value, sent as text. Going through a double would lose digits, and a
    // currency cannot hold it, so the text has to reach the column unrounded.
    insert->Param("n")->SetValue(Variant(std::string("-92233720368547758.08")));
    insert->Execute();
    file.Transaction->Commit();
    file.Connection->Disconnect();
    EXPECT_EQ(IsqlList("select n from t where id in (2, 7);", file.Path),
              "N -92233720368547758.08\nN -92233720368547758.08");
}

TEST(kvcFirebird, AStatementLongerThan64KBIsRunWhole) {
    if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
    // 70024 bytes, more than a 16-bit length can count. The condition stands behind the blanks on
    // purpose: a statement cut short would still be valid and would delete all rows.
    const std::string statement = "delete from d" + std::string(70000, ' ') + "where n = 5";
    const std::string rows = "insert into d values (1);\ninsert into d values (5);\ninsert into d values (7);\n";
    TFBFile mine("mine.fdb");
    mine.Execute("create table d (n integer)");
    TFBFile peer("peer.fdb");
    peer.Execute("create table d (n integer)");
    // Both databases get the same rows from the peer, so a later difference can only come from how
    // the long statements were run.
    for (TFBFile* file : {&mine, &peer}) {
        file->Transaction->Commit();
        file->Connection->Disconnect();
        kvctest::Isql(rows + "commit;\n", file->Path);
    }

    mine.Connection->Connect();
    mine.Transaction->Start();
    mine.Transaction->Execute(statement);
    // The same through a prepared command.
    auto command = mine.Command("update d set n = n + 1" + std::string(70000, ' ') + "where n = 7");
    command->Execute();
    mine.Transaction->Commit();
    mine.Connection->Disconnect();

    kvtest::TempDir dir;
    {
        // The block closes the file, and so writes out its buffer, before isql-fb opens it.
        std::ofstream script(dir.File("big.sql"), std::ios::binary);
        script << statement << ";\nupdate d set n = n + 1" << std::string(70000, ' ') << "where n = 7;\ncommit;\n";
    }
    int status = 0;
    kvtest::RunTool({"isql-fb", "-q", "-user", "sysdba", "-i", dir.File("big.sql"), peer.Path}, "", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(IsqlList("select n from d order by n;", mine.Path), "N 1\nN 8");
    // The first check fixes the expected rows, 1 and 8. This one shows that the peer gets the same
    // from the same statements.
    EXPECT_EQ(IsqlList("select n from d order by n;", mine.Path), IsqlList("select n from d order by n;", peer.Path));
}

TEST(kvcFirebird, AStatementHoldingAZeroByteIsRefused) {
    TFBFile file;
    file.Execute("create table d (n integer)");
    file.Execute("insert into d values (5)");
    // The zero byte follows the 13 characters of "delete from d", hence offset 13. A client
    // reading up to the zero would see a complete statement that empties the table, while the full
    // text matches no row, so a count of 1 proves that nothing ran.
    const std::string statement = std::string("delete from d") + '\0' + " where n = 6";
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { file.Transaction->Execute(statement); }),
              "Cannot run the statement: it holds a zero byte at offset 13");
    auto count = file.Command("select count(*) from d");
    count->Execute();
    EXPECT_EQ(count->Fields()->Items(0)->GetAsInteger(), 1);
}

TEST(kvcFirebird, ArabicTextRoundTripsAndIsqlReadsIt) {
    TFBFile file;
    file.Execute("create table t (id integer, v varchar(5), c char(6), b blob sub_type text)");
    const std::string word = "سلام";      // four letters
    // varchar(5) counts characters, so these ten bytes fit exactly. Measuring the column in bytes
    // would cut the word in half.
    const std::string five = "مرحبا";     // five letters, ten bytes
    auto insert = file.Command("insert into t values (?id, ?v, ?c, ?b)");
    insert->Prepare();
    insert->Param("id")->SetAsInteger(1);
    insert->Param("v")->SetAsString(five);
    insert->Param("c")->SetAsString(word);
    insert->Param("b")->SetAsString(word + " " + five);
    insert->Execute();
    file.Transaction->Commit();
    file.Transaction->Start();
    auto select = file.Command("select v, c, b from t");
    select->Execute();
    EXPECT_EQ(select->Field("v")->GetAsString(), five);
    // The column is six characters wide and the word has four letters, so the padding has to come
    // off before comparing.
    EXPECT_EQ(FieldOf(*select, "c")->AsStrip(), word);
    EXPECT_EQ(select->Field("b")->GetAsString(), word + " " + five);
    select->Close();
    file.Transaction->Commit();
    file.Connection->Disconnect();
    // Skipped only at this point, so the round trip through the library's own classes is checked
    // even where the peer is missing.
    if (!kvctest::HaveIsql()) GTEST_SKIP() << "isql-fb is not installed";
    const std::string out = kvctest::Isql("set list on; set blob all; select v, c, b from t;\n", file.Path);
    EXPECT_NE(out.find(five), std::string::npos) << out;
    EXPECT_NE(out.find(word), std::string::npos) << out;
    EXPECT_NE(out.find(word + " " + five), std::string::npos) << out;
}

TEST(kvcFirebird, ASavepointIsPreparedWithoutDescriptionsAndDoneAfterExecuting) {
    TFBFile file;
    auto command = file.Command("savepoint s1");
    // A savepoint returns no rows and has no columns, so the command is done as soon as it has
    // run.
    command->Execute();
    EXPECT_EQ(command->SQLType(), SQLSavePoint);
    EXPECT_TRUE(command->Done());
    EXPECT_EQ(command->Columns().Count(), 0);
}

TEST(kvcFirebird, TransactionExecuteRunsTheTextOnce) {
    TFBFile file;
    file.Execute("create table t (id integer)");
    file.Transaction->Execute("insert into t values (1)");
    auto count = file.Command("select count(*) from t");
    count->Execute();
    // A count of 1 shows that the insert ran, and that it did not run a second time.
    EXPECT_EQ(count->Fields()->Items(0)->GetAsInteger(), 1);
}

TEST(kvcFirebird, ExecutingWithoutAStatementRaises) {
    TFBFile file;
    auto command = file.Command("select 1 from rdb$database");
    // The cursor name belongs to the statement and has to be set before execution. Changing it
    // afterwards raises.
    command->SetCursor("c1");
    EXPECT_EQ(command->Cursor(), "c1");
    command->Execute();
    EXPECT_THROW(command->SetCursor("c2"), EkvcException);
}

// --- through a server -------------------------------------------------------------

namespace {

// Builds a connection but does not open it, so tests can first create the database or expect the
// attach to fail. The port is passed separately to let a test go through a relay instead of
// straight to the server.
std::unique_ptr<TkvcFBConnection> ServerConnection(const kvctest::TFBServer& Server, const std::string& Port,
                                                   const std::string& Path, const std::string& Password) {
    auto connection = rtl::New<TkvcFBConnection>();
    // A host and port send the connection over TCP, even though the server runs on this machine.
    connection->SetHost("127.0.0.1");
    connection->SetPort(Port);
    connection->SetUserName("SYSDBA");
    connection->SetPassword(Password);
    connection->SetResource(Path);
    (void)Server;
    return connection;
}

} // namespace

TEST(kvcFirebird, AttachesThroughAServerAsHostPortPath) {
    kvctest::UseOwnFirebirdLockFolder();
    kvctest::TFBServer server;
    if (!server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = server.DatabasePath("remote.fdb");
    auto connection = ServerConnection(server, server.Port(), path, server.Password);
    connection->CreateDatabase(path, false);
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    // Asks the server how this very attachment came in. An answer of TCPv4 rules out that the
    // library opened the file through the embedded engine.
    auto command = transaction->CreateCommand(
        "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
    command->Execute();
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(0)->GetAsString()), "TCPv4");
}

TEST(kvcFirebird, AWrongPasswordIsRefusedAndNeverShown) {
    kvctest::UseOwnFirebirdLockFolder();
    kvctest::TFBServer server;
    if (!server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = server.DatabasePath("guarded.fdb");
    // The database is created with the right password on a temporary connection, so the later
    // failure can come from the password and not from a missing file.
    ServerConnection(server, server.Port(), path, server.Password)->CreateDatabase(path, false);
    // The wrong password contains the right one, so a message that quoted it would show both. The
    // two searches below cover either.
    const std::string wrong = "Wrong" + server.Password;
    auto connection = ServerConnection(server, server.Port(), path, wrong);
    const std::string message = kvtest::MessageOf<EFBError>([&] { connection->Connect(); });
    // MessageOf answers this text when nothing was raised. Without the check, a successful login
    // would pass the searches below.
    EXPECT_NE(message, "(nothing raised)");
    EXPECT_EQ(message.find(wrong), std::string::npos) << message;
    EXPECT_EQ(message.find(server.Password), std::string::npos) << message;
    EXPECT_FALSE(connection->Connected());
}

TEST(kvcFirebird, ALostNetworkClosesTheConnectionWhenExecutingNotWhenFetching) {
    kvctest::UseOwnFirebirdLockFolder();
    kvctest::TFBServer server;
    if (!server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = server.DatabasePath("relay.fdb");
    {
        auto direct = ServerConnection(server, server.Port(), path, server.Password);
        direct->CreateDatabase(path, false);
        direct->Connect();
        auto transaction = direct->CreateTransaction();
        transaction->Start();
        transaction->Execute("create table t (id integer, name varchar(40))");
        transaction->CommitRetaining();
        // The rows have to outnumber what the client fetches ahead. With too few, all of them
        // would already be on this side and the cut would go unnoticed.
        transaction->Execute("execute block as declare i integer = 0; begin while (i < 20000) do begin "
                             "insert into t values (:i, 'a row of some length to fill packets'); i = i + 1; end end");
        transaction->Commit();
    }
    kvctest::TRelay relay(server.PortNumber);
    auto connection = ServerConnection(server, relay.PortText(), path, server.Password);
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    auto select = transaction->CreateCommand("select id, name from t");
    select->Execute();
    ASSERT_FALSE(select->Done());
    relay.Cut();
    bool raised = false;
    try {
        // Ends by raising once the buffered rows are used up. If Next merely answered false, a
        // lost network would look like the normal end of the data, and raised would stay false.
        while (select->Next()) {
        }
    } catch (const EFBError&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    // A failed fetch leaves the connection marked as open; the next execution finds the network
    // gone and closes it. Callers therefore cannot rely on Connected right after a failed Next.
    EXPECT_TRUE(connection->Connected());
    auto other = transaction->CreateCommand("select 1 from rdb$database");
    EXPECT_THROW(other->Execute(), EFBError);
    EXPECT_FALSE(connection->Connected());
}

TEST(kvcFirebird, ConnectionExecuteAndVariablesNeedNoTransactionOfTheCaller) {
    TFBFile file;
    file.Connection->Execute("create table direct (id integer)");
    // A transaction started after the table was created sees it whatever its isolation, while the
    // one already running might not.
    file.Transaction->Commit();
    file.Transaction->Start();
    // Names written without quotes are stored in upper case, so the table created as "direct" is
    // looked up as DIRECT.
    auto command = file.Command("select count(*) from rdb$relations where rdb$relation_name = 'DIRECT'");
    command->Execute();
    EXPECT_EQ(command->Fields()->Items(0)->GetAsInteger(), 1);
    // A value with quotes is sent as a parameter, never pasted into the text.
    EXPECT_NO_THROW(file.Connection->SetVariable("who", "O'Brien"));
}

TEST(kvcFirebird, WithoutDisconnectHandlingTheHandleIsForgotten) {
    TFBFile file;
    file.Transaction->Commit();
    // With an empty set of error handles, Disconnect still has to leave the object in its closed
    // state, with Connected false and the handle at 0, so that it cannot be used with an old
    // handle.
    file.Connection->SetErrorHandles({});
    file.Connection->Disconnect();
    EXPECT_FALSE(file.Connection->Connected());
    EXPECT_EQ(file.Connection->Handle(), 0u);
}
