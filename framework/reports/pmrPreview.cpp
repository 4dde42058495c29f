/*
 * Draws report pages as recorded pictures, keeps them packed, plays them back onto a painter and
 * reads or writes them as a stream of records. A page is open while its canvas exists; EndPage
 * closes the recording, compresses it and hands the bytes to the page store, which holds them in
 * memory or in a temporary file. TPages is the ordered list, and the pager fills it on demand:
 * ForcePage asks the OnGetNewPage handler for pages until the wanted one exists. A page's size
 * must be set before its canvas is first asked for, and the drawing must be ended before it can be
 * packed.
 */
#include "framework/reports/pmrPreview.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

// LoadFromStream creates pages through this registry by the class name read from the stream, so a
// saved page can be loaded only while its name is registered.
const TClassRegistrar<TpmrMetaPage, TpmrMetaPage> MetaPageClass("TpmrMetaPage");

// ---------------------------------------------------------------- typed binary values

enum TValueTag : Byte {
    // One tag byte stands before a value and tells the reader its width or encoding. The writers
    // below emit three integer tags, vaUTF8String and vaWString; vaString and vaLString are
    // accepted on reading only.
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaLString = 12,
    vaWString = 18,
    vaUTF8String = 20
};

void WriteTag(TStream& Stream, TValueTag Tag) {
    const Byte tag = Tag;
    Stream.WriteBuffer(&tag, 1);
}

// Low byte first whatever the host's byte order, matching ReadInt32: 300 is written as 2C 01 00
// 00.
void WriteInt32(TStream& Stream, int32_t Value) {
    const Byte bytes[4] = {Byte(Value), Byte(Value >> 8), Byte(Value >> 16), Byte(uint32_t(Value) >> 24)};
    Stream.WriteBuffer(bytes, 4);
}

// Takes the narrowest signed form that holds the value: -1 becomes vaInt8 and FF, while 200 is
// past 127 and becomes vaInt16 with C8 00.
void WriteIntegerValue(TStream& Stream, Integer Value) {
    if (Value >= -128 && Value <= 127) {
        WriteTag(Stream, vaInt8);
        const Byte byte = Byte(int8_t(Value));
        Stream.WriteBuffer(&byte, 1);
    } else if (Value >= -32768 && Value <= 32767) {
        WriteTag(Stream, vaInt16);
        const Byte bytes[2] = {Byte(Value), Byte(Value >> 8)};
        Stream.WriteBuffer(bytes, 2);
    } else {
        WriteTag(Stream, vaInt32);
        WriteInt32(Stream, Value);
    }
}

// UTF-8 when that is shorter than UTF-16, as the value writer chooses.
void WriteStringValue(TStream& Stream, const std::string& Value) {
    // "abc" takes 3 bytes against 6 and goes out as UTF-8; a character of three UTF-8 bytes takes
    // 3 against 2 and goes out wide. Empty text compares 0 with 0 and is written as a wide text of
    // count 0. The count is in bytes for UTF-8 but in 16-bit units for the wide form.
    const std::u16string wide = rtl::Utf8ToUtf16(Value);
    if (Value.size() < wide.size() * 2) {
        WriteTag(Stream, vaUTF8String);
        WriteInt32(Stream, static_cast<int32_t>(Value.size()));
        Stream.WriteBuffer(Value.data(), static_cast<int64_t>(Value.size()));
    } else {
        WriteTag(Stream, vaWString);
        WriteInt32(Stream, static_cast<int32_t>(wide.size()));
        for (char16_t c : wide) {
            const Byte bytes[2] = {Byte(c), Byte(c >> 8)};
            Stream.WriteBuffer(bytes, 2);
        }
    }
}

// Being noreturn, it lets the default branches of the readers end without a return value.
[[noreturn]] void BadPageFile(const std::string& Reason) {
    throw EReadError("Cannot read the page file: " + Reason);
}

// The reader of one page file: every length is checked against what the
// stream still holds before anything is allocated for it.
class TPageFileReader {
public:
    // The size is taken once here, so the limits hold for a stream that does not change its length
    // while it is read. Reading starts at the stream's current position.
    explicit TPageFileReader(TStream& Stream) : FStream(Stream), FSize(Stream.Size()) {}

    bool AtEnd() { return FStream.Position() >= FSize; }
    int64_t Remaining() { return FSize - FStream.Position(); }

