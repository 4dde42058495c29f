#pragma once

// The agenda tables, one column table per table (unit agnConsts), and the
// column names of each as a constant array s<Table>Fields.
//
// A table AGN_<TABLE>_COLUMNS(C) calls C(Column, Field, Type) once per column,
// in the table's column order: the column's full name, the record field it
// fills (the name without the table's prefix; Fld where that would be a
// reserved word) and the field's type, one of Integer, Int64, Text, Boolean,
// DateTime and Time. The records of agnElements are made from these tables,
// as the arrays below are, so a column is named in one place only. The first
// column of a keyed table is its key; AGN_<TABLE>_KEYED says which are.
//
// Contacts has the element columns of the core (sElementsFields,
// core/session/vqeElements.h) and no array here.
//
// Beside them, EmailFilterStr names the mail folders.

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>
#include <string_view>

// --- contacts, e-mail and SMS ------------------------------------------------------------------

#define AGN_EMAILACCOUNTS_KEYED true
#define AGN_EMAILACCOUNTS_COLUMNS(C)                                                                                   \
    C(ElaID, ID, Integer)                                                                                              \
    C(ElaName, Name, Text)                                                                                             \
    C(ElaPOPServer, POPServer, Text)                                                                                   \
    C(ElaPOPPort, POPPort, Text)                                                                                       \
    C(ElaPOPPassword, POPPassword, Text)                                                                               \
    C(ElaSMTPServer, SMTPServer, Text)                                                                                 \
    C(ElaSMTPPort, SMTPPort, Text)                                                                                     \
    C(ElaSMTPPassword, SMTPPassword, Text)                                                                             \
    C(ElaAccount, Account, Text)                                                                                       \
    C(ElaEmail, Email, Text)                                                                                           \
    C(ElaIsActive, IsActive, Boolean)                                                                                  \
    C(ElaNote, Note, Text)

#define AGN_HTMLTEMPLATES_KEYED true
#define AGN_HTMLTEMPLATES_COLUMNS(C)                                                                                   \
    C(HtplID, ID, Integer)                                                                                             \
    C(HtplName, Name, Text)                                                                                            \
    C(HtplBody, Body, Text)                                                                                            \
    C(HtplUser, User, Integer)                                                                                         \
    C(HtplClass, ClassFld, Integer)

// The row belongs to its document: EmlDocID is the document's key, not a key
// of the table's own.
#define AGN_EMAILS_KEYED false
#define AGN_EMAILS_COLUMNS(C)                                                                                          \
    C(EmlDocID, DocID, Int64)                                                                                          \
    C(EmlAccount, Account, Integer)                                                                                    \
    C(EmlAddress, Address, Text)                                                                                       \
    C(EmlSender, Sender, Text)                                                                                         \
    C(EmlReferences, References, Text)                                                                                 \
    C(EmlInReplyTo, InReplyTo, Text)                                                                                   \
    C(EmlSubject, Subject, Text)                                                                                       \
    C(EmlDate, Date, DateTime)                                                                                         \
    C(EmlBCCList, BCCList, Text)                                                                                       \
    C(EmlCCList, CCList, Text)                                                                                         \
    C(EmlBody, Body, Text)                                                                                             \
    C(EmlDirection, Direction, Integer)                                                                                \
    C(EmlMsgID, MsgID, Text)                                                                                           \
    C(EmlMsgUID, MsgUID, Text)                                                                                         \
    C(EmlAttCount, AttCount, Integer)                                                                                  \
    C(EmlIsDeleted, IsDeleted, Boolean)                                                                                \
    C(EmlIsSent, IsSent, Boolean)                                                                                      \
    C(EmlRefMuniment, RefMuniment, Integer)                                                                            \
    C(EmlRefID, RefID, Int64)                                                                                          \
    C(EmlRefData, RefData, Int64)

#define AGN_USEREMAILS_KEYED false
#define AGN_USEREMAILS_COLUMNS(C)                                                                                      \
    C(UemlUser, User, Integer)                                                                                         \
    C(UemlAccount, Account, Integer)                                                                                   \
    C(UemlNumber, Number, Integer)

