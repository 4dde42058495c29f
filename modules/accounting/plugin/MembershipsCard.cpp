/*
 * Builds the card that edits one row of the Memberships table, with the name, code, order, points
 * and two point rates each bound to a column. InitDBInfo tells the base which table, key and
 * controls to work with, InitPostValidators adds the checks on the rates before a save, and
 * DoBuildLinks adds a tool link that opens the list of memberships.
 */
#include "modules/accounting/plugin/MembershipsCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/dialogs/vqaViewMemberships.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

constexpr Integer cMshpCardWidth = 640;

} // namespace

TMembershipsCardForm::TMembershipsCardForm() {
    SetName("MembershipsCardForm");
    SetCaption(std::string(MembershipsCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "MshpName", "الاسم", 0, 0);
    vqaPlace::Labelled(AccCodeEdit, this, "AccCodeEdit", "MshpCode", "الرمز", 1, 0);
    vqaPlace::Labelled(IndexEdit, this, "IndexEdit", "MshpIndex", "الترتيب", 0, 1);
    vqaPlace::Labelled(PointsEdit, this, "PointsEdit", "MshpPoints", "نقاط العضويه", 1, 1);
    vqaPlace::Labelled(PntCreditEdit, this, "PntCreditEdit", "MshpPointCredit", "استحقاق النقاط", 0, 2, 200);
    vqaPlace::Labelled(PntDebitEdit, this, "PntDebitEdit", "MshpPointDebit", "صرف النقاط", 1, 2, 200);
    // The two rates are points per one unit of local currency.
    PointsLabel.SetName("PointsLabel");
    PointsLabel.SetParent(this);
    PointsLabel.SetCaption("نقطه لكل 1 عمله محليه");
    // Right-aligned by hand: the label is 100 wide and ends 8 short of the end of the second
    // column and its gap of 16. Its top is that of row 2, beside the two rate edits, which are
    // narrowed to 200.
    PointsLabel.SetBounds(vqaPlace::FirstLeft + 2 * (vqaPlace::ColumnWidth + 16) - 100 - 8,
                          vqaPlace::FirstTop + vqaPlace::RowHeight * 2 + 4, 100, 20);
    // Tall enough for the side column's buttons and links.
    SetClientSize(cMshpCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TMembershipsCardForm::~TMembershipsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach(
        {&NameEdit, &AccCodeEdit, &IndexEdit, &PointsEdit, &PntCreditEdit, &PntDebitEdit, &PointsLabel});
}

// The pointers stored in Info lead to members of this form, so they hold only as long as the form
// lives. FindEditClass makes a new lookup edit on each call and hands its ownership to the caller.
void TMembershipsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Memberships";
    Info.IDField = "MshpID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaMembershipsEdit>()); };
    Info.NameEdit = &NameEdit;
}

void TMembershipsCardForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    const std::string message(MembershipsCard::MsgNoValue);
    // The first argument is the failing case, not the condition to meet: a rate of 0 yields an
    // error tied to its edit, while 0.5 passes.
    TprmValidateItem::Create(PntDebitEdit.Value() == 0, message, vkError, &PntDebitEdit);
    TprmValidateItem::Create(PntCreditEdit.Value() == 0, message, vkError, &PntCreditEdit);
}

void TMembershipsCardForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("عرض العضويات", [](TToolLink*) { (void)vqaViewMemberships::DoViewMemberships(); },
                           Int64(0), true);
}
