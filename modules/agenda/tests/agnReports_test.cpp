// The agenda's reports on a firm database of the test PostgreSQL with the
// agenda schema, run by the report engine under the logged-in administrator
// (or a clerk): contacts, SMS messages, queue tickets, appointments, e-mails,
// works, supports with their subscriptions, and CRM items; their parameters,
// conditions, cells and drill-downs, and a report printed to PDF.
#include "modules/agenda/agnReports.h"

#include "modules/agenda/agnSeeds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// A contact group "عملاء الرياض" with two contacts, a contact outside it;
// a clerk without the admin flag.
class TagnReportsTest : public ::testing::Test {
protected:
    // The rows are written through Admin before the login, so the session starts on a firm that
    // already has its contacts and the clerk.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The password is stored as the hash made by vqeSessions, and LogIn sends the plain "pw"
        // for it.
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
                     "values ('clerk', 'clerk', false, '" +
                         vqeSessions::HashPassword("pw") + "')");
        Group = Id("insert into \"Contacts\" (\"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmLocation\") values "
                   "('عملاء الرياض', '1', true, 'الرياض') returning \"ElmID\"");
        // The ampersand in the location is there for the map link: unencoded, it would end the
        // query in the URL.
        First = Id("insert into \"Contacts\" (\"ElmName\", \"ElmCode\", \"ElmParent\", \"ElmLocation\") values "
                   "('مؤسسة النور', '11', " +
                   std::to_string(Group) + ", 'حي العليا & شارع التحلية') returning \"ElmID\"");
        Second = Id("insert into \"Contacts\" (\"ElmName\", \"ElmCode\", \"ElmParent\") values ('شركة الأمل', '12', " +
                    std::to_string(Group) + ") returning \"ElmID\"");
        Outside = Id("insert into \"Contacts\" (\"ElmName\", \"ElmCode\") values ('خارج المجموعة', '2') returning "
                     "\"ElmID\"");
        LogIn();
    }
    // The two entries are reached by reference and outlive a test, while the lambdas that tests
    // put there capture local variables. They are replaced here so that no later test calls into a
    // dead frame. Sessions and caches are cleared because the next test has a firm database of its
    // own.
    void TearDown() override {
        agnReports::OpenURLEntry() = [](const std::string&) {};
        agnReports::ShowWorkEntry() = nullptr;
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::prmCaches()->Clear();
    }
    // For the contacts' keys, which are held as Integer; stoi throws on a key beyond 32 bits.
    Integer Id(const std::string& vSQL) { return std::stoi(Scalar(*Admin, vSQL)); }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    // Replaces the running session by a new one. Without an argument it is the administrator's;
    // another login takes the same connection parameters with its own name and the password "pw".
    // A test can switch users halfway, and the rows already written stay.
    void LogIn(const std::string& vLogin = vqetest::sAdminName) {
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        ASSERT_TRUE(Session->Connect(params));
        ASSERT_NE(agnAgent(), nullptr);
    }

    // Builds a report's parameters from name and value pairs. An empty list stands for a report
    // without conditions.
    static std::shared_ptr<IMiscParams> Params(std::initializer_list<std::pair<const char*, TValue>> vValues = {}) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->AddValue(name, value);
        return params;
    }
    // The texts of one layout over the detail rows, joined by ",".
    template <typename T>
    std::string Column(const std::string& vLayout, std::shared_ptr<IMiscParams> vParams = nullptr,
                       const std::vector<std::string>& vMore = {}) {
        // vMore names further layouts to show beside vLayout. Their cells are not returned, but a
        // report can depend on which layouts are shown, so some tests ask for the same column with
        // and without company.
        std::unique_ptr<T> report = rtl::New<T>(vParams ? vParams : Params());
        std::vector<std::string> layouts{vLayout};
        layouts.insert(layouts.end(), vMore.begin(), vMore.end());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", layouts);
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        // The comma is added only once the text has content. Cells "a", "" give "a,", but "", "b"
        // give "b", and a single empty cell reads the same as no rows at all. A test that must
        // tell these apart has to look at the dump itself.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            text += (text.empty() ? "" : ",") + row->Cell(vLayout);
        return text;
    }

    // Declared before Admin so that the connection is destroyed before the database object.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    // Keys of the four contacts, set in SetUp. They are inserted in this order, so the keys
    // ascend.
    Integer Group = 0, First = 0, Second = 0, Outside = 0;
};

