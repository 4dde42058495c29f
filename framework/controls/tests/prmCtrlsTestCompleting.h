#pragma once

// Probes shared by the tests of the completing edits' descendants: an edit
// that records its completions and browses, and what a framework form
// gathers from an edit among its controls.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "platform/toolkit/tkForms.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <string>
#include <vector>

namespace prmCtrlsTest {

template <typename TEdit> class TCompletingEdit : public TEdit {
public:
    TCompletingEdit() {
        this->OnComplete = [this](TControl*, bool, std::string& vText, Integer&, Integer&, bool&, bool&) {
            Completed.push_back(vText);
        };
    }
    int Browses = 0;
    // The texts handed to OnComplete.
    std::vector<std::string> Completed;

protected:
    void DoBrowse(bool Smart, bool& Handled) override {
        TEdit::DoBrowse(Smart, Handled);
        ++Browses;
    }
};

// How a text reaches the completion: typed then Enter, pasted by the user's
// Ctrl+V, typed then Complete(true), F4 after typing, typed then leaving.
enum TCompleteWay { wayEnter, wayPaste, wayComplete, wayF4, wayExit };

inline void CompleteBy(TprmCompleteEdit& Edit, TCompleteWay Way, const char* Typed) {
    if (Way == wayPaste) {
        QGuiApplication::clipboard()->setText(Typed);
        PressKey(Edit, Qt::Key_V, Qt::ControlModifier, "\x16");
        return;
    }
    Edit.SetText(Typed);
    switch (Way) {
    case wayEnter:
        PressEnter(Edit);
        break;
    case wayComplete:
        Edit.Complete(true);
        break;
    case wayF4:
        PressKey(Edit, Qt::Key_F4);
        break;
    case wayExit:
        Edit.DoExit();
        break;
    default:
        break;
    }
}

inline std::shared_ptr<IMiscParams> GatheredOnAForm(TControl& Edit) {
    auto* form = TprmForm::CreateAs<TprmForm>();
    Edit.SetParent(form);
    std::shared_ptr<IMiscParams> params = form->GatherParams();
    Edit.SetParent(nullptr);
    Application()->FreeForm(form);
    return params;
}

} // namespace prmCtrlsTest
