#pragma once

// Configuration files: entries (name, "=", value) grouped in named sections
// that nest, carry a type and attributes, and can fall back to their parents.
//
// The file format (what the writer makes; the reader takes it and more):
//   - UTF-8 without a byte order mark, every line ended by CR LF. The reader
//     takes any line end and a byte order mark. When the first entry starts
//     with bytes that read as a mark, the writer puts an empty line first.
//   - Blanks and control characters at both ends of a line are ignored, and so
//     are empty lines. A line starting with "#" or ";" is a comment.
//   - "name=value" is an entry; a line without "=", or one enclosed in single
//     or double quotes (which are removed), is a nameless entry (a list item).
//   - "[header]" starts a section in the current block; "[header" opens a
//     block (a section that holds sections) which the line "]" closes;
//     "\header" starts a section inside the last bracketed section (or inside
//     the block opened last). A header is name, name=type, "name attr1,attr2"
//     or "name=type attr1,attr2"; the writer writes a section's type and
//     attributes so, and refuses a section whose header would not read back
//     as its name, type and attributes exactly.
//   - Lines of level 2 and deeper are indented by four blanks per level.
//
// Names of entries and sections compare ignoring the case of the ASCII
// letters; the first match in list order wins. A section's nameless entries
// are its list items; comments kept by the reader are nameless entries marked
// as comments, which no look-up by name finds.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Read options. coUseSubnames looks for "<name>.Windows" before "<name>";
// coEmptyIsValue reads an empty value as the default; coInherite looks in the
// parent sections too; coReturnFirst is accepted and changes nothing.
enum TConfOption : int { coUseSubnames, coEmptyIsValue, coInherite, coReturnFirst };
using TConfOptions = TSet<TConfOption>;

// Merge options: moWithSections merges the sub-sections too; moOverwrite
// replaces values that exist.
enum TConfMergeOption : int { moWithSections, moOverwrite };
using TConfMergeOptions = TSet<TConfMergeOption>;

class TConfMergeOptionsHelper {
public:
    explicit TConfMergeOptionsHelper(TConfMergeOptions Options) : FOptions(Options) {}
    bool WithSections() const { return FOptions.Contains(moWithSections); }
    bool Overwrite() const { return FOptions.Contains(moOverwrite); }

private:
    TConfMergeOptions FOptions;
};

// A path of section names, each one a direct sub-section of the one before.
using TConfPath = std::vector<std::string>;

// A configuration text that cannot be read or written. Text() is the failure
// itself; the message adds where it was found: "(line 7)" or
// "(app.conf, line 7)".
class EConfError : public Exception {
public:
    explicit EConfError(std::string AText, int32_t ALine = 0, std::string AFileName = {});
    const char* ClassName() const noexcept override { return "EConfError"; }

    const std::string& Text() const { return FText; }
    // The 1-based line of the text, 0 when the failure is not about a line.
    int32_t Line() const { return FLine; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& AFileName);

private:
    void Compose();

    std::string FText;
    int32_t FLine;
    std::string FFileName;
};

class TConfValue : public TObject {
public:
    std::string ClassName() const override { return "TConfValue"; }

    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue) { FValue = AValue; }

    std::string AsString() const { return FValue; }
    void SetAsString(const std::string& AValue) { FValue = AValue; }
    // 0 when the value is not a 32-bit integer.
    Integer AsInteger() const;
    void SetAsInteger(Integer AValue);
    // 0 when the value is not a 64-bit integer.
    Int64 AsInt64() const;
    void SetAsInt64(Int64 AValue);
    // "-1" (or any non-zero number, or "True") is true; false when the value
    // does not convert. Written as "-1" and "0".
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue);

protected:
    std::string FValue;
};

class TConfField : public TConfValue {
public:
    std::string ClassName() const override { return "TConfField"; }

    bool IsComment() const { return FIsComment; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AName) { FName = AName; }

    // The entry as one line: name, Separator and value; for a nameless entry
    // the value, enclosed in double quotes when it holds Separator; a comment
    // gives its text.
    virtual std::string FullString(std::string_view Separator) const;

private:
    friend class TConfSection;
    bool FIsComment = false;
    std::string FName;
};

class TConfSection;
class TConfSections;
class TConfWriter;

