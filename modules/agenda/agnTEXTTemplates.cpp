// The text template editor.

#include "modules/agenda/agnTEXTTemplates.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <initializer_list>
#include <memory>

// Edits the name and the message of one template and saves it on OK. DoEditTextTemplate hands the
// template to SetTextTemplate, which fills the two edits and builds the variables menu for its
// class; a click in the menu inserts the variable into the message. On closing,
// DoInitCloseValidators raises the warnings and DoAcceptClose writes through the agent, then
// updates the template object. The form only borrows that object, so it has to outlive the modal
// call.
TagnTEXTTemplatesForm::TagnTEXTTemplatesForm() {
    vqeDialogControls::Frame(*this, "agnTEXTTemplatesForm", agnTEXTTemplates::Caption, 420, 300, true);

    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetLabelStyle(elsLabel);
    NameEdit.SetLabelWidth(60);
    NameEdit.SetLabelText("الاسم");
    NameEdit.SetBounds(8, 8, 404, 24);
    NameEdit.SetTabOrder(0);

    MessageEdit.SetName("MessageEdit");
    MessageEdit.SetParent(this);
    MessageEdit.SetBounds(8, 40, 404, 208);
    MessageEdit.SetWordWrap(true);
    MessageEdit.SetTabOrder(1);
    // The variables in place of the edit's own menu.
    if (QPlainTextEdit* memo = MessageEdit.Memo()) {
        // Qt emits customContextMenuRequested only under this policy; under the default one the
        // memo would open its own menu.
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        // With memo as the context object too, the connection ends together with the widget.
        QObject::connect(memo, &QWidget::customContextMenuRequested, memo, [this, memo](const QPoint& vAt) {
            const QPoint at = memo->mapToGlobal(vAt);
            VariablesMenu.SetPopupComponent(&MessageEdit);
            VariablesMenu.Popup(at.x(), at.y());
        });
    }

    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 260, 104, 292});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(2);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, 260, 206, 292});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(3);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnTEXTTemplatesForm::~TagnTEXTTemplatesForm() {
    BeforeDestruction();
    // The controls are members and are destroyed before the base class, so they are taken out of
    // the form first.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &MessageEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TagnTEXTTemplatesForm::SetTextTemplate(TagnHTMLTemplate* Value) {
    FTemplate = Value;
    NameEdit.SetText(Value != nullptr ? Value->Name() : std::string());
    MessageEdit.SetText(Value != nullptr ? Value->Body() : std::string());
    // Cleared before the null test, so the entries of an earlier template's class do not stay
    // behind.
    VariablesMenu.Items().Clear();
    if (Value == nullptr) return;
    for (const THtplVariable* variable : agnClasses::HtplVariables()->ClassVariables(Value->ClassID())) {
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption(variable->Title());
        // The name is captured by value, so the entry does not need the variable object when it is
        // clicked.
        item->OnClick = [this, name = variable->Name()](TMenuItem*) { InsertVariable(name); };
        VariablesMenu.Items().Add(std::move(item));
    }
}

void TagnTEXTTemplatesForm::InsertVariable(const std::string& vName) {
    QPlainTextEdit* memo = MessageEdit.Memo();
    if (memo == nullptr) return;
    // textCursor returns a copy, but inserting through it changes the memo's document itself. A
    // variable named Total goes in as %Total%.
    memo->textCursor().insertText(QString::fromStdString("%" + vName + "%"));
}

void TagnTEXTTemplatesForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    // Cancel and other ways of closing raise no warnings.
    if (vCloseMode != mrOk) return;
    // The first argument is the condition that raises the warning. Trimmed, a name made of blanks
    // counts as empty.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_(agnTEXTTemplates::EmptyNameMsg), vkWarning,
                             &NameEdit);
    TprmValidateItem::Create(rtl::Trim(MessageEdit.Text()).empty(), prmLangs::_(agnTEXTTemplates::EmptyTextMsg),
                             vkWarning, &MessageEdit);
}

void TagnTEXTTemplatesForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TagnForm::DoAcceptClose(vCloseMode, vCanClose);
    // The base class may already have refused the close; nothing may be saved while the editor
    // stays open.
    if (!vCanClose || vCloseMode != mrOk || FTemplate == nullptr) return;
    TagnAgent* agent = agnAgent();
    // Thrown before anything is written, so the template object keeps its former name and body.
    if (agent == nullptr) throw Exception("The agenda is not open: log in to save the template");
    const std::string name = rtl::Trim(NameEdit.Text());
    // The message is saved as typed, with its outer blanks and line breaks; only the name is
    // trimmed.
    const std::string text = MessageEdit.Text();
    agent->UpdateHTMLTemplate(FTemplate->ID(), FTemplate->ClassID(), name, text);
    // The object changes after the agent's call, so if that call throws it still holds the former
    // values.
    FTemplate->SetName(name);
    FTemplate->SetBody(text);
}

namespace agnTEXTTemplates {

bool DoEditTextTemplate(Integer vClass) {
    // A local object is enough: the call below returns only after the window has closed, and what
    // lasts is what the agent saved.
    TagnHTMLTemplate textTemplate(0, vClass, 0, {}, {});
    return DoEditTextTemplate(&textTemplate);
}

bool DoEditTextTemplate(TagnHTMLTemplate* vTemplate) {
    if (vTemplate == nullptr) return false;
    auto* form = TprmForm::CreateModal<TagnTEXTTemplatesForm>();
    form->SetTextTemplate(vTemplate);
    form->UpdateParams(prmClasses::MakeParams());
    return form->ShowModal() == mrOk;
}

} // namespace agnTEXTTemplates
