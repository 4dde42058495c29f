// The agenda's mail, SMS, call and task grids.

#include "modules/agenda/agnGrids.h"

#include "modules/agenda/agnConsts.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using prmLangs::_;

namespace agnGrids {

// Fills four agenda grids and runs the actions on their rows. The mail rows come from a message
// list held in memory, the SMS and call rows from SQL on the session's transaction, and the task
// rows from the array the agent returns. Each ReadData clears the grid and builds the rows again
// through the column pointers, so CreateColumns must have run first. While filling, a row is given
// its record's key or its message object, and double-clicks, deletes and state changes later read
// that back instead of the visible text. Two replaceable functions connect the grids to the
// compose form and the task-state dialog.
TEditEmailProc& EditEmailEntry() {
    static TEditEmailProc entry;
    return entry;
}

// The slot is a local static, built on the first call, so another unit can install its function
// even during its own static initialisation. It is returned by reference because assigning to the
// result is how the function is installed.
TWriteTskStateProc& WriteTskStateEntry() {
    static TWriteTskStateProc entry;
    return entry;
}

} // namespace agnGrids

namespace {

// The task list's date and time, the en dash between the date's parts; the weekday's name follows.
constexpr const char* sAgnGridsTaskDateFormat = "yyyy\xE2\x80\x93mm\xE2\x80\x93"
                                                "dd hh:nn:ss";
// In these patterns nn stands for minutes and mm for the month; five past two in the afternoon
// gives 14:05:00.
constexpr const char* sAgnGridsTimeFormat = "hh:nn:ss";
// What a cell leaves around its text: a pixel of border and one of inset on
// each side, and a little air.
constexpr Integer sAgnGridsCellMargin = 8;

// The task's date, its weekday named in the client's language (the language
// store translates the English names).
std::string AgnGridsTaskDateText(TDateTime vDate) {
    // DayOfWeek counts from 1 and the name array from 0, hence the -1. The invariant settings
    // supply the English name whatever the machine's locale; a localised name would not be found
    // by the translation.
    const std::string& weekday = rtl::InvariantFormatSettings().LongDayNames[size_t(rtl::DayOfWeek(vDate) - 1)];
    return rtl::FormatDateTime(sAgnGridsTaskDateFormat, vDate) + " " + prmLangs::_(weekday);
}

// Width in pixels for the grid's own font: a text measuring 100 needs a column of 108.
Integer AgnGridsTextWidth(TprmCustomGrid& vGrid, const std::string& vText) {
    return prmControls::GetTextExtent(vText, vGrid.Font()).cx + sAgnGridsCellMargin;
}

// Widens the column until its title and every text of it show whole; it
// never narrows what the column was given. The columns of a grid share its
// width in proportion to theirs, so when they no longer fit, vGiver (a
// column of long texts that may be cut) gives up the excess, down to its
// title.
void AgnGridsFitColumn(TprmCustomGrid& vGrid, TprmCustomColumn& vColumn, TprmCustomColumn& vGiver) {
    // Starting from the title keeps the heading readable in a grid without rows.
    Integer width = AgnGridsTextWidth(vGrid, vColumn.Title());
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        width = std::max(width, AgnGridsTextWidth(vGrid, vColumn.GetText(row)));
    // A column given 120 that needs 150 becomes 150; one that needs only 90 stays at 120.
    if (width > vColumn.Width()) vColumn.SetWidth(width);
    if (!vGrid.FullWidth()) return;
    // Measured after the widening, so it includes what the column just gained. With visible
    // columns summing to 850 over 800 pixels of rows the excess is 50, and a giver of 360 drops to
    // 310; if its title needs 330 it stops there and the remaining 20 stay uncovered.
    const Integer excess = vGrid.GetVisibleColumns().SumWidth() - vGrid.RowsRect().Width();
    if (excess > 0)
        vGiver.SetWidth(std::max(AgnGridsTextWidth(vGrid, vGiver.Title()), vGiver.Width() - excess));
}

// The date of the configured date system.
std::string AgnGridsDateText(TDateTime vDate) {
    // A zero date means no date and shows as an empty cell, not as the calendar's day zero.
    return vDate.Value == 0 ? std::string() : UniDates::udtDateToString(vDate, {});
}

// Only a value of exactly 0 is blank; midnight of a real day has a non-zero day part and shows as
// 00:00:00.
std::string AgnGridsTimeText(TDateTime vDate) {
    return vDate.Value == 0 ? std::string() : rtl::FormatDateTime(sAgnGridsTimeFormat, vDate);
}

// A member of a list row as text; "" when it is missing.
std::string AgnGridsMember(const TManagedParams& vRow, const char* vName) { return agnElements::ParamText(vRow, vName); }

// The members of a listed object; a null member reads as an empty text, not
// as the word "null".
TManagedParams AgnGridsRow(const TDON_Object& vObject) {
    // All members are taken over first and the null ones then overwritten, so a null caption reads
    // as "" and a null user id as 0 through AgnGridsMemberInt64.
    TManagedParams row(vObject);
    for (const TDON_Pair* pair : vObject)
        if (pair->Value() != nullptr && pair->Value()->GetIsNull())
            row.Force(std::string(pair->Name())).SetAsString("");
    return row;
}

// A missing, null or empty member gives 0, which the callers treat as "none"; the test keeps the
// conversion from ever getting an empty text. The text is a named local because PDataString works
// on its address.
Int64 AgnGridsMemberInt64(const TManagedParams& vRow, const char* vName) {
    std::string text = AgnGridsMember(vRow, vName);
    return text.empty() ? 0 : PDataString(&text).AsInt64();
}

// vWork in one level of the session's transaction: committed, or rolled back and raised.
void AgnGridsInTransaction(const std::function<void(TkvcSQLTransaction&)>& vWork) {
    // Without a session transaction vWork is not run and nothing is raised, so a caller learns of
    // it only by the work not being done.
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // Start stands outside the try: if it raises, no level was opened here and there is none to
    // roll back.
    transaction->Start();
    try {
        vWork(*transaction);
    } catch (...) {
        // The work may have ended the transaction itself before raising, so it is rolled back only
        // while still active. The rethrow hands the first error on to the caller.
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
    transaction->Commit();
}

// The tags of the rows whose check cell is set, first to last.
std::vector<Int64> AgnGridsCheckedTags(TprmCustomGrid& vGrid, TprmCustomColumn* vCheckedCol) {
    // A row whose check cell was never made counts as unchecked. The tag is the record's key, set
    // by the grid's ReadData.
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        if (TprmGridCell* cell = vCheckedCol->GetCells(row); cell != nullptr && cell->GetAsBoolean())
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// Deletes the rows of the table by key, then vReread, in one transaction
// level: committed, or rolled back with nothing deleted and raised.
void AgnGridsDeleteRows(const std::vector<Int64>& vKeys, const std::string& vTable, const std::string& vKey,
                        const std::function<void()>& vReread) {
    // With no keys the loop deletes nothing, but vReread still runs and the grid is refreshed.
    AgnGridsInTransaction([&](TkvcSQLTransaction& vTransaction) {
        const TSQLText sql = prmSQL::ForDelete(TSQLName(vTable), {TSQLName(vKey)});
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql.str());
        // The statement is prepared once and executed for each key; only the bound parameter,
        // named like the key column, changes between runs.
        command->Prepare();
        for (const Int64 key : vKeys) {
            kvFields::WriteAsInt64(command->Param(vKey), key);
            (void)command->Execute(false);
        }
        // The reread runs before the commit: it already sees the rows gone, and an error in it
        // undoes the deletes too.
        vReread();
    });
}

// The logged-in user holds the admin flag.
bool AgnGridsIsAdmin(const TvqeSession& vSession) {
    // With nobody logged in the answer is false, so the callers apply the limits of an ordinary
    // user.
    const TUserItem* user = vSession.LoginUser();
    return user != nullptr && user->IsAdmin;
}

} // namespace

// ---------------------------------------------------------------- e-mails

TagnEmailsGrid::~TagnEmailsGrid() {
    // The rows point into the message list: they go first.
    Clear();
    // Members are destroyed before the base part that holds the rows. Without the Clear above, the
    // rows would keep pointers to freed messages until the base destructor ran.
    FEmails.reset();
    FDocTypes.reset();
}

void TagnEmailsGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // Both lists are made before the agent is tested, so with no agent they exist but are empty:
    // ReadData shows no rows and the type submenu has no items.
    FEmails = std::make_unique<TEmailMessages>();
    FDocTypes = std::make_unique<TvqeDocTypesList>();
    AttCol = TprmCustomColumn::AutoCreate<TprmAppImagesColumn>(this, "EmlAttCount", "", 30, "");
    StarCol = TprmCustomColumn::AutoCreate<TprmAppImagesColumn>(this, "ElsIsStar", "", 30, "");
    AddressCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "EmlAddress", "العنوان", 240, "");
    SubjectCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "EmlSubject", "الموضوع", 180, "");
    EmailAccountCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "EmlAccount", "الحساب", 100, "");
    TimeCol = TprmCustomColumn::AutoCreate<TprmTimeColumn>(this, "EmlTime", "الوقت", 80, "");
    auto* dateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "EmlDate", "التاريخ", 80, "");
    // SetFormat is called through the typed local, since the DateCol member is only a
    // TprmCustomColumn pointer.
    dateCol->SetFormat("yyyy-mm-dd hh:nn:ss");
    DateCol = dateCol;
    DocTypeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "DocType", "النوع", 80, "");
    if (agnAgent() == nullptr) return;
    // Fills the message list only; the rows appear with the next ReadData.
    FEmails->Reload();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction(); transaction != nullptr)
        FDocTypes->ReLoad(*transaction);
}

