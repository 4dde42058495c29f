// Links: frameheart toolkit ZXing::ZXing
//
// The QR code of a 300-byte e-invoice text (Base64 of the seller, tax number,
// time stamp, total and tax fields), beside zxing-cpp's QR writer on the same
// text at the same level (L): encoding alone, and encoding and drawing at 4
// pixels a module into an image. After the run it prints each ratio (peer time
// / our time, so above 1 is faster than the peer) from the figures of that run.

#define ZX_USE_UTF8 1
#include "framework/graphics/prmBarcodes.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>

#include <string>

namespace {

constexpr int PixelsPerModule = 4;

std::string Base64(const std::string& Bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < Bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, Bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? uint8_t(Bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// Tag, length, value fields of an e-invoice QR, 225 bytes: 300 in Base64.
std::string InvoiceText() {
    auto field = [](int tag, const std::string& value) {
        return std::string(1, char(tag)) + char(value.size()) + value;
    };
    const std::string fixed =
        field(2, "310122393500003") + field(3, "2021-07-12T14:25:09Z") + field(4, "1150.00") + field(5, "150.00");
    std::string seller = "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xAA\xD9\x88\xD8\xB1\xD9\x8A\xD8\xAF";
    seller.resize(225 - fixed.size() - 2, '.');
    return Base64(field(1, seller) + fixed);
}

const std::string& Text() {
    static const std::string text = InvoiceText();
    return text;
}

void BM_QREncode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(prmBarcodes::QRCodeMatrix(Text(), qrAuto));
    state.counters["modules"] = double(prmBarcodes::QRCodeMatrix(Text(), qrAuto).size());
}
BENCHMARK(BM_QREncode)->Unit(benchmark::kMicrosecond);

void BM_ZXingQREncode(benchmark::State& state) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(1).setMargin(0); // level L
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.encode(Text(), 0, 0));
    state.counters["modules"] = double(writer.encode(Text(), 0, 0).width());
}
BENCHMARK(BM_ZXingQREncode)->Unit(benchmark::kMicrosecond);

void BM_QREncodeDraw(benchmark::State& state) {
    tkForms::EnsureApplication();
    const int side = int(prmBarcodes::QRCodeMatrix(Text(), qrAuto).size()) * PixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TBarcodeDrawInfo info;
    info.BarcodeType = bcQRCode;
    info.Code = Text();
    info.R = {0, 0, side, side};
    info.AutoFit = true;
    const TBarCodeInfo bars;
    for (auto _ : state) {
        prmBarcodes::DrawBarcode(canvas, info, bars);
        canvas.ReleasePainter();
    }
}
BENCHMARK(BM_QREncodeDraw)->Unit(benchmark::kMicrosecond);

void BM_ZXingQREncodeDraw(benchmark::State& state) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(1).setMargin(0);
    const int side = writer.encode(Text(), 0, 0).width() * PixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    for (auto _ : state) {
        const ZXing::BitMatrix matrix = writer.encode(Text(), side, side);
        for (int y = 0; y < matrix.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < matrix.width(); ++x)
                line[x] = matrix.get(x, y) ? 0xFF000000 : 0xFFFFFFFF;
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ZXingQREncodeDraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_QREncode", "BM_ZXingQREncode"}, {"BM_QREncodeDraw", "BM_ZXingQREncodeDraw"}});
}
