// The medical agent in a logged-in session of a firm with the medical
// project: its place among the agents, the user's defaults read at the
// log-in, the medical rows of elements, new patients, the look-ups (none
// asks anything for an id of 0), the services tree, the teeth map and the
// finger look-up.

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The plug-in's descendant, as the medical screens register it.
class TTestMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    // The same text as the name given to RegisterAgents in SetUp(). The first test reads it back
    // to prove that the log-in opened this descendant and not a plain TmedAgent.
    std::string ClassName() const override { return "TTestMedAgent"; }
};

// SetUp() seeds the firm but opens no session. A test calls LogIn() itself, so it can first add
// rows that the agent reads at the log-in, such as the user's options.
class TmedAgentTest : public ::testing::Test {
protected:
    // A failed ASSERT in here skips the test body, yet TearDown() still runs, so TearDown() must
    // not count on Firm being made.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<medtest::TMedicalFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            // The inner block ends the life of the transaction object before the seed statements
            // below run.
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // Registered before a session connects. LogIn() later finds the descendant by its base
        // type, TmedAgent.
        RegisterAgents<TTestMedAgent>("TTestMedAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        // Two clinics, two doctors, two patients and a patients' group.
        Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), "
                  "(12, 'عيادة الباطنية')");
        // Clinic 11 has a chart and clinic 12 an empty one. Neither gets a doctor group here; the
        // visit test gives one to clinic 11.
        Firm->Run("insert into \"Clinics\" (\"ClncID\", \"ClncChart\", \"ClncSrvCheckup\") values (11, 'Dentures', "
                  "null), (12, '', null)");
        // 20 and 30 are the groups. 21 and 22 become doctors, 31 and 32 patients, through the
        // extension rows below, which carry the account's id.
        Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (20, 'الأطباء', true), "
                  "(21, 'د. سامي الحربي', false), (22, 'د. نورة الشهري', false), (30, 'المرضى', true), "
                  "(31, 'فاطمة الزهراني', false), (32, 'خالد العمري', false)");
        Firm->Run("insert into \"Doctors\" (\"DrID\") values (21), (22)");
        // Patient 32 has no birthday, the case in which the age look-ups answer with an empty
        // text.
        Firm->Run("insert into \"Patients\" (\"PntID\", \"PntBirthday\") values (31, '1988-04-17'), (32, null)");
    }
    // The reader chosen by the finger test is reached through a global accessor, so its name is
    // cleared here. The sessions are cleared while Firm still exists, since members are destroyed
    // after TearDown().
    void TearDown() override {
        if (vqClasses::HasFingerPrintDevices()) vqClasses::FingerPrintDevices()->SetDeviceName("");
        prmEngines::Core()->Sessions()->Clear();
    }

    // The core's session list owns the session; the Session member is a plain pointer to it and
    // must not be used after Sessions()->Clear(). The result is null when the log-in opened no
    // medical agent, so callers assert on it first.
    TmedAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a pointer.
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        return Session->Agents().Find<TmedAgent>();
    }
    // The id stays a text, as it is spliced straight into other statements.
    std::string AdministratorID() { return Firm->Sql("select \"ElmID\" from \"Users\" where \"ElmName\" = 'Manager'"); }
    // A visit entry of the patient; its id.
    std::string Entry(int vAction, int vPatient, int vDoctor, int vClinic) {
        // Each entry has the same date, so the date cannot tell two entries of one patient apart;
        // in the visit test the later insert is the one expected to count.
        return Firm->Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", "
                         "\"PteDate\") values (" +
                         std::to_string(vAction) + ", " + std::to_string(vPatient) + ", " + std::to_string(vDoctor) +
                         ", " + std::to_string(vClinic) + ", '2026-12-31') returning \"PteID\"");
    }

    // Declared first and so destroyed last, after Firm.
    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<medtest::TMedicalFirm> Firm;
    TvqeSession* Session = nullptr;
};

} // namespace

