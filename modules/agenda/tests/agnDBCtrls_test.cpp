// The agenda's look-up edits and boxes on the firm database the first start
// makes (the agenda schema merged): the rows each edit offers an
// administrator and a user without the admin flag, the statement texts they
// send, the add-new seed of the contacts edit, the CRM user-set edit, the
// agenda's document kinds, the marks' icon box and the contacts' filter.
#include "modules/agenda/agnDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Keys;

// Users: "clerk" (department group of 2147483002), "nurse", "third", "guest";
// clerk is linked to nurse in TskUsers, to third in ApptUsers. Contacts in two
// departments, templates of three classes, mark groups and marks of both kinds.
class TagnDBCtrlsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the inserts below would run without a database to go to.
        if (IsSkipped() || HasFatalFailure()) return;
        vqetest::AddDepartments(*Admin);
        DepGroup = vqetest::AddElmGroup(*Admin, "فرع المحاسبة", "Departments", "{2147483002}");
        // The clerk gets the contacts card and the right to insert, and the group holding
        // department 2147483002. The nurse gets the card alone, third and guest no rights; the
        // add-new test rests on these differences.
        Clerk = AddUser("clerk", R"([{"Name":"ContactsCard","Security":2},{"Name":"ContactsCard.Insert","Security":2}])",
                        ", \"UsrDepartments\"", ", " + std::to_string(DepGroup));
        Nurse = AddUser("nurse", R"([{"Name":"ContactsCard","Security":2}])");
        Third = AddUser("third");
        Guest = AddUser("guest");
        // Manager is not added here but comes with the database, so his id has to be looked up.
        AdminID = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
        Run("insert into \"TskUsers\" (\"TkuUser\", \"TkuLink\") values (" + std::to_string(Clerk) + ", " +
            std::to_string(Nurse) + ")");
        Run("insert into \"ApptUsers\" (\"AptuUser\", \"AptuLink\") values (" + std::to_string(Clerk) + ", " +
            std::to_string(Third) + ")");
        // One contact in the clerk's department, one in another and one in none: an administrator
        // is offered all three, the clerk only the first.
        Run("insert into \"Contacts\" (\"ElmID\", \"ElmName\", \"ElmDepartment\") values "
            "(2147480001, 'مستوصف الشفاء الأهلي', 2147483002), (2147480002, 'Al-Noor Trading', 2147483004), "
            "(2147480003, 'عميل بلا قسم', null)");
        // "overriding system value" lets the insert set identity columns itself, so the tests can
        // name rows by fixed keys. The three classes 15, 17 and 20 each match exactly one
        // template.
        Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") overriding system "
            "value values (41, 'تذكير موعد', 'موعدك %Name%', 15), (42, 'تذكير متابعة', 'x', 17), "
            "(43, 'رسالة ترحيب', '<p>x</p>', 20)");
        Run("insert into \"CrmkGroups\" (\"CmkgID\", \"CmkgName\", \"CmkgIsState\") overriding system value values "
            "(61, 'مراحل البيع', true), (62, 'أنواع المتابعة', false)");
        Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkIsState\") overriding system value values "
            "(71, 'مكالمة', false), (72, 'مغلق', true)");
    }
    // The keys the edit offers on the session, in the statement's order.
    std::vector<Int64> Offered(TprmLookupEdit& vEdit) {
        // The edit contributes its tables and conditions, and the order by key is added here
        // because SQL promises no order without one. The statement runs on the current session, so
        // the answer depends on who is logged in at the call.
        TSQLGather gather;
        vEdit.GatherSQL(gather);
        gather.RegisterOrder(TSQLName(vEdit.KeyField));
        return Keys(*vqeSession()->GetTransaction(), TprmLookupStatement{gather.MakeSelectSQL(), {}}, vEdit.KeyField);
    }
    // Builds the statement without running it and without the order by Offered adds, for checks on
    // the text and for failure messages.
    static std::string SelectText(TprmLookupEdit& vEdit) {
        TSQLGather gather;
        vEdit.GatherSQL(gather);
        return gather.MakeSelectSQL().str();
    }
    static std::vector<Int64> Sorted(std::vector<Int64> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Every user row (no category) of viewUsers.
    std::vector<Int64> AllUsers() {
        std::vector<Int64> users;
        for (const Integer id : {AdminID, Clerk, Nurse, Third, Guest}) users.push_back(id);
        return Sorted(users);
    }
    // Drops the keys that are not among the five users, such as the category rows of the view. A
    // user offered twice stays twice, so a doubled row still fails the comparison with AllUsers.
    std::vector<Int64> OnlyUsers(std::vector<Int64> vKeys) {
        const std::vector<Int64> all = AllUsers();
        std::vector<Int64> kept;
        for (const Int64 key : Sorted(std::move(vKeys)))
            if (std::find(all.begin(), all.end(), key) != all.end()) kept.push_back(key);
        return kept;
    }

    // Zero until SetUp has added the rows. The ids are given out by the database, so tests must
    // use these members and not fixed numbers.
    Integer DepGroup = 0, Clerk = 0, Nurse = 0, Third = 0, Guest = 0, AdminID = 0;
};

