// The framework form of the controls: a side strip, labels, a switch, a
// panel and a tooltip, with Arabic captions. --rtl lays it out right to left;
// --grab FILE renders it offscreen (the tooltip below the form) into a PNG
// and exits.
//
//   QT_QPA_PLATFORM=offscreen gridworks_demo --rtl --grab out.png

#include "framework/controls/demo/prmDemoForm.h"

#include "platform/toolkit/tkForms.h"

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    bool rtl = false;
    std::string grab;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rtl") == 0)
            rtl = true;
        else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc)
            grab = argv[++i];
        else {
            std::cerr << "usage: gridworks_demo [--rtl] [--grab out.png]\n";
            return 2;
        }
    }
    TApplication& app = tkForms::EnsureApplication();
    if (!grab.empty()) {
        if (!prmDemoForm::Render(rtl).save(QString::fromStdString(grab), "PNG")) {
            std::cerr << "Cannot write file \"" << grab << "\"\n";
            return 1;
        }
        return 0;
    }
    auto* form = static_cast<prmDemoForm::TDemoForm*>(app.CreateForm(std::make_unique<prmDemoForm::TDemoForm>(rtl)));
    form->Loaded();
    TCustomToolTip tip;
    if (rtl) tip.SetBiDiMode(bdRightToLeft);
    form->Show();
    tip.ShowHint({form->Left() + 20, form->Top() + form->Height() + 30}, "الرصيد=1,250.00\nحساب العميل");
    app.Run();
    return 0;
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker of sanitized builds sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