// The global accessor is null before the log-in, gives the session's own agent during it and is
// null again once the sessions are cleared.
TEST_F(TmedAgentTest, TheAgentIsOpenBetweenLogInAndLogOutAndReadsTheUsersDefaultsOnce) {
    EXPECT_EQ(medClasses::medAgent(), nullptr);
    EXPECT_EQ(TmedAgent::Priority(), 400);
    // The options row has to exist before LogIn(), because the agent does not look at the table
    // again afterwards.
    Firm->Run("insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoDoctor\", \"UmoClinic\", \"UmoAccCash\") values (" +
              AdministratorID() + ", 21, 11, 30)");
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(medClasses::medAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TTestMedAgent");
    EXPECT_EQ(agent->Doctor(), 21);
    EXPECT_EQ(agent->Clinic(), 11);
    EXPECT_EQ(agent->AccCash(), 30);
    // Changes the stored row under the open session: the agent must still answer 21, not 22.
    Firm->Run("update \"UsrMedOptions\" set \"UmoDoctor\" = 22");
    EXPECT_EQ(agent->Doctor(), 21) << "the options are read at the log-in only";
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(medClasses::medAgent(), nullptr);
}

// The log-in comes first, while the tables are still there; then they are dropped, so a look-up
// that sent a statement for id 0 would fail with an exception instead of returning its empty
// value.
TEST_F(TmedAgentTest, WithoutOptionsTheDefaultsAreNoneAndAnIDOfZeroAsksNothing) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Doctor(), 0);
    EXPECT_EQ(agent->AccCash(), 0);
    // With the medical tables gone, any statement would raise.
    Firm->Run("drop table \"Clinics\", \"Doctors\", \"Patients\", \"Medicines\", \"PntEntry\", \"PntInfo\", "
              "\"Treatments\", \"MedPreviews\", \"ClncDoctors\" cascade");
    EXPECT_FALSE(agent->InsertClinic(0));
    EXPECT_FALSE(agent->RemovePatient(0));
    // The whole record is compared with a default one, so a single field filled by mistake fails
    // the test.
    EXPECT_EQ(agent->LookupClncInfo(0), TClinicsRec());
    EXPECT_EQ(agent->LookupClncChart(0), "");
    EXPECT_EQ(agent->LookupClncSrvCheckup(0), 0);
    EXPECT_EQ(agent->LookupClncDoctor(0), 0);
    EXPECT_EQ(agent->LookupClncDoctors(0), "");
    EXPECT_EQ(agent->LookupDrPteDscGroup(0), 0);
    EXPECT_EQ(agent->LookupMedcUsing(0), "");
    EXPECT_EQ(agent->LookupPatientsRec(0), TPatientsRec());
    EXPECT_EQ(agent->LookupPntAge(0), "");
    EXPECT_EQ(agent->LookupPntPTE(0), 0);
    EXPECT_EQ(agent->LookupPntPTEInfo(0), TPntEntryRec());
    EXPECT_EQ(agent->LookupPntTreatment(0), 0);
    EXPECT_EQ(agent->LookupTreatmentInfo(0), TTreatmentsRec());
    EXPECT_EQ(agent->LookupMedPreviewInfo(0), TMedPreviewsRec());
    // Starting from 5 shows that the call clears both outputs even though it returns false; left
    // alone they would add up to 10.
    Integer doctor = 5, clinic = 5;
    EXPECT_FALSE(agent->LookupPntDoctorClinic(0, doctor, clinic));
    EXPECT_EQ(doctor + clinic, 0);
    // One id of 0 is enough: doctor 21 is a real one, yet no row is asked for.
    EXPECT_EQ(agent->ClinicDoctor(0, 21), 0);
}

TEST_F(TmedAgentTest, AnExtensionRowIsWrittenOnceAndASecondRaisesWithItsLevelRolledBack) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The element comes first; InsertClinic() then adds the extension row under the same id, 13.
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (13, 'عيادة الأطفال')");
    EXPECT_TRUE(agent->InsertClinic(13));
    EXPECT_EQ(Firm->Sql("select count(*) from \"Clinics\" where \"ClncID\" = 13"), "1");
    // The row for 13 is already there, so the second insert raises instead of returning false.
    EXPECT_THROW(agent->InsertClinic(13), Exception);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back. This insert can therefore succeed only if the failed one was undone. Account 32 is a
    // patient too; one account may have both extension rows.
    EXPECT_TRUE(agent->InsertDoctor(32)) << "the failed level is rolled back: the next one commits";
    EXPECT_EQ(Firm->Sql("select count(*) from \"Doctors\" where \"DrID\" = 32"), "1");
    EXPECT_TRUE(agent->RemoveClinic(13));
    EXPECT_EQ(Firm->Sql("select count(*) from \"Clinics\" where \"ClncID\" = 13"), "0");
    EXPECT_EQ(Firm->Sql("select count(*) from \"SubAccounts\" where \"ElmID\" = 13"), "1") << "the element stays";
}

