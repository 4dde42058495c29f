// The stock report base, the bills report and the records they share, on the
// bill writer's firm of the test PostgreSQL (stcWriterFirm.h), run headless
// through the report runner of testing/. Four sales to the customer, saved
// by the bill writer under 64-bit ids: one settled on its journal, one
// partly settled, one not settled and one of value 0.
#include "modules/stock/reports/stcReports.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvReportRunner.h"
#include "testing/kvScopedTimeZone.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using stctest::WriterMoney;
using StcRepParams = std::shared_ptr<IMiscParams>;

// These ids lie above 4294967296, so an id cut to 32 bits anywhere on the way would show. They are
// consecutive because the sequence is set to 5000000000 and SetUp saves the sales in this order.
constexpr Int64 stcrepPaid = 5000000001LL;
constexpr Int64 stcrepPartly = 5000000002LL;
constexpr Int64 stcrepUnpaid = 5000000003LL;
constexpr Int64 stcrepNoValue = 5000000004LL;

// Invariant settings keep the decimal point the same whatever the regional settings of the machine
// are, so amounts can be compared as text.
std::string StcRepText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// The firm options the QR reads, registered once for the process.
void StcRepRegisterOptions() {
    // A static initialised by a lambda runs its body on the first call only, although SetUp calls
    // this function before each test.
    static const bool registered = [] {
        for (const char* name : {"aoptCompanyName", "aoptCompanyTaxNumber"})
            (void)prmEngines::OptionManager()->RegisterOption<TprmInternalOption>("AdminGroup", name, "", "",
                                                                                 TValue::From(std::string()), true, 0);
        return true;
    }();
    (void)registered;
}

// The option must have been registered first. The option manager is not part of the fixture, so a
// value set here outlasts the test unless the test puts it back.
void StcRepSetOption(const char* vName, const std::string& vValue) {
    prmEngines::OptionManager()->GetOption(vName)->SetValue(vValue);
}

// A stock report that lists the goods 3 and 4, one per row, with the
// material cells.
class TrepStcRepMaterials : public TstcDetailReport {
public:
    using TstcDetailReport::TstcDetailReport;
    // The same name is given to stcRepMaterialsTable below; the two have to stay equal.
    std::string ClassName() const override { return "TrepStcRepMaterials"; }
    // Handed to the material and batch layouts when they are registered, so a test sets it after
    // construction and before Prepare.
    Integer Tag = 0;

    // Step carries FIndex through 0 and 1 and then returns false, which ends the rows without
    // touching ids. Its limit 2 must equal the length of ids.
    void DetailFetch(TkvrFetch& Fetch) override {
        static const Integer ids[] = {3, 4};
        if (!Fetch.Step(FIndex, 2)) return;
        // Makes the material current before the cells of the row are read, since the material
        // layouts show the current one.
        SetMaterial(ids[FIndex]);
        // The row's own id, which dumps print as "Detail #3" and "Detail #4".
        Fetch.ID = ids[FIndex];
    }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override {
        // The base registers its layouts first; the material and batch ones are then added to the
        // same groups.
        TstcDetailReport::DoInitLayouts(AGroups);
        RegisterMatLayout(AGroups, Tag);
        RegisterBatLayout(AGroups, Tag);
    }

private:
    // Position in ids, kept between the calls of DetailFetch. It starts at 0 and is not set back,
    // so each test builds a new report.
    Integer FIndex = 0;
};
const TpmrReportTable stcRepMaterialsTable("TrepStcRepMaterials", &TpmrCustomReport::Table);

// The object text of a filter list: one bill-note filter per text.
std::string StcRepNoteFilters(const std::vector<std::string>& vTexts) {
    TvqlFilterDataList list;
    for (const std::string& text : vTexts) {
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter("TstcBilNoteFilter");
        // Stops with a clear message when the filter kind is unknown, instead of calling SetText
        // through a null pointer.
        if (filter == nullptr) throw std::runtime_error("the bill-note filter kind is not registered");
        filter->SetText(text);
        // The list takes over the filter; GetAsString then writes the whole list as the text that
        // the Filters parameter expects.
        list.Add(std::move(filter));
    }
    return list.GetAsString();
}

