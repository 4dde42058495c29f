#pragma once

// The medical reports (unit medReports), each known by its class name less
// the leading "T": "repPatients", "repPntFiles", "repmedServices",
// "repDoctorServices", "repDoctorPayments", "repPrescriptions".
//
// TmedReport stands on the stock report base: a patient is an account, so a
// medical report has the account cells and balances, with a patient cache
// (TPntBuffers) as its account cache, the patients' birthday, age and
// descriptor cells, the doctor and clinic parameters, and the patients'
// descriptor filter (filter 72) in place of the accounts' one.
//
// TrepPatients lists the patients in tree order, each after its group, a
// group never a row, chosen by their balance ("ShowEmpty", "ShowZero",
// "ShowDebit", "ShowCredit"; all off lists nobody). TrepPntFiles prints the
// file of every patient it selects, whatever the balance: the patient's row,
// then the log-ins, the bills, the prescriptions, the examinations, the
// attachments and the pictures, "ImagesPerRow" (5 for 0) to a row; the five
// lists are one bound statement each, prepared once a run.
//
// TrepmedServices is the services report over "viewMedBills" with the
// bill's organ and, with "PteID", one visit's bills; TrepDoctorServices and
// TrepDoctorPayments keep the bills and payments of the doctors the
// logged-in user is linked to in "UsrMedOptions" (only an administrator
// writes those links), nothing for a user without a link. TrepPrescriptions
// prints a header per prescription and a row per medicine line.
//
// Every value from outside reaches the statements bound or as a number;
// database errors propagate out of Start and the fetches. Main thread only.

#include "modules/medical/medClasses.h"

#include "modules/stock/reports/stcReports.h"

#include "modules/accounting/reports/vqaReportsPayments.h"
#include "modules/services/srvReports.h"

#include "platform/rtl/rtlSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcField;
class TkvcSQLCommand;

// The caches a medical report may load (InitCacheArrays); a flag's value is 1 << ordinal.
enum TmedCacheItem : int {
    ccvDoctors,   // "viewDoctors" into the element cache
    ccvMedicines, // "viewMedicines"
    ccvClinics,   // "viewClinics"
    ccvOrgans     // "Organs"
};
using TmedCacheItems = TSet<TmedCacheItem>;

namespace medReports {
// The patient cells of a report whose account cache is a patient cache, in
// group "Accounts": "Birthday" and "Age" of the patient vCurrent answers
// (both empty without one), then one cell per patient descriptor.
void RegisterPatientLayouts(TvqeReport& vReport, TpmrGroups* vGroups, std::function<TmedAccBuffer*()> vCurrent);
} // namespace medReports

class TmedReport : public TstcReport {
public:
    using TstcReport::TstcReport;
    std::string ClassName() const override { return "TmedReport"; }

    Integer prmDoctor = 0; // "Doctor"
    Integer prmClinic = 0; // "Clinic"

    using TstcReport::InitCacheArrays;
    void InitCacheArrays(TmedCacheItems vCaches);
    // The current patient; nullptr when none.
    TmedAccBuffer* medBuffer() const;

protected:
    // The designs the firm stored, else the ones shipped beside the program
    // when the parameter "UseShippedDesign" is set (the medical seeds set it).
    TkvrProfilerClass DoGetProfilerClass() const override;
    void DoGatherReportParams() override;
    // "Patients" descriptors of the current patient; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;
    // The base's, then the patients' criteria (filter 72) in place of the accounts' filter.
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    std::unique_ptr<TAccBuffers> CreateAccBuffers() override;
    // The account cells, then the patient cells.
    void RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) override;
};

