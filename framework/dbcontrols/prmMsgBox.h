#pragma once

// The client's message box, and the framework-wide settings its unit makes
// when the library loads.
//
// TprmMsgBox builds the framework's message dialogs from the framework's own
// controls: a framework button per choice, captioned with the translation of
// "prim->" and the choice's name in the current language, else the choice's
// standard caption in that language (ChoiceCaption), and carrying the
// application's icon of that name without its prefix ("Yes", "No", "OK" ...),
// and a framework edit
// without a label for input. When the library loads, one TprmMsgBox is made
// and becomes the application's message box unless another one is installed
// already; it is freed when the library unloads. Before it, the typed-value
// grid column (TprmTypedColumn) is registered with the grid's column classes,
// so streamed grids create it by name. The framework's popup menus become
// toolbar-pack menus (TprmTBXPopupMenu) and the clipboard format "SQL Item"
// is registered then too, its number in prmSQL::CF_SQLITEM.

#include "framework/engines/prmEngines.h"

#include <memory>
#include <string>

class TprmMsgBox : public TMsgBox {
public:
    std::string ClassName() const override { return "TprmMsgBox"; }

    std::unique_ptr<TButton> CreateButton(TMsgChoice vChoice) override;
    std::unique_ptr<TEdit> CreateEdit() override;
    std::unique_ptr<TMsgForm> CreateForm(TMsgKind vKind) override { return TMsgBox::CreateForm(vKind); }

    // The icon name of a choice: its name less the "mc" prefix.
    static std::string ChoiceIconName(TMsgChoice vChoice);
    // A button's caption: the store's translation of "prim->" and the
    // choice's name in the current language when it has one, else the
    // standard caption of that language (English for any language but
    // Arabic); with no language chosen, the Arabic one, the language the
    // client's own texts are written in.
    static std::string ChoiceCaption(TMsgChoice vChoice);
    // "موافق" or "OK", "إلغاء" or "Cancel" ...
    static std::string StandardCaption(TMsgChoice vChoice, bool vArabic);
};

namespace prmMsgBox {
// The box the library made when it loaded (nullptr after it unloaded).
TprmMsgBox* MsgBox();
// When the library loads: the typed-value column registered, the popup menu
// class set to the toolbar pack's, the box made (not yet answering) and the
// "SQL Item" format registered.
void PrepareMsgBox();
// The program's start-up: the box made and installed as the message boxer's
// implementation when it has none; safe to call again. Loading the library
// alone installs nothing, so a program that links it (a test program among
// them) shows no modal box it did not ask for.
void InitMsgBox();
} // namespace prmMsgBox