TEST_F(TagnDBCtrlsTest, EachEditOffersTheRowsOfItsTable) {
    ASSERT_NE(LogInManager(), nullptr);
    struct TEditCase {
        const char* Name;
        // A factory and not a finished edit, so each edit is constructed inside the loop, under
        // its own trace.
        std::function<std::unique_ptr<TprmLookupEdit>()> Make;
        std::vector<Int64> Keys;
    } const cases[] = {
        {"every template class", [] { return std::make_unique<TagnHTMLTemplatesEdit>(); }, {41, 42, 43}},
        {"template class 20",
         [] {
             auto edit = std::make_unique<TagnHTMLTemplatesEdit>();
             edit->HtplClass = 20;
             return edit;
         },
         {43}},
        {"appointment texts", [] { return std::make_unique<TapptTEXTTemplatesEdit>(); }, {41}},
        {"appointment texts of class 20: contradicting",
         [] {
             // This edit already limits itself to appointment texts, which is why it offered only
             // 41 above. HtplClass is a further condition and does not replace that one; no
             // template has both classes, so nothing is left.
             auto edit = std::make_unique<TapptTEXTTemplatesEdit>();
             edit->HtplClass = 20;
             return edit;
         },
         {}},
        {"CRM texts", [] { return std::make_unique<TcrmTEXTTemplatesEdit>(); }, {42}},
        {"mark groups of both kinds", [] { return std::make_unique<TagnCRMKGroupsEdit>(); }, {61, 62}},
        {"state groups",
         [] {
             // For mark groups, lchParents selects the groups with CmkgIsState true and lchChilds
             // those with it false; without a setting both kinds are offered.
             auto edit = std::make_unique<TagnCRMKGroupsEdit>();
             edit->SetLeach(lchParents);
             return edit;
         },
         {61}},
        {"mark groups",
         [] {
             auto edit = std::make_unique<TagnCRMKGroupsEdit>();
             edit->SetLeach(lchChilds);
             return edit;
         },
         {62}},
        {"all marks", [] { return std::make_unique<TagnCRMMarksEdit>(); }, {71, 72}},
        {"marks only",
         [] {
             auto edit = std::make_unique<TagnCRMMarksEdit>();
             // The marks edit has its own setting for this choice: cmlMarks takes rows with
             // CrmkIsState false, cmlStates those with it true.
             edit->SetCRMMarksLeach(cmlMarks);
             return edit;
         },
         {71}},
        {"states only",
         [] {
             auto edit = std::make_unique<TagnCRMMarksEdit>();
             edit->SetCRMMarksLeach(cmlStates);
             return edit;
         },
         {72}},
        {"an administrator's contacts", [] { return std::make_unique<TagnContactsEdit>(); },
         {2147480001, 2147480002, 2147480003}},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TprmLookupEdit> edit = c.Make();
        EXPECT_EQ(Offered(*edit), c.Keys) << SelectText(*edit);
    }
    // Every other table edit names its table and fields, and the database knows them.
    std::vector<std::unique_ptr<TprmLookupEdit>> plain;
    // Their rows are not compared. Running the statement is enough, since PostgreSQL rejects an
    // unknown table or column even when the tables are empty.
    plain.push_back(std::make_unique<TagnEmailAccountsEdit>());
    plain.push_back(std::make_unique<TagnCtsEmailsEdit>());
    plain.push_back(std::make_unique<TagnCtsPhonesEdit>());
    plain.push_back(std::make_unique<TagnTskStatesEdit>());
    plain.push_back(std::make_unique<TagnTasksEdit>());
    plain.push_back(std::make_unique<TagnApptTypesEdit>());
    plain.push_back(std::make_unique<TagnApptStatesEdit>());
    plain.push_back(std::make_unique<TagnAppointmentsEdit>());
    plain.push_back(std::make_unique<TagnWokKindsEdit>());
    plain.push_back(std::make_unique<TagnSublKindsEdit>());
    plain.push_back(std::make_unique<TqueTerminalsEdit>());
    plain.push_back(std::make_unique<TqueItemsEdit>());
    plain.push_back(std::make_unique<TagnCRMDataEdit>());
    plain.push_back(std::make_unique<TagnCRMUsersEdit>());
    plain.push_back(std::make_unique<TagnSupportContactsEdit>());
    for (const auto& edit : plain) {
        SCOPED_TRACE(edit->ClassName());
        EXPECT_NO_THROW((void)Offered(*edit));
    }
}

