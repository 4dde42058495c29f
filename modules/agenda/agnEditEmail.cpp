// The e-mail compose form.

#include "modules/agenda/agnEditEmail.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnGrids.h"
#include "modules/agenda/agnHTMLTemplates.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/screens/vqeWebBrowser.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <QTimer>

#include <exception>

namespace agnEditEmail {

// Takes an e-mail through the compose form and into the store. EditHtmlEmail makes the form and
// Init fills the fields and FBody; DoStartUp then opens the editor page, and SendBody hands it the
// options and the body, with FBodySent guarding against a second hand-over. The page answers with
// console words, which ConsoleWord turns into the modal result. On send or draft
// DoInitCloseValidators copies the page's HTML into FHtml, and StoreEmail writes that copy.
// Callbacks that can run late test a weak pointer to FAlive before touching the form.
std::string OriginSeparator(const std::string& vCaption) {
    return "<br><br><p>" + std::string(53, '-') + vCaption + "</p>";
}

// Nothing is trimmed or left out: "Re" and "Plan" give "Re: Plan", and an empty subject still
// gives "Re: ".
std::string PrefixedSubject(const std::string& vCaption, const std::string& vSubject) {
    return vCaption + ": " + vSubject;
}

} // namespace agnEditEmail

// AttList is a reference to the object AttListOwned holds, so AttListOwned must stay declared
// before it. FAlive exists before the body runs, because the console handler below takes a weak
// pointer to it.
TagnEditEmailForm::TagnEditEmailForm()
    : AttListOwned(rtl::New<TagnAttathemtsList>()), AttList(*AttListOwned),
      FAlive(std::make_shared<agnDBForms::TFormAlive>()) {
    vqeDialogControls::Frame(*this, "agnEditEmailForm", agnEditEmail::Caption, 900, 640, false);
    agnDBForms::PlaceEdit(AddressEdit, this, "AddressEdit", "الى", 8, 8, 640, 70);
    AddressEdit.SetTabOrder(0);
    agnDBForms::PlaceEdit(SubjectEdit, this, "SubjectEdit", "الموضوع", 8, 38, 640, 70);
    SubjectEdit.SetTabOrder(1);
    agnDBForms::PlaceControl(AttList, this, "AttList", {656, 8, 892, 58});
    vqeScreensLayout::PlaceButton(AddAttachmentsBtn, this, "AddAttachmentsBtn", "اضافة مرفقات", {656, 62, 892, 88});
    AddAttachmentsBtn.OnClick = [this] { AddAttachmentsBtnClick(); };
    BodyLbl.SetName("BodyLbl");
    BodyLbl.SetParent(this);
    BodyLbl.SetCaption("النص");
    BodyLbl.SetBounds(8, 92, 884, 20);
    BodyLbl.SetColor(clBtnFace);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 618, 900, 22);
    StatusBar.SetAlign(alBottom);
    // Panel 0 gets the login user's name in DoParamsChanged.
    StatusBar.AddPanel().Width = 200;
    StatusBar.AddPanel().Spring = true;
    agnDBForms::PlaceControl(WebBrowser, this, "WebBrowser", {0, 114, 900, 618});
    WebBrowser.OnConsoleMessage = [this, alive = std::weak_ptr<agnDBForms::TFormAlive>(FAlive)](
                                      TvqeCustomWebBrowser*, const TvqeConsoleMessage& Message) {
        if (alive.expired()) return;
        // Acted on once the engine's signal has returned.
        const std::string text = Message.MessageText;
        // The text is captured by value since Message belongs to the signal. The token is tested
        // again here because the form can go between queueing and running.
        TThread::Queue(this, [this, alive, text] {
            if (!alive.expired()) ConsoleWord(text);
        });
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The order matters: FAlive goes first, so that a callback still pending finds its token expired,
// then the queued calls and handlers are dropped. The controls are members, not heap objects of
// the form, and are detached before their own destructors run. The script registration is released
// last, after the browser is detached.
TagnEditEmailForm::~TagnEditEmailForm() {
    BeforeDestruction();
    FAlive.reset();
    TThread::RemoveQueuedEvents(this);
    WebBrowser.OnConsoleMessage = nullptr;
    AddAttachmentsBtn.OnClick = nullptr;
    agnDBForms::Detach({&AddressEdit, &SubjectEdit, &AttList, &AddAttachmentsBtn, &BodyLbl, &WebBrowser, &StatusBar});
    FScripts.reset();
}

// Must run before the form is shown, since DoStartUp sends whatever FBody holds by then. With vID
// 0 the fields and the body stay empty.
void TagnEditEmailForm::Init(Int64 vID, TEmailEditAction vAction) {
    FID = vID;
    FAction = vAction;
    if (vID == 0) return;
    const TagnEmail email(vID);
    switch (vAction) {
    case eeaEdit:
        AddressEdit.SetText(email.Address);
        SubjectEdit.SetText(email.Subject);
        AttList.RegisterDataAttachments(email.AttString());
        break;
    // An answer keeps the sender's address field and registers the attachments as inline ones,
    // where a draft or a forward registers them as data attachments.
    case eeaReply:
        AddressEdit.SetText(email.Address);
        SubjectEdit.SetText(agnEditEmail::PrefixedSubject(prmLangs::_(agnEditEmail::ReplyMsg), email.Subject));
        AttList.RegisterInlineAttachments(email.AttString());
        break;
    // The address is left empty, so the user has to enter one before the validator accepts send or
    // draft.
    case eeaForward:
        SubjectEdit.SetText(agnEditEmail::PrefixedSubject(prmLangs::_(agnEditEmail::ForwardMsg), email.Subject));
        AttList.RegisterDataAttachments(email.AttString());
        break;
    }
    // The body is taken unchanged for all three actions; the separator for original text travels
    // apart from it, as "afterBody" in PageOptions.
    FBody = email.Body;
}

void TagnEditEmailForm::SetID(Int64 vID) {
    FID = vID;
    const TagnEmail email(vID);
    AddressEdit.SetText(email.Address);
    SubjectEdit.SetText(email.Subject);
    FBody = email.Body;
    // Both are reset, or SendBody would return at once for the new body or start with its retries
    // already used up.
    FBodySent = false;
    FSendTries = 0;
    // Before the browser has a handle the body just waits in FBody, and DoStartUp sends it.
    if (WebBrowser.HandleAllocated() && vqeWebBrowser::Available()) SendBody();
}

void TagnEditEmailForm::AddFileAttachment(const std::string& vPath) {
    if (vPath.empty()) return;
    AttList.RegisterFileAttachments(vPath);
}

void TagnEditEmailForm::AddAttachmentsBtnClick() {
    TOpenDialog dialog;
    if (dialog.Execute()) AddFileAttachment(dialog.FileName());
}

void TagnEditEmailForm::DoParamsChanged() {
    TagnForm::DoParamsChanged();
    TvqeSession* session = GetSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    StatusBar.SetText(0, user != nullptr ? user->ViewName : std::string());
}

void TagnEditEmailForm::DoStartUp() {
    TagnForm::DoStartUp();
    AddressEdit.SetFocus();
    // Without a browser engine the other fields still work; ReadHtml then gives "" and the
    // empty-body warning appears.
    if (!vqeWebBrowser::Available()) return;
    // Registered before the page is requested and kept in a member, so the registration lasts as
    // long as the form.
    FScripts = agnHTMLTemplates::EditorScripts();
    // The page's words, "loaded" among them, arrive as console messages, so the console is
    // switched on before navigation.
    WebBrowser.SetConsole(true);
    WebBrowser.HandleNeeded();
    // Taken before GoAddress and tested after it, so that SendBody is not called on a form
    // destroyed during that call.
    const std::weak_ptr<agnDBForms::TFormAlive> alive = FAlive;
    try {
        WebBrowser.GoAddress(std::string(agnHTMLTemplates::PageURL));
    } catch (const std::exception& E) {
        // The page may still come: its "loaded" then sends the body.
        prmClasses::LogWriteln("The e-mail editor's page: %s", {std::string(E.what())});
        return;
    }
    if (!alive.expired()) SendBody();
}

// Builds the JSON by hand. Variable text goes through ScriptString, which supplies the quotes, so
// none are written around those values. The "word" values must match SendWord, DraftWord and
// CloseWord, which ConsoleWord compares.
std::string TagnEditEmailForm::PageOptions() {
    using agnHTMLTemplates::ScriptString;
    const std::string language =
        agnHTMLTemplates::EditorLanguage(prmLangs::Langs() != nullptr ? prmLangs::Langs()->CurrentLangName() : "");
    std::string options = "{\"language\":" + ScriptString(language) + ",\"variables\":[]";
    options += ",\"texts\":{\"apply\":\"\",\"close\":\"\",\"variables\":\"\"}";
    options += ",\"fileItems\":[{\"name\":\"agnSend\",\"text\":" + ScriptString(prmLangs::_("Send Email")) +
               ",\"word\":\"send\"},{\"name\":\"agnDraft\",\"text\":" + ScriptString(prmLangs::_("Save Draft")) +
               ",\"word\":\"draft\"},{\"name\":\"agnClose\",\"text\":" + ScriptString(prmLangs::_("Close")) +
               ",\"word\":\"close\"}]";
    // The logged-in user's own e-mail templates.
    std::string templates = "[";
    TvqeSession* session = GetSession();
    // Without a connected session no templates are loaded and the page gets an empty array.
    if (session != nullptr && session->Connected()) {
        TagnHTMLTemplates list;
        list.LoadClassTemplates(agnEditEmail::EmailTemplatesClass);
        for (Int64 i = 0; i < list.Count(); ++i) {
            const TagnHTMLTemplate* item = list.Items(i);
            if (item->User() != session->UserID()) continue;
            // The string starts as "[", length 1, so the first template gets no comma and each
            // later one does.
            if (templates.size() > 1) templates += ",";
            templates +=
                "{\"title\":" + ScriptString(item->Name()) + ",\"content\":" + ScriptString(item->Body()) + "}";
        }
    }
    options += ",\"templates\":" + templates + "]";
    options += ",\"autoFocus\":true";
    options +=
        ",\"afterBody\":" + ScriptString(agnEditEmail::OriginSeparator(prmLangs::_(agnEditEmail::OriginTextMsg)));
    const std::string font = agnHTMLTemplates::EditorIconFont();
    options += ",\"font\":" + ScriptString(font.empty() ? std::string() : "data:font/woff;base64," + font) + "}";
    return options;
}

// Called at start-up, by SetID, by the "loaded" word and by its own timer; whichever first finds
// the page idle sends the body.
void TagnEditEmailForm::SendBody() {
    if (FBodySent) return;
    if (WebBrowser.Busy()) {
        // Retries every 20 ms up to the browser's timeout: with a WaitTimeout() of 1000, tries 0
        // to 49 schedule another call and the next one logs. FBodySent stays false then, so a late
        // "loaded" can still send.
        if (FSendTries++ * 20 < WebBrowser.WaitTimeout())
            QTimer::singleShot(20, WebBrowser.Widget(), [this, alive = std::weak_ptr<agnDBForms::TFormAlive>(FAlive)] {
                if (!alive.expired()) SendBody();
            });
        else
            prmClasses::LogWriteln("The e-mail editor's page did not finish loading");
        return;
    }
    // Set before ExecJS, so a "loaded" handled during the call cannot send the body twice.
    FBodySent = true;
    WebBrowser.ExecJS(PageScript());
}

std::string TagnEditEmailForm::PageScript() {
    return "agnInit(" + PageOptions() + "); agnSetBody(" + agnHTMLTemplates::ScriptString(FBody) + ");";
}

// Only an exact match counts; other console output of the page is ignored. Send ends as mrOk and
// draft as mrYes, which EditHtmlEmail tells apart.
void TagnEditEmailForm::ConsoleWord(const std::string& vText) {
    if (vText == agnHTMLTemplates::LoadedWord)
        SendBody();
    else if (vText == agnEditEmail::SendWord)
        SetModalResult(mrOk);
    else if (vText == agnEditEmail::DraftWord)
        SetModalResult(mrYes);
    else if (vText == agnEditEmail::CloseWord)
        SetModalResult(mrCancel);
}

// Works in two steps: agnCopyContent puts the editor's content into the element "test", then its
// value is read. Both scripts check that their target exists, so a page not yet loaded gives ""
// instead of a script error.
std::string TagnEditEmailForm::ReadHtml() {
    if (!vqeWebBrowser::Available() || !WebBrowser.HandleAllocated()) return {};
    WebBrowser.ExecJS("if (typeof agnCopyContent === \"function\") agnCopyContent();");
    return WebBrowser.EvalJS(
        "(function () { var e = document.getElementById(\"test\"); return e ? e.value : \"\"; })()");
}

void TagnEditEmailForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk && vCloseMode != mrYes) return;
    // Read while the form is still closing, because EditHtmlEmail takes Html() after ShowModal has
    // returned.
    FHtml = ReadHtml();
    TprmValidateItem::Create(!agnClasses::IsValidEmail(AddressEdit.EmailPart()),
                             prmLangs::_(agnEditEmail::InvalidAddressMsg), vkError, &AddressEdit);
    TprmValidateItem::Create(rtl::Trim(SubjectEdit.Text()).empty(), prmLangs::_(agnEditEmail::EmptySubjectMsg),
                             vkWarning, &SubjectEdit);
    // Only blank text counts as empty: "  " warns, while "<p></p>" does not.
    TprmValidateItem::Create(rtl::Trim(FHtml).empty(), prmLangs::_(agnEditEmail::EmptyEmailMsg), vkWarning,
                             &WebBrowser);
}