// Gives each test the same four sales to filter and read, and lets it change the user in the
// middle: LogInAlone replaces the session, AddUser prepares a login, RunBills runs the bills
// report and Listed reduces it to its ids.
class TstcReportsTest : public TstcWriterFirmTest {
public:
    // The order matters: options and agents are registered before the login that looks the agents
    // up, and the sales are saved after it because the bill writer needs a session.
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StcRepRegisterOptions();
        // The bill reports read the accounting agent too.
        RegisterAgents<TAccAgent>("TAccAgent");
        LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
        // An ASSERT inside LogInAlone leaves only that method, so without this check SetUp would
        // go on without a usable session.
        if (HasFatalFailure()) return;
        // The four sales alone (the firm's opening stock bill goes).
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        Run("delete from \"Bills\" where \"BilID\" = 900");
        // Bill ids past 32 bits.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
        // The three journal patterns that follow from these calls are: 1000 of 1000 settled, 400
        // of 1000 settled, and nothing settled. Changing the order of the calls would give the
        // bills other ids than their constants.
        SaleBill(stcrepPaid, "1000", "1000", "1000");
        SaleBill(stcrepPartly, "1000", "1000", "400");
        SaleBill(stcrepUnpaid, "1000", "1000", "0");
        // With value 0 there is nothing to settle, which lets the tests ask whether such a bill
        // counts as paid.
        SaleBill(stcrepNoValue, "0", "0", "0");
    }

    // A sale of 10 units of material 3 at a tenth of vValue, saved as bill
    // vID, its journal showing vJurDebit and vJurCredit on the customer.
    void SaleBill(Int64 vID, const char* vValue, const char* vJurDebit, const char* vJurCredit) {
        // The unit price is the value divided by 10, so that 10 units give it back: "1000" becomes
        // 10 units at 100.
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        (void)Line(*writer, 3, 4, "10", std::stod(vValue) / 10, "0", -1);
        // Proves that the sequence gave the id the constants expect; a mismatch stops here, before
        // the journal of some other bill is changed.
        ASSERT_EQ(Save(*writer, false), vID);
        // The settlement is written straight into the journal that saving created, found through
        // BilJournal. The report derives paid and remaining amounts from these two columns, so
        // this is enough to make a bill partly settled.
        Run("update \"Journals\" set \"JurElmDebit\" = " + std::string(vJurDebit) + ", \"JurElmCredit\" = " +
            vJurCredit + " where \"JurID\" = (select \"BilJournal\" from \"Bills\" where \"BilID\" = " +
            std::to_string(vID) + ")");
    }

    // Called without values it gives an empty bag, which leaves a report to its defaults.
    static StcRepParams Bag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
        StcRepParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }

    // The bills report of vParams showing vLayouts; its detail rows.
    kvtest::TReportDump RunBills(const StcRepParams& vParams, const std::vector<std::string>& vLayouts) {
        std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }

    // The ids of the rows, joined by ",".
    static std::string Listed(const kvtest::TReportDump& vDump) {
        // The ids keep the order of the rows, so a comparison with this text checks the order as
        // well as the choice. No rows give an empty text.
        std::string ids;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"}))
            ids += (ids.empty() ? "" : ",") + std::to_string(row->ID);
        return ids;
    }

    // Logs in vLogin (password "pw") as the only session of the core's list.
    void LogInAlone(const std::string& vLogin, const std::string& vPassword = "pw") {
        // Classes is dropped first, then the old session. From the Clear until the assignments
        // below, Session and Agent still point at what has been destroyed and must not be used.
        // Classes is not built again here.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // Starts from the administrator's connection parameters and replaces just the login and
        // password, so every user reaches the same firm.
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString(vPassword);
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        // The accounting agent is looked up without naming a session; the bill reports depend on
        // it, so a missing one ends the login here.
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
    }
    // Stores the hash of "pw", the password LogInAlone uses by default. vShowLimited confines the
    // user to the bills of his own sessions, and vRules is the JSON list of rights, empty unless
    // given.
    void AddUser(const std::string& vLogin, bool vShowLimited, const std::string& vRules = "[]") {
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrShowLimited\", \"UsrRules\") values ('" +
            vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', " +
            (vShowLimited ? "true" : "false") + ", '" + vRules + "')");
    }
};

} // namespace

// ---- the shared records ---------------------------------------------------------------------------