// A section: its entries in order (the list owns them), its attributes and
// its sub-sections.
class TConfSection : public TkvObjectList<TConfField> {
    using Inherited = TkvObjectList<TConfField>;

public:
    using Inherited::Add;

    explicit TConfSection(TConfSection* AParent = nullptr);
    ~TConfSection() override;

    std::string ClassName() const override { return "TConfSection"; }

    // --- properties
    TStringList& Attributes() const { return *FAttributes; }
    bool AutoRemove() const { return FAutoRemove; }
    void SetAutoRemove(bool AValue) { FAutoRemove = AValue; }
    const std::string& Separator() const { return FSeparator; }
    void SetSeparator(const std::string& AValue) { FSeparator = AValue; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char AValue) { FDelimiter = AValue; }
    TConfSection* Parent() const { return FParent; }
    TConfSections& Sections() const { return *FSections; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    const std::string& SectionType() const { return FSectionType; }
    void SetSectionType(const std::string& AValue) { FSectionType = AValue; }

    // --- structure
    // Appends a new section (always a TConfSection) under this one; AAttributes
    // is comma-separated text. Names are not checked for duplicates.
    TConfSection* NewSection(const std::string& AName, const std::string& ASectionType = {},
                             const std::string& AAttributes = {});
    // The direct sub-section of that name, or nullptr.
    TConfSection* GetSection(std::string_view AName) const;

    virtual std::unique_ptr<TConfField> CreateField() const;
    // The first entry of that name; an empty name finds the first nameless
    // entry that is not a comment. nullptr when there is none.
    virtual TConfField* Find(std::string_view vName) const;
    bool Exists(std::string_view vName) const { return Find(vName) != nullptr; }
    Int64 IndexOfName(std::string_view vName) const;
    bool RemoveByName(std::string_view vName);
    // Find with the options: the "<name>.Windows" entry first (coUseSubnames),
    // then the parents (coInherite).
    TConfField* FindField(std::string_view Name, TConfOptions AOptions = {}) const;
    // The first entry whose value equals AValue ignoring ASCII case
    // (AOptions changes nothing).
    TConfField* FindValue(std::string_view AValue, TConfOptions AOptions = {}) const;
    // The entry of that name, appended when missing.
    TConfField* RequireField(const std::string& vName);

    // Appends an entry, whatever is there already.
    TConfField* Add(const std::string& AName, const std::string& AValue);
    TConfField* AddComment(const std::string& S);
    // Sets the value of the entry of that name, or appends one.
    TConfField* Replace(const std::string& AName, const std::string& AValue);
    // One entry line: a quoted line is a nameless entry without its quotes;
    // otherwise the first Separator splits name and value. The value replaces
    // that of the entry of the same name (for a nameless line: of the first
    // nameless entry), or a new entry is appended. MergeIt changes nothing.
    TConfField* AddItem(std::string_view S, std::string_view Separator, bool TrimIt, bool MergeIt);
    // With AutoRemove set, a value equal to the empty string removes the entry
    // and gives nullptr; otherwise the entry (appended when missing) gets the
    // text of the value.
    TConfField* SetValue(const std::string& vName, const Variant& AValue);

    // ReadString(vName) and WriteString(vName, AValue, false, true).
    std::string Values(std::string_view vName) const;
    void SetValues(const std::string& vName, const std::string& AValue);
    // The entries as "name= value" joined by Delimiter.
    std::string AsString() const;

    // --- reading values
    // The value of the entry FindField finds; Def when there is none, or when
    // the value is empty and coEmptyIsValue is set.
    std::string ReadString(std::string_view AName, const std::string& Def = {}, TConfOptions AOptions = {}) const;
    // Def when the entry is missing or its value does not convert.
    Integer ReadInteger(std::string_view AName, Integer Def, TConfOptions AOptions = {}) const;
    Int64 ReadInt64(std::string_view AName, Int64 Def, TConfOptions AOptions = {}) const;
    bool ReadBool(std::string_view AName, bool Def, TConfOptions AOptions = {}) const;
    // An entry of that name: its value as a Boolean (Def when it does not
    // convert), true when it is empty. No such entry: true exactly when a
    // nameless entry is the name itself (a bare word turns a switch on).
    bool ReadSwitch(std::string_view AName, bool Def = false, TConfOptions AOptions = {}) const;
    // ReadString with coEmptyIsValue and coInherite; "." gives RelativeTo and
    // "./x" or ".\x" gives RelativeTo + "x" (RelativeTo ends with a delimiter).
    std::string ReadPath(std::string_view AName, const std::string& RelativeTo, const std::string& Def = {},
                         TConfOptions AOptions = {}) const;
    // ValuesOnly: the values of the entries that are no comments (of the name
    // AName when it is not empty); otherwise their FullString. Texts that
    // AStrings already holds are skipped unless AllowDuplicate.
    void ReadStrings(TStrings& AStrings, std::string_view AName, bool ValuesOnly, bool AllowDuplicate) const;
    void ReadStrings(TStrings& AStrings, bool ValuesOnly = true, bool AllowDuplicate = false) const;
    // Replaces ToSection's entries with copies of this section's (comments
    // become plain nameless entries) and appends this section's attributes to
    // ToSection's.
    void ReadSection(TConfSection& ToSection) const;
    // The values of the nameless entries (comments too) joined by Separator,
    // which only goes between non-empty parts.
    std::string Collect(std::string_view Separator) const;
    // The same of the sub-section SectionName (of this section for an empty
    // name); empty when there is no such sub-section.
    std::string Collect(std::string_view SectionName, std::string_view CollectSeparator) const;
    // Adds to AList the names of the sub-sections of this section's
    // sub-section ASectionName, then does the same in every parent up to the
    // root. Nameless sections are skipped, names already listed (case
    // ignored) too unless AllowDuplicate. True when AList is not empty.
    bool EnumSectionList(std::string_view ASectionName, bool AllowDuplicate, TStrings& AList) const;
    // Adds the names of ASection's sub-sections to AList, as above.
    static bool EnumSectionList(const TConfSection& ASection, bool AllowDuplicate, TStrings& AList);

    // --- writing values
    // With a name: an empty Value and DeleteIfEmpty remove the entry; a missing
    // entry is appended; an existing one is changed only with Overwrite.
    // Without a name (a list item): a non-empty Value is appended, unless
    // Overwrite is set and an entry already has that value.
    void WriteString(const std::string& AName, const std::string& Value, bool DeleteIfEmpty, bool Overwrite);
    void WriteInteger(const std::string& AName, Integer Value);
    void WriteInt64(const std::string& AName, Int64 Value);
    void WriteBool(const std::string& AName, bool Value);

    // --- merging and copying
    // Writes every entry of FromSection into this one (overwriting with
    // moOverwrite), appends its attributes and, with moWithSections, merges
    // its sub-sections into the same-named ones here (created when missing).
    // Merging a section into itself raises; a nullptr FromSection does nothing.
    void Merge(const TConfSection* FromSection, TConfMergeOptions MergeOptions);
    // Into the sub-section ToSectionName (created when missing), or into this
    // section when the name is empty.
    void Merge(const TConfSection* FromSection, const std::string& ToSectionName, TConfMergeOptions MergeOptions);
    // Merges this section's sub-section FromSectionName, when it exists.
    void Merge(const std::string& FromSectionName, const std::string& ToSectionName, TConfMergeOptions MergeOptions);
    // A nameless copy (entries, attributes, type) of the sub-section
    // SectionName or, for an empty name, of this section, which belongs to the
    // caller and stands in no list; with Parented its parent is the source's.
    // An empty section without parent when the sub-section is missing.
    std::unique_ptr<TConfSection> Clone(bool Parented, std::string_view SectionName = {}) const;

    // --- files, streams and arguments
    // Reads the text into this section, keeping what is here: entries of the
    // same name get the new values, sections of the same name are reused.
    // A text that cannot be read raises EConfError with its line number and
    // leaves everything read before that line in place.
    void LoadFromStream(TStream& Stream, bool IgnoreComments = true, bool MergeIt = true);
    void LoadFromFile(const std::string& FileName, bool IgnoreComments = true, bool MergeIt = true);
    void MergeFromFile(const std::string& FileName, bool IgnoreComments = true);
    // Writes this section as a file. A tree that would not read back as it is
    // (a line break in a value, a name that would read as something else)
    // raises EConfError and nothing is written.
    void SaveToStream(TStream& Stream) const;
    void SaveToFile(const std::string& FileName) const;
    // Merges the process's command line into this section (see
    // kvConfigs::MergeArguments).
    void MergeArguments(const std::vector<std::string>& KeyValues);

    // Writes the entries, then the sub-sections, at Level.
    virtual void WriteTo(TConfWriter& Writer, Integer Level) const;

protected:
    // Called with every entry line read (not comments or headers) before it
    // is stored; variables in values are expanded here. Unchanged here.
    virtual std::string ReplaceVariable(const std::string& Line);

private:
    // The sub-section of a header line, found or created.
    TConfSection* HeaderSection(TConfSection& Into, std::string_view Header, int32_t LineNumber) const;
    void WriteEntries(TConfWriter& Writer, Integer Level) const;
    void WriteSectionHeader(TConfWriter& Writer, const TConfSection& Section, Integer Level) const;
    std::string WrittenTo() const;

    std::unique_ptr<TStringList> FAttributes;
    bool FAutoRemove = false;
    std::string FSeparator = "=";
    char FDelimiter = '\r';
    TConfSection* FParent;
    std::unique_ptr<TConfSections> FSections;
    std::string FName;
    std::string FSectionType;
};

// The sub-sections of a section (its owner); the list owns them.
class TConfSections : public TkvObjectList<TConfSection> {
    using Inherited = TkvObjectList<TConfSection>;

public:
    using Inherited::IndexOf;

