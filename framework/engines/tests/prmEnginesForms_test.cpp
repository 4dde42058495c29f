/*
 * Runs seeds against real forms and checks what the application holds afterwards: how many forms
 * there are, which one is reused, what a modal seed answers and which form is the main one. Seeds
 * are registered in the engine's own list and started by name, with an ID or a set of parameters.
 * The later tests go to the engine core directly for scaling, language direction and sounds. Forms
 * and reading direction belong to the application, so TearDown clears them before the engine is
 * finalized.
 */
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmUtils.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkSound.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>

// The windows side of the engine: form and close seeds, the user scale of
// controls, the reading direction of the language and the sound cues.

namespace {

// Records the ID it was last given. Seen tells three cases apart: 0 if UpdateParams never ran, -1
// if it ran without an ID, otherwise the ID.
class TProbeForm : public TCustomForm, public IMiscParamsSupport {
public:
    std::string ClassName() const override { return "TProbeForm"; }
    void UpdateParams(const std::shared_ptr<IMiscParams>& Params) override {
        Seen = Params->IsExist("ID") ? Params->GetParam("ID")->GetAsInteger() : -1;
    }
    Integer Seen = 0;
};

class TOtherForm : public TCustomForm {};

// Reuses no open form.
class TRefusingSeed : public TFormSeed {
public:
    using TFormSeed::TFormSeed;

protected:
    // Turns down each open form it is offered, so even a seed marked single has to make a new one.
    bool DoAcceptSingleForm(TCustomForm*, const std::shared_ptr<IMiscParams>&) override { return false; }
};

class PrmEnginesForms : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        TApplication& application = *Application();
        // Frees from the front until the list is empty, since it shrinks with each call. Forms
        // left behind would be counted by FormsOf in the next test.
        while (application.FormCount() > 0)
            application.FreeForm(application.Forms(0));
        application.SetBiDiMode(bdLeftToRight);
        prmEngines::Finalize();
    }
    static int FormsOf(const TFormClass& Class) {
        int count = 0;
        for (int i = 0; i < Application()->FormCount(); ++i)
            count += Class.IsClassOf(*Application()->Forms(i)) ? 1 : 0;
        return count;
    }
    static TSeedItems& Seeds() { return *prmEngines::SeedList(); }
};

// Counts the probe forms after each run. The first run creates one, the second finds it again and
// hands it the new parameters, and a Caption among them replaces the caption taken from the seed.
TEST_F(PrmEnginesForms, SingleFormSeedBringsTheFirstFormBack) {
    const TFormClass probe = TFormClass::Of<TProbeForm>();
    auto* seed = TSeedItem::Create<TFormSeed>(&Seeds(), "Customers", probe);
    seed->SetCaption("Customers");
    seed->SetIsSingle(true);
    seed->SetTag(42);
    Application()->AddForm(std::make_unique<TOtherForm>()); // another class never counts
    EXPECT_TRUE(Seeds().Execute("Customers", 5));
    ASSERT_EQ(FormsOf(probe), 1);
    // Index 0 is the form of the other class added above, so the new one is at 1.
    auto* form = static_cast<TProbeForm*>(Application()->Forms(1));
    EXPECT_EQ(form->Caption(), "Customers");
    EXPECT_EQ(form->Tag(), 42);
    EXPECT_EQ(form->Seen, 5);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(Seeds().Execute(
        "Customers",
        prmClasses::MakeParams({"Caption", "ID"}, {TValue::From<std::string>("Ledger"), TValue::From<Integer>(9)})));
    EXPECT_EQ(FormsOf(probe), 1);
    EXPECT_EQ(form->Caption(), "Ledger");
    EXPECT_EQ(form->Seen, 9);

    // Same class and also single, but its refusal leads to a second form.
    TSeedItem::Create<TRefusingSeed>(&Seeds(), "Refusing", probe)->SetIsSingle(true);
    Seeds().Execute("Refusing");
    EXPECT_EQ(FormsOf(probe), 2);
    auto* many = TSeedItem::Create<TFormSeed>(&Seeds(), "Many", probe);
    Seeds().Execute("Many");
    EXPECT_EQ(FormsOf(probe), 3); // not single: always a new one
    // The parameter overrides the seed's own setting: the seed isn't single, yet an open form is
    // reused and the count stays at 3.
    Seeds().Execute("Many", prmClasses::MakeParams({"IsSingle"}, {TValue::From<bool>(true)}));
    EXPECT_EQ(FormsOf(probe), 3);
    (void)many;
}

// Execute returns only when the dialog ends, and its answer depends on the modal result: OK, Yes
// and YesToAll give true, Cancel and No give false.
TEST_F(PrmEnginesForms, ModalFormSeedAnswersByTheModalResult) {
    auto* seed = TSeedItem::Create<TFormSeed>(&Seeds(), "Dialog", TFormClass::Of<TProbeForm>());
    seed->SetIsModal(true);
    struct TCase {
        Integer Result;
        bool Answer;
    } cases[] = {{mrOk, true}, {mrYes, true}, {mrYesToAll, true}, {mrCancel, false}, {mrNo, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Result);
        bool wasModal = false;
        // Queued before Execute so that it fires inside the modal loop. The dialog was added last
        // and is therefore the last form in the list.
        QTimer::singleShot(0, [&] {
            TCustomForm* form = Application()->Forms(Application()->FormCount() - 1);
            wasModal = form->Modal();
            form->SetModalResult(c.Result);
        });
        EXPECT_EQ(Seeds().Execute("Dialog"), c.Answer);
        EXPECT_TRUE(wasModal);
    }
}

