/*
 * Lists production cycles page by page, each with the activity that covers it. TProdPagedGrid
 * decides when a page is wanted, TProdPagedCardForm holds the filters and passes the request on to
 * LoadPage, and TProdCyclesCardForm answers it with the statement from CyclesSQL. Moving onto the
 * marker row tagged prmLoadMoreTag fetches the next page, so the number of rows in the grid
 * doubles as the query's offset. A changed filter, an edit, a deletion or a new cycle starts over
 * from the first page.
 */
#include "modules/store/plugin/ProdCyclesCard.h"

#include "modules/store/plugin/PactEditCycle.h"
#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

// The width belongs to the cycles card alone; the filter and grid positions below are shared by
// all cards built on TProdPagedCardForm.
constexpr Integer cPccCardWidth = 980;
constexpr Integer cPccFilterTop = 4;
constexpr Integer cPccGridTop = 34;
constexpr Integer cPccGridHeight = 420;

// A missing column or a null gives empty text. Nulls are ordinary here: a cycle that no activity
// covers has no PactFromDate or PactToDate.
std::string StampText(TkvcSQLCommand& vCommand, const char* vName) {
    TkvCustomField* field = vCommand.Field(vName);
    if (field == nullptr || field->GetIsNull()) return {};
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", kvFields::ReadAsDateTime(field));
}

// Reads the machine group saved by the options dialog under the same key; 0 when the profile has
// none. The profile is loaded at each call, so a changed group takes effect the next time the
// links are built.
Integer DevParent() {
    TPactOptions options = TPactOptionsHelper::Load();
    const PDataString value = options.Find("DevParent");
    return value ? value.AsInteger() : 0;
}

} // namespace

// The flags shape the statement alone and the values go in as parameters. A caller must write
// Activity, Device and Text exactly when the matching flag is set, and Limit and Offset in each
// case.
std::string ProdCyclesCard::CyclesSQL(bool vActivity, bool vDevice, bool vText) {
    std::string sql =
        "select c.\"PcycID\", c.\"PcycDevice\", c.\"PcycNumber\", c.\"PcycUpTime\", c.\"PcycDownTime\", "
        "c.\"PcycIsManual\", c.\"PcycDate\", c.\"PcycCode\", c.\"PcycCount\", c.\"PcycCreateDate\", a.\"PactID\", "
        "a.\"PactDictate\", a.\"PactFromDate\", a.\"PactToDate\", a.\"PactOpenNote\", a.\"OrdJurMunNumber\", "
        "a.\"OrdMuniment\", a.\"OrdName\", dev.\"ElmName\" as \"DevName\", a.\"MdlName\" from \"ProdCycles\" c "
        "left join \"Elements\" dev on dev.\"ElmID\" = c.\"PcycDevice\" ";
    // The activity of the cycle's device whose run covers it; with a text
    // only the cycles of an activity it occurs in.
    sql += vText ? "join lateral (" : "left join lateral (";
    // The limit of 1 lets the join add no extra rows per cycle, so Limit and Offset count cycles.
    // Where two activities cover a cycle, the later start wins: with starts on the 1st and the
    // 5th, a cycle on the 6th goes to the second one. The closing "where true" lets each filter be
    // appended with "and".
    sql += "select p.\"PactID\", p.\"PactDictate\", p.\"PactFromDate\", p.\"PactToDate\", p.\"PactOpenNote\", "
           "p.\"OrdJurMunNumber\", p.\"OrdMuniment\", p.\"OrdName\", p.\"MdlName\" from \"viewProdActivities\" p "
           "where p.\"PactDevice\" = c.\"PcycDevice\" and c.\"PcycDate\" >= p.\"PactFromDate\" and "
           "fnStfDayNumber(c.\"PcycDate\") < p.\"PactEndDate\" order by p.\"PactFromDate\" desc, p.\"PactID\" desc "
           "limit 1) a on true where true";
    // A plain, case-sensitive substring search, in which % and _ stand for themselves; concat_ws
    // skips nulls, so one missing name does not blank the whole text. The device's name is
    // searched too, but a cycle without an activity has already been dropped by the inner join.
    if (vText)
        sql += " and strpos(concat_ws(' ', a.\"PactOpenNote\", a.\"OrdName\", a.\"OrdJurMunNumber\", dev.\"ElmName\", "
               "a.\"MdlName\"), ?Text) > 0";
    // This tests the activity picked by the join. A cycle that also lies within the asked activity
    // is left out when a later-starting one was picked for it.
    if (vActivity) sql += " and a.\"PactID\" = ?Activity";
    if (vDevice) sql += " and c.\"PcycDevice\" = ?Device";
    // Paging by offset needs a fixed order, which the cycle's id gives; without it a page could
    // repeat or miss cycles.
    return sql + " order by c.\"PcycID\" desc limit ?Limit offset ?Offset";
}

