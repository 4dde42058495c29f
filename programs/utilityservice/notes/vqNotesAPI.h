#pragma once

// The notes JSON API, the schema "api" of the notes module:
//
//   auth              GET status, POST log-in {username, password}
//   notes             GET list (?scope=mine|public|visible|all&state&q&since&page&limit),
//                     POST create {note, to, public}
//   note/<id>         GET (with comments), POST/PUT change {note, public, state}, DELETE
//   comments/<id>     GET/POST on a note id, PUT/DELETE on a comment id
//   updates?since=    GET notes and comments changed since a Unix time
//
// Every answer is HTTP 200 with JSON: {"state": "ok", ...}, or the error
// envelope {"type": "error", "state": "<code>", "message": ...}. OPTIONS
// answers 204 before any check. Commands compare without case; the id of
// note and comments is the path's rest, else the member or query "id".
// Members that a command does not know are ignored; a body that is no JSON
// object carries no members, so it meets the command's own "required"
// refusal and nothing is written.

#include "programs/utilityservice/vqCore.h"

#include "base/web/kvWebElements.h"

#include <string>
#include <string_view>

class TNSAPISchema : public TkvwSchema {
    KVW_SCHEMA_CLASS(TNSAPISchema, "TNSAPISchema", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;

protected:
    void DoExecute(TkvwContext& Ctx, bool& Result) override;
};

namespace vqNotesAPI {

// The caller of a request (API key, session cookie or bearer token); false
// for an anonymous request or an unknown token.
bool GetNotesUser(const TkvwContext& Ctx, TSessionData& AUser);

// The posted member as trimmed text, else the query parameter, trimmed.
std::string RequestValue(const TkvwContext& Ctx, std::string_view Name);
// The posted member (Boolean true, or "true", "1", "on", "yes"), else the
// query parameter tested against the same words.
bool RequestBool(const TkvwContext& Ctx, std::string_view Name);
// A query parameter, trimmed ("" when missing).
std::string QueryValue(const TkvwContext& Ctx, std::string_view Name);
// A query parameter as an integer (Def when missing or not a number).
Integer QueryInteger(const TkvwContext& Ctx, std::string_view Name, Integer Def);

} // namespace vqNotesAPI
