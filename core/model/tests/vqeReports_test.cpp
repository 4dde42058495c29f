// The core report base over a firm database: its parameters, the caches it
// fills once per start, the names it refuses, the default action of a cell,
// its name, and the designs it keeps in "Reports" with their export and import.
#include "core/model/vqeReports.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStreams.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Reports are built by rtl::New from parameters alone, so this global is how a report class
// reaches the fixture's transaction. SetUp points it at the current test's transaction and
// TearDown clears it, so a report may run its SQL only inside a fixture test.
TkvcSQLTransaction* gTransaction = nullptr;

// A stock report of the tests, reading on the test's transaction.
class TrepStockMoves : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    std::string ClassName() const override { return "TrepStockMoves"; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }
    // Public so that a test can change the report's chain between two calls of DefaultChainStep;
    // while it stays empty, the report itself names no step.
    std::string Chain;
    std::string ReportChain() const override { return Chain; }

protected:
    // The layout has no cell callback. The tests need it only as a named column to look up as
    // "MatName", to hang a chain on or to ask for the default step.
    void DoInitLayouts(TpmrGroups* AGroups) override {
        AGroups->CreateLayout("Stock", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "MatName", nullptr, 0, 0, nullptr,
                              {}, {}, "", "اسم المادة");
    }
};
// The object exists for its constructor, which runs during static initialisation and ties the
// class name to the base table. No test refers to it by name, so it must not be dropped as an
// unused constant.
const TpmrReportTable StockMovesTable("TrepStockMoves", &TpmrCustomReport::Table);

// Read by TrepMaterials when its layouts are set up, so it has to be assigned before Prepare. With
// 1000, descriptor 5 gets tag 1005; with 0 the tag stays 0 rather than becoming 5.
Integer gDescBase = 0;

// A materials report showing the descriptors of materials.
class TrepMaterials : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    std::string ClassName() const override { return "TrepMaterials"; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }

protected:
    // The layouts come from the rows of "Descriptors", not from code: descriptor 5 becomes
    // "Dcv5Materials". The rows must therefore be inserted before the report is prepared.
    void DoInitLayouts(TpmrGroups* AGroups) override {
        RegisterDescLayouts(AGroups, "Materials", "Materials", gDescBase);
    }
};
const TpmrReportTable MaterialsTable("TrepMaterials", &TpmrCustomReport::Table);

// The journal lines as a detail report: one row per "Journals" row, with
// the line's money in balance layouts and its name in a text layout.
class TrepJournalLines : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TrepJournalLines"; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }
    // DoDetailRow reads the columns by position, so the select order is a contract: 0 the id, 1
    // the kind, 2 the debit, 3 the credit, 4 the name. The member is public so that a test can
    // empty it.
    std::string SQL = "select \"JurID\", \"JurMuniment\", \"JurDebit\", \"JurCredit\", \"JurName\" "
                      "from \"Journals\" where \"JurMuniment\" = ?Muniment order by \"JurID\"";
    // Bound when the statement runs, not pasted into it, so it must be set before Generate.
    Integer Muniment = 0;

protected:
    std::string DetailSQL() override { return SQL; }
    void BindDetailParams(TkvcSQLCommand& Command) override {
        // The base binds its own parameters first; the lookup below may find none, since a test
        // can replace the statement by one without ?Muniment.
        TvqeDetailReport::BindDetailParams(Command);
        if (TkvcParam* param = Command.Param("Muniment")) kvFields::WriteAsInteger(param, Muniment);
    }
    // Turns the current record into one report row. The money and the name go into members,
    // because the layout callbacks registered earlier read them from there while the cells of this
    // row are filled; the next record overwrites them.
    void DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) override {
        Fetch.ID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        FBalance.Init(kvFields::ReadAsCurrency(Command.Fields()->Items(2)),
                      kvFields::ReadAsCurrency(Command.Fields()->Items(3)));
        FName = kvFields::ReadAsString(Command.Fields()->Items(4));
        // The line's id is passed as the journal as well, and 2 as the serial, which is why the
        // test expects Journal() to equal ID() and Serial() to be 2 on the detail rows.
        pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Command.Fields()->Items(1)), Fetch.ID, 2, 0,
                                clNone, clNone, false);
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        // The callback captures the report and reads FName when a cell is filled, so it yields the
        // name of the record fetched last, not the one at registration.
        AGroups->CreateLayout(
            "Journals", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "JurName",
            [this](TkvrCell* Cell) { Cell->SetAsString(FName); }, 0, 0, nullptr, {}, {}, "", "البيان");
        // The prefix yields "JurDebit", "JurCredit" and "JurBalance". The layouts get the address
        // of FBalance, so one registration serves all the rows as long as DoDetailRow refreshes
        // that same object.
        RegisterBalanceLayouts("Journals", "Jur", &FBalance);
        // Registers with no balance behind it, to prove that a null pointer adds no layouts: the
        // test looks for "NoneDebit" and must not find it.
        RegisterBalanceLayouts("Journals", "None", nullptr);
    }

private:
    // Must be a member and not a local of DoDetailRow, because the balance layouts keep pointing
    // at it for the life of the report.
    TBalance FBalance;
    std::string FName;
};
const TpmrReportTable JournalLinesTable("TrepJournalLines", &TpmrCustomReport::Table);

// The descriptor filter of book elements a module offers (filter 3300).
class TElmDscFilter : public TvqeCustomDscFilter {
public:
    std::string ClassName() const override { return "TElmDscFilter"; }

protected:
    // The number 3300 has to agree in three places: here, in the EnumDscIDs call of TrepElements,
    // and at the end of the row names such as "Dsc.21.3300".
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "ElmDsc";
        Data.FilterID = 3300;
    }
    // This is the class name stored in "DscGuids" of a descriptor and in "DscdGuid" of its data;
    // data kept under another class, such as "Contacts", does not count for this filter.
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("Elements"); }
};

