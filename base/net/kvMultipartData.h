#pragma once

// multipart/form-data bodies (RFC 7578) read from and written to a buffered
// stream. A body is a document object whose pairs are the form's parts: a text
// value (TMPDString), an uploaded file streamed straight to disk while it is
// read (TMPDFile), or, when writing, a block of memory (TMPDMemoy).
//
//   TkvMultipartData form(boundary, uploadFolder, true);
//   if (form.Read(*request.Stream())) ... form.Find("title") ...
//
// Uploads from outside never choose where they land: the client's file name
// is cut to its last component ("/" and "\" both cut), and a name that is not
// a valid file name (empty, "..", a dot-file, a name with a drive or other
// characters a file name may not hold, longer than 255 bytes) is replaced by a UUID, as every
// name is with UseUUID. A stored file is always a new file: when the name is
// taken, the upload goes under a UUID instead; nothing is ever overwritten.
// A part's header is read within the limits of a request header
// (kvModules::DefaultLimits): past them Read raises EmodRequestRefused (400).
// A body past MaxSize raises EmodRequestRefused (413); the upload being read
// then is removed.
//
// With TemporaryFiles the stored files live as long as the body: freeing it
// removes every file it stored that is still in place and not kept (Keep),
// so an answer that ignores or refuses the uploads leaves nothing behind. A
// file moved away is never touched, nor a new file that took its name.

#include "base/commons/kvDON.h"
#include "base/commons/kvParams.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

class TkvBufferStream;
class TkvMultipartData;

// One part: the pair's name is the form field's name, its value a string.
class TMPDItem : public TDON_Pair {
public:
    // The part gets an empty header.
    explicit TMPDItem(TDON_Parent* AParent);
    std::string ClassName() const override { return "TMPDItem"; }

    TkvHeader& Header() const { return *FHeader; }
    // Takes the header over; the previous one is freed.
    void SetHeader(std::unique_ptr<TkvHeader> AHeader);

    // Reads the part's content up to Delimiter (excluded) and hands it to
    // DoRead; True when Delimiter was found.
    bool Read(TkvBufferStream& Stream, std::string_view Delimiter);
    // Writes the content (DoWrite).
    void Write(TkvBufferStream& Stream);
    // Fills the header for writing: "Content-Disposition" and what the kind adds.
    void Prepare();

    // The body the part belongs to, when it has one.
    TkvMultipartData* Data() const;

protected:
    virtual void DoReadPrepare() {}
    virtual void DoReadUnPrepare() {}
    virtual void DoPrepare() {}
    virtual void DoWrite(TkvBufferStream& /*Stream*/) {}
    virtual void DoRead(const uint8_t* /*Buffer*/, Integer /*Count*/) {}

    // The value as a string node (made on first use) with its string type.
    TDON_String& StringValue(std::string_view StringType);

private:
    std::unique_ptr<TkvHeader> FHeader;
};

// A text field: its content is its value (string type "string").
class TMPDString : public TMPDItem {
public:
    explicit TMPDString(TDON_Parent* AParent);
    std::string ClassName() const override { return "TMPDString"; }

protected:
    void DoPrepare() override;
    void DoWrite(TkvBufferStream& Stream) override;
    void DoRead(const uint8_t* Buffer, Integer Count) override;
};

// An uploaded file: its value (string type "filename") is the stored file's
// full path, or its name alone with the body's ShortFileNames.
class TMPDFile : public TMPDItem {
public:
    explicit TMPDFile(TDON_Parent* AParent);
    ~TMPDFile() override;
    std::string ClassName() const override { return "TMPDFile"; }

    // The file name the client sent.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    // The stored file's path, whatever ShortFileNames says.
    std::string StoredPath() const;
    // The stored file stays when the body goes (its taker moved or owns it).
    void Keep() { FKept = true; }
    bool Kept() const { return FKept; }

protected:
    // Creates the folder and a new file (never one that exists).
    void DoReadPrepare() override;
    void DoReadUnPrepare() override;
    void DoPrepare() override;
    void DoWrite(TkvBufferStream& Stream) override;
    void DoRead(const uint8_t* Buffer, Integer Count) override;

private:
    friend class TkvMultipartData;
    // Sets the value to the stored name (with the folder unless ShortFileNames).
    void SetStoredName(const std::string& Name);
    // Removes the stored file when this part created it and it is still
    // the file at its path (not moved away, not replaced).
    void DiscardStoredFile();

    std::unique_ptr<TStream> FFileStream;
    std::string FFileName;
    bool FCreated = false;
    bool FKept = false;
    // The created file's identity.
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

// A block of memory sent as a part (writing only).
class TMPDMemoy : public TMPDItem {
public:
    using TMPDItem::TMPDItem;
    std::string ClassName() const override { return "TMPDMemoy"; }

    std::string FileName;
    std::string ContentType;
    TMemoryStream Memory;

protected:
    void DoPrepare() override;
    void DoWrite(TkvBufferStream& Stream) override;
};

class TkvMultipartData : public TDON_Object {
public:
    TkvMultipartData(const std::string& ABoundary, const std::string& AOutputPath, bool AUseUUID);
    explicit TkvMultipartData(TDON_Parent* AParent) : TDON_Object(AParent) {}
    // With TemporaryFiles, RemoveStoredFiles.
    ~TkvMultipartData() override;
    std::string ClassName() const override { return "TkvMultipartData"; }

    // The boundary token without the leading "--".
    std::string Boundary;
    // The folder where uploaded files are stored.
    std::string OutputPath;
    // A file part's value holds only the stored file's name.
    bool ShortFileNames = false;
    // Uploaded files are stored under a new UUID (32 hex digits) instead of
    // the client's name.
    bool UseUUID = false;
    // The stored files go with the body (see the top of this file).
    bool TemporaryFiles = false;
    // The most bytes Read takes (part headers, contents and delimiters); 0
    // takes any body.
    Int64 MaxSize = 0;

    // Reads a whole body; True when it ended with the closing delimiter.
    // False when the body does not start with the boundary line, or when a
    // part has no closing delimiter (that part is not added and its file is
    // removed; the parts before it stay).
    bool Read(TkvBufferStream& Stream);
    // Writes every part (each prepared by the caller) and the closing line.
    bool Write(TkvBufferStream& Stream);
    // The part named Name, else the part at the path Name ("." between levels).
    TMPDItem* Find(std::string_view Name) const;

    // The name an upload is stored under for the client's name ClientName.
    std::string StoredNameFor(std::string_view ClientName) const;
    // Removes every stored file that is still in place and not kept.
    void RemoveStoredFiles();

protected:
    // Lets a descendant make its own part for a header; nullptr here.
    virtual std::unique_ptr<TMPDItem> DoCreateItem(TkvBufferStream& /*Stream*/, const TkvHeader& /*Header*/) {
        return nullptr;
    }

private:
    friend class TMPDItem;
    std::unique_ptr<TMPDItem> CreateItem(TkvBufferStream& Stream);
    // Counts Count more bytes read; past MaxSize raises EmodRequestRefused 413.
    void CountRead(Int64 Count);

    Int64 FReadSize = 0;
};

namespace kvMultipartData {

// The boundary token of a "multipart/form-data; boundary=..." Content-Type
// (quotes removed); "" without one.
std::string BoundaryOf(const std::string& ContentType);

// The last component of a client's file name ("/" and "\" both cut) when it
// is a valid file name that is not hidden (no leading ".") and at most 255
// bytes; "" otherwise.
std::string SafeUploadName(std::string_view ClientName);

} // namespace kvMultipartData
