/*
 * Writes a report's design to text and reads it back. Four filers, registered by a static object,
 * each own one block: a report's sections, a section's design rows, a row's design cells and a
 * report's viewers. Writing or reading an entry hands its object back to the writer or reader, and
 * so the blocks nest. Reading fills sections, layouts and viewers the report already has, so these
 * must exist before a load; design rows and cells are created on the way. The profilers at the end
 * run the reader or writer over a stream and differ in where the text is kept: a file or a string.
 */
#include "framework/reports/pmrClasses.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

// --- the block filers of a design -----------------------------------------------------------------

namespace {

std::string Indent(const TprmfRttiWriter& Writer) {
    return Writer.GetIndents();
}

// Writes Object as "<Header> {", its properties and blocks, "}".
void WriteNamedEntry(TprmfRttiWriter& Writer, const std::string& Header, TObject* Object) {
    // The indent is asked anew for each line, before OpenTag and after CloseTag, so both braces
    // stand at the outer level.
    Writer.WritelnText(Indent(Writer) + Header + " {", false);
    Writer.OpenTag(Header);
    Writer.WriteProperties(Object);
    Writer.CloseTag();
    Writer.WritelnText(Indent(Writer) + "}", false);
}

// Needs a CloseBlock on the same writer after the entries. A block has an equals sign before its
// brace, an entry of WriteNamedEntry has none.
void OpenBlock(TprmfRttiWriter& Writer, const std::string& Name) {
    Writer.WritelnText(Indent(Writer) + Name + " = {", false);
    Writer.OpenTag(Name);
}

void CloseBlock(TprmfRttiWriter& Writer) {
    Writer.CloseTag();
    Writer.WritelnText(Indent(Writer) + "}", false);
}

// Older designs name the detail section with a typo.
std::string FixSectionName(std::string Name) {
    // The one name that is shortened as well: it becomes "Detail", not "DetailReport". Other names
    // keep their remainder, so "DeatilTitles" becomes "DetailTitles".
    if (Name == "DeatilReport") return "Detail";
    for (size_t at = Name.find("Deatil"); at != std::string::npos; at = Name.find("Deatil", at + 6))
        Name.replace(at, 6, "Detail");
    return Name;
}

// Reads the entries of a block up to its end: Read answers whether it took
// the entry (it then read it through); an entry not taken is skipped whole.
void ReadEntries(TprmfRttiReader& Reader, const std::function<bool(const TVQLParser&)>& Read) {
    // The parser works on the same Reader that the callbacks pass to ReadObject, so after a taken
    // entry the loop goes on behind that entry's body.
    TVQLParser parser(Reader);
    while (parser.Next() && parser.Kind() != ppkEOO) {
        // Worked out before Read, which may read on through the shared Reader.
        const bool opens = parser.Kind() == ppkObject || parser.OpensBlock();
        bool taken = false;
        try {
            taken = Read(parser);
        } catch (const Exception& error) {
            // One bad entry costs that entry alone: it is logged by name and the loop goes on.
            // Exceptions of other types pass through to the caller.
            prmClasses::LogWriteln("invalid entry [" + parser.Name() + "]: " + error.Message());
            taken = true; // what the entry's reader left is not skipped again
        }
        // An entry without a body is not skipped, as there is no end of its own to skip to.
        if (!taken && opens) parser.SkipToEOO();
    }
}

class TVQLpmrReportFiler : public TprmRttiFiler {
public:
    TVQLpmrReportFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLpmrReportFiler"; }
    // The block name given here has to match the one DoWrite passes to OpenBlock, or the block
    // would not find its way back to this filer.
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TpmrCustomReport>("Sections"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto* report = static_cast<TpmrCustomReport*>(Instance);
        // A report without sections writes no block at all, not an empty one.
        if (report->Sections()->First() == nullptr) return;
        OpenBlock(Writer, "Sections");
        // Child sections follow their parent at the same level.
        for (TpmrSection* section : report->Sections()->EnumSections())
            WriteNamedEntry(Writer, "Section:" + section->Name(), section);
        CloseBlock(Writer);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto* report = static_cast<TpmrCustomReport*>(Instance);
        ReadEntries(Reader, [&](const TVQLParser& Entry) {
            if (Entry.Kind() != ppkObject) return false;
            // Sections are looked up, not created. A name the report does not know returns false,
            // and ReadEntries then skips the whole body.
            auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find(FixSectionName(Entry.value())));
            if (section == nullptr) return false;
            Reader.ReadObject(section);
            return true;
        });
    }
};

