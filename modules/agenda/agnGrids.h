#pragma once

// The agenda's list grids: the logged-in user's e-mails by folder
// (TagnEmailsGrid), the SMS queue (TagnSMSsGrid), the calls sent to the
// queue display (TagnCallsGrid), the user's task list (TagnTasksGrid), and
// the CRM, works and user-link grids at the end of the file.
// Each reads its rows itself; the host screen decides when (ReadData,
// CheckNewEmails, SetFilter) and drives deleting and task states. Every value
// reaches SQL as a bound parameter or a number the program holds. Main thread
// only; queries run on the session's transaction.
//
// Keys are 64-bit. A row keeps its record's key in its Tag (SMS, call, task);
// what else a row carries is named by the accessors of each grid.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnCtrls.h"

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmTextUtils.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// ---------------------------------------------------------------- CRM, works and user links
//
// The CRM board (TagnCRMsGrid), whose rows paint as cards; the editor of a
// CRM user set (TagnCrmUsersGrid, pairs of user and element group as JSON);
// the day's works (TagnWorksGrid); the three tables linking a user to
// e-mail accounts and to the users whose tasks and appointments he sees;
// and the contacts' descriptor grids. The marks, groups and kinds they show
// are read once, when their columns are made.


class TagnDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TagnDBGrid"; }
};

// One text of a CRM card.
struct TCrmCell {
    std::string Text;
    TColor Color = clBlack;
    TFontStyles Styles;
    TTextFlags Flags;
    TRect Rect{};
    TFontSize FontSize = fsM;
    static TCrmCell Create(std::string vText) {
        TCrmCell cell;
        cell.Text = std::move(vText);
        return cell;
    }
};

// The texts of a card, painted in the order added at the grid's scale.
struct TCrmCellPainter {
    std::vector<TCrmCell> Cells;
    float Scale = 0;
    static TCrmCellPainter Create(float vScale) {
        TCrmCellPainter painter;
        painter.Scale = vScale;
        return painter;
    }
    void Add(const std::string& vText, const TRect& vRect, TColor vColor, TTextFlags vFlags, TFontStyles vStyles,
             TFontSize vFontSize);
    // Each cell in its colour, size (other than fsM) and styles (when any);
    // the canvas font restored after each.
    void Paint(TCanvas& Canvas) const;
};

namespace agnGrids {
// The two date lines of a CRM card: the from-date and to-date in full, or,
// on one day, the date and the time(s) below it.
std::pair<std::string, std::string> CrmCardDates(TDateTime vFrom, TDateTime vTo);
} // namespace agnGrids

// The CRM board: the logged-in user's CRM items as cards. Tag the CrmdID,
// Number the mark, the font colour the mark's; row parameters "CrmkIsFinal",
// "CrmdStateIsFinal", "CrmkStates", "CrmdFromUser" and "CrmkIcon".
class TagnCRMsGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnCRMsGrid"; }

    // The rows again for the list's parameters (TagnAgent::EnumUserCRMs); the
    // current row stays on its item.
    void ReadData(const TManagedParams& vParams);
    void ReadData() { ReadData(TManagedParams()); }
    const std::vector<TManagedParams>& Marks() const { return FMarks; }
    // What the card of the row shows (the painter's cells), for its rectangle.
    TCrmCellPainter CardCells(TCanvas& Canvas, Integer Row, const TRect& Rect);

    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* MarkCol = nullptr;
    TprmCustomColumn* StateCol = nullptr;
    TprmCustomColumn* ContactCol = nullptr;
    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* FromDateCol = nullptr;
    TprmCustomColumn* ToDateCol = nullptr;
    TprmCustomColumn* PeriodCol = nullptr;
    TprmCustomColumn* LocationCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void DrawRow(TCanvas& Canvas, Integer Row, const TRect& RowRect, const TRect& PaintRect, TGridArea Area) override;
    void CreateColumns() override;

private:
    std::vector<TManagedParams> FMarks;
};

