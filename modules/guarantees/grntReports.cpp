/*
 * Restricts the serials reports to chosen bill kinds, and builds the parameter form of the
 * material balances report. The serials reports share one join whose condition comes from the
 * virtual KindsCondition, so the print widens the choice of kinds without touching the query. The
 * form lays out its edits in two columns, mirrors them for the reading direction and later copies
 * their values into named report parameters. A namespace-scope object registers the form under its
 * report name at load.
 */
#include "modules/guarantees/grntReports.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeBuffers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The design filers find a report's stored design by its class name.
const TpmrReportTable grntrpReportTable("TgrntReport", &TpmrCustomReport::Table);
const TpmrReportTable grntrpHeaderDetailTable("TgrntHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable grntrpDetailTable("TgrntDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable grntrpSerialsTable("TrepgrntSerials", &TpmrCustomReport::Table);
// The name has to stay letter for letter what the class's ClassName() returns, unusual spelling
// included, or the stored design is not found.
const TpmrReportTable grntrpPrintTable("TrepPrintGurarantee", &TpmrCustomReport::Table);
const TpmrReportTable grntrpMatBalancesTable("TrepgrntMatBalances", &TpmrCustomReport::Table);

// Parameters hold an Integer while the edits give an Int64, so an id has to fit the narrower type.
// An edit with nothing chosen passes its 0 on as the value.
void grntrpID(IMiscParams& vParams, const char* vName, Int64 vValue) {
    vParams.GetParam(vName)->SetAsInteger(static_cast<Integer>(vValue));
}

} // namespace

// ============================================================================
// TrepgrntSerials
// ============================================================================

void TrepgrntSerials::DoGatherSQL(TvqaGather& vGather) {
    TrepSerials::DoGatherSQL(vGather);
    // The inner join drops lines whose kind fails the condition. KindsCondition() is dispatched
    // virtually, so TrepPrintGurarantee gets its wider set of kinds through this same line.
    vGather.RegisterJoin(TSQLText("inner join \"viewMuniments\" on \"MunID\" = \"BtmMuniment\" and ") +
                         KindsCondition());
}

TkvrProfilerClass TrepgrntSerials::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

TSQLText TrepgrntSerials::KindsCondition() {
    return TSQLText("\"MnoIsGrnt\"");
}

void TrepgrntSerials::DetailFetch(TkvrFetch& Fetch) {
    TrepSerials::DetailFetch(Fetch);
    // The base fetch may turn the row down; a row that is not accepted gets neither a number nor a
    // page break.
    if (!Fetch.Accepted()) return;
    // As fields, which win over the members the lines' fetch put in the row data.
    Fetch.SetField("Number", static_cast<Int64>(IntOf("BtsIndex")));
    Fetch.SetFlag("Breaker", true);
}

namespace grntReports {

// Builds the condition from the kinds the open session knows. With hotel kinds 7 and 12 the list
// becomes "7,12" and the result is ("MnoIsGrnt" or "MunID" in (7,12)).
TSQLText TrepPrintGurarantee::KindsCondition() {
    // The hotel bill kinds' option lives in their stored data only: their ids from the session's kinds.
    std::string hotelKinds;
    if (TvqeSession* session = vqeSession())
        for (const Integer id : session->Muniments().EnumOption("MnoIshtl"))
            hotelKinds += (hotelKinds.empty() ? "" : ",") + std::to_string(id);
    // Reached without a session or without hotel kinds. The guarantee condition then stands alone,
    // because an empty "in ()" would not be valid SQL.
    if (hotelKinds.empty()) return TrepgrntSerials::KindsCondition();
    // The outer parentheses are needed because the caller puts this after an "and". Without them
    // the "or" would split the join condition, and a hotel kind would join to every line whatever
    // its own kind. The list holds nothing but integers turned to text.
    return TSQLText::Trusted("(\"MnoIsGrnt\" or \"MunID\" in (" + hotelKinds + "))");
}

void KeepRowsBesideFiltersGrid(TvqeReportForm& vForm) {
    // Does nothing once the filters grid exists, so the anchors are set before the first widening
    // and not again after it. Controls with an alignment are skipped, since their place follows
    // from that alignment.
    if (!vForm.UseRightToLeftAlignment() || vForm.FiltersGrid() != nullptr) return;
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Align() == alNone) vForm.Controls(i)->SetAnchors(TAnchors{akRight, akTop});
}

void RegisterReportForms() {
    // The static's initialiser runs on the first call only, so calling this again after the
    // load-time registration adds nothing.
    static const bool registered = [] {
        vqClasses::RegisterReportForm<TrepgrntMatBalancesForm>("repgrntMatBalances");
        return true;
    }();
    (void)registered;
}

} // namespace grntReports

