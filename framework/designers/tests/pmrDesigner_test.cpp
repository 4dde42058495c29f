// The report designer window: the sections bar, the menu, the calibrate
// menu, design files (saved, imported, missing, broken), the closing
// question, the modal run, drops from the layout palette and the window
// drawn right to left and left to right.

#include "framework/designers/pmrDesigner.h"

#include "framework/designers/pmrCellProps.h"
#include "framework/designers/pmrLayouts.h"
#include "framework/designers/pmrSectionProps.h"
#include "framework/designers/prmCodeEditForms.h"

#include "framework/designers/tests/pmrDesignTesting.h"
#include "framework/designers/tests/pmrTestDesignReport.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestLanguages.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmUtilsHelpers.h"
#include "framework/reports/pmrViewers.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QAction>
#include <QToolBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the boxes in turn (a modal result each; the default choice once
// the answers run out) and the input boxes with Input; records every text.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // OutMsg takes its answers from the front and removes them; InputMsg leaves this queue alone.
    // With two answers queued, the first two message boxes use them and a third returns its own
    // default choice.
    std::deque<Integer> Answers;
    std::string Input;
    // False makes an input box return mrCancel. The text in Input is handed over even then, so a
    // caller has to look at the result before it uses the text.
    bool InputOk = true;
    // Both kinds of box add to this list, but an input box adds nothing to Kinds and Choices.
    // After one input box, the same index no longer means the same box in the three lists.
    std::vector<std::string> Shown;
    std::vector<TMsgKind> Kinds;
    std::vector<TMsgChoices> Choices;

    Integer OutMsg(const std::string& Msg, TMsgChoices AChoices, TMsgChoice DefaultChoice, TMsgChoice, TMsgKind Kind,
                   Integer) override {
        Shown.push_back(Msg);
        Kinds.push_back(Kind);
        Choices.push_back(AChoices);
        // An empty queue stands for a user who accepts the default, so a test that expects no
        // question need not prepare an answer; it checks that Shown stayed empty.
        if (Answers.empty()) return ModalResultOf(DefaultChoice);
        const Integer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        // The text the caller proposes is recorded in angle brackets before it is overwritten on
        // the next line. A box that proposes A4 is recorded with "<A4>" at its end, which lets a
        // test check the proposal.
        Shown.push_back(Msg + " <" + vResult + ">");
        vResult = Input;
        return InputOk ? mrOk : mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

// Reads in binary mode, so line ends and zero bytes arrive as they are on disk. A file that cannot
// be opened gives an empty string and no error, so a test that needs the file checks that it
// exists.
std::string ReadBytes(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The design text the report's own profiler writes.
std::string DesignText(TpmrCustomReport* Report) {
    // A new profiler writes the report's present rows into memory. Tests use the result both as
    // the expected content of a saved file and as a snapshot, to see whether a design changed.
    std::unique_ptr<TpmrVQLFileProfiler> profiler = rtl::New<TpmrVQLFileProfiler>(Report);
    TMemoryStream stream;
    profiler->SaveToStream(stream);
    // The length comes from the stream and not from a terminator, because the text is UTF-16 and
    // has a zero byte after every ASCII character.
    return {static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

// ASCII text as UTF-16LE bytes.
std::string Utf16(std::string_view Text) {
    // Each character becomes its own byte followed by a zero byte, so "}" turns into 7D 00. This
    // holds only for characters below 128. No byte order mark is added, which lets the result be
    // searched for inside a design text or appended to one.
    std::string bytes;
    for (char c : Text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Changes the first occurrence only. A text that does not contain From comes back as it was,
// without a signal to the caller.
std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
    const size_t at = Text.find(From);
    if (at != std::string::npos) Text.replace(at, From.size(), To);
    return Text;
}

// Adds up the rows of every section that EnumSections lists, whether the section is visible or
// not, so zero means that the whole design is empty.
Integer DesignRowCount(TpmrCustomReport* Report) {
    Integer rows = 0;
    for (TpmrSection* section : Report->EnumSections())
        rows += section->DesignRows()->Count();
    return rows;
}

// Each test gets a new boxer and opens its designer through Open. The form owns the report and the
// fixture keeps a plain pointer to it, so Report may be used only while Form is alive. The message
// boxer and the file choosers are global to the process, which is why TearDown takes them out
// again.
class pmrDesignerTest : public ::testing::Test {
protected:
    // The application has to exist before the first form is made. The boxer is shared with the
    // message box service, so a test can queue answers and read the recorded texts while the
    // service uses it.
    void SetUp() override {
        tkForms::EnsureApplication();
        Boxer = std::make_shared<TAnsweringBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // The form goes first, while the boxer is still installed. The choosers set by the tests refer
    // to local variables of the test body, which have ended by now, so they must not stay behind
    // for the next test.
    void TearDown() override {
        Form.reset();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        tkDialogs::SetSaveChooser(nullptr);
        tkOpenDialog::SetOpenChooser(nullptr);
    }
    // A designer (not owned by the application) on a report of that mode.
    TpmrDesignerForm& Open(TpmrReportMode Mode, const std::function<void(TModeReport&)>& Design = nullptr,
                           std::shared_ptr<IMiscParams> Params = nullptr, TFormStyle Style = fsNormal) {
        // A later call in the same test replaces the form, and with it the report. References and
        // pointers from the earlier call must not be used afterwards.
        std::unique_ptr<TModeReport> report = MakeReport(Mode, std::move(Params));
        // The rows are added before the designer takes the report, because the designer chooses
        // the sections to show from the rows it finds when it opens.
        if (Design) Design(*report);
        // The pointer is taken before the report is moved into the form; afterwards the local
        // variable is empty.
        Report = report.get();
        Form = std::make_unique<TpmrDesignerForm>();
        // The style is set before DesignReport because that call also shows the window.
        Form->SetFormStyle(Style);
        Form->DesignReport(std::move(report));
        return *Form;
    }
    // Find reaches into submenus as well: tests click "ImportDesignMnu" through this, although it
    // lies under "ImportExportMnu". The result is null when no item has the name.
    TTBCustomItem* Item(const std::string& Name) const { return Form->Toolbar.Items().Find(Name); }
    // The item's name is built from the section's name, so the section "Detail" is found as
    // "_DetailMnu".
    TTBCustomItem* SectionItem(const TpmrSection* Section) const {
        return Form->SectionsToolbar.Items().Find("_" + Section->Name() + "Mnu");
    }
    // Returns item names in the order of the bar, not in the order in which sections were shown or
    // filled. Expected lists have to follow the bar: "_DetailMnu" comes before "_FooterDetailMnu".
    std::vector<std::string> CheckedSections() const {
        std::vector<std::string> names;
        for (Integer i = 0; i < Form->SectionsToolbar.Items().Count(); ++i)
            if (Form->SectionsToolbar.Items().Items(i)->Checked())
                names.push_back(Form->SectionsToolbar.Items().Items(i)->Name());
        return names;
    }

    std::shared_ptr<TAnsweringBoxer> Boxer;
    std::unique_ptr<TpmrDesignerForm> Form;
    // Not owned. It points into the report held by Form and is out of date as soon as Form is
    // reset or replaced.
    TModeReport* Report = nullptr;
};

// --- taking the report, the sections bar ---------------------------------------------------------

TEST_F(pmrDesignerTest, ItTakesTheReportAndTellsItWhoDesignsIt) {
    TpmrDesignerForm& form = Open(rmDetail);
    EXPECT_EQ(form.Report(), Report);
    ASSERT_NE(Report->Designer(), nullptr);
    EXPECT_EQ(dynamic_cast<TpmrDesignerForm*>(Report->Designer().get()), &form);
    EXPECT_EQ(form.DesignGrid.Report(), Report);
    EXPECT_TRUE(form.Visible());
    // No name for a stored design was given, so the caption ends with the report's name. With such
    // a name, the caption goes on with it in square brackets.
    EXPECT_EQ(form.Caption(), prmLangs::_("reports->Designer") + " \u2013 ModeReport");
    // A report of another kind is not taken.
    TpmrDesignerForm other;
    other.DesignReport(rtl::New<TkvrCustomReport>());
    EXPECT_EQ(other.Report(), nullptr);
}

TEST_F(pmrDesignerTest, AReportWithoutDesignRowsOpensOnItsDetailsSection) {
    for (const TpmrReportMode mode : {rmDetail, rmHeaderDetail}) {
        SCOPED_TRACE(mode);
        TpmrDesignerForm& form = Open(mode);
        TpmrSection* details = Report->Detail();
        EXPECT_TRUE(details->IsVisible());
        EXPECT_EQ(form.Section(), details);
        EXPECT_EQ(CheckedSections(), std::vector<std::string>{"_DetailMnu"});
        for (TpmrSection* section : Report->EnumSections())
            EXPECT_EQ(section->IsVisible(), section == details) << section->Name();
        // One item per section, depth first, each kept in its section.
        const std::vector<TpmrSection*> sections = Report->EnumSections();
        // Checked with ASSERT because the loop below uses the same index for both lists.
        ASSERT_EQ(form.SectionsToolbar.Items().Count(), static_cast<Integer>(sections.size()));
        for (size_t i = 0; i < sections.size(); ++i) {
            TTBCustomItem* item = form.SectionsToolbar.Items().Items(static_cast<Integer>(i));
            EXPECT_EQ(item->Name(), "_" + sections[i]->Name() + "Mnu");
            EXPECT_EQ(item->Caption(), sections[i]->Caption());
            // The link runs both ways: TagObject leads from the item to its section, and the
            // section's Data leads back to the item.
            EXPECT_EQ(item->TagObject(), sections[i]);
            EXPECT_EQ(sections[i]->Data(), item);
        }
    }
}

TEST_F(pmrDesignerTest, SectionsWithDesignRowsAreShownAndNothingIsClicked) {
    // One cell in the detail footer is enough to switch off the fallback to the details section,
    // so Detail stays hidden here although it is the section an empty report opens on.
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) { R.AddCell(R.FooterDetail(), "Amount"); });
    EXPECT_EQ(CheckedSections(), std::vector<std::string>{"_FooterDetailMnu"});
    EXPECT_FALSE(Report->Detail()->IsVisible());
    EXPECT_EQ(form.Section(), Report->FooterDetail());
}

TEST_F(pmrDesignerTest, TogglingASectionHidesItAndLeavesNoCurrentSection) {
    TpmrDesignerForm& form = Open(rmDetail);
    TTBCustomItem* item = SectionItem(Report->Detail());
    ASSERT_NE(item, nullptr);
    // The designer opened with Detail shown and current, so the first click hides it and the
    // second shows it and makes it current again.
    item->Click();
    EXPECT_FALSE(Report->Detail()->IsVisible());
    EXPECT_FALSE(item->Checked());
    EXPECT_EQ(form.Section(), nullptr);
    item->Click();
    EXPECT_TRUE(Report->Detail()->IsVisible());
    EXPECT_TRUE(item->Checked());
    EXPECT_EQ(form.Section(), Report->Detail());
    // Hiding a section that is not the current one keeps the current one.
    TTBCustomItem* header = SectionItem(Report->Section("HeaderReport"));
    ASSERT_NE(header, nullptr);
    // HeaderReport was hidden, so this click shows it and moves the current section there. Detail
    // stays visible, which makes the next click on its item a hiding of a section that is not
    // current.
    header->Click();
    EXPECT_TRUE(Report->Section("HeaderReport")->IsVisible());
    EXPECT_EQ(form.Section(), Report->Section("HeaderReport"));
    item->Click();
    EXPECT_EQ(form.Section(), Report->Section("HeaderReport"));
}

// --- the menu --------------------------------------------------------------------------------------

TEST_F(pmrDesignerTest, TheMenuBarHoldsItsCommandsInOrder) {
    Open(rmDetail);
    TTBRootItem& root = Form->Toolbar.Items();
    // Separators are recorded as "-", so the comparison covers their places as well as the order
    // of the commands.
    std::vector<std::string> top;
    for (Integer i = 0; i < root.Count(); ++i)
        top.push_back(root.Items(i)->IsSeparator() ? "-" : root.Items(i)->Name());
    EXPECT_EQ(top,
              (std::vector<std::string>{"LayoutsMnu", "-", "ImportExportMnu", "-", "PropertiesMnu", "CalibrateMnu"}));
    struct TCase {
        const char* Parent;
        std::vector<std::string> Items;
    };
    const TCase cases[] = {
        {"ImportExportMnu", {"ImportDesignMnu", "SaveDesignMnu"}},
        {"PropertiesMnu", {"ReportNameMnu", "ReportPropsMnu", "SectionPropsMnu", "CellPropsMnu", "CodeEditMnu"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Parent);
        TTBCustomItem* parent = Item(c.Parent);
        ASSERT_NE(parent, nullptr);
        EXPECT_TRUE(parent->IsSubmenu());
        std::vector<std::string> names;
        for (Integer i = 0; i < parent->Count(); ++i)
            names.push_back(parent->Items(i)->Name());
        EXPECT_EQ(names, c.Items);
    }
    struct TShortCut {
        const char* Item;
        const char* Text;
    };
    for (const TShortCut& s :
         {TShortCut{"LayoutsMnu", "F12"}, TShortCut{"SectionPropsMnu", "Ctrl+F11"}, TShortCut{"CellPropsMnu", "F11"}}) {
        SCOPED_TRACE(s.Item);
        // Shortcuts are compared in their parsed form, so the test does not depend on how a key
        // combination is spelled on the screen.
        EXPECT_EQ(Item(s.Item)->ShortCut(), prmGrids::TextToShortCut(s.Text));
    }
    EXPECT_EQ(Item("LayoutsMnu")->Hint(), Item("LayoutsMnu")->Caption());
}

TEST_F(pmrDesignerTest, TheCalibrateMenuListsOnlyViewersThatCanBeDesigned) {
    Open(rmDetail);
    std::vector<std::string> want;
    std::vector<std::string> others;
    // The expected names come from the report's own viewers, split by the design capability, so a
    // newly registered viewer needs no change here. The order of the viewers is kept and is part
    // of the comparison.
    for (const std::unique_ptr<TpmrViewer>& viewer : Report->Viewers())
        (viewer->GetCapabilites().Contains(vcapDesign) ? want : others)
            .push_back(prmUtils::GuessNameFromClassName(viewer->ClassName()) + "Mnu");
    // Both groups need a member: without a viewer that can be designed the menu would be empty,
    // and without one that cannot, the test would not show that the menu leaves any out.
    ASSERT_FALSE(want.empty());
    ASSERT_FALSE(others.empty());
    TTBCustomItem* calibrate = Item("CalibrateMnu");
    ASSERT_NE(calibrate, nullptr);
    std::vector<std::string> got;
    for (Integer i = 0; i < calibrate->Count(); ++i) {
        got.push_back(calibrate->Items(i)->Name());
        auto* viewer = dynamic_cast<TpmrViewer*>(calibrate->Items(i)->TagObject());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(calibrate->Items(i)->Caption(), viewer->Title());
    }
    EXPECT_EQ(got, want);

    // With no viewer that can be designed the submenu stays empty.
    auto& classes = TpmrCustomReport::ViewerClasses();
    const auto saved = classes;
    // Removes the classes whose menu name is not among the others, which are the viewers that can
    // be designed. The name is known only from an object, so each class is created once, without a
    // report, to ask for it.
    std::erase_if(classes, [&](const auto& Class) {
        return std::find(others.begin(), others.end(),
                         prmUtils::GuessNameFromClassName(Class.second(nullptr)->ClassName()) + "Mnu") == others.end();
    });
    Open(rmDetail);
    // The list of classes belongs to the whole process. It is put back as soon as the report is
    // open and before the ASSERT below, which could leave the test early and pass the shortened
    // list on to later tests.
    classes = saved;
    ASSERT_NE(Item("CalibrateMnu"), nullptr);
    EXPECT_EQ(Item("CalibrateMnu")->Count(), 0);
}

TEST_F(pmrDesignerTest, TheStoredDesignsNameComesFromTheInputBoxAndShowsInTheCaption) {
    auto params = prmClasses::MakeParams();
    params->GetParam("_Extension")->SetAsString("A4");
    TpmrDesignerForm& form = Open(rmDetail, nullptr, params);
    // The parameter "_Extension" holds the name of the stored design. The box has to propose the
    // present value, A4, and the text typed here has to replace it in the parameter and in the
    // caption.
    Boxer->Input = "فواتير 2026";
    Item("ReportNameMnu")->Click();
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_NE(Boxer->Shown[0].find("<A4>"), std::string::npos);
    EXPECT_EQ(Report->Params()->GetParam("_Extension")->GetAsString(), "فواتير 2026");
    EXPECT_EQ(form.Caption(), prmLangs::_("reports->Designer") + " \u2013 ModeReport [فواتير 2026]");
    Boxer->Input = "x";
    // The cancelled box still hands back "x", so the name stays as it was only if the designer
    // looks at the answer and not just at the text.
    Boxer->InputOk = false;
    Item("ReportNameMnu")->Click();
    EXPECT_EQ(Report->Params()->GetParam("_Extension")->GetAsString(), "فواتير 2026");
}

// --- design files ------------------------------------------------------------------------------------

TEST_F(pmrDesignerTest, ASavedDesignFileHoldsTheProfilersText) {
    kvtest::TempDir dir;
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) {
        // The Arabic title takes the byte comparison below beyond ASCII text.
        R.AddCell(R.Detail(), "Name")->SetTitle("اسم العميل الكامل كما في السجل التجاري");
        R.AddCell(R.Detail(), "Amount")->SetWidth(2500);
    });
    // The chooser returns a name without an extension, and the file is then expected under that
    // name with ".report" added.
    const std::string file = dir.File("فواتير");
    tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
        EXPECT_EQ(Dialog.Filter(), "Report Files|*.report|All Files|*.*");
        FileName = file;
        return true;
    });
    Item("SaveDesignMnu")->Click();
    ASSERT_TRUE(std::filesystem::exists(file + ".report"));
    EXPECT_EQ(ReadBytes(file + ".report"), DesignText(Report));
    // Saving again overwrites.
    Report->Detail()->DesignRows()->Clear();
    // The design has lost its detail rows since the first save. If the file were not cut to the
    // new length, bytes of the longer text would remain and the comparison would fail.
    form.SaveDesign(file + ".report");
    EXPECT_EQ(ReadBytes(file + ".report"), DesignText(Report));
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(pmrDesignerTest, ImportingReplacesTheDesignAndAMissingFileClearsIt) {
    kvtest::TempDir dir;
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) {
        R.AddCell(R.FooterDetail(), "Amount");
        R.AddCell(R.Detail(), "Name");
    });
    const std::string saved = dir.File("two.report");
    form.SaveDesign(saved);
    // Taken before the design is cleared, as the measure for what the import has to bring back.
    const std::string text = DesignText(Report);

    // A missing file counts as an empty design and raises no error. The tests below use this to
    // clear the designer between cases.
    form.ImportDesign(dir.File("missing.report"));
    EXPECT_EQ(DesignRowCount(Report), 0);
    // Opening a report without rows falls back to the details section, but an import that leaves
    // no rows checks no section.
    EXPECT_TRUE(CheckedSections().empty());

    tkOpenDialog::SetOpenChooser([&](const TOpenDialog& Dialog, std::string& FileName) {
        EXPECT_EQ(Dialog.Filter(), "Report Files|*.report|All Files|*.*");
        FileName = saved;
        return true;
    });
    Item("ImportDesignMnu")->Click();
    EXPECT_EQ(DesignText(Report), text);
    // The footer cell was added first, yet Detail comes first here, because the list follows the
    // order of the bar.
    EXPECT_EQ(CheckedSections(), (std::vector<std::string>{"_DetailMnu", "_FooterDetailMnu"}));
    EXPECT_TRUE(Report->Detail()->IsVisible());
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(pmrDesignerTest, ABrokenDesignFileNeverCrashesTheDesigner) {
    kvtest::TempDir dir;
    Open(rmDetail, [](TModeReport& R) { R.AddCell(R.Detail(), "Name"); });
    const std::string before = DesignText(Report);
    Form->SaveDesign(dir.File("keep.report"));
    // The reader takes what it can of a damaged text whose blocks close: the
    // designer shows it (a text cut short is refused, below).
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    // The last text contains a zero byte, so its length is given: 4 escaped bytes, 7 letters and 2
    // escaped bytes make 13. Without the length the string would end at the zero.
    const TCase cases[] = {
        {"half a character", std::string("T", 1)},
        {"a row of a class nobody registered", Replaced(before, Utf16("TpmrDesignRow {"), Utf16("TNoSuchRow {"))},
        {"no design at all", std::string("\xff\xfe\x00\xd8garbage\x01\x02", 13)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".report");
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the import reads them.
        std::ofstream(file, std::ios::binary) << c.Bytes;
        tkOpenDialog::SetOpenChooser([&](const TOpenDialog&, std::string& FileName) {
            FileName = file;
            return true;
        });
        Item("ImportDesignMnu")->Click();
        // The saved design had one row. Whether the reader keeps it or drops it is left open; it
        // must not make up more rows.
        EXPECT_LE(DesignRowCount(Report), 1);
        // Clears whatever the reader took, so the next case starts with an empty design and cannot
        // pass on the rows of this one.
        Form->ImportDesign(dir.File("missing.report"));
    }
    // A file that cannot be read raises and leaves the design as it was.
    Form->ImportDesign(dir.File("keep.report"));
    ASSERT_EQ(DesignText(Report), before);
    std::filesystem::create_directory(dir.File("folder.report"));
    // A folder under that name exists but cannot be read as a file. That is a different case from
    // a missing file, which would clear the design, so the import has to fail before it touches
    // the rows.
    EXPECT_ANY_THROW(Form->ImportDesign(dir.File("folder.report")));
    EXPECT_EQ(DesignText(Report), before);
    EXPECT_EQ(CheckedSections(), std::vector<std::string>{"_DetailMnu"});
}

TEST_F(pmrDesignerTest, ACutOrUnbalancedDesignFileIsRefusedAndTheOpenDesignStays) {
    kvtest::TempDir dir;
    Open(rmDetail, [](TModeReport& R) {
        R.AddCell(R.Detail(), "Name");
        R.AddCell(R.FooterDetail(), "Amount");
    });
    const std::string before = DesignText(Report);
    const std::vector<std::string> checked = CheckedSections();
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    };
    // Dividing by 4 and then multiplying by 2 gives an even number of bytes, so the cut falls
    // between two UTF-16 units: 1002 bytes give 500, where a plain half would be 501 and split a
    // character. The second text is the complete design with one closing brace too many.
    const TCase cases[] = {
        {"cut at half", before.substr(0, before.size() / 4 * 2), "before the block opened at line"},
        {"a brace too many", before + Utf16("}\n"), "closes a block that is not open"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".report");
        std::ofstream(file, std::ios::binary) << c.Bytes;
        tkOpenDialog::SetOpenChooser([&](const TOpenDialog&, std::string& FileName) {
            FileName = file;
            return true;
        });
        // The menu command shows the refusal as the framework's error message.
        const size_t shown = Boxer->Shown.size();
        Item("ImportDesignMnu")->Click();
        ASSERT_EQ(Boxer->Shown.size(), shown + 1) << "the file was taken";
        const std::string& message = Boxer->Shown.back();
        EXPECT_NE(message.find("Cannot read \"" + file + "\": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
        EXPECT_NE(message.find(" line "), std::string::npos) << message;
        EXPECT_EQ(DesignText(Report), before) << "the open design stays";
        // Called directly, the import passes the refusal on to the caller as an exception; through
        // the menu item it ended as a message box. The design has to survive both ways.
        EXPECT_THROW(Form->ImportDesign(file), EprmException);
        EXPECT_EQ(DesignText(Report), before);
        EXPECT_EQ(CheckedSections(), checked);
    }
}

// --- closing ------------------------------------------------------------------------------------------

TEST_F(pmrDesignerTest, ClosingAsksYesSavesNoClosesCancelStays) {
    struct TCase {
        const char* Name;
        Integer Answer;
        bool Closes;
        bool Saves;
    };
    const TCase cases[] = {{"yes", mrYes, true, true}, {"no", mrNo, true, false}, {"cancel", mrCancel, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new designer and a new report, so nothing saved by the "yes" case can
        // be found by the two after it.
        TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) { R.AddCell(R.Detail(), "Name"); });
        Boxer->Shown.clear();
        Boxer->Answers = {c.Answer};
        // Asks the closing question without closing the window, so the result can be compared for
        // all three answers in the same way.
        EXPECT_EQ(form.CloseQuery(), c.Closes);
        ASSERT_EQ(Boxer->Shown.size(), 1u);
        EXPECT_EQ(Boxer->Shown[0], prmLangs::_("reports->msgSaveReport"));
        EXPECT_EQ(Boxer->Kinds[0], msgkConfirmation);
        EXPECT_EQ(Boxer->Choices[0], (TMsgChoices{mcYes, mcNo, mcCancel}));
        // Saving at the closing question goes into the report's data profiler and not into a file.
        // Its data is filled after Yes and still empty after No and Cancel.
        EXPECT_EQ(Report->DataProfiler()->ReportData().empty(), !c.Saves);
    }
}

TEST_F(pmrDesignerTest, AClosedDesignerGoesWithItsReport) {
    TApplication& app = tkForms::EnsureApplication();
    // Other forms may already be registered with the application, so the test compares with this
    // number and not with zero.
    const Integer before = app.FormCount();
    std::shared_ptr<IkvrReportDesigner> designer = pmrDesigner::CreateDesignerForm();
    auto* form = dynamic_cast<TpmrDesignerForm*>(designer.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app.FormCount(), before + 1);
    designer->DesignReport(MakeReport(rmDetail));
    // Giving up the shared pointer does not free the form. The application still counts it, and
    // the plain pointer above stays usable until the window really closes.
    designer.reset();
    EXPECT_EQ(app.FormCount(), before + 1);
    Boxer->Answers = {mrCancel};
    form->Close();
    // The messages are processed before counting, so a release that was put off until the next
    // turn of the loop would show up here. After Cancel the form must still be there.
    app.ProcessMessages();
    EXPECT_EQ(app.FormCount(), before + 1);
    EXPECT_TRUE(form->Visible());
    Boxer->Answers = {mrNo};
    // From the next ProcessMessages on, the form is gone and the pointer must not be used.
    form->Close();
    app.ProcessMessages();
    EXPECT_EQ(app.FormCount(), before);
}

TEST_F(pmrDesignerTest, DesignModalRunsTheDesignerModally) {
    TApplication& app = tkForms::EnsureApplication();
    const Integer before = app.FormCount();
    auto params = prmClasses::MakeParams();
    params->GetParam("DesignModal")->SetAsBoolean(true);
    std::shared_ptr<IkvrReportDesigner> designer = pmrDesigner::CreateDesignerForm();
    auto* form = dynamic_cast<TpmrDesignerForm*>(designer.get());
    bool modal = false;
    // Queued before DesignReport is called, because that call does not return until the window is
    // closed. The function runs inside the modal loop, and the local variables it refers to stay
    // alive as long as the call is waiting.
    TThread::Queue([&] {
        modal = form->Modal();
        // The first answer belongs to the Close on the next line and the second to the one started
        // by the timer. That is why two questions are expected at the end.
        Boxer->Answers = {mrCancel, mrNo};
        form->Close(); // Cancel: the loop goes on
        // The second Close comes from the event loop. If Cancel had ended the modal run,
        // DesignReport would return too early and the second question would be missing.
        QTimer::singleShot(0, [&] { form->Close(); });
    });
    designer->DesignReport(MakeReport(rmDetail, params));
    EXPECT_TRUE(modal);
    EXPECT_EQ(Boxer->Shown.size(), 2u);
    designer.reset();
    app.ProcessMessages();
    EXPECT_EQ(app.FormCount(), before);
}

// --- the layout palette's drop ---------------------------------------------------------------------------

TEST_F(pmrDesignerTest, ADroppedLayoutEndsTheCurrentRowOfTheCurrentSection) {
    TpmrDesignerForm& form = Open(rmDetail);
    TkvrLayout* name = Report->Groups()->FindLayout("Name");
    TkvrLayout* amount = Report->Groups()->FindLayout("Amount");
    Report->Designer()->ProcessDrop(name);
    Report->Designer()->ProcessDrop(amount);
    // The second drop must join the row made by the first, so two layouts give one row with two
    // cells.
    ASSERT_EQ(Report->Detail()->DesignRows()->Count(), 1);
    auto* row = static_cast<TpmrDesignRow*>(Report->Detail()->DesignRows()->First());
    ASSERT_NE(row->GetByIndex(1), nullptr);
    EXPECT_EQ(row->GetByIndex(0)->Layout(), name);
    EXPECT_EQ(row->GetByIndex(1)->Layout(), amount);
    // Without a current section nothing is added.
    SectionItem(Report->Detail())->Click();
    ASSERT_EQ(form.Section(), nullptr);
    Report->Designer()->ProcessDrop(name);
    EXPECT_EQ(DesignRowCount(Report), 1);
    // GetByIndex gives null past the last cell, so this shows that the earlier row did not grow
    // either.
    EXPECT_EQ(row->GetByIndex(2), nullptr);
}

// Walks the cells by index until GetByIndex gives null, so the names come in the order of the
// cells and an empty row gives an empty list.
std::vector<std::string> RowLayouts(const TpmrDesignRow* Row) {
    std::vector<std::string> names;
    for (Integer i = 0; Row->GetByIndex(i) != nullptr; ++i)
        names.push_back(Row->GetByIndex(i)->Layout()->Name());
    return names;
}


TEST_F(pmrDesignerTest, ALayoutDraggedFromThePaletteLandsOnTheGridWhereItIsReleased) {
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) { R.AddCell(R.Detail(), "Name"); });
    // Side by side on the screen (800 by 600 offscreen), so that each point lies in one window only.
    form.Widget()->showNormal();
    // The designer covers 270 to 790 across and the palette 0 to 260, which leaves a gap of 10 and
    // stays within the width of 800.
    form.SetBounds(270, 0, 520, 420);
    TpmrLayoutsForm* palette = form.LayoutsForm();
    palette->SetBounds(0, 0, 260, 420);
    // Lets the new sizes take effect before the rectangles of the row and the list items are read
    // and turned into screen points.
    QApplication::processEvents();
    TpmrLayoutListBox& list = palette->LayoutList();
    QWidget* source = list.Widget();
    auto* row = static_cast<TpmrDesignRow*>(Report->Detail()->DesignRows()->First());
    const TRect rowRect = form.DesignGrid.DesignRowRect(row);
    const QPoint onRow = ScreenPoint(form.DesignGrid, {rowRect.Right - 4, (rowRect.Top + rowRect.Bottom) / 2});

    // Presses on the middle of the named item and moves far enough to start a drag. It leaves the
    // button down and the drag running, so each caller has to end it with a release or with
    // Escape.
    auto pressOn = [&](const std::string& Layout) {
        Integer index = -1;
        for (Integer i = 0; i < list.Count(); ++i)
            if (list.Items()->Items(i)->Name() == Layout) index = i;
        TRect item;
        EXPECT_TRUE(list.GetItemRect(index, item));
        const QPoint at = ScreenPoint(list, {(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2});
        SendMouseAt(source, QEvent::MouseButtonPress, at);
        SendMouseAt(source, QEvent::MouseMove, at + QPoint(0, 2)); // within the threshold: no drag yet
        EXPECT_FALSE(list.Drag().Dragging());
        // Eight points below the press is beyond the threshold that the move of two points stayed
        // within, so the drag starts here.
        SendMouseAt(source, QEvent::MouseMove, at + QPoint(0, 8));
        EXPECT_TRUE(list.Drag().Dragging());
        return at;
    };

    // Released over the palette's own groups (no drop target): nothing lands.
    pressOn("Amount");
    const QPoint onGroups = ScreenPoint(palette->GroupsList(), {10, 10});
    // The moves go on to the list although the pointer is over another control, because the widget
    // that saw the press keeps receiving the mouse until the release. The list therefore also
    // shows the cursor.
    SendMouseAt(source, QEvent::MouseMove, onGroups);
    EXPECT_EQ(source->cursor().shape(), Qt::ForbiddenCursor);
    SendMouseAt(source, QEvent::MouseButtonRelease, onGroups);
    EXPECT_FALSE(list.Drag().Dragging());
    EXPECT_EQ(RowLayouts(row), (std::vector<std::string>{"Name"}));

    // Released over the design row: a new cell of the layout joins it.
    pressOn("Amount");
    SendMouseAt(source, QEvent::MouseMove, onRow);
    EXPECT_EQ(source->cursor().shape(), Qt::DragMoveCursor);
    SendMouseAt(source, QEvent::MouseButtonRelease, onRow);
    std::vector<std::string> layouts = RowLayouts(row);
    // Sorted because the test asks only which layouts are in the row, not on which side the new
    // cell was placed.
    std::sort(layouts.begin(), layouts.end());
    EXPECT_EQ(layouts, (std::vector<std::string>{"Amount", "Name"}));

    // Escape during a drag ends it without a drop.
    pressOn("Name");
    SendMouseAt(source, QEvent::MouseMove, onRow);
    Word escape = tkKeys::VkEscape;
    list.KeyDown(escape, {});
    EXPECT_FALSE(list.Drag().Dragging());
    // The release comes over a valid target, but the drag has already ended. If it still dropped,
    // the row would have a third cell, since pressOn picked up "Name" again.
    SendMouseAt(source, QEvent::MouseButtonRelease, onRow);
    EXPECT_EQ(RowLayouts(row).size(), 2u);
}