TEST(stcReportsRecords, TheBillDataTellsWhatWasPaidAndWhatRemains) {
    // At rate 1, Paid is the credit less the size of the discount, but not below 0: 400 - 50 =
    // 350, while 400 - 500 gives 0. Remain is the open part of the journal divided by the rate and
    // ignores the discount: (1000 - 400) / 1 = 600, and (1000 - 100) / 3 = 300.
    struct TCase {
        const char* Name;
        double Equ;
        const char* Discount;
        const char* JurDebit;
        const char* JurCredit;
        const char* Paid;
        const char* Remain;
    } const cases[] = {
        {"debit 1,000 and credit 400", 1, "0", "1000", "400", "400", "600"},
        {"the same with a discount of 50", 1, "50", "1000", "400", "350", "600"},
        {"without settlements", 2, "0", "1000", "0", "0", "500"},
        {"a discount above the settled part", 1, "500", "1000", "400", "0", "600"},
        {"a negative discount counts by its size", 1, "-50", "1000", "400", "350", "600"},
        {"rate 0 is read as 1", 0, "0", "1000", "400", "400", "600"},
        {"a rate of 3 rounds to four decimals", 3, "0", "1000", "100", "33.3333", "300"},
        {"money at the edge of its range", 1, "0", "900000000000000", "1", "1", "899999999999999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TrepBilData data;
        // The bill's own amounts stay the same in all cases, debit 0 and credit 1000; just the
        // rate, the discount and the journal vary.
        data.Load(c.Equ, WriterMoney("0"), WriterMoney("1000"), WriterMoney("0"), WriterMoney("1000"),
                  WriterMoney(c.Discount), WriterMoney(c.JurDebit), WriterMoney(c.JurCredit));
        EXPECT_EQ(StcRepText(data.Paid), c.Paid);
        EXPECT_EQ(StcRepText(data.Remain), c.Remain);
        // Rate 0 is replaced in the record itself, so later divisions by Equ can rely on it.
        EXPECT_EQ(data.Equ, c.Equ == 0 ? 1.0 : c.Equ);
        // The total is debit less credit, so a sale is negative, while Value gives the same amount
        // without its sign.
        EXPECT_EQ(StcRepText(data.Total), "-1000");
        EXPECT_EQ(StcRepText(data.Value()), "1000");
        // Net subtracts the discount with its sign, unlike Paid: a discount of 50 gives -1050 and
        // one of -50 gives -950.
        EXPECT_EQ(StcRepText(data.Net()), StcRepText(WriterMoney("-1000") - WriterMoney(c.Discount)));
    }
}

// A bucket is found by using the tax number as the index. Amounts are summed twice, as given and
// converted by the rate: 100 * 3.75 + 200 * 3.75 = 1125, and 15 * 3.75 + 30 * 3.75 = 168.75.
TEST(stcReportsRecords, TaxBucketsAddConvertedAmountsAndClearKeepsTheLength) {
    TBilTaxesArray taxes(10);
    TBilTaxesArrayHelper::Append(taxes, 8, WriterMoney("100"), WriterMoney("15"), 3.75);
    TBilTaxesArrayHelper::Append(taxes, 8, WriterMoney("200"), WriterMoney("30"), 3.75);
    TBilTaxesArrayHelper::Append(taxes, 0, WriterMoney("0.3333"), WriterMoney("0"), 3);
    EXPECT_EQ(StcRepText(taxes[8].CurPreTax), "300");
    EXPECT_EQ(StcRepText(taxes[8].PreTax), "1125");
    EXPECT_EQ(StcRepText(taxes[8].CurTax), "45");
    EXPECT_EQ(StcRepText(taxes[8].Tax), "168.75");
    // Two amounts went into bucket 8 and Hit is still 1: it marks a bucket as used and does not
    // count.
    EXPECT_EQ(taxes[8].Hit, 1);
    EXPECT_EQ(StcRepText(taxes[0].PreTax), "0.9999");
    EXPECT_EQ(taxes[1].Hit, 0);
    // A tax made after the array was sized gets its own bucket.
    TBilTaxesArrayHelper::Append(taxes, 12, WriterMoney("10"), WriterMoney("1"), 1);
    // Length 10 covers the taxes 0 to 9; number 12 makes the array grow to 13. The size is
    // asserted because the next line reads index 12.
    ASSERT_EQ(taxes.size(), 13u);
    EXPECT_EQ(StcRepText(taxes[12].PreTax), "10");
    // Clear sets the buckets to zero and leaves the grown length, so the array can be used for the
    // next bill as it is.
    TBilTaxesArrayHelper::Clear(taxes);
    EXPECT_EQ(taxes.size(), 13u);
    for (const TBilTaxesData& bucket : taxes) {
        EXPECT_EQ(bucket.Hit, 0);
        EXPECT_EQ(bucket.PreTax, Currency());
        EXPECT_EQ(bucket.CurTax, Currency());
    }
}

TEST(stcReportsRecords, QRAmountsHaveNoSignAndQRTimesAreUTC) {
    struct TCase {
        const char* Value;
        const char* Text;
    } const cases[] = {{"-1234.5", "1234.5"}, {"0", "0"},        {"1150", "1150"},
                       {"0.0001", "0.0001"},  {"-0.25", "0.25"}, {"922337203685477.5807", "922337203685477.5807"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(stcReports::QRAmount(WriterMoney(c.Value)), c.Text);
    }
    // The lowest Currency has no positive counterpart, as the highest value ends in .5807.
    // Dropping the sign by negating the Currency would overflow, so this case holds the method to
    // the full digits.
    EXPECT_EQ(stcReports::QRAmount(Currency::MinValue()), "922337203685477.5808");
    // The times are read as local time, so the zone is fixed while this test runs. Riyadh is three
    // hours ahead of UTC: 16:04:05 becomes 13:04:05, and 01:00 falls on the day before.
    const kvtest::ScopedTimeZone riyadh("Asia/Riyadh");
    EXPECT_EQ(stcReports::QRDateTime(rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(16, 4, 5, 0)),
              "2024-03-05T13:04:05Z");
    EXPECT_EQ(stcReports::QRDateTime(rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(1, 0, 0, 0)),
              "2024-03-04T22:00:00Z");
}

// Percent, underscore and backslash each get a backslash in front, and the result is put between
// two percent signs to match anywhere in the text. Quotes stay as they are, since the pattern
// reaches the statement as a bound value.
TEST(stcReportsRecords, ALikePatternTakesTheTextLiterally) {
    struct TCase {
        const char* Text;
        const char* Pattern;
    } const cases[] = {
        {"50%_off", "%50\\%\\_off%"},
        {"C:\\new", "%C:\\\\new%"},
        {"فاتورة رقم ٥", "%فاتورة رقم ٥%"},
        {"'; drop table \"Bills\" --", "%'; drop table \"Bills\" --%"},
    };
    for (const TCase& c : cases) EXPECT_EQ(stcReports::LikeContains(c.Text), c.Pattern) << c.Text;
}

TEST_F(TstcReportsTest, LoadIDNamesIndexesTheNamesByIdAndAnEmptyTableGivesNone) {
    // The old entry shows that the vector is emptied even when the table has no rows.
    std::vector<std::string> names = {"stale"};
    stcReports::LoadIDNames(*Session, names, "Categories", "ElmID", "ElmName");
    EXPECT_TRUE(names.empty());
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (2, 'جملة'), (5, 'تجزئة')");
    stcReports::LoadIDNames(*Session, names, "Categories", "ElmID", "ElmName");
    // The id is the index, so the length is the highest id plus one: ids 2 and 5 give 6 entries,
    // and the unused ones, such as 3, stay empty.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[2], "جملة");
    EXPECT_EQ(names[5], "تجزئة");
    EXPECT_EQ(names[3], "");
    // Table and column names cannot be bound like values, so a text that is no plain name is
    // refused with an exception before it becomes part of a statement.
    EXPECT_THROW(stcReports::LoadIDNames(*Session, names, "Categories\"; drop table x; --", "ElmID", "ElmName"),
                 ESQLTextError);
}

// ---- the report base ------------------------------------------------------------------------------

TEST_F(TstcReportsTest, TheBillIdComesFromTheCallingDocumentWhenNotGiven) {
    // BilID is kept as text because it may hold a range such as "5-9" as well as one id. _GID is
    // used when no BilID was given and never replaces one that was.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Values;
        const char* BilID;
    } const cases[] = {
        {"no BilID: the text of _GID", {{"_GID", "42"}}, "42"},
        {"an explicit range stays", {{"_GID", "42"}, {"BilID", "5-9"}}, "5-9"},
        {"a 64-bit id", {{"_GID", "5000000001"}}, "5000000001"},
        {"neither", {}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(Bag(c.Values));
        // Read directly after construction: the constructor has already settled the id, without
        // Prepare or a run.
        EXPECT_EQ(report->prmBilID, c.BilID);
    }
}

TEST_F(TstcReportsTest, AChainedReportOpensOnTheClickedMaterial) {
    std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(Bag());
    StcRepParams chained = Bag({{"Materials", "4"}, {"MatGroup", "7"}, {"Accounts", "501"}, {"AccGroup", "3"}});
    // Changes the passed bag in place: the ids under Materials and Accounts are copied to Material
    // and Account, and both groups are set to 0, so the groups 7 and 3 of the calling report do
    // not carry over.
    report->BuildChainParams(*chained);
    EXPECT_EQ(prmClasses::ParamAsInteger(chained->ItemOfName("Material")), 4);
    EXPECT_EQ(prmClasses::ParamAsInteger(chained->ItemOfName("MatGroup")), 0);
    EXPECT_EQ(prmClasses::ParamAsInteger(chained->ItemOfName("Account")), 501);
    EXPECT_EQ(prmClasses::ParamAsInteger(chained->ItemOfName("AccGroup")), 0);
}

// The unit belongs to the current material. With none, reading it gives 0 and setting it has no
// effect and raises no error.
TEST_F(TstcReportsTest, WithoutACurrentMaterialTheUnitIsZeroAndCannotBeSet) {
    std::unique_ptr<TrepStcRepMaterials> report = rtl::New<TrepStcRepMaterials>(Bag());
    EXPECT_EQ(report->GetMaterial(), 0);
    EXPECT_EQ(report->GetUnity(), 0);
    report->SetUnity(50);
    EXPECT_EQ(report->GetUnity(), 0);
    report->SetMaterial(4);
    ASSERT_EQ(report->GetMaterial(), 4);
    report->SetUnity(50);
    EXPECT_EQ(report->GetUnity(), 50);
    // Material 0 means none, and the unit of 50 chosen for material 4 goes with it.
    report->SetMaterial(0);
    EXPECT_EQ(report->GetUnity(), 0);
}

TEST_F(TstcReportsTest, MaterialCellsDrillToTheCardOfTheirKind) {
    std::unique_ptr<TrepStcRepMaterials> report = rtl::New<TrepStcRepMaterials>(Bag());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"MatName", "MatIsService", "BatName"});
    const kvtest::TReportDump dump = runner.Run();
    // In the dump the text after "@" is the id a cell drills to, so the material name leads to the
    // row's own material.
    EXPECT_EQ(dump.Text({"Detail"}, {}), "Detail #3 | MatName=سكر@3 | MatIsService=0 | BatName=\n"
                                         "Detail #4 | MatName=ثلاجة@4 | MatIsService=0 | BatName=\n")
        << "no batch is current: its cells stay empty";
    TkvrLayout* layout = report->Groups()->FindLayout("MatName");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Chain(), "Materials");
    // The report keeps its rows after the run, so a drill step can be asked for directly. Report
    // and runner must both still exist here.
    TkvrRow* row = report->Items()->First();
    ASSERT_NE(row, nullptr);
    // The row is that of material 3, but the id passed in decides: 60 is a service and opens the
    // service card, 4 is goods and opens the material card.
    const TvqeChainStep service = report->MatChainStep(layout, row, 60);
    EXPECT_EQ(service.SeedName, "MatServicesCard");
    EXPECT_EQ(service.ID, 60);
    const TvqeChainStep goods = report->MatChainStep(layout, row, 4);
    EXPECT_EQ(goods.SeedName, "MaterialsCard");
    EXPECT_EQ(goods.ID, 4);
}