// ============================================================================
// TrepgrntMatBalances
// ============================================================================

std::unique_ptr<TBufIndexer> TrepgrntMatBalances::CreateIndexer() {
    // The list indexer is built over the report's material buffers, which must exist by the time
    // this is called.
    std::unique_ptr<TListIndexer> list = rtl::New<TListIndexer>(*GetMatBuffers());
    list->SetSortID(3);
    return list;
}

// ============================================================================
// TrepgrntMatBalancesForm
// ============================================================================

TrepgrntMatBalancesForm::TrepgrntMatBalancesForm()
    : FMunimentsListBox(rtl::New<TgrntBillsMunListBox>()), FSQLDescriptorsGrid(rtl::New<TstcSQLDescriptorsGrid>()),
      MunimentsListBox(*FMunimentsListBox), SQLDescriptorsGrid(*FSQLDescriptorsGrid) {
    SetName("repgrntMatBalancesForm");
    SetCaption("ارصدة المواد");
    SetBorderStyle(bsSingle);
    // Set early because the mirroring at the end of the constructor reads BiDiMode(). Without an
    // application object the form keeps its default direction.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    MatEdit.SetLeach(lchChilds);
    MatParentEdit.SetLeach(lchParents);
    // A chosen parent offers only its children.
    MatParentEdit.OnDataChanged = [this] { MatEdit.ParentID = static_cast<Integer>(MatParentEdit.Data()); };
    Integer row = 0;
    // Places one row of the form: the first control in column 0, the second, if there is one, in
    // column 1. The row counter moves once per call, so the calls' order is the order on screen,
    // and after the twelve calls below row is 12, where the list and the grid go.
    const auto pair = [&](auto& vFirst, const char* vFirstName, const char* vFirstLabel, auto* vSecond,
                          const char* vSecondName, const char* vSecondLabel) {
        vqaPlace::Labelled(vFirst, this, vFirstName, nullptr, vFirstLabel, 0, row);
        if (vSecond != nullptr) vqaPlace::Labelled(*vSecond, this, vSecondName, nullptr, vSecondLabel, 1, row);
        ++row;
    };
    pair(MatEdit, "MatEdit", "المادة", &MatParentEdit, "MatParentEdit", "اب المادة");
    pair(MatGroupEdit, "MatGroupEdit", "مجموعة المواد", &AccEdit, "AccEdit", "الحساب");
    pair(AcgEdit, "AcgEdit", "مجموعة الحساب", &RgnEdit, "RgnEdit", "المنطقة");
    pair(AccDealerEdit, "AccDealerEdit", "موزع الحساب", &BranchEdit, "BranchEdit", "الفرع");
    pair(SubAccountsEdit, "SubAccountsEdit", "الثانوي", &CurEdit, "CurEdit", "العملة");
    pair(FromDateEdit, "FromDateEdit", "من تاريخ", &ToDateEdit, "ToDateEdit", "الى تاريخ");
    pair(BilNoteEdit, "BilNoteEdit", "ملاحظات الفاتورة", &WarehouseEdit, "WarehouseEdit", "المستودع");
    pair(BtmNoteEdit, "BtmNoteEdit", "ملاحظات النفدة", &CategoryEdit, "CategoryEdit", "الصنف");
    // The null needs a cast because vSecond is declared auto*, and a bare nullptr gives the
    // compiler no pointer type to deduce.
    pair(VarietyEdit, "VarietyEdit", "النوع", static_cast<TprmEdit*>(nullptr), "", "");
    pair(ShowBooksChk, "ShowBooksChk", "اظهار الدفاتر", &ShowEmptyChk, "ShowEmptyChk", "اظهار الفارغة");
    pair(ShowZeroChk, "ShowZeroChk", "اظهار المرصدة", &ShowDebitChk, "ShowDebitChk", "اظهار المدينة");
    pair(ShowCreditChk, "ShowCreditChk", "اظهار الدائنة", static_cast<TprmCheckBox*>(nullptr), "", "");
    // The language pass translates the edits' labels, not those of a list or a grid.
    vqaPlace::Labelled(MunimentsListBox, this, "MunimentsListBox", nullptr, prmLangs::_("المستندات").c_str(), 0, row,
                       vqaPlace::ColumnWidth);
    vqaPlace::Labelled(SQLDescriptorsGrid, this, "SQLDescriptorsGrid", nullptr, prmLangs::_("الواصفات").c_str(), 1,
                       row, vqaPlace::ColumnWidth);
    // Keeps the place and width that Labelled gave and changes the height alone, making both
    // controls several lines tall.
    for (TControl* tall : std::initializer_list<TControl*>{&MunimentsListBox, &SQLDescriptorsGrid})
        tall->SetBounds(tall->Left(), tall->Top(), tall->Width(), 110);
    ShowBooksChk.SetChecked(false);
    for (TprmCheckBox* check : {&ShowEmptyChk, &ShowZeroChk, &ShowDebitChk, &ShowCreditChk})
        check->SetChecked(true);
    // The height counts the twelve single rows plus 120 for the last one, whose list and grid are
    // 110 high. Another pair() call raises row and so enlarges the form by itself.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  std::max(200, vqaPlace::FirstTop + vqaPlace::RowHeight * row + 120));
    // Has to follow the placing and sizing above: a control added after this line would miss the
    // mirroring.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SQLDescriptorsGrid.ReadGrid(0, prmClasses::MakeParams());
}

