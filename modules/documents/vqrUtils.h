#pragma once

// The documents module's file-type icons and open commands, the text
// extractors and search query of attachments, and the import and outside
// editing of attachments (each part below under its own heading).
//
// Document trees and attachment lists show each file with the icon the
// desktop shows for its type. TSystemImageList is the desktop's own list of
// type icons (shared by every list of one icon size, as the shell shares its
// image list): index 0 the generic file, 1 the folder, then one icon per type
// asked for. CacheSysImages is a plain image list of copies, and ExtHashItems
// the cache from a file extension to its icon's index in it; the archives
// screens fill both at start-up (CacheSystemIcons) from EnumSystemIcons, one
// icon per suffix the desktop's MIME database knows. GetAssociation gives a
// file type's open command: the Exec line of the type's default desktop entry.
// The desktop's side is platform/toolkit/tkFileTypes.
//
// The image lists and the cache are touched on the main thread only;
// EnumSystemIcons may run on a worker thread (it makes its icons on the main
// thread, through its call queue).

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessionsIndexing.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesHash.h"
#include "framework/protocols/kvXMLReader.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkImgList.h"

#include <QIcon>
#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TSysIconType : int { itSmallIcon, itLargeIcon };

// The desktop's type icons at the size of IconType: 16 pixels for
// itSmallIcon, 32 for itLargeIcon. Every list of one size shows the same
// images; a list takes the icons another added when it is next asked for an
// index (Sync).
class TSystemImageList : public TCustomImageList {
public:
    explicit TSystemImageList(TSysIconType vIconType = itSmallIcon);

    TSysIconType IconType() const { return FIconType; }
    // Binds the list again to the shared images of that size.
    void SetIconType(TSysIconType Value);
    // Takes the shared images this list does not hold yet.
    void Sync();

    // The index of the file's icon (the file is looked at: its type by its
    // name and content); 0 when there is no such file.
    Integer GetImageIndex(const std::string& vFile);
    // Always hands back a new icon; it holds the file's icon (with the link
    // emblem on a symbolic link when vAddLinkOverlay) when the file exists,
    // which the answer tells.
    bool GetFileIcon(const std::string& vFile, bool vAddLinkOverlay, TSysIconType vIconType,
                     std::unique_ptr<QIcon>& vIcon);
    bool GetFileIcon(const std::string& vFile, bool vAddLinkOverlay, std::unique_ptr<QIcon>& vIcon) {
        return GetFileIcon(vFile, vAddLinkOverlay, FIconType, vIcon);
    }
    bool GetFileIcon(const std::string& vFile, std::unique_ptr<QIcon>& vIcon) {
        return GetFileIcon(vFile, false, FIconType, vIcon);
    }

private:
    void Bind();

    TSysIconType FIconType = itSmallIcon;
};

// One file type with its icon, as EnumSystemIcons lists them.
struct TprmIconInfo {
    TprmIconInfo(std::string vExt, QImage vHandle) : Handle(std::move(vHandle)), Ext(std::move(vExt)) {}
    QImage Handle;   // the small icon, owned by the holder
    std::string Ext; // with its dot, lower case
};

// An entry of the cache: an extension and its icon's index in CacheSysImages.
class TExtHashItem : public TprmHashItem {
public:
    TExtHashItem(std::string vExt, Integer vIconIndex);
    std::string ClassName() const override { return "TExtHashItem"; }
    // Makes an entry and adds it to ExtHashItems.
    static TExtHashItem* Create(const std::string& vExt, Integer vIconIndex);

    // The extension lower-cased in A-Z.
    Variant Key() const override { return Variant(FKey); }
    const std::string& Ext() const { return FExt; }
    Integer IconIndex() const { return FIconIndex; }

private:
    std::string FExt;
    std::string FKey;
    Integer FIconIndex;
};

// The cache from extension (with its dot) to icon index, case ignored.
class TExtHashItems : public TprmHashList {
public:
    using TprmHashList::TprmHashList;
    std::string ClassName() const override { return "TExtHashItems"; }

    // The entry of the extension (the one added last); nullptr when none.
    TExtHashItem* Find(std::string_view vKey);
    // -1 for "" and for an extension not cached.
    Integer GetExtIconIndex(std::string_view vExt);
    // Of the file name's extension.
    Integer GetFileIconIndex(std::string_view vFile);
    // A new icon copied from CacheSysImages; nullptr when the extension is not cached.
    std::unique_ptr<QIcon> GetExtIcon(std::string_view vExt);
    std::unique_ptr<QIcon> GetFileIcon(std::string_view vFile);
    // Appends the system list's folder icon to CacheSysImages under "folder".
    void RegisterDefaultIcons();

protected:
    Cardinal DoHashOf(const Variant& Key) const override;
};

