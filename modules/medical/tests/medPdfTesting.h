#pragma once

// What the medical tests read back from a PDF they printed: its text as
// pdftotext lays it out, the Arabic as it was typed (poppler keeps the
// presentation forms) and without the direction marks poppler puts around
// numbers in a right-to-left line.

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <string>

namespace medtest {

inline std::string PdfText(const std::string& vFile) {
    int status = 0;
    const std::string text = kvtest::RunTool({"pdftotext", "-layout", vFile, "-"}, status);
    EXPECT_EQ(status, 0);
    QString folded = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    for (const char16_t mark : {u'\u200e', u'\u200f', u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e'})
        folded.remove(QChar(mark));
    return folded.toStdString();
}

} // namespace medtest
