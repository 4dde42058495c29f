/*
 * Builds the SQL for the web shop's orders, shows them in a grid with the chosen order's details,
 * and passes accept, reject and bill requests on. Control runs in a loop: start-up, the filters
 * and each action call Reload, which refills the summary and the list and ends in ShowWebOrder.
 * That method replaces FWebOrder, the state shared by the detail edits, the side links and the
 * action handlers, and then rebuilds the links from it. A timer refreshes the summary alone. A
 * second, modal form looks up one log entry by the id in its parameters.
 */
#include "modules/store/plugin/webSyncOrders.h"

#include "modules/store/stfAgent.h"
#include "modules/store/stfClassesLists.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/webSyncUtils.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cOrdersWidth = 980;
constexpr Integer cFilterTop = 4;
constexpr Integer cListTop = 34;
constexpr Integer cListHeight = 220;
constexpr Integer cInfoWidth = 300;
// The lower half is stacked from these values: the detail area starts at 34 + 220 + 8 = 262, takes
// five rows, and the lines' grid follows after a gap of 8. The total height is therefore 440 plus
// five times RowHeight, and changing cListHeight moves everything below the list.
constexpr Integer cDetailTop = cListTop + cListHeight + 8;
constexpr Integer cDetailRows = 5;
constexpr Integer cItemsHeight = 170;
constexpr Integer cOrdersHeight = cDetailTop + vqaPlace::RowHeight * cDetailRows + 8 + cItemsHeight;

} // namespace

// The state list is left open in the base text and closed by the next append, so one of its two
// endings must always follow. With vRejected and vByPay set and vSynced not, the condition reads:
// state in (1, 2, -1), journal null, GUID = ?PayGuid. The left joins keep orders that have no user
// or payment row.
std::string webSyncOrders::OrdersSQL(bool vRejected, bool vSynced, bool vByPay) {
    std::string sql = "select \"WordID\", \"WordCode\", \"WordCount\", \"WordTotal\", \"WordDoc\", \"WordNote\", "
                      "\"WordCreateDate\", \"WordJournal\", \"WusrName\" from \"WebOrders\" "
                      "left join \"WebUsers\" on \"WusrID\" = \"WordUser\" "
                      "left join \"WordPayments\" on \"WorpyID\" = \"WordPayRefID\" where \"WordState\" in (1, 2";
    sql += vRejected ? ", -1)" : ")";
    if (!vSynced) sql += " and \"WordJournal\" is null";
    // The parameter exists in the text only in this case, so the caller must bind PayGuid exactly
    // when it passes vByPay. An order without a payment row has a null GUID here and drops out of
    // the filtered list.
    if (vByPay) sql += " and \"WorpyPayGuid\" = ?PayGuid";
    return sql + " order by \"WordID\" desc";
}

// vPays is spliced in as the body of the first CTE, so it must be a complete select that yields
// PayGuid, PayName and PayTitle. The orders are grouped by payment GUID first and then left-joined
// to the methods, which keeps a method without waiting orders in the result.
std::string webSyncOrders::SummarySQL(const std::string& vPays) {
    return "with \"PayCTE\" as (" + vPays +
           "), \"WordCTE\" as (select \"WorpyPayGuid\", count(*) as \"PayCount\" from \"WebOrders\" "
           "left join \"WordPayments\" on \"WorpyID\" = \"WordPayRefID\" where \"WordJournal\" is null and "
           "\"WordPayRefID\" is not null and \"WordState\" <> -1 group by \"WorpyPayGuid\") "
           "select \"PayGuid\", \"PayName\", \"PayTitle\", \"PayCount\" from \"PayCTE\" "
           "left join \"WordCTE\" on \"WorpyPayGuid\" = \"PayGuid\"";
}

namespace {

// vControl labelled vLabel at row vRow of column vColumn of the detail area.
template <class TControl>
void PlaceDetail(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
                 Integer vRow) {
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, vLabel, vColumn, vRow);
    // Only the top is replaced; left, width and height stay as Labelled left them. Rows thus count
    // from the detail area: row 2 lands at 262 + 2 * RowHeight.
    vControl.SetBounds(vControl.Left(), cDetailTop + vqaPlace::RowHeight * vRow, vControl.Width(), vControl.Height());
}

} // namespace