// Plain text functions, hence TEST without the fixture and without a database.
TEST(agnReportsTexts, IdArraysAndTicketRangesAreReadAsWholeNumbersOnly) {
    // Braces and outer blanks are optional, and an empty list is a valid one. One bad element
    // spoils the whole list: "{1,,2}" gives {-1} and not {1,2}. The difference matters, because an
    // empty array means no condition while -1 is a key that matches no contact.
    const struct {
        const char* Text;
        std::vector<Int64> IDs;
    } arrays[] = {
        {"{12,15,16}", {12, 15, 16}}, {" 7 ", {7}}, {"", {}}, {"{}", {}}, {"{-1}", {-1}},
        {"{1,2) or 1=1 --", {-1}},    {"1;drop table x", {-1}}, {"{1,,2}", {-1}},
    };
    for (const auto& item : arrays) {
        SCOPED_TRACE(item.Text);
        EXPECT_EQ(agnReports::ParseIDArray(item.Text), item.IDs);
    }
    // A bound of 0 means open: "7-" is from 7 upwards and "-7" up to 7. A single number sets both
    // bounds. A bound that is no number reads as 0, so "x-9" keeps its upper bound and "abc" is no
    // range at all.
    const struct {
        const char* Text;
        Int64 From, To;
    } ranges[] = {{"7", 7, 7}, {"7-", 7, 0}, {"-7", 0, 7}, {"3-7", 3, 7}, {"abc", 0, 0}, {"0", 0, 0}, {"x-9", 0, 9}};
    for (const auto& item : ranges) {
        SCOPED_TRACE(item.Text);
        EXPECT_EQ(agnReports::ParseFromTo(item.Text), std::make_pair(item.From, item.To));
    }
    // One day and five minutes: the hours run on past 24 instead of turning into days.
    EXPECT_EQ(agnReports::PeriodText(rtl::EncodeDateTime(2026, 3, 1, 10, 0, 0, 0), rtl::EncodeDateTime(2026, 3, 2, 10, 5, 0, 0)),
              "24:05");
    EXPECT_EQ(agnReports::PeriodText(rtl::EncodeDateTime(2026, 3, 2, 10, 5, 0, 0), rtl::EncodeDateTime(2026, 3, 1, 10, 0, 0, 0)),
              "24:05")
        << "an end before the start reads as the reverse";
    // The text is percent-encoded as UTF-8, a space as %20 and the ampersand as %26, so the whole
    // address stays inside the query parameter.
    EXPECT_EQ(agnReports::MapSearchURL("حي العليا & شارع"),
              "https://www.google.com/maps/search/?api=1&query=%D8%AD%D9%8A%20%D8%A7%D9%84%D8%B9%D9%84%D9%8A%D8%A7%20%26%"
              "20%D8%B4%D8%A7%D8%B1%D8%B9");
}

TEST_F(TagnReportsTest, TheContactsArrayHoldsTheSubtreeAndAnUnknownContactMatchesNone) {
    // The array is ready once the report is constructed; the report is not run here. Parsing it
    // back compares keys and not the text's form.
    const auto arrayOf = [&](Integer vContact) {
        std::unique_ptr<TrepSMSs> report = rtl::New<TrepSMSs>(Params({{"Contact", TValue::From(vContact)}}));
        return agnReports::ParseIDArray(report->prmContactsArr);
    };
    std::vector<Int64> tree = arrayOf(Group);
    // Sorted because the order inside the array is not part of the rule; the expected keys ascend
    // as SetUp inserted them.
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (std::vector<Int64>{Group, First, Second}));
    // A contact without children gives an array of itself alone.
    EXPECT_EQ(arrayOf(First), std::vector<Int64>{First});
    EXPECT_EQ(arrayOf(987654), std::vector<Int64>{-1});
    EXPECT_EQ(rtl::New<TrepSMSs>(Params())->prmContactsArr, "") << "Contact 0: no array";
}

