#pragma once

// What the notes pages write alike: icons with captions, state badges, the
// note-card style sheet, the actions menu of a note, and the three note
// actions (set state, toggle public, delete) with their checks.

#include "programs/utilityservice/home/vqHome.h"
#include "programs/utilityservice/notes/vqNotes.h"

#include "base/web/kvwMarkdownIt.h"

#include <functional>
#include <string>

namespace vqNotesWriting {

// <i class="bi Icon"></i> and the escaped caption.
std::string IconCaption(const std::string& Icon, const std::string& Caption);
// A note's date or time as HTML: one left-to-right run (dir="ltr"), so that a
// right-to-left page keeps "2026-12-28 05:04" in its order.
std::string DateHTML(TDateTime Value);
// The icon, the escaped caption and ": " when there is a caption, then the date.
std::string IconDate(const std::string& Icon, const std::string& Caption, TDateTime Value);
// The state's badge: class "badge text-bg-<colour>", caption notes.state.<state>.
std::string StateBadge(TkvwContext& Ctx, const std::string& State);
void WriteNoteCardStyle(TkvwContext& Ctx);
// The markdown options of notes and comments.
TMarkdownItOptions NoteMarkdownOptions();

// A button of an open actions menu that posts {"id": ID[, "state": State]}
// to URL (asking Confirm first when given).
std::string ActionItem(const std::string& Caption, const std::string& URL, const std::string& ID,
                       const std::string& State, const std::string& Confirm, bool Danger);
void BeginActionsMenu(TkvwContext& Ctx);
void EndActionsMenu(TkvwContext& Ctx);

struct TNoteActionURLs {
    std::string SetState;
    std::string Toggle;
    std::string Delete;
};
// The menu of a note the caller manages: edit, the state items, make
// private or public, delete.
void WriteNoteMenu(TkvwContext& Ctx, const TNoteInfo& Note, const TNoteActionURLs& URLs);

// The actions "setstate", "toggle" and "delete" of a page, each checking
// the page's caller; success redirects to AfterChange (given the note id) or
// AfterDelete.
void AddNoteActions(TkvwElement* Document, const TCustomSchema* Page,
                    std::function<std::string(TkvwContext&, const std::string&)> AfterChange,
                    std::function<std::string(TkvwContext&)> AfterDelete);

} // namespace vqNotesWriting
