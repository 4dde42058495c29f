#pragma once

// The agenda's session agent and the unit's registrations.
//
// TagnAgent is the agenda module's agent: the library registers it with the
// session's agent classes (priority 15), so every log-in makes one, and while
// it is open agnAgent() answers it; other modules reach the agenda only
// through it. It listens on the database channel "agenda", which the agenda
// schema raises on every change that may give a user a task, and tells the
// logged-in user how many open tasks he has: once at log-in, then whenever a
// task with a higher id than any announced is his. Notifications arrive on
// the main thread through the session's notification pump. Main thread only.

#include "core/session/vqeSessions.h"

// The appointment and queue records (TApptInfo, TQueItemsInfo).
#include "modules/agenda/agnClassesAgendaItems.h"
// The works, supports and news records (TWkdInfo, TSupportData, TWokKinds).
#include "modules/agenda/agnClassesWorks.h"
// The contact cache and the CRM document kind (TCntBuffers, TagnCRMMuniment).
#include "modules/agenda/agnClassesCRM.h"

#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvClasses.h"

#include <string>
#include <vector>

// The e-mail store (agnClassesEmail.h).
class TMemoryStream;
class TSQLGather;
struct TEmailAttachmentKey;
using TEmailAttachmentKeys = std::vector<TEmailAttachmentKey>;
// The SMS queue (agnClassesSMS.cpp).
class TprmCustomSMSSender;

class TagnAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TagnAgent"; }

    static Integer Priority() { return 15; }
    // The base's; the agenda adds no seed of its own here, and attaches the
    // settings dialogs to the SMS sender kinds (RegisterSMSSenderDialogs).
    static void InitSeeds(TSeedItems* vSeeds);

    // The base's, then the dispatcher "agenda" on the channel "agenda" (the
    // connection listens while it is registered) and this agent becomes the
    // open agenda agent. A second agenda agent of one session fails here
    // with the dispatchers' "duplicate name", and its log-in with it.
    void DoOpen(TvqeSession* vSession) override;
    // The base's, then the dispatcher goes (the connection stops listening
    // when no other dispatcher uses the channel), agnAgent() answers nullptr
    // and the announced task id is 0 again.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then the task reminder: the highest id and the count of
    // the logged-in user's tasks whose state is not final (a task without a
    // state is open); when that id is above the announced one it becomes the
    // announced one and the notification "<msgYouHave> [<count>] <msgTask>"
    // is raised. Runs on the session's transaction; its errors propagate.
    void DoCreateNotifications() override;

    // The highest task id announced to the logged-in user; 0 before any.
    Int64 TaskID() const { return FTaskID; }

    // --- the SMS queue (agnClassesSMS.cpp)
    // Rows of "SMSs" that the mail agent sends later, in SmsID order, once
    // due. Each runs on the session's transaction (its own level, so the
    // caller's outer transaction decides) and raises database errors. A zero
    // contact, kind, reference or reference data is written null.
    //
    // One message; its SmsID, 0 and nothing written for an empty number or
    // message. Without a due moment (0) it is due at once and the database's
    // job "email" is made due now; a scheduled one waits for the job's
    // schedule.
    Int64 SendSMS(Integer vContact, const std::string& vNumber, const std::string& vMessage, bool vAuto,
                  Integer vRefMun, Int64 vRefID, Int64 vRefData, TDateTime vAutoSendDate);
    // The message to every "Phone" descriptor value of the contact, each
    // rendered with "%Contact%" (the contact's name) and "%CntNumber%" (that
    // number); due at once. False for an empty message, an unknown contact or
    // a contact without a phone number.
    bool SendSMS(Integer vContact, const std::string& vMessage, bool vAuto, Integer vRefMun, Int64 vRefID,
                 Int64 vRefData);
    // At once through the configured sender, nothing queued; false without
    // a configured sender, else the sender's answer.
    bool SendSMS(const std::string& vNumber, const std::string& vMessage);
    // The sender kind named by the firm's profile "SMSSender" (its name
    // ignoring case), loaded with the firm's profile of its own name; the
    // registry's shared object, nullptr for none or an unknown name.
    TprmCustomSMSSender* SMSSender();
    // Deletes the document's unsent scheduled messages (SmsRefMuniment
    // vMun, SmsRefID vID); nothing unless both are given.
    void DeleteRefSMS(Integer vMun, Int64 vID);
    // The reminders of an appointment (reference data agnClasses::ApptSMSRefData)
    // or a CRM item (agnClasses::CrmSMSRefData): its unsent reminders are
    // dropped first, then one reminder per phone number of its contact
    // when its type or mark has a text template and a lead time: due that
    // many hours before its start. Nothing for 0. So a changed item is
    // queued anew by calling these again, and a deleted one loses its
    // unsent reminders through DeleteApptSMS and DeleteCRMSMS.
    void SendApptSMS(Int64 vID);
    void SendCRMSMS(Int64 vID);
    void DeleteApptSMS(Int64 vID);
    void DeleteCRMSMS(Int64 vID);

    // ---- message templates (agnClassesTemplates.cpp): statements on the
    // session's main transaction; database errors propagate.
    // vID 0 inserts a row of class vClassID owned by the logged-in user (so
    // that his lists show it); another id rewrites that row's name and body,
    // keeping its class and owner.
    void UpdateHTMLTemplate(Integer vID, Integer vClassID, const std::string& vName, const std::string& vBody);
    void DeleteHTMLTemplate(Integer vID);
    // The row's name or body; "" for 0 or no row.
    std::string LookupHTMLTemplateName(Integer vID);
    std::string LookupHTMLTemplateBody(Integer vID);
    // ---- end of message templates

    // ---- e-mails (agnClassesEmail.cpp; the classes in agnClassesEmail.h) ----
    // The logged-in user works on the e-mails of his own accounts only (his
    // UserEmails rows): writing, rewriting a draft, sending a draft, states
    // and types of other e-mails do nothing. Ids of e-mails (DocID) are 64-bit.
    //
    // A new e-mail of the e-mail kind through "viewEmails" (EmlDate now, the
    // subject also as the document's name, zero references written null),
    // then its attachments from the attachment list lines (agnClassesEmail.h):
    // a stored attachment's content is copied, a local file stored, any other
    // line skipped. Its DocID; 0 and nothing written without the e-mail kind
    // (TemlArchiveManager) or when vAccount is 0 or not the user's. Runs on
    // the session's transaction.
    Int64 WriteEmail(Integer vAccount, const std::string& vAddress, const std::string& vSubject,
                     const std::string& vBody, const std::string& vAttachments, Integer vDirection, Integer vRefMun,
                     Int64 vRefID, Int64 vRefData);
    // An outgoing e-mail (direction -1) in a transaction level of its own,
    // rolled back and raised again on an error; the four-argument form from
    // the user's default account, without references.
    Int64 SendEmail(Integer vAccount, const std::string& vAddress, const std::string& vSubject,
                    const std::string& vBody, const std::string& vAttachments, Integer vRefMun, Int64 vRefID,
                    Int64 vRefData);
    Int64 SendEmail(const std::string& vAddress, const std::string& vSubject, const std::string& vBody,
                    const std::string& vAttachments);
    // A draft (direction 0) of the default account, the same way.
    Int64 DraftEmail(const std::string& vAddress, const std::string& vSubject, const std::string& vBody,
                     const std::string& vAttachments);
    // Rewrites a draft of the user's: address, subject and body; its stored
    // attachments not listed are deleted and the local files listed stored.
    // Own transaction level. False, with nothing changed, for any e-mail
    // that is not such a draft.
    bool UpdateEmail(Int64 vID, const std::string& vAddress, const std::string& vSubject, const std::string& vBody,
                     const std::string& vAttachments);
    // Turns the user's draft into an outgoing e-mail; false for anything else.
    bool SendDraftEmail(Int64 vID);
    // Records the user's state of an e-mail of his (1 read, 2 star, -1
    // deleted); a read or star state his flags already show is not recorded
    // again (the schema's guard).
    void ApplyEmailState(Int64 vID, Integer vState, bool Value);
    // The document type of an e-mail of the user's (0 clears it).
    void ApplyEmailType(Int64 vID, Integer vType);
    // Notes that the user answered (eeaReply) or forwarded (eeaForward) vEmail by vLink (0: none written).
    void LinkEmails(Int64 vEmail, Int64 vLink, Integer vAction);
    // The user's mail list: DocID, DocType, EmlAccount, EmlAddress, EmlDate,
    // EmlSubject, EmlAttCount, EmlDirection, EmlIsDeleted (his own deleted
    // state when he has one), EmlIsSent, ElsIsRead, ElsIsStar of the e-mails
    // of his accounts, by EmlDate and EmlDocID.
    TSQLGather GatherUserEmailsSQL();
    // The attachments the mail agent stored for a received e-mail, in result order.
    TEmailAttachmentKeys GatherEmailAttachments(Int64 vID);
    // The e-mail kind (the archive manager "Emails"); 0 without it.
    Integer LookupEmailMuniment();
    // The contact whose "Elements" descriptor value is the address; 0 for none.
    Int64 LookupEmailContact(const std::string& vEmail);
    // The user's default account (UemlNumber 0); 0 for none.
    Integer LookupUserDefaultEmail();
    Integer LookupUserDefaultEmail(Integer vUser);
    // The inline image "<CID>" (a leading "cid:" dropped) of the e-mail, read
    // from the attachment store and rewound; nullptr for 0, a CID beginning
    // with "http", no such image or bytes that cannot be read. The caller's.
    std::unique_ptr<TMemoryStream> CreateImageStream(Int64 vID, const std::string& CID);
    std::unique_ptr<TMemoryStream> CreateCIDImageStream(Int64 vID, const std::string& CID);
    // ---- end of e-mails

    // ---- appointments and tasks (agnClassesAppointments.cpp) ----
    // Statements on the session's main transaction, on a level of their own
    // (the caller's outer transaction decides); database errors propagate.
    // Zero users, contacts, dealers and sub-accounts are written null.
    //
    // The key arrays of "ApptStates" and "ApptTypes", indexed by id, names in Name.
    TKeyArray BuildApptStatesArr();
    TKeyArray BuildApptTypesArr();
    // The type's name; "" for none.
    std::string LookupApptTypeName(Integer vID);
    // The appointment with its latest state and names; for 0 or no row its
    // Appt and State ids are 0 and nothing else is filled.
    TApptInfo LookupAppointment(Int64 vID);
    // vID 0 inserts, another id updates that appointment; its ApptID, 0 when
    // the update found no row. The appointment's unsent reminders are queued
    // anew after either (an update drops the old ones first).
    Int64 WriteAppointment(Int64 vID, Integer vType, const std::string& vName, TDateTime vFrom, TDateTime vTo,
                           Integer vUser, Integer vContact, Integer vDealer, Integer vSubAccount);
    // Drops its unsent reminders and deletes it; true once run, also for no row.
    bool DeleteAppointment(Int64 vID);
    // A state item of the appointment; 0 and nothing written for a zero
    // appointment or state or an empty note.
    Int64 WriteApptState(Int64 vAppt, Integer vState, const std::string& vNote, TDateTime vFromDate,
                         TDateTime vToDate);
    // Moves a state item's period; its AstmID, 0 when no row.
    Int64 UpdateState(Int64 vID, TDateTime vFrom, TDateTime vTo);
    // The report seed "repAppointments" with "ApptID", "Viewer"
    // "pmrPrintViewer" and "Run"; nothing without the seed.
    void PrintAppointment(Int64 vID);
    // vID 0 inserts, another id updates; its TskID; 0 and nothing written
    // for an empty caption.
    Int64 WriteTask(Int64 vID, Integer vUser, Integer vContact, const std::string& vCaption, const std::string& vBody,
                    TDateTime vDate);
    // A state item of the task; 0 and nothing written for a zero task or
    // state or an empty note.
    Int64 WriteTskState(Int64 vTask, Integer vState, const std::string& vNote);
    // The state item; ID 0 for 0 or no row.
    TTskItemsRec LookupTskState(Int64 vID);
    // False for 0, no row or null.
    bool LookupTskStateIsFinal(Integer vID);
    // The logged-in user's task list ("FilterState", "ShowHideFinalTasks"),
    // newest first; the caller's.
    std::unique_ptr<TDON_Array> EnumUserTasks(const TManagedParams& vParams);
    // ---- end of appointments and tasks

    // ---- queue numbers and calls (agnClassesQueue.cpp) ----
    // Statements on the session's main transaction, on a level of their own;
    // database errors propagate.
    //
    // Calls the item's next number; the new call's key (QecID), 0 for item 0
    // (no statement) or when none was waiting.
    Int64 QueNext(Integer vItem);
    // The class-0 counters cleared, the items' states dropped and each item's
    // latest number marked called, for one item or every item (0); all or
    // nothing, in one transaction level.
    void ResetQueNumbers(Integer vItem);
    // Indexed by queue item id up to the highest QtmID: Data the waiting
    // (uncalled) numbers and Tag 1 for an item that has any.
    TKeyArray CurrentQueWaitingCount();
    // The item's state; cleared for 0 or no row.
    TQueItemsInfo LookupQueItemsInfo(Integer vID);
    // The text of a drawn number; "" for 0 or no row.
    std::string LookupQueNumber(Int64 vID);
    // A call for the queue-calling display; its CldID, 0 and nothing
    // written for an empty origin. The one-argument form: origin "Agenda",
    // name "Call".
    Int64 SendCall(const std::string& vGuid, const std::string& vName, const std::string& vText);
    Int64 SendCall(const std::string& vText);
    // ---- end of queue numbers and calls

    // ---- works, supports and news (agnClassesWorks.cpp; the records in
    // agnClassesWorks.h) ----
    // Statements on the session's main transaction, on a level of their own
    // (the caller's outer transaction decides); database errors propagate.
    // Keys of works, subscriptions, supports and news are 64-bit.
    //
    // The work kinds (Tag their colour); for an id other than 0 only that kind.
    TKeyArray BuildWorkKindsArr(Integer vID);
    // The work with its writer's user; Work.ID 0 for 0 or no row.
    TWkdInfo LookupWork(Int64 vID);
    // vID 0 inserts a work of the kind, another id rewrites that work's name,
    // date (its day), times of day, contact (0 null) and note, keeping its
    // kind; its WkdID, 0 when the update found no row. An empty name writes
    // nothing and answers 0.
    Int64 WriteWokData(Int64 vID, const std::string& vName, Integer vContact, Integer vKind, TDateTime vDate,
                       TDateTime vFromTime, TDateTime vToTime, const std::string& vNote);
    // The works (WkdID, WkdName, WkdKind, WkdDate, WkdContact, WkdFromTime,
    // WkdToTime, WkdNote, WkdLocation, SesUser, SesUserName, CntName), of the
    // day the parameter "WkdDate" holds when it holds one; a user without the
    // admin flag sees the works written in his sessions only. Newest first;
    // the caller's.
    std::unique_ptr<TDON_Array> EnumUserWorks(const TManagedParams& vParams);
    // The subscription kinds (Tag their colour).
    TKeyArray EnumSublKinds();
    // Opens a support of the logged-in user for the contact through the
    // schema's fnOpenSupport; its SppsID, 0 for contact 0 (no statement) or
    // when the function opened none.
    Int64 OpenSupport(Integer vKind, Integer vContact, const std::string& vNote);
    // Closes the user's open support (0: the logged-in user) through
    // fnCloseSupport; the closing row's SppsID, 0 when none was open.
    Int64 CloseSupport(Integer vUser, const std::string& vNote);
    Int64 CloseSupport(const std::string& vNote);
    // The action of the logged-in user's last support row (1 while open); 0 for none.
    Integer UserSupportState();
    // Hit 1 at each user with an open support, sized to the highest user id
    // plus one; the array as given (empty) when no support is open.
    TKeyArray EnumOpenSupportUsers();
    // The user's last support row; cleared for none.
    TSupportsRec LookupUserLastSupport(Integer vUser);
    TSupportsRec LookupUserLastSupport();
    // The support with its closing; cleared for 0 or no row.
    TSupportData LookupSupports(Int64 vID);
    // Deletes the support row in a transaction level of its own, rolled back
    // and raised again on an error.
    void DeleteSupports(Int64 vID);
    // The subscription; cleared for 0 or no row.
    TSupportBillsRec LookupSupportBill(Int64 vID);
    // vID 0 inserts a subscription of the kind, another id rewrites its
    // contact, end, count and note, keeping the kind. Its SublID, 0 when the
    // update found no row. Zero kinds and contacts are written null.
    Int64 WriteSupportBill(Int64 vID, Integer vKind, Integer vContact, TDateTime vEndDate, Integer vCount,
                           const std::string& vNote);
    // After the warning "msgContactIsBook" is confirmed, one subscription
    // for every contact directly under the contact group vContact, in id
    // order, in one transaction level; the last one's SublID, 0 when
    // declined or the group has no contact.
    Int64 WriteSupportBills(Int64 vID, Integer vKind, Integer vContact, TDateTime vEndDate, Integer vCount,
                            const std::string& vNote);
    void DeleteSupportBill(Int64 vID);
    // The news row; its ID is vID whatever was found, the rest empty for 0 or no row.
    TNewsDataRec LookupNews(Int64 vID);
    // Nothing for 0.
    void DeleteNews(Int64 vID);
    // The base's, then TSupportBillsRounder.
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override;
    // ---- end of works, supports and news

    // ---- CRM items and contacts (agnClassesCRM.cpp; the classes in
    // agnClassesCRM.h) ----
    // Statements on the session's main transaction, on a level of their own;
    // database errors propagate. CRM keys are 64-bit.
    //
    // vData.ID 0 inserts the item (parent, mark and the six common columns)
    // and queues its reminders; another id rewrites user, title, dates,
    // contact and note, keeping mark and parent, and queues its unsent
    // reminders anew. Its CrmdID, 0 when the update found no row; 0 and
    // nothing written for an empty title. Zero marks, users and contacts are
    // written null.
    Int64 WriteCRMData(const TCrmDataRec& vData);
    // A state item of the CRM item; 0 and nothing written for a zero item or state.
    Int64 WriteCRMState(Int64 vCRM, Integer vState, const std::string& vNote);
    // The CRM list's statement over "viewCrmData" for the parameters
    // ("SortAsc", "CrmdMark", "CrmdUser", "CrmdContact", "CrmdState",
    // "Filter", "ShowFinal", "Date", "CrmdFromDate", "CrmdToDate",
    // "CrmdParent"); a user without the admin flag sees what he made and the
    // items the marks (rows of "viewCrmMarks") let him see. Every value is
    // written as a number or a quoted literal.
    TSQLGather GatherUserCRMs(const TManagedParams& vParams, const std::vector<TManagedParams>& vMarks);
    TSQLGather GatherUserCRMs(const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues,
                              const std::vector<TManagedParams>& vMarks);
    // The rows of GatherUserCRMs; the caller's. The one-argument form reads
    // the marks itself for a user without the admin flag.
    std::unique_ptr<TDON_Array> EnumUserCRMs(const TManagedParams& vParams, const std::vector<TManagedParams>& vMarks);
    std::unique_ptr<TDON_Array> EnumUserCRMs(const TManagedParams& vParams);
    // The rows of "viewCrmMarks" by CrmkID, each as a bag of its columns.
    std::vector<TManagedParams> EnumCRMMarks();
    // Move the appointments, the tasks (under one new mark of the name) or
    // the works into CRM items, with their kinds, states, user links and
    // state items, and empty the old tables; all or nothing in one
    // transaction level. Only for an administrator. An appointment or task
    // import without user links logs "msgNoData" and changes nothing. An
    // appointment import refuses appointments whose dealer, sub-account,
    // reference or state periods a CRM item cannot hold. True when done.
    bool CrmImportAppointments();
    bool CrmImportTasks(const std::string& vName);
    bool CrmImportWorks();
    // A contact of the name under vParent, of the user's department (else the
    // parent's), in a transaction level of its own; its ElmID, 0 and nothing
    // written for an empty name.
    Integer SpeedInsertContact(const std::string& vName, Integer vParent);
    // The archive element the element's info names (ElmArchive), else the
    // element itself; 0 for no row.
    Integer LookupElmArchive(Integer vID);
    // ---- end of CRM items and contacts

    // ---- the web interface (agnClassesWeb.cpp) ----
    // The cards "tasks" and "works" of the running session's page, inside the
    // web element whose address vElement holds (a THTML element of the web
    // module that composes it). Their lists are read on the main thread; a
    // request to a card queues its seed ("UserTasks", "UserWorks") to the
    // main thread. Nothing without a connected session or for 0.
    void DoCompose(Int64 vElement) override;
    // ---- end of the web interface

