// The attachments editor on a firm database made as the client's first start
// makes it: the owner checked before anything opens, files dropped as Qt
// drops of local file URLs, the import wizards' links by privilege, Ctrl+V
// through the clipboard's wizard, a written-back attachment re-read alone;
// and the editor pictured in the language store's two languages.
#include "modules/documents/EditAttachments.h"

#include "modules/documents/vqrUtils.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes over the base's constructors unchanged and adds only a class name, the one under which
// SetUp registers it.
class TEditAttTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TEditAttTestAgent"; }
};

// A wizard that imports the files of Files() as attachments of the owner.
class TTstAttWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TTstAttWizard"; }
    // The mark in braces is not part of what the user sees: the links are looked for by the words
    // before it alone.
    std::string Caption() const override { return "معالج الاختبار{$t-}"; }
    // One list for the whole process, shared by every instance and by the derived clipboard wizard
    // too. A test fills it before it triggers an import; SetUp and TearDown empty it so that no
    // paths reach the next test.
    static std::vector<std::string>& Files() {
        static std::vector<std::string> files;
        return files;
    }

protected:
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode /*vMode*/, bool& vResult) override {
        // With no files the result is left as the caller set it, so an empty list plays a wizard
        // that found nothing to import.
        if (Files().empty()) return;
        vqrUtils::AttImportList(vInfo, Files());
        vResult = true;
    }
};
// Stands in for the clipboard's wizard under the identifier the editor asks
// for ("ClipImportWizard"), importing the same way; documents only, so it
// has no link.
class TClipboardStandIn : public TTstAttWizard {
public:
    // The name is built from the editor's own constant with a T in front, the same pattern by
    // which TTstAttWizard appears as "TstAttWizard" in the privilege rules. A change of the
    // constant is therefore followed here.
    std::string ClassName() const override { return "T" + std::string(EditAttachments::ClipWizard); }
    TvqrImportWizardModes SupportModes() const override { return {iwmDocuments}; }
};

// Counts the "evntShowImages" events delivered.
class TEditAttImagesListener : public IEventer {
public:
    // Count takes in every delivered event of this name, RowEvents only those that carry an "ID".
    // Their difference is the number of events for the whole list, which the drop test uses to
    // count reloads. Parameters may be null and then count as no row.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool&) override {
        if (EventName != "evntShowImages") return;
        ++Count;
        if (Params != nullptr && Params->ItemOfName("ID") != nullptr) ++RowEvents;
    }
    Integer Count = 0;
    Integer RowEvents = 0;
};

