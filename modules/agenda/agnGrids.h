#pragma once

// The agenda's list grids: the logged-in user's e-mails by folder
// (TagnEmailsGrid), the SMS queue (TagnSMSsGrid), the calls sent to the
// queue display (TagnCallsGrid) and the user's task list (TagnTasksGrid).
// Each reads its rows itself; the host screen decides when (ReadData,
// CheckNewEmails, SetFilter) and drives deleting and task states. Every value
// reaches SQL as a bound parameter or a number the program holds. Main thread
// only; queries run on the session's transaction.
//
// Keys are 64-bit. A row keeps its record's key in its Tag (SMS, call, task);
// what else a row carries is named by the accessors of each grid.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnCtrls.h"

#include "core/model/vqeClasses.h"

#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLists.h"

#include <functional>
#include <memory>
#include <string>

class TvqeDocTypesList;

namespace agnGrids {

// Where the mail grid opens a draft in the compose form (vID the e-mail,
// eeaEdit); the compose form's unit installs it. Empty: nothing opens.
using TEditEmailProc = std::function<Int64(Int64 vID, TEmailEditAction vAction)>;
TEditEmailProc& EditEmailEntry();
// Where the task grid opens the task-state dialog for a task and a state;
// true when a state was written. The task forms' unit installs it. Empty:
// nothing opens and WriteTskState answers false.
using TWriteTskStateProc = std::function<bool(Int64 vTask, Integer vState)>;
TWriteTskStateProc& WriteTskStateEntry();

// The seed that shows a received or sent message ("ID", "Emails").
inline constexpr const char* ShowEmailSeed = "ShowEmail";

// The mail rows' font colours.
inline constexpr TColor UnreadColor = TColor(0x008000);
inline constexpr TColor StarColor = TColor(0x000080);
inline constexpr TColor DeletedColor = TColor(0x0000FF);

} // namespace agnGrids

// ---------------------------------------------------------------- e-mails

// The e-mails of one folder (Filter: 1 inbox, 2 sent, 3 outbox, 4 drafts, 5
// deleted), newest first; each row's Data is its TEmailMessage (owned by
// Emails). The grid owns the user's message list for its whole life and reads
// the database only when made and in CheckNewEmails.
class TagnEmailsGrid : public TagnGrid {
public:
    ~TagnEmailsGrid() override;
    std::string ClassName() const override { return "TagnEmailsGrid"; }

    Integer Filter() const { return FFilter; }
    // Another folder: the caption becomes its name, then ReadData.
    void SetFilter(Integer Value);
    TEmailMessages* Emails() const { return FEmails.get(); }
    TvqeDocTypesList* DocTypes() const { return FDocTypes.get(); }

    // Whether the message belongs to the folder shown.
    bool Accepted(const TEmailMessage& Msg) const;
    // The rows again from Emails.
    void ReadData();
    // Loads the messages above the highest id held; each of the folder
    // shown gets a row at the top.
    void CheckNewEmails();
    // The message of a row; nullptr for none.
    TEmailMessage* RowMessage(Integer vRow) const;

    TColor GetRowFontColor(Integer Row) const override;
    // Received, sent and outgoing messages: the seed "ShowEmail" with "ID"
    // and "Emails"; a draft: the compose form (EditEmailEntry). Then the
    // new messages and the rows again.
    void DblClick() override;
    // Applies the document type at vIndex of DocTypes to the cursor row's
    // message after the question is answered Yes; false when nothing changed.
    // The type submenu's items run it with their index.
    bool ApplyDocType(Integer vIndex);

    TprmCustomColumn* AttCol = nullptr;
    TprmCustomColumn* StarCol = nullptr;
    TprmCustomColumn* AddressCol = nullptr;
    TprmCustomColumn* SubjectCol = nullptr;
    TprmCustomColumn* EmailAccountCol = nullptr;
    TprmCustomColumn* TimeCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* DocTypeCol = nullptr;

protected:
    // The grid menu, then "-" and the submenu "DocType" ("النوع") of the
    // document types of "Emails".
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    // The columns, the user's messages and the document types.
    void CreateColumns() override;
    // The columns made, the caption is the folder's name.
    void Created() override;

private:
    void OnNewEmail(TObject* Sender, TEmailMessage* Msg);
    void FillRow(Integer vRow, TEmailMessage& Msg);
    std::string DocTypeName(Integer vDocType) const;

    Integer FFilter = 1;
    std::unique_ptr<TEmailMessages> FEmails;
    std::unique_ptr<TvqeDocTypesList> FDocTypes;
};

// ---------------------------------------------------------------- SMSs and calls

// The SMS queue, newest first: a user without the admin flag sees only the
// messages of his own sessions. Tag the SmsID; RefMuniment and RefID the
// document the message was queued for. Read-only.
class TagnSMSsGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnSMSsGrid"; }

    void ReadData();
    // The checked rows deleted in one transaction level, then ReadData; on a
    // failure nothing is deleted and the error is raised.
    void DeleteSelected();
    // The row's document: kind and id; 0 for none.
    Integer RowRefMuniment(Integer vRow) const;
    Int64 RowRefID(Integer vRow) const;
    // The statement ReadData runs.
    TSQLGather GatherSQL() const;
    // The inherited double-click, then the row's document (both kind and id
    // not 0) through the session's RunMuniment.
    void DblClick() override;

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* ContactCol = nullptr;
    TprmCustomColumn* NumberCol = nullptr;
    TprmCustomColumn* MsgCol = nullptr;
    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* TimeCol = nullptr;
    TprmCustomColumn* MunCol = nullptr;
    TprmCustomColumn* IsSentCol = nullptr;

protected:
    void CreateColumns() override;
};

// Every call sent to the queue display, newest first. Tag the CldID. Read-only.
class TagnCallsGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnCallsGrid"; }

    void ReadData();
    // As the SMS grid's.
    void DeleteSelected();

    TprmCustomColumn* CheckedCol = nullptr;
    TprmCustomColumn* GuidCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* TextCol = nullptr;
    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* TimeCol = nullptr;
    TprmCustomColumn* UserCol = nullptr;

protected:
    void CreateColumns() override;
};

// ---------------------------------------------------------------- tasks

// The logged-in user's tasks as TagnAgent::EnumUserTasks lists them. Tag the
// TskID, Number the creator (SesUser); the font colour of a row is its state's.
class TagnTasksGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnTasksGrid"; }

    // The rows again for the list's parameters ("FilterState", "ShowHideFinalTasks").
    void ReadData(const TManagedParams& vParams);
    void ReadData() { ReadData(TManagedParams()); }
    // The task-state dialog (WriteTskStateEntry) for the cursor row's task
    // and vState. A user without the admin flag is refused (false, no
    // message) on a task in a final state or given to someone else.
    bool WriteTskState(Integer vState);
    // The task states by id: Name the state's, Tag its colour.
    const TKeyArray& TskStates() const { return FTskStates; }
    // The task's assignee.
    Integer RowToUser(Integer vRow) const;

    TprmCustomColumn* DateCol = nullptr;
    TprmCustomColumn* FromUserCol = nullptr;
    TprmCustomColumn* ToUserCol = nullptr;
    TprmCustomColumn* CaptionCol = nullptr;
    TprmCustomColumn* StateCol = nullptr;
    TprmCustomColumn* CountCol = nullptr;
    TprmCustomColumn* IsFinalCol = nullptr;

protected:
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    // The states, then the columns.
    void CreateColumns() override;

private:
    TKeyArray FTskStates;
};
