// The HTML template editor.

#include "modules/agenda/agnHTMLTemplates.h"
#include "modules/agenda/agnClasses.h"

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

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>

namespace agnHTMLTemplates {

// The scheme that serves the program's js folder to the page.
std::string EditorScriptsRoot() {
    // No separator is added before "js", so AppPath must already end with one. The result itself
    // has no trailing slash, which is why EditorIconFont starts its own part with "/".
    return prmEngines::Core()->AppPath() + "js";
}

// The editors open at once share one registration of the scheme.
std::shared_ptr<TIeEmbeddedProtocolRegistration> EditorScripts() {
    // Only a weak pointer is kept here, so the registration lives as long as some editor holds it.
    // Once the last holder lets go, lock() gives null and the next call registers the scheme
    // again.
    static std::weak_ptr<TIeEmbeddedProtocolRegistration> shared;
    std::shared_ptr<TIeEmbeddedProtocolRegistration> scripts = shared.lock();
    if (scripts) return scripts;
    const std::string root = EditorScriptsRoot();
    scripts = std::make_shared<TIeEmbeddedProtocolRegistration>(std::string(vqeWebBrowser::FileScheme), root);
    // A failed registration is logged but still returned and shared, so the form opens all the
    // same and callers get a non-null pointer.
    if (scripts->RegStatus() != vqeWebBrowser::S_OK)
        prmClasses::LogWriteln("The HTML editor cannot serve \"%s\" to its page (%d)",
                               {root, static_cast<Integer>(scripts->RegStatus())});
    shared = scripts;
    return scripts;
}

// The skin's icon font as Base64; "" when it cannot be read.
std::string EditorIconFont() {
    // Binary mode keeps the font's bytes untranslated on Windows. A missing file is no error here:
    // the stream yields nothing and the empty result tells EditorOptions to send no font.
    std::ifstream in(EditorScriptsRoot() + "/tinymce/skins/lightgray/fonts/tinymce.woff", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() ? std::string() : rtl::Base64Encode(bytes.data(), bytes.size());
}

} // namespace agnHTMLTemplates

namespace agnHTMLTemplates {

std::string EditorLanguage(const std::string& vLanguageName) {
    const std::string name = rtl::LowerCase(vLanguageName);
    if (name == "arabic") return "ar";
    if (name == "french") return "fr";
    if (name == "turkey") return "tr";
    return "en";
}

std::string ScriptString(std::string_view vText) {
    std::string out = "\"";
    for (size_t i = 0; i < vText.size(); ++i) {
        // Unsigned, because a UTF-8 byte from 0x80 up would be negative as a signed char: it would
        // pass the "below 0x20" test and never equal 0xE2.
        const unsigned char c = static_cast<unsigned char>(vText[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '<':
            out += "\\u003c";
            break;
        case '>':
            out += "\\u003e";
            break;
        case '&':
            out += "\\u0026";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else if (c == 0xE2 && i + 2 < vText.size() && static_cast<unsigned char>(vText[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(vText[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(vText[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line in older script engines.
                out += static_cast<unsigned char>(vText[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the two bytes already consumed with 0xE2; the loop's own step then moves
                // past 0xE2 itself.
                i += 2;
            } else {
                // Everything else is copied byte by byte, so multi-byte UTF-8 text such as Arabic
                // passes through unchanged.
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string EditorOptions(Integer vClass, const std::string& vLanguage, const std::string& vFont) {
    std::string variables = "[";
    for (const THtplVariable* variable : agnClasses::HtplVariables()->ClassVariables(vClass)) {
        // A size above 1 means an entry already follows the opening bracket, so the first variable
        // gets no comma and a class without variables gives "[]".
        if (variables.size() > 1) variables += ",";
        variables +=
            "{\"name\":" + ScriptString(variable->Name()) + ",\"title\":" + ScriptString(variable->Title()) + "}";
    }
    variables += "]";
    std::string options = "{\"language\":" + ScriptString(vLanguage) + ",\"variables\":" + variables;
    options += ",\"texts\":{\"apply\":" + ScriptString(prmLangs::_("Apply")) +
               ",\"close\":" + ScriptString(prmLangs::_("Close")) +
               ",\"variables\":" + ScriptString(prmLangs::_("Variables")) + "}";
    // The data address prefix is added only to a real font; otherwise "font" is an empty string,
    // not a prefix with no data.
    options += ",\"font\":" + ScriptString(vFont.empty() ? std::string() : "data:font/woff;base64," + vFont) + "}";
    return options;
}

} // namespace agnHTMLTemplates

TagnHTMLTemplatesForm::TagnHTMLTemplatesForm() : FAlive(std::make_shared<agnDBForms::TFormAlive>()) {
    vqeDialogControls::Frame(*this, "agnHTMLTemplatesForm", agnHTMLTemplates::Caption, 860, 600, false);

    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetLabelStyle(elsLabel);
    NameEdit.SetLabelWidth(80);
    NameEdit.SetLabelText("الاسم");
    NameEdit.SetBounds(8, 8, 844, 24);
    NameEdit.SetAlign(alTop);
    NameEdit.SetTabOrder(0);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 578, 860, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 200;
    StatusBar.AddPanel().Spring = true;

    Browser.SetName("Browser");
    Browser.SetParent(this);
    Browser.SetBounds(0, 32, 860, 546);
    Browser.SetAlign(alClient);
    Browser.SetTabOrder(1);
    // The handler holds a weak pointer, so it does not keep FAlive going and can tell when the
    // form is being torn down.
    Browser.OnConsoleMessage = [this, alive = std::weak_ptr<agnDBForms::TFormAlive>(FAlive)](
                                   TvqeCustomWebBrowser*, const TvqeConsoleMessage& Message) {
        if (alive.expired()) return;
        // Acted on once the engine's signal has returned.
        const std::string text = Message.MessageText;
        // The text is captured by value because Message belongs to the callback. Queuing under
        // this form lets the destructor remove calls still waiting, and the second check covers
        // one that runs after FAlive is gone.
        TThread::Queue(this, [this, alive, text] {
            if (!alive.expired()) ConsoleWord(text);
        });
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnHTMLTemplatesForm::~TagnHTMLTemplatesForm() {
    BeforeDestruction();
    // Dropped before anything else is taken apart, so every pending callback that checks it finds
    // it expired and leaves the form alone.
    FAlive.reset();
    TThread::RemoveQueuedEvents(this);
    Browser.OnConsoleMessage = nullptr;
    // The controls are members of this form, so they are detached here before C++ destroys them,
    // ahead of the base class that was their parent.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &Browser, &StatusBar})
        control->SetParent(nullptr);
    FScripts.reset();
}

void TagnHTMLTemplatesForm::SetHTMLTemplate(TagnHTMLTemplate* Value) {
    // Only the pointer is kept, so the template must outlive the form. Set it before the page
    // loads: SendBody reads the class and body once, and a later change would reach only the name
    // box.
    FTemplate = Value;
    NameEdit.SetText(Value != nullptr ? Value->Name() : std::string());
}

void TagnHTMLTemplatesForm::DoParamsChanged() {
    TagnForm::DoParamsChanged();
    TvqeSession* session = GetSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    StatusBar.SetText(0, user != nullptr ? user->ViewName : std::string());
}

void TagnHTMLTemplatesForm::DoStartUp() {
    TagnForm::DoStartUp();
    if (!vqeWebBrowser::Available()) return;
    // Must come before GoAddress, since the page's address uses this scheme. Holding the pointer
    // in the form keeps the scheme registered while the page is open.
    FScripts = agnHTMLTemplates::EditorScripts();
    for (const std::string_view file : {agnHTMLTemplates::ScriptPath, agnHTMLTemplates::PagePath}) {
        // With an error code the check does not throw. A missing file is only logged, and the page
        // is still requested.
        std::error_code error;
        if (!std::filesystem::is_regular_file(prmEngines::Core()->AppPath() + std::string(file), error))
            prmClasses::LogWriteln("The HTML editor finds no \"%s\" beside the program", {std::string(file)});
    }
    // Turned on before the navigation so that the page's "loaded" word is not missed.
    Browser.SetConsole(true);
    Browser.HandleNeeded();
    // A local copy, because the form may be gone when GoAddress returns; from there on no member
    // is touched until this has been checked.
    const std::weak_ptr<agnDBForms::TFormAlive> alive = FAlive;
    try {
        Browser.GoAddress(std::string(agnHTMLTemplates::PageURL));
    } catch (const std::exception& E) {
        // The page may still come: its "loaded" then sends the body.
        prmClasses::LogWriteln("The HTML editor's page: %s", {std::string(E.what())});
        return;
    }
    if (!alive.expired()) SendBody();
}

void TagnHTMLTemplatesForm::ConsoleWord(const std::string& vText) {
    // Words other than these three are ignored, so ordinary console output from the page has no
    // effect.
    if (vText == agnHTMLTemplates::LoadedWord)
        SendBody();
    else if (vText == agnHTMLTemplates::ApplyWord)
        SetModalResult(mrOk);
    else if (vText == agnHTMLTemplates::CloseWord)
        SetModalResult(mrCancel);
}

void TagnHTMLTemplatesForm::SendBody() {
    // Both the page's "loaded" word and the end of DoStartUp lead here, as do the retries. Sending
    // twice would overwrite what the user has typed.
    if (FBodySent) return;
    // The page's load event may come before the browser counts the page as
    // loaded, and a script is refused until then: tried again shortly, for
    // the browser's wait at most.
    if (Browser.Busy()) {
        // Each retry stands for 20 ms: with a wait of 1000, tries 0 to 49 set a timer and the next
        // one logs. The browser's widget is the timer's context, so Qt drops the timer if the
        // widget is destroyed.
        if (FSendTries++ * 20 < Browser.WaitTimeout())
            QTimer::singleShot(20, Browser.Widget(), [this, alive = std::weak_ptr<agnDBForms::TFormAlive>(FAlive)] {
                if (!alive.expired()) SendBody();
            });
        else
            prmClasses::LogWriteln("The HTML editor's page did not finish loading");
        return;
    }
    // Set before the script runs, so a call that arrives meanwhile returns at once.
    FBodySent = true;
    const std::string language =
        agnHTMLTemplates::EditorLanguage(prmLangs::Langs() != nullptr ? prmLangs::Langs()->CurrentLangName() : "");
    const std::string options = agnHTMLTemplates::EditorOptions(FTemplate != nullptr ? FTemplate->ClassID() : 0,
                                                                language, agnHTMLTemplates::EditorIconFont());
    const std::string body = FTemplate != nullptr ? FTemplate->Body() : std::string();
    // Both calls go in one script so that the editor is set up before it gets the body.
    Browser.ExecJS("agnInit(" + options + "); agnSetBody(" + agnHTMLTemplates::ScriptString(body) + ");");
}

std::string TagnHTMLTemplatesForm::ReadHtml() {
    // Checking for the handle avoids asking for content from a browser window that was never
    // created.
    if (!vqeWebBrowser::Available() || !Browser.HandleAllocated()) return {};
    // The typeof test keeps the script from failing on a page that has not defined the function;
    // the next line then reads whatever the input holds.
    Browser.ExecJS("if (typeof agnCopyContent === \"function\") agnCopyContent();");
    return Browser.EvalJS("(function () { var e = document.getElementById(\"test\"); return e ? e.value : \"\"; })()");
}

void TagnHTMLTemplatesForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // DoAcceptClose saves this copy and does not ask the page again, so what is checked here is
    // what is saved.
    FHtml = ReadHtml();
    // The first argument is true when the value is bad. Trimming makes a name of blanks alone
    // count as empty.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_(agnHTMLTemplates::EmptyNameMsg), vkWarning,
                             &NameEdit);
    TprmValidateItem::Create(rtl::Trim(FHtml).empty(), prmLangs::_(agnHTMLTemplates::EmptyHtmlMsg), vkWarning,
                             &Browser);
}

void TagnHTMLTemplatesForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TagnForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || vCloseMode != mrOk || FTemplate == nullptr) return;
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) throw Exception("The agenda is not open: log in to save the template");
    const std::string name = rtl::Trim(NameEdit.Text());
    // The save comes before the object is changed, so if it throws, the template keeps its old
    // name and body. The name is saved trimmed, the HTML as read.
    agent->UpdateHTMLTemplate(FTemplate->ID(), FTemplate->ClassID(), name, FHtml);
    FTemplate->SetName(name);
    FTemplate->SetBody(FHtml);
}

namespace agnHTMLTemplates {

bool DoEditHtmlTemplate(Integer vClass) {
    // A local object with ID 0 is enough, because the modal call returns before it goes out of
    // scope.
    TagnHTMLTemplate htmlTemplate(0, vClass, 0, {}, {});
    return DoEditHtmlTemplate(&htmlTemplate);
}

bool DoEditHtmlTemplate(TagnHTMLTemplate* vTemplate) {
    if (vTemplate == nullptr) return false;
    auto* form = TprmForm::CreateModal<TagnHTMLTemplatesForm>();
    // Given before the form is shown, as the page's start-up takes the body from it.
    form->SetHTMLTemplate(vTemplate);
    form->UpdateParams(prmClasses::MakeParams());
    return form->ShowModal() == mrOk;
}

} // namespace agnHTMLTemplates