void TagnEmailsGrid::Created() {
    TagnGrid::Created();
    // Set here as well as in SetFilter because SetFilter returns early for the starting folder and
    // would never name it.
    SetCaption(agnConsts::EmailFilterStr(FFilter));
}

// The one test of folder membership: ReadData and OnNewEmail both go through it, so a reread and a
// newly arrived message follow the same rule.
bool TagnEmailsGrid::Accepted(const TEmailMessage& Msg) const { return Msg.MsgFilter() == FFilter; }

void TagnEmailsGrid::SetFilter(Integer Value) {
    // Choosing the folder already shown neither rereads the rows nor moves the cursor.
    if (Value == FFilter) return;
    FFilter = Value;
    // In the designer only the value is kept; caption and rows stay untouched.
    if (ComponentState().Contains(csDesigning)) return;
    SetCaption(agnConsts::EmailFilterStr(FFilter));
    ReadData();
}

// Type 0 means the message has no type. That case, like a list not yet made, gives an empty cell.
std::string TagnEmailsGrid::DocTypeName(Integer vDocType) const {
    return vDocType == 0 || !FDocTypes ? std::string() : FDocTypes->GetDctNames(vDocType);
}

// The row borrows the message: the pointer stays valid only while FEmails holds it. TimeCol and
// DateCol get the same full value, and each column shows it in its own format.
void TagnEmailsGrid::FillRow(Integer vRow, TEmailMessage& Msg) {
    Columns()->GetForceRows(vRow)->SetData(&Msg);
    AttCol->GetForceCells(vRow)->SetAsString(Msg.AttCount() != 0 ? "attachment" : "");
    StarCol->GetForceCells(vRow)->SetAsString(Msg.IsStar() ? "star" : "");
    AddressCol->GetForceCells(vRow)->SetAsString(Msg.Address());
    SubjectCol->GetForceCells(vRow)->SetAsString(Msg.Subject());
    EmailAccountCol->GetForceCells(vRow)->SetAsString(Msg.AccountName());
    TimeCol->GetForceCells(vRow)->SetAsDateTime(Msg.Date());
    DateCol->GetForceCells(vRow)->SetAsDateTime(Msg.Date());
    DocTypeCol->GetForceCells(vRow)->SetAsString(DocTypeName(Msg.DocType()));
}

void TagnEmailsGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The old cursor position would point at an unrelated message once the rows are rebuilt, so no
    // row is active afterwards.
    SetActiveRow(-1);
    if (!FEmails) return;
    Integer row = 0;
    // The list is walked from its end so that the last message held comes first. The row number
    // moves on only for accepted messages: if items 4 and 1 of five match, they become rows 0 and
    // 1 with no gap.
    for (Int64 i = FEmails->Count() - 1; i >= 0; --i) {
        TEmailMessage* msg = FEmails->Items(i);
        if (!Accepted(*msg)) continue;
        FillRow(row++, *msg);
    }
}

void TagnEmailsGrid::OnNewEmail(TObject* /*Sender*/, TEmailMessage* Msg) {
    if (Msg == nullptr || !Accepted(*Msg)) return;
    const prmGrids::TUpdateScope update(*this);
    // Makes room before inserting: with 20 of 20 rows in use, Rows becomes 21.
    if (RowCount() >= Rows()) SetRows(Rows() + 1);
    // The insertion must come before FillRow, which would otherwise overwrite the message now in
    // row 0. When several messages arrive, each goes to the top, so the last one reported ends up
    // first.
    InsertRow(0);
    SetActiveRow(0);
    FillRow(0, *Msg);
}

void TagnEmailsGrid::CheckNewEmails() {
    if (!FEmails) return;
    // Messages of other folders get no row in OnNewEmail; they show when their folder is chosen.
    FEmails->LoadNewMessages([this](TObject* Sender, TEmailMessage* Msg) { OnNewEmail(Sender, Msg); });
}

