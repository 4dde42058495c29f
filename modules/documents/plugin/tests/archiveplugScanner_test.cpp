// The scanner import wizards on a firm database, scanning from SANE's "test"
// backend (its configuration folder made for each test): pages named from
// the attachments' sequence or the epoch, stored as documents or as
// attachments of the target and committed once the device has sent its last
// page; a flatbed gives one page, the feeder ten until it is empty; the
// colour mode and resolution reach the device; a first WIA run's defaults
// and the choices kept per user; no scanner, no target and a failing device
// told with the dialog left open and nothing stored; both dialogs in both
// reading directions.
#include "modules/documents/plugin/CSVImportWizard.h"
#include "modules/documents/plugin/ScannerImportWizard.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TScanWizTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TScanWizTestAgent"; }
};

constexpr Integer cScanWizKind = 4400;
constexpr Integer cScanWizType = 4401;
// The target's number is a 32-bit field of the import target.
constexpr Int64 cScanWizFolder = 2100000001;

// Width, height and colour type of a PNG file's header.
struct TScanWizPng {
    uint32_t Width = 0, Height = 0;
    int ColorType = -1;
};
TScanWizPng ScanWizPngHeader(const std::string& vBytes) {
    TScanWizPng png;
    if (vBytes.size() < 26 || vBytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return png;
    const auto word = [&](size_t vAt) {
        return (uint32_t(uint8_t(vBytes[vAt])) << 24) | (uint32_t(uint8_t(vBytes[vAt + 1])) << 16) |
               (uint32_t(uint8_t(vBytes[vAt + 2])) << 8) | uint32_t(uint8_t(vBytes[vAt + 3]));
    };
    png.Width = word(16);
    png.Height = word(20);
    png.ColorType = uint8_t(vBytes[25]);
    return png;
}

class ScannerWizardTest : public vqetest::TScreensTest {
public:
    // SANE keeps the configuration folder it found first for the process:
    // one folder for every test of the program.
    static const kvtest::TempDir& SaneDir() {
        static const kvtest::TempDir dir;
        return dir;
    }
    // The backend listed or not, its two devices reading with that status.
    static void WriteSane(bool vListed, const std::string& vReadStatus);

protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        const char* before = std::getenv("SANE_CONFIG_DIR");
        FSaneBefore = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        WriteSane(true, "Default");
        setenv("SANE_CONFIG_DIR", SaneDir().Path().c_str(), 1);
        RegisterAgents<TScanWizTestAgent>("TScanWizTestAgent");
        CSVImportWizard::Register();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(cScanWizKind) +
            ", 'أرشيف المراسلات الواردة من الجهات الحكومية', 'Archives')");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (" + std::to_string(cScanWizType) +
            ", 'خطاب وارد', 'Documents')");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\", \"DocVersion\") values "
            "(" + std::to_string(cScanWizFolder) + ", 'ملف الخطابات', 0, " + std::to_string(cScanWizKind) + ", 0)");
        ASSERT_NE(LogInManager(), nullptr);
        FPickerBefore = TWIA::Picker();
    }
    void TearDown() override {
        TWIA::Picker() = FPickerBefore;
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        if (FSaneBefore)
            setenv("SANE_CONFIG_DIR", FSaneBefore->c_str(), 1);
        else
            unsetenv("SANE_CONFIG_DIR");
        vqetest::TScreensTest::TearDown();
    }
    TAttachmentsInfo Target(Int64 vID) const {
        TAttachmentsInfo info;
        info.Guid = "Documents";
        info.RefMuniment = cScanWizKind;
        info.RefID = static_cast<Integer>(vID);
        info.RefNumber = static_cast<Integer>(cScanWizFolder);
        info.RefData = 0;
        info.RefName = "ملف الخطابات";
        return info;
    }
    // The rows of vExpression, one text each, in vOrder.
    std::vector<std::string> ScanRows(const std::string& vExpression, const std::string& vFrom,
                                      const std::string& vOrder) {
        const std::string text =
            Sql("select coalesce(string_agg(" + vExpression + ", chr(10) order by " + vOrder + "), '') " + vFrom);
        std::vector<std::string> rows;
        std::stringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            rows.push_back(line);
        return rows;
    }
    // "name|ext|parent|type" of the scanned documents, by id.
    std::vector<std::string> ScannedDocs() {
        return ScanRows("concat_ws('|', \"DocName\", \"DocExt\", \"DocParent\", coalesce(\"DocType\"::text, "
                        "'null'))",
                        "from \"Documents\" where \"DocID\" <> " + std::to_string(cScanWizFolder), "\"DocID\"");
    }
    // "name|ext|guid|kind|ref|number|caption" of the attachments, by id.
    std::vector<std::string> Attachments() {
        return ScanRows("concat_ws('|', \"AttName\", \"AttExtension\", \"AttGuid\", \"AttRefMuniment\", "
                        "case when \"AttRefID\" = " +
                            std::to_string(cScanWizFolder) +
                            " then 'folder' else 'doc' end, \"AttRefNumber\", coalesce(\"AttCaption\", ''))",
                        "from \"Attachments\"", "\"AttID\"");
    }
    std::string StoredBytes(const std::string& vName) {
        const std::string key = Sql("select \"AttOID\" from \"Attachments\" where \"AttName\" = '" + vName + "'");
        TMemoryStream stream;
        if (!vqeSession()->DownloadAttachment(key, stream)) return {};
        return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    }
    // The scanner list's item whose key is vKey.
    static Integer ItemOfKey(TprmComboBox& vBox, const std::string& vKey) {
        for (Integer i = 0; i < vBox.Count(); ++i)
            if (vBox.Items()->Items(i)->Name() == vKey) return i;
        return -1;
    }

    kvtest::TempDir Dir;
    prmtablegridtest::TBoxerScope Boxes;

