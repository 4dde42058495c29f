// The client's start-up with the library's log-in seed: RunVQE runs the main
// seed, which runs "Connect"; the user types his name and password in the
// log-in dialog and the ERP main window opens; cancelling leaves none.
#include "modules/documents/vqrClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <cstdlib>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using vqusertest::PressCancel;
using vqusertest::TDialogDriver;
using vqusertest::TypeAndOK;

namespace {

class TvqeMainConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        // The plug-ins RunVQE loads register nothing that outlives the test.
        vqetest::LoadPluginsBesideTheProgram();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // An earlier test's log-in leaves its connection, to a database gone
        // since, at the head of the recent list: the start-up would take it.
        prmEngines::RecentItems()->Clear();
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), std::to_string(Firm.Db.Port()), Firm.Db.User(), "",
                               "Manager", "", false, false, false, false);
        // An earlier start-up of this process ended the application's loop,
        // which the next start would take as asked again: one empty turn clears it.
        if (Application()->Terminated()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            Application()->Run();
        }
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::RecentItems()->Clear();
        // The language a start-up made current goes: later tests run without one.
        if (TprmLangs* langs = prmLangs::Langs()) langs->SetCurrent(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
    }
    static TvqeAppInfo Info() { return {"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}; }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqusertest::TBoxerScope Boxer;
    // The start-up keeps the recent connections in the local options: the test's own.
    kvtest::ScopedUserFolders User;
    // And the start-up's main seed and its agents' seeds go with the test.
    vqetest::TRegisteredTakenBack Registered;
};

TEST_F(TvqeMainConnectTest, TheLogInDialogLeadsToTheMainWindow) {
    TDialogDriver driver({TypeAndOK(vqetest::sAdminName, vqetest::sAdminPassword)});
    bool opened = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (form == nullptr || form->MenuBar()->Items().Count() == 0) return;
        opened = vqeSession() != nullptr && vqeSession()->Connected();
        form->Close();
    });
    timer.start(20);
    EXPECT_EQ(RunVQE(Info()), 0);
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_TRUE(opened);
    Application()->ProcessMessages();
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"Sessions\" where \"SesOutDate\" is not null"), "1")
        << "closing the main window logged out";
}

TEST_F(TvqeMainConnectTest, ACancelledLogInOpensNoMainWindow) {
    TDialogDriver driver({PressCancel()});
    EXPECT_EQ(RunVQE(Info()), 0);
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    ASSERT_NE(vqeSession(), nullptr);
    EXPECT_FALSE(vqeSession()->Connected());
}

// The running client's users card, opened from its seed once the user has
// logged in, in the language of the local options: right to left (Arabic)
// the card's labels stand right of their edits, left to right (English) left
// of them. Its picture and the main window's are kept in $KV_PNG_DIR.
struct TCardCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// Names the case in test lists by its language, not by its bytes.
void PrintTo(const TCardCase& vCase, std::ostream* vOut) { *vOut << (*vCase.Language ? vCase.Language : "default"); }

class TvqeMainUsersCardTest : public TvqeMainConnectTest, public ::testing::WithParamInterface<TCardCase> {};

// Where a labelled edit's parts stand in vPicture: the edit's white field
// (its columns on a row just inside the frame, above any text) and the
// caption's strokes outside it (the label's).
struct TLabelledParts {
    int FieldLeft = -1, FieldRight = -1;
    int LabelLeft = -1, LabelRight = -1;
};

TLabelledParts LabelledParts(const QImage& vPicture, const QRect& vRect) {
    TLabelledParts parts;
    const int row = vRect.top() + 3;
    for (int x = vRect.left(); x <= vRect.right(); ++x)
        if (vPicture.valid(x, row) && (vPicture.pixel(x, row) & 0xFFFFFF) == 0xFFFFFF) {
            if (parts.FieldLeft < 0) parts.FieldLeft = x;
            parts.FieldRight = x;
        }
    for (int x = vRect.left(); x <= vRect.right(); ++x) {
        if (x >= parts.FieldLeft && x <= parts.FieldRight) continue;
        for (int y = vRect.top() + 2; y <= vRect.bottom() - 2; ++y)
            if (vPicture.valid(x, y) && qGray(vPicture.pixel(x, y)) < 110) {
                if (parts.LabelLeft < 0) parts.LabelLeft = x;
                parts.LabelRight = x;
                break;
            }
    }
    return parts;
}

// What the client's main window shows: not blank, laid out in the
// language's direction, its title bar's caption, and its menu bar's entries
// read back from the bar, the first on the reading side of the next.
void ExpectMainWindowShown(TvqeMainForm& vMain, const QImage& vPicture, bool vRightToLeft) {
    SCOPED_TRACE("the main window");
    kvtest::ExpectNotBlank(vPicture, "the main window");
    kvtest::ExpectLaidOut(*vMain.Widget(), vRightToLeft);
    kvtest::ExpectShownCaption(*vMain.Widget());
    QToolBar* bar = vMain.MenuBar()->ToolBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<QString, int>> entries; // text, left edge in the window
    for (QAction* action : bar->actions()) {
        QWidget* shown = bar->widgetForAction(action);
        if (action->isSeparator() || shown == nullptr || !shown->isVisible()) continue;
        const QString text = action->text().isEmpty() ? kvtest::ShownText(*shown) : action->text();
        entries.emplace_back(text, shown->mapTo(vMain.Widget(), QPoint(0, 0)).x());
    }
    ASSERT_GE(entries.size(), 2u) << "the menu bar shows its entries";
    for (const auto& [text, left] : entries)
        kvtest::ExpectShownText(text, "a menu bar entry");
    EXPECT_EQ(entries[0].second > entries[1].second, vRightToLeft) << "the first entry on the reading side";
}