// The cast turns both empty Data and an object of another class into nullptr, so the callers need
// a single test.
TEmailMessage* TagnEmailsGrid::RowMessage(Integer vRow) const {
    return dynamic_cast<TEmailMessage*>(Columns()->GetRowsData(vRow));
}

TColor TagnEmailsGrid::GetRowFontColor(Integer Row) const {
    const TEmailMessage* msg = RowMessage(Row);
    // The order of the tests decides the colour: unread wins over star, and star over deleted. A
    // starred message not yet read is therefore shown in UnreadColor.
    if (msg == nullptr) return clNone;
    if (!msg->IsRead()) return agnGrids::UnreadColor;
    if (msg->IsStar()) return agnGrids::StarColor;
    if (msg->IsDeleted()) return agnGrids::DeletedColor;
    return TColor(0);
}

void TagnEmailsGrid::DblClick() {
    // Makes the cursor row the active one, so that ActiveRow below is the row that was clicked.
    ActivateCurrentRow();
    if (TEmailMessage* msg = RowMessage(ActiveRow()); msg != nullptr) {
        // Direction 0 is a draft and goes to the compose form; any other value is shown read-only
        // to this grid, through the seed.
        if (msg->Direction() != 0) {
            std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
            params->AddValue("ID", TValue::From(msg->ID()));
            // The seed gets a plain pointer to the list; the grid remains its owner.
            params->AddValue("Emails", TValue())->SetAsObject(FEmails.get());
            (void)prmEngines::SeedList()->Execute(agnGrids::ShowEmailSeed, params);
        } else if (const agnGrids::TEditEmailProc& edit = agnGrids::EditEmailEntry(); edit) {
            (void)edit(msg->ID(), eeaEdit);
        }
        // CheckNewEmails only adds rows on top. The full ReadData after it also picks up changes
        // to the opened message, such as its read colour or its folder.
        CheckNewEmails();
        ReadData();
    }
    // The inherited handler comes last; when a message was opened, ReadData has by then reset the
    // active row.
    TagnGrid::DblClick();
}

