/*
 * Stores typed settings as text rows in a database table, and reads, completes and formats dates
 * typed day first. The typed reads and writes of a setting go through ReadString and WriteString,
 * which share three prepared commands for select, insert and update; section lists and deletes
 * build a new command per call. AfterConstruction must have run before settings are used, because
 * it fixes the table name and the existence flag that guard them. The date routines cut a text
 * into pieces at its first non-digit, fill gaps from a reference date and bring the parts into
 * range.
 */
#include "framework/database/kvHelpers.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstdlib>

// --- TprmCustomDBIni ------------------------------------------------------------------------------

namespace {

// Tests ASCII ranges, so the locale has no say; an empty name fails and a leading digit passes.
// Names accepted here go into SQL text as they are, where a space or a quote would change the
// statement.
bool IsPlainName(std::string_view Name) {
    bool plain = !Name.empty();
    for (const char c : Name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    return plain;
}

// Two digits per byte, high half first: 0x1F gives "1F" through digits[1] and digits[15]. BytesOf
// turns the text back.
std::string HexOf(const TBytes& Bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(Bytes.size() * 2);
    for (const Byte b : Bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// Throws for any other character, so a damaged text stops BytesOf instead of yielding wrong bytes.
int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    throw EConvertError("Cannot read the stored bytes: \"" + std::string(1, C) + "\" is no hexadecimal digit");
}

// The bytes of the first Length / 2 digit pairs.
TBytes BytesOf(std::string_view Hex) {
    // The integer division drops a trailing odd digit without looking at it: "1F0" gives one byte,
    // 1 * 16 + 15 = 31.
    TBytes bytes(Hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<Byte>(HexDigit(Hex[2 * i]) * 16 + HexDigit(Hex[2 * i + 1]));
    return bytes;
}

// An integer text; "0x" or "0X" and hexadecimal digits when longer than two.
bool TryReadInteger(const std::string& Text, Integer& Value) {
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Int64 value = 0;
        for (size_t i = 2; i < Text.size(); ++i) {
            const char c = Text[i];
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            // Testing before the multiplication keeps the value within 32 bits: the limit is
            // 0x0FFFFFFF, and 0x0FFFFFFF * 16 + 15 is exactly 0xFFFFFFFF. "0x100000000" is refused
            // at its last digit, while leading zeros do not count against the limit.
            if (!hex || value > 0xFFFFFFFFLL / 16) return false;
            value = value * 16 + HexDigit(c);
        }
        // Going through uint32_t keeps the bit pattern, so with a 32-bit Integer "0xFFFFFFFF"
        // reads as -1.
        Value = static_cast<Integer>(static_cast<uint32_t>(value));
        return true;
    }
    return rtl::TryStrToInt(Text, Value);
}

} // namespace

TprmCustomDBIni::TprmCustomDBIni(TkvcSQLTransaction* vTransaction, std::string vTableName, std::string vPrefix)
    : FPrefix(std::move(vPrefix)), FTransaction(vTransaction), FRequestedTable(std::move(vTableName)) {
    // The prefix becomes part of the column names, which are joined into SQL text and also serve
    // as parameter names; neither place can hold arbitrary characters.
    if (!IsPlainName(FPrefix))
        throw EkvcException("Cannot use \"" + FPrefix +
                            "\" as the column prefix of a settings table: it is not a plain name");
}

TprmCustomDBIni::~TprmCustomDBIni() = default;

// The dialect's answers are virtual, so they are asked once the object is whole.
void TprmCustomDBIni::AfterConstruction() {
    TObject::AfterConstruction();
    FTableName = DBName(FRequestedTable);
    // A name that DBName has changed is accepted as the dialect's own spelling. Only a name that
    // comes back unchanged must be plain, since it enters the statements exactly as requested.
    if (FTableName == FRequestedTable && !IsPlainName(FTableName))
        throw EkvcException("Cannot use \"" + FTableName +
                            "\" as the name of a settings table: it is not a plain name");
    // Asked with the requested name, not the dialect's spelling. The answer is kept for the life
    // of the object, so a table created later is not noticed.
    FTableExist = IsTableExists(FRequestedTable);
}

// The parameters are found by the undecorated column names, so each statement passed here must
// mark them as "?" plus GetSectionField() and "?" plus GetIdentField(), not with the DBName form.
void TprmCustomDBIni::BindKey(TkvcSQLCommand& Command, const std::string& Section, const std::string& Ident) {
    kvFields::WriteAsString(Command.Param(GetSectionField()), Section);
    kvFields::WriteAsString(Command.Param(GetIdentField()), Ident);
}

// Appends the condition to a statement that has none yet. With prefix Sys and unchanged names,
// "delete from System" becomes "delete from System where SysSection = ?SysSection and SysIdent =
// ?SysIdent".
std::unique_ptr<TkvcSQLCommand> TprmCustomDBIni::KeyedCommand(const std::string& SQL, const std::string& Section,
                                                              const std::string& Ident) {
    std::unique_ptr<TkvcSQLCommand> command =
        FTransaction->CreateCommand(SQL + " where " + DBSectionField() + " = ?" + GetSectionField() + " and " +
                                    DBIdentField() + " = ?" + GetIdentField());
    BindKey(*command, Section, Ident);
    return command;
}

std::unique_ptr<TkvcSQLCommand> TprmCustomDBIni::SectionCommand(const std::string& SQL, const std::string& Section) {
    std::unique_ptr<TkvcSQLCommand> command =
        FTransaction->CreateCommand(SQL + " where " + DBSectionField() + " = ?" + GetSectionField());
    kvFields::WriteAsString(command->Param(GetSectionField()), Section);
    return command;
}

// SQL counts only on the first call for a slot; later calls get the existing command whatever text
// they pass. Each slot must therefore belong to one statement, and callers must bind every
// parameter again before executing.
TkvcSQLCommand& TprmCustomDBIni::PreparedCommand(std::unique_ptr<TkvcSQLCommand>& Slot, const std::string& SQL) {
    if (!Slot) {
        Slot = FTransaction->CreateCommand(SQL);
        Slot->Prepare();
    }
    return *Slot;
}

std::string TprmCustomDBIni::ReadString(const std::string& Section, const std::string& Ident,
                                        const std::string& Default) {
    if (!FTableExist) return Default;
    TkvcSQLCommand& command =
        PreparedCommand(FReadCmd, rtl::Format("select %s from %s where %s = ?%s and %s = ?%s",
                                              {DBValueField(), FTableName, DBSectionField(), GetSectionField(),
                                               DBIdentField(), GetIdentField()}));
    BindKey(command, Section, Ident);
    // The default stands for a missing row only. A row whose value is empty returns what
    // ReadAsString makes of it, not Default.
    if (!command.Execute(true)) return Default;
    return kvFields::ReadAsString(kvcConnections::FieldAt(command.Fields(), 0));
}

void TprmCustomDBIni::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    // This test has to come first, because ValueExists queries the table without looking at
    // FTableExist.
    if (!FTableExist) return;
    std::string stored;
    if (!ValueExists(Section, Ident, stored)) {
        TkvcSQLCommand& command =
            PreparedCommand(FInsertCmd, rtl::Format("insert into %s (%s, %s, %s)\r\nvalues(?%s, ?%s, ?%s)",
                                                    {FTableName, DBSectionField(), DBIdentField(), DBValueField(),
                                                     GetSectionField(), GetIdentField(), GetValueField()}));
        BindKey(command, Section, Ident);
        kvFields::WriteAsString(command.Param(GetValueField()), Value);
        command.Execute(true);
        return;
    }
    // An unchanged value costs one select and no update, so saving the same settings again leaves
    // the rows untouched.
    if (stored == Value) return;
    TkvcSQLCommand& command =
        PreparedCommand(FUpdateCmd, rtl::Format("update %s set %s = ?%s\r\nwhere %s = ?%s and %s = ?%s",
                                                {FTableName, DBValueField(), GetValueField(), DBSectionField(),
                                                 GetSectionField(), DBIdentField(), GetIdentField()}));
    BindKey(command, Section, Ident);
    kvFields::WriteAsString(command.Param(GetValueField()), Value);
    command.Execute(true);
}

Integer TprmCustomDBIni::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) {
    Integer value = 0;
    // A missing row arrives as empty text, which is no integer and so leads to Default: "0x1F"
    // gives 31, "abc" gives Default.
    return TryReadInteger(ReadString(Section, Ident, ""), value) ? value : Default;
}

