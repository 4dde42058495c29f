/*
 * Shows one received bill on a read-only card: its fields, its lines, an information panel and the
 * bar for a bill that was set aside. MakeSelectSQL widens the base query with joined names,
 * amounts and e-invoice columns, and DoReadCustomData copies the row into FData. DoLoadID then has
 * BuildInfo draw the panel from FData, so the panel never goes to the database itself. The bar's
 * buttons come back through SetAsideAction, which runs the chosen action in a transaction and
 * loads the same bill again. A column the panel needs must therefore be registered in the select,
 * read into FData and placed in BuildInfo.
 */
#include "modules/datasync/plugin/ViewVqposBills.h"

#include "modules/datasync/records/dasPosting.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/graphics/prmControls.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

using prmLangs::_;

namespace {

// The amounts added to the select, then the e-invoice's.
constexpr const char* cvvbAmounts[] = {"CpblMuniment",   "CpblItemsCount", "CpblItemsPreTax", "CpblItemsTax",
                                       "CpblItemsTotal", "CpblOffer",      "CpblOfrTotal",    "CpblRebate",
                                       "CpblDiscount",   "CpblTotal",      "CpblPaid",        "CpblBank",
                                       "CpblCash",       "CpblDebt",       "CpblRound",       "CpblCommission"};
// Registered by MakeSelectSQL beside the amounts. DoReadCustomData reads its columns by these
// names, so a name dropped here must be dropped there too.
constexpr const char* cvvbEInvoice[] = {"CpblEID",        "CpblEUUID", "CpblENumber", "CpblERefNumber",
                                        "CpblEIsStandard", "CpblEPIH",  "CpblEHash",   "CpblEBarcode",
                                        "CpblEStatus",     "CpblEUploaded"};

// The names joined from viewElmData: alias, the bill's column, the name's alias.
struct TvvbName {
    // The table alias has to differ in each row of cvvbNames, because the same view is joined once
    // per row.
    const char* Alias;
    const char* Column;
    const char* Name;
};
// The first row gives: left join "viewElmData" aa on aa."ElmID" = "CpblAccount", with aa."ElmName"
// returned as AccName. DoReadCustomData reads the third name of each row.
constexpr TvvbName cvvbNames[] = {{"aa", "CpblAccount", "AccName"},   {"dd", "CpblDealer", "DlrName"},
                                  {"br", "CpblBranch", "brnName"},    {"sb", "CpblSubAccount", "SbaName"},
                                  {"ww", "CpblWarehouse", "WhrName"}};

// The panel's labels, in every language: the widest sets the label width.
constexpr const char* cvvbLabels[] = {"UserName", "CreateDate", "موقوف عن الترحيل", "سند مسقط", "OfrTotal",
                                      "Discount", "Round",      "Total",            "Paid",     "Bank",
                                      "Cash",     "Debt",       "EUUID",            "ENumber",  "ERefNumber",
                                      "EStatus"};
// The narrowest cell, and the room a cell's edges and margins take beside a text.
constexpr Integer cvvbCellWidth = 247;
// Added once to each measured text: a label 100 pixels wide asks for 116.
constexpr Integer cvvbTextMargins = 16;

// The width in pixels that vText takes in vFont, margins included; the label width and the value's
// room are both measured with it.
Integer vvbTextWidth(const std::string& vText, const TFont& vFont) {
    return prmControls::GetTextExtent(vText, vFont).cx + cvvbTextMargins;
}

} // namespace

// Measures the translated captions, not the keys, so the result follows the language shown. A
// caption added to BuildInfo belongs in cvvbLabels as well, or it may turn out wider than the room
// kept for it. The set-aside bar is placed with this same width, which is why its captions are
// measured here too.
Integer ViewVqposBills::PanelLabelWidth(const TFont& vFont) {
    Integer widest = 0;
    for (const char* label : cvvbLabels)
        widest = std::max(widest, vvbTextWidth(_(label), vFont));
    return widest;
}

// Adds the room of a sample time to the widest label and never goes below the narrowest cell. With
// labels of 90 and a time of 130 the sum is 220, so the cell stays at 247; with labels of 140 it
// grows to 270.
Integer ViewVqposBills::PanelCellWidth(const TFont& vFont) {
    // A value's room: the bill's time, the longest value but the e-invoice's identifiers.
    const Integer value = vvbTextWidth(PanelTime(rtl::EncodeDateTime(2030, 12, 28, 23, 58, 58, 0)), vFont);
    return std::max(cvvbCellWidth, PanelLabelWidth(vFont) + value);
}