TEST_F(TstcReportsTest, PriceCellsOnlyForGrantedPriceKindsAndDescriptorCellsByTag) {
    // The first name is stored with blanks around it, while its layout is looked up below without
    // them: the layout takes the trimmed name.
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (7, ' سعر الجملة '), (8, 'سعر المفرق')");
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscGuids\") "
        "values (31, 'اللون', 0, 'Text', '{Materials}'), (32, 'المورد', 0, 'Text', '{Batches}')");
    // The rule names one price kind, so a layout for the other one must not be registered for this
    // user.
    AddUser("pricer", false, "[{\"Name\":\"سعر المفرق\",\"Security\":2}]");
    // The case with its own login has to come last. A null Login keeps whoever is logged in, so an
    // administrator case placed after it would run as "pricer".
    struct TCase {
        const char* Name;
        const char* Login; // nullptr: the administrator
        Integer Tag;
        bool Wholesale, Retail, MatDescriptor;
    } const cases[] = {
        {"the administrator has every price kind", nullptr, 0, true, true, true},
        {"a second showing of the materials (tag 20) has no material descriptors", nullptr, 20, true, true, false},
        {"a user granted the retail kind only", "pricer", 0, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Login != nullptr) LogInAlone(c.Login);
        std::unique_ptr<TrepStcRepMaterials> report = rtl::New<TrepStcRepMaterials>(Bag());
        // Prepare registers the layouts with this tag, so setting it later would have no effect.
        report->Tag = c.Tag;
        report->Prepare();
        EXPECT_EQ(report->Groups()->FindLayout("سعر الجملة") != nullptr, c.Wholesale);
        EXPECT_EQ(report->Groups()->FindLayout("سعر المفرق") != nullptr, c.Retail);
        // The layout name of a descriptor is built by DscField from its id and table. Material
        // descriptors are registered for tag 0 and left out for tag 20.
        EXPECT_EQ(report->Groups()->FindLayout(vqeClasses::DscField(31, "Materials", false)) != nullptr,
                  c.MatDescriptor);
        EXPECT_NE(report->Groups()->FindLayout(vqeClasses::DscField(32, "Batches", false)), nullptr)
            << "batch descriptors whatever the tag";
        EXPECT_EQ(report->Groups()->FindLayout("9"), nullptr) << "no price kind that the table lacks";
    }
}

// ---- the cost reports' base -------------------------------------------------------------------

TEST_F(TstcReportsTest, ACostReportOfAnEmptyBagShowsNothingByDefault) {
    // An absent flag is false here, while the payment flags of the bills report count as true when
    // absent. Whoever opens a cost report must therefore name what it should show.
    std::unique_ptr<TrepMatCosting> report = rtl::New<TrepMatCosting>(Bag());
    for (const bool flag : {report->prmShowBooks, report->prmShowEmpty, report->prmShowZero, report->prmShowDebit,
                            report->prmShowCredit, report->prmShowMaterials, report->prmShowServices,
                            report->prmBypassWarehouseCosting})
        EXPECT_FALSE(flag);
    EXPECT_EQ(report->prmAccLevel, 0);
    // The values arrive as text and are read as a flag or a number when the report is constructed.
    std::unique_ptr<TrepMatCosting> given =
        rtl::New<TrepMatCosting>(Bag({{"ShowDebit", "True"}, {"AccLevel", "3"}, {"BypassWarehouseCosting", "True"}}));
    EXPECT_TRUE(given->prmShowDebit);
    EXPECT_TRUE(given->prmBypassWarehouseCosting);
    EXPECT_EQ(given->prmAccLevel, 3);
}

// ---- the bills report -----------------------------------------------------------------------------

