/*
 * Lists activities in a grid and lets the user act on the current row through tool links. Both
 * filter edits lead to ReloadClick, which reads the grid again and then refreshes the panel
 * (UpdateInfo) and the links (BuildLinks); a change of row does the last two by itself. The action
 * methods take the activity's id from the row's tag and other facts from the row's parameters, and
 * those that change data check a right themselves. After a change they reload the list or refresh
 * the current row. FStarted holds the filters back until DoStartUp has run.
 */
#include "modules/store/plugin/ProdActivitiesCard.h"

#include "modules/store/plugin/PactEditActivity.h"
#include "modules/store/plugin/PactEditCycle.h"
#include "modules/store/plugin/ProdCyclesCard.h"
#include "modules/store/plugin/ProdDepreciationsCard.h"
#include "modules/store/plugin/SelectPactQnt.h"
#include "modules/store/stfAgent.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/orders/records/ordClassesAgent.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>

using prmLangs::_;

namespace {

constexpr Integer cPacCardWidth = 960;
constexpr Integer cPacFilterTop = 4;
constexpr Integer cPacGridTop = 34;
constexpr Integer cPacGridHeight = 300;
// The card is stacked from the top: the grid ends at 334, the panel starts at 342 and is 146 high,
// and the card closes at 496.
constexpr Integer cPacInfoTop = cPacGridTop + cPacGridHeight + 8;
// Six lines of 24, matching the item height given to LabelControl and the rows 0 to 5 that
// UpdateInfo fills; a seventh line needs more height here.
constexpr Integer cPacInfoHeight = 6 * 24 + 2;
constexpr Integer cPacCardHeight = cPacInfoTop + cPacInfoHeight + 8;

// A number as the panel shows it: four decimals at most.
std::string InfoNumber(Currency vValue) {
    return rtl::CurrToStr(vValue);
}

// A zero date stands for no date and shows as blank text.
std::string InfoDate(TDateTime vValue) {
    return static_cast<double>(vValue) == 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vValue);
}

// Seconds as hours in the four-decimal form: the seconds' form divided by
// 3600, rounded to the nearest.
Currency Hours(Currency vSeconds) {
    // Working on the raw value keeps the four decimals: 5400 seconds are raw 54,000,000, divided
    // by 3600 gives 15,000, which is 1.5 hours. One second gives 2.78, rounded to raw 3, or
    // 0.0003.
    return Currency::FromRaw(static_cast<int64_t>(std::llround(static_cast<double>(vSeconds.Raw()) / 3600)));
}

} // namespace

// Copies the row's figures as they stand; the two times stay in seconds, unlike the panel, which
// shows them in hours. Nothing is read from the database, so after a change the row must be
// reloaded before this is called.
TOEEData ProdActivitiesCard::RowOEE(TprmRow& vRow) {
    TOEEData data;
    data.Create(std::string());
    data.FromDate = vRow.GetParams("PinfFromDate").AsDateTime();
    data.ToDate = vRow.GetParams("PinfToDate").AsDateTime();
    data.UpTime = vRow.GetParams("PinfUpTime").AsDouble();
    data.DownTime = vRow.GetParams("PinfDownTime").AsDouble();
    data.Count = vRow.GetParams("PinfCount").AsDouble();
    data.MdlCount = vRow.GetParams("MdlCount").AsInteger();
    data.Depreciation = vRow.GetParams("PactDepreciation").AsDouble();
    data.StandardTime = vRow.GetParams("MdlStandardTime").AsDouble();
    return data;
}

