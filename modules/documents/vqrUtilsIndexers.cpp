// Part of the unit vqrUtils: the text extractors of attachments and the
// search query built from typed words.

#include "modules/documents/vqrUtils.h"

#include "base/commons/kvStreams.h"

#include "platform/os/osProcess.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

// The whole stream from its start, as bytes.
std::string IndexerStreamBytes(TStream& vStream) {
    // Callers may pass a stream that has already been read, so the position is set first.
    vStream.SetPosition(0);
    const int64_t size = vStream.Size();
    std::string bytes;
    if (size <= 0) return bytes;
    bytes.resize(static_cast<size_t>(size));
    vStream.ReadBuffer(bytes.data(), size);
    return bytes;
}

// Bytes as UTF-8 text: as they are when valid, else read in the ANSI code page.
std::string IndexerBytesAsText(std::string_view vBytes) {
    // Plain ASCII is valid UTF-8 and passes unchanged. A lone byte E9, as an ANSI file holds it
    // for an accented letter, is not valid, so the whole text is converted.
    return rtl::IsValidUtf8(vBytes) ? std::string(vBytes) : rtl::AnsiToUtf8(vBytes);
}

// vText in compatibility form (NFKC), without the direction marks and
// embeddings that poppler puts around right-to-left runs.
std::string IndexerFolded(std::string_view vText) {
    QString text = QString::fromUtf8(vText.data(), static_cast<qsizetype>(vText.size()));
    // Removed before normalizing, so a mark between two characters cannot keep them from being
    // composed. All these code points fit one UTF-16 unit, and surrogates lie outside the ranges,
    // so testing unit by unit is enough.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    // This form makes typed words match: the single ligature character U+FB01 becomes the two
    // letters "fi", and Arabic presentation forms become the ordinary letters.
    return text.normalized(QString::NormalizationForm_KC).toStdString();
}

// Poppler's complaints about a damaged file go to nobody: the extractor raises.
void IndexerQuietPoppler(const std::string&, void*) {}

// Milliseconds, 30 seconds at first. Atomic because SetDOCTimeout may be called while another
// thread is extracting.
std::atomic<long long> gDOCTimeoutMs{30000};

// The bytes of one zip member, at most vLimit; raises when the archive
// cannot be read, the member is missing or it is larger.
std::string ZipMember(const std::string& vZip, std::string_view vMember, size_t vLimit) {
    // Frees the archive on each way out, the many throws included.
    struct TArchiveFree {
        void operator()(archive* a) const { archive_read_free(a); }
    };
    const std::unique_ptr<archive, TArchiveFree> zip(archive_read_new());
    if (!zip) throw EvqrAttachmentError("Cannot read the Word file: no memory");
    archive_read_support_format_zip(zip.get());
    // libarchive reads straight from this memory and makes no copy, so vZip must live as long as
    // the archive object.
    if (archive_read_open_memory(zip.get(), vZip.data(), vZip.size()) != ARCHIVE_OK)
        throw EvqrAttachmentError(std::string("Cannot read the Word file: ") + archive_error_string(zip.get()));
    archive_entry* entry = nullptr;
    for (;;) {
        const int read = archive_read_next_header(zip.get(), &entry);
        if (read == ARCHIVE_EOF) break;
        // ARCHIVE_WARN still gives a usable entry; any other result besides success ends the
        // reading, because the entry cannot be relied on.
        if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
            const char* why = archive_error_string(zip.get());
            throw EvqrAttachmentError(std::string("Cannot read the Word file: ") + (why ? why : "damaged"));
        }
        const char* name = archive_entry_pathname(entry);
        // The name must match exactly, and the first match is returned without looking at the
        // rest.
        if (name == nullptr || vMember != name) continue;
        std::string bytes;
        std::array<char, 65536> buffer{};
        for (;;) {
            const la_ssize_t got = archive_read_data(zip.get(), buffer.data(), buffer.size());
            if (got < 0)
                throw EvqrAttachmentError(std::string("Cannot read the Word file: ") + archive_error_string(zip.get()));
            if (got == 0) break;
            // Counts the unpacked bytes as they arrive instead of believing a size stated in the
            // archive, and does so before appending. The result never grows past vLimit; exactly
            // vLimit bytes are still accepted.
            if (bytes.size() + static_cast<size_t>(got) > vLimit)
                throw EvqrAttachmentError("Cannot read the Word file: \"" + std::string(vMember) + "\" is too large");
            bytes.append(buffer.data(), static_cast<size_t>(got));
        }
        return bytes;
    }
    throw EvqrAttachmentError("Cannot read the Word file: it holds no \"" + std::string(vMember) + "\"");
}

