#pragma once

// The agenda's reports (unit agnReports): the module's base with its contact
// parameters, the contacts cache and the contact layouts, and the reports
// over contacts, the SMS queue, e-mails, queue tickets, appointments, works,
// supports with their subscriptions, and CRM items.
//
// Every report runs one statement at its start. What a user typed (names,
// notes, the ticket range) reaches it as bound parameters or numbers the
// report parsed; the contact lists ("ContactsArr", "DscCntFilter") are read
// as whole numbers and never pasted as text, so a list holding anything else
// matches no row. A user without the admin flag sees the SMS messages of his
// own sessions only, as the SMS grid shows them. Main thread only.

#include "modules/documents/vqrReports.h"

#include "modules/agenda/agnClasses.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/reports/pmrNodes.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TTreeIndexer;

namespace agnReports {

// The numbers of an integer array text ("{12,15}", "12,15"); an element that
// is no whole number makes the list {-1}, which matches no row.
std::vector<Int64> ParseIDArray(const std::string& vText);
// The bounds of a from-to text ("7", "7-", "-7", "3-7"); a part that is not a
// non-zero whole number is 0 (missing).
std::pair<Int64, Int64> ParseFromTo(const std::string& vText);
// The period between two date-times as hours and minutes ("24:05").
std::string PeriodText(TDateTime vFrom, TDateTime vTo);
// Where an activated "CntLocation" cell sends its map search address (the
// cell's text URL-encoded); the desktop's handler unless replaced.
using TOpenURLProc = std::function<void(const std::string& vURL)>;
TOpenURLProc& OpenURLEntry();
// The address of the map search for vText.
std::string MapSearchURL(const std::string& vText);
// Opens the work (agnEditWork's view); installed by the forms' unit.
using TShowIDProc = std::function<bool(Int64 vID)>;
TShowIDProc& ShowWorkEntry();
// Opens the support view; installed by agnShowSupports.
TShowIDProc& ShowSupportEntry();

// The names of the agenda's reports, each a seed of the agenda's menu.
inline constexpr const char* ContactsReport = "repContacts";
inline constexpr const char* SMSsReport = "repSMSs";
inline constexpr const char* QueueReport = "repQueue";
inline constexpr const char* AppointmentsReport = "repAppointments";
inline constexpr const char* EmailsReport = "repEmails";
inline constexpr const char* WorkDataReport = "repWorkData";
inline constexpr const char* SupportsReport = "repSupports";
inline constexpr const char* ContactSupportsReport = "repContactSupports";
inline constexpr const char* BillSupportsReport = "repBillSupports";
inline constexpr const char* CRMSReport = "repCRMS";

} // namespace agnReports

// The module's base: "Contact", its subtree "ContactsArr", the contacts cache
// and the contact layouts. Reads through the documents reports' bound-value
// helpers; no document parameter applies to it.
class TagnReport : public TvqrReport {
public:
    using TvqrReport::TvqrReport;
    ~TagnReport() override;
    std::string ClassName() const override { return "TagnReport"; }

    Integer prmContact = 0;         // "Contact"
    std::string prmContactsArr;     // "ContactsArr"
    std::string prmDscCntFilter;    // the contacts the descriptor filters pass (contacts report)

    // The contacts cache, made on first use on the session's transaction.
    TCntBuffers* GetCntBuffers();
    Integer GetContact();
    void SetContact(Integer vID);
    // The contact layouts in "Contacts": code, name, code-name, parent,
    // location, then one per descriptor of "Contacts".
    void RegisterCntLatouts(TkvrGroups* vGroups, Integer vTag);

protected:
    // The core fix-up, then "ContactsArr" := the subtree of "Contact".
    void FixupParams() override;
    void DoGatherReportParams() override;
    // The core's only: no document filter applies to contacts.
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    void Finish() override;

    // vField equals any of the numbers of vArray (nothing for an empty text).
    static void FilterIDs(TSQLGather& vGather, const std::string& vField, const std::string& vArray);
    // The date-time of the detail command's field; 0 for null or none.
    TDateTime DetailDate(const std::string& vName) const;
    Int64 DetailInt(const std::string& vName) const;
    std::string DetailText(const std::string& vName) const;
    // One layout of class T per name in vGroup, titled by the name's translation.
    template <class T> void Layouts(TpmrGroups* vGroups, const char* vGroup, std::initializer_list<const char*> vNames) {
        for (const char* name : vNames)
            vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<T>(), name, nullptr, 0, 0, nullptr, {}, {}, "", "");
    }