// Registers the filter class from a static object's constructor, so the name "TElmDscFilter" can
// already be created from text when the first test builds or reads a filter row.
struct TElmDscFilterRegistrar {
    TElmDscFilterRegistrar() { prmSQL::RegisterSQLFilters<TElmDscFilter>(); }
} elmDscFilterRegistrar;

// The book elements, restricted by the user's filter rows: the ids by the
// "IDs" rows of "FilterData", the records by the descriptor rows of filter
// 3300 turned into keys.
class TrepElements : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TrepElements"; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }
    // The keys the descriptor criteria came to, as array text. It has three states: empty when
    // there is no criterion, "{-1}" when criteria exist but match nothing, and a list such as
    // "{2147483602}" otherwise.
    std::string prmDscElmFilter;
    // Counts the calls of DoInitDscFilters, so a test can tell that the hook is skipped without
    // filter rows and runs exactly once with them.
    Integer CriteriaRuns = 0;
    // Collects the names in fetch order and is not cleared between runs, so a report should be
    // generated once for its content to be compared.
    std::vector<std::string> Names;

protected:
    // The tests see its effect straight after rtl::New, before Prepare. It cannot run inside the
    // base constructor, where this override would not be reached and the members here would not
    // exist yet; it runs once the object is complete.
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override {
        TvqeDetailReport::DoInitDscFilters(vDscList, vDscFilters);
        ++CriteriaRuns;
        prmDscElmFilter = EnumDscIDs(vDscFilters, {"Elements"}, 3300, false, "Elements");
        // The key text is stored as a parameter too, so that code holding only the parameters can
        // read it.
        Params()->GetParam("DscElmFilter")->SetAsString(prmDscElmFilter);
    }
    // Builds the statement from up to three restrictions joined together: the fixed lower bound,
    // the user's id range, and the descriptor keys. The fields are registered in the order in
    // which DoDetailRow reads them.
    std::string DetailSQL() override {
        TSQLGather gather("Elements");
        gather.RegisterField(std::vector<TSQLName>{"ElmID", "ElmName"});
        // Keeps out any elements the database holds at or below this id, so the results consist of
        // the rows the test inserted from 2147483601 on.
        gather.FilterCustom(TSQLText::Trusted("\"ElmID\" > 2147483600"));
        // The parameter holds the report's own filter list as a plain object. The cast gives null
        // when there is no object or one of another type, and the id restriction is then left out.
        auto* filters = dynamic_cast<TCustomSQLFilters*>(prmClasses::ParamAsObject(Params()->ItemOfName("FilterData")));
        if (filters != nullptr) filters->FilterSQL(gather, "ElmID", "IDs");
        // The clause is added only for a non-empty text. "{-1}" is not empty, so criteria that
        // match nothing keep the clause and give no rows, instead of falling back to all of them.
        if (!prmDscElmFilter.empty())
            gather.FilterCustom(TSQLText::Trusted("\"ElmID\" = any(cast(?DscElmFilter as integer[]))"));
        // The expected names in the tests are listed in id order and compared as a sequence, so
        // the order is part of the result.
        gather.RegisterOrder(TSQLName("ElmID"));
        return gather.MakeSelectSQL().str();
    }
    void BindDetailParams(TkvcSQLCommand& Command) override {
        TvqeDetailReport::BindDetailParams(Command);
        // The placeholder exists only when DetailSQL added the key clause, hence the check. The
        // keys travel as one text value, which the statement casts to an integer array.
        if (TkvcParam* param = Command.Param("DscElmFilter")) kvFields::WriteAsString(param, prmDscElmFilter);
    }
    void DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) override {
        Fetch.ID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        Names.push_back(kvFields::ReadAsString(Command.Fields()->Items(1)));
    }
};
const TpmrReportTable ElementsReportTable("TrepElements", &TpmrCustomReport::Table);

// A filter row as the filters grid writes it.
std::unique_ptr<TCustomSQLFilter> FilterRow(const std::string& vClass, Integer vID, const std::string& vName,
                                            const std::string& vText, const std::string& vData, Integer vCompare) {
    // The factory picks the concrete class by its registered name, as when rows are read back from
    // text; the caller owns the result.
    std::unique_ptr<TCustomSQLFilter> row = prmSQL::SQLFilterClasses().CreateFilter(vClass);
    row->SetID(vID);
    row->SetName(vName);
    row->SetText(vText);
    row->SetDataString(vData);
    row->SetCompare(vCompare);
    return row;
}

