// The audit report over a firm database: one section per registered provider
// filled from its audit view, the report's user, date, action and key
// conditions with the typed keys bound, the common columns, the rows that
// open their documents, and the provider choice box.
#include "core/admin/vqdbaReports.h"

#include "core/admin/vqdbaDBCtrls.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// report's text cells load fonts).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name, so it must stay outside the unnamed
    // namespace, and the program can define it just once. The other test file relies on this
    // definition.
    return "leak:libfontconfig.so\n";
}

namespace {

using vqetest::TFirmDatabase;

// Set by SetUp once the transaction exists and cleared by TearDown before the fixture's
// Transaction is destroyed. It is a global because the report is created from its parameters alone
// and has no way to be handed the fixture.
TkvcSQLTransaction* gTransaction = nullptr;

// The audit report reading on the test's transaction.
class TtstAudits : public TrepAudits {
public:
    using TrepAudits::TrepAudits;
    // Every provider's command of a report made here reads through this transaction, so
    // gTransaction must be set before such a report is prepared.
    TkvcSQLTransaction* Transaction() override { return gTransaction; }
};

// The bills of the tests: their audit view names each bill's kind.
class TtstBillsAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    // The tests use this text as the section's name, as the value of the "Provider" parameter and
    // as the entry in the choice box, so it has to equal the class name.
    std::string ClassName() const override { return "TtstBillsAuditsProvider"; }

protected:
    // Names the view to read and the two columns it has beyond the common audit columns.
    // BilMuniment is needed though no cell shows it directly: the kind's name and the document to
    // open are both found through it.
    void DoGatherSQL(TSQLGather& vGather) override {
        vGather.TableName = "viewTstBilAudits";
        vGather.RegisterField({"BilMuniment", "BilNumber"});
    }
    // Names the column that holds the document kind. With it a row receives the audited key as its
    // ID and this column's value as its Muniment; the notes provider has no such override and its
    // rows get 0 for both.
    std::string DoGetMunimentFld() override { return "BilMuniment"; }
    // Adds the provider's own layouts in a group named "Bills". The number's layout has no
    // function of its own and is filled by the request made in DoInitRequests, while the kind's
    // layout computes its text.
    void DoInitLayouts(TpmrGroups* vGroups) override {
        vGroups->CreateLayout("Bills", kvrClasses::LayoutClassOf<TpmrIntegerLayout>(), "BilNumber", nullptr, 0, 0,
                              nullptr, {}, {}, "", "رقم الفاتورة");
        // The function reads the command's current row, so it must run while the provider's rows
        // are being read. It captures this, so the provider has to live as long as the layout is
        // used.
        vGroups->CreateLayout(
            "Bills", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "BilMunName",
            [this](TkvrCell* vCell) {
                // The kind's id from the current row is looked up among the report's kinds: 7
                // gives the sales invoice's name. find is used so that an unknown id yields an
                // empty text and no new entry in the map.
                const auto& kinds = Report()->MunimentsArr();
                const auto found = kinds.find(kvFields::ReadAsInteger(ItemsCMD()->Field("BilMuniment")));
                vCell->SetAsString(found != kinds.end() ? found->second : std::string());
            },
            0, 0, nullptr, {}, {}, "", "نوع الفاتورة");
    }
    // Connects the BilNumber column of this provider's command to the layout of the same name.
    // BilMunName needs no request, because its function reads the field itself.
    void DoInitRequests() override { (void)TvqDBRequest::Create(Report(), "BilNumber", ItemsCMD()); }
};

// Notes have no document kind: their rows open nothing.
class TtstNotesAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TtstNotesAuditsProvider"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override { vGather.TableName = "viewTstNoteAudits"; }
};

// A provider whose view the firm lacks: any query of it fails.
class TtstLostAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TtstLostAuditsProvider"; }

protected:
    // Since nothing creates this view, a run that completes with this provider registered proves
    // that its query was not sent.
    void DoGatherSQL(TSQLGather& vGather) override { vGather.TableName = "viewTstLostAudits"; }
};