TEST_F(TagnReportsTest, TheContactsReportWalksTheTreeWithGroupsOnGrey) {
    std::unique_ptr<TrepContacts> report = rtl::New<TrepContacts>(Params());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"CntCode", "CntName", "CntParent", "CntLocation"});
    const kvtest::TReportDump dump = runner.Run();
    std::string text;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        text += row->Cell("CntCode") + ":" + row->Cell("CntParent") + ":" + row->Data("Color") + ";";
    // Read as code, parent and colour. Only the contact marked as a group has the grey 15658734;
    // the contact outside the group has no parent either but keeps the colour of the plain rows.
    EXPECT_EQ(text, "1::15658734;11:عملاء الرياض:536870911;12:عملاء الرياض:536870911;2::536870911;")
        << "each contact after its parent";

    // The location cell opens the map search for its text, URL-encoded.
    std::string opened;
    // Catches the URL instead of opening it.
    agnReports::OpenURLEntry() = [&](const std::string& vURL) { opened = vURL; };
    TkvrCell* location = nullptr;
    // The rows stay in the report after the run. The search stops at the first location with an
    // ampersand, which is the one of the contact with code 11.
    for (TkvrRow* row = report->Items()->First(); row != nullptr && location == nullptr; row = row->Next())
        if (TkvrCell* cell = static_cast<TpmrRow*>(row)->FindCell("CntLocation"); cell != nullptr && cell->AsString().find('&') != std::string::npos)
            location = cell;
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(location->ExecuteAction());
    EXPECT_EQ(opened, agnReports::MapSearchURL("حي العليا & شارع التحلية"));
    EXPECT_NE(opened.find("%26"), std::string::npos);
}

TEST_F(TagnReportsTest, SMSsCoverTheWholeLastDayAndAClerkSeesOnlyHisOwnSessions) {
    // The times sit at the edges of the range tested below: 23:30 on the last day must be in,
    // 00:10 on the next day must be out.
    Exec(*Admin, "insert into \"SMSs\" (\"SmsNumber\", \"SmsMessage\", \"SmsContact\", \"SmsCreateDate\") values "
                 "('0500000001', 'أول', " + std::to_string(First) + ", '2026-03-01 08:00'), "
                 "('0500000002', 'ثاني', " + std::to_string(Second) + ", '2026-03-02 23:30'), "
                 "('0500000003', 'ثالث', null, '2026-03-03 00:10')");
    // Both are dates without a time, so ToDate is midnight at the start of 2 March. A plain
    // comparison with it would lose the message of 23:30.
    const TDateTime from = rtl::EncodeDate(2026, 3, 1), to = rtl::EncodeDate(2026, 3, 2);
    EXPECT_EQ(Column<TrepSMSs>("SmsMessage", Params({{"FromDate", TValue::From(from)}, {"ToDate", TValue::From(to)}})),
              "أول,ثاني")
        << "both dates: the range with the whole last day";
    // With FromDate alone the range has no end, so the message of 3 March comes too.
    EXPECT_EQ(Column<TrepSMSs>("SmsMessage", Params({{"FromDate", TValue::From(to)}})), "ثاني,ثالث");
    EXPECT_EQ(Column<TrepSMSs>("SmsMessage"), "أول,ثاني,ثالث") << "no date: no condition";
    EXPECT_EQ(Column<TrepSMSs>("SmsMessage", Params({{"Contact", TValue::From(Second)}})), "ثاني");
    // The same rows and no parameters, but another user: they were inserted past any session, so
    // none belongs to the clerk. The administrator saw all three.
    LogIn("clerk");
    EXPECT_EQ(Column<TrepSMSs>("SmsMessage"), "") << "none of the clerk's sessions queued them";
}