// The names of the entries a bar shows, in order.
std::vector<std::string> BarEntries(TTBXToolbar& Bar) {
    std::vector<std::string> names;
    for (QAction* action : Bar.ToolBar()->actions()) {
        if (action->isSeparator()) continue;
        QWidget* button = Bar.ToolBar()->widgetForAction(action);
        // The name is taken from the button that shows the action, if there is one and it has a
        // name, and otherwise from the action itself.
        names.push_back((button != nullptr && !button->objectName().isEmpty() ? button->objectName()
                                                                                : action->objectName())
                            .toStdString());
    }
    return names;
}

TEST_F(pmrDesignerTest, AsTheActiveDocumentItsBarShowsInTheMainWindowsBar) {
    TApplication& app = tkForms::EnsureApplication();
    auto main = std::make_unique<TCustomForm>();
    main->SetFormStyle(fsMDIForm);
    TTBXToolbar mainBar;
    mainBar.SetParent(main.get());
    mainBar.SetAlign(alTop);
    auto file = std::make_unique<TTBXItem>();
    file->SetName("FileMnu");
    mainBar.Items().Add(std::move(file));
    // Kept so that it can be put back at the end: the main form made here is a local object, and
    // the application must not go on pointing to it after the test.
    TCustomForm* previous = app.MainForm();
    app.SetMainForm(main.get());
    main->Show();
    const std::vector<std::string> own = BarEntries(mainBar);
    ASSERT_EQ(own, (std::vector<std::string>{"FileMnu"}));

    TpmrDesignerForm& form = Open(rmDetail, nullptr, nullptr, fsMDIChild);
    // Read before the designer is activated, since merging hides its own bar and shows the entries
    // in the main bar.
    const std::vector<std::string> designerEntries = BarEntries(form.Toolbar);
    ASSERT_FALSE(designerEntries.empty());
    // Sent by hand, so the test does not depend on the window system really activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.Widget(), &activate);
    EXPECT_TRUE(form.MDIHandler.Merged());
    // The main bar's own entries stay in front and the designer's follow in their own order.
    std::vector<std::string> merged = own;
    merged.insert(merged.end(), designerEntries.begin(), designerEntries.end());
    EXPECT_EQ(BarEntries(mainBar), merged);
    EXPECT_FALSE(form.Toolbar.Visible());
    // A rebuilt designer bar shows in the main bar again.
    form.BuildMenu();
    // Rebuilding replaces the items that the main bar was showing. The same list again means that
    // the old entries were taken out and the new ones are neither missing nor doubled.
    EXPECT_EQ(BarEntries(mainBar), merged);

    // Hidden, the designer takes its bar back.
    form.Hide();
    EXPECT_FALSE(form.MDIHandler.Merged());
    EXPECT_EQ(BarEntries(mainBar), own);
    EXPECT_TRUE(form.Toolbar.Visible());
    EXPECT_EQ(BarEntries(form.Toolbar), designerEntries);

    // A designer freed while merged leaves the main bar its own entries.
    form.Show();
    QApplication::sendEvent(form.Widget(), &activate);
    EXPECT_TRUE(form.MDIHandler.Merged());
    // The form is freed without being hidden first, so it has to withdraw its entries from the
    // main bar while it is being destroyed.
    Form.reset();
    EXPECT_EQ(BarEntries(mainBar), own);

    // Under a main window of single documents nothing merges.
    main->SetFormStyle(fsNormal);
    TpmrDesignerForm& single = Open(rmDetail, nullptr, nullptr, fsMDIChild);
    QApplication::sendEvent(single.Widget(), &activate);
    EXPECT_FALSE(single.MDIHandler.Merged());
    EXPECT_EQ(BarEntries(mainBar), own);
    // The designer goes before the main form is changed back and before the local main window and
    // its bar are destroyed.
    Form.reset();
    app.SetMainForm(previous);
}