    Byte ReadByte() {
        Byte byte = 0;
        Take(1);
        FStream.ReadBuffer(&byte, 1);
        return byte;
    }
    int32_t ReadInt32() {
        Byte bytes[4];
        Take(4);
        FStream.ReadBuffer(bytes, 4);
        return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                       uint32_t(bytes[3]) << 24);
    }
    // The narrow forms are cast through their signed types to get the sign back: byte FF gives -1,
    // not 255.
    Integer ReadInteger() {
        switch (ReadByte()) {
        case vaInt8:
            return int8_t(ReadByte());
        case vaInt16: {
            // The low byte is read in its own statement because C++ does not fix the order in
            // which the two operands of | are evaluated.
            const Byte low = ReadByte();
            return int16_t(uint16_t(low | ReadByte() << 8));
        }
        case vaInt32:
            return ReadInt32();
        default:
            BadPageFile("an integer value was expected");
        }
    }
    // The short form has a one-byte length, the long and UTF-8 forms a 32-bit one, and the bytes
    // of these three are returned unconverted. The wide form is converted to UTF-8.
    std::string ReadString() {
        switch (ReadByte()) {
        case vaString:
            return ReadChars(ReadByte());
        case vaLString:
        case vaUTF8String:
            return ReadChars(ReadInt32());
        case vaWString: {
            const int32_t count = ReadInt32();
            // The count is widened before it is doubled: 0x60000000 units would overflow 32 bits
            // and could slip past the check.
            if (count < 0 || int64_t(count) * 2 > Remaining()) BadPageFile("a text runs past the end of the file");
            std::u16string wide(static_cast<size_t>(count), u'\0');
            for (char16_t& c : wide) {
                const Byte low = ReadByte();
                c = char16_t(low | ReadByte() << 8);
            }
            return rtl::Utf16ToUtf8(wide);
        }
        default:
            BadPageFile("a text value was expected");
        }
    }
    // Take also refuses a negative count, which must happen before the cast to size_t would turn
    // it into a huge allocation.
    TBytes ReadBytes(Integer Count) {
        Take(Count);
        TBytes bytes(static_cast<size_t>(Count));
        if (Count > 0) FStream.ReadBuffer(bytes.data(), Count);
        return bytes;
    }

private:
    void Take(int64_t Count) {
        if (Count < 0 || Count > Remaining()) BadPageFile("a record runs past the end of the file");
    }
    std::string ReadChars(int32_t Count) {
        const TBytes bytes = ReadBytes(Count);
        return std::string(bytes.begin(), bytes.end());
    }

    TStream& FStream;
    int64_t FSize;
};

// Restores a flag when the scope ends (also through an error).
class TPagerBusy {
public:
    // AEnd runs in the destructor, so it must not throw: an exception leaving a destructor ends
    // the process.
    explicit TPagerBusy(std::function<void()> AEnd) : FEnd(std::move(AEnd)) {}
    ~TPagerBusy() { FEnd(); }
    TPagerBusy(const TPagerBusy&) = delete;
    TPagerBusy& operator=(const TPagerBusy&) = delete;

private:
    std::function<void()> FEnd;
};

} // namespace

namespace pmrPreview {

// Message handlers run inside this call, so a caller in the middle of a loop must expect its state
// to have changed on return. ForcePage relies on that to notice a break request.
void ProcessMessages() {
    if (TApplication* app = Application())
        app->ProcessMessages();
    else if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
    rtl::ProcessPending(0);
}

// Number is padded to at least three digits: "out/report.png" with 7 gives "out/report-007.png",
// and with 1234 "out/report-1234.png". A name without a folder stays without one.
std::string ImageFileName(const std::string& FileName, Integer Number) {
    const std::filesystem::path path(FileName);
    char number[16];
    std::snprintf(number, sizeof number, "%03d", Number);
    const std::string name = path.stem().string() + "-" + number + path.extension().string();
    return path.has_parent_path() ? (path.parent_path() / name).string() : name;
}

} // namespace pmrPreview

// ---------------------------------------------------------------- pages

TpmrMetaPageCanvas::TpmrMetaPageCanvas(QPicture& Picture, Integer Width, Integer Height, double Scale)
    : TCanvas(FRecorder) {
    // The bounds are in the page's unscaled units, whereas drawing calls pass through Scale set
    // below.
    Picture.setBoundingRect(QRect(0, 0, Width, Height));
    FRecorder.begin(&Picture);
    FRecorder.scale(Scale, Scale);
}

