// The medical grids' shared pieces on a firm of the test PostgreSQL: the
// descriptor values of a patient entry for one group (every descriptor of
// the group, empty where the entry has none, none outside it, nothing
// without a group), the medical record kinds the descriptor grids add, and
// the leaf-only editors of the look-up columns.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medGrids.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;

class TmedGridsTest : public TmedVisitTest {
protected:
    // Four descriptors, three in group 91 (listed out of index order), and
    // an entry of Fatima's with values for one member and for the outsider.
    Int64 EntryWithValues() {
        // The values are stored for 202, a member of the group, and for 204, which is in no group.
        // Members 201 and 203 stay without a value. Firm must be logged in before this is called,
        // as the test below does.
        Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
                  "\"DscSubTypeName\", \"DscGuids\", \"DscIndex\") values (201, 'ضغط الدم', 0, 'Text', '', "
                  "'{PntEntry}', 1), (202, 'درجة الحرارة', 0, 'Text', '', '{PntEntry}', 2), (203, 'الوزن', 0, 'Text', "
                  "'', '{PntEntry}', 3), (204, 'ملاحظة الاستقبال', 0, 'Text', '', '{PntEntry}', 4)");
        // The members are listed as 203, 201, 202 while their indexes run 201, 202, 203, so a grid
        // that followed the list instead of DscIndex would be caught.
        Firm->Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (91, "
                  "'علامات حيوية', 'Medicals', '{203,201,202}')");
        const Int64 entry = std::stoll(Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDate\") "
                                           "values (1, 31, '2026-12-31') returning \"PteID\""));
        Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                  "\"DscdValue\") values ('PntEntry', " +
                  Id(entry) + ", 0, 202, '37.2'), ('PntEntry', " + Id(entry) + ", 0, 204, 'قادم من الطوارئ')");
        return entry;
    }
    // The columns give the value of the active row, so each row is made active before it is read.
    // The grid is left with its last row active. A descriptor without a value comes out as its id
    // and a bare equals sign, such as "201=".
    static std::vector<std::string> Rows(TmedPteDescriptorsGrid& vGrid) {
        std::vector<std::string> rows;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            rows.push_back(std::to_string(vGrid.DescriptorCol()->AsData()) + "=" + vGrid.ValueCol()->AsString());
        }
        return rows;
    }
};

// The image requests the grids send.
class TImagesListener : public IEventer {
public:
    // Other events pass without a trace. A request without parameters is recorded as an empty
    // text, so it still counts as one that was sent.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName == "evntShowImages") Events.push_back(Params != nullptr ? Params->GetText() : std::string());
    }
    std::vector<std::string> Events;
};

class TEnteredAttachmentsGrid : public TmedAttachmentsGrid {
public:
    // Calls the handler for entering the grid directly, so the test needs neither a window nor the
    // focus.
    void Enter() { DoEnter(); }
};

// Opens CreateDataEdit to the tests for whichever column class is given. The this-> is needed
// because the base depends on the template parameter, and the name would not be looked up in it
// otherwise.
template <typename TCol> class TOpenCol : public TCol {
public:
    std::unique_ptr<TprmCustomEdit> Edit() { return this->CreateDataEdit(); }
};

} // namespace