// ============================================================================
// The payment filter
// ============================================================================

void TwebPayBox::Fill() {
    // Clearing first lets Fill run again without doubling the entries. The blank entry goes in
    // before the methods, so index 0, selected at the end, means no payment filter.
    Items()->Clear();
    (void)Items()->Add(std::string(), std::string());
    const TstfWebPayManager& pays = stfClasses::WebPayManager();
    for (Integer i = 0; i < pays.Count(); ++i)
        (void)Items()->Add(pays.Items(i).Title(), pays.Items(i).Guid);
    SetItemIndex(0);
}

void TwebPayBox::DoItemIndexChanged(Integer Index) {
    // The base handles the change before the listener is told, because the listener's Reload reads
    // the selection back through Guid().
    TprmComboBox::DoItemIndexChanged(Index);
    if (OnPayChanged) OnPayChanged();
}

// ============================================================================
// The orders' screen
// ============================================================================

TwebSyncOrdersForm::TwebSyncOrdersForm()
    : FWebOrdersGrid(rtl::New<TvqBrowseGrid>()), FWordItemsGrid(rtl::New<TWordItemsGrid>()),
      WebOrdersGrid(*FWebOrdersGrid), WordItemsGrid(*FWordItemsGrid) {
    // WebOrdersGrid and WordItemsGrid are references to the objects held by the two unique_ptrs.
    // Those pointers are declared ahead of the references in the class and must stay so, since
    // members are initialised in declaration order.
    SetName("webSyncOrdersForm");
    SetCaption(_("الطلبيات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cOrdersWidth, cOrdersHeight);

    SyncedChk.SetName("SyncedChk");
    SyncedChk.SetParent(this);
    SyncedChk.SetCaption(_("المزامنه"));
    SyncedChk.SetBounds(vqaPlace::FirstLeft, cFilterTop, 150, 24);
    SyncedChk.OnChange = [this] { Reload(); };
    IsRejectChk.SetName("IsRejectChk");
    IsRejectChk.SetParent(this);
    IsRejectChk.SetCaption(_("المرفوضه"));
    IsRejectChk.SetBounds(vqaPlace::FirstLeft + 158, cFilterTop, 150, 24);
    IsRejectChk.OnChange = [this] { Reload(); };
    WebPayBox.SetName("WebPayBox");
    WebPayBox.SetParent(this);
    WebPayBox.SetLabelStyle(elsLabel);
    WebPayBox.SetLabelWidth(120);
    WebPayBox.SetLabelText(_("طريقة الدفع"));
    WebPayBox.SetBounds(vqaPlace::FirstLeft + 316, cFilterTop, 380, 24);

    WebOrdersGrid.SetName("WebOrdersGrid");
    WebOrdersGrid.SetParent(this);
    WebOrdersGrid.SetHint(_("الطلبيات"));
    WebOrdersGrid.SetShowIndicator(true);
    WebOrdersGrid.SetRowSelect(true);
    WebOrdersGrid.SetReadOnly(true);
    WebOrdersGrid.SetBounds(0, cListTop, cOrdersWidth - cInfoWidth - 8, cListHeight);
    // The shop's ids run past 32 bits: wide enough for twelve digits.
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&WebOrdersGrid, "IDCol", "#", 110, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&WebOrdersGrid, "UserCol", "User", 180, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&WebOrdersGrid, "CodeCol", "Code", 120, "");
    DocCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&WebOrdersGrid, "DocCol", "Doc", 100, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&WebOrdersGrid, "NoteCol", "Note", 160, "");
    TotalCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&WebOrdersGrid, "TotalCol", "Total", 100, "");
    CreateDateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(&WebOrdersGrid, "CreateDateCol", "CreateDate", 110, "");
    // The columns are created with English captions, which this table replaces with translated
    // ones. IDCol is left out and keeps its "#".
    const struct {
        TprmCustomColumn* Column;
        const char* Caption;
    } captions[] = {{UserCol, "المستخدم"}, {CodeCol, "الرمز"},   {DocCol, "الوثيقة"}, {NoteCol, "ملاحظات"},
                    {TotalCol, "الاجمالي"}, {CreateDateCol, "التاريخ"}};
    for (const auto& caption : captions)
        caption.Column->SetCaption(_(caption.Caption));
    // Hidden columns are still filled by Reload, so showing one needs no other query.
    WebOrdersGrid.SetColsHidden({DocCol, NoteCol, TotalCol});
    // The row's tag is the order's id, put there by Reload. The range check keeps GetRowsTag from
    // being asked for a row that does not exist, such as the -1 Reload sets while it empties the
    // grid.
    WebOrdersGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer NewRow) {
        if (NewRow >= 0 && NewRow < WebOrdersGrid.RowCount()) ShowWebOrder(WebOrdersGrid.Columns()->GetRowsTag(NewRow));
    };
    WebOrdersGrid.OnClickRowIndicator = [this](TprmCustomGrid*, Integer Row, TprmRow*) {
        WebOrdersGridClickRowIndicator(Row);
    };

    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetHint(_("معلومات"));
    InfoControl.SetItemHeight(24);
    InfoControl.SetItemWidth(cInfoWidth);
    InfoControl.SetDrawCells(false);
    InfoControl.SetLabelWidth(170);
    InfoControl.SetBounds(cOrdersWidth - cInfoWidth, cListTop, cInfoWidth, cListHeight);

    PlaceDetail(WusrEdit, this, "WusrEdit", "المستخدم", 0, 0);
    PlaceDetail(DateEdit, this, "DateEdit", "التاريخ", 1, 0);
    PlaceDetail(DocEdit, this, "DocEdit", "الوثيقة", 0, 1);
    PlaceDetail(NoteEdit, this, "NoteEdit", "ملاحظات", 1, 1);
    PlaceDetail(WarehouseEdit, this, "WarehouseEdit", "المستودع", 0, 2);
    PlaceDetail(BranchEdit, this, "BranchEdit", "الفرع", 1, 2);
    PlaceDetail(CurEdit, this, "CurEdit", "العملة", 0, 3);
    PlaceDetail(EquEdit, this, "EquEdit", "التحويل", 1, 3);
    PlaceDetail(DealerEdit, this, "DealerEdit", "المندوب", 0, 4);
    PlaceDetail(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 1, 4);
    // The detail edits only display the order; nothing in this form writes them back.
    for (TCustomEdit* edit : std::initializer_list<TCustomEdit*>{&WusrEdit, &DateEdit, &DocEdit, &NoteEdit,
                                                                 &WarehouseEdit, &BranchEdit, &CurEdit, &EquEdit,
                                                                 &DealerEdit, &SubAccountEdit})
        edit->SetReadOnly(true);

    WordInfoControl.SetName("WordInfoControl");
    WordInfoControl.SetParent(this);
    WordInfoControl.SetHint(_("معلومات"));
    WordInfoControl.SetItemHeight(24);
    WordInfoControl.SetItemWidth(cInfoWidth);
    WordInfoControl.SetDrawCells(false);
    WordInfoControl.SetLabelWidth(110);
    WordInfoControl.SetBounds(cOrdersWidth - cInfoWidth, cDetailTop, cInfoWidth, vqaPlace::RowHeight * 3);

    WordItemsGrid.SetName("WordItemsGrid");
    WordItemsGrid.SetParent(this);
    WordItemsGrid.SetHint(_("البنود"));
    WordItemsGrid.SetBounds(0, cOrdersHeight - cItemsHeight, cOrdersWidth, cItemsHeight);

    // The timer stays off until DoStartUp has loaded the first list, so no tick can run a query
    // before then.
    SummaryTimer.SetEnabled(false);
    SummaryTimer.SetInterval(webSyncOrders::SummaryInterval);
    // A tick refreshes the counts only. The list, its current row and FWebOrder stay as they are,
    // so the order a user is working on does not change under him.
    SummaryTimer.OnTimer = [this] { LoadSummary(); };
    // Runs after every control has its bounds, since it works on the finished layout; a control
    // placed later would miss it.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TwebSyncOrdersForm::~TwebSyncOrdersForm() {
    // The handlers capture this form, so the timer is stopped and they are cleared before the
    // members start to be destroyed. An event raised during that destruction would otherwise call
    // into a form already partly gone.
    BeforeDestruction();
    SummaryTimer.SetEnabled(false);
    SummaryTimer.OnTimer = nullptr;
    SyncedChk.OnChange = nullptr;
    IsRejectChk.OnChange = nullptr;
    WebPayBox.OnPayChanged = nullptr;
    WebOrdersGrid.OnRowChanged = nullptr;
    WebOrdersGrid.OnClickRowIndicator = nullptr;
    // The controls are members, or held by members, rather than objects created for the parent to
    // own. Every control given this form as its parent in the constructor is listed here, so a new
    // one must be added too.
    vqaPlace::Detach({&SyncedChk, &IsRejectChk, &WebPayBox, &WebOrdersGrid, &InfoControl, &WusrEdit, &DateEdit,
                      &DocEdit, &NoteEdit, &WarehouseEdit, &BranchEdit, &CurEdit, &EquEdit, &DealerEdit,
                      &SubAccountEdit, &WordInfoControl, &WordItemsGrid});
}

