/*
 * Reads and writes form bodies whose parts are separated by a boundary line. Reading checks the
 * first line against the boundary, then for each part reads a header, picks a text or file part
 * from it and streams the content into that part until the next delimiter. Bytes read are added to
 * one running total held by the body, which raises once its cap is passed. File parts go straight
 * to disk under names the body chooses, and a part that is cut short takes its file with it.
 * Writing goes the other way and sends the headers as they stand, so a part built in code needs
 * Prepare run before Write.
 */
#include "base/net/kvMultipartData.h"

#include "base/commons/kvStreams.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"
#include "base/net/kvModules.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Counted in bytes, not characters: 128 letters of two UTF-8 bytes each make 256 and are over it.
constexpr size_t kMaxFileNameBytes = 255;

// A file created new for writing (O_EXCL): it never replaces one that exists.
class TNewFileStream : public THandleStream {
public:
    // nullptr when a file of that name exists; other failures raise
    // EFCreateError.
    static std::unique_ptr<TNewFileStream> Create(const std::string& FileName) {
        // O_EXCL tests for the name and creates the file in one step, so two uploads with the same
        // name cannot both get it.
        const int handle = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0) {
            if (errno == EEXIST) return nullptr;
            throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
        }
        return std::make_unique<TNewFileStream>(handle);
    }
    // Takes the handle over.
    explicit TNewFileStream(int Handle) : THandleStream(Handle) {}
    ~TNewFileStream() override { ::close(FHandle); }
    std::string ClassName() const override { return "TNewFileStream"; }
};

// A form name or file name inside the double quotes of a header parameter:
// quotes and line breaks percent-encoded, as browsers send them.
std::string QuotedParameter(std::string_view S) {
    // Line breaks must not pass through, since they would end the header line inside the name. For
    // example, a"b becomes "a%22b" with its outer quotes.
    std::string result = "\"";
    for (char c : S) {
        if (c == '"')
            result += "%22";
        else if (c == '\r')
            result += "%0D";
        else if (c == '\n')
            result += "%0A";
        else
            result.push_back(c);
    }
    return result + "\"";
}

// The last component of a path, "/" and "\" both cut.
std::string_view LastComponent(std::string_view Path) {
    // A path that ends in a separator gives an empty name: "docs/" is cut after its last
    // character.
    const size_t cut = Path.find_last_of("/\\");
    return cut == std::string_view::npos ? Path : Path.substr(cut + 1);
}

} // namespace

// --- parts -----------------------------------------------------------------------

TMPDItem::TMPDItem(TDON_Parent* AParent) : TDON_Pair(AParent), FHeader(std::make_unique<TkvHeader>()) {}

// A null header is replaced by an empty one, so FHeader points to an object at all times.
void TMPDItem::SetHeader(std::unique_ptr<TkvHeader> AHeader) {
    FHeader = AHeader ? std::move(AHeader) : std::make_unique<TkvHeader>();
}

// Null when the parent is not a multipart body; callers then work without a size cap and without
// an output folder.
TkvMultipartData* TMPDItem::Data() const {
    return dynamic_cast<TkvMultipartData*>(Parent());
}

TDON_String& TMPDItem::StringValue(std::string_view StringType) {
    // StringType counts only when the value is created here; a string value already present is
    // returned with the type it has.
    if (auto* value = dynamic_cast<TDON_String*>(Value())) return *value;
    SetValueObject(std::make_unique<TDON_String>(this, std::string(), TkvJsonStringType{std::string(StringType), {}}));
    return static_cast<TDON_String&>(*Value());
}

bool TMPDItem::Read(TkvBufferStream& Stream, std::string_view Delimiter) {
    bool matched = false;
    TkvMultipartData* data = Data();
    DoReadPrepare();
    {
        // Runs on the normal path and when the cap or a write raises, so a file part's stream is
        // closed either way.
        const rtl::TScopeExit unprepare([this]() noexcept { DoReadUnPrepare(); });
        Stream.ReadUntilCallback(
            nullptr, Delimiter.data(), static_cast<Word>(Delimiter.size()), true,
            [this, data](TObject*, const TBytes& Buffer, Integer Count) {
                if (Count <= 0) return;
                // Counted before it is kept: a body over its cap never fills the disk past it.
                if (data) data->CountRead(Count);
                DoRead(Buffer.data(), Count);
            },
            matched);
        // The callback counts content only, so the delimiter is added once it has been found.
        if (matched && data) data->CountRead(static_cast<Int64>(Delimiter.size()));
    }
    return matched;
}