std::string ReadFile(const std::filesystem::path& Path) {
    // Binary mode keeps line ends untouched, which a byte-for-byte comparison needs. A file that
    // cannot be opened reads as an empty text, so a missing copy differs from any file with
    // content.
    std::ifstream file(Path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The members are declared in the order of their dependence: database, connection, transaction.
// They are destroyed in reverse, so the transaction goes before its connection and the connection
// before its database.
class vqeReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and makes the framework skip the test body, so no test
        // runs with a null connection.
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Transaction = Connection->CreateTransaction();
        gTransaction = Transaction.get();
    }
    void TearDown() override { gTransaction = nullptr; }
    // Builds a report the way most tests need it: prepared, with its layouts present and a saved
    // design, if there is one, already read.
    static std::unique_ptr<TrepStockMoves> Made(std::shared_ptr<IMiscParams> Params = nullptr) {
        auto report = rtl::New<TrepStockMoves>(std::move(Params));
        report->Prepare();
        return report;
    }
    void Run(const std::string& SQL) { Connection->Execute(SQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

TEST_F(vqeReportsTest, ParametersReachTheirMembers) {
    const TDateTime from = 45351.0;                   // 2024-02-29
    // The whole part counts days and the fraction is the time of day, so 86399 of 86400 seconds
    // gives the last second of that day.
    const TDateTime to = 45657.0 + 86399.0 / 86400.0; // 2024-12-31 23:59:59
    // Names and values are two parallel lists matched by position, so inserting one needs the
    // other at the same place. The times are day fractions: 0.25 is 06:00 and 0.75 is 18:00. The
    // user is the largest 32-bit integer, to show that nothing is cut.
    std::unique_ptr<TrepStockMoves> report = Made(prmClasses::MakeParams(
        {"User", "Type", "Date", "FromDate", "ToDate", "FromTime", "ToTime", "Department", "Muniments", "MunColors"},
        {TValue::From(Integer(2147483647)), TValue::From(Integer(-3)), TValue::From(to), TValue::From(from),
         TValue::From(to), TValue::From(TDateTime(0.25)), TValue::From(TDateTime(0.75)), TValue::From(Integer(17)),
         TValue::From(std::string("{1,2,2147483647}")), TValue::From(true)}));
    report->GatherReportParams();
    EXPECT_EQ(report->prmUser, 2147483647);
    EXPECT_EQ(report->prmType, -3);
    EXPECT_DOUBLE_EQ(report->prmDate, to);
    EXPECT_DOUBLE_EQ(report->prmFromDate, from);
    EXPECT_DOUBLE_EQ(report->prmToDate, to);
    EXPECT_DOUBLE_EQ(report->prmFromTime, 0.25);
    EXPECT_DOUBLE_EQ(report->prmToTime, 0.75);
    EXPECT_EQ(report->prmDepartment, 17);
    EXPECT_EQ(report->prmMuniments, "{1,2,2147483647}");
    EXPECT_TRUE(report->prmMunColors);
}

TEST_F(vqeReportsTest, EachCacheFlagLoadsItsCacheOnce) {
    // Braces around one flag must make a set holding that flag, not convert its number into
    // something else.
    EXPECT_EQ(TvqeCacheItems{cciUsers}.Count(), 1u);
    Run("insert into \"Users\" (\"ElmID\", \"ElmName\") values (2147483600, 'مدير المخزن')");
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (2147483601, 'قسم المبيعات')");
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\") values (7, 'فاتورة مبيعات')");
    Run("insert into \"Levels\" (\"LvlID\", \"LvlName\") values (3, 'سري')");
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\") values (5, 'رقم الهاتف', 0)");
    // The group's members are element ids in array text. Only the department's id is listed, so
    // the user 2147483600 belongs to no group and gets an empty name below.
    Run("insert into \"ElmGroups\" (\"EmgName\", \"EmgItems\") values ('كبار العملاء', '{2147483601}')");

    std::unique_ptr<TrepStockMoves> report = Made();
    report->InitCacheArrays({cciUsers, cciMuniments, cciLevels, cciDepartments, cciDescriptors, cciEglGroups});
    // Users and departments are different tables but answer through the same lookup, so their ids
    // have to be distinct.
    EXPECT_EQ(report->ElementsCacheItems(2147483600), "مدير المخزن");
    EXPECT_EQ(report->ElementsCacheItems(2147483601), "قسم المبيعات");
    EXPECT_EQ(report->MunimentsArr().at(7), "فاتورة مبيعات");
    EXPECT_EQ(report->LevelsArr().at(3), "سري");
    EXPECT_EQ(report->DescriptorsArr().at(5).Name, "رقم الهاتف");
    EXPECT_EQ(report->DescriptorsArr().at(5).Tag, 0);
    EXPECT_EQ(report->GetEglNames(2147483601), "كبار العملاء");
    EXPECT_EQ(report->GetEglNames(2147483600), "");
    EXPECT_EQ(report->GetEglNames(99999999), "") << "beyond the array";

    // Asked again, no cache reads anew: rows written since stay unseen.
    Run("insert into \"Levels\" (\"LvlID\", \"LvlName\") values (4, 'عام')");
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\") values (8, 'سند قبض')");
    report->InitCacheArrays({cciLevels, cciMuniments});
    EXPECT_EQ(report->LevelsArr().count(4), 0u);
    EXPECT_EQ(report->MunimentsArr().count(8), 0u);
    // Six flags were asked for in the first call and two of them again in the second; the set
    // still holds six.
    EXPECT_EQ(report->CacheLoaded().Count(), 6u);
}

TEST_F(vqeReportsTest, OnlyTheAskedCachesLoad) {
    struct TCase {
        TvqeCacheItem Item;
        int Flag;
    };
    // Each flag is 1 shifted by the position of the item in its enumeration: cciUsers at 0 gives
    // 1, cciEglGroups at 5 gives 32. Reordering the enumeration breaks this table.
    const TCase cases[] = {{cciUsers, 1},       {cciMuniments, 2},    {cciLevels, 4},
                           {cciDepartments, 8}, {cciDescriptors, 16}, {cciEglGroups, 32}};
    Run("insert into \"Levels\" (\"LvlID\", \"LvlName\") values (3, 'سري')");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Flag);
        EXPECT_EQ(1 << static_cast<int>(c.Item), c.Flag);
        // A fresh report per case, since loaded caches stay with their report and would add to the
        // count of the next one.
        std::unique_ptr<TrepStockMoves> report = Made();
        report->InitCacheArrays({c.Item});
        EXPECT_EQ(report->CacheLoaded().Count(), 1u);
        EXPECT_TRUE(report->CacheLoaded().Contains(c.Item));
        // One level row exists, so the size is 1 exactly when the levels were asked for and 0 when
        // another cache was loaded.
        EXPECT_EQ(report->LevelsArr().size(), c.Item == cciLevels ? 1u : 0u);
    }
}