TEST_F(TmedGridsTest, AnEntrysDescriptorsAreThoseOfItsGroupWithTheEntrysValues) {
    LogIn();
    const Int64 entry = EntryWithValues();
    struct TCase {
        const char* Trace;
        Integer Group;
        Int64 Entry;
        std::vector<std::string> Rows;
    };
    // In the first case the value of 204 exists but must not appear, and 203 must appear though it
    // has no value. Entry 0 stands for one not yet saved: it shows the same members, all empty. A
    // group id of 0 and one with no row both give an empty grid rather than an error.
    const TCase cases[] = {
        {"the group's members by index, the outsider's value not shown", 91, entry, {"201=", "202=37.2", "203="}},
        {"a new entry: the members with empty values", 91, 0, {"201=", "202=", "203="}},
        {"no group: nothing", 0, entry, {}},
        {"a group not on file: nothing", 97, entry, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        // Each case gets a new grid, so rows of an earlier case cannot pass for rows of this one.
        // The group is set before reading, since it decides which descriptors are listed.
        const std::unique_ptr<TmedPteDescriptorsGrid> grid = rtl::New<TmedPteDescriptorsGrid>();
        grid->SetDscGroup(c.Group);
        Transaction().Start();
        grid->ReadGrid(c.Entry, prmClasses::MakeParams());
        Commit();
        EXPECT_EQ(Rows(*grid), c.Rows);
    }
}

TEST_F(TmedGridsTest, TheDescriptorGridsAddTheMedicalRecordKinds) {
    // The three local structs do nothing but make DoEnumDscGuids callable. They return the list by
    // value, so the result outlives the temporary grid it is asked from further down.
    struct TDr : TmedDrDescriptorsGrid {
        std::vector<std::string> Guids() const {
            std::vector<std::string> guids;
            DoEnumDscGuids(guids);
            return guids;
        }
    };
    struct TPnt : TmedPntDescriptorsGrid {
        std::vector<std::string> Guids() const {
            std::vector<std::string> guids;
            DoEnumDscGuids(guids);
            return guids;
        }
    };
    struct TSQL : TmedSQLDescriptorsGrid {
        std::vector<std::string> Guids() const {
            std::vector<std::string> guids;
            DoEnumDscGuids(guids);
            return guids;
        }
    };
    LogIn();
    EXPECT_EQ(rtl::New<TDr>()->Guids(), (std::vector<std::string>{"Accounts", "Doctors"}));
    EXPECT_EQ(rtl::New<TPnt>()->Guids(), (std::vector<std::string>{"Accounts", "Patients"}));
    // The whole list is not compared here, just its last entry. It is checked for being empty
    // first, because back() on an empty vector is undefined.
    const std::vector<std::string> sql = rtl::New<TSQL>()->Guids();
    ASSERT_FALSE(sql.empty());
    EXPECT_EQ(sql.back(), "Medicals");
    const std::unique_ptr<TmedDescriptorsGrid> services = rtl::New<TmedDescriptorsGrid>();
    ASSERT_NE(services->DescriptorCol, nullptr);
    // This grid is asked through its column instead: DscGuids holds the kinds the column accepts,
    // and the medical one may stand anywhere among them. The reference stays valid as long as the
    // grid lives.
    const std::vector<std::string>& accepted = services->DescriptorCol->DscGuids();
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), "Medicals"), accepted.end());
}

TEST(medGrids, TheLookUpColumnsOfElementsOfferLeavesOnly) {
    tkForms::EnsureApplication();
    struct TCase {
        const char* Trace;
        std::unique_ptr<TprmCustomEdit> Edit;
        const char* Class;
        bool Leaves;
    };
    // The columns are temporaries that are gone before the loop starts, while their edits live on
    // in the table. The last three rows expect no limit to leaves, so in those a group may be
    // chosen as well.
    TCase cases[] = {
        {"doctors", TOpenCol<TmedDoctorsCol>().Edit(), "TmedDoctorsEdit", true},
        {"medicines", TOpenCol<TmedMedicinesCol>().Edit(), "TmedMedicinesEdit", true},
        {"clinics", TOpenCol<TmedClinicsCol>().Edit(), "TmedClinicsEdit", true},
        {"services", TOpenCol<TmedServicesCol>().Edit(), "TmedServicesEdit", true},
        {"organs", TOpenCol<TmedOrgansCol>().Edit(), "TmedOrgansEdit", false},
        {"service classes", TOpenCol<TmdsvClassesCol>().Edit(), "TmdsvClassesEdit", false},
        {"service groups", TOpenCol<TmedSrvGroupsCol>().Edit(), "TmedSrvGroupsEdit", false},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        ASSERT_NE(c.Edit, nullptr);
        EXPECT_EQ(c.Edit->ClassName(), c.Class);
        // The Leach setting belongs to the look-up edit, not to the plain edit the column returns.
        // The cast also proves that the column made a look-up at all.
        auto* lookup = dynamic_cast<TprmLookupEdit*>(c.Edit.get());
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->Leach() == lchChilds, c.Leaves);
    }
}

