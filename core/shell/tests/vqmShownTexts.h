#pragma once

// What a user sees of a window, for tests that check its language: the texts
// it shows, whether a text is Arabic, and whether it is a message id as the
// code writes it ("section->key", "msgKey"), which a user must never see.

#include "framework/dbcontrols/prmSupports.h"
#include "framework/objects/prmClassesEncoding.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vqmtest {

// Whether the text holds a letter of the Arabic block.
inline bool HasArabic(std::string_view vText) {
    for (size_t pos = 0; pos < vText.size();) {
        const char32_t cp = rtl::Utf8Decode(vText, pos);
        if (cp >= 0x0600 && cp <= 0x06FF) return true;
    }
    return false;
}

inline bool IsAsciiLetter(char vChar) {
    return (vChar >= 'A' && vChar <= 'Z') || (vChar >= 'a' && vChar <= 'z');
}
// Letters, digits, "_" and "." only (the characters of a key).
inline bool IsKeyText(std::string_view vText) {
    return std::all_of(vText.begin(), vText.end(),
                       [](char C) { return IsAsciiLetter(C) || (C >= '0' && C <= '9') || C == '_' || C == '.'; });
}
// "<letters>-><key characters>": the part after "->" in vKey.
inline bool SplitSection(std::string_view vText, std::string_view& vKey) {
    const size_t mark = vText.find("->");
    if (mark == std::string_view::npos || mark == 0) return false;
    if (!std::all_of(vText.begin(), vText.begin() + mark, IsAsciiLetter)) return false;
    vKey = vText.substr(mark + 2);
    return IsKeyText(vKey);
}
inline bool HasKindPrefix(std::string_view vText) {
    return vText.starts_with("msg") || vText.starts_with("wrn") || vText.starts_with("err");
}
// A message id as the code writes it: "section->key" (the key starting with a
// letter or "_"), or "msg", "wrn" or "err" followed by a capital.
inline bool IsMessageID(std::string_view vText) {
    if (vText.empty() || vText.ends_with('.')) return false;
    std::string_view key;
    if (SplitSection(vText, key)) return !key.empty() && (IsAsciiLetter(key[0]) || key[0] == '_');
    return HasKindPrefix(vText) && vText.size() > 3 && vText[3] >= 'A' && vText[3] <= 'Z' && IsKeyText(vText.substr(3));
}

// The texts a window shows its user: its title, captions, labels, buttons,
// group titles, the hints of empty edits, the items of drop-down boxes, tabs
// and menu entries, as Qt draws them and as the framework's own controls
// draw them; not what a user typed or the data a list shows.
inline std::vector<std::string> ShownTexts(TCustomForm& vForm) {
    std::vector<std::string> texts;
    const auto add = [&texts](const QString& vText) {
        if (!vText.trimmed().isEmpty()) texts.push_back(vText.toStdString());
    };
    QWidget* top = vForm.Widget();
    add(top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(top)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) add(group->title());
        if (auto* line = qobject_cast<QLineEdit*>(widget)) add(line->placeholderText());
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                add(box->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        for (QAction* action : widget->actions())
            add(action->text());
    }
    // The framework's custom-drawn captions and labels.
    std::function<void(TWinControl&)> visit = [&](TWinControl& vParent) {
        for (int i = 0; i < vParent.ControlCount(); ++i) {
            TControl* control = vParent.Controls(i);
            if (!control->Visible()) continue;
            TprmLangControl adapter(control);
            for (const char* prop : {"Caption", "LabelText"}) {
                try {
                    add(QString::fromStdString(prmClasses::prmGetPropValue(&adapter, prop)));
                } catch (const Exception&) {
                    // the control has no such text
                }
            }
            if (auto* child = dynamic_cast<TWinControl*>(control)) visit(*child);
        }
    };
    visit(vForm);
    return texts;
}

} // namespace vqmtest