#define AGN_EMLSTATUS_KEYED false
#define AGN_EMLSTATUS_COLUMNS(C)                                                                                       \
    C(ElsEmail, Email, Int64)                                                                                          \
    C(ElsUser, User, Integer)                                                                                          \
    C(ElsIsRead, IsRead, Boolean)                                                                                      \
    C(ElsIsStar, IsStar, Boolean)                                                                                      \
    C(ElsIsDeleted, IsDeleted, Boolean)                                                                                \
    C(ElsIsDraft, IsDraft, Boolean)                                                                                    \
    C(ElsIsSent, IsSent, Boolean)

#define AGN_EMLSTATES_KEYED true
#define AGN_EMLSTATES_COLUMNS(C)                                                                                       \
    C(ElstID, ID, Int64)                                                                                               \
    C(ElstEmail, Email, Int64)                                                                                         \
    C(ElstUser, User, Integer)                                                                                         \
    C(ElstState, State, Integer)                                                                                       \
    C(ElstValue, Value, Boolean)                                                                                       \
    C(ElstCreateDate, CreateDate, DateTime)

#define AGN_EMLLINKS_KEYED true
#define AGN_EMLLINKS_COLUMNS(C)                                                                                        \
    C(ElksID, ID, Int64)                                                                                               \
    C(ElksUser, User, Integer)                                                                                         \
    C(ElksEmail, Email, Int64)                                                                                         \
    C(ElksLink, Link, Int64)                                                                                           \
    C(ElksAction, Action, Integer)                                                                                     \
    C(ElksCreateDate, CreateDate, DateTime)

#define AGN_SMSS_KEYED true
#define AGN_SMSS_COLUMNS(C)                                                                                            \
    C(SmsID, ID, Int64)                                                                                                \
    C(SmsContact, Contact, Integer)                                                                                    \
    C(SmsNumber, Number, Text)                                                                                         \
    C(SmsMessage, Message, Text)                                                                                       \
    C(SmsIsSent, IsSent, Boolean)                                                                                      \
    C(SmsIsAuto, IsAuto, Boolean)                                                                                      \
    C(SmsSession, Session, Int64)                                                                                      \
    C(SmsCreateDate, CreateDate, DateTime)                                                                             \
    C(SmsSendDate, SendDate, DateTime)                                                                                 \
    C(SmsRefMuniment, RefMuniment, Integer)                                                                            \
    C(SmsRefID, RefID, Int64)                                                                                          \
    C(SmsRefData, RefData, Int64)                                                                                      \
    C(SmsAutoSendDate, AutoSendDate, DateTime)

// --- tasks and appointments --------------------------------------------------------------------

#define AGN_TSKSTATES_KEYED true
#define AGN_TSKSTATES_COLUMNS(C)                                                                                       \
    C(TksID, ID, Integer)                                                                                              \
    C(TksName, Name, Text)                                                                                             \
    C(TksIsFinal, IsFinal, Boolean)                                                                                    \
    C(TksColor, Color, Integer)

#define AGN_TSKUSERS_KEYED false
#define AGN_TSKUSERS_COLUMNS(C)                                                                                        \
    C(TkuUser, User, Integer)                                                                                          \
    C(TkuLink, Link, Integer)                                                                                          \
    C(TkuNumber, Number, Integer)

#define AGN_TASKS_KEYED true
#define AGN_TASKS_COLUMNS(C)                                                                                           \
    C(TskID, ID, Int64)                                                                                                \
    C(TskUser, User, Integer)                                                                                          \
    C(TskCaption, Caption, Text)                                                                                       \
    C(TskBody, Body, Text)                                                                                             \
    C(TskDate, Date, DateTime)                                                                                         \
    C(TskContact, Contact, Integer)                                                                                    \
    C(TskSession, Session, Int64)                                                                                      \
    C(TskCreateDate, CreateDate, DateTime)

#define AGN_TSKITEMS_KEYED true
#define AGN_TSKITEMS_COLUMNS(C)                                                                                        \
    C(TstmID, ID, Int64)                                                                                               \
    C(TstmTask, Task, Int64)                                                                                           \
    C(TstmState, State, Integer)                                                                                       \
    C(TstmNote, Note, Text)                                                                                            \
    C(TstmSession, Session, Int64)                                                                                     \
    C(TstmCreateDate, CreateDate, DateTime)

