#pragma once

// An INI document held in memory: sections of name=value lines, section and
// key names compared ignoring ASCII case, the first match in order winning.
//
//   TMemIniFile ini;
//   ini.SetStrings(lines);                     // "[req]", "Days=30", ...
//   int days = ini.ReadInteger("REQ", "days", 1);
//   ini.WriteString("Result", "Csr", text);
//
// Reading text (SetStrings, or the file named at construction) trims every
// line and the blanks around the first "=", skips empty lines and lines that
// begin with ";", and drops lines before the first section. A section named
// twice is one section. The document reaches its file only through UpdateFile.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>
#include <vector>

class TStrings;

class TMemIniFile : public TObject {
public:
    // Reads FileName (UTF-8) when it names a file that exists; an empty name
    // makes an empty document that no file stands behind.
    explicit TMemIniFile(std::string FileName = {});
    std::string ClassName() const override { return "TMemIniFile"; }

    const std::string& FileName() const { return FFileName; }

    // The value after the key's "=" (empty when the line has nothing after
    // it); Default when the section or the key is missing.
    std::string ReadString(std::string_view Section, std::string_view Ident, const std::string& Default) const;
    // Decimal or hex text as the rtl reads integers; Default when the value is
    // missing or no number.
    Integer ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) const;
    // Replaces the key's value, or adds the key at the end of the section,
    // which is added at the end of the document when missing.
    void WriteString(std::string_view Section, std::string_view Ident, const std::string& Value);
    bool SectionExists(std::string_view Section) const;
    // Values gets the section's lines ("name=value") in order; it is emptied
    // first, and stays empty for a missing section.
    void ReadSectionValues(std::string_view Section, TStrings& Values) const;

    // The document as lines: "[name]", its lines, then an empty line, for each
    // section in order.
    void GetStrings(TStrings& List) const;
    // Replaces the document with the one these lines hold.
    void SetStrings(const TStrings& List);
    void Clear();

    // Writes the document to its file (UTF-8); nothing when it has no name.
    virtual void UpdateFile();

private:
    struct TSection {
        std::string Name;
        std::vector<std::string> Lines;
    };

    const TSection* FindSection(std::string_view Section) const;
    TSection& AddSection(std::string_view Section);

    std::string FFileName;
    std::vector<TSection> FSections;
};
