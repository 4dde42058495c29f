// The medical menu on a new firm in the client, in this process, as its
// first administrator meets it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to
// left, English left to right). The medical agent opens after the log-in.
// Every entry of the menu "طبي" opens its screen without a message; in the
// medical kinds' screen a reception kind is added through the new kind's
// dialog, and its entry then opens the reception with the clinics' board.
// Each screen is pictured and shows no message key; psql reads the kind back.
#include "modules/medical/medClasses.h"
#include "modules/medical/plugin/medSeeds.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "modules/medical/dentures/medExCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Answers every question with its default choice.
class TMmwAgreeingBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice vDefault, TMsgChoice, TMsgKind, Integer) override {
        return ModalResultOf(vDefault);
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice vDefault, TMsgChoice,
                     TMsgKind) override {
        return ModalResultOf(vDefault);
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

// A card opened on a new record (its table is empty) asks before it lets
// the record go; the walk says yes, so that the card closes.
void MmwDropNewRecord(TCustomForm& vForm) {
    auto* card = dynamic_cast<TprmDBForm*>(&vForm);
    if (card == nullptr || !TprmDBStateHelper::IsEditing(card->DBState())) return;
    const std::shared_ptr<IMsgBoxer> walking = prmClasses::MsgBox()->MsgBoxer();
    prmClasses::MsgBox()->SetMsgBoxer(std::make_shared<TMmwAgreeingBoxer>());
    const bool dropped = card->Cancel();
    prmClasses::MsgBox()->SetMsgBoxer(walking);
    EXPECT_TRUE(dropped) << vForm.ClassName();
}

struct TMmwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// One screen the walk opened.
struct TMmwScreen {
    std::string Seed, Caption, ClassName;
    bool RightToLeft = false;
    std::vector<std::string> Keys, Messages;
    std::string Picture;
    std::vector<std::string> GridsReadingOtherWay;
    // The titles of its grids' visible columns, and of its descriptors grid's.
    std::vector<std::string> Titles, DescriptorTitles;
};

// The titles of the visible columns of vGrid.
std::vector<std::string> MmwColumnTitles(const TprmCustomGrid& vGrid) {
    std::vector<std::string> titles;
    TprmColumns* columns = vGrid.Columns();
    for (Integer i = 0; columns != nullptr && i < columns->Count(); ++i)
        if (TprmCustomColumn* column = columns->Column(i); column->Visible() && !column->Title().empty())
            titles.push_back(column->Title());
    return titles;
}

struct TMmwSeen {
    bool AgentOpen = false;
    bool FirstReception = false;
    std::string MenuCaption;
    std::vector<std::string> Entries;
    std::vector<TMmwScreen> Screens;
    int DialogsShown = 0;
    Integer BoardRooms = 0;
    std::string BoardClinic;
};

class TmedicalsMenuWalkTest : public ::testing::TestWithParam<TMmwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    TMmwScreen Look(TCustomForm& vForm, const std::string& vSeed) {
        TMmwScreen screen;
        screen.Seed = vSeed;
        screen.Caption = vForm.Caption();
        screen.ClassName = vForm.ClassName();
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "medicals-" + vSeed + "-" + GetParam().Suffix);
        screen.GridsReadingOtherWay = vqetest::GridsReadingOtherWay(vForm);
        prmCtrls::WalkControlsPostOrder(&vForm, [&screen](TControl* vControl) {
            const auto* grid = dynamic_cast<TprmCustomGrid*>(vControl);
            if (grid == nullptr || !grid->Visible()) return;
            const std::vector<std::string> titles = MmwColumnTitles(*grid);
            screen.Titles.insert(screen.Titles.end(), titles.begin(), titles.end());
            if (grid->Name() == "DescriptorsGrid") screen.DescriptorTitles = titles;
        });
        return screen;
    }

    // Clicks the entry and records the screen it opened (closed after). A
    // modal one is looked at while it shows, then cancelled.
    TCustomForm* Open(TTBCustomItem* vEntry, const std::string& vSeed, TMmwSeen& vSeen, bool vClose = true) {
        EXPECT_NE(vEntry, nullptr) << vSeed << " is on the menu";
        if (vEntry == nullptr) return nullptr;
        Boxer.Boxer->Messages.clear();
        const auto* seed = dynamic_cast<TFormSeed*>(vEntry->TagObject());
        if (seed != nullptr && seed->IsModal()) {
            // Pictured and cancelled once its modal loop runs and it is active.
            QTimer closer;
            int waited = 0;
            bool looked = false;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                TCustomForm* dialog = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
                if (looked || dialog == nullptr || !dialog->Modal() || dialog->ModalResult() != 0) return;
                if (!dialog->Widget()->isActiveWindow() && ++waited < 100) return;
                looked = true;
                TMmwScreen screen = Look(*dialog, vSeed);
                screen.Messages = Boxer.Boxer->Messages;
                vSeen.Screens.push_back(screen);
                dialog->SetModalResult(mrCancel);
            });
            closer.start(10);
            vEntry->Click();
            vqetest::WalkSettle();
            closer.stop();
            EXPECT_TRUE(looked) << vSeed << " showed its dialog";
            return nullptr;
        }
        vEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TCustomForm>();
        if (form == nullptr || dynamic_cast<TvqeMainForm*>(form) != nullptr) {
            ADD_FAILURE() << "the entry " << vSeed << " opened no screen";
            return nullptr;
        }
        TMmwScreen screen = Look(*form, vSeed);
        screen.Messages = Boxer.Boxer->Messages;
        vSeen.Screens.push_back(screen);
        if (vClose) {
            MmwDropNewRecord(*form);
            form->Close();
            vqetest::WalkSettle();
        }
        return form;
    }

    // A new record of the card typed and saved: its name (and its group,
    // typed into the group's look-up and chosen); its id, 0 when it was not saved.
    Integer TypeCard(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vName,
                     const std::string& vGroup, TMmwSeen& vSeen) {
        auto* form = dynamic_cast<TprmDBForm*>(Open(vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed), vSeed + "-new",
                                                    vSeen, false));
        if (form == nullptr) return 0;
        form->New();
        vqetest::WalkSettle();
        for (int i = 0; i < form->ControlCount(); ++i) {
            TControl* control = form->Controls(i);
            if (control->Name() == "NameEdit")
                if (auto* edit = dynamic_cast<TprmCustomEdit*>(control)) prmCtrlsTest::TypeText(*edit, QString::fromStdString(vName));
            if (control->Name() == "ParentEdit" && !vGroup.empty())
                if (auto* edit = dynamic_cast<TprmLookupEdit*>(control)) {
                    stpwtest::ChooseIn(*edit, vGroup);
                    EXPECT_NE(edit->GetData(), 0) << "the group \"" << vGroup << "\" chosen";
                }
        }
        vqetest::WalkSettle();
        Boxer.Boxer->Messages.clear();
        form->Post();
        vqetest::WalkSettle();
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << vSeed;
        const Integer id = form->DBState() == dbsBrowse ? static_cast<Integer>(form->ID()) : 0;
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    void AddKind(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName, const std::string& vNumber,
                 TMmwSeen& vSeen) {
        if (stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber)) ++vSeen.DialogsShown;
    }
};