void TprmCustomDBIni::WriteInteger(const std::string& Section, const std::string& Ident, Integer Value) {
    WriteString(Section, Ident, rtl::IntToStr(Value));
}

// Any integer other than 0 counts as true. A stored word such as "True" is no integer, so it gives
// Default.
bool TprmCustomDBIni::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TprmCustomDBIni::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

Integer TprmCustomDBIni::ReadBinaryStream(const std::string& Section, const std::string& Name, TStream& Value) {
    const std::string text = ReadString(Section, Name, "");
    if (text.empty()) return 0;
    // The whole text is decoded before the stream is touched, so a bad digit throws with the
    // stream unchanged.
    const TBytes bytes = BytesOf(text);
    const int64_t position = Value.Position();
    Value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Moves back to where writing began, so the caller can read the decoded bytes straight away.
    Value.SetPosition(position);
    return static_cast<Integer>(Value.Size() - position);
}

void TprmCustomDBIni::WriteBinaryStream(const std::string& Section, const std::string& Name, TStream& Value) {
    // A position beyond the end counts as zero bytes instead of a huge unsigned size. With size 10
    // and position 4, six bytes are read and twelve digits stored, and the stream is left at its
    // end.
    TBytes bytes(static_cast<size_t>(std::max<int64_t>(0, Value.Size() - Value.Position())));
    if (!bytes.empty()) Value.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    WriteString(Section, Name, HexOf(bytes));
}