private:
    std::optional<std::string> FSaneBefore;
    std::function<bool(const std::vector<vqrScanners::TScanDevice>&, Integer&)> FPickerBefore;
};

void ScannerWizardTest::WriteSane(bool vListed, const std::string& vReadStatus) {
        std::ofstream(SaneDir().File("dll.conf")) << (vListed ? "test\n" : "");
        std::ifstream shipped("/etc/sane.d/test.conf");
        std::stringstream text;
        text << shipped.rdbuf();
        std::string conf = text.str();
        const auto set = [&conf](const std::string& vKey, const std::string& vValue) {
            const size_t at = conf.find("\n" + vKey + " ");
            if (at == std::string::npos) {
                conf += vKey + " " + vValue + "\n";
                return;
            }
            const size_t end = conf.find('\n', at + 1);
            conf.replace(at + 1, end - at - 1, vKey + " " + vValue);
        };
        set("number_of_devices", "2");
        set("test-picture", "\"Color pattern\"");
        set("read-status-code", "\"" + vReadStatus + "\"");
        std::ofstream(SaneDir().File("test.conf")) << conf;
    }

// SANE reads its configuration folder once a process: it is this program's
// own before any test (another test's wizard may ask SANE first).
const bool cScanWizSaneReady = [] {
    ScannerWizardTest::WriteSane(true, "Default");
    return setenv("SANE_CONFIG_DIR", ScannerWizardTest::SaneDir().Path().c_str(), 1) == 0;
}();

} // namespace