// Both user ids lie just under 2147483647, the largest 32-bit signed value, so they test the upper
// end of the Integer columns.
const Integer sClerk = 2147483600;
const Integer sManager = 2147483601;
// 2^53 + 1, a value that a double rounds to 9007199254740992, so a key handled as a floating
// number shows up as a different text.
const Int64 sBigKey = 9007199254740993;

// One result row of a section.
struct TAuditRow {
    // Rows() fills this struct by position, so the order of the fields here must match the order
    // of the values there. The texts are what the cells display; RowID and Muniment come from the
    // row object and tell what it opens.
    std::string ID, Action, User, Address, Key;
    TDateTime Date;
    Int64 RowID = 0;
    Integer Muniment = 0;
};

// Creates a firm with two users, two document kinds, five audited bills and one audited note, and
// leaves the choice of providers to each test. A test registers its providers, makes a report with
// Generated, and reads the sections by id with Rows or Keys.
class vqdbaReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        // The registry of providers is shared by the whole program, so its content is kept before
        // a test adds to it or empties it.
        FSaved = vqdbaReports::AuditsProviders();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\") values "
            "(" +
            std::to_string(sClerk) +
            ", 'أمين المستودع عبد الرحمن بن سليمان', 'clerk'), "
            "(" +
            std::to_string(sManager) + ", 'مدير الفرع', 'manager')");
        // The kinds that the bills refer to by 7 and 8; the report shows these names in the
        // BilMunName column.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\") values (7, 'فاتورة مبيعات'), (8, 'فاتورة مشتريات')");
        Run("create table \"tstBills\" (\"BilID\" bigint primary key, \"BilMuniment\" integer, \"BilNumber\" integer)");
        // The last bill combines the key beyond 2^53 with the largest 32-bit number, so both
        // limits are tested in one row.
        Run("insert into \"tstBills\" values (5, 7, 1005), (10, 7, 1010), (15, 8, 1015), (20, 7, 1020), "
            "(" +
            std::to_string(sBigKey) + ", 8, 2147483647)");
        // The bills' audit view over the core's audit rows, as a module keeps one.
        Run("create view \"viewTstBilAudits\" as select a.\"AdtID\", a.\"AdtAction\", a.\"AdtDate\", a.\"AdtUser\", "
            "a.\"AdtAddress\", a.\"AdtKey\"::bigint as \"AdtKey\", b.\"BilMuniment\", b.\"BilNumber\" "
            "from \"Audits\" a join \"tstBills\" b on b.\"BilID\" = a.\"AdtKey\"::bigint");
        // The notes have a separate table with a bigint key, so their view needs neither a cast
        // nor a join. It also has no document-kind column.
        Run("create table \"tstNoteAudits\" (\"AdtID\" bigint, \"AdtAction\" varchar(20), \"AdtDate\" timestamp, "
            "\"AdtUser\" integer, \"AdtAddress\" varchar(60), \"AdtKey\" bigint)");
        Run("create view \"viewTstNoteAudits\" as select * from \"tstNoteAudits\"");
        // Audit rows: key, action, date, user, address.
        Run("insert into \"Audits\" (\"AdtID\", \"AdtKey\", \"AdtAction\", \"AdtDate\", \"AdtUser\", \"AdtAddress\") "
            "values "
            "(1, '5', 'I', '2026-01-01 08:00:00', " +
            std::to_string(sClerk) +
            ", '10.0.0.5'), "
            "(2, '10', 'I', '2026-01-02 09:30:00', " +
            std::to_string(sClerk) +
            ", '10.0.0.5'), "
            "(3, '15', 'U', '2026-01-02 23:59:30', " +
            std::to_string(sManager) +
            ", '192.168.1.20'), "
            "(4, '20', 'D', '2026-01-03 00:00:00', " +
            std::to_string(sManager) +
            ", '192.168.1.20'), "
            "(2147483647, '" +
            std::to_string(sBigKey) + "', 'U', '2026-02-28 12:00:00', " + std::to_string(sClerk) + ", 'fe80::1')");
        // A single insert by the manager on 2 January. The narrowing test uses this: excluding
        // inserts, asking for the clerk or starting from the 3rd must each empty the notes
        // section.
        Run("insert into \"tstNoteAudits\" values (7, 'I', '2026-01-02 10:00:00', " + std::to_string(sManager) +
            ", 'الفرع الرئيسي', 30)");
        // Created after all the rows are written, so what the report reads through it includes
        // them.
        Transaction = Connection->CreateTransaction();
        gTransaction = Transaction.get();
    }
    // The global pointer is cleared while the transaction still exists, as the members are
    // destroyed after TearDown. The registry gets back the content saved by SetUp, so providers
    // registered by one test do not add sections to the next.
    void TearDown() override {
        gTransaction = nullptr;
        vqdbaReports::AuditsProviders() = FSaved;
    }
    // Runs a statement on the fixture's connection; used to build the tables and rows.
    void Run(const std::string& vSQL) { Connection->Execute(vSQL); }

    // The report made with these parameters, each provider's section showing
    // the common columns (and the bills' own), generated.
    std::unique_ptr<TtstAudits> GeneratedExactly(const std::vector<std::string>& vNames,
                                                 const std::vector<TValue>& vValues) {
        // The names and values are parallel lists: the value at an index belongs to the name at
        // that index.
        auto report = rtl::New<TtstAudits>(prmClasses::MakeParams(vNames, vValues));
        report->Prepare();
        // The common layouts exist once in the report, but each provider has its own section, so a
        // design row with a cell for every column is added to each of them. This has to happen
        // between Prepare and Generate.
        for (Int64 i = 0; i < report->Providers()->Count(); ++i) {
            TkvrSection* section = report->Providers()->Items(i)->Section();
            auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
            TkvrDesignRow* row = rows->Add();
            for (const char* name : {"AdtID", "AdtAction", "AdtDate", "AdtUser", "AdtAddress", "AdtKey"})
                report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
            // These two layouts are created by the bills provider alone, so the other sections do
            // not ask for them.
            if (section->Name() == "TtstBillsAuditsProvider")
                for (const char* name : {"BilNumber", "BilMunName"})
                    report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
        }
        report->Generate();
        return report;
    }
    // These parameters, and every action kind shown unless they say otherwise.
    std::unique_ptr<TtstAudits> Generated(std::vector<std::string> vNames = {}, std::vector<TValue> vValues = {}) {
        // A missing action parameter counts as cleared, and a report with all three cleared is
        // empty. Tests about other conditions would then see no rows, so the missing kinds are
        // added as true, while one the caller gave, such as Insert = false, is kept.
        for (const char* action : {"Insert", "Update", "Delete"})
            if (std::find(vNames.begin(), vNames.end(), action) == vNames.end()) {
                // Name and value are added together to keep the two lists in step. The lists were
                // taken by value, so the caller's own are not changed.
                vNames.push_back(action);
                vValues.push_back(TValue::From(true));
            }
        return GeneratedExactly(vNames, vValues);
    }
    // The rows of the section of that id.
    static std::vector<TAuditRow> Rows(TrepAudits& vReport, Integer vSectionID) {
        // Walks the report's single chain of rows and keeps those of one section, in their order.
        // All six common cells must be present in these rows, which GeneratedExactly ensures.
        std::vector<TAuditRow> rows;
        for (TkvrRow* row = vReport.Items()->First(); row != nullptr; row = row->Next()) {
            // A row may have no section, and that is tested before its id is read.
            if (row->Section() == nullptr || row->Section()->ID() != vSectionID) continue;
            auto* shown = static_cast<TpmrRow*>(row);
            rows.push_back({row->FindCell("AdtID")->AsString(), row->FindCell("AdtAction")->AsString(),
                            row->FindCell("AdtUser")->AsString(), row->FindCell("AdtAddress")->AsString(),
                            row->FindCell("AdtKey")->AsString(), row->FindCell("AdtDate")->AsDateTime(), shown->ID(),
                            shown->Muniment()});
        }
        return rows;
    }
    // The key is enough to tell the bills' rows apart, so most tests compare this list alone, its
    // order included.
    static std::vector<std::string> Keys(TrepAudits& vReport, Integer vSectionID) {
        std::vector<std::string> keys;
        for (const TAuditRow& row : Rows(vReport, vSectionID))
            keys.push_back(row.Key);
        return keys;
    }
    // Provider sections are numbered from 101 in the order of registration. Sections with lower
    // ids belong to the report itself and are left out.
    static std::vector<TkvrSection*> ProviderSections(TrepAudits& vReport) {
        std::vector<TkvrSection*> found;
        for (TkvrSection* section = vReport.Sections()->First(); section != nullptr; section = section->Next())
            if (section->ID() >= 101) found.push_back(section);
        return found;
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    // The registry as it was before the test; written in SetUp and put back in TearDown.
    TAuditsProviders FSaved;
};

