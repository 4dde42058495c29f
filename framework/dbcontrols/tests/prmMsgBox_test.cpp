/*
 * Drives the message boxes as live Qt dialogs. A test sets a hook on the shared box, then asks its
 * question through prmEngines; the call blocks in the modal loop, where the hook inspects the form
 * and ends it with a modal result, and the expectations run on what the hook copied out. The
 * fixture writes and loads the icons and installs that same box as the current message boxer, so
 * that the question reaches the box carrying the hook. Box, icons, reading direction and languages
 * are shared by the whole program, so the fixture and the language scope undo what a test changed.
 */
#include "framework/dbcontrols/prmMsgBox.h"
#include "framework/dbcontrols/prmTBXMainForm.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmTypedColumns.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/engines/tests/prmTestLanguages.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

// Arabic (the default) and English; Arabic has its own text for OK only.
class TMsgBoxLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TMsgBoxLangProvider"; }

protected:
    // The languages go in first, because the text for mcOK hangs on the entry that Find(1025u)
    // returns. No other choice gets a text here, so the remaining captions have to come from the
    // message box itself.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddArabicAndEnglish(vLangs);
        vTrans.AddTrans(vLangs.Find(1025u), "prim", "mcOK", "حسناً", 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

// Registers the provider under this string when the program starts. TLanguage hands the same
// string to InitprmLanguages, so the two have to stay equal.
TClassRegistrar<TCustomLangProvider, TMsgBoxLangProvider> gMsgBoxProvider("TMsgBoxLangProvider");

// A language chosen for one scope: the constructor brings the languages up and selects one, the
// destructor takes them all down again, so code outside such a scope runs with no language chosen.
struct TLanguage {
    explicit TLanguage(const std::string& vName) {
        prmLangs::InitprmLanguages("TMsgBoxLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vName);
    }
    ~TLanguage() { prmLangs::FinalizeLanguages(); }
};

// The number of entries is also the number of different captions expected below, so a choice
// missing here is not checked at all.
constexpr TMsgChoice cAllChoices[] = {mcYes,    mcNo,  mcOK,      mcCancel,   mcAbort, mcRetry,
                                      mcIgnore, mcAll, mcNoToAll, mcYesToAll, mcHelp};

class prmMsgBox : public ::testing::Test {
protected:
    // The order matters: the application exists before anything of Qt is used, and the icon files
    // are on disk before LoadIcons reads the folder. Only Yes and No get a file, which leaves the
    // other choices without a picture for the test that needs one.
    void SetUp() override {
        tkForms::EnsureApplication();
        prmCtrlsTest::WriteIcon(Icons.File("Yes.ico"), Qt::green);
        prmCtrlsTest::WriteIcon(Icons.File("No.ico"), Qt::red);
        prmEngines::AppRes()->LoadIcons(Icons.Path().string());
        // The leading :: reaches the namespace; inside the fixture the bare name means the fixture
        // class itself.
        Box = ::prmMsgBox::MsgBox();
        ASSERT_NE(Box, nullptr);
        // The message boxer shares ownership of the box, while the fixture keeps a plain pointer
        // for setting the hook and making buttons.
        prmClasses::MsgBox()->SetMsgBoxer(Box->shared_from_this());
    }
    // The box outlives the test. A hook whose dialog never opened would otherwise run in a later
    // test, with references to variables that are gone.
    void TearDown() override {
        Box->OnDialogCreated = nullptr;
        Application()->SetBiDiMode(bdLeftToRight);
        prmEngines::Finalize();
    }

    // Runs Act on the next dialog once its modal loop runs.
    void OnNextDialog(std::function<void(TMsgForm&)> Act) {
        Box->OnDialogCreated = [this, Act](TMsgForm* Form) {
            Box->OnDialogCreated = nullptr;
            // A zero timer fires from the event loop rather than at once, so Act meets a dialog
            // that is already running. The test's local variables, captured by reference, are
            // still alive then, because the test is waiting inside the message call.
            QTimer::singleShot(0, [Form, Act] { Act(*Form); });
        };
    }
    // Keeps the panel's order and passes over controls that are not TprmButton, so a count taken
    // from the result also proves the class of the buttons.
    static std::vector<TprmButton*> Buttons(TMsgForm& Form) {
        std::vector<TprmButton*> buttons;
        for (int i = 0; i < Form.ButtonPanel->ControlCount(); ++i)
            if (auto* button = dynamic_cast<TprmButton*>(Form.ButtonPanel->Controls(i))) buttons.push_back(button);
        return buttons;
    }

    kvtest::TempDir Icons;
    TprmMsgBox* Box = nullptr;
};

} // namespace

TEST_F(prmMsgBox, TheLibraryInstallsItAndRegistersTheSQLItemFormat) {
    // Taking the boxer away first lets InitMsgBox install it again; the box must still be the one
    // SetUp got.
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    ::prmMsgBox::InitMsgBox();
    EXPECT_EQ(::prmMsgBox::MsgBox(), Box) << "made once";
    EXPECT_NE(prmSQL::CF_SQLITEM, 0);
    // The format's number is given out at run time, so only its being set and its name can be
    // checked.
    EXPECT_EQ(osDesktop::ClipboardFormatName(prmSQL::CF_SQLITEM), "SQL Item");
}

TEST_F(prmMsgBox, TheLibraryRegistersTheTypedValueColumnAfterTheGridsOwn) {
    const std::vector<TprmColumnClass>& classes = prmGrids::prmColumnClasses();
    // Guards the two indexed reads below. The typed column is looked up by name, so its exact
    // place among later registrations does not matter.
    ASSERT_GE(classes.size(), 3u);
    EXPECT_EQ(classes[0].Name, "TprmStdColumn");
    EXPECT_EQ(classes[1].Name, "TprmDrawColumn");
    const TprmColumnClass* typed = prmGrids::FindColumnGridClass("TprmTypedColumn");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Type, std::type_index(typeid(TprmTypedColumn)));
    // What a grid read from its stored text does with the class name.
    std::unique_ptr<TprmCustomColumn> made = TClassRegistry<TprmCustomColumn>::Instance().Create("tprmtypedcolumn");
    // The name was asked for in lower case, so the registry has to find the class whatever the
    // case. A null result fails here as well.
    EXPECT_NE(dynamic_cast<TprmTypedColumn*>(made.get()), nullptr);
}