template <typename T, typename R>
T TprmCustomDBIni::ReadConverted(const std::string& Section, const std::string& Ident, T Default, R Read) {
    const std::string text = ReadString(Section, Ident, "");
    T value = Default;
    // Returns Default itself and not value, since a failed Read may already have written to value.
    if (text.empty() || !Read(text, value)) return Default;
    return value;
}

TDateTime TprmCustomDBIni::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) {
    return ReadConverted(Section, Ident, Default,
                         [](const std::string& Text, TDateTime& Value) { return rtl::TryStrToDate(Text, Value); });
}

TDateTime TprmCustomDBIni::ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default) {
    return ReadConverted(Section, Ident, Default,
                         [](const std::string& Text, TDateTime& Value) { return rtl::TryStrToDateTime(Text, Value); });
}

double TprmCustomDBIni::ReadFloat(const std::string& Section, const std::string& Ident, double Default) {
    return ReadConverted(Section, Ident, Default,
                         [](const std::string& Text, double& Value) { return rtl::TryStrToFloat(Text, Value); });
}

TDateTime TprmCustomDBIni::ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) {
    return ReadConverted(Section, Ident, Default,
                         [](const std::string& Text, TDateTime& Value) { return rtl::TryStrToTime(Text, Value); });
}

// The text follows the process format settings, and ReadDate parses it by the settings in force
// when it runs. The two must agree for the value to come back; the same holds for the other date,
// time and float pairs.
void TprmCustomDBIni::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::DateToStr(Value));
}

void TprmCustomDBIni::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::DateTimeToStr(Value));
}

void TprmCustomDBIni::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
    WriteString(Section, Ident, rtl::FloatToStr(Value));
}