// Registers the bills first and the notes second, which gives them the sections 101 and 102, and
// follows both from the section's properties to the cells and the documents their rows open.
TEST_F(vqdbaReportsTest, EachProviderFillsItsOwnSectionWithTheCommonColumns) {
    vqdbaReports::RegisterAuditProvider<TtstBillsAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    std::unique_ptr<TtstAudits> report = Generated();
    EXPECT_EQ(report->ReportMode(), rmCustom);
    const std::vector<TkvrSection*> sections = ProviderSections(*report);
    ASSERT_EQ(sections.size(), 2u);
    const char* names[] = {"TtstBillsAuditsProvider", "TtstNotesAuditsProvider"};
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sections[i]->Name(), names[i]);
        EXPECT_NE(sections[i]->Caption().find(names[i]), std::string::npos) << "the caption's id is the class name";
        // 101 plus the position: 101 for the bills and 102 for the notes.
        EXPECT_EQ(sections[i]->ID(), Integer(101 + i));
        EXPECT_EQ(sections[i]->ClassID(), sciDetails);
        EXPECT_EQ(sections[i]->LoopWay(), slwMulti);
        // The provider, its section and the report must refer to one another consistently, because
        // the other tests reach a section through Providers()->Items(i).
        EXPECT_EQ(report->Providers()->Items(Int64(i))->Index(), Integer(i));
        EXPECT_EQ(report->Providers()->Items(Int64(i))->Section(), sections[i]);
        EXPECT_EQ(report->Providers()->Items(Int64(i))->Report(), report.get());
    }

    // Five audit rows match a bill, and they come in the order of their dates and ids, from "1" to
    // "2147483647".
    const std::vector<TAuditRow> bills = Rows(*report, 101);
    ASSERT_EQ(bills.size(), 5u);
    const TAuditRow& first = bills[0];
    EXPECT_EQ(first.ID, "1");
    EXPECT_EQ(first.Action, "I");
    EXPECT_EQ(first.User, "أمين المستودع عبد الرحمن بن سليمان") << "the user's name from the elements cache";
    EXPECT_EQ(first.Address, "10.0.0.5");
    EXPECT_EQ(first.Key, "5");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", first.Date), "2026-01-01 08:00:00");
    // The key of the first audit row is 5, and the bill with that id has kind 7; together they
    // identify the document to open.
    EXPECT_EQ(first.RowID, 5) << "the row opens the audited bill";
    EXPECT_EQ(first.Muniment, 7);
    const TAuditRow& last = bills[4];
    EXPECT_EQ(last.ID, "2147483647");
    // The large key is checked twice, as the cell's text and as the row's 64-bit ID, since the two
    // may take different paths.
    EXPECT_EQ(last.Key, std::to_string(sBigKey));
    EXPECT_EQ(last.RowID, sBigKey);
    EXPECT_EQ(last.Muniment, 8);
    EXPECT_EQ(last.Address, "fe80::1");

    // The provider's own columns come from its command.
    std::vector<std::string> numbers, kinds;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == sections[0]) {
            numbers.push_back(row->FindCell("BilNumber")->AsString());
            kinds.push_back(row->FindCell("BilMunName")->AsString());
        }
    // One number per audited bill in audit order; the last is the largest 32-bit value. The kinds
    // below follow from the bills' 7, 7, 8, 7, 8.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1005", "1010", "1015", "1020", "2147483647"}));
    EXPECT_EQ(kinds, (std::vector<std::string>{"فاتورة مبيعات", "فاتورة مبيعات", "فاتورة مشتريات", "فاتورة مبيعات",
                                               "فاتورة مشتريات"}));

    // Without a document-kind column the rows open nothing.
    const std::vector<TAuditRow> notes = Rows(*report, 102);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Key, "30");
    EXPECT_EQ(notes[0].User, "مدير الفرع");
    EXPECT_EQ(notes[0].Address, "الفرع الرئيسي");
    EXPECT_EQ(notes[0].RowID, 0);
    EXPECT_EQ(notes[0].Muniment, 0);

    // A second run reads the rows again.
    report->RefillReport();
    // Still five and not ten: refilling replaces the rows of the first run and does not append to
    // them.
    EXPECT_EQ(Rows(*report, 101).size(), 5u);
    EXPECT_EQ(Rows(*report, 102).size(), 1u);
}