TpmrMetaPageCanvas::~TpmrMetaPageCanvas() {
    // The painter is released before the recording ends. The picture is complete only after end(),
    // which is why EndPage destroys the canvas before it reads the picture.
    ReleasePainter();
    FRecorder.end();
}

TpmrMetaPage::TpmrMetaPage() = default;
// The store counts the bytes in memory and the pages in its file, so a page has to give its share
// back when it goes.
TpmrMetaPage::~TpmrMetaPage() { DropPacked(); }

// Takes effect on a canvas made afterwards; one that is already open keeps the size and scale it
// was made with.
void TpmrMetaPage::SetSize(Integer AWidth, Integer AHeight, double AScale) {
    FWidth = AWidth;
    FHeight = AHeight;
    FScale = AScale;
}

namespace {

// zlib's level 3: as fast as level 1 on recorded pages and nearly as small
// as the default level, which takes three times as long.
constexpr int PagePackLevel = 3;

// Where ended pages keep their packed pictures: in memory while all of them
// fit a budget (32 MiB, pmrPreview::SetPackedPagesInMemory), then in an unnamed temporary file (made in the
// temporary folder and removed from it at once, so the system frees it when
// the process ends however it ends), read back whenever a page is played. A
// report of a year prints tens of thousands of pages, which held some
// 400 MB in memory; in the file they cost the page cache only. The file is
// emptied whenever the last page in it goes. A page that cannot be written
// there (no temporary folder, a full disk) stays in memory: nothing is lost.
class TPageStore {
public:
    // Never freed: pages held by other objects that outlive main may still
    // let theirs go; the system closes the file.
    static TPageStore& Instance() {
        static TPageStore* const store = new TPageStore();
        return *store;
    }

