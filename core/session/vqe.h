#pragma once

// Small services of the ERP core that need no session: the element summary
// and activity request records, look-ups on a caller's transaction, and the
// captions and colours of held documents.
//
// Table and column names given to the look-ups must be plain identifiers
// ([A-Za-z_][A-Za-z0-9_]*); they are quoted by the dialect. Anything else
// raises ESQLTextError before a statement is built. Keys and values are
// always bound parameters.

#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

// The record of an "Elements" row (core/session/vqeElements.h), which the
// session's LookupElement fills.
struct TElementsRec;

// An element in brief, as LookupElmInfo reads it from "Elements".
struct TElmInfo {
    Integer ID = 0;
    bool IsBook = false;
    Integer Parent = 0;
    std::string Name;
    std::string Code;
    Integer Department = 0;
};

// What an activity is about: a record of a kind (Guid) by id or uid.
struct TvqeActivityData {
    std::string Guid;
    Int64 ID = 0;
    std::string UID;
    Integer Number = 0;
    std::string Text;

    // A kind and an id or a uid.
    bool IsValid() const { return !Guid.empty() && (ID != 0 || !UID.empty()); }
    // "[<ID>] <Text>".
    std::string Title() const;
};

namespace vqe {

// The name quoted by the default dialect; raises ESQLTextError for an empty
// name or one that is not an identifier.
TSQLText SQLIdent(std::string_view vName);

// select "<vColumn>" from "<vTable>" where "<vKeyColumn>" = ?Key: the first
// row's column as text; "" for key 0 (nothing run), no row or null.
std::string LookupFieldText(TkvcSQLTransaction& vTransaction, const std::string& vColumn, const std::string& vTable,
                            const std::string& vKeyColumn, Int64 vKey);

// Whether the e-invoice agent of that UUID holds production credentials (a
// non-empty "EnvgProduction"); false for an empty UUID or an unknown agent.
bool ZatcaIsProduction(TkvcSQLTransaction& vTransaction, const std::string& vAgentUUID);

// The caption and colour (a TColor: maroon 128, green 32768) of a held or
// free document.
std::string HoldStr(bool vHeld);
Integer HoldColor(bool vHeld);

// The caption of a chat action code ("chtlAction" of "ChatLog"): no action
// has a caption yet, so every code reads as its decimal number.
std::string ChatActionStr(Integer vAction);

// The length of the codes TvqeSession::NewCodeID makes (64 random bits).
inline constexpr Integer NewCodeLength = 16;

// The integer array text of one id, "{<id>}"; "" for 0.
std::string StringArray(Int64 vID);

} // namespace vqe