// Fatima in the dental clinic with an unpaid check-up (115.0000), Khalid in
// the internal clinic without movements, both under the group "العيادات".
TEST_F(TmedGridsTest, ThePatientsInTheClinicsShowTheirVisitAndBalanceWithinTheClinicTree) {
    TmedAgent& agent = LogIn();
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (5, 'العيادات', true)");
    // Both clinics are moved under group 5, which is itself no clinic anyone has logged in to.
    // Finding patients by id 5 therefore works through the tree alone.
    Firm->Run("update \"SubAccounts\" set \"ElmParent\" = 5 where \"ElmID\" in (11, 12)");
    const Integer kind = PlainEntryKind();
    Transaction().Start();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "D-1", "ألم في الضرس", 0);
    (void)medClasses::PntLogin(agent, kind, kKhalid, kInternist, kInternalClinic, 0, NextEvening(), "", "", 0);
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kFatima, medClasses::LookupServiceInfo(agent, kEntryCheckup),
                                      "فحص");
    Commit();
    struct TCase {
        const char* Trace;
        Integer Clinic, Doctor, GridClinic;
        std::vector<Int64> Patients;
    };
    // Clinic is passed as a parameter and covers that account with all below it. Doctor and
    // GridClinic are set on the grid itself. A 0 in any of them sets no limit, so the first case
    // lists both patients.
    const TCase cases[] = {
        {"every clinic", 0, 0, 0, {kFatima, kKhalid}},
        {"the group's tree", 5, 0, 0, {kFatima, kKhalid}},
        {"one clinic's tree", kInternalClinic, 0, 0, {kKhalid}},
        {"one doctor", 0, kDentist, 0, {kFatima}},
        {"the grid's clinic", 0, 0, kDentalClinic, {kFatima}},
    };
    tkForms::EnsureApplication();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        const std::unique_ptr<TmedPatientEntryGrid> grid = rtl::New<TmedPatientEntryGrid>();
        grid->Doctor = c.Doctor;
        grid->Clinic = c.GridClinic;
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Clinic", TValue::From(c.Clinic));
        grid->ReadData(params);
        std::vector<Int64> patients;
        // Each row's Number holds the patient's id, so the rows can be compared without making
        // them active one after another.
        for (Integer row = 0; row < grid->RowCount(); ++row)
            patients.push_back(grid->Columns()->GetRows(row)->Number());
        EXPECT_EQ(patients, c.Patients);
    }
    const std::unique_ptr<TmedPatientEntryGrid> grid = rtl::New<TmedPatientEntryGrid>();
    // No Clinic parameter is given at all this time, which has the same effect as passing 0.
    grid->ReadData(prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->PatientCol->AsString(), "فاطمة الزهراني");
    EXPECT_EQ(grid->ClinicCol->AsString(), "عيادة الأسنان");
    EXPECT_EQ(grid->DoctorCol->AsString(), "د. سامي الحربي");
    EXPECT_EQ(grid->NoteCol->AsString(), "ألم في الضرس");
    EXPECT_EQ(vqetest::MoneyText(grid->BalanceCol->AsCurrency()), "115.0000") << "debits above credits";
    // A row carries a second id beside the patient's: its Tag is the PtiRefID that PntInfo keeps
    // for the patient.
    EXPECT_EQ(grid->Columns()->GetRows(0)->Tag(), std::stoll(Sql("select \"PtiRefID\" from \"PntInfo\" where \"PtiPatient\" = 31")));
    grid->SetActiveRow(1);
    // A patient without movements shows a zero balance and is still listed, so the balance must
    // not decide who appears.
    EXPECT_EQ(vqetest::MoneyText(grid->BalanceCol->AsCurrency()), "0.0000") << "no movements";
}

