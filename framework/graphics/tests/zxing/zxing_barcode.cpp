// A small reader and writer of QR and PDF417 symbols over zxing-cpp, so that
// the barcode tests judge what the framework draws with an independent peer.
// It also reads long Code 39, 93 and 128 symbols, which zbar cannot.
//
//   zxing_barcode read FILE.png [FORMATS]
//                                        prints the format and the symbol's
//                                        bytes in hexadecimal, one line each;
//                                        FORMATS ("EAN-13", "EAN-8|UPC-A")
//                                        reads those instead of the 2D and
//                                        long linear ones
//   zxing_barcode write FORMAT TEXT SIZE FILE.png
//                                        writes TEXT (UTF-8) as a QRCode or
//                                        PDF417 symbol of about SIZE pixels

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <cstdio>
#include <string>

namespace {

int Read(const char* FileName, const char* Formats) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(FileName))) {
        std::fprintf(stderr, "Cannot read image \"%s\"\n", FileName);
        return 2;
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    ZXing::DecodeHints hints;
    if (Formats != nullptr)
        hints.setFormats(ZXing::BarcodeFormatsFromString(Formats));
    else
        hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::Code128 |
                         ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Code39);
    hints.setTryCode39ExtendedMode(false);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        std::fprintf(stderr, "No symbol found in \"%s\"\n", FileName);
        return 1;
    }
    std::printf("%s\n", ZXing::ToString(result.format()));
    for (uint8_t b : result.bytes())
        std::printf("%02X", b);
    std::printf("\n");
    return 0;
}

int Write(const std::string& Format, const std::string& Text, int Size, const char* FileName) {
    const ZXing::BarcodeFormat format = ZXing::BarcodeFormatFromString(Format);
    if (format != ZXing::BarcodeFormat::QRCode && format != ZXing::BarcodeFormat::PDF417) {
        std::fprintf(stderr, "Unknown format \"%s\"\n", Format.c_str());
        return 2;
    }
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(Text, Size, Size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.scanLine(y)[x] = matrix.get(x, y) ? 0 : 255;
    if (!image.save(QString::fromLocal8Bit(FileName), "PNG")) {
        std::fprintf(stderr, "Cannot write image \"%s\"\n", FileName);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "read" && (argc == 3 || argc == 4)) return Read(argv[2], argc == 4 ? argv[3] : nullptr);
    if (command == "write" && argc == 6) return Write(argv[2], argv[3], std::stoi(argv[4]), argv[5]);
    std::fprintf(stderr, "usage: zxing_barcode read FILE.png [FORMATS] | write QRCode|PDF417 TEXT SIZE FILE.png\n");
    return 2;
}
