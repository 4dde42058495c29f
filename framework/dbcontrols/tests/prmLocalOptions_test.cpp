/*
 * Checks that the client's local options survive a restart through their options file, from plain
 * texts to passwords, pictures and the list of recent connections. Creating the local group reads
 * the file; WinControl gives the edit or box for an option; Save carries the control's state into
 * the option and on to disk. The tests share the prmEngines state, so Restart drops it and values
 * can then come back from the file alone. An option created after the group has read its file
 * needs LoadGroup to get its stored value.
 */
#include "framework/dbcontrols/prmLocalOptions.h"

#include "framework/objects/prmClassesEncoding.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A group below "LocalGroup", as the client adds its machine settings.
class TMachineGroup : public TprmOptionsGroup {
public:
    // The third argument names the parent group. It ties this group to the local group's file, so
    // saving or loading "LocalGroup" takes FontName along.
    TMachineGroup() : TprmOptionsGroup("MachineGroup", "الجهاز", "LocalGroup") {}
    std::string ClassName() const override { return "TMachineGroup"; }

protected:
    // The group name given here has to match the one passed to the constructor, since the option
    // finds its group by that text.
    void InitGroup() override { TprmCustomOption::Create<TprmEditOption>("MachineGroup", "FontName", "الخط"); }
};

// The user's folders in a temporary folder: the roaming data under data/,
// the documents folder the home folder itself (no user-dirs.dirs).
class prmLocalOptions : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    // Runs while Home, Data and Config still hold, as the fixture's members are destroyed after
    // TearDown. Finalize therefore ends the shared engines before the folders change back.
    void TearDown() override {
        prmEngines::Finalize();
        // The cipher key is set process-wide and no member of the fixture restores it, so the
        // default is put back here for the next test.
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
    }

    // Creating the group also loads it: a file written before this call is already in the options
    // when it returns. Tests that need a stored file therefore call WriteItems first.
    static TprmLocalOptionsGroup* Start() { return TprmOptionsGroup::Create<TprmLocalOptionsGroup>(); }
    // What a new run of the program finds: a fresh manager and group.
    static TprmLocalOptionsGroup* Restart() {
        // Options, lists and controls fetched before this point belong to the old state, so the
        // tests fetch them again afterwards.
        prmEngines::Finalize();
        return Start();
    }
    // Looks the option up by name on the current manager, so it stays usable after a Restart,
    // unlike a kept pointer.
    static TprmCustomOption* Option(const std::string& vName) { return prmEngines::OptionManager()->Option(vName); }
    std::string Program() const { return prmEngines::Core()->AppPureName(); }
    std::string NewFile() const { return Dir.File("data") + "/Velqor/" + Program() + "/" + Program() + ".options"; }
    std::string OldFile() const { return Dir.File("home") + "/VQ/" + Program() + ".options"; }
    // Reads the file with its own item list, past the option manager, so it shows what is on disk
    // and not what is in memory. Enciphered values appear as stored. The closing semicolon lets a
    // search match a whole value: "LastUser=omar;" does not match a longer name that begins with
    // omar.
    static std::string Items(const std::string& vPath) {
        auto items = rtl::New<TVQLOptionsItems>();
        items->LoadFromFile(vPath);
        std::string text;
        for (Integer i = 0; i < items->Count(); ++i)
            text += items->Items(i)->Name() + "=" + items->Items(i)->Value() + ";";
        return text;
    }
    static void WriteItems(const std::string& vPath, const std::vector<std::pair<std::string, std::string>>& vItems) {
        // The fixture creates only the home folder, so the folders for the old and the new file
        // have to be made before saving.
        fs::create_directories(fs::path(vPath).parent_path());
        auto items = rtl::New<TVQLOptionsItems>();
        for (const auto& [name, value] : vItems)
            items->RegisterOption(name, value);
        items->SaveToFile(vPath);
    }

    // The order of these members matters: the three environment values are built from Dir, and
    // they are undone before Dir is destroyed.
    kvtest::TempDir Dir;
    // The comma expression makes the home folder first and then yields its path, so HOME never
    // names a folder that does not exist.
    kvtest::ScopedEnvironment Home{"HOME", (fs::create_directories(Dir.Path() / "home"), Dir.File("home"))};
    kvtest::ScopedEnvironment Data{"XDG_DATA_HOME", Dir.File("data")};
    kvtest::ScopedEnvironment Config{"XDG_CONFIG_HOME", Dir.File("config")};
};