TEST_F(TmedAgentTest, ANewPatientTakesItsGroupsDepartmentAndClassOrNone) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // 30 is the patients' group and becomes the new account's parent. The group has no class of
    // its own here, so the patient's class is expected to be null.
    const Integer id = agent->NewPatient("سارة القحطاني", "P-0042", 30, rtl::EncodeDate(2019, 2, 28));
    ASSERT_NE(id, 0);
    // In SQL a null operand makes the whole || result null, so a missing code or parent cannot
    // slip through this comparison.
    EXPECT_EQ(Firm->Sql("select \"ElmName\" || '|' || \"ElmCode\" || '|' || \"ElmParent\" from \"Accounts\" where "
                        "\"ElmID\" = " +
                        std::to_string(id)),
              "سارة القحطاني|P-0042|30");
    // The cast to date drops the time of day, and coalesce keeps a null class from turning the
    // whole text null.
    EXPECT_EQ(Firm->Sql("select \"PntBirthday\"::date || '|' || coalesce(\"PntMtsClass\"::text, 'null') from "
                        "\"Patients\" where \"PntID\" = " +
                        std::to_string(id)),
              "2019-02-28|null");
    // Only a non-empty text is expected, since the age grows with the current date.
    EXPECT_NE(agent->LookupPntAge(id), "");
    EXPECT_EQ(agent->LookupPntAge(32), "") << "no birthday: no age";
}

TEST_F(TmedAgentTest, TheVisitLookUpsFollowThePatientsPresentAndTheirTreatments) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Both start at 7 to show that a patient without entries has them set to 0, not left as they
    // were.
    Integer doctor = 7, clinic = 7;
    EXPECT_FALSE(agent->LookupPntDoctorClinic(31, doctor, clinic)) << "not logged in";
    EXPECT_EQ(doctor, 0);
    EXPECT_EQ(clinic, 0);

    const std::string fatima = Entry(1, 31, 21, 11);
    // A newer entry of another patient: a look-up that took the newest row without looking at the
    // patient would return this one for 31.
    Entry(1, 32, 22, 11);
    EXPECT_EQ(std::to_string(agent->LookupPntPTE(31)), fatima);
    EXPECT_EQ(std::to_string(agent->LookupPntPTEInfo(31).ID), fatima);
    // Patient 31 moves from doctor 21 in clinic 11 to doctor 22 in clinic 12, and the look-up
    // below must answer with the second pair.
    Entry(2, 31, 22, 12);
    EXPECT_TRUE(agent->LookupPntDoctorClinic(31, doctor, clinic));
    EXPECT_EQ(doctor, 22);
    EXPECT_EQ(clinic, 12);
    // A doctor of 0 stands for all doctors. Clinic 11 occurs in two of the three entries and is
    // still listed once.
    EXPECT_EQ(agent->EnumDrClinics(0)->GetAsArray(), (std::vector<Integer>{11, 12})) << "each clinic once";
    EXPECT_EQ(agent->EnumDrClinics(22)->GetAsArray(), (std::vector<Integer>{11, 12}));
    // Doctor 21 has one entry, the first of patient 31, and the later entry with doctor 22 has
    // taken its place, so no clinic is left.
    EXPECT_EQ(agent->EnumDrClinics(21)->Count(), 0);

    // The ids are above 4294967295, so a look-up that cut them to 32 bits would return a wrong
    // number. Of the three treatments the January one is closed, which leaves March and November;
    // March is earlier.
    Firm->Run("insert into \"Treatments\" (\"TrtID\", \"TrtAccount\", \"TrtName\", \"TrtDate\", \"TrtCloseDate\") "
              "values (5000000001, 31, 'تقويم', '2026-01-05', '2026-06-01'), (5000000002, 31, 'علاج عصب', "
              "'2026-03-10', null), (5000000003, 31, 'تنظيف', '2026-11-20', null)");
    EXPECT_EQ(agent->LookupPntTreatment(31), 5000000002LL) << "the earliest one still open";
    EXPECT_EQ(agent->LookupTreatmentInfo(5000000002LL).Name, "علاج عصب");
    EXPECT_EQ(agent->LookupPntTreatment(32), 0);

    // The same pair twice gives two different ids, as each call adds a row and does not look for
    // an existing one.
    EXPECT_NE(agent->ClinicDoctor(11, 21), agent->ClinicDoctor(11, 21));
    EXPECT_EQ(Firm->Sql("select count(*) from \"ClncDoctors\" where \"CcdrClinic\" = 11"), "2") << "two rows";
    EXPECT_EQ(agent->LookupClncDoctor(11), 21);
    EXPECT_EQ(agent->LookupClncChart(11), "Dentures");
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (9, 'أطباء "
              "الأسنان', 'viewDoctors', '{21,22}')");
    // Links the clinic to group 9. The look-up then returns the group's items as the array text
    // stored in EmgItems, braces included.
    Firm->Run("update \"Clinics\" set \"ClncDrGroup\" = 9 where \"ClncID\" = 11");
    EXPECT_EQ(agent->LookupClncDoctors(11), "{21,22}");
    EXPECT_EQ(agent->LookupClncDoctors(12), "") << "no doctor group";
}