TEST_F(TagnDBCtrlsTest, ContactsOfTheUsersDepartmentsAndTheirAddressesAndPhones) {
    // The subtype decides which edit uses a descriptor: 31 marks phone numbers, 32 e-mail
    // addresses.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
        "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Contacts}'), "
        "(32, 'البريد', 0, 'Text', 'Email', '{Contacts}')");
    // DscdID holds the contact's key and DscdDescriptor one of the two rows above. The first
    // contact gets a phone and an address, the second an address row with an empty value.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('Elements', 0, 2147480001, 0, 31, '+966500000009'), "
        "('Elements', 0, 2147480001, 1, 32, 'info@alshifa.sa'), ('Elements', 0, 2147480002, 0, 32, '')");
    ASSERT_NE(LogIn("clerk"), nullptr);
    TagnContactsEdit contacts;
    EXPECT_EQ(Offered(contacts), std::vector<Int64>{2147480001}) << "only his department's";

    TagnCtsEmailsEdit emails;
    EXPECT_EQ(Offered(emails), std::vector<Int64>{2147480001}) << "an empty address is no address";
    // With a contact's key, EmailPart returns the address without the name given beside it. Key 0
    // means no contact was chosen, so nothing is cut off.
    emails.SetInfo("info@alshifa.sa", "مستوصف الشفاء الأهلي", 2147480001);
    EXPECT_EQ(emails.EmailPart(), "info@alshifa.sa");
    emails.SetInfo("typed@example.org", 0);
    EXPECT_EQ(emails.EmailPart(), "typed@example.org") << "typed by hand: the whole text";
    TagnCtsPhonesEdit phones;
    EXPECT_EQ(Offered(phones), std::vector<Int64>{2147480001});
    phones.SetInfo("+966500000009", "مستوصف الشفاء الأهلي", 2147480001);
    EXPECT_EQ(phones.NumberPart(), "+966500000009");
}

TEST_F(TagnDBCtrlsTest, TaskAndAppointmentUsersAreThoseLinkedToAUserWithoutTheAdminFlag) {
    ASSERT_NE(LogInManager(), nullptr);
    // Both edits are constructed under the manager and used again after the clerk and the guest
    // log in. They must therefore take the user from the session each time the statement is built,
    // not once in the constructor.
    TagnTskUsersEdit tasks;
    TagnApptUsersEdit appointments;
    EXPECT_EQ(OnlyUsers(Offered(tasks)), AllUsers()) << "an administrator gives tasks to anybody";
    EXPECT_EQ(OnlyUsers(Offered(appointments)), AllUsers());

    ASSERT_NE(LogIn("clerk"), nullptr);
    // The two edits read different link tables: the clerk is linked to the nurse for tasks and to
    // third for appointments, so a mix-up of the tables would show here.
    EXPECT_EQ(Offered(tasks), std::vector<Int64>{Nurse});
    EXPECT_EQ(Offered(appointments), std::vector<Int64>{Third});
    EXPECT_NE(SelectText(tasks).find("\"TkuUser\" = " + std::to_string(Clerk)), std::string::npos)
        << "the user's id as a decimal number";

    ASSERT_NE(LogIn("guest"), nullptr);
    EXPECT_EQ(Offered(tasks), std::vector<Int64>{}) << "no link rows: nobody";
    EXPECT_EQ(Offered(appointments), std::vector<Int64>{});
}