// --- the property windows and the palette ------------------------------------------------------------------

TEST_F(pmrDesignerTest, TheGridsEventsOpenThePropertyWindowsOnceAndClosingOnlyHidesThem) {
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) {
        R.AddCell(R.Detail(), "Name");
        R.AddCell(R.Detail(), "Amount");
    });
    auto* row = static_cast<TpmrDesignRow*>(Report->Detail()->DesignRows()->First());
    TpmrDesignCell* name = row->GetByIndex(0);
    TpmrDesignCell* amount = row->GetByIndex(1);
    EXPECT_FALSE(form.CellPropsFormVisible());
    // Moving between cells opens nothing while the window is not shown.
    form.DesignGrid.OnCellChanged(&form.DesignGrid, amount);
    EXPECT_FALSE(form.CellPropsFormVisible());
    form.DesignGrid.OnEditCell(&form.DesignGrid, name);
    ASSERT_TRUE(form.CellPropsFormVisible());
    TpmrCellPropsForm* cells = form.CellPropsForm();
    EXPECT_EQ(cells->Cell(), name);
    // Once shown it follows the current cell.
    form.DesignGrid.OnCellChanged(&form.DesignGrid, amount);
    EXPECT_EQ(cells->Cell(), amount);
    form.DesignGrid.OnCellChanged(&form.DesignGrid, nullptr);
    // The grid reporting no current cell does not empty the window; it keeps showing the last one.
    EXPECT_EQ(cells->Cell(), amount);
    cells->Close();
    EXPECT_FALSE(form.CellPropsFormVisible());
    form.DesignGrid.OnEditCell(&form.DesignGrid, name);
    // The same address as before shows that closing hid the window and that editing again reused
    // it.
    EXPECT_EQ(form.CellPropsForm(), cells);

    form.DesignGrid.OnEditSection(&form.DesignGrid, Report->Detail());
    ASSERT_TRUE(form.SectionsPropsFormVisible());
    TpmrSectionPropsForm* sections = form.SectionsPropsForm();
    EXPECT_EQ(sections->Report(), Report);
    EXPECT_EQ(sections->Section(), Report->Detail());
    // A section shown from the bar is followed by the shown section window.
    SectionItem(Report->FooterDetail())->Click();
    // The click shows the footer section and makes it current, and the open section window moves
    // along with it.
    EXPECT_EQ(sections->Section(), Report->FooterDetail());
    sections->Close();
    EXPECT_FALSE(form.SectionsPropsFormVisible());
}

