/*
 * Turns a report's stored design into live sections, cells and script items, and gives it back as
 * text. Property tables tie the stored names to getters and setters, and registrars announce the
 * tables at program start. While a report fills, a section takes colours and page breaks from a
 * row's record or data and may put an empty row before and after the others; a layout asks its
 * request for a cell's key; the design cell dresses the text with its format and title. A cell's
 * parsed formula is a cache of its formula text, made on first use and dropped when that text
 * changes.
 */
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/pmpPropTables.h"

#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstdint>
#include <optional>

// --- type descriptions ------------------------------------------------------------------------

const TTypeInfo* RttiEnumTypeInfo(TpmrPaintMode) {
    // Built on the first call and kept for the rest of the process, so the pointer handed out
    // stays valid. The names carry no values: their place in the list ties them to the
    // enumerators, so a new enumerator needs its name at the same place here. The functions below
    // work the same way.
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TpmrPaintMode", {"pmColor", "pmGrayScale", "pmMono"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TpmrPenStyle) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TpmrPenStyle", {"ppsDefault", "ppsNone", "ppsLine", "ppsDash", "ppsDot", "ppsSilver",
                                               "ppsGray", "ppsBlack", "ppsDouble", "ppsTriple"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TpmrReportBidiMode) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TpmrReportBidiMode", {"prbDefault", "prbLeftToRight", "prbRightToLeft"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TpmrPrintOrientation) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TpmrPrintOrientation", {"poPortrait", "poLandscape"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TPageNumberingPos) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TPageNumberingPos", {"pnpNone", "pnpTopLeft", "pnpTopCenter", "pnpTopRight",
                                                    "pnpBottomLeft", "pnpBottomCenter", "pnpBottomRight"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TScaleUnits) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TScaleUnits", {"suHiEnglish", "suLoMetric"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TPrintPages) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TPrintPages", {"ppAll", "ppCurrent", "ppOddEven", "ppRange"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TBarCodeType) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TBarCodeType", {"bcNone", "bcUPC_A", "bcUPC_E", "bcEAN_8", "bcEAN_13",
                                               "bcInterleaved2of5", "bcCodabar", "bcCode11", "bcCode39", "bcCode93",
                                               "bcCode128A", "bcCode128B", "bcCode128C", "bcPDF417", "bcQRCode"});
    return &info;
}
const TTypeInfo* RttiEnumTypeInfo(TCurrencyFormat) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo(
        "TCurrencyFormat", {"cfDefault", "cfMoney", "cfQuantity", "cfFinance", "cfPeriod", "cfFigure", "cfCustom"});
    return &info;
}

namespace {

// A set is described by the names of its members in bit order: the first name is bit 0, so
// {fsBold, fsUnderline} is 1 + 4 = 5. Moving a name would change what a numeric default in the
// tables below means.
const TTypeInfo* FontStylesType() {
    static const TTypeInfo info =
        rtl::MakeSetTypeInfo("TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return &info;
}
// txtDefault comes first and so has the value 1, which is the default that the section table gives
// for TextFlags.
const TTypeInfo* TextFlagsType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo(
        "TTextFlags", {"txtDefault",     "txtRtlReading",    "txtLeft",          "txtRight",
                       "txtCenter",      "txtTop",           "txtMiddle",        "txtBottom",
                       "txtSingleLine",  "txtWordBreak",     "txtClips",         "txtDefaultReading",
                       "txtEndEllipsis", "txtNumericsLocal", "txtNumericsLatin", "txtIgnoreLanguage",
                       "txtOpaque",      "txtClear",         "txtExpandTabs",    "txtCalcRect",
                       "txtExclude",     "txtDebug"});
    return &info;
}
const TTypeInfo* CellStylesType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo(
        "TCellStyles", {"csSideEdge", "csLeftEdge", "csRightEdge", "csTopEdge", "csBottomEdge", "csGraph", "csFormat"});
    return &info;
}

// The search goes on behind the text just put in, so a To that contains From is not replaced
// again: "#-#" with "#" turned into "##" gives "##-##" and ends.
std::string ReplaceAll(std::string Text, std::string_view From, std::string_view To) {
    // An empty From is found at any position, so without this line the loop would never end.
    if (From.empty()) return Text;
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

} // namespace

