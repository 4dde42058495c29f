#pragma once

// The documents import (part of the unit vqrClasses; include
// "modules/documents/vqrClasses.h"): TDocumentsParser, kind 1 of the
// framework's text import, its layouts kept in "Parsers".
//
// Each line is one document: its "DocCode" (else its "DocName") finds it
// among the documents of the target kind (the parameter "Muniment") that the
// user may see (levels and departments); a found document is updated, its
// kind, parent, element and type left as they were; another one is made in
// the target kind under "Document", with "Element" and "DocType" (0 stored
// as none). Its "Dsc<id>" columns become its values of those descriptors at
// its current version: a value already stored keeps its number and is
// overwritten, a new one is numbered by its column's position. Documents of
// other kinds or out of the user's sight are never touched. The import runs
// in one transaction: a failing line rolls the whole file back.
//
// The lines go to the server at once: each line is copied into a staging
// table of the session (COPY), and when the file is read the documents are
// found, updated and made by a few set-based statements. A key that recurs
// in the file makes or finds one document, which takes the values of its
// last line (as if each line updated what the one before made); lines
// without a key each make a document of their own. A file whose every key
// is its own and that fills no descriptor is written straight from the
// staging table (the found documents updated, the others made, one statement
// each); otherwise the documents are first gathered from their lines.

#include "core/model/vqeClasses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TkvcPGCopy;
class TkvcPGTransaction;
class TprmParserItem;
class TvqeDescriptorsList;

class TDocumentsParser : public TvqeCustomParser {
public:
    TDocumentsParser();
    ~TDocumentsParser() override;
    std::string ClassName() const override { return "TDocumentsParser"; }
    static const TPropTable Table;

    // The kind's number in the saved layouts.
    static constexpr Integer sClassing = 1;

protected:
    // The key item is that of "DocCode", else of "DocName"; without either
    // the import does not run (false) and nothing is started. Then the
    // inherited step starts the transaction, the staging table is made and
    // its copy opened. Raises on a database other than PostgreSQL.
    bool DoBeginChops() override;
    Integer DoGetClassing() const override { return sClassing; }
    // "DocName", "DocCode" (tag 1) and "Dsc<id>" (tag 2, id the
    // descriptor's) for each descriptor of archives, in ascending id.
    void DoInitFields() override;
    // A completed file is written from the staging table, then the
    // inherited step (commit or roll back); an unfinished copy is abandoned.
    void DoEndChops(bool vCompleted) override;
    // Copies the line into the staging table; a descriptor amount that is
    // no number raises.
    void HandleChops(const std::string& vStr) override;

private:
    void WriteDocuments(TkvcPGTransaction& vTransaction);
    // True when no two lines' keys may be the same (their hashes all differ).
    bool KeysDiffer();
    void FreeCommands();

    TprmParserItem* FKeyItem = nullptr;
    // The columns of "Documents" the layout fills and the item each takes its
    // value from (the last of its name); the descriptor items in layout order.
    std::vector<std::string> FColumns;
    std::vector<const TprmParserItem*> FColumnItems;
    std::vector<const TprmParserItem*> FDscItems;
    std::unique_ptr<TkvcPGCopy> FCopy;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    Integer FLine = 0;
    // The hash of each line's key that is not empty.
    std::vector<std::uint64_t> FKeyHashes;
};

namespace vqrClasses {
// Registers TDocumentsParser with the framework's parsers (the library's registrar calls it once).
void RegisterParsers();
} // namespace vqrClasses