// The order matters: the links are built once before any order is known, then Reload loads the
// list and rebuilds them for its first order, and only then does the timer start.
void TwebSyncOrdersForm::DoStartUp() {
    TstfForm::DoStartUp();
    BuildLinks();
    Reload();
    SummaryTimer.SetEnabled(true);
    // Filled last, so the first list has no payment filter.
    WebPayBox.Fill();
    // Attached after Fill, so that selecting the blank entry there cannot set off a second Reload.
    WebPayBox.OnPayChanged = [this] { Reload(); };
}

void TwebSyncOrdersForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // These are the names that IsAllow is asked for in DoBuildLinks and Confirmed. The Find test
    // keeps a right already in the list from being added twice.
    for (const char* name :
         {webSyncOrders::RightSyncOrders, webSyncOrders::RightAcceptOrder, webSyncOrders::RightRejectOrder})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

// Refills the summary and the list under the three filters, then shows the first order. The
// statement sorts by id descending, so the first row read is the newest: with ids 57, 52 and 49,
// first becomes 57.
void TwebSyncOrdersForm::Reload() {
    LoadSummary();
    Int64 first = 0;
    {
        // The inner block ends the grid's update scope before the current row is set and the order
        // is shown below.
        const prmGrids::TUpdateScope update(WebOrdersGrid);
        WebOrdersGrid.Clear();
        // With no active row left, the first ActivateNextRow starts at the top of the emptied
        // grid.
        WebOrdersGrid.SetActiveRow(-1);
        TkvcSQLTransaction* transaction = GetTransaction();
        if (transaction != nullptr) {
            // Read once, so that the choice of statement and the binding of its parameter rest on
            // the same value.
            const std::string pay = WebPayBox.Guid();
            prmDBSQLHelper::Reading(*transaction, [&] {
                std::unique_ptr<TkvcSQLCommand> command =
                    transaction->CreateCommand(
                    webSyncOrders::OrdersSQL(IsRejectChk.Checked(), SyncedChk.Checked(), !pay.empty()));
                if (!pay.empty()) kvFields::WriteAsString(command->Param("PayGuid"), pay);
                for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                    const Int64 id = kvFields::ReadAsInt64(command->Field("WordID"));
                    if (first == 0) first = id;
                    WebOrdersGrid.ActivateNextRow();
                    // The tag and the number carry what the grid's handlers need later: the tag is
                    // the id for ShowWebOrder, the number is the journal for the row indicator.
                    // Both must be set while this row is the active one.
                    WebOrdersGrid.Columns()->SetActiveTag(id);
                    WebOrdersGrid.Columns()->SetActiveNumber(
                        static_cast<Integer>(kvFields::ReadAsInt64(command->Field("WordJournal"))));
                    IDCol->SetAsInt64(id);
                    UserCol->SetAsString(kvFields::ReadAsString(command->Field("WusrName")));
                    CodeCol->SetAsString(kvFields::ReadAsString(command->Field("WordCode")));
                    DocCol->SetAsString(kvFields::ReadAsString(command->Field("WordDoc")));
                    NoteCol->SetAsString(kvFields::ReadAsString(command->Field("WordNote")));
                    TotalCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WordTotal")));
                    CreateDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("WordCreateDate")));
                }
            });
        }
    }
    // ShowWebOrder is called explicitly as well, rather than left to the row-change event. For an
    // empty list no row is selected and first is still 0, so the details of the previous order are
    // replaced there too.
    if (WebOrdersGrid.RowCount() > 0) WebOrdersGrid.SetCurRow(0);
    ShowWebOrder(first);
}

