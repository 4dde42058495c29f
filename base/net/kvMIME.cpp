/*
 * Holds one table of file extensions and content types and answers look-ups in both directions.
 * MIME() makes the table once and has Fill add the rows, which the loader object triggers as the
 * library loads. A look-up by document cuts out the extension, lowers its case and searches by
 * name, falling back to the first row. A look-up by content type walks the rows in order and may
 * find nothing. The items stay in the table's ownership, so callers get pointers they must not
 * free.
 */
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlUnicode.h"

#include <initializer_list>

namespace {

using enum TMIMEFeature;

// One row of the literal list in Fill. The features come before the description here, while
// TkvMIME::Add takes them after it.
struct TMIMEEntry {
    const char* Extension;
    const char* ContentType;
    TMIMEFeatures Features;
    const char* Description;
};

// The order of the rows matters. The row with the empty extension has to stay first, because
// DocumentToMIME answers the first item for unknown extensions. Where rows share a content type,
// FindType answers the earlier one: "image/jpeg" gives "jpeg", not "jpg", and
// "application/octet-stream" gives the default row, not "arc" or "bin". Content types have to be
// in lower case, since ContentTypeToMIME lowers its argument and FindType then compares exactly.
void Fill(TkvMIME& Table) {
    const std::initializer_list<TMIMEEntry> entries = {
        {"", "application/octet-stream", {Binary}, ""},
        {"aac", "audio/aac", {}, "AAC audio file"},
        {"apng", "image/apng", {Image}, "Animated Portable Network Graphics (APNG) image"},
        {"arc", "application/octet-stream", {}, "Archive document (multiple files embedded)"},
        {"avi", "video/x-msvideo", {}, "AVI: Audio Video Interleave"},
        {"azw", "application/vnd.amazon.ebook", {}, "Amazon Kindle eBook format"},
        {"bin", "application/octet-stream", {}, "Any kind of binary data"},
        {"bmp", "image/bmp", {Image}, "Windows OS/2 Bitmap Graphics"},
        {"bz", "application/x-bzip", {Compressed}, "BZip archive"},
        {"bz2", "application/x-bzip2", {Compressed}, "BZip2 archive"},
        {"css", "text/css", {Text}, "Cascading Style Sheets (CSS)"},
        {"csv", "text/csv", {Text}, "Comma-separated values (CSV)"},
        {"doc", "application/msword", {}, "Microsoft Word"},
        {"docx",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         {Compressed},
         "Microsoft Word (OpenXML)"},
        {"epub", "application/epub+zip", {}, "Electronic publication (EPUB)"},
        {"eot", "application/vnd.ms-fontobject", {}, "MS Embedded OpenType fonts"},
        {"gif", "image/gif", {Image}, "Graphics Interchange Format (GIF)"},
        {"gz", "application/gzip", {Compressed}, "GZip Compressed Archive"},
        {"htm", "text/html", {Text}, "HyperText Markup Language (HTML)"},
        {"html", "text/html", {Text}, "HyperText Markup Language (HTML)"},
        {"ico", "image/x-icon", {Image}, "Icon format"},
        {"ics", "text/calendar", {}, "iCalendar format"},
        {"jar", "application/java-archive", {Compressed}, "Java Archive (JAR)"},
        {"jpeg", "image/jpeg", {Compressed, Image}, "JPEG images"},
        {"jpg", "image/jpeg", {Compressed, Image}, "JPEG images"},
        {"js", "text/javascript", {Text, Executable}, "JavaScript (ECMAScript)"},
        {"json", "application/json", {Text}, "JSON format"},
        {"jsonld", "application/ld+json", {}, "JSON-LD format"},
        {"lua", "application/x-httpd-lua", {Executable}, "LUA Script file"},
        {"mid", "audio/midi", {}, "Musical Instrument Digital Interface (MIDI)"},
        {"midi", "audio/midi", {}, "Musical Instrument Digital Interface (MIDI)"},
        {"mp3", "audio/mpeg", {Compressed}, "MP3 audio"},
        {"mp4", "video/mp4", {Compressed}, "MP4 video"},
        {"mpeg", "video/mpeg", {Compressed}, "MPEG Video"},
        {"mpkg", "application/vnd.apple.installer+xml", {Compressed}, "Apple Installer Package"},
        {"odp", "application/vnd.oasis.opendocument.presentation", {}, "OpenDocuemnt presentation document"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet", {}, "OpenDocuemnt spreadsheet document"},
        {"odt", "application/vnd.oasis.opendocument.text", {}, "OpenDocument text document"},
        {"oga", "audio/ogg", {}, "OGG audio"},
        {"ogv", "video/ogg", {}, "OGG video"},
        {"ogx", "application/ogg", {}, "OGG"},
        {"otf", "font/otf", {}, "OpenType font"},
        {"png", "image/png", {Compressed, Image}, "Portable Network Graphics"},
        {"pdf", "application/pdf", {Document, Embed}, "Adobe Portable Document Format (PDF)"},
        {"ppt", "application/vnd.ms-powerpoint", {}, "Microsoft PowerPoint"},
        {"rar", "application/x-rar-compressed", {Binary, Compressed}, "RAR archive"},
        {"rtf", "application/rtf", {}, "Rich Text Format (RTF)"},
        {"sh", "application/x-sh", {Executable}, "Bourne shell script"},
        {"svg", "image/svg+xml", {}, "Scalable Vector Graphics (SVG)"},
        {"swf", "application/x-shockwave-flash", {}, "Small web format (SWF) or Adobe Flash document"},
        {"tar", "application/x-tar", {Compressed}, "Tape Archive (TAR)"},
        {"tif", "image/tiff", {Image}, "Tagged Image File Format (TIFF)"},
        {"tiff", "image/tiff", {Image}, "Tagged Image File Format (TIFF)"},
        {"ttf", "font/ttf", {}, "TrueType Font"},
        {"txt", "text/plain", {Text}, "Text"},
        {"vsd", "application/vnd.visio", {}, "Microsft Visio"},
        {"wav", "audio/x-wav", {}, "Waveform Audio Format"},
        {"weba", "audio/webm", {Compressed}, "WEBM audio"},
        {"webm", "video/webm", {Compressed}, "WEBM video"},
        {"webp", "image/webp", {Compressed}, "WEBP image"},
        {"woff", "font/woff", {Compressed}, "Web Open Font Format (WOFF)"},
        {"woff2", "font/woff2", {Compressed}, "Web Open Font Format (WOFF)"},
        {"xhtml", "application/xhtml+xml", {}, "XHTML"},
        {"xls", "application/vnd.ms-excel", {}, "Microsoft Excel"},
        {"xlsx",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         {Compressed},
         "Microsoft Excel (OpenXML)"},
        {"xml", "application/xml", {Text}, "XML"},
        {"xul", "application/vnd.mozilla.xul+xml", {}, "XUL"},
        {"zip", "application/zip", {Binary, Compressed}, "ZIP archive"},
        {"3gp", "video/3gpp", {}, "3GPP audio/video container"},
        {"3g2", "video/3gpp2", {}, "3GPP2 audio/video container"},
        {"7z", "application/x-7z-compressed", {Binary, Compressed}, "7-zip archive"},
        {"php", "application/x-httpd-php", {Executable}, "PHP Script file"},
    };
    for (const TMIMEEntry& entry : entries)
        Table.Add(entry.Extension, entry.ContentType, entry.Description, entry.Features);
}

// The extension of a file name as the file-name rules give it: from the last
// "." of the last path component on; "" when that component has none.
std::string_view ExtractExtension(std::string_view Document) {
    // Searching for the dot and both slashes together finds whichever comes last, so a dot in a
    // folder name does not count: "v1.2/readme" stops at the slash and has no extension.
    // "backup.tar.gz" gives ".gz", and "name." gives just ".".
    const size_t dot = Document.find_last_of("./\\");
    if (dot == std::string_view::npos || Document[dot] != '.') return {};
    return Document.substr(dot);
}

// The library makes the table when it loads.
const struct TMIMELoader {
    // Making the table here spares the first look-up the work. Other static initialisers may call
    // MIME() even earlier, as its local static is made by whichever call comes first.
    TMIMELoader() { kvMIME::MIME(); }
} gMIMELoader;

} // namespace

TkvMIMEItem* TkvMIME::Add(const std::string& Extension, const std::string& ContentType, const std::string& Description,
                          TMIMEFeatures Features) {
    auto item = rtl::New<TkvMIMEItem>();
    // The name is set before the item enters the list, which finds its items by name.
    item->SetName(Extension);
    item->ContentType = ContentType;
    item->Description = Description;
    item->Features = Features;
    // Taken before the move, which leaves item empty. The pointer stays usable because the list
    // owns the object itself.
    TkvMIMEItem* added = item.get();
    // Reaches the one-argument Add of the base class through the using declaration in the class;
    // without that, the four-argument Add would hide it.
    Add(std::move(item));
    return added;
}

TkvMIMEItem* TkvMIME::FindType(std::string_view ContentType) const {
    // A linear walk with an exact comparison, so letter case counts, and a value with parameters
    // such as "text/html; charset=utf-8" matches no row that Fill adds.
    for (TkvMIMEItem* item : *this)
        if (item->ContentType == ContentType) return item;
    return nullptr;
}

namespace kvMIME {

TkvMIME& MIME() {
    // The language runs this initialiser once even when several threads arrive together, and the
    // others wait until the table is filled. Fill gets the table as an argument because calling
    // MIME() from inside would re-enter the unfinished initialisation. Only the pointer is const:
    // callers can still change the table, and nothing here locks it against that.
    static const std::unique_ptr<TkvMIME> table = [] {
        auto made = rtl::New<TkvMIME>();
        Fill(*made);
        return made;
    }();
    return *table;
}

TkvMIMEItem* DocumentToMIME(std::string_view Document) {
    std::string_view extension = ExtractExtension(Document);
    // A bare extension ("html") is its own extension.
    if (extension.empty()) extension = Document;
    // "index.HTML" arrives as ".HTML", loses the dot here and is looked up as "html". A lone "."
    // is left as it is, matches no row that Fill adds and ends at the default item.
    if (extension.size() > 1 && extension.front() == '.') extension.remove_prefix(1);
    TkvMIME& table = MIME();
    // A name without an extension is looked up whole, so a file called "zip" counts as a ZIP
    // archive, while "readme" gets the default item.
    if (TkvMIMEItem* item = table.Find(rtl::LowerCase(extension))) return item;
    return table.First();
}

TkvMIMEItem* ContentTypeToMIME(std::string_view ContentType) {
    // Unlike the look-up by document this has no default: an unknown type gives nullptr, which the
    // caller has to test.
    return MIME().FindType(rtl::LowerCase(ContentType));
}

std::string ContentTypeOf(std::string_view Document) {
    const TkvMIMEItem* item = DocumentToMIME(Document);
    // The caller gets a copy of the text, which later changes to the item do not touch.
    return item ? item->ContentType : std::string();
}

std::string DocumentToContentType(std::string_view Document) {
    // A second name for the same look-up, so both give equal answers.
    return ContentTypeOf(Document);
}

} // namespace kvMIME