    explicit TConfSections(TConfSection* AOwner);
    std::string ClassName() const override { return "TConfSections"; }

    TConfSection* Owner() const { return FSection; }

    TConfSection* Find(std::string_view AName, TConfSection* Def) const;
    TConfSection* Find(std::string_view AName) const { return Find(AName, nullptr); }
    Int64 IndexOf(std::string_view AName) const;
    // Find, or NewSection with that name.
    TConfSection* Require(const std::string& AName);
    TConfSection* NewSection(const std::string& AName, const std::string& ASectionType = {},
                             const std::string& AAttributes = {});

    // Follows the path from the owner. Without a result (a name missing, or
    // FieldName given and not an entry of the section reached), with
    // coInherite, the same from the owner's parent; then, with
    // FallbackSection, the owner itself.
    TConfSection* FindSection(const TConfPath& ASections, std::string_view FieldName, TConfOptions AOptions,
                              bool FallbackSection) const;
    TConfSection* FindSection(std::string_view ASectionName, TConfOptions AOptions, bool FallbackSection) const;

    // FindSection with AName as FieldName and fallback; Def when no section
    // results or its value is empty.
    std::string ReadString(const TConfPath& ASections, std::string_view AName, const std::string& Def = {},
                           TConfOptions AOptions = {}) const;
    std::string ReadString(std::string_view ASectionName, std::string_view AName, const std::string& Def = {},
                           TConfOptions AOptions = {}) const;
    // FindSection(ASectionName, AOptions, fallback), then the section's reader.
    Integer ReadInteger(std::string_view ASectionName, std::string_view AName, Integer Def,
                        TConfOptions AOptions = {}) const;
    Int64 ReadInt64(std::string_view ASectionName, std::string_view AName, Int64 Def, TConfOptions AOptions = {}) const;
    Int64 ReadInt64(const TConfPath& ASections, std::string_view AName, Int64 Def, TConfOptions AOptions = {}) const;
    bool ReadBool(std::string_view ASectionName, std::string_view AName, bool Def, TConfOptions AOptions = {}) const;
    bool ReadSwitch(std::string_view ASectionName, std::string_view AName, bool Def = false,
                    TConfOptions AOptions = {}) const;
    bool Exists(std::string_view ASectionName, std::string_view AName) const;
    // The section found without fallback holds the attribute (case ignored).
    bool ReadAttribute(std::string_view ASectionName, std::string_view AAttributeName) const;