TEST_F(vqeReportsTest, CacheDataTakesOnlyIdentifiers) {
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\") values (9, 'أمر إنتاج')");
    std::unique_ptr<TrepStockMoves> report = Made();
    // Any table with an id and a name column can feed the element cache, here the kinds of
    // documents.
    report->CacheData("Muniments", "MunID", "MunName");
    EXPECT_EQ(report->ElementsCacheItems(9), "أمر إنتاج");
    // Every entry has one unfit name beside two valid ones, so the exception can be put down to
    // that name: a quote in the table, a parenthesis in the id column, an empty name column, a
    // space in the table.
    const std::string bad[][3] = {{"Muniments\"; drop table \"Reports", "MunID", "MunName"},
                                  {"Muniments", "MunID) from \"Users\" --", "MunName"},
                                  {"Muniments", "MunID", ""},
                                  {"Muni ments", "MunID", "MunName"}};
    for (const auto& names : bad) {
        SCOPED_TRACE(names[0] + "/" + names[1] + "/" + names[2]);
        EXPECT_THROW(report->CacheData(names[0], names[1], names[2]), ESQLTextError);
    }
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Reports\""), "0") << "the table is still there";
}

// Works upwards from the weakest source to the strongest and leaves the earlier ones in place, so
// each new answer proves precedence and not just presence.
TEST_F(vqeReportsTest, TheDefaultChainTriesCardSectionJournalKindAndReportInOrder) {
    std::unique_ptr<TrepStockMoves> report = Made();
    const std::vector<TpmrSection*> sections = report->EnumSections();
    ASSERT_FALSE(sections.empty());
    TpmrSection* section = sections.back();
    auto* row = static_cast<TpmrRow*>(report->CreateNewRow(section, nullptr));
    ASSERT_NE(row, nullptr);
    TkvrLayout* layout = report->Groups()->FindLayout("MatName");
    ASSERT_NE(layout, nullptr);
    // The row is handed a plain pointer, so the vector keeps the earlier data objects alive while
    // the row moves on to the next one.
    std::vector<std::unique_ptr<TDON_Object>> data;
    // Gives the row new data with serial 3 and an id of 2^53 + 1. A double cannot hold that
    // number, so a detour through floating point would show as a changed last digit.
    const auto setData = [&](Integer Muniment, Int64 Journal) {
        data.push_back(rtl::New<TDON_Object>(nullptr));
        pmrClasses::FillRowData(data.back().get(), Muniment, Journal, 3, 1, clNone, clNone, false);
        data.back()->Add("ID", Int64{9007199254740993});
        row->SetJData(data.back().get());
    };

    EXPECT_EQ(report->DefaultChainStep(layout, row).Kind, vckNone) << "nothing named";
    EXPECT_EQ(report->DefaultChainStep(layout, nullptr).Kind, vckNone) << "no row";

    report->Chain = "StockReport";
    EXPECT_EQ(report->DefaultChainStep(layout, row).Kind, vckReportChain);
    EXPECT_EQ(report->DefaultChainStep(layout, row).SeedName, "StockReport");

    // Journal 0 means the row has none, so the step falls to the kind of document, 12. It already
    // outranks the report's own chain, which is still set.
    setData(12, 0);
    TvqeChainStep step = report->DefaultChainStep(layout, row);
    EXPECT_EQ(step.Kind, vckMuniment);
    EXPECT_EQ(step.Muniment, 12);
    EXPECT_EQ(step.Serial, 3);
    EXPECT_EQ(step.ID, 9007199254740993);

    // The same kind, but now with a journal, which wins. The number is beyond 32 bits, so it also
    // shows that journals are carried as 64-bit values.
    setData(12, 5000000000);
    step = report->DefaultChainStep(layout, row);
    EXPECT_EQ(step.Kind, vckJournal);
    EXPECT_EQ(step.Journal, 5000000000);

    // A chain on the section is used as the seed name unchanged, unlike the layout's chain further
    // down.
    section->SetChain("BillsJournal");
    step = report->DefaultChainStep(layout, row);
    EXPECT_EQ(step.Kind, vckSectionSeed);
    EXPECT_EQ(step.SeedName, "BillsJournal");

    // A chain on the layout outranks everything set so far and names a card: "Card" is appended,
    // so "Materials" becomes "MaterialsCard".
    layout->SetChain("Materials");
    step = report->DefaultChainStep(layout, row);
    EXPECT_EQ(step.Kind, vckCardSeed);
    EXPECT_EQ(step.SeedName, "MaterialsCard");
    EXPECT_EQ(step.ID, 9007199254740993);
}

TEST_F(vqeReportsTest, DescriptorLayoutsAreNumberedByIdWithClassesByType) {
    // The types choose the layout class: 0 text, 1 boolean, 2 currency, 4 date and time.
    // Descriptor 6 lists two classes and must still appear under "Materials"; descriptor 7 belongs
    // to "Workflow" alone.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
        "(5, 'رقم الهاتف', 0, '{Materials}'), (6, 'مستورد', 1, '{Elements,Materials}'), "
        "(8, 'سعر الجملة', 2, '{Materials}'), (9, 'تاريخ الانتهاء', 4, '{Materials}'), "
        "(7, 'مسار العمل', 0, '{Workflow}')");
    struct TCase {
        Integer Base;
        Integer Tag5;
    };
    // The second case shows that base 0 switches tags off: descriptor 5 has tag 0, while its
    // Number() stays 5 in both cases.
    for (const TCase c : {TCase{1000, 1005}, TCase{0, 0}}) {
        SCOPED_TRACE(c.Base);
        gDescBase = c.Base;
        auto report = rtl::New<TrepMaterials>();
        report->Prepare();
        TkvrLayout* phone = report->Groups()->FindLayout("Dcv5Materials");
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(phone->Number(), 5);
        EXPECT_EQ(phone->Tag(), c.Tag5);
        EXPECT_EQ(phone->Guid(), "Materials");
        EXPECT_EQ(phone->Title(), "رقم الهاتف");
        EXPECT_NE(dynamic_cast<TpmrTextLayout*>(phone), nullptr);
        EXPECT_NE(dynamic_cast<TpmrBooleanLayout*>(report->Groups()->FindLayout("Dcv6Materials")), nullptr);
        EXPECT_NE(dynamic_cast<TpmrCurrencyLayout*>(report->Groups()->FindLayout("Dcv8Materials")), nullptr);
        EXPECT_NE(dynamic_cast<TpmrDateTimeLayout*>(report->Groups()->FindLayout("Dcv9Materials")), nullptr);
        EXPECT_EQ(report->Groups()->FindLayout("Dcv7Materials"), nullptr) << "another class";
        EXPECT_EQ(report->Groups()->FindLayout("Dcv7Workflow"), nullptr);
    }
    // The base is shared by every TrepMaterials, so it is put back for the tests that follow.
    gDescBase = 0;
}

