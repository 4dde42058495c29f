/*
 * The audit report's choices are laid out in a single column and later copied into the report's
 * parameters. The constructor places the labelled rows and the three action boxes at left-to-right
 * positions, then mirrors the finished layout for the reading direction. DoGatherReportParams
 * reads the controls' current values when the report asks for them. The controls are members of
 * the form, so the destructor detaches them from their parent before they are destroyed.
 */
#include "core/admin/plugin/repAudits.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

namespace {

// The labelled controls stand in one column, a label of LabelWidth beside each.
constexpr Integer LabelWidth = 80;
constexpr Integer ColumnLeft = 8;
constexpr Integer ColumnWidth = 300;
constexpr Integer RowHeight = 30;
// The three action boxes share the edits' width right of the labels.
constexpr Integer CheckWidth = (ColumnWidth - LabelWidth) / 3 - 4;

template <class TControl>
void PlaceLabelled(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(LabelWidth);
    vControl.SetLabelText(vLabel);
    vControl.SetBounds(ColumnLeft, vTop, ColumnWidth, 24);
}

void PlaceCheck(TprmCheckBox& vCheck, TWinControl* vParent, const char* vName, const char* vCaption, Integer vLeft,
                Integer vTop) {
    vCheck.SetName(vName);
    vCheck.SetParent(vParent);
    vCheck.SetCaption(vCaption);
    vCheck.SetBounds(vLeft, vTop, CheckWidth, 22);
    // Each action starts ticked, so an untouched form asks for inserts, updates and deletes alike.
    vCheck.SetChecked(true);
}

} // namespace

TrepAuditsForm::TrepAuditsForm() {
    SetName("repAuditsForm");
    SetCaption("العمليات");
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    // This gives 316 by 196. The sixth row starts at 8 + 150 = 158 and its boxes are 22 high,
    // ending at 180, which leaves 16 below them.
    SetClientSize(ColumnLeft * 2 + ColumnWidth, RowHeight * 6 + 16);

    UsersEdit.SetLeach(lchChilds);
    PlaceLabelled(UsersEdit, this, "UsersEdit", "المستخدم", 8);
    PlaceLabelled(FromDateEdit, this, "FromDateEdit", "من تاريخ", 8 + RowHeight);
    PlaceLabelled(ToDateEdit, this, "ToDateEdit", "الى تاريخ", 8 + RowHeight * 2);
    PlaceLabelled(AdtProvidersBox, this, "AdtProvidersBox", "النوع", 8 + RowHeight * 3);
    // The list is rebuilt first, so that index 0 is chosen from the current entries.
    AdtProvidersBox.RebuildItems();
    AdtProvidersBox.SetItemIndex(0);
    PlaceLabelled(AdtKeysEdit, this, "AdtKeysEdit", "المرجع", 8 + RowHeight * 4);
    const Integer checks = 8 + RowHeight * 5;
    // CheckWidth is 220 / 3 - 4 = 69 in integer arithmetic, so the boxes start at 88, 161 and 234.
    // The last ends at 303, within the column's right edge of 308.
    PlaceCheck(InsertChk, this, "InsertChk", "اضافه", ColumnLeft + LabelWidth, checks);
    PlaceCheck(UpdateChk, this, "UpdateChk", "تعديل", ColumnLeft + LabelWidth + (CheckWidth + 4), checks);
    PlaceCheck(DeleteChk, this, "DeleteChk", "حذف", ColumnLeft + LabelWidth + (CheckWidth + 4) * 2, checks);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TrepAuditsForm::~TrepAuditsForm() {
    BeforeDestruction();
    // The element type is spelled out because the addresses have different pointer types, from
    // which a braced list could not deduce a common one.
    for (TControl* control : std::initializer_list<TControl*>{&UsersEdit, &FromDateEdit, &ToDateEdit, &AdtProvidersBox,
                                                              &AdtKeysEdit, &InsertChk, &UpdateChk, &DeleteChk})
        control->SetParent(nullptr);
}

void TrepAuditsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeReportForm::DoGatherReportParams(vParams);
    // The base class is called even for a null pointer; this check protects only the dereferences
    // below.
    if (!vParams) return;
    vParams->GetParam("User")->SetAsInteger(static_cast<Integer>(UsersEdit.Data()));
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    vParams->GetParam("Provider")->SetAsString(AdtProvidersBox.SelectedName());
    vParams->GetParam("Keys")->SetAsString(AdtKeysEdit.Text());
    vParams->GetParam("Insert")->SetAsBoolean(InsertChk.Checked());
    vParams->GetParam("Update")->SetAsBoolean(UpdateChk.Checked());
    vParams->GetParam("Delete")->SetAsBoolean(DeleteChk.Checked());
}