// A prescription's lines are written numbered from 0 whatever their rows, and read back in that order.
TEST_F(TmedGridsTest, APrescriptionsLinesAreNumberedFromZeroOnEachSave) {
    TmedAgent& agent = LogIn();
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    // The prescription is made first and committed without lines, because the grid needs its id
    // both for reading and for writing.
    const Int64 prescription =
        medClasses::PntPrescriptio(agent, kind, 0, kFatima, kDentist, kDentalClinic, Afternoon(), "", "");
    Commit();
    auto grid = rtl::New<TmedPrescriptionsGrid>();
    grid->ReadGrid(prescription, prmClasses::MakeParams());
    const char* lines[][2] = {{"قرص بعد الأكل", "صباحاً"}, {"مرتين يومياً", ""}, {"عند اللزوم", "للألم"}};
    for (Integer row = 0; row < 3; ++row) {
        // The lines go to rows 0, 2 and 4, which leaves rows 1 and 3 empty. Numbering by row would
        // store 0, 2 and 4.
        grid->SetActiveRow(row * 2);
        grid->UsingCol->SetAsString(lines[row][0]);
        grid->NoteCol->SetAsString(lines[row][1]);
    }
    // The values were set from code, not typed by a user, so the grid is marked as modified by
    // hand before it is written.
    grid->SetModified(true);
    grid->WriteGrid(prescription, prmClasses::MakeParams());
    Commit();
    // The numbers must run 0, 1, 2 without gaps, in the order of the rows.
    EXPECT_EQ(Sql("select string_agg(\"PctmNumber\" || ':' || \"PctmUsing\", ' | ' order by \"PctmNumber\") from "
                  "\"PrscItems\" where \"PctmMaster\" = " + Id(prescription)),
              "0:قرص بعد الأكل | 1:مرتين يومياً | 2:عند اللزوم");
    grid->ReadGrid(prescription, prmClasses::MakeParams());
    // Three rows come back, not five: the empty rows were not saved. What was entered in row 4 is
    // now in row 2.
    ASSERT_EQ(grid->RowCount(), 3);
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->NoteCol->AsString(), "للألم");
}

// Choosing a medicine puts its usage in place of what was typed; a row of no medicine keeps its own.
TEST_F(TmedGridsTest, ChoosingAMedicineReplacesTheTypedUsageWithTheMedicines) {
    TmedAgent& agent = LogIn();
    Sql("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (701, 'أموكسيسيلين 500')");
    // The medicine's name and its usage are in two tables joined by the same id, 701. The usage is
    // what the grid has to fetch when the medicine is chosen.
    Sql("insert into \"Medicines\" (\"MedcID\", \"MedcUsing\") values (701, 'كبسولة كل ٨ ساعات')");
    const Integer kind = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    const Int64 prescription =
        medClasses::PntPrescriptio(agent, kind, 0, kFatima, kDentist, kDentalClinic, Afternoon(), "", "");
    Commit();
    auto grid = rtl::New<TmedPrescriptionsGrid>();
    grid->ReadGrid(prescription, prmClasses::MakeParams());
    // Both rows get a typed usage before any medicine is chosen. Row 0 then shows that the text is
    // replaced, and row 1 that the change stays within its own row.
    grid->SetActiveRow(0);
    grid->UsingCol->SetAsString("مرتين يومياً");
    grid->SetActiveRow(1);
    grid->UsingCol->SetAsString("عند اللزوم");
    grid->SetActiveRow(0);
    grid->MedicineCol->SetAsData64(701);
    // The test calls CellChanged itself, in place of the notice a user's edit in the cell would
    // give. The medicine is set before it, since the usage is looked up from the cell's new value.
    grid->CellChanged(grid->MedicineCol, grid->MedicineCol->ActiveCell());
    EXPECT_EQ(grid->UsingCol->AsString(), "كبسولة كل ٨ ساعات");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->UsingCol->AsString(), "عند اللزوم");
}