TEST_F(vqeReportsTest, GatherDescSQLJoinsOnlyTheDescriptorsTheDesignShows) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
        "(5, 'رقم الهاتف', 0, '{Materials}'), (6, 'مستورد', 1, '{Materials}')");
    Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (2147483647, 'مادة')");
    // Three values for one record: the wanted one, one for the same descriptor under another
    // class, and one for a descriptor the design does not show. Only the first may come back.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\") values "
        "('Materials', 2147483647, 5, '0555 123 456'), ('Elements', 2147483647, 5, 'other class'), "
        "('Materials', 2147483647, 6, 'True')");
    {
        // The first report exists only to save a design with one descriptor cell. The second one
        // reads that design in Prepare, and its joins depend on it.
        auto report = rtl::New<TrepMaterials>();
        report->Prepare();
        auto* rows = static_cast<TpmrDesignRows*>(report->EnumSections().back()->DesignRows());
        rows->Add();
        report->Groups()->FindLayout("Dcv5Materials")->CreateDesignCell(rows->First(), true);
        report->Profiler()->SaveReport();
    }
    auto report = rtl::New<TrepMaterials>();
    report->Prepare();
    TSQLGather gather;
    gather.Create(TSQLName("Elements"));
    gather.RegisterField(TSQLName("ElmID"));
    // The result is the number of descriptors joined: of 5 and 6 only 5 has a cell in the design,
    // so it is 1. The last argument is the column the descriptor data is joined to.
    EXPECT_EQ(report->GatherDescSQL(gather, "Materials", "Materials", TSQLName(TSQLText("\"Elements\".\"ElmID\""))), 1);
    const std::string sql = gather.MakeSelectSQL().str();
    EXPECT_NE(sql.find("\"Dcv5Materials\""), std::string::npos) << sql;
    EXPECT_EQ(sql.find("Dcv6Materials"), std::string::npos) << "not shown by the design";
    EXPECT_EQ(sql.find("0555"), std::string::npos) << "nothing pasted";
    std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(sql);
    // The gathered statement leaves placeholders for the report to fill, so this has to come after
    // GatherDescSQL and before Execute.
    report->BindDescParams(*command);
    ASSERT_TRUE(command->Execute(true));
    ASSERT_FALSE(command->Done());
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->FieldByName("Dcv5Materials")), "0555 123 456");
    EXPECT_THROW(report->GatherDescSQL(gather, "Materials\"; drop table x --", "Materials", TSQLName("ElmID")),
                 ESQLTextError);
}

TEST_F(vqeReportsTest, TheReportNameIsTheClassLessItsFirstLetterOrTheKindsGuid) {
    // "TrepStockMoves" without its first letter. The name is the key of the saved design in
    // "Reports", so renaming a report class loses sight of its designs.
    EXPECT_EQ(Made()->ReportName(), "repStockMoves");
    const std::string guid = "{0B5C6D7E-8F90-4A1B-9C2D-3E4F5A6B7C8D}";
    EXPECT_EQ(Made(prmClasses::MakeParams({"MunGuid"}, {TValue::From(guid)}))->ReportName(), guid);
    // A kind without a guid passes an empty text, which counts as no guid at all.
    EXPECT_EQ(Made(prmClasses::MakeParams({"MunGuid"}, {TValue::From(std::string())}))->ReportName(), "repStockMoves");
}

TEST_F(vqeReportsTest, ADesignIsSavedIntoReportsListedAndReadBack) {
    {
        std::unique_ptr<TrepStockMoves> report = Made();
        report->SetNote("حركة المواد خلال الفترة ٢٠٢٤/٠٢/٢٩");
        report->Profiler()->SaveReport();
        report->SetNote("نسخة ثانية");
        report->Profiler()->SaveReport(); // the same design: replaced, not added
    }
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Reports\""), "1");
    EXPECT_EQ(Scalar(*Connection, "select \"RepName\" from \"Reports\""), "repStockMoves");
    // Prepare reads the saved design, so the second note proves both the replacement and the
    // loading.
    std::unique_ptr<TrepStockMoves> again = Made();
    EXPECT_EQ(again->Note(), "نسخة ثانية");
    const std::unique_ptr<TStringList> designs = again->Profiler()->EnumReports();
    ASSERT_EQ(designs->Count(), 1);
    // EnumReports lists the designs of this report by their extension, since the report name is
    // common to them.
    EXPECT_EQ(designs->Strings(0), static_cast<TpmrCustomVQLProfiler*>(again->Profiler())->ReportExt());
}

TEST_F(vqeReportsTest, ExportThenImportRoundTripsDesignsByteForByte) {
    {
        std::unique_ptr<TrepStockMoves> report = Made();
        // The long mixed text makes a design of several thousand characters, so a length limit or
        // a recoding on the way to the file and back would be noticed.
        report->SetNote("تقرير طويل " + std::string(5000, 'x'));
        report->Profiler()->SaveReport();
    }
    // A second design of the same report, differing only in its extension. Its data is bare text
    // rather than a saved design, and must be carried as it stands.
    Run("insert into \"Reports\" (\"RepName\", \"RepExt\", \"RepData\") values ('repStockMoves', 'A4', 'نص')");
    Run("insert into \"Reports\" (\"RepName\", \"RepExt\", \"RepData\") values ('../../etc', '', 'x')");
    kvtest::TempDir first;
    kvtest::TempDir second;
    EXPECT_EQ(vqeReports::ExportReports(*Transaction, first.Path().string()), 2)
        << "the name leaving the folder is skipped";
    // Emptied so that what is read below can only have come from the files.
    Run("delete from \"Reports\"");
    EXPECT_EQ(vqeReports::ImportReports(*Transaction, first.Path().string()), 2);
    EXPECT_EQ(Scalar(*Connection, "select \"RepData\" from \"Reports\" where \"RepExt\" = 'A4'"), "نص");
    // The same count as the first export, together with the loop below finding each file's twin,
    // makes the two folders equal.
    EXPECT_EQ(vqeReports::ExportReports(*Transaction, second.Path().string()), 2);
    for (const auto& entry : std::filesystem::directory_iterator(first.Path().string())) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(second.Path() / entry.path().filename()));
    }
    std::unique_ptr<TrepStockMoves> loaded = Made();
    EXPECT_EQ(loaded->Note(), "تقرير طويل " + std::string(5000, 'x'));
}

