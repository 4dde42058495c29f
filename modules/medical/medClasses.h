#pragma once

// The medical agent (unit medClasses): one per session, reached through
// medClasses::medAgent() while the session has it open. It keeps the user's
// medical defaults (read once, at DoOpen), adds and removes the medical rows
// that make elements clinics, doctors, patients and medicines, creates
// patients and answers the medical screens' look-ups. Every look-up given an
// id of 0 answers its empty value without a statement, and the same when no
// row matches; database errors propagate. The statements run on the
// session's main transaction, inside whatever level the caller holds.
//
// No library registers the agent: the medical screens' plug-in registers a
// descendant of its own.

#include "modules/medical/dentures/Dentures.h"
#include "modules/medical/medElements.h"

#include "modules/services/srvClasses.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/reports/vqaReportsSeeds.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/sql/prmSQL.h"

#include <memory>
#include <string>
#include <vector>

class TmedAgent;
class TmedPatientEntryMuniment;
class TmedPrescriptionsMuniment;
class TmedSrvBillsMuniment;

namespace medClasses {
// The open agent; nullptr before the session opened it and after it closed.
TmedAgent* medAgent();
} // namespace medClasses

class TmedAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TmedAgent() override;
    std::string ClassName() const override { return "TmedAgent"; }

    static Integer Priority() { return 400; }

    // The base's, then this agent is the open one and reads the defaults.
    void DoOpen(TvqeSession* vSession) override;
    // The base's; medAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
    // The user's UsrMedOptions row, or 0, 0, 0 without one.
    void LoadInfo();

    Integer Doctor() const { return FDoctor; }
    Integer Clinic() const { return FClinic; }
    Integer AccCash() const { return FAccCash; }

    // The medical row of an element (only its key), in one level of the
    // main transaction; false for 0. A database error rolls the level back
    // and propagates (a row that exists already, a key in use).
    bool InsertClinic(Integer vSubAccount);
    bool RemoveClinic(Integer vElement);
    bool InsertPatient(Integer vAccount);
    bool RemovePatient(Integer vElement);
    bool InsertDoctor(Integer vAccount);
    bool RemoveDoctor(Integer vElement);
    bool InsertMedicine(Integer vMaterial);
    bool RemoveMedicine(Integer vElement);

    // A patient under vParent, taking the group's department and service
    // class (null when it has none); its new id. In the caller's transaction.
    Integer NewPatient(const std::string& vName, const std::string& vCode, Integer vParent, TDateTime vBirthday);

    TClinicsRec LookupClncInfo(Integer vClinic) const;
    std::string LookupClncChart(Integer vClinic) const;
    Integer LookupClncSrvCheckup(Integer vClinic) const;
    // The clinic's present doctor (viewClinicDoctors).
    Integer LookupClncDoctor(Integer vClinic) const;
    // The members of the clinic's doctor group as the array's text ("{21,22}");
    // empty when the clinic has no group.
    std::string LookupClncDoctors(Integer vClinic) const;
    Integer LookupDrPteDscGroup(Integer vDoctor) const;
    std::string LookupMedcUsing(Integer vMedicine) const;
    TPatientsRec LookupPatientsRec(Integer vPatient) const;
    Integer LookupPntMtsClass(Integer vPatient) const;
    TDateTime LookupPntBirthday(Integer vPatient) const;
    // "<years> Y <months> M <days> D" up to the server's time; empty for a
    // patient without a birthday (never an age counted from 1899-12-30).
    std::string LookupPntAge(Integer vPatient) const;
    // The patient's current log-in entry (PntInfo).
    Int64 LookupPntPTE(Integer vPatient) const;
    TPntEntryRec LookupPntPTEInfo(Integer vPatient) const;
    TPntEntryRec LookupPTEInfo(Int64 vEntry) const;
    // The current visit's doctor and clinic; both 0 and false when the
    // patient is not logged in.
    bool LookupPntDoctorClinic(Integer vPatient, Integer& vDoctor, Integer& vClinic) const;
    // The patient's earliest open treatment (no TrtCloseDate).
    Int64 LookupPntTreatment(Integer vPatient) const;
    TTreatmentsRec LookupTreatmentInfo(Int64 vTreatment) const;
    TMedPreviewsRec LookupMedPreviewInfo(Int64 vPreview) const;
    // The clinics where the doctor (every doctor for 0) has patients now,
    // each once; the caller owns the list.
    std::unique_ptr<TprmIntegerList> EnumDrClinics(Integer vDoctor) const;
    // A new assignment of the doctor to the clinic; its id (0 for clinic 0).
    Int64 ClinicDoctor(Integer vClinic, Integer vDoctor);
    // The patient whose stored finger the active device verifies against
    // vTemplate; 0 without an active device or a match.
    Integer LookupPntID(const std::string& vTemplate) const;

    // The session's kind of that id when it is of that class; nullptr (0
    // for the groups) otherwise.
    TmedSrvBillsMuniment* FindMedBillMuniment(Integer vID) const;
    TmedPrescriptionsMuniment* FindPrscMuniment(Integer vID) const;
    TmedPatientEntryMuniment* LookupPteMun(Integer vID) const;
    Integer LookupPteMunInDscGroup(Integer vID) const;
    Integer LookupPteMunOutDscGroup(Integer vID) const;

    // The bill states by id.
    TKeyArray BuildMedStates() const;
    // The medical services tree from the root (Data the id, Tag the parent,
    // Hit 1 for a group); with a group only the group's members.
    TKeyArray BuildMdsvTree(Integer vGroup) const;
    // The default teeth, each mapped tooth with its organ's id and name.
    TTeethArray BuildTeethMapArray() const;

    // The agent's kept command over vSQL (see TsrvKeptCommands): a
    // reception logs many patients in with the same statements.
    TkvcSQLCommand& KeptCMD(const std::string& vSQL) { return FKept.Get(*this, vSQL); }