// The paragraphs of a Word XML body, each ending a line.
class TDOCXBodyReader : public TkvXMLReader {
public:
    using TkvXMLReader::TkvXMLReader;
    std::string ClassName() const override { return "TDOCXBodyReader"; }
    // The result, complete once the reader has run. Two w:t elements "A" and "B" with a w:tab
    // between them in one paragraph give "A", a tab, "B" and a line end.
    std::string Text;

protected:
    // Only text inside w:t is collected, so field instructions and the white space between tags
    // stay out. The prefix "w:" is part of the compared name.
    void ReadOpenTag(const std::string& vName) override {
        FOpen = vName;
        if (vName == "w:t")
            FInText = true;
        else if (vName == "w:tab")
            Text += '\t';
        else if (vName == "w:br" || vName == "w:cr")
            Text += '\n';
    }
    void ReadAttributes(const std::string& vText) override {
        // An empty element ("<w:t/>") ends where its attributes do.
        if (!vText.empty() && vText.back() == '/' && FOpen == "w:t") FInText = false;
    }
    void ReadText(const std::string& vText) override {
        if (FInText) Text += vText;
    }
    void ReadCloseTag(const std::string& vName) override {
        if (vName == "w:t")
            FInText = false;
        else if (vName == "w:p")
            Text += '\n';
    }

private:
    // The element opened last. ReadAttributes is not told which element its text belongs to and
    // looks here.
    std::string FOpen;
    // True from an opening w:t to its end; ReadText drops everything while it is false.
    bool FInText = false;
};

// The eight bytes every compound (OLE) file begins with.
constexpr std::array<unsigned char, 8> DOCSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// catdoc's output of vBytes fed on its standard input, within the time limit.
std::string CatDocText(const std::string& vBytes) {
    osProcess::TCommand command;
    // The output character set is fixed to UTF-8, and -w switches off line wrapping, so line ends
    // in the result come from the document.
    command.Args = {"catdoc", "-d", "utf-8", "-w"};
    command.PipeStdIn = true;
    command.StdOut = osProcess::TOutput::Capture;
    // Nobody reads the error output, and a pipe left unread could fill up and block catdoc.
    command.StdErr = osProcess::TOutput::Discard;
    osProcess::TChild child;
    if (!child.Start(command)) throw EvqrAttachmentError(child.StartResult().StartErrorText);
    // The writer feeds the pipe while this thread reads, so neither pipe fills up.
    const osProcess::TChild::TPipes pipes = child.TakePipes();
    struct TCloseFd {
        int Fd;
        ~TCloseFd() {
            if (Fd >= 0) ::close(Fd);
        }
    } output{pipes.StdOut};
    const int input = pipes.StdIn;
    // Closes the input when done, which is how catdoc learns that the document is complete;
    // without it, it would go on waiting for more.
    std::thread writer([input, &vBytes] {
        size_t done = 0;
        while (done < vBytes.size()) {
            const long wrote = osProcess::WritePipe(input, vBytes.data() + done, vBytes.size() - done);
            if (wrote <= 0) {
                if (wrote < 0 && errno == EINTR) continue;
                // A failed write, for example because catdoc has already ended, only stops the
                // feeding. Whether that matters is decided by the exit code below.
                break;
            }
            done += static_cast<size_t>(wrote);
        }
        ::close(input);
    });
    // Destroying a std::thread that was not joined ends the whole process. This object is declared
    // after the writer, so it is destroyed first and joins it, on exceptions too.
    struct TJoin {
        std::thread& Thread;
        ~TJoin() {
            if (Thread.joinable()) Thread.join();
        }
    } joining{writer};
    // One deadline for the whole run, not for each read, so slow but steady output cannot stretch
    // it. The steady clock ignores changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + vqrUtils::DOCTimeout();
    std::string text;
    std::array<char, 65536> buffer{};
    bool late = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd wait{output.Fd, POLLIN, 0};
        // Waits at most a second at a time, which also keeps a very long time limit within the
        // range of int. With 30000 ms left, poll gets 1000 and the loop then looks at the deadline
        // again.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = ::read(output.Fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes mean that catdoc has closed its output, the normal end of the loop.
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<size_t>(got));
    }
    if (late) {
        // Its end closes the pipe the writer may be blocked on.
        child.Kill(SIGKILL);
        (void)child.Wait();
        throw EvqrAttachmentError("Cannot read the Word file: catdoc took longer than " +
                                  std::to_string(vqrUtils::DOCTimeout().count()) + " ms");
    }
    const osProcess::TResult result = child.Wait();
    // Text that arrived before a failure is thrown away. A death by signal is reported the way
    // shells do it: signal 11 gives 139.
    if (!result.Succeeded())
        throw EvqrAttachmentError(
            "Cannot read the Word file: catdoc ended with " +
            std::to_string(result.End == osProcess::TEnd::Exited ? result.ExitCode : 128 + result.Signal));
    return rtl::ValidUtf8(text);
}

} // namespace