TEST_F(TagnReportsTest, AnSMSAboutADocumentNamesItsKindAndOneAboutNothingLeavesTheKindEmpty) {
    Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (7, 'المراسلات', 0)");
    Exec(*Admin, "insert into \"SMSs\" (\"SmsNumber\", \"SmsMessage\", \"SmsRefMuniment\", \"SmsRefID\") values "
                 "('0500000001', 'عن مستند', 7, 5000000001), ('0500000002', 'تذكير بموعد', null, 9000000001)");
    // The message without a kind must keep its row, with an empty cell after the comma, though it
    // does have a SmsRefID.
    EXPECT_EQ(Column<TrepSMSs>("SmsRefMuniment", Params(), {"SmsMessage"}), "المراسلات,");
    EXPECT_EQ(Column<TrepSMSs>("SmsRefMuniment"), "المراسلات,") << "the kind's layout alone keeps both rows";
    // Only the message about nothing: one row whose kind is empty (not null, not the number).
    Exec(*Admin, "delete from \"SMSs\" where \"SmsRefMuniment\" is not null");
    // Run by hand and not through Column, whose empty text would not tell one row with an empty
    // cell from no row.
    std::unique_ptr<TrepSMSs> report = rtl::New<TrepSMSs>(Params());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"SmsRefMuniment"});
    const kvtest::TReportDump dump = runner.Run();
    // An ASSERT, because the next line takes the first row by its index.
    ASSERT_EQ(dump.Of({"Detail"}).size(), 1u);
    const kvtest::TReportDumpCell* kind = dump.Of({"Detail"})[0]->FindCell("SmsRefMuniment");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Text, "");
    EXPECT_EQ(kind->Data, 0);
}

TEST_F(TagnReportsTest, QueueTicketsFollowTheirRangeAndCountTheWaitingOfTheirItem) {
    Exec(*Admin, "insert into \"QueTerminals\" (\"QetID\", \"QetName\") values (1, 'المدخل')");
    Exec(*Admin, "insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\") values (5, 'العيادة', 'A001'), "
                 "(6, 'المختبر', 'B001')");
    // Tickets 1 to 6 go to item 5 and tickets 7 and 8 to item 6. None is called, so all of them
    // are waiting.
    for (int i = 0; i < 8; ++i)
        Exec(*Admin, std::string("insert into \"QueData\" (\"QedItem\", \"QedTerminal\") values (") + (i < 6 ? "5" : "6") +
                         ", 1)");
    const std::string first = Sql("select min(\"QedID\") from \"QueData\"");
    // The key before the first ticket. Subtracting it turns the keys into 1 to 8, whatever the
    // sequence started with.
    const Int64 base = std::stoll(first) - 1;
    // Runs the report with the given QedID range and returns the tickets as their places 1 to 8.
    const auto ids = [&](const std::string& vRange) {
        std::string text;
        for (const std::string& id : [&] {
                 std::vector<std::string> parts;
                 std::string all = Column<TrepQueue>("QedID", Params({{"QedID", TValue::From(vRange)}}));
                 size_t start = 0;
                 // Splits the joined column at its commas. An empty column gives no parts; the
                 // part after the last comma is taken with npos, and then the loop ends.
                 while (!all.empty() && start <= all.size()) {
                     const size_t comma = all.find(',', start);
                     parts.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                     if (comma == std::string::npos) break;
                     start = comma + 1;
                 }
                 return parts;
             }())
            text += (text.empty() ? "" : ",") + std::to_string(std::stoll(id) - base);
        return text;
    };
    const std::string n3 = std::to_string(base + 3), n7 = std::to_string(base + 7);
    EXPECT_EQ(ids(n7), "7");
    EXPECT_EQ(ids(n7 + "-"), "7,8");
    EXPECT_EQ(ids("-" + n3), "1,2,3");
    EXPECT_EQ(ids(n3 + "-" + std::to_string(base + 5)), "3,4,5");
    // A range without a readable number sets no condition, so the whole queue is printed, as it is
    // for "0".
    EXPECT_EQ(ids("abc"), "1,2,3,4,5,6,7,8");
    EXPECT_EQ(ids("0"), "1,2,3,4,5,6,7,8");
    // Tickets 7 and 8 are both of item 6, which has two waiting, so each row says 2.
    EXPECT_EQ(Column<TrepQueue>("CurrentWaitingCount", Params({{"QedID", TValue::From(n7 + "-")}}), {"QtmName"}), "2,2")
        << "the item's waiting tickets, whatever the report's range";
    // Six rows of item 5, each with that item's count of 6.
    EXPECT_EQ(Column<TrepQueue>("CurrentWaitingCount", Params({{"Item", TValue::From(5)}})), "6,6,6,6,6,6");
}