// Gives each test the same owner, a known pair of import wizards and a listener on the events. The
// registry of wizards and the event list are shared by the process, so TearDown has to put back
// exactly what SetUp changed.
class TEditAttachmentsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // The base may skip the test, and returning from its SetUp does not end this one.
        // OwnWizardsFrom then stays -1, which keeps TearDown from deleting wizards that this test
        // never added.
        if (IsSkipped()) return;
        RegisterAgents<TEditAttTestAgent>("TEditAttTestAgent");
        SetAsideTheClipboardsWizard();
        // Counted after the clipboard's wizard stepped aside and before the test's own are added.
        // With 5 wizards and the clipboard's at 2, taking it out leaves 4, so the own ones stand
        // at 4 and 5. TearDown deletes down to 4 and then puts the other back at 2.
        OwnWizardsFrom = vqrImportWizards().Count();
        RegisterImportWizard<TTstAttWizard>();
        RegisterImportWizard<TClipboardStandIn>();
        TTstAttWizard::Files().clear();
        Listener = std::make_shared<TEditAttImagesListener>();
        prmEngines::Eventer()->Add(Listener);
        Owner.Guid = "Elements";
        Owner.RefID = 2147480001;
        Owner.RefNumber = 12;
        Owner.RefName = "مؤسسة النور للتجارة";
    }
    void TearDown() override {
        prmEngines::Eventer()->Remove(Listener.get());
        TvqrImportWizards& wizards = vqrImportWizards();
        // Deleting from the end leaves the positions of the earlier wizards alone. This must come
        // before the wizards set aside return, as their return would shift the position where the
        // own ones start.
        while (OwnWizardsFrom >= 0 && wizards.Count() > OwnWizardsFrom)
            wizards.Delete(wizards.Count() - 1);
        // The list is in rising order of position, so each wizard goes back when those before it
        // are already in place and its recorded index is right again.
        for (TSetAside& wizard : SetAside)
            wizards.Insert(wizard.Index, std::move(wizard.Wizard));
        SetAside.clear();
        TTstAttWizard::Files().clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // The first form is taken each time because freeing one shortens the list; a running index
        // would pass over some.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // A test run in Arabic leaves the application right to left, which would turn the layout
        // of later tests.
        Application()->SetBiDiMode(bdLeftToRight);
        vqetest::TScreensTest::TearDown();
        prmEngines::RecentItems()->Clear();
    }
    // The plug-ins' own clipboard wizard (registered once an earlier test of
    // this process loaded them) would answer first, with its dialog: it
    // steps aside for the stand-in and comes back at its place after.
    void SetAsideTheClipboardsWizard() {
        TvqrImportWizards& wizards = vqrImportWizards();
        // Going downwards, taking out a wizard moves only those already looked at, so i is still
        // the original position. With matches at 1 and 4, 4 is recorded first and 1 is then put in
        // front of it. The signed index also lets the loop end at once when the registry is empty.
        for (Int64 i = wizards.Count() - 1; i >= 0; --i)
            if (rtl::SameText(wizards.Items(Integer(i))->Guid(), std::string(EditAttachments::ClipWizard)))
                SetAside.insert(SetAside.begin(), {i, wizards.Extract(wizards.Items(Integer(i)))});
    }
    // The editor on the owner, as DoEditAttachments makes it, not shown.
    TEditAttachmentsForm* MakeEditor() {
        auto* form = TprmForm::CreateAs<TEditAttachmentsForm>();
        // The owner is given before the parameters are updated, so the editor knows whose
        // attachments it is to list. The drain then works off what opening left waiting.
        form->SetInfo(Owner);
        form->UpdateParams(prmClasses::MakeParams());
        prmdbformtest::Drain();
        return form;
    }
    std::string File(const std::string& vName, const std::string& vBytes) {
        const std::string path = Dir.File(vName);
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the path is returned. Binary mode keeps them as they were given.
        std::ofstream(path, std::ios::binary) << vBytes;
        return path;
    }
    std::string Names() {
        // string_agg over no rows gives null, which is turned into an empty text so that "no
        // attachments" can be compared directly. Ordering by id shows the order in which the files
        // were imported.
        return Sql("select coalesce(string_agg(\"AttName\", ',' order by \"AttID\"), '') from \"Attachments\" where "
                   "\"AttGuid\" = 'Elements' and \"AttRefID\" = 2147480001");
    }
    static std::vector<std::string> Links(TEditAttachmentsForm& vForm) {
        std::vector<std::string> captions;
        // The owner's links are held as plain controls; those that are not tool links have no
        // caption to compare and are passed over.
        for (TControl* control : vForm.TprmLinkOwner::Links())
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }

    TAttachmentsInfo Owner;
    std::shared_ptr<TEditAttImagesListener> Listener;
    struct TSetAside {
        Int64 Index;
        std::unique_ptr<TvqrImportWizard> Wizard;
    };
    std::vector<TSetAside> SetAside;
    // Where the test's own wizards start in the registry; -1 before SetUp registered them.
    Int64 OwnWizardsFrom = -1;
    kvtest::TempDir Dir;
    vqetest::TRegisteredTakenBack TakenBack;
};

TEST_F(TEditAttachmentsTest, AnOwnerWithoutGuidOrIdOpensNothing) {
    ASSERT_NE(LogInManager(), nullptr);
    const kvtest::ScopedUserFolders user;
    const vqetest::TStartLanguage language("Arabic");
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
    const prmtablegridtest::TBoxerScope boxes;
    TAttachmentsInfo none;
    EXPECT_FALSE(EditAttachments::DoEditAttachments(none, nullptr));
    // Both the kind and the number of the owner are missing, yet there is a single message, and
    // the two checks below look for both texts in it.
    ASSERT_EQ(boxes.Boxer->Messages.size(), 1u) << "both errors shown together";
    EXPECT_NE(boxes.Boxer->Messages[0].find("لم يحدد نوع صاحب المرفقات"), std::string::npos) << boxes.Boxer->Messages[0];
    EXPECT_NE(boxes.Boxer->Messages[0].find("لم يحدد رقم صاحب المرفقات"), std::string::npos) << boxes.Boxer->Messages[0];
    EXPECT_EQ(Application()->FormCount(), 0);
    // Here the kind is given and only the number is 0, which is enough to refuse; it adds the
    // second message.
    EXPECT_FALSE(EditAttachments::DoEditAttachments("Elements", 0, 0, 0, "", nullptr));
    EXPECT_EQ(boxes.Boxer->Messages.size(), 2u);
}