private:
    Int64 FTaskID = 0;
};

// The open agenda agent of the running session; nullptr before log-in and
// after log-out.
TagnAgent* agnAgent();

// ---- Message templates (agnClassesTemplates.cpp) ----
//
// Named texts of the table "HTMLTemplates", grouped by a template class that
// the module using them chooses: an even class holds HTML (e-mail bodies, the
// HTML editor), an odd one plain text (SMS, the text editor). A body names
// variables between percent signs ("%Name%"); modules announce the variables
// of a class in the registry, and the editors offer exactly those.

class TagnHTMLTemplate : public TObject {
public:
    TagnHTMLTemplate() = default;
    TagnHTMLTemplate(Integer vID, Integer vClass, Integer vUser, std::string vName, std::string vBody)
        : FID(vID), FUser(vUser), FClassID(vClass), FName(std::move(vName)), FBody(std::move(vBody)) {}
    std::string ClassName() const override { return "TagnHTMLTemplate"; }

    Integer ID() const { return FID; }
    Integer User() const { return FUser; }
    Integer ClassID() const { return FClassID; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Body() const { return FBody; }
    void SetBody(const std::string& Value) { FBody = Value; }
    // An even class, negative ones included.
    bool IsHTMLTemplate() const { return FClassID % 2 == 0; }
    // The HTML editor for an HTML template, the text editor otherwise; true
    // when the user confirmed and the template was saved.
    bool Edit();

private:
    Integer FID = 0;
    Integer FUser = 0;
    Integer FClassID = 0;
    std::string FName;
    std::string FBody;
};

// Templates read from "HTMLTemplates" in "HtplID" order.
class TagnHTMLTemplates : public TkvObjectList<TagnHTMLTemplate> {
public:
    TagnHTMLTemplates() : TkvObjectList<TagnHTMLTemplate>(true) {}
    std::string ClassName() const override { return "TagnHTMLTemplates"; }