TEST_F(TagnReportsTest, AppointmentsHideOnlyFinalStatesWhenAsked) {
    // OVERRIDING SYSTEM VALUE lets the insert set the key of an identity column itself, so the
    // rows below can refer to states 1 and 2.
    Exec(*Admin, "insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") overriding system value values "
                 "(1, 'مؤكد', false), (2, 'منتهي', true)");
    Exec(*Admin, "insert into \"Appointments\" (\"ApptID\", \"ApptName\", \"ApptFromDate\", \"ApptToDate\", "
                 "\"ApptContact\") values (9000000001, 'بلا حالة', '2026-04-01 09:00', '2026-04-01 09:30', " +
                     std::to_string(First) +
                     "), (9000000002, 'مؤكد', '2026-04-01 10:00', '2026-04-01 10:30', null), (9000000003, 'منتهي', "
                     "'2026-04-01 11:00', '2026-04-01 11:30', null)");
    // The state hangs on the appointment through a row of its own. The first appointment gets
    // none, which is the case that a careless join would lose.
    Exec(*Admin, "insert into \"AptsItems\" (\"AstmAppointment\", \"AstmState\", \"AstmNote\") values "
                 "(9000000002, 1, 'x'), (9000000003, 2, 'y')");
    EXPECT_EQ(Column<TrepAppointments>("ApptName"), "بلا حالة,مؤكد,منتهي") << "HideIsFinal absent";
    // Only the appointment in the final state goes; the one without a state is not final and
    // stays.
    EXPECT_EQ(Column<TrepAppointments>("ApptName", Params({{"HideIsFinal", TValue::From(true)}})), "بلا حالة,مؤكد");
    // The key is past 32 bits, so the parameter has to travel as Int64.
    EXPECT_EQ(Column<TrepAppointments>("ApptName", Params({{"ApptID", TValue::From(Int64(9000000003))}})), "منتهي");
    EXPECT_EQ(Column<TrepAppointments>("CntName", Params({{"Contact", TValue::From(First)}})), "مؤسسة النور");
    // Taken as a pattern, "%" would match the three names; as a character it occurs in none.
    EXPECT_EQ(Column<TrepAppointments>("ApptName", Params({{"ApptName", TValue::From(std::string("%"))}})), "")
        << "a wild card in the name is a plain character";
}

// The agent makes the e-mail kind when a firm lacks it, so the report always
// has one kind to keep to: a document of any other kind is no e-mail.
TEST_F(TagnReportsTest, TheEmailsReportLeavesOutDocumentsOfOtherKinds) {
    // Makes sure the e-mail kind exists before another kind's document is added.
    ASSERT_NE(agnAgent()->LookupEmailMuniment(), 0);
    Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (70001, 'المراسلات', 0)");
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\") "
                 "values (5000000001, 'وثيقة', '01', 0, 70001)");
    // Shows that the document can be printed at all, so the empty e-mail report below is due to
    // its kind.
    EXPECT_EQ(Column<TrepDocuments>("DocName"), "وثيقة");
    EXPECT_EQ(Column<TrepEmails>("DocName"), "");
}