// ExecuteMainSeed takes no name; it finds the seed by its doMain option, and the form that seed
// makes becomes the main form and is shown.
TEST_F(PrmEnginesForms, MainSeedMakesTheMainForm) {
    auto* seed = TSeedItem::Create<TFormSeed>(&Seeds(), "Main", TFormClass::Of<TProbeForm>());
    seed->SetOptions({doMain});
    seed->SetCaption("Velqor");
    Seeds().ExecuteMainSeed();
    ASSERT_NE(Application()->MainForm(), nullptr);
    EXPECT_EQ(Application()->MainForm()->Caption(), "Velqor");
    EXPECT_TRUE(Application()->MainForm()->Visible());
}

TEST_F(PrmEnginesForms, CloseSeedClosesTheMainFormOrWithShiftQuits) {
    TCustomForm* main = Application()->CreateForm(std::make_unique<TProbeForm>());
    main->Show();
    TSeedItem::Create<TCloseSeed>(&Seeds(), "Close");

    // The key press goes through the application as an event, because the seed asks for the state
    // of the key when it runs. The assert makes sure the press was noticed before anything is
    // concluded from it.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(main->Widget(), &shiftDown);
    ASSERT_TRUE(prmUtils::IsKeyState(0x10));
    Seeds().Execute("Close");
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(main->Visible()); // quitting closes nothing itself
    // Shift has to be released, or the second run would take the quitting branch again and leave
    // the form open.
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(main->Widget(), &shiftUp);
    ASSERT_FALSE(prmUtils::IsKeyState(0x10));

    Seeds().Execute("Close");
    EXPECT_FALSE(main->Visible());
}

// Scales position and size of each control in the tree by the same percentage, relative to its own
// parent. Both 0 and 100 mean no change.
TEST_F(PrmEnginesForms, ScaleControlScalesAFormTree) {
    TCustomForm form;
    form.SetBounds(0, 0, 400, 300);
    TPanel panel;
    panel.SetParent(&form);
    panel.SetBounds(10, 20, 100, 40);
    TPanel inner;
    inner.SetParent(&panel);
    inner.SetBounds(2, 4, 50, 10);
    TFrameheart* core = prmEngines::Core();
    for (Integer scale : {0, 100}) {
        core->SetScale(scale);
        core->ScaleControl(&form);
        EXPECT_EQ(panel.BoundsRect(), (TRect{10, 20, 110, 60}));
    }
    core->SetScale(150);
    core->ScaleControl(&form);
    EXPECT_EQ(form.Width(), 600);
    // At 150 the panel's 10, 20, 100 by 40 becomes 15, 30, 150 by 60, so its right is 165 and its
    // bottom 90. The inner one turns from 2, 4, 50 by 10 into 3, 6, 75 by 15, which shows it was
    // scaled once and not again through its parent.
    EXPECT_EQ(panel.BoundsRect(), (TRect{15, 30, 165, 90}));
    EXPECT_EQ(inner.BoundsRect(), (TRect{3, 6, 78, 21}));
}

// The toolkit's mode and Qt's own layout direction must change together. A default language info
// reads left to right and turns both back.
TEST_F(PrmEnginesForms, ARightToLeftLanguageFlipsTheLayout) {
    TprmLanguageInfo arabic;
    arabic.LangName = "Arabic";
    arabic.IsRightToLeft = true;
    prmEngines::Core()->LanguageChanged(arabic);
    EXPECT_EQ(Application()->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(prmEngines::Core()->IsRightToLeft());
    prmEngines::Core()->LanguageChanged(TprmLanguageInfo{});
    EXPECT_EQ(Application()->BiDiMode(), bdLeftToRight);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(PrmEnginesForms, SoundCuesPlayTheirFilesWhenPresent) {
    const std::string folder = prmEngines::Core()->AppPath() + "sounds/";
    std::filesystem::create_directories(folder);
    const std::string ding = folder + "ding.wav";
    const bool made = !std::filesystem::exists(ding);
    if (made) std::ofstream(ding) << "RIFF";
    auto* recorder = new TRecordingSoundBackend();
    std::unique_ptr<TSoundBackend> previous = tkSound::SetBackend(std::unique_ptr<TSoundBackend>(recorder));
    prmEngines::Core()->PlaySound("no-such-cue");
    prmEngines::Core()->PlaySound("");
    EXPECT_TRUE(recorder->Started().empty()); // a missing file is silent
    prmEngines::Core()->PlaySound(sndDing);
    ASSERT_EQ(recorder->Started().size(), 1u);
    EXPECT_EQ(std::filesystem::path(recorder->Started()[0]).filename(), "ding.wav");
    // Finish isn't called on the recorder, so the first cue counts as still playing and the second
    // request is dropped, not queued.
    prmEngines::Core()->PlaySound("ding"); // the first still plays: not interrupted
    EXPECT_EQ(recorder->Started().size(), 1u);
    EXPECT_EQ(recorder->Waits(), 0); // asynchronous
    tkSound::SetBackend(std::move(previous));
    if (made) std::filesystem::remove(ding);
}

} // namespace