class TVQLkvrSectionFiler : public TprmRttiFiler {
public:
    TVQLkvrSectionFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLkvrSectionFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TpmrSection>("DesignRows"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto* section = static_cast<TpmrSection*>(Instance);
        if (section->DesignRows()->First() == nullptr) return;
        OpenBlock(Writer, "DesignRows");
        // Rows without cells are left out: of three rows with an empty middle one, two are
        // written.
        for (TkvrDesignRow* row = section->DesignRows()->First(); row != nullptr; row = row->Next())
            if (row->First() != nullptr) WriteNamedEntry(Writer, row->ClassName(), row);
        CloseBlock(Writer);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto* section = static_cast<TpmrSection*>(Instance);
        auto* rows = dynamic_cast<TpmrDesignRows*>(section->DesignRows());
        ReadEntries(Reader, [&](const TVQLParser& Entry) {
            // With a row list of another class every entry is refused and skipped, without an
            // error.
            if (Entry.Kind() != ppkObject || rows == nullptr) return false;
            // Appends to the rows the section has at that point; this filer clears none.
            Reader.ReadObject(rows->Add());
            return true;
        });
    }
};

class TVQLkvrDesignRowFiler : public TprmRttiFiler {
public:
    TVQLkvrDesignRowFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLkvrDesignRowFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TkvrDesignRow>("DesignCells"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto* row = static_cast<TkvrDesignRow*>(Instance);
        if (row->First() == nullptr) return;
        OpenBlock(Writer, "DesignCells");
        for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next()) {
            TkvrLayout* layout = cell->Layout();
            // The layout's name in the header is what DoRead finds the layout by; a cell without a
            // layout is written under its class name alone.
            const std::string header =
                layout != nullptr ? layout->ClassName() + ":" + layout->Name() : cell->ClassName();
            WriteNamedEntry(Writer, header, cell);
        }
        CloseBlock(Writer);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto* row = static_cast<TkvrDesignRow*>(Instance);
        TkvrCustomReport* report = row->Report();
        ReadEntries(Reader, [&](const TVQLParser& Entry) {
            if (Entry.Kind() != ppkObject || report == nullptr) return false;
            // Layouts are searched in the report's groups, so the groups have to be there before
            // the design is read. Cells of an unknown layout are skipped.
            TkvrLayout* layout = report->Groups()->FindLayout(Entry.value());
            if (layout == nullptr) return false;
            Reader.ReadObject(layout->CreateDesignCell(row, false));
            return true;
        });
    }
};

class TVQLkvrViewersFiler : public TprmRttiFiler {
public:
    TVQLkvrViewersFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLkvrViewersFiler"; }
    static TprmRttiFilerData InitFilerData() { return MakeFilerData<TpmrCustomReport>("Viewers"); }

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) override {
        auto* report = static_cast<TpmrCustomReport*>(Instance);
        if (report->Viewers().empty()) return;
        OpenBlock(Writer, "Viewers");
        for (const auto& viewer : report->Viewers())
            WriteNamedEntry(Writer, "Viewer:" + viewer->Name(), viewer.get());
        CloseBlock(Writer);
    }
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) override {
        auto* report = static_cast<TpmrCustomReport*>(Instance);
        ReadEntries(Reader, [&](const TVQLParser& Entry) {
            if (Entry.Kind() != ppkObject) return false;
            // As with sections, a viewer must already exist under the name; settings of others are
            // skipped.
            TpmrViewer* viewer = report->FindViewer(Entry.value());
            if (viewer == nullptr) return false;
            Reader.ReadObject(viewer);
            return true;
        });
    }
};