void TagnEmailsGrid::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    // The inherited items are added first, so the separator and the submenu follow them.
    TagnGrid::DoBuildMenu(MousePos, Handled);
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    holder->AddSubMenuItem("النوع", "DocType", "");
    if (!FDocTypes) return;
    for (Integer i = 0; i < FDocTypes->Count(); ++i) {
        const TvqeDocTypeItem& type = FDocTypes->Items(i);
        // The list holds document types of other kinds as well; only those carrying the e-mail
        // Guid are offered, compared without regard to case.
        if (!rtl::SameText(type.Guid, agnClasses::sEmailsGuid)) continue;
        // The item captures its index in the whole list, not its place in the submenu: if entries
        // 2 and 5 are e-mail types, the two items pass 2 and 5, which is what ApplyDocType
        // expects.
        holder->AddMenuItem(
            type.Name + "{$t-}", [this, i](TObject*) { (void)ApplyDocType(i); }, "", "DocType", false, Int64(i), 0);
    }
}

bool TagnEmailsGrid::ApplyDocType(Integer vIndex) {
    // The index is checked here because the method is public and the lookup below needs an
    // existing entry.
    if (!FDocTypes || vIndex < 0 || vIndex >= FDocTypes->Count()) return false;
    const TvqeDocTypeItem& type = FDocTypes->Items(vIndex);
    TEmailMessage* msg = RowMessage(CurRow());
    if (msg == nullptr) return false;
    if (!prmEngines::MsgYes(msg->Subject() + "\r" + "تغيير الى " + type.Name + "{$t-}")) return false;
    // The message was taken from CurRow, while the cell below is written at ActiveRow; this call
    // makes the two the same row.
    ActivateCurrentRow();
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) return false;
    // The agent is called before the message and the cell are changed, so if it raises, the grid
    // still shows the old type.
    agent->ApplyEmailType(msg->ID(), type.ID);
    msg->SetDocType(type.ID);
    DocTypeCol->GetForceCells(ActiveRow())->SetAsString(type.Name);
    return true;
}

// ---------------------------------------------------------------- SMSs

void TagnSMSsGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // The cell DeleteSelected reads to find the rows to delete.
    CheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "Checked", "تحديد", 60, "");
    ContactCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsContact", "جهة الاتصال", 120, "");
    NumberCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsNumber", "الرقم", 100, "");
    MsgCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsMessage", "الرسالة", 320, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsUser", "المستخدم", 60, "");
    // Date and time are text columns because ReadData formats them itself, the date in the
    // configured date system.
    DateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsCreateDate", "التاريخ", 80, "");
    TimeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsCreateTime", "الوقت", 80, "");
    MunCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SmsRefMuniment", "المستند", 80, "");
    IsSentCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "SmsIsSent", "تم الارسال", 60, "");
    SetReadOnly(true);
}

TSQLGather TagnSMSsGrid::GatherSQL() const {
    TSQLGather gather(TSQLName("viewSMSs"));
    gather.RegisterField({TSQLName("SmsID"), TSQLName("SmsNumber"), TSQLName("SmsMessage"), TSQLName("SmsIsSent"),
                          TSQLName("SmsRefMuniment"), TSQLName("SmsRefID"), TSQLName("SmsDate")});
    // Users and contacts both name their column ElmName, so each is qualified by its table alias
    // and given a name of its own, which ReadData asks for.
    gather.RegisterField(TSQLName("su.\"ElmName\""), false, TSQLName("SesUserName"));
    gather.RegisterField(TSQLName("cc.\"ElmName\""), false, TSQLName("CntName"));
    gather.RegisterField(TSQLName("mm.\"MunName\""), false, TSQLName("MunName"));
    // The writer's session, also one that has ended: his messages stay his.
    gather.RegisterJoin("left join \"Sessions\" on \"SesID\" = \"SmsSession\"");
    // Must follow the join of Sessions, which supplies SesUser. As left joins they keep a message
    // that has no user, contact or document; those cells are then simply without a name.
    gather.RegisterJoin("left join \"Users\" su on su.\"ElmID\" = \"SesUser\"");
    gather.RegisterJoin("left join \"viewIsContacts\" cc on cc.\"ElmID\" = \"SmsContact\"");
    gather.RegisterJoin("left join \"Muniments\" mm on mm.\"MunID\" = \"SmsRefMuniment\"");
    // The test is on the joined session's user, so for a user without the admin flag a message
    // with no session row drops out too: a null SesUser equals no id.
    if (TvqeSession* session = vqeSession(); session != nullptr && !AgnGridsIsAdmin(*session))
        gather.FilterCustom("\"SesUser\" = %d", {session->UserID()}, "and");
    // Descending by key, which puts the latest message on top.
    gather.RegisterOrder(TSQLName("SmsID"), true);
    return gather;
}

void TagnSMSsGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    // Cleared before the transaction is looked for, so without one the grid is left empty instead
    // of showing old rows.
    Clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    const TprmLookupStatement statement{GatherSQL().MakeSelectSQL(), {}};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        Integer row = 0;
        // The row number advances together with Next, so each record fills exactly one grid row;
        // an empty result never enters the loop.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            TprmRow* gridRow = Columns()->GetForceRows(row);
            // The key DeleteSelected later deletes by.
            gridRow->SetTag(kvFields::ReadAsInt64(command->Field("SmsID")));
            gridRow->SetNumber(kvFields::ReadAsInteger(command->Field("SmsRefMuniment")));
            // The document's id is kept as text in a row parameter because the row's Number is an
            // Integer and already holds the document's kind; RowRefID turns it back into 64 bits.
            gridRow->GetParams("SmsRefID").SetAsString(kvFields::ReadAsString(command->Field("SmsRefID")));
            const TDateTime date = kvFields::ReadAsDateTime(command->Field("SmsDate"));
            // Every reread starts with nothing checked.
            CheckedCol->GetForceCells(row)->SetAsBoolean(false);
            ContactCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("CntName")));
            NumberCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("SmsNumber")));
            MsgCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("SmsMessage")));
            UserCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("SesUserName")));
            IsSentCol->GetForceCells(row)->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("SmsIsSent")));
            DateCol->GetForceCells(row)->SetAsString(AgnGridsDateText(date));
            TimeCol->GetForceCells(row)->SetAsString(AgnGridsTimeText(date));
            MunCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("MunName")));
        }
    });
}

Integer TagnSMSsGrid::RowRefMuniment(Integer vRow) const { return Columns()->GetRowsNumber(vRow); }

Int64 TagnSMSsGrid::RowRefID(Integer vRow) const {
    // GetRows, unlike GetForceRows, may answer nullptr; a row that does not exist and one with an
    // empty id both give 0.
    TprmRow* row = Columns()->GetRows(vRow);
    if (row == nullptr) return 0;
    std::string text = row->GetParams("SmsRefID").AsString();
    return text.empty() ? 0 : PDataString(&text).AsInt64();
}

void TagnSMSsGrid::DblClick() {
    TagnGrid::DblClick();
    ActivateCurrentRow();
    const Integer kind = RowRefMuniment(ActiveRow());
    const Int64 id = RowRefID(ActiveRow());
    // Kind and id only identify a document together; a message queued without one does nothing
    // more.
    if (kind == 0 || id == 0) return;
    if (TvqeSession* session = vqeSession(); session != nullptr)
        session->RunMuniment(kind, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(id)});
}

void TagnSMSsGrid::DeleteSelected() {
    // Collected before anything is reread, since ReadData clears the check cells. If a delete
    // fails, ReadData is not reached and the rows keep their checks.
    const std::vector<Int64> keys = AgnGridsCheckedTags(*this, CheckedCol);
    // Spans the deletes and the reread, with ReadData's own scope nested inside.
    const prmGrids::TUpdateScope update(*this);
    AgnGridsDeleteRows(keys, "SMSs", "SmsID", [this] { ReadData(); });
}

// ---------------------------------------------------------------- calls

void TagnCallsGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // Holds the user's selection for DeleteSelected, as in the SMS grid.
    CheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "Checked", "تحديد", 60, "");
    GuidCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CldGuid", "النوع", 80, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CldName", "الاسم", 100, "");
    TextCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CldText", "النص", 400, "");
    DateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CldCreateDate", "التاريخ", 80, "");
    TimeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CldCreateTime", "الوقت", 80, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "User", "المستخدم", 80, "");
    SetReadOnly(true);
}

void TagnCallsGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // Unlike the SMS statement this one has no filter by user: everyone sees the calls of all
    // sessions.
    TSQLGather gather(TSQLName("CallData"));
    gather.RegisterField({TSQLName("CldID"), TSQLName("CldGuid"), TSQLName("CldName"), TSQLName("CldText"),
                          TSQLName("CldCreateDate")});
    gather.RegisterField(TSQLName("su.\"ElmName\""), false, TSQLName("SesUserName"));
    // Left joins again, so a call whose session or user is missing is still listed, without a user
    // name.
    gather.RegisterJoin("left join \"Sessions\" on \"SesID\" = \"CldSession\"");
    gather.RegisterJoin("left join \"Users\" su on su.\"ElmID\" = \"SesUser\"");
    gather.RegisterOrder(TSQLName("CldID"), true);
    const TprmLookupStatement statement{gather.MakeSelectSQL(), {}};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        Integer row = 0;
        // The same forward pass as in the SMS grid: one record, one row, in the order of the
        // statement.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("CldID")));
            const TDateTime date = kvFields::ReadAsDateTime(command->Field("CldCreateDate"));
            CheckedCol->GetForceCells(row)->SetAsBoolean(false);
            GuidCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("CldGuid")));
            NameCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("CldName")));
            TextCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("CldText")));
            DateCol->GetForceCells(row)->SetAsString(AgnGridsDateText(date));
            TimeCol->GetForceCells(row)->SetAsString(AgnGridsTimeText(date));
            UserCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("SesUserName")));
        }
    });
}

void TagnCallsGrid::DeleteSelected() {
    // The keys are taken while the checked rows still exist; the reread in the same transaction
    // level then replaces them.
    const std::vector<Int64> keys = AgnGridsCheckedTags(*this, CheckedCol);
    const prmGrids::TUpdateScope update(*this);
    AgnGridsDeleteRows(keys, "CallData", "CldID", [this] { ReadData(); });
}

// ---------------------------------------------------------------- tasks

void TagnTasksGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // Emptied first, so making the columns again cannot add to old states. Without a transaction
    // the array stays empty, and ReadData then treats every state as unknown.
    FTskStates.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction(); transaction != nullptr)
        vqClasses::FillKeyArray(transaction, "TskStates", "TksID", "TksName", FTskStates, {}, "TksColor");
    DateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "TskDate", "التاريخ", 120, "");
    // These data columns keep a 64-bit key beside the text shown: the user's id here, the state's
    // id in StateCol.
    FromUserCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "TskFromUser", "من", 80, "");
    ToUserCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "TskToUser", "الى", 80, "");
    CaptionCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "TskCaption", "العنوان", 360, "");
    StateCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "TskState", "الحالة", 60, "");
    CountCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "TkiCount", "عدد الحالات", 60, "");
    IsFinalCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "TksIsFinal", "منتهية", 50, "");
}

void TagnTasksGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TagnGrid::DoIndicatorClick(Row, RowObject, Point);
}

