// The news card.

#include "modules/agenda/EditagnNews.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

// Edits one news item in a modal card and stores it in the NewsData table. DoEditNews creates the
// form, calls Load to keep the ID and list GUID and fill the controls, and calls Write only after
// the card closed with mrOk. Load has to come before Write, because the kept ID decides there
// between an update and an insert. Closing with OK first passes the validator, which demands a
// text.
TEditagnNewsForm::TEditagnNewsForm() {
    vqeDialogControls::Frame(*this, "EditagnNewsForm", EditagnNews::Caption, 420, 170, true);
    agnDBForms::PlaceEdit(TextEdit, this, "TextEdit", "النص", 8, 8, 404);
    agnDBForms::PlaceEdit(GroupCodeEdit, this, "GroupCodeEdit", "رمز المجموعه", 8, 38, 404);
    agnDBForms::PlaceEdit(PriorityEdit, this, "PriorityEdit", "الافضليه", 8, 68, 220);
    IsActiveChk.SetName("IsActiveChk");
    IsActiveChk.SetParent(this);
    IsActiveChk.SetCaption("فعال");
    IsActiveChk.SetBounds(98, 100, 200, 22);
    IsActiveChk.SetChecked(true);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {204, 134, 304, 162});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {312, 134, 412, 162});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, and C++ destroys them only after this body, so the list handed to
// Detach still names live objects.
TEditagnNewsForm::~TEditagnNewsForm() {
    BeforeDestruction();
    agnDBForms::Detach({&TextEdit, &GroupCodeEdit, &PriorityEdit, &IsActiveChk, &OKBtn, &CancelBtn});
}

void TEditagnNewsForm::Load(Int64 vID, const std::string& vGuid) {
    FID = vID;
    FGuid = vGuid;
    // A new item keeps the constructor's values, so it starts as active; its GUID is already
    // stored for the insert.
    if (vID == 0) return;
    const TNewsDataRec news = agnDBForms::Agent().LookupNews(vID);
    TextEdit.SetText(news.Text);
    GroupCodeEdit.SetText(news.GroupCode);
    PriorityEdit.SetAsInteger(news.Priority);
    IsActiveChk.SetChecked(news.IsActive);
}

void TEditagnNewsForm::Write() {
    TvqeSession* session = vqeSession();
    // Throwing, rather than returning, keeps DoEditNews from reporting true for an item that was
    // not written.
    if (session == nullptr) throw Exception("Cannot save the news item: no session is open");
    // The update leaves NsdGuid out, so an existing item stays in its list whatever GUID Load was
    // given.
    const TSQLText sql =
        FID != 0 ? prmSQL::ForUpdate("NewsData", {"NsdText", "NsdGroupCode", "NsdPriority", "NsdIsActive"}, {"NsdID"})
                 : prmSQL::ForInsert("NewsData", {"NsdGuid", "NsdText", "NsdGroupCode", "NsdPriority", "NsdIsActive"});
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql.str());
        // The chosen statement holds only one of these two parameters, so this test must stay the
        // same as the one that built the SQL.
        if (FID != 0)
            kvFields::WriteAsInt64(Command.Param("NsdID"), FID);
        else
            kvFields::WriteAsString(Command.Param("NsdGuid"), FGuid);
        kvFields::WriteAsString(Command.Param("NsdText"), TextEdit.Text());
        kvFields::WriteAsString(Command.Param("NsdGroupCode"), GroupCodeEdit.Text());
        kvFields::WriteAsInteger(Command.Param("NsdPriority"), PriorityEdit.AsInteger());
        kvFields::WriteAsBoolean(Command.Param("NsdIsActive"), IsActiveChk.Checked());
        (void)Command.Execute(false);
    });
}

void TEditagnNewsForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the failing condition; the group code and the priority are not checked
    // here.
    TprmValidateItem::Create(TextEdit.Text().empty(), std::string(EditagnNews::TextEmptyMsg), vkError, &TextEdit);
}

namespace EditagnNews {

bool DoEditNews(Int64 vID, const std::string& vGuid) {
    auto* form = TprmForm::CreateModal<TEditagnNewsForm>();
    form->Load(vID, vGuid);
    if (form->ShowModal() != mrOk) return false;
    form->Write();
    return true;
}

} // namespace EditagnNews