    // Whether Packed went to the file (written at Offset); false when it is
    // to stay in memory, where its bytes are counted until ForgetInMemory.
    bool Spill(const QByteArray& Packed, Int64& Offset) {
        const std::lock_guard<std::mutex> lock(FLock);
        const Int64 size = Packed.size();
        // The order of the tests matters: no file is opened while the budget suffices, and FEnd
        // moves only after a complete write, so the remains of a failed one are overwritten by the
        // next. With 33,550,000 bytes counted, a page of 10,000 exceeds the 33,554,432 allowed and
        // goes to the file, yet a later page of 2,000 still fits in memory.
        if (FInMemory + size <= FBudget || !OpenFile() || !WriteAt(Packed, FEnd)) {
            FInMemory += size;
            return false;
        }
        Offset = FEnd;
        FEnd += size;
        ++FPagesInFile;
        return true;
    }
    // pread may return less than was asked for, so the loop goes on from what has arrived and
    // repeats interrupted calls. Reaching the end of the file early counts as an error, not as a
    // short page.
    QByteArray Read(Int64 Offset, Int64 Size) {
        const std::lock_guard<std::mutex> lock(FLock);
        QByteArray data(static_cast<qsizetype>(Size), Qt::Uninitialized);
        Int64 done = 0;
        while (done < Size) {
            const ssize_t got = ::pread(FFile, data.data() + done, static_cast<size_t>(Size - done), Offset + done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw EReadError("Cannot read a page back from the temporary page file");
            done += got;
        }
        return data;
    }
    // Returns the former budget so that a caller can put it back. The new one governs later Spill
    // calls; pages already stored stay where they are.
    Int64 SetBudget(Int64 Bytes) {
        const std::lock_guard<std::mutex> lock(FLock);
        return std::exchange(FBudget, Bytes);
    }
    // Size must be the one Spill counted for this page, otherwise the budget drifts.
    void ForgetInMemory(Int64 Size) {
        const std::lock_guard<std::mutex> lock(FLock);
        FInMemory -= Size;
    }
    void ForgetInFile() {
        const std::lock_guard<std::mutex> lock(FLock);
        // Space of single pages is not reused while others remain in the file. Once the count
        // reaches zero, offsets start again from 0, so no page may still hold an old one.
        if (--FPagesInFile > 0) return;
        FEnd = 0;
        // Should the file not shrink, the next pages are written over what it holds.
        const int shrunk = ::ftruncate(FFile, 0);
        static_cast<void>(shrunk);
    }

private:
    bool OpenFile() {
        if (FFile >= 0) return true;
        // mkstemp writes the chosen name over the X's, so the string must be modifiable, and
        // unlink then needs that name. After a failure FFile stays negative and the next page that
        // exceeds the budget tries again. Close-on-exec keeps started programs from inheriting the
        // file and holding its space.
        std::string pattern = QDir::tempPath().toStdString() + "/kv-pages-XXXXXX";
        FFile = ::mkstemp(pattern.data());
        if (FFile < 0) return false;
        ::unlink(pattern.c_str());
        (void)::fcntl(FFile, F_SETFD, FD_CLOEXEC);
        return true;
    }
    // Writes at a given offset without moving a shared file position. False makes Spill keep the
    // page in memory.
    bool WriteAt(const QByteArray& Data, Int64 Offset) {
        Int64 done = 0;
        while (done < Data.size()) {
            const ssize_t put =
                ::pwrite(FFile, Data.constData() + done, static_cast<size_t>(Data.size() - done), Offset + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        return true;
    }

    // Guards the fields below; the public methods take it, while OpenFile and WriteAt expect it to
    // be held already.
    std::mutex FLock;
    int FFile = -1;
    Int64 FEnd = 0;
    Int64 FPagesInFile = 0;
    Int64 FInMemory = 0;
    Int64 FBudget = Int64(32) << 20;
};

} // namespace

Int64 pmrPreview::SetPackedPagesInMemory(Int64 Bytes) {
    return TPageStore::Instance().SetBudget(Bytes);
}

// A page has its packed bytes in one place at most, in FPacked or in the file. The old form is
// dropped first so that its share is given back before the new one is counted.
void TpmrMetaPage::KeepPacked(const QByteArray& Packed) {
    DropPacked();
    if (Packed.isEmpty()) return;
    Int64 offset = 0;
    if (TPageStore::Instance().Spill(Packed, offset)) {
        FSpillOffset = offset;
        FSpillSize = Packed.size();
    } else {
        FPacked = Packed;
    }
}

QByteArray TpmrMetaPage::Packed() const {
    return FSpillSize > 0 ? TPageStore::Instance().Read(FSpillOffset, FSpillSize) : FPacked;
}

// May be called repeatedly: the second time the size is 0 and the bytes are empty, so nothing is
// given back twice.
void TpmrMetaPage::DropPacked() {
    if (FSpillSize > 0) TPageStore::Instance().ForgetInFile();
    if (!FPacked.isEmpty()) TPageStore::Instance().ForgetInMemory(FPacked.size());
    FPacked.clear();
    FSpillOffset = 0;
    FSpillSize = 0;
}

// Asking for the canvas of an ended page starts a new recording and discards the packed one, so
// this is for drawing and not for looking at a page.
TpmrMetaPageCanvas& TpmrMetaPage::Canvas() {
    if (!FCanvas) {
        DropPacked();
        FCanvas = std::make_unique<TpmrMetaPageCanvas>(FPicture, FWidth, FHeight, FScale);
    }
    return *FCanvas;
}

void TpmrMetaPage::EndPage() {
    FCanvas.reset();
    // Nothing was recorded, so there is nothing to pack. A second EndPage also ends here, because
    // the first one emptied FPicture, and the packed form is left as it is.
    if (FPicture.size() == 0) {
        FPicture.setBoundingRect(QRect(0, 0, FWidth, FHeight));
        return;
    }
    QByteArray packed = qCompress(reinterpret_cast<const uchar*>(FPicture.data()), static_cast<int>(FPicture.size()),
                                  PagePackLevel);
    // qCompress leaves the packed bytes in a buffer of the unpacked size.
    packed.squeeze();
    // The order matters: the recording is let go only once its packed form has been stored.
    KeepPacked(packed);
    FPicture = QPicture();
}

QPicture TpmrMetaPage::Picture() const {
    if (!IsPacked()) return FPicture;
    const QByteArray data = qUncompress(Packed());
    QPicture picture;
    picture.setData(data.constData(), static_cast<uint>(data.size()));
    // The unpacked picture gets the page's size as its bounds, whatever part of the page the
    // drawing covers.
    picture.setBoundingRect(QRect(0, 0, FWidth, FHeight));
    return picture;
}

// QPicture scales what it plays by the device's resolution over the default
// one (that of a new image); the page's own scale is all that may apply.
void TpmrMetaPage::Play(QPainter& Painter, const QRectF& Target) const {
    // An empty page would divide by zero in the scale below.
    if (FWidth <= 0 || FHeight <= 0) return;
    static const QImage reference(1, 1, QImage::Format_RGB32);
    const QPaintDevice* device = Painter.device();
    Painter.save();
    Painter.translate(Target.topLeft());
    // The factor cancels QPicture's own scaling. For an 800 wide page on a 400 wide target with a
    // 96 dpi reference, a 1200 dpi device gets 400 / 800 * 96 / 1200 = 0.04, which QPicture
    // multiplies by 1200 / 96 = 12.5, giving the wanted 0.5.
    Painter.scale(Target.width() / FWidth * reference.logicalDpiX() / device->logicalDpiX(),
                  Target.height() / FHeight * reference.logicalDpiY() / device->logicalDpiY());
    Painter.drawPicture(0, 0, Picture());
    Painter.restore();
}

// The page is stretched to the given size in both directions independently, so the caller must
// choose a matching aspect ratio to avoid distortion.
QImage TpmrMetaPage::Render(Integer AWidth, Integer AHeight) const {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and a page need not paint its whole background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    Play(painter, QRectF(0, 0, AWidth, AHeight));
    painter.end();
    return image;
}

TBytes TpmrMetaPage::SaveData() const {
    // Held in a local because data points into it; a temporary would be gone before the bytes are
    // copied.
    const QPicture picture = Picture();
    const char* data = picture.data();
    const auto size = static_cast<size_t>(picture.size());
    return data == nullptr ? TBytes() : TBytes(data, data + size);
}

void TpmrMetaPage::LoadData(const TBytes& Data) {
    FCanvas.reset();
    // The data is tried in a local picture first, so invalid data leaves the page's size and
    // stored picture as they were; only an open canvas is already closed by then.
    QPicture picture;
    if (!Data.empty()) {
        picture.setData(reinterpret_cast<const char*>(Data.data()), static_cast<uint>(Data.size()));
        // Playing checks the picture's header and checksum.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        if (Data.size() < 4 || std::string_view(reinterpret_cast<const char*>(Data.data()), 4) != "QPIC" ||
            !picture.play(&painter))
            BadPageFile("a page holds no valid picture");
    }
    const QRect bounds = picture.boundingRect();
    // QRect's right and bottom are inclusive: a rectangle at 0, 0 of 800 by 600 has right 799 and
    // bottom 599. Empty data gives bounds with right -1 and thus a width of 0, which Play skips.
    FWidth = bounds.right() + 1;
    FHeight = bounds.bottom() + 1;
    FPicture = picture;
    // Needed for empty data: EndPage then returns before KeepPacked, and the former packed picture
    // would remain.
    DropPacked();
    EndPage();
}

// ---------------------------------------------------------------- page lists

TPages::~TPages() {
    Clear();
}

// Null outside the range is part of the contract: ForcePage asks for the page before the first one
// and passes that null on as the prior page.
TpmrMetaPage* TPages::GetItem(Integer Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)];
}