// FPactGrid is declared ahead of the PactGrid reference, so the grid exists by the time the
// reference is bound to it. Swapping the two declarations would bind the reference through an
// empty pointer.
TProdActivitiesCardForm::TProdActivitiesCardForm() : FPactGrid(rtl::New<TPactGrid>()), PactGrid(*FPactGrid) {
    SetName("ProdActivitiesCardForm");
    SetCaption(_("فعاليات الانتاج"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cPacCardWidth, cPacCardHeight);

    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(60);
    FilterEdit.SetLabelText(_("تصفيه"));
    FilterEdit.SetBounds(vqaPlace::FirstLeft, cPacFilterTop, 360, 24);
    // Text set before DoStartUp runs no query, since FStarted is still false; the reload at
    // start-up picks it up.
    FilterEdit.OnChange = [this] {
        if (FStarted) ReloadClick();
    };
    DictateEdit.SetName("DictateEdit");
    DictateEdit.SetParent(this);
    DictateEdit.SetLabelStyle(elsLabel);
    DictateEdit.SetLabelWidth(90);
    DictateEdit.SetLabelText(_("امر الانتاج"));
    DictateEdit.SetBounds(vqaPlace::FirstLeft + 376, cPacFilterTop, 260, 24);
    DictateEdit.OnChange = [this] {
        if (FStarted) ReloadClick();
    };

    PactGrid.SetName("PactGrid");
    PactGrid.SetParent(this);
    PactGrid.SetHint(_("الفعاليات"));
    PactGrid.SetShowIndicator(true);
    PactGrid.SetRowSelect(true);
    PactGrid.SetReadOnly(true);
    PactGrid.SetBounds(0, cPacGridTop, cPacCardWidth, cPacGridHeight);
    PactGrid.FilterEdit = &FilterEdit;
    // The links are rebuilt along with the panel because the bill links depend on the current
    // row's journal.
    PactGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) {
        UpdateInfo();
        BuildLinks();
    };
    PactGrid.OnDblClick = [this] { EditClick(); };

    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetHint(_("معلومات"));
    LabelControl.SetItemHeight(24);
    LabelControl.SetItemWidth(247);
    LabelControl.SetLabelWidth(90);
    LabelControl.SetDrawCells(true);
    LabelControl.SetBounds(0, cPacInfoTop, cPacCardWidth, cPacInfoHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TProdActivitiesCardForm::~TProdActivitiesCardForm() {
    BeforeDestruction();
    // The handlers capture this form, so they are cleared before the controls are detached; a late
    // change of text or row must not call into a form that is being destroyed.
    FilterEdit.OnChange = nullptr;
    DictateEdit.OnChange = nullptr;
    PactGrid.OnRowChanged = nullptr;
    PactGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&FilterEdit, &DictateEdit, &PactGrid, &LabelControl});
}

void TProdActivitiesCardForm::DoStartUp() {
    TstfForm::DoStartUp();
    // The flag is set before the first load, and from here on a change in either filter reloads
    // the list.
    FStarted = true;
    ReloadClick();
}

void TProdActivitiesCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // "EditDepreciation" is declared too, so that the grant editor offers it.
    for (const char* name : {"Insert", "Update", "Delete", ProdActivitiesCard::RightGenerateDepreciation,
                             ProdActivitiesCard::RightGenerateProd, ProdActivitiesCard::RightCreateCycle,
                             ProdActivitiesCard::RightPactClose, ProdActivitiesCard::RightEditDepreciation})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

// The grid keeps the activity's id as the row's tag. The range check covers an empty grid, so
// callers can treat 0 as "nothing to act on".
Int64 TProdActivitiesCardForm::CurrentID() const {
    const Integer row = PactGrid.CurRow();
    if (row < 0 || row >= PactGrid.RowCount()) return 0;
    return PactGrid.Columns()->GetRowsTag(row);
}

bool TProdActivitiesCardForm::IsClosedRow() {
    return PactGrid.RowParam("PactIsClosed").AsBoolean();
}

