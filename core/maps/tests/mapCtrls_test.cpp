// The GPS application's grids on a database of the test PostgreSQL: the
// devices with their descriptor columns, the position log and its filters,
// the serials cancelled by typing them, and the user column's names.
#include "core/maps/mapCtrls.h"

#include "core/maps/tests/mapGPSDatabase.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using maptest::TGPSDatabase;

// The serials grid as a screen makes it: its five columns.
class TTstCancelGrid : public TCancelSerialsGrid {
public:
    std::string ClassName() const override { return "TTstCancelGrid"; }
    std::vector<std::string> Found(Integer vRow) {
        return {FNumberCol->GetText(vRow), FMainItemCol->GetText(vRow), FSubItemCol->GetText(vRow),
                FUserCol->GetText(vRow)};
    }
    void Type(Integer vRow, const std::string& vSerial) {
        (void)Columns()->GetForceRows(vRow);
        SetActiveRow(vRow);
        FSerialCol->SetAsString(vSerial);
    }

protected:
    void CreateColumns() override {
        TCancelSerialsGrid::CreateColumns();
        FSerialCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SerialCol", "الرقم التسلسلي", 120, "");
        FNumberCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "NumberCol", "الرقم", 60, "");
        FMainItemCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "MainItemCol", "الصنف", 90, "");
        FSubItemCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SubItemCol", "الصنف الفرعي", 90, "");
        FUserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "UserCol", "المستخدم", 90, "");
    }
};

class TmapCtrlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (kvtest::ClusterConnInfo().empty()) return;
        tkForms::EnsureApplication();
        Db = new TGPSDatabase;
        Db->Exec("insert into \"Users\" (\"UsrName\", \"UsrPass\") values ('Khalid', 'x'), ('سارة', 'y')");
        Db->Exec("insert into \"Devices\" (\"DevID\", \"DevName\", \"DevCode\", \"DevColor\") values "
                 "(1, 'شاحنة ١', 'T1', 255), (2, 'شاحنة ٢', 'T2', 65280)");
        // Fixes in device time: the last day's 23:30 and the next day's 00:30 at zone 0.
        Db->Exec("insert into \"GPSLog\" (\"GlgDeviceID\", \"GlgDeviceDate\", \"GlgLatitude\", \"GlgLongitude\", "
                 "\"GlgSpeed\") values "
                 "(1, '2026-12-30 10:00', 24.7136, 46.6753, 0), (1, '2026-12-31 23:30', 24.7200, 46.6800, 80.5), "
                 "(2, '2027-01-01 00:30', 21.4858, 39.1925, 120), (2, '2026-12-29 21:30', 21.5, 39.2, 30)");
        Session = rtl::New<TmapSession>().release();
        prmEngines::Core()->Sessions()->Add(std::unique_ptr<TmapSession>(Session));
    }
    static void TearDownTestSuite() {
        prmEngines::Core()->Sessions()->Clear();
        Session = nullptr;
        delete Db;
        Db = nullptr;
    }
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!Session->Connected()) {
            try {
                (void)Session->Connect(Db->LoginParams("admin", "admin-pw"));
            } catch (const std::exception&) {
                // The first run meets an empty users table: the administrator is added on the open connection.
                Session->AddUser("admin", "admin-pw", true);
                ASSERT_TRUE(Session->Connect(Db->LoginParams("admin", "admin-pw")));
            }
        }
        ASSERT_EQ(mapSession(), Session);
    }
    // Column names of a grid's query.
    static std::vector<std::string> QueryColumns(TmapQueryGrid& vGrid) {
        std::vector<std::string> names;
        prmDB::TRExecute(
            *Session->GetTransaction(),
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText(vGrid.GetSql().str());
                (void)Command.Execute(true);
                for (Integer i = 0; i < Command.Fields()->Count(); ++i)
                    names.push_back(Command.Fields()->Items(i)->GetName());
            },
            false);
        return names;
    }
    static TGPSDatabase* Db;
    static TmapSession* Session;
};

TGPSDatabase* TmapCtrlsTest::Db = nullptr;
TmapSession* TmapCtrlsTest::Session = nullptr;

std::shared_ptr<IMiscParams> Filter(Integer vZone, Integer vDevice, const char* vSpeed, TDateTime vFrom,
                                    TDateTime vTo) {
    TrepDataParams params;
    params.Device = vDevice;
    params.Speed = rtl::StrToCurr(vSpeed);
    params.FromDate = vFrom;
    params.ToDate = vTo;
    std::shared_ptr<IMiscParams> bag = params.CreateMiscParams();
    EXPECT_EQ(bag->ItemOfName("TimeZone"), nullptr);
    bag->GetParam("TimeZone")->SetAsInteger(vZone);
    return bag;
}

} // namespace

