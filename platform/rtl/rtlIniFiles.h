#pragma once

// INI files: named sections of name=value lines.
//
//   [Section]
//   Name=Value
//
// Section and value names compare ignoring the case of the ASCII letters.
// Lines are trimmed, and so are names and values; empty lines and lines that
// start with ";" or "#" are skipped, as are values before the first section.
// Files are UTF-8 (a byte order mark is skipped when reading) and written with
// "\n" line ends.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <utility>
#include <vector>

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
    std::string ClassName() const override { return "TCustomIniFile"; }

    const std::string& FileName() const { return FFileName; }

    // Default when the value is missing.
    virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                   const std::string& Default) const = 0;
    virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
    // Decimal or "$"/"0x" hexadecimal; Default when missing or not a number.
    Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) const;
    void WriteInteger(const std::string& Section, const std::string& Ident, Integer Value);
    // An integer other than 0 is true; Default when missing or not a number.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
    // "1" or "0".
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

    virtual bool SectionExists(const std::string& Section) const = 0;
    virtual bool ValueExists(const std::string& Section, const std::string& Ident) const = 0;
    // Adds the value names of Section, in file order.
    virtual void ReadSection(const std::string& Section, TStrings& Idents) const = 0;
    // Adds the section names, in file order.
    virtual void ReadSections(TStrings& Sections) const = 0;
    virtual void EraseSection(const std::string& Section) = 0;
    virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
    // Writes pending changes to the file.
    virtual void UpdateFile() = 0;

private:
    std::string FFileName;
};

// An INI file held in memory: loaded from its file when that exists, written
// back by UpdateFile only. A file name may be empty (a file of no file).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(std::string FileName = {});
    std::string ClassName() const override { return "TMemIniFile"; }

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const override;
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
    bool SectionExists(const std::string& Section) const override;
    bool ValueExists(const std::string& Section, const std::string& Ident) const override;
    void ReadSection(const std::string& Section, TStrings& Idents) const override;
    void ReadSections(TStrings& Sections) const override;
    void EraseSection(const std::string& Section) override;
    void DeleteKey(const std::string& Section, const std::string& Ident) override;
    // Does nothing without a file name.
    void UpdateFile() override;

    void Clear() { FSections.clear(); }
    // The file's text as lines, and the file read from lines.
    void GetStrings(TStrings& Lines) const;
    void SetStrings(const TStrings& Lines);

private:
    struct TSection {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Values;
    };
    const TSection* Find(const std::string& Section) const;
    TSection* Find(const std::string& Section);
    static const std::string* FindValue(const TSection& Section, const std::string& Ident);

    std::vector<TSection> FSections;
};