// ---- the extractors ----------------------------------------------------------------------------

std::string TvqrTextIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    if (vStream.Size() == 0) return {};
    return IndexerBytesAsText(IndexerStreamBytes(vStream));
}

std::string TvqrPDFIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    const std::string bytes = IndexerStreamBytes(vStream);
    // Set before loading, because damaged files already cause messages there.
    poppler::set_debug_error_function(IndexerQuietPoppler, nullptr);
    // Poppler keeps using the bytes without copying them. They are declared before the document
    // and so are destroyed after it; keep that order.
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document) throw EvqrAttachmentError("Cannot read the PDF file: it is damaged or no PDF");
    if (document->is_locked()) throw EvqrAttachmentError("Cannot read the PDF file: it is locked by a password");
    std::string text;
    for (int i = 0; i < document->pages(); ++i) {
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        // A page that cannot be opened is skipped, so the others can still be searched.
        if (!page) continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        // Keeps the last word of one page from running into the first word of the next.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text.append(utf8.data(), utf8.size());
    }
    // The order matters: invalid bytes are dealt with first, because IndexerFolded decodes UTF-8,
    // and FixText gets text that is already folded.
    return FixText(IndexerFolded(rtl::ValidUtf8(text)));
}

std::string TvqrDOCIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    const std::string bytes = IndexerStreamBytes(vStream);
    // The length test comes first because std::equal would otherwise read past the end of a short
    // file. The signature only shows a compound file, which other Office formats are as well; the
    // rest is left to catdoc.
    if (bytes.size() < DOCSignature.size() ||
        !std::equal(DOCSignature.begin(), DOCSignature.end(), reinterpret_cast<const unsigned char*>(bytes.data())))
        throw EvqrAttachmentError("Cannot read the Word file: it is no Word 97-2003 document");
    return CatDocText(bytes);
}

std::string TvqrDOCXIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    // A body larger than this is no document a person wrote: a zip bomb is refused.
    constexpr size_t LargestBody = size_t{256} << 20;
    // Only the main body is read; headers, footers and footnotes are separate members of the
    // archive and do not get into the index.
    const std::string body = ZipMember(IndexerStreamBytes(vStream), "word/document.xml", LargestBody);
    TStringStream input(body);
    // The reader owns the wrapper, while input stays owned by this function and must outlive the
    // reader, so it is declared first.
    TDOCXBodyReader reader(std::make_unique<TkvWrapperStream>(&input));
    reader.Start();
    reader.Stop();
    // Each paragraph adds a line end, so the last one leaves at least one too many. Empty lines
    // inside the text stay.
    while (!reader.Text.empty() && reader.Text.back() == '\n')
        reader.Text.pop_back();
    return reader.Text;
}