#define AGN_TSKINFO_KEYED false
#define AGN_TSKINFO_COLUMNS(C)                                                                                         \
    C(TkiTask, Task, Int64)                                                                                            \
    C(TkiStateItem, StateItem, Int64)                                                                                  \
    C(TkiState, State, Integer)                                                                                        \
    C(TkiCount, Count, Integer)

#define AGN_APPTUSERS_KEYED false
#define AGN_APPTUSERS_COLUMNS(C)                                                                                       \
    C(AptuUser, User, Integer)                                                                                         \
    C(AptuLink, Link, Integer)                                                                                         \
    C(AptuNumber, Number, Integer)

#define AGN_APPTTYPES_KEYED true
#define AGN_APPTTYPES_COLUMNS(C)                                                                                       \
    C(AptyID, ID, Integer)                                                                                             \
    C(AptyName, Name, Text)                                                                                            \
    C(AptyColor, Color, Integer)                                                                                       \
    C(AptyHTMLTemplate, HTMLTemplate, Integer)                                                                         \
    C(AptyRemindHours, RemindHours, Integer)                                                                           \
    C(AptyPeriod, Period, Integer)

#define AGN_APPTSTATES_KEYED true
#define AGN_APPTSTATES_COLUMNS(C)                                                                                      \
    C(AptsID, ID, Integer)                                                                                             \
    C(AptsName, Name, Text)                                                                                            \
    C(AptsIsFinal, IsFinal, Boolean)                                                                                   \
    C(AptsColor, Color, Integer)

#define AGN_APPOINTMENTS_KEYED true
#define AGN_APPOINTMENTS_COLUMNS(C)                                                                                    \
    C(ApptID, ID, Int64)                                                                                               \
    C(ApptSession, Session, Int64)                                                                                     \
    C(ApptType, TypeFld, Integer)                                                                                      \
    C(ApptCreateDate, CreateDate, DateTime)                                                                            \
    C(ApptFromDate, FromDate, DateTime)                                                                                \
    C(ApptToDate, ToDate, DateTime)                                                                                    \
    C(ApptName, Name, Text)                                                                                            \
    C(ApptMessage, Message, Text)                                                                                      \
    C(ApptUser, User, Integer)                                                                                         \
    C(ApptContact, Contact, Integer)                                                                                   \
    C(ApptRefMuniment, RefMuniment, Integer)                                                                           \
    C(ApptRefID, RefID, Int64)                                                                                         \
    C(ApptRefData, RefData, Int64)                                                                                     \
    C(ApptDealer, Dealer, Integer)                                                                                     \
    C(ApptSubAccount, SubAccount, Integer)

#define AGN_APTSITEMS_KEYED true
#define AGN_APTSITEMS_COLUMNS(C)                                                                                       \
    C(AstmID, ID, Int64)                                                                                               \
    C(AstmAppointment, Appointment, Int64)                                                                             \
    C(AstmState, State, Integer)                                                                                       \
    C(AstmNote, Note, Text)                                                                                            \
    C(AstmSession, Session, Int64)                                                                                     \
    C(AstmCreateDate, CreateDate, DateTime)                                                                            \
    C(AstmFromDate, FromDate, DateTime)                                                                                \
    C(AstmToDate, ToDate, DateTime)

// --- queue, calls and news ---------------------------------------------------------------------

#define AGN_QUETERMINALS_KEYED true
#define AGN_QUETERMINALS_COLUMNS(C)                                                                                    \
    C(QetID, ID, Integer)                                                                                              \
    C(QetName, Name, Text)                                                                                             \
    C(QetCode, Code, Text)                                                                                             \
    C(QetNote, Note, Text)                                                                                             \
    C(QetReportExt, ReportExt, Text)