TEST_F(TstcReportsTest, ThePaymentFiltersChooseTheBills) {
    // A bill of value 0 belongs to two groups, no value and paid, and is listed while either flag
    // is on. Hiding it takes both flags off, which is why the cases for a single group switch off
    // ShowNoValue too.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Values;
        std::string Listed;
    } const cases[] = {
        {"all four by default", {}, "5000000001,5000000002,5000000003,5000000004"},
        {"ShowPaid false hides the settled bill, not the one of value 0",
         {{"ShowPaid", "False"}},
         "5000000002,5000000003,5000000004"},
        {"ShowNoValue false: the bill of value 0 is still paid", {{"ShowNoValue", "False"}},
         "5000000001,5000000002,5000000003,5000000004"},
        {"ShowNoValue and ShowPaid false", {{"ShowNoValue", "False"}, {"ShowPaid", "False"}},
         "5000000002,5000000003"},
        {"ShowPartlyPaid alone",
         {{"ShowNoValue", "False"}, {"ShowPaid", "False"}, {"ShowNotPaid", "False"}},
         "5000000002"},
        {"ShowNotPaid alone",
         {{"ShowNoValue", "False"}, {"ShowPaid", "False"}, {"ShowPartlyPaid", "False"}},
         "5000000003"},
        {"all four false: no rows",
         {{"ShowNoValue", "False"}, {"ShowPaid", "False"}, {"ShowPartlyPaid", "False"}, {"ShowNotPaid", "False"}},
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Listed(RunBills(Bag(c.Values), {"BilID"})), c.Listed);
    }
}

TEST_F(TstcReportsTest, TheBillRowsCarryTheirAmountsAndPaymentState) {
    const kvtest::TReportDump dump =
        RunBills(Bag(), {"BilID", "BilMuniment", "BilTotal", "BilPaid", "BilRemain", "BilNet", "BilCurTotal",
                         "BilWarehouse", "AplgCount", "BilWebURL", "BilEInvoiceNumber"});
    // The second list names row data, which the dump prints after the cells. Total and net of a
    // sale are negative while paid and remaining amounts are not: 400 paid and 600 open on a total
    // of -1000. Without MunColors the four rows carry the same Color, whatever their state.
    EXPECT_EQ(dump.Text({"Detail"}, {"Muniment", "Color"}),
              "Detail #5000000001 | BilID=5000000001 | BilMuniment=فاتورة مبيعات@32 | BilTotal=-1000@1 | "
              "BilPaid=1000@1 | BilRemain=0@1 | BilNet=-1000@1 | BilCurTotal=-1000@1 | "
              "BilWarehouse=المستودع الرئيسي@101 | AplgCount=1@1 | BilWebURL= | BilEInvoiceNumber= | Muniment=32 | "
              "Color=536870911\n"
              "Detail #5000000002 | BilID=5000000002 | BilMuniment=فاتورة مبيعات@32 | BilTotal=-1000@1 | "
              "BilPaid=400@1 | BilRemain=600@1 | BilNet=-1000@1 | BilCurTotal=-1000@1 | "
              "BilWarehouse=المستودع الرئيسي@101 | AplgCount=1@1 | BilWebURL= | BilEInvoiceNumber= | Muniment=32 | "
              "Color=536870911\n"
              "Detail #5000000003 | BilID=5000000003 | BilMuniment=فاتورة مبيعات@32 | BilTotal=-1000@1 | "
              "BilPaid=0@1 | BilRemain=1000@1 | BilNet=-1000@1 | BilCurTotal=-1000@1 | "
              "BilWarehouse=المستودع الرئيسي@101 | AplgCount=1@1 | BilWebURL= | BilEInvoiceNumber= | Muniment=32 | "
              "Color=536870911\n"
              "Detail #5000000004 | BilID=5000000004 | BilMuniment=فاتورة مبيعات@32 | BilTotal=0@1 | "
              "BilPaid=0@1 | BilRemain=0@1 | BilNet=0@1 | BilCurTotal=0@1 | "
              "BilWarehouse=المستودع الرئيسي@101 | AplgCount=1@1 | BilWebURL= | BilEInvoiceNumber= | Muniment=32 | "
              "Color=536870911\n");
}

TEST_F(TstcReportsTest, WithMunimentColoursRowsAreColouredByPaymentState) {
    const kvtest::TReportDump dump = RunBills(Bag({{"MunColors", "True"}}), {"BilID"});
    std::vector<std::string> colours;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        colours.push_back(row->Data("Color"));
    // Builds the colour number with red in the lowest byte: bgr(255, 220, 220) is 255 + 220 * 256
    // + 220 * 65536 = 14474495.
    const auto bgr = [](int r, int g, int b) { return std::to_string(r | (g << 8) | (b << 16)); };
    EXPECT_EQ(colours, (std::vector<std::string>{bgr(255, 255, 230), bgr(255, 255, 255), bgr(255, 220, 220),
                                                 bgr(255, 255, 230)}))
        << "paid, partly paid, unpaid, value 0 (nothing owed: paid)";
}

TEST_F(TstcReportsTest, ThePrintCountShowsOneMoreThanTheBillWasPrinted) {
    // Two logged prints make the cell 3, the number the next print will have; the bills never
    // printed show 1. The log is kept per report name and bill id.
    Session->LogReportPrinted("Bills", stcrepPartly);
    Session->LogReportPrinted("Bills", stcrepPartly);
    const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "AplgCount"});
    std::string counts;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        counts += row->Cell("AplgCount") + ",";
    EXPECT_EQ(counts, "1,3,1,1,");
}

