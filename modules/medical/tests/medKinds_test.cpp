// The medical document kinds the library registers, their data, options and
// settings; the kind look-ups of the agent by class; the clinics list and
// the medical reports' filters.
#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "platform/rtl/rtlClasses.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Checks what the medical module sets up before anybody logs in. Three of the tests read the
// process-wide class and guid registries, or build kinds and report seeds with rtl::New and read
// their defaults. Only the clinics test asks for PostgreSQL; it fills a firm of its own with the
// rows it reads back. The registries also hold the entries of other modules, so the first test
// picks its names by prefix instead of comparing the whole list.
TEST(medKinds, TheLibraryRegistersItsFourKindsInOrderAndItsDescriptorClasses) {
    std::vector<std::string> kinds;
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i) {
        const std::string& name = vqClasses::MunClasses()->Items(i).Name;
        // rfind with position 0 can match only at the start, so this is a prefix test. Both
        // spellings are needed: TMedSrvPayMuniment has a capital M and would be missed by "Tmed"
        // alone.
        if (name.rfind("Tmed", 0) == 0 || name.rfind("TMed", 0) == 0) kinds.push_back(name);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"TmedSrvBillsMuniment", "TmedPatientEntryMuniment",
                                               "TMedSrvPayMuniment", "TmedPrescriptionsMuniment"}));
    for (const char* guid : {"Medicals", "Doctors", "Patients"}) {
        SCOPED_TRACE(guid);
        const TvqeDscGuidItem* item = vqeDscGuids().Find(guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind, dckElement);
        EXPECT_EQ(item->Feature, 151);
    }
    medClasses::RegisterMedicals();
    Integer entries = 0;
    // The kinds were already listed above, so a second registration that added them again would
    // make this count 2.
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i)
        entries += vqClasses::MunClasses()->Items(i).Name == "TmedPatientEntryMuniment";
    EXPECT_EQ(entries, 1) << "registered once";
}

TEST(medKinds, EachKindCarriesItsDataOptionsAndSettings) {
    // Table and ReportName are compared only when they are not empty; an empty one leaves that
    // setting unchecked for its kind.
    struct TKindCase {
        std::unique_ptr<TCustomMunimentItem> Kind;
        const char* Guid;
        const char* BrowserGuid;
        const char* Table;
        const char* ReportName;
        bool Medical;
        bool Voucher;
    };
    // The checks after the loop pick kinds by index (0 the entry, 1 the prescription, 2 the bill),
    // so a new case belongs at the end.
    TKindCase kinds[] = {
        {rtl::New<TmedPatientEntryMuniment>(), "PatientEntry", "PatientEntries", "PntEntry", "", true, true},
        {rtl::New<TmedPrescriptionsMuniment>(), "medPrescription", "medPrescriptions", "Prescriptions",
         "repPrescriptions", true, false},
        {rtl::New<TmedSrvBillsMuniment>(), "msrvBill", "msrvBills", "SrvBills", "repmedServices", true, true},
        {rtl::New<TMedSrvPayMuniment>(), "MsrvPay", "MsrvPays", "", "", false, false},
    };
    for (TKindCase& c : kinds) {
        SCOPED_TRACE(c.Guid);
        const TMunData data = c.Kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.Group, "Medical");
        if (*c.Table) {
            EXPECT_EQ(data.Table, c.Table);
        }
        if (*c.ReportName) {
            EXPECT_EQ(data.ReportName, c.ReportName);
        }
        EXPECT_EQ(c.Kind->Options()->GetAsBoolean("MnoIsMedical"), c.Medical);
        EXPECT_EQ(c.Kind->Options()->GetAsBoolean("MnoIsVoucher"), c.Voucher);
    }
    EXPECT_TRUE(kinds[2].Kind->Options()->GetAsBoolean("MnoIsService")) << "a medical bill is a service bill";
    // A cast to a reference throws std::bad_cast on the wrong class, so no null check follows.
    const auto& entry = dynamic_cast<TmedPatientEntryMuniment&>(*kinds[0].Kind);
    EXPECT_EQ(entry.RoomSize(), 64);
    // Each of these settings starts at zero, so a default given to one of them shows as a non-zero
    // total.
    EXPECT_EQ(entry.msrvBills() + entry.ReceiptMuniment() + entry.InDscGroup() + entry.QueTerminal() +
                  entry.PntLoginSMSTemplate(),
              0);
    EXPECT_EQ(entry.QueRepExt(), "");
    const auto& prescription = dynamic_cast<TmedPrescriptionsMuniment&>(*kinds[1].Kind);
    EXPECT_EQ(prescription.Doctor() + prescription.Clinic(), 0);
}

TEST(medSeeds, TheMedicalReportsTakeTheAccountingFiltersLessTheVoucherOneAndThePatients) {
    const std::unique_ptr<TvqaFiltersReportSeed> accounting = rtl::New<TvqaFiltersReportSeed>("repAccounts");
    const std::unique_ptr<TmedFiltersReportSeed> medical = rtl::New<TmedFiltersReportSeed>("repPatients");
    ASSERT_NE(accounting->FilterIDs(), nullptr);
    ASSERT_NE(medical->FilterIDs(), nullptr);
    // The expectation is derived from the accounting seed, so a filter added there is expected of
    // the medical reports too.
    std::vector<Integer> expected = accounting->FilterIDs()->GetAsArray();
    // Without 40 in the list the erase below would change nothing, and the test would no longer
    // show that the filter is dropped.
    ASSERT_NE(std::find(expected.begin(), expected.end(), 40), expected.end());
    std::erase(expected, 40);
    // The vectors are compared in order, so 72 has to come last, after the inherited filters.
    expected.push_back(72);
    EXPECT_EQ(medical->FilterIDs()->GetAsArray(), expected);
}

TEST(medClinics, TheListIsEveryClinicByIDAndFindsNothingForZero) {
    KV_REQUIRE_PG();
    medtest::TMedicalFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // Clinic 12 goes in before 11, so finding 11 first below shows the order comes from the ID and
    // not from insertion.
    firm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (12, 'عيادة الباطنية'), (11, 'عيادة "
             "الأسنان'), (13, 'حساب ليس عيادة')");
    firm.Run("insert into \"Clinics\" (\"ClncID\", \"ClncChart\", \"ClncColor\") values (12, '', 255), (11, "
             "'DentalChart', 65280)");
    const TmedClinics clinics(firm.Reader());
    ASSERT_EQ(clinics.Count(), 2);
    EXPECT_EQ(clinics.Items(0).ID(), 11);
    EXPECT_EQ(clinics.Items(0).Name(), "عيادة الأسنان");
    EXPECT_EQ(clinics.Items(0).Chart(), "DentalChart");
    EXPECT_EQ(clinics.Items(1).Color(), 255);
    EXPECT_EQ(clinics.Find(0), nullptr);
    EXPECT_EQ(clinics.Find(13), nullptr) << "a sub-account without its clinic row";
    // FindInfo returns a default record where Find returns null.
    EXPECT_EQ(clinics.FindInfo(13), TClinicsRec());
    EXPECT_EQ(clinics.FindName(12), "عيادة الباطنية");
}