void TagnTasksGrid::ReadData(const TManagedParams& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    SetActiveRow(-1);
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) return;
    // The array belongs to this call and is freed at its end; whatever the rows need is copied
    // into them in the loop.
    const std::unique_ptr<TDON_Array> tasks = agent->EnumUserTasks(vParams);
    Integer row = 0;
    for (Int64 i = 0; i < tasks->Count(); ++i) {
        const auto* task = dynamic_cast<const TDON_Object*>(tasks->Item(i));
        // An entry that is not an object is skipped without using up a row, as row is counted
        // separately from i.
        if (task == nullptr) continue;
        const TManagedParams item = AgnGridsRow(*task);
        TprmRow* gridRow = Columns()->GetForceRows(row);
        gridRow->SetTag(AgnGridsMemberInt64(item, "TskID"));
        gridRow->SetNumber(static_cast<Integer>(AgnGridsMemberInt64(item, "SesUser")));
        gridRow->GetParams("TskUser").SetAsString(AgnGridsMember(item, "TskUser"));
        const Int64 state = AgnGridsMemberInt64(item, "TkiState");
        // The state's id is its index in FTskStates, and index 0 is no state. With an array of 5,
        // ids 1 to 4 are known; 0, 5 or a negative id gets clNone and an empty name instead of
        // reading outside the array.
        const bool known = state > 0 && state < static_cast<Int64>(FTskStates.size());
        gridRow->SetFontColor(known ? TColor(FTskStates[static_cast<size_t>(state)].Tag) : clNone);
        std::string date = AgnGridsMember(item, "TskDate");
        DateCol->GetForceCells(row)->SetAsString(date.empty() ? std::string()
                                                              : AgnGridsTaskDateText(PDataString(&date).AsDateTime()));
        TprmGridCell* from = FromUserCol->GetForceCells(row);
        from->SetAsData64(AgnGridsMemberInt64(item, "FromUsrID"));
        from->SetAsString(AgnGridsMember(item, "FromUsrName"));
        TprmGridCell* to = ToUserCol->GetForceCells(row);
        // RowToUser reads this id back, and WriteTskState compares it with the logged-in user.
        to->SetAsData64(AgnGridsMemberInt64(item, "ToUsrID"));
        to->SetAsString(AgnGridsMember(item, "ToUsrName"));
        CaptionCol->GetForceCells(row)->SetAsString(AgnGridsMember(item, "TskCaption"));
        TprmGridCell* stateCell = StateCol->GetForceCells(row);
        // The id is stored even when the state is unknown, because WriteTskState asks the agent
        // about it, not about the name.
        stateCell->SetAsData64(state);
        stateCell->SetAsString(known ? FTskStates[static_cast<size_t>(state)].Name : std::string());
        CountCol->GetForceCells(row)->SetAsString(AgnGridsMember(item, "TkiCount"));
        std::string isFinal = AgnGridsMember(item, "TksIsFinal");
        // A missing or empty flag counts as not final.
        IsFinalCol->GetForceCells(row)->SetAsBoolean(!isFinal.empty() && PDataString(&isFinal).AsBoolean());
        ++row;
    }
    // Has to wait until the rows are filled, because it measures their texts. The date column,
    // made 120 wide, grows to its longest date, and the caption column pays for it where the grid
    // has a fixed width to share.
    AgnGridsFitColumn(*this, *DateCol, *CaptionCol);
}

Integer TagnTasksGrid::RowToUser(Integer vRow) const {
    // Before the columns are made, or for a row without the cell, the answer is 0, the same as for
    // a task with no assignee.
    TprmGridCell* cell = ToUserCol != nullptr ? ToUserCol->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

bool TagnTasksGrid::WriteTskState(Integer vState) {
    // Without this the checks and the dialog could apply to a row other than the one under the
    // cursor.
    ActivateCurrentRow();
    const Integer row = ActiveRow();
    TagnAgent* agent = agnAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr) return false;
    // The admin flag skips both checks. For anyone else each check alone refuses: user 7 gets
    // false on a task assigned to user 9, and also on his own task once its state is final.
    if (!AgnGridsIsAdmin(*session)) {
        TprmGridCell* state = StateCol->GetCells(row);
        if (state != nullptr && agent->LookupTskStateIsFinal(static_cast<Integer>(state->GetAsData64()))) return false;
        if (RowToUser(row) != session->UserID()) return false;
    }
    const Int64 task = Columns()->GetRowsTag(row);
    // A tag of 0 means there is no task behind the row, so the dialog is not opened.
    if (task == 0) return false;
    const agnGrids::TWriteTskStateProc& write = agnGrids::WriteTskStateEntry();
    // The slot is tested first because calling an empty std::function throws. The rows are not
    // reread here, so after true the caller has to call ReadData to show the new state.
    return write && write(task, vState);
}
