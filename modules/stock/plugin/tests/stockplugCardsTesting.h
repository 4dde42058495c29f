#pragma once

// What the stock cards' client walks share: the stock menu's entries and the
// card a click on one opens (known by its class name: the tests link the
// libraries, not the plug-in's units), keys typed into a control as the
// keyboard gives them, a picture that shows something, and a text that is a
// language-store key shown in place of its text.

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/session/tests/vqeWalkTyping.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace stpwtest {

// The shown data form of class vClass; nullptr after 20 seconds.
inline TprmDBForm* WaitCard(const std::string& vClass) {
    return dynamic_cast<TprmDBForm*>(vqetest::WaitForm(vClass));
}

// The card vSeed's entry opens, as a click on it opens it.
inline TprmDBForm* OpenCard(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vClass) {
    return dynamic_cast<TprmDBForm*>(vqetest::OpenScreen(vMain, vSeed, vClass));
}

// The seed's name of a menu item, or "".
inline std::string SeedOf(const TTBCustomItem* vItem) {
    const auto* seed = vItem != nullptr ? dynamic_cast<const TSeedItem*>(vItem->TagObject()) : nullptr;
    return seed != nullptr ? seed->Name() : std::string();
}

using vqetest::TypeKeys;

// A picture that shows more than a blank window: many colours.
inline bool ShowsSomething(const QImage& vImage) {
    if (vImage.isNull() || vImage.width() < 50 || vImage.height() < 50) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < vImage.height(); y += 3)
        for (int x = 0; x < vImage.width(); x += 3)
            colours.insert(vImage.pixel(x, y));
    return colours.size() > 8;
}

// A language-store key shown in place of its text: a message id, or dotted
// words of Latin letters only ("Muniment.Vouchers").
inline bool LooksLikeAKey(const std::string& vText) {
    for (const char* prefix : {"msg", "wrn", "err", "ID_"})
        if (vText.starts_with(prefix)) return true;
    if (vText.find("->") != std::string::npos) return true;
    // Dotted words: Latin letters and "_" only, a dot between words.
    bool dot = false;
    for (size_t i = 0; i < vText.size(); ++i) {
        const char c = vText[i];
        if (c == '.') {
            if (i == 0 || i + 1 == vText.size() || vText[i - 1] == '.') return false;
            dot = true;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) {
            return false;
        }
    }
    return dot;
}

// The labels of the edits and the label controls inside vParent, in their order.
inline void LabelTexts(const TWinControl& vParent, std::vector<std::string>& vTexts) {
    for (int i = 0; i < vParent.ControlCount(); ++i) {
        TControl* control = vParent.Controls(i);
        if (const auto* edit = dynamic_cast<const TprmCustomEdit*>(control); edit != nullptr && !edit->LabelText().empty())
            vTexts.push_back(edit->LabelText());
        else if (const auto* label = dynamic_cast<const TprmCustomLabel*>(control))
            vTexts.push_back(label->GetLabelText());
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) LabelTexts(*inner, vTexts);
    }
}

} // namespace stpwtest