TEST_F(vqeReportsTest, SeedsAreExportedOnlyInDebugMode) {
    kvtest::TempDir dir;
    const std::string file = (dir.Path() / "seeds.json").string();
    // DebugMode is global to the process. It is set explicitly before each call and switched off
    // again, so the result does not depend on earlier tests or reach later ones.
    prmClasses::DebugMode = false;
    EXPECT_FALSE(vqeReports::ExportSeeds(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    prmClasses::DebugMode = true;
    EXPECT_TRUE(vqeReports::ExportSeeds(file));
    prmClasses::DebugMode = false;
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.front(), '[');
    EXPECT_NE(text.find(']'), std::string::npos);
}

TEST_F(vqeReportsTest, ADetailReportHasOneRowPerRowOfItsStatementWithItsBalance) {
    // The large amounts have 18 digits, more than a double keeps exactly. The lines are inserted
    // out of id order, and the last one is of kind 8, which the bound parameter must leave out.
    Run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\", \"JurDebit\", "
        "\"JurCredit\") values "
        "(9007199254740993, 7, 1, 'قيد افتتاحي', 99999999999999.9999, 0), "
        "(5000000000, 7, 2, 'قيد تسوية', 0, 99999999999999.9999), "
        "(5000000001, 7, 3, 'قيد', 12.3456, 0.0001), "
        "(5000000002, 8, 4, 'نوع آخر', 1, 0)");
    auto report = rtl::New<TrepJournalLines>();
    report->Muniment = 7;
    report->Prepare();
    EXPECT_EQ(report->ReportMode(), rmDetail);
    ASSERT_NE(report->Detail(), nullptr);
    EXPECT_EQ(report->Groups()->FindLayout("NoneDebit"), nullptr) << "no balance, no layouts";
    auto* rows = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows());
    // Cells are made for layouts that have a cell in the design, so the four layouts are placed in
    // a design row before Generate; FindCell relies on them afterwards.
    rows->Add();
    for (const char* name : {"JurName", "JurDebit", "JurCredit", "JurBalance"}) {
        TkvrLayout* layout = report->Groups()->FindLayout(name);
        ASSERT_NE(layout, nullptr) << name;
        layout->CreateDesignCell(rows->First(), true);
    }
    EXPECT_NE(dynamic_cast<TpmrCurrencyLayout*>(report->Groups()->FindLayout("JurBalance")), nullptr);
    report->Generate();

    struct TLine {
        Int64 ID;
        const char* Name;
        const char* Debit;
        const char* Credit;
        const char* Balance;
    };
    // In id order, not insertion order. The balance is debit less credit: 12.3456 - 0.0001 =
    // 12.3455, and a line with only a credit goes negative.
    const TLine lines[] = {{5000000000, "قيد تسوية", "0", "99999999999999.9999", "-99999999999999.9999"},
                           {5000000001, "قيد", "12.3456", "0.0001", "12.3455"},
                           {9007199254740993, "قيد افتتاحي", "99999999999999.9999", "0", "99999999999999.9999"}};
    std::vector<TpmrRow*> detail;
    // The items may hold rows of other sections, so the detail rows are picked out by their
    // section.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == report->Detail()) detail.push_back(static_cast<TpmrRow*>(row));
    // Fatal, because the loop below indexes the expected lines by the position of the row.
    ASSERT_EQ(detail.size(), std::size(lines));
    for (size_t i = 0; i < detail.size(); ++i) {
        SCOPED_TRACE(lines[i].Name);
        TpmrRow* row = detail[i];
        EXPECT_EQ(row->ID(), lines[i].ID);
        EXPECT_EQ(row->Journal(), lines[i].ID);
        EXPECT_EQ(row->Muniment(), 7);
        EXPECT_EQ(row->Serial(), 2);
        EXPECT_EQ(row->FindCell("JurName")->AsString(), lines[i].Name);
        // Amounts are compared as currency values parsed from text, which avoids the rounding a
        // floating literal would bring in.
        EXPECT_EQ(row->FindCell("JurDebit")->AsCurrency(), rtl::StrToCurr(lines[i].Debit));
        EXPECT_EQ(row->FindCell("JurCredit")->AsCurrency(), rtl::StrToCurr(lines[i].Credit));
        EXPECT_EQ(row->FindCell("JurBalance")->AsCurrency(), rtl::StrToCurr(lines[i].Balance));
    }

    // Without a statement the report has no rows, and it runs again cleanly.
    auto empty = rtl::New<TrepJournalLines>();
    empty->SQL.clear();
    empty->Prepare();
    // The design gets a cell as well, so the missing rows can only be due to the empty statement.
    empty->Groups()->FindLayout("JurName")->CreateDesignCell(
        static_cast<TpmrDesignRows*>(empty->Detail()->DesignRows())->Add(), true);
    empty->Generate();
    for (TkvrRow* row = empty->Items()->First(); row != nullptr; row = row->Next())
        EXPECT_NE(row->Section(), empty->Detail());
}

