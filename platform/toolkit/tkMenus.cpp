/*
 * Keeps a tree of menu items and, on each Popup, turns it into a fresh QMenu. TPopupMenu owns a
 * nameless root item; BuildMenu walks down from it and copies the visible items into Qt actions
 * and submenus. Control comes back through each action's triggered signal, which calls the item's
 * Click. The items hold the lasting state: a change made to them shows at the next Popup, not in a
 * menu already built.
 */
#include "platform/toolkit/tkMenus.h"

#include "platform/rtl/rtlUnicode.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>

// ---------------------------------------------------------------- TMenuItem

TMenuItem::~TMenuItem() = default;

// Item must not be null. The returned pointer stays good when FItems grows, since the vector moves
// only the owning pointers, not the items.
TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
    Item->FParent = this;
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

// Searches depth first: an item's whole subtree comes before its next sibling. The item Find is
// called on is not compared itself.
TMenuItem* TMenuItem::Find(const std::string& vName) const {
    // Items start with an empty name, so an empty vName would otherwise stand for whichever
    // unnamed item came first.
    if (vName.empty()) return nullptr;
    for (const auto& item : FItems) {
        if (rtl::SameText(item->Name(), vName)) return item.get();
        if (TMenuItem* found = item->Find(vName)) return found;
    }
    return nullptr;
}

void TMenuItem::Click() {
    // The mark changes before OnClick runs, so the handler reads the new state from Checked.
    if (FAutoCheck) FChecked = !FChecked;
    if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------- TPopupMenu

namespace {

Qt::Key QtKeyOf(int VirtualKey) {
    // Qt numbers the keys for A to Z and 0 to 9 by their ASCII codes, so these values pass through
    // unchanged.
    if ((VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9'))
        return Qt::Key(VirtualKey);
    // Both ranges run without gaps from F1 to F24: 0x74 is 4 past 0x70 and gives Qt::Key_F5.
    if (VirtualKey >= 0x70 && VirtualKey <= 0x87) return Qt::Key(Qt::Key_F1 + (VirtualKey - 0x70));
    switch (VirtualKey) {
    case 0x08:
        return Qt::Key_Backspace;
    case 0x09:
        return Qt::Key_Tab;
    case 0x0D:
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x20:
        return Qt::Key_Space;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    case 0x2D:
        return Qt::Key_Insert;
    case 0x2E:
        return Qt::Key_Delete;
    default:
        return Qt::Key_unknown;
    }
}

// The low byte is the key and the bits above it the modifiers: 0x4053 splits into 0x53, the letter
// S, and 0x4000, giving Ctrl+S. A key QtKeyOf does not know gives an empty sequence, even with
// modifiers set.
QKeySequence SequenceOf(Integer ShortCut) {
    const Qt::Key key = QtKeyOf(ShortCut & 0xFF);
    if (ShortCut == 0 || key == Qt::Key_unknown) return {};
    Qt::KeyboardModifiers modifiers;
    if (ShortCut & 0x2000) modifiers |= Qt::ShiftModifier;
    if (ShortCut & 0x4000) modifiers |= Qt::ControlModifier;
    if (ShortCut & 0x8000) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

// Adds the visible items of Parent to Menu; a click reaches the item only
// while the menu that shows it is alive.
void BuildMenu(QMenu* Menu, TMenuItem& Parent) {
    for (int i = 0; i < Parent.Count(); ++i) {
        TMenuItem* item = Parent.Items(i);
        if (!item->Visible()) continue;
        // Tested before Count, so a line's own items, if it had some, are not shown.
        if (item->IsLine()) {
            Menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromStdString(item->Caption());
        if (item->Count() > 0) {
            QMenu* sub = Menu->addMenu(caption);
            sub->setObjectName(QString::fromStdString(item->Name()));
            sub->setEnabled(item->Enabled());
            BuildMenu(sub, *item);
            continue;
        }
        QAction* action = Menu->addAction(caption);
        action->setObjectName(QString::fromStdString(item->Name()));
        action->setEnabled(item->Enabled());
        // Must come before setChecked, which does nothing on an action that is not checkable. An
        // item checked without AutoCheck is made checkable so that its mark shows.
        action->setCheckable(item->AutoCheck() || item->Checked());
        action->setChecked(item->Checked());
        action->setToolTip(QString::fromStdString(item->Hint()));
        action->setShortcut(SequenceOf(item->ShortCut()));
        if (item->Default()) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // The lambda keeps a plain pointer, so the item has to outlive the action. At destruction
        // TPopupMenu sees to that: FMenu is declared after FItems and so goes first.
        QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
    }
}

} // namespace

TPopupMenu::TPopupMenu() : FItems(std::make_unique<TMenuItem>()) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(Integer X, Integer Y) {
    // Runs before the build, so a handler can still add, hide or check items for this showing.
    if (OnPopup) OnPopup();
    // Destroys the QMenu of the previous Popup. The new one is kept in a member because popup
    // returns at once, while the menu is still open.
    FMenu = std::make_unique<QMenu>();
    BuildMenu(FMenu.get(), *FItems);
    FPopupX = X;
    FPopupY = Y;
    FMenu->popup(QPoint(X, Y));
}

namespace tkMenus {

// PortableText gives the same text on every platform and in every language. An unknown key gives
// "" as well.
std::string ShortCutToText(Integer ShortCut) {
    return SequenceOf(ShortCut).toString(QKeySequence::PortableText).toStdString();
}

} // namespace tkMenus
