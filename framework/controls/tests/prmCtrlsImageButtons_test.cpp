/*
 * Tests that an image button takes its icon from its own name once loaded, and that a close button
 * shuts its form after its click. The fixture writes three one-colour icons into a temporary
 * folder and loads them into the application resources, which the buttons share. A button needs
 * its name, and images set by hand, before Loaded runs, because that call does the icon lookup.
 * The last test clicks close buttons on a shown form, on a modal one and on none.
 */
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/tests/prmCtrlsTestIcons.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTimer>

namespace {

class PrmCtrlsImageButtons : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmCtrlsTest::WriteIcon(Icons.File("Ok.ico"), QColor(0, 0, 200));
        prmCtrlsTest::WriteIcon(Icons.File("Print.ico"), QColor(0, 170, 0));
        prmCtrlsTest::WriteIcon(Icons.File("Save.ico"), QColor(200, 0, 0));
        prmEngines::AppRes()->LoadIcons(Icons.Path().string());
    }
    // Runs before the fixture's members are destroyed, so the icon folder still exists while the
    // engines shut down; the next SetUp loads the icons again from a folder of its own.
    void TearDown() override { prmEngines::Finalize(); }

    kvtest::TempDir Icons;
};

TEST_F(PrmCtrlsImageButtons, TheIconNameIsTheNameWithoutAFinalBtn) {
    // The suffix is matched without regard to case but the rest keeps its spelling, so printBTN
    // gives print. One suffix is removed at most, so SaveBtnBtn gives SaveBtn.
    struct Case {
        const char* Name;
        const char* Icon;
    } const cases[] = {
        {"SaveBtn", "Save"},    {"printBTN", "print"},     {"Btn", ""},
        {"BtnSave", "BtnSave"}, {"Button", "Button"},      {"", ""},
        {"_OkBtn", "_Ok"},      {"SaveBtnBtn", "SaveBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TprmImageButton button;
        button.SetName(c.Name);
        EXPECT_EQ(button.GetIconName(), c.Icon);
    }
}

TEST_F(PrmCtrlsImageButtons, ALoadedButtonTakesTheApplicationIconOfItsName) {
    TprmImageButton print;
    print.SetName("PrintBtn");
    print.Loaded();
    EXPECT_EQ(print.ImageList(), prmEngines::AppRes()->Icons());
    ASSERT_GE(prmEngines::AppRes()->GetIconIndex("Print"), 0);
    EXPECT_EQ(print.ImageIndex(), prmEngines::AppRes()->GetIconIndex("Print"));

    // Case does not matter; a name without an icon shows none.
    TprmImageButton save;
    save.SetName("SAVEBTN");
    save.Loaded();
    EXPECT_EQ(save.ImageIndex(), prmEngines::AppRes()->GetIconIndex("Save"));
    TprmImageButton unknown;
    // Starts from 2, so that the -1 below shows Loaded clearing the index and not a default left
    // alone.
    unknown.SetImageIndex(2);
    unknown.SetName("ArchiveBtn");
    unknown.Loaded();
    EXPECT_EQ(unknown.ImageList(), prmEngines::AppRes()->Icons());
    EXPECT_EQ(unknown.ImageIndex(), -1);
}

TEST_F(PrmCtrlsImageButtons, AnUnderscoreNameOrADesignedFormKeepsTheImagesSetByHand) {
    TImageList own;
    TprmImageButton ok;
    ok.SetName("_OkBtn");
    ok.SetImages(&own);
    ok.SetImageIndex(3);
    ok.Loaded();
    EXPECT_EQ(ok.ImageList(), &own);
    EXPECT_EQ(ok.ImageIndex(), 3);

    TprmImageButton designed;
    designed.SetName("PrintBtn");
    designed.SetDesigning(true);
    designed.Loaded();
    EXPECT_EQ(designed.ImageList(), nullptr);
    EXPECT_EQ(designed.ImageIndex(), -1);
}

TEST_F(PrmCtrlsImageButtons, ThePrintButtonPaintsThePrintIcon) {
    TprmImageButton print;
    print.SetName("PrintBtn");
    print.SetCaption("\u0637\u0628\u0627\u0639\u0629");
    print.SetBounds(0, 0, 90, 28);
    print.Loaded();
    const QImage image = print.Grab().convertToFormat(QImage::Format_RGB32);
    int printPixels = 0, okPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            // The comparison adds 0 or 1. Colours must match exactly, so a blended edge pixel
            // counts for neither icon.
            printPixels += c == QColor(0, 170, 0);
            okPixels += c == QColor(0, 0, 200);
        }
    EXPECT_GE(printPixels, 100); // most of a 16-pixel icon at least
    EXPECT_EQ(okPixels, 0);
}

TEST_F(PrmCtrlsImageButtons, TheCloseButtonClosesItsFormAfterItsClick) {
    TCustomForm form;
    form.Show();
    TprmCloseBtn close;
    close.SetName("CloseBtn");
    close.SetParent(&form);
    bool formShownInClick = false;
    // Read inside the handler: the form must still be visible here, so OnClick has to run before
    // the close.
    close.OnClick = [&] { formShownInClick = form.Visible(); };
    close.Click();
    EXPECT_TRUE(formShownInClick);
    EXPECT_FALSE(form.Visible());

    // A modal form leaves its loop with Cancel.
    TCustomForm dialog;
    TprmCloseBtn cancel;
    cancel.SetParent(&dialog);
    bool clicked = false;
    cancel.OnClick = [&] { clicked = true; };
    // ShowModal blocks, so the click is queued first and arrives once the dialog's event loop
    // runs.
    QTimer::singleShot(0, [&] { cancel.Click(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(clicked);

    // Without a form the click alone runs.
    TprmCloseBtn loose;
    int clicks = 0;
    loose.OnClick = [&] { ++clicks; };
    loose.Click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