// ---------------------------------------------------------------- TProdPagedGrid

void TProdPagedGrid::Reload() {
    {
        // The scope closes before LoadNext opens its own. With the grid emptied, RowCount is 0 and
        // the first page is read from offset 0.
        const prmGrids::TUpdateScope update(*this);
        Clear();
    }
    LoadNext();
    if (RowCount() > 0) SetCurRow(0);
}

// Appends one page, and below it a marker row if there may be more. The marker of the page before
// must be gone by now, or the offset would count it and skip a cycle.
void TProdPagedGrid::LoadNext() {
    if (!LoadPage) return;
    const prmGrids::TUpdateScope update(*this);
    const Integer offset = RowCount();
    prmClasses::LogBeginTick();
    const Integer read = LoadPage(offset, ProdCyclesCard::PageSize);
    (void)prmClasses::LogEndTick("Loading ProdCycles");
    // A full page is the sign that more may follow. If the size were 100 and exactly 200 cycles
    // matched, the second page would still end in a marker, and the third read would return 0 and
    // add none.
    if (read != ProdCyclesCard::PageSize) return;
    // The index one past the end makes the marker a new row; its tag sets it apart from cycles,
    // whose tag is their id.
    SetActiveRow(RowCount());
    Columns()->SetActiveTag(prmLoadMoreTag);
    Columns()->SetActiveColor(ProdCyclesCard::LoadMoreColor);
    if (MoreColumn != nullptr) MoreColumn->SetAsString("Load More >>>");
}

void TProdPagedGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TstfGrid::DoRowChanged(OldRow, NewRow);
    // Merely moving onto the marker loads the next page; a click on it is not needed.
    if (NewRow < 0 || NewRow >= RowCount() || Columns()->GetRowsTag(NewRow) != prmLoadMoreTag) return;
    // Deleting comes first so that LoadNext counts cycles alone: with 100 cycles and the marker at
    // index 100, RowCount falls from 101 to 100, the right offset for the next page.
    Columns()->DeleteRow(NewRow);
    LoadNext();
}

// ---------------------------------------------------------------- TProdPagedCardForm

TProdPagedCardForm::TProdPagedCardForm(const std::string& vName, const std::string& vCaption, Integer vWidth,
                                       const std::string& vGridName)
    : FGrid(rtl::New<TProdPagedGrid>()) {
    SetName(vName);
    SetCaption(_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(vWidth, cPccGridTop + cPccGridHeight);
    PlaceFilter(FilterEdit, "FilterEdit", "تصفيه", 0);
    TProdPagedGrid& grid = *FGrid;
    grid.SetName(vGridName);
    grid.SetParent(this);
    grid.SetHint(_("الفعاليات"));
    grid.SetShowIndicator(true);
    grid.SetRowSelect(true);
    grid.SetReadOnly(true);
    grid.SetBounds(0, cPccGridTop, vWidth, cPccGridHeight);
    grid.SetAlign(alBottom);
    // The call ends in the derived card's LoadPage. That is sound because FStarted blocks the
    // filters until DoStartUp, so no page is asked for while the derived card is still being
    // constructed.
    grid.LoadPage = [this](Integer Offset, Integer Limit) { return LoadPage(Offset, Limit); };
}

TProdPagedCardForm::~TProdPagedCardForm() {
    BeforeDestruction();
    // The grid's callback and the edits' handlers capture this form, so they are emptied before
    // the controls are detached. With LoadPage empty, LoadNext returns at once.
    FGrid->LoadPage = nullptr;
    FilterEdit.OnChange = nullptr;
    ActivityEdit.OnChange = nullptr;
    vqaPlace::Detach({&FilterEdit, &ActivityEdit, FGrid.get()});
}

// Columns are 310 apart and the edits 300 wide, so column 2 starts 620 to the right of the first.
// Each filter placed here also gets the shared reload handler, which its card must clear on
// destruction.
void TProdPagedCardForm::PlaceFilter(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vColumn) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(70);
    vEdit.SetLabelText(_(vLabel));
    vEdit.SetBounds(vqaPlace::FirstLeft + vColumn * 310, cPccFilterTop, 300, 24);
    vEdit.OnChange = [this] {
        if (FStarted) ReloadClick();
    };
}

// Empty or non-numeric text gives 0, which LoadPage takes as no filter on the activity.
Int64 TProdPagedCardForm::ActivityFilter() const {
    return rtl::StrToInt64Def(rtl::Trim(ActivityEdit.Text()), 0);
}

