#pragma once

// Field lists in two text forms:
//
// - TkvParams, a parameter list: name and value pairs joined into one text
//   (AsString: name, Separator, value, with the Delimiter character between
//   items), or stored one "name=value" pair per line (LoadFromStream,
//   SaveToStream, UTF-8, lines ended by LF);
// - TkvHeader, a protocol header read from and written to a buffered stream
//   as "Name: value" lines; ReadHeader stops at the empty line that ends a
//   header block.
//
// Names compare ignoring the case of the ASCII letters and the first field of
// a name wins in look-ups (see TkvFields). Values are written as they are: no
// quoting or escaping of separators, delimiters or line breaks inside a value.
//
// The routines of namespace kvParams read structured header values: the items
// of a comma- or semicolon-separated value, and the value of a sub-key.

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvBufferStream;
class TStream;

class TkvParam : public TkvField {
public:
    std::string ClassName() const override { return "TkvParam"; }
};

class TkvParams : public TkvFields {
public:
    TkvParams() = default;
    std::string ClassName() const override { return "TkvParams"; }

    // Makes TkvParam fields.
    std::unique_ptr<TkvField> CreateField() const override;
    // With AutoRemove set, the empty (unassigned) value removes the field of
    // that name and gives nullptr; anything else (null and "" included) is
    // stored in the first field of that name, or in a new one appended.
    TkvField* SetValue(const std::string& Name, const Variant& Value) override;

    // The joined text: each field as Name, Separator and its text, with the
    // Delimiter before every item but the first (an empty result so far gets
    // no delimiter).
    std::string AsString() const;
    // Splits Value at the Delimiter (outside double or single quotes, blanks
    // before an item skipped, empty items dropped) and appends each item as a
    // field: the name before the first "=" (whatever Separator holds), the
    // value after it, dequoted; an item without "=" is a name with an empty
    // value. Fields already in the list stay.
    void SetAsString(std::string_view Value);

    // The field's text (integer, Boolean), or Def when there is no field of
    // that name; a null field gives "" (0, false), not Def. A value that does
    // not convert raises the Variant's conversion error.
    std::string ReadString(std::string_view Name, const std::string& Def = {}) const;
    Integer ReadInteger(std::string_view Name, Integer Def = 0) const;
    bool ReadBool(std::string_view Name, bool Def = false) const;

    // The field of that name, or a new field named and appended.
    TkvField* RequireField(const std::string& vName);

    // One field per line, "name=value" (the field's FullString), UTF-8, each
    // line ended by LF. Loading clears the list first and splits each line at
    // the first Separator into a trimmed name and a trimmed value (a line
    // without it is a field with an empty name); the empty text after a final
    // LF becomes one more such field. The caller's stream stays open.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

    bool AutoRemove() const { return FAutoRemove; }
    void SetAutoRemove(bool Value) { FAutoRemove = Value; }
    const std::string& Separator() const { return FSeparator; }
    void SetSeparator(const std::string& Value) { FSeparator = Value; }
    // One UTF-16 code unit; splitting looks at its low 8 bits.
    char16_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(char16_t Value) { FDelimiter = Value; }

private:
    bool FAutoRemove = false;
    std::string FSeparator = "=";
    char16_t FDelimiter = u'\r';
};

// A header field: its FullString is "Name: value".
class TkvHeaderField : public TkvParam {
public:
    std::string ClassName() const override { return "TkvHeaderField"; }

protected:
    std::string GetFullString() const override;
};

class TkvHeader : public TkvParams {
public:
    TkvHeader() { SetAutoRemove(true); }
    std::string ClassName() const override { return "TkvHeader"; }

    // Makes TkvHeaderField fields.
    std::unique_ptr<TkvField> CreateField() const override;

    // The text of the first field of that name; "" when there is none.
    std::string Values(std::string_view Name) const;
    // Replaces the value of the first field of that name or appends a field;
    // an empty text is stored, not removed.
    void SetValues(const std::string& Name, const std::string& Value);

    // Reads "Name: value" lines (UTF-8, the stream's own end of line) until an
    // empty line or until the reading side of the stream closes; each line is
    // split at the first ":" into a trimmed name and a trimmed value (a line
    // without ":" is a field with an empty name). Fields already present stay
    // and repeated names are appended. Nothing happens for a nil stream.
    // Nothing is read past the empty line.
    void ReadHeader(TkvBufferStream* Stream);
    // Writes every field, in order, as one UTF-8 line "Name: value" ended by
    // the stream's end of line; no empty line after the last one.
    void WriteHeader(TkvBufferStream& Stream) const;
};

namespace kvParams {

// False for a nil field. Otherwise whether one item of the field's text,
// split at vSeparators (blanks before an item skipped, double and single
// quotes grouping), equals AValue ignoring case. Items keep trailing blanks
// and their quotes.
bool Have(const TkvField* Field, std::string_view AValue, const TCharSet& vSeparators);
// The items of the field's text split as in Have (empty for a nil field).
std::unique_ptr<TStringList> CreateSubValues(const TkvField* Field, const TCharSet& vSeparators);
// The value of the sub-key Key in the field's text, items separated by ";",
// name and value by "=", blanks and tabs skipped, double quotes removed; the
// key compares exactly. An empty Key gives the first bare item (the value of
// "text/html; charset=utf-8" without its parameters). A key that is missing
// (or a nil field) gives "".
std::string SubValue(const TkvField* Field, std::string_view Key);

// Appends one field per argument of the process's command line: a parameter
// named in Args takes the next parameter as its value, "=" splits a name from
// its value, a switch keeps its leading "-"; an argument without a value gets
// an empty one.
void ParseArgumentsToParams(TkvParams& Params, const std::vector<std::string>& Args);
// The same over the given command-line parameters.
void ParseArgumentsToParams(TkvParams& Params, const std::vector<std::string>& Args,
                            const std::vector<std::string>& CommandLine);

} // namespace kvParams
