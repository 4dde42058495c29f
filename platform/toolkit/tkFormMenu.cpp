/*
 * Builds a popup menu of numbered commands; a click hands its item's Tag to Command, which passes
 * it to OnCommand.
 */
#include "platform/toolkit/tkFormMenu.h"

#include <atomic>

TFormMenu::TFormMenu() = default;
TFormMenu::~TFormMenu() = default;

void TFormMenu::AppendSeparator() {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption("-");
    FMenu.Items().Add(std::move(item));
}

void TFormMenu::Append(Cardinal Command, const std::string& Caption) {
    auto item = std::make_unique<TMenuItem>();
    item->SetCaption(Caption);
    item->SetTag(Command);
    item->OnClick = [this](TMenuItem* Sender) { this->Command(Cardinal(Sender->Tag())); };
    FMenu.Items().Add(std::move(item));
}

bool TFormMenu::Command(Cardinal Command) {
    return OnCommand && OnCommand(Command);
}

namespace tkFormMenu {

Cardinal NewCommand() {
    // Numbers start at 1, and the atomic counter keeps threads from drawing the same one.
    static std::atomic<Cardinal> next{1};
    return next++;
}

} // namespace tkFormMenu
