// The report: its life, the generation run, the row index, the profiler and
// the exports.

#include "framework/params/kvrClasses.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlUnicode.h"

// --- index and profiler -----------------------------------------------------------

void TkvrIndex::Build() {
    if (FReport != nullptr) Compute(FReport);
}

TkvrRow* TkvrRowsIndex::Items(Integer Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) return nullptr;
    return FItems[static_cast<size_t>(Index)];
}

void TkvrRowsIndex::Compute(TkvrCustomReport* AReport) {
    // Cleared before the early return, so a report without rows also drops the pointers of the
    // last Build; the rows belong to the report and may be freed by then.
    FItems.clear();
    const TkvrRows* rows = AReport->Items();
    if (rows == nullptr || rows->Count() <= 0) return;
    FItems.reserve(static_cast<size_t>(rows->Count()));
    for (TkvrRow* row = rows->First(); row != nullptr; row = row->Next())
        FItems.push_back(row);
}

void TkvrProfiler::EnumReports(TStrings& List) {
    List.Clear();
    DoEnumReports(List);
}

std::unique_ptr<TStringList> TkvrProfiler::EnumReports() {
    auto list = rtl::New<TStringList>();
    EnumReports(*list);
    return list;
}

// --- the report -------------------------------------------------------------------

void TkvrCustomReport::AfterConstruction() {
    // The factories are virtual, so they run here and not in a constructor. Each is handed a
    // half-built report: when DoCreateProfiler runs, the sections, groups and items are still
    // nullptr.
    FRowsData = rtl::New<TRowsData>();
    FDesignLayouts = rtl::New<TkvrLayoutList>();
    FDesigningMode = false;
    FProfiler = DoCreateProfiler();
    FSections = DoCreateSections();
    FGroups = DoCreateGroups();
    FItems = DoCreateItems();
    FRowsIndex = rtl::New<TkvrRowsIndex>(this);
    FRowsIndex->Build();
    FGroups->SetReport(this);
    FWorking = false;
    TkvInterfacedPersistent::AfterConstruction();
}

TkvrCustomReport::~TkvrCustomReport() {
    // Once the groups are gone, layout pointers held by design cells and result cells dangle, so
    // destructors run below must not follow them. The record shapes and value blocks are left to
    // the member destructors, which run after this body, so records outlive the rows that point at
    // them.
    FGroups.reset();
    FSections.reset();
    FItems.reset();
    FRowsIndex.reset();
    FProfiler.reset();
    FDesignLayouts.reset();
    FRowsData.reset();
}

TkvrProfilerClass TkvrCustomReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TkvrProfiler>();
}

std::unique_ptr<TkvrProfiler> TkvrCustomReport::DoCreateProfiler() {
    return DoGetProfilerClass()(this);
}

std::unique_ptr<TkvrSections> TkvrCustomReport::DoCreateSections() {
    return rtl::New<TkvrSections>(this);
}

std::unique_ptr<TkvrGroups> TkvrCustomReport::DoCreateGroups() {
    return rtl::New<TkvrGroups>();
}

std::unique_ptr<TkvrRows> TkvrCustomReport::DoCreateItems() {
    return rtl::New<TkvrRows>();
}

// The caller gets a bare pointer, so an override must also put its row into FItems, which owns it.
TkvrRow* TkvrCustomReport::DoCreateNewRow(TkvrSection* /*Section*/) {
    return FItems->Add();
}

TkvrRow* TkvrCustomReport::CreateNewRow(TkvrSection* Section, TkvrReferencesRow* Reference,
                                        TkvrDesignRow* DesignRow) {
    TkvrRow* row = DoCreateNewRow(Section);
    // The order here is that of TkvrRowPlace, with the design row before the references row; the
    // parameters above have them the other way round.
    row->SetPlace({Section, DesignRow, Reference});
    return row;
}

// The last row data made serves again while it is empty: no record took it.
TDON_Object* TkvrCustomReport::NewRowData() {
    // Fetches that leave their row data empty thus share one spare object instead of adding one
    // each. Nothing may hold on to an empty one, since the next record's members would show up in
    // it.
    if (const Int64 count = FRowsData->Count(); count > 0 && FRowsData->Items(count - 1)->Count() == 0)
        return FRowsData->Items(count - 1);
    auto data = rtl::New<TDON_Object>(nullptr);
    TDON_Object* made = data.get();
    FRowsData->Add(std::move(data));
    return made;
}

