/*
 * Paints lines, shapes, text and images on Qt devices, and keeps the colour table, the face
 * substitutions and the bitmap and picture holders that go with it. A drawing method takes a
 * painter from TCanvas::Painter, which saves its state, holds it in a TPaintScope that restores
 * it, and then applies clip and transform, and the pen mode where a pen counts. A canvas leaves
 * its own painter open between calls, so code that reads or replaces the pixels directly ends it
 * first, which TBitmap does through EndPaint. Fonts reach Qt through TFont::ToQFont and a
 * substitution table that is filled on first use under a lock.
 */
#include "platform/toolkit/tkGraphics.h"

#include "platform/os/osDesktop.h"
#include "platform/os/osSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPaintEngine>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace tkGraphics {

namespace {

// The system colours a desktop shows by default, written as red, green, blue.
std::array<TColor, 31>& SysColors() {
    // Entries 0 to 30 are found by the low byte of a system colour. The table is handed out by
    // reference, so what SetSysColor writes is what later lookups return.
    static std::array<TColor, 31> table = {
        RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
        RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
        RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
        RGB(240, 240, 240)};
    return table;
}

// The installed faces that stand for the faces stored forms and reports name.
const std::map<std::string, std::string>& DefaultFaces() {
    // The keys are in lower case because lookups pass through Lower; a key with a capital letter
    // would not be found.
    static const std::map<std::string, std::string> faces = {
        {"sakkal majalla", "Noto Naskh Arabic"}, {"traditional arabic", "Noto Naskh Arabic"},
        {"simplified arabic", "Noto Sans Arabic"}, {"arabic typesetting", "Noto Naskh Arabic"},
        {"tahoma", "Noto Sans"}, {"segoe ui", "Noto Sans"}, {"ms sans serif", "Noto Sans"},
        {"arial", "Noto Sans"}, {"times new roman", "Noto Serif"}};
    return faces;
}

// One table serves the whole process. Lock guards the other two fields, and LoadFaces does not
// take it: its caller must hold it already.
struct TFontTable {
    std::mutex Lock;
    bool Loaded = false;
    std::map<std::string, std::string> Faces;
};

// A local static is built on the first call, and C++ guarantees that only one thread builds it.
TFontTable& FontTable() {
    static TFontTable table;
    return table;
}

std::string Lower(std::string_view Text);

// The defaults, then the machine's and the user's settings over them. A
// settings file that cannot be read leaves what was there: a font lookup never
// fails for it.
void LoadFaces(TFontTable& Table) {
    // Assigning the defaults replaces the whole map, so a reload also drops entries added through
    // SetFontSubstitute.
    Table.Faces = DefaultFaces();
    // The order decides who wins: a name in both stores ends with the current user's face, written
    // last.
    for (osSettings::TRoot root : {osSettings::TRoot::LocalMachine, osSettings::TRoot::CurrentUser}) {
        // Each root has its own try, so a failure for the machine still lets the user's settings
        // be read.
        try {
            const osSettings::TStore store = osSettings::Read(root);
            for (const std::string& name : store.ValueNames(FontSubstitutesKey)) {
                const osSettings::TValue* value = store.Find(FontSubstitutesKey, name);
                // Values of another kind and empty texts are skipped, which leaves the default for
                // that face in place.
                if (value && value->Kind == osSettings::TValueKind::String && !value->Text.empty())
                    Table.Faces[Lower(name)] = value->Text;
            }
        } catch (const Exception&) {
        }
    }
    // Set even when a read failed, so later lookups do not try the settings again;
    // ReloadFontSubstitutes does.
    Table.Loaded = true;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string_view Text) {
    std::string result(Text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

// A value with all bits of clSystemColor set names a table entry in its low byte; any other is a
// plain colour whose top byte is masked off.
TColor ColorToRGB(TColor Color) {
    if ((Color & clSystemColor) == clSystemColor)
        return GetSysColor(Color & 0xFF);
    return Color & 0x00FFFFFF;
}

TColor GetSysColor(int Index) {
    if (Index < 0 || Index >= int(SysColors().size()))
        return clBlack;
    return SysColors()[size_t(Index)];
}

// The value is resolved before it is stored, so the table holds plain colours and a lookup takes
// one step. Giving it another system colour copies that colour's present value and makes no link.
// An index outside the table is ignored.
void SetSysColor(int Index, TColor Value) {
    if (Index >= 0 && Index < int(SysColors().size()))
        SysColors()[size_t(Index)] = ColorToRGB(Value);
}

// System colours are resolved at this moment, so a stored pen, brush or font colour follows a
// later SetSysColor the next time it is painted.
QColor ToQColor(TColor Color) {
    const TColor c = ColorToRGB(Color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& Color) { return RGB(Byte(Color.red()), Byte(Color.green()), Byte(Color.blue())); }

// Computes A * B / C in 64 bits, rounding halves away from zero. MulDiv(8, 96, 72) is (768 + 36) /
// 72 = 11, and MulDiv(-11, 72, 96) is (-792 - 48) / 96 = -8. A zero divisor or a result out of
// range gives -1, which can also be an ordinary result.
Integer MulDiv(Integer A, Integer B, Integer C) {
    if (C == 0)
        return -1;
    int64_t a = A;
    int64_t c = C;
    // Moving the sign to the numerator leaves c positive, so the sign of the product alone picks
    // the direction of rounding.
    if (c < 0) {
        a = -a;
        c = -c;
    }
    const int64_t product = a * int64_t(B);
    const int64_t result = product < 0 ? (product - c / 2) / c : (product + c / 2) / c;
    if (result > 2147483647 || result < -2147483647)
        return -1;
    return Integer(result);
}

// The lookup is a single step: the face found is not looked up again. A face without an entry
// comes back as it was written. The result is a copy, so it stays valid once the lock is gone and
// the table changes.
std::string FontSubstitute(std::string_view Face) {
    auto& table = FontTable();
    std::lock_guard guard(table.Lock);
    if (!table.Loaded)
        LoadFaces(table);
    auto it = table.Faces.find(Lower(Face));
    return it == table.Faces.end() ? std::string(Face) : it->second;
}

// The table is loaded before the entry is added; otherwise the first lookup would load it
// afterwards and wipe the entry out.
void SetFontSubstitute(std::string_view Face, std::string_view InstalledFace) {
    auto& table = FontTable();
    std::lock_guard guard(table.Lock);
    if (!table.Loaded)
        LoadFaces(table);
    table.Faces[Lower(Face)] = std::string(InstalledFace);
}

// Entries from SetFontSubstitute are lost here. A canvas that has already built its QFont keeps it
// until its font changes.
void ReloadFontSubstitutes() {
    auto& table = FontTable();
    std::lock_guard guard(table.Lock);
    LoadFaces(table);
}

int ScreenPixelsPerInch() { return osDesktop::Desktop().PixelsPerInch(); }

// ---------------------------------------------------------------- numbers in text

namespace {

// Unicode controls: text between them is laid out left to right as a unit of its own, without
// disturbing the order of the text around it.
constexpr char16_t LeftToRightIsolate = 0x2066;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// The three ranges are the ASCII, the Arabic-Indic and the extended Arabic-Indic digits.
bool IsNumberDigit(char16_t C) {
    return (C >= u'0' && C <= u'9') || (C >= 0x0660 && C <= 0x0669) || (C >= 0x06F0 && C <= 0x06F9);
}

// Separators that join the digits of one number: decimal and thousands
// marks (Latin and Arabic), time, date (also the en dash of the dates the
// system stamps, "2026–12–29") and the apostrophe some locales group with.
bool IsNumberSeparator(char16_t C) {
    return C == u'.' || C == u',' || C == u':' || C == u'/' || C == u'-' || C == 0x2013 || C == u'\'' ||
           C == 0x066B || C == 0x066C;
}

// U+2212 is the typographic minus sign.
bool IsNumberSign(char16_t C) {
    return C == u'-' || C == u'+' || C == 0x2212;
}

// Besides the plain space these are the no-break space and the narrow no-break space; a tab or
// line break does not count.
bool IsNumberBlank(char16_t C) {
    return C == u' ' || C == 0x00A0 || C == 0x202F;
}

bool IsNumberLatinLetter(char16_t C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// Whether a time ("05:42") begins at Start: digits, a colon and a digit.
bool IsTimeAt(std::u16string_view T, size_t Start) {
    size_t i = Start;
    while (i < T.size() && IsNumberDigit(T[i]))
        ++i;
    return i > Start && i + 1 < T.size() && T[i] == u':' && IsNumberDigit(T[i + 1]);
}

// Whether a number begins at Start; End is then one past it.
bool MatchNumberAt(std::u16string_view T, size_t Start, size_t& End) {
    // Reads an optional "(", an optional sign, digits with separators, an optional "%", the
    // closing ")" and an optional AM or PM. End is written only on success.
    size_t i = Start;
    const bool parenthesis = i < T.size() && T[i] == u'(';
    if (parenthesis) ++i;
    if (i < T.size() && IsNumberSign(T[i])) ++i;
    if (i >= T.size() || !IsNumberDigit(T[i])) return false;
    bool timed = false;
    while (i < T.size()) {
        if (IsNumberDigit(T[i])) {
            // A separator counts only with a digit right after it, so in "12." the number ends at
            // 2 and the full stop stays outside.
            ++i;
        } else if (IsNumberSeparator(T[i]) && i + 1 < T.size() && IsNumberDigit(T[i + 1])) {
            // A colon shows that the run already holds a time, so a second time after a blank is
            // not joined: "05:42 06:10" gives two numbers.
            timed = timed || T[i] == u':';
            i += 2;
        } else if (!timed && IsNumberBlank(T[i]) && IsTimeAt(T, i + 1)) {
            // A date and its time ("2026-12-28 05:42") are one run.
            timed = true;
            // Only the blank is stepped over; the next rounds of the loop read the time's digits
            // and its colon.
            ++i;
        } else {
            break;
        }
    }
    if (i < T.size() && T[i] == u'%') ++i;
    if (parenthesis) {
        // An opened parenthesis must close right after the number. For "(12 kg)" the match fails
        // at "(", and IsolateNumbers then finds "12" on its own at the next character.
        if (i >= T.size() || T[i] != u')') return false;
        ++i;
    }
    // A time's "AM" or "PM" after one blank.
    if (i + 2 < T.size() && IsNumberBlank(T[i])) {
        // Setting bit 0x20 turns ASCII capitals into small letters. The character after the suffix
        // must not be a Latin letter, so "12 amp" ends after "12".
        const char16_t a = T[i + 1] | 0x20, m = T[i + 2] | 0x20;
        if ((a == u'a' || a == u'p') && m == u'm' && (i + 3 == T.size() || !IsNumberLatinLetter(T[i + 3]))) i += 3;
    }
    End = i;
    return true;
}

} // namespace

// True only if one number fills the text between its outer blanks: "12 kg" matches up to 2 while
// last is 5, so it fails. Empty or blank text fails on first < last.
bool IsNumericText(std::u16string_view Text) {
    size_t first = 0, last = Text.size();
    while (first < last && IsNumberBlank(Text[first]))
        ++first;
    while (last > first && IsNumberBlank(Text[last - 1]))
        --last;
    size_t end = 0;
    // The cut drops only the trailing blanks, so first and end still count from the start of Text
    // and end can be compared with last.
    return first < last && MatchNumberAt(Text.substr(0, last), first, end) && end == last;
}

// Wraps each number that stands in a right-to-left stretch in a pair of isolates and copies the
// rest unchanged. After a Latin letter numbers are left as they are, until a Hebrew or Arabic
// letter turns the direction back. A text of "-12" alone is wrapped, since the stretch starts as
// right to left.
std::u16string IsolateNumbers(std::u16string_view Text) {
    std::u16string out;
    out.reserve(Text.size() + 4);
    bool rightToLeft = true; // the line's own direction until a strong letter says otherwise
    size_t i = 0;
    while (i < Text.size()) {
        const char16_t c = Text[i];
        size_t end = 0;
        // A number is a word of its own: not the tail of "INV-2026" or "A12".
        const bool wordStart = i == 0 || !(IsNumberDigit(Text[i - 1]) || QChar(Text[i - 1]).isLetter());
        // The cheap tests on the first character come first, so the matcher runs only where a
        // number could begin.
        if (rightToLeft && wordStart && (c == u'(' || IsNumberSign(c) || IsNumberDigit(c)) &&
            MatchNumberAt(Text, i, end)) {
            out += LeftToRightIsolate;
            out.append(Text.substr(i, end - i));
            out += PopDirectionalIsolate;
            i = end;
            continue;
        }
        char32_t code = c;
        size_t size = 1;
        // A surrogate pair is read as one code point, because its halves have no direction of
        // their own; both units are then copied together. A lone half passes through as a single
        // unit.
        if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && QChar::isLowSurrogate(Text[i + 1])) {
            code = QChar::surrogateToUcs4(c, Text[i + 1]);
            size = 2;
        }
        // Digits, blanks and punctuation belong to none of the three strong classes and leave the
        // direction as it was.
        const QChar::Direction direction = QChar::direction(code);
        if (direction == QChar::DirL)
            rightToLeft = false;
        else if (direction == QChar::DirR || direction == QChar::DirAL)
            rightToLeft = true;
        out.append(Text.substr(i, size));
        i += size;
    }
    return out;
}

} // namespace tkGraphics

using namespace tkGraphics;

// ---------------------------------------------------------------- TFont

TFont::TFont() : FName("Tahoma"), FPixelsPerInch(ScreenPixelsPerInch()) { FHeight = -MulDiv(8, FPixelsPerInch, 72); }

// Setting the present name again raises no change, which on a canvas would throw away the cached
// font and metrics.
void TFont::SetName(const std::string& Value) {
    if (FName != Value) {
        FName = Value;
        Changed();
    }
}

// A negative height gives a positive size: -11 at 96 pixels per inch gives 8 points.
Integer TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer Points) { SetHeight(-MulDiv(Points, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer Value) {
    if (FHeight != Value) {
        FHeight = Value;
        Changed();
    }
}

void TFont::SetColor(TColor Value) {
    if (FColor != Value) {
        FColor = Value;
        Changed();
    }
}

void TFont::SetStyle(TFontStyles Value) {
    if (!(FStyle == Value)) {
        FStyle = Value;
        Changed();
    }
}

// OnChange is not copied, so the target keeps its own listener and tells it once, after all fields
// are in place. The resolution travels with the height because Size is worked out from both.
void TFont::Assign(const TFont& Source) {
    FName = Source.FName;
    FHeight = Source.FHeight;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FPixelsPerInch = Source.FPixelsPerInch;
    Changed();
}

QFont TFont::ToQFont() const {
    QFont font(QString::fromStdString(FontSubstitute(FName)));
    // A name that gives no face at all (empty, or only separators, as a
    // stored sticker or report may hold) takes the application's face: Qt
    // reads a font's first face unchecked when it records text into a
    // picture, which a page of a preview is.
    if (font.families().isEmpty())
        font = QFont();
    // The sign of the height is dropped, so -11 and 11 give the same face size. A height of 0
    // stands for 11 pixels.
    font.setPixelSize(std::max(1, std::abs(FHeight == 0 ? 11 : FHeight)));
    font.setBold(FStyle.Contains(fsBold));
    font.setItalic(FStyle.Contains(fsItalic));
    font.setUnderline(FStyle.Contains(fsUnderline));
    font.setStrikeOut(FStyle.Contains(fsStrikeOut));
    return font;
}

void TFont::Changed() {
    if (OnChange)
        OnChange();
}

// Giving a clear brush a colour makes it solid, while a pattern keeps its style. To end with a
// clear brush, set the style after the colour.
void TBrush::SetColor(TColor Value) {
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
}

// ---------------------------------------------------------------- TCanvas

namespace {

// TRect's right and bottom lie one past the last pixel, so the width is a plain difference.
QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

// Adds the width instead of using QRect::right(), which is the last pixel inside and would come
// out one short.
TRect FromQRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

TRect Normalized(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// Whether pixel number Index of a one-pixel line of this style is painted.
bool StyleDot(TPenStyle Style, int Index) {
    switch (Style) {
    case psDash:
        return Index % 24 < 18;
    case psDot:
        return Index % 6 < 3;
    case psDashDot:
        return Index % 30 < 18 || (Index % 30 >= 24 && Index % 30 < 27);
    case psDashDotDot:
        return Index % 36 < 18 || (Index % 36 >= 24 && Index % 36 < 27) || (Index % 36 >= 30 && Index % 36 < 33);
    default:
        return true;
    }
}

} // namespace

// Metrics are built from the QFont, so a font change drops both. The handler captures this and
// therefore depends on the canvas staying at its address.
TCanvas::TCanvas(QPaintDevice* Device) : FDevice(Device) {
    FFont.OnChange = [this] {
        FMetrics.reset();
        FQtFont.reset();
    };
}

// The caller's painter must outlive the canvas. It is never ended here, since ReleasePainter deals
// only with FOwn.
TCanvas::TCanvas(QPainter& Painter) : TCanvas(Painter.device()) { FBorrowed = &Painter; }

// Built on demand and kept, so a text call does not go through the locked face table each time.
// The reference holds until the font changes.
const QFont& TCanvas::QtFont() {
    if (!FQtFont)
        FQtFont = FFont.ToQFont();
    return *FQtFont;
}

const QFontMetrics& TCanvas::FontMetrics() {
    if (!FMetrics)
        FMetrics.emplace(QtFont());
    return *FMetrics;
}

TCanvas::~TCanvas() { ReleasePainter(); }

// Each call saves the painter's state once, and the caller owes one restore, which TPaintScope's
// destructor gives.
QPainter& TCanvas::Painter() {
    if (FBorrowed) {
        FBorrowed->save();
        return *FBorrowed;
    }
    if (!FOwn) {
        // Checked before a painter is made, so the exception leaves the canvas without a half-open
        // one.
        if (FDevice && FDevice->devType() == QInternal::Widget && !rtl::IsMainThread())
            throw Exception("Cannot paint on a window: only the main thread paints windows");
        FOwn = std::make_unique<QPainter>();
        // begin fails, for instance, while another painter is active on the device. Dropping the
        // object lets the next call try again instead of using an inactive painter.
        if (!FOwn->begin(FDevice)) {
            FOwn.reset();
            throw Exception("Cannot paint on the device: it is not ready");
        }
    }
    FOwn->save();
    return *FOwn;
}

// Clip, transform, pen, brush and font live in the canvas and are applied anew at each call, so
// ending the painter loses none of them. The next drawing call opens another.
void TCanvas::ReleasePainter() {
    if (FOwn) {
        FOwn->end();
        FOwn.reset();
    }
}

namespace {

// Restores the painter's state when a drawing call leaves.
class TPaintScope {
public:
    // The constructor does not save: it must be given a painter fresh from TCanvas::Painter, or
    // the restore in the destructor has no matching save.
    explicit TPaintScope(QPainter& P) : FP(P) {
        // Shapes are drawn without smoothing so that their edges fall on whole pixels; only text
        // is smoothed.
        FP.setRenderHint(QPainter::Antialiasing, false);
        FP.setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~TPaintScope() { FP.restore(); }
    QPainter& operator*() { return FP; }
    QPainter* operator->() { return &FP; }

private:
    QPainter& FP;
};

} // namespace

void TCanvas::ApplyClip(QPainter& P) {
    // The clip goes in before the transform because FClip already has the transform and viewport
    // origin worked in; set afterwards, they would count twice. On a borrowed painter it is
    // intersected, so it cannot widen the clip its owner set.
    if (FClip)
        P.setClipRegion(*FClip, FBorrowed ? Qt::IntersectClip : Qt::ReplaceClip);
    if (!FXForm.IsIdentity() || FViewportOrg.X != 0 || FViewportOrg.Y != 0)
        P.setWorldTransform(CanvasTransform(), true);
}

// Qt applies the left factor first, so the origin is added after scaling: with a scale of 2 and an
// origin of 10, x = 3 lands at 16.
QTransform TCanvas::CanvasTransform() const {
    return QTransform(FXForm.eM11, FXForm.eM12, FXForm.eM21, FXForm.eM22, FXForm.eDx, FXForm.eDy) *
           QTransform::fromTranslate(FViewportOrg.X, FViewportOrg.Y);
}

namespace {

// A turned rectangle maps to a region of one band per pixel row it spans: a
// rectangle of a page's size at a large font or zoom makes hundreds of
// thousands of bands, and taking it from a clip costs as much again each
// time. Only what falls within Bounds (device space) can change a clip that
// lies within Bounds, so the rectangle is first cut to the part that maps
// there (and a few pixels around, for the rounding of the bands' edges).
QRegion MapTurned(const QTransform& Transform, QRect R, const QRect& Bounds) {
    bool invertible = false;
    const QTransform back = Transform.inverted(&invertible);
    // With a matrix that has no inverse, or with empty bounds, there is nothing to cut against and
    // R is mapped whole.
    if (invertible && !Bounds.isEmpty())
        R &= back.mapRect(Bounds.adjusted(-2, -2, 2, 2));
    return Transform.map(QRegion(R));
}

} // namespace

QRegion TCanvas::ToClipSpace(const TRect& R) const {
    // Without a transform a shift is enough, and the result stays a single rectangle.
    if (FXForm.IsIdentity()) return QRegion(ToQRect(R)).translated(FViewportOrg.X, FViewportOrg.Y);
    // A clip set outright matters only over the device (when there is one).
    return MapTurned(CanvasTransform(), ToQRect(R), ToQRect(DeviceRect()));
}

// These raster operations are used only on Qt's raster engine; elsewhere the mode is left alone
// and drawing is plain. The mode lasts until the scope restores the painter, so in Polygon and
// Rectangle it governs the fill as well as the outline.
void TCanvas::ApplyPenMode(QPainter& P) {
    const bool raster = P.paintEngine() && P.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster)
        return;
    switch (FPen.Mode()) {
    case pmXor:
        P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case pmNot:
        P.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case pmNotCopy:
        P.setCompositionMode(QPainter::RasterOp_NotSource);
        break;
    default:
        break;
    }
}

void TCanvas::FillPixels(QPainter& P, const QRect& R, const QColor& C) { P.fillRect(R, C); }

// Bresenham from From to To, leaving out To; each pixel in the pen colour.
void TCanvas::PaintLinePixels(QPainter& P, TPoint From, TPoint To) {
    // To is left out so that joined segments paint their common pixel once; under pmXor a second
    // pass would erase it.
    const QColor color = ToQColor(FPen.Color());
    // Wide lines go to Qt with round caps and are solid whatever the pen's style.
    if (FPen.Width() > 1) {
        QPen pen(color, FPen.Width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        P.setPen(pen);
        P.drawLine(From.X, From.Y, To.X, To.Y);
        return;
    }
    const int dx = std::abs(To.X - From.X);
    const int dy = -std::abs(To.Y - From.Y);
    const int sx = From.X < To.X ? 1 : -1;
    const int sy = From.Y < To.Y ? 1 : -1;
    if (FPen.Style() == psSolid || FPen.Style() == psInsideFrame) {
        if (dy == 0) {
            // Going left, the run starts one past To: from 5 to 2 it begins at 3 and covers 3, 4
            // and 5. Equal points give a width of 0 and paint nothing.
            const int left = sx > 0 ? From.X : To.X + 1;
            P.fillRect(QRect(left, From.Y, dx, 1), color);
            return;
        }
        if (dx == 0) {
            const int top = sy > 0 ? From.Y : To.Y + 1;
            P.fillRect(QRect(From.X, top, 1, -dy), color);
            return;
        }
    }
    std::vector<QPoint> points;
    // Each step moves one pixel along the longer axis, so this is the most points there can be.
    points.reserve(size_t(std::max(dx, -dy)));
    // From (0,0) to (3,1): dx = 3, dy = -1 and err = 2, which yields (0,0), (1,0) and (2,1) and
    // stops on reaching (3,1).
    int x = From.X, y = From.Y, err = dx + dy, index = 0;
    while (!(x == To.X && y == To.Y)) {
        // The index advances over gaps too, since the pattern is measured in steps and not in
        // painted pixels.
        if (StyleDot(FPen.Style(), index++))
            points.emplace_back(x, y);
        // Taken once for both tests, so that one round can move in x and y together, which makes
        // the diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // A pen of width 0 is cosmetic in Qt: one pixel wide under any transform.
    P.setPen(QPen(color, 0));
    P.drawPoints(points.data(), int(points.size()));
}

// The pen position moves even if the pen is invisible, so a following LineTo starts at the right
// place.
void TCanvas::LineTo(Integer X, Integer Y) {
    const TPoint from = FPenPos;
    FPenPos = {X, Y};
    if (!PenVisible())
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    ApplyPenMode(*p);
    PaintLinePixels(*p, from, {X, Y});
}

// Ends with the pen position on the last point, whose own pixel is not painted by a thin pen.
void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (Points.empty())
        return;
    MoveTo(Points[0].X, Points[0].Y);
    for (size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].X, Points[i].Y);
}

// The gaps of a pattern brush are left unpainted, so what lies beneath shows through.
QBrush TCanvas::ToQBrush() const {
    const QColor color = ToQColor(FBrush.Color());
    switch (FBrush.Style()) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return QBrush(color, Qt::HorPattern);
    case bsVertical:
        return QBrush(color, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(color, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(color, Qt::BDiagPattern);
    case bsCross:
        return QBrush(color, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(color, Qt::DiagCrossPattern);
    default:
        return QBrush(color);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (Points.size() < 2)
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    ApplyPenMode(*p);
    if (BrushVisible()) {
        QPolygon polygon;
        for (const TPoint& point : Points)
            polygon << QPoint(point.X, point.Y);
        // The fill runs without a pen; the outline is drawn afterwards by PaintLinePixels, with
        // this canvas's own pixel rules.
        p->setPen(Qt::NoPen);
        p->setBrush(ToQBrush());
        p->drawPolygon(polygon, Qt::WindingFill);
    }
    if (PenVisible()) {
        // The modulo closes the shape: with three points the last edge runs from point 2 back to
        // point 0.
        for (size_t i = 0; i < Points.size(); ++i)
            PaintLinePixels(*p, Points[i], Points[(i + 1) % Points.size()]);
    }
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    const TRect r = Normalized(X1, Y1, X2, Y2);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    ApplyPenMode(*p);
    if (!PenVisible()) {
        // Without a pen the platform fills one pixel less to the right and below.
        if (BrushVisible())
            p->fillRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), ToQBrush());
        return;
    }
    // The border is held to half the shorter side, rounded up. On a rectangle 5 by 5 a pen of 4
    // becomes 3, and the opposite strips meet in the middle.
    const int w = std::min({FPen.Width(), (r.Width() + 1) / 2, (r.Height() + 1) / 2});
    // Only the inside is filled, and only if the border leaves any; keeping the brush off the
    // border matters when a pen mode combines colours.
    if (BrushVisible() && r.Width() > 2 * w && r.Height() > 2 * w)
        p->fillRect(QRect(r.Left + w, r.Top + w, r.Width() - 2 * w, r.Height() - 2 * w), ToQBrush());
    const QColor pen = ToQColor(FPen.Color());
    if (FPen.Style() == psSolid || FPen.Style() == psInsideFrame || FPen.Width() > 1) {
        p->fillRect(QRect(r.Left, r.Top, r.Width(), w), pen);
        p->fillRect(QRect(r.Left, r.Bottom - w, r.Width(), w), pen);
        p->fillRect(QRect(r.Left, r.Top, w, r.Height()), pen);
        p->fillRect(QRect(r.Right - w, r.Top, w, r.Height()), pen);
        return;
    }
    // Four lines run round the last pixels inside. Each leaves out its end, where the next begins,
    // so no corner is painted twice.
    PaintLinePixels(*p, {r.Left, r.Top}, {r.Right - 1, r.Top});
    PaintLinePixels(*p, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1});
    PaintLinePixels(*p, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1});
    PaintLinePixels(*p, {r.Left, r.Bottom - 1}, {r.Left, r.Top});
}

// A curved shape in (X1, Y1, X2, Y2): Qt's outline of a rectangle (x, y, w, h)
// covers x..x+w, so the rectangle handed on is one pixel narrower and lower.
void TCanvas::PaintCurved(Integer X1, Integer Y1, Integer X2, Integer Y2,
                          const std::function<void(QPainter&, const QRect&)>& Draw) {
    const TRect r = Normalized(X1, Y1, X2, Y2);
    // The rectangle handed on is a pixel smaller each way, so a side of 1 would leave nothing to
    // draw.
    if (r.Width() <= 1 || r.Height() <= 1)
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    ApplyPenMode(*p);
    // Only the pen's colour and visibility count for curved shapes; the outline is one pixel wide.
    p->setPen(PenVisible() ? QPen(ToQColor(FPen.Color()), 0) : QPen(Qt::NoPen));
    p->setBrush(ToQBrush());
    Draw(*p, QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

// W and H are the full width and height of the corner ellipse, while Qt takes radii, hence the
// halves.
void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer W, Integer H) {
    PaintCurved(X1, Y1, X2, Y2, [W, H](QPainter& P, const QRect& R) { P.drawRoundedRect(R, W / 2.0, H / 2.0); });
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    PaintCurved(X1, Y1, X2, Y2, [](QPainter& P, const QRect& R) { P.drawEllipse(R); });
}

// Unlike Rectangle, the corners are not put in order: a reversed rectangle draws nothing. The pen
// mode is not applied either.
void TCanvas::FillRect(const TRect& R) {
    if (R.Width() <= 0 || R.Height() <= 0 || !BrushVisible())
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    p->fillRect(ToQRect(R), ToQBrush());
}

// The frame takes the brush's colour, not the pen's, and does not ask whether the brush is
// visible.
void TCanvas::FrameRect(const TRect& R) {
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    const QColor color = ToQColor(FBrush.Color());
    p->fillRect(QRect(R.Left, R.Top, R.Width(), 1), color);
    p->fillRect(QRect(R.Left, R.Bottom - 1, R.Width(), 1), color);
    p->fillRect(QRect(R.Left, R.Top, 1, R.Height()), color);
    p->fillRect(QRect(R.Right - 1, R.Top, 1, R.Height()), color);
}

void TCanvas::DrawFocusRect(const TRect& R) {
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TPaintScope p(Painter());
    ApplyClip(*p);
    const bool raster = p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
    QColor color = Qt::gray;
    if (raster) {
        // Combining white by exclusive or inverts the colour bits, so drawing the same focus
        // rectangle again removes it. Other engines get plain grey dots.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        color = Qt::white;
    }
    std::vector<QPoint> points;
    auto dot = [&](int x, int y) {
        // The parity of the coordinates picks the dots, so the pattern runs on evenly round the
        // corners.
        if ((x + y) % 2 == 0)
            points.emplace_back(x, y);
    };
    for (int x = R.Left; x < R.Right; ++x) {
        dot(x, R.Top);
        if (R.Bottom - 1 > R.Top)
            dot(x, R.Bottom - 1);
    }
    // The rows have already covered the corners. Visiting a pixel twice would invert it back,
    // which is also why a rectangle one pixel high or wide skips its second side.
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y) {
        dot(R.Left, y);
        if (R.Right - 1 > R.Left)
            dot(R.Right - 1, y);
    }
    p->setPen(QPen(color, 0));
    p->drawPoints(points.data(), int(points.size()));
}

void TCanvas::SetPixel(Integer X, Integer Y, TColor Color) {
    TPaintScope p(Painter());
    ApplyClip(*p);
    p->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
}

// Works only on a QImage; other devices and points outside give clNone. X and Y are image pixels:
// neither viewport origin nor transform is applied.
TColor TCanvas::Pixel(Integer X, Integer Y) {
    auto* image = dynamic_cast<QImage*>(FDevice);
    if (!image || X < 0 || Y < 0 || X >= image->width() || Y >= image->height())
        return clNone;
    ReleasePainter();
    return FromQColor(image->pixelColor(X, Y));
}

// ---------------------------------------------------------------- text

TSize TCanvas::TextExtent16(const char16_t* Text, size_t Count) {
    const QFontMetrics& metrics = FontMetrics();
    // fromRawData does not copy, so Text has to stay alive only for this call. Empty text measures
    // 0 wide but still a full line high.
    const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(Text), qsizetype(Count));
    return {Integer(metrics.horizontalAdvance(text)), Integer(metrics.height())};
}

TSize TCanvas::TextExtent16(const std::u16string& Text) { return TextExtent16(Text.data(), Text.size()); }

TSize TCanvas::TextExtent(std::string_view Text) { return TextExtent16(rtl::Utf8ToUtf16(Text)); }

Integer TCanvas::TextWidth(std::string_view Text) { return TextExtent(Text).cx; }

Integer TCanvas::TextHeight(std::string_view Text) { return TextExtent(Text).cy; }

void TCanvas::TextOut(Integer X, Integer Y, std::string_view Text) {
    ExtTextOut(X, Y, rtl::Utf8ToUtf16(Text), {});
    // The pen position moves to the right end of the text, so a following LineTo goes on from
    // there.
    FPenPos = {X + TextWidth(Text), Y};
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, std::string_view Text) {
    TTextOutOptions options;
    options.Clipped = true;
    // The rectangle is filled only for a visible brush with opaque text; otherwise the background
    // stays.
    options.Opaque = BrushVisible() && !FTransparentText;
    options.Rect = R;
    ExtTextOut(X, Y, rtl::Utf8ToUtf16(Text), options);
}

void TCanvas::ExtTextOut(Integer X, Integer Y, const std::u16string& Text, const TTextOutOptions& Options) {
    const QFont& font = QtFont();
    const QFontMetrics& metrics = FontMetrics();
    QString text = QString::fromUtf16(Text.data(), qsizetype(Text.size()));
    const bool fillsCell = BrushVisible() && !FTransparentText && !Options.Opaque;
    // A negative Width means none was given. The text is then measured only if its cell has to be
    // filled, which an opaque rectangle makes needless.
    int width = Options.Width >= 0 || !fillsCell ? Options.Width : metrics.horizontalAdvance(text);
    bool marked = false;
    if (Options.Clipped && Options.Rect && tkGraphics::IsNumericText(Text)) {
        // A number the rectangle would cut shows the mark on its aligned side.
        const TRect& r = *Options.Rect;
        const int full = width >= 0 ? width : metrics.horizontalAdvance(text);
        const bool cutLeft = X < r.Left;
        const bool cutRight = X + full > r.Right;
        if (cutLeft || cutRight) {
            // At least 1, because the next line divides by it.
            const int hash = std::max(1, metrics.horizontalAdvance(QChar(u'#')));
            // One to three marks, as many as fit: with a mark 8 wide, a rectangle of 30 shows
            // three and one of 10 shows one.
            text = QString(std::clamp(r.Width() / hash, 1, 3), QChar(u'#'));
            marked = true;
            width = metrics.horizontalAdvance(text);
            // Cut on both sides, the mark is centred. Cut on the left only, the number was set to
            // the right, so the mark ends where the number would have: with a rectangle from 0 to
            // 30, X = -10 and a width of 40, it ends at 30.
            if (cutLeft && cutRight)
                X = r.Left + (r.Width() - width) / 2;
            else if (cutLeft)
                X = std::min(r.Right, X + full) - width;
            else
                X = std::max(r.Left, X);
        }
    }
    if (Options.RightToLeft && !marked) text = QString::fromStdU16String(tkGraphics::IsolateNumbers(Text));
    const int height = metrics.height();
    TPaintScope p(Painter());
    ApplyClip(*p);
    // Set after ApplyClip, so the rectangle is read in the canvas's transformed coordinates. It
    // narrows a clip that exists; only an own painter without one has it replaced.
    if (Options.Clipped && Options.Rect)
        p->setClipRect(ToQRect(*Options.Rect), FClip || FBorrowed ? Qt::IntersectClip : Qt::ReplaceClip);
    // The fill comes before the test for empty text, so that writing an empty string still wipes
    // the rectangle.
    if (Options.Opaque && Options.Rect)
        p->fillRect(ToQRect(*Options.Rect), ToQColor(FBrush.Color()));
    if (text.isEmpty())
        return;
    if (fillsCell)
        p->fillRect(QRect(X, Y, width, height), ToQColor(FBrush.Color()));
    p->setFont(font);
    p->setPen(ToQColor(FFont.Color()));
    p->setLayoutDirection(Options.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // One shaped run whose left edge is X, whatever its direction.
    p->drawText(QPointF(X, Y + metrics.ascent()), text);
}

// ---------------------------------------------------------------- clipping

TRect TCanvas::DeviceRect() const {
    if (!FDevice)
        return {};
    return {0, 0, FDevice->width(), FDevice->height()};
}

// Without a clip the whole device is the starting region. The result is stored even if R is empty,
// so the canvas has an explicit clip from then on.
void TCanvas::ExcludeClipRect(const TRect& R) {
    QRegion region = FClip ? *FClip : QRegion(ToQRect(DeviceRect()));
    if (R.Width() > 0 && R.Height() > 0 && !region.isEmpty())
        region -= FXForm.IsIdentity() ? ToClipSpace(R)
                                      : MapTurned(CanvasTransform(), ToQRect(R), region.boundingRect());
    FClip = region;
}

// An empty R leaves an empty clip, which hides later drawing until the clip is set again or reset.
void TCanvas::IntersectClipRect(const TRect& R) {
    QRegion region = FClip ? *FClip : QRegion(ToQRect(DeviceRect()));
    if (region.isEmpty()) {
        FClip = region;
        return;
    }
    FClip = region & (FXForm.IsIdentity() ? ToClipSpace(R)
                                          : MapTurned(CanvasTransform(), ToQRect(R), region.boundingRect()));
}

// Replaces the present clip instead of narrowing it.
void TCanvas::SetClipRect(const TRect& R) { FClip = ToClipSpace(R); }

void TCanvas::ResetClip() { FClip.reset(); }

// The clip is held in device space and is turned back into the caller's coordinates: with an
// origin of 10 a clip starting at 10 reports 0. Under a rotation the answer is a bounding box and
// can be larger than the clip.
TRect TCanvas::ClipRect() const {
    const QRect box = FClip ? FClip->boundingRect() : ToQRect(DeviceRect());
    if (FXForm.IsIdentity())
        return FromQRect(box.translated(-FViewportOrg.X, -FViewportOrg.Y));
    return FromQRect(CanvasTransform().inverted().mapRect(box));
}

bool TCanvas::PtVisible(Integer X, Integer Y) const {
    // Without a clip each point counts as visible, even one beyond the edge of the device.
    if (!FClip)
        return true;
    return FClip->contains(CanvasTransform().map(QPoint(X, Y)));
}

// ---------------------------------------------------------------- pictures

void TCanvas::Draw(Integer X, Integer Y, const TBitmap& Bitmap) { Draw(X, Y, Bitmap.Image()); }

void TCanvas::Draw(Integer X, Integer Y, const QImage& Image) {
    TPaintScope p(Painter());
    ApplyClip(*p);
    p->drawImage(QPoint(X, Y), Image);
}

void TCanvas::StretchDraw(const TRect& R, const QImage& Image) {
    TPaintScope p(Painter());
    ApplyClip(*p);
    p->drawImage(ToQRect(R), Image);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
    auto* image = dynamic_cast<QImage*>(Source.Device());
    if (!image)
        return;
    // The source's painter is ended before its pixels are read.
    Source.ReleasePainter();
    // The part is copied out first, so source and target may be the same canvas with overlapping
    // rectangles.
    const QImage part = image->copy(ToQRect(SourceRect));
    TPaintScope p(Painter());
    ApplyClip(*p);
    // Writes the pixels over the target, alpha included, instead of blending them in.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(ToQRect(Dest), part);
}

// ---------------------------------------------------------------- TBitmap

namespace {

// This fixes the byte layout ScanLine gives out: pf24bit has three bytes per pixel in the order
// blue, green, red.
QImage::Format QtFormat(TPixelFormat Format) {
    switch (Format) {
    case pf24bit:
        return QImage::Format_BGR888;
    case pf32bit:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_RGB32;
    }
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer Width, Integer Height, TPixelFormat Format) : FFormat(Format) { SetSize(Width, Height); }

// The canvas holds a pointer to FImage, so it goes first, whatever order the members are declared
// in.
TBitmap::~TBitmap() { FCanvas.reset(); }

// Ends the open painter but keeps the canvas with its pen, brush and font. It is const because the
// reading methods need it too.
void TBitmap::EndPaint() const {
    if (FCanvas)
        FCanvas->ReleasePainter();
}

// Keeps the old picture at the top left and makes new area white. Negative sizes count as 0, and
// an unchanged size does nothing beyond ending the painter.
void TBitmap::SetSize(Integer Width, Integer Height) {
    EndPaint();
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    if (Width == FImage.width() && Height == FImage.height() && !FImage.isNull())
        return;
    QImage image(Width, Height, QtFormat(FFormat));
    image.fill(Qt::white);
    if (!FImage.isNull()) {
        // The inner block ends this painter before the image is passed on to FImage.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, FImage);
    }
    FImage = image;
}

// The format is remembered even without an image, and a later SetSize creates the image with it.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    EndPaint();
    FFormat = Value;
    if (!FImage.isNull())
        FImage = FImage.convertToFormat(QtFormat(Value));
}

// The pointer goes stale once SetSize, SetPixelFormat or Assign replaces the image.
uint8_t* TBitmap::ScanLine(Integer Y) {
    EndPaint();
    if (Y < 0 || Y >= Height())
        throw Exception("Scan line index out of range");
    return FImage.scanLine(Y);
}

const uint8_t* TBitmap::ScanLine(Integer Y) const {
    EndPaint();
    if (Y < 0 || Y >= Height())
        throw Exception("Scan line index out of range");
    // constScanLine does not detach, so pixels shared with another QImage stay shared.
    return FImage.constScanLine(Y);
}

// Created on first use. It points to the FImage member and not to its pixels, so the same canvas
// goes on working after the image is replaced.
TCanvas& TBitmap::Canvas() {
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>(&FImage);
    return *FCanvas;
}

// Takes a deep copy of the pixels together with the format; the canvas settings of the source are
// not taken over.
void TBitmap::Assign(const TBitmap& Source) {
    EndPaint();
    FFormat = Source.FFormat;
    FImage = Source.Image().copy();
}

// The bitmap keeps its own format and the source is converted to it.
void TBitmap::Assign(const QImage& Source) {
    EndPaint();
    FImage = Source.convertToFormat(QtFormat(FFormat));
}

QImage TBitmap::ToImage() const { return Image().convertToFormat(QImage::Format_ARGB32); }

const QImage& TBitmap::Image() const {
    EndPaint();
    return FImage;
}

// ---------------------------------------------------------------- TPicture

void TPicture::LoadFromBytes(const TBytes& Data) {
    QByteArray bytes(reinterpret_cast<const char*>(Data.data()), qsizetype(Data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked for before read, while the buffer still stands at its start.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    // Thrown before either field is touched, so a failed load leaves the earlier picture in place.
    if (image.isNull())
        throw Exception("Cannot read picture: " + reader.errorString().toStdString());
    FFormat = format.toUpper().toStdString();
    FImage = std::move(image);
}

void TPicture::LoadFromFile(const std::string& FileName) {
    QImageReader reader(QString::fromStdString(FileName));
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        throw Exception("Cannot read picture \"" + FileName + "\": " + reader.errorString().toStdString());
    FFormat = format.toUpper().toStdString();
    FImage = std::move(image);
}

void TPicture::LoadFromBytes(const TBytes& Data, std::string_view Format) {
    QByteArray bytes(reinterpret_cast<const char*>(Data.data()), qsizetype(Data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray(Format.data(), qsizetype(Format.size())));
    // Without this Qt would look at the content as well; here the given format alone decides.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception("Cannot read picture as " + std::string(Format) + ": " + reader.errorString().toStdString());
    FFormat = QByteArray(Format.data(), qsizetype(Format.size())).toUpper().toStdString();
    FImage = std::move(image);
}

TBytes TPicture::SaveToBytes(std::string_view Format) const {
    // An empty Format means the one the picture was loaded as, or PNG after Assign.
    const std::string format = Format.empty() ? FFormat : std::string(Format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format));
    if (!writer.write(FImage))
        throw Exception("Cannot write picture as " + format + ": " + writer.errorString().toStdString());
    return TBytes(bytes.begin(), bytes.end());
}

// Qt takes the format from the file name's suffix; FFormat plays no part.
void TPicture::SaveToFile(const std::string& FileName) const {
    QImageWriter writer(QString::fromStdString(FileName));
    if (!writer.write(FImage))
        throw Exception("Cannot write picture \"" + FileName + "\": " + writer.errorString().toStdString());
}

TBytes tkGraphics::SaveJpegToBytes(const QImage& Image, Integer Quality, bool Progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    // A quality of 0 becomes 1 and 150 becomes 100. The lower bound also keeps out -1, which asks
    // Qt for its default.
    writer.setQuality(std::clamp<Integer>(Quality, 1, 100));
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(Progressive);
    if (!writer.write(Image))
        throw Exception("Cannot write picture as JPEG: " + writer.errorString().toStdString());
    return TBytes(bytes.begin(), bytes.end());
}

void TPicture::Assign(const QImage& Image) {
    FImage = Image;
    // Gives a picture that came from no file a lossless format for SaveToBytes to fall back on.
    FFormat = "PNG";
}
