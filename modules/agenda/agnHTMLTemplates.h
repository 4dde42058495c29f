#pragma once

// The HTML template editor: a name and TinyMCE 4 in the embedded browser.
// The page (js/agenda/htmleditor.html) and the editor (js/tinymce) lie beside
// the program and reach the browser through its file scheme, which serves the
// js folder while an editor is open. The page is fixed text: what changes
// (the editor's language, the template class's variables for the Insert menu,
// the captions, the body) goes to it as JSON values through ExecJS once it
// has loaded (its console word "loaded" or the end of the navigation, and
// the browser no longer busy), so no text of a body is ever read as script.
// The console words "apply" and "close" (the editor's File menu) close the
// form as confirmed or cancelled. Without the engine the browser says so and
// the form edits the name alone. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/pmrStatusBar.h"

#include <memory>
#include <string>
#include <string_view>

class TagnHTMLTemplate;
class TIeEmbeddedProtocolRegistration;

namespace agnHTMLTemplates {

inline constexpr std::string_view Caption = "نموذج";
inline constexpr std::string_view EmptyNameMsg = "agenda->msgEmptyName";
inline constexpr std::string_view EmptyHtmlMsg = "agenda->msgEmptyEmail";
// What the page writes to its console.
inline constexpr std::string_view ApplyWord = "apply";
inline constexpr std::string_view CloseWord = "close";
inline constexpr std::string_view LoadedWord = "loaded";
// The editor script's and the page's places under the program's folder, and
// the page's address (the scheme serves the js folder).
inline constexpr std::string_view ScriptPath = "js/tinymce/tinymce.min.js";
inline constexpr std::string_view PagePath = "js/agenda/htmleditor.html";
inline constexpr std::string_view PageURL = "vqe://agenda/htmleditor.html";

// The editor's language for a user-interface language name: "arabic" "ar",
// "french" "fr", "turkey" "tr" (any letter case), anything else "en".
std::string EditorLanguage(const std::string& vLanguageName);
// The text as a JSON string that may stand inside a script element: quotes,
// backslashes and control characters escaped, "<", ">", "&" and the line and
// paragraph separators as \u escapes.
std::string ScriptString(std::string_view vText);
// The page's options for a template class as a JSON object: the editor's
// language, the class's registered variables (name and title) in
// registration order, the captions of Apply, Close and Variables, and the
// icon font's data address (none when vFont is empty).
std::string EditorOptions(Integer vClass, const std::string& vLanguage, const std::string& vFont);
// The program's js folder, which the editor pages load from.
std::string EditorScriptsRoot();
// The scheme serving that folder to the pages; the editors open at once
// (the template editor, the e-mail compose form) share it.
std::shared_ptr<TIeEmbeddedProtocolRegistration> EditorScripts();
// The skin's icon font as Base64; "" when it cannot be read.
std::string EditorIconFont();

} // namespace agnHTMLTemplates

class TagnHTMLTemplatesForm : public TagnForm {
public:
    TagnHTMLTemplatesForm();
    ~TagnHTMLTemplatesForm() override;
    std::string ClassName() const override { return "TagnHTMLTemplatesForm"; }

    TagnHTMLTemplate* HTMLTemplate() const { return FTemplate; }
    // Shows the template's name; its body goes to the page once it is up.
    // Not owned.
    void SetHTMLTemplate(TagnHTMLTemplate* Value);
    // The editor's content, copied into the page's hidden input "test" and
    // read back from it; "" without a page.
    std::string ReadHtml();
    // The HTML read when the form was confirmed.
    const std::string& Html() const { return FHtml; }
    // Whether the page said it was up and was handed the body.
    bool BodySent() const { return FBodySent; }

    TprmEdit NameEdit;
    TvqeWebBrowser Browser;
    // Panel 0 shows the logged-in user's name.
    TpmrStatusBar StatusBar;

protected:
    void DoParamsChanged() override;
    // Turns on the console and loads the editor page.
    void DoStartUp() override;
    // OK: the HTML is read; an empty name or HTML is a warning.
    void DoInitCloseValidators(Integer vCloseMode) override;
    // An accepted OK saves the template (UpdateHTMLTemplate) and the
    // template object takes the name and the HTML.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void ConsoleWord(const std::string& vText);
    void SendBody();

    TagnHTMLTemplate* FTemplate = nullptr;
    std::string FHtml;
    bool FBodySent = false;
    Integer FSendTries = 0;
    // Serves js/ of the program's folder to the page while an editor lives.
    std::shared_ptr<TIeEmbeddedProtocolRegistration> FScripts;
    std::shared_ptr<agnDBForms::TFormAlive> FAlive;
};

namespace agnHTMLTemplates {

// A new empty template of the class in the editor; true when confirmed
// and saved.
bool DoEditHtmlTemplate(Integer vClass);
// The template in the editor; true when confirmed and saved (the template
// then holds the new name and body).
bool DoEditHtmlTemplate(TagnHTMLTemplate* vTemplate);

} // namespace agnHTMLTemplates