TEST_F(TmapCtrlsTest, TheDevicesGetAColumnPerDescriptorFromItsJoin) {
    auto owned = rtl::New<TmapDevicesDBGrid>();
    TmapDevicesDBGrid& grid = *owned;
    EXPECT_EQ(QueryColumns(grid), (std::vector<std::string>{"DevID", "DevName", "DevCode", "DevColor"}));
    Db->Exec("insert into \"Descriptors\" values (1, 'اللوحة'), (2, 'السائق')");
    Db->Exec("insert into \"DevDescriptors\" values (1, 1, 'أ ب ج ١٢٣'), (1, 2, 'فهد'), (2, 2, 'ماجد')");
    EXPECT_EQ(QueryColumns(grid),
              (std::vector<std::string>{"DevID", "DevName", "DevCode", "DevColor", "Field1", "Field2"}));
    auto* plate = grid.CreateDBColumn<TprmDBStringColumn>("Devices", "Field1", 100);
    auto* driver = grid.CreateDBColumn<TprmDBStringColumn>("Devices", "Field2", 100);
    grid.Reload();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(plate->GetText(0) + "|" + driver->GetText(0), "أ ب ج ١٢٣|فهد");
    EXPECT_EQ(plate->GetText(1) + "|" + driver->GetText(1), "|ماجد");
    Db->Exec("delete from \"DevDescriptors\"");
    Db->Exec("delete from \"Descriptors\"");
}

TEST_F(TmapCtrlsTest, TheLogKeepsItsSpeedConditionAndWholeDateTimeBounds) {
    auto owned = rtl::New<TmaprDataGrid>();
    TmaprDataGrid& grid = *owned;
    EXPECT_TRUE(grid.DenyAppend());
    auto* id = grid.CreateDBColumn<TprmDBStringColumn>("GPSLog", "GlgID", 60);
    (void)grid.CreateDBColumn<TprmDBStringColumn>("Devices", "DevName", 100);
    const std::string plain = grid.GetSql().str();
    EXPECT_NE(plain.find("where"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\"Speed\""), std::string::npos) << plain;
    EXPECT_NE(plain.find(">="), std::string::npos) << plain;
    EXPECT_EQ(plain.find("GlgDeviceID\" ="), std::string::npos) << plain;
    grid.Reload();
    EXPECT_EQ(grid.RowCount(), 4);

    const TDateTime d29 = rtl::EncodeDate(2026, 12, 29), d30 = rtl::EncodeDate(2026, 12, 30),
                    d31 = rtl::EncodeDate(2026, 12, 31);
    struct Case {
        const char* Title;
        Integer Zone, Device;
        const char* Speed;
        TDateTime From, To;
        Integer Rows;
    } const cases[] = {
        {"all", 0, 0, "0", 0, 0, 4},
        {"one device", 0, 2, "0", 0, 0, 2},
        {"lowest speed", 0, 0, "80.5", 0, 0, 2},
        {"the last day up to its 23:30", 0, 0, "0", d30, d31, 2},
        {"three hours ahead: 21:30 of the 29th is the 30th", 3, 0, "0", d30, d31, 2},
        {"three hours ahead: the 31st ends at 20:59:59", 3, 1, "0", d31, d31, 0},
        {"a day alone", 0, 0, "0", d29, d29, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        grid.UpdateParams(Filter(c.Zone, c.Device, c.Speed, c.From, c.To));
        EXPECT_EQ(grid.RowCount(), 0); // emptied until read
        grid.Reload();
        EXPECT_EQ(grid.RowCount(), c.Rows) << grid.GetSql().str();
    }
    grid.UpdateParams(Filter(3, 0, "0", d30, d31));
    EXPECT_EQ(grid.Params().FromBound(), TDateTime(d30.Value - 3.0 / 24));
    EXPECT_NEAR(grid.Params().ToBound().Value, d31.Value + 21.0 / 24 - 1.0 / 86400, 1e-9);
    EXPECT_EQ(TrepDataParams().FromBound(), TDateTime(0));
    (void)id;
}

// The position log as its screen shows it: each fix's twelve values in their
// columns as the statement gives them, its id as the row's tag; a "_" column
// the statement lacks stays empty; a second read replaces the first.
TEST_F(TmapCtrlsTest, TheLogReadsEachFixIntoItsColumnsAsTheStatementGivesThem) {
    auto owned = rtl::New<TmaprDataGrid>();
    TmaprDataGrid& grid = *owned;
    const std::vector<std::string> fields{"GlgID",        "GlgDeviceID", "GlgDeviceDate", "GlgLatitude",
                                          "GlgLongitude", "GlgSpeed",    "Distance",      "Speed",
                                          "Time",         "DevName",     "DevCode",       "DevColor"};
    for (const std::string& field : fields)
        (void)grid.CreateDBColumn<TprmDBStringColumn>("GPSLog", field, 80);
    auto* hidden =
        grid.CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "_Note", "", 10, "GPSLog", "GlgNote");
    std::string statement;
    prmDB::TRExecute(
        *Session->GetTransaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(grid.GetSql().str());
            for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done()) {
                for (const std::string& field : fields)
                    statement += kvFields::ReadAsString(Command.Field(field)) + "|";
                statement += "\n";
            }
        },
        false);
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read == 0 ? "first read" : "read again");
        grid.Reload();
        ASSERT_EQ(grid.RowCount(), 4);
        std::string shown;
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            for (Integer col = 0; col < static_cast<Integer>(fields.size()); ++col)
                shown += grid.Columns()->Column(col)->GetText(row) + "|";
            shown += "\n";
            EXPECT_EQ(std::to_string(grid.Columns()->GetRowsTag(row)), grid.Columns()->Column(0)->GetText(row));
            EXPECT_EQ(hidden->GetText(row), "");
        }
        EXPECT_EQ(shown, statement);
    }
    EXPECT_NE(statement.find("شاحنة ٢|T2|65280|"), std::string::npos) << statement;
    EXPECT_NE(statement.find("|80.50|"), std::string::npos) << statement;
}

