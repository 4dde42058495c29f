// PDF417 symbols (ISO/IEC 15438): byte compaction of the text's UTF-8 bytes,
// automatic error-correction level and shape, full rows, painted at once.

#include "framework/graphics/prmBarcodes.h"

#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>

namespace {

// Check codewords are computed modulo this prime, so a codeword is a value from 0 to 928 and each
// cluster of the pattern table needs 929 entries.
constexpr Integer Modulus = 929;
constexpr Integer PadCodeword = 900;
constexpr Integer MaxColumns = 30;
constexpr Integer MaxRows = 90;
// The length descriptor counts itself, data and pads; more cannot be read.
constexpr Integer MaxDataCodewords = 928;

// CodewordCount includes the length descriptor but no pads, because the level must be fixed before
// the shape is known. Level L costs 2^(L+1) codewords, so the results here stand for 8, 16, 32 or
// 64 of them.
Integer ErrorCorrectionLevel(Integer CodewordCount) {
    if (CodewordCount <= 40) return 2;
    if (CodewordCount <= 160) return 3;
    if (CodewordCount <= 320) return 4;
    return 5;
}

// The generator's coefficients: the product of (x - 3^i), i = 1..k, over
// GF(929), lowest degree first without the leading 1.
std::vector<Integer> ComputeCoefficients(Integer Level) {
    const Integer k = 1 << (Level + 1);
    std::vector<Integer> g{1};
    Integer root = 3;
    for (Integer i = 0; i < k; ++i) {
        std::vector<Integer> next(g.size() + 1, 0);
        // Each pass multiplies g by (x - root): position j + 1 takes the shifted term, position j
        // loses root times the old one. Adding Modulus before subtracting keeps values
        // non-negative. The first pass turns {1} into {926, 1}, which is x - 3.
        for (size_t j = 0; j < g.size(); ++j) {
            next[j + 1] = (next[j + 1] + g[j]) % Modulus;
            next[j] = (next[j] + Modulus - g[j] * root % Modulus) % Modulus;
        }
        g = std::move(next);
        root = root * 3 % Modulus;
    }
    g.pop_back();
    return g;
}

} // namespace