TEST_F(TstcReportsTest, TheWebLinkNeedsTheWholeGatewaySettingsAndAnUploadKey) {
    // Only the second bill gets an upload key, so the other three show that complete settings
    // alone give no link.
    Run("insert into \"Uploads\" (\"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsKey\", \"UpsAgent\") values "
        "('Bills', 5000000002, 32, 'k-123', 'wa')");
    // The cases share one stored setting and run in this order: "no settings" comes first because
    // nothing has been saved yet, and each later case replaces what the one before it saved. The
    // link is host, user, a fixed path and the upload key.
    struct TCase {
        const char* Name;
        const char* Host;
        const char* User;
        const char* Pass;
        const char* Link; // of the bill with an upload
    } const cases[] = {
        {"no settings", nullptr, nullptr, nullptr, ""},
        {"no host", "", "firm", "secret", ""},
        {"no user", "https://gw.example", "", "secret", ""},
        {"no password", "https://gw.example", "firm", "", ""},
        {"complete", "https://gw.example", "firm", "secret", "https://gw.example/firm/filer/account/pull/k-123"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A null host means that nothing is saved in this case, which differs from saving settings
        // with an empty host.
        if (c.Host != nullptr) {
            TvqFilerClient client;
            client.Host = c.Host;
            client.User = c.User;
            client.Pass = c.Pass;
            // Save writes within the transaction it is given; it is committed before the report
            // runs, so that the report finds the settings stored.
            Transaction().Start();
            client.Save(Transaction());
            Transaction().Commit();
            // Searching for an empty text succeeds at position 0, so the check would fail for the
            // case without a password.
            if (*c.Pass != '\0')
                EXPECT_EQ(Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Stocks' and \"RegName\" = "
                              "'BillExportOptions'")
                              .find(c.Pass),
                          std::string::npos)
                    << "the gateway password is kept enciphered";
        }
        const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "BilWebURL"});
        std::string links;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            links += row->Cell("BilWebURL") + ";";
        // Each row adds its link and a semicolon, so with four rows the link of the second bill
        // stands between the first semicolon and the last three.
        EXPECT_EQ(links, std::string(";") + c.Link + ";;;") << "only the bill with an upload key has a link";
    }
}

// A bill's total is stored before its discount: the QR states what the
// customer pays, the net the report shows, not the total before the discount.
TEST_F(TstcReportsTest, TheQRTotalIsTheBillsNetAfterItsDiscount) {
    // The discount is stored negative here, and the net is the total less the discount: -1000 -
    // (-84.5) = -915.5. The QR shows it without the sign.
    Run("update \"Bills\" set \"BilDiscount\" = -84.5 where \"BilID\" = " + std::to_string(stcrepPaid));
    const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "BilTotal", "BilNet", "BilQR"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->Cell("BilTotal"), "-1000");
    EXPECT_EQ(rows[0]->Cell("BilNet"), "-915.5");
    // The start value makes a missing tag 4 differ from a tag that is there with an empty text.
    std::string total = "<none>";
    for (const auto& [tag, text] : prmClasses::prmReadTLV(rows[0]->Cell("BilQR")))
        if (tag == 4) total = text;
    EXPECT_EQ(total, "915.5");
}

TEST_F(TstcReportsTest, TheQRTextHoldsTheFiveTagsAndLeavesOutAnEmptyTaxNumber) {
    // The creation time is read as local time, so 16:04:05 in this zone becomes 13:04:05Z in tag 3
    // wherever the test runs.
    const kvtest::ScopedTimeZone riyadh("Asia/Riyadh");
    Run("update \"Bills\" set \"BilCreateDate\" = '2024-03-05 16:04:05' where \"BilID\" in (5000000001, 5000000002)");
    // Copies master and number from the bill's lines, so the tax row belongs to a line that
    // exists: 15 percent of 1000 is 150.
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
        "select \"BtmMaster\", \"BtmNumber\", 8, 15, 150 from \"BilItems\" where \"BtmMaster\" = 5000000001");
    // Fields lists the tags in the order they are written. Leaving out tag 2 shifts nothing,
    // because each value carries its own tag number.
    struct TCase {
        const char* Name;
        const char* TaxNumber;
        std::vector<std::pair<int, std::string>> Fields; // of the paid bill
    } const cases[] = {
        {"with a tax number",
         "310122393500003",
         {{1, "مؤسسة النور للتجارة"},
          {2, "310122393500003"},
          {3, "2024-03-05T13:04:05Z"},
          {4, "1000"},
          {5, "150"}}},
        {"an empty tax number is left out",
         "",
         {{1, "مؤسسة النور للتجارة"}, {3, "2024-03-05T13:04:05Z"}, {4, "1000"}, {5, "150"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The blanks around the name are on purpose: tag 1 is expected without them.
        StcRepSetOption("aoptCompanyName", "  مؤسسة النور للتجارة ");
        StcRepSetOption("aoptCompanyTaxNumber", c.TaxNumber);
        const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "BtxdValue", "BtxdRates", "BilQR"});
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
        // Asserted because rows 0 and 3 are read below.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0]->Cell("BtxdValue"), "150");
        EXPECT_EQ(rows[0]->Cell("BtxdRates"), "15");
        EXPECT_EQ(prmClasses::prmReadTLV(rows[0]->Cell("BilQR")), c.Fields);
        std::string zeroTotal = "<none>";
        for (const auto& [tag, text] : prmClasses::prmReadTLV(rows[3]->Cell("BilQR")))
            if (tag == 4) zeroTotal = text;
        EXPECT_EQ(zeroTotal, "0") << "a total of 0 is written as 0";
    }
    // A company name too long for a one-byte length gives no QR at all.
    StcRepSetOption("aoptCompanyName", std::string(300, 'x'));
    // The 300 letters exceed 255, the most that one length byte can tell, so the whole cell stays
    // empty rather than holding a shortened name.
    const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "BilQR"});
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        EXPECT_EQ(row->Cell("BilQR"), "");
    // The options outlive this test, so both are put back to empty for the tests that follow.
    StcRepSetOption("aoptCompanyName", "");
    StcRepSetOption("aoptCompanyTaxNumber", "");
}

