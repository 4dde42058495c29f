#pragma once

// The notes web module (name and alias "notes"): the board at the module's
// root (query scope, state, q, page, limit), the pages "view", "edit" and
// "add" (query id), "apidoc", and the JSON API under "api" (vqNotesAPI).
// Stored note states are brought up to date when the module starts.
//
// Every page is a TSessionSchema: composed for a signed-in caller only, and
// its actions (built for every caller) check the caller themselves, so a
// post from an anonymous or cross-site request never writes. Texts that
// come from users (notes, comments, names, the search text) are escaped
// where written into the page; note and comment bodies travel as markdown
// sources inside script templates and are rendered, sanitised, in the
// browser, with raw HTML shown as text. Addresses carry query values URL-encoded.

#include "programs/utilityservice/home/vqHome.h"
#include "programs/utilityservice/notes/vqNotes.h"

#include <string>

class TNotesModule : public TkvwWebModule {
public:
    TNotesModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "TNotesModule"; }
    // Token, private path and cache folder from the core; the state migration.
    void Start() override;

protected:
    void InitItems() override;
};

// The side bar shared by every notes page.
class TNotesLayoutSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(TNotesLayoutSchema, "TNotesLayoutSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;
    void BuildSideBar(TkvwContext& Ctx) override;
};

// The board: the caller's notes as cards, with filters, a pager and the
// card actions "setstate", "toggle" and "delete".
class TNotesBoardSchema : public TNotesLayoutSchema {
    KVW_SCHEMA_CLASS(TNotesBoardSchema, "TNotesBoardSchema", TNotesLayoutSchema)
public:
    using TNotesLayoutSchema::TNotesLayoutSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void WriteBoard(TkvwContext& Ctx);
};

class TNotesAPIDocSchema : public TNotesLayoutSchema {
    KVW_SCHEMA_CLASS(TNotesAPIDocSchema, "TNotesAPIDocSchema", TNotesLayoutSchema)
public:
    using TNotesLayoutSchema::TNotesLayoutSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
};

// "view": one note with its actions and comments.
class TNotesViewSchema : public TNotesLayoutSchema {
    KVW_SCHEMA_CLASS(TNotesViewSchema, "TNotesViewSchema", TNotesLayoutSchema)
public:
    using TNotesLayoutSchema::TNotesLayoutSchema;

protected:
    void DoAccept(TkvwContext& Ctx, bool& Accept) override;
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;
    void BuildMessageCard(TkvwContext& Ctx, const std::string& AText, TItemStyle AStyle);
    void BuildEditCard(TkvwContext& Ctx, const TNoteInfo& ANote);
    void BuildComments(TkvwContext& Ctx, const TNoteInfo& ANote);

    std::string FNoteID;
};

// "edit": the text and public flag of a note.
class TNotesEditSchema : public TNotesViewSchema {
    KVW_SCHEMA_CLASS(TNotesEditSchema, "TNotesEditSchema", TNotesViewSchema)
public:
    using TNotesViewSchema::TNotesViewSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;
};

// "add": a new note to oneself or to another user.
class TNotesAddSchema : public TNotesLayoutSchema {
    KVW_SCHEMA_CLASS(TNotesAddSchema, "TNotesAddSchema", TNotesLayoutSchema)
public:
    using TNotesLayoutSchema::TNotesLayoutSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void BuildAddCard(TkvwContext& Ctx);
};

namespace vqNotesModule {

// The module's path without a trailing "/" ("/notes"), and the addresses of
// the pages.
std::string BasePath(const TkvwContext& Ctx);
std::string NotesURL(const TkvwContext& Ctx, const std::string& Suffix);
// The root with the request's raw query, so that the board comes back with
// its filters.
std::string NotesReturnURL(const TkvwContext& Ctx);
std::string NoteViewURL(const TkvwContext& Ctx, const std::string& ID);
std::string NoteEditURL(const TkvwContext& Ctx, const std::string& ID);

inline constexpr Integer DefaultBoardLimit = 30;

// The board's pager: page links carrying scope, state, q (URL-encoded) and
// a limit other than the default.
std::string PagerHTML(const TkvwContext& Ctx, const std::string& Scope, const std::string& State, const std::string& Q,
                      Integer Page, Integer Limit, Integer Total);

} // namespace vqNotesModule
