/*
 * Fills and paints the chips of two tag controls, one for barcode groups and one for the barcodes
 * of a chosen group. Each control creates its own list type in DoCreateTags, and the list's
 * DoReload turns database rows into tags through the session's transaction. The group id links the
 * two: setting it on the items control stores it in the list, reloads, and DoReload builds its
 * query from that stored value. The id must therefore be stored before the reload. Without a
 * session transaction no rows are read, and the group list then adds just its "all" chip.
 */
#include "modules/stock/controls/stcDBCtrlsTags.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkGraphics.h"

#include <memory>
#include <string>

using prmLangs::_;

namespace {

// Moves all four edges inwards by vBy, so width and height each shrink by twice that amount.
TRect stgInset(const TRect& vRect, Integer vBy) {
    return TRect{vRect.Left + vBy, vRect.Top + vBy, vRect.Right - vBy, vRect.Bottom - vBy};
}

// The department group a user who is no administrator is held to; 0 for none.
Integer stgDepartments() {
    const TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    return user != nullptr && !user->IsAdmin ? user->GetDepartments() : 0;
}

} // namespace

// ---------------------------------------------------------------- groups

void TstcMtgTags::DoReload() {
    TCustomTags::DoReload();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction->CreateCommand("select * from \"MbrGroups\" order by \"MrgIndex\", \"MrgID\"");
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                TCustomTag* tag = AddTag<TCustomTag>();
                tag->SetID(kvFields::ReadAsInteger(command->Field("MrgID")));
                tag->SetName(kvFields::ReadAsString(command->Field("MrgName")));
                // A null colour must not be read as an integer, since 0 would be a real colour;
                // clNone marks the group as having none.
                TkvcField* color = command->Field("MrgColor");
                tag->SetColor(color == nullptr || color->GetIsNull() ? clNone
                                                                    : TColor(kvFields::ReadAsInteger(color)));
            }
        });
    }
    TCustomTag* all = AddTag<TCustomTag>();
    // Id 0 is the value TstcMatTags::DoReload treats as "no group filter", so the two must stay in
    // step.
    all->SetID(0);
    all->SetName(_("stocks->msgAll"));
    all->SetColor(TColor(stcDBCtrlsTags::AllColor));
}

// ---------------------------------------------------------------- barcodes

void TstcMatTags::DoReload() {
    TCustomTags::DoReload();
    // Must come before the SQL is built: -1 differs from 0 and would otherwise be bound as a real
    // group number.
    if (FGroupID == -1) return;
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    const Integer departments = stgDepartments();
    // Under group 0 every barcode is listed once, whatever groups hold it.
    std::string sql =
        "select \"MbrElement\", \"MbrBarcode\", \"MbrUnity\", \"MbrCategory\", \"MbrVariety\", \"MbrPrice\", "
        "\"MbrNote\", ee.\"ElmName\" \"ElmName\", ee.\"ElmCode\" \"ElmCode\", uu.\"SelmName\" \"UntName\", "
        "cc.\"ElmName\" \"CatName\", vv.\"SelmName\" \"VarName\"\r\nfrom \"MatBarcodes\"\r\n";
    // The filter on "MglGroup" below discards rows that this left join could not match, so in
    // effect it works as an inner join.
    if (FGroupID != 0) sql += "left join \"MrgLists\" on \"MglBarcode\" = \"MbrBarcode\"\r\n";
    sql += "left join \"viewMatElements\" ee on ee.\"ElmID\" = \"MbrElement\"\r\n"
           "left join \"Units\" uu on uu.\"SelmID\" = \"MbrUnity\"\r\n"
           "left join \"Varieties\" vv on vv.\"SelmID\" = \"MbrVariety\"\r\n"
           "left join \"Categories\" cc on cc.\"ElmID\" = \"MbrCategory\"\r\n";
    // The inner join drops barcodes whose department is not in the array "EmgItems", and also
    // those with no element row, because a null department matches nothing.
    if (departments != 0)
        sql += "inner join \"ElmGroups\" dpr on dpr.\"EmgID\" = ?Departments and ee.\"ElmDepartment\" = "
               "any(dpr.\"EmgItems\")\r\n";
    // The constant condition lets the group filter be appended with "and" whether or not it is
    // present.
    sql += "where true";
    if (FGroupID != 0) sql += " and \"MglGroup\" = ?Group";
    // "MglNumber" exists only when "MrgLists" was joined, so the group's own order can be used
    // only with a group other than 0.
    sql += FGroupID != 0 ? "\r\norder by \"MglNumber\", \"MbrBarcode\""
                         : "\r\norder by ee.\"ElmCode\", \"MbrElement\", \"MbrNumber\"";
    prmClasses::LogBeginTick();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        // Each parameter is bound under the same condition that put its placeholder in the text;
        // change both together.
        if (FGroupID != 0) kvFields::WriteAsInteger(command->Param("Group"), FGroupID);
        if (departments != 0) kvFields::WriteAsInteger(command->Param("Departments"), departments);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            const auto text = [&](std::string_view vName) { return kvFields::ReadAsString(command->Field(vName)); };
            TstcMatTag* tag = AddTag<TstcMatTag>();
            // The id is the element's, not the barcode's, so two barcodes of one element give two
            // chips with the same id. The code set below tells them apart.
            tag->SetID(kvFields::ReadAsInteger(command->Field("MbrElement")));
            tag->SetName(text("ElmName"));
            tag->SetCode(text("MbrBarcode"));
            tag->SetUnity(text("UntName"));
            tag->SetCategory(text("CatName"));
            tag->SetVariety(text("VarName"));
            // The taken quantity is not part of the query; a reload starts every chip at 0.
            tag->SetQnt(Currency());
            tag->SetPrice(kvFields::ReadAsCurrency(command->Field("MbrPrice")));
            tag->SetNote(text("MbrNote"));
        }
    });
    (void)prmClasses::LogEndTick("loading [%d] Barcodes", {static_cast<Integer>(Count())});
}