namespace {

bool SameName(const char* A, const char* B) {
    // Names are literals, so the same call site gives the same address and the first test settles
    // it; strcmp is for equal literals stored at different addresses.
    return A == B || std::strcmp(A, B) == 0;
}

} // namespace

bool TkvrRecordShape::Fits(const std::vector<TkvrField>& Fields) const {
    // The 3 are "ID", "Locked" and "Index", which every shape has after its own names: two fields
    // fit only a shape of five names. Order counts too, so the same fields set in another order
    // make another shape.
    if (Fields.size() + 3 != Names.size()) return false;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Kind != Kinds[i] || !SameName(Fields[i].Name, Names[i])) return false;
    return true;
}

// The record's shape is the last one's, or one seen before, or new (its
// bases the record's values); the record's values go at the end of the
// shape's block, or of a new one: its rows keep pointing at it for the run.
const TkvrRecord* TkvrCustomReport::NewRecord(const TkvrFetch& Fetch, Integer Index) {
    const std::vector<TkvrField>& own = Fetch.Fields();
    // Records of one handler mostly repeat the last shape, so the search through all shapes runs
    // only when the fields change.
    if (FLastShape == nullptr || !FLastShape->Fits(own)) {
        const auto seen = std::find_if(FRecordShapes.begin(), FRecordShapes.end(),
                                       [&](const TkvrRecordShape& Shape) { return Shape.Fits(own); });
        if (seen != FRecordShapes.end()) {
            FLastShape = &*seen;
        } else {
            // Adding at the end of a deque leaves its elements where they are. That matters
            // because FLastShape and the head of every record block keep the address of a shape.
            TkvrRecordShape& shape = FRecordShapes.emplace_back();
            for (const TkvrField& field : own) {
                shape.Names.push_back(field.Name);
                shape.Kinds.push_back(field.Kind);
            }
            shape.Names.insert(shape.Names.end(), {"ID", "Locked", "Index"});
            shape.Kinds.insert(shape.Kinds.end(), {TkvrField::fkInt64, TkvrField::fkFlag, TkvrField::fkInteger});
            // Bases start with the three standard values, while Names and Kinds end with them: the
            // field at Names[i] has its base at Bases[i + 3]. As the bases are this very record's
            // values, it stores none itself: with 4 fields it is (7 + 7) / 8 = 1 byte of marks,
            // all zero.
            shape.Bases = {Fetch.ID, Fetch.Locked ? 1 : 0, Index};
            for (const TkvrField& field : own)
                shape.Bases.push_back(field.Value);
            FLastShape = &shape;
        }
    }
    TkvrRecordShape& shape = *FLastShape;
    const size_t count = own.size() + 3;
    const size_t marks = TkvrRecord::MarkBytes(count);
    // Pack checks no bounds, so room for the worst case must be there before writing: 7 values
    // need 1 + 7 * 10 = 71 bytes.
    const size_t most = marks + count * TkvrRecord::MostPackedBytes;
    if (shape.FreeCount < most) NewRecordBlock(shape, most);
    unsigned char* const start = shape.FreeBytes;
    // A mark for each value that differs from the shape's base, then those values.
    std::memset(start, 0, marks);
    unsigned char* end = start + marks;
    const std::vector<Int64>& bases = shape.Bases;
    // A stored value does not say which position it belongs to; only the order of the marks tells.
    // The calls below must therefore go by rising position. Position 9, for example, sets bit 1 of
    // mark byte 1.
    const auto put = [&](size_t Position, Int64 Value) {
        if (Value == bases[Position]) return;
        start[Position / 8] |= static_cast<unsigned char>(1u << (Position % 8));
        end = TkvrRecord::Pack(Value, bases[Position], end);
    };
    put(0, Fetch.ID);
    put(1, Fetch.Locked ? 1 : 0);
    put(2, Index);
    for (size_t i = 0; i < own.size(); ++i)
        put(i + 3, own[i].Value);
    // Only the bytes really written are taken. If 2 of 7 values differ and pack into one byte
    // each, the record takes 3 bytes of the 71 asked for and the next one starts right after it.
    shape.FreeCount -= static_cast<size_t>(end - start);
    shape.FreeBytes = end;
    return TkvrRecord::At(start);
}