TEST_F(vqeReportsTest, ApplyChainSetsTheChainOfTheNamedLayoutsThatExist) {
    auto report = rtl::New<TrepJournalLines>();
    report->Prepare();
    // An unknown and an empty name stand among the good ones: they are passed over without
    // stopping the rest.
    report->ApplyChain({"JurDebit", "JurCredit", "NoSuchLayout", ""}, "Accounts");
    EXPECT_EQ(report->Groups()->FindLayout("JurDebit")->Chain(), "Accounts");
    EXPECT_EQ(report->Groups()->FindLayout("JurCredit")->Chain(), "Accounts");
    EXPECT_EQ(report->Groups()->FindLayout("JurBalance")->Chain(), "");
    EXPECT_EQ(report->Groups()->FindLayout("JurName")->Chain(), "");
    // An empty chain is not ignored but takes the earlier one away.
    report->ApplyChain({"JurDebit"}, "");
    EXPECT_EQ(report->Groups()->FindLayout("JurDebit")->Chain(), "");
}

TEST_F(vqeReportsTest, ACellsOwnKeyOpensTheCardBeforeTheRowsID) {
    std::unique_ptr<TrepStockMoves> report = Made();
    auto* row = static_cast<TpmrRow*>(report->CreateNewRow(report->EnumSections().back(), nullptr));
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", Int64{42});
    row->SetJData(data.get());
    TkvrLayout* layout = report->Groups()->FindLayout("MatName");
    layout->SetChain("Materials");
    EXPECT_EQ(report->DefaultChainStep(layout, row).ID, 42);
    // The optional third argument is the cell's own key. While the layout names a card it replaces
    // the row's id of 42.
    EXPECT_EQ(report->DefaultChainStep(layout, row, 9007199254740993).ID, 9007199254740993);
    layout->SetChain("");
    // With the layout's chain gone the step takes the row's id again, although a cell key is still
    // passed.
    EXPECT_EQ(report->DefaultChainStep(layout, row, 9007199254740993).ID, 42) << "only a card takes the cell's key";
    // The data object is declared after the report and so destroyed first; the row must let go of
    // it before that.
    row->SetJData(nullptr);
}

TEST_F(vqeReportsTest, ADescriptorFilterRowKeepsOnlyTheMatchingRecords) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(21, 'اللون', 'C', 100, 'List', '', 1, '{Elements}'), "
        "(22, 'الوزن', 'W', 2, 'Number', '', 2, '{Elements}'), "
        "(23, 'تاريخ الفحص', 'D', 3, 'Date', '', 3, '{Elements}')");
    // A small tree: 31 lies under 30, while 32 stands on its own. A criterion on 30 must therefore
    // also accept records whose value is 31.
    Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") "
        "values (30, 'أحمر', 21, 0, 1), (31, 'قرمزي', 21, 30, 2), (32, 'أزرق', 21, 0, 3)");
    Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (2147483601, 'مادة حمراء'), "
        "(2147483602, 'مادة زرقاء'), (2147483603, 'مادة بلا واصفات'), (2147483604, 'مادة قرمزية ثقيلة')");
    // The weight 7 of the first element tells numbers from text: as text "7" sorts after "10", as
    // a number it is below. The last row gives the third element a matching value, but in another
    // class, so it must not count.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Elements', 2147483601, 0, 21, '31'), ('Elements', 2147483601, 1, 22, '7'), "
        "('Elements', 2147483602, 0, 21, '32'), ('Elements', 2147483602, 1, 22, '12'), "
        "('Elements', 2147483604, 0, 21, '31'), ('Elements', 2147483604, 1, 22, '20'), "
        "('Elements', 2147483604, 2, 23, '2024-02-29'), "
        "('Contacts', 2147483603, 0, 21, '30')");
    // In id order from 2147483601 to 2147483604; the expected lists below keep that order.
    const std::string red = "مادة حمراء", blue = "مادة زرقاء", none = "مادة بلا واصفات", heavy = "مادة قرمزية ثقيلة";
    // Holds the arguments of FilterRow in their order.
    struct TRow {
        const char* Class;
        Integer ID;
        const char* Name;
        std::string Text, Data;
        // In the cases below 0 asks for the value itself, or a list item with its subtree, 1 for
        // greater values, and 5 for records outside the item.
        Integer Compare;
    };
    // Take the weight case: item 30 leaves 2147483601 and 2147483604, with weights 7 and 20, and
    // above 10 only the second remains. The outside case gives only 2147483602, not 2147483603,
    // which has no value for the colour in this class.
    const struct {
        const char* Name;
        std::vector<TRow> Rows;
        // Covers the descriptor criteria alone. In the id range case it still lists both records,
        // since "2147483602-" is applied by the statement and reduces only the names.
        std::string Keys; // the report's key text
        std::vector<std::string> Expected;
    } cases[] = {
        {"no rows", {}, "", {red, blue, none, heavy}},
        {"a list item matches its subtree, in the elements' data only",
         {{"TElmDscFilter", 21, "Dsc.21.3300", "أحمر", "30", 0}}, "{2147483601,2147483604}", {red, heavy}},
        {"and a weight above 10", {{"TElmDscFilter", 21, "Dsc.21.3300", "أحمر", "30", 0},
                                   {"TElmDscFilter", 22, "Dsc.22.3300", "10", "", 1}},
         "{2147483604}", {heavy}},
        {"outside the list item", {{"TElmDscFilter", 21, "Dsc.21.3300", "أحمر", "30", 5}}, "{2147483602}", {blue}},
        {"a typed date, bound", {{"TElmDscFilter", 23, "Dsc.23.3300", "2024-02-29", "", 0}}, "{2147483604}", {heavy}},
        {"nothing matches", {{"TElmDscFilter", 22, "Dsc.22.3300", "100", "", 1}}, "{-1}", {}},
        {"an empty value is no criterion", {{"TElmDscFilter", 22, "Dsc.22.3300", "", "", 1}}, "", {red, blue, none, heavy}},
        {"with an id range of the same rows", {{"TElmDscFilter", 21, "Dsc.21.3300", "أحمر", "30", 0},
                                               {"TvqeIDsFilter", 0, "IDs", "2147483602-", "", 0}},
         "{2147483601,2147483604}", {heavy}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqlFilterDataList rows;
        for (const TRow& row : c.Rows) rows.Add(FilterRow(row.Class, row.ID, row.Name, row.Text, row.Data, row.Compare));
        // The rows go in as text, so the case also covers reading them back into filter objects by
        // class name.
        auto report = rtl::New<TrepElements>(prmClasses::MakeParams({"Filters"}, {TValue::From(rows.GetAsString())}));
        EXPECT_EQ(report->CriteriaRuns, c.Rows.empty() ? 0 : 1);
        EXPECT_EQ(report->prmDscElmFilter, c.Keys);
        EXPECT_EQ(report->Params()->GetParam("DscElmFilter")->GetAsString(), c.Keys);
        // Compares addresses: the parameter must point at the report's own list, the one DetailSQL
        // looks up to apply the id range.
        EXPECT_EQ(prmClasses::ParamAsObject(report->Params()->ItemOfName("FilterData")), &report->Filters());
        EXPECT_EQ(report->Filters().Count(), static_cast<Integer>(c.Rows.size()));
        report->Prepare();
        report->Generate();
        EXPECT_EQ(report->Names, c.Expected);
    }

    // Criteria of a descriptor value grid come as "Descriptors" (tag 0): they
    // are criteria too, but not of filter 3300.
    TvqlDSCDataList grid;
    // Descriptor 22 with the same kind of criterion as above, but without a filter number. The
    // hook runs once for it, yet EnumDscIDs finds nothing for 3300 and the key text stays empty.
    grid.Add(22, "10", "", 1);
    auto report = rtl::New<TrepElements>(prmClasses::MakeParams({"Descriptors"}, {TValue::From(grid.GetAsString())}));
    EXPECT_EQ(report->CriteriaRuns, 1);
    EXPECT_EQ(report->DscFilters().Count(), 1);
    EXPECT_EQ(report->prmDscElmFilter, "");

    // A date that is no date stops the report instead of widening it.
    TvqlFilterDataList bad;
    // The 30th of February does not exist and other text follows it, so the conversion fails. The
    // exception already leaves rtl::New, before any report could show unfiltered rows.
    bad.Add(FilterRow("TElmDscFilter", 23, "Dsc.23.3300", "2024-02-30'; drop table x; --", "", 0));
    EXPECT_THROW(rtl::New<TrepElements>(prmClasses::MakeParams({"Filters"}, {TValue::From(bad.GetAsString())})),
                 EConvertError);
    // The eight values inserted at the start: two each for the first two elements, three for the
    // fourth, one under "Contacts".
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"DscData\""), "8");

}