TEST_F(vqdbaReportsTest, TheKeysTextSelectsAKeyOrARangeWithItsNumbersBound) {
    // The bills alone are registered, so their section is 101 and their provider is at index 0.
    vqdbaReports::RegisterAuditProvider<TtstBillsAuditsProvider>();
    const std::string big = std::to_string(sBigKey);
    struct TCase {
        const char* Keys;
        std::vector<std::string> Shown;
    };
    const std::vector<std::string> all = {"5", "10", "15", "20", big};
    // A side that is no number sets no limit. "15x-20" therefore keeps just the upper limit and
    // shows 5 to 20, and "0-12" has no lower one. Blanks around the numbers are accepted. "1e3" is
    // read neither as 1 nor as 1000 but as no number, like "15 or 1=1", so every key is shown.
    const TCase cases[] = {
        {"15", {"15"}},
        {"15-", {"15", "20", big}},
        {"-15", {"5", "10", "15"}},
        {"10-20", {"10", "15", "20"}},
        {" 10 - 20 ", {"10", "15", "20"}},
        {"0-12", {"5", "10"}},
        {"0", all},
        {"abc", all},
        {"", all},
        {"1e3", all},
        {"15 or 1=1", all},
        {"15x-20", {"5", "10", "15", "20"}},
        {"5; delete from \"Audits\"", all},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Keys);
        std::unique_ptr<TtstAudits> report = Generated({"Keys"}, {TValue::From(std::string(item.Keys))});
        EXPECT_EQ(Keys(*report, 101), item.Shown);
    }
    // The audit rows are all still there after the cases above, including the one whose text
    // contains a delete statement.
    EXPECT_EQ(vqetest::Scalar(*Connection, "select count(*) from \"Audits\""), "5");

    // The numbers travel as parameters; the typed text never reaches the statement.
    auto report = rtl::New<TtstAudits>(prmClasses::MakeParams({"Keys"}, {TValue::From(std::string("10-20"))}));
    // Preparing is enough to look at the statement; this report is not generated.
    report->Prepare();
    const std::string sql = report->Providers()->Items(0)->MakeSQL();
    // Both limits appear as named parameters, and the two checks below make sure that the digits
    // of the typed range are nowhere in the statement.
    EXPECT_NE(sql.find("between ?AdtKeyFrom and ?AdtKeyTo"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("10"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("20"), std::string::npos) << sql;

    // What ReadKeyRange should make of a text. A 0 in From or To means no limit on that side, and
    // Equal marks a single key, for which both sides hold the same number.
    struct TRange {
        const char* Text;
        Int64 From, To;
        bool Equal;
    };
    // A single number fills both sides and sets Equal, and a leading plus is accepted: "+7" is 7,
    // 7. "-0" is an upper limit of 0, which is no limit. The last text exceeds the 64-bit maximum
    // of about 9.22e18 and is read as 0, not cut down to that maximum.
    const TRange ranges[] = {{"15", 15, 15, true},
                             {"15-", 15, 0, false},
                             {"-15", 0, 15, false},
                             {"10-20", 10, 20, false},
                             {"0", 0, 0, false},
                             {"abc-", 0, 0, false},
                             {"+7", 7, 7, true},
                             {"-0", 0, 0, false},
                             {big.c_str(), sBigKey, sBigKey, true},
                             {"99999999999999999999", 0, 0, false}};
    for (const TRange& range : ranges) {
        SCOPED_TRACE(range.Text);
        const vqdbaReports::TKeyRange read = vqdbaReports::ReadKeyRange(range.Text);
        EXPECT_EQ(read.From, range.From);
        EXPECT_EQ(read.To, range.To);
        EXPECT_EQ(read.Equal, range.Equal);
    }
}

TEST_F(vqdbaReportsTest, TheUserTheDatesAndTheActionKindsNarrowEverySection) {
    vqdbaReports::RegisterAuditProvider<TtstBillsAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    // The two days around midnight: bill 15 was audited on the 2nd at 23:59:30 and bill 20 on the
    // 3rd at 00:00:00.
    const TDateTime jan2 = rtl::EncodeDate(2026, 1, 2);
    const TDateTime jan3 = rtl::EncodeDate(2026, 1, 3);
    // One set of parameters with the keys it should leave in each of the two sections, so that a
    // condition applied to just one provider is noticed.
    struct TCase {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        std::vector<std::string> Bills, Notes;
    };
    const std::string big = std::to_string(sBigKey);
    // With the 2nd as both limits, bill 15 at 23:59:30 is in and bill 20 at midnight is out, so
    // the end day counts in full and the next day not at all. With the last date of the calendar
    // as limit the report must still run and keep every row. Without inserts the bills keep their
    // two updates and one delete, while the notes lose their only row.
    const TCase cases[] = {
        {"all", {}, {}, {"5", "10", "15", "20", big}, {"30"}},
        {"user 0", {"User"}, {TValue::From(Integer(0))}, {"5", "10", "15", "20", big}, {"30"}},
        {"the clerk", {"User"}, {TValue::From(sClerk)}, {"5", "10", big}, {}},
        {"the manager", {"User"}, {TValue::From(sManager)}, {"15", "20"}, {"30"}},
        {"one day, to its end", {"FromDate", "ToDate"}, {TValue::From(jan2), TValue::From(jan2)}, {"10", "15"}, {"30"}},
        {"from a day", {"FromDate"}, {TValue::From(jan3)}, {"20", big}, {}},
        {"up to a day's end", {"ToDate"}, {TValue::From(jan2)}, {"5", "10", "15"}, {"30"}},
        {"up to the calendar's end",
         {"ToDate"},
         {TValue::From(UniDates::FinalDate)},
         {"5", "10", "15", "20", big},
         {"30"}},
        {"no inserts", {"Insert"}, {TValue::From(false)}, {"15", "20", big}, {}},
        {"no updates", {"Update"}, {TValue::From(false)}, {"5", "10", "20"}, {"30"}},
        {"no deletes", {"Delete"}, {TValue::From(false)}, {"5", "10", "15", big}, {"30"}},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        std::unique_ptr<TtstAudits> report = Generated(item.Names, item.Values);
        EXPECT_EQ(Keys(*report, 101), item.Bills);
        EXPECT_EQ(Keys(*report, 102), item.Notes);
    }

    // All three action boxes cleared: every section is empty. Absent action
    // parameters count as cleared.
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "cleared" : "absent");
        std::unique_ptr<TtstAudits> report =
            given ? GeneratedExactly({"Insert", "Update", "Delete"},
                                     {TValue::From(false), TValue::From(false), TValue::From(false)})
                  : GeneratedExactly({}, {});
        EXPECT_TRUE(Rows(*report, 101).empty());
        EXPECT_TRUE(Rows(*report, 102).empty());
        EXPECT_EQ(ProviderSections(*report).size(), 2u) << "the sections stay";
    }
}