TEST_F(TmapCtrlsTest, ATypedSerialShowsItsSaleAndWriteDateCancelsTheEnteredOnes) {
    Db->Exec("insert into \"Items\" (\"ItmID\", \"ItmParent\", \"ItmName\") values (20, null, 'مضخات'), "
             "(21, 20, 'مضخة غاطسة'), (22, null, 'عدادات')");
    Db->Exec("insert into \"Accounts\" (\"AccID\", \"AccName\") values (5, 'مؤسسة الري')");
    Db->Exec("insert into \"Bills\" (\"BilID\", \"BilUser\", \"BilItem\", \"BilAccount\", \"BilPrint\", \"BilDate\") "
             "values (70, 2, 21, 5, 1001, '2026-12-01'), (71, 1, 22, null, 1002, '2026-12-02')");
    Db->Exec("insert into \"BilSerials\" (\"BlsCode\", \"BlsMaster\", \"BlsSerial\", \"BlsIsCanceled\") values "
             "('A-1', 70, 'SN-0001', 0), ('A-2', 71, 'SN-0002', 0), ('A-3', 70, 'SN-0003', 1)");
    auto owned = rtl::New<TTstCancelGrid>();
    TTstCancelGrid& grid = *owned;
    grid.Type(0, "SN-0002");
    EXPECT_EQ(grid.Found(0), (std::vector<std::string>{"", "", "", ""})); // nothing is read without a transaction
    grid.SetTransaction(Session->GetTransaction());
    struct Case {
        Integer Row;
        const char* Serial;
        std::vector<std::string> Found;
    } const cases[] = {
        {0, "SN-0001", {"A-1", "مضخات", "مضخة غاطسة", "سارة"}},
        {1, "SN-0002", {"A-2", "", "عدادات", "Khalid"}},
        {2, "SN-0003", {"", "", "", ""}}, // cancelled already: not found
        {3, "SN-9999", {"", "", "", ""}},
        {4, "' or 1=1 --", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Serial);
        grid.Type(c.Row, c.Serial);
        EXPECT_EQ(grid.Found(c.Row), c.Found);
    }
    // A serial typed away clears its row and moves up.
    grid.Type(1, "SN-0002");
    grid.SetCurRow(1);
    grid.Type(1, "");
    EXPECT_EQ(grid.Found(1), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(grid.CurRow(), 0);
    grid.Type(1, "  SN-0002  ");
    grid.WriteDate();
    // Committed: another connection sees the two entered serials cancelled, the others as they were.
    EXPECT_EQ(Db->Value("select string_agg(\"BlsSerial\" || '=' || \"BlsIsCanceled\", ',' order by \"BlsSerial\") "
                        "from \"BilSerials\""),
              "SN-0001=1,SN-0002=1,SN-0003=1");
}

// A string column that asks the session for the count of devices at every
// 500th row it reads, in the middle of the grid's read.
class TAskingColumn : public TprmDBStringColumn {
public:
    std::string ClassName() const override { return "TAskingColumn"; }
    Integer Read = 0;
    std::vector<std::string> Answers;
    void ReadData(TkvcSQLCommand& vCmd) override {
        TprmDBStringColumn::ReadData(vCmd);
        if (Read++ % 500 != 0) return;
        prmDB::TRExecute(
            *mapSession()->GetTransaction(),
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("select count(*) from \"Devices\"");
                (void)Command.Execute(true);
                Answers.push_back(kvFields::ReadAsString(Command.Fields()->Items(0)));
            },
            false);
    }
};