private:
    bool WriteExtensionRow(const std::string& vSQL);
    // A command over vSQL with its first row loaded; nullptr for no row.
    std::unique_ptr<TkvcSQLCommand> FirstRow(const std::string& vSQL) const;
    template <typename TRec> TRec ReadRecord(Int64 vID) const;

    Integer FDoctor = 0;
    Integer FClinic = 0;
    Integer FAccCash = 0;
    TsrvKeptCommands FKept;
};

// One clinic of the screens' list: its element name and its clinic row.
class TmedClinicItem : public TprmObject {
public:
    TmedClinicItem(std::string vName, const TClinicsRec& vClinic) : FName(std::move(vName)), FClinic(vClinic) {}
    std::string ClassName() const override { return "TmedClinicItem"; }

    const std::string& Name() const { return FName; }
    const TClinicsRec& Info() const { return FClinic; }
    Integer ID() const { return FClinic.ID; }
    Integer Index() const { return FClinic.Index; }
    Integer Color() const { return FClinic.Color; }
    Integer SrvParent() const { return FClinic.SrvParent; }
    Integer SrvGroup() const { return FClinic.SrvGroup; }
    Integer SrvCheckup() const { return FClinic.SrvCheckup; }
    Integer DrGroup() const { return FClinic.DrGroup; }
    const std::string& Chart() const { return FClinic.Chart; }
    Integer QueItem() const { return FClinic.QueItem; }
    Integer HTMLTemplate() const { return FClinic.HTMLTemplate; }

private:
    std::string FName;
    TClinicsRec FClinic;
};

// Every clinic (viewClinics by ClncID), loaded once when made: a snapshot.
class TmedClinics {
public:
    explicit TmedClinics(TkvcSQLTransaction& vTransaction) { Load(vTransaction); }

    void Load(TkvcSQLTransaction& vTransaction);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TmedClinicItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    // nullptr for 0 (no search) or a clinic not in the list.
    const TmedClinicItem* Find(Integer vID) const;
    // A copy of the clinic's row; cleared when absent.
    TClinicsRec FindInfo(Integer vID) const;
    std::string FindName(Integer vID) const;

private:
    std::vector<std::unique_ptr<TmedClinicItem>> FItems;
};

// One cached patient: the account with its birthday, and its age at the
// server date its cache took.
class TmedAccBuffer : public TAccBuffer {
public:
    explicit TmedAccBuffer(TDateTime vServerDate) : FServerDate(vServerDate) {}
    std::string ClassName() const override { return "TmedAccBuffer"; }

    TDateTime Birthday;
    // "<years> Y <months> M <days> D"; empty without a birthday.
    std::string Age() const;

protected:
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;

private:
    TDateTime FServerDate;
};

// A cache of the accounts that are patients (a Patients row), with the
// patients' descriptors; the server date is taken each time its query is made.
class TPntBuffers : public TAccBuffers {
public:
    using TAccBuffers::TAccBuffers;
    std::string ClassName() const override { return "TPntBuffers"; }

    TmedAccBuffer* Find(Integer vID) const { return static_cast<TmedAccBuffer*>(TAccBuffers::Find(vID)); }
    TDateTime ServerDate() const { return FServerDate; }

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::unique_ptr<TAccBuffer> CreateAccBuffer() const override {
        return std::make_unique<TmedAccBuffer>(FServerDate);
    }

private:
    TDateTime FServerDate;
};

// The seed of the medical reports: the accounting reports' filters less the
// voucher filter 40, then the patients' 72.
class TmedFiltersReportSeed : public TvqaFiltersReportSeed {
public:
    using TvqaFiltersReportSeed::TvqaFiltersReportSeed;
    std::string ClassName() const override { return "TmedFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmedFiltersReportSeed>(Name()); }
};

// The five lists of a patient's file, each described once (the gather is
// cleared first); the callers add their conditions (the patient, dates, the
// doctor) and make the text. They touch no database.
namespace medClasses {
// Every entry; a closed log-in carries its log-out's id and date (PtoID, PtoDate).
TSQLGather& GatherPteSQL(TSQLGather& vGather);
// The medical bills with their patient, doctor, clinic, service, organ,
// treatment and current state by name.
TSQLGather& GatherPntSrvBillsSQL(TSQLGather& vGather);
// One row per prescription line (a prescription without lines: one row).
TSQLGather& GatherPntPrescriptionsSQL(TSQLGather& vGather);
TSQLGather& GatherPntMedPreviewsSQL(TSQLGather& vGather);
// The attachments of the patient's account and of the documents whose
// element is the patient's account, by AttID; the caller restricts ElmID.
TSQLGather& GatherPntAttachmentsSQL(TSQLGather& vGather);
// The descriptor kinds of patients: the accounts' kinds, then "Patients".
std::vector<std::string> DscSetPatients();
} // namespace medClasses