    // The ReadStrings of the direct sub-section SectionName (of the owner for
    // an empty name), without a name filter.
    void ReadStrings(TStrings& ToStrings, std::string_view SectionName, bool ValuesOnly, bool AllowDuplicate) const;
    std::unique_ptr<TStringList> ReadStrings(std::string_view FromSection, bool ValuesOnly, bool AllowDuplicate) const;
    // The direct sub-section SectionName (the owner for an empty name) read
    // into ToSection; a missing one raises.
    void ReadSection(TConfSection& ToSection, std::string_view SectionName) const;
    // Into the sub-section ToSection, created when missing.
    void ReadSection(std::string_view FromSection, const std::string& ToSection);
    // Deletes (and frees) the first sub-section of that name.
    void DeleteSection(std::string_view SectionName);

private:
    TConfSection* FSection;
};

// A configuration file: a section with no name, the root of the tree.
class TConfFile : public TConfSection {
public:
    using TConfSection::WriteBool;
    using TConfSection::WriteInt64;
    using TConfSection::WriteInteger;
    using TConfSection::WriteString;

    explicit TConfFile(TConfSection* AParent = nullptr) : TConfSection(AParent) {}
    std::string ClassName() const override { return "TConfFile"; }

    // The same on the sub-section ASectionName, created when missing.
    void WriteString(const std::string& ASectionName, const std::string& AName, const std::string& Value,
                     bool DeleteIfEmpty, bool Overwrite);
    void WriteInteger(const std::string& ASectionName, const std::string& AName, Integer Value);
    void WriteInt64(const std::string& ASectionName, const std::string& AName, Int64 Value);
    void WriteBool(const std::string& ASectionName, const std::string& AName, bool Value);
};

// The configuration of a program; config["server"] is its sub-section of that
// name (nullptr when there is none).
class TConfig : public TConfFile {
public:
    using TConfFile::operator[];
    using TConfFile::TConfFile;
    std::string ClassName() const override { return "TConfig"; }