#define AGN_QUEITEMS_KEYED true
#define AGN_QUEITEMS_COLUMNS(C)                                                                                        \
    C(QtmID, ID, Integer)                                                                                              \
    C(QtmName, Name, Text)                                                                                             \
    C(QtmFromCode, FromCode, Text)                                                                                     \
    C(QtmToCode, ToCode, Text)                                                                                         \
    C(QtmIndex, Index, Integer)                                                                                        \
    C(QtmColor, Color, Integer)                                                                                        \
    C(QtmNote, Note, Text)

#define AGN_QUENUMBERS_KEYED false
#define AGN_QUENUMBERS_COLUMNS(C)                                                                                      \
    C(QenItem, Item, Integer)                                                                                          \
    C(QenClass, ClassFld, Integer)                                                                                     \
    C(QenNumber, Number, Text)

#define AGN_QUEDATA_KEYED true
#define AGN_QUEDATA_COLUMNS(C)                                                                                         \
    C(QedID, ID, Int64)                                                                                                \
    C(QedTerminal, Terminal, Integer)                                                                                  \
    C(QedItem, Item, Integer)                                                                                          \
    C(QedNumber, Number, Text)                                                                                         \
    C(QedCreateDate, CreateDate, DateTime)

#define AGN_QUECALLS_KEYED true
#define AGN_QUECALLS_COLUMNS(C)                                                                                        \
    C(QecID, ID, Int64)                                                                                                \
    C(QecSession, Session, Int64)                                                                                      \
    C(QecData, Data, Int64)                                                                                            \
    C(QecCreateDate, CreateDate, DateTime)

#define AGN_QUEITEMINFO_KEYED false
#define AGN_QUEITEMINFO_COLUMNS(C)                                                                                     \
    C(QinfItem, Item, Integer)                                                                                         \
    C(QinfData, Data, Int64)                                                                                           \
    C(QinfCall, Call, Int64)

#define AGN_CALLGUIDS_KEYED false
#define AGN_CALLGUIDS_COLUMNS(C) C(ClgName, Name, Text)

#define AGN_CALLDATA_KEYED true
#define AGN_CALLDATA_COLUMNS(C)                                                                                        \
    C(CldID, ID, Int64)                                                                                                \
    C(CldSession, Session, Int64)                                                                                      \
    C(CldGuid, Guid, Text)                                                                                             \
    C(CldName, Name, Text)                                                                                             \
    C(CldText, Text, Text)                                                                                             \
    C(CldCreateDate, CreateDate, DateTime)

#define AGN_NEWSDATA_KEYED true
#define AGN_NEWSDATA_COLUMNS(C)                                                                                        \
    C(NsdID, ID, Int64)                                                                                                \
    C(NsdSession, Session, Int64)                                                                                      \
    C(NsdGuid, Guid, Text)                                                                                             \
    C(NsdText, Text, Text)                                                                                             \
    C(NsdGroupCode, GroupCode, Text)                                                                                   \
    C(NsdIsActive, IsActive, Boolean)                                                                                  \
    C(NsdPriority, Priority, Integer)                                                                                  \
    C(NsdCreateDate, CreateDate, DateTime)

// --- works, supports and CRM -------------------------------------------------------------------

#define AGN_WOKKINDS_KEYED true
#define AGN_WOKKINDS_COLUMNS(C)                                                                                        \
    C(WkkID, ID, Integer)                                                                                              \
    C(WkkName, Name, Text)                                                                                             \
    C(WkkColor, Color, Integer)                                                                                        \
    C(WkkIndex, Index, Integer)

#define AGN_WOKDATA_KEYED true
#define AGN_WOKDATA_COLUMNS(C)                                                                                         \
    C(WkdID, ID, Int64)                                                                                                \
    C(WkdSession, Session, Int64)                                                                                      \
    C(WkdKind, Kind, Integer)                                                                                          \
    C(WkdContact, Contact, Integer)                                                                                    \
    C(WkdName, Name, Text)                                                                                             \
    C(WkdDate, Date, DateTime)                                                                                         \
    C(WkdFromTime, FromTime, Time)                                                                                     \
    C(WkdToTime, ToTime, Time)                                                                                         \
    C(WkdNote, Note, Text)                                                                                             \
    C(WkdCreateDate, CreateDate, DateTime)                                                                             \
    C(WkdLocation, Location, Text)

