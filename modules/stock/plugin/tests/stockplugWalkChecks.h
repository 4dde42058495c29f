#pragma once

// What the plug-ins' walks check of every screen they picture: that the
// picture holds more than a plain background, and which texts a user sees
// that are keys never translated.

#include "core/shell/tests/vqmShownTexts.h"

#include "platform/toolkit/tkForms.h"

#include <QImage>

#include <set>
#include <string>
#include <vector>

namespace stpwtest {

// Whether the picture at vFile holds more than a plain background.
inline bool PictureNotBlank(const std::string& vFile) {
    const QImage image(QString::fromStdString(vFile));
    if (image.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// The texts of vForm a user sees that are message ids, kind keys or
// untranslated "ID_" keys.
inline std::vector<std::string> KeysShown(TCustomForm& vForm) {
    std::vector<std::string> keys;
    for (const std::string& text : vqmtest::ShownTexts(vForm))
        if (vqmtest::IsMessageID(text) || text.find("Muniment.") != std::string::npos || text.rfind("ID_", 0) == 0)
            keys.push_back(text);
    return keys;
}

} // namespace stpwtest
