#pragma once

// What the tests of the bill pickers and serial dialogs share: a dialog's
// picture in either direction, asserted (vqePictureChecks.h), saved in the
// test's folder and under KV_PNG_DIR when it is set.

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "platform/toolkit/tkFrames.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

namespace stcpickerstest {

// The form, built right to left, pictured as vName-rtl.png; left to right
// its controls are flipped back first (vName-ltr.png). The picture is
// asserted to show the form in that direction with vCaption in its title bar.
inline void Picture(TCustomForm& vForm, bool vRTL, const kvtest::TempDir& vDir, const std::string& vName,
                    const std::string& vCaption) {
    if (!vRTL) {
        vForm.SetBiDiMode(bdLeftToRight);
        vqeScreensLayout::MirrorForReading(vForm, bdLeftToRight);
        tkFrames::FlipChildControls(vForm, false);
    }
    vForm.Show();
    prmdbformtest::Drain();
    const QImage image = vForm.Widget()->grab().toImage();
    vqetest::ExpectPictured(vForm, image, vRTL ? bdRightToLeft : bdLeftToRight, vCaption);
    vqetest::SavePicture(image, vDir, "stock-" + vName + "-" + (vRTL ? "rtl" : "ltr") + ".png");
    vForm.Hide();
}

// A form laid out in the application's direction when it was made (set it
// before), pictured as vName-rtl.png or vName-ltr.png and asserted as
// Picture does.
inline void PictureAsBuilt(TCustomForm& vForm, const kvtest::TempDir& vDir, const std::string& vName,
                           const std::string& vCaption) {
    vForm.Show();
    prmdbformtest::Drain();
    const QImage image = vForm.Widget()->grab().toImage();
    vqetest::ExpectPictured(vForm, image, Application()->BiDiMode(), vCaption);
    vqetest::SavePicture(image, vDir,
                         "stock-" + vName + "-" + (vForm.BiDiMode() == bdRightToLeft ? "rtl" : "ltr") + ".png");
    vForm.Hide();
}

} // namespace stcpickerstest