    // Every template.
    void LoadTemplates();
    // The logged-in user's templates.
    void LoadUserTemplates();
    // vUser's templates; 0 loads every template.
    void LoadUserTemplates(Integer vUser);
    // The class's templates; of class 10 (a user's own e-mail templates)
    // only the logged-in user's.
    void LoadClassTemplates(Integer vClass);
    // Cleared, then the rows the parameters choose: "User" (-1024 the rows
    // with an owner, -2048 those without) and "ClassID", each when given and
    // not 0. Runs on the session's main transaction; nothing without one.
    void Reload();
    void Reload(const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues);
    void Reload(const TManagedParams& vParams);
};

// One variable a template class offers; its title is the translation of its
// name into the current language. The plug-ins register their variables
// before the client loads its language store, so the title is translated
// when it is asked for, not when the variable is made.
class THtplVariable : public TObject {
public:
    THtplVariable(Integer vClassID, std::string vName);
    std::string ClassName() const override { return "THtplVariable"; }
    Integer ClassID() const { return FClassID; }
    const std::string& Name() const { return FName; }
    std::string Title() const;

private:
    Integer FClassID;
    std::string FName;
};

// The registry of the variables, in registration order. Variables are never
// removed; duplicates are kept. Main thread only.
class THtplVariables : public TkvObjectList<THtplVariable> {
public:
    THtplVariables() : TkvObjectList<THtplVariable>(true) {}
    std::string ClassName() const override { return "THtplVariables"; }
    THtplVariable* RegisterHtpl(Integer vClassID, const std::string& vName);
    // The class's variables in registration order.
    std::vector<THtplVariable*> ClassVariables(Integer vClassID) const;
};

// ---- end of message templates ----

namespace agnClasses {

// The process's variable registry, made on first use.
THtplVariables* HtplVariables();
// One variable of the class per name, in the given order.
void CreateHtplVariable(Integer vClassID, const std::vector<std::string>& vNames);

// The name of the agent's dispatcher and the channel it listens on.
inline constexpr const char* sAgendaChannel = "agenda";
// The descriptor class of the contacts.
inline constexpr const char* DscContactsGuid = "Contacts";
inline constexpr Integer DscContactsID = 20;

// The reference data of queued reminders: appointment and CRM keys come from
// two sequences, so each kind marks its own rows.
inline constexpr Int64 ApptSMSRefData = -1;
inline constexpr Int64 CrmSMSRefData = -2;
// Attaches the settings dialogs to the SMS sender kinds of the framework's
// registry (agnClassesSMS.cpp); the agent's InitSeeds runs it.
void RegisterSMSSenderDialogs();

} // namespace agnClasses

// The e-mail store's classes.
#include "modules/agenda/agnClassesEmail.h"