struct TFilerRegistrar {
    TFilerRegistrar() {
        prmFilers::RttiRegisterFiler<TVQLpmrReportFiler>();
        prmFilers::RttiRegisterFiler<TVQLkvrSectionFiler>();
        prmFilers::RttiRegisterFiler<TVQLkvrDesignRowFiler>();
        prmFilers::RttiRegisterFiler<TVQLkvrViewersFiler>();
    }
};
// Its constructor runs during static initialization, so RttiRegisterFiler must not depend on
// anything set up later in main.
const TFilerRegistrar FilerRegistrar;

} // namespace

// --- profilers ----------------------------------------------------------------------------------

std::string TpmrCustomVQLProfiler::ReportName() const {
    return Report() != nullptr ? Report()->ReportName() : std::string();
}

std::string TpmrCustomVQLProfiler::ReportExt() const {
    const std::string extension =
        Report() != nullptr ? Report()->Params()->GetParam("_Extension")->GetAsString() : std::string();
    // An empty or absent extension falls back to the translated default, so the name shown in
    // SourceName has no empty brackets.
    return !extension.empty() ? extension : pmrClasses::Translate("reports->default", Report());
}

std::string TpmrCustomVQLProfiler::SourceName() const {
    return ReportName() + " (" + ReportExt() + ")";
}

void TpmrCustomVQLProfiler::LoadFromStream(TStream& Stream) {
    // The block check runs before the reader, so an exception from it leaves the report as it was.
    prmVQL::CheckBlocks(Stream, SourceName());
    auto reader = rtl::New<TVQLReader>(&Stream, false);
    reader->Process(Report(), Report());
}

void TpmrCustomVQLProfiler::SaveToStream(TStream& Stream) {
    auto writer = rtl::New<TVQLWriter>(&Stream, false);
    writer->Process(Report(), Report());
}

std::string TpmrVQLFileProfiler::SaveFileName() const {
    // A file name set on the profiler wins over the folders, for saving as for loading.
    if (!FFileName.empty()) return FFileName;
    const std::string folder = prmEngines::Core()->GetAppWorkPath() + "reports/";
    // Asking for the name also creates the folder, so that SaveReport can open the file at once;
    // an existing folder is left as it is.
    std::filesystem::create_directories(folder);
    return folder + ReportName();
}

std::string TpmrVQLFileProfiler::LoadFileName() const {
    if (!FFileName.empty()) return FFileName;
    // A copy saved in the work folder hides the report of the same name in ReportPath. The path
    // returned last is not checked here; LoadReport does that.
    const std::string saved = prmEngines::Core()->GetAppWorkPath() + "reports/" + ReportName();
    if (std::filesystem::exists(saved)) return saved;
    return prmEngines::Core()->ReportPath() + ReportName();
}

void TpmrVQLFileProfiler::LoadReport() {
    const std::string name = LoadFileName();
    // A missing file is no error: the report keeps its present design.
    if (!std::filesystem::exists(name)) return;
    TFileStream stream(name, fmOpenRead);
    LoadFromStream(stream);
}

void TpmrVQLFileProfiler::SaveReport() {
    auto stream = prmClasses::CreateFileWriteStream(SaveFileName());
    SaveToStream(*stream);
}

void TpmrVQLFileProfiler::DoEnumReports(TStrings& List) {
    // Lists just the copy in the work folder; neither a file name set on the profiler nor
    // ReportPath is looked at.
    const std::string saved = prmEngines::Core()->GetAppWorkPath() + "reports/" + ReportName();
    if (std::filesystem::exists(saved)) List.Add(saved);
}

void TpmrDataVQLProfiler::LoadReport() {
    if (FReportData.empty()) return;
    prmFilers::LoadFromText(FReportData, [this](TStream& Stream) { LoadFromStream(Stream); });
}

void TpmrDataVQLProfiler::SaveReport() {
    TMemoryStream stream;
    SaveToStream(stream);
    // The writer leaves UTF-16LE bytes in the stream, while the data is kept as a UTF-8 string.
    FReportData =
        rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

void TpmrDataVQLProfiler::DoEnumReports(TStrings& List) {
    TpmrCustomVQLProfiler::DoEnumReports(List);
    // Added after the base class's names, whether or not any report data is held.
    List.Add("Default");
}