#define AGN_SUBLKINDS_KEYED true
#define AGN_SUBLKINDS_COLUMNS(C)                                                                                       \
    C(SlknID, ID, Integer)                                                                                             \
    C(SlknName, Name, Text)                                                                                            \
    C(SlknColor, Color, Integer)

#define AGN_SUPPORTBILLS_KEYED true
#define AGN_SUPPORTBILLS_COLUMNS(C)                                                                                    \
    C(SublID, ID, Int64)                                                                                               \
    C(SublKind, Kind, Integer)                                                                                         \
    C(SublContact, Contact, Integer)                                                                                   \
    C(SublEndDate, EndDate, DateTime)                                                                                  \
    C(SublCount, Count, Integer)                                                                                       \
    C(SublNote, Note, Text)                                                                                            \
    C(SublSession, Session, Int64)                                                                                     \
    C(SublCreateDate, CreateDate, DateTime)

#define AGN_SUPPORTS_KEYED true
#define AGN_SUPPORTS_COLUMNS(C)                                                                                        \
    C(SppsID, ID, Int64)                                                                                               \
    C(SppsAction, Action, Integer)                                                                                     \
    C(SppsContact, Contact, Integer)                                                                                   \
    C(SppsNote, Note, Text)                                                                                            \
    C(SppsLink, Link, Int64)                                                                                           \
    C(SppsBill, Bill, Int64)                                                                                           \
    C(SppsUser, User, Integer)                                                                                         \
    C(SppsSession, Session, Int64)                                                                                     \
    C(SppsCreateDate, CreateDate, DateTime)

#define AGN_CRMUSERS_KEYED true
#define AGN_CRMUSERS_COLUMNS(C)                                                                                        \
    C(CrmuID, ID, Integer)                                                                                             \
    C(CrmuName, Name, Text)                                                                                            \
    C(CrmuItems, Items, Text)

#define AGN_CRMKGROUPS_KEYED true
#define AGN_CRMKGROUPS_COLUMNS(C)                                                                                      \
    C(CmkgID, ID, Integer)                                                                                             \
    C(CmkgName, Name, Text)                                                                                            \
    C(CmkgItems, Items, Text)                                                                                          \
    C(CmkgIsState, IsState, Boolean)

#define AGN_CRMMARKS_KEYED true
#define AGN_CRMMARKS_COLUMNS(C)                                                                                        \
    C(CrmkID, ID, Integer)                                                                                             \
    C(CrmkName, Name, Text)                                                                                            \
    C(CrmkColor, Color, Integer)                                                                                       \
    C(CrmkIndex, Index, Integer)                                                                                       \
    C(CrmkIsState, IsState, Boolean)                                                                                   \
    C(CrmkIsFinal, IsFinal, Boolean)                                                                                   \
    C(CrmkIsRange, IsRange, Boolean)                                                                                   \
    C(CrmkUseNote, UseNote, Boolean)                                                                                   \
    C(CrmkStates, States, Integer)                                                                                     \
    C(CrmkUsers, Users, Integer)                                                                                       \
    C(CrmkHTMLTemplate, HTMLTemplate, Integer)                                                                         \
    C(CrmkRemindHours, RemindHours, Integer)                                                                           \
    C(CrmkPeriod, Period, Integer)                                                                                     \
    C(CrmkIcon, Icon, Text)

#define AGN_CRMDATA_KEYED true
#define AGN_CRMDATA_COLUMNS(C)                                                                                         \
    C(CrmdID, ID, Int64)                                                                                               \
    C(CrmdParent, Parent, Int64)                                                                                       \
    C(CrmdSession, Session, Int64)                                                                                     \
    C(CrmdMark, Mark, Integer)                                                                                         \
    C(CrmdUser, User, Integer)                                                                                         \
    C(CrmdTitle, Title, Text)                                                                                          \
    C(CrmdContact, Contact, Integer)                                                                                   \
    C(CrmdFromDate, FromDate, DateTime)                                                                                \
    C(CrmdToDate, ToDate, DateTime)                                                                                    \
    C(CrmdNote, Note, Text)                                                                                            \
    C(CrmdCreateDate, CreateDate, DateTime)                                                                            \
    C(CrmdLocation, Location, Text)