TEST_F(TmedAgentTest, TheServicesTreeTheStatesAndTheTeethMap) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // One group, 100, with two services under it, and a service, 200, that stands at the root by
    // itself.
    Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"ElmIsBook\") values "
              "(100, 'خدمات الأسنان', 0, true), (101, 'حشوة', 100, false), (102, 'خلع', 100, false), "
              "(200, 'كشف', 0, false)");
    Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (100), (101), (102), (200)");
    // Group 0 means no filter, so all four medical services come back.
    TKeyArray tree = agent->BuildMdsvTree(0);
    ASSERT_EQ(tree.size(), 4u);
    std::string shape;
    // Writes an item as id<parent, with a star when Hit is set: "100<0*" is item 100 at the root
    // and marked as a group, "101<100" a service inside it.
    for (const TKeyRec& item : tree)
        shape += std::to_string(item.Data) + "<" + std::to_string(item.Tag) + (item.Hit ? "*" : "") + " ";
    EXPECT_EQ(shape, "100<0* 200<0 101<100 102<100 ") << "roots first, a group marked";
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (8, 'الخلع', "
              "'viewMedServices', '{102}')");
    // Group 8 lists 102 alone. Its parent, 100, is not added to make the tree complete.
    tree = agent->BuildMdsvTree(8);
    ASSERT_EQ(tree.size(), 1u) << "only the group's members, not their group";
    EXPECT_EQ(tree[0].Name, "خلع");

    Firm->Run("insert into \"MedStates\" (\"MdstID\", \"MdstName\") values (1, 'مفتوحة'), (3, 'منتهية')");
    const TKeyArray states = agent->BuildMedStates();
    // The array is indexed by state id: the highest id is 3, so it has entries 0 to 3, and the
    // unused id 2 keeps its place.
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[3].Name, "منتهية");

    TTeethArray defaults;
    BuildTeethArray(defaults);
    EXPECT_EQ(agent->BuildTeethMapArray()[36].Code, defaults[36].Code) << "no map: the default teeth";
    Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (900, 'الضرس الثالث العلوي')");
    // All three rows point to organ 900. If the rows of the other map were read as well, entry 2
    // would get that organ, which the last check rules out.
    Firm->Run("insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values ('Tooth', 1, 900), "
              "('Tooth', 65, 900), ('dntClass', 2, 900)");
    const TTeethArray mapped = agent->BuildTeethMapArray();
    EXPECT_EQ(mapped[1].ID, 900);
    EXPECT_EQ(mapped[1].ForeignCode, "الضرس الثالث العلوي");
    EXPECT_EQ(mapped[2].ID, 0) << "tooth 65 and the class map are no teeth of the map";
}

TEST_F(TmedAgentTest, AFingerFindsThePatientWhoseTemplateTheActiveReaderVerifies) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // A doctor has a stored finger as well, so the look-up has to tell patients from other
    // elements.
    Firm->Run("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") values (21, 1, 'finger-of-21'), "
              "(31, 1, 'finger-of-31'), (32, 2, 'finger-of-32')");
    EXPECT_EQ(agent->LookupPntID("finger-of-32"), 0) << "no active device";
    TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
    // The reader's class is added first and then chosen by name; the device counts as active after
    // that.
    devices->Add(TFingerPrintDeviceClass::Of<vqusertest::TSimulatedFingerReader>());
    devices->SetDeviceName("SimulatedFingerReader");
    ASSERT_TRUE(devices->IsActive());
    EXPECT_EQ(agent->LookupPntID("finger-of-32"), 32);
    EXPECT_EQ(agent->LookupPntID("finger-of-21"), 0) << "a doctor's finger finds no patient";
}