TEST_F(vqdbaReportsTest, WithoutProvidersTheReportHasTheCommonLayoutsAndNoSection) {
    // Empties the registry for this test, whatever it held before; TearDown restores it.
    vqdbaReports::AuditsProviders() = TAuditsProviders();
    std::unique_ptr<TtstAudits> report = Generated();
    // The list of providers exists even when it is empty, so callers can ask for its count without
    // a null check.
    ASSERT_NE(report->Providers(), nullptr);
    EXPECT_EQ(report->Providers()->Count(), 0);
    EXPECT_TRUE(ProviderSections(*report).empty());
    TkvrLayouts* group = report->Groups()->Find("Audits");
    ASSERT_NE(group, nullptr);
    std::vector<std::string> layouts;
    for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next())
        layouts.push_back(layout->Name());
    // The report creates the common layouts itself, in this order, without any provider taking
    // part.
    EXPECT_EQ(layouts, (std::vector<std::string>{"AdtID", "AdtAction", "AdtDate", "AdtUser", "AdtAddress", "AdtKey"}));
    // The casts check the kind of each layout, since the name alone does not show it. AdtID is an
    // integer layout, while AdtKey is a text one even though the bills' keys are numbers.
    EXPECT_NE(dynamic_cast<TpmrIntegerLayout*>(report->Groups()->FindLayout("AdtID")), nullptr);
    EXPECT_NE(dynamic_cast<TpmrTextLayout*>(report->Groups()->FindLayout("AdtAction")), nullptr);
    EXPECT_NE(dynamic_cast<TpmrDateTimeLayout*>(report->Groups()->FindLayout("AdtDate")), nullptr);
    EXPECT_NE(dynamic_cast<TpmrTextLayout*>(report->Groups()->FindLayout("AdtUser")), nullptr);
    EXPECT_NE(dynamic_cast<TpmrTextLayout*>(report->Groups()->FindLayout("AdtAddress")), nullptr);
    EXPECT_NE(dynamic_cast<TpmrTextLayout*>(report->Groups()->FindLayout("AdtKey")), nullptr);
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        EXPECT_LT(row->Section()->ID(), 101);
}

