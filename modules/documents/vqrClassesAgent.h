#pragma once

// The documents agent and the documents info provider: part of the unit
// vqrClasses; include "modules/documents/vqrClasses.h".
//
// TvqrAgent gives every documents screen one place for its small database
// questions and commands. The library registers no agent class: the archives
// plug-in registers its descendant, and the session makes one per log-in in
// priority order (10). Documents, attachments and stage items have 64-bit
// ids, kinds, types, levels and departments 32-bit ones. While open it is the process-wide documents agent
// (vqrAgent). Every statement runs on a new command of the session's
// transaction with its values bound; an id of 0 sends no query and answers
// the empty value (0, false, ""), as does a query without a row. Database
// errors propagate to the calling screen. Main thread only.

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/toolkit/tkTypes.h"

#include <string>
#include <vector>

class TArchivesMuniment;
class TSQLGather;
class TSQLName;

class TvqrAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TvqrAgent"; }

    static Integer Priority() { return 10; }
    // Registers the element archive manager (TElmArchiveManager).
    static void InitSeeds(TSeedItems* vSeeds);

    // The base's, then this agent becomes (DoOpen) or stops being (DoClose)
    // the process-wide documents agent.
    void DoOpen(TvqeSession* vSession) override;
    void DoClose(TvqeSession* vSession) override;
    // Carries the element archives of vSource into the new database vTarget,
    // after the base: the element attachments ("Elements", with stored
    // bytes), then the documents of the element archive kinds ("Archives"
    // kinds of sub-GUID "Elements"), each keeping its id and parent, at
    // version 0 with the descriptor values of its current version and its own
    // attachments. Stored bytes are copied to vTarget's store and the copies
    // point at the new keys; their search data is left to be indexed anew.
    // Then vTarget's sequences are moved past the ids kept. A file whose
    // bytes cannot be copied stops the round with "Missing Element[%d] OID"
    // (its owner's id); any failure logs the SQL of the failing commands and
    // propagates, leaving vTarget's transaction to the caller. vParams is not
    // read.
    void DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) override;

    // --- look-ups
    // The storage key of the attachment.
    std::string LookupAttOID(Int64 vID);
    // The document's first attachment of its own (AttGuid 'Documents', type 0), by id.
    Int64 LookupDocAttachment(Int64 vID);
    Integer LookupDocDepartment(Int64 vID);
    Integer LookupDocMuniment(Int64 vID);
    Integer LookupDocVersion(Int64 vID);
    // Whether the document has child documents.
    bool LookupDocIsBook(Int64 vID);
    // The DctGroup of the document's type, and of a type.
    Integer LookupDocGroup(Int64 vID);
    Integer LookupTypeGroup(Integer vID);
    // The type's allowed file extensions (DctExtension).
    std::string LookupExtensions(Integer vID);
    TColor LookupSignColor(Integer vID);

    // --- commands (the stored bytes of an attachment are not touched)
    void DeleteAttachment(Int64 vID);
    // A name sets AttCaption; an empty one clears it and vName receives the
    // attachment's AttName, which shows again.
    void RenameAttachment(Int64 vID, std::string& vName);
    void DeleteDocStageItem(Int64 vID);
    // The next code under the parent (fnNewDocCode; 0 asks for a root code);
    // "01" when the function gives no row.
    std::string NewDocCode(Int64 vParent);
    // A new archive version (procNewArcVersion); 0 when no row.
    Cardinal NewVersion();
    // The names of the document and its ancestors, the document first,
    // joined by a backslash; "" without a document.
    std::string DocPath(Int64 vID);

    // --- scope of document queries
    // Keeps the documents of vGather (a statement over "Documents") that,
    // with all their ancestors, carry no level or one the user may see: his
    // own for a level-limited user, else those numbered up to his level's.
    // Nothing for an administrator or without levels.
    void AppendDocLevels(TSQLGather& vGather) const;
    // For a user with a departments group, an inner join "dpt" keeping the
    // rows whose vField is one of the group's elements.
    void FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const;
    // The document types the user may see, indexed by id (Name, Hit 1).
    TKeyArray BuildDocTypesArr();

    // --- archive templates: document trees whose root has a DocTemplateName
    // One entry per template: Name = DocTemplateName, Data = DocID, Hit 1.
    TKeyArray EnumArcTemplates();
    // Copies the template's tree under the document vID, parents before
    // children, the root named vName; every copy gets vMun, vElement and the
    // original's type, level and department (0 stored as null), but neither
    // code nor template name. The new root's id; 0, with nothing written,
    // when the template does not exist. Runs on the caller's transaction.
    Int64 InsertArcTemplate(Int64 vTemplate, Int64 vID, Integer vMun, Integer vElement, const std::string& vName);

    // --- check-out locks (MunLocks, written only by the database functions)
    // Whether the logged-in user now holds the record (procUserLockMuniment).
    bool UserLockMuniment(Integer vMun, Int64 vID, const std::string& vName);
    // Releases the logged-in user's check-out (procUserUnLockMuniment).
    bool UserUnLockMuniment();
    // Whether the record's lock belongs to the logged-in user.
    bool UserCheckMunLocked(Integer vMun, Int64 vID);

    // The journal family of the journal as integer array text ("{12,40,41}").
    std::string EnumWorkflowJurnals(Int64 vJur);
    // The session's archives kind of that id; nullptr for 0, an unknown id or another kind.
    TArchivesMuniment* Muniments(Integer vID) const;
    // Raises "evntShowInfo" ("Name" = "Documents", "UID" = vID), then
    // "evntShowImages" ("Guid" = "Documents", "RefID" = vID); nothing for 0.
    void ShowInfo(Int64 vID) const;
};

// The information panel of a document: "Documents".
class TvqrInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TvqrInfoProvider"; }

protected:
    std::string DoGetName() const override { return "Documents"; }
    // vKey is the document's id: its name, path, user, first attachment and
    // size, the count and size of its subtree's attachments, then its
    // descriptor values of its version. Nothing without the open agent.
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override;
};

// The open documents agent; nullptr between sessions.
TvqrAgent* vqrAgent();

namespace vqrClasses {
// The descriptor families of documents: {"Archives"}.
std::vector<std::string> DscSetArchives();
} // namespace vqrClasses