TEST_F(TEditAttachmentsTest, DroppedFilesAreImportedInDropOrderWithOneReload) {
    ASSERT_NE(LogInManager(), nullptr);
    TEditAttachmentsForm* form = MakeEditor();
    EXPECT_EQ(form->StatusBar.Text(1), "2147480001");
    EXPECT_EQ(form->StatusBar.Text(4), "مؤسسة النور للتجارة");
    prmdbformtest::Drain();
    // Opening the editor may already have sent events. What has arrived so far is taken as the
    // starting point, after a drain, so that only the reload caused by the drop is counted.
    const Integer before = Listener->Count - Listener->RowEvents;

    QMimeData data;
    // The names run c, a, b, so an import sorted by name would not pass. The web address stands
    // between the files to show that leaving it out does not disturb the order: four URLs give
    // three files.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("c-invoice.pdf", "%PDF-1.4 c"))),
                  QUrl(QStringLiteral("https://example.com/remote.pdf")),
                  QUrl::fromLocalFile(QString::fromStdString(File("a-contract.docx", "PK a"))),
                  QUrl::fromLocalFile(QString::fromStdString(File("b-photo.jpg", "jpeg b")))});
    QDropEvent drop(QPointF(40, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    const TFileCatcher catcher(drop);
    ASSERT_EQ(catcher.FileCount(), 3) << "local files only";
    EXPECT_EQ(catcher.DropPoint(), (TPoint{40, 50}));
    // The catcher of the drop's event; the window system's delivery of a drop
    // is not played offscreen.
    EXPECT_EQ(form->DropFiles(catcher), 3);
    prmdbformtest::Drain();
    EXPECT_EQ(Names(), "c-invoice.pdf,a-contract.docx,b-photo.jpg");
    EXPECT_EQ(form->AttachmentsTable().RowCount(), 3);
    // Three files could cause three reloads; the difference shows that the list is read once,
    // after the whole import.
    EXPECT_EQ(Listener->Count - Listener->RowEvents - before, 1) << "one reload";
}

TEST_F(TEditAttachmentsTest, WithoutTheDropPrivilegeDroppedFilesAreIgnored) {
    // The user may use the test's wizard but is refused "AttachmentsImportWizard". Since the drop
    // is ignored, it is the second rule that governs dropping, not the right to some other wizard.
    AddUser("clerk", R"([{"Name":"TstAttWizard","Security":2},{"Name":"AttachmentsImportWizard","Security":0}])");
    ASSERT_NE(LogIn("clerk"), nullptr);
    TEditAttachmentsForm* form = MakeEditor();
    // The catcher is made straight from a list of paths, as this test needs no Qt event.
    EXPECT_EQ(form->DropFiles(TFileCatcher({File("x.pdf", "x")}, TPoint{0, 0})), 0);
    EXPECT_EQ(Names(), "");
}

TEST_F(TEditAttachmentsTest, AWizardsLinkNeedsItsPrivilege) {
    const struct {
        const char* User;
        const char* Rules;
        bool Link;
    } cases[] = {{"allowed", R"([{"Name":"TstAttWizard","Security":2}])", true},
                 {"denied", R"([{"Name":"TstAttWizard","Security":0}])", false},
                 {vqetest::sAdminName, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        // The administrator exists already and has no rules in the table, so only the other two
        // users are added; that case shows that the link appears without any rule.
        if (std::string(c.User) != vqetest::sAdminName) AddUser(c.User, c.Rules);
        ASSERT_NE(std::string(c.User) == vqetest::sAdminName ? LogInManager() : LogIn(c.User), nullptr);
        TEditAttachmentsForm* form = MakeEditor();
        const std::vector<std::string> links = Links(*form);
        // Counting rather than searching also catches a link added twice. The links to open and to
        // export are expected for all three users, so a refused wizard takes away no more than its
        // own link.
        EXPECT_EQ(std::count(links.begin(), links.end(), "معالج الاختبار"), c.Link ? 1 : 0);
        EXPECT_EQ(std::count(links.begin(), links.end(), "فتح المرفق"), 1);
        EXPECT_EQ(std::count(links.begin(), links.end(), "تصدير المرفق"), 1);
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TEditAttachmentsTest, CtrlVRunsTheClipboardsWizardAndAnAttImportRereadsItsRow) {
    ASSERT_NE(LogInManager(), nullptr);
    TEditAttachmentsForm* form = MakeEditor();
    Word key = 'V';
    form->KeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(Names(), "") << "nothing importable";
    EXPECT_EQ(form->AttachmentsTable().RowCount(), 0);

    TTstAttWizard::Files() = {File("scan-1.png", "png 1"), File("scan-2.png", "png 22")};
    // KeyDown is handed a variable, not a constant, so the key is set anew before the second press
    // and does not depend on what the first left in it.
    key = 'V';
    form->KeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(Names(), "scan-1.png,scan-2.png");
    ASSERT_EQ(form->AttachmentsTable().RowCount(), 2);

    // Written back by the editing service: only that row is read again.
    TvqrAttachmentsTable& table = form->AttachmentsTable();
    // The ids come from the rows' tags, and the sizes are kept as the table shows them now, since
    // the checks below compare shown text and not the stored number.
    const Int64 first = table.Columns()->GetRowsTag(0);
    const Int64 second = table.Columns()->GetRowsTag(1);
    const std::string firstSize = table.AttSizeCol->ReadRowValue<std::string>(0);
    const std::string secondSize = table.AttSizeCol->ReadRowValue<std::string>(1);
    // Both rows are changed in the database although only one is announced. A reload of the whole
    // list would show the new size in the first row too, so the unchanged first row proves that
    // only one was read. The new size is 5 x 1024 x 1024 bytes, far from the 5 and 6 bytes written
    // above, so the shown text must differ.
    Run("update \"Attachments\" set \"AttSize\" = 5242880 where \"AttID\" in (" + std::to_string(first) + ", " +
        std::to_string(second) + ")");
    bool handled = false;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(Int64(999999999)));
    form->ProcessEvent("AttImport", params, handled);
    EXPECT_EQ(table.AttSizeCol->ReadRowValue<std::string>(0), firstSize) << "an id not listed changes nothing";
    // The same parameters are used again with only the id replaced, so the two events differ in
    // nothing but the row they name.
    params->GetParam("ID")->SetAsInt64(second);
    form->ProcessEvent("AttImport", params, handled);
    EXPECT_EQ(table.AttSizeCol->ReadRowValue<std::string>(0), firstSize);
    EXPECT_NE(table.AttSizeCol->ReadRowValue<std::string>(1), secondSize);
    // Reading the second row again must not move the rows; the first one still carries its id.
    EXPECT_EQ(table.Columns()->GetRowsTag(0), first);

}

TEST_F(TEditAttachmentsTest, TheEditorInTheLanguagesDirections) {
    ASSERT_NE(LogInManager(), nullptr);
    TTstAttWizard::Files() = {File("عقد الإيجار.pdf", "%PDF"), File("site-photo.jpg", "jpeg")};
    // The files are imported without an editor and before the loop, so both languages show the
    // same two attachments.
    vqrUtils::AttImportList(Owner, TTstAttWizard::Files());
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Open;
        const char* Picture;
    } cases[] = {{"Arabic", true, "فتح المرفق", "edit-attachments-rtl.png"},
                 {"English", false, "Open the attachment", "edit-attachments-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        TEditAttachmentsForm* form = MakeEditor();
        form->Show();
        prmdbformtest::Drain();
        // The direction is asked of the form itself, since the place of the side panel checked
        // below follows from it.
        EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
        ASSERT_NE(form->SideControlsPanel(), nullptr);
        EXPECT_EQ(form->SideControlsPanel()->Left() > form->ClientWidth() / 2, c.RightToLeft) << "links on the reading side";
        const std::vector<std::string> links = Links(*form);
        EXPECT_EQ(std::count(links.begin(), links.end(), c.Open), 1);
        EXPECT_EQ(form->AttachmentsTable().RowCount(), 2);
        vqetest::SavePicture(form->Widget()->grab().toImage(), pictures, c.Picture);
        vqetest::ExpectShownCaption(*form);
        form->Hide();
        // Each round makes its own editor and frees it, so its captions come from the language
        // just loaded and not from the round before.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

} // namespace