// Runs from Reload and from each timer tick. Without a transaction the callback returns before
// adding a label.
void TwebSyncOrdersForm::LoadSummary() {
    InfoControl.Fill([&](TLabelItems& Items) {
        TkvcSQLTransaction* transaction = GetTransaction();
        if (transaction == nullptr) return;
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction->CreateCommand(webSyncOrders::SummarySQL(stfClasses::WebPayManager().AsSQL()));
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                (void)Items.CreateLabel(kvFields::ReadAsString(command->Field("PayTitle")),
                                        kvFields::ReadAsInteger(command->Field("PayCount")));
        });
    });
}

// FWebOrder has to be replaced before anything else, because the edits, the lines' grid and the
// links all read it. Without an agent it becomes a default record rather than keeping the previous
// order.
void TwebSyncOrdersForm::ShowWebOrder(Int64 vID) {
    prmClasses::LogBeginTick();
    TstfAgent* agent = stfClasses::stfAgent();
    FWebOrder = agent != nullptr ? agent->LookupWebOrder(vID) : TWebOrdersRec();
    (void)prmClasses::LogEndTick("View WebOrder");
    // The lines follow the id of the record that was found, not vID, so grid and details always
    // describe the same record.
    WordItemsGrid.ReadGrid(FWebOrder.ID, nullptr);
    WusrEdit.SetData(FWebOrder.User);
    DateEdit.SetAsDate(FWebOrder.CreateDate);
    // An id of 0 means no order. The date and the rate are then blanked, since their default
    // values would look like real data.
    if (FWebOrder.ID == 0) DateEdit.SetText(std::string());
    DocEdit.SetText(FWebOrder.Doc);
    NoteEdit.SetText(FWebOrder.Note);
    WarehouseEdit.SetData(FWebOrder.Warehouse);
    BranchEdit.SetData(FWebOrder.Branch);
    CurEdit.SetData(FWebOrder.Cur);
    if (FWebOrder.ID != 0)
        EquEdit.SetAsDouble(FWebOrder.Equ);
    else
        EquEdit.SetText(std::string());
    // The links depend on the order's state, journal and log, so they are rebuilt for each order
    // shown; this also refreshes WordInfoControl.
    BuildLinks();
}