void TMPDItem::Write(TkvBufferStream& Stream) {
    DoWrite(Stream);
}

void TMPDItem::Prepare() {
    // Set before DoPrepare so that a part type can replace it; a file part does so to add its
    // filename.
    FHeader->SetValues("Content-Disposition", "form-data; name=" + QuotedParameter(Name()));
    DoPrepare();
}

TMPDString::TMPDString(TDON_Parent* AParent) : TMPDItem(AParent) {
    // Creates the value at once, so a part with no content still has an empty string.
    StringValue("string");
}

void TMPDString::DoPrepare() {
    Header().SetValues("Content-Type", "text/plain");
}

void TMPDString::DoWrite(TkvBufferStream& Stream) {
    Stream.WriteUTF8String(kvFields::ReadAsString(Value()));
}

void TMPDString::DoRead(const uint8_t* Buffer, Integer Count) {
    // The bytes are kept as they came, so a character cut between two pieces
    // comes out whole.
    TDON_String& value = StringValue("string");
    std::string text(value.Value());
    text.append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(Count));
    value.SetValueText(text);
}

TMPDFile::TMPDFile(TDON_Parent* AParent) : TMPDItem(AParent) {
    StringValue("filename");
}

// Destroying a part does not delete its stored file; that takes DiscardStoredFile, called by the
// body.
TMPDFile::~TMPDFile() = default;

// The value holds the bare name with ShortFileNames, otherwise the full path. With OutputPath
// "/up" and name "a.txt" that is "a.txt" or "/up/a.txt". StoredPath undoes the difference, so both
// must test the same flag.
void TMPDFile::SetStoredName(const std::string& Name) {
    const TkvMultipartData* data = Data();
    const bool shortNames = data && data->ShortFileNames;
    std::string value = Name;
    if (!shortNames && data) value = kvUtils::IncludePathDelimiter(data->OutputPath) + Name;
    StringValue("filename").SetValueText(value);
}

std::string TMPDFile::StoredPath() const {
    const std::string value = kvFields::ReadAsString(Value());
    const TkvMultipartData* data = Data();
    if (data && data->ShortFileNames) return kvUtils::IncludePathDelimiter(data->OutputPath) + value;
    return value;
}

void TMPDFile::DoReadPrepare() {
    std::string path = StoredPath();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored; // a folder that cannot be made fails the create below
        std::filesystem::create_directories(folder, ignored);
    }
    // A taken name is never overwritten: the upload goes under a new UUID.
    for (int tries = 0; tries < 8 && !FFileStream; ++tries) {
        // At most eight creates: the given name first, then up to seven UUID names. SetStoredName
        // updates the part's value too, so it names the file really written.
        FFileStream = TNewFileStream::Create(path);
        if (!FFileStream) {
            SetStoredName(kvUtils::NewUUID(""));
            path = StoredPath();
        }
    }
    if (!FFileStream) throw EFCreateError("Cannot create file \"" + path + "\". File exists");
    struct stat created {};
    // Asks through the open handle, not the path, so the identity noted is that of the file just
    // created. DiscardStoredFile compares against it later.
    if (::fstat(static_cast<THandleStream&>(*FFileStream).Handle(), &created) == 0) {
        FDevice = created.st_dev;
        FInode = created.st_ino;
    }
    FCreated = true;
}

void TMPDFile::DiscardStoredFile() {
    FFileStream.reset();
    if (!FCreated) return;
    // Cleared before the checks, so a second call does nothing.
    FCreated = false;
    // Only the file this part made: once it was moved away, whatever now has
    // its name belongs to someone else.
    const std::string path = StoredPath();
    struct stat current {};
    // lstat does not follow a symbolic link, so a link now standing at this path is compared as
    // itself and left alone.
    if (::lstat(path.c_str(), &current) != 0 || current.st_dev != FDevice || current.st_ino != FInode) return;
    ::unlink(path.c_str());
}

void TMPDFile::DoReadUnPrepare() {
    FFileStream.reset();
}