// A block of records of Shape with room for Most bytes after its head, which
// holds the shape: a block of BlockSize bytes, or a larger one of its own
// for a record that would not fit (a record must start in the first
// BlockSize bytes of its block).
void TkvrCustomReport::NewRecordBlock(TkvrRecordShape& Shape, size_t Most) {
    constexpr size_t block = TkvrRecord::BlockSize;
    // Rounded up to a multiple of the block size, as aligned_alloc wants. With an 8-byte head,
    // Most = 71 gives 65536 bytes, and Most = 65529 gives 131072.
    const size_t size = (TkvrRecord::BlockHead + Most + block - 1) / block * block;
    auto* memory = static_cast<unsigned char*>(std::aligned_alloc(block, size));
    if (memory == nullptr) throw std::bad_alloc();
    // Blocks are owned here until Clear. The shape's former block stays in the list too, as its
    // records are still in use; only its unused tail is given up.
    FValueBlocks.emplace_back(memory);
    const TkvrRecordShape* shape = &Shape;
    // TkvrRecord::Shape finds this address by clearing the low bits of a record's own address,
    // which is why the block is aligned to its size.
    std::memcpy(memory, &shape, sizeof shape);
    Shape.FreeBytes = memory + TkvrRecord::BlockHead;
    // A larger block offers exactly Most bytes. Its first record takes at least its mark byte, so
    // the next record of the shape finds less than Most and opens a new block; no record can start
    // past the first BlockSize bytes.
    Shape.FreeCount = size == block ? block - TkvrRecord::BlockHead : Most;
}

std::string TkvrCustomReport::DoGetReportName() const {
    const std::string name = ClassName();
    // TkvrCustomReport gives "kvrCustomReport". The test for an empty name is needed because
    // substr(1) on an empty string throws.
    return name.empty() ? name : name.substr(1);
}

TkvrRow* TkvrCustomReport::Rows(Integer Index) const {
    return FRowsIndex->Items(Index);
}

TkvrCell* TkvrCustomReport::Cells(Integer RowIndex, Integer ColIndex) const {
    const TkvrRow* row = Rows(RowIndex);
    return row != nullptr ? row->GetCellByIndex(ColIndex) : nullptr;
}

std::string TkvrCustomReport::SumString(TkvrSumStringIndex Index) const {
    switch (Index) {
    case ssiPageTotal:
        return "مجموع الصفحه";
    case ssiToPageTotal:
        return "المجموع التراكمي";
    default:
        return "المجموع";
    }
}

TkvrSection* TkvrCustomReport::FindSection(std::string_view AName) const {
    return FSections->Find(AName);
}

void TkvrCustomReport::RegisterRequest(const std::string& AName, TOnRequest ARequest) {
    // An unknown name is passed over silently. The layouts must already be declared, so call this
    // after InitLayouts, for instance from InitRequests.
    if (TkvrLayout* layout = FGroups->FindLayout(AName)) layout->SetOnRequest(std::move(ARequest));
}

// --- preparing and loading -----------------------------------------------------------

void TkvrCustomReport::Prepare() {
    // The order matters: loading a design gives design cells their names, and
    // TkvrDesignCell::SetName binds a layout only if the groups already know it.
    DoPrepare();
    InitSections();
    FGroups->InitLayouts();
    Load();
}

// The standard sections around the report's own; the loop visits them in this
// order, which is the order their own rows are made in.
void TkvrCustomReport::InitSections() {
    TkvrSections* sections = FSections.get();
    FHeaderPage = sections->RegisterSection("HeaderPage", "راس الصفحة", sciHeaderPage, 4);
    FHeaderReport = sections->RegisterSection("HeaderReport", "راس التقرير", sciHeaderReport, 2);
    // An ID left at 0 becomes the ordinal of the class, here 3.
    FReportTitles = sections->RegisterSection("ReportTitles", "عناوين التقرير", sciHeaderTitles);
    FDetailTitles = sections->RegisterSection("DetailTitles", "عناوين التفصيل", sciDetailTitles, 0, nullptr, slwSingle);
    // On the first Prepare the header and title sections can be used in this hook, but the four
    // totals and footer pointers below are still nullptr.
    DoInitSections(sections);
    FDetailTotals = sections->RegisterSection("DetailTotals", "مجاميع التفصيل", sciFooterDetails);
    FReportTotals = sections->RegisterSection("ReportTotals", "مجاميع التقرير", sciFooterReport);
    FFooterReport = sections->RegisterSection("FooterReport", "اسفل التقرير", sciFooterReport, 3);
    FFooterPage = sections->RegisterSection("FooterPage", "اسفل الصفحة", sciFooterPage, 5);
}

