/*
 * Checks the desktop services that the application installs on top of Qt: clipboard, key state,
 * redraw of the main window and the folder dialog. The tests work through osDesktop::Desktop() and
 * look at the other side through Qt itself, so data is seen to pass both ways. Clipboard, held
 * keys and main form outlive a single test, so SetUp empties the clipboard and the tests release
 * their keys and free their form.
 */
#include "platform/toolkit/tkDesktop.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using osDesktop::CF_TEXT;
using osDesktop::CF_UNICODETEXT;

class tkDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        // What an earlier test left on the clipboard could otherwise satisfy a later one.
        QGuiApplication::clipboard()->clear();
    }
    static osDesktop::IDesktop& Desktop() { return osDesktop::Desktop(); }
};

// Gives the CF_UNICODETEXT layout: each unit low byte first, then a zero unit. "a" becomes 61 00
// 00 00.
TBytes Utf16WithNul(const std::u16string& Text) {
    TBytes bytes;
    for (char16_t unit : Text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST_F(tkDesktop, TheApplicationInstallsTheQtDesktop) {
    EXPECT_NE(dynamic_cast<TQtDesktop*>(&Desktop()), nullptr);
}

TEST_F(tkDesktop, TextGoesThroughTheSystemClipboard) {
    Desktop().SetClipboardData(CF_UNICODETEXT, Utf16WithNul(u"مرحبا world"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "مرحبا world");
    // Just CF_UNICODETEXT was set, yet the text is on offer as CF_TEXT as well.
    EXPECT_TRUE(Desktop().HasClipboardFormat(CF_TEXT));
    EXPECT_EQ(Desktop().ClipboardData(CF_UNICODETEXT), Utf16WithNul(u"مرحبا world"));
    // Text set behind the desktop's back must be seen too, so a remembered copy of the last data
    // would fail here.
    QGuiApplication::clipboard()->setText("from elsewhere");
    EXPECT_EQ(Desktop().ClipboardText(), "from elsewhere");
    const TBytes text = Desktop().ClipboardData(CF_TEXT);
    // The closing NUL is part of the data: 14 characters give 15 bytes.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("from elsewhere") + '\0');
}

TEST_F(tkDesktop, RegisteredFormatsAreMimeTypesAndOthersStay) {
    // A name that is a MIME type already is used as it stands; "VelqorRows" is none and gets the
    // application/x-velqor-clip- prefix.
    const osDesktop::TClipFormat png = osDesktop::RegisterClipboardFormat("image/png");
    const osDesktop::TClipFormat own = osDesktop::RegisterClipboardFormat("VelqorRows");
    Desktop().SetClipboardData(CF_UNICODETEXT, Utf16WithNul(u"rows"));
    // Each call adds its format to those already there, so text, rows and picture stand side by
    // side until EmptyClipboard.
    Desktop().SetClipboardData(own, {1, 2, 3});
    Desktop().SetClipboardData(png, {9});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat("application/x-velqor-clip-VelqorRows"));
    EXPECT_EQ(Desktop().ClipboardData(own), (TBytes{1, 2, 3}));
    EXPECT_EQ(Desktop().ClipboardText(), "rows");
    EXPECT_FALSE(Desktop().HasClipboardFormat(osDesktop::RegisterClipboardFormat("Missing")));
    EXPECT_TRUE(Desktop().ClipboardData(osDesktop::RegisterClipboardFormat("Missing")).empty());

    Desktop().EmptyClipboard();
    EXPECT_FALSE(Desktop().HasClipboardFormat(own));
    EXPECT_EQ(Desktop().ClipboardText(), "");
}

TEST_F(tkDesktop, PicturesAreSixteenBitPngs) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QGuiApplication::clipboard()->setImage(image);
    const TBytes png = Desktop().ClipboardData(osDesktop::CF_PICTURE());
    // Stops the test before the reads at 24 and 25 could pass the end. In a PNG 8 signature bytes,
    // 8 of chunk length and type and 8 of width and height come first, which puts the sample depth
    // at offset 24 and the colour type at 25.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[24], 16); // bits per sample in the header
    EXPECT_EQ(png[25], 2);  // RGB colour
    const QImage back = QImage::fromData(png.data(), int(png.size()));
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixelColor(2, 1).toRgb().green(), 200);

    // Emptied first, so that the image read next can come just from the PNG bytes.
    QGuiApplication::clipboard()->clear();
    Desktop().SetClipboardData(osDesktop::CF_PICTURE(), png);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(3, 2));
}

TEST_F(tkDesktop, KeyStateFollowsThePressesSeen) {
    TCustomForm form;
    // The desktop learns of the key from an event sent to a form's widget; IsKeyDown is then asked
    // by virtual key code, 0x10 for Shift.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(form.Widget(), &down);
    EXPECT_TRUE(Desktop().IsKeyDown(0x10));
    EXPECT_EQ(Desktop().CharFromVirtualKey('A'), "A");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &up);
    EXPECT_FALSE(Desktop().IsKeyDown(0x10));
    EXPECT_EQ(Desktop().CharFromVirtualKey('A'), "a");
    EXPECT_EQ(Desktop().CharFromVirtualKey(0x70), ""); // F1 types nothing
}