TEST_F(pmrDesignerTest, TheMenuOpensThePaletteAndTheWindowsOfTheCurrentSectionAndCell) {
    TpmrDesignerForm& form = Open(rmDetail);
    // No current cell: the cell window stays unmade.
    Item("CellPropsMnu")->Click();
    EXPECT_FALSE(form.CellPropsFormVisible());
    Item("SectionPropsMnu")->Click();
    ASSERT_TRUE(form.SectionsPropsFormVisible());
    EXPECT_EQ(form.SectionsPropsForm()->Section(), Report->Detail());
    Item("LayoutsMnu")->Click();
    TpmrLayoutsForm* palette = form.LayoutsForm();
    EXPECT_EQ(palette->Report(), Report);
    EXPECT_TRUE(palette->Visible());
    // The palette drops through the report's designer.
    Report->Designer()->ProcessDrop(Report->Groups()->FindLayout("Amount"));
    // A dropped layout becomes the current cell. That is why the menu command, which did nothing
    // above, now has a cell to show.
    ASSERT_NE(form.DesignGrid.CurDesignCell(), nullptr);
    Item("CellPropsMnu")->Click();
    ASSERT_TRUE(form.CellPropsFormVisible());
    EXPECT_EQ(form.CellPropsForm()->Cell(), form.DesignGrid.CurDesignCell());
    // Importing frees the cells: the window lets go of its cell first.
    kvtest::TempDir dir;
    // Importing a missing file clears the rows and frees their cells. A window still holding the
    // old cell would point to freed memory.
    form.ImportDesign(dir.File("missing.report"));
    EXPECT_EQ(form.CellPropsForm()->Cell(), nullptr);
}

