#include "modules/datasync/plugin/ViewVqposBills.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

// The amounts added to the select, then the e-invoice's.
constexpr const char* cvvbAmounts[] = {"CpblMuniment",   "CpblItemsCount", "CpblItemsPreTax", "CpblItemsTax",
                                       "CpblItemsTotal", "CpblOffer",      "CpblOfrTotal",    "CpblRebate",
                                       "CpblDiscount",   "CpblTotal",      "CpblPaid",        "CpblBank",
                                       "CpblCash",       "CpblDebt",       "CpblRound",       "CpblCommission"};
constexpr const char* cvvbEInvoice[] = {"CpblEID",        "CpblEUUID", "CpblENumber", "CpblERefNumber",
                                        "CpblEIsStandard", "CpblEPIH",  "CpblEHash",   "CpblEBarcode",
                                        "CpblEStatus",     "CpblEUploaded"};

// The names joined from viewElmData: alias, the bill's column, the name's alias.
struct TvvbName {
    const char* Alias;
    const char* Column;
    const char* Name;
};
constexpr TvvbName cvvbNames[] = {{"aa", "CpblAccount", "AccName"},   {"dd", "CpblDealer", "DlrName"},
                                  {"br", "CpblBranch", "brnName"},    {"sb", "CpblSubAccount", "SbaName"},
                                  {"ww", "CpblWarehouse", "WhrName"}};

constexpr Integer cvvbCellWidth = 247;

} // namespace

std::string ViewVqposBills::PanelTime(TDateTime vTime) {
    if (vTime.Value == 0) return {};
    return rtl::FormatDateTime("yyyy\u2013mm\u2013dd hh:nn:ss", vTime);
}

TViewVqposBillsForm::TViewVqposBillsForm()
    : CbplItemsGridOwned(rtl::New<TVqposBilItemsGrid>()), CbplItemsGrid(*CbplItemsGridOwned),
      LabelControlOwned(rtl::New<TprmLabelControl>()), LabelControl(*LabelControlOwned) {
    SetName("ViewVqposBillsForm");
    SetCaption("سند");
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    FSessionField = "CpblSession";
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
    // The panel's four columns of cells side by side.
    const Integer width = 4 * cvvbCellWidth + 8;
    CbplItemsGrid.SetName("CbplItemsGrid");
    CbplItemsGrid.SetParent(this);
    CbplItemsGrid.SetBounds(vqaPlace::FirstLeft, gridTop, width, 220);
    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetCaption(_("معلومات"));
    LabelControl.SetItemHeight(24);
    LabelControl.SetItemWidth(cvvbCellWidth);
    LabelControl.SetDrawCells(true);
    LabelControl.SetBounds(vqaPlace::FirstLeft, gridTop + 228, width, 6 * 24 + 4);
    SetClientSize(2 * vqaPlace::FirstLeft + width, gridTop + 228 + 6 * 24 + 12);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TViewVqposBillsForm::~TViewVqposBillsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &NumberEdit, &NoteEdit, &AccEdit, &DealerEdit, &SubAccountEdit, &WarehouseEdit,
                      &BranchEdit, &PoseEdit, &PointEdit, &CbplItemsGrid, &LabelControl});
}

void TViewVqposBillsForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "VqposBills";
    Info.IDField = "CpblID";
    Info.DefaultControl = &NumberEdit;
}

void TViewVqposBillsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TdasDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges != nullptr) vPrivileges->CreateItems({"Navigate"});
}

void TViewVqposBillsForm::DoGatherSQL(TSQLGather& Gather) {
    TdasDBForm::DoGatherSQL(Gather);
}

TSQLText TViewVqposBillsForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    // The five names, each a left join of its own: a bill without one reads it empty.
    for (const TvvbName& name : cvvbNames) {
        gather.RegisterJoin(TSQLText::Trusted(std::string("left join \"viewElmData\" ") + name.Alias + " on " +
                                              name.Alias + ".\"ElmID\" = \"" + name.Column + "\""));
        gather.RegisterField(TSQLText::Trusted(std::string(name.Alias) + ".\"ElmName\""), {}, false,
                             TSQLName(name.Name));
    }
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
    BuildLinks(DBState());
}

void TViewVqposBillsForm::DoLoadID(Int64 vID) {
    TdasDBForm::DoLoadID(vID);
    BuildInfo();
}

void TViewVqposBillsForm::BuildInfo() {
    LabelControl.Fill([this](TLabelItems& Items) {
        const auto blanks = [&](Integer vFrom) {
            for (Integer row = vFrom; row < 6; ++row)
                Items.CreateCaption("")->AtRow(row);
        };
        Items.CreateCaption(_("Muniment"))->AtRow(0);
        Items.CreateCaption(_("RefID"))->AtRow(1);
        Items.CreateLabel(_("UserName"), UserName())->AtRow(2);
        Items.CreateLabel(_("CreateDate"), ViewVqposBills::PanelTime(FData.Date), clNone,
                          ViewVqposBills::CreateDateColor)
            ->AtRow(3);
        blanks(4);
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