void TstcMatTag::SetQnt(Currency Value) {
    if (FQnt == Value) return;
    FQnt = Value;
    Invalidate();
}

// The text area is inset by 1 and the bottom row by 2 more: a Rect of 0, 0, 100, 60 gives 1, 1,
// 99, 59 and then 3, 3, 97, 57.
void TstcMatTag::DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect) {
    TRect area = stgInset(Rect, 1);
    DoPaintText(Canvas, FCategory, area, {txtLeft, txtTop, txtSingleLine, txtClear}, clRed);
    DoPaintText(Canvas, FVariety, area, {txtRight, txtTop, txtSingleLine, txtClear}, clRed);
    DoPaintText(Canvas, Name() + "\r[" + FUnity + "]", area, {txtCenter, txtMiddle, txtWordBreak, txtClear}, clNavy);
    TFont& font = Canvas.Font();
    // The canvas font is changed in place, so its style is kept here and put back at the end for
    // whatever is painted next.
    const TFontStyles styles = font.Style();
    TFontStyles bold = styles;
    bold.Include(fsBold);
    font.SetStyle(bold);
    area = stgInset(area, 2);
    if (FPrice != Currency())
        DoPaintText(Canvas, prmUtils::MoneyToStr(FPrice), area,
                    {txtLeft, txtBottom, txtSingleLine, txtNumericsLatin, txtClear}, clGreen);
    if (FQnt != Currency())
        DoPaintText(Canvas, prmUtils::MoneyToStr(FQnt), area,
                    {txtRight, txtBottom, txtSingleLine, txtNumericsLatin, txtClear}, clRed);
    font.SetStyle(styles);
}

// ---------------------------------------------------------------- controls

std::unique_ptr<TCustomTags> TstcMatGroupsTags::DoCreateTags() {
    return rtl::New<TstcMtgTags>();
}

std::unique_ptr<TCustomTags> TstcMatItemsTags::DoCreateTags() {
    return rtl::New<TstcMatTags>();
}

Integer TstcMatItemsTags::GroupID() const {
    const auto* items = dynamic_cast<const TstcMatTags*>(Items());
    return items != nullptr ? items->GroupID() : -1;
}

void TstcMatItemsTags::SetGroupID(Integer Value) {
    // The cast gives null for a missing list or one of another type, and the call then does
    // nothing.
    auto* items = dynamic_cast<TstcMatTags*>(Items());
    if (items == nullptr || items->GroupID() == Value) return;
    items->SetGroupID(Value);
    Reload();
    SelectNext();
}

// Searches by code, which DoReload fills from "MbrBarcode"; only chips of the group now loaded can
// be found.
TstcMatTag* TstcMatItemsTags::FindMatTag(const std::string& vCode) const {
    return dynamic_cast<TstcMatTag*>(FindCode(vCode));
}