// The script editor the designer runs modally, once it shows.
void WhenTheScriptEditorShows(const std::function<void(TCodeEditForm&)>& Drive) {
    // Has to be called before the click that opens the editor: the click blocks in the editor's
    // own loop, and the timer fires inside that loop. Drive is copied into the timer's function
    // because this call has returned by then. If the active modal window is not the script editor,
    // Drive is not called.
    QTimer::singleShot(0, [Drive] {
        auto* editor = dynamic_cast<TCodeEditForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
        if (editor == nullptr) return;
        Drive(*editor);
    });
}

TEST_F(pmrDesignerTest, TheScriptEditorsSwitchReachesTheReportOnlyOnOK) {
    Open(rmDetail);
    ASSERT_FALSE(Report->CodeActive());
    WhenTheScriptEditorShows([](TCodeEditForm& Editor) {
        EXPECT_FALSE(Editor.CodeActiveChk.Checked());
        // The box is ticked and the window then closed without OK, so the change must stay in the
        // editor and not reach the report.
        Editor.CodeActiveChk.SetChecked(true);
        Editor.CloseBtn.Click();
    });
    Item("CodeEditMnu")->Click();
    EXPECT_FALSE(Report->CodeActive());
    WhenTheScriptEditorShows([](TCodeEditForm& Editor) {
        Editor.CodeActiveChk.SetChecked(true);
        Editor.OkClick();
    });
    Item("CodeEditMnu")->Click();
    EXPECT_TRUE(Report->CodeActive());
}