QWidget* ShownWindow(const char* vName) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == vName && widget->isVisible()) return widget;
    return nullptr;
}

TEST_P(TvqeMainUsersCardTest, TheUsersCardStandsInTheLanguagesDirection) {
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    TDialogDriver driver({TypeAndOK(vqetest::sAdminName, vqetest::sAdminPassword)});
    const kvtest::TempDir pictures;
    const char* keep = std::getenv("KV_PNG_DIR");
    const auto save = [&](const QImage& Picture, const std::string& Name) {
        Picture.save(QString::fromStdString(pictures.File(Name)));
        if (keep != nullptr) Picture.save(QString::fromStdString(std::string(keep) + "/" + Name));
    };
    std::string failure;
    bool opened = false;
    TBiDiMode direction = bdLeftToRight;
    QRect nameEdit, okButton, closeButton;
    TLabelledParts parts;
    QTimer timer;
    int ticks = 0, mainTicks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (main == nullptr || main->MenuBar()->Items().Count() == 0) return;
        if (!opened) {
            // The menu bar lays its entries out on the loop after they came:
            // a grab at once shows an empty window.
            if (++mainTicks < 10) return;
            opened = true;
            direction = Application()->BiDiMode();
            const QImage picture = main->Grab();
            save(picture, std::string("client-main-") + GetParam().Suffix + ".png");
            ExpectMainWindowShown(*main, picture, GetParam().RightToLeft);
            TSeedItem* seed = vqeSession()->Capsules()->Find("UsersCard");
            if (seed == nullptr) {
                failure = "no seed \"UsersCard\" (the administration plug-in beside the program) among";
                for (Int64 i = 0; i < vqeSession()->Capsules()->Count(); ++i)
                    failure += " " + vqeSession()->Capsules()->Items(i)->Name();
                failure += "; agents";
                for (const TvqeAgentClass& agent : vqetest::PluginAgentClasses())
                    failure += " " + agent.Name;
                main->Close();
                return;
            }
            std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
            params->GetParam("Session")->SetAsObject(vqeSession());
            (void)seed->Execute(params);
            return;
        }
        QWidget* card = ShownWindow("UsersCardForm");
        if (card == nullptr && ++ticks < 200) return;
        if (card == nullptr) {
            failure = "the users card did not show";
            main->Close();
            return;
        }
        if (++ticks < 10) return; // its start-up, on the loop
        const QImage picture = card->grab().toImage();
        save(picture, std::string("client-users-card-") + GetParam().Suffix + ".png");
        kvtest::ExpectNotBlank(picture, "the users card");
        kvtest::ExpectShownCaption(*card);
        if (card->findChild<QWidget*>("NameEdit") == nullptr) {
            failure = "no NameEdit in the card; windows:";
            for (QWidget* widget : QApplication::topLevelWidgets())
                failure += " " + widget->objectName().toStdString() + (widget->isVisible() ? "+" : "-") +
                           std::to_string(widget->findChildren<QWidget*>().size());
        }
        if (QWidget* edit = card->findChild<QWidget*>("NameEdit")) {
            nameEdit = QRect(edit->mapTo(card, QPoint(0, 0)), edit->size());
            parts = LabelledParts(picture, nameEdit);
        }
        for (QWidget* child : card->findChildren<QWidget*>()) {
            if (!child->isVisible()) continue;
            const QString name = child->objectName();
            const QRect rect(child->mapTo(card, QPoint(0, 0)), child->size());
            if (name.compare("OKBtn", Qt::CaseInsensitive) == 0) okButton = rect;
            if (name.compare("CloseBtn", Qt::CaseInsensitive) == 0) closeButton = rect;
        }
        card->close();
        main->Close();
    });
    timer.start(20);
    TvqeAppInfo info = Info();
    info.LanguagesFolder = vqetest::LanguagesFolder(User.Dir);
    EXPECT_EQ(RunVQE(info), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(driver.Played(), 1u);
    ASSERT_TRUE(opened) << "the main window opened with its menus";
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(direction, GetParam().RightToLeft ? bdRightToLeft : bdLeftToRight);
    ASSERT_FALSE(nameEdit.isEmpty());
    ASSERT_GE(parts.FieldLeft, 0) << "the name's field is drawn";
    ASSERT_GE(parts.LabelLeft, 0) << "the name's label is drawn";
    EXPECT_GT(parts.FieldRight - parts.FieldLeft, nameEdit.width() / 3);
    // The label's caption stands beside the white field, on the reading side.
    if (GetParam().RightToLeft) {
        EXPECT_GT(parts.LabelLeft, parts.FieldRight) << "the label right of its edit";
    } else {
        EXPECT_LT(parts.LabelRight, parts.FieldLeft) << "the label left of its edit";
    }
    if (!okButton.isEmpty() && !closeButton.isEmpty()) {
        EXPECT_EQ(okButton.left() > closeButton.left(), GetParam().RightToLeft) << "OK on the reading side of Close";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TvqeMainUsersCardTest,
                         ::testing::Values(TCardCase{"", true, "ar"}, TCardCase{"English", false, "en"}));

} // namespace