namespace prmBarcodes {

void DrawPDF417(TCanvas& Canvas, const TBarcodeDrawInfo& DrawInfo, TRect* Rect);

// The tables for all nine levels are built on the first call and kept, so the returned reference
// stays valid. A level outside 0 to 8 is clamped, not rejected.
const std::vector<Integer>& PDF417Coefficients(Integer Level) {
    static const std::array<std::vector<Integer>, 9> tables = [] {
        std::array<std::vector<Integer>, 9> all;
        for (Integer level = 0; level < 9; ++level)
            all[size_t(level)] = ComputeCoefficients(level);
        return all;
    }();
    return tables[size_t(std::clamp<Integer>(Level, 0, 8))];
}

// Divides the data, as a polynomial shifted up by k places, by the generator, with e as a shift
// register holding the running remainder. The result is the negated remainder, highest power
// first, so that data followed by result is divisible by the generator. Zero must stay 0, since
// 929 is no codeword.
std::vector<Integer> PDF417ErrorCorrection(const std::vector<Integer>& Data, Integer Level) {
    const std::vector<Integer>& a = PDF417Coefficients(Level);
    const size_t k = a.size();
    std::vector<Integer> e(k, 0);
    for (Integer d : Data) {
        const Integer t = (d + e[k - 1]) % Modulus;
        for (size_t j = k - 1; j > 0; --j)
            e[j] = (e[j - 1] + Modulus - t * a[j] % Modulus) % Modulus;
        e[0] = (Modulus - t * a[0] % Modulus) % Modulus;
    }
    std::vector<Integer> result;
    for (size_t j = k; j-- > 0;)
        result.push_back(e[j] == 0 ? 0 : Modulus - e[j]);
    return result;
}

std::vector<Integer> PDF417DataCodewords(std::string_view Text) {
    std::vector<Integer> codewords;
    if (Text.empty()) return codewords;
    // The latch tells the reader how the bytes are grouped: 924 when the length is a multiple of
    // six, 901 when single bytes trail the groups.
    codewords.push_back(Text.size() % 6 == 0 ? 924 : 901);
    size_t i = 0;
    for (; Text.size() - i >= 6; i += 6) {
        uint64_t value = 0;
        for (size_t k = 0; k < 6; ++k)
            value = (value << 8) | Byte(Text[i + k]);
        // Six bytes become five base-900 digits, most significant first. This fits because 256^6
        // is below 900^5. Leftover bytes take one codeword each, so "A" gives 901, 65.
        Integer digits[5];
        for (Integer d = 4; d >= 0; --d) {
            digits[d] = Integer(value % 900);
            value /= 900;
        }
        codewords.insert(codewords.end(), digits, digits + 5);
    }
    for (; i < Text.size(); ++i)
        codewords.push_back(Byte(Text[i]));
    return codewords;
}

TPDF417Symbol PDF417Encode(std::string_view Text) {
    TPDF417Symbol symbol;
    const std::vector<Integer> data = PDF417DataCodewords(Text);
    const Integer n = Integer(data.size()) + 1; // the length descriptor comes first
    symbol.Level = ErrorCorrectionLevel(n);
    const Integer E = 1 << (symbol.Level + 1);
    // Rows and columns grow in turn until data and error correction fit. For "A", n is 3 and E is
    // 8: 1 x 3 grows to 2 x 4, then to 3 x 5, where 15 - 8 = 7 codewords hold the three needed and
    // four pads.
    Integer c = 1, r = 3;
    while (c * r - E < n) {
        if (r < MaxRows) ++r;
        if (c < MaxColumns && c * r - E < n) ++c;
        // Ends the loop for text too long for the largest shape; the Fits test below then refuses
        // it.
        if (r >= MaxRows && c >= MaxColumns) break;
    }
    symbol.Columns = c;
    symbol.Rows = r;
    symbol.Fits = c * r >= n + E && c * r - E <= MaxDataCodewords;
    if (!symbol.Fits) return symbol;
    std::vector<Integer>& cw = symbol.Codewords;
    // The descriptor must be written with its final, padded value before the check codewords are
    // computed, because they cover it and the pads as well.
    cw.push_back(c * r - E);
    cw.insert(cw.end(), data.begin(), data.end());
    cw.resize(size_t(c * r - E), PadCodeword);
    const std::vector<Integer> ec = PDF417ErrorCorrection(cw, symbol.Level);
    cw.insert(cw.end(), ec.begin(), ec.end());
    return symbol;
}

namespace {

// Paints the bar modules of a pattern of Count modules, bit Count-1 leftmost.
void PaintModules(TCanvas& Canvas, uint32_t Pattern, Integer Count, Integer Left, Integer Top, Integer Bottom,
                  Integer m) {
    Integer x = Left;
    for (Integer bit = Count - 1; bit >= 0;) {
        if (!((Pattern >> bit) & 1)) {
            --bit, x += m;
            continue;
        }
        // Adjacent dark modules are merged into one rectangle, so no seam can appear inside a bar.
        Integer run = 0;
        while (bit >= 0 && ((Pattern >> bit) & 1))
            --bit, ++run;
        Canvas.FillRect({x, Top, x + run * m, Bottom});
        x += run * m;
    }
}

constexpr uint32_t StartPattern = 0b11111111010101000; // 8 1 1 1 1 1 1 3
constexpr uint32_t StopPattern = 0b111111101000101001; // 7 1 1 3 1 1 1 2 1

// Rows, level and columns are spread over three successive rows, in a different order on each
// side. With 5 rows, 3 columns and level 2, row 4 has q = 30 and yields 37 (level) on the left and
// 31 (rows) on the right.
Integer RowIndicator(Integer Row, Integer Rows, Integer Columns, Integer Level, bool Left) {
    const Integer q = (Row / 3) * 30;
    const Integer rowsPart = q + (Rows - 1) / 3;
    const Integer levelPart = q + (Rows - 1) % 3 + 3 * Level;
    const Integer columnsPart = q + Columns - 1;
    switch (Row % 3) {
    case 0:
        return Left ? rowsPart : columnsPart;
    case 1:
        return Left ? levelPart : rowsPart;
    default:
        return Left ? columnsPart : levelPart;
    }
}

} // namespace

void DrawPDF417(TCanvas& Canvas, const TBarcodeDrawInfo& DrawInfo, TRect* Rect) {
    if (Rect) *Rect = {0, 0, 0, 0};
    const TPDF417Symbol symbol = PDF417Encode(DrawInfo.Code);
    if (!symbol.Fits) return;
    const Integer c = symbol.Columns, r = symbol.Rows;
    // BarWidth counts tenths of a unit, and the fraction is dropped: 25 gives modules 2 wide.
    const Integer m = DrawInfo.BarWidth / 10;
    // Besides the c data columns there are the start pattern, two indicators and the stop pattern,
    // which is 18 modules wide instead of 17. Three columns make 17 * 7 + 1 = 120 modules.
    const Integer width = m * (17 * (c + 4) + 1);
    TRect bounds{DrawInfo.R.Left, DrawInfo.R.Top, DrawInfo.R.Left + width, DrawInfo.R.Bottom};
    if (DrawInfo.Center) bounds.Offset((DrawInfo.R.Right - DrawInfo.R.Left - width) / 2, 0);
    if (Rect) *Rect = bounds;
    if (DrawInfo.CalcRect) return;
    if (DrawInfo.ShowCode) {
        const Integer TH = Canvas.TextHeight("Yg0");
        prmTextUtils::DrawString(Canvas, DrawInfo.Code, {bounds.Left, bounds.Bottom - TH, bounds.Right, bounds.Bottom},
                                 {txtCenter, txtBottom});
        bounds.Bottom -= TH;
    }
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clBlack);
    Canvas.Pen().SetColor(clBlack);
    // Integer division keeps all rows equally high; a remainder stays blank below the last row.
    const Integer h = (bounds.Bottom - bounds.Top) / r;
    for (Integer k = 0; k < r; ++k) {
        const Integer top = bounds.Top + k * h, bottom = top + h;
        // Successive rows take their patterns from different thirds of the table, in step with the
        // cases of RowIndicator.
        const size_t cluster = size_t(k % 3) * 929;
        auto column = [&](Integer j) { return bounds.Left + 17 * m * j; };
        auto paintCodeword = [&](Integer j, Integer value) {
            PaintModules(Canvas, StPDF417Codewords[cluster + size_t(value)], 17, column(j), top, bottom, m);
        };
        PaintModules(Canvas, StartPattern, 17, column(0), top, bottom, m);
        paintCodeword(1, RowIndicator(k, r, c, symbol.Level, true));
        for (Integer j = 0; j < c; ++j)
            paintCodeword(2 + j, symbol.Codewords[size_t(k * c + j)]);
        paintCodeword(c + 2, RowIndicator(k, r, c, symbol.Level, false));
        PaintModules(Canvas, StopPattern, 18, column(c + 3), top, bottom, m);
    }
}

} // namespace prmBarcodes