// Runs again at each row change and reload. The rights decide which action links appear, while the
// bill links at the end come from the current row.
void TProdActivitiesCardForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { ReloadClick(); });
    if (IsAllow("Insert")) (void)RegisterToolLink("جديد", [this](TToolLink*) { NewClick(); });
    if (IsAllow("Update")) (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    if (IsAllow(ProdActivitiesCard::RightPactClose))
        (void)RegisterToolLink("اغلاق", [this](TToolLink*) { CloseClick(); });
    if (IsAllow("Delete")) (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    (void)RegisterToolLabel("عمليات");
    if (IsAllow(ProdActivitiesCard::RightCreateCycle))
        (void)RegisterToolLink("دورةانتاج", [this](TToolLink*) { NewPcycClick(); });
    if (IsAllow(ProdActivitiesCard::RightGenerateProd))
        (void)RegisterToolLink("انشاء تصنيع", [this](TToolLink*) { GenerateProdClick(); });
    if (IsAllow(ProdActivitiesCard::RightGenerateDepreciation))
        (void)RegisterToolLink("انشاء هالك", [this](TToolLink*) { GenerateDepreciationClick(); });
    (void)RegisterToolLabel("روابط");
    (void)RegisterToolLink("امر الانتاج", [this](TToolLink*) { ProdDictateClick(); });
    (void)RegisterToolLink("دورات الانتاج", [this](TToolLink*) { ProdCyclesClick(); });
    (void)RegisterToolLink("الهالك", [this](TToolLink*) { DepreciationsClick(); });
    TstcAgent* stock = stcClasses::stcAgent();
    // Without a current activity or a stock agent the list ends here, and the heading for the
    // bills is left out too; the same holds when the journal has no bills.
    if (CurrentID() == 0 || stock == nullptr) return;
    const TManagedParamsArray bills = stock->EnumJurBills(PactGrid.RowParam("OrdJournal").AsInt64());
    if (bills.empty()) return;
    (void)RegisterToolLabel("فواتير");
    // The bill's id travels as the link's tag, so the handler reads the id from the link it was
    // given and needs no captured row.
    for (TManagedParams bill : bills) {
        const Int64 id = bill.Force("BilID").AsInt64();
        (void)RegisterToolLink(rtl::Format("[%d]%s%s", {id, bill.Force("MunName").AsString(), std::string("{$t-}")}),
                               [this](TToolLink* vLink) { ShowBillClick(vLink->Tag()); }, id);
    }
}

void TProdActivitiesCardForm::DoGetActivityData(TvqeActivityData& vData) {
    vData.Guid = "ProdActivities";
    vData.ID = CurrentID();
    const Integer row = PactGrid.CurRow();
    // The name is read when there is an id, as a zero id can mean that the row index lies outside
    // the grid.
    vData.Text = vData.ID != 0 ? PactGrid.NameCol->ReadRowValue<std::string>(row) : std::string();
}

void TProdActivitiesCardForm::ReloadClick() {
    TManagedParams params;
    params.Force("Text").SetAsString(FilterEdit.Text());
    // An empty or non-numeric dictate becomes 0.
    params.Force("PactDictate").SetAsInt64(
        rtl::StrToInt64Def(rtl::Trim(DictateEdit.Text()), 0));
    PactGrid.ReadData(params);
    // Both are refreshed here directly, so they do not depend on the grid reporting a row change
    // while it is being read.
    UpdateInfo();
    BuildLinks();
}

void TProdActivitiesCardForm::UpdateInfo() {
    const Integer current = PactGrid.CurRow();
    TprmRow* row = PactGrid.Columns()->GetRows(current);
    // Leaving early keeps the panel's former text, so after a reload that finds no activities the
    // figures of the last one stay in view.
    if (current < 0 || current >= PactGrid.RowCount() || row == nullptr) return;
    const TOEEData oee = ProdActivitiesCard::RowOEE(*row);
    const auto money = [&](const char* vName) { return row->GetParams(vName).AsCurrency(); };
    const auto fixed = [](double vValue) { return stfcross::OEECurrency(vValue); };
    const Currency qnt = money("OtmQnt");
    // Production is converted to Currency once and used twice, so the shown production and the
    // remainder below add up to OtmQnt exactly.
    const Currency production = fixed(oee.Production());
    LabelControl.Fill([&](TLabelItems& Items) {
        const auto add = [&](Integer vRow, const char* vKey, const std::string& vText) {
            Items.CreateLabel(_(vKey), vText)->AtRow(vRow);
        };
        add(0, "msgCount", InfoNumber(money("PinfCount")));
        add(0, "msgFromDate", InfoDate(row->GetParams("PinfFromDate").AsDateTime()));
        add(0, "msgProduction", InfoNumber(production));
        add(1, "msgUpTime", InfoNumber(Hours(money("PinfUpTime"))));
        add(1, "msgMindate", InfoDate(row->GetParams("PinfMinDate").AsDateTime()));
        add(1, "msgStandardProduction", InfoNumber(fixed(oee.StandardProduction())));
        add(2, "msgDownTime", InfoNumber(Hours(money("PinfDownTime"))));
        add(2, "msgMaxDate", InfoDate(row->GetParams("PinfMaxDate").AsDateTime()));
        add(2, "msgAvailability", InfoNumber(fixed(oee.Availability())));
        add(3, "msgQnt", InfoNumber(qnt));
        add(3, "msgToDate", InfoDate(row->GetParams("PinfToDate").AsDateTime()));
        add(3, "msgQuality", InfoNumber(fixed(oee.Quality())));
        add(4, "msgBtmProduct", InfoNumber(money("BtmDebit")));
        // The two remainders measure different things. With OtmQnt 1000, BtmDebit 600 and a
        // computed production of 750, this one shows 400 and msgPactProdRemain shows 250; both go
        // negative once the quantity is exceeded.
        add(4, "msgPactQntRemain", InfoNumber(qnt - money("BtmDebit")));
        add(4, "msgPerformance", InfoNumber(fixed(oee.Performance())));
        // This is the PinfDepreciation figure, whereas the quality above comes from
        // PactDepreciation through RowOEE, so the two need not agree.
        add(5, "msgDepreciation", InfoNumber(money("PinfDepreciation")));
        add(5, "msgPactProdRemain", InfoNumber(qnt - production));
        add(5, "msgOEE", InfoNumber(fixed(oee.OEE())));
    });
}

void TProdActivitiesCardForm::NewClick() {
    if (!IsAllow("Insert")) return;
    if (PactEditActivity::DoNewActivity()) ReloadClick();
}

void TProdActivitiesCardForm::EditClick() {
    // The right is tested here as well as in DoBuildLinks, because a double click on the grid
    // arrives here without any link.
    if (!IsAllow("Update") || CurrentID() == 0) return;
    if (PactEditActivity::DoEditActivity(CurrentID(), false)) ReloadClick();
}

void TProdActivitiesCardForm::CloseClick() {
    if (CurrentID() == 0 || !IsAllow("Update")) return;
    if (PactEditActivity::DoCloseActivity(CurrentID())) ReloadClick();
}

void TProdActivitiesCardForm::DeleteClick() {
    // The id is taken before the question is asked, so the row being confirmed is the row being
    // deleted.
    const Int64 id = CurrentID();
    if (id == 0 || !IsAllow("Delete")) return;
    if (!prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"ProdActivities\" where \"PactID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), id);
    (void)command->Execute(false);
    ReloadClick();
}

void TProdActivitiesCardForm::NewPcycClick() {
    if (!IsAllow(ProdActivitiesCard::RightCreateCycle)) return;
    const auto device = static_cast<Integer>(PactGrid.RowParam("PactDevice").AsInt64());
    // A row without a device passes 0, for which DoNewCycle returns false, and nothing is
    // refreshed. After a new cycle the current row is read again rather than the whole list, which
    // is enough for its counters.
    if (!PactEditCycle::DoNewCycle(device)) return;
    PactGrid.ReloadCurrent();
    UpdateInfo();
}

// Makes a production bill from a chosen quantity plus the activity's balance. A missing row, a
// closed activity or a missing right ends it before any query runs.
void TProdActivitiesCardForm::GenerateProdClick() {
    const Int64 id = CurrentID();
    if (id == 0 || IsClosedRow() || !IsAllow(ProdActivitiesCard::RightGenerateProd)) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    Currency balance;
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"PtdpBalance\" from \"viewPtdpActivity\" where \"PtdpActivity\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), id);
        // Without a row in the view the balance keeps its default value.
        if (command->Execute(true) && !command->Done()) balance = kvFields::ReadAsCurrency(command->Field("PtdpBalance"));
    }
    Currency qnt;
    const auto material = static_cast<Integer>(PactGrid.RowParam("PactMaterial").AsInt64());
    // The sum is what counts: quantity 0 with balance 25 still makes a product, while quantity 10
    // with balance -10 makes nothing.
    if (!SelectPactQnt::SelectProdQuantity(material, qnt, balance) || qnt + balance == Currency()) return;
    // A result of 0 means no bill was made, so the panel and the links stay as they are. Otherwise
    // the links are rebuilt to take in the new bill.
    if (PactGrid.MakeProduct(qnt, balance, std::string()) == 0) return;
    UpdateInfo();
    BuildLinks();
}

void TProdActivitiesCardForm::GenerateDepreciationClick() {
    const Int64 id = CurrentID();
    if (id == 0 || IsClosedRow() || !IsAllow(ProdActivitiesCard::RightGenerateDepreciation)) return;
    // Checked before the dialog, so the user is not asked for a quantity that has no scrap
    // material to go to.
    if (PactGrid.RowParam("ElmDepreciation").AsInt64() == 0) return;
    Currency qnt;
    std::string reason;
    const auto material = static_cast<Integer>(PactGrid.RowParam("PactMaterial").AsInt64());
    if (!SelectPactQnt::SelectScrapQuantity(material, qnt, reason) || qnt == Currency()) return;
    TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr) return;
    (void)agent->WritePactDepreciation(id, 0, qnt, Currency(), Currency(), reason);
    // The agent writes past the grid, so the row is read again before UpdateInfo, which works from
    // the row's parameters.
    PactGrid.ReloadCurrent();
    UpdateInfo();
    BuildLinks();
}