TEST_P(TmedicalsMenuWalkTest, EveryMedicalEntryOpensAndAReceptionKindOpensTheClinicsBoard) {
    const TMmwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TMmwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = medClasses::medAgent() != nullptr;
        TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), medSeeds::MedicalMenu);
        ASSERT_NE(menu, nullptr) << "the medical menu";
        seen.MenuCaption = menu->Caption();
        std::vector<TTBCustomItem*> entries;
        stpwtest::Entries(*menu, entries);
        std::vector<std::string> names;
        for (TTBCustomItem* entry : entries)
            if (auto* seed = dynamic_cast<TSeedItem*>(entry->TagObject())) names.push_back(seed->Name());
        seen.Entries = names;
        // The reception is on the menu before any kind is made by hand.
        seen.FirstReception = stpwtest::KindEntry(main, "PatientEntry") != nullptr;
        // The kinds' screen last: it adds the reception kind, whose entry comes after.
        for (const std::string& name : names) {
            if (name == medSeeds::KindsSeed) continue;
            (void)Open(vqetest::WalkEntry(main.MenuBar()->Items(), name), name, seen);
        }
        // A clinic group, then a clinic in it, typed in their cards.
        const Integer group = TypeCard(main, "BookClinicsCard", "عيادات الأسنان", std::string(), seen);
        EXPECT_GT(group, 0) << "the group was saved";
        EXPECT_GT(TypeCard(main, "ClinicsCard", "عيادة الأسنان", "عيادات الأسنان", seen), 0) << "the clinic was saved";
        // A doctor and a patient typed in theirs.
        EXPECT_GT(TypeCard(main, "DoctorsCard", "د. سامي الحربي", std::string(), seen), 0) << "the doctor was saved";
        EXPECT_GT(TypeCard(main, "PatientsCard", "محمد العتيبي", std::string(), seen), 0) << "the patient was saved";
        auto* kinds = dynamic_cast<TvqeKindsForm*>(
            Open(vqetest::WalkEntry(main.MenuBar()->Items(), medSeeds::KindsSeed), medSeeds::KindsSeed, seen, false));
        ASSERT_NE(kinds, nullptr);
        AddKind(*kinds, "medPrescription", "وصفة طبية", "1", seen);
        kinds->Close();
        vqetest::WalkSettle();
        TCustomForm* reception = Open(stpwtest::KindEntry(main, "PatientEntry"), "reception", seen, false);
        ASSERT_NE(reception, nullptr);
        for (int i = 0; i < reception->ControlCount(); ++i)
            if (auto* board = dynamic_cast<TCustomRoomsControl*>(reception->Controls(i))) {
                seen.BoardRooms = board->Items().Count();
                if (const TCustomRoom* room = board->Items().GetChilds(group, 0)) seen.BoardClinic = room->Name;
            }
        reception->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(seen.AgentOpen) << "the medical agent opens after log-in";
    EXPECT_EQ(seen.MenuCaption, prmLangs::_("طبي"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.MenuCaption, "Medical");
    }
    EXPECT_TRUE(seen.FirstReception) << "the first log-in made the reception kind";
    EXPECT_EQ(seen.DialogsShown, 1);
    const std::set<std::string> entries(seen.Entries.begin(), seen.Entries.end());
    for (const char* name : {"ClinicsCard", "PatientsCard", "MedicinesTree", "MdsvTree", "DoctorsGroupsCard",
                             "medClinicCalls", "medEntrySMS", "DrPatients", "repPatients", "medDentalChart",
                             medSeeds::KindsSeed})
        EXPECT_TRUE(entries.contains(name)) << name << " is on the menu";
    EXPECT_FALSE(entries.contains(medSeeds::ReceptionSeed)) << "the reception comes through its kinds";
    ASSERT_GE(seen.Screens.size(), entries.size());
    bool reception = false;
    for (const TMmwScreen& screen : seen.Screens) {
        SCOPED_TRACE(screen.Seed + " " + screen.ClassName);
        EXPECT_EQ(screen.Messages, std::vector<std::string>{});
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.GridsReadingOtherWay, std::vector<std::string>{});
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
        // The grids title their columns in the user's language.
        for (const std::string& title : screen.Titles) {
            if (!c.RightToLeft) {
                EXPECT_FALSE(vqmtest::HasArabic(title)) << "the column title \"" << title << "\"";
            }
        }
        if (screen.Seed == "PntLoginCard") {
            EXPECT_EQ(screen.DescriptorTitles, (c.RightToLeft ? std::vector<std::string>{"الواصف", "القيمة"}
                                                              : std::vector<std::string>{"Descriptor", "Value"}))
                << "the entries register's descriptors grid";
        }
        if (screen.Seed == "medDentalChart") {
            EXPECT_EQ(screen.ClassName, "TmedDentalChartForm") << "the dental chart, not the notice";
        }
        // The bill screen, the cards and the tools open their own screens, not the notice.
        static const std::map<std::string, std::string> cScreens = {
            {"msrvBills", "TmsrvBillsForm"},          {"MedStatesCard", "TMedStatesCardForm"},
            {"OrgansCard", "TOrgansCardForm"},        {"MedicinesCard", "TMedicinesCardForm"},
            {"MdsvClassesCard", "TMdsvClassesCardForm"}, {"MedServicesCard", "TMedServicesCardForm"},
            {"PntLoginCard", "TPntLoginCardForm"},    {"TreatmentsCard", "TTreatmentsCardForm"},
            {"medPrescriptions", "TmedPrescriptionsForm"}, {"medPreviews", "TmedPreviewsForm"},
            // The reports open their parameters' forms.
            {"repPatients", "TrepPatientsForm"},      {"repPntFiles", "TrepPntFilesForm"},
            {"repmedServices", "TrepmedServicesForm"}, {"repDoctorServices", "TrepmedServicesForm"},
            {"repDoctorPayments", "TrepDoctorPaymentsForm"}, {"repPrescriptions", "TrepPrescriptionsForm"},
            {"viewPntFile", "TviewPntFileForm"},      {"DrPatients", "TDrPatientsForm"},
            {"ClncServices", "TClncServicesForm"}};
        if (const auto own = cScreens.find(screen.Seed); own != cScreens.end()) {
            EXPECT_EQ(screen.ClassName, own->second);
        }
        if (screen.Seed == "reception") {
            reception = true;
            EXPECT_EQ(screen.ClassName, "TPatientEntriesForm");
        }
    }
    EXPECT_TRUE(reception) << "the reception kind's entry opened the reception";
    EXPECT_EQ(seen.BoardRooms, 2) << "the group and its clinic on the board";
    EXPECT_EQ(seen.BoardClinic, "عيادة الأسنان");
    EXPECT_EQ(Psql("select \"ElmName\" || '|' || \"ElmIsBook\" || '|' || (\"ElmParent\" <> 0) from \"viewClinics\" "
                   "order by \"ElmID\""),
              "عيادات الأسنان|true|false\nعيادة الأسنان|false|true\n")
        << "the group and the clinic under it, each a sub-account with its clinic row";
    EXPECT_EQ(Psql("select (select string_agg(\"ElmName\", ',') from \"viewDoctors\") || '|' || "
                   "(select string_agg(\"ElmName\", ',') from \"viewPatients\")"),
              "د. سامي الحربي|محمد العتيبي\n")
        << "each an account with its doctor's or patient's row";
    EXPECT_EQ(Psql("select string_agg(\"MunGuid\" || '|' || \"MunName\", ',' order by \"MunID\") from \"Muniments\" where "
                   "\"MunGuid\" in ('PatientEntry', 'msrvBill', 'MsrvPay', 'medPrescription')"),
              std::string(c.RightToLeft ? "PatientEntry|استقبال المرضى,msrvBill|فاتورة خدمات طبية,MsrvPay|تسديد خدمات طبية"
                                        : "PatientEntry|Patient reception,msrvBill|Medical service bill,"
                                          "MsrvPay|Medical services payment") +
                  ",medPrescription|وصفة طبية\n")
        << "the first kinds named in the client's language, then the one typed";
}