TEST_F(TagnDBCtrlsTest, CrmUserLinksAreTheUserAndTheGroupsHisSetGives) {
    // CrmuItems maps a user's id, as a JSON key, to the list of users the set gives him. Set 81
    // has one entry, for the clerk, listing the nurse and third.
    Run("insert into \"CrmUsers\" (\"CrmuID\", \"CrmuName\", \"CrmuItems\") overriding system value values (81, "
        "'فريق المبيعات', '{\"" +
        std::to_string(Clerk) + "\": [" + std::to_string(Nurse) + ", " + std::to_string(Third) + "]}')");
    ASSERT_NE(LogIn("clerk"), nullptr);
    TagnCrmuLinksEdit edit;
    const std::string text = SelectText(edit);
    // Before a set is chosen the join asks for "ID" = 0, which no row has; being a left join it
    // still keeps the user himself. The double space after "on" is part of the text compared.
    EXPECT_NE(text.find("left join \"viewCrmuData\" on  \"ID\" = 0 and \"CrmuUser\" = to_jsonb(" +
                        std::to_string(Clerk) + ")"),
              std::string::npos)
        << text;
    EXPECT_EQ(Offered(edit), std::vector<Int64>{Clerk}) << "no row of the view: the user alone";
    edit.SetCrmUsers(81);
    // Offered returns the keys in ascending order, so the expected ones are sorted as well.
    EXPECT_EQ(Offered(edit), Sorted({Clerk, Nurse, Third}));
    EXPECT_TRUE(edit.Enabled()) << "a set changes nothing else";

    // The edit still holds set 81, but the set has no entry under the nurse's id, so only she is
    // offered.
    ASSERT_NE(LogIn("nurse"), nullptr);
    EXPECT_EQ(Offered(edit), std::vector<Int64>{Nurse}) << "the set gives the nurse nobody";

    // 0: the edit keeps or gets the logged-in user and is disabled.
    TagnCrmuLinksEdit empty;
    empty.SetCrmUsers(0);
    EXPECT_EQ(empty.GetData(), Nurse);
    EXPECT_EQ(empty.Text(), "nurse");
    EXPECT_FALSE(empty.Enabled());
    empty.SetCrmUsers(81);
    EXPECT_FALSE(empty.Enabled()) << "a disabled edit stays disabled";
    TagnCrmuLinksEdit holding;
    // A user already in the edit is kept when the set is 0; only an empty edit is filled with the
    // logged-in user.
    holding.SetInfo("third", Third);
    holding.SetCrmUsers(0);
    EXPECT_EQ(holding.GetData(), Third);
    EXPECT_FALSE(holding.Enabled());
}

TEST_F(TagnDBCtrlsTest, AddNewContactNeedsBothRightsAndALeafLookUp) {
    // The clerk has both rights, yet gets a seed only with lchChilds. The nurse lacks
    // ContactsCard.Insert and the guest has neither right. Manager passes without any rights
    // listed, as an administrator.
    const struct {
        const char* Login;
        TLeachData Leach;
        const char* Seed;
    } cases[] = {
        {"clerk", lchChilds, "AddNewContact"}, {"clerk", lchAll, ""}, {"nurse", lchChilds, ""},
        {"guest", lchChilds, ""},              {"Manager", lchChilds, "AddNewContact"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + " " + std::to_string(c.Leach));
        ASSERT_NE(std::string(c.Login) == "Manager" ? LogInManager() : LogIn(c.Login), nullptr);
        // Created after the log-in of its case, so no edit carries over rights from the user
        // before.
        TagnContactsEdit edit;
        edit.SetLeach(c.Leach);
        EXPECT_EQ(edit.AddNewSeed(), c.Seed);
    }
}

