/*
 * Keeps configuration text as a tree of sections that hold entries, comments, attributes and
 * sub-sections. Loading sorts each line by its first character and hangs it in the tree. Saving
 * builds the text in memory, puts headers and entries through the same splitting routines that
 * loading uses, and touches the target after that. Reads go through FindField, which can climb to
 * parent sections, and TConfSections finds whole sections by name or path with a similar climb.
 * Sections own their entries and sub-sections, so pointers handed out end with the item's removal.
 * The reading routines in kvConfigs stand before the section methods and deal with a null section.
 */
#include "base/commons/kvConfigs.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <utility>

namespace {

// The sub-name that coUseSubnames tries first: "<name>.Windows".
constexpr std::string_view kSubnameSuffix = ".Windows";

// --- reading lines -----------------------------------------------------------------------------------------------

enum class TLineKind { Empty, Comment, Section, SubSection, Block, BlockEnd, Entry };

// One trimmed line and what it is; Text is the header of a header line and
// the whole line otherwise.
struct TConfLine {
    TLineKind Kind = TLineKind::Empty;
    std::string Text;
};

TConfLine ClassifyLine(std::string_view Raw) {
    std::string line = rtl::Trim(Raw);
    // This test has to come before the switch, since front() on an empty string is undefined.
    if (line.empty()) return {TLineKind::Empty, {}};
    switch (line.front()) {
    case '#':
    case ';':
        return {TLineKind::Comment, line};
    case '\\':
        return {TLineKind::SubSection, line.substr(1)};
    case ']':
        return {TLineKind::BlockEnd, line};
    case '[':
        // A closing bracket on the same line makes the difference: "[main]" is a Section with the
        // four characters "main", while "[main" opens a Block of that name. "[]" gives an empty
        // Text, which HeaderSection refuses.
        if (line.size() > 1 && line.back() == ']') return {TLineKind::Section, line.substr(1, line.size() - 2)};
        return {TLineKind::Block, line.substr(1)};
    default:
        return {TLineKind::Entry, line};
    }
}

bool IsQuoted(std::string_view S) {
    // Two characters are the least, or a lone quote would count as its own opening and closing
    // mark.
    return S.size() >= 2 && (S.front() == '\'' || S.front() == '"') && S.back() == S.front();
}

// The name and the value of one entry line.
struct TConfItem {
    std::string Name;
    std::string Value;
};

TConfItem SplitItem(std::string_view S, std::string_view Separator, bool TrimIt) {
    TConfItem item;
    // Quotes around the whole text win over the separator: "a=b" in quotes is one unnamed value,
    // not the name a with the value b. Quotes around just the value, as in a="b", stay part of the
    // value.
    if (IsQuoted(S)) {
        item.Value = kvUtils::DequoteStr(S);
    } else {
        // The first separator splits, so with "=" the text url=x=y gives the name url and the
        // value x=y. Without a separator in the text the whole of it is an unnamed value.
        const size_t at = Separator.empty() ? std::string_view::npos : S.find(Separator);
        if (at == std::string_view::npos) {
            item.Value = std::string(S);
        } else {
            item.Name = rtl::Trim(S.substr(0, at));
            item.Value = std::string(S.substr(at + Separator.size()));
        }
    }
    // Trimming comes after the quotes are gone, so it also takes blanks that stood inside them.
    // The name is trimmed in either case.
    if (TrimIt) item.Value = rtl::Trim(item.Value);
    return item;
}

// The parts of a section header: name, name=type, "name attr1,attr2" or
// "name=type attr1,attr2".
struct TConfHeader {
    std::string Name;
    std::string SectionType;
    std::string Attributes;
};

TConfHeader SplitHeader(std::string_view Header, std::string_view Separator) {
    TConfHeader header;
    // With "=" as separator, "Db=sql a,b" gives at 2, typed "sql a,b" and blank 3: name Db, type
    // sql, attributes a,b. "Db a,b" has no separator, so its first word is the name and the type
    // stays empty.
    const size_t at = Separator.empty() ? std::string_view::npos : Header.find(Separator);
    std::string_view typed = Header;
    if (at != std::string_view::npos) {
        header.Name = rtl::Trim(Header.substr(0, at));
        typed = Header.substr(at + Separator.size());
        // Blanks after the separator must go first. In "Db= sql" the search for a blank would
        // otherwise stop at position 0 and leave the type empty.
        while (!typed.empty() && typed.front() == ' ')
            typed.remove_prefix(1);
    }
    const size_t blank = typed.find(' ');
    const std::string_view first = typed.substr(0, blank);
    if (blank != std::string_view::npos) header.Attributes = rtl::Trim(typed.substr(blank + 1));
    if (at != std::string_view::npos)
        header.SectionType = std::string(first);
    else
        header.Name = std::string(first);
    return header;
}

// The attributes of a header as NewSection sets them.
std::vector<std::string> AttributeList(const std::string& Text) {
    // The delimiter settings must stay the same as in the constructor of TConfSection, because
    // WriteSectionHeader compares this list with the attributes of a live section.
    TStringList list;
    list.SetDelimiter(',');
    list.SetStrictDelimiter(true);
    if (!Text.empty()) list.SetDelimitedText(Text);
    return list.ToStringArray();
}

// The text starts with bytes that a reader takes for a byte-order mark
// (UTF-8, UTF-16 either way) and drops.
bool StartsWithByteOrderMark(std::string_view S) {
    return S.starts_with("\xEF\xBB\xBF") || S.starts_with("\xFE\xFF") || S.starts_with("\xFF\xFE");
}

bool HasLineBreak(std::string_view S) {
    return S.find_first_of("\r\n") != std::string_view::npos;
}

bool ListHolds(const TStrings& List, std::string_view Text) {
    for (int32_t i = 0; i < List.Count(); ++i)
        if (rtl::SameText(List[i], Text)) return true;
    return false;
}

// An empty variant or the empty string; other kinds never equal the empty
// string (a number compared with "" is no error here).
bool IsEmptyText(const Variant& Value) {
    try {
        return Value == Variant(std::string());
    } catch (const EVariantError&) {
        return false;
    }
}

[[noreturn]] void RaiseUnwritable(const std::string& What) {
    // SaveToStream and SaveToFile get here while the text is still being built in memory, so the
    // stream or file has not been touched yet.
    throw EConfError(What + " can not be written: it would not read back as it is");
}

} // namespace

// --- EConfError ----------------------------------------------------------------------------------------------------

EConfError::EConfError(std::string AText, int32_t ALine, std::string AFileName)
    : Exception(AText), FText(std::move(AText)), FLine(ALine), FFileName(std::move(AFileName)) {
    // The base class is initialised before the members, so it has received AText before the move
    // into FText empties it. Compose then replaces the plain message with one that tells the
    // place.
    Compose();
}

void EConfError::SetFileName(const std::string& AFileName) {
    // The parser knows the line but not the file, so LoadFromFile fills in the name on the way out
    // and the message is built again.
    FFileName = AFileName;
    Compose();
}

void EConfError::Compose() {
    std::string where;
    if (!FFileName.empty()) where = FFileName;
    if (FLine > 0) where = kvUtils::ConcatString(where, ", ", "line " + std::to_string(FLine));
    SetMessage(where.empty() ? FText : FText + " (" + where + ")");
}

// --- TConfValue ----------------------------------------------------------------------------------------------------

Integer TConfValue::AsInteger() const {
    // Values are stored as text and converted on each read; text that is no number gives 0 instead
    // of an exception.
    return rtl::StrToIntDef(FValue, 0);
}

void TConfValue::SetAsInteger(Integer AValue) {
    FValue = std::to_string(AValue);
}

Int64 TConfValue::AsInt64() const {
    return rtl::StrToInt64Def(FValue, 0);
}

void TConfValue::SetAsInt64(Int64 AValue) {
    FValue = std::to_string(AValue);
}

bool TConfValue::AsBoolean() const {
    return rtl::StrToBoolDef(FValue, false);
}

void TConfValue::SetAsBoolean(bool AValue) {
    // The stored text is numeric, "-1" or "0", and not a word such as "true". This is what a saved
    // file will show.
    FValue = AValue ? "-1" : "0";
}

// --- TConfField ----------------------------------------------------------------------------------------------------

std::string TConfField::FullString(std::string_view Separator) const {
    if (!FName.empty()) return FName + std::string(Separator) + FValue;
    // An unnamed value that holds the separator needs quotes: a=b written bare would read back as
    // the name a with the value b. A comment is exempt, since it is never split.
    if (FIsComment || Separator.empty() || FValue.find(Separator) == std::string::npos) return FValue;
    return "\"" + FValue + "\"";
}

// --- TConfSection: structure -----------------------------------------------------------------------------------------

TConfSection::TConfSection(TConfSection* AParent)
    : FAttributes(std::make_unique<TStringList>()), FParent(AParent), FSections(std::make_unique<TConfSections>(this)) {
    // With a strict comma a blank inside an attribute does not split it in two. FSections was
    // handed this object before it was complete, which works because the TConfSections constructor
    // just stores the pointer.
    FAttributes->SetDelimiter(',');
    FAttributes->SetStrictDelimiter(true);
}

TConfSection::~TConfSection() {
    // Attributes and sub-sections are destroyed while the section's own entries still exist; the
    // entries go last.
    FAttributes.reset();
    FSections.reset();
    Clear();
}

TConfSection* TConfSection::NewSection(const std::string& AName, const std::string& ASectionType,
                                       const std::string& AAttributes) {
    // No look for an existing section of that name happens here, so a second call adds a second
    // one, and lookups by name go on finding the first. Use Require where the section should be
    // shared.
    auto section = rtl::New<TConfSection>(this);
    section->SetName(AName);
    section->SetSectionType(ASectionType);
    if (!AAttributes.empty()) section->Attributes().SetDelimitedText(AAttributes);
    // The plain pointer has to be taken before the move, which leaves the unique_ptr null.
    // FSections owns the section from then on.
    TConfSection* added = section.get();
    FSections->Add(std::move(section));
    return added;
}

TConfSection* TConfSection::GetSection(std::string_view AName) const {
    // Looks at direct sub-sections and gives null when there is none of that name; parents are not
    // asked.
    return FSections->Find(AName);
}

std::unique_ptr<TConfField> TConfSection::CreateField() const {
    return rtl::New<TConfField>();
}

TConfField* TConfSection::Find(std::string_view vName) const {
    // The first match in list order wins, without regard to case. An empty name asks for the first
    // list item, and comments, which have no name either, must be passed over for that.
    for (TConfField* field : *this) {
        if (vName.empty() ? field->Name().empty() && !field->IsComment() : rtl::SameText(field->Name(), vName))
            return field;
    }
    return nullptr;
}

Int64 TConfSection::IndexOfName(std::string_view vName) const {
    const TConfField* field = Find(vName);
    return field == nullptr ? -1 : IndexOf(field);
}

bool TConfSection::RemoveByName(std::string_view vName) {
    const TConfField* field = Find(vName);
    if (field == nullptr) return false;
    Remove(field);
    return true;
}

TConfField* TConfSection::FindField(std::string_view Name, TConfOptions AOptions) const {
    TConfField* field = nullptr;
    // The order is: name with suffix here, plain name here, then the same two steps in the parent.
    // So a plain "Port" in this section beats a "Port.Windows" one level up.
    if (AOptions.Contains(coUseSubnames) && !Name.empty())
        field = Find(std::string(Name) + std::string(kSubnameSuffix));
    if (field == nullptr) field = Find(Name);
    // The parent gets the same options, so the climb goes on until an entry is found or a section
    // has no parent.
    if (field == nullptr && FParent != nullptr && AOptions.Contains(coInherite))
        field = FParent->FindField(Name, AOptions);
    return field;
}

TConfField* TConfSection::FindValue(std::string_view AValue, TConfOptions /*AOptions*/) const {
    for (TConfField* field : *this)
        if (rtl::SameText(field->Value(), AValue)) return field;
    return nullptr;
}

TConfField* TConfSection::RequireField(const std::string& vName) {
    // Find, not FindField, is used on purpose of place: a write through this method lands in this
    // section and does not change an entry inherited from a parent.
    TConfField* field = Find(vName);
    return field != nullptr ? field : Add(vName, std::string());
}

TConfField* TConfSection::Add(const std::string& AName, const std::string& AValue) {
    std::unique_ptr<TConfField> field = CreateField();
    field->SetName(AName);
    field->SetValue(AValue);
    // The pointer is kept for the caller before the list takes over ownership.
    TConfField* added = field.get();
    Inherited::Add(std::move(field));
    return added;
}

TConfField* TConfSection::AddComment(const std::string& S) {
    TConfField* field = Add(std::string(), S);
    // The flag is what tells a comment from a list item, as both have an empty name. Find,
    // ReadStrings and the writer go by it.
    field->FIsComment = true;
    return field;
}

TConfField* TConfSection::Replace(const std::string& AName, const std::string& AValue) {
    TConfField* field = FindField(AName);
    if (field == nullptr) return Add(AName, AValue);
    field->SetValue(AValue);
    return field;
}

TConfField* TConfSection::AddItem(std::string_view S, std::string_view Separator, bool TrimIt, bool /*MergeIt*/) {
    TConfItem item = SplitItem(S, Separator, TrimIt);
    return Replace(item.Name, item.Value);
}

TConfField* TConfSection::SetValue(const std::string& vName, const Variant& AValue) {
    // With FAutoRemove an empty value deletes the entry and the result is null, so callers must
    // test the pointer before they use it.
    if (FAutoRemove && IsEmptyText(AValue)) {
        RemoveByName(vName);
        return nullptr;
    }
    TConfField* field = RequireField(vName);
    field->SetValue(rtl::VarToStr(AValue));
    return field;
}

std::string TConfSection::Values(std::string_view vName) const {
    return ReadString(vName);
}

void TConfSection::SetValues(const std::string& vName, const std::string& AValue) {
    // An empty AValue is stored as an empty entry here, unlike in SetValue, which may remove the
    // entry.
    WriteString(vName, AValue, false, true);
}

std::string TConfSection::AsString() const {
    std::string text;
    for (const TConfField* field : *this) {
        // After the first entry the text holds at least a blank, so the delimiter lands between
        // entries even when names and values are empty. With "=" and ";" the entries a=1 and b=2
        // give "a= 1;b= 2".
        if (!text.empty()) text += FDelimiter;
        text += field->Name() + FSeparator + " " + field->Value();
    }
    return text;
}

// --- TConfSection: reading values ------------------------------------------------------------------------------------

std::string TConfSection::ReadString(std::string_view AName, const std::string& Def, TConfOptions AOptions) const {
    const TConfField* field = FindField(AName, AOptions);
    // With coEmptyIsValue an entry that is there but empty gives Def as well; without that option
    // its empty text is returned.
    if (field == nullptr || (field->Value().empty() && AOptions.Contains(coEmptyIsValue))) return Def;
    return field->Value();
}

Integer TConfSection::ReadInteger(std::string_view AName, Integer Def, TConfOptions AOptions) const {
    const TConfField* field = FindField(AName, AOptions);
    // Def serves twice: for a missing entry and for one whose text is not a number.
    return field == nullptr ? Def : rtl::StrToIntDef(field->Value(), Def);
}

Int64 TConfSection::ReadInt64(std::string_view AName, Int64 Def, TConfOptions AOptions) const {
    const TConfField* field = FindField(AName, AOptions);
    return field == nullptr ? Def : rtl::StrToInt64Def(field->Value(), Def);
}

bool TConfSection::ReadBool(std::string_view AName, bool Def, TConfOptions AOptions) const {
    const TConfField* field = FindField(AName, AOptions);
    return field == nullptr ? Def : rtl::StrToBoolDef(field->Value(), Def);
}

bool TConfSection::ReadSwitch(std::string_view AName, bool Def, TConfOptions AOptions) const {
    // A named entry without a value counts as switched on. Def matters just for a value that does
    // not read as a boolean.
    if (const TConfField* field = FindField(AName, AOptions))
        return field->Value().empty() || rtl::StrToBoolDef(field->Value(), Def);
    // A bare word in the list also switches on: the line "verbose" does the same as "verbose=1".
    // This part looks in this section alone, and when it finds nothing the result is false, not
    // Def.
    for (const TConfField* field : *this)
        if (field->Name().empty() && !field->IsComment() && rtl::SameText(field->Value(), AName)) return true;
    return false;
}

std::string TConfSection::ReadPath(std::string_view AName, const std::string& RelativeTo, const std::string& Def,
                                   TConfOptions AOptions) const {
    return kvConfigs::ReadPath(this, AName, RelativeTo, Def, AOptions);
}

void TConfSection::ReadStrings(TStrings& AStrings, std::string_view AName, bool ValuesOnly, bool AllowDuplicate) const {
    for (const TConfField* field : *this) {
        if (field->IsComment()) continue;
        // AName filters only when values alone are asked for. With ValuesOnly off, entries come as
        // whole lines, and the name is not looked at.
        if (ValuesOnly && !AName.empty() && !rtl::SameText(field->Name(), AName)) continue;
        const std::string text = ValuesOnly ? field->Value() : field->FullString(FSeparator);
        // The caller's list is not cleared first, so without AllowDuplicate a text that was in it
        // before the call is not added again.
        if (AllowDuplicate || AStrings.IndexOf(text) < 0) AStrings.Add(text);
    }
}

void TConfSection::ReadStrings(TStrings& AStrings, bool ValuesOnly, bool AllowDuplicate) const {
    ReadStrings(AStrings, std::string_view(), ValuesOnly, AllowDuplicate);
}

void TConfSection::ReadSection(TConfSection& ToSection) const {
    // Without this test Clear would delete the very entries that are to be copied.
    if (&ToSection == this) return; // a section read into itself stays as it is
    ToSection.Clear();
    for (const TConfField* field : *this)
        ToSection.Add(field->Name(), field->Value());
    ToSection.Attributes().AddStrings(*FAttributes);
}

std::string TConfSection::Collect(std::string_view Separator) const {
    std::string text;
    for (const TConfField* field : *this)
        if (field->Name().empty()) text = kvUtils::ConcatString(text, Separator, field->Value());
    return text;
}

std::string TConfSection::Collect(std::string_view SectionName, std::string_view CollectSeparator) const {
    // An empty name means this section. A missing section gives null, which kvConfigs::Collect
    // turns into an empty text.
    const TConfSection* section = SectionName.empty() ? this : GetSection(SectionName);
    return kvConfigs::Collect(section, CollectSeparator);
}

bool TConfSection::EnumSectionList(std::string_view ASectionName, bool AllowDuplicate, TStrings& AList) const {
    // The walk goes from this section outwards, so names from the nearest section come first in
    // the list, followed by those that parents add.
    for (const TConfSection* section = this; section != nullptr; section = section->Parent())
        if (const TConfSection* named = section->GetSection(ASectionName))
            EnumSectionList(*named, AllowDuplicate, AList);
    return AList.Count() > 0;
}

bool TConfSection::EnumSectionList(const TConfSection& ASection, bool AllowDuplicate, TStrings& AList) {
    for (const TConfSection* sub : ASection.Sections()) {
        if (sub->Name().empty()) continue;
        // Names that differ only in case count as duplicates, in line with how GetSection compares
        // them.
        if (AllowDuplicate || !ListHolds(AList, sub->Name())) AList.Add(sub->Name());
    }
    return AList.Count() > 0;
}

// --- TConfSection: writing values ------------------------------------------------------------------------------------

void TConfSection::WriteString(const std::string& AName, const std::string& Value, bool DeleteIfEmpty, bool Overwrite) {
    // An empty name stands for a list item. An empty item is not added, and with Overwrite an item
    // is added only when no entry holds that value yet.
    if (AName.empty()) {
        if (!Value.empty() && (!Overwrite || FindValue(Value) == nullptr)) Add(std::string(), Value);
        return;
    }
    TConfField* field = FindField(AName);
    if (DeleteIfEmpty && Value.empty() && field != nullptr)
        Remove(field);
    else if (field == nullptr)
        Add(AName, Value);
    else if (Overwrite)
        field->SetValue(Value);
}

void TConfSection::WriteInteger(const std::string& AName, Integer Value) {
    // The entry is made in this section when it is missing, then gets the number as text.
    RequireField(AName)->SetAsInteger(Value);
}

void TConfSection::WriteInt64(const std::string& AName, Int64 Value) {
    RequireField(AName)->SetAsInt64(Value);
}

void TConfSection::WriteBool(const std::string& AName, bool Value) {
    RequireField(AName)->SetAsBoolean(Value);
}

// --- TConfSection: merging and copying -------------------------------------------------------------------------------

void TConfSection::Merge(const TConfSection* FromSection, TConfMergeOptions MergeOptions) {
    if (FromSection == this) throw Exception("You can't merge same section (self)");
    if (FromSection == nullptr) return;
    // WithSections decides whether the merge goes down the tree, and Overwrite whether values that
    // exist here give way to those of the source.
    const TConfMergeOptionsHelper options(MergeOptions);
    // A section merged with its sub-sections into one of its own descendants
    // would grow without end.
    if (options.WithSections())
        for (const TConfSection* up = FParent; up != nullptr; up = up->Parent())
            if (up == FromSection) throw Exception("You can't merge same section (self)");
    // By index: merging a section into one of its own descendants appends to
    // lists that are walked here.
    for (Int64 i = 0; i < FromSection->Count(); ++i) {
        const TConfField* field = FromSection->Items(i);
        // The false keeps an empty value in the source from deleting the entry here.
        WriteString(field->Name(), field->Value(), false, options.Overwrite());
    }
    FAttributes->AddStrings(FromSection->Attributes());
    if (!options.WithSections()) return;
    const TConfSections& from = FromSection->Sections();
    for (Int64 i = 0; i < from.Count(); ++i) {
        const TConfSection* source = from.Items(i);
        // Sections are matched by name without regard to case, so the content of "[DB]" in the
        // source joins an existing "[Db]".
        TConfSection* target = GetSection(source->Name());
        // Name and type are enough for a new section, because the Merge below brings the
        // attributes along with the entries.
        if (target == nullptr) target = NewSection(source->Name(), source->SectionType());
        target->Merge(source, MergeOptions);
    }
}

void TConfSection::Merge(const TConfSection* FromSection, const std::string& ToSectionName,
                         TConfMergeOptions MergeOptions) {
    if (FromSection == nullptr) return;
    // Require creates the target section when it is missing, but the null test above comes first,
    // so a null source leaves no empty section behind.
    TConfSection* target = ToSectionName.empty() ? this : FSections->Require(ToSectionName);
    target->Merge(FromSection, MergeOptions);
}

void TConfSection::Merge(const std::string& FromSectionName, const std::string& ToSectionName,
                         TConfMergeOptions MergeOptions) {
    // An unknown source name does nothing at all, and the target is not created either.
    if (const TConfSection* from = GetSection(FromSectionName)) Merge(from, ToSectionName, MergeOptions);
}

std::unique_ptr<TConfSection> TConfSection::Clone(bool Parented, std::string_view SectionName) const {
    const TConfSection* source = SectionName.empty() ? this : GetSection(SectionName);
    // An unknown name gives an empty section and not null, so the result can be used without a
    // test.
    if (source == nullptr) return rtl::New<TConfSection>(nullptr);
    // With Parented the copy knows its parent and can inherit values from it, but the parent does
    // not list or own the copy. The caller owns it and must not let it outlive that parent.
    auto clone = rtl::New<TConfSection>(Parented ? source->Parent() : nullptr);
    source->ReadSection(*clone);
    clone->SetSectionType(source->SectionType());
    return clone;
}

// --- TConfSection: files, streams and arguments ----------------------------------------------------------------------

std::string TConfSection::ReplaceVariable(const std::string& Line) {
    // LoadFromStream passes entry lines through here before they are split into name and value;
    // here they come back unchanged.
    return Line;
}

TConfSection* TConfSection::HeaderSection(TConfSection& Into, std::string_view Header, int32_t LineNumber) const {
    const std::string text = rtl::Trim(Header);
    const TConfHeader header = SplitHeader(text, FSeparator);
    // Both "[]" and a header with nothing before the separator, such as "[=type]", end here with
    // the line number in the message.
    if (text.empty() || header.Name.empty()) throw EConfError("Can not add empty section!", LineNumber);
    // A repeated header continues the section that is already there, in one text or over several
    // loads. Type and attributes of the repeated header are not taken over.
    if (TConfSection* existing = Into.GetSection(header.Name)) return existing;
    return Into.NewSection(header.Name, header.SectionType, header.Attributes);
}

void TConfSection::LoadFromStream(TStream& Stream, bool IgnoreComments, bool MergeIt) {
    // Lines are applied one by one, so when a line raises an error, what the lines before it
    // brought stays in the tree.
    TStringList lines;
    lines.LoadFromStream(Stream);
    // Where bracketed sections go, where entries go, and where "\" sections go.
    TConfSection* block = this;
    // Trace for "[Main", "a=1", "\Sub", "b=2", "]": the first line moves all three pointers to
    // Main and a goes there; "\Sub" makes Sub in Main and b goes into Sub; "]" takes block and
    // leafParent back to where the text began.
    TConfSection* current = this;
    TConfSection* leafParent = this;
    int32_t openBlocks = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        // Messages count lines from 1, the list counts from 0.
        const int32_t lineNumber = i + 1;
        const TConfLine line = ClassifyLine(lines[i]);
        switch (line.Kind) {
        case TLineKind::Empty:
            break;
        case TLineKind::Comment:
            // Kept whole as a comment: a comment never sets or replaces a value.
            if (!IgnoreComments) current->AddComment(line.Text);
            break;
        case TLineKind::Section:
            // A bracketed section goes into the open block, not into the section before it, so
            // "[A]" and "[B]" become siblings.
            current = HeaderSection(*block, line.Text, lineNumber);
            leafParent = current;
            break;
        case TLineKind::SubSection:
            // leafParent stays where it is, so "\B" and "\C" after "[A]" both become children of
            // A, and C does not end up inside B.
            current = HeaderSection(*leafParent, line.Text, lineNumber);
            break;
        case TLineKind::Block:
            current = HeaderSection(*block, line.Text, lineNumber);
            block = current;
            leafParent = current;
            ++openBlocks;
            break;
        case TLineKind::BlockEnd:
            // Only blocks opened by this text close: loading into a section
            // never climbs out of it.
            if (openBlocks == 0) throw EConfError("there is ] in wrong place!", lineNumber);
            --openBlocks;
            // The count of open blocks ensures that block was made below this section by
            // HeaderSection, so its parent is not null.
            block = block->Parent();
            // A "\" section after the closing bracket belongs to the outer block again. The writer
            // depends on this when a small section follows a block.
            leafParent = block;
            break;
        case TLineKind::Entry:
            current->AddItem(ReplaceVariable(line.Text), block->Separator(), true, MergeIt);
            break;
        }
    }
}

void TConfSection::LoadFromFile(const std::string& FileName, bool IgnoreComments, bool MergeIt) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadFromStream(file, IgnoreComments, MergeIt);
    } catch (EConfError& e) {
        // The exception is caught by reference, so the file name goes into the object that the
        // plain throw passes on.
        e.SetFileName(FileName);
        throw;
    }
}

void TConfSection::MergeFromFile(const std::string& FileName, bool IgnoreComments) {
    LoadFromFile(FileName, IgnoreComments, false);
}

std::string TConfSection::WrittenTo() const {
    TMemoryStream buffer;
    {
        TConfWriter writer(&buffer);
        WriteTo(writer, 0);
    }
    return std::string(static_cast<const char*>(buffer.Memory()), static_cast<size_t>(buffer.Size()));
}

void TConfSection::SaveToStream(TStream& Stream) const {
    // Made whole first, so a tree that cannot be written leaves the stream as it was.
    const std::string text = WrittenTo();
    Stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TConfSection::SaveToFile(const std::string& FileName) const {
    // The text must be complete before the file is opened, because fmCreate empties an existing
    // file. A tree that can not be written leaves the old file as it was.
    const std::string text = WrittenTo();
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TConfSection::MergeArguments(const std::vector<std::string>& KeyValues) {
    kvConfigs::MergeArguments(*this, KeyValues);
}

// --- TConfSection: the writer ----------------------------------------------------------------------------------------

void TConfSection::WriteEntries(TConfWriter& Writer, Integer Level) const {
    for (const TConfField* field : *this) {
        std::string line = field->FullString(FSeparator);
        // A line break inside an entry would split it into two lines on reading, and quotes do not
        // help, since lines are cut before quotes are looked at.
        if (HasLineBreak(line)) RaiseUnwritable("The entry \"" + field->Name() + "\" of section \"" + FName + "\"");
        if (field->IsComment()) {
            // A comment that does not read as one would turn into a value.
            if (ClassifyLine(line).Kind != TLineKind::Comment) line = "# " + line;
        } else {
            // Tries the line on the reader's own routines and compares the outcome with the entry.
            // Both sides are trimmed, as the reader trims too: blanks around a value are lost
            // without an error, while anything else that changes counts.
            const auto readsBack = [&](std::string_view Line) {
                const TConfLine read = ClassifyLine(Line);
                if (read.Kind != TLineKind::Entry) return false;
                const TConfItem item = SplitItem(read.Text, FSeparator, true);
                return item.Name == rtl::Trim(field->Name()) && item.Value == rtl::Trim(field->Value());
            };
            // The list item [x] would read as a section and is written as "[x]" in double quotes.
            // An entry with the name "a and the value b" (one quote mark in each) makes the line
            // "a=b", which reads as a single quoted value, so it is refused.
            if (!readsBack(line)) {
                // A list item that reads as a header, a comment or a quoted
                // text goes in double quotes; a name has no such way out.
                if (!field->Name().empty() || !readsBack("\"" + line + "\""))
                    RaiseUnwritable("The entry \"" + field->Name() + "\" of section \"" + FName + "\"");
                line = "\"" + line + "\"";
            }
        }
        // An empty first line keeps such bytes from being read as a mark.
        if (Writer.Count() == 0 && Level == 0 && StartsWithByteOrderMark(line)) Writer.WriteEndOfLine();
        Writer.WriteLine(line, Level);
    }
}

void TConfSection::WriteSectionHeader(TConfWriter& Writer, const TConfSection& Section, Integer Level) const {
    // The header has three forms: a section with sub-sections opens a block, "[name"; a section
    // without them is "[name]" at the top level and "\name" below it.
    std::string header = Section.Name();
    if (!Section.SectionType().empty()) header += FSeparator + Section.SectionType();
    if (Section.Attributes().Count() > 0) header += " " + Section.Attributes().DelimitedText();
    std::string line;
    TLineKind kind;
    if (Section.Sections().Count() > 0) {
        line = "[" + header;
        kind = TLineKind::Block;
    } else if (Level == 0) {
        line = "[" + header + "]";
        kind = TLineKind::Section;
    } else {
        line = "\\" + header;
        kind = TLineKind::SubSection;
    }
    // The header must read back as the same section: the reader trims the
    // line, so a name that starts or ends with a blank or a control character
    // would come back without it.
    const TConfLine read = ClassifyLine(line);
    // Name, type and attributes are split again as the loader would do it. An untyped section "My
    // App" would come back as My with the attribute App, and one named a=b as a with the type b,
    // so both are refused.
    const TConfHeader parts = SplitHeader(rtl::Trim(read.Text), FSeparator);
    // The kind must match as well: a section named "a]" with sub-sections gives the line "[a]",
    // which reads as a closed section and not as a block.
    if (HasLineBreak(line) || read.Kind != kind || parts.Name.empty() || parts.Name != Section.Name() ||
        parts.SectionType != Section.SectionType() ||
        AttributeList(parts.Attributes) != Section.Attributes().ToStringArray())
        RaiseUnwritable("The section \"" + Section.Name() + "\"");
    Writer.WriteLine(line, Level);
}

void TConfSection::WriteTo(TConfWriter& Writer, Integer Level) const {
    // Entries must come before the sub-sections, because after a header the loader puts entries
    // into that section.
    WriteEntries(Writer, Level);
    for (const TConfSection* section : *FSections) {
        // The empty line just parts the sections for the eye; the loader skips it.
        if (Writer.Count() > 0) Writer.WriteEndOfLine();
        WriteSectionHeader(Writer, *section, Level);
        section->WriteTo(Writer, Level + 1);
        // The test is the same one that made WriteSectionHeader open a block, so the brackets stay
        // in pairs.
        if (section->Sections().Count() > 0) Writer.WriteLine("]", Level);
    }
}

// --- TConfSections -------------------------------------------------------------------------------------------------

TConfSections::TConfSections(TConfSection* AOwner) : FSection(AOwner) {}

TConfSection* TConfSections::Find(std::string_view AName, TConfSection* Def) const {
    // The first section of that name wins, without regard to case; Def comes back when there is
    // none.
    for (TConfSection* section : *this)
        if (rtl::SameText(section->Name(), AName)) return section;
    return Def;
}

Int64 TConfSections::IndexOf(std::string_view AName) const {
    const TConfSection* section = Find(AName);
    return section == nullptr ? -1 : IndexOf(section);
}

TConfSection* TConfSections::Require(const std::string& AName) {
    TConfSection* section = Find(AName);
    return section != nullptr ? section : NewSection(AName);
}

TConfSection* TConfSections::NewSection(const std::string& AName, const std::string& ASectionType,
                                        const std::string& AAttributes) {
    // Creation goes through the owning section, so the new section gets its parent and lands in
    // the owner's list.
    return FSection->NewSection(AName, ASectionType, AAttributes);
}

TConfSection* TConfSections::FindSection(const TConfPath& ASections, std::string_view FieldName, TConfOptions AOptions,
                                         bool FallbackSection) const {
    TConfSection* section = FSection;
    // Each name leads one level down from the owner, so {"A", "B"} means B inside A. An empty path
    // gives the owner itself.
    for (const std::string& name : ASections) {
        section = section->GetSection(name);
        if (section == nullptr) break;
    }
    // A section that exists but lacks the wanted entry counts as not found, which gives the parent
    // levels a chance to supply it.
    if (section != nullptr && !FieldName.empty() && !section->Exists(FieldName)) section = nullptr;
    if (section == nullptr && AOptions.Contains(coInherite) && FSection->Parent() != nullptr)
        section = FSection->Parent()->Sections().FindSection(ASections, FieldName, AOptions, false);
    if (section == nullptr && FallbackSection) section = FSection;
    return section;
}

TConfSection* TConfSections::FindSection(std::string_view ASectionName, TConfOptions AOptions,
                                         bool FallbackSection) const {
    return FindSection(TConfPath{std::string(ASectionName)}, std::string_view(), AOptions, FallbackSection);
}

std::string TConfSections::ReadString(const TConfPath& ASections, std::string_view AName, const std::string& Def,
                                      TConfOptions AOptions) const {
    // Because of the fallback, a path that is not found reads AName from the owning section itself
    // before Def comes into play.
    const TConfSection* section = FindSection(ASections, AName, AOptions, true);
    if (section == nullptr) return Def;
    std::string value = section->ReadString(AName, Def, AOptions);
    // An empty value gives Def here whatever the options say, unlike ReadString of a single
    // section.
    return value.empty() ? Def : value;
}

std::string TConfSections::ReadString(std::string_view ASectionName, std::string_view AName, const std::string& Def,
                                      TConfOptions AOptions) const {
    return ReadString(TConfPath{std::string(ASectionName)}, AName, Def, AOptions);
}

Integer TConfSections::ReadInteger(std::string_view ASectionName, std::string_view AName, Integer Def,
                                   TConfOptions AOptions) const {
    // The section is chosen by its name alone here, without a look at whether it holds AName. The
    // path versions of ReadString and ReadInt64 do take the entry into account.
    return kvConfigs::ReadInteger(FindSection(ASectionName, AOptions, true), AName, Def, AOptions);
}

Int64 TConfSections::ReadInt64(std::string_view ASectionName, std::string_view AName, Int64 Def,
                               TConfOptions AOptions) const {
    return kvConfigs::ReadInt64(FindSection(ASectionName, AOptions, true), AName, Def, AOptions);
}

Int64 TConfSections::ReadInt64(const TConfPath& ASections, std::string_view AName, Int64 Def,
                               TConfOptions AOptions) const {
    return kvConfigs::ReadInt64(FindSection(ASections, AName, AOptions, true), AName, Def, AOptions);
}

bool TConfSections::ReadBool(std::string_view ASectionName, std::string_view AName, bool Def,
                             TConfOptions AOptions) const {
    return kvConfigs::ReadBool(FindSection(ASectionName, AOptions, true), AName, Def, AOptions);
}

bool TConfSections::ReadSwitch(std::string_view ASectionName, std::string_view AName, bool Def,
                               TConfOptions AOptions) const {
    return kvConfigs::ReadSwitch(FindSection(ASectionName, AOptions, true), AName, Def, AOptions);
}

bool TConfSections::Exists(std::string_view ASectionName, std::string_view AName) const {
    // The same fallback as in the reads: if there is no such section, the owner is asked for the
    // entry.
    const TConfSection* section = FindSection(ASectionName, {}, true);
    return section != nullptr && section->Exists(AName);
}

bool TConfSections::ReadAttribute(std::string_view ASectionName, std::string_view AAttributeName) const {
    // No fallback here, so the attributes of the owner can not be mistaken for those of a missing
    // section.
    const TConfSection* section = FindSection(ASectionName, {}, false);
    return section != nullptr && ListHolds(section->Attributes(), AAttributeName);
}

void TConfSections::ReadStrings(TStrings& ToStrings, std::string_view SectionName, bool ValuesOnly,
                                bool AllowDuplicate) const {
    // An empty name means the owning section. An unknown one gives null, and then nothing is added
    // to ToStrings.
    const TConfSection* section = SectionName.empty() ? FSection : Find(SectionName);
    kvConfigs::ReadStrings(section, ToStrings, std::string_view(), ValuesOnly, AllowDuplicate);
}

std::unique_ptr<TStringList> TConfSections::ReadStrings(std::string_view FromSection, bool ValuesOnly,
                                                        bool AllowDuplicate) const {
    auto strings = std::make_unique<TStringList>();
    ReadStrings(*strings, FromSection, ValuesOnly, AllowDuplicate);
    return strings;
}

void TConfSections::ReadSection(TConfSection& ToSection, std::string_view SectionName) const {
    // An unknown section name raises an exception in kvConfigs::ReadSection instead of leaving
    // ToSection as it was without a word.
    kvConfigs::ReadSection(SectionName.empty() ? FSection : Find(SectionName), ToSection);
}

void TConfSections::ReadSection(std::string_view FromSection, const std::string& ToSection) {
    // The target is made when it is missing. If both names mean the same section, ReadSection
    // leaves it untouched.
    TConfSection* target = Require(ToSection);
    ReadSection(*target, FromSection);
}

void TConfSections::DeleteSection(std::string_view SectionName) {
    // Removes the first section of that name, with its whole subtree; pointers into it must not be
    // used afterwards.
    if (const TConfSection* section = Find(SectionName)) Remove(section);
}

// --- TConfFile -----------------------------------------------------------------------------------------------------

void TConfFile::WriteString(const std::string& ASectionName, const std::string& AName, const std::string& Value,
                            bool DeleteIfEmpty, bool Overwrite) {
    // Writing creates the section when it is missing, so callers need not prepare it. The other
    // write methods here do the same.
    Sections().Require(ASectionName)->WriteString(AName, Value, DeleteIfEmpty, Overwrite);
}

void TConfFile::WriteInteger(const std::string& ASectionName, const std::string& AName, Integer Value) {
    Sections().Require(ASectionName)->WriteInteger(AName, Value);
}

void TConfFile::WriteInt64(const std::string& ASectionName, const std::string& AName, Int64 Value) {
    Sections().Require(ASectionName)->WriteInt64(AName, Value);
}

void TConfFile::WriteBool(const std::string& ASectionName, const std::string& AName, bool Value) {
    Sections().Require(ASectionName)->WriteBool(AName, Value);
}

// --- TConfWriter ---------------------------------------------------------------------------------------------------

TConfWriter::TConfWriter(TStream* AStream) : FStream(AStream) {
    if (FStream == nullptr) throw Exception("Stream is nil!");
}

void TConfWriter::Write(std::string_view S, Integer Level) {
    // Levels 0 and 1 stay at the left edge and level 2 starts with 8 blanks. The indent is just
    // for people, since the loader trims lines.
    std::string text = Level >= 2 ? std::string(static_cast<size_t>(Level) * 4, ' ') : std::string();
    text += S;
    if (!text.empty()) FStream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TConfWriter::WriteEndOfLine() {
    FStream->WriteBuffer("\r\n", 2);
    // FCount counts line ends, empty lines included. The section writer uses it to see whether the
    // output has begun.
    ++FCount;
}

void TConfWriter::WriteLine(std::string_view S, Integer Level) {
    Write(S, Level);
    WriteEndOfLine();
}

// --- free routines -------------------------------------------------------------------------------------------------

namespace kvConfigs {

void MergeParams(TConfSection& Section, const std::vector<std::string>& Params,
                 const std::vector<std::string>& Arguments) {
    auto merge = [&Section](TObject*, int32_t, const std::string& Name, const std::string& Value, bool IsSwitch,
                            bool&) {
        // A switch keeps its name even when it has no value, and ReadSwitch takes such an entry as
        // switched on.
        if (!IsSwitch && (Name.empty() || Value.empty()))
            Section.Replace(std::string(), Name); // a bare word
        else
            Section.Replace(Name, Value);
    };
    kvUtils::ParseCommandArguments(Params, merge, nullptr, Arguments, TCharSet{U'='});
}

void MergeArguments(TConfSection& Section, const std::vector<std::string>& Arguments) {
    // The parameters of the running process are merged together with the ones handed over.
    MergeParams(Section, kvUtils::CommandLineParams(), Arguments);
}

void MergeArguments(TConfSection& Section, const std::string& Name, const std::vector<std::string>& Arguments) {
    MergeArguments(*Section.Sections().Require(Name), Arguments);
}

std::unique_ptr<TConfFile> ParseArguments(const std::vector<std::string>& Arguments) {
    // The file object has no parent, so lookups in it end there and inherit nothing.
    auto file = rtl::New<TConfFile>(nullptr);
    MergeArguments(*file, Arguments);
    return file;
}

std::string ReadString(const TConfSection* Section, std::string_view AName, const std::string& Def,
                       TConfOptions AOptions) {
    // A null section counts as one without the entry, so the result of a section search can be
    // passed in untested. The other value readers follow the same rule.
    return Section == nullptr ? Def : Section->ReadString(AName, Def, AOptions);
}

Integer ReadInteger(const TConfSection* Section, std::string_view AName, Integer Def, TConfOptions AOptions) {
    return Section == nullptr ? Def : Section->ReadInteger(AName, Def, AOptions);
}

Int64 ReadInt64(const TConfSection* Section, std::string_view AName, Int64 Def, TConfOptions AOptions) {
    return Section == nullptr ? Def : Section->ReadInt64(AName, Def, AOptions);
}

bool ReadBool(const TConfSection* Section, std::string_view AName, bool Def, TConfOptions AOptions) {
    return Section == nullptr ? Def : Section->ReadBool(AName, Def, AOptions);
}

bool ReadSwitch(const TConfSection* Section, std::string_view AName, bool Def, TConfOptions AOptions) {
    // For a null section coEmptyIsValue turns the answer into false; without it Def is returned.
    if (Section == nullptr) return AOptions.Contains(coEmptyIsValue) ? false : Def;
    return Section->ReadSwitch(AName, Def, AOptions);
}

std::string ReadPath(const TConfSection* Section, std::string_view AName, const std::string& RelativeTo,
                     const std::string& Def, TConfOptions AOptions) {
    // These two options are added whatever the caller passes: an empty path gives Def, and a
    // missing one is looked up in the parent sections. Def then goes through the same steps below
    // as a stored path.
    const std::string path = ReadString(Section, AName, Def, AOptions + TConfOptions{coEmptyIsValue, coInherite});
    if (path == ".") return RelativeTo;
    // Nothing is put between the parts, so RelativeTo must end with a path separator: "/opt/app/"
    // and "./data" give "/opt/app/data". Other paths, absolute ones among them, are returned as
    // they are.
    if (path.starts_with("./") || path.starts_with(".\\")) return RelativeTo + path.substr(2);
    return path;
}

void ReadStrings(const TConfSection* Section, TStrings& AStrings, std::string_view AName, bool ValuesOnly,
                 bool AllowDuplicate) {
    if (Section != nullptr) Section->ReadStrings(AStrings, AName, ValuesOnly, AllowDuplicate);
}

void ReadSection(const TConfSection* Section, TConfSection& ToSection) {
    // This routine has no default to give back, so a null section is an error here and not an
    // empty result.
    if (Section == nullptr) throw Exception("Section is nil, you can read from it");
    Section->ReadSection(ToSection);
}

std::string Collect(const TConfSection* Section, std::string_view Separator) {
    return Section == nullptr ? std::string() : Section->Collect(Separator);
}

} // namespace kvConfigs