std::string ViewVqposBills::PanelTime(TDateTime vTime) {
    // Zero counts as no time and gives an empty text; formatted, it would show up as a real date.
    if (vTime.Value == 0) return {};
    return rtl::FormatDateTime("yyyy\u2013mm\u2013dd hh:nn:ss", vTime);
}

// The references are bound to members that are built before them, which holds because members are
// initialised in the order the class declares them. CbplItemsGridOwned, LabelControlOwned and
// SetAsideBar must stay declared ahead of the references taken from them.
TViewVqposBillsForm::TViewVqposBillsForm()
    : CbplItemsGridOwned(rtl::New<TVqposBilItemsGrid>()), CbplItemsGrid(*CbplItemsGridOwned),
      LabelControlOwned(rtl::New<TprmLabelControl>()), LabelControl(*LabelControlOwned),
      SetAsideBar(dasPosting::SetAsideVqpos), ReasonLabel(SetAsideBar.ReasonLabel), RemapEdit(SetAsideBar.RemapEdit),
      RemapBtn(SetAsideBar.RemapBtn), ReleaseBtn(SetAsideBar.ReleaseBtn), DropBtn(SetAsideBar.DropBtn) {
    SetName("ViewVqposBillsForm");
    SetCaption("سند");
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    FSessionField = "CpblSession";
    // The last two numbers are the column and the row: two columns by five rows, 0 to 4. The grid
    // below starts after exactly five rows, so a sixth row here needs the factor in gridTop
    // raised.
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "CpblDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NumberEdit, this, "NumberEdit", "CpblNumber", "الرقم", 1, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "CpblAccount", "الحساب", 0, 1);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "CpblDealer", "المندوب", 1, 1);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "CpblSubAccount", "الثانوي", 0, 2);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "CpblWarehouse", "المستودع", 1, 2);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "CpblBranch", "الفرع", 0, 3);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "CpblNote", "ملاحظات", 1, 3);
    vqaPlace::Labelled(PoseEdit, this, "PoseEdit", "CpblPos", "النقطه", 0, 4);
    vqaPlace::Labelled(PointEdit, this, "PointEdit", "CpblPoint", "الوحده", 1, 4);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * 5;
    // The panel's four columns of cells side by side, each as wide as its
    // translated labels and a time need.
    const Integer cellWidth = ViewVqposBills::PanelCellWidth(LabelControl.Font());
    // Four cells and 8 pixels over: cells of 247 make 996. The grid, the panel, the set-aside bar
    // and the form's own width all follow from it.
    const Integer width = 4 * cellWidth + 8;
    CbplItemsGrid.SetName("CbplItemsGrid");
    CbplItemsGrid.SetParent(this);
    CbplItemsGrid.SetBounds(vqaPlace::FirstLeft, gridTop, width, 220);
    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetCaption(_("معلومات"));
    LabelControl.SetItemHeight(24);
    LabelControl.SetItemWidth(cellWidth);
    LabelControl.SetLabelWidth(ViewVqposBills::PanelLabelWidth(LabelControl.Font()));
    LabelControl.SetDrawCells(true);
    // The grid is 220 high, so 228 leaves a gap of 8. The height holds the six rows of 24 that
    // BuildInfo fills in each column, and 4 more.
    LabelControl.SetBounds(vqaPlace::FirstLeft, gridTop + 228, width, 6 * 24 + 4);
    // Why the bill is set aside and its actions, under the panel.
    SetAsideBar.Act = [this](const std::function<void(TkvcSQLTransaction&, Int64)>& vAction) {
        SetAsideAction(vAction);
    };
    // Gives the bar the material of the active line, or nothing when the grid has no material
    // column or no line is active.
    SetAsideBar.ChosenMaterial = [this]() -> std::optional<Integer> {
        if (CbplItemsGrid.BtmElementCol == nullptr || CbplItemsGrid.ActiveRow() < 0) return std::nullopt;
        return static_cast<Integer>(CbplItemsGrid.BtmElementCol->AsData64());
    };
    // The bar starts 380 below gridTop, 4 under the panel's end at 376. What Place returns is
    // taken as the bar's lower edge and sets the form's height.
    const Integer bottom =
        SetAsideBar.Place(this, vqaPlace::FirstLeft, gridTop + 228 + 6 * 24 + 8, width, LabelControl.LabelWidth());
    // No bill has been read yet, so FData is empty and the bar starts out as for a bill that is
    // not set aside.
    EnableSetAside();
    SetClientSize(2 * vqaPlace::FirstLeft + width, bottom + 12);
    // Comes after the placing because the positions above are written for left to right reading.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TViewVqposBillsForm::~TViewVqposBillsForm() {
    BeforeDestruction();
    // Both callbacks hold this form's pointer, so they are cleared before the controls are taken
    // apart.
    SetAsideBar.Act = nullptr;
    SetAsideBar.ChosenMaterial = nullptr;
    // These controls are members: they are destroyed after this body but before the base form.
    // Taking them off the form first keeps the base from reaching children that no longer exist. A
    // control added to the class has to be added here.
    vqaPlace::Detach({&DateEdit, &NumberEdit, &NoteEdit, &AccEdit, &DealerEdit, &SubAccountEdit, &WarehouseEdit,
                      &BranchEdit, &PoseEdit, &PointEdit, &CbplItemsGrid, &LabelControl});
    SetAsideBar.Detach();
}

void TViewVqposBillsForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "VqposBills";
    Info.IDField = "CpblID";
    Info.DefaultControl = &NumberEdit;
}

void TViewVqposBillsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TdasDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    // vPrivileges may be null, and then nothing is added here.
    if (vPrivileges != nullptr) vPrivileges->CreateItems({"Navigate"});
}

// Adds nothing to the base's gather; the extra joins and columns are put on a copy in
// MakeSelectSQL.
void TViewVqposBillsForm::DoGatherSQL(TSQLGather& Gather) {
    TdasDBForm::DoGatherSQL(Gather);
}

TSQLText TViewVqposBillsForm::MakeSelectSQL(const TSQLGather& Gather) {
    // Works on a copy, so the caller's gather stays as it was and a second call does not pile up
    // the joins.
    TSQLGather gather = Gather;
    // The five names, each a left join of its own: a bill without one reads it empty.
    for (const TvvbName& name : cvvbNames) {
        // The text is pieced together from the constants of cvvbNames alone. It goes into the
        // statement as it stands, so nothing typed by a user may ever be put into that table.
        gather.RegisterJoin(TSQLText::Trusted(std::string("left join \"viewElmData\" ") + name.Alias + " on " +
                                              name.Alias + ".\"ElmID\" = \"" + name.Column + "\""));
        // The joined columns are all called ElmName; without a name of its own for each, the
        // reader could not tell the account's from the dealer's.
        gather.RegisterField(TSQLText::Trusted(std::string(name.Alias) + ".\"ElmName\""), {}, false,
                             TSQLName(name.Name));
    }
    // Joined by the bill's ID. DoReadCustomData reads DsaReason and DsaDropped, which no other
    // line of this method brings in.
    SetAsideBar.JoinTo(gather, "CpblID");
    for (const char* field : cvvbAmounts)
        gather.RegisterField(TSQLName(field));
    for (const char* field : cvvbEInvoice)
        gather.RegisterField(TSQLName(field));
    return TdasDBForm::MakeSelectSQL(gather);
}

void TViewVqposBillsForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TdasDBForm::DoReadCustomData(vID, Command);
    const auto money = [&](const char* vField) { return kvFields::ReadAsCurrency(Command.Field(vField)); };
    const auto text = [&](const char* vField) { return kvFields::ReadAsString(Command.Field(vField)); };
    // Starts from an empty record so that nothing of the bill read before stays behind.
    FData = {};
    FData.Date = kvFields::ReadAsDateTime(Command.Field("CpblDate"));
    FData.OfrTotal = money("CpblOfrTotal");
    FData.Discount = money("CpblDiscount");
    FData.Round = money("CpblRound");
    FData.Total = money("CpblTotal");
    FData.Paid = money("CpblPaid");
    FData.Bank = money("CpblBank");
    FData.Cash = money("CpblCash");
    FData.Debt = money("CpblDebt");
    FData.EUUID = text("CpblEUUID");
    FData.ENumber = text("CpblENumber");
    FData.ERefNumber = text("CpblERefNumber");
    FData.EStatus = text("CpblEStatus");
    FData.AccName = text("AccName");
    FData.DlrName = text("DlrName");
    FData.BrnName = text("brnName");
    FData.SbaName = text("SbaName");
    FData.WhrName = text("WhrName");
    // This text decides the state: empty means the bill is not set aside, and SetAsideAction then
    // refuses to run.
    FData.SetAside = text("DsaReason");
    FData.Dropped = kvFields::ReadAsBoolean(Command.Field("DsaDropped"));
    // The bar and the links are renewed only after FData is complete, as the bar's state is taken
    // from it.
    EnableSetAside();
    BuildLinks(DBState());
}