TEST_F(TmedAgentTest, TheKindLookUpsAnswerOnlyAKindOfTheirClassAndItsSettingsSurviveASave) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TvqeSession* session = agent->Session();
    // The cast gives null when the registry made an item of another class, and the ASSERT stops
    // the test before the pointer is used.
    auto* entries =
        dynamic_cast<TmedPatientEntryMuniment*>(vqClasses::MunClasses()->CreateItem("PatientEntry", session->Muniments()));
    ASSERT_NE(entries, nullptr);
    entries->SetName("دخول مرضى الأسنان");
    entries->SetInDscGroup(4);
    entries->SetOutDscGroup(5);
    entries->SetQueRepExt("que");
    entries->Save();
    auto* bills = dynamic_cast<TmedSrvBillsMuniment*>(vqClasses::MunClasses()->CreateItem("msrvBill", session->Muniments()));
    ASSERT_NE(bills, nullptr);
    bills->SetName("فاتورة خدمات طبية");
    bills->Save();
    // The ids are taken before ReloadMuniments(). From there on the kinds are looked up by id and
    // the two pointers are not used again.
    const Integer entryID = entries->ID(), billID = bills->ID();
    // The test never sets this option, so the bill kind itself must have written it when it was
    // saved.
    EXPECT_EQ(Firm->Sql("select \"MunData\"->'Options'->>'MnoIsMedical' from \"Muniments\" where \"MunID\" = " +
                        std::to_string(billID)),
              "true");
    // Reads the kinds back from the database, so the checks below see what was stored and not the
    // objects filled above.
    session->ReloadMuniments();

    ASSERT_NE(agent->LookupPteMun(entryID), nullptr);
    // A value the test did not set: it is the kind's default and must come through the save as
    // well.
    EXPECT_EQ(agent->LookupPteMun(entryID)->RoomSize(), 64);
    EXPECT_EQ(agent->LookupPteMun(entryID)->QueRepExt(), "que");
    EXPECT_EQ(agent->LookupPteMunInDscGroup(entryID), 4);
    EXPECT_EQ(agent->LookupPteMunOutDscGroup(entryID), 5);
    EXPECT_EQ(agent->LookupPteMun(billID), nullptr) << "a bill kind is no entry kind";
    // The id exists but belongs to another class of kind, so the answer is 0 and not an error.
    EXPECT_EQ(agent->LookupPteMunInDscGroup(billID), 0);
    EXPECT_NE(agent->FindMedBillMuniment(billID), nullptr);
    EXPECT_EQ(agent->FindMedBillMuniment(entryID), nullptr);
    EXPECT_EQ(agent->FindPrscMuniment(entryID), nullptr);
    EXPECT_EQ(agent->LookupPteMun(0), nullptr);
}

TEST_F(TmedAgentTest, ThePatientCacheHoldsOnlyPatientsWithTheirAgeAtTheServerDate) {
    TmedAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The birthday is the server's own current date, so the expected age does not depend on the
    // clock of the test machine.
    Firm->Run("update \"Patients\" set \"PntBirthday\" = current_date where \"PntID\" = 31");
    // Built after the update, since the cache takes its rows from the session's transaction when
    // it is made.
    auto patients = rtl::New<TPntBuffers>(prmClasses::MakeParams(), Session->Transaction());
    // Six accounts are seeded and two of them have a patient row.
    EXPECT_EQ(patients->Count(), 2) << "the doctors and the groups are no patients";
    ASSERT_NE(patients->Find(31), nullptr);
    EXPECT_EQ(patients->Find(21), nullptr);
    EXPECT_EQ(patients->Find(31)->Name, "فاطمة الزهراني");
    EXPECT_EQ(patients->Find(31)->Age(), "0 Y 0 M 0 D") << "born on the server's day";
    EXPECT_EQ(patients->Find(32)->Age(), "") << "no birthday";
    EXPECT_NE(patients->ServerDate().Value, 0);
}