TEST_F(vqdbaReportsTest, TheChosenProviderAloneRunsItsQuery) {
    // The lost provider stands in the middle, so the ids are 101 for the bills, 102 for the lost
    // one and 103 for the notes. The chosen provider thus lies once before it and once after it.
    vqdbaReports::RegisterAuditProvider<TtstBillsAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstLostAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    // The lost provider's view does not exist: a query of it would fail the run.
    for (const char* name : {"TtstBillsAuditsProvider", "TtstNotesAuditsProvider"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TtstAudits> report = Generated({"Provider"}, {TValue::From(std::string(name))});
        const bool bills = std::string(name) == "TtstBillsAuditsProvider";
        EXPECT_EQ(Rows(*report, 101).size(), bills ? 5u : 0u);
        EXPECT_TRUE(Rows(*report, 102).empty());
        EXPECT_EQ(Rows(*report, 103).size(), bills ? 0u : 1u);
        // Choosing a provider limits the queries and not the sections: all three are still there,
        // two of them without rows.
        EXPECT_EQ(ProviderSections(*report).size(), 3u);
    }
    // A name that no provider has: no query runs and the report is empty.
    std::unique_ptr<TtstAudits> report = Generated({"Provider"}, {TValue::From(std::string("TstcNoSuchProvider"))});
    for (Integer id : {101, 102, 103})
        EXPECT_TRUE(Rows(*report, id).empty()) << id;
    // The commands exist for every provider, so it is their empty statement text that shows
    // nothing was prepared for execution.
    for (Int64 i = 0; i < report->Providers()->Count(); ++i) {
        TkvcSQLCommand* command = report->Providers()->Items(i)->ItemsCMD();
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->SQL().Text().empty()) << "no statement was set";
    }
    // Every provider, the lost one included, fails as a database error does.
    EXPECT_ANY_THROW(Generated());
}