// A key held when the user switches to another application is let go there:
// its release goes to the other application, so the record of the keys held
// forgets them all when this one loses the keyboard (else a Shift released
// there would read as held from then on, and every kind's entry would open
// its properties). Shift, Ctrl and Alt are recorded as any key is; they also
// read as held from Qt's own modifier state, which a real keyboard keeps
// true, so the record is shown here with keys Qt keeps no state of.
TEST_F(tkDesktop, TheKeysHeldAreForgottenWhenTheApplicationLosesTheKeyboard) {
    struct TFocusCase {
        const char* What;
        std::function<std::unique_ptr<QEvent>()> Event;
        bool Forgets;
    };
    const TFocusCase cases[] = {
        {"another application takes the focus",
         [] { return std::make_unique<QApplicationStateChangeEvent>(Qt::ApplicationInactive); }, true},
        {"the application is hidden",
         [] { return std::make_unique<QApplicationStateChangeEvent>(Qt::ApplicationHidden); }, true},
        {"no window of the application is active",
         [] { return std::make_unique<QEvent>(QEvent::ApplicationDeactivate); }, true},
        {"the application gets the focus back",
         [] { return std::make_unique<QApplicationStateChangeEvent>(Qt::ApplicationActive); }, false},
    };
    constexpr int F5 = 0x74;
    TCustomForm form;
    for (const TFocusCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share one key record, so each presses both keys afresh and ends with both up.
        for (const Qt::Key key : {Qt::Key_F5, Qt::Key_A}) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(form.Widget(), &down);
        }
        ASSERT_TRUE(Desktop().IsKeyDown(F5));
        ASSERT_TRUE(Desktop().IsKeyDown('A'));
        // As the window system sends it, to the application itself.
        const std::unique_ptr<QEvent> event = c.Event();
        // Marks the event as coming from the window system. It then goes through notify directly,
        // because sendEvent would clear the mark again.
        QSpontaneKeyEvent::setSpontaneous(event.get());
        QApplication::instance()->notify(QApplication::instance(), event.get());
        EXPECT_EQ(Desktop().IsKeyDown(F5), !c.Forgets);
        EXPECT_EQ(Desktop().IsKeyDown('A'), !c.Forgets);
        // In the last case the keys are still held and these releases clear them; in the others
        // they meet a record that is already empty.
        for (const Qt::Key key : {Qt::Key_F5, Qt::Key_A}) {
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(form.Widget(), &up);
        }
        EXPECT_FALSE(Desktop().IsKeyDown(F5));
        EXPECT_FALSE(Desktop().IsKeyDown('A'));
    }
}

TEST_F(tkDesktop, RedrawSwitchIsTheMainFormsUpdates) {
    TApplication& application = *Application();
    EXPECT_FALSE(Desktop().HasMdiMainWindow()); // no main form
    // The application owns the form, and the first one created becomes its main form.
    TCustomForm* main = application.CreateForm(std::make_unique<TCustomForm>());
    EXPECT_FALSE(Desktop().HasMdiMainWindow()); // not a frame of child windows
    main->SetFormStyle(fsMDIForm);
    ASSERT_TRUE(Desktop().HasMdiMainWindow());
    Desktop().SetMainWindowRedraw(false);
    EXPECT_FALSE(main->Widget()->updatesEnabled());
    Desktop().SetMainWindowRedraw(true);
    EXPECT_TRUE(main->Widget()->updatesEnabled());
    // Frees the main form through its owner, so later tests start without one.
    application.FreeForm(main);
    EXPECT_EQ(application.MainForm(), nullptr);
}

TEST_F(tkDesktop, SelectFolderAnswersTheChoiceOrNothing) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    const auto answer = [](bool Accept) {
        // SelectFolder does not return while its dialog is open, so the answer is queued
        // beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, [Accept] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    EXPECT_EQ(dialog->windowTitle().toStdString(), "Backups");
                    // accept is protected in QFileDialog but public in QDialog, hence the cast;
                    // reject needs none.
                    Accept ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();
                }
        });
    };
    std::string chosen = folder;
    answer(false);
    EXPECT_FALSE(Desktop().SelectFolder("Backups", chosen));
    // Cancelling empties the string, so a caller cannot count on its old folder still being there.
    EXPECT_EQ(chosen, "");
    chosen = folder;
    answer(true);
    EXPECT_TRUE(Desktop().SelectFolder("Backups", chosen));
    // Canonical paths are compared, since links or a trailing slash can make two spellings of one
    // folder.
    EXPECT_EQ(QDir(QString::fromStdString(chosen)).canonicalPath(),
              QDir(QString::fromStdString(folder)).canonicalPath());
}

} // namespace
