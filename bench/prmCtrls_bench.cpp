// Links: gridworks toolkit
//
// Opening a form of 200 edits: the framework form (made, parameters applied,
// shown, its first idle moment handled) with 200 of the toolkit's edits in
// ten columns, beside a QDialog holding 200 QLineEdits at the same places,
// made and shown. Both are freed each round; the ratio compares the two.

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <cstdlib>

namespace {

constexpr int EditCount = 200;

void PlaceAt(int Index, int& X, int& Y) {
    X = 8 + (Index % 10) * 90;
    Y = 8 + (Index / 10) * 28;
}

class TEditsForm : public TprmForm {
public:
    TEditsForm() {
        SetClientSize(910, 580);
        for (int i = 0; i < EditCount; ++i) {
            auto edit = std::make_unique<TEdit>();
            int x = 0, y = 0;
            PlaceAt(i, x, y);
            edit->SetName("Edit" + std::to_string(i));
            edit->SetParent(this);
            edit->SetBounds(x, y, 84, 23);
            Edits.push_back(std::move(edit));
        }
    }
    std::string ClassName() const override { return "TEditsForm"; }
    std::vector<std::unique_ptr<TEdit>> Edits;
};

void BM_FrameworkFormOf200Edits(benchmark::State& state) {
    TApplication& app = tkForms::EnsureApplication();
    for (auto _ : state) {
        auto* form = TprmForm::CreateAs<TEditsForm>();
        form->UpdateParams({"SeedName", "ShowMaximized"}, {TValue::From("Bench"), TValue::From(false)});
        form->Show();
        tkAppEvents::Idle();
        app.ProcessMessages();
        app.FreeForm(form);
    }
}
BENCHMARK(BM_FrameworkFormOf200Edits)->Unit(benchmark::kMillisecond);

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
    return benchRatio::RunAndCompare(argc, argv, {{"BM_FrameworkFormOf200Edits", "BM_QDialogOf200LineEdits"}});
}
