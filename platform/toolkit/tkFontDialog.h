#pragma once

// The font dialog: asks its chooser for a font, starting from Font. The
// chooser is Qt's font dialog unless another is installed (tests, scripted
// runs), so no window needs a person to answer it.

#include "platform/toolkit/tkGraphics.h"

#include <functional>
#include <string>

class TFontDialog {
public:
    std::string ClassName() const { return "TFontDialog"; }
    // The font shown first, and the one chosen after Execute.
    TFont& Font() { return FFont; }
    // Asks the chooser; true, with Font changed, when a font was chosen.
    bool Execute();

private:
    TFont FFont;
};

namespace tkFontDialog {
// Answers the dialog: true with the choice in Font, or false (Font unchanged).
using TFontChooser = std::function<bool(TFont& Font)>;
// Installs a chooser (an empty one puts Qt's font dialog back); answers the previous one.
TFontChooser SetFontChooser(TFontChooser Chooser);
} // namespace tkFontDialog