void TprmCustomDBIni::WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
    WriteString(Section, Ident, rtl::TimeToStr(Value));
}

void TprmCustomDBIni::ReadSection(const std::string& Section, TStrings& Strings) {
    TStringsUpdate update(Strings);
    // Clearing comes before the table test, so the caller gets an empty list and not its old
    // entries when there is no table.
    Strings.Clear();
    if (!FTableExist) return;
    std::unique_ptr<TkvcSQLCommand> command =
        SectionCommand("select " + DBIdentField() + " from " + FTableName, Section);
    while (command->Fetch())
        Strings.Add(kvFields::ReadAsString(kvcConnections::FieldAt(command->Fields(), 0)));
}

void TprmCustomDBIni::ReadSections(TStrings& Strings) {
    TStringsUpdate update(Strings);
    Strings.Clear();
    if (!FTableExist) return;
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(
        rtl::Format("select %s from %s group by %s", {DBSectionField(), FTableName, DBSectionField()}));
    while (command->Fetch())
        Strings.Add(kvFields::ReadAsString(kvcConnections::FieldAt(command->Fields(), 0)));
}

void TprmCustomDBIni::ReadSections(const std::string& Section, TStrings& Strings) {
    ReadSections(Strings);
    TStringsUpdate update(Strings);
    // Runs from the end because Delete shifts the later entries down; a forward loop would skip
    // the one after each deletion. With Section "Form" the entries "Form1" and "FORMS" stay, while
    // "Fo" goes because it is shorter than the prefix.
    for (int32_t i = Strings.Count() - 1; i >= 0; --i) {
        const std::string entry = Strings.Get(i);
        if (!rtl::SameText(std::string_view(entry).substr(0, Section.size()), Section)) Strings.Delete(i);
    }
}

void TprmCustomDBIni::ReadSectionValues(const std::string& Section, TStrings& Strings) {
    TStringsUpdate update(Strings);
    Strings.Clear();
    if (!FTableExist) return;
    std::unique_ptr<TkvcSQLCommand> command =
        SectionCommand("select " + DBIdentField() + ", " + DBValueField() + " from " + FTableName, Section);
    while (command->Fetch())
        Strings.Add(kvFields::ReadAsString(kvcConnections::FieldAt(command->Fields(), 0)) + "=" +
                    kvFields::ReadAsString(kvcConnections::FieldAt(command->Fields(), 1)));
}

void TprmCustomDBIni::EraseSection(const std::string& Section) {
    if (!FTableExist) return;
    SectionCommand("delete from " + FTableName, Section)->Execute(true);
}

void TprmCustomDBIni::DeleteKey(const std::string& Section, const std::string& Ident) {
    if (!FTableExist) return;
    KeyedCommand("delete from " + FTableName, Section, Ident)->Execute(true);
}

bool TprmCustomDBIni::ValueExists(const std::string& Section, const std::string& Ident) {
    std::string value;
    return ValueExists(Section, Ident, value);
}

bool TprmCustomDBIni::ValueExists(const std::string& Section, const std::string& Ident, std::string& Value) {
    std::unique_ptr<TkvcSQLCommand> command =
        KeyedCommand("select " + DBValueField() + " from " + FTableName, Section, Ident);
    if (!command->Execute(true)) return false;
    Value = kvFields::ReadAsString(kvcConnections::FieldAt(command->Fields(), 0));
    return true;
}

// Loads all idents of the section to answer, so it costs as much as ReadSection. Without the table
// the list is empty and the answer is false.
bool TprmCustomDBIni::SectionExists(const std::string& Section) {
    TStringList idents;
    ReadSection(Section, idents);
    return idents.Count() > 0;
}

// --- date texts -----------------------------------------------------------------------------------