TEST_F(vqdbaReportsTest, TwoRegistrationsOfOneClassGiveTwoSectionsOfOneName) {
    // The registry does not reject or merge a class that it already holds; each registration
    // counts.
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    // Compared with the saved count, so the check holds whatever was registered before the test.
    EXPECT_EQ(vqdbaReports::AuditsProviders().Count(), FSaved.Count() + 2);
    std::unique_ptr<TtstAudits> report = Generated();
    const std::vector<TkvrSection*> sections = ProviderSections(*report);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->Name(), "TtstNotesAuditsProvider");
    EXPECT_EQ(sections[1]->Name(), "TtstNotesAuditsProvider");
    EXPECT_EQ(sections[0]->ID(), 101);
    // The names are the same, so the id is what tells the two sections apart.
    EXPECT_EQ(sections[1]->ID(), 102);
    EXPECT_EQ(Rows(*report, 101).size(), 1u);
    EXPECT_EQ(Rows(*report, 102).size(), 1u);
    // With one shared command, the second provider's statement would replace the first one's;
    // separate commands keep their rows apart.
    EXPECT_NE(report->Providers()->Items(0)->ItemsCMD(), report->Providers()->Items(1)->ItemsCMD())
        << "each provider reads on its own command";
}

TEST_F(vqdbaReportsTest, TheRegistryHoldsClassesInOrderAndTheBoxOffersThem) {
    // Starts from an empty registry so that the positions 0 and 1 used below are known.
    vqdbaReports::AuditsProviders() = TAuditsProviders();
    vqdbaReports::RegisterAuditProvider<TtstBillsAuditsProvider>();
    vqdbaReports::RegisterAuditProvider<TtstNotesAuditsProvider>();
    TAuditsProviders& providers = vqdbaReports::AuditsProviders();
    ASSERT_EQ(providers.Count(), 2);
    EXPECT_EQ(providers.Items(0).Name(), "TtstBillsAuditsProvider");
    EXPECT_EQ(providers.Items(1).Name(), "TtstNotesAuditsProvider");
    EXPECT_EQ(providers.Items(0).Title(), "TtstBillsAuditsProvider") << "no translation: the name";
    // Two entries give the valid indexes 0 and 1, so 2 is the first index that has to be refused.
    EXPECT_THROW((void)providers.Items(2), EArgumentOutOfRangeException);
    // Replaces the entry at index 1 and leaves the count at 2, as the list and the box below
    // confirm.
    providers.SetItems(1, TAuditsProviderClass::Of<TtstLostAuditsProvider>());
    EXPECT_EQ(providers.Items(1).Name(), "TtstLostAuditsProvider");

    // The registry holds classes, and this creates one provider object from each, in the same
    // order. A null report is accepted: the providers then know their list and index but have no
    // command.
    std::unique_ptr<TAuditsProviderList> list = providers.CreateProviders(nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(1)->ClassName(), "TtstLostAuditsProvider");
    EXPECT_EQ(list->Items(1)->Index(), 1);
    EXPECT_EQ(list->Items(1)->List(), list.get());
    EXPECT_EQ(list->Items(1)->Report(), nullptr);
    EXPECT_EQ(list->Items(1)->ItemsCMD(), nullptr) << "no report, no command";
    // A provider can also exist outside any list, and then it has no report either.
    TtstNotesAuditsProvider alone;
    EXPECT_EQ(alone.Report(), nullptr);

    TvqeAdtProvidersBox box;
    box.RebuildItems();
    // The two registered providers come after an entry of their own for no particular provider,
    // which makes three. An index in the box is therefore one more than the provider's index in
    // the registry.
    ASSERT_EQ(box.Items()->Count(), 3);
    EXPECT_EQ(box.Items()->Items(0)->Text(), "");
    EXPECT_EQ(box.Items()->Items(0)->Name(), "");
    EXPECT_EQ(box.Items()->Items(1)->Text(), "TtstBillsAuditsProvider");
    EXPECT_EQ(box.Items()->Items(1)->Name(), "TtstBillsAuditsProvider");
    EXPECT_EQ(box.Items()->Items(2)->Name(), "TtstLostAuditsProvider");
    // Index 2 in the box is the provider at registry index 1, the one put there by SetItems.
    // SelectedName gives its class name, the form that the report's "Provider" parameter takes.
    box.SetItemIndex(2);
    EXPECT_EQ(box.SelectedName(), "TtstLostAuditsProvider");
    box.SetItemIndex(0);
    EXPECT_EQ(box.SelectedName(), "") << "all providers";
}

} // namespace