TEST_F(prmMsgBox, AYesNoQuestionShowsFrameworkButtonsWithTheirIcons) {
    struct TSeen {
        std::string Caption;
        Integer ImageIndex;
    };
    std::vector<TSeen> seen;
    OnNextDialog([&](TMsgForm& Form) {
        for (TprmButton* button : Buttons(Form))
            seen.push_back({button->Caption(), button->ImageIndex()});
        // Ends the modal loop; without it MsgYes would never return. Captions and indexes were
        // copied before this, since the form is not there to be read afterwards.
        Form.SetModalResult(mrYes);
    });
    EXPECT_TRUE(prmEngines::MsgYes("حذف السطر؟"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Caption, "نعم");
    EXPECT_EQ(seen[1].Caption, "لا");
    EXPECT_EQ(seen[0].ImageIndex, prmEngines::AppRes()->GetIconIndex("Yes"));
    EXPECT_EQ(seen[1].ImageIndex, prmEngines::AppRes()->GetIconIndex("No"));
    // Two missing icons could share the index -1 and still satisfy the equalities above; this line
    // and the next rule that out.
    EXPECT_GE(seen[0].ImageIndex, 0);
    EXPECT_NE(seen[0].ImageIndex, seen[1].ImageIndex);
}

// Every button reads as a word of its language, never as its translation id.
TEST_F(prmMsgBox, EveryChoiceIsCaptionedInArabicAndInEnglish) {
    struct TCase {
        const char* Language; // empty: no language chosen
        TMsgChoice Choice;
        const char* Caption;
    };
    // OK shows where a caption comes from: with no language it is the box's own Arabic word, under
    // "Arabic" the provider's different word replaces it. Cancel has no text in the provider, so
    // under "Arabic" it keeps the box's own word.
    const TCase cases[] = {
        {"", mcOK, "موافق"},           {"", mcYesToAll, "نعم للكل"}, {"Arabic", mcOK, "حسناً"},
        {"Arabic", mcCancel, "إلغاء"}, {"English", mcOK, "OK"},      {"English", mcNoToAll, "No to All"},
        {"English", mcRetry, "Retry"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + TprmMsgBox::ChoiceIconName(c.Choice));
        // Filled only when the case names a language, and emptied at the end of the round, so the
        // next case starts with no language chosen.
        std::optional<TLanguage> language;
        if (*c.Language != '\0') language.emplace(c.Language);
        EXPECT_EQ(Box->CreateButton(c.Choice)->Caption(), c.Caption);
    }
    for (const char* name : {"", "Arabic", "English"}) {
        std::optional<TLanguage> language;
        if (*name != '\0') language.emplace(name);
        std::set<std::string> captions;
        for (const TMsgChoice choice : cAllChoices) {
            SCOPED_TRACE(std::string(name) + " " + TprmMsgBox::ChoiceIconName(choice));
            const std::string caption = Box->CreateButton(choice)->Caption();
            EXPECT_EQ(caption.find("->"), std::string::npos) << caption;
            EXPECT_FALSE(caption.starts_with("mc")) << caption;
            EXPECT_FALSE(caption.empty());
            // Holds in both directions: in English the caption equals the standard one, and with
            // Arabic or no language it must differ from it.
            EXPECT_EQ(caption == TprmMsgBox::StandardCaption(choice, false), std::string(name) == "English");
            captions.insert(caption);
        }
        // The set drops repeats, so two choices sharing a word would leave fewer than the 11
        // entries of cAllChoices.
        EXPECT_EQ(captions.size(), std::size(cAllChoices)) << "no two choices read alike";
    }
}

// A box of many choices, right to left with the Arabic captions (looked at).
TEST_F(prmMsgBox, TheArabicCaptionsAreDrawnRightToLeft) {
    Application()->SetBiDiMode(bdRightToLeft);
    QImage image;
    std::vector<std::string> captions;
    OnNextDialog([&](TMsgForm& Form) {
        image = Form.Widget()->grab().toImage();
        for (TprmButton* button : Buttons(Form))
            captions.push_back(button->Caption());
        Form.SetModalResult(mrCancel);
    });
    (void)prmEngines::MsgCustom("استبدال الملف «تقرير المبيعات ٢٠٢٦.pdf» الموجود؟",
                                {mcYes, mcNo, mcCancel, mcYesToAll, mcNoToAll}, mcYes, mcCancel, msgkConfirmation);
    // The buttons stand in the box's own order, not the caller's: the call names mcYesToAll before
    // mcNoToAll, yet No to All comes first here.
    EXPECT_EQ(captions, (std::vector<std::string>{"نعم", "لا", "إلغاء", "لا للكل", "نعم للكل"}));
    const std::string file = ::testing::TempDir() + "prmMsgBox_arabic_rtl.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    // When the variable is set, a second copy goes to that folder for someone to look at; the test
    // does not depend on it.
    if (const char* keep = std::getenv("KV_PNG_DIR"))
        image.save(QString::fromStdString(std::string(keep) + "/prmMsgBox_arabic_rtl.png"));
}

TEST_F(prmMsgBox, AChoiceWithoutAnIconShowsNone) {
    struct TCase {
        TMsgChoice Choice;
        const char* Icon;
    };
    const TCase cases[] = {{mcYes, "Yes"},       {mcNoToAll, "NoToAll"}, {mcYesToAll, "YesToAll"},
                           {mcCancel, "Cancel"}, {mcHelp, "Help"},       {mcOK, "OK"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Icon);
        EXPECT_EQ(TprmMsgBox::ChoiceIconName(c.Choice), c.Icon);
    }
    // Cancel has an icon name, but SetUp wrote no file for it, so the button must fall back to
    // index -1 instead of showing another choice's picture.
    std::unique_ptr<TButton> cancel = Box->CreateButton(mcCancel);
    ASSERT_NE(dynamic_cast<TprmButton*>(cancel.get()), nullptr);
    EXPECT_EQ(static_cast<TprmButton*>(cancel.get())->ImageIndex(), -1);
}

TEST_F(prmMsgBox, AnInputPromptShowsAFrameworkEditWithoutALabel) {
    bool framework = false;
    // Both variables start with values that fail the checks, so a hook that never ran cannot pass
    // for a good result.
    TLabelStyle style = elsLabel;
    OnNextDialog([&](TMsgForm& Form) {
        auto* edit = dynamic_cast<TprmEdit*>(Form.TextBox);
        framework = edit != nullptr;
        if (edit) style = edit->LabelStyle();
        Form.TextBox->SetText("شركة الأفق");
        Form.SetModalResult(mrOk);
    });
    std::string answer;
    EXPECT_TRUE(prmEngines::MsgInput(answer, "اسم الشركة"));
    EXPECT_TRUE(framework);
    EXPECT_EQ(style, elsNone);
    EXPECT_EQ(answer, "شركة الأفق");
}

TEST_F(prmMsgBox, TheQuestionIsDrawnInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the question is asked, because the dialog is built inside that call.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        QImage image;
        TRect yes, no;
        QString shown;
        bool laidOut = false;
        OnNextDialog([&](TMsgForm& Form) {
            image = Form.Widget()->grab().toImage();
            for (const QLabel* label : Form.Widget()->findChildren<QLabel*>())
                shown += label->text();
            laidOut = Form.Widget()->layoutDirection() == (rtl ? Qt::RightToLeft : Qt::LeftToRight);
            yes = Buttons(Form).front()->BoundsRect();
            no = Buttons(Form).back()->BoundsRect();
            Form.SetModalResult(mrNo);
        });
        EXPECT_FALSE(prmEngines::MsgYes("هل تريد حفظ التغييرات على الفاتورة؟"));
        const std::string file = ::testing::TempDir() + "prmMsgBox_" + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
        // The bounds are counted from the left in both directions. Left to right, Yes has the
        // smaller Left; right to left it has the larger one, so the comparison equals rtl.
        EXPECT_EQ(yes.Left > no.Left, rtl) << "Yes stands first on the reading side";
        kvtest::ExpectNotBlank(image);
        EXPECT_TRUE(laidOut) << "the box is laid out in the application's direction";
        EXPECT_TRUE(shown.contains(QStringLiteral("هل تريد حفظ التغييرات على الفاتورة؟")))
            << "the question read back from the box: " << shown.toStdString();
    }
}

TEST_F(prmMsgBox, AfterStartUpTheFrameworksPopupMenusAreToolbarPackMenus) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The menu holder is shared, so it is cleared before the check and again after it.
    holder->Clear();
    EXPECT_NE(dynamic_cast<TprmTBXPopupMenu*>(holder->PopupMenu()), nullptr);
    EXPECT_NE(dynamic_cast<IMenuPopup*>(holder->PopupMenu()), nullptr) << "it pops up for the holder";
    holder->Clear();
}