void TProdPagedCardForm::DoStartUp() {
    TstfForm::DoStartUp();
    FStarted = true;
    ReloadClick();
    BuildLinks();
}

// Takes the activity handed over by whoever opened the card. An absent or zero id leaves the
// filter as it is.
void TProdPagedCardForm::DoParamsChanged() {
    TstfForm::DoParamsChanged();
    if (!Params()) return;
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    if (id == 0) return;
    ActivityEdit.SetText(std::to_string(id));
    // Before start-up, setting the text is enough, since DoStartUp loads with it; on a card
    // already open the list has to be read again here.
    if (FStarted) ReloadClick();
}

void TProdPagedCardForm::ReloadClick() {
    FGrid->Reload();
}

Int64 TProdPagedCardForm::CurrentID() const {
    const Integer row = FGrid->CurRow();
    if (row < 0 || row >= FGrid->RowCount()) return 0;
    const Int64 tag = FGrid->Columns()->GetRowsTag(row);
    // The marker row counts as no cycle, so editing and deleting do nothing on it.
    return tag == prmLoadMoreTag ? 0 : tag;
}

// ---------------------------------------------------------------- TProdCyclesCardForm

TProdCyclesCardForm::TProdCyclesCardForm()
    : TProdPagedCardForm("ProdCyclesCardForm", "دورات الانتاج", cPccCardWidth, "PactGrid"), PactGrid(PagedGrid()) {
    // ActivityEdit belongs to the base form, which also detaches it, but is placed here;
    // DeviceEdit is this card's own and is released in its own destructor.
    PlaceFilter(DeviceEdit, "DeviceEdit", "الجهاز", 1);
    PlaceFilter(ActivityEdit, "ActivityEdit", "الفعاليه", 2);
    DeviceEdit.SetLeach(lchChilds);
    // The device choice follows the machine group from the options profile, read once when the
    // card is made.
    DeviceEdit.ParentID = DevParent();

    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&PactGrid, "IDCol", "#", 90, "");
    NumberCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&PactGrid, "NumberCol", "Number", 70, "");
    UpTimeCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&PactGrid, "UpTimeCol", "UpTime", 70, "");
    DownTimeCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&PactGrid, "DownTimeCol", "DownTime", 70, "");
    DateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "DateCol", "Date", 150, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "NameCol", "Name", 130, "");
    ElementCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "ElementCol", "Element", 110, "");
    ModelCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "ModelCol", "Model", 100, "");
    FromDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "FromDateCol", "FromDate", 150, "");
    ToDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "ToDateCol", "ToDate", 150, "");
    CreateDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "CreateDateCol", "CreateDate", 150, "");
    MunNumberCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&PactGrid, "MunNumberCol", _("الرقم الخاص"), 90, "");
    // LoadNext writes the marker's text into this column; with none set the marker would appear
    // without words.
    PactGrid.MoreColumn = NameCol;
    PactGrid.OnDblClick = [this] { EditClick(); };
    PactGrid.OnClickRowIndicator = [this](TprmCustomGrid*, Integer Row, TprmRow*) { IndicatorClick(Row); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TProdCyclesCardForm::~TProdCyclesCardForm() {
    BeforeDestruction();
    // The grid outlives this destructor, as the base form owns it, so handlers that lead into this
    // class are cleared here and not left to the base.
    PactGrid.OnDblClick = nullptr;
    PactGrid.OnClickRowIndicator = nullptr;
    DeviceEdit.OnChange = nullptr;
    vqaPlace::Detach({&DeviceEdit});
}

// Writes one page into the grid from row vOffset on and returns how many cycles it read. LoadNext
// compares that number with the page size, so it must count each row written; 0 without a
// transaction also means no marker is added.
Integer TProdCyclesCardForm::LoadPage(Integer vOffset, Integer vLimit) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    const Int64 activity = ActivityFilter();
    const Int64 device = DeviceEdit.Data();
    const std::string text = FilterEdit.Text();
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand(ProdCyclesCard::CyclesSQL(activity != 0, device != 0, !text.empty()));
    if (activity != 0) kvFields::WriteAsInt64(command->Param("Activity"), activity);
    if (device != 0) kvFields::WriteAsInt64(command->Param("Device"), device);
    if (!text.empty()) kvFields::WriteAsString(command->Param("Text"), text);
    kvFields::WriteAsInteger(command->Param("Limit"), vLimit);
    kvFields::WriteAsInteger(command->Param("Offset"), vOffset);
    Integer read = 0;
    Integer row = vOffset;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        ++read;
        PactGrid.SetActiveRow(row++);
        const Int64 id = kvFields::ReadAsInt64(command->Field("PcycID"));
        // The tag is what CurrentID returns for editing and deleting.
        PactGrid.Columns()->SetActiveTag(id);
        IDCol->SetAsInt64(id);
        NumberCol->SetAsInt64(kvFields::ReadAsInt64(command->Field("PcycNumber")));
        UpTimeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PcycUpTime")));
        DownTimeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("PcycDownTime")));
        DateCol->SetAsString(StampText(*command, "PcycDate"));
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("OrdName")));
        ElementCol->SetAsString(kvFields::ReadAsString(command->Field("DevName")));
        ModelCol->SetAsString(kvFields::ReadAsString(command->Field("MdlName")));
        FromDateCol->SetAsString(StampText(*command, "PactFromDate"));
        ToDateCol->SetAsString(StampText(*command, "PactToDate"));
        CreateDateCol->SetAsString(StampText(*command, "PcycCreateDate"));
        MunNumberCol->SetAsString(kvFields::ReadAsString(command->Field("OrdJurMunNumber")));
        const bool manual = kvFields::ReadAsBoolean(command->Field("PcycIsManual"));
        // Values without a column of their own are kept on the row: the dictate and its kind for
        // IndicatorClick, the manual flag for DeleteClick.
        if (TprmRow* gridRow = PactGrid.Columns()->ActiveGridRow()) {
            gridRow->GetParams("PactDictate").SetAsInt64(kvFields::ReadAsInt64(command->Field("PactDictate")));
            gridRow->GetParams("OrdMuniment").SetAsInt64(kvFields::ReadAsInt64(command->Field("OrdMuniment")));
            gridRow->GetParams("PcycIsManual").SetAsBoolean(manual);
        }
        if (manual) PactGrid.Columns()->SetActiveFontColor(ProdCyclesCard::ManualColor);
    }
    return read;
}

void TProdCyclesCardForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { ReloadClick(); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    (void)RegisterToolLabel("جديد");
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // With a group set, the devices are limited to its direct members; with 0 every element marked
    // as an asset is offered. A null mark counts as no asset.
    const Integer parent = DevParent();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        parent != 0 ? "select \"ElmID\", \"ElmName\" from \"viewMatElements\" where coalesce(\"ElmIsAsset\", false) "
                      "and \"ElmParent\" = ?Parent order by \"ElmID\""
                    : "select \"ElmID\", \"ElmName\" from \"viewMatElements\" where coalesce(\"ElmIsAsset\", false) "
                      "order by \"ElmID\"");
    if (parent != 0) kvFields::WriteAsInteger(command->Param("Parent"), parent);
    // Each device becomes a link that enters a new cycle for it. Its id travels as the link's tag
    // and comes back in NewClick.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        (void)RegisterToolLink(
            kvFields::ReadAsString(command->Field("ElmName")) + "{$t-}",
            [this](TToolLink* vLink) { NewClick(static_cast<Integer>(vLink->Tag())); },
            kvFields::ReadAsInt64(command->Field("ElmID")));
}

void TProdCyclesCardForm::EditClick() {
    // No test for a machine's cycle is needed here, as DoEditCycle returns false for one and the
    // list is then left alone.
    if (CurrentID() != 0 && PactEditCycle::DoEditCycle(CurrentID())) ReloadClick();
}

void TProdCyclesCardForm::DeleteClick() {
    const Int64 id = CurrentID();
    TprmRow* row = PactGrid.Columns()->GetRows(PactGrid.CurRow());
    // Machine cycles are turned away before the question is asked. The statement tests the flag
    // once more, so the stored value decides even if the row in the grid is out of date.
    if (id == 0 || row == nullptr || !row->GetParams("PcycIsManual").AsBoolean()) return;
    if (!prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"ProdCycles\" where \"PcycID\" = ?ID and \"PcycIsManual\"");
    kvFields::WriteAsInt64(command->Param("ID"), id);
    (void)command->Execute(false);
    ReloadClick();
}

void TProdCyclesCardForm::NewClick(Integer vDevice) {
    if (PactEditCycle::DoNewCycle(vDevice)) ReloadClick();
}

// Works on the row whose indicator was clicked, which need not be the current one. Both the kind
// and the dictate must be non-zero for the document to be opened.
void TProdCyclesCardForm::IndicatorClick(Integer vRow) {
    TprmRow* row = PactGrid.Columns()->GetRows(vRow);
    if (row == nullptr) return;
    const auto kind = static_cast<Integer>(row->GetParams("OrdMuniment").AsInt64());
    const Int64 dictate = row->GetParams("PactDictate").AsInt64();
    if (TvqeSession* session = GetSession(); session != nullptr && kind != 0 && dictate != 0)
        session->RunMuniment(kind, dictate);
}