// A CRM user set: rows of a user and an element group of users, read and
// written as CrmuItems, a JSON array of {"CrmuUser", "CrmuGroup"}.
class TagnCrmUsersGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnCrmUsersGrid"; }
    // The complete rows as JSON; "" for none.
    std::string GetCrmuItems();
    // The rows of the JSON array; pairs whose user or group has no name are
    // dropped, any other text leaves no rows.
    void SetCrmuItems(const std::string& Value);

    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* GroupsCol = nullptr;

protected:
    void CreateColumns() override;

private:
    std::vector<TManagedParams> FGroups;
};

// The works of one day. Tag the WkdID, Number the kind, the font colour the
// kind's; the row parameter "SesUser" the user who logged it.
class TagnWorksGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnWorksGrid"; }
    TDateTime Date() const { return FDate; }
    // Another day: the caption "<works> [date]" and the rows again.
    void SetDate(TDateTime Value);
    void ReadData();
    // The work form of the cursor row; the rows again once saved.
    void DblClick() override;
    const TKeyArray& WokKinds() const { return FWokKinds; }

    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* KindCol = nullptr;
    TprmCustomColumn* ContactCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* PeriodCol = nullptr;
    TprmCustomColumn* LocationCol = nullptr;

protected:
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void CreateColumns() override;

private:
    TDateTime FDate = TDateTime(0);
    TKeyArray FWokKinds;
};

// An e-mail account cell: the account's key, shown as "address – name".
class TagnEmailAccountCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TagnEmailAccountCol"; }
    void ReadData(TkvcSQLCommand& vCmd) override;

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// The links of one user (User) to the rows of a table, numbered 0, 1, 2 ...
// in row order. Read-only while User is 0; a change of User first writes
// the previous user's edited links.
class TagnUserLinksTable : public TagnDBGrid {
public:
    std::string ClassName() const override { return "TagnUserLinksTable"; }
    void Created() override;
    Integer User() const { return FUser; }
    void SetUser(Integer Value);
    bool IsReadOnly() const override;
    TprmCustomColumn* LinkCol() const { return FLinkCol; }

protected:
    struct TLinkInfo {
        const char* Table;
        const char* Master;
        const char* Link;
        const char* Number;
        const char* JoinTable;
        const char* JoinKey;
        std::vector<const char*> TextFields;
    };
    virtual TLinkInfo LinkInfo() const = 0;
    virtual TprmCustomColumn* CreateLinkColumn() = 0;
    // The cell text of the read row.
    virtual std::string LinkText(TkvcSQLCommand& vCmd) const;
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FUser = 0;
    TprmCustomColumn* FLinkCol = nullptr;
};

class TagnUserEmailAccountsTable : public TagnUserLinksTable {
public:
    std::string ClassName() const override { return "TagnUserEmailAccountsTable"; }
    TprmCustomColumn* EmailCol = nullptr;

protected:
    TLinkInfo LinkInfo() const override;
    TprmCustomColumn* CreateLinkColumn() override;
    std::string LinkText(TkvcSQLCommand& vCmd) const override;
};

class TagnTskUserLinksTable : public TagnUserLinksTable {
public:
    std::string ClassName() const override { return "TagnTskUserLinksTable"; }
    TprmCustomColumn* UserCol = nullptr;

protected:
    TLinkInfo LinkInfo() const override;
    TprmCustomColumn* CreateLinkColumn() override;
};

class TagnApptUserLinksTable : public TagnUserLinksTable {
public:
    std::string ClassName() const override { return "TagnApptUserLinksTable"; }
    TprmCustomColumn* UserCol = nullptr;

protected:
    TLinkInfo LinkInfo() const override;
    TprmCustomColumn* CreateLinkColumn() override;
};

// The descriptors of a contact.
class TagnCtsDescriptorsGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TagnCtsDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    // The columns are made after the card read its language: their titles
    // are turned to it here.
    void DoInitDBInfo() override;
};

// Descriptor conditions over documents and contacts.
class TagnCtsSQLDescriptorsGrid : public TvqrSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TagnCtsSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};