void TMPDFile::DoRead(const uint8_t* Buffer, Integer Count) {
    FFileStream->WriteBuffer(Buffer, Count);
}

void TMPDFile::DoPrepare() {
    // The peer gets the file's name, never the folder it is stored in.
    const std::string name(LastComponent(kvFields::ReadAsString(Value())));
    Header().SetValues("Content-Disposition",
                       "form-data; name=" + QuotedParameter(Name()) + "; filename=" + QuotedParameter(name));
    Header().SetValues("Content-Type", kvMIME::ContentTypeOf(name));
}

void TMPDFile::DoWrite(TkvBufferStream& Stream) {
    // The content is read from disk at this moment, so the stored file must still be in place when
    // the body is written.
    TFileStream file(StoredPath(), fmOpenRead | fmShareDenyNone);
    Stream.WriteStream(file, 0);
}

void TMPDMemoy::DoPrepare() {
    Header().SetValues("Content-Type", ContentType);
}

void TMPDMemoy::DoWrite(TkvBufferStream& Stream) {
    // Starts from the first byte wherever filling or an earlier write left the position.
    Memory.SetPosition(0);
    Stream.WriteStream(Memory, 0);
}

// --- the body ----------------------------------------------------------------------

TkvMultipartData::TkvMultipartData(const std::string& ABoundary, const std::string& AOutputPath, bool AUseUUID)
    : TDON_Object(nullptr), Boundary(ABoundary), OutputPath(AOutputPath), UseUUID(AUseUUID) {}

TkvMultipartData::~TkvMultipartData() {
    // Has to happen in this destructor: once it is done, the parts' Data() cast to this class no
    // longer succeeds and StoredPath loses OutputPath.
    if (TemporaryFiles) RemoveStoredFiles();
}

void TkvMultipartData::RemoveStoredFiles() {
    for (TDON_Pair* pair : Pairs())
        if (auto* file = dynamic_cast<TMPDFile*>(pair); file && !file->Kept()) file->DiscardStoredFile();
}

void TkvMultipartData::CountRead(Int64 Count) {
    FReadSize += Count;
    // A MaxSize of 0 or less means no cap, and a body of exactly MaxSize bytes passes.
    if (MaxSize > 0 && FReadSize > MaxSize)
        throw EmodRequestRefused(413, "Form body is larger than " + std::to_string(MaxSize) + " bytes");
}

std::string TkvMultipartData::StoredNameFor(std::string_view ClientName) const {
    if (!UseUUID) {
        // An empty result means the client's name cannot be used, and the UUID below takes its
        // place.
        std::string name = kvMultipartData::SafeUploadName(ClientName);
        if (!name.empty()) return name;
    }
    return kvUtils::NewUUID("");
}

std::unique_ptr<TMPDItem> TkvMultipartData::CreateItem(TkvBufferStream& Stream) {
    auto header = std::make_unique<TkvHeader>();
    // A part's header comes from outside like a request's: it is read within
    // the same limits.
    kvModules::ReadLimitedHeader(Stream, *header, kvModules::DefaultLimits, 400);
    // Starts with the blank line that ends the header. Each field then adds 4 bytes for ": " and a
    // two-byte line break, so "A: b" counts as 1 + 1 + 4 = 6.
    Int64 headerSize = static_cast<Int64>(Stream.EndOfLine().size());
    for (Int64 i = 0; i < header->Count(); ++i)
        headerSize += static_cast<Int64>(header->Items(i)->Name().size() + header->Items(i)->GetAsString().size() + 4);
    CountRead(headerSize);
    const std::string disposition = header->Values("Content-Disposition");

    // DoCreateItem gets the first say; the choice by filename below applies only when it returns
    // null.
    std::unique_ptr<TMPDItem> item = DoCreateItem(Stream, *header);
    if (!item) {
        std::string clientName;
        // The filename parameter alone decides between file and text, whatever the Content-Type.
        if (kvUtils::GetSubValue(disposition, "filename", clientName)) {
            auto file = std::make_unique<TMPDFile>(this);
            file->SetFileName(clientName);
            file->SetStoredName(StoredNameFor(clientName));
            item = std::move(file);
        } else {
            item = std::make_unique<TMPDString>(this);
        }
    }
    std::string name;
    if (!kvUtils::GetSubValue(disposition, "name", name)) name.clear();
    item->SetName(name);
    item->SetHeader(std::move(header));
    return item;
}