// --- language and drawing -----------------------------------------------------------------------------

struct TTrans {
    // The id links a text to its language: 1025 marks the Arabic rows and 1033 the English ones.
    // The provider looks the language up by this number, so it has to be one that
    // AddArabicAndEnglish adds.
    Cardinal LangID;
    const char* Key;
    const char* Text;
};

// The table is built at the first call and kept for the rest of the run. The section keys are
// "Section." followed by the section's name.
const std::vector<TTrans>& Translations() {
    static const std::vector<TTrans> rows = {
        {1025, "Designer", "المصمم"},
        {1033, "Designer", "Designer"},
        {1025, "LayoutsMnu", "الخلايا"},
        {1033, "LayoutsMnu", "Layouts"},
        {1025, "ImportExport", "استيراد وتصدير"},
        {1033, "ImportExport", "Import/Export"},
        {1025, "PropertiesMnu", "الخصائص"},
        {1033, "PropertiesMnu", "Properties"},
        {1025, "Calibrate", "معايرة"},
        {1033, "Calibrate", "Calibrate"},
        {1025, "Section.HeaderPage", "راس الصفحة"},
        {1033, "Section.HeaderPage", "Page header"},
        {1025, "Section.HeaderReport", "راس التقرير"},
        {1033, "Section.HeaderReport", "Report header"},
        {1025, "Section.ReportTitles", "عناوين التقرير"},
        {1033, "Section.ReportTitles", "Report titles"},
        {1025, "Section.DetailTitles", "عناوين التفصيل"},
        {1033, "Section.DetailTitles", "Detail titles"},
        {1025, "Section.HeaderDetail", "راس التفصيل"},
        {1033, "Section.HeaderDetail", "Detail header"},
        {1025, "Section.Detail", "التفصيل"},
        {1033, "Section.Detail", "Detail"},
        {1025, "Section.FooterDetail", "اسفل التفصيل"},
        {1033, "Section.FooterDetail", "Detail footer"},
        {1025, "Section.DetailTotals", "مجاميع التفصيل"},
        {1033, "Section.DetailTotals", "Detail totals"},
        {1025, "Section.ReportTotals", "مجاميع التقرير"},
        {1033, "Section.ReportTotals", "Report totals"},
        {1025, "Section.FooterReport", "اسفل التقرير"},
        {1033, "Section.FooterReport", "Report footer"},
        {1025, "Section.FooterPage", "اسفل الصفحة"},
        {1033, "Section.FooterPage", "Page footer"},
    };
    return rows;
}

class TDesignerLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TDesignerLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        // The languages have to be added first, because the loop below finds the language of each
        // row in vLangs.
        AddArabicAndEnglish(vLangs);
        for (const TTrans& row : Translations())
            vTrans.AddTrans(vLangs.Find(row.LangID), "reports", row.Key, row.Text, 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// InitprmLanguages asks for the provider by this name, so the text here and the one in TLanguages
// must stay the same.
TClassRegistrar<TCustomLangProvider, TDesignerLangProvider> gProvider("TDesignerLangProvider");

// Turns the translations on for the life of the object. The destructor ends them even when an
// ASSERT leaves the test early, so the language does not carry over into other tests.
struct TLanguages {
    explicit TLanguages(const std::string& Current) {
        prmLangs::InitprmLanguages("TDesignerLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(Current);
    }
    ~TLanguages() { prmLangs::FinalizeLanguages(); }
};

TEST_F(pmrDesignerTest, AChangeOfLanguageRebuildsTheBarsAndKeepsTheDesign) {
    const TLanguages languages("Arabic");
    TpmrDesignerForm& form = Open(rmDetail, [](TModeReport& R) { R.AddCell(R.Detail(), "Name"); });
    EXPECT_EQ(Item("LayoutsMnu")->Caption(), "الخلايا");
    EXPECT_EQ(SectionItem(Report->Detail())->Caption(), "التفصيل");
    prmLangs::Langs()->SetLanguage("English");
    // Tells the designer about the change directly. The information passed is empty, so the new
    // captions have to come from the language set on the line before.
    form.LanguageChanged(TprmLanguageInfo{});
    EXPECT_EQ(Item("LayoutsMnu")->Caption(), "Layouts");
    EXPECT_EQ(SectionItem(Report->Detail())->Caption(), "Detail");
    EXPECT_EQ(Report->Detail()->DesignRows()->Count(), 1);
    EXPECT_EQ(CheckedSections(), std::vector<std::string>{"_DetailMnu"});
}

TEST_F(pmrDesignerTest, TheDesignerDrawsRightToLeftAndLeftToRight) {
    kvtest::TempDir dir;
    // With this variable set to a folder the pictures are kept there for viewing; unset or empty,
    // they go into the temporary folder. The folder is not created here, so it has to exist or
    // saving fails.
    const char* kept = std::getenv("KV_PICTURES_DIR");
    const std::filesystem::path folder = kept != nullptr && *kept != '\0' ? kept : dir.Path();
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        const TLanguages languages(rtl ? "Arabic" : "English");
        auto params = prmClasses::MakeParams();
        params->GetParam("_Extension")->SetAsString(rtl ? "شهري" : "Monthly");
        TpmrDesignerForm& form = Open(
            rmHeaderDetail,
            [](TModeReport& R) {
                R.AddCell(R.HeaderDetail(), "Name")->SetWidth(3000);
                R.AddCell(R.Detail(), "Name")->SetWidth(2000);
                R.AddCell(R.Detail(), "Amount")->SetWidth(1500);
                R.AddCell(R.FooterDetail(), "Amount")->SetWidth(1500);
            },
            params);
        // The direction is set on the form and on the grid separately, so that the bars and the
        // drawn rows both follow it.
        form.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        form.DesignGrid.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // Takes away a maximised state, which could otherwise keep the client size set next from
        // taking effect.
        if (QWidget* w = form.Widget()) w->setWindowState(Qt::WindowNoState);
        form.SetClientSize(900, 480);
        tkForms::EnsureApplication().ProcessMessages();
        const QImage shot = form.Grab();
        ASSERT_FALSE(shot.isNull());
        // The client area was set to 900, and the limit of 800 leaves some room while still
        // catching a window that did not take the size.
        EXPECT_GT(shot.width(), 800);
        const std::string name = rtl ? "designer-rtl.png" : "designer-ltr.png";
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / name).string())));
        EXPECT_EQ(form.Caption(), rtl ? "المصمم \u2013 ModeReport [شهري]" : "Designer \u2013 ModeReport [Monthly]");
        // Frees the form while this round's languages are still in place; the next round then
        // starts with its own language and its own form.
        Form.reset();
    }
}

} // namespace