// Needs no database, so it runs outside the fixture on a bare row.
TEST(vqeReportsHelpers, TheRefIDOfARowIsItsReferencedRecordElseItsID) {
    auto row = rtl::New<TpmrRow>();
    EXPECT_EQ(TpmrRowHelper::RefID(*row), 0) << "no data";
    auto data = rtl::New<TDON_Object>(nullptr);
    data->Add("ID", Int64{9007199254740993});
    row->SetJData(data.get());
    EXPECT_EQ(TpmrRowHelper::RefID(*row), 9007199254740993);
    // This overload writes the kind and journal of a document. Journal 5000000000 does not become
    // the reference, the row's own id stays.
    pmrClasses::FillRowData(data.get(), 12, 5000000000, 1, 0, clNone, clNone, false);
    EXPECT_EQ(TpmrRowHelper::RefID(*row), 9007199254740993) << "a document row refers to itself";
    // This overload names a class and a record instead, and that record takes precedence over the
    // "ID" of 9007199254740993 still in the same object.
    pmrClasses::FillRowData(data.get(), "Elements", Int64{9007199254740995});
    EXPECT_EQ(TpmrRowHelper::RefID(*row), 9007199254740995);
    // The row was created first and outlives the data, so the pointer is cleared before the data
    // goes.
    row->SetJData(nullptr);
}

TEST(vqeReportsHelpers, AListIsWrittenAsAJsonObjectAndItsItemsAsAnArray) {
    TVQLDataList list;
    EXPECT_EQ(TVQLItemsHelper::AsJsonArray(list), "[]");
    // The second text holds a quote and brackets, characters that JSON itself uses, so wrong
    // escaping would spoil the array or the reading back.
    const std::string texts[] = {"المستودع الرئيسي", "quote \" and [brackets]"};
    Integer data = 2147483647;
    for (const std::string& text : texts) {
        auto item = rtl::New<TVQLDataItem>();
        item->SetText(text);
        // Counts down, so the first item carries 2147483647 and the second 2147483646; the list
        // then takes over the item.
        item->SetData(data--);
        list.Add(std::move(item));
    }
    const std::string array = TVQLItemsHelper::AsJsonArray(list);
    // The array adds only the brackets and a comma with a line break between items; the items are
    // exactly what the object writer gives for them.
    EXPECT_EQ(array, "[" + prmJson::jsonWriteObject(list.GetItem(0)) + ",\n" +
                         prmJson::jsonWriteObject(list.GetItem(1)) + "]");
    EXPECT_NE(array.find("المستودع الرئيسي"), std::string::npos) << array;
    EXPECT_NE(array.find("2147483647"), std::string::npos) << array;
    EXPECT_NE(array.find("2147483646"), std::string::npos) << array;
    EXPECT_EQ(TVQLItemsHelper::AsJsonObject(list), prmJson::jsonWriteObject(&list));
    // Each element reads back into an item of the same values.
    auto back = rtl::New<TVQLDataItem>();
    prmJson::jsonReadObject(back.get(), prmJson::jsonWriteObject(list.GetItem(1)));
    EXPECT_EQ(back->Text(), texts[1]);
    EXPECT_EQ(back->Data(), 2147483646);
}

} // namespace