namespace agnEditEmail {

Int64 EditHtmlEmail(Int64 vID, TEmailEditAction vAction) {
    auto* form = TprmForm::CreateModal<TagnEditEmailForm>();
    form->Init(vID, vAction);
    form->UpdateParams(prmClasses::MakeParams());
    const Integer result = form->ShowModal();
    // Any other way of closing counts as a cancel.
    if (result != mrOk && result != mrYes) return 0;
    const bool send = result == mrOk;
    const std::string address = form->AddressEdit.EmailPart();
    const std::string subject = form->SubjectEdit.Text();
    const std::string body = form->Html();
    const std::string attachments = form->AttList.EnumAttachments();
    return StoreEmail(vID, vAction, send, address, subject, body, attachments);
}

// Each refusal is thrown inside the transaction's function, so the exception leaves through
// InTransaction and undoes the earlier steps too.
Int64 StoreEmail(Int64 vID, TEmailEditAction vAction, bool vSend, const std::string& vAddress,
                 const std::string& vSubject, const std::string& vBody, const std::string& vAttachments) {
    Int64 id = 0;
    agnDBForms::InTransaction([&] {
        TagnAgent& agent = agnDBForms::Agent();
        // An edit with vID 0 is a new e-mail and takes the path below.
        if (vAction == eeaEdit && vID != 0) {
            if (!agent.UpdateEmail(vID, vAddress, vSubject, vBody, vAttachments))
                throw Exception("Cannot save the e-mail \"" + vSubject + "\": it is no draft of yours");
            // The draft is rewritten first so that the new text is what gets sent.
            if (vSend && !agent.SendDraftEmail(vID))
                throw Exception("Cannot send the e-mail \"" + vSubject + "\": it is no draft of yours");
            id = vID;
            return;
        }
        id = vSend ? agent.SendEmail(vAddress, vSubject, vBody, vAttachments)
                   : agent.DraftEmail(vAddress, vSubject, vBody, vAttachments);
        if (id == 0) throw Exception("Cannot save the e-mail \"" + vSubject + "\": the user has no e-mail account");
        if (vAction == eeaReply || vAction == eeaForward) agent.LinkEmails(vID, id, vAction);
    });
    return id;
}

bool DoEditHtmlEmail(Int64 vID, TEmailEditAction vAction) {
    return EditHtmlEmail(vID, vAction) != 0;
}

} // namespace agnEditEmail

namespace {

// The mail grid opens drafts here.
const bool sAgnEditEmailEntryInstalled = [] {
    // Runs during static initialisation; the constant exists only to make this assignment happen.
    agnGrids::EditEmailEntry() = [](Int64 vID, TEmailEditAction vAction) {
        return agnEditEmail::EditHtmlEmail(vID, vAction);
    };
    return true;
}();

} // namespace