TEST_F(TagnDBCtrlsTest, TheBillsListHoldsTheKindsMarkedForTheAgenda) {
    // Of three kinds only 901 has the option set to true. 902 has it false and 903 has no data at
    // all; a null there must count as not marked and must not stop the list from loading.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunData\") values "
        "(901, 'فاتورة عيادة', 'tstBills', '{\"Options\": {\"MnoIsAgn\": true}}'), "
        "(902, 'سند قبض', 'tstBills', '{\"Options\": {\"MnoIsAgn\": false}}'), "
        "(903, 'أمر عمل', 'tstBills', null)");
    ASSERT_NE(LogInManager(), nullptr);
    auto list = rtl::New<TagnBillsMunListBox>();
    list->LoadItems();
    std::vector<Int64> kinds;
    // Entries without a positive Tag are not document kinds and are left out of the comparison.
    for (Integer i = 0; i < list->Count(); ++i)
        if (list->Items()->Items(i)->Tag() > 0) kinds.push_back(list->Items()->Items(i)->Tag());
    EXPECT_EQ(kinds, std::vector<Int64>{901});
}

TEST_F(TagnDBCtrlsTest, TheMarkIconsBoxStartsWithNotSpecified) {
    ASSERT_NE(LogInManager(), nullptr);
    auto box = std::make_unique<TagnCRMMarkIconsBox>();
    EXPECT_EQ(box->FieldText(), "CrmkIcon");
    box->RebuildItems();
    ASSERT_GE(box->Count(), 1);
    const TprmListItem& first = *box->Items()->Items(0);
    EXPECT_EQ(first.Text(), prmLangs::_("غير محدد"));
    // An empty name and image index -1 stand for no icon, so this entry cannot be taken for one of
    // the resource icons.
    EXPECT_EQ(first.Name(), "");
    EXPECT_EQ(first.ImageIndex(), -1);
    TprmAppResources* resources = prmEngines::AppRes();
    EXPECT_EQ(box->Count(), 1 + static_cast<Integer>(resources->IconNames().size()));
    // Starts after the "not specified" entry. Each further entry must show the very picture its
    // name leads to, otherwise a user would pick one icon and get another.
    for (Integer i = 1; i < box->Count(); ++i) {
        const TprmListItem& item = *box->Items()->Items(i);
        EXPECT_EQ(item.ImageIndex(), resources->GetIconIndex(item.Name())) << item.Name();
    }
}

// A plain TEST without the fixture: the filter has to be registered without any database or
// log-in.
TEST(agnDBCtrls, TheContactsFilterIsRegisteredOnceAsFilter3100) {
    const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(3100);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ClassName, "TagnCntDscFilter");
    EXPECT_EQ(entry->Data.FilterName, "Contacts");
    // The look-up by name must return the same entry, by address, as the look-up by number; a
    // second registration under the name would give another.
    EXPECT_EQ(prmSQL::SQLFilterClasses().Find(std::string_view("TagnCntDscFilter")), entry);
    const std::unique_ptr<TagnCntDscFilter> filter = rtl::New<TagnCntDscFilter>();
    EXPECT_EQ(filter->EnumDscGuids(), std::vector<std::string>{"Contacts"});
}

} // namespace

// ---- the appointment view