void TProdActivitiesCardForm::ProdDictateClick() {
    if (TordAgent* orders = ordClasses::ordAgent()) orders->RunOrder(PactGrid.RowParam("PactDictate").AsInt64());
}

void TProdActivitiesCardForm::ProdCyclesClick() {
    if (CurrentID() == 0) return;
    (void)prmEngines::SeedList()->Execute(ProdCyclesCard::SeedName, {"ID"}, {TValue::From(CurrentID())});
}

void TProdActivitiesCardForm::DepreciationsClick() {
    if (CurrentID() == 0) return;
    (void)prmEngines::SeedList()->Execute(ProdDepreciationsCard::SeedName, {"ID"}, {TValue::From(CurrentID())});
}

void TProdActivitiesCardForm::ShowBillClick(Int64 vBill) {
    if (TstcAgent* stock = stcClasses::stcAgent()) stock->RunBill(vBill);
}

// Reads the stored count, lets the user change it, writes it back and logs the change. Both the
// transaction and the session are required up front, so no count is changed that could not be
// logged.
void TProdActivitiesCardForm::EditDepreciation() {
    const Int64 id = CurrentID();
    if (id == 0 || !IsAllow(ProdActivitiesCard::RightEditDepreciation)) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = GetSession();
    if (transaction == nullptr || session == nullptr) return;
    // The count offered for editing is read from the database, not from the grid row, which may be
    // older. It is 0 when the activity is gone.
    std::string typed;
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"PactDepreciation\" from \"ProdActivities\" where \"PactID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), id);
        typed = std::to_string(command->Execute(true) && !command->Done()
                                   ? kvFields::ReadAsInteger(command->Field("PactDepreciation"))
                                   : 0);
    }
    if (!prmClasses::MsgBox()->MsgInput(typed, _("msgEditDepreciation"))) return;
    // Text that is not a whole number becomes 0, and 0 is stored like any other count.
    const Integer value = rtl::StrToIntDef(rtl::Trim(typed), 0);
    std::unique_ptr<TkvcSQLCommand> update = transaction->CreateCommand(
        "update \"ProdActivities\" set \"PactDepreciation\" = ?Value where \"PactID\" = ?ID returning "
        "\"PactDepreciation\"");
    kvFields::WriteAsInteger(update->Param("Value"), value);
    kvFields::WriteAsInt64(update->Param("ID"), id);
    (void)update->Execute(true);
    TActivitiesRec activity;
    activity.Guid = "ProdActivities";
    activity.RefID = id;
    activity.RefNumber = 0;
    activity.Name = _("msgEditDepreciation");
    activity.Date = session->ServerDate();
    activity.Note = PactGrid.MaterialCol->ReadRowValue<std::string>(PactGrid.CurRow());
    // The log entry carries the new count; the count before the change is not recorded.
    activity.Value = Currency(value);
    session->WriteActivity(activity);
    // The reload brings the new PactDepreciation into the row, from which UpdateInfo then works
    // out quality and the overall figure again.
    PactGrid.ReloadCurrent();
    UpdateInfo();
}

void ProdActivitiesCard::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    // One helper gives the three seeds the same menu, privilege and security level. A name already
    // present is skipped by itself, so the other seeds are still added.
    const auto add = [&](const char* vName, const char* vCaption, TFormClass vClass) {
        if (vSeeds->Find(vName) != nullptr) return;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, vClass);
        seed->SetCaption(vCaption);
        seed->SetParent("ctaTools");
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
    };
    add(SeedName, "فعاليات الانتاج", TprmFormSeed::FormClassOf<TProdActivitiesCardForm>());
    add(ProdCyclesCard::SeedName, "دورات الانتاج", TprmFormSeed::FormClassOf<TProdCyclesCardForm>());
    add(ProdDepreciationsCard::SeedName, "الهالك", TprmFormSeed::FormClassOf<TProdDepreciationsCardForm>());
}