namespace kvHelpers {

namespace {

// Piece Index of Text split at Separator, trimmed; empty when there is none.
std::string Piece(std::string_view Text, char Separator, size_t Index) {
    // For "5/3/24" and Index 1, start moves past the first "/" to 2, end is 3, and the piece is
    // "3". The last piece has no separator behind it and runs to the end of the text.
    size_t start = 0;
    for (size_t i = 0; i < Index; ++i) {
        const size_t next = Text.find(Separator, start);
        if (next == std::string_view::npos) return {};
        start = next + 1;
    }
    const size_t end = Text.find(Separator, start);
    return rtl::Trim(Text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The piece as a number, or Default when it is missing, no integer, or
// outside what a date part can hold.
Word PieceOr(std::string_view Text, char Separator, size_t Index, Word Default) {
    Integer value = 0;
    if (!rtl::TryStrToInt(Piece(Text, Separator, Index), value) || value < 0 || value > 0xFFFF) return Default;
    return static_cast<Word>(value);
}

const TUniviersalDateSystem& CurrentSystem() {
    const TUniviersalDateSystem* system = UniDates::UniDate().Current();
    if (system == nullptr) throw EInvalidOperation("No current date system");
    return *system;
}

// The width is a minimum number of digits: 3 with width 2 gives "03", and a longer number is not
// cut.
std::string Padded(Word Value, int Width) {
    return rtl::Format("%.*d", {Width, Integer(Value)});
}

} // namespace

char udtDateSeparator(std::string_view Text) {
    for (const char c : Text)
        if (c < '0' || c > '9') return c;
    // An all-digit text holds no "-", so Piece then returns all of it as the day.
    return '-';
}

std::string udtCompleteDate(std::string_view Text, TDateTime Today) {
    const size_t firstDigit = Text.find_first_of("0123456789");
    // The leading text is split off before the separator is sought; otherwise its first character
    // would be taken for the separator.
    const std::string_view prefix =
        firstDigit == std::string_view::npos ? std::string_view() : Text.substr(0, firstDigit);
    const std::string_view date = firstDigit == std::string_view::npos ? Text : Text.substr(firstDigit);
    const char separator = udtDateSeparator(date);
    const TUniviersalDateSystem& system = CurrentSystem();
    Word year = 0, month = 0, day = 0;
    system.DecodeDate(Today, year, month, day);

    const std::string dayPiece = Piece(date, separator, 0);
    if (!dayPiece.empty()) {
        const Word typedDay = PieceOr(date, separator, 0, 0);
        // A day of 0 or one that cannot be read falls back to today's day.
        const Word d = typedDay == 0 ? day : typedDay;
        // The year is looked at only when a month was typed: "5//24" keeps today's month and year.
        // A month outside 1..12 also leaves today's in place.
        if (!Piece(date, separator, 1).empty()) {
            const Word m = PieceOr(date, separator, 1, 0);
            if (m >= 1 && m <= 12) month = m;
            if (!Piece(date, separator, 2).empty()) {
                const Word typedYear = PieceOr(date, separator, 2, 0);
                const Word y = typedYear == 0 ? year : system.CorrectYear(typedYear);
                if (y >= 1 && y <= 9999) year = y;
            }
        }
        // The day is limited last, because the length of the month depends on the month and year
        // just settled. For "31/2" in 2024 this is min(31, 29) = 29; a lone "31" in April becomes
        // 30.
        day = std::min<Word>(d, system.DaysInMonth(year, month));
    }
    const std::string sep(1, separator);
    return std::string(prefix) + rtl::IntToStr(day) + sep + rtl::IntToStr(month) + sep + rtl::IntToStr(year);
}

std::string udtCompleteDate(std::string_view Text) {
    return udtCompleteDate(Text, rtl::Date());
}

void udtStrToDate(std::string_view Text, Word& Year, Word& Month, Word& Day, bool UseToday, TDateTime Today) {
    Word year = 0, month = 0, day = 0;
    CurrentSystem().DecodeDate(UseToday ? Today : TDateTime(0.0), year, month, day);
    const char separator = udtDateSeparator(Text);
    Year = PieceOr(Text, separator, 2, year);
    Month = PieceOr(Text, separator, 1, month);
    Day = PieceOr(Text, separator, 0, day);
    // Only zeros are repaired here. A month of 13 or a day of 45 passes through, and callers that
    // encode the result must limit it first.
    if (Month == 0) Month = 1;
    if (Day == 0) Day = 1;
}

void udtStrToDate(std::string_view Text, Word& Year, Word& Month, Word& Day, bool UseToday) {
    udtStrToDate(Text, Year, Month, Day, UseToday, rtl::Date());
}

TDateTime udtStrToDate(const TUniviersalDateSystem& System, std::string_view Text, bool UseToday, TDateTime Today) {
    Word year = 0, month = 0, day = 0;
    udtStrToDate(Text, year, month, day, UseToday, Today);
    // The month is brought into range first, because DaysInMonth needs a real month: "45/13/2024"
    // becomes month 12 and then day 31.
    month = std::clamp<Word>(month, 1, 12);
    day = std::min<Word>(day, System.DaysInMonth(year, month));
    return UniDates::udtEncodeDate(System, year, month, day);
}

TDateTime udtStrToDate(const TUniviersalDateSystem& System, std::string_view Text, bool UseToday) {
    return udtStrToDate(System, Text, UseToday, rtl::Date());
}

TDateTime udtStrToDate(std::string_view Text, bool UseToday, TDateTime Today) {
    return udtStrToDate(CurrentSystem(), Text, UseToday, Today);
}

TDateTime udtStrToDate(std::string_view Text, bool UseToday) {
    return udtStrToDate(Text, UseToday, rtl::Date());
}

std::string udtDateToStr(const TUniviersalDateSystem& System, TDateTime Date, char Separator, char DateTimeSeparator,
                         bool WithTime) {
    Word year = 0, month = 0, day = 0;
    System.DecodeDate(Date, year, month, day);
    const std::string sep = Separator == '\0' ? kvUtils::GetFormatSettings().DateSeparator : std::string(1, Separator);
    std::string text = Padded(day, 2) + sep + Padded(month, 2) + sep + Padded(year, 4);
    // The time parts are joined by ":" whatever Separator is, and milliseconds are dropped. With
    // "-" and a space this gives "05-03-2024 14:07:09".
    if (WithTime) {
        Word hour = 0, minute = 0, second = 0, milliSecond = 0;
        rtl::DecodeTime(Date, hour, minute, second, milliSecond);
        text += std::string(1, DateTimeSeparator) + Padded(hour, 2) + ":" + Padded(minute, 2) + ":" + Padded(second, 2);
    }
    return text;
}

std::string udtDateToStr(TDateTime Date, char Separator, char DateTimeSeparator, bool WithTime) {
    return udtDateToStr(CurrentSystem(), Date, Separator, DateTimeSeparator, WithTime);
}

// The overlap runs from the later start to the earlier end: days 1 to 5 and 3 to 8 give 5 - 3 = 2.
// Separate ranges give a negative difference, which becomes 0.
double DateTimeOverlap(TDateTime Start1, TDateTime End1, TDateTime Start2, TDateTime End2) {
    return std::max(0.0, std::min(End1.Value, End2.Value) - std::max(Start1.Value, Start2.Value));
}

bool IsDateTimeOverlap(TDateTime Start1, TDateTime End1, TDateTime Start2, TDateTime End2) {
    return DateTimeOverlap(Start1, End1, Start2, End2) != 0;
}

// Consecutive months differ by one even across a year: December 2023 is 24288 and January 2024 is
// 24289. Subtracting two results thus counts the months between two dates.
Integer MonthsOfDate(TDateTime Date) {
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(Date, year, month, day);
    return Integer(year) * 12 + month;
}

} // namespace kvHelpers