namespace {

// A grid that may stand on a core form.
class TagnTestApptForm : public TvqeForm {
public:
    std::string ClassName() const override { return "TagnTestApptForm"; }
};

// Appointments 1-3 May 2024 past the 32-bit keys: "كشف أولي" without a state,
// "متابعة" confirmed (3), "O'Brien review" ended (4, final).
class TagnAgendaGridTest : public TagnDBCtrlsTest {
protected:
    void SetUp() override {
        // The entry is shared by the whole program, so it is emptied before anything else: the
        // tests start with no card installed. The value it had was saved when the fixture was
        // constructed, before SetUp.
        agnDBCtrls::EditAppointmentEntry() = nullptr;
        TagnDBCtrlsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The two differ only in the level of the Update right, 2 against 0, which decides the
        // editing test on a core form.
        Editor = AddUser("editor", R"([{"Name":"Update","Security":2}])");
        Viewer = AddUser("viewer", R"([{"Name":"Update","Security":0}])");
        // Two of the appointments below belong to the administrator; these links let the three
        // users see them in the grid.
        for (const Integer user : {Clerk, Editor, Viewer})
            Run("insert into \"ApptUsers\" (\"AptuUser\", \"AptuLink\") values (" + std::to_string(user) + ", " +
                std::to_string(AdminID) + ")");
        Run("insert into \"ApptTypes\" (\"AptyID\", \"AptyName\") overriding system value values (1, 'كشف')");
        Run("insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") overriding system value "
            "values (3, 'مؤكد', false), (4, 'منتهي', true)");
        // Moves the sequence past 4294967296, so the keys of the appointments written below do not
        // fit 32 bits and any cut to Integer on the way would show.
        Run("select setval('SeqApptID', 5000000000)");
        ASSERT_NE(LogInManager(), nullptr);
        TagnAgent& agent = *agnAgent();
        const TDateTime may1 = rtl::EncodeDate(2024, 5, 1);
        const auto at = [](TDateTime vDay, Word vHour) { return vDay + rtl::EncodeTime(vHour, 0, 0, 0); };
        // The leading 0 asks for a new appointment, and the call returns its key. Only this one
        // has a contact, only the second is the clerk's, and this one alone gets no state, so each
        // filter has a distinct answer.
        First = agent.WriteAppointment(0, 1, "كشف أولي", at(may1, 9), at(may1, 10), AdminID, 2147480001, 0, 0);
        Second = agent.WriteAppointment(0, 1, "متابعة", at(may1 + 1, 11), at(may1 + 1, 12), Clerk, 0, 0, 0);
        Third = agent.WriteAppointment(0, 1, "O'Brien review", at(may1 + 2, 13), at(may1 + 2, 14), AdminID, 0, 0, 0);
        (void)agent.WriteApptState(Second, 3, "تم التأكيد", at(may1 + 1, 11), at(may1 + 1, 12));
        (void)agent.WriteApptState(Third, 4, "انتهى", at(may1 + 2, 13), at(may1 + 2, 14));
        // Lies after the shown week of 1 to 8 May, so it must not turn up in any of the expected
        // lists.
        Run("insert into \"Appointments\" (\"ApptName\", \"ApptFromDate\", \"ApptToDate\") values "
            "('بعد الأسبوع', '2024-05-20 09:00', '2024-05-20 10:00')");
    }
    static std::vector<std::string> Names(TagnAgendaGrid& vGrid) {
        std::vector<std::string> names;
        for (Int64 i = 0; i < vGrid.Items()->Count(); ++i) names.push_back(vGrid.Items()->Items(i)->Name());
        return names;
    }
    // Sets the range and then the day, which is enough for the grid to show its items; callers
    // read them without a Reload of their own.
    std::unique_ptr<TagnAgendaGrid> MakeGrid() {
        auto grid = rtl::New<TagnAgendaGrid>();
        grid->SetDateRange(drWeek);
        grid->SetDate(rtl::EncodeDate(2024, 5, 1));
        return grid;
    }

    void TearDown() override {
        // A test may have installed a lambda that refers to its local variables. It must not
        // outlive the test, so the saved entry goes back before the base is torn down.
        agnDBCtrls::EditAppointmentEntry() = SavedEditAppointment;
        TagnDBCtrlsTest::TearDown();
    }

    // The appointment forms' unit installs the entry: each test sets its own
    // and gives it back.
    const agnDBCtrls::TEditAppointmentProc SavedEditAppointment = agnDBCtrls::EditAppointmentEntry();
    Integer Editor = 0, Viewer = 0;
    // Keys of appointments, 64 bits wide. Third hides the user id of the same name in the base
    // fixture, whose own methods, such as AllUsers, still use the user.
    Int64 First = 0, Second = 0, Third = 0;
};

