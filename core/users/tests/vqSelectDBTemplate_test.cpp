/*
 * Checks a chooser that lists database templates from an index and downloads the one picked from a
 * web store. The fixture serves a temporary folder over HTTP as the store and sends the chooser's
 * own files to another temporary folder. A test opens the form directly and calls Choose, or runs
 * the modal dialog and sends it key events from a timer queued beforehand. Choose compares the
 * local file's SHA-256 with the index, asks through the message boxer where needed, and returns
 * the path of a usable file. The recording boxer answers those questions and keeps the messages
 * and status texts. Store address, message boxer and reading direction are process-wide and are
 * reset after each test.
 */
#include "core/users/vqSelectDBTemplate.h"

#include "framework/engines/tests/prmTestBoxer.h"

#include "base/commons/kvUtils.h"
#include "framework/objects/prmUtilsRegistry.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvPythonHttpServer.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Also the name under which the store serves the index, and the name shown in the download status.
constexpr const char* AppGuid = "{7A3E5C10-2B4D-4F68-9E1A-C0D2B4F6A8E1}";

// A boxer that also keeps the status texts.
class TStatusBoxer : public prmtest::TRecordingBoxer {
public:
    std::vector<std::string> Statuses;
    // The chooser reports a download here, so the recorded texts tell whether one was started.
    void ShowStatus(const std::string& Msg, const TObject*) override { Statuses.push_back(Msg); }
};

// Binary mode keeps the bytes as given, which matters because digests are taken over them. The
// temporary stream closes at the end of the statement, so the file is complete when the function
// returns.
void WriteFile(const std::string& Path, const std::string& Content) {
    std::ofstream(Path, std::ios::binary) << Content;
}

std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool prints 64 hexadecimal digits before the file name. On failure the returned text can
// match no digest.
std::string Sha256(const std::string& Text) {
    int status = -1;
    const std::string out = kvtest::RunTool({"sha256sum"}, Text, status);
    return status == 0 ? out.substr(0, 64) : "sha256sum failed";
}

// The captions of the list, in order.
std::vector<std::string> Captions(const TvqSelectDBTemplateForm& Form) {
    std::vector<std::string> captions;
    for (Integer i = 0; i < Form.ListBox().Count(); ++i)
        captions.push_back(Form.ListBox().Items()->Items(i)->Text());
    return captions;
}

// The backups of the store and their index, with the digests the index gives.
const std::string SalesBackup = "-- sales template\nselect 1;\n" + std::string(3000, 'x');
const std::string ClinicBackup = "-- clinic template\ncreate table Patients (PatID bigint);\n";
// Its digest in the index belongs to another text, so a download of this file never matches.
const std::string PharmacyBackup = "-- pharmacy template, changed on the store\n";

class vqSelectDBTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        fs::create_directories(Store.Path());
        WriteFile(Store.File("sales.backup"), SalesBackup);
        WriteFile(Store.File("clinic.backup"), ClinicBackup);
        WriteFile(Store.File("pharmacy.backup"), PharmacyBackup);
        WriteFile(Store.File(std::string(AppGuid) + ".backup"), "not a template");
        // The index has two sections: [files] maps a key to its caption and [sha256] maps it to a
        // digest. The entries cover one case each: sales is regular, clinic has no caption and an
        // upper-case digest, pharmacy has a digest that does not fit its file, and ghost has no
        // file in the store. The three keys with a slash, a backslash or ".." must not reach the
        // list.
        WriteFile(Store.File(AppGuid), "[files]\nsales=مبيعات وتجزئة\nclinic=\npharmacy=صيدلية\nghost=قالب مفقود\n"
                                       "../outside=خارج المجلد\nsub/inner=داخلي\nback\\slash=مائل\n"
                                       "[sha256]\nsales=" +
                                           Sha256(SalesBackup) + "\nclinic=" + rtl::UpperCase(Sha256(ClinicBackup)) +
                                           "\npharmacy=" + Sha256("the pharmacy template it was") +
                                           "\nghost=" + Sha256("ghost") + "\n");
        ASSERT_TRUE(Server.Running());
        vqSelectDBTemplate::SetStoreURL(Server.BaseURL() + "/");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        // Takes the fixture's boxer out of the shared message box before the fixture is destroyed.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqSelectDBTemplate::ResetStoreURL();
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // A chooser whose index is in place.
    std::unique_ptr<TvqSelectDBTemplateForm> OpenForm() {
        // FormCreate is called by hand because the form is built here without the dialog function.
        // It reads the index, downloading it first when it is missing.
        auto form = std::make_unique<TvqSelectDBTemplateForm>(AppGuid);
        form->FormCreate();
        return form;
    }
    // Picks an entry by its key, not its caption. The check catches a key that is not in the list,
    // which would otherwise leave a test working on another entry.
    void Select(TvqSelectDBTemplateForm& Form, const std::string& Key) {
        Form.ListBox().SetItemIndex(Form.ListBox().Items()->IndexOfName(Key));
        ASSERT_EQ(Form.ListBox().SelectedName(), Key);
    }

    // The order of these members matters: each folder exists before the environment variable or
    // server that uses its path, and is removed only after that user is gone.
    kvtest::TempDir Home;
    kvtest::ScopedEnvironment DataHome{"XDG_DATA_HOME", Home.Path().string()};
    kvtest::TempDir Store;
    kvtest::TPythonHttpServer Server{Store.Path().string()};
    std::shared_ptr<TStatusBoxer> Boxer = std::make_shared<TStatusBoxer>();
};

} // namespace