void TwebSyncOrdersForm::FillWordInfo() {
    WordInfoControl.Fill([&](TLabelItems& Items) {
        (void)Items.CreateLabel(_("الرقم"), std::to_string(FWebOrder.ID));
        (void)Items.CreateLabel(_("الرمز"), FWebOrder.Code);
        (void)Items.CreateLabel(_("القيد"), std::to_string(FWebOrder.Journal));
    });
}

// Rebuilt from FWebOrder each time, in the order the links appear. The rights decide here which
// links are offered, and the handlers check them again before acting.
void TwebSyncOrdersForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { RefreshClick(); });
    if (IsAllow(webSyncOrders::RightSyncOrders))
        (void)RegisterToolLink("تزامن الطلبات المقبوله", [this](TToolLink*) { SyncAcceptedClick(); });
    if (!TWebOrdersRecHelper::IsFinished(FWebOrder)) {
        if (IsAllow(webSyncOrders::RightAcceptOrder)) {
            (void)RegisterToolLabel(std::string());
            (void)RegisterToolLink(
                "قبول الطلب", [this](TToolLink*) { AcceptWebOrderClick(); }, Int64(0), true, {}, {},
                webSyncOrders::AcceptColor);
        }
        // Accepting is offered for any order not finished, rejecting only in state 1; an
        // unfinished order in state 2 therefore gets the first link alone.
        if (FWebOrder.State == 1 && IsAllow(webSyncOrders::RightRejectOrder)) {
            (void)RegisterToolLabel(std::string());
            (void)RegisterToolLink(
                "رفض الطلب", [this](TToolLink*) { RejectWebOrderClick(); }, Int64(0), true, {}, {},
                webSyncOrders::RejectColor);
            (void)RegisterToolLabel(std::string());
        }
    }
    // The log is read anew on each rebuild, so entries added by an accept or a reject show up
    // after the Reload that follows it.
    TWorlgs logs;
    if (TkvcSQLTransaction* transaction = GetTransaction(); transaction != nullptr && FWebOrder.ID != 0)
        logs.LoadOrder(*transaction, FWebOrder.ID);
    if (logs.Count() > 0) {
        (void)RegisterToolLabel("السجل");
        // logs is gone when this method returns, so each link carries its entry's id as its tag
        // and the handler reads it from the link. Capturing the loop index or the item would leave
        // the handler with nothing valid to look up.
        for (Integer i = 0; i < logs.Count(); ++i)
            (void)RegisterToolLink(
                logs.Items(i)->Info() + "{$t-}", [this](TToolLink* vLink) { ViewWebLogClick(vLink->Tag()); },
                logs.Items(i)->ID);
    }
    FillWordInfo();
    (void)RegisterToolLabel("روابط");
    (void)RegisterToolLink("تتبع الوثائق", [this](TToolLink*) { DocWorkflowClick(); });
}