// A patient's log-ins are listed newest first; a closed one carries the log-out that closed it.
TEST_F(TmedGridsTest, APatientsLogInsAreListedNewestFirst) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    // The three log-ins are Fatima's first, which is closed by the log-out after it, her second in
    // the other clinic, and one of Khalid's. His is at the same time as her second, so the patient
    // is what keeps it off the list.
    const Int64 first = medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0).Entry;
    (void)medClasses::PntLogout(agent, kind, kFatima, kDentist, kDentalClinic, Afternoon(), "", "");
    const Int64 second =
        medClasses::PntLogin(agent, kind, kFatima, kInternist, kInternalClinic, 0, NextEvening(), "", "", 0).Entry;
    (void)medClasses::PntLogin(agent, kind, kKhalid, kDentist, kDentalClinic, 0, NextEvening(), "", "", 0);
    Commit();
    auto grid = rtl::New<TmedPntLoginsGrid>();
    grid->Patient = kFatima;
    grid->ReadData(prmClasses::MakeParams());
    // The log-out has an entry of its own but is no row here: two log-ins and one log-out give two
    // rows.
    ASSERT_EQ(grid->RowCount(), 2) << "Fatima's log-ins only";
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->IDCol->AsInt64(), second);
    EXPECT_EQ(grid->ClinicCol->AsData64(), kInternalClinic);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->IDCol->AsInt64(), first);
}

