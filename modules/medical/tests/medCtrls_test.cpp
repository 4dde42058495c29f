// The clinics on the rooms board, read from a firm of the test PostgreSQL:
// a row per clinic group, a group without clinics only its group cell, each
// clinic with the doctor attending it now, its colour when one was chosen.

#include "modules/medical/medCtrls.h"
#include "modules/medical/tests/medVisitTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace medtest;

// Adds nothing to the inherited fixture; it only gives the board's tests a suite name of their
// own.
class TmedRoomsTest : public TmedVisitTest {};

} // namespace

TEST_F(TmedRoomsTest, TheBoardHoldsARowPerClinicGroupWithItsClinicsAndTheirDoctors) {
    TmedAgent& agent = LogIn();
    // A clinic group is a SubAccounts row with ElmIsBook true, and a clinic belongs to the group
    // its ElmParent names. Groups 5, 6 and 7 are made here; clinic 13 goes under 5.
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (5, 'الأسنان', true), "
              "(6, 'الباطنية', true), (7, 'الأشعة', true)");
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") values "
              "(13, 'عيادة التقويم', 'C13', 5)");
    // Groups have Clinics rows too, and ClncIndex orders both levels: 5, 6, 7 for the groups, and
    // within group 5 clinic 13 (index 0) before clinic 11, which gets index 5 below.
    Firm->Run("insert into \"Clinics\" (\"ClncID\", \"ClncIndex\") values (5, 1), (6, 2), (7, 3), (13, 0)");
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 5 where \"ElmID\" = 11");
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 6 where \"ElmID\" = 12");
    Firm->Run("update \"Clinics\" set \"ClncColor\" = 12632256 where \"ClncID\" = 12");
    Firm->Run("update \"Clinics\" set \"ClncIndex\" = 5 where \"ClncID\" = 11");
    // The order of these calls matters: the second doctor set on the dental clinic replaces the
    // first, so the board must show kInternist there. The dentist then goes to the other clinic.
    agent.ClinicDoctor(kDentalClinic, kDentist);
    agent.ClinicDoctor(kDentalClinic, kInternist);
    agent.ClinicDoctor(kInternalClinic, kDentist);

    tkForms::EnsureApplication();
    // The board is built after all the rows and doctors are in place, since the test does not
    // reload it later.
    std::unique_ptr<TmedRoomsControl> board = rtl::New<TmedRoomsControl>();
    const TCustomRooms& rooms = board->Items();
    ASSERT_EQ(rooms.ParentCount(), 3);
    EXPECT_EQ(rooms.GetParents(0)->Name, "الأسنان");
    EXPECT_EQ(rooms.GetParents(2)->Name, "الأشعة");
    // Clinics 11 and 13 are under group 5, and clinic 12 alone is under group 6.
    EXPECT_EQ(rooms.ChildCount(5), 2);
    EXPECT_EQ(rooms.ChildCount(6), 1);
    EXPECT_EQ(rooms.ChildCount(7), 0) << "a group without clinics: its group cell only";
    EXPECT_EQ(rooms.GetChilds(5, 0)->ID, 13) << "by ClncIndex";
    const TCustomRoom* dental = rooms.Find(kDentalClinic);
    ASSERT_NE(dental, nullptr);
    EXPECT_EQ(dental->DoctorID, kInternist) << "the doctor attending it now";
    EXPECT_EQ(dental->Doctor, "د. نورة الشهري");
    EXPECT_EQ(dental->Color, clNone) << "no colour chosen: the board's";
    EXPECT_EQ(rooms.Find(kInternalClinic)->Color, 12632256);
    const TCustomRoom* orthodontics = rooms.Find(13);
    EXPECT_EQ(orthodontics->Code, "C13");
    // No doctor was set for clinic 13, which reads as id 0 and an empty name, not as a missing
    // room.
    EXPECT_EQ(orthodontics->DoctorID, 0);
    EXPECT_EQ(orthodontics->Doctor, "");
    EXPECT_TRUE(orthodontics->Patient.empty()) << "the screen fills the patients";
}

// A receptionist limited to the dental department's group sees its clinics only.
TEST_F(TmedRoomsTest, AUserLimitedToDepartmentsSeesTheirClinicsOnly) {
    Firm->Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (801, 'قسم الأسنان'), "
              "(802, 'قسم الباطنية')");
    // The limit goes through a group: the user's UsrDepartments holds 31, the id of this ElmGroups
    // row, and its EmgItems lists department 801. Clinic 11 is in 801 and stays; clinic 12 is in
    // 802 and drops out.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (31, "
              "'أقسام الاستقبال', 'Departments', '{801}')");
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmDepartment\") values "
              "(5, 'الأسنان', true, 801), (6, 'الباطنية', true, 802)");
    Firm->Run("insert into \"Clinics\" (\"ClncID\") values (5), (6)");
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 5, \"ElmDepartment\" = 801 where \"ElmID\" = 11");
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 6, \"ElmDepartment\" = 802 where \"ElmID\" = 12");
    // The stored password is a hash while the log-in below passes the plain text, so both places
    // must use the same text.
    Firm->Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
              "\"UsrDepartments\") values ('reception', 'reception', false, '" +
              vqeSessions::HashPassword("pw-١٢٣") + "', 31)");
    // Starting from the administrator's parameters keeps the other connection values; only the
    // user name and password are replaced.
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm->Firm);
    params->ItemOfName("UserName")->SetAsString("reception");
    params->ItemOfName("Password")->SetAsString("pw-١٢٣");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    // The raw pointer is taken before the move, because owned is null once the sessions list holds
    // the session.
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(Session->Connect(params));

    tkForms::EnsureApplication();
    std::unique_ptr<TmedRoomsControl> board = rtl::New<TmedRoomsControl>();
    const TCustomRooms& rooms = board->Items();
    // Two rooms are left: group 5 and its clinic 11. Group 6 goes together with its clinic.
    ASSERT_EQ(rooms.Count(), 2);
    EXPECT_EQ(rooms.GetParents(0)->ID, 5);
    EXPECT_EQ(rooms.GetChilds(5, 0)->ID, kDentalClinic);
    EXPECT_EQ(rooms.Find(kInternalClinic), nullptr) << "another department's clinic";
}
