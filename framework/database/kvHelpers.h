#pragma once

// Settings kept in a database table the way an ini file keeps them, and the
// date text routines of the framework's date edits and grids.
//
// TprmCustomDBIni keeps one row per value: a section, an ident and a value
// column whose names share a prefix (the scriptors use table System with
// prefix Sys: SysSection, SysIdent, SysValue). Statements run on the given
// transaction; nothing is started or committed. Sections and idents always
// travel as bound parameters. Whether the table exists is decided once, at
// construction: without it reads give their default, section reads an empty
// list, and writes and deletes do nothing. The dialect classes supply the name
// quoting (DBName) and the existence test (IsTableExists); this class writes
// names as they are and assumes a missing table.
//
// Dates typed day first ("5", "5/3", "31/2/24") are read and completed in the
// current date system of UniDates::UniDate(); the routines that depend on
// today take it as an argument, and their short forms pass rtl::Date().

#include "base/db/kvcSQL.h"

#include "base/commons/UniDates.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <memory>
#include <string>
#include <string_view>

class TprmCustomDBIni : public TObject {
public:
    // Stores the transaction (not owned), DBName(TableName) and the prefix,
    // and asks IsTableExists(TableName) once. Use rtl::New, so that a dialect
    // class answers. The prefix must be a plain name (letters, digits, "_"):
    // the column names are also parameter names.
    TprmCustomDBIni(TkvcSQLTransaction* vTransaction, std::string vTableName, std::string vPrefix);
    ~TprmCustomDBIni() override;
    std::string ClassName() const override { return "TprmCustomDBIni"; }
    void AfterConstruction() override;

    TkvcSQLTransaction* Transaction() const { return FTransaction; }
    const std::string& TableName() const { return FTableName; }
    const std::string& Prefix() const { return FPrefix; }
    bool TableExist() const { return FTableExist; }

    // The prefix followed by "Section", "Ident", "Value".
    virtual std::string GetSectionField() const { return FPrefix + "Section"; }
    virtual std::string GetValueField() const { return FPrefix + "Value"; }
    virtual std::string GetIdentField() const { return FPrefix + "Ident"; }
    std::string SectionField() const { return GetSectionField(); }
    std::string IdentField() const { return GetIdentField(); }
    std::string ValueField() const { return GetValueField(); }
    // The same through DBName.
    std::string DBSectionField() const { return DBName(GetSectionField()); }
    std::string DBIdentField() const { return DBName(GetIdentField()); }
    std::string DBValueField() const { return DBName(GetValueField()); }

    // The name as the dialect writes it: unchanged here.
    virtual std::string DBName(const std::string& Name) const { return Name; }
    // False here.
    virtual bool IsTableExists(const std::string& /*TableName*/) { return false; }

    virtual std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    // Inserts the value, updates a different one, leaves the same one alone.
    virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    // A text longer than two characters starting with "0x" or "0X" is
    // hexadecimal; any text that is no integer gives the default.
    virtual Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default);
    virtual void WriteInteger(const std::string& Section, const std::string& Ident, Integer Value);
    // Stored as "1" or "0".
    virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    // Decodes the stored hexadecimal text into Value at its position (which is
    // put back); the bytes read.
    virtual Integer ReadBinaryStream(const std::string& Section, const std::string& Name, TStream& Value);
    // Floats, dates, date-times and times in the process format settings;
    // empty or unreadable text gives the default.
    virtual TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
    virtual TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default);
    virtual double ReadFloat(const std::string& Section, const std::string& Ident, double Default);
    virtual TDateTime ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default);
    // The stream's bytes from its position to its end as upper-case hex.
    virtual void WriteBinaryStream(const std::string& Section, const std::string& Name, TStream& Value);
    virtual void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
    virtual void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
    virtual void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
    virtual void WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value);
    // The idents of the section, in the order the database returns them.
    virtual void ReadSection(const std::string& Section, TStrings& Strings);
    // Every section once.
    virtual void ReadSections(TStrings& Strings);
    // The sections that begin with Section (ASCII case ignored).
    virtual void ReadSections(const std::string& Section, TStrings& Strings);
    // "ident=value" per row of the section.
    virtual void ReadSectionValues(const std::string& Section, TStrings& Strings);
    virtual void EraseSection(const std::string& Section);
    virtual void DeleteKey(const std::string& Section, const std::string& Ident);
    // Nothing here.
    virtual void Commit() {}
    virtual bool ValueExists(const std::string& Section, const std::string& Ident);
    // Runs even without the table (its error propagates then); Value is set
    // only when a row is found.
    virtual bool ValueExists(const std::string& Section, const std::string& Ident, std::string& Value);
    bool SectionExists(const std::string& Section);