// A patient's courses, prescriptions and examinations as the patient's file
// lists them: hers only, newest first, an open course apart from a closed
// one, a prescription without lines as one row, and nothing for patient 0.
TEST_F(TmedGridsTest, APatientsCoursesPrescriptionsAndExaminationsAreHersNewestFirstAndNobodysForPatientZero) {
    LogIn();
    const Int64 open = std::stoll(Sql("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDoctor\", "
                                      "\"TrtClinic\", \"TrtDate\", \"TrtNote\") values ('تقويم الأسنان', 31, 21, 11, "
                                      "'2026-11-01', 'جلسة كل شهر') returning \"TrtID\""));
    // This course is entered after the open one but carries an earlier date, 1 October against 1
    // November. It also has no doctor or clinic, so the list must cope with a course that lacks
    // both.
    const Int64 closed = std::stoll(Sql("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDate\", "
                                        "\"TrtCloseDate\") values ('علاج عصب', 31, '2026-10-01', '2026-10-20') "
                                        "returning \"TrtID\""));
    Firm->Run("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDate\") values ('متابعة سكري', 32, "
              "'2026-12-01')");
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (501, "
              "'أموكسيسيلين 500', 'M-501')");
    Firm->Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
              "\"PrscDate\") values (8000000001, 31, 21, 11, '2026-12-31'), (8000000002, 31, 22, 12, "
              "'2026-12-30'), (8000000003, 32, 21, 11, '2026-12-31')");
    Firm->Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values "
              "(8000000001, 1, 501, 'ثلاث مرات يوميا بعد الأكل'), (8000000001, 0, 501, 'مرة')");
    Firm->Run("insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", "
              "\"MprvName\", \"MprvText\") values (31, 21, 11, '2026-12-29', 'فحص دوري', 'لا شيء يذكر'), "
              "(31, 22, 12, '2026-12-31', 'فحص السكر', 'سطر أول\nسطر ثان'), (32, 21, 11, '2026-12-31', 'فحص', '')");
    Commit();

    // With no filter the closed course comes first, although its date is the earlier of the two.
    // Newest here means entered last. The other two filters split the same pair and must not
    // overlap.
    const std::vector<std::pair<TmedTreatmentLeach, std::vector<Int64>>> leaches = {
        {mtlAll, {closed, open}}, {mtlOpen, {open}}, {mtlClose, {closed}}};
    for (const auto& [leach, ids] : leaches) {
        SCOPED_TRACE(static_cast<int>(leach));
        auto courses = rtl::New<TmedTreatmentsGrid>();
        courses->Patient = kFatima;
        // Patient and Leach are set before ReadData, which takes them into account when it reads.
        // Setting them later would not change the rows already there.
        courses->Leach = leach;
        courses->ReadData(prmClasses::MakeParams());
        std::vector<Int64> read;
        for (Integer row = 0; row < courses->RowCount(); ++row) {
            courses->SetActiveRow(row);
            read.push_back(courses->IDCol->AsInt64());
        }
        EXPECT_EQ(read, ids);
    }
    // Leach is left as it is made here, and both courses are read: row 1 is the open one, as in
    // the unfiltered list above.
    auto courses = rtl::New<TmedTreatmentsGrid>();
    courses->Patient = kFatima;
    courses->ReadData(prmClasses::MakeParams());
    courses->SetActiveRow(1);
    EXPECT_EQ(courses->NameCol->AsString(), "تقويم الأسنان");
    EXPECT_EQ(courses->PatientCol->AsData64(), kFatima);
    EXPECT_EQ(courses->DoctorCol->AsData64(), kDentist);
    EXPECT_EQ(courses->ClinicCol->AsData64(), kDentalClinic);
    EXPECT_EQ(courses->NoteCol->AsString(), "جلسة كل شهر");

    auto prescriptions = rtl::New<TmedPntPrescriptionsGrid>();
    prescriptions->Patient = kFatima;
    prescriptions->ReadData(prmClasses::MakeParams());
    // Patient 31 has two prescriptions but three rows, since one row stands for each line. The
    // third prescription belongs to patient 32 and is left out.
    ASSERT_EQ(prescriptions->RowCount(), 3) << "two lines, then the prescription without lines";
    const std::vector<std::string> usings = {"مرة", "ثلاث مرات يوميا بعد الأكل", ""};
    for (Integer row = 0; row < 3; ++row) {
        prescriptions->SetActiveRow(row);
        EXPECT_EQ(prescriptions->UsingCol->AsString(), usings[static_cast<size_t>(row)]) << row;
        EXPECT_EQ(prescriptions->MedicineCol->AsData64(), row < 2 ? 501 : 0) << row;
        EXPECT_EQ(prescriptions->DoctorCol->AsData64(), row < 2 ? kDentist : kInternist) << row;
    }

    auto previews = rtl::New<TmedPntMedPreviewsGrid>();
    previews->Patient = kFatima;
    previews->ReadData(prmClasses::MakeParams());
    ASSERT_EQ(previews->RowCount(), 2);
    previews->SetActiveRow(0);
    EXPECT_EQ(previews->NameCol->AsString(), "فحص السكر");
    // The line break inside the text must come back unchanged, neither cut at the first line nor
    // turned into a space.
    EXPECT_EQ(previews->TextCol->AsString(), "سطر أول\nسطر ثان");
    EXPECT_EQ(previews->DoctorCol->AsData64(), kInternist);

    // Patient 0 is nobody: every list of the file stays empty.
    auto nobodysCourses = rtl::New<TmedTreatmentsGrid>();
    // Patient is not set on these grids, so it keeps its initial value, which must select nothing
    // rather than lift the filter. Otherwise a grid opened without a patient would show everyone's
    // rows.
    nobodysCourses->ReadData(prmClasses::MakeParams());
    auto nobodysPrescriptions = rtl::New<TmedPntPrescriptionsGrid>();
    nobodysPrescriptions->ReadData(prmClasses::MakeParams());
    auto nobodysPreviews = rtl::New<TmedPntMedPreviewsGrid>();
    nobodysPreviews->ReadData(prmClasses::MakeParams());
    EXPECT_EQ(nobodysCourses->RowCount(), 0);
    EXPECT_EQ(nobodysPrescriptions->RowCount(), 0);
    EXPECT_EQ(nobodysPreviews->RowCount(), 0);
}