// A firm whose options name no seller names the seller of the e-invoice agent
// its bill's kind reports through (its settings kept enciphered); an option
// that is set wins over the agent's, each tag by itself.
TEST_F(TstcReportsTest, TheQRSellerComesFromTheKindsEInvoiceAgentWhereTheOptionsAreEmpty) {
    const std::string bill = std::to_string(stcrepPaid);
    // The kind is read from the saved bill, so the agent is tied to whatever kind the writer gave
    // it.
    const std::string kind = Sql("select \"BilMuniment\" from \"Bills\" where \"BilID\" = " + bill);
    const std::string params = R"({"CompanyName":"شركة الوكيل","TaxNumber":"399999999900003"})";
    // The settings are stored in the form EInvoiceParamsStored gives them, the form the report has
    // to be able to read back.
    Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgName\", \"EnvgParams\") values ('agent-qr', 'الفرع', " +
        prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(params)).str() + ")");
    Run("insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (" + kind + ", 'agent-qr')");
    // Runs a new report on each call, so a changed option takes effect, and returns just the tags
    // 1 and 2 of the paid bill as "tag=text;". A missing tag is simply absent from the text.
    const auto seller = [&] {
        const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", "BilQR"});
        std::string found;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Cell("BilID") == bill)
                for (const auto& [tag, text] : prmClasses::prmReadTLV(row->Cell("BilQR")))
                    if (tag == 1 || tag == 2) found += std::to_string(tag) + "=" + text + ";";
        return found;
    };
    StcRepSetOption("aoptCompanyName", "");
    StcRepSetOption("aoptCompanyTaxNumber", "");
    EXPECT_EQ(seller(), "1=شركة الوكيل;2=399999999900003;") << "the agent's seller";
    // With the name set and the number still empty, tag 1 changes and tag 2 does not: the fallback
    // is decided for each tag, not for the seller as a whole.
    StcRepSetOption("aoptCompanyName", "مؤسسة النور للتجارة");
    EXPECT_EQ(seller(), "1=مؤسسة النور للتجارة;2=399999999900003;") << "the firm's name, the agent's number";
    StcRepSetOption("aoptCompanyName", "");
    // The link from the kind to the agent is removed before the agent it names.
    Run("delete from \"EnvgMuniments\" where \"EnvmAgent\" = 'agent-qr'");
    Run("delete from \"EinvAgents\" where \"EnvgUUID\" = 'agent-qr'");
}

TEST_F(TstcReportsTest, TheJournalAndTheUsersOwnSessionsRestrictTheBills) {
    const std::string journal =
        Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(stcrepUnpaid));
    // Journal 0 restricts nothing, while a real journal id lists just the bill that was posted to
    // it.
    EXPECT_EQ(Listed(RunBills(Bag({{"JurID", "0"}}), {"BilID"})), "5000000001,5000000002,5000000003,5000000004");
    EXPECT_EQ(Listed(RunBills(Bag({{"JurID", journal}}), {"BilID"})), "5000000003");

    // A limited user sees only the bills of his own sessions, whatever the filters.
    AddUser("limited", true);
    LogInAlone("limited");
    // The four sales were saved in the administrator's session, so at first this user has none to
    // see.
    EXPECT_EQ(Listed(RunBills(Bag(), {"BilID"})), "");
    // The newest session of this user is the one LogInAlone has just opened.
    const std::string own = Sql("select max(\"SesID\") from \"Sessions\" where \"SesUser\" = (select \"ElmID\" from "
                                "\"Users\" where \"UsrLoginName\" = 'limited')");
    // An empty id would leave the update below without a value after the equals sign.
    ASSERT_FALSE(own.empty());
    Run("update \"Bills\" set \"BilSession\" = " + own + " where \"BilID\" = " + std::to_string(stcrepPartly));
    // The bill now belongs to the user's session and appears. ShowPaid is given as well, to show
    // that a filter cannot bring back the bills of others.
    EXPECT_EQ(Listed(RunBills(Bag({{"ShowPaid", "True"}}), {"BilID", "UserName"})), "5000000002");
    // An unlimited user sees them all.
    AddUser("open", false);
    LogInAlone("open");
    EXPECT_EQ(Listed(RunBills(Bag(), {"BilID"})), "5000000001,5000000002,5000000003,5000000004");
}

TEST_F(TstcReportsTest, TheBillsLayoutsAreFilledFromOneStatement) {
    // Prepare registers the layouts without fetching rows, which is enough to look each one up by
    // name.
    std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(Bag());
    report->Prepare();
    const char* const names[] = {
        "BilID",         "BilMuniment",     "BilDate",           "BilNote",           "BilDoc",
        "BilWarehouse",  "BilToWarehouse",  "BilBranch",         "BilToBranch",       "JurIsLocked",
        "JurMunNumber",  "BilCurDebit",     "BilCurCredit",      "BilCur",            "BilEqu",
        "BilDiscountRate", "BilDiscount",   "BilCommission",     "BilDebit",          "BilCredit",
        "BilTotal",      "BilCurTotal",     "BilNet",            "BilPaid",           "BilRemain",
        "BilAge",        "BilAccDealer",    "BilCount",          "BilRound",          "BilRefID",
        "BilCreateDate", "BiplValue",       "BiplPay",           "BiplPayMuniment",   "AplgCount",
        "BtxdRates",     "BtxdValue",       "BilQR",             "BilEInvoiceQR",     "BilEInvoiceNumber",
        "BilEInvoiceRefNumbers", "BilEInvoiceDate", "BilEInvIsStandard", "BilWebURL"};
    // Guards the list itself: a name dropped or added by mistake is noticed before the lookups.
    EXPECT_EQ(std::size(names), 44u);
    std::vector<std::string> all(std::begin(names), std::end(names));
    for (const std::string& name : all)
        EXPECT_NE(report->Groups()->FindLayout(name), nullptr) << name;
    // The account, sub-account and user names are not among the 44; they are added so that one run
    // shows all the layouts together.
    all.insert(all.end(), {"AccName", "SbaName", "UserName"});
    const kvtest::TReportDump dump = RunBills(Bag(), all);
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1]->Cell("AccName"), "شركة النور للتجارة");
    // A sale stands on the credit side, so the debit stays 0 and the count of 1 is its single
    // line.
    EXPECT_EQ(rows[1]->Cell("BilDebit"), "0");
    EXPECT_EQ(rows[1]->Cell("BilCredit"), "1000");
    EXPECT_EQ(rows[1]->Cell("BilCount"), "1");
    EXPECT_EQ(rows[1]->Cell("JurIsLocked"), "0");
    EXPECT_EQ(rows[1]->Cell("BilCur"), "ريال");
    EXPECT_EQ(rows[1]->Cell("UserName"), vqetest::sAdminName);
    EXPECT_NE(rows[1]->Cell("BilAge"), "");
    // Every statement value is bound: the text holds no filter value.
    StcRepParams bag = Bag({{"DscBilFilter", "{5000000002}"}, {"JurID", "7"}});
    // MakeSQL works on a report that was neither prepared nor run. The bill id from the bag must
    // not occur in its text.
    std::unique_ptr<TrepBills> filtered = rtl::New<TrepBills>(bag);
    const std::string sql = filtered->MakeSQL();
    EXPECT_EQ(sql.find("5000000002"), std::string::npos) << sql;
}

