#pragma once

// Attachment text indexing: the extractors, by file extension, of the text
// that the session stores with an attachment for the text search. The
// session's attachments run them; the documents module registers them.

#include "platform/rtl/rtlStreams.h"

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Extracts the text of one kind of file for the attachments' text search.
// The documents module registers one class per extension.
class TvqrIndexer {
public:
    explicit TvqrIndexer(std::string vExtension) : FExtension(std::move(vExtension)) {}
    virtual ~TvqrIndexer() = default;
    TvqrIndexer(const TvqrIndexer&) = delete;
    TvqrIndexer& operator=(const TvqrIndexer&) = delete;

    // Lower case, with its dot (".txt").
    const std::string& Extension() const { return FExtension; }
    // The text of the file in vStream, read from its start; vName is the
    // file's name without folder and extension. "" here.
    virtual std::string ExtractText(const std::string& vName, TStream& vStream);
    // vText without its NUL characters.
    static std::string FixText(std::string_view vText);

private:
    std::string FExtension;
};

// Makes an extractor for an extension.
using TvqrIndexerClass = std::function<std::unique_ptr<TvqrIndexer>(const std::string& Extension)>;

// The extractors by extension. Extraction runs on the caller's thread (no
// worker threads are started; Stop has nothing to end). Thread-safe.
class TvqrIndexing {
public:
    // vExtension in any case, with or without its dot; a second registration
    // of an extension replaces the first.
    void RegisterIndexer(const std::string& vExtension, TvqrIndexerClass vClass);
    template <std::derived_from<TvqrIndexer> T> void RegisterIndexer(const std::string& vExtension) {
        RegisterIndexer(vExtension, [](const std::string& Extension) { return std::make_unique<T>(Extension); });
    }
    void UnregisterIndexer(const std::string& vExtension);
    // The class of the extension; an empty function when none is registered.
    TvqrIndexerClass GetIndexer(const std::string& vExtension) const;
    // The text of vStream by a new extractor of the extension's class, freed
    // after; "" when none is registered. An extractor that raises is logged
    // and gives "". The stream is left at its start.
    std::string ExtractText(const std::string& vName, const std::string& vExtension, TStream& vStream) const;
    // Ends the indexing workers: there are none.
    void Stop() {}

    // ".txt" of "TXT", ".TXT" or ".txt"; "" for "" and ".".
    static std::string NormalExtension(std::string_view vExtension);

private:
    mutable std::mutex FLock;
    std::vector<std::pair<std::string, TvqrIndexerClass>> FItems;
};

TvqrIndexing& vqrIndexing();

class TkvcSQLTransaction;

namespace vqeSessions {
// vText as the attachments' search vectors are made of it (the English
// configuration over the text with each Arabic word also without its
// article), cut at a word's end to what one vector holds; a cut is logged
// with vName. What InsertAttachemnt indexes, for code that indexes again.
std::string AttachmentSearchText(TkvcSQLTransaction& vTransaction, std::string_view vText, const std::string& vName);
} // namespace vqeSessions