// SANE opens its backends at sane_init and closes them at sane_exit. The leak
// checker reports what a backend left at exit only after that, when the
// backend is gone and its frames read "<unknown module>", which no
// suppression can name: this program keeps SANE's backends loaded, so that
// their stacks name them (the suppressions of this program are in
// archiveplugMenuWalk_test.cpp). Every other library closes as it would.
extern "C" int dlclose(void* vHandle) {
    using TDlclose = int (*)(void*);
    static const auto next = reinterpret_cast<TDlclose>(::dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (vHandle != nullptr && ::dlinfo(vHandle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
        map->l_name != nullptr && std::strstr(map->l_name, "/sane/libsane-") != nullptr)
        return 0;
    return next(vHandle);
}

// SANE's backends read the device on a thread of their own that asks to be
// cancelled asynchronously, and cancel it when a page ends or the scan stops:
// a thread cancelled in the middle of an allocation leaves the allocator's
// lock held (the sanitizers' allocator spins on it), and the next allocation
// of any thread waits for ever (the likely cause of a wizard test that once
// hung to its time limit under load). In this program a thread's request for
// asynchronous cancellation is taken as deferred: the reader then stops at
// its next read or write of the pipe to the program, or ends first.
extern "C" int pthread_setcanceltype(int vType, int* vOldType) {
    using TSetCancelType = int (*)(int, int*);
    static const auto next = reinterpret_cast<TSetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return next(vType == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : vType, vOldType);
}

// ---------------------------------------------------------------- TWAIN

TEST_F(ScannerWizardTest, TwainPagesAreNamedFromTheSequenceAndStoredOnceTheDeviceIsDone) {
    struct TCase {
        const char* Title;
        const char* Key;
        bool Compress;
        size_t Pages;
        const char* Ext;
    };
    const TCase cases[] = {{"flatbed, one page", "test:0|Flatbed", false, 1, ".png"},
                           {"feeder, until it is empty", "test:1|Automatic Document Feeder", true, 10, ".jpg"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Run("delete from \"Attachments\"");
        Run("delete from \"Documents\" where \"DocID\" <> " + std::to_string(cScanWizFolder));
        TTwainImportWizard wizard;
        auto* form = TprmForm::CreateModal<TTwainImportWizardForm>();
        form->SetTwain(wizard.Twain());
        form->SetImportMode(iwmDocuments);
        form->SetJurInfo(Target(0));
        EXPECT_EQ(form->ScannerComboBox.ItemIndex(), 0) << "the first source is chosen";
        EXPECT_EQ(form->MunEdit.Data(), cScanWizKind);
        EXPECT_EQ(form->DocumentsEdit.Text(), "ملف الخطابات");
        EXPECT_EQ(form->UsersEdit.Data(), vqeSession()->UserID());
        const Integer item = ItemOfKey(form->ScannerComboBox, c.Key);
        ASSERT_GE(item, 0) << "each source of a device with a feeder is listed";
        form->ScannerComboBox.SetItemIndex(item);
        form->FileDocTypeEdit.SetData(cScanWizType);
        form->CompressImgChk.SetChecked(c.Compress);

        form->ImportBtn.Click();
        EXPECT_EQ(form->ModalResult(), mrOk) << (Boxes.Boxer->Messages.empty() ? "" : Boxes.Boxer->Messages.back());
        EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed after the transfer";
        const std::vector<std::string> docs = ScannedDocs();
        ASSERT_EQ(docs.size(), c.Pages);
        const std::vector<std::string> atts = Attachments();
        ASSERT_EQ(atts.size(), c.Pages);
        for (size_t i = 0; i < c.Pages; ++i) {
            // "Scan" and six digits of a value of the attachments' sequence.
            const std::string page = docs[i].substr(0, docs[i].find('|'));
            EXPECT_EQ(page.size(), 10u) << page;
            EXPECT_EQ(page.rfind("Scan", 0), 0u) << page;
            EXPECT_EQ(page.find_first_not_of("0123456789", 4), std::string::npos) << page;
            EXPECT_EQ(docs[i], page + "|" + c.Ext + "|" + std::to_string(cScanWizFolder) + "|" +
                                   std::to_string(cScanWizType))
                << "under the target's number, with the chosen type";
            EXPECT_EQ(atts[i], page + "|" + c.Ext + "|Documents|" + std::to_string(cScanWizKind) + "|doc|0|");
            if (i > 0) EXPECT_LT(docs[i - 1], docs[i]) << "fresh sequence values, never repeated";
        }
        const std::string first = docs[0].substr(0, docs[0].find('|'));
        const std::string bytes = StoredBytes(first);
        if (c.Compress) {
            EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "JPEG";
        } else {
            EXPECT_GT(ScanWizPngHeader(bytes).Width, 0u) << "PNG";
        }
        Application()->FreeForm(form);
    }
}

TEST_F(ScannerWizardTest, NoSourceNoTargetOrAFailingDeviceIsToldAndNothingIsStored) {
    TTwainImportWizard wizard;
    const auto open = [&](TvqrImportWizardMode vMode, Int64 vTarget) {
        auto* form = TprmForm::CreateModal<TTwainImportWizardForm>();
        form->SetTwain(wizard.Twain());
        form->SetImportMode(vMode);
        form->SetJurInfo(Target(vTarget));
        return form;
    };
    // Attachments mode without a record.
    TTwainImportWizardForm* form = open(iwmAttachments, 0);
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0);
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find(prmLangs::_("يجب تحديد الوثيقة")), std::string::npos);
    Application()->FreeForm(form);

    // A device that fails while sending: the run rolls back.
    WriteSane(true, "SANE_STATUS_IO_ERROR");
    form = open(iwmDocuments, 0);
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0) << "the dialog stays open";
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 2u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find("test:0"), std::string::npos) << Boxes.Boxer->Messages.back();
    EXPECT_TRUE(ScannedDocs().empty());
    EXPECT_TRUE(Attachments().empty());
    EXPECT_FALSE(vqeSession()->Transaction()->Active());
    Application()->FreeForm(form);

    // No scanner at all: the list is empty and the user is told.
    WriteSane(false, "Default");
    form = open(iwmDocuments, 0);
    EXPECT_EQ(form->ScannerComboBox.Count(), 0);
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0);
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 3u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find(prmLangs::_(std::string(ScannerImportWizard::NoScannerMsg))),
              std::string::npos);
    Application()->FreeForm(form);
    EXPECT_FALSE(vqrImportWizards().Find("WIAImportWizard")->Enabled()) << "no device: WIA is shown disabled";
    WriteSane(true, "Default");
    EXPECT_TRUE(vqrImportWizards().Find("WIAImportWizard")->Enabled());
    EXPECT_TRUE(vqrImportWizards().Find("TwainImportWizard")->Enabled());
}