Integer TPages::Add(std::unique_ptr<TpmrMetaPage> Page) {
    if (!FOwnsPages) throw EInvalidOperation("Cannot add the page: the list does not own its pages");
    // Page keeps ownership until the list has taken the pointer, so it is still freed if adding
    // throws.
    const Integer at = Add(Page.get());
    (void)Page.release();
    return at;
}

Integer TPages::Add(TpmrMetaPage* Page) {
    // An index of -1 means none was given yet. The new one follows the last page's index, not the
    // position: after a page with index 4 comes 5.
    if (Page->PageIndex() == -1) Page->SetPageIndex(FItems.empty() ? 0 : FItems.back()->PageIndex() + 1);
    FItems.reserve(FItems.size() + 1);
    FItems.push_back(Page);
    return Count() - 1;
}

// Index may equal Count, which appends. Page indexes are not adjusted here; MergePages renumbers
// them afterwards.
void TPages::Insert(Integer Index, std::unique_ptr<TpmrMetaPage> Page) {
    if (Index < 0 || Index > Count()) throw EArgumentOutOfRangeException("Cannot insert the page: index out of range");
    FItems.reserve(FItems.size() + 1);
    FItems.insert(FItems.begin() + Index, Page.get());
    (void)Page.release();
}

Integer TPages::IndexOf(const TpmrMetaPage* Page) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == Page) return static_cast<Integer>(i);
    return -1;
}