void TViewVqposBillsForm::DoLoadID(Int64 vID) {
    // The base loads first; the panel is drawn afterwards from what that load left in FData.
    TdasDBForm::DoLoadID(vID);
    BuildInfo();
    EnableSetAside();
}

void TViewVqposBillsForm::EnableSetAside() {
    // The bar keeps its own copy of the reason and the dropped flag, so both are handed over
    // before Enable works out its state.
    SetAsideBar.Reason = FData.SetAside;
    SetAsideBar.Dropped = FData.Dropped;
    SetAsideBar.Enable();
}

void TViewVqposBillsForm::SetAsideAction(const std::function<void(TkvcSQLTransaction&, Int64)>& vAction) {
    TkvcSQLTransaction* transaction = Transaction();
    // Does nothing without a transaction, without a loaded bill, or for a bill that is not set
    // aside.
    if (transaction == nullptr || ID() == 0 || FData.SetAside.empty()) return;
    // The action gets the transaction and the bill's ID. The bill is loaded again afterwards,
    // because the action may have changed or removed the reason that FData still holds.
    prmDB::TRExecute(
        *transaction, [&](TkvcSQLTransaction& vTR) { vAction(vTR, ID()); }, false);
    (void)LoadID(ID());
    BuildInfo();
    EnableSetAside();
}

// This and the two methods below pass the click on to the bar, which reaches the database through
// the Act callback set in the constructor, that is through SetAsideAction.
void TViewVqposBillsForm::ReleaseClick() {
    SetAsideBar.ReleaseClick();
}

void TViewVqposBillsForm::DropClick() {
    SetAsideBar.DropClick();
}

void TViewVqposBillsForm::RemapClick() {
    SetAsideBar.RemapClick();
}

void TViewVqposBillsForm::BuildInfo() {
    EnableSetAside();
    SetAsideBar.ShowReason();
    LabelControl.Fill([this](TLabelItems& Items) {
        // Fills the rest of a column with empty captions so that it too has six rows: blanks(4)
        // adds rows 4 and 5, blanks(5) just the last.
        const auto blanks = [&](Integer vFrom) {
            for (Integer row = vFrom; row < 6; ++row)
                Items.CreateCaption("")->AtRow(row);
        };
        Items.CreateCaption(_("Muniment"))->AtRow(0);
        Items.CreateCaption(_("RefID"))->AtRow(1);
        // The user's name comes from the form itself, not from FData.
        Items.CreateLabel(_("UserName"), UserName())->AtRow(2);
        Items
            .CreateLabel(_("CreateDate"), ViewVqposBills::PanelTime(FData.Date), clNone,
                         ViewVqposBills::CreateDateColor)
            ->AtRow(3);
        blanks(4);
        // Going back to row 0 begins the next column; the amounts take five rows, the payments
        // three and the e-invoice four.
        Items.CreateMoney(_("OfrTotal"), FData.OfrTotal)->AtRow(0);
        Items.CreateMoney(_("Discount"), FData.Discount)->AtRow(1);
        Items.CreateMoney(_("Round"), FData.Round)->AtRow(2);
        Items.CreateMoney(_("Total"), FData.Total)->AtRow(3);
        Items.CreateMoney(_("Paid"), FData.Paid)->AtRow(4);
        blanks(5);
        Items.CreateMoney(_("Bank"), FData.Bank)->AtRow(0);
        Items.CreateMoney(_("Cash"), FData.Cash)->AtRow(1);
        Items.CreateMoney(_("Debt"), FData.Debt)->AtRow(2);
        blanks(3);
        Items.CreateLabel(_("EUUID"), FData.EUUID)->AtRow(0);
        Items.CreateLabel(_("ENumber"), FData.ENumber)->AtRow(1);
        Items.CreateLabel(_("ERefNumber"), FData.ERefNumber)->AtRow(2);
        Items.CreateLabel(_("EStatus"), FData.EStatus)->AtRow(3);
        blanks(4);
    });
}