// The right is tested first, so a user without it is never asked the question.
bool TwebSyncOrdersForm::Confirmed(const char* vRight, const char* vQuestion) {
    return IsAllow(vRight) && prmClasses::MsgBox()->MsgYes(_(vQuestion));
}

void TwebSyncOrdersForm::RefreshClick() {
    Reload();
}

void TwebSyncOrdersForm::SyncAcceptedClick() {
    if (!Confirmed(webSyncOrders::RightSyncOrders, "syncplug->msgAcceptOrder")) return;
    // Without an id the synchroniser takes all accepted orders; AcceptWebOrderClick passes the id
    // of one.
    TwebSyncer().Execute();
    Reload();
}

void TwebSyncOrdersForm::AcceptWebOrderClick() {
    // Checked again although the link is built only for an unfinished order, so the handler also
    // holds when it is called directly. The later Reload lists the orders anew and picks up the
    // changed state.
    if (TWebOrdersRecHelper::IsFinished(FWebOrder)) return;
    if (!Confirmed(webSyncOrders::RightAcceptOrder, "syncplug->msgAcceptOrder")) return;
    TwebSyncer().Execute(FWebOrder.ID);
    Reload();
}

void TwebSyncOrdersForm::RejectWebOrderClick() {
    // Repeats the condition under which DoBuildLinks offers the link, before any question is
    // asked.
    if (TWebOrdersRecHelper::IsFinished(FWebOrder) || FWebOrder.State != 1) return;
    if (!Confirmed(webSyncOrders::RightRejectOrder, "syncplug->msgRejectOrder")) return;
    // Without an agent nothing is rejected, but the list is still reloaded.
    if (TstfAgent* agent = stfClasses::stfAgent()) (void)agent->RejectWebOrder(FWebOrder.ID);
    Reload();
}

void TwebSyncOrdersForm::ViewWebLogClick(Int64 vLog) {
    (void)webSyncOrders::DoViewWordLog(vLog);
}

void TwebSyncOrdersForm::DocWorkflowClick() {
    (void)prmEngines::SeedList()->Execute("DocWorkflow");
}

