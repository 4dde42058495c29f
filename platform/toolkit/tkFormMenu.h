#pragma once

// The form menu: the commands a window adds to its window menu (what a
// system menu would hold). Qt windows have no such menu, so each form
// that wants one keeps a TFormMenu: entries with command numbers, shown as a
// popup menu (Alt+Space on a framework form) and run through OnCommand.

#include "platform/toolkit/tkMenus.h"

#include <functional>
#include <string>

class TFormMenu {
public:
    TFormMenu();
    ~TFormMenu();
    TFormMenu(const TFormMenu&) = delete;
    TFormMenu& operator=(const TFormMenu&) = delete;

    void AppendSeparator();
    void Append(Cardinal Command, const std::string& Caption);
    // The entries as menu items: a separator's caption is "-", a command's
    // Tag its number.
    TMenuItem& Items() { return FMenu.Items(); }
    int Count() { return FMenu.Items().Count(); }
    void Clear() { FMenu.Items().Clear(); }
    void Popup(Integer X, Integer Y) { FMenu.Popup(X, Y); }
    // Runs the command's entry: OnCommand, true when it handled the number.
    bool Command(Cardinal Command);

    std::function<bool(Cardinal Command)> OnCommand;

private:
    TPopupMenu FMenu;
};

namespace tkFormMenu {
// A new command number, unique in the process (the numbers menu items carry).
Cardinal NewCommand();
} // namespace tkFormMenu