std::string TvqrHTMLIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    if (vStream.Size() == 0) return {};
    return vqrUtils::HTMLToText(IndexerBytesAsText(IndexerStreamBytes(vStream)));
}

void TvqrXMLReader::ReadText(const std::string& vText) {
    TkvXMLReader::ReadText(vText);
    // The reader hands the empty stretches between tags over too: no text node.
    if (vText.empty()) return;
    // The blank keeps neighbouring elements apart: "x" in one element and "y" in the next give " x
    // y" and not "xy". The text therefore starts with a blank.
    PlainText += ' ';
    PlainText += vText;
}

std::string TvqrXMLIndexer::ExtractText(const std::string& /*vName*/, TStream& vStream) {
    vStream.SetPosition(0);
    // The stream goes to the reader as it is, without the UTF-8 or ANSI decision of
    // IndexerBytesAsText. Only text nodes reach PlainText, not attributes.
    TvqrXMLReader reader(std::make_unique<TkvWrapperStream>(&vStream));
    reader.Start();
    reader.Stop();
    return reader.PlainText;
}

// ---- the unit's routines -----------------------------------------------------------------------

namespace vqrUtils {

void RegisterIndexer(const std::string& vExtension, TvqrIndexerClass vClass) {
    vqrIndexing().RegisterIndexer(vExtension, std::move(vClass));
}

// The extensions are given with their dot and in lower case. One added here must be added to
// UnregisterIndexers too, or it stays registered.
void RegisterIndexers() {
    RegisterIndexer<TvqrTextIndexer>(".txt");
    RegisterIndexer<TvqrTextIndexer>(".csv");
    RegisterIndexer<TvqrPDFIndexer>(".pdf");
    RegisterIndexer<TvqrDOCIndexer>(".doc");
    RegisterIndexer<TvqrDOCXIndexer>(".docx");
    RegisterIndexer<TvqrHTMLIndexer>(".htm");
    RegisterIndexer<TvqrHTMLIndexer>(".html");
    RegisterIndexer<TvqrXMLIndexer>(".xml");
}

void UnregisterIndexers() {
    for (const char* extension : {".txt", ".csv", ".pdf", ".doc", ".docx", ".htm", ".html", ".xml"})
        vqrIndexing().UnregisterIndexer(extension);
}

const TprmEntities& HTMLEntities() {
    // Filled once, on the first call; C++ makes other threads wait until the table is complete.
    // Afterwards it is only read.
    static const TprmEntities* entities = [] {
        static TprmEntities table;
        const TEntityRenderWays decode{erwDecode};
        const std::pair<const char*, const char*> named[] = {
            {"&nbsp;", ""},       {"&lt;", "<"},         {"&gt;", ">"},       {"&amp;", "&"},
            {"&cent;", "\u00A2"}, {"&pound;", "\u00A3"}, {"&yen;", "\u00A5"}, {"&euro;", "\u20AC"},
            {"&sect;", "\u00A7"}, {"&copy;", "\u00A9"},  {"&reg;", "\u00AE"}, {"&trade;", "\u2122"}};
        for (const auto& [name, value] : named)
            table.Add(name, value, decode);
        // Adds the decimal forms: "&#65;" gives "A", and "&#233;" gives U+00E9 as the two bytes C3
        // A9. Codes above 255 and hexadecimal forms get no entry.
        for (char32_t code = 0; code <= 255; ++code) {
            std::string value;
            rtl::Utf8Encode(code, value);
            // Set explicitly to one zero byte, whatever Utf8Encode gives for code 0.
            if (code == 0) value = std::string(1, '\0');
            table.Add("&#" + std::to_string(static_cast<unsigned>(code)) + ";", value, decode);
        }
        return &table;
    }();
    return *entities;
}

// Replaces each tag by a blank and merges runs of blanks, so "<p>a</p><p>b</p>" becomes " a b ".
// Going byte by byte is fine for UTF-8, where no byte of a longer character equals "<" or ">".
std::string HTMLToText(std::string_view vText) {
    std::string out;
    out.reserve(vText.size());
    bool inTag = false;
    const auto append = [&out](char c) {
        // Looks at the last character written, not the last one read, so blanks on both sides of a
        // tag merge too.
        if (c == ' ' && !out.empty() && out.back() == ' ') return;
        out += c;
    };
    for (const char c : vText) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
            append(' ');
        } else if (!inTag) {
            append(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
        }
    }
    // Decoded last on purpose: "&lt;b&gt;" becomes the visible text "<b>", whereas decoding first
    // would have it removed as a tag.
    return HTMLEntities().RenderText(out, erwDecode);
}

