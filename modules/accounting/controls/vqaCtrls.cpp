// The accounting combo boxes, the plain grid and the operation tag strip.

#include "modules/accounting/controls/vqaCtrls.h"

#include "modules/accounting/statements/vqaSheetClasses.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkTypes.h"

#include <string>

using prmLangs::_;

namespace {

// Moves each edge inward by vBy, so width and height both shrink by twice that: a 100 by 40
// rectangle at 0,0 inset by 1 becomes 1,1 to 99,39.
TRect vqaCtrlsInset(const TRect& vRect, Integer vBy) {
    return TRect{vRect.Left + vBy, vRect.Top + vBy, vRect.Right - vBy, vRect.Bottom - vBy};
}

} // namespace

// ---------------------------------------------------------------- combo boxes

void TvqaPeriodBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    // The tag is the enum value itself, so a chosen tag can be cast straight back to TvqaPeriod.
    for (TvqaPeriod period : {cpDay, cpWeek, cpMonth, cpQuarter, cpYear})
        Items()->Add(_(period), "", static_cast<Int64>(period));
    SetItemIndex(0);
}

void TvqaVouHoldBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    Items()->Add(_("accounts->VouHoldNone"), "", 0);
    Items()->Add(_("accounts->VouHoldFalse"), "", 1);
    Items()->Add(_("accounts->VouHoldTrue"), "", 2);
    SetItemIndex(0);
}

void TvqaAccSortBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    Items()->Add(_("accounts->None"), "", 0);
    Items()->Add(_("accounts->Code"), "", 1);
    Items()->Add(_("accounts->Name"), "", 2);
    SetItemIndex(0);
}

void TvqaSheetOperationBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    for (TSheetOperation operation : {oprAdd, oprMinus, oprMul, oprDiv})
        Items()->Add(vqaSheetClasses::OperationToText(operation), "", static_cast<Int64>(operation));
    // This is a position, not a tag: position 0 holds oprAdd, whose tag is 2.
    SetItemIndex(0);
}

// ---------------------------------------------------------------- operation tags

void TvqaOperationTag::SetCount(Integer Value) {
    // An unchanged count returns before Invalidate, so setting the same figure again costs no
    // repaint.
    if (FCount == Value) return;
    FCount = Value;
    Invalidate();
}

void TvqaOperationTag::SetTotal(Currency Value) {
    if (FTotal == Value) return;
    FTotal = Value;
    Invalidate();
}

void TvqaOperationTag::DoPaintTagCode(TCanvas& Canvas, const TRect& Rect) {
    // A total that was never set equals Currency() too, so it paints nothing, just like a zero
    // one.
    if (FTotal == Currency()) return;
    TFont& font = Canvas.Font();
    // The canvas font outlives this call, so its style is kept here and put back after painting;
    // otherwise later text on the canvas would turn bold.
    const TFontStyles styles = font.Style();
    TFontStyles bold = styles;
    bold.Include(fsBold);
    font.SetStyle(bold);
    DoPaintText(Canvas, prmUtils::MoneyToStr(FTotal), Rect, {txtCenter, txtMiddle, txtWordBreak, txtNumericsLatin},
                clMaroon);
    font.SetStyle(styles);
}

void TvqaOperationTag::DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect) {
    // Count and name share this one area, one unit inside the tile; the name is drawn second and
    // so lies over the count where a long name reaches the corner.
    const TRect area = vqaCtrlsInset(Rect, 1);
    if (FCount != 0)
        DoPaintText(Canvas, std::to_string(FCount), area, {txtLeft, txtTop, txtSingleLine, txtNumericsLatin}, clRed);
    DoPaintText(Canvas, Name(), area, {txtCenter, txtMiddle, txtWordBreak, txtClips}, clNavy);
}

TvqaOperationsTagControl* TvqaOperationTags::OperationsControl() const {
    // Gives null when the control is absent or of another kind, so callers must test the result.
    return dynamic_cast<TvqaOperationsTagControl*>(Control());
}

void TvqaOperationTags::DoReload() {
    TCustomTags::DoReload();
    TvqaOperationsTagControl* control = OperationsControl();
    // A new plain control has parent -1, so its strip stays without templates until SetAcopParent
    // names a parent.
    if (control == nullptr || control->AcopParent() == -1) return;
    const bool books = control->IsBooks();
    if (books) {
        // Added before the transaction is looked up, so the group strip shows this tag even
        // without one. Its id 0 matches the parent value that drops the parent condition below.
        TvqaOperationTag* all = AddTag<TvqaOperationTag>();
        all->SetID(0);
        all->SetName(_("accounts->msgAll"));
        all->SetColor(TColor(13882323));
    }
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // A null flag counts as false, so such rows belong to the ordinary strip, not the group one.
    std::string sql = "select * from \"AccOperations\" where coalesce(\"AcopIsBook\", false) = ?IsBook";
    if (control->AcopParent() != 0) sql += " and \"AcopParent\" = ?Parent";
    sql += " order by \"AcopIndex\", \"AcopID\"";
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        kvFields::WriteAsBoolean(command->Param("IsBook"), books);
        // Must follow the same test as the condition added above, because ?Parent exists in the
        // text only for a parent other than 0.
        if (control->AcopParent() != 0) kvFields::WriteAsInteger(command->Param("Parent"), control->AcopParent());
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            const Integer id = kvFields::ReadAsInteger(command->Field("AcopID"));
            const std::string name = kvFields::ReadAsString(command->Field("AcopName"));
            // The control is asked before AddTag, so a refused row leaves no empty tag behind.
            if (!control->AcceptOperation(id, name)) continue;
            TvqaOperationTag* tag = AddTag<TvqaOperationTag>();
            tag->SetID(id);
            tag->SetName(name);
            TkvcField* color = command->Field("AcopColor");
            // A missing column or a null colour becomes clNone, while a stored 0 is still taken as
            // a real colour.
            tag->SetColor(color == nullptr || color->GetIsNull() ? clNone : TColor(kvFields::ReadAsInteger(color)));
        }
    });
}

void TvqaOperationsTagControl::SetAcopParent(Integer Value) {
    // Setting the value already held does not load. A group control starts at 0, so
    // SetAcopParent(0) on a new one does nothing and its first fill has to come from a Reload
    // elsewhere.
    if (FAcopParent == Value) return;
    FAcopParent = Value;
    Reload();
}

bool TvqaOperationsTagControl::AcceptOperation(Integer vID, const std::string& vName) {
    // The handler gets the flag by reference; one that never touches it accepts the operation.
    bool accept = true;
    if (OnAcceptOperation) OnAcceptOperation(this, vID, vName, accept);
    return accept;
}

std::unique_ptr<TCustomTags> TvqaOperationsTagControl::DoCreateTags() {
    return rtl::New<TvqaOperationTags>();
}
