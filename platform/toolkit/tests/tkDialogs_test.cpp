/*
 * Runs the save dialog against a chooser supplied by the test, checking what Execute returns,
 * which name it offers and which name remains after an accepted or a refused choice.
 */
#include "platform/toolkit/tkDialogs.h"

#include <gtest/gtest.h>

TEST(tkDialogs, TheInstalledChooserAnswersAndTheDefaultExtensionIsAdded) {
    struct Case {
        const char* Chosen;
        bool Accept;
        bool Expect;
        const char* Name;
    };
    const Case cases[] = {
        {"/tmp/capture", true, true, "/tmp/capture.jpg"},
        {"/tmp/capture.jpeg", true, true, "/tmp/capture.jpeg"},
        {"/tmp/ignored", false, false, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chosen);
        std::string offered;
        auto previous = tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
            offered = Dialog.FileName();
            FileName = c.Chosen;
            return c.Accept;
        });
        TSaveDialog dialog;
        dialog.SetFileName("Start");
        // The extension is given without its dot: /tmp/capture becomes /tmp/capture.jpg, while
        // /tmp/capture.jpeg has one already and is kept.
        dialog.SetDefaultExt("jpg");
        EXPECT_EQ(dialog.Execute(), c.Expect);
        EXPECT_EQ(offered, "Start");
        EXPECT_EQ(dialog.FileName(), c.Name);
        tkDialogs::SetSaveChooser(previous);
    }
}
