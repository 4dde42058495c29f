#pragma once

// The agenda's menu: the submenu "AgendaMenu" with the seeds the agenda's
// screens and other modules run by name. The library lists them in the
// process-wide seed list when it loads and takes them back when unloaded.
//
// - "UserTasks": the logged-in user's tasks (TagnUserTasksForm), a single
//   window; what the web card "tasks" runs.
// - "ShowEmail": a received or sent message (TagnShowEmailForm), modal, with
//   "ID" the message and "Emails" the mail list it belongs to; what the mail
//   grid runs on a double click.
// - "UserWorks": the works of a day (TagnUserWorksForm), what the web card
//   "works" runs; "CRMBoard": the user's CRM items as cards (TagnCRMBoardForm).
// - "ContactsCard": the contacts card over "Contacts" with its descriptors;
//   "AddNewContact": that card on a new contact named by the look-up's text
//   ("EditText"), what a contact look-up's add-new runs.
// - One report seed per agenda report under "AgendaReports", each with its
//   form ("repAppointments" and "repQueue" are also run by name elsewhere).
// - "agnCRMs": the CRM card of the item "ID" (agnEditCRM::DoEditCRM, read
//   only without "Update"); without an ID a new item of the first mark the
//   user may use. Its privileges are the CRM card's (TagnCRMForm), and every
//   user's session holds it, so that the card's privilege checks always have
//   their seed: a user lacking "agnCRMs.<privilege>" is refused it.
//
// Main thread only.

#include "modules/agenda/agnClassesEmail.h"
#include "modules/agenda/agnCtrls.h"
#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"
#include "modules/agenda/agnGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace agnSeeds {

inline constexpr const char* MenuSeed = "AgendaMenu";
inline constexpr const char* UserTasksSeed = "UserTasks";
inline constexpr const char* ShowEmailSeed = "ShowEmail";
inline constexpr const char* CRMsSeed = "agnCRMs";
inline constexpr const char* UserWorksSeed = "UserWorks";
inline constexpr const char* CRMBoardSeed = "CRMBoard";
inline constexpr const char* ContactsCardSeed = "ContactsCard";
inline constexpr const char* AddNewContactSeed = "AddNewContact";
inline constexpr const char* ReportsMenuSeed = "AgendaReports";

inline constexpr std::string_view MenuCaption = "الاجندة";
inline constexpr std::string_view UserTasksCaption = "مهامي";
inline constexpr std::string_view ShowEmailCaption = "عرض رسالة";
inline constexpr std::string_view CRMsCaption = "بطاقة المتابعة";
inline constexpr std::string_view UserWorksCaption = "الاعمال";
inline constexpr std::string_view CRMBoardCaption = "لوحة المتابعة";
inline constexpr std::string_view ContactsCardCaption = "جهات الاتصال";
inline constexpr std::string_view AddNewContactCaption = "جهة اتصال جديدة";
inline constexpr std::string_view ReportsMenuCaption = "تقارير الاجندة";
// Said when the card has nothing to open: no item given and no mark the user may make one with.
inline constexpr const char* NoCrmMarkMsg = "agenda->msgNoCrmMark";

// The agenda's seeds into vSeeds (those of these names already there stay).
void RegisterSeeds(TSeedItems* vSeeds);
// The agenda's seeds out of vSeeds.
void UnregisterSeeds(TSeedItems* vSeeds);

} // namespace agnSeeds

// The logged-in user's tasks with the two filters of the task list: the
// state (none: every state) and whether final tasks show. A change of
// either reads the grid again.
class TagnUserTasksForm : public TagnForm {
public:
    TagnUserTasksForm();
    ~TagnUserTasksForm() override;
    std::string ClassName() const override { return "TagnUserTasksForm"; }

    // The grid again for the filters ("FilterState", "ShowHideFinalTasks").
    void ReadTasks();

    TagnTskStatesEdit StateEdit;
    TprmCheckBox ShowFinalCheck;
    // Made through rtl::New (the grid makes its columns once created).
    std::unique_ptr<TagnTasksGrid> GridOwned;
    TagnTasksGrid& Grid;

protected:
    void DoGetSeedName(std::string& vName) override { vName = agnSeeds::UserTasksSeed; }
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }
};

