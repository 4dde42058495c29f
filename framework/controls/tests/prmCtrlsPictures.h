#pragma once

// Pictures of controls for people to look at: written as PNG into the folder
// named by KV_PICTURES_DIR, and nowhere when it is not set. Each control's
// image on a sheet is asserted not blank (testing/kvPictureChecks.h).

#include "platform/toolkit/tkControls.h"

#include "testing/kvPictureChecks.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

namespace prmCtrlsPictures {

// The controls' images one under the other on white, 8 pixels apart.
inline QImage Stack(const std::vector<QImage>& Images) {
    int width = 0, height = 8;
    for (const QImage& image : Images) {
        kvtest::ExpectNotBlank(image);
        width = std::max(width, image.width());
        height += image.height() + 8;
    }
    QImage sheet(width + 16, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 8;
    for (const QImage& image : Images) {
        painter.drawImage(8, y, image);
        y += image.height() + 8;
    }
    return sheet;
}

// Whether the sheet was written (false when no folder is named).
inline bool Save(const std::string& Name, const QImage& Sheet) {
    const char* dir = std::getenv("KV_PICTURES_DIR");
    if (!dir || !*dir) return false;
    return Sheet.save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"), "PNG");
}

} // namespace prmCtrlsPictures