TEST(vqSelectDBTemplate, KeysThatAreNoPlainFileNamesAreRefused) {
    // A single dot is fine, as in "v1.2", but two in a row are refused even inside a name, as in
    // "x..y". Slashes in either direction and line breaks are refused too, while letters outside
    // ASCII are allowed.
    const struct {
        const char* Key;
        bool Safe;
    } cases[] = {{"sales", true}, {"مبيعات_2024", true}, {"v1.2", true},  {"", false},
                 {"../x", false}, {"a/b", false},        {"a\\b", false}, {"x..y", false},
                 {"..", false},   {"a\nb", false},       {"/etc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(vqSelectDBTemplate::IsSafeKey(c.Key), c.Safe);
    }
}

TEST(vqSelectDBTemplate, TheStoreIsHttpsOrOnThisHost) {
    const struct {
        const char* URL;
        bool Allowed;
    } cases[] = {{"https://templates.example.com/ufiles/templates/", true},
                 {"HTTPS://templates.example.com/", true},
                 {"http://127.0.0.1:8000/", true},
                 {"http://localhost/templates/", true},
                 {"http://[::1]:8080/", true},
                 {"http://templates.example.com/ufiles/templates/", false},
                 {"http://10.0.0.1/", false},
                 {"ftp://127.0.0.1/", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(vqSelectDBTemplate::IsAllowedStore(c.URL), c.Allowed);
    }
}

TEST(vqSelectDBTemplate, TheStoreAddressIsASetting) {
    kvtest::TempDir config;
    kvtest::ScopedEnvironment home("XDG_CONFIG_HOME", config.Path().string());
    // An address set in the program goes before the stored one. After the reset the store is read
    // on each call, so the value written below is seen at once.
    vqSelectDBTemplate::SetStoreURL("https://set.example.com/");
    EXPECT_EQ(vqSelectDBTemplate::StoreURL(), "https://set.example.com/");
    vqSelectDBTemplate::ResetStoreURL();
    EXPECT_EQ(vqSelectDBTemplate::StoreURL(), "") << "no built-in address";
    prmUtils::RegWriteString(HKEY_CURRENT_USER, "Software\\Velqor\\Templates", "StoreURL",
                             "https://templates.example.com/ufiles/templates/");
    EXPECT_EQ(vqSelectDBTemplate::StoreURL(), "https://templates.example.com/ufiles/templates/");
}

TEST_F(vqSelectDBTemplateTest, WithoutIndexAndStoreOnlyEmptyIsOfferedAndGivesNoFile) {
    // Replaces the fixture's store with a port where no server is expected, so the index download
    // fails.
    vqSelectDBTemplate::SetStoreURL("http://127.0.0.1:1/");
    auto form = OpenForm();
    EXPECT_EQ(Captions(*form), std::vector<std::string>{"فارغ"});
    EXPECT_TRUE(Boxer->Shown.empty()) << "a failed index download says nothing";
    // Starts with a value to show that Choose overwrites it. True with an empty path means that
    // the empty entry was picked, while giving up returns false.
    std::string file = "old";
    EXPECT_TRUE(form->Choose(file));
    EXPECT_EQ(file, "");

    // The same through the dialog, Enter pressed in the find edit.
    QTimer::singleShot(0, [] {
        // Runs inside the dialog's own loop, which is why the timer is started before the blocking
        // call below. The form is then found through the active modal widget.
        TCustomForm* shown = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
        auto* chooser = dynamic_cast<TvqSelectDBTemplateForm*>(shown);
        ASSERT_NE(chooser, nullptr);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(chooser->FindEdit.Widget(), &enter);
    });
    file = "old";
    EXPECT_TRUE(DoSelectDBTemplate(AppGuid, false, file));
    EXPECT_EQ(file, "");
}

TEST_F(vqSelectDBTemplateTest, TheIndexIsDownloadedWhenMissingAndUnsafeKeysAreLeftOut) {
    auto form = OpenForm();
    // Exactly one status text: opening the chooser fetches the index and no template.
    EXPECT_EQ(Boxer->Statuses, std::vector<std::string>{std::string("Downloading [") + AppGuid + "]"});
    EXPECT_TRUE(fs::exists(TvqSelectDBTemplateForm::IndexFile()));
    // The entries keep the order of the index, after the fixed first one. Clinic shows its key
    // because its caption is empty, and ghost is listed because its missing file is noticed only
    // on download.
    EXPECT_EQ(Captions(*form), (std::vector<std::string>{"فارغ", "مبيعات وتجزئة", "clinic", "صيدلية", "قالب مفقود"}));
    EXPECT_EQ(form->ListBox().ItemIndex(), 0);
    EXPECT_EQ(form->ListBox().ItemHeight(), 28);
    // Starts at 1 to pass over the fixed first entry, which stands for no file. Image 0 marks a
    // template that is not on disk and -1 one that is.
    for (Integer i = 1; i < form->ListBox().Count(); ++i)
        EXPECT_EQ(form->ListBox().Items()->Items(i)->ImageIndex(), 0) << "not on disk yet";
}

TEST_F(vqSelectDBTemplateTest, TheFindTextMatchesKeysNotCaptions) {
    auto form = OpenForm();
    // The search is case-sensitive and looks for the text anywhere in the key: "c" finds both
    // clinic and pharmacy, while "SAL" finds nothing. The fixed first entry stays in the list
    // whatever is typed.
    const struct {
        const char* Find;
        std::vector<std::string> Captions;
    } cases[] = {{"مبيعات", {"فارغ"}},
                 {"sal", {"فارغ", "مبيعات وتجزئة"}},
                 {"SAL", {"فارغ"}},
                 {"c", {"فارغ", "clinic", "صيدلية"}},
                 {"", {"فارغ", "مبيعات وتجزئة", "clinic", "صيدلية", "قالب مفقود"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Find);
        form->FindEdit.SetText(c.Find);
        EXPECT_EQ(Captions(*form), c.Captions);
    }
}

TEST_F(vqSelectDBTemplateTest, ATemplateMatchingTheIndexIsUsedWithoutAQuestion) {
    auto form = OpenForm();
    WriteFile(TvqSelectDBTemplateForm::LocalFile("sales"), SalesBackup);
    // The file was written after the form opened, so the list has to be rebuilt for its image to
    // show that the template is on disk.
    form->Reload();
    Select(*form, "sales");
    EXPECT_EQ(form->ListBox().Selected()->ImageIndex(), -1) << "on disk";
    std::string file;
    EXPECT_TRUE(form->Choose(file));
    // Local copies end in .tpl, while the store serves the same template as .backup.
    EXPECT_EQ(file, TvqSelectDBTemplateForm::TemplatesPath() + "sales.tpl");
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(vqSelectDBTemplateTest, AChangedTemplateIsOfferedAgain) {
    auto form = OpenForm();
    const std::string local = TvqSelectDBTemplateForm::LocalFile("sales");
    for (const Integer answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        // Put back on each pass, so both answers start from a file whose digest differs from the
        // index.
        WriteFile(local, "-- an older sales template\n");
        form->Reload();
        Select(*form, "sales");
        Boxer->Shown.clear();
        Boxer->Answer = answer;
        std::string file;
        // True for both answers: refusing the newer version still uses the old file, and only
        // agreeing replaces it.
        EXPECT_TRUE(form->Choose(file));
        EXPECT_EQ(file, local);
        ASSERT_EQ(Boxer->Shown.size(), 1u);
        EXPECT_EQ(Boxer->Shown[0].Msg, "يوجد نسخة حديثة من النموذج هل تريد تنزيلها من الانترنت؟");
        EXPECT_EQ(ReadFile(local), answer == mrYes ? SalesBackup : "-- an older sales template\n");
    }
}

TEST_F(vqSelectDBTemplateTest, AMissingTemplateIsDownloadedWhenTheUserAgrees) {
    auto form = OpenForm();
    Select(*form, "clinic");
    Boxer->Answer = mrNo;
    std::string file = "old";
    // Unlike an outdated file, a missing one leaves nothing to fall back on, so refusing the
    // download makes Choose return false and clear the path.
    EXPECT_FALSE(form->Choose(file));
    EXPECT_EQ(file, "");
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Boxer->Shown[0].Msg, "ملف النموذج غير موجود هل تريد تنزيله من الانترنت؟");
    EXPECT_FALSE(fs::exists(TvqSelectDBTemplateForm::LocalFile("clinic")));

    Boxer->Answer = mrYes;
    EXPECT_TRUE(form->Choose(file));
    EXPECT_EQ(file, TvqSelectDBTemplateForm::LocalFile("clinic"));
    EXPECT_EQ(ReadFile(file), ClinicBackup) << "the index's digest compares in any case";
}

TEST_F(vqSelectDBTemplateTest, AFailedOrChangedDownloadIsRefused) {
    auto form = OpenForm();
    Boxer->Answer = mrYes;
    // Two ways to fail: ghost has no file in the store, and pharmacy arrives but does not match
    // its digest. Both end alike, with the question first, the error second, and no file left
    // behind.
    for (const char* key : {"ghost", "pharmacy"}) {
        SCOPED_TRACE(key);
        Select(*form, key);
        Boxer->Shown.clear();
        std::string file = "old";
        EXPECT_FALSE(form->Choose(file));
        EXPECT_EQ(file, "");
        ASSERT_EQ(Boxer->Shown.size(), 2u);
        EXPECT_EQ(Boxer->Shown[1].Msg, "لا يمكن تنزيل التحديث");
        EXPECT_EQ(Boxer->Shown[1].Kind, msgkError);
        EXPECT_FALSE(fs::exists(TvqSelectDBTemplateForm::LocalFile(key)));
        EXPECT_FALSE(fs::exists(TvqSelectDBTemplateForm::TemplatesPath() + key + ".download"))
            << "a download that differs from the index is deleted";
    }
    // A store over plain http elsewhere than on this host is never asked.
    vqSelectDBTemplate::SetStoreURL("http://templates.example.com/ufiles/templates/");
    // Clinic downloads without trouble from the fixture's server, so here only the address of the
    // store can make it fail.
    Select(*form, "clinic");
    std::string file;
    EXPECT_FALSE(form->Choose(file));
    EXPECT_FALSE(fs::exists(TvqSelectDBTemplateForm::LocalFile("clinic")));
}

TEST_F(vqSelectDBTemplateTest, EnterAndTheArrowsWorkFromTheFindEdit) {
    // With the index and a matching clinic template already in place, the dialog opens without a
    // download and Enter chooses without a question.
    WriteFile(TvqSelectDBTemplateForm::IndexFile(), ReadFile(Store.File(AppGuid)));
    WriteFile(TvqSelectDBTemplateForm::LocalFile("clinic"), ClinicBackup);
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&seen] {
        auto* chooser =
            dynamic_cast<TvqSelectDBTemplateForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
        ASSERT_NE(chooser, nullptr);
        QWidget* edit = chooser->FindEdit.Widget();
        // The keys go to the edit but move the list: from the fixed first entry down to sales,
        // clinic and pharmacy, then up again to clinic, which Enter then picks.
        for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
            seen.push_back(chooser->ListBox().SelectedName());
        }
        seen.push_back(chooser->Widget()->focusWidget() == edit ? "focus in the edit" : "focus elsewhere");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    });
    std::string file;
    EXPECT_TRUE(DoSelectDBTemplate(AppGuid, false, file));
    EXPECT_EQ(seen, (std::vector<std::string>{"sales", "clinic", "pharmacy", "clinic", "focus in the edit"}));
    EXPECT_EQ(file, TvqSelectDBTemplateForm::LocalFile("clinic"));
    EXPECT_TRUE(Boxer->Shown.empty());

    QTimer::singleShot(0, [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::activeModalWidget(), &escape);
    });
    // The second argument asks for a fresh index although one is on disk, so a download status
    // appears. Escape makes the dialog return false.
    EXPECT_FALSE(DoSelectDBTemplate(AppGuid, true, file));
    EXPECT_EQ(Boxer->Statuses.back(), std::string("Downloading [") + AppGuid + "]") << "asked to download first";
}