// The rest of a patient's file: a red date line before each file's values,
// the bills with what is left of each, the attachments with their sizes,
// one opened on a double click and the patient's images asked for on entry,
// and nothing for patient 0.
TEST_F(TmedGridsTest, APatientsFileValuesBillsAndAttachmentsAreHersAndOpenTheirAttachment) {
    LogIn();
    Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
              "\"DscSubTypeName\", \"DscGuids\", \"DscIndex\") values (201, 'ضغط الدم', 0, 'Text', '', "
              "'{PntEntry}', 1), (202, 'درجة الحرارة', 0, 'Text', '', '{PntEntry}', 2)");
    std::vector<std::string> files;
    for (const char* day : {"2026-12-01", "2026-12-31"}) {
        files.push_back(Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDate\") values (1, 31, '" +
                            std::string(day) + "') returning \"PteID\""));
        // Descriptor 202 is stored before 201, so the order expected below, 201 first, has to come
        // from the index and not from the order of storage.
        Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                  "\"DscdValue\") values ('PntEntry', " + files.back() + ", 0, 202, '37.2'), ('PntEntry', " +
                  files.back() + ", 0, 201, '120/80')");
    }
    // Debit and credit are equal on this journal, so the bill on it has nothing left. The next
    // journal has 100.0000 debit against 150.2500 credit.
    const std::string settled = Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\", \"JurElmDebit\", "
                                    "\"JurElmCredit\") values (31, '2026-12-31', 310.5000, 310.5000) returning "
                                    "\"JurID\"");
    const std::string overpaid = Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\", \"JurElmDebit\", "
                                     "\"JurElmCredit\") values (31, '2026-12-31', 100.0000, 150.2500) returning "
                                     "\"JurID\"");
    // Both of the patient's bills have the same date, and they differ in doctor, clinic and
    // journal. The third has no journal and belongs to patient 32.
    Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilAccount\", \"SbilAccDealer\", "
              "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", \"SbilPrice\", \"SbilTotal\") values "
              "(7000000001, " + settled + ", 31, 21, 11, 100, '2026-12-31', 1, 310.5000, 310.5000), (7000000002, " +
              overpaid + ", 31, 22, 12, 100, '2026-12-31', 2, 50.0000, 100.0000), (7000000003, null, 32, 21, 11, "
              "100, '2026-12-31', 1, 99.9999, 99.9999)");
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31), (7000000002, 31), "
              "(7000000003, 32)");
    Firm->Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
              "\"AttSize\") values (41, 'Elements', 31, 'بطاقة الهوية', '.png', 1536), (43, 'Elements', 32, 'تقرير', "
              "'.pdf', 10)");
    Commit();

    auto values = rtl::New<TmedPntFileDescriptorsGrid>();
    values->Patient = kFatima;
    values->ReadData(prmClasses::MakeParams());
    // Each file takes three rows, so file 0 has rows 0 to 2 and file 1 rows 3 to 5. The date line
    // is at file * 3 and the two values follow it.
    ASSERT_EQ(values->RowCount(), 6) << "two files, each a date line and two values";
    for (Integer file = 0; file < 2; ++file) {
        values->SetActiveRow(file * 3);
        // The colour is asked for the active row, so it has to be read after SetActiveRow. A date
        // line is told apart by this colour and by its empty name, with its text in the value
        // column.
        EXPECT_EQ(values->Columns()->ActiveFontColor(), clRed) << file;
        EXPECT_EQ(values->NameCol->AsString(), "") << file;
        EXPECT_FALSE(values->ValueCol->AsString().empty()) << file;
        values->SetActiveRow(file * 3 + 1);
        EXPECT_NE(values->Columns()->ActiveFontColor(), clRed) << file;
        EXPECT_EQ(values->NameCol->AsString() + "=" + values->ValueCol->AsString(), "ضغط الدم=120/80") << file;
        values->SetActiveRow(file * 3 + 2);
        EXPECT_EQ(values->NameCol->AsString() + "=" + values->ValueCol->AsString(), "درجة الحرارة=37.2") << file;
    }

    auto bills = rtl::New<TmedPntSrvBillsGrid>();
    bills->Patient = kFatima;
    // Descending order puts bill 7000000002 ahead of 7000000001, though both have the same date.
    bills->OrderDSC = true;
    bills->ReadData(prmClasses::MakeParams());
    ASSERT_EQ(bills->RowCount(), 2);
    bills->SetActiveRow(0);
    EXPECT_EQ(bills->IDCol->AsInt64(), 7000000002);
    // The remain is credit less debit: 150.2500 - 100.0000 = 50.2500. Currency holds four decimals
    // as a whole number, so the raw value is 502500. An unpaid bill would give a negative remain
    // by the same rule.
    EXPECT_EQ(bills->RemainCol->AsCurrency(), Currency::FromRaw(502500)) << "credit above debit: a positive remain";
    EXPECT_EQ(bills->RowJournal(0), std::stoll(overpaid));
    bills->SetActiveRow(1);
    EXPECT_EQ(bills->TotalCol->AsCurrency(), Currency::FromRaw(3105000));
    EXPECT_EQ(bills->RemainCol->AsCurrency(), Currency()) << "settled";
    // The same grid is read again with a clinic set. One row must be left, which also shows that a
    // new read replaces the earlier rows instead of adding to them.
    bills->Clinic = kInternalClinic;
    bills->ReadData(prmClasses::MakeParams());
    ASSERT_EQ(bills->RowCount(), 1);
    bills->SetActiveRow(0);
    EXPECT_EQ(bills->DoctorCol->AsData64(), kInternist);

    auto attachments = rtl::New<TEnteredAttachmentsGrid>();
    std::vector<Int64> opened;
    // The hook takes the place of the program's own way of opening an attachment, so nothing is
    // really opened. It records the id and checks that the grid asks for reading only.
    attachments->OpenAttachment = [&](Int64 vID, bool vReadOnly) {
        EXPECT_TRUE(vReadOnly);
        opened.push_back(vID);
        return true;
    };
    // The grid has not been read yet, so there is no row to open, and the double click must pass
    // without calling the hook.
    attachments->DblClick();
    EXPECT_TRUE(opened.empty()) << "an empty grid opens nothing";
    attachments->Patient = kFatima;
    attachments->ReadData(prmClasses::MakeParams());
    ASSERT_EQ(attachments->RowCount(), 1);
    attachments->SetActiveRow(0);
    EXPECT_EQ(attachments->AttNameCol->AsString(), "بطاقة الهوية");
    // 1536 bytes / 1024 = 1.5, shown with two decimals and its unit.
    EXPECT_EQ(attachments->AttSizeCol->AsString(), "1.50 KB");
    EXPECT_EQ(attachments->AttExtCol->AsString(), ".png");
    // The current row is set as well as the active one: the active row served the column reads
    // above, and the double click needs a row to act on.
    attachments->SetCurRow(0);
    attachments->DblClick();
    EXPECT_EQ(opened, std::vector<Int64>{41});
    auto listener = std::make_shared<TImagesListener>();
    prmEngines::Eventer()->Add(listener);
    attachments->Enter();
    // The request may still be waiting in the queue after Enter returns, so the queue is run until
    // nothing is left. Checking earlier could find no event.
    while (rtl::ProcessPending()) {
    }
    // The listener is taken off before the check, so that it gets no events once the test is over.
    // Remove takes the plain pointer, while Add was given the shared one.
    prmEngines::Eventer()->Remove(listener.get());
    // Exactly one request is expected, made of name and value pairs that each end in a carriage
    // return and line feed. It carries the patient's id, 31, and not the id of the attachment in
    // the active row.
    EXPECT_EQ(listener->Events, std::vector<std::string>{"Guid=JurElement\r\nRefID=31\r\n"});

    // Patient 0 is nobody: none of these lists shows anyone's rows.
    auto nobodysValues = rtl::New<TmedPntFileDescriptorsGrid>();
    nobodysValues->ReadData(prmClasses::MakeParams());
    auto nobodysBills = rtl::New<TmedPntSrvBillsGrid>();
    nobodysBills->ReadData(prmClasses::MakeParams());
    auto nobodysAttachments = rtl::New<TmedAttachmentsGrid>();
    nobodysAttachments->ReadData(prmClasses::MakeParams());
    EXPECT_EQ(nobodysValues->RowCount(), 0);
    EXPECT_EQ(nobodysBills->RowCount(), 0);
    EXPECT_EQ(nobodysAttachments->RowCount(), 0);
}