// ---------------------------------------------------------------- WIA

TEST_F(ScannerWizardTest, AFirstWiaRunProposesTheDefaultsAndTheChoicesAreKeptForTheUser) {
    auto* form = TprmForm::CreateModal<TWIAImportWizardForm>();
    form->SetJurInfo(Target(0));
    EXPECT_EQ(form->ScannerComboBox.ItemIndex(), 0);
    EXPECT_EQ(form->SelectedDevice(), "") << "the empty item: the scan asks for a device";
    EXPECT_EQ(form->ScannerComboBox.Count(), 1 + 2 + 2) << "the empty item, then two sources of each test device";
    EXPECT_EQ(form->IntentBox.SelectedText(), prmLangs::_("ابيض و اسود"));
    EXPECT_EQ(form->SelectedIntent(), 4);
    EXPECT_EQ(form->DPIBox.SelectedText(), "100");
    EXPECT_EQ(form->SelectedDPI(), 100);
    EXPECT_EQ(form->BrightnessEdit.Text(), "300");
    EXPECT_TRUE(form->CompressImgChk.Checked());
    EXPECT_EQ(form->StatusBar.Text(0), "ملف الخطابات");

    form->ScannerComboBox.SetItemIndex(2);
    form->IntentBox.SetItemIndex(1);
    form->DPIBox.SetItemIndex(3);
    form->BrightnessEdit.SetText("-250");
    form->NameEdit.SetText("خطاب وارد");
    Application()->FreeForm(form);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsInteger("WIA_Last_Scanner"), 2);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsInteger("WIA_Last_Intent"), 1);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsInteger("WIA_Last_DPI"), 3);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsInteger("WIA_Last_Brightness"), -250);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsString("WIA_Last_Name"), "خطاب وارد");

    form = TprmForm::CreateModal<TWIAImportWizardForm>();
    form->SetJurInfo(Target(0));
    EXPECT_EQ(form->ScannerComboBox.ItemIndex(), 2);
    EXPECT_EQ(form->SelectedIntent(), 1);
    EXPECT_EQ(form->SelectedDPI(), 200);
    EXPECT_EQ(form->BrightnessEdit.Text(), "-250");
    EXPECT_EQ(form->NameEdit.Text(), "خطاب وارد");
}

