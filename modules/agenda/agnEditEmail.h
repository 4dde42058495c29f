#pragma once

// The e-mail compose form: a new e-mail, a draft edited, or an e-mail
// answered or forwarded, its body in TinyMCE on the HTML editor's page
// (js/agenda/htmleditor.html, agnHTMLTemplates.h). Everything the page gets
// (the body, the user's e-mail templates, the captions) goes to it as JSON
// values through ExecJS once it has loaded, so no text of a message runs as
// script. The File menu's "send", "draft" and "close" close the form as
// sent (OK), saved as a draft (Yes) or cancelled; the address must be valid
// for either of the first two, an empty subject or body only warns. Images
// chosen in the editor's image dialog are addresses: nothing is uploaded.
// Main thread only.

#include "modules/agenda/agnClassesEmail.h"
#include "modules/agenda/agnCtrls.h"
#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TIeEmbeddedProtocolRegistration;

namespace agnEditEmail {

inline constexpr std::string_view Caption = "رسالة";
inline constexpr const char* InvalidAddressMsg = "agenda->msgInvalidAddress";
inline constexpr const char* EmptySubjectMsg = "agenda->msgEmptySubject";
inline constexpr const char* EmptyEmailMsg = "agenda->msgEmptyEmail";
inline constexpr const char* ReplyMsg = "agenda->msgReply";
inline constexpr const char* ForwardMsg = "agenda->msgForward";
inline constexpr const char* OriginTextMsg = "agenda->msgOriginText";
inline constexpr std::string_view SendWord = "send";
inline constexpr std::string_view DraftWord = "draft";
inline constexpr std::string_view CloseWord = "close";
// The user's own e-mail templates.
inline constexpr Integer EmailTemplatesClass = 10;

// The separator put above an answered or forwarded body: "<br><br><p>", 53
// hyphens, the original-text caption, "</p>".
std::string OriginSeparator(const std::string& vCaption);
// The subject of an answer or a forward: "<caption>: <subject>".
std::string PrefixedSubject(const std::string& vCaption, const std::string& vSubject);

// The e-mail vID (0: a new one) in the form for the action; once sent or
// saved as a draft, stored (committed) and true; false when cancelled,
// nothing written.
bool DoEditHtmlEmail(Int64 vID, TEmailEditAction vAction);
// The same, answering the e-mail written (0 when cancelled).
Int64 EditHtmlEmail(Int64 vID, TEmailEditAction vAction);
// What a closed form stores, in one transaction level: a draft vID rewritten
// (and sent when vSend), else a new e-mail sent or saved as a draft and, for
// an answer or a forward, linked to vID. The e-mail's id; raises, nothing
// written, when the store refuses.
Int64 StoreEmail(Int64 vID, TEmailEditAction vAction, bool vSend, const std::string& vAddress,
                 const std::string& vSubject, const std::string& vBody, const std::string& vAttachments);

} // namespace agnEditEmail

class TagnEditEmailForm : public TagnForm {
public:
    TagnEditEmailForm();
    ~TagnEditEmailForm() override;
    std::string ClassName() const override { return "TagnEditEmailForm"; }

    // The e-mail and the action, before the form starts.
    void Init(Int64 vID, TEmailEditAction vAction);
    // The e-mail's address, subject and body (no attachments); the page anew.
    void SetID(Int64 vID);
    // The editor's content through the page's hidden input "test"; "" without a page.
    std::string ReadHtml();
    // The options the page gets: language, the File menu, the user's
    // templates, focus, the separator above a body, the icon font.
    std::string PageOptions();
    // The script that hands the page its options and the body.
    std::string PageScript();
    // Adds a file from disk to the attachment list (id 0, the full path).
    void AddFileAttachment(const std::string& vPath);
    void AddAttachmentsBtnClick();

    const std::string& Html() const { return FHtml; }
    const std::string& Body() const { return FBody; }
    Int64 ID() const { return FID; }
    TEmailEditAction Action() const { return FAction; }
    bool BodySent() const { return FBodySent; }

    TagnCtsEmailsEdit AddressEdit;
    TprmEdit SubjectEdit;
    std::unique_ptr<TagnAttathemtsList> AttListOwned;
    TagnAttathemtsList& AttList;
    TButton AddAttachmentsBtn;
    TprmLabel BodyLbl;
    TvqeWebBrowser WebBrowser;
    TpmrStatusBar StatusBar;

protected:
    void DoParamsChanged() override;
    void DoStartUp() override;
    // Send and draft: the HTML read, the address checked, an empty subject
    // or HTML a warning.
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void ConsoleWord(const std::string& vText);
    void SendBody();

    Int64 FID = 0;
    TEmailEditAction FAction = eeaEdit;
    std::string FBody;
    std::string FHtml;
    bool FBodySent = false;
    Integer FSendTries = 0;
    std::shared_ptr<TIeEmbeddedProtocolRegistration> FScripts;
    std::shared_ptr<agnDBForms::TFormAlive> FAlive;
};