// True only when the closing delimiter was reached. On false, parts completed before the break
// stay in the body, with their files.
bool TkvMultipartData::Read(TkvBufferStream& Stream) {
    const std::string opening = "--" + Boundary;
    std::string line;
    Stream.ReadLineUTF8(line, true);
    if (line != opening) return false;
    CountRead(static_cast<Int64>(line.size() + Stream.EndOfLine().size()));

    // The line break before a boundary belongs to the delimiter, not to the content. With boundary
    // "abc" and CRLF the delimiter is 7 bytes, and a part keeps only the line breaks its sender
    // put in the content itself.
    const std::string delimiter = Stream.EndOfLine() + opening;
    for (;;) {
        std::unique_ptr<TMPDItem> item = CreateItem(Stream);
        // Nothing refers to a cut upload: its file goes with it.
        const auto discard = [&item] {
            if (auto* file = dynamic_cast<TMPDFile*>(item.get())) file->DiscardStoredFile();
        };
        bool complete = false;
        {
            // Covers an exception out of Read, such as the cap being passed; a delimiter that
            // never comes is handled by the check after it.
            const rtl::TScopeFail discardCut(discard);
            complete = item->Read(Stream, delimiter);
        }
        if (!complete) {
            item->SetName("Error");
            discard();
            return false;
        }
        Add(std::move(item));
        // The rest of the delimiter's line: "--" after the last part, blanks
        // (transport padding) allowed after either.
        std::string rest;
        // A final "--" without a line break still counts as the end; only a stream that stops
        // right after the delimiter fails here.
        if (!Stream.ReadLineUTF8(rest, true) && rest.empty()) return false;
        CountRead(static_cast<Int64>(rest.size() + Stream.EndOfLine().size()));
        if (rtl::TrimRight(rest) == "--") return true;
    }
}

bool TkvMultipartData::Write(TkvBufferStream& Stream) {
    const std::string opening = "--" + Boundary;
    for (TDON_Pair* pair : Pairs()) {
        auto* item = dynamic_cast<TMPDItem*>(pair);
        if (!item) continue; // only parts have a header and content to send
        Stream.WriteUTF8Line(opening);
        item->Header().WriteHeader(Stream);
        Stream.WriteUTF8String(Stream.EndOfLine());
        item->Write(Stream);
        // This line break is the first part of the delimiter that Read looks for, so it adds
        // nothing to the content.
        Stream.WriteUTF8String(Stream.EndOfLine());
    }
    Stream.WriteUTF8Line(opening + "--");
    return true;
}

TMPDItem* TkvMultipartData::Find(std::string_view Name) const {
    // The whole name is tried first, so a part really called "a.b" is found before the dot is
    // taken as a path. After that "a.b.c" means pair "c" inside the object at "a.b".
    if (auto* item = dynamic_cast<TMPDItem*>(FindPair(Name))) return item;
    const size_t dot = Name.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    auto* parent = dynamic_cast<TDON_Object*>(ByPath(Name.substr(0, dot), '.'));
    return parent ? dynamic_cast<TMPDItem*>(parent->FindPair(Name.substr(dot + 1))) : nullptr;
}

namespace kvMultipartData {

std::string BoundaryOf(const std::string& ContentType) {
    // Lower case serves the search only; the value is cut from the original text because
    // boundaries are case-sensitive. From multipart/form-data; Boundary="aB1"; x=y the result is
    // aB1.
    const std::string lower = rtl::LowerCase(ContentType);
    const size_t at = lower.find("boundary=");
    if (at == std::string::npos) return {};
    std::string value = ContentType.substr(at + 9);
    if (const size_t semicolon = value.find(';'); semicolon != std::string::npos) value.erase(semicolon);
    value = rtl::Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

std::string SafeUploadName(std::string_view ClientName) {
    const std::string_view name = LastComponent(ClientName);
    // The folder part is dropped, not refused: "../../x" is judged as "x". A leading dot gives an
    // empty result, so ".profile" is never used as a stored name.
    if (!kvUtils::IsValidFileName(name) || name.front() == '.' || name.size() > kMaxFileNameBytes) return {};
    return std::string(name);
}

} // namespace kvMultipartData
