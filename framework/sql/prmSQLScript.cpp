// The "^"-separated script buffer and the recent-SQL log.

#include "framework/sql/prmSQL.h"

#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstring>

namespace {

// The code unit at Index of the buffer's UTF-16 text.
char16_t UnitAt(const TprmBuffer& Buffer, Integer Index) {
    // Copying the two bytes avoids any demand on the alignment of the byte buffer. Index is not
    // checked, so callers keep it below the number of units.
    char16_t unit = 0;
    std::memcpy(&unit, Buffer.Memory() + static_cast<size_t>(Index) * 2, 2);
    return unit;
}

// The last unit of the comment that starts at Start ("--" to the end of its
// line, or "/*" to "*/"), or the unit before a separator inside it, which
// still ends the statement. A quote in a comment ("the parent's") opens no
// string, as the server reads it.
Integer CommentEnd(const TprmBuffer& Buffer, Integer Start, Integer Count, char16_t Separator) {
    const bool toLineEnd = UnitAt(Buffer, Start + 1) == u'-';
    for (Integer i = Start + 2; i < Count; ++i) {
        const char16_t unit = UnitAt(Buffer, i);
        // Stopping one unit short lets the loop in Next step onto the separator itself and end the
        // statement there.
        if (unit == Separator) return i - 1;
        if (toLineEnd ? unit == u'\n' : unit == u'/' && i > Start + 2 && UnitAt(Buffer, i - 1) == u'*') return i;
    }
    // A comment that is never closed runs to the end of the buffer.
    return Count - 1;
}

// Whether a comment starts at Index: "--" or "/*" outside a string.
bool CommentStarts(const TprmBuffer& Buffer, Integer Index, Integer Count) {
    if (Index + 1 >= Count) return false;
    const char16_t unit = UnitAt(Buffer, Index);
    const char16_t next = UnitAt(Buffer, Index + 1);
    return (unit == u'-' && next == u'-') || (unit == u'/' && next == u'*');
}

bool IsIntegerText(std::string_view Text) {
    // One leading minus is allowed, so "-7" passes, while "-", "+7" and the empty text do not.
    if (!Text.empty() && Text[0] == '-') Text.remove_prefix(1);
    if (Text.empty()) return false;
    for (char c : Text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// --- script buffer ---------------------------------------------------------------------

Integer TprmSQLScriptBuffer::CurrentStart() const {
    return FStatement < 0 ? 0 : FStatement;
}

const char16_t* TprmSQLScriptBuffer::Statement() const {
    // The pointer leads into the buffer and is not a copy. The text does not stop at the end of
    // the statement; its length is FStatementLen.
    if (FStatement < 0 || !Memory()) return nullptr;
    return reinterpret_cast<const char16_t*>(Memory()) + FStatement;
}

Integer TprmSQLScriptBuffer::StatementCount() const {
    const Integer count = CharCount();
    if (count == 0) return 0;
    Integer separators = 0;
    for (Integer i = 0; i < count; ++i)
        if (UnitAt(*this, i) == FSeparator) ++separators;
    return separators + 1;
}

// Blanks and line breaks do not count as content, so the line break that WriteSeparate adds does
// not make a statement. A tab or a comment does.
bool TprmSQLScriptBuffer::StatementIsEmpty() const {
    if (FStatement < 0) return true;
    for (Integer i = 0; i < FStatementLen; ++i) {
        const char16_t unit = UnitAt(*this, FStatement + i);
        if (unit != u' ' && unit != u'\r' && unit != u'\n') return false;
    }
    return true;
}

void TprmSQLScriptBuffer::First() {
    // The value -1 means that no statement has been chosen yet; it makes Next begin at unit 0
    // instead of skipping past a previous statement.
    FStatement = -1;
    FStatementLen = 0;
    Next();
}

void TprmSQLScriptBuffer::Next() {
    // The extra 1 steps over the separator. In "a^b" the starts are 0 and 2; the next call gives 0
    // + 2 + 1 + 1 = 4, which is past the 3 units, so Eof is true.
    FStatement = FStatement < 0 ? 0 : FStatement + FStatementLen + 1;
    FStatementLen = 0;
    const Integer count = CharCount();
    if (FStatement >= count) return;
    bool inQuotes = false;
    Integer i = FStatement;
    for (; i < count; ++i) {
        const char16_t unit = UnitAt(*this, i);
        // A doubled quote inside a string flips the flag twice and leaves it as it was. While it
        // is set, separators and comment marks are ordinary text, so 'a^b' is not split.
        if (unit == u'\'')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (unit == FSeparator)
            break;
        else if (CommentStarts(*this, i, count))
            i = CommentEnd(*this, i, count, FSeparator);
    }
    FStatementLen = i - FStatement;
}

bool TprmSQLScriptBuffer::Eof() const {
    // The start is compared, not the length, so an empty statement between two separators does not
    // end a loop over the script.
    return CurrentStart() >= CharCount();
}

std::string TprmSQLScriptBuffer::SQLStatement() const {
    // This test also covers a position before the first or past the last statement, so the copy
    // below has text to read. The text is returned with its surrounding blanks.
    if (StatementIsEmpty()) return {};
    std::u16string units(static_cast<size_t>(FStatementLen), u'\0');
    std::memcpy(units.data(), Memory() + static_cast<size_t>(FStatement) * 2, units.size() * 2);
    return rtl::Utf16ToUtf8(units);
}

void TprmSQLScriptBuffer::WriteSeparate() {
    Write(std::string_view(), FSeparator);
    Writeln();
}

void TprmSQLScriptBuffer::WriteSQLText(const TSQLText& vData, bool vComma) {
    Write(vData.View());
    if (vComma) Write(",");
}

std::string TprmSQLScriptBuffer::SqlLiteral(std::string_view vData) {
    return SqlLiteral(vData, prmSQL::Default_SQL_Engine());
}

std::string TprmSQLScriptBuffer::SqlLiteral(std::string_view vData, const TSQLEngine& Engine) {
    // An empty text and a missing value are the same here: both are written as null, never as an
    // empty string.
    return vData.empty() ? std::string("null") : prmSQL::SQLStr(vData, Engine).str();
}

void TprmSQLScriptBuffer::WriteSQLData(std::string_view vData, bool vComma) {
    WriteSQLText(TSQLText::Trusted(SqlLiteral(vData, Engine())), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(bool vData, bool vComma) {
    WriteSQLText(vData ? TSQLText("True") : TSQLText("False"), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(Integer vData, bool vComma) {
    WriteSQLText(prmSQL::SQLNumber(Int64(vData)), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(Int64 vData, bool vComma) {
    WriteSQLText(prmSQL::SQLNumber(vData), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(Currency vData, bool vComma) {
    WriteSQLText(prmSQL::SQLNumber(vData), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(double vData, bool vComma) {
    // The invariant settings keep the decimal sign a point. With a comma from the user's locale,
    // 1.5 would read as two values in a list.
    WriteSQLText(TSQLText::Trusted(rtl::FloatToStr(vData, rtl::InvariantFormatSettings())), vComma);
}

void TprmSQLScriptBuffer::WriteSQLData(TDateTime vData, bool vTime, bool vComma) {
    WriteSQLText(vTime ? prmSQL::DateTimeToSqlDateTime(vData) : prmSQL::DateToSqlDate(vData), vComma);
}

void TprmSQLScriptBuffer::WriteForeign(std::string_view vData, bool vComma) {
    // An empty id or "0" stands for no reference, and null keeps the foreign key from looking for
    // a row. "42" is written as a bare number, "A12" as a quoted string.
    if (vData.empty() || vData == "0")
        WriteSQLText("null", vComma);
    else if (IsIntegerText(vData))
        WriteSQLText(TSQLText::Trusted(std::string(vData)), vComma);
    else
        // An id that is not a number (a code, a GUID) is still a value.
        WriteSQLText(prmSQL::SQLStr(vData, Engine()), vComma);
}

void TprmSQLScriptBuffer::WriteForeign(Int64 vData, bool vComma) {
    WriteSQLText(vData == 0 ? TSQLText("null") : prmSQL::SQLNumber(vData), vComma);
}

void TprmSQLScriptBuffer::WriteForeign(Currency vData, bool vIsNull, bool vComma) {
    // Here the flag alone decides: a zero amount with vIsNull false is written as 0, unlike the
    // overload for Int64.
    WriteSQLText(vIsNull ? TSQLText("null") : prmSQL::SQLNumber(vData), vComma);
}

// --- recent-SQL log ----------------------------------------------------------------------

namespace {

constexpr std::string_view CRLF = "\r\n";

// Bytes of the text as UTF-16.
Integer Utf16Bytes(std::string_view Text) {
    return static_cast<Integer>(rtl::Utf16Length(Text) * 2);
}

std::string WithoutCarets(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (char c : Text)
        if (c != '^') result += c;
    return result;
}

// The start of Text holding at most Units UTF-16 code units, cut between characters.
std::string_view HeadOfUnits(std::string_view Text, size_t Units) {
    // Bytes and UTF-16 units are counted side by side, the length of a character being read from
    // its first byte. Four-byte characters take two units: with Units = 3, two letters followed by
    // such a character give just the two letters.
    size_t bytes = 0, units = 0;
    while (bytes < Text.size()) {
        const unsigned char lead = static_cast<unsigned char>(Text[bytes]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const size_t charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > Units || bytes + length > Text.size()) break;
        bytes += length;
        units += charUnits;
    }
    return Text.substr(0, bytes);
}

} // namespace

void TSQLRecent::Recent(std::string_view Str) {
    if (Str.empty()) return;
    const std::string head = std::string(Spacer) + std::string(CRLF) + std::string(CRLF);
    const std::string tail = std::string(CRLF) + std::string(CRLF);
    // The carets go before anything is measured, so the sizes and the length in the note refer to
    // the text without them: "a^b" counts as two characters.
    std::string statement = WithoutCarets(Str);
    std::lock_guard<std::mutex> lock(FLock);
    // Room is in bytes of UTF-16, like the limit and the recorded sizes. Head and tail are taken
    // off first so that the finished entry fits the limit as a whole.
    const Integer room = FLimit - Utf16Bytes(head) - Utf16Bytes(tail);
    if (Utf16Bytes(statement) > room) {
        // Longer than the whole log may be: keep its start, say so.
        const std::string note = "\r\n-- shortened from " + std::to_string(rtl::Utf16Length(statement)) + " characters";
        // The note is paid for out of the room, and the rest is halved to get units: room 900 and
        // a note of 80 bytes leave (900 - 80) / 2 = 410. The maximum prevents a negative count.
        const Integer keep = std::max<Integer>(0, room - Utf16Bytes(note)) / 2;
        statement = std::string(HeadOfUnits(statement, static_cast<size_t>(keep))) + note;
    }
    const std::string entry = head + statement + tail;
    const Integer size = Utf16Bytes(entry);
    // Space is made before the entry is written, and its size is recorded afterwards. The list of
    // sizes has to match the buffer entry for entry, or DropOldest would cut in the middle of one.
    DropOldest(size);
    Write(entry);
    FEntrySizes.push_back(size);
}

void TSQLRecent::WriteSpacer() {
    const std::string entry = std::string(Spacer) + std::string(CRLF) + std::string(CRLF);
    std::lock_guard<std::mutex> lock(FLock);
    // A spacer is an entry of its own, with its size recorded, so it is dropped whole like a
    // statement.
    const Integer size = Utf16Bytes(entry);
    DropOldest(size);
    Write(entry);
    FEntrySizes.push_back(size);
}

// Callers hold FLock already. The mutex is not recursive, so this method must neither lock it nor
// call Limit or GetAsString.
void TSQLRecent::DropOldest(Integer Needed) {
    if (Count() + Needed <= FLimit) return;
    // Dropping down to half the cap keeps the copying rare.
    const Integer target = std::max<Integer>(0, FLimit / 2 - Needed);
    Integer dropped = 0;
    while (!FEntrySizes.empty() && Count() - dropped > target) {
        dropped += FEntrySizes.front();
        FEntrySizes.pop_front();
    }
    // The remaining bytes are copied out before ClearData, because they lie in the buffer being
    // cleared. They are UTF-16 already and go back as raw bytes, without another conversion.
    const TBytes rest(Memory() + dropped, Memory() + Count());
    ClearData();
    if (!rest.empty()) TprmBuffer::Write(rest.data(), static_cast<Integer>(rest.size()));
}

std::string TSQLRecent::GetAsString() const {
    std::lock_guard<std::mutex> lock(FLock);
    return TprmBuffer::GetAsString();
}

Integer TSQLRecent::Limit() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FLimit;
}

void TSQLRecent::SetLimit(Integer Bytes) {
    std::lock_guard<std::mutex> lock(FLock);
    // A limit below 1024 bytes is raised to 1024. The call after it shortens a log that is now too
    // long at once, not at the next entry.
    FLimit = std::max<Integer>(Bytes, 1024);
    DropOldest(0);
}

void TSQLRecent::ClearLog() {
    std::lock_guard<std::mutex> lock(FLock);
    // Text and sizes are cleared under one lock, so no other thread can add an entry between the
    // two.
    ClearData();
    FEntrySizes.clear();
}

namespace prmSQL {

TSQLRecent& SQLRecent() {
    // Created on the first call and shared by all callers; C++ guarantees that simultaneous first
    // calls construct it once.
    static TSQLRecent recent;
    return recent;
}

void RecentSQL(std::string_view S) {
    SQLRecent().Recent(S);
}

void RecentSQL(const TStrings& vStrings) {
    RecentSQL(vStrings.Text());
}

void RecentSQL(IprmStrings& vStrings) {
    // An interface with no string list behind it is passed over without an entry in the log.
    if (TStrings* strings = vStrings.Strings()) RecentSQL(*strings);
}

} // namespace prmSQL