namespace vqrUtils {

// The process-wide objects, made on first use; freed at exit in the order
// cache, system list, cached images.
TSystemImageList& SystemImageList();
TImageList& CacheSysImages();
TExtHashItems& ExtHashItems();

// The extension of a file name with its dot ("a/b.tar.GZ" gives ".GZ"); ""
// for a name without one.
std::string FileExt(std::string_view vFile);

// One entry per suffix of the desktop's MIME database, each with its type's
// icon (the generic file icon where the theme has none). Logs
// "Caching %d System Images ...." with the number of suffixes and
// "Loading System Images[%d]" with the number listed and the time taken.
// When vStopped answers true as the main thread comes to make the icons, none
// is made and the list is empty (a worker stopped at the end of the process).
std::vector<TprmIconInfo> EnumSystemIcons(const std::function<bool()>& vStopped = nullptr);
// What the archives screens do at start-up, on the main thread: the first two
// icons of the system list, then each icon of vIcons, appended to
// CacheSysImages, and each extension entered in ExtHashItems with its icon's
// index.
void CacheSystemIcons(const std::vector<TprmIconInfo>& vIcons);

// The open command of a file type: vText when it begins with ".", else the
// file name's extension; the Exec line of that type's default desktop entry.
// "" for a name without extension, a type the desktop does not know, or one
// without a default program.
std::string GetAssociation(const std::string& vText);

} // namespace vqrUtils

// ---- the text of attachments (vqrUtilsIndexers.cpp) -------------------------------------------
//
// One extractor per kind of file gives the plain text the attachments' text
// search stores (the core's vqrIndexing() runs them). Each raises when its
// file cannot be read: the indexing service logs that and stores no text.

// ".txt" and ".csv": the bytes as UTF-8 when they are valid UTF-8, else as
// text of the system's ANSI code page.
class TvqrTextIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// ".pdf" by poppler: the pages' text, one page after another, folded to
// compatibility form (NFKC), so that Arabic kept as presentation forms reads
// as the letters that are typed.
class TvqrPDFIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// ".doc" (Word 97-2003) by catdoc on a pipe, its output UTF-8. A stream that
// is no compound file raises without starting it; catdoc runs at most
// DOCTimeout() and is ended after.
class TvqrDOCIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// ".docx": "word/document.xml" of the zip read with libarchive, a line per
// paragraph (w:p), the text of its runs (w:t) with w:tab as a tab and w:br
// as a line break.
class TvqrDOCXIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// ".htm" and ".html": tags become blanks, runs of blanks one, then the
// entities of HTMLEntities() are decoded. The bytes are read as UTF-8 when
// valid, else as ANSI text.
class TvqrHTMLIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// ".xml": every text node in document order, each after one blank.
class TvqrXMLIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override;
};

// The XML reader of TvqrXMLIndexer: gathers the text nodes in PlainText.
class TvqrXMLReader : public TkvXMLReader {
public:
    using TkvXMLReader::TkvXMLReader;
    std::string ClassName() const override { return "TvqrXMLReader"; }
    std::string PlainText;

protected:
    void ReadText(const std::string& vText) override;
};

namespace vqrUtils {

// Registers an extractor class for an extension with the core's indexing service.
void RegisterIndexer(const std::string& vExtension, TvqrIndexerClass vClass);
template <std::derived_from<TvqrIndexer> T> void RegisterIndexer(const std::string& vExtension) {
    vqrIndexing().RegisterIndexer<T>(vExtension);
}
// What the unit registers when it loads: ".txt", ".csv", ".pdf", ".doc",
// ".docx", ".htm", ".html" and ".xml", in that order.
void RegisterIndexers();
// Takes the extensions RegisterIndexers registers out of the service.
void UnregisterIndexers();

// The tag stripper's pass and entity decoding of the HTML extractor, on text.
std::string HTMLToText(std::string_view vText);
// "&nbsp;" (removed), "&lt;", "&gt;", "&amp;", "&cent;", "&pound;", "&yen;",
// "&euro;", "&sect;", "&copy;", "&reg;", "&trade;" and "&#0;" to "&#255;":
// decoded only, first match in this order.
const TprmEntities& HTMLEntities();

// How long catdoc may read one ".doc" (30 seconds by default).
std::chrono::milliseconds DOCTimeout();
void SetDOCTimeout(std::chrono::milliseconds vTimeout);

// The text for PostgreSQL's to_tsquery (bound as a parameter, never pasted)
// of what a user typed: the pieces between blanks and line breaks (a stretch
// in single or double quotes is one piece), each trimmed of blanks and
// control characters, as a prefix match, joined by " | " (any matches). Each
// piece is one quoted lexeme ("'tax invoice':*", quotes doubled, the quotes
// around a stretch dropped), so that no character typed is taken for the
// query's syntax; a quoted stretch of several words is matched as a phrase.
// "" when nothing is left.
std::string to_tsQuery(std::string_view vText);

} // namespace vqrUtils