class TmedDetailReport : public TmedReport {
public:
    using TmedReport::TmedReport;
    std::string ClassName() const override { return "TmedDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TmedHeaderDetailReport : public TmedReport {
public:
    using TmedReport::TmedReport;
    std::string ClassName() const override { return "TmedHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// The patients with their balances ("repPatients").
class TrepPatients : public TmedDetailReport {
public:
    using TmedDetailReport::TmedDetailReport;
    std::string ClassName() const override { return "TrepPatients"; }

    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;

    // Whether the current patient makes a row; a group never does.
    virtual bool AccAccepted();
    // One row per accepted patient of the tree index; its serial the patient.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The base's, the balances of every cached patient (groups summed), the tree index.
    void Start() override;
    void Finish() override;

private:
    TTreeIndexer* FIndex = nullptr; // the cache's own
};

// The files of the patients ("repPntFiles").
class TrepPntFiles : public TrepPatients {
public:
    using TrepPatients::TrepPatients;
    ~TrepPntFiles() override;
    std::string ClassName() const override { return "TrepPntFiles"; }

    // "ImagesPerRow"; Start makes 0 into 5.
    Integer prmImagesPerRow = 0;

    // Every patient that is no group.
    bool AccAccepted() override;
    // The patient's row, then the five lists executed for the patient.
    void DetailFetch(TkvrFetch& Fetch) override;

    std::string MakePntLoginsSQL() const;
    std::string MakePntSrvBillsSQL() const;
    std::string MakePntPrescriptionsSQL() const;
    std::string MakePntMedPreviewsSQL() const;
    std::string MakePntAttachmentsSQL() const;

    // The storage keys of the current patient's pictures, in their order.
    const std::vector<std::string>& PntImages() const { return FPntImages; }
    // The picture rows of the current patient: the pictures divided by the
    // row's width, rounded up (no row without pictures).
    Integer PntImageRows() const;

protected:
    void DoGatherReportParams() override;
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void Start() override;
    void Finish() override;

private:
    void ListFetch(TkvrFetch& Fetch, TkvcSQLCommand* vCommand);
    void PntAttachmentsFetch(TkvrFetch& Fetch);
    void PntImagesFetch(TkvrFetch& Fetch);
    // The list command of the section the cell stands in (log-ins, bills,
    // prescriptions, examinations); nullptr in any other.
    TkvcSQLCommand* SectionCommand(const TkvrCell* vCell) const;
    static TkvcField* Field(const TkvcSQLCommand* vCommand, const char* vName);

    std::unique_ptr<TkvcSQLCommand> FPntLoginsCMD;
    std::unique_ptr<TkvcSQLCommand> FPntSrvBillsCMD;
    std::unique_ptr<TkvcSQLCommand> FPntPrescriptionsCMD;
    std::unique_ptr<TkvcSQLCommand> FPntMedPreviewsCMD;
    std::unique_ptr<TkvcSQLCommand> FPntAttachmentsCMD;
    TkvrSection* FPntLoginsSection = nullptr;
    TkvrSection* FPntSrvBillsSection = nullptr;
    TkvrSection* FPntPrescriptionsSection = nullptr;
    TkvrSection* FPntMedPreviewsSection = nullptr;
    TkvrSection* FPntAttachmentsSection = nullptr;
    TkvrSection* FPntImagesSection = nullptr;
    std::vector<std::string> FPntImages;
    Integer FImageRow = 0;
};

// The medical service bills ("repmedServices").
class TrepmedServices : public TrepServices {
public:
    using TrepServices::TrepServices;
    std::string ClassName() const override { return "TrepmedServices"; }

    // "PteID": one visit's bills; 0 every visit's.
    Int64 prmPteID = 0;
    // The organs' names by id, filled at the start.
    TKeyArray OrgansArr;

    std::string DBTableName() const override { return "viewMedBills"; }
    std::string BilDscGuid() const override { return "Medicals"; }
    // The current patient; nullptr when none.
    TmedAccBuffer* medBuffer() const;

protected:
    TkvrProfilerClass DoGetProfilerClass() const override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
    std::unique_ptr<TAccBuffers> CreateAccBuffers() override;
    void RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) override;
    // The services report's caches; a bill's dealer is its doctor.
    void InitCache() override;
    void Start() override;
};

// The bills of the logged-in user's doctors ("repDoctorServices").
class TrepDoctorServices : public TrepmedServices {
public:
    using TrepmedServices::TrepmedServices;
    std::string ClassName() const override { return "TrepDoctorServices"; }

protected:
    void DoGatherSQL(TvqaGather& vGather) override;
};

// The payments of the logged-in user's doctors ("repDoctorPayments").
class TrepDoctorPayments : public TrepPayments {
public:
    using TrepPayments::TrepPayments;
    std::string ClassName() const override { return "TrepDoctorPayments"; }

protected:
    TkvrProfilerClass DoGetProfilerClass() const override;
    void DoGatherSQL(TvqaGather& vGather) override;
};

// The prescriptions and their medicine lines ("repPrescriptions").
class TrepPrescriptions : public TmedHeaderDetailReport {
public:
    using TmedHeaderDetailReport::TmedHeaderDetailReport;
    std::string ClassName() const override { return "TrepPrescriptions"; }

    // "PrscID": that prescription alone; 0 every one.
    Int64 prmID = 0;

    TvqaGather MakeSQL();
    // One header per prescription; the command is not moved.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // The prescription's lines; the next prescription's first row is left for its header.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void Start() override;

private:
    TkvcField* Field(const char* vName) const;

    Int64 FID = 0;
    Integer FMun = 0;
};
