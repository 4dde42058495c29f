#pragma once

// Message functions: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// What module code calls to tell or ask the user: each translates its text
// (MsgNotice shows it as given) and hands it to the process-wide message
// boxer (prmClasses::MsgBox), which answers the default choice when no
// screen is installed or while it is locked.

#include "framework/engines/prmEnginesCore.h"

class TControl;

namespace prmEngines {

// True on OK.
bool MsgOk(std::string_view vMsg);
// The translation of vMsg, then a blank and vText formatted with vArgs.
bool MsgOk(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs);
bool MsgInformation(std::string_view vMsg);
bool MsgInformation(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs);
// True on Cancel and when the dialog is closed without a button.
bool MsgCancel(std::string_view vMsg);
bool MsgYes(std::string_view vMsg);
// True on No and when the dialog is closed without a button.
bool MsgNo(std::string_view vMsg);
bool MsgWarning(std::string_view vMsg);
bool MsgError(std::string_view vMsg);
bool MsgError(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs);
// The same; afterwards vControl, when given, receives the focus.
bool MsgError(std::string_view vMsg, TControl* vControl);
bool MsgError(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs, TControl* vControl);
bool MsgStop(std::string_view vMsg);
bool MsgStop(std::string_view vMsg, std::string_view vText, const std::vector<FormatArg>& vArgs);
// Shows vMsg as given, not translated.
bool MsgNotice(const std::string& vMsg);
void MsgShow(std::string_view vMsg);
// The modal result of the button pressed.
Integer MsgCustom(std::string_view vMsg, TMsgChoices vChoices, TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice,
                  TMsgKind vKind);
// True on OK; vResult holds the edit's text in any case.
bool MsgInput(std::string& vResult, std::string_view vMsg);
// The text is translated by the dialog.
bool MsgPassword(std::string& vResult, const std::string& vMsg);
// The typed text when OK was pressed, else empty.
std::string MsgPassword(const std::string& vMsg);

// vSender nullptr: the boxer itself.
void ShowStatus(const std::string& vMsg, const TObject* vSender = nullptr);
void ShowStatus(std::string_view vFmt, const std::vector<FormatArg>& vArgs, const TObject* vSender);
void AppendStatus(const std::string& vMsg, const TObject* vSender = nullptr);
void HideStatus(const TObject* vSender = nullptr);

} // namespace prmEngines