TEST_F(TagnReportsTest, WorksPrintTheirPeriodAndUserAndOpenTheirWork) {
    Exec(*Admin, "insert into \"WokKinds\" (\"WkkID\", \"WkkName\") overriding system value values (3, 'صيانة')");
    // Key 0 writes a new work and returns its key. The agent is given no user; the report's user
    // name must come out as the logged-in administrator.
    const Int64 work = agnAgent()->WriteWokData(0, "تركيب الشبكة", First, 3, rtl::EncodeDate(2026, 5, 1),
                                                rtl::EncodeTime(9, 0, 0, 0), rtl::EncodeTime(11, 30, 0, 0), "الطابق");
    (void)agnAgent()->WriteWokData(0, "زيارة", Second, 3, rtl::EncodeDate(2026, 5, 2), rtl::EncodeTime(9, 0, 0, 0),
                                   rtl::EncodeTime(9, 5, 0, 0), "");
    // 9:00 to 11:30 and 9:00 to 9:05, both printed with two digits for the hours.
    EXPECT_EQ(Column<TrepWorkData>("WkdPeriod"), "02:30,00:05");
    EXPECT_EQ(Column<TrepWorkData>("UserName", Params({{"Note", TValue::From(std::string("الطابق"))}})),
              vqetest::sAdminName);
    EXPECT_EQ(Column<TrepWorkData>("CntName"), "مؤسسة النور,شركة الأمل") << "each work's contact from the cache";
    EXPECT_EQ(Column<TrepWorkData>("WkdName", Params({{"Contact", TValue::From(Second)}})), "زيارة");

    // Built by hand because the row is needed after the run; Column gives back text only.
    std::unique_ptr<TrepWorkData> report = rtl::New<TrepWorkData>(Params());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"WkdName"});
    (void)runner.Run();
    std::vector<Int64> shown;
    // Records the keys it is asked to show, in place of opening a window.
    agnReports::ShowWorkEntry() = [&](Int64 vID) {
        shown.push_back(vID);
        return true;
    };
    // Looks up the row by the key the agent returned, which a row carries as its ID.
    TkvrRow* row = report->Items()->First();
    while (row != nullptr && row->ID() != work) row = row->Next();
    ASSERT_NE(row, nullptr);
    report->DoPerformDefaultChain(nullptr, row);
    report->DoPerformDefaultChain(nullptr, nullptr);
    EXPECT_EQ(shown, std::vector<Int64>{work}) << "a row without an ID opens nothing";
}