TEST_F(vqSelectDBTemplateTest, TheChooserIsDrawnInBothDirections) {
    WriteFile(TvqSelectDBTemplateForm::LocalFile("sales"), SalesBackup);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto form = OpenForm();
        form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // Of the offered keys only sales and pharmacy contain an "a", so with the fixed first
        // entry three lines remain, and index 1 is sales.
        form->FindEdit.SetText("a");
        form->ListBox().SetItemIndex(1);
        form->Show();
        const QImage image = form->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectShownCaption(*form->Widget());
        // The bounds are read while the form is shown, before Hide.
        const TRect ok = form->OKBtn.BoundsRect();
        const TRect cancel = form->CancelBtn.BoundsRect();
        const TRect label = form->FindLabel.BoundsRect();
        const TRect edit = form->FindEdit.BoundsRect();
        form->Hide();
        ASSERT_TRUE(image.save(
            QString::fromStdString(::testing::TempDir() + "vqSelectDBTemplate_" + (rtl ? "rtl" : "ltr") + ".png")));
        // In right-to-left reading the first control has the larger Left, so the comparison is
        // true exactly when rtl is.
        EXPECT_EQ(ok.Left > cancel.Left, rtl) << "OK stands first on the reading side";
        EXPECT_EQ(label.Left > edit.Left, rtl) << "the label stands before the edit";
        EXPECT_EQ(Captions(*form), (std::vector<std::string>{"فارغ", "مبيعات وتجزئة", "صيدلية"}));
    }
}