// Empties the list in either case. A list that does not own its pages returns nothing, since
// handing out owning pointers would free pages that belong to others.
std::vector<std::unique_ptr<TpmrMetaPage>> TPages::ExtractAll() {
    std::vector<std::unique_ptr<TpmrMetaPage>> pages;
    if (FOwnsPages)
        for (TpmrMetaPage* page : FItems)
            pages.emplace_back(page);
    FItems.clear();
    return pages;
}

void TPages::Clear() {
    // The list is emptied before the first page is destroyed, so it holds no dangling pointers in
    // the meantime.
    std::vector<TpmrMetaPage*> items;
    items.swap(FItems);
    if (FOwnsPages)
        for (TpmrMetaPage* page : items)
            std::unique_ptr<TpmrMetaPage> owned(page);
}

void TPages::SaveToStream(TStream& Stream) const {
    for (const TpmrMetaPage* page : FItems) {
        // A record is the class name, the ID, the length and the unpacked picture. There is no
        // header or page count: the end of the stream ends the list. Pages are unpacked one at a
        // time, which keeps the memory needed small.
        const TBytes data = page->SaveData();
        WriteStringValue(Stream, page->ClassName());
        WriteIntegerValue(Stream, page->ID());
        WriteIntegerValue(Stream, static_cast<Integer>(data.size()));
        if (!data.empty()) Stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    }
}

void TPages::LoadFromStream(TStream& Stream) {
    TPageFileReader reader(Stream);
    // Pages are added as they are read, so an error in a later record leaves the earlier ones in
    // the list. The page index is not part of a record; Add assigns it.
    while (!reader.AtEnd()) {
        std::unique_ptr<TpmrMetaPage> page = TpmrMetaPageRegistry::Instance().Create(reader.ReadString());
        const Integer id = reader.ReadInteger();
        const Integer length = reader.ReadInteger();
        page->LoadData(reader.ReadBytes(length));
        page->SetID(id);
        if (FOwnsPages)
            Add(std::move(page));
        else
            throw EInvalidOperation("Cannot load pages: the list does not own its pages");
    }
}