void TkvrCustomReport::Load() {
    // Runs before the design is replaced, because result rows and their cells point at design rows
    // and design cells.
    Clear();
    DoLoad();
    UpdateDesignLayouts();
}

void TkvrCustomReport::DoLoad() {
    FProfiler->LoadReport();
    DoReportLoaded();
}

void TkvrCustomReport::UpdateDesignLayouts() {
    FDesignLayouts->Clear();
    FSections->EnumLayouts(*FDesignLayouts);
    DoUpdateDesignLayouts();
}

void TkvrCustomReport::Clear() {
    // The rows go first, as they point at the row data, records and references freed by the steps
    // after.
    FItems->Clear();
    FRowsData->Clear();
    FRecordShapes.clear();
    // NewRecord tries this shape first, so left as it was it would point into the emptied deque.
    FLastShape = nullptr;
    FValueBlocks.clear();
    FSections->ClearItems();
    // The memory of the rows freed here goes with the last of them; the next run takes new.
    FNodePool.Renew();
    // The index must not hand out the rows freed here.
    FRowsIndex->Build();
}

// --- generating -----------------------------------------------------------------------

void TkvrCustomReport::Generate() {
    // Rows are added to what Items already holds; this method empties nothing, so a second run
    // needs Clear or Load before it.
    FWorking = true;
    try {
        DoBeforeStart();
        // DoAfterStart pairs with Start and DoAfterLoop with RunLoop: each runs whether its step
        // succeeds or raises. If DoBeforeStart or DoBeforeLoop raises, its pair is skipped.
        try {
            Start();
        } catch (...) {
            DoAfterStart();
            throw;
        }
        DoAfterStart();
        DoBeforeLoop();
        try {
            RunLoop();
        } catch (...) {
            DoLoopError();
            DoAfterLoop();
            throw;
        }
        DoAfterLoop();
    } catch (...) {
        // Reset before Finish, so an override of Finish sees Finished() as true. The rows made
        // before the error stay and are indexed, then the error goes on to the caller.
        FWorking = false;
        Finish();
        throw;
    }
    FWorking = false;
    Finish();
}

void TkvrCustomReport::RunLoop() {
    InitRequests();
    // A Cancel counts only from here on; one made in Start or InitRequests is wiped out.
    FCanceled = false;
    FSections->Loop();
    // Also reached after a Cancel, which ends the loops without an error, so the rows made so far
    // still get their page totals.
    FSections->DoAppendPageTotals(FFooterPage);
}

void TkvrCustomReport::Finish() {
    // An override must call this one, or Rows and Cells go on answering from the previous index.
    FRowsIndex->Build();
}

// --- designing --------------------------------------------------------------------------

std::shared_ptr<IkvrReportDesigner> TkvrCustomReport::CreateReportDesgin() {
    // Set before the call so that DoCreateReportDesgin can read it; it stays set when no designer
    // comes back.
    FDesigningMode = true;
    return DoCreateReportDesgin();
}

void TkvrCustomReport::Desgin(std::unique_ptr<TkvrCustomReport> Report) {
    if (Report == nullptr) return;
    // Kept in a local because Report is empty once moved, and so that the designer lives at least
    // until DesignReport returns.
    std::shared_ptr<IkvrReportDesigner> designer = Report->CreateReportDesgin();
    if (designer != nullptr) designer->DesignReport(std::move(Report));
    // Without a designer the report goes here.
}

void kvrClasses::DesignReport(const TkvrCustomReportClass& ReportClass) {
    std::unique_ptr<TkvrCustomReport> report = ReportClass();
    report->Prepare();
    std::shared_ptr<IkvrReportDesigner> designer = report->CreateReportDesgin();
    if (designer != nullptr) designer->DesignReport(std::move(report));
}

TkvrCellClass& kvrClasses::DefaultCellClass() {
    // Made on first use, so another unit can set it during its own static initialisation whatever
    // the order of the units. It is an empty function until then.
    static TkvrCellClass cellClass;
    return cellClass;
}

// --- exporting --------------------------------------------------------------------------

std::unique_ptr<TkvrRowList> TkvrCustomReport::EnumExportRows() {
    auto list = rtl::New<TkvrRowList>();
    DoEnumExportRows(*list);
    return list;
}

// Both exports take their rows from here, so an override that leaves rows out or reorders them
// changes CSV and HTML alike. The list only borrows the rows and must not outlive the next Clear.
void TkvrCustomReport::DoEnumExportRows(TkvrRowList& List) {
    for (TkvrRow* row = FItems->First(); row != nullptr; row = row->Next())
        List.Add(row);
}

namespace {

// A cell's text as a delimited field: quoted, with its quotes doubled, when it
// holds the separator, a quote or a line break, so that it reads back whole.
std::string DelimitedField(const std::string& Text, char Separator) {
    // With ";" as separator, a;b"c becomes "a;b""c"; with TAB a lone ";" needs no quotes. Going
    // byte by byte works on UTF-8, where no part of a longer character equals an ASCII one.
    if (Text.find_first_of(std::string{Separator, '"', '\r', '\n'}) == std::string::npos) return Text;
    std::string field = "\"";
    for (const char c : Text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

void WriteUtf16(TStream& Stream, const std::string& Text) {
    if (Text.empty()) return;
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Text);
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

} // namespace

void TkvrCustomReport::ExportCSV(TStream& Stream, TkvrExportOptions Options) {
    if (Options.Contains(kvrBOM)) {
        // The UTF-16 little-endian mark, matching the byte order WriteUtf16 produces.
        const uint8_t bom[] = {0xFF, 0xFE};
        Stream.WriteBuffer(bom, sizeof bom);
    }
    const char separator = Options.Contains(kvrTAB) ? '\t' : ';';
    const bool displayText = Options.Contains(kvrExportDisplayText);
    const std::unique_ptr<TkvrRowList> rows = EnumExportRows();
    std::string line;
    for (Int64 i = 0; i < rows->Count(); ++i) {
        line.clear();
        for (const TkvrCell* cell = rows->Items(i)->First(); cell != nullptr; cell = cell->Next()) {
            // Compares cells rather than testing for an empty line, so an empty first cell keeps
            // its column: "" and "x" give ;x.
            if (cell != rows->Items(i)->First()) line += separator;
            line += DelimitedField(displayText ? cell->DisplayText() : cell->AsString(), separator);
        }
        // Line breaks stand between rows only: three rows get two, and the last line ends without
        // one.
        if (i + 1 < rows->Count()) line += "\r\n";
        WriteUtf16(Stream, line);
    }
}

void TkvrCustomReport::ExportCSV(const std::string& FileName, TkvrExportOptions Options) {
    TFileStream stream(FileName, fmCreate);
    // Goes through the virtual stream version, so a report that overrides that one changes the
    // file export as well.
    ExportCSV(stream, Options);
}

void TkvrCustomReport::ExportHTML(TStream& Stream) {
    TkvTidyWriter writer("", &Stream);
    writer.NewLine = true;
    // Each call states its own depth, so no level has to be raised and lowered in pairs.
    const auto line = [&writer](int32_t Level, std::string_view Text) {
        writer.Level = Level;
        writer.WriteLn(Text);
    };
    line(0, "<!doctype html>");
    line(0, "<html>");
    line(1, "<head>");
    line(2, "<meta charset=\"utf-8\">");
    line(2, "<title>Invoice</title>");
    line(2, "<meta name=\"description\" content=\"Invoice demo sample\">");
    line(2, "<meta name=\"author\" content=\"kvReports\">");
    line(1, "</head>");
    line(1, "<body>");
    line(2, "<table>");
    const std::unique_ptr<TkvrRowList> rows = EnumExportRows();
    for (const TkvrRow* row : *rows) {
        line(3, "<tr>");
        // Always the display text, unlike CSV, where it is an option. It is encoded because data
        // may hold "<" or "&"; a cell with IsNull set still writes its empty td, which keeps the
        // columns in line.
        for (const TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            line(4, "<td>" + kvUtils::HTMLEncode(cell->DisplayText()) + "</td>");
        line(3, "</tr>");
    }
    line(2, "</table>");
    line(1, "</body>");
    line(0, "</html>");
}

void TkvrCustomReport::ExportHTML(const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    ExportHTML(stream);
}