namespace pmrClasses {

// Only adds: with Add false the set stays as it was, nothing is taken out. A value outside the
// range of the enumeration is ignored, so a number cast to the type cannot reach a bit that has no
// member.
void IncludePaintOption(TPaintOptions& Options, TPaintOption Option, bool Add) {
    if (Add && Option >= pntTest && Option <= pntCalcTotal) Options.Include(Option);
}
void IncludeCellStyles(TCellStyles& Styles, TCellStyle Style, bool Add) {
    if (Add && Style >= csSideEdge && Style <= csFormat) Styles.Include(Style);
}
// The cell's own styles are changed in place through Info(); a null cell is ignored, so callers
// may pass the result of a lookup directly.
void IncludeCellStyles(TpmrDesignCell* DesignCell, TCellStyle Style, bool Add) {
    if (DesignCell != nullptr) IncludeCellStyles(DesignCell->Info().Styles, Style, Add);
}

// Shared by the colour properties of sections and cells. clNone and clDefault are in it too, so
// "no colour of its own" has a name like any real colour.
const TIdentMap& ColorIdents() {
    static const TIdentMap map{{clBlack, "clBlack"}, {clMaroon, "clMaroon"},   {clGreen, "clGreen"},
                               {clOlive, "clOlive"}, {clNavy, "clNavy"},       {clPurple, "clPurple"},
                               {clTeal, "clTeal"},   {clGray, "clGray"},       {clSilver, "clSilver"},
                               {clRed, "clRed"},     {clLime, "clLime"},       {clYellow, "clYellow"},
                               {clBlue, "clBlue"},   {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
                               {clWhite, "clWhite"}, {clNone, "clNone"},       {clDefault, "clDefault"}};
    return map;
}

// With a report the text comes in that report's language, which may differ from the one that
// prmLangs uses when none is given.
std::string Translate(std::string_view ID, const TpmrCustomReport* Report) {
    return Report != nullptr ? prmLangs::_(ID, Report->LangName()) : prmLangs::_(ID);
}

} // namespace pmrClasses

namespace {

// A colour property is a number with names attached. It is returned by value so that the table can
// chain WithDefault onto it.
TPropInfo ColorProp(std::string Name, TColor (TpmrSection::*Getter)() const, void (TpmrSection::*Setter)(TColor)) {
    return rtl::MakeProp(std::move(Name), Getter, Setter).WithConstants(&pmrClasses::ColorIdents());
}

} // namespace

// --- sections ---------------------------------------------------------------------------------

const TPropTable TpmrSection::Table{
    "TpmrSection",
    nullptr,
    {rtl::MakeProp("AppendDetailTotals", &TkvrSection::AppendDetailTotals, &TkvrSection::SetAppendDetailTotals)
         .WithDefault(0),
     rtl::MakeProp("AppendReportTotals", &TkvrSection::AppendReportTotals, &TkvrSection::SetAppendReportTotals)
         .WithDefault(0),
     rtl::MakeProp("AppendDetailTitles", &TkvrSection::AppendDetailTitles, &TkvrSection::SetAppendDetailTitles)
         .WithDefault(0),
     rtl::MakeProp("AppendPageTitles", &TkvrSection::AppendPageTitles, &TkvrSection::SetAppendPageTitles)
         .WithDefault(0),
     rtl::MakeProp("AppendReportTitles", &TkvrSection::AppendReportTitles, &TkvrSection::SetAppendReportTitles)
         .WithStored(&TkvrSection::AppendReportTitlesStored),
     rtl::MakeProp("AppendPageTotals", &TkvrSection::AppendPageTotals, &TkvrSection::SetAppendPageTotals)
         .WithDefault(0),
     rtl::MakeProp("FontName", &TpmrSection::FontName, &TpmrSection::SetFontName),
     ColorProp("FontColor", &TpmrSection::FontColor, &TpmrSection::SetFontColor).WithDefault(clNone),
     rtl::MakeProp("FontSize", &TpmrSection::FontSize, &TpmrSection::SetFontSize).WithDefault(0),
     rtl::MakeSetProp("FontStyles", FontStylesType(), &TpmrSection::FontStyles, &TpmrSection::SetFontStyles)
         .WithDefault(0),
     rtl::MakeProp("PenStyle", &TpmrSection::PenStyle, &TpmrSection::SetPenStyle).WithDefault(ppsDefault),
     ColorProp("PenColor", &TpmrSection::PenColor, &TpmrSection::SetPenColor).WithDefault(clNone),
     ColorProp("BackColor", &TpmrSection::BackColor, &TpmrSection::SetBackColor),
     ColorProp("EvenColor", &TpmrSection::EvenColor, &TpmrSection::SetEvenColor).WithDefault(clNone),
     rtl::MakeSetProp("TextFlags", TextFlagsType(), &TpmrSection::TextFlags, &TpmrSection::SetTextFlags).WithDefault(1),
     rtl::MakeProp("RowHeight", &TpmrSection::RowHeight, &TpmrSection::SetRowHeight).WithDefault(0),
     rtl::MakeProp("RowCount", &TpmrSection::RowCount, &TpmrSection::SetRowCount).WithDefault(0),
     rtl::MakeProp("NumericsLatin", &TpmrSection::NumericsLatin, &TpmrSection::SetNumericsLatin).WithDefault(0),
     rtl::MakeProp("AddEmptyLine", &TpmrSection::AddEmptyLine, &TpmrSection::SetAddEmptyLine).WithDefault(0),
     rtl::MakeProp("AppendEmptyLine", &TpmrSection::AppendEmptyLine, &TpmrSection::SetAppendEmptyLine).WithDefault(0),
     rtl::MakeProp("SplitDetails", &TpmrSection::SplitDetails, &TpmrSection::SetSplitDetails).WithDefault(0)},
    {}};
// Runs before main and hands over the table's address. It stands after the table because objects
// of one source file are initialised in the order they are written.
static TPropTableRegistrar SectionTable(&TpmrSection::Table);

// Null when the section has no report or the report is of another class, so callers test the
// result before use.
TpmrCustomReport* TpmrSection::Report() const {
    return dynamic_cast<TpmrCustomReport*>(TkvrSection::Report());
}

void TpmrSection::SetTextFlags(TTextFlags Value) {
    // The set is never left empty: clearing the last flag gives {txtDefault}, the value 1, which
    // is also the table's default.
    FTextFlags = Value.Empty() ? TTextFlags{txtDefault} : Value;
}

std::unique_ptr<TkvrDesignRows> TpmrSection::DoCreateDesignRows() {
    // Makes the design rows of a section the kind defined here; EnumCells and FindGuid of the rows
    // skip rows of another class.
    return rtl::New<TpmrDesignRows>(this);
}

namespace {

// The members of a record's row data that a row shows: its colours, whether
// it is selected and whether a page breaks after it.
struct TRowMembers {
    // clNone stands for "the row sets no colour". These initial values are also what a row gets
    // when neither its record nor its data says anything.
    TColor Color = clNone;
    TColor FontColor = clNone;
    bool Selected = false;
    bool Breaker = false;
};

// Whether Name is Literal, read no further than the first byte that differs.
template <size_t N> bool NamedAs(const char* Name, const char (&Literal)[N]) {
    // N counts the closing zero of the literal, so whole names are compared: "ColorX" fails
    // against "Color" at index 5. A shorter name fails at its own closing zero, before anything
    // behind it is read.
    for (size_t i = 0; i < N; ++i)
        if (Name[i] != Literal[i]) return false;
    return true;
}

// Read from the record of fields, in one walk over its names (the first field
// of each name counts, as TkvrRecord::Find answers): a colour is a number
// field, the others flags.
TRowMembers RecordMembers(const TkvrRecord& Record) {
    // An empty optional means that the name has not been met yet, which is different from a field
    // whose value is 0.
    std::optional<TkvrField> color, fontColor, selected, breaker;
    const TkvrRecordShape& shape = Record.Shape();
    for (size_t i = 0; i < shape.Count(); ++i) {
        const char* name = shape.Names[i];
        std::optional<TkvrField>* member = nullptr;
        // The first letter picks the single name worth comparing, so other fields cost one look. A
        // new member that shares a first letter needs a second comparison in that case; an empty
        // name falls to the default.
        switch (name[0]) {
        case 'C':
            if (NamedAs(name, "Color")) member = &color;
            break;
        case 'F':
            if (NamedAs(name, "FontColor")) member = &fontColor;
            break;
        case 'S':
            if (NamedAs(name, "Selected")) member = &selected;
            break;
        case 'B':
            if (NamedAs(name, "Breaker")) member = &breaker;
            break;
        default:
            break;
        }
        // The value is fetched only for a name that matched, and a second field of the same name
        // is passed over because the member is already filled.
        if (member != nullptr && !member->has_value()) *member = Record.Field(i);
    }
    const auto colorOf = [](const std::optional<TkvrField>& Field) {
        // A flag stored under a colour's name counts as no colour, otherwise true would be read as
        // the colour number 1.
        return Field && !Field->IsFlag() ? static_cast<TColor>(Field->Value) : clNone;
    };
    const auto flagOf = [](const std::optional<TkvrField>& Field) {
        // The reverse check: a plain number under "Selected" or "Breaker" is no flag and leaves
        // the member false.
        return Field && Field->IsFlag() && Field->Value != 0;
    };
    return {colorOf(color), colorOf(fontColor), flagOf(selected), flagOf(breaker)};
}

// Read from the row data.
TRowMembers DataMembers(const TDON_Object& Data) {
    // The cast answers null for a missing item as well as for one of another type, so both give
    // clNone. A number such as 1.5, which is no exact integer, gives clNone too.
    const auto colorOf = [&](std::string_view Name) {
        const auto* number = dynamic_cast<const TDON_Number*>(Data.FindItem(Name));
        if (number == nullptr || !number->HasExactInteger()) return clNone;
        return static_cast<TColor>(number->GetAsInt64());
    };
    // Only a real boolean counts; the number 1 or the text "true" leaves the flag false, in
    // keeping with the reading of a record.
    const auto flagOf = [&](std::string_view Name) {
        const TDON_Value* value = Data.FindItem(Name);
        return value != nullptr && dynamic_cast<const TDON_Boolean*>(value) != nullptr && value->GetAsBoolean();
    };
    return {colorOf("Color"), colorOf("FontColor"), flagOf("Selected"), flagOf("Breaker")};
}

} // namespace

void TpmrSection::DoUpdateRowData(TkvrRow* Row, TDON_Object* Data) {
    auto* row = kvrLists::NodeCast<TpmrRow>(Row);
    // A row of another class has nowhere to keep colours or a breaker and is left as it is.
    if (row == nullptr) return;
    // From the row's record of fields when it has one, else from the row
    // data; a record that set no members, kept on its rows, has none.
    const TkvrRecord* record = Row->Record();
    // The two sources are never mixed: a row with a record ignores Data entirely. With no record
    // and null or empty data the members are the defaults.
    const TRowMembers members = record != nullptr                       ? RecordMembers(*record)
                                : Data != nullptr && Data->Count() > 0 ? DataMembers(*Data)
                                                                       : TRowMembers();
    // The setters run even for default members, so a row updated again loses the colours and
    // selection of its earlier data.
    row->SetColor(members.Color);
    row->SetFontColor(members.FontColor);
    row->SetSelected(members.Selected);
    // A record of several design rows breaks after its last row only.
    bool breaker = members.Breaker && Row->DesignRow() == DesignRows()->Last();
    // A fixed number of rows per page adds breaks to those asked for by the data. Row indexes
    // count from 0, so with a RowCount of 25 the rows 24 and 49 break, (24 + 1) % 25 being 0.
    // RowCount 0 means no such breaks and must be tested first, since it would divide by zero.
    if (FRowCount > 0 && !breaker) breaker = (Row->RowIndex() + 1) % FRowCount == 0;
    row->SetBreaker(breaker);
}

// The caption is looked up, not stored: a section named "Detail" asks for
// "reports->Section.Detail", so renaming a section also changes the key of its translation.
std::string TpmrSection::GetCaption() const {
    return pmrClasses::Translate("reports->Section." + Name(), Report());
}

// The report creates the row, so it is of the report's own row kind. A section without a report
// adds nothing. DoBeginFill and DoEndFill pass their group reference on, which puts the empty row
// under the same group as the rows it surrounds.
void TpmrSection::AddEmptyRow(TkvrReferencesRow* Reference) {
    TkvrCustomReport* report = TkvrSection::Report();
    if (report == nullptr) return;
    Rows()->Add(report->CreateNewRow(this, Reference));
}

void TpmrSection::DoBeginFill(TkvrReferencesRow* Reference) {
    // AddEmptyLine puts its row before the filled ones, AppendEmptyLine puts its row after them;
    // both may be set together.
    if (FAddEmptyLine) AddEmptyRow(Reference);
}

void TpmrSection::DoEndFill(TkvrReferencesRow* Reference) {
    if (FAppendEmptyLine) AddEmptyRow(Reference);
}

TpmrSection* TpmrSections::First() const {
    // Null also when the first section is of another class, even if later ones are not. Walks that
    // must not stop there use the inherited First, as AppendSections does.
    return dynamic_cast<TpmrSection*>(TkvrSections::First());
}

TkvrSection* TpmrSections::DoCreateSection(TkvrSectionClassID AClassID) {
    return kvrLists::NewIn<TpmrSection>(this, AClassID);
}

// Goes depth first: a section comes before the sections inside it, and these before its next
// neighbour. It adds to List without clearing, which the recursion relies on.
void TpmrSections::AppendSections(std::vector<TpmrSection*>& List) const {
    for (TkvrSection* section = TkvrSections::First(); section != nullptr; section = section->Next()) {
        if (auto* own = dynamic_cast<TpmrSection*>(section)) List.push_back(own);
        // The children are searched even when their parent section is of another class and was not
        // listed itself.
        if (auto* children = dynamic_cast<TpmrSections*>(section->Sections())) children->AppendSections(List);
    }
}

void TpmrSections::EnumSections(std::vector<TpmrSection*>& List) const {
    // Cleared here and not in AppendSections, where each nested call would throw away what its
    // callers had gathered.
    List.clear();
    AppendSections(List);
}

std::vector<TpmrSection*> TpmrSections::EnumSections() const {
    std::vector<TpmrSection*> list;
    EnumSections(list);
    return list;
}

// Appends in section, row and cell order, nested sections included, and does not empty List first.
// The list takes cells of any class, so users that need a TpmrDesignCell must cast.
void TpmrSections::EnumCells(TkvrDesignCellList& List) const {
    for (TpmrSection* section : EnumSections())
        for (TkvrDesignRow* row = section->DesignRows()->First(); row != nullptr; row = row->Next())
            for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
                List.Add(cell);
}

std::unique_ptr<TkvrDesignCellList> TpmrSections::EnumCells() const {
    auto list = rtl::New<TkvrDesignCellList>();
    EnumCells(*list);
    return list;
}

// Compares without regard to case, so a Guid typed or stored in lower case is found. Builds the
// full cell list for each call; for a search inside one row or one section's rows, FindGuid does
// less work.
TpmrDesignCell* TpmrSections::FindDesignCellGuid(std::string_view Guid) const {
    TkvrDesignCellList cells;
    EnumCells(cells);
    for (Int64 i = 0; i < cells.Count(); ++i) {
        auto* cell = dynamic_cast<TpmrDesignCell*>(cells.Items(i));
        if (cell != nullptr && rtl::SameText(cell->Info().Guid, Guid)) return cell;
    }
    return nullptr;
}

// Reaches cells of nested sections too. The running total up to the page is a separate value,
// cleared by ClearToPageTotals, so this call leaves it standing.
void TpmrSections::ClearPageTotals() {
    TkvrDesignCellList cells;
    EnumCells(cells);
    for (Int64 i = 0; i < cells.Count(); ++i)
        cells.Items(i)->SetPageTotal(0);
}

void TpmrSections::ClearToPageTotals() {
    TkvrDesignCellList cells;
    EnumCells(cells);
    for (Int64 i = 0; i < cells.Count(); ++i)
        cells.Items(i)->SetToPageTotal(0);
}

// The position counts from 0, and a section that is not in the list, or null, gives -1.
Integer TpmrSectionList::IndexOf(const TpmrSection* Section) const {
    const auto found = std::find(FItems.begin(), FItems.end(), Section);
    return found == FItems.end() ? -1 : static_cast<Integer>(found - FItems.begin());
}

// Falls back on the first section even though it has no design rows, so the answer is null only
// when the list itself is empty.
TpmrSection* TpmrSectionList::FirstNotEmpty() const {
    for (TpmrSection* section : FItems)
        if (section->DesignRows()->First() != nullptr) return section;
    return FItems.empty() ? nullptr : FItems.front();
}

// Walks in a circle. With sections A and C holding design rows and an empty B between them, the
// next after A is C and the next after C is A. A section that is not in the list starts from the
// front, and a lone filled section is its own successor.
TpmrSection* TpmrSectionList::NextNotEmpty(const TpmrSection* Section) const {
    const Integer at = IndexOf(Section);
    if (at >= 0)
        for (size_t i = static_cast<size_t>(at) + 1; i < FItems.size(); ++i)
            if (FItems[i]->DesignRows()->First() != nullptr) return FItems[i];
    return FirstNotEmpty();
}

// --- design rows -------------------------------------------------------------------------------

TpmrDesignCell* TpmrDesignRow::First() const {
    return dynamic_cast<TpmrDesignCell*>(TkvrDesignRow::First());
}

TpmrCustomReport* TpmrDesignRow::Report() const {
    return dynamic_cast<TpmrCustomReport*>(TkvrDesignRow::Report());
}

void TpmrDesignRow::EnumCells(TkvrDesignCellList& List) const {
    // Uses the inherited First because the one of this class answers null when the first cell is
    // of another class, which would end the walk before it began.
    for (TkvrDesignCell* cell = TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        List.Add(cell);
}

TpmrDesignCell* TpmrDesignRow::FindGuid(std::string_view Guid) const {
    for (TkvrDesignCell* cell = TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        if (auto* own = dynamic_cast<TpmrDesignCell*>(cell); own != nullptr && rtl::SameText(own->Info().Guid, Guid))
            return own;
    return nullptr;
}

TpmrDesignCell* TpmrDesignRow::GetByIndex(Integer Index) const {
    return dynamic_cast<TpmrDesignCell*>(TkvrDesignRow::GetByIndex(Index));
}

// Cell widths are shares of their sum, not pixels. Three cells of 1000 in a rectangle 100 wide get
// 33 pixels each by whole division, and the last one is drawn out to the right edge, 66 to 100, so
// that no gap is left. Col counts from 0.
TRect TpmrDesignRow::GetCellRect(const TRect& R, Integer Col) const {
    const Integer total = SumWidth();
    const Integer width = R.Right - R.Left;
    Integer left = R.Left;
    Integer index = 0;
    for (TkvrDesignCell* cell = TkvrDesignRow::First(); cell != nullptr; cell = cell->Next(), ++index) {
        // The product is formed in 64 bits because width times pixels may pass the 32-bit range
        // before the division. A row whose widths are all zero has a total of 0, which must not be
        // divided by.
        const Integer pixels = total == 0 ? 0 : static_cast<Integer>(Int64{cell->Width()} * width / total);
        if (index == Col) {
            // A cell without width has no place on the page; the empty rectangle also keeps a last
            // cell of width 0 from being stretched to the right edge.
            if (cell->Width() == 0) return TRect{};
            TRect rect{left, R.Top, cell->Next() == nullptr ? R.Right : left + pixels, R.Bottom};
            if (Report() != nullptr && Report()->UseRightToLeft()) {
                // Mirrors the cell inside R and keeps its width: in a row from 0 to 100 a cell at
                // 0 to 33 moves to 67 to 100. Done after the left-to-right reckoning, so the first
                // column ends up at the right.
                const Integer mirroredLeft = R.Left + (R.Right - rect.Right);
                rect.Right = mirroredLeft + (rect.Right - rect.Left);
                rect.Left = mirroredLeft;
            }
            return rect;
        }
        left += pixels;
    }
    // Reached when Col is negative or past the last cell.
    return TRect{};
}

TpmrDesignRow* TpmrDesignRows::Add() {
    // The new row is created inside this list, so callers get a pointer into it and do not free
    // it.
    return kvrLists::NewIn<TpmrDesignRow>(this);
}

void TpmrDesignRows::EnumCells(TkvrDesignCellList& List) const {
    for (TkvrDesignRow* row = TkvrDesignRows::First(); row != nullptr; row = row->Next())
        if (auto* own = dynamic_cast<TpmrDesignRow*>(row)) own->EnumCells(List);
}

// The first match wins, row by row. Null means that no row here holds the Guid.
TpmrDesignCell* TpmrDesignRows::FindGuid(std::string_view Guid) const {
    for (TkvrDesignRow* row = TkvrDesignRows::First(); row != nullptr; row = row->Next())
        if (auto* own = dynamic_cast<TpmrDesignRow*>(row))
            if (TpmrDesignCell* cell = own->FindGuid(Guid)) return cell;
    return nullptr;
}

// --- design cells ------------------------------------------------------------------------------

namespace {

using C = TpmrDesignCell;

// The cell's counterpart of ColorProp: numbers that may also go by the names in ColorIdents.
TPropInfo CellColor(std::string Name, TColor (C::*Getter)() const, void (C::*Setter)(TColor)) {
    return rtl::MakeProp(std::move(Name), Getter, Setter).WithConstants(&pmrClasses::ColorIdents());
}
// Table defaults are kept as numbers, so the flag becomes 1 or 0. Flags that start out true, such
// as BarShowCode and BarCenter, pass true as the last argument.
TPropInfo CellBool(std::string Name, bool (C::*Getter)() const, void (C::*Setter)(bool), bool Default = false) {
    return rtl::MakeProp(std::move(Name), Getter, Setter).WithDefault(Default ? 1 : 0);
}

} // namespace

// The texts here are the names used in stored designs, so renaming one would cut it off from
// designs already saved. DateFormat is read through DateFormat(), not GetDateFormat(), whose
// answer may be the layout's format and would then be stored as if it were the cell's own.
const TPropTable TpmrDesignCell::Table{
    "TpmrDesignCell",
    nullptr,
    {rtl::MakeProp("Name", &TkvrDesignCell::Name, &TkvrDesignCell::SetName),
     rtl::MakeProp("Alias", &TkvrDesignCell::Alias, &TkvrDesignCell::SetAlias),
     rtl::MakeProp("Width", &TkvrDesignCell::Width, &TkvrDesignCell::SetWidth).WithDefault(1000),
     rtl::MakeProp("AppendTotals", &TkvrDesignCell::AppendTotals, &TkvrDesignCell::SetAppendTotals).WithDefault(0),
     rtl::MakeProp("Guid", &C::GetGuid, &C::SetGuid), rtl::MakeProp("Title", &C::GetTitle, &C::SetTitle),
     rtl::MakeProp("Format", &C::GetFormat, &C::SetFormat), rtl::MakeProp("AddTitle", &C::GetAddTitle, &C::SetAddTitle),
     rtl::MakeProp("Height", &C::GetHeight, &C::SetHeight).WithDefault(0),
     rtl::MakeProp("FontName", &C::GetFontName, &C::SetFontName),
     CellColor("FontColor", &C::GetFontColor, &C::SetFontColor).WithDefault(clNone),
     rtl::MakeProp("FontSize", &C::GetFontSize, &C::SetFontSize).WithDefault(0),
     rtl::MakeSetProp("FontStyles", FontStylesType(), &C::GetFontStyles, &C::SetFontStyles).WithDefault(0),
     rtl::MakeProp("PenStyle", &C::GetPenStyle, &C::SetPenStyle).WithDefault(ppsDefault),
     CellColor("PenColor", &C::GetPenColor, &C::SetPenColor).WithDefault(clNone),
     CellColor("BackColor", &C::GetBackColor, &C::SetBackColor).WithDefault(clNone),
     CellColor("EvenColor", &C::GetEvenColor, &C::SetEvenColor).WithDefault(clNone),
     rtl::MakeSetProp("TextFlags", TextFlagsType(), &C::GetTextFlags, &C::SetTextFlags).WithDefault(0),
     rtl::MakeSetProp("Styles", CellStylesType(), &C::GetStyles, &C::SetStyles).WithDefault(0),
     CellBool("IsAbsolute", &C::GetIsAbsolute, &C::SetIsAbsolute),
     CellBool("IsInverse", &C::GetIsInverse, &C::SetIsInverse),
     CellBool("IsPercent", &C::GetIsPercent, &C::SetIsPercent), CellBool("IsSize", &C::GetIsSize, &C::SetIsSize),
     CellBool("NumericsLatin", &C::GetNumericsLatin, &C::SetNumericsLatin),
     CellBool("AutoFit", &C::GetAutoFit, &C::SetAutoFit), CellBool("AutoHide", &C::GetAutoHide, &C::SetAutoHide),
     rtl::MakeProp("DateFormat", &C::DateFormat, &C::SetDateFormat),
     CellBool("AlterDate", &C::GetAlterDate, &C::SetAlterDate), rtl::MakeProp("Text", &C::GetText, &C::SetText),
     rtl::MakeProp("ImageData", &C::GetImageData, &C::SetImageData),
     rtl::MakeProp("Formula", &C::GetFormula, &C::SetFormula),
     rtl::MakeProp("FieldName", &C::GetFieldName, &C::SetFieldName),
     CellBool("JsonValues", &C::GetJsonValues, &C::SetJsonValues),
     // Two stored names of one flag; both are written.
     CellBool("JsonSinglLine", &C::GetJsonSingleLine, &C::SetJsonSingleLine),
     CellBool("JsonSingleLine", &C::GetJsonSingleLine, &C::SetJsonSingleLine),
     rtl::MakeProp("TextFormula", &C::TextFormula, &C::SetTextFormula),
     CellBool("ShowCodePart", &C::GetShowCodePart, &C::SetShowCodePart),
     CellBool("ShowNamePart", &C::GetShowNamePart, &C::SetShowNamePart),
     rtl::MakeProp("BarType", &C::GetBarType, &C::SetBarType).WithDefault(bcNone),
     rtl::MakeProp("BarWidth", &C::GetBarWidth, &C::SetBarWidth).WithDefault(20),
     CellBool("BarShowCode", &C::GetBarShowCode, &C::SetBarShowCode, true),
     CellBool("BarTallBarsAbove", &C::GetBarTallBarsAbove, &C::SetBarTallBarsAbove),
     CellBool("BarTallBarsBelow", &C::GetBarTallBarsBelow, &C::SetBarTallBarsBelow, true),
     CellColor("BarColor", &C::GetBarColor, &C::SetBarColor).WithDefault(0),
     CellBool("BarCenter", &C::GetBarCenter, &C::SetBarCenter, true),
     CellBool("AddCheckChar", &C::GetAddCheckChar, &C::SetAddCheckChar),
     CellColor("PositiveColor", &C::GetPositiveColor, &C::SetPositiveColor).WithDefault(clNone),
     CellColor("NegativeColor", &C::GetNegativeColor, &C::SetNegativeColor).WithDefault(clNone),
     rtl::MakeProp("CurrencyFormat", &C::GetCurrencyFormat, &C::SetCurrencyFormat).WithDefault(cfDefault),
     rtl::MakeProp("CurrencyFormatStr", &C::GetCurrencyFormatStr, &C::SetCurrencyFormatStr),
     CellBool("AddCurrName", &C::GetAddCurrName, &C::SetAddCurrName),
     CellBool("AddCurrCode", &C::GetAddCurrCode, &C::SetAddCurrCode),
     CellBool("AddCurrChar", &C::GetAddCurrChar, &C::SetAddCurrChar),
     CellBool("BalanceForm", &C::GetBalanceForm, &C::SetBalanceForm),
     rtl::MakeProp("TrueText", &C::GetTrueText, &C::SetTrueText),
     rtl::MakeProp("FalseText", &C::GetFalseText, &C::SetFalseText),
     rtl::MakeProp("RoundText", &C::GetRoundText, &C::SetRoundText)},
    {}};
static TPropTableRegistrar DesignCellTable(&TpmrDesignCell::Table);

TpmrDesignCell::TpmrDesignCell(TkvrDesignRow* ARow) : TkvrDesignCell(ARow) {
    // A new cell can be found by Guid at once; reading a stored design replaces this value with
    // the stored one through SetGuid.
    FInfo.Guid = rtl::GUIDToString(rtl::CreateGUID());
}

TpmrDesignCell::~TpmrDesignCell() = default;

TpmrLayout* TpmrDesignCell::Layout() const {
    return kvrLists::NodeCast<TpmrLayout>(TkvrDesignCell::Layout());
}

TpmrCustomReport* TpmrDesignCell::Report() const {
    return dynamic_cast<TpmrCustomReport*>(TkvrDesignCell::Report());
}

std::string TpmrDesignCell::DisplayText() const {
    // The cell's own title wins over the layout's text. A cell with neither gives an empty text,
    // not an error.
    if (!FInfo.Title.empty()) return FInfo.Title;
    return TkvrDesignCell::Layout() != nullptr ? TkvrDesignCell::Layout()->DisplayText() : std::string();
}

std::string TpmrDesignCell::GetDateFormat() const {
    // An empty format on the cell means "as the layout has it", so a change to the layout's format
    // shows in cells that set none of their own.
    if (!FInfo.DateFormat.empty()) return FInfo.DateFormat;
    return TkvrDesignCell::Layout() != nullptr ? TkvrDesignCell::Layout()->Format() : std::string();
}

bool TpmrDesignCell::UseRightToLeftAlignment() const {
    // The direction is the report's; a cell outside any report counts as left to right.
    return Report() != nullptr && Report()->UseRightToLeft();
}

TCurrFormatFlags TpmrDesignCell::CurrFormatFlags() const {
    TCurrFormatFlags flags;
    if (FInfo.AddCurrName) flags.Include(cffAddCurrName);
    if (FInfo.AddCurrCode) flags.Include(cffAddCurrCode);
    if (FInfo.AddCurrChar) flags.Include(cffAddCurrChar);
    // Asking for Latin numerals turns this flag off even in a right-to-left report; the three
    // currency parts above do not depend on the direction.
    if (UseRightToLeftAlignment() && !FInfo.TextFlags.Contains(txtNumericsLatin)) flags.Include(cffRightToLeft);
    return flags;
}

TBarcodeDrawInfo TpmrDesignCell::BarcodeDrawInfo() const {
    TBarcodeDrawInfo info;
    info.BarcodeType = FInfo.BarType;
    info.BarColor = FInfo.BarColor;
    // The stored width is held within 1 and MaxBarWidth before it reaches the drawing code, so a
    // design with 0 still gets bars of width 1.
    info.BarWidth = pmrClasses::ClampSize(FInfo.BarWidth, 1, pmrClasses::MaxBarWidth);
    info.BarToSpaceRatio = 1;
    info.ShowCode = FInfo.BarShowCode;
    // This setting and others given as constants here are not part of the design, so no stored
    // property changes them.
    info.ShowGuardChars = false;
    info.ExtendedSyntax = false;
    info.BearerBars = false;
    info.TallGuardBars = true;
    info.SupplementalCode.clear();
    info.BarNarrowToWideRatio = 1;
    info.AddCheckChar = FInfo.AddCheckChar;
    info.Center = FInfo.BarCenter;
    info.CalcRect = false;
    info.GuardBarAbove = FInfo.BarTallBarsAbove;
    info.GuardBarBelow = FInfo.BarTallBarsBelow;
    return info;
}

void TpmrDesignCell::SetFormula(std::string Value) {
    // Setting the same text again keeps the parsed formula and the pointers to it valid. A
    // different text drops it, and CellFormula parses the new one when next asked.
    if (Value == FInfo.Formula) return;
    FInfo.Formula = std::move(Value);
    FFormula.reset();
}

// Null means that the cell has no formula text. Otherwise the cell owns the result, and the
// pointer is good only until SetFormula brings another text or AssignTo overwrites the cell.
TprmFormula* TpmrDesignCell::CellFormula() {
    if (FInfo.Formula.empty()) return nullptr;
    if (!FFormula) {
        TpmrCustomReport* report = Report();
        // A report supplies its own kind of formula; a cell outside a report uses the plain one.
        // As the object is kept even when reading fails, an unreadable text is tried once and not
        // on each call.
        FFormula = report != nullptr ? report->CreateFormula() : rtl::New<TprmFormula>();
        try {
            FFormula->SetVQLString(FInfo.Formula);
        } catch (const Exception&) {
            // An unreadable formula counts as far as it was read.
        }
    }
    return FFormula.get();
}

// Creates the formula when there is none, so the result is never null. An empty one made this way
// does no harm to storing, since TextFormula writes it as an empty text.
TpmrTextFormula* TpmrDesignCell::CellTextFormula() {
    if (!FTextFormula) {
        FTextFormula = rtl::New<TpmrTextFormula>();
        // The formula is a row of cells outside the report's sections, so it has to be told which
        // report its items belong to.
        FTextFormula->SetRowReport(TkvrDesignCell::Report());
    }
    return FTextFormula.get();
}

std::string TpmrDesignCell::TextFormula() const {
    // A formula without items counts as none, even if its separator or another setting was
    // changed.
    if (!FTextFormula || FTextFormula->First() == nullptr) return {};
    return prmVQL::vqlWriteObject(FTextFormula.get());
}

void TpmrDesignCell::SetTextFormula(const std::string& Value) {
    // Nothing to remove and nothing to read, so no formula object is made just to hold an empty
    // text.
    if (Value.empty() && !FTextFormula) return;
    // The old formula goes before the new text is read; otherwise its items would stay in front of
    // the ones being added. CellTextFormula below then makes a fresh one, already tied to the
    // report.
    FTextFormula.reset();
    if (Value.empty()) return;
    try {
        prmVQL::vqlReadObject(CellTextFormula(), Value);
    } catch (const Exception&) {
        // What was read stays; the rest of an unreadable text is dropped.
    }
}

void TpmrDesignCell::AssignTo(TkvInterfacedPersistent* Dest) const {
    TkvrDesignCell::AssignTo(Dest);
    if (auto* cell = dynamic_cast<TpmrDesignCell*>(Dest)) {
        // Takes over the whole design, the Guid included, so a copy answers to the same Guid as
        // its source until it is given another.
        cell->FInfo = FInfo;
        // The target's parsed formula came from its former text; with the new text in place
        // CellFormula has to parse again.
        cell->FFormula.reset();
    }
}

// The value cells of detail totals rows: empty unless the column sums.
TkvrCellClass TpmrDesignCell::CurrencyCellClass() const {
    return kvrClasses::CellClassOf<TpmrCurrencyTotalCell>();
}

bool TpmrDesignCell::KeepsGroupReference() const {
    // A percent cell keeps its group reference whatever the report. For other cells it depends on
    // the report having a Lua engine, and a cell without a report keeps none.
    if (FInfo.IsPercent) return true;
    const TpmrCustomReport* report = Report();
    return report != nullptr && report->Lua() != nullptr;
}

namespace {

// The parts of a "[match,then,else]" format; none for "{}" or "[]".
std::vector<std::string> FormatParts(const std::string& Format) {
    std::vector<std::string> parts;
    if (Format == "{}" || Format == "[]") return parts;
    // Cuts at the last bracket, so a "]" inside a part survives. "[Paid,Yes,No]" gives the body
    // "Paid,Yes,No", and a format that lacks the closing bracket is read to its end. Format must
    // not be empty; the caller has checked its first character.
    const size_t close = Format.rfind(']');
    const std::string body = Format.substr(1, (close == std::string::npos || close == 0 ? Format.size() : close) - 1);
    size_t start = 0;
    // The part behind the last comma is added before the loop ends, so "a,b," gives three parts,
    // the third one empty. Spaces around commas belong to the parts.
    for (;;) {
        const size_t comma = body.find(',', start);
        parts.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

void TpmrDesignCell::DoUpdateCellDisplayText(const TkvrCell* /*Cell*/, std::string& Text) {
    const std::string& format = FInfo.Format;
    if (!format.empty()) {
        bool chosen = false;
        // A leading bracket only suggests a choice. Unless there are exactly three parts, the
        // whole format is treated below as a plain pattern, brackets and all.
        if (format.front() == '[') {
            const std::vector<std::string> parts = FormatParts(format);
            if (parts.size() == 3) {
                // "Unpaid" matches "Paid": the match is found anywhere, case ignored.
                const bool matched = Text == parts[0] ||
                                     (!parts[0].empty() &&
                                      rtl::AnsiLowerCase(Text).find(rtl::AnsiLowerCase(parts[0])) != std::string::npos);
                // With "[Paid,# ok,Due]" the text "Unpaid" becomes "Unpaid ok" and "Open" becomes
                // "Due". An empty first part matches only an empty text, so "[,none,#]" shows
                // "none" for an empty value and leaves others unchanged.
                const std::string& part = matched ? parts[1] : parts[2];
                Text = part.find('#') != std::string::npos ? ReplaceAll(part, "#", Text) : part;
                chosen = true;
            }
        }
        // The pattern "# kg" turns "12" into "12 kg", and a pattern without "#" replaces the text
        // outright. An empty text stays empty, so no lone unit appears in a blank cell; the
        // three-part form above does apply to empty text.
        if (!chosen && !Text.empty()) Text = ReplaceAll(format, "#", Text);
    }
    // Comes last so that the title is not matched or formatted with the value. It is put in front
    // of an empty text as well.
    if (FInfo.AddTitle) Text = DisplayText() + " " + Text;
}

void TpmrDesignCell::DoHasName(std::string_view AName, bool& Result) const {
    // Result comes in with what was found before, and a name already found is never taken back.
    if (Result) return;
    if (FFormula && FFormula->FindItem(std::string(AName)) != nullptr) {
        Result = true;
        return;
    }
    if (!FTextFormula) return;
    // Items of the text formula are matched by name without regard to case. The inherited First is
    // used so that items of any cell class are seen.
    for (TkvrDesignCell* cell = FTextFormula->TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        if (rtl::SameText(cell->Name(), AName)) {
            Result = true;
            return;
        }
}

// --- text formulas ----------------------------------------------------------------------------

const TPropTable TpmrTextFormula::Table{
    "TpmrTextFormula",
    nullptr,
    {rtl::MakeProp("UseTLV", &TpmrTextFormula::UseTLV, &TpmrTextFormula::SetUseTLV).WithDefault(0),
     rtl::MakeProp("UseCoalesce", &TpmrTextFormula::UseCoalesce, &TpmrTextFormula::SetUseCoalesce).WithDefault(0),
     rtl::MakeProp("Seperator", &TpmrTextFormula::Seperator, &TpmrTextFormula::SetSeperator),
     rtl::MakeProp("FormatText", &TpmrTextFormula::FormatText, &TpmrTextFormula::SetFormatText)},
    {}};
static TPropTableRegistrar TextFormulaTable(&TpmrTextFormula::Table);

TpmrDesignCell* TpmrTextFormula::RegisterItem(TpmrLayout* Layout) {
    // Callers may pass the result of a layout lookup directly: a missing layout registers nothing
    // and gives null.
    if (Layout == nullptr) return nullptr;
    return dynamic_cast<TpmrDesignCell*>(Layout->CreateDesignCell(this, true));
}

namespace {

std::string ItemText(TkvrDesignCell* Item) {
    TkvrLayout* layout = Item->Layout();
    // An item without a layout still yields a text, an empty one, so the items behind it keep
    // their numbers in Calc.
    if (layout == nullptr) return {};
    // A throwaway cell that lives only for this call: the layout fills it through both ScaleCell
    // calls, and the text is taken after that, before the cell is freed.
    std::unique_ptr<TkvrCell> cell = layout->NewCell(Item);
    layout->ScaleCell(cell.get(), false);
    layout->ScaleCell(cell.get(), true);
    return cell->DisplayText();
}

} // namespace

// Joins the item texts in one of three ways, tried in this order: a format text with numbered
// places, the first text that is not empty, or all texts in a row. When FormatText is set,
// UseCoalesce has no effect.
std::string TpmrTextFormula::Calc() const {
    std::vector<std::string> texts;
    for (TkvrDesignCell* item = TkvrDesignRow::First(); item != nullptr; item = item->Next())
        texts.push_back(ItemText(item));
    std::string result;
    if (!FFormatText.empty()) {
        // From the highest number down, so that ##12 is not read as ##1 and "2".
        result = FFormatText;
        // The number n counts from 1 while texts counts from 0, and the loop stops before n
        // reaches 0, so texts[n - 1] stays in range. With three items "##5" matches nothing and is
        // left as written.
        for (size_t n = texts.size(); n >= 1; --n)
            result = ReplaceAll(result, "##" + std::to_string(n), texts[n - 1]);
    } else if (FUseCoalesce) {
        // For the texts "", "B" and "C" the result is "B"; if all are empty the result stays
        // empty.
        for (const std::string& text : texts)
            if (!text.empty()) {
                result = text;
                break;
            }
    } else {
        // Items are parted by a carriage return, and empty ones keep their line: "A", "" and "B"
        // give "A\r\rB".
        for (size_t i = 0; i < texts.size(); ++i)
            result += (i > 0 ? "\r" : "") + texts[i];
    }
    // Applied to the finished text, whichever way it was made, and so after all replacing and
    // joining: the item texts are not wrapped one by one.
    if (FUseTLV) result = prmClasses::prmTextTLV(result);
    return result;
}

std::string TpmrTextFormula::GetTitels(Integer Index) const {
    auto* item = dynamic_cast<TkvrDesignCell*>(TkvrDesignRow::GetByIndex(Index));
    if (item == nullptr) return {};
    // Index counts from 0 but the mark shown counts from 1, because Calc looks for "##1" as the
    // first item. The two must change together. An index without an item gives an empty text.
    return "##" + std::to_string(Index + 1) + " \u2013 " + item->DisplayText();
}

// --- layouts, groups, requests ------------------------------------------------------------------

TpmrCustomReport* TpmrLayout::Report() const {
    return dynamic_cast<TpmrCustomReport*>(TkvrLayout::Report());
}

std::string TpmrLayout::DisplayText() const {
    if (!Title().empty()) return Title();
    // A numbered layout shows its bare name; only with number 0 is a translation sought, under
    // "msg" and the name, so "Amount" asks for "msgAmount" in the report's language.
    if (Number() != 0) return Name();
    return pmrClasses::Translate("msg" + Name(), Report());
}

void TpmrLayout::DoRequest(TkvrCell* Cell) {
    // Without a request object of its own the layout works as its base class does, and the key
    // handling below does not apply.
    if (FRefRequest == nullptr) {
        TkvrLayout::DoRequest(Cell);
        return;
    }
    // The key stays whole in DataID; the 32-bit data only takes a key that fits.
    const Int64 data = FRefRequest->GetAsData();
    Cell->SetRequestKey(data);
    // A key of 3000000000 is above the 32-bit limit of 2147483647, so the data becomes 0. A plain
    // cast would give -1294967296, which could be taken for another key.
    DoSetRequestData(Cell, data >= INT32_MIN && data <= INT32_MAX ? static_cast<Integer>(data) : 0);
    DoReadRequest(Cell);
    // Told last, so the request object meets the cell with its key and data set and after
    // DoReadRequest has run.
    FRefRequest->DoCellRequested(Cell);
}

TkvrDesignCell* TpmrLayout::DoCreateDesignCell(TkvrDesignRow* Row) {
    return kvrLists::NewIn<TpmrDesignCell>(Row);
}

TpmrLayout* TpmrGroups::CreateLayout(const std::string& GroupName, const TkvrLayoutClass& LayoutClass,
                                     const std::string& AName, TOnRequest ARequest, Integer ANumber, Integer ATag,
                                     TObject* AImageList, TkvrSectionClassIDs AIncludeSections,
                                     TkvrSectionClassIDs AExcludeSections, const std::string& AEventName,
                                     const std::string& ATitle) {
    // The base class takes the title before the number and tag, while this method takes it last;
    // keep the two orders apart when adding an argument.
    auto* layout = dynamic_cast<TpmrLayout*>(TkvrGroups::CreateLayout(
        GroupName, LayoutClass, AName, std::move(ARequest), ATitle, ANumber, ATag, AIncludeSections, AExcludeSections));
    // Null when LayoutClass is not a kind of TpmrLayout. The image list and event name exist only
    // on that class and are set after creation.
    if (layout == nullptr) return nullptr;
    layout->SetImageList(AImageList);
    layout->SetEventName(AEventName);
    return layout;
}

void TpmrGroups::RegisterImageList(const std::string& LayoutName, TObject* ImageList) {
    // A name that is not registered is ignored, so layouts have to be created before their image
    // lists are given.
    if (auto* layout = dynamic_cast<TpmrLayout*>(FindLayout(LayoutName))) layout->SetImageList(ImageList);
}

TpmrRequest::TpmrRequest(TpmrCustomReport* AReport, const std::string& AName) : FName(AName), FReport(AReport) {}

// --- script code --------------------------------------------------------------------------------

const TPropTable TpmrCodeCollectionItem::Table{
    "TpmrCodeCollectionItem",
    nullptr,
    {rtl::MakeProp("Name", &TpmrCodeCollectionItem::Name, &TpmrCodeCollectionItem::SetName),
     rtl::MakeProp("Code", &TpmrCodeCollectionItem::Code, &TpmrCodeCollectionItem::SetCode)},
    {}};
static TPropTableRegistrar CodeItemTable(&TpmrCodeCollectionItem::Table);

// Does not look for an item of the same name. A second one may be added, but Find would go on
// answering the first; GetFound avoids that.
TpmrCodeCollectionItem* TpmrCodeCollection::Add(const std::string& Name, const std::string& Code) {
    // The cast is not checked: it holds as long as the collection creates items of this class.
    auto* item = static_cast<TpmrCodeCollectionItem*>(TCollection::Add());
    item->SetName(Name);
    item->SetCode(Code);
    return item;
}

TpmrCodeCollectionItem* TpmrCodeCollection::Find(std::string_view Name) const {
    // Names are compared without regard to case, so "OnPrint" and "onprint" are the same script
    // item.
    for (Integer i = 0; i < Count(); ++i)
        if (auto* item = static_cast<TpmrCodeCollectionItem*>(Items(i)); rtl::SameText(item->Name(), Name)) return item;
    return nullptr;
}

// Never null: a missing name is added with empty code, so even asking may change the collection.
// Use Find where only a look is wanted.
TpmrCodeCollectionItem* TpmrCodeCollection::GetFound(const std::string& Name) {
    if (TpmrCodeCollectionItem* item = Find(Name)) return item;
    return Add(Name, {});
}