TEST_F(TstcReportsTest, DescriptorCriteriaSelectTheBillsOrNothingAndOthersRestrictNothing) {
    // Descriptor 41 belongs to bills and 22 to accounts; the second one is there to show that a
    // criterion on another table leaves the bills alone.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(41, 'رقم الطلب', 'O', 2, 'Number', '', 1, '{Bills}'), "
        "(22, 'سقف الائتمان', 'L', 2, 'Number', '', 2, '{Accounts}')");
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Bills', 5000000001, 0, 41, '500'), ('Bills', 5000000002, 0, 41, '20'), "
        "('Accounts', 501, 0, 22, '900')");
    // Values are compared as numbers: 20 is not above 100, though as text "20" sorts after "100".
    // No match gives "{-1}", an id no bill has, because an empty filter means no restriction and
    // would list everything.
    struct TCase {
        const char* Name;
        Integer Descriptor;
        const char* Above;
        const char* BilFilter;
        const char* Listed;
    } const cases[] = {
        {"above 100: the first bill", 41, "100", "{5000000001}", "5000000001"},
        {"above 10: two bills", 41, "10", "{5000000001,5000000002}", "5000000001,5000000002"},
        {"above 1000: nothing, and no row", 41, "1000", "{-1}", ""},
        {"an account criterion names no stock descriptor", 22, "100", "",
         "5000000001,5000000002,5000000003,5000000004"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqlDSCDataList criteria;
        (void)criteria.Add(c.Descriptor, c.Above, "", 1, 0);
        StcRepParams params = Bag({{"Descriptors", criteria.GetAsString()}});
        std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(params);
        // The constructor has already turned the criteria into bill ids; it also writes them back
        // into the parameters, as the next check shows.
        EXPECT_EQ(report->prmDscBilFilter, c.BilFilter);
        EXPECT_EQ(report->Params()->ItemOfName("DscBilFilter")->GetAsString(), c.BilFilter);
        EXPECT_EQ(report->prmDscMatFilter, "");
        EXPECT_EQ(report->prmDscBtmFilter, "");
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BilID", vqeClasses::DscField(41, "Bills", false)});
        const kvtest::TReportDump dump = runner.Run();
        EXPECT_EQ(Listed(dump), c.Listed);
        // A filter with braces is searched for by the first bill's id. The empty filter has no id
        // to look for, so the parameter name is searched for instead.
        EXPECT_EQ(report->MakeSQL().find(c.BilFilter[0] == '{' ? "5000000001" : "DscBilFilter"), std::string::npos)
            << "the selection is bound, not written into the statement";
    }
}

TEST_F(TstcReportsTest, ANoteFilterMatchesItsTextLiterally) {
    // The note of the second bill is chosen to tell the two readings apart: with wildcards,
    // "50%_off" would also match "500 off", the percent sign taking "0" and the underscore the
    // blank. The doubled backslashes are single ones in the stored note.
    Run("update \"Bills\" set \"BilNote\" = case \"BilID\" when 5000000001 then 'خصم 50%_off' "
        "when 5000000002 then '500 off' when 5000000003 then 'C:\\تقارير\\new' else 'C:تقارير' end");
    // An unescaped underscore would match any note that is not empty, and so list all four bills.
    // Two filters of the same kind are joined with "or", so each adds its own bill.
    struct TCase {
        const char* Name;
        std::vector<std::string> Texts;
        const char* Listed;
    } const cases[] = {
        {"percent and underscore are not wildcards", {"50%_off"}, "5000000001"},
        {"an underscore alone", {"_"}, "5000000001"},
        {"a backslash matches a backslash", {"\\"}, "5000000003"},
        {"a backslash before a letter", {"\\new"}, "5000000003"},
        {"Arabic text", {"تقارير"}, "5000000003,5000000004"},
        {"two filters of one name: either", {"50%_off", "\\"}, "5000000001,5000000003"},
        {"a quote finds nothing", {"'"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StcRepParams params = Bag({{"Filters", StcRepNoteFilters(c.Texts)}});
        EXPECT_EQ(Listed(RunBills(params, {"BilID", "BilNote"})), c.Listed);
        std::unique_ptr<TrepBills> report = rtl::New<TrepBills>(params);
        const std::string sql = report->MakeSQL();
        // Only the first pattern is searched for, which is enough to see whether patterns are
        // written into the text. The escape clause must be in the statement, since the backslashes
        // in the pattern depend on it.
        EXPECT_EQ(sql.find(stcReports::LikeContains(c.Texts[0])), std::string::npos) << "the pattern is bound: " << sql;
        EXPECT_NE(sql.find("escape"), std::string::npos) << sql;
    }
}

TEST_F(TstcReportsTest, DescriptorCellsShowTheirValues) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscGuids\") "
        "values (31, 'اللون', 0, 'Text', '{Materials}'), (41, 'رقم الطلب', 0, 'Text', '{Bills}')");
    // One material and one bill get a value, so that the other rows show what a cell without a
    // value looks like.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Materials', 3, 0, 31, 'أحمر داكن'), ('Bills', 5000000002, 0, 41, 'طلب-٢٠٢٤/٠٠٧')");
    // The layout name is computed and not written out, since a descriptor has no fixed layout of
    // its own.
    const std::string color = vqeClasses::DscField(31, "Materials", false);
    {
        // The inner block ends this report and its runner before the bills report is run.
        std::unique_ptr<TrepStcRepMaterials> report = rtl::New<TrepStcRepMaterials>(Bag());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"MatName", color});
        const kvtest::TReportDump dump = runner.Run();
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->Cell(color), "أحمر داكن");
        EXPECT_EQ(rows[1]->Cell(color), "") << "material 4 has no value";
    }
    const std::string order = vqeClasses::DscField(41, "Bills", false);
    const kvtest::TReportDump dump = RunBills(Bag(), {"BilID", order});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 4u);
    // The value must appear on the partly paid bill alone; the row id in the message tells which
    // row differs.
    for (const kvtest::TReportDumpRow* row : rows)
        EXPECT_EQ(row->Cell(order), row->ID == stcrepPartly ? "طلب-٢٠٢٤/٠٠٧" : "") << row->ID;
}