// A received or sent message: its address, subject and date, the body in
// the web view (a page from memory: it reaches nothing beyond itself) and
// its stored attachments. Showing it records it read. Only a message of the
// user's mail list is shown.
class TagnShowEmailForm : public TagnForm {
public:
    TagnShowEmailForm();
    ~TagnShowEmailForm() override;
    std::string ClassName() const override { return "TagnShowEmailForm"; }

    // The message vID of vEmails (the user's mail list read anew when
    // nullptr); false, showing nothing, when it is not in the list.
    bool ShowEmail(Int64 vID, TEmailMessages* vEmails);
    Int64 EmailID() const { return FID; }

    TprmEdit AddressEdit;
    TprmEdit SubjectEdit;
    TprmEdit DateEdit;
    std::unique_ptr<TagnAttathemtsList> AttListOwned;
    TagnAttathemtsList& AttList;
    TvqeWebBrowser WebBrowser;

protected:
    void DoGetSeedName(std::string& vName) override { vName = agnSeeds::ShowEmailSeed; }
    void DoParamsUpdated() override;
    std::string DefaultsProfileName() override { return {}; }

private:
    Int64 FID = 0;
};

// "agnCRMs": the CRM card; its privileges those of TagnCRMForm.
class TagnCRMsSeed : public TprmFormSeed {
public:
    explicit TagnCRMsSeed(std::string vName);
    std::string ClassName() const override { return "TagnCRMsSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    void DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TagnCRMsSeed>(Name()); }
};

// The works of the day the date edit shows (today at first).
class TagnUserWorksForm : public TagnForm {
public:
    TagnUserWorksForm();
    ~TagnUserWorksForm() override;
    std::string ClassName() const override { return "TagnUserWorksForm"; }

    TprmDateEdit DateEdit;
    std::unique_ptr<TagnWorksGrid> GridOwned;
    TagnWorksGrid& Grid;

protected:
    void DoGetSeedName(std::string& vName) override { vName = agnSeeds::UserWorksSeed; }
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }
};

// The logged-in user's CRM items as cards, with the final ones on request;
// a double click opens the item's card.
class TagnCRMBoardForm : public TagnForm {
public:
    TagnCRMBoardForm();
    ~TagnCRMBoardForm() override;
    std::string ClassName() const override { return "TagnCRMBoardForm"; }

    // The cards again ("ShowFinal" from the check box).
    void ReadCRMs();

    TprmCheckBox ShowFinalCheck;
    std::unique_ptr<TagnCRMsGrid> GridOwned;
    TagnCRMsGrid& Grid;

protected:
    void DoGetSeedName(std::string& vName) override { vName = agnSeeds::CRMBoardSeed; }
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }
};

// The contacts card: code, name, group, location and the descriptors of
// "Contacts". With "New" True or a non-empty "EditText" (the name) it starts
// on a new contact.
class TagnContactsCardForm : public TagnDBForm {
public:
    TagnContactsCardForm();
    ~TagnContactsCardForm() override;
    std::string ClassName() const override { return "TagnContactsCardForm"; }

    TprmDBEdit CodeEdit;
    TprmDBEdit NameEdit;
    TagnContactsEdit ParentEdit;
    TprmDBEdit LocationEdit;
    std::unique_ptr<TagnCtsDescriptorsGrid> DescriptorsOwned;
    TagnCtsDescriptorsGrid& Descriptors;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGetSeedName(std::string& vName) override { vName = agnSeeds::ContactsCardSeed; }
    void DoParamsUpdated() override;
    std::string DefaultsProfileName() override { return {}; }
};

// "AddNewContact": the contacts card, modal, on a new contact.
class TagnAddNewContactSeed : public TprmFormSeed {
public:
    explicit TagnAddNewContactSeed(std::string vName);
    std::string ClassName() const override { return "TagnAddNewContactSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TagnAddNewContactSeed>(Name()); }
};

namespace agnSeeds {
// The agenda's report forms under the reports' names (agnSeedsReports.cpp).
void RegisterReportForms();
} // namespace agnSeeds