// Writes a picture of one flat colour, 24 by 16 pixels, and returns its path. The width is checked
// again after a restart, so a change of size here has to be followed there.
std::string WritePicture(const kvtest::TempDir& Dir, const char* Name, const char* Format) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    const std::string path = Dir.File(Name);
    EXPECT_TRUE(image.save(QString::fromStdString(path), Format));
    return path;
}

} // namespace

TEST_F(prmLocalOptions, TheOldFileIsCopiedOnceAndLaterSavesGoOnlyToTheNewPlace) {
    // ReportsFolder stands in the old file as an item that the local group does not own. It shows
    // that the copy takes the whole file and that a later save keeps items it does not know.
    WriteItems(OldFile(), {{"LastUser", "علي"}, {"ReportsFolder", "/srv/reports"}});
    TprmLocalOptionsGroup* group = Start();
    EXPECT_EQ(group->FileName(), NewFile());
    EXPECT_EQ(Option("LastUser")->Value(), "علي");
    ASSERT_TRUE(fs::exists(NewFile()));

    // The old file now disagrees with the new one. If loading copied again, or preferred the old
    // place, LastUser would turn into omar.
    WriteItems(OldFile(), {{"LastUser", "omar"}});
    prmEngines::OptionManager()->LoadGroup("LocalGroup");
    EXPECT_EQ(Option("LastUser")->Value(), "علي") << "copied once, never over the new file";

    Option("LastData")->SetValue("/srv/acme.sqlite");
    prmEngines::OptionManager()->Save("LocalGroup");
    // Compares the whole content: LastData must not have been added to the old file by the save.
    EXPECT_EQ(Items(OldFile()), "LastUser=omar;");
    const std::string stored = Items(NewFile());
    EXPECT_NE(stored.find("ReportsFolder=/srv/reports;"), std::string::npos) << "another group's item stays";
    EXPECT_NE(stored.find("LastData=/srv/acme.sqlite;"), std::string::npos) << stored;
    // WorkPath was in neither file and was not set here, so its presence shows that a save also
    // writes options still at their default.
    EXPECT_NE(stored.find("WorkPath="), std::string::npos) << stored;
    struct stat info {};
    ASSERT_EQ(::stat(NewFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(prmLocalOptions, WithoutAFileEveryOptionKeepsItsDefault) {
    Start();
    EXPECT_EQ(Option("WorkPath")->Value(), prmEngines::Core()->GetAppWorkPath());
    EXPECT_EQ(Option("LastUser")->Value(), "");
    EXPECT_TRUE(Option("RecentItems")->UseEncryption());
    // Checked after the options were read: loading and reading defaults must not create the file;
    // that is left to a save.
    EXPECT_FALSE(fs::exists(NewFile()));
}

TEST_F(prmLocalOptions, SubGroupsOfTheLocalGroupShareItsFile) {
    Start();
    TprmOptionsGroup::Create<TMachineGroup>();
    Option("FontName")->SetValue("Noto Naskh Arabic");
    // Saves through the parent group itself and not through the manager, and the child's FontName
    // still has to reach the shared file.
    prmEngines::OptionManager()->Groups().Find("LocalGroup")->Save();
    EXPECT_NE(Items(NewFile()).find("FontName=Noto Naskh Arabic;"), std::string::npos);
    // Changes the value in memory without saving, so the load that follows must replace it with
    // the stored one. Without this line the last check would pass even if nothing were read.
    Option("FontName")->SetValue("other");
    prmEngines::OptionManager()->LoadGroup("LocalGroup");
    EXPECT_EQ(Option("FontName")->Value(), "Noto Naskh Arabic");
}

TEST_F(prmLocalOptions, AnUntouchedPasswordKeepsItsValueAndANewOneIsStoredEnciphered) {
    Start();
    auto* password = TprmCustomOption::Create<TprmPassEditOption>("LocalGroup", "ProxyPassword", "كلمة المرور");
    password->SetValue("s3cret-old");
    auto* edit = static_cast<TprmCustomEdit*>(password->WinControl());
    ASSERT_NE(edit, nullptr);
    // The edit shows a row of asterisks longer than the ten characters of s3cret-old, so neither
    // the password nor its length can be read from it.
    EXPECT_EQ(edit->Text(), "***************");
    EXPECT_EQ(edit->PasswordChar(), '*');
    EXPECT_EQ(edit->LabelText(), "كلمة المرور");
    prmEngines::OptionManager()->Save();
    // Save reads the control back, so it has to tell untouched asterisks from typed text.
    // Otherwise the mask itself would replace the password.
    EXPECT_EQ(password->Value(), "s3cret-old");
    std::string stored = Items(NewFile());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos) << stored;

    // The control is asked for again because the save before freed the first one; edit must not be
    // used from here on.
    static_cast<TprmCustomEdit*>(password->WinControl())->SetText("n3w-pass");
    prmEngines::OptionManager()->Save();
    EXPECT_EQ(password->Value(), "n3w-pass");
    stored = Items(NewFile());
    EXPECT_EQ(stored.find("n3w-pass"), std::string::npos);
    // The cipher header has to follow the equals sign directly, which marks the stored value as
    // enciphered; the check before it only rules out the plain text.
    EXPECT_NE(stored.find("ProxyPassword=" + std::string(prmClasses::prmEncryptHeader)), std::string::npos);

    Restart();
    auto* again = TprmCustomOption::Create<TprmPassEditOption>("LocalGroup", "ProxyPassword", "كلمة المرور");
    // The option was created after Restart had loaded the group, so it is still without its stored
    // value until this second load.
    prmEngines::OptionManager()->LoadGroup("LocalGroup");
    EXPECT_EQ(again->Value(), "n3w-pass");
}

// The recent connections live in the options file between runs, in order,
// with their passwords and without a password or a name in the clear.
TEST_F(prmLocalOptions, TheRecentConnectionsComeBackAfterARestart) {
    Start();
    // The list belongs to prmEngines and not to the group. The group's RecentItems option carries
    // it to and from the file.
    TprmRecentItems* recents = prmEngines::RecentItems();
    recents->MakeRecent("شركة_النور", "db.example.test", "5433", "postgres", "Pa$$-9007199254740993", "علي",
                        "الفرع الرئيسي", true, true, false, false);
    recents->MakeRecent("velqor", "127.0.0.1", "54321", "postgres", "local-pass", "admin", "", false, false, false,
                        false);
    // Set before the save so that the check after the restart means something: the seed must not
    // travel with the list.
    recents->SetConnectSeed("Connect");
    prmEngines::OptionManager()->Save("LocalGroup");
    const std::string stored = Items(NewFile());
    // Database name and host are looked for along with the passwords, as the whole list is
    // enciphered as one value and not just its passwords.
    for (const char* secret : {"Pa$$-9007199254740993", "local-pass", "velqor", "db.example.test"})
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    EXPECT_NE(stored.find("RecentItems=" + std::string(prmClasses::prmEncryptHeader)), std::string::npos);

    Restart();
    recents = prmEngines::RecentItems();
    ASSERT_EQ(recents->Count(), 2);
    // The newest connection comes first: velqor was added second and is found at index 0, the firm
    // at index 1.
    EXPECT_EQ(recents->Items(0)->DisplayName(), "velqor@127.0.0.1:54321");
    EXPECT_EQ(recents->Items(0)->Pass(), "local-pass");
    // Refers to an item inside the list, so it may be used only until Clear below.
    const TprmRecentItem& firm = *recents->Items(1);
    EXPECT_EQ(firm.DisplayName(), "شركة_النور@db.example.test:5433");
    EXPECT_EQ(firm.Pass(), "Pa$$-9007199254740993");
    EXPECT_EQ(firm.LoginUser(), "علي");
    EXPECT_EQ(firm.Note(), "الفرع الرئيسي");
    EXPECT_TRUE(firm.IgnoreVersion());
    EXPECT_TRUE(firm.UseSSL());
    EXPECT_EQ(recents->ConnectSeed(), "") << "which seed runs is the program's, not the file's";

    // Emptied and saved, the next run starts empty.
    recents->Clear();
    // Clearing changes only the list in memory. The save has to write the empty list over the
    // stored one, or the two connections would return.
    prmEngines::OptionManager()->Save("LocalGroup");
    Restart();
    EXPECT_EQ(prmEngines::RecentItems()->Count(), 0);
}

// A stored list that does not read (changed by hand) leaves the list as it
// is; entries without a database name are left out.
TEST_F(prmLocalOptions, ARecentListThatDoesNotReadChangesNothing) {
    // Stored is the raw text put into the file. Read holds the database names expected in the list
    // after loading.
    struct TCase {
        const char* Name;
        std::string Stored;
        std::vector<std::string> Read;
    };
    // Breaks off inside an entry. It is enciphered properly, so deciphering succeeds and the
    // failure comes from reading the text.
    const std::string cut = "TprmRecentItems { Objects = { TprmRecentItem { Data = ";
    // Holds one entry with just a host and one with a database. The same text is used in three
    // cases, so that the outcome depends on how it is enciphered and not on its content.
    const std::string mixed = "TprmRecentItems {\n  Objects = {\n    TprmRecentItem {\n      Host = 'h';\n    }\n"
                              "    TprmRecentItem {\n      Data = 'firm2';\n    }\n  }\n}\n";
    const TCase cases[] = {
        {"cut short", prmClasses::prmTextEncrypt(cut), {"firm1"}},
        {"not enciphered", mixed, {"firm1"}},
        {"enciphered under another key", prmClasses::prmTextEncrypt(mixed, TprmCipherKey{1}), {"firm1"}},
        {"an entry without a database", prmClasses::prmTextEncrypt(mixed), {"firm2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Restart would not do here, as it loads the group at once. The file and firm1 both have
        // to be in place before Start, so that firm1 shows whether loading left the list alone.
        prmEngines::Finalize();
        WriteItems(NewFile(), {{"RecentItems", c.Stored}});
        prmEngines::RecentItems()->MakeRecent("firm1", "", "5432", "u", "", "", "", false, false, false, false);
        Start();
        std::vector<std::string> read;
        for (Integer i = 0; i < prmEngines::RecentItems()->Count(); ++i)
            read.push_back(prmEngines::RecentItems()->Items(i)->Data());
        // In the last case the text reads, so the stored list replaces the one in memory: firm1
        // goes, the entry with only a host is dropped and firm2 remains.
        EXPECT_EQ(read, c.Read);
    }
}

TEST_F(prmLocalOptions, TheEditStepsScaleTheLabelAndTheFolderTypesLatin) {
    Start();
    auto* folder = static_cast<TprmCustomEdit*>(Option("WorkPath")->WinControl());
    ASSERT_NE(folder, nullptr);
    // The test passes no steps for WorkPath, so 90 and the language 0x409, English (United
    // States), come from the option as the local group sets it up.
    EXPECT_EQ(folder->LabelWidth(), 90);
    EXPECT_EQ(folder->LabelText(), "مجلد العمل");
    EXPECT_EQ(folder->Text(), prmEngines::Core()->GetAppWorkPath());
    EXPECT_EQ(folder->LangID(), 0x409);
    // The two lists are matched by position: LabelWidth gets 140, LangID 0x401, Arabic (Saudi
    // Arabia), and Alignment eaCenter. They must keep the same length and order. The alignment is
    // passed as an Integer like the others.
    auto* wide = TprmCustomOption::Create<TprmEditOption>(
        "LocalGroup", "Printer", "الطابعة", std::vector<std::string>{"LabelWidth", "LangID", "Alignment"},
        std::vector<TValue>{TValue::From<Integer>(140), TValue::From<Integer>(0x401), TValue::From<Integer>(eaCenter)});
    auto* edit = static_cast<TprmCustomEdit*>(wide->WinControl());
    EXPECT_EQ(edit->LabelWidth(), 140);
    EXPECT_EQ(edit->LangID(), 0x401);
    EXPECT_EQ(edit->Alignment(), eaCenter);
}

TEST_F(prmLocalOptions, CheckAndDateOptionsStoreTheirOwnTexts) {
    Start();
    auto* check = TprmCustomOption::Create<TprmCheckOption>("LocalGroup", "FastBackup", "نسخ سريع");
    auto* date = TprmCustomOption::Create<TprmDateOption>("LocalGroup", "StartDate", "تاريخ البدء");
    // Values are set before WinControl is first called, so the controls are made with them already
    // in place.
    check->SetValue("True");
    // A date option keeps its date as the text of the date's number, not as a formatted date, so
    // the stored text does not depend on a display format.
    date->SetValue(rtl::FloatToStr(rtl::EncodeDate(2025, 3, 5).Value));
    auto* box = static_cast<TprmCheckBox*>(check->WinControl());
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->Caption(), "نسخ سريع");
    box->SetChecked(false);
    auto* edit = static_cast<TprmDateEdit*>(date->WinControl());
    EXPECT_EQ(edit->AsDate().Value, rtl::EncodeDate(2025, 3, 5).Value);
    EXPECT_EQ(edit->LabelText(), "تاريخ البدء");
    edit->SetAsDate(rtl::EncodeDate(2026, 12, 31));
    // Until this save the new states live only in the controls. Afterwards the options hold them,
    // as False and the number of 31 December 2026, and the controls are gone.
    prmEngines::OptionManager()->Save();
    EXPECT_EQ(check->Value(), "False");
    EXPECT_EQ(date->Value(), rtl::FloatToStr(rtl::EncodeDate(2026, 12, 31).Value));
    EXPECT_EQ(date->AsDateTime().Value, rtl::EncodeDate(2026, 12, 31).Value);
}

TEST_F(prmLocalOptions, APngComesBackAfterARestartAndABmpDoesNot) {
    struct TCase {
        const char* File;
        const char* Format;
        const char* Prefix;
        // The prefix is written for both formats; this tells whether the picture can also be read
        // back from the stored text.
        bool ComesBack;
    };
    const TCase cases[] = {{"logo.png", "PNG", "png:", true}, {"logo.bmp", "BMP", "bmp:", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        // The second round finds the first one's file on disk. Its Logo does not get into the new
        // option, which is created after the load, so the panel starts empty again.
        Restart();
        auto* logo = TprmCustomOption::Create<TprmImageOption>("LocalGroup", "Logo", "الشعار");
        auto* panel = static_cast<TImagePanel*>(logo->WinControl());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->Image()->Picture().Empty());
        const std::string path = WritePicture(Dir, c.File, c.Format);
        // Stands in for the open dialog: it hands over the path and returns true, as if the user
        // had accepted. It holds path by reference, so it has to be removed before this round
        // ends.
        tkOpenDialog::SetOpenChooser([&path](const TOpenDialog&, std::string& FileName) {
            FileName = path;
            return true;
        });
        panel->Load();
        tkOpenDialog::SetOpenChooser({});
        EXPECT_FALSE(panel->Image()->Picture().Empty());
        prmEngines::OptionManager()->Save();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The message is cut to eight characters because the value carries the whole
        // picture.
        EXPECT_EQ(logo->Value().rfind(c.Prefix, 0), 0u) << logo->Value().substr(0, 8);

        Restart();
        auto* again = TprmCustomOption::Create<TprmImageOption>("LocalGroup", "Logo", "الشعار");
        prmEngines::OptionManager()->LoadGroup("LocalGroup");
        auto* shown = static_cast<TImagePanel*>(again->WinControl());
        EXPECT_EQ(!shown->Image()->Picture().Empty(), c.ComesBack);
        if (c.ComesBack) {
            EXPECT_EQ(shown->Image()->Picture().Width(), 24);
        }
    }
}

TEST_F(prmLocalOptions, ACancelledLoadAndAClearChangeWhatTheyShould) {
    Start();
    auto* logo = TprmCustomOption::Create<TprmImageOption>("LocalGroup", "Logo", "الشعار");
    auto* panel = static_cast<TImagePanel*>(logo->WinControl());
    // Loads without the dialog, so that there is a picture to lose when the dialog is then
    // cancelled.
    panel->LoadFromFile(WritePicture(Dir, "a.png", "PNG"));
    tkOpenDialog::SetOpenChooser([](const TOpenDialog&, std::string&) { return false; });
    panel->Load();
    tkOpenDialog::SetOpenChooser({});
    EXPECT_FALSE(panel->Image()->Picture().Empty()) << "a cancelled dialog changes nothing";
    EXPECT_EQ(panel->ImageType(), "png");
    panel->Clear();
    EXPECT_TRUE(panel->Image()->Picture().Empty());
    EXPECT_EQ(panel->ImageType(), "");
    prmEngines::OptionManager()->Save();
    // The type is cleared with the picture, so the saved value is an empty text and not a bare
    // "png:" prefix.
    EXPECT_EQ(logo->Value(), "");
}

TEST_F(prmLocalOptions, TheOptionsPageShowsArabicCaptionsInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Restart();
        TprmCustomOption::Create<TprmPassEditOption>("LocalGroup", "ProxyPassword", "كلمة المرور");
        TprmCustomOption::Create<TprmEditOption>("LocalGroup", "Printer", "الطابعة")->SetValue("طابعة الحسابات");
        TprmCustomOption::Create<TprmScalesOption>("LocalGroup", "Scale", "حجم الشاشة")->SetValue("110");
        auto* logo = TprmCustomOption::Create<TprmImageOption>("LocalGroup", "Logo", "الشعار",
                                                               std::vector<std::string>{"CustomHeight"},
                                                               std::vector<TValue>{TValue::From<bool>(true)});
        // Declared inside the loop, so each direction gets a form of its own.
        TCustomForm form;
        form.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        form.SetBounds(0, 0, 420, 460);
        // Makes the controls of the group's options on the form. The later WinControl calls reach
        // these same controls, as the check of the folder edit's parent shows.
        prmEngines::OptionManager()->CreateControls(&form, "LocalGroup");
        // The page's direction is the language's; the language supports turn
        // every control of a form, which this page stands in for.
        for (const char* name : {"WorkPath", "ProxyPassword", "Printer", "Scale", "Logo"})
            Option(name)->WinControl()->SetBiDiMode(form.BiDiMode());
        auto* panel = static_cast<TImagePanel*>(logo->WinControl());
        panel->LoadFromFile(WritePicture(Dir, "page.png", "PNG"));
        // Grabbing draws the widget into a picture without the form having been shown.
        const QImage image = form.Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectLaidOut(*form.Widget(), rtl);
        EXPECT_EQ(kvtest::ShownEditText(*Option("Printer")->WinControl()->Widget()).toStdString(), "طابعة الحسابات")
            << "the printer's edit shows its value";
        // Written outside the fixture's own folder and with the direction in the name, so that the
        // second round does not overwrite the first one's picture.
        const std::string file = ::testing::TempDir() + "prmOptionsPage_" + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
        auto* folder = static_cast<TprmCustomEdit*>(Option("WorkPath")->WinControl());
        EXPECT_EQ(folder->Parent(), &form);
        EXPECT_EQ(folder->UseRightToLeftAlignment(), rtl);
        // Ends the page without saving, while the form that holds the controls still exists.
        prmEngines::OptionManager()->Cancel();
    }
}

TEST_F(prmLocalOptions, AScaleNoItemHasShowsNothingAndSavesEmpty) {
    struct TCase {
        const char* Stored;
        Integer Index;
        const char* Saved;
    };
    // The box has 15 entries, with the empty value at index 0. From 80 at index 2 the checked
    // entries fit steps of five: 85 is at 3, and 140 at 3 + (140 - 85) / 5 = 14, the last index.
    // 75 falls into the gap after 70, so no entry is selected.
    const TCase cases[] = {{"75", -1, ""}, {"85", 3, "85"}, {"140", 14, "140"}, {"", 0, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        Restart();
        auto* scale = TprmCustomOption::Create<TprmScalesOption>("LocalGroup", "Scale", "حجم الشاشة");
        scale->SetValue(c.Stored);
        auto* box = static_cast<TprmScalesBox*>(scale->WinControl());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Count(), 15);
        EXPECT_EQ(box->Items()->Items(1)->Text(), "70%");
        EXPECT_EQ(box->Items()->Items(2)->Name(), "80") << "no 75 between 70 and 80";
        EXPECT_EQ(box->ItemIndex(), c.Index);
        if (c.Index < 0) {
            EXPECT_EQ(box->Text(), "");
        }
        EXPECT_EQ(box->LabelText(), "حجم الشاشة");
        prmEngines::OptionManager()->Save();
        // With no entry selected the save stores an empty text, so a stored 75 is lost once the
        // page is saved.
        EXPECT_EQ(scale->Value(), c.Saved);
        // An empty value keeps its item in the file, as "Scale=;".
        EXPECT_NE(Items(NewFile()).find(std::string("Scale=") + c.Saved + ";"), std::string::npos);
    }
}

TEST_F(prmLocalOptions, TheFileOptionBrowsesThroughTheOpenDialogWithItsFilter) {
    Start();
    const std::string chosen = Dir.File("home") + "/تقرير الفواتير.xml";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is chosen.
    std::ofstream(chosen) << "<r/>";
    auto* file = TprmCustomOption::Create<TprmFileEditOption>(
        "LocalGroup", "InvoiceTemplate", "قالب الفاتورة", std::vector<std::string>{"Filter"},
        std::vector<TValue>{TValue::From<std::string>("XML|*.xml")});
    file->SetValue(Dir.File("home") + "/old.xml");
    auto* edit = static_cast<TprmFileOptionEdit*>(file->WinControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->LangID(), 0x409);
    EXPECT_EQ(edit->Filter(), "XML|*.xml");
    std::string askedFilter, askedDir;
    bool answer = false;
    // Hands over the chosen name even when it returns false, so the first click shows that the
    // edit goes by the answer and not by the name. It works on local variables by reference, hence
    // the previous chooser is put back below.
    const auto previous = tkOpenDialog::SetOpenChooser([&](const TOpenDialog& Dialog, std::string& Name) {
        askedFilter = Dialog.Filter();
        askedDir = Dialog.InitialDir();
        Name = chosen;
        return answer;
    });
    edit->EditButtonClick(); // cancelled: nothing changes
    EXPECT_EQ(edit->Text(), Dir.File("home") + "/old.xml");
    answer = true;
    edit->EditButtonClick();
    tkOpenDialog::SetOpenChooser(previous);
    EXPECT_EQ(askedFilter, "XML|*.xml");
    // The dialog starts in the folder of the current text: home/old.xml gives home, although no
    // such file was written.
    EXPECT_EQ(askedDir, Dir.File("home"));
    EXPECT_EQ(edit->Text(), chosen);
    prmEngines::OptionManager()->Save();
    EXPECT_EQ(file->Value(), chosen);
}

TEST_F(prmLocalOptions, FontAndDateSystemOptionsSelectTheStoredName) {
    Start();
    auto* system = TprmCustomOption::Create<TprmDateSystemOption>("LocalGroup", "DateSystem", "التقويم");
    auto* box = static_cast<TprmDateSystemsBox*>(system->WinControl());
    ASSERT_NE(box, nullptr);
    // Stops the test on an empty box, where Count() - 1 would be -1 and the last entry could not
    // be read.
    ASSERT_GT(box->Count(), 0);
    const std::string name = box->Items()->Items(box->Count() - 1)->Name();
    box->SetItemIndex(box->Count() - 1);
    prmEngines::OptionManager()->Save();
    EXPECT_EQ(system->Value(), name);
    // Saving freed the control; the next page makes it again with the stored name.
    box = static_cast<TprmDateSystemsBox*>(system->WinControl());
    EXPECT_EQ(box->SelectedName(), name);
    // Index -1 takes the selection away, and the save then stores an empty name over the earlier
    // one.
    box->SetItemIndex(-1);
    prmEngines::OptionManager()->Save();
    EXPECT_EQ(system->Value(), "");

    auto* font = TprmCustomOption::Create<TprmFontNameOption>("LocalGroup", "ReportFont", "خط التقارير");
    font->SetValue("No Such Face 123");
    auto* fonts = static_cast<TprmFontsCombobox*>(font->WinControl());
    ASSERT_NE(fonts, nullptr);
    // Unlike the scales box, which shows nothing for an unknown value, the font box keeps the name
    // as text with no entry selected.
    EXPECT_EQ(fonts->ItemIndex(), -1);
    EXPECT_EQ(fonts->Text(), "No Such Face 123") << "a face the screen lacks stays as text";
    auto* format = TprmCustomOption::Create<TprmCurrFormatStrOption>("LocalGroup", "MoneyFormat", "صيغة المبالغ");
    format->SetValue("#,##0.00");
    // The dynamic cast checks the class of the control; the static cast after it relies only on
    // its being an edit.
    EXPECT_NE(dynamic_cast<TprmCurrencyFormatStrComboBox*>(format->WinControl()), nullptr);
    EXPECT_EQ(static_cast<TprmCustomEdit*>(format->WinControl())->Text(), "#,##0.00");
}