TEST_F(TagnAgendaGridTest, TheShownWeeksAppointmentsByTheFilters) {
    auto grid = MakeGrid();
    // The caption runs from the day set to the day seven days later: 1 May gives 01-05 to 08-05.
    EXPECT_EQ(grid->Caption(), prmLangs::_("agenda->msgAppointments") + " [01-05-2024 - 08-05-2024]");
    EXPECT_EQ(Names(*grid), (std::vector<std::string>{"كشف أولي", "متابعة", "O'Brien review"}));
    auto* first = dynamic_cast<TagnAgendaItem*>(grid->Items()->Items(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ApptID, First);
    EXPECT_GT(first->ApptID, Int64(4294967296)) << "a key past 32 bits";
    EXPECT_EQ(first->Texts(TagnAgendaItem::TextContact), "مستوصف الشفاء الأهلي");
    EXPECT_EQ(first->Texts(TagnAgendaItem::TextType), "كشف");
    EXPECT_EQ(first->Texts(TagnAgendaItem::TextState), "");
    EXPECT_EQ(first->Color(), TagnAgendaItem::ItemColor);
    auto* third = dynamic_cast<TagnAgendaItem*>(grid->Items()->Items(2));
    // Done follows from the state: the third appointment has state 4, marked final, while the
    // first has none and so cannot be done.
    EXPECT_TRUE(third->IsDone());
    EXPECT_EQ(third->Texts(TagnAgendaItem::TextState), "منتهي");
    EXPECT_FALSE(first->IsDone());

    // Hiding the final ones must not drop appointments whose state is null, as a bare comparison
    // in SQL would. The name filter takes a pattern, so the % matches the rest of "O'Brien
    // review". No appointment has type 2.
    const struct {
        const char* Name;
        std::function<void(TagnAgendaGrid&)> Set;
        std::vector<std::string> Names;
    } cases[] = {
        {"final ones hidden, those without a state kept", [](TagnAgendaGrid& g) { g.HideIsFinal = true; },
         {"كشف أولي", "متابعة"}},
        {"a state", [](TagnAgendaGrid& g) { g.ApptState = 3; }, {"متابعة"}},
        {"a user", [this](TagnAgendaGrid& g) { g.User = Clerk; }, {"متابعة"}},
        {"a contact", [](TagnAgendaGrid& g) { g.Contact = 2147480001; }, {"كشف أولي"}},
        {"a name with a quote, bound", [](TagnAgendaGrid& g) { g.ApptName = "O'Brien%"; }, {"O'Brien review"}},
        {"a type", [](TagnAgendaGrid& g) { g.ApptType = 2; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new grid for each case, so that the filters do not add up.
        auto filtered = MakeGrid();
        c.Set(*filtered);
        // The filters are plain fields; setting one does not change the rows already shown.
        filtered->Reload();
        EXPECT_EQ(Names(*filtered), c.Names);
        TSQLGather gather;
        // Receives the values that travel beside the statement. The name must be found there and
        // not in the text, where its quote would end the literal.
        std::vector<std::pair<std::string, std::string>> params;
        filtered->AgnItems()->GatherItemsSQL(gather, params);
        EXPECT_EQ(gather.MakeSelectSQL().str().find("Brien"), std::string::npos) << "never pasted";
    }
}

TEST_F(TagnAgendaGridTest, AnItemEditsThroughTheCardAndReadsItselfAgain) {
    auto grid = MakeGrid();
    auto* item = dynamic_cast<TagnAgendaItem*>(grid->Items()->Items(0));
    ASSERT_NE(item, nullptr);
    grid->SetSelectedItem(item);
    // 0 stands for an appointment without a state.
    EXPECT_EQ(grid->SelectedState(), 0);
    EXPECT_FALSE(item->Edit()) << "no card installed: nothing opens";

    std::vector<Int64> opened;
    // Stands in for the card: it notes the key it was given, renames the row in the database and
    // returns the key. The grid can show the new name only if Edit reads the row again afterwards.
    agnDBCtrls::EditAppointmentEntry() = [&](Int64 vID) {
        opened.push_back(vID);
        Run("update \"Appointments\" set \"ApptName\" = 'كشف أولي معدل' where \"ApptID\" = " + std::to_string(vID));
        return vID;
    };
    EXPECT_TRUE(item->Edit());
    EXPECT_EQ(opened, std::vector<Int64>{First}) << "the whole 64-bit key";
    EXPECT_EQ(Names(*grid).front(), "كشف أولي معدل");

    auto* second = dynamic_cast<TagnAgendaItem*>(grid->Items()->Items(1));
    grid->SetSelectedItem(second);
    EXPECT_EQ(grid->SelectedState(), 3);
    // With its row deleted behind the grid's back, the item must report failure from Update
    // instead of keeping its old contents as if they were current.
    Run("delete from \"Appointments\" where \"ApptID\" = " + std::to_string(Second));
    EXPECT_FALSE(second->Update()) << "its row is gone";
}

TEST_F(TagnAgendaGridTest, OnACoreFormEditingNeedsUpdate) {
    // The Update right counts only on a core form: the viewer may edit in a grid without one and
    // may not on it. Read-only wins over the right, as the editor's last case shows.
    const struct {
        const char* Login;
        bool OnForm;
        bool ReadOnly;
        bool CanEdit;
    } cases[] = {
        {"viewer", false, false, true}, // the framework's own answer
        {"viewer", true, false, false},
        {"editor", true, false, true},
        {"editor", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + (c.OnForm ? " on a form" : "") + (c.ReadOnly ? " read-only" : ""));
        ASSERT_NE(LogIn(c.Login), nullptr);
        // The application owns the form; the grid leaves it before it goes.
        TagnTestApptForm* form = nullptr;
        auto grid = rtl::New<TagnAgendaGrid>();
        if (c.OnForm) {
            form = TprmForm::CreateAs<TagnTestApptForm>();
            grid->SetParent(form);
        }
        grid->SetReadOnly(c.ReadOnly);
        grid->SetDateRange(drWeek);
        grid->SetDate(rtl::EncodeDate(2024, 5, 1));
        ASSERT_GE(grid->Items()->Count(), 1);
        auto* item = dynamic_cast<TagnAgendaItem*>(grid->Items()->Items(0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ParentForm() != nullptr, c.OnForm);
        EXPECT_EQ(item->CanEdit(), c.CanEdit);
        // The unique_ptr owns the grid, so it is taken off the form before the form is freed;
        // otherwise the two would still be tied together.
        grid->SetParent(nullptr);
        if (form != nullptr) Application()->FreeForm(form);
    }
}

// The view as the client shows it, in the language of the local option.
TEST_F(TagnAgendaGridTest, PicturesInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    // The empty language stands for the client's default, which reads from right to left.
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // The start language has to be in place before the languages are loaded, and the grid is
        // made after both, since it takes its titles and direction from them.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_NE(LogInManager(), nullptr);
        auto grid = rtl::New<TagnAgendaGrid>();
        grid->SetName("agnAgendaGrid");
        grid->SetBounds(0, 0, 900, 360);
        grid->SetDateRange(drWeek);
        grid->SetDate(rtl::EncodeDate(2024, 5, 1));
        ASSERT_EQ(grid->Items()->Count(), 3);
        EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
        EXPECT_EQ(grid->Columns().Items(0)->Title(), prmLangs::_("agenda->msgName"));
        // A look-up that fails may give back the key, and then the comparison above would hold
        // with both sides untranslated; this line rules that out.
        EXPECT_NE(grid->Columns().Items(0)->Title(), "agenda->msgName") << "the store has the key";
        const TRect band = grid->BandRect(0);
        const TRect name = grid->Columns().Rects(0, c.RightToLeft, band);
        // Left is compared with a third of the band's width: in a band 900 wide starting at 0, the
        // name column must begin beyond 300 when reading from the right, and at 300 or before
        // otherwise.
        EXPECT_EQ(name.Left > band.Left + band.Width() / 3, c.RightToLeft) << "the name on the reading side";
        kvtest::ExpectLaidOut(*grid->Widget(), c.RightToLeft);
        // The first appointment's name, as its cell paints it.
        kvtest::ExpectShownText(
            QString::fromStdString(grid->Columns().Texts(TAgendaItem::TextName, grid->Items()->Items(0))),
            "the first appointment's name");
        // The suffix keeps the two languages' pictures apart under different file names.
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("agn-agenda-grid-") + c.Suffix + ".png");
    }
}

} // namespace