// ---- importing and editing attachments (vqrUtilsAttachments.cpp) ------------------------------

namespace vqrUtils {

// Stores each file of vFileNames, in order, as a new attachment of vTarget,
// its search text indexed, all in one level of the session's transaction: a
// file that cannot be stored rolls back the whole list, and the bytes already
// put in a file store for it are deleted again. Shows the status text
// "استيراد المرفقات" meanwhile. An empty list commits an empty level.
// Raises EvqrAttachmentError for a file that cannot be stored.
void AttImportList(const TAttachmentsInfo& vTarget, const std::vector<std::string>& vFileNames);
// Deletes from the configured file server the stored files vKeys that a
// failed import put there; a store inside the database rolls back with the
// rows, so nothing is done for it. Never raises: what cannot be deleted is
// logged, since the import's own failure is what the caller reports.
void RemoveUploadedFiles(TkvcSQLTransaction& vTransaction, const std::vector<std::string>& vKeys);

// The folder of the temporary copies of opened attachments, made when
// missing with mode 0700: the user option "uoptTempPath" when set, else
// "velqor-attachments-<uid>" in the temporary folder; a folder of the option
// that others may enter (its default, the temporary folder) holds that
// private folder instead. Raises when it is not a folder of this user's that
// only he can enter (a link is refused).
std::string AttachmentsTempFolder();
// A full path in that folder that does not exist yet: "<name> [<8 hex
// digits of a random number below 100000><vNumber, 8 digits at least>]<ext>",
// the name reduced to one file name.
std::string NewDocTempFileName(Integer vNumber, const std::string& vName, const std::string& vExtension);

// Writes vStream (from its start, in blocks of 1 MiB) to a new file of
// NewDocTempFileName, mode 0600; its path. Raises when it cannot be written
// (nothing is left behind then).
std::string SaveTempCopy(Integer vNumber, const std::string& vName, const std::string& vExtension, TStream& vStream);

// Extensions never opened from an attachment: programs, scripts, desktop
// entries and installers of Linux and Windows (case ignored).
bool IsBlockedExtension(std::string_view vExtension);

// Starts the program for a file of a MIME type and waits for it: its end
// reports whether it was started. The default opener runs the type's default
// desktop program (its Exec line as an argument vector, never a shell) in the
// file's folder and waits until it ends. The edit thread finds the type on
// the caller's thread, where the desktop's MIME database is read.
using TAttachmentOpener = std::function<bool(const std::string& vFileName, const std::string& vMimeType)>;
bool DefaultOpenAttachment(const std::string& vFileName, const std::string& vMimeType);
// The opener the edit threads use; tests put their own.
void SetAttachmentOpener(TAttachmentOpener vOpener);
TAttachmentOpener AttachmentOpener();

// Opens attachment vID in its program on a thread of its own (nothing for 0):
// a private copy (0600) is written, the program started and waited for; when
// not vReadOnly and the copy's bytes changed, they are written back on the
// main thread (UpdateAttachemnt, then the event "AttImport" with the id). The
// copy is deleted afterwards. Returns at once; false when nothing was opened
// (no row, a blocked extension, empty content). A database or store error of
// the preparation raises here.
bool EditAttachment(Int64 vID, bool vReadOnly = false);
// The edit threads that have not ended yet.
Integer RunningAttachmentEdits();

} // namespace vqrUtils

RTL_DECLARE_EXCEPTION(EvqrAttachmentError, Exception);

// The worker of one opened attachment; frees itself when it ends.
class TEditAttachmentThread : public TThread {
public:
    // Prepares the copy on the caller's thread; started only when Prepared().
    TEditAttachmentThread(Int64 vID, bool vReadOnly);
    ~TEditAttachmentThread() override;
    std::string ClassName() const override { return "TEditAttachmentThread"; }

    Int64 ID() const { return FID; }
    bool Prepared() const { return FPrepared; }
    const std::string& FileName() const { return FFileName; }

protected:
    void Execute() override;
    // Writes the changed copy back; on the main thread.
    void AttImport();

private:
    bool Prepare();

    Int64 FID = 0;
    std::string FOID;
    std::string FFileName;
    std::string FType;
    std::string FHash;
    bool FReadOnly = false;
    bool FPrepared = false;
};