void TPages::SaveToFile(const std::string& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

void TPages::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

// ---------------------------------------------------------------- pager

TpmrPager::TpmrPager() : FPages(std::make_unique<TPages>()), FPagerParams(prmClasses::MakeParams()) {
    // Lengths are in thousandths of an inch, as the scale methods divide by 1000: 8268 by 11693 is
    // 210 by 297 mm, and a margin of 394 is 10 mm.
    PrintInfo.PaperSize = pmrPrinters::PaperA4;
    PrintInfo.PaperWidth = 8268;
    PrintInfo.PaperHeight = 11693;
    PrintInfo.MarginLeft = PrintInfo.MarginTop = PrintInfo.MarginRight = PrintInfo.MarginBottom = 394;
    PrintInfo.Orientation = poPortrait;
    PrintInfo.NumberColumns = 1;
    PrintInfo.SpaceColumns = 38;
    PrintInfo.Units = suHiEnglish;
}

TpmrPager::~TpmrPager() {
    FCurrent = nullptr;
    FPages.reset();
}

// Thousandths of an inch to units of the virtual resolution: at 96 DPI a width of 8268 gives about
// 794.
Integer TpmrPager::ToVirtualScale(Integer Value) const {
    return tkGraphics::MulDiv(Value, FVirtualDPI, 1000);
}
Integer TpmrPager::ToPageScale(Integer Value) const {
    return tkGraphics::MulDiv(Value, FPageDPI, 1000);
}

// The paper's length across (Across) or down the page as it lies; 0 for an
// orientation that is neither portrait nor landscape.
Integer TpmrPager::PaperLength(bool Across) const {
    // PaperWidth and PaperHeight describe the upright sheet; landscape exchanges them here, so
    // they must not be exchanged in PrintInfo as well.
    if (PrintInfo.Orientation == poPortrait) return Across ? PrintInfo.PaperWidth : PrintInfo.PaperHeight;
    if (PrintInfo.Orientation == poLandscape) return Across ? PrintInfo.PaperHeight : PrintInfo.PaperWidth;
    return 0;
}

Integer TpmrPager::VirtualWidth() const {
    return ToVirtualScale(PaperLength(true));
}
Integer TpmrPager::VirtualHeight() const {
    return ToVirtualScale(PaperLength(false));
}
Integer TpmrPager::PageWidth() const {
    return ToPageScale(PaperLength(true));
}
Integer TpmrPager::PageHeight() const {
    return ToPageScale(PaperLength(false));
}

// Derived from the already rounded virtual width, so it can differ slightly from PageWidth: at 96
// virtual and 600 page DPI, 8268 gives about 4962 here (794 * 600 / 96) but about 4961 there.
Integer TpmrPager::PreviewWidth() const {
    return tkGraphics::MulDiv(VirtualWidth(), FPageDPI, FVirtualDPI);
}
Integer TpmrPager::PreviewHeight() const {
    return tkGraphics::MulDiv(VirtualHeight(), FPageDPI, FVirtualDPI);
}

std::unique_ptr<TpmrMetaPage> TpmrPager::CreatePage() {
    return std::make_unique<TpmrMetaPage>();
}

// The canvas draws in page units (1/PageDPI inch) with the default font at
// that resolution, so point sizes keep their physical size.
TpmrMetaPage* TpmrPager::NewPage() {
    std::unique_ptr<TpmrMetaPage> page = CreatePage();
    // Must precede Canvas(), which reads the size and scale. At 96 virtual and 600 page DPI the
    // scale is 0.16, so drawing in 1/600 inch lands in 1/96 inch units.
    page->SetSize(VirtualWidth(), VirtualHeight(), double(FVirtualDPI) / FPageDPI);
    TFont& font = page->Canvas().Font();
    // A negative height means the character height without internal leading. A size of 10 points
    // at 600 DPI becomes 10 * 600 / 72, about -83 after the sign.
    font.SetHeight(-tkGraphics::MulDiv(font.Size(), FPageDPI, 72));
    TpmrMetaPage* made = page.get();
    const Integer at = FPages->Add(std::move(page));
    // The page is in the list before the event, so a handler can find it there. It is returned
    // still open for drawing.
    DoNewPage(made, at);
    return made;
}

void TpmrPager::Clear() {
    FPages->Clear();
    // The pages are gone, so the pointer must go too. It is cleared directly rather than through
    // SetCurrent, so no page change is reported.
    FCurrent = nullptr;
    FMerged = false;
    DoClear();
}

void TpmrPager::SetCurrent(TpmrMetaPage* Page) {
    if (Page == FCurrent) return;
    FCurrent = Page;
    DoCurrentPageChanged(Page);
}

// A page that exists is simply made current. Otherwise pages are requested one after another up to
// Index. With 3 pages, Index 5 and a handler that has one page left, the turn for 3 succeeds and
// the one for 4 gets null: page 3 becomes current, FEOF is set and the result is null.
TpmrMetaPage* TpmrPager::ForcePage(Integer Index) {
    if (Index < 0) Index = 0;
    if (Index < Count()) {
        TpmrMetaPage* page = FPages->GetItem(Index);
        SetCurrent(page);
        FEOF = false;
        return page;
    }
    TpmrMetaPage* shown = nullptr;
    TpmrMetaPage* result = nullptr;
    for (Integer n = Count(); n <= Index; ++n) {
        // Each turn looks up the prior page by position, which counts on the handler having added
        // its page to the list, as NewPage does.
        TpmrMetaPage* page = DoGetNewPage(FPages->GetItem(n - 1), Index);
        if (page == nullptr) {
            if (n > 0) shown = FPages->GetItem(n - 1);
            FEOF = true;
            result = nullptr;
            break;
        }
        pmrPreview::ProcessMessages();
        shown = result = page;
        // FBreak can be set by a handler that ran in ProcessMessages; the page just made is then
        // the result. The INT_MAX test is for LastPage: n <= Index would hold for every n, and ++n
        // would overflow.
        if (FBreak != 0 || n == INT_MAX) break;
    }
    if (shown != nullptr) SetCurrent(shown);
    return result;
}

TpmrMetaPage* TpmrPager::NextPage() {
    // The page index serves as the position in the list, so the two must agree.
    return ForcePage(FCurrent ? FCurrent->PageIndex() + 1 : 0);
}
TpmrMetaPage* TpmrPager::PriorPage() {
    // Before the first page the index is -1, which ForcePage raises to 0.
    return ForcePage(FCurrent ? FCurrent->PageIndex() - 1 : 0);
}

TpmrMetaPage* TpmrPager::LastPage() {
    FBusy = true;
    FBreak = 0;
    prmEngines::ShowStatus(pmrClasses::Translate("reports->msgGeneratingPages", nullptr), this);
    // The guard clears the busy state even when making a page throws, and does so after ForcePage
    // has finished.
    TPagerBusy busy([this] {
        prmEngines::HideStatus(this);
        FBusy = false;
        FBreak = 0;
    });
    // When the handler runs out of pages the result is null although the last page has become
    // current, so callers here ignore the return value.
    return ForcePage(INT_MAX);
}

void TpmrPager::SetBiDiMode(TBiDiMode Value) {
    FBiDiMode = Value;
    // Existing pages are discarded and made anew, because a recorded picture does not follow the
    // setting.
    Clear();
    FirstPage();
}

std::string TpmrPager::ParamText(std::string_view Name) const {
    IParamItem* item = FPagerParams->ItemOfName(Name);
    return item == nullptr ? std::string() : item->GetAsString();
}

std::string TpmrPager::Title() const {
    std::string title = ParamText("Title");
    if (title.empty()) title = "pmr Document";
    const std::string extent = ParamText("Extent");
    // "Sales" with the extent "May" gives "Sales : May"; without an extent the title stands alone.
    if (!extent.empty()) title += " : " + extent;
    return title;
}

void TpmrPager::SavePages(const std::string& FileName) {
    // Makes the remaining pages first. If that is interrupted, the file gets the pages made so
    // far.
    LastPage();
    FPages->SaveToFile(FileName);
}

void TpmrPager::MergePages(const std::string& FileName) {
    LastPage();
    // Set only after the pager's own pages are complete, because DoGetNewPage returns null from
    // here on until Clear.
    FMerged = true;
    TPages loaded;
    loaded.LoadFromFile(FileName);
    // A loaded page goes behind the run of pages with its ID, or to the end when the ID is new.
    // Own IDs 1, 1, 2 with loaded 1, 3 become 1, 1, 1, 2, 3. Loaded pages with the same ID keep
    // their order.
    for (std::unique_ptr<TpmrMetaPage>& page : loaded.ExtractAll()) {
        Integer at = -1;
        for (Integer i = 0; i < Count() && at < 0; ++i)
            if (FPages->GetItem(i)->ID() == page->ID()) at = i;
        if (at < 0) {
            // Set explicitly, since Add leaves an index from the loaded list unchanged.
            page->SetPageIndex(Count());
            FPages->Add(std::move(page));
            continue;
        }
        while (at + 1 < Count() && FPages->GetItem(at + 1)->ID() == page->ID())
            ++at;
        FPages->Insert(at + 1, std::move(page));
    }
    // Insertions have shifted positions, and NextPage and PriorPage need the index to equal the
    // position.
    for (Integer i = 0; i < Count(); ++i)
        FPages->GetItem(i)->SetPageIndex(i);
    // Makes no pages now that FMerged is set; it moves the current page to the new end of the
    // list.
    LastPage();
}

TpmrMetaPage* TpmrPager::DoGetNewPage(TpmrMetaPage* Prior, Integer Index) {
    if (FMerged || !OnGetNewPage) return nullptr;
    return OnGetNewPage(this, Prior, Index);
}

void TpmrPager::DoCurrentPageChanged(TpmrMetaPage* Page) {
    if (OnCurrentPageChanged) OnCurrentPageChanged(this, Page);
}

void TpmrPager::DoNewPage(TpmrMetaPage* Page, Integer Index) {
    if (OnNewPage) OnNewPage(this, Page, Index);
}

// Passes on the sender it was given, unlike the page events above, which name this pager as the
// sender.
void TpmrPager::NewPrinting(TObject* Sender) {
    if (OnNewPrinting) OnNewPrinting(Sender);
}

void TpmrPager::EndPrinting(TObject* Sender) {
    if (OnEndPrinting) OnEndPrinting(Sender);
}