TEST_F(ScannerWizardTest, WiaPagesAreCaptionedInTurnAndReachTheDeviceWithTheirSettings) {
    struct TCase {
        const char* Title;
        std::string Key; // "" asks the picker
        Integer Intent, DPI;
        size_t Pages;
        int ColorType; // 0 grey, 2 colour
    };
    const std::vector<TCase> cases = {
        {"flatbed in colour at 100 DPI", "test:0|Flatbed", 1, 100, 1, 2},
        {"feeder in grey at 200 DPI", "test:0|Automatic Document Feeder", 2, 200, 10, 0},
        {"picked, black and white on a device without it: grey", "", 4, 75, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Run("delete from \"Attachments\"");
        Integer asked = 0;
        TWIA::Picker() = [&](const std::vector<vqrScanners::TScanDevice>& vDevices, Integer& vIndex) {
            ++asked;
            for (size_t i = 0; i < vDevices.size(); ++i)
                if (vDevices[i].Key() == "test:1|Flatbed") vIndex = static_cast<Integer>(i);
            return true;
        };
        auto* form = TprmForm::CreateModal<TWIAImportWizardForm>();
        form->SetImportMode(iwmAttachments);
        form->SetJurInfo(Target(cScanWizFolder));
        form->ScannerComboBox.SetItemIndex(c.Key.empty() ? 0 : ItemOfKey(form->ScannerComboBox, c.Key));
        ASSERT_EQ(form->SelectedDevice(), c.Key);
        for (Integer i = 0; i < form->IntentBox.Count(); ++i)
            if (form->IntentBox.Items()->Items(i)->Tag() == c.Intent) form->IntentBox.SetItemIndex(i);
        form->DPIBox.SetSelectedText(std::to_string(c.DPI));
        form->NameEdit.SetText("A");
        form->ImportBtn.Click();
        EXPECT_EQ(form->ModalResult(), mrOk) << (Boxes.Boxer->Messages.empty() ? "" : Boxes.Boxer->Messages.back());
        EXPECT_EQ(asked, c.Key.empty() ? 1 : 0);
        const std::vector<std::string> atts = Attachments();
        ASSERT_EQ(atts.size(), c.Pages);
        for (size_t i = 0; i < atts.size(); ++i) {
            const std::string caption = i == 0 ? "A" : "A" + std::to_string(i);
            const std::string name = atts[i].substr(0, atts[i].find('|'));
            EXPECT_EQ(name.rfind("Scan-", 0), 0u) << name;
            EXPECT_EQ(atts[i], name + "|.png|Documents|" + std::to_string(cScanWizKind) + "|folder|" +
                                   std::to_string(cScanWizFolder) + "|" + caption)
                << "an attachment of the target, captioned in turn";
        }
        EXPECT_TRUE(ScannedDocs().empty()) << "attachments mode makes no document";
        const TScanWizPng png = ScanWizPngHeader(StoredBytes(atts[0].substr(0, atts[0].find('|'))));
        EXPECT_EQ(png.ColorType, c.ColorType);
        // The test page is 80 mm wide.
        EXPECT_NEAR(double(png.Width), 80.0 / 25.4 * c.DPI, 1.5);
        Application()->FreeForm(form);
    }
}

TEST_F(ScannerWizardTest, WiaWithoutAChosenOrConnectedDeviceStoresNothing) {
    TWIA::Picker() = [](const std::vector<vqrScanners::TScanDevice>&, Integer&) { return false; };
    auto* form = TprmForm::CreateModal<TWIAImportWizardForm>();
    form->SetImportMode(iwmAttachments);
    form->SetJurInfo(Target(cScanWizFolder));
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0) << "none picked: told, the dialog stays";
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find(prmLangs::_(std::string(ScannerImportWizard::NoScannerMsg))),
              std::string::npos);
    // A stored device that is gone: an error and nothing of the run stored.
    (void)form->ScannerComboBox.Items()->Add("old{$t-}", "plustek:libusb:001:004", 9);
    form->ScannerComboBox.SetItemIndex(form->ScannerComboBox.Count() - 1);
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0);
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 2u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find("plustek:libusb:001:004"), std::string::npos);
    EXPECT_TRUE(Attachments().empty());
    EXPECT_FALSE(vqeSession()->Transaction()->Active());
}

// ---------------------------------------------------------------- pictures

struct TScanWizPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

class ScannerWizardShownTest : public ScannerWizardTest, public ::testing::WithParamInterface<TScanWizPictureCase> {};

TEST_P(ScannerWizardShownTest, BothDialogsReadInTheLanguagesDirection) {
    const TScanWizPictureCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    TTwainImportWizard wizard;
    auto* twain = TprmForm::CreateModal<TTwainImportWizardForm>();
    twain->SetTwain(wizard.Twain());
    twain->SetJurInfo(Target(0));
    twain->FileDocTypeEdit.SetData(cScanWizType);
    EXPECT_EQ(twain->UseRightToLeftAlignment(), c.RightToLeft);
    EXPECT_EQ(twain->ImportBtn.Left() < twain->ClientWidth() / 2, !c.RightToLeft) << "the import button leads";
    vqetest::SaveShownPicture(*twain, Dir, std::string("archives-twain-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*twain);
    auto* wia = TprmForm::CreateModal<TWIAImportWizardForm>();
    wia->SetJurInfo(Target(0));
    wia->NameEdit.SetText("خطاب وارد");
    EXPECT_EQ(wia->UseRightToLeftAlignment(), c.RightToLeft);
    vqetest::SaveShownPicture(*wia, Dir, std::string("archives-wia-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*wia);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScannerWizardShownTest,
                         ::testing::Values(TScanWizPictureCase{"Arabic", true, "rtl"},
                                           TScanWizPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TScanWizPictureCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });
