/*
 * Reads and writes INI values, with the typed access of the base class built on the virtual
 * ReadString and WriteString. The memory version keeps sections and values in vectors, which
 * preserves file order, and looks names up by linear search. Loading runs lines through
 * SetStrings, which stores values by way of WriteString; saving runs GetStrings and writes the
 * whole file anew. Changes stay in memory until UpdateFile is called.
 */
#include "platform/rtl/rtlIniFiles.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <filesystem>

// --- TCustomIniFile --------------------------------------------------------------

Integer TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) const {
    std::string text = ReadString(Section, Ident, {});
    // Turns the "0x" prefix into "$" for StrToIntDef: "0x1F" becomes "$1F". A bare "0x" has no
    // digits and is left as it is.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
    return rtl::StrToIntDef(text, Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, Integer Value) {
    WriteString(Section, Ident, rtl::IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    // The default travels as 1 or 0, so a text such as "yes", which is no number, gives Default,
    // while "2" gives true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

// --- TMemIniFile -----------------------------------------------------------------

TMemIniFile::TMemIniFile(std::string FileName) : TCustomIniFile(std::move(FileName)) {
    // "this->" is needed: the plain name is the parameter, which has been moved from. Without a
    // file the object starts with no sections.
    if (this->FileName().empty() || !std::filesystem::exists(this->FileName())) return;
    TStringList lines;
    lines.LoadFromFile(this->FileName(), TEncoding::UTF8);
    SetStrings(lines);
}

const TMemIniFile::TSection* TMemIniFile::Find(const std::string& Section) const {
    for (const TSection& section : FSections)
        if (rtl::SameText(section.Name, Section)) return &section;
    return nullptr;
}

TMemIniFile::TSection* TMemIniFile::Find(const std::string& Section) {
    // Shares the search of the const version. Casting const away is allowed because this object is
    // not const here. The pointer holds only until FSections grows or loses a section.
    return const_cast<TSection*>(static_cast<const TMemIniFile*>(this)->Find(Section));
}

const std::string* TMemIniFile::FindValue(const TSection& Section, const std::string& Ident) {
    for (const auto& [name, value] : Section.Values)
        if (rtl::SameText(name, Ident)) return &value;
    return nullptr;
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
    const TSection* section = Find(Section);
    const std::string* value = section ? FindValue(*section, Ident) : nullptr;
    return value ? *value : Default;
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    TSection* section = Find(Section);
    // An unknown section is added at the end, and so comes last when the file is written.
    if (section == nullptr) section = &FSections.emplace_back(TSection{Section, {}});
    // The value is kept as given (text read from lines is trimmed there):
    // a PEM text keeps its closing line break.
    for (auto& [name, old] : section->Values)
        if (rtl::SameText(name, Ident)) {
            // Replaced in place, so the value keeps its position and the spelling its name was
            // first written with.
            old = Value;
            return;
        }
    section->Values.emplace_back(Ident, Value);
}

bool TMemIniFile::SectionExists(const std::string& Section) const {
    return Find(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
    const TSection* section = Find(Section);
    return section && FindValue(*section, Ident);
}

void TMemIniFile::ReadSection(const std::string& Section, TStrings& Idents) const {
    if (const TSection* section = Find(Section))
        for (const auto& [name, value] : section->Values)
            Idents.Add(name);
}

void TMemIniFile::ReadSections(TStrings& Sections) const {
    for (const TSection& section : FSections)
        Sections.Add(section.Name);
}

void TMemIniFile::EraseSection(const std::string& Section) {
    std::erase_if(FSections, [&](const TSection& section) { return rtl::SameText(section.Name, Section); });
}

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    // A section that loses its last value remains, and is still written as a bare header.
    if (TSection* section = Find(Section))
        std::erase_if(section->Values, [&](const auto& value) { return rtl::SameText(value.first, Ident); });
}

void TMemIniFile::UpdateFile() {
    if (FileName().empty()) return;
    TStringList lines;
    // Comment lines are not kept by SetStrings, so the saved file holds just the sections and
    // their values.
    GetStrings(lines);
    lines.SetWriteBOM(false);
    lines.SaveToFile(FileName(), TEncoding::Default);
}

void TMemIniFile::GetStrings(TStrings& Lines) const {
    Lines.BeginUpdate();
    for (size_t i = 0; i < FSections.size(); ++i) {
        // An empty line separates sections; none stands before the first.
        if (i > 0) Lines.Add("");
        Lines.Add("[" + FSections[i].Name + "]");
        for (const auto& [name, value] : FSections[i].Values)
            Lines.Add(name + "=" + value);
    }
    Lines.EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings& Lines) {
    Clear();
    TSection* section = nullptr;
    for (const std::string& raw : Lines) {
        const std::string line = rtl::Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A one-character line cannot match both brackets, so the size minus 2 below does not wrap
        // around.
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = rtl::Trim(line.substr(1, line.size() - 2));
            // A header that appears again continues the earlier section instead of opening a
            // second one.
            section = Find(name);
            if (section == nullptr) section = &FSections.emplace_back(TSection{name, {}});
            continue;
        }
        if (section == nullptr) continue;
        // Only the first "=" splits: "Key=a=b" has the value "a=b". A line without "=" becomes a
        // name with an empty value.
        const size_t equals = line.find('=');
        const std::string name = rtl::Trim(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? std::string() : rtl::Trim(line.substr(equals + 1));
        // When a name repeats within a section, the last value wins. The section exists already,
        // so this call does not grow FSections and the section pointer stays valid for the next
        // line.
        WriteString(section->Name, name, value);
    }
}