    TConfSection* operator[](std::string_view SectionName) const { return GetSection(SectionName); }
};

// Writes configuration lines to a stream it does not own.
class TConfWriter : public TObject {
public:
    // A nullptr stream raises "Stream is nil!".
    explicit TConfWriter(TStream* AStream);
    std::string ClassName() const override { return "TConfWriter"; }

    // The lines ended so far.
    Integer Count() const { return FCount; }

    // The indentation of Level (four blanks per level from level 2 on) and S,
    // in one write.
    virtual void Write(std::string_view S, Integer Level);
    // CR LF.
    void WriteEndOfLine();
    void WriteLine(std::string_view S, Integer Level);
    void Flush() {}

private:
    Integer FCount = 0;
    TStream* FStream;
};

namespace kvConfigs {

// Merges the process's command-line parameters into Section. Names listed in
// Arguments take the next parameter as their value; otherwise "=" splits name
// and value. A switch keeps its "-" ("--port=8080" and "/port=8080" store
// -port = 8080); a bare word becomes the section's nameless entry.
void MergeArguments(TConfSection& Section, const std::vector<std::string>& Arguments);
// The same into the sub-section Name, created when missing.
void MergeArguments(TConfSection& Section, const std::string& Name, const std::vector<std::string>& Arguments);
// The same over the given parameters instead of the process's.
void MergeParams(TConfSection& Section, const std::vector<std::string>& Params,
                 const std::vector<std::string>& Arguments);
// A new root filled from the process's command line.
std::unique_ptr<TConfFile> ParseArguments(const std::vector<std::string>& Arguments);

// Readers that take a section that may be missing (nullptr): they give the
// default, nothing or the empty string for it, as the text says.
std::string ReadString(const TConfSection* Section, std::string_view AName, const std::string& Def = {},
                       TConfOptions AOptions = {});
Integer ReadInteger(const TConfSection* Section, std::string_view AName, Integer Def, TConfOptions AOptions = {});
Int64 ReadInt64(const TConfSection* Section, std::string_view AName, Int64 Def, TConfOptions AOptions = {});
bool ReadBool(const TConfSection* Section, std::string_view AName, bool Def, TConfOptions AOptions = {});
// For a missing section: false with coEmptyIsValue, else Def.
bool ReadSwitch(const TConfSection* Section, std::string_view AName, bool Def = false, TConfOptions AOptions = {});
std::string ReadPath(const TConfSection* Section, std::string_view AName, const std::string& RelativeTo,
                     const std::string& Def = {}, TConfOptions AOptions = {});
void ReadStrings(const TConfSection* Section, TStrings& AStrings, std::string_view AName, bool ValuesOnly,
                 bool AllowDuplicate);
// A missing section raises "Section is nil, you can read from it".
void ReadSection(const TConfSection* Section, TConfSection& ToSection);
std::string Collect(const TConfSection* Section, std::string_view Separator);

} // namespace kvConfigs