TrepgrntMatBalancesForm::~TrepgrntMatBalancesForm() {
    // The controls are members of the form, not separately allocated children, so they are
    // detached here while they are all still alive; members are destroyed only after this body
    // ends. A control added to the constructor belongs in this list too.
    BeforeDestruction();
    vqaPlace::Detach({&MatEdit, &MatParentEdit, &MatGroupEdit, &AccEdit, &AcgEdit, &RgnEdit, &AccDealerEdit,
                      &BranchEdit, &SubAccountsEdit, &CurEdit, &FromDateEdit, &ToDateEdit, &BilNoteEdit,
                      &WarehouseEdit, &BtmNoteEdit, &CategoryEdit, &VarietyEdit, &MunimentsListBox,
                      &SQLDescriptorsGrid, &ShowBooksChk, &ShowEmptyChk, &ShowZeroChk, &ShowDebitChk, &ShowCreditChk});
}

void TrepgrntMatBalancesForm::DoParamsChanged() {
    // Must precede the base call, which can create the filters grid and widen the form; anchors
    // set after that would come too late for the first widening.
    grntReports::KeepRowsBesideFiltersGrid(*this);
    TstcReportForm::DoParamsChanged();
}

void TrepgrntMatBalancesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstcReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    // A chosen material wins over its parent: material 52 with parent 40 gives 52, parent 40 alone
    // gives 40, and neither gives 0.
    grntrpID(params, "Material", MatEdit.Data() != 0 ? MatEdit.Data() : MatParentEdit.Data());
    grntrpID(params, "MatGroup", MatGroupEdit.Data());
    grntrpID(params, "Account", AccEdit.Data());
    grntrpID(params, "AccGroup", AcgEdit.Data());
    grntrpID(params, "AccRegion", RgnEdit.Data());
    grntrpID(params, "AccDealer", AccDealerEdit.Data());
    grntrpID(params, "Branch", BranchEdit.Data());
    grntrpID(params, "SubAccount", SubAccountsEdit.Data());
    grntrpID(params, "Cur", CurEdit.Data());
    params.GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params.GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    // Trimmed so that a note of blanks alone counts as an empty one.
    params.GetParam("BilNote")->SetAsString(rtl::Trim(BilNoteEdit.Text()));
    grntrpID(params, "BtmWarehouse", WarehouseEdit.Data());
    params.GetParam("BtmNote")->SetAsString(rtl::Trim(BtmNoteEdit.Text()));
    grntrpID(params, "BtmCategory", CategoryEdit.Data());
    grntrpID(params, "BtmVariety", VarietyEdit.Data());
    // The list and the descriptors grid hand over their choice as query text, not as an id, hence
    // the string parameters.
    params.GetParam("Muniments")->SetAsString(MunimentsListBox.GetSQL());
    params.GetParam("Descriptors")->SetAsString(SQLDescriptorsGrid.VQLString());
    params.GetParam("ShowBooks")->SetAsBoolean(ShowBooksChk.Checked());
    params.GetParam("ShowEmpty")->SetAsBoolean(ShowEmptyChk.Checked());
    params.GetParam("ShowZero")->SetAsBoolean(ShowZeroChk.Checked());
    params.GetParam("ShowDebit")->SetAsBoolean(ShowDebitChk.Checked());
    params.GetParam("ShowCredit")->SetAsBoolean(ShowCreditChk.Checked());
}

namespace {

struct TgrntReportsRegistrar {
    TgrntReportsRegistrar() { grntReports::RegisterReportForms(); }
} grntReportsRegistrar;

} // namespace