private:
    std::unique_ptr<TCntBuffers> FCntBuffers;
};

// A 64-bit key (an integer cell would cut it) shown as its digits; a new
// design gives it twice a column's share, so that ten digits and more fit
// beside many columns rather than turn to "###".
class TagnIDLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TagnIDLayout"; }

protected:
    void InitDesignCell(TkvrDesignCell* DesignCell) override {
        TpmrTextLayout::InitDesignCell(DesignCell);
        DesignCell->SetWidth(2000);
    }
};

class TagnDetailReport : public TagnReport {
public:
    using TagnReport::TagnReport;
    std::string ClassName() const override { return "TagnDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TagnHeaderDetailReport : public TagnReport {
public:
    using TagnReport::TagnReport;
    std::string ClassName() const override { return "TagnHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// The contacts in tree order; a group contact on a light grey background.
class TrepContacts : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepContacts"; }
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void FixupParams() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void Start() override;
    TOnRequest RequestDescriptor() override;

private:
    TTreeIndexer* FIndex = nullptr;
};

// The SMS queue.
class TrepSMSs : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepSMSs"; }
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Queue tickets with the waiting count of their item.
class TrepQueue : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepQueue"; }
    std::string prmIDs;       // "QedID"
    Integer prmTerminal = 0;  // "Terminal"
    Integer prmItem = 0;      // "Item"
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;

private:
    Integer FCurrentItem = 0;
    TKeyArray FCurrentWaitingCount;
};

// Appointments.
class TrepAppointments : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepAppointments"; }
    Int64 prmApptID = 0;
    Integer prmDealer = 0;
    Integer prmSubAccount = 0;
    Integer prmApptType = 0;
    Integer prmApptState = 0;
    std::string prmApptName;
    bool prmHideIsFinal = false;
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// The documents report limited to the e-mail kind.
class TrepEmails : public TrepDocuments {
public:
    using TrepDocuments::TrepDocuments;
    std::string ClassName() const override { return "TrepEmails"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The work log.
class TrepWorkData : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepWorkData"; }
    Integer prmKind = 0;
    std::string prmNote;
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;
    // The work form of the row's ID; nothing for a row without one.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// The supports reports' base: kind, note, the end dates and the bill kinds.
class TagnSupportsDetailReport : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TagnSupportsDetailReport"; }
    Integer prmKind = 0;
    std::string prmNote;
    TDateTime prmFromEndDate = TDateTime(0);
    TDateTime prmToEndDate = TDateTime(0);
    const TKeyArray& SublKindsArr() const { return FSublKindsArr; }
    virtual std::string MakeSQL() { return {}; }

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;

private:
    TKeyArray FSublKindsArr;
};

// Supports with their closing entries.
class TrepSupports : public TagnSupportsDetailReport {
public:
    using TagnSupportsDetailReport::TagnSupportsDetailReport;
    std::string ClassName() const override { return "TrepSupports"; }
    std::string MakeSQL() override;
    void DetailFetch(TkvrFetch& Fetch) override;
    // The core drill-down, then the support view of the row's ID.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Per contact with subscriptions: their number and the supports in the period.
class TrepContactSupports : public TagnSupportsDetailReport {
public:
    using TagnSupportsDetailReport::TagnSupportsDetailReport;
    std::string ClassName() const override { return "TrepContactSupports"; }
    std::string MakeSQL() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Per contact and subscription: the subscription and all supports given against it.
class TrepBillSupports : public TagnSupportsDetailReport {
public:
    using TagnSupportsDetailReport::TagnSupportsDetailReport;
    std::string ClassName() const override { return "TrepBillSupports"; }
    std::string MakeSQL() override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// CRM items.
class TrepCRMS : public TagnDetailReport {
public:
    using TagnDetailReport::TagnDetailReport;
    std::string ClassName() const override { return "TrepCRMS"; }
    Integer prmMark = 0;
    Integer prmState = 0;
    std::string prmNote;
    Int64 prmCrmParent = 0;
    virtual std::string MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;
    // The seed "agnCRMs" with "ID" of the row; nothing for a row without one.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};