// A log of thousands of fixes fills the grid as the server sends them; a
// column that runs a statement on the session meanwhile gets its answer, and
// every fix still comes, in the statement's order, into its own cells.
TEST_F(TmapCtrlsTest, TheLogOfManyFixesFillsWhileAColumnAsksTheSession) {
    Db->Exec("insert into \"GPSLog\" (\"GlgDeviceID\", \"GlgDeviceDate\", \"GlgLatitude\", \"GlgLongitude\", "
             "\"GlgSpeed\") select 1 + i % 2, timestamp '2026-12-01' + i * interval '13 seconds', 24.7 + i * 0.0001, "
             "46.6, (i % 1400) / 10.0 from generate_series(1, 2500) i");
    struct TDropFixes {
        ~TDropFixes() { Db->Exec("delete from \"GPSLog\" where \"GlgDeviceDate\" < '2026-12-02'"); }
    } drop;
    auto owned = rtl::New<TmaprDataGrid>();
    TmaprDataGrid& grid = *owned;
    const std::vector<std::string> fields{"GlgID", "GlgDeviceDate", "GlgSpeed", "DevName", "DevColor"};
    auto* asking = grid.Columns()->Add<TAskingColumn>();
    TprmDBInfo info;
    info.FieldData = "DevCode";
    asking->SetDBInfo(info);
    for (const std::string& field : fields)
        (void)grid.CreateDBColumn<TprmDBStringColumn>("GPSLog", field, 80);
    std::string statement;
    prmDB::TRExecute(
        *Session->GetTransaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(grid.GetSql().str());
            for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done()) {
                statement += kvFields::ReadAsString(Command.Field("DevCode")) + "|";
                for (const std::string& field : fields)
                    statement += kvFields::ReadAsString(Command.Field(field)) + "|";
                statement += "\n";
            }
        },
        false);
    grid.Reload();
    ASSERT_EQ(grid.RowCount(), 2504);
    std::string shown;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        for (Integer col = 0; col <= static_cast<Integer>(fields.size()); ++col)
            shown += grid.Columns()->Column(col)->GetText(row) + "|";
        shown += "\n";
        ASSERT_EQ(std::to_string(grid.Columns()->GetRowsTag(row)), grid.Columns()->Column(1)->GetText(row));
    }
    EXPECT_EQ(shown, statement);
    EXPECT_EQ(asking->Answers, std::vector<std::string>(6, "2"));
    EXPECT_NE(statement.find("T2|"), std::string::npos);
    EXPECT_NE(statement.find("\xD8\xB4\xD8\xA7\xD8\xAD\xD9\x86\xD8\xA9"), std::string::npos); // the devices' Arabic names
}

TEST_F(TmapCtrlsTest, TheUserColumnShowsTheNameOfItsID) {
    auto owned = rtl::New<TmapUsersDBGrid>();
    TmapUsersDBGrid& users = *owned;
    auto* column = users.Columns()->Add<TmapUserDBCol>();
    EXPECT_EQ(column->Title(), "المستخدم");
    EXPECT_EQ(column->Width(), 90);
    TprmDBInfo info;
    info.FieldData = "UsrID";
    column->SetDBInfo(info);
    users.Reload();
    std::vector<std::string> names;
    for (Integer row = 0; row < users.RowCount(); ++row)
        names.push_back(column->GetText(row));
    EXPECT_EQ(names, (std::vector<std::string>{"Khalid", "سارة", "admin"}));
}

TEST(mapCtrls, MergeCodeAnswersWhereTheNameStarts) {
    std::string text;
    EXPECT_EQ(mapCtrls::MergeCode("12", "Pump", text), 5);
    EXPECT_EQ(text, "12 – Pump");
    EXPECT_EQ(mapCtrls::MergeCode("", "مضخة", text), 0);
    EXPECT_EQ(text, "مضخة");
}