// What following one link of a card showed.
struct TMmwLink {
    std::string Caption;
    bool Whole = false; // the link shows whole in its side column
    std::vector<TMmwScreen> Screens;
    std::vector<std::string> Messages;
    std::vector<std::string> Browsed; // the names a browse dialog listed
};

class TmedicalsCardLinksTest : public TmedicalsMenuWalkTest {
protected:
    // Whether vLink lies whole inside the visible part of its side column,
    // where a user sees and clicks it.
    static bool ShowsWhole(TToolLink& vLink) {
        TWinControl* column = vLink.Parent();
        while (column != nullptr && dynamic_cast<TTBXPageScroller*>(column) == nullptr)
            column = column->Parent();
        if (column == nullptr) return false;
        QWidget* link = vLink.Widget();
        const QRect shown(link->mapTo(column->Widget(), QPoint(0, 0)), link->size());
        return column->Widget()->rect().contains(shown);
    }

    // Clicks vLink and looks at what it opens: each modal window while it
    // shows (then cancelled, a browse after its rows came), a window it
    // opens beside the card (then closed), the messages shown.
    TMmwLink Follow(TCustomForm& vCard, TToolLink& vLink) {
        TMmwLink seen;
        seen.Caption = vLink.Caption();
        seen.Whole = ShowsWhole(vLink);
        Boxer.Boxer->Messages.clear();
        std::set<QWidget*> looked;
        int waited = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || looked.contains(modal)) return;
            if (!modal->isActiveWindow() && ++waited < 100) return;
            waited = 0;
            looked.insert(modal);
            TCustomForm* dialog = TCustomForm::FormOfWidget(modal);
            if (dialog == nullptr) {
                // A window of the toolkit's own (the folder chooser): its title and direction.
                TMmwScreen screen;
                screen.Seed = seen.Caption;
                screen.Caption = modal->windowTitle().toStdString();
                screen.ClassName = modal->objectName().toStdString();
                screen.RightToLeft = modal->layoutDirection() == Qt::RightToLeft;
                if (vqmtest::IsMessageID(screen.Caption)) screen.Keys.push_back(screen.Caption);
                seen.Screens.push_back(screen);
                modal->close();
                return;
            }
            if (auto* browse = dynamic_cast<TvqBrowseForm*>(dialog)) {
                QElapsedTimer rows;
                rows.start();
                while (browse->Grid()->RowCount() == 0 && rows.elapsed() < 5000)
                    vqetest::WalkSettle();
                for (Integer i = 0; i < browse->Grid()->RowCount(); ++i)
                    seen.Browsed.push_back(browse->NameCol()->ReadRowValue<std::string>(i));
            }
            seen.Screens.push_back(
                Look(*dialog, "link-" + std::to_string(seen.Screens.size()) + "-" + dialog->ClassName()));
            dialog->SetModalResult(mrCancel);
        });
        closer.start(10);
        std::set<TCustomForm*> before;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (Application()->Forms(i)->Visible()) before.insert(Application()->Forms(i));
        try {
            vLink.Click();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the link " << seen.Caption << " raised: " << e.what();
        }
        vqetest::WalkSettle();
        closer.stop();
        for (int i = Application()->FormCount() - 1; i >= 0; --i) {
            TCustomForm* form = Application()->Forms(i);
            if (!form->Visible() || before.contains(form) || form == &vCard) continue;
            seen.Screens.push_back(
                Look(*form, "link-" + std::to_string(seen.Screens.size()) + "-" + form->ClassName()));
            form->Close();
            vqetest::WalkSettle();
        }
        seen.Messages = Boxer.Boxer->Messages;
        return seen;
    }
};