std::chrono::milliseconds DOCTimeout() {
    return std::chrono::milliseconds(gDOCTimeoutMs.load());
}

void SetDOCTimeout(std::chrono::milliseconds vTimeout) {
    // Zero and negative values become 1 ms, so the deadline in CatDocText never lies before its
    // start.
    gDOCTimeoutMs.store(std::max<long long>(1, vTimeout.count()));
}

namespace {

// The characters that part query pieces. A tab is not among them: it is dropped at the ends of a
// piece by TrimQueryPiece but does not split one.
bool IsQueryBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// A piece without its leading and trailing blanks and control characters.
std::string TrimQueryPiece(std::string_view vPiece) {
    size_t start = 0, end = vPiece.size();
    // The cast matters: bytes of non-ASCII letters are negative where char is signed and would be
    // cut off as control characters.
    while (start < end && static_cast<unsigned char>(vPiece[start]) <= ' ')
        ++start;
    while (end > start && static_cast<unsigned char>(vPiece[end - 1]) <= ' ')
        --end;
    return std::string(vPiece.substr(start, end - start));
}

// One quoted lexeme of tsquery text: the stretch's own quotes dropped,
// quotes and backslashes doubled; "" when no word is left.
std::string QueryLexeme(std::string vPiece) {
    if (!vPiece.empty() && (vPiece.front() == '\'' || vPiece.front() == '"')) {
        const char quote = vPiece.front();
        vPiece.erase(0, 1);
        // Only a matching quote is dropped, so an unclosed one loses just its opening mark.
        if (!vPiece.empty() && vPiece.back() == quote) vPiece.pop_back();
    }
    // Trimmed a second time because blanks may have stood inside the quotes; a piece of nothing
    // but quotes and blanks ends as "".
    vPiece = TrimQueryPiece(vPiece);
    if (vPiece.empty()) return {};
    std::string lexeme = "'";
    for (const char c : vPiece) {
        // Doubling keeps a typed quote or backslash from ending the lexeme: O'Brien becomes
        // 'O''Brien':*.
        if (c == '\'' || c == '\\') lexeme += c;
        lexeme += c;
    }
    // The ending :* asks PostgreSQL for a prefix match, so the beginning of a word is enough to
    // find it.
    return lexeme + "':*";
}

} // namespace

// Typed words become alternatives: invoice "new york" gives 'invoice':* | 'new york':*. Without
// any word the result is "", which callers must expect.
std::string to_tsQuery(std::string_view vText) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < vText.size()) {
        while (at < vText.size() && IsQueryBlank(vText[at]))
            ++at;
        if (at >= vText.size()) break;
        const size_t start = at;
        // The quote character that is open, or 0. While it is set, blanks do not end the piece and
        // the other kind of quote is ordinary text; an unclosed quote runs to the end of the
        // input.
        char quote = 0;
        while (at < vText.size()) {
            const char c = vText[at];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (IsQueryBlank(c)) {
                break;
            }
            ++at;
        }
        pieces.push_back(TrimQueryPiece(vText.substr(start, at - start)));
    }
    std::string query;
    for (std::string& piece : pieces) {
        if (piece.empty()) continue;
        const std::string lexeme = QueryLexeme(std::move(piece));
        // Skipped before the separator is added, so an empty piece leaves no " | " without an
        // operand, which would be a syntax error in tsquery text.
        if (lexeme.empty()) continue;
        if (!query.empty()) query += " | ";
        query += lexeme;
    }
    return query;
}

} // namespace vqrUtils
