// A save the database refused, told in the user's language (part of the unit
// vqeDBCtrls). The database layer raises the server's own text, in the
// server's language and naming tables and constraints; the user gets the
// kind of refusal from the language store, and the raw text stays in the log
// (TvqeJournalForm::DoPostErrorText).

#include "core/screens/vqeDBCtrls.h"

#include "framework/engines/prmLangs.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// The message keys of the language store, one per kind of refusal.
constexpr std::string_view MsgDbMissingReference = "screens->msgDbRefusedMissingReference";
constexpr std::string_view MsgDbStillReferenced = "screens->msgDbRefusedStillReferenced";
constexpr std::string_view MsgDbDuplicate = "screens->msgDbRefusedDuplicate";
constexpr std::string_view MsgDbRequired = "screens->msgDbRefusedRequired";
constexpr std::string_view MsgDbCheck = "screens->msgDbRefusedCheck";
constexpr std::string_view MsgDbOutOfRange = "screens->msgDbRefusedOutOfRange";
constexpr std::string_view MsgDbConflict = "screens->msgDbRefusedConflict";
constexpr std::string_view MsgDbLostConnection = "screens->msgDbRefusedLostConnection";

bool Holds(std::string_view vText, std::string_view vPart) {
    return vText.find(vPart) != std::string_view::npos;
}

// The name in double quotes after vMark ("... check constraint \"name\"").
std::string QuotedAfter(std::string_view vText, std::string_view vMark) {
    const size_t at = vText.find(vMark);
    if (at == std::string_view::npos) return {};
    const size_t open = vText.find('"', at + vMark.size());
    if (open == std::string_view::npos) return {};
    const size_t close = vText.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(vText.substr(open + 1, close - open - 1));
}

// The first line of the server's message, without its level ("ERROR:  ").
std::string FirstLine(std::string_view vText) {
    const size_t level = vText.find("ERROR:");
    if (level != std::string_view::npos) vText.remove_prefix(level + 6);
    while (!vText.empty() && vText.front() == ' ')
        vText.remove_prefix(1);
    return std::string(vText.substr(0, vText.find('\n')));
}

} // namespace

std::string vqeDBCtrls::DatabaseRefusalText(std::string_view vRaw) {
    if (vRaw.starts_with("Postgre lost connection")) return prmLangs::_(MsgDbLostConnection);
    if (!vRaw.starts_with("Postgre command:")) return {};
    // The SQLSTATE classes the server words as below (23503, 23505, 23502,
    // 23514, 22003/22001, 40P01/40001/55P03).
    if (Holds(vRaw, "violates foreign key constraint"))
        return prmLangs::_(Holds(vRaw, "update or delete on table") ? MsgDbStillReferenced : MsgDbMissingReference);
    if (Holds(vRaw, "violates unique constraint") || Holds(vRaw, "duplicate key value"))
        return prmLangs::_(MsgDbDuplicate);
    if (Holds(vRaw, "violates not-null constraint")) return prmLangs::_(MsgDbRequired);
    if (Holds(vRaw, "violates check constraint"))
        return prmLangs::_(MsgDbCheck,
                           std::vector<FormatArg>{FormatArg(QuotedAfter(vRaw, "violates check constraint"))});
    if (Holds(vRaw, "out of range") || Holds(vRaw, "numeric field overflow") || Holds(vRaw, "value too long"))
        return prmLangs::_(MsgDbOutOfRange);
    if (Holds(vRaw, "deadlock detected") || Holds(vRaw, "could not serialize access") ||
        Holds(vRaw, "could not obtain lock") || Holds(vRaw, "lock timeout"))
        return prmLangs::_(MsgDbConflict);
    // A refusal the schema's own functions raise (a voucher that does not
    // balance) is worded for the user already, in the log-in's language.
    if (Holds(vRaw, "PL/pgSQL function") && Holds(vRaw, "at RAISE")) return FirstLine(vRaw);
    return {};
}