TEST_F(TagnReportsTest, SupportsPrintTheirPeriodAndTheirCountsByContactAndBill) {
    Exec(*Admin, "insert into \"SublKinds\" (\"SlknID\", \"SlknName\") overriding system value values (2, 'سنوي')");
    const std::string first = std::to_string(First), second = std::to_string(Second);
    // Both bills belong to the first contact and were made in January. Their ends, 30 June and 31
    // December, and their SublCount, 12 and 4, differ so that the results below name the bill.
    Exec(*Admin, "insert into \"SupportBills\" (\"SublID\", \"SublKind\", \"SublContact\", \"SublEndDate\", "
                 "\"SublCount\", \"SublCreateDate\") values (6000000001, 2, " + first +
                     ", '2026-06-30', 12, '2026-01-01'), (6000000002, 2, " + first +
                     ", '2026-12-31', 4, '2026-01-05')");
    // Opened at 10:00 and closed at 11:30; one still open; one of the second contact, who has no subscription.
    Exec(*Admin, "insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsContact\", \"SppsNote\", \"SppsBill\", "
                 "\"SppsCreateDate\") values (7000000001, 1, " + first +
                     ", 'الطابعة', 6000000001, '2026-02-01 10:00'), (7000000003, 1, " + first +
                     ", 'الشبكة', 6000000001, '2026-03-01 10:00'), (7000000004, 1, " + second +
                     ", 'بلا اشتراك', null, '2026-02-01 10:00')");
    // Closing is a second row with action 2, linked to the support it closes. It supplies the end
    // of the period and must not be listed as a support itself.
    Exec(*Admin, "insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsLink\", \"SppsNote\", \"SppsCreateDate\") "
                 "values (7000000002, 2, 7000000001, 'تم', '2026-02-01 11:30')");
    // 10:00 to 11:30 gives 01:30. The two commas after it are the two open supports, so three rows
    // are printed and not four.
    EXPECT_EQ(Column<TrepSupports>("SppcPeriod", Params(), {"SppsNote"}), "01:30,,") << "an open support: no period";
    EXPECT_EQ(Column<TrepSupports>("SppsNote", Params({{"Contact", TValue::From(First)}})), "الطابعة,الشبكة");
    // The kind is the one of the support's bill, so the support without a bill drops out.
    EXPECT_EQ(Column<TrepSupports>("SppsNote", Params({{"Kind", TValue::From(2)}})), "الطابعة,الشبكة");
    // As a pattern "_" would match any single character and so find the three notes.
    EXPECT_EQ(Column<TrepSupports>("SppsNote", Params({{"Note", TValue::From(std::string("_"))}})), "")
        << "the note's wild card is a plain character";

    const auto feb = Params({{"FromDate", TValue::From(rtl::EncodeDate(2026, 2, 1))},
                             {"ToDate", TValue::From(rtl::EncodeDate(2026, 2, 28))}});
    EXPECT_EQ(Column<TrepContactSupports>("CntName", Params(), {"SublCount", "SppsCount"}), "مؤسسة النور")
        << "a contact without subscriptions is left out, also with supports";
    // The contact has two supports; the one of 1 March is outside February.
    EXPECT_EQ(Column<TrepContactSupports>("SppsCount", feb), "1") << "only the supports of the period";
    // Here SublCount is the number of bills, 2, and not the sum 12 + 4. Both were made in January,
    // so the period does not limit them.
    EXPECT_EQ(Column<TrepContactSupports>("SublCount", feb), "2");
    EXPECT_EQ(Column<TrepContactSupports>("SppsCount",
                                          Params({{"FromDate", TValue::From(rtl::EncodeDate(2026, 4, 1))}})),
              "")
        << "no support in the period: no count";

    const auto january = Params({{"FromDate", TValue::From(rtl::EncodeDate(2026, 1, 1))},
                                 {"ToDate", TValue::From(rtl::EncodeDate(2026, 1, 31))}});
    // The first bill has two supports, dated February and March, and the second has none, hence
    // the empty cell after the comma.
    EXPECT_EQ(Column<TrepBillSupports>("SppsCount", january, {"SublCount"}), "2,")
        << "every support of a bill counts, whatever the period (which bounds the bills)";
    EXPECT_EQ(Column<TrepBillSupports>("SppsCount", feb, {"SublCount"}), "") << "no bill made in February";
    EXPECT_EQ(Column<TrepBillSupports>("SublKind"), "سنوي,سنوي");
    // In this report SublCount is the bill's own figure, so 4 names the bill ending on 31
    // December.
    EXPECT_EQ(Column<TrepBillSupports>("SublCount",
                                       Params({{"FromEndDate", TValue::From(rtl::EncodeDate(2026, 7, 1))}})),
              "4")
        << "FromEndDate alone: the bills ending on or after it";
    // The bill ending on 30 June itself is included, so the last day counts.
    EXPECT_EQ(Column<TrepBillSupports>("SublCount",
                                       Params({{"ToEndDate", TValue::From(rtl::EncodeDate(2026, 6, 30))}})),
              "12");
}