private:
    // A command of the transaction with the section and ident bound.
    std::unique_ptr<TkvcSQLCommand> KeyedCommand(const std::string& SQL, const std::string& Section,
                                                 const std::string& Ident);
    std::unique_ptr<TkvcSQLCommand> SectionCommand(const std::string& SQL, const std::string& Section);
    TkvcSQLCommand& PreparedCommand(std::unique_ptr<TkvcSQLCommand>& Slot, const std::string& SQL);
    // Binds Section, Ident (and Value) by the plain column names.
    void BindKey(TkvcSQLCommand& Command, const std::string& Section, const std::string& Ident);
    // ReadString, with the default for empty text and text Read cannot read.
    template <typename T, typename R>
    T ReadConverted(const std::string& Section, const std::string& Ident, T Default, R Read);

    std::string FTableName;
    std::string FPrefix;
    TkvcSQLTransaction* FTransaction;
    bool FTableExist = false;
    std::unique_ptr<TkvcSQLCommand> FReadCmd;
    std::unique_ptr<TkvcSQLCommand> FUpdateCmd;
    std::unique_ptr<TkvcSQLCommand> FInsertCmd;
    std::string FRequestedTable;
};

namespace kvHelpers {

// The first character of Text that is no digit 0-9; "-" when there is none.
char udtDateSeparator(std::string_view Text);
// A partly typed day-first date completed from Today: "5" in March 2024 gives
// "5-3-2024", "31/2" "29/2/2024"; the text before the first digit is kept.
std::string udtCompleteDate(std::string_view Text, TDateTime Today);
std::string udtCompleteDate(std::string_view Text);
// Day, month and year of a day-first text, missing or unreadable pieces from
// Today (or from the date 0 without the today flag); a month or day of 0
// becomes 1.
void udtStrToDate(std::string_view Text, Word& Year, Word& Month, Word& Day, bool UseToday, TDateTime Today);
void udtStrToDate(std::string_view Text, Word& Year, Word& Month, Word& Day, bool UseToday);
// The date in the system: the month clamped to 1..12, the day to the month.
TDateTime udtStrToDate(const TUniviersalDateSystem& System, std::string_view Text, bool UseToday, TDateTime Today);
TDateTime udtStrToDate(const TUniviersalDateSystem& System, std::string_view Text, bool UseToday);
TDateTime udtStrToDate(std::string_view Text, bool UseToday, TDateTime Today);
TDateTime udtStrToDate(std::string_view Text, bool UseToday);
// "dd<sep>mm<sep>yyyy" in the system (the user's date separator for '\0'),
// then with WithTime DateTimeSeparator and "hh:nn:ss".
std::string udtDateToStr(const TUniviersalDateSystem& System, TDateTime Date, char Separator, char DateTimeSeparator,
                         bool WithTime);
std::string udtDateToStr(TDateTime Date, char Separator, char DateTimeSeparator, bool WithTime);
// The days both ranges cover (0 when they do not overlap or only touch).
double DateTimeOverlap(TDateTime Start1, TDateTime End1, TDateTime Start2, TDateTime End2);
bool IsDateTimeOverlap(TDateTime Start1, TDateTime End1, TDateTime Start2, TDateTime End2);
// The Gregorian year times 12 plus the month.
Integer MonthsOfDate(TDateTime Date);

} // namespace kvHelpers
