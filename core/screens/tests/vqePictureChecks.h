#pragma once

// What a picture test asserts of the form it pictured, beside saving the
// picture: the grab is not blank, the form reads in the direction asked for,
// and its title bar shows the caption expected, read back from the window as
// the user sees it (a message key or an empty title there fails).

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace vqetest {

// Asserts what vImage, a grab of vForm, shows: not blank, vForm and its window
// laid out in vDirection, and vCaption in its title bar.
inline void ExpectPictured(TCustomForm& vForm, const QImage& vImage, TBiDiMode vDirection,
                           const std::string& vCaption) {
    const std::string side = vDirection == bdRightToLeft ? "right to left" : "left to right";
    SCOPED_TRACE(vForm.ClassName() + " " + side);
    ASSERT_FALSE(vImage.isNull());
    EXPECT_GT(vImage.width(), 1);
    EXPECT_GT(vImage.height(), 1);
    EXPECT_GE(PictureColours(vImage), 3u) << "the picture is blank";
    EXPECT_EQ(vForm.BiDiMode(), vDirection) << "the form reads " << side;
    EXPECT_EQ(vForm.Widget()->layoutDirection(), vDirection == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight)
        << "its window is laid out " << side;
    EXPECT_EQ(vForm.Widget()->windowTitle().toStdString(), vCaption) << "the caption its title bar shows";
}

// Asserts the caption vForm's title bar shows, read back from its window as
// the user sees it: not empty, without the untranslated-text mark, and not a
// bare message key ("capAccounts") that the language store did not turn into
// text.
inline void ExpectShownCaption(TCustomForm& vForm) {
    SCOPED_TRACE(vForm.ClassName());
    kvtest::ExpectShownCaption(*vForm.Widget());
}

// Asserts the headings vGrid shows, read back as the user sees them: one of
// its visible columns at least has a heading, and none shows the
// untranslated-text mark or a bare message key.
inline void ExpectShownHeadings(TprmCustomGrid& vGrid) {
    TprmColumnsList& columns = vGrid.GetVisibleColumns();
    size_t headed = 0;
    for (Integer i = 0; i < columns.Count(); ++i) {
        const std::string heading = columns.Column(i)->DisplayText();
        SCOPED_TRACE(vGrid.ClassName() + " \"" + heading + "\"");
        if (!heading.empty()) ++headed;
        EXPECT_EQ(heading.find("{$"), std::string::npos) << "without the untranslated-text mark";
        EXPECT_FALSE(kvtest::IsMessageKey(QString::fromStdString(heading))) << "a heading, not its message key";
    }
    EXPECT_GT(headed, 0u) << vGrid.ClassName() << " shows its columns' headings";
}

// The names of vForm's grids that read the other way than vForm: a grid laid
// out left to right on an Arabic screen shows its columns backwards.
inline std::vector<std::string> GridsReadingOtherWay(TCustomForm& vForm) {
    std::vector<std::string> names;
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* vControl) {
        if (dynamic_cast<TprmCustomGrid*>(vControl) != nullptr &&
            vControl->UseRightToLeftAlignment() != vForm.UseRightToLeftAlignment())
            names.push_back(vControl->Name().empty() ? vControl->ClassName() : vControl->Name());
    });
    return names;
}

// SaveShownPicture, with the picture asserted as ExpectPictured does.
inline void SaveShownPicture(TCustomForm& vForm, const kvtest::TempDir& vDir, const std::string& vName,
                             TBiDiMode vDirection, const std::string& vCaption) {
    vForm.Show();
    prmdbformtest::Drain();
    const QImage image = vForm.Widget()->grab().toImage();
    ExpectPictured(vForm, image, vDirection, vCaption);
    SavePicture(image, vDir, vName);
    vForm.Hide();
}

} // namespace vqetest