// The patients card from the menu on a new firm, a patient typed and saved,
// then each link of its side column clicked as a user clicks it: the
// account link's browse (which leaves out the patient himself), the
// fingerprints dialog, the attachments and their import, the card's own
// inherited links; the cancel last, confirmed, which takes the patient's
// medical row and leaves his account. Every link shows whole; every screen
// it opens reads in the language's direction with no message key; no
// message but the cancel's confirmation, in the user's language.
TEST_P(TmedicalsCardLinksTest, EveryLinkOfThePatientsCardOpensItsScreenInTheUsersLanguage) {
    const TMmwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    // The captions as the client shows them (its start-up loads the language store).
    std::map<std::string, std::string> shownAs;
    std::string cancel;
    std::vector<TMmwLink> links;
    TMmwScreen card;
    Int64 patient = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        for (const char* text :
             {"الغاء مريض", "ربط حساب", "تعديل البصمه", "المرفقات", "استيراد المرفقات", "medicals->msgCancelPatient"})
            shownAs[text] = prmLangs::_(text);
        cancel = shownAs["الغاء مريض"];
        TprmDBForm* patients = stpwtest::OpenCard(main, "PatientsCard", "TPatientsCardForm");
        ASSERT_NE(patients, nullptr);
        stpwtest::NewCard(*patients, "محمد بن عبدالرحمن العتيبي");
        ASSERT_TRUE(stpwtest::SaveCard(*patients)) << "the patient";
        patient = patients->ID();
        card = Look(*patients, "patients-links");
        std::vector<TToolLink*> shown;
        prmCtrls::WalkControlsPostOrder(patients, [&shown](TControl* vControl) {
            if (auto* link = dynamic_cast<TToolLink*>(vControl); link != nullptr && link->Visible())
                shown.push_back(link);
        });
        TToolLink* cancelLink = nullptr;
        for (TToolLink* link : shown) {
            if (link->Caption() == cancel) {
                cancelLink = link;
                continue;
            }
            links.push_back(Follow(*patients, *link));
            ASSERT_EQ(patients->ID(), patient) << "the card stays on the patient after " << links.back().Caption;
        }
        ASSERT_NE(cancelLink, nullptr) << "the cancel link";
        links.push_back(Follow(*patients, *cancelLink));
        stpwtest::CloseCard(*patients);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(card.Keys, std::vector<std::string>{});
    EXPECT_EQ(card.RightToLeft, c.RightToLeft);

    std::map<std::string, const TMmwLink*> byCaption;
    for (const TMmwLink& link : links) {
        SCOPED_TRACE(link.Caption);
        byCaption[link.Caption] = &link;
        EXPECT_TRUE(link.Whole) << "the link shows whole in the side column";
        EXPECT_FALSE(vqmtest::IsMessageID(link.Caption));
        if (!c.RightToLeft) {
            EXPECT_FALSE(vqmtest::HasArabic(link.Caption));
        }
        for (const TMmwScreen& screen : link.Screens) {
            SCOPED_TRACE(screen.ClassName);
            EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
            EXPECT_EQ(screen.Keys, std::vector<std::string>{});
            EXPECT_EQ(screen.GridsReadingOtherWay, std::vector<std::string>{});
            EXPECT_FALSE(screen.Caption.empty());
            if (!c.RightToLeft) {
                EXPECT_FALSE(vqmtest::HasArabic(screen.Caption)) << screen.Caption;
                for (const std::string& title : screen.Titles) {
                    EXPECT_FALSE(vqmtest::HasArabic(title)) << "the column title \"" << title << "\"";
                }
            }
            if (!screen.Picture.empty()) {
                EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
            }
        }
        if (link.Caption != cancel) {
            EXPECT_EQ(link.Messages, std::vector<std::string>{});
        }
    }
    // The Part's links, each opening its own screen.
    struct TLinkCase {
        const char* Caption;
        const char* Opens; // the class of the first window it opens
    };
    for (const TLinkCase& want :
         {TLinkCase{"ربط حساب", "TvqaAccBrowseForm"}, TLinkCase{"تعديل البصمه", "TvqeElmFingersForm"},
          TLinkCase{"المرفقات", ""}, TLinkCase{"استيراد المرفقات", "SelectFolder"}}) {
        SCOPED_TRACE(want.Caption);
        const auto link = byCaption.find(shownAs[want.Caption]);
        ASSERT_NE(link, byCaption.end()) << "the card offers the link";
        ASSERT_FALSE(link->second->Screens.empty()) << "the link opened a screen";
        if (*want.Opens != '\0') {
            EXPECT_EQ(link->second->Screens.front().ClassName, want.Opens);
        }
    }
    ASSERT_TRUE(byCaption.contains(shownAs["ربط حساب"]) && byCaption.contains(cancel));
    const TMmwLink& account = *byCaption.at(shownAs["ربط حساب"]);
    EXPECT_EQ(std::count(account.Browsed.begin(), account.Browsed.end(), "محمد بن عبدالرحمن العتيبي"), 0)
        << "the account link offers no account that is already a patient";
    // The cancel asked once, in the user's language, then took the medical row.
    const TMmwLink& cancelled = *byCaption.at(cancel);
    ASSERT_EQ(cancelled.Messages.size(), 1u);
    EXPECT_EQ(cancelled.Messages.front(), shownAs["medicals->msgCancelPatient"]);
    EXPECT_FALSE(vqmtest::IsMessageID(cancelled.Messages.front()));
    EXPECT_EQ(vqmtest::HasArabic(cancelled.Messages.front()), c.RightToLeft) << cancelled.Messages.front();
    const std::string id = std::to_string(patient);
    EXPECT_EQ(Psql("select (select count(*) from \"Patients\" where \"PntID\" = " + id +
                   ") || '|' || "
                   "(select string_agg(\"ElmName\", ',') from \"Accounts\" where \"ElmID\" = " +
                   id + ")"),
              "0|محمد بن عبدالرحمن العتيبي\n")
        << "the cancel took the patient's row and kept his account";
}

INSTANTIATE_TEST_SUITE_P(Languages, TmedicalsCardLinksTest,
                         ::testing::Values(TMmwCase{"", true, "rtl"}, TMmwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TMmwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

INSTANTIATE_TEST_SUITE_P(Languages, TmedicalsMenuWalkTest,
                         ::testing::Values(TMmwCase{"", true, "rtl"}, TMmwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TMmwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
