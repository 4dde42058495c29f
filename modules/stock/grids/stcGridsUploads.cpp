// The bill uploader grids and the inbound messages grid.

#include "modules/stock/grids/stcGridsUploads.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmAgenda.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <cctype>

namespace {

// Lists bills for upload, sends the ticked ones through the stock agent, and shows inbound
// messages a page at a time. Loading builds a filtered query and copies its records into rows; the
// upload later takes its ids from those same rows, not from the database. A row's name holds its
// upload key, so a name that is not empty marks a bill as sent. The messages grid compares the
// newest message date with the last one it saw, and loads again and sounds a bell when it has
// changed. Queries run on the session's transaction, and without an open session they throw.
TkvcSQLTransaction& UploadsTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw EprmException("The uploads grids need an open session");
    return *transaction;
}

// "yyyy-mm-dd" at the start of the text.
bool UploadsIsISODate(const std::string& vText) {
    // Checked first, since the loop reads ten characters. Longer text passes, so a time may follow
    // the date.
    if (vText.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        // The cast matters because isdigit is undefined for a negative char, which bytes of
        // non-Latin text can be.
        if (dash ? vText[i] != '-' : !std::isdigit(static_cast<unsigned char>(vText[i]))) return false;
    }
    return true;
}

template <typename T> T* UploadsColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

} // namespace

// ---------------------------------------------------------------- TstcUploaderGrid

TstcUploaderGrid::TstcUploaderGrid() {
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

TstcUploaderGrid::~TstcUploaderGrid() = default;

void TstcUploaderGrid::CreateColumns() {
    TvqaCustomJurItemsGrid::CreateColumns();
    WarehouseCol = UploadsColumn<TprmDataColumn>(this, "Warehouse", "المستودع", 100);
    PhoneCol = UploadsColumn<TprmStringColumn>(this, "Phone", "الهاتف", 100);
    SentCol = UploadsColumn<TprmBooleanColumn>(this, "Sent", "مرسل", 80);
    // Without a session the client stays as constructed, and UploadSelected tests it with Valid
    // before use.
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) FUploader = TvqFilerClient(*transaction);
    TvqeSession* session = vqeSession();
    // The right to resend is read once, when the columns are made, and is false without a session.
    FResend = session != nullptr && session->IsAllow("stcResendBills");
}

void TstcUploaderGrid::Load(const TManagedParams& vParams) {
    DoLoad(vParams);
}

TvqfuData TstcUploaderGrid::MakeUploadData() {
    TvqfuData data = TvqfuData::Create(0);
    // Descendants fill in what is common to the whole upload, such as the report name. The fields
    // of a single bill are set later, row by row.
    DoUpdateUploadData(data);
    return data;
}

// Uploads the ticked rows one after another. The result tells whether an upload was tried, not
// whether it succeeded; the row colours show that. One failed bill does not stop those after it,
// but an exception does.
bool TstcUploaderGrid::UploadSelected() {
    TvqfuData data = MakeUploadData();
    if (!FUploader.Valid()) return prmClasses::LogErr(std::string("Invalid vqFilerClientOptions")), false;
    if (data.Invalid()) return prmClasses::LogErr(std::string("Invalid upload data")), false;
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) return false;
    bool tried = false;
    BeginUpdate();
    try {
        for (Integer row = 0; row < RowCount(); ++row) {
            SetActiveRow(row);
            TprmRow* gridRow = Columns()->GetRows(row);
            const TprmGridCell* tick = CheckedCol != nullptr ? CheckedCol->GetCells(row) : nullptr;
            const TprmGridCell* sent = SentCol->GetCells(row);
            if (gridRow == nullptr || tick == nullptr || !tick->GetAsBoolean()) continue;
            // A bill already sent goes out again only for a user with the right to resend.
            if (!FResend && sent != nullptr && sent->GetAsBoolean()) continue;
            const TprmGridCell* id = IDCol->GetCells(row);
            const TprmGridCell* kind = MunimentCol->GetCells(row);
            const TprmGridCell* number = MunNumberCol->GetCells(row);
            data.ID = id != nullptr ? id->GetAsInt64() : 0;
            // The cell shows the kind's name as text and carries its id as data.
            data.Mun = kind != nullptr ? static_cast<Integer>(kind->GetAsData64()) : 0;
            // The parameter keeps the voucher id in 64 bits, while the row number that replaces it
            // when it is 0 was narrowed to an Integer.
            const Int64 refID = gridRow->GetParams("RefID").AsInt64();
            data.RefID = refID != 0 ? refID : gridRow->Number();
            data.MunNumber = number != nullptr ? number->GetAsString() : std::string();
            const std::string key = agent->UploadReport(FUploader, data);
            // An empty key means failure. Such a row keeps its tick, so the next run tries it
            // again.
            if (!key.empty()) {
                gridRow->SetColor(stcGridsUploads::SentColor);
                // The key becomes the row's name, as it is for sent bills read from the database.
                gridRow->SetName(key);
                CheckedCol->GetForceCells(row)->SetAsBoolean(false);
                SentCol->GetForceCells(row)->SetAsBoolean(true);
            } else {
                gridRow->SetColor(stcGridsUploads::FailedColor);
            }
            tried = true;
        }
    } catch (...) {
        // Closes the update before the error goes on, or the grid would stay locked.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return tried;
}

// Takes back a tick set on a bill already sent, unless the user may resend. Clearing the cell can
// bring the call back here, and the test for an unticked cell then ends it.
void TstcUploaderGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaCustomJurItemsGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || Column != CheckedCol || Cell == nullptr || FResend || !Cell->GetAsBoolean()) return;
    const TprmGridCell* sent = SentCol != nullptr ? SentCol->GetCells(Cell->Row()) : nullptr;
    if (sent != nullptr && sent->GetAsBoolean()) Cell->SetAsBoolean(false);
}

void TstcUploaderGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaCustomJurItemsGrid::DoIndicatorClick(Row, RowObject, Point);
    TvqeSession* session = vqeSession();
    if (session == nullptr || RowObject == nullptr) return;
    const TprmGridCell* kind = MunimentCol->GetCells(Row);
    const TprmGridCell* id = IDCol->GetCells(Row);
    // The tag holds the BilRefID that DoLoad stored. When it is 0 the document is opened by the id
    // in the row's ID cell.
    const Int64 document = RowObject->Tag() != 0 ? RowObject->Tag() : (id != nullptr ? id->GetAsInt64() : 0);
    session->RunMuniment(kind != nullptr ? static_cast<Integer>(kind->GetAsData64()) : 0, document);
}

// ---------------------------------------------------------------- TBilUploaderGrid

void TBilUploaderGrid::DoUpdateUploadData(TvqfuData& vData) {
    TstcUploaderGrid::DoUpdateUploadData(vData);
    vData.RepName = "repBilPrint";
    vData.BondGuid = "Bills";
}

// Builds a condition that finds the filter text inside the id, account name, note, document,
// number or phone text. The one-row values list lets the text be bound once and used six times.
// strpos compares literally, so % and _ are no wildcards and letter case counts, and coalesce
// turns null columns into empty text. The prefix is pasted into the SQL, so it must be a fixed
// column prefix: "Bil" gives "BilID".
std::string TstcUploaderGrid::UploadFilterSQL(const std::string& vPrefix) {
    return "exists (select 1 from (values (cast(?Filter as text))) f(t) where strpos(\"" + vPrefix +
           "ID\"::text, f.t) > 0 or strpos(coalesce(\"AccName\", ''), f.t) > 0 or strpos(coalesce(\"" + vPrefix +
           "Note\", ''), f.t) > 0 or strpos(coalesce(\"" + vPrefix +
           "Doc\", ''), f.t) > 0 or strpos(coalesce(\"JurMunNumber\"::text, ''), f.t) > 0 or "
           "strpos(coalesce(\"DscdText\", ''), f.t) > 0)";
}

// Fills rows from 0 upwards and removes none, so the caller clears the grid first. vEach runs last
// for a row, while the command still stands on its record, and can therefore read further fields
// from it.
void TstcUploaderGrid::ReadUploadRows(TkvcSQLCommand& vCommand, const std::string& vPrefix,
                                      const std::function<void(TprmRow&)>& vEach) {
    Integer row = 0;
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next(), ++row) {
        const auto text = [&](const std::string& Name) { return kvFields::ReadAsString(vCommand.Field(Name)); };
        const auto id = [&](const std::string& Name) { return kvFields::ReadAsInt64(vCommand.Field(Name)); };
        TprmRow* gridRow = Columns()->GetForceRows(row);
        const Int64 voucher = id("VouID");
        gridRow->SetNumber(static_cast<Integer>(voucher));
        gridRow->GetParams("RefID").SetAsInt64(voucher);
        // A bill without uploads leaves the name empty, and the sent tick and the colour below
        // both follow from that.
        gridRow->SetName(text("Uploads"));
        IDCol->GetForceCells(row)->SetAsInt64(id(vPrefix + "ID"));
        DateCol->GetForceCells(row)->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field(vPrefix + "Date")));
        MunNumberCol->GetForceCells(row)->SetAsString(text("JurMunNumber"));
        DocCol->GetForceCells(row)->SetAsString(text(vPrefix + "Doc"));
        NoteCol->GetForceCells(row)->SetAsString(text(vPrefix + "Note"));
        PhoneCol->GetForceCells(row)->SetAsString(text("DscdText"));
        SentCol->GetForceCells(row)->SetAsBoolean(!gridRow->Name().empty());
        // Stores the id as the cell's data and the name as its text. With the prefix "Bil",
        // "Muniment" reads BilMuniment for the id and MunName for the text.
        const auto data = [&](TprmCustomColumn* Column, const char* IDName, const char* Name) {
            TprmGridCell* cell = Column->GetForceCells(row);
            cell->SetAsData64(id(vPrefix + IDName));
            cell->SetAsString(text(Name));
        };
        data(MunimentCol, "Muniment", "MunName");
        data(AccountCol, "Account", "AccName");
        data(BranchCol, "Branch", "BrnName");
        data(DealerCol, "AccDealer", "DlrName");
        data(SubAccountCol, "SubAccount", "SbaName");
        data(WarehouseCol, "Warehouse", "WhrName");
        if (!gridRow->Name().empty()) gridRow->SetColor(stcGridsUploads::SentColor);
        if (vEach) vEach(*gridRow);
    }
}

void TBilUploaderGrid::DoLoad(const TManagedParams& vParams) {
    TManagedParams params = vParams;
    TstcAgent* agent = stcClasses::stcAgent();
    BeginUpdate();
    try {
        Clear();
        SetActiveRow(-1);
        // Leaves the grid empty, as it was cleared just before.
        if (agent == nullptr) {
            EndUpdate();
            return;
        }
        const bool showSent = params.GetData("ShowSent").AsBoolean();
        const Integer period = params.GetData("Period").AsInteger();
        const std::string filter = params.GetData("Filter").AsString();
        const Int64 account = params.GetData("Account").AsInt64();
        // A period outside the known range counts as drFull, which adds no date condition further
        // down.
        const TDateRangeManager range = TDateRangeManager::Create(
            rtl::Now(), period >= drDay && period <= drFull ? static_cast<TDateRange>(period) : drFull, {});

        TSQLGather gather = agent->GatherUploadSQL();
        // An inner join, so bills whose account is not a contact drop out of the list.
        gather.RegisterJoin("inner join \"Accounts\" on \"ElmID\" = \"BilAccount\" and \"AccIsContact\" = true");
        if (!filter.empty())
            gather.AddWhere(TSQLText::Trusted(UploadFilterSQL("Bil")));
        if (!showSent) gather.AddWhere("\"Uploads\" is null");
        if (account != 0) gather.AddWhere("\"BilAccount\" = ?Account");
        // A start date that is not in ISO form is ignored instead of failing in the database's
        // date cast.
        const bool fromStart = UploadsIsISODate(Uploader().StartDate);
        if (fromStart) gather.AddWhere("\"BilDate\"::date >= ?StartDate::date");
        if (range.FRange != drFull) gather.FilterDateEx("BilDate", range.FStartDate, range.FEndDate, "and", true);

        std::unique_ptr<TkvcSQLCommand> command = UploadsTransaction().CreateCommand(gather.MakeSelectSQL().str());
        // The parameters are bound under the same conditions that added their clauses. The two
        // sets have to change together, or a parameter would be missing or unknown.
        if (!filter.empty()) kvFields::WriteAsString(command->Param("Filter"), filter);
        if (account != 0) kvFields::WriteAsInt64(command->Param("Account"), account);
        // Just the date part is bound: "2024-03-05T10:00" gives "2024-03-05".
        if (fromStart) kvFields::WriteAsString(command->Param("StartDate"), Uploader().StartDate.substr(0, 10));
        ReadUploadRows(*command, "Bil", [&command](TprmRow& vRow) {
            vRow.SetTag(kvFields::ReadAsInt64(command->Field("BilRefID")));
        });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---------------------------------------------------------------- TstcInbounderGrid

TstcInbounderGrid::TstcInbounderGrid() = default;
TstcInbounderGrid::~TstcInbounderGrid() = default;

void TstcInbounderGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    ElementCol = UploadsColumn<TprmDataColumn>(this, "InbElement", "الاسم", 100);
    PhoneCol = UploadsColumn<TprmStringColumn>(this, "InbCode", "الهاتف", 80);
    MessageCol = UploadsColumn<TprmStringColumn>(this, "InbMessage", "النص", 300);
    UserCol = UploadsColumn<TprmStringColumn>(this, "InbUser", "المستخدم", 80);
    DateCol = UploadsColumn<TprmDateColumn>(this, "InbCreateDate", "تاريخ الارسال", 100);
    SetLazyLoadingCol(MessageCol);
}

// Meant to be called repeatedly: it asks for the newest date alone, and the rows are loaded again
// only if that date has changed.
void TstcInbounderGrid::Load(const TManagedParams& vParams) {
    FLastParams = vParams;
    std::unique_ptr<TkvcSQLCommand> command =
        UploadsTransaction().CreateCommand("select max(\"InbCreateDate\") from \"Inbounds\"");
    TDateTime newest = 0;
    if (command->Execute(true) && !command->Done()) newest = kvFields::ReadAsDateTime(command->Fields()->Items(0));
    // Released before the date is set, because that can start another query on the same
    // transaction.
    command.reset();
    SetInbDate(newest);
}

void TstcInbounderGrid::SetInbDate(TDateTime vValue) {
    if (vValue == FInbDate) return;
    // The first date found is taken silently. Later changes ring and are counted.
    if (FInbDate != 0) {
        ++FRings;
        prmEngines::Core()->PlaySound(std::string("ding"));
    }
    // Stored before the rows load, so that a further call with the same date returns at once.
    FInbDate = vValue;
    (void)TprmCustomGrid::LazyLoad(true);
}

void TstcInbounderGrid::SetShowReaded(bool vValue) {
    // Loads again even when the value is the same, since the filter is part of the query.
    FShowReaded = vValue;
    (void)TprmCustomGrid::LazyLoad(true);
}

// Loads one page and returns the number of rows it added. Grid rows follow the query's offset: a
// first row of 50 and a count of 25 fill rows 50 to 74. The order has to be the same for each
// page, or messages could be repeated or left out between them.
Int64 TstcInbounderGrid::LazyLoad(Int64 vFirstRow, Int64 vCount) {
    TSQLGather gather("Inbounds");
    gather.RegisterField(std::vector<TSQLName>{"InbUUID", "InbSession", "InbAgent", "InbSID", "InbCode", "InbMessage",
                                               "InbDate", "InbUser", "InbElement", "InbCreateDate"});
    // Looked up by subquery, so a message without a known contact or reader still gets its row.
    gather.RegisterField("(select e.\"ElmName\" from \"viewElmData\" e where e.\"ElmID\" = \"InbElement\")", false,
                         "Element");
    gather.RegisterField("(select u.\"ElmName\" from \"Users\" u where u.\"ElmID\" = \"InbUser\")", false, "UsrName");
    // A message counts as unread while it has no user.
    if (!FShowReaded) gather.AddWhere("\"InbUser\" is null");
    gather.RegisterOrder("InbDate", true);
    gather.RegisterOrder("InbCreateDate", true);
    gather.RegisterLimit(static_cast<Integer>(vCount));
    gather.RegisterSkip(static_cast<Integer>(vFirstRow));
    Int64 added = 0;
    Integer row = static_cast<Integer>(vFirstRow);
    prmDB::LookupRows(UploadsTransaction(), gather, [&](const TManagedParams& Values) {
        TManagedParams Row = Values;
        TprmRow* gridRow = Columns()->GetForceRows(row);
        gridRow->SetName(Row.GetData("InbUUID").AsString());
        PhoneCol->GetForceCells(row)->SetAsString(Row.GetData("InbCode").AsString());
        MessageCol->GetForceCells(row)->SetAsString(Row.GetData("InbMessage").AsString());
        DateCol->GetForceCells(row)->SetAsDateTime(Row.GetData("InbDate").AsDateTime());
        UserCol->GetForceCells(row)->SetAsString(Row.GetData("UsrName").AsString());
        TprmGridCell* element = ElementCol->GetForceCells(row);
        element->SetAsData64(Row.GetData("InbElement").AsInt64());
        element->SetAsString(Row.GetData("Element").AsString());
        // Kept on the row so that MarkCurrentReaded can tell a read message without a query.
        const Integer reader = Row.GetData("InbUser").AsInteger();
        gridRow->GetParams("InbUser").SetAsInteger(reader);
        if (reader != 0) gridRow->SetColor(stcGridsUploads::ReadColor);
        ++row;
        ++added;
    });
    return added;
}

// Marks the current message as read through the session and then updates its row in place. Rows
// without an id and messages already read are left alone.
void TstcInbounderGrid::MarkCurrentReaded() {
    TprmRow* row = CurrGridRow();
    if (row == nullptr || row->Name().empty() || row->GetParams("InbUser").AsInteger() != 0) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    const Integer reader = session->InboundReaded(row->Name());
    // With no reader returned the row keeps its unread look.
    if (reader == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        UploadsTransaction().CreateCommand("select \"ElmName\" from \"Users\" where \"ElmID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), reader);
    const std::string name =
        command->Execute(true) && !command->Done() ? kvFields::ReadAsString(command->Fields()->Items(0)) : "";
    command.reset();
    // Nothing is loaded again here, so the message stays in view, even in a list of unread ones,
    // until the next load.
    UserCol->GetForceCells(CurRow())->SetAsString(name);
    row->GetParams("InbUser").SetAsInteger(reader);
    row->SetColor(stcGridsUploads::ReadColor);
}
