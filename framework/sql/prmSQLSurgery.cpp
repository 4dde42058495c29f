// Surgery on finished select texts: the extent of a clause, and its
// where-condition or order-by list replaced or extended. The texts are read
// with our own tokenizer, so a keyword inside quotes, quoted names, comments,
// dollar-quoted text, brackets (sub-selects) or a longer word is no section.

#include "framework/sql/prmSQL.h"

#include "framework/sql/prmSQLChecks.h"

#include "platform/rtl/rtlUnicode.h"

#include <cctype>

namespace {

bool IsWordChar(char C) {
    const auto c = static_cast<unsigned char>(C);
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

bool SameWord(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i])))
            return false;
    return true;
}

// Past the text quoted by Quote from Pos (on the opening quote); a doubled
// quote is one character of the text, and with Backslash a backslash escapes.
size_t SkipQuoted(std::string_view SQL, size_t Pos, char Quote, bool Backslash) {
    size_t i = Pos + 1;
    while (i < SQL.size()) {
        if (Backslash && SQL[i] == '\\') {
            i += 2;
            continue;
        }
        if (SQL[i] == Quote) {
            if (i + 1 < SQL.size() && SQL[i + 1] == Quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return SQL.size();
}

// The end of "$tag$ ... $tag$" from Pos (on the first "$"), or npos when no
// dollar quote starts there.
size_t SkipDollarQuoted(std::string_view SQL, size_t Pos) {
    size_t i = Pos + 1;
    if (i < SQL.size() && std::isdigit(static_cast<unsigned char>(SQL[i]))) return std::string_view::npos;
    while (i < SQL.size() && SQL[i] != '$' && (std::isalnum(static_cast<unsigned char>(SQL[i])) || SQL[i] == '_'))
        ++i;
    if (i >= SQL.size() || SQL[i] != '$') return std::string_view::npos;
    const std::string_view tag = SQL.substr(Pos, i - Pos + 1);
    const size_t close = SQL.find(tag, i + 1);
    return close == std::string_view::npos ? SQL.size() : close + tag.size();
}

TSQLToken KeywordOf(std::string_view Word) {
    struct TKeyword {
        std::string_view Word;
        TSQLToken Token;
    };
    static constexpr TKeyword keywords[] = {
        {"select", stSelect}, {"from", stFrom},   {"where", stWhere},  {"having", stHaving}, {"union", stUnion},
        {"plan", stPlan},     {"limit", stLimit}, {"offset", stLimit}, {"fetch", stLimit},
    };
    for (const TKeyword& k : keywords)
        if (SameWord(Word, k.Word)) return k.Token;
    return stWord;
}

bool IsSection(TSQLToken Token) {
    return (Token >= stSelect && Token <= stForUpdate) || Token == stLimit;
}

// Byte offsets of the section, as GetSqlSectionRange gives them in characters.
bool SectionRange(std::string_view SQL, TSQLToken Section, size_t& Start, size_t& End) {
    size_t pos = 0;
    Integer depth = 0;
    TSQLToken token = stUnknown;
    bool found = false;
    while (true) {
        const size_t before = pos;
        (void)prmSQL::NextSQLToken(SQL, pos, token, depth);
        if (token == stEnd) break;
        if (!IsSection(token)) continue;
        // The token's first character: blanks before it were skipped.
        size_t at = before;
        while (at < SQL.size() && std::isspace(static_cast<unsigned char>(SQL[at])))
            ++at;
        if (!found && token == Section) {
            found = true;
            Start = at;
        } else if (found && token != Section) {
            End = at;
            return true;
        }
    }
    End = SQL.size();
    return found;
}

std::string Trim(std::string_view Text) {
    return std::string(prmSQLChecks::Trimmed(Text));
}

// True when one bracket pair encloses the whole condition ("(a) or (b)" is not).
bool EnclosedInBrackets(std::string_view Condition) {
    if (Condition.empty() || Condition.front() != '(') return false;
    size_t pos = 0;
    Integer depth = 0;
    TSQLToken token = stUnknown;
    while (true) {
        (void)prmSQL::NextSQLToken(Condition, pos, token, depth);
        if (token == stEnd) return false;
        if (depth == 0) return Trim(Condition.substr(pos)).empty();
    }
}

// A condition with an "or" outside brackets, which "and" would bind into.
bool HasTopLevelOr(std::string_view Condition) {
    size_t pos = 0;
    Integer depth = 0;
    TSQLToken token = stUnknown;
    while (true) {
        const std::string text = prmSQL::NextSQLToken(Condition, pos, token, depth);
        if (token == stEnd) return false;
        if (token == stWord && depth == 0 && SameWord(text, "or")) return true;
    }
}

} // namespace

namespace prmSQL {

std::string NextSQLToken(std::string_view SQL, size_t& Pos, TSQLToken& Token, Integer& Depth) {
    while (Pos < SQL.size() && std::isspace(static_cast<unsigned char>(SQL[Pos])))
        ++Pos;
    if (Pos >= SQL.size()) {
        Token = stEnd;
        return {};
    }
    const size_t start = Pos;
    const char c = SQL[Pos];
    const char next = Pos + 1 < SQL.size() ? SQL[Pos + 1] : '\0';
    auto take = [&](size_t End, TSQLToken Kind) {
        Pos = End;
        Token = Kind;
        return std::string(SQL.substr(start, End - start));
    };
    if (c == '-' && next == '-') {
        const size_t eol = SQL.find('\n', Pos);
        return take(eol == std::string_view::npos ? SQL.size() : eol, stComment);
    }
    if (c == '/' && next == '*') {
        const size_t close = SQL.find("*/", Pos + 2);
        return take(close == std::string_view::npos ? SQL.size() : close + 2, stComment);
    }
    if (c == '\'') return take(SkipQuoted(SQL, Pos, '\'', false), stString);
    if ((c == 'E' || c == 'e') && next == '\'') return take(SkipQuoted(SQL, Pos + 1, '\'', true), stString);
    if (c == '"') return take(SkipQuoted(SQL, Pos, '"', false), stQuotedName);
    if (c == '`') return take(SkipQuoted(SQL, Pos, '`', false), stQuotedName);
    if (c == '[') {
        const size_t close = SQL.find(']', Pos);
        return take(close == std::string_view::npos ? SQL.size() : close + 1, stQuotedName);
    }
    if (c == '$') {
        const size_t end = SkipDollarQuoted(SQL, Pos);
        if (end != std::string_view::npos) return take(end, stString);
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t end = Pos;
        while (end < SQL.size() && (std::isalnum(static_cast<unsigned char>(SQL[end])) || SQL[end] == '.'))
            ++end;
        return take(end, stNumber);
    }
    if (IsWordChar(c)) {
        size_t end = Pos;
        while (end < SQL.size() && IsWordChar(SQL[end]))
            ++end;
        const std::string word(SQL.substr(start, end - start));
        Pos = end;
        Token = Depth == 0 ? KeywordOf(word) : stWord;
        if (Token != stWord) return word;
        // Two-word keywords are one token.
        const bool group = SameWord(word, "group"), order = SameWord(word, "order"), forWord = SameWord(word, "for");
        if (Depth == 0 && (group || order || forWord)) {
            size_t p = Pos;
            TSQLToken t = stUnknown;
            Integer d = 1; // the second word is read as a plain word
            std::string second;
            do
                second = NextSQLToken(SQL, p, t, d);
            while (t == stComment);
            if (t == stWord && SameWord(second, forWord ? "update" : "by")) {
                Pos = p;
                Token = group ? stGroupBy : order ? stOrderBy : stForUpdate;
                return std::string(SQL.substr(start, p - start));
            }
        }
        return word;
    }
    if (c == '(') ++Depth;
    if (c == ')' && Depth > 0) --Depth;
    return take(Pos + 1, stSymbol);
}

std::string RemoveReserved(std::string_view Str, std::string_view Reserved) {
    std::string result = Trim(Str);
    const size_t n = Reserved.size();
    if (result.size() > n && result[n] == ' ' && SameWord(std::string_view(result).substr(0, n), Reserved))
        result.erase(0, n + 1);
    return result;
}

bool GetSqlSectionRange(std::string_view SQL, TSQLToken Section, Integer& StartPos, Integer& EndPos) {
    size_t start = 0, end = 0;
    if (!SectionRange(SQL, Section, start, end)) return false;
    // Counted as the rtl decodes the text (an ill-formed sequence is one
    // replacement character), so both offsets stay within its UTF-16 length.
    StartPos = static_cast<Integer>(rtl::ByteToUtf16Offset(SQL, start));
    EndPos = static_cast<Integer>(rtl::ByteToUtf16Offset(SQL, end));
    return true;
}

TSQLText ChangeWhereSql(const TSQLText& SQL, const TSQLText& Where, bool Replace) {
    const std::string_view sql = SQL.View();
    std::string where = RemoveReserved(Where.View(), "WHERE");
    size_t start = 0, end = 0;
    if (!SectionRange(sql, stWhere, start, end)) {
        if (where.empty() || !SectionRange(sql, stFrom, start, end)) return SQL;
        return TSQLText::Trusted(std::string(sql.substr(0, end)) + " WHERE " + where + " " +
                                 std::string(sql.substr(end)));
    }
    const std::string before(sql.substr(0, start)), after(sql.substr(end));
    if (Replace) return TSQLText::Trusted(before + (where.empty() ? " " : " WHERE " + where + " ") + after);
    if (where.empty()) return SQL;
    std::string old = RemoveReserved(sql.substr(start, end - start), "WHERE");
    if (!old.empty()) {
        // Brackets keep "a or b" from binding into the "and" that follows.
        if (!EnclosedInBrackets(old)) old = "(" + old + ")";
        old += " AND ";
        if (HasTopLevelOr(where)) where = "(" + where + ")";
    }
    return TSQLText::Trusted(before + " WHERE " + old + where + " " + after);
}

TSQLText ChangeOrderBySql(const TSQLText& SQL, const TSQLText& Order) {
    const std::string_view sql = SQL.View();
    std::string_view order = Order.View();
    if (order.size() >= 8 && SameWord(order.substr(0, 8), "ORDER BY")) order.remove_prefix(8);
    const std::string list = Trim(order);
    size_t start = 0, end = 0;
    if (SectionRange(sql, stOrderBy, start, end)) {
        // An empty list drops the section: "order by" alone is no SQL.
        if (list.empty()) return TSQLText::Trusted(std::string(sql.substr(0, start)) + std::string(sql.substr(end)));
        return TSQLText::Trusted(std::string(sql.substr(0, start)) + "order by " + list + " " +
                                 std::string(sql.substr(end)));
    }
    if (list.empty()) return SQL;
    // After the last of the sections that an order by follows.
    size_t anchor = std::string_view::npos;
    for (TSQLToken section : {stFrom, stWhere, stGroupBy, stHaving})
        if (SectionRange(sql, section, start, end) && (anchor == std::string_view::npos || end > anchor)) anchor = end;
    if (anchor == std::string_view::npos) return SQL;
    return TSQLText::Trusted(std::string(sql.substr(0, anchor)) + " order by " + list + " " +
                             std::string(sql.substr(anchor)));
}

} // namespace prmSQL