#define AGN_CRMDSTATES_KEYED true
#define AGN_CRMDSTATES_COLUMNS(C)                                                                                      \
    C(CmstID, ID, Int64)                                                                                               \
    C(CmstData, Data, Int64)                                                                                           \
    C(CmstMark, Mark, Integer)                                                                                         \
    C(CmstNote, Note, Text)                                                                                            \
    C(CmstSession, Session, Int64)                                                                                     \
    C(CmstCreateDate, CreateDate, DateTime)

#define AGN_CRMDINFO_KEYED false
#define AGN_CRMDINFO_COLUMNS(C)                                                                                        \
    C(CmfoCRM, CRM, Int64)                                                                                             \
    C(CmfoState, State, Int64)                                                                                         \
    C(CmfoMark, Mark, Integer)                                                                                         \
    C(CmfoCount, Count, Integer)

// --- the column names ---------------------------------------------------------------------------

#define AGN_COLUMN_NAME(Column, Field, Type) std::string_view(#Column),

inline constexpr std::array sEmailAccountsFields{AGN_EMAILACCOUNTS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sHTMLTemplatesFields{AGN_HTMLTEMPLATES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sEmailsFields{AGN_EMAILS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sUserEmailsFields{AGN_USEREMAILS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sEmlStatusFields{AGN_EMLSTATUS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sEmlStatesFields{AGN_EMLSTATES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sEmlLinksFields{AGN_EMLLINKS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sSMSsFields{AGN_SMSS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sTskStatesFields{AGN_TSKSTATES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sTskUsersFields{AGN_TSKUSERS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sTasksFields{AGN_TASKS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sTskItemsFields{AGN_TSKITEMS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sTskInfoFields{AGN_TSKINFO_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sApptUsersFields{AGN_APPTUSERS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sApptTypesFields{AGN_APPTTYPES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sApptStatesFields{AGN_APPTSTATES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sAppointmentsFields{AGN_APPOINTMENTS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sAptsItemsFields{AGN_APTSITEMS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueTerminalsFields{AGN_QUETERMINALS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueItemsFields{AGN_QUEITEMS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueNumbersFields{AGN_QUENUMBERS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueDataFields{AGN_QUEDATA_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueCallsFields{AGN_QUECALLS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sQueItemInfoFields{AGN_QUEITEMINFO_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCallGuidsFields{AGN_CALLGUIDS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCallDataFields{AGN_CALLDATA_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sNewsDataFields{AGN_NEWSDATA_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sWokKindsFields{AGN_WOKKINDS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sWokDataFields{AGN_WOKDATA_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sSublKindsFields{AGN_SUBLKINDS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sSupportBillsFields{AGN_SUPPORTBILLS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sSupportsFields{AGN_SUPPORTS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmUsersFields{AGN_CRMUSERS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmkGroupsFields{AGN_CRMKGROUPS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmMarksFields{AGN_CRMMARKS_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmDataFields{AGN_CRMDATA_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmdStatesFields{AGN_CRMDSTATES_COLUMNS(AGN_COLUMN_NAME)};
inline constexpr std::array sCrmdInfoFields{AGN_CRMDINFO_COLUMNS(AGN_COLUMN_NAME)};

#undef AGN_COLUMN_NAME

namespace agnConsts {

// The translated caption of an e-mail folder, by the folder numbers of the
// mail lists: 1 inbox, 2 sent, 3 outbox, 4 drafts, 5 deleted; any other
// number is none.
inline std::string EmailFilterStr(Integer vType) {
    switch (vType) {
    case 1:
        return prmLangs::_("agenda->msgFilterInbox");
    case 2:
        return prmLangs::_("agenda->msgFilterSent");
    case 3:
        return prmLangs::_("agenda->msgFilterOutbox");
    case 4:
        return prmLangs::_("agenda->msgFilterDrafts");
    case 5:
        return prmLangs::_("agenda->msgFilterDeleted");
    default:
        return prmLangs::_("agenda->msgNone");
    }
}

} // namespace agnConsts
