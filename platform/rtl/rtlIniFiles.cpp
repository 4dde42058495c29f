#include "platform/rtl/rtlIniFiles.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>
#include <utility>

namespace {

// The name of a "name=value" line (the whole line when it has no "=").
std::string_view LineName(std::string_view Line) {
    return Line.substr(0, Line.find('='));
}

// The index of the key's line in Lines, -1 when missing.
int IndexOfKey(const std::vector<std::string>& Lines, std::string_view Ident) {
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].find('=') != std::string::npos && rtl::SameText(LineName(Lines[i]), Ident))
            return static_cast<int>(i);
    return -1;
}

} // namespace

TMemIniFile::TMemIniFile(std::string FileName) : FFileName(std::move(FileName)) {
    std::error_code error;
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, error)) return;
    TStringList lines;
    lines.LoadFromFile(FFileName, TEncoding::UTF8);
    SetStrings(lines);
}

const TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view Section) const {
    for (const TSection& section : FSections)
        if (rtl::SameText(section.Name, Section)) return &section;
    return nullptr;
}

TMemIniFile::TSection& TMemIniFile::AddSection(std::string_view Section) {
    if (const TSection* section = FindSection(Section)) return const_cast<TSection&>(*section);
    FSections.push_back(TSection{std::string(Section), {}});
    return FSections.back();
}

std::string TMemIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                    const std::string& Default) const {
    const TSection* section = FindSection(Section);
    if (section == nullptr) return Default;
    const int index = IndexOfKey(section->Lines, Ident);
    if (index < 0) return Default;
    const std::string& line = section->Lines[static_cast<size_t>(index)];
    return line.substr(line.find('=') + 1);
}

Integer TMemIniFile::ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) const {
    return rtl::StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TMemIniFile::WriteString(std::string_view Section, std::string_view Ident, const std::string& Value) {
    TSection& section = AddSection(Section);
    std::string line = std::string(Ident) + "=" + Value;
    const int index = IndexOfKey(section.Lines, Ident);
    if (index >= 0)
        section.Lines[static_cast<size_t>(index)] = std::move(line);
    else
        section.Lines.push_back(std::move(line));
}

bool TMemIniFile::SectionExists(std::string_view Section) const {
    return FindSection(Section) != nullptr;
}

void TMemIniFile::ReadSectionValues(std::string_view Section, TStrings& Values) const {
    Values.BeginUpdate();
    Values.Clear();
    if (const TSection* section = FindSection(Section))
        for (const std::string& line : section->Lines)
            Values.Add(line);
    Values.EndUpdate();
}

void TMemIniFile::GetStrings(TStrings& List) const {
    List.BeginUpdate();
    for (const TSection& section : FSections) {
        List.Add("[" + section.Name + "]");
        for (const std::string& line : section.Lines)
            List.Add(line);
        List.Add("");
    }
    List.EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings& List) {
    Clear();
    TSection* section = nullptr;
    for (int32_t i = 0; i < List.Count(); ++i) {
        const std::string line = rtl::Trim(List[i]);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = &AddSection(rtl::Trim(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        if (section == nullptr) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            section->Lines.push_back(line);
        else
            section->Lines.push_back(rtl::Trim(std::string_view(line).substr(0, equals)) + "=" +
                                     rtl::Trim(std::string_view(line).substr(equals + 1)));
    }
}

void TMemIniFile::Clear() {
    FSections.clear();
}

void TMemIniFile::UpdateFile() {
    if (FFileName.empty()) return;
    TStringList lines;
    GetStrings(lines);
    lines.SetWriteBOM(false);
    lines.SaveToFile(FFileName, TEncoding::UTF8);
}