void TwebSyncOrdersForm::WebOrdersGridClickRowIndicator(Integer vRow) {
    if (vRow < 0 || vRow >= WebOrdersGrid.RowCount()) return;
    // Reload stored the journal as the row's number, and 0 marks an order without a bill. A row
    // holding 4812 opens journal 4812; a row holding 0 does nothing.
    const Integer journal = WebOrdersGrid.Columns()->GetRowsNumber(vRow);
    if (TvqeSession* session = GetSession(); session != nullptr && journal != 0) session->RunJournal(journal);
}

// ============================================================================
// One log entry
// ============================================================================

TwebViewWordLogForm::TwebViewWordLogForm() {
    SetName("webViewWordLogForm");
    SetCaption(_("السجل"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    const struct {
        TprmEdit* Edit;
        const char* Name;
        const char* Label;
    } edits[] = {{&UserEdit, "UserEdit", "المستخدم"}, {&EmailEdit, "EmailEdit", "البريد الالكتروني"},
                 {&DateEdit, "DateEdit", "التاريخ"},  {&GuidEdit, "GuidEdit", "الوثيقة"},
                 {&RefIDEdit, "RefIDEdit", "المرجع"}, {&NoteEdit, "NoteEdit", "ملاحظات"}};
    // row is both the position of the next edit and, after the loop, the number of edits. With six
    // entries the height becomes FirstTop + 6 * RowHeight + 8, so a new table entry makes the form
    // grow by itself.
    Integer row = 0;
    for (const auto& edit : edits) {
        vqaPlace::Labelled(*edit.Edit, this, edit.Name, nullptr, edit.Label, 0, row++, 420);
        edit.Edit->SetReadOnly(true);
    }
    SetClientSize(440, vqaPlace::FirstTop + vqaPlace::RowHeight * row + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TwebViewWordLogForm::~TwebViewWordLogForm() {
    BeforeDestruction();
    // As in the orders' form, these edits are members and each one must be listed here.
    vqaPlace::Detach({&UserEdit, &EmailEdit, &DateEdit, &GuidEdit, &RefIDEdit, &NoteEdit});
}

// Reached when DoViewWordLog hands over the parameters, before the form is shown. Each early
// return leaves the edits as they are, which on a newly created form means empty.
void TwebViewWordLogForm::DoParamsChanged() {
    TstfForm::DoParamsChanged();
    if (!Params()) return;
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    TWorlgs logs;
    logs.LoadID(*transaction, id);
    if (logs.Count() != 1) return;
    // Refers into logs, so it is valid only within this method; the edits get their text from it
    // before logs goes away.
    const TWorlgItem& item = *logs.Items(0);
    UserEdit.SetText(item.UserName());
    EmailEdit.SetText(item.WusrEmail);
    // En dashes between the parts of the date, as the log is read elsewhere.
    DateEdit.SetText(rtl::FormatDateTime("yyyy\xE2\x80\x93mm\xE2\x80\x93" "dd hh:nn:ss", item.CreateDate));
    GuidEdit.SetText(item.Guid);
    RefIDEdit.SetText(std::to_string(item.RefID));
    NoteEdit.SetText(item.Note);
}

void webSyncOrders::RegisterSeed(TSeedItems* vSeeds) {
    // A second registration under the same name is skipped, so calling this again for one list
    // does no harm.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed =
        TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TwebSyncOrdersForm>());
    seed->SetCaption("تزامن الطلبيات");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
}

bool webSyncOrders::DoViewWordLog(Int64 vID) {
    // Answers before the form is created, so an id of 0 never opens an empty dialog.
    if (vID == 0) return false;
    auto* form = TprmForm::CreateModal<TwebViewWordLogForm>();
    // Names and values pair up by position: "ID" gets vID and "Number" gets 0. This has to come
    // before ShowModal, which returns only once the dialog is closed.
    form->UpdateParams(prmClasses::MakeParams({"ID", "Number"}, {TValue::From(vID), TValue::From(Integer(0))}));
    return form->ShowModal() == mrOk;
}
