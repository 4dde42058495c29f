// Links: gridworks toolkit
//
// Opening a form of 200 edits: the framework form (made, parameters applied,
// shown, its first idle moment handled) with 200 edits in ten columns, beside
// a QDialog holding 200 QLineEdits at the same places, made and shown. The
// form is measured twice: with the toolkit's edits and with the framework's
// (label-less, so that the text area matches). All are freed each round; the
// ratios compare each form with the dialog.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <cstdlib>
#include <type_traits>

namespace {

constexpr int EditCount = 200;

void PlaceAt(int Index, int& X, int& Y) {
    X = 8 + (Index % 10) * 90;
    Y = 8 + (Index / 10) * 28;
}

template <class TEditClass> class TEditsForm : public TprmForm {
public:
    TEditsForm() {
        SetClientSize(910, 580);
        for (int i = 0; i < EditCount; ++i) {
            auto edit = std::make_unique<TEditClass>();
            if constexpr (std::is_base_of_v<TprmCustomEdit, TEditClass>) edit->SetLabelStyle(elsNone);
            int x = 0, y = 0;
            PlaceAt(i, x, y);
            edit->SetName("Edit" + std::to_string(i));
            edit->SetParent(this);
            edit->SetBounds(x, y, 84, 23);
            Edits.push_back(std::move(edit));
        }
    }
    std::string ClassName() const override { return "TEditsForm"; }
    std::vector<std::unique_ptr<TEditClass>> Edits;
};

template <class TEditClass> void OpenFormsOf200Edits(benchmark::State& state) {
    TApplication& app = tkForms::EnsureApplication();
    for (auto _ : state) {
        auto* form = TprmForm::CreateAs<TEditsForm<TEditClass>>();
        form->UpdateParams({"SeedName", "ShowMaximized"}, {TValue::From("Bench"), TValue::From(false)});
        form->Show();
        tkAppEvents::Idle();
        app.ProcessMessages();
        app.FreeForm(form);
    }
}
void BM_FrameworkFormOf200Edits(benchmark::State& state) {
    OpenFormsOf200Edits<TEdit>(state);
}
BENCHMARK(BM_FrameworkFormOf200Edits)->Unit(benchmark::kMillisecond);

void BM_FrameworkFormOf200FrameworkEdits(benchmark::State& state) {
    OpenFormsOf200Edits<TprmEdit>(state);
}
BENCHMARK(BM_FrameworkFormOf200FrameworkEdits)->Unit(benchmark::kMillisecond);

void BM_QDialogOf200LineEdits(benchmark::State& state) {
    tkForms::EnsureApplication();
    for (auto _ : state) {
        auto dialog = std::make_unique<QDialog>();
        dialog->resize(910, 580);
        for (int i = 0; i < EditCount; ++i) {
            auto* edit = new QLineEdit(dialog.get());
            int x = 0, y = 0;
            PlaceAt(i, x, y);
            edit->setObjectName(QStringLiteral("Edit%1").arg(i));
            edit->setGeometry(x, y, 84, 23);
        }
        dialog->show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_QDialogOf200LineEdits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_FrameworkFormOf200Edits", "BM_QDialogOf200LineEdits"},
                                      {"BM_FrameworkFormOf200FrameworkEdits", "BM_QDialogOf200LineEdits"}});
}