TEST_F(TagnReportsTest, CRMItemsFollowTheirParentAndOpenTheCard) {
    Exec(*Admin, "insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\") overriding system value values (4, 'زيارة')");
    // A parent, its child and an unrelated item. Their spans give one period over a day, one of
    // hours and one of no length.
    Exec(*Admin, "insert into \"CrmData\" (\"CrmdID\", \"CrmdParent\", \"CrmdMark\", \"CrmdTitle\", \"CrmdNote\", "
                 "\"CrmdFromDate\", \"CrmdToDate\") values "
                 "(8000000001, null, 4, 'الأصل', 'أ', '2026-03-01 09:00', '2026-03-02 09:05'), "
                 "(8000000002, 8000000001, 4, 'فرع', 'ب', '2026-03-01 09:00', '2026-03-01 11:30'), "
                 "(8000000003, null, 4, 'أخرى', 'ملاحظة خاصة', '2026-03-01 09:00', '2026-03-01 09:00')");
    EXPECT_EQ(Column<TrepCRMS>("CrmdTitle"), "الأصل,فرع,أخرى");
    // An item that ends when it starts prints 00:00, unlike an open support, which prints nothing.
    EXPECT_EQ(Column<TrepCRMS>("CrmdPeriod"), "24:05,02:30,00:00");
    // The condition takes the parent itself along with its child.
    EXPECT_EQ(Column<TrepCRMS>("CrmdTitle", Params({{"CrmParent", TValue::From(Int64(8000000001))}})), "الأصل,فرع");
    // The text is looked for inside the note, not compared with the whole of it.
    EXPECT_EQ(Column<TrepCRMS>("CrmdTitle", Params({{"Note", TValue::From(std::string("خاصة"))}})), "أخرى");
    EXPECT_EQ(Column<TrepCRMS>("CrmkName"), "زيارة,زيارة,زيارة");
}

TEST_F(TagnReportsTest, TheAppointmentsReportPrintsToAPdfWithTitlesOfTheLanguageStore) {
    Exec(*Admin, "insert into \"Appointments\" (\"ApptID\", \"ApptName\", \"ApptFromDate\", \"ApptToDate\", "
                 "\"ApptContact\") values (9000000001, 'كشف دوري', '2026-04-01 09:00', '2026-04-01 09:30', " +
                     std::to_string(First) + ")");
    const kvtest::TempDir dir;
    // The language is set and the language files are loaded before the report is made, since the
    // column titles searched for below come from them.
    const vqetest::TStartLanguage language("");
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(dir));
    const std::string file = (std::filesystem::path(dir.Path()) / "appointments.pdf").string();
    // The viewer and the file name are parameters, so Show writes straight to the file and the
    // test needs no window.
    auto report = rtl::New<TrepAppointments>(prmClasses::MakeParams(
        {"Viewer", "PDFExportFileName"}, {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file)}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"ApptID", "ApptName", "CntName", "ApptFromDate"});
    // Without the titles appended to the section, the two title words searched for below would
    // have no row to stand in.
    report->Sections()->Find("Detail")->SetAppendReportTitles(true);
    ASSERT_TRUE(report->Show());
    int status = 0;
    // The "-" sends the text to standard output, which RunTool returns.
    std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
    ASSERT_EQ(status, 0);
    // Text taken from a PDF can hold Arabic letters in their joined presentation forms. The KC
    // normalization turns them back into the plain letters, without which the search would miss
    // words that are printed correctly.
    text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
    // Three words come from the data and the last two are column titles. A failure prints the
    // whole text, so the reason can be read from the log.
    for (const char* word : {"كشف دوري", "النور", "9000000001", "الموعد", "جهة الاتصال"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    // With this variable set the picture is kept in the named folder; otherwise it goes to the
    // temporary one beside the PDF.
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    const std::string prefix = (std::filesystem::path(out != nullptr ? out : dir.Path()) / "agenda-appointments").string();
    (void)kvtest::RunTool({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", file, prefix}, status);
    EXPECT_EQ(status, 0);
}

} // namespace
