// libFuzzer target: the sticker file reader over arbitrary text. A sheet
// painter reads the text as its document, prints it to a page collector,
// paints it on a small picture in each paint state and writes it back; a
// refused text raises, which is an answer; a crash, a sanitizer report or a
// leak is a fault.

#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/reports/pmrPreview.h"

#include "platform/toolkit/tkForms.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

// Fontconfig keeps what it matches for the rest of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tkForms::EnsureApplication();
    // The own encoders' sticker is left to those who want it.
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    try {
        auto painter = rtl::New<TStickersPainter>();
        painter->SetAsString(text);
        auto pager = painter->CreatePager();
        painter->PrintTo(*pager, false);
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            painter->Paint(canvas, psDesigning);
            painter->Paint(canvas, psPreview);
        }
        (void)painter->GetAsString();
    } catch (const std::exception&) {
    }
    return 0;
}
