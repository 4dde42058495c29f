// The schema root with its global tables, the project, and the item text filer.

#include "framework/sql/prmSQLItems.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// Builds the schema root with its global tables, ties a project's list of schema files to the
// root's children, and reads and writes an item's text in object files. The globals are held
// beside the root's children and only point back to it, so class searches have to include them
// explicitly while project saving passes over them. Change notices reach the root, which calls its
// callbacks; a project's root also marks the project as changed. Loading a project clears the
// tree, reads the file list and merges the files in that order, whereas saving rebuilds the list
// from the children.
const TPropTable projectTable{"TprmSQLProject", nullptr, {rtl::MakeProp("Items", &TprmSQLProject::Items)}, {}};
TPropTableRegistrar projectTableRegistrar(&projectTable);

struct TTextFilerRegistrar {
    TTextFilerRegistrar() { prmFilers::RttiRegisterFiler<TSQLItemTextFiler>(); }
} textFilerRegistrar;

// An empty name counts as no file, and the error_code form makes a failed query return false
// instead of throwing.
bool FileExists(const std::string& FileName) {
    std::error_code error;
    return !FileName.empty() && std::filesystem::is_regular_file(FileName, error);
}

// The parameter lines of a global field, in their fixed order.
TPairs FieldParams(const std::string& vDataType, bool vPrimary, bool vAutoInc, bool vIndexed,
                   const std::string& vDefault, bool vNoGuids) {
    TPairs pairs{{"DataType", vDataType}};
    // A primary key is written as not null too: an "integer" field with vPrimary and vAutoInc gets
    // DataType, Primary, NotNull and AutoInc.
    if (vPrimary) {
        pairs.emplace_back("Primary", "True");
        pairs.emplace_back("NotNull", "True");
    }
    if (vAutoInc) pairs.emplace_back("AutoInc", "True");
    if (vIndexed) pairs.emplace_back("Indexed", "True");
    if (!vDefault.empty()) pairs.emplace_back("Default", vDefault);
    if (vNoGuids) pairs.emplace_back("NoGuids", "True");
    return pairs;
}

TprmSQLItem* AddField(TprmSQLItem* vTable, const std::string& vName, const std::string& vGuid, const TPairs& Pairs) {
    std::vector<std::string> keys, values;
    for (const auto& pair : Pairs) {
        keys.push_back(pair.first);
        values.push_back(pair.second);
    }
    return vTable->Add(vName, "Field", vGuid, 0, keys, values);
}

} // namespace

// --- the root ---------------------------------------------------------------------------

TprmSQLRootItem::TprmSQLRootItem() = default;

// With the flag off, Created returns before it sets the classing or builds the globals.
TprmSQLRootItem::TprmSQLRootItem(TBare) : FWithGlobals(false) {}

TprmSQLRootItem::~TprmSQLRootItem() {
    // Released while the root's own members, callbacks included, still exist, because the globals
    // hold a pointer back to this root.
    FGlobals.reset();
}

// The globals are built here and not in the constructor, where the virtual DoInitGlobals would not
// reach a derived class.
void TprmSQLRootItem::Created() {
    TprmSQLItem::Created();
    if (!FWithGlobals) return;
    // Set directly: a new root starts at version 0 like any other item.
    AssignClassing("Root");
    FGlobals = rtl::New<TprmNoVersionSQLItem>();
    // Has to come before InitGlobals: the globals are not among the root's children, so this
    // pointer is their link to the root.
    FGlobals->SetCachedRoot(this);
    InitGlobals();
}

std::unique_ptr<TprmSQLRootItem> TprmSQLRootItem::CreateFromFile(const std::string& vFileName) {
    if (!FileExists(vFileName)) {
        // A missing file is no error: the result is an empty root that already carries the file
        // name.
        auto root = CreateFromStream(nullptr);
        root->SetFileName(vFileName);
        return root;
    }
    TFileStream stream(vFileName, fmOpenRead);
    auto root = CreateFromStream(&stream);
    root->SetFileName(vFileName);
    return root;
}

std::unique_ptr<TprmSQLRootItem> TprmSQLRootItem::CreateFromStream(TStream* vStream) {
    // The protected constructor is out of reach for std::make_unique, and a plain new needs
    // AfterConstruction called by hand.
    std::unique_ptr<TprmSQLRootItem> root(new TprmSQLRootItem(TBare{}));
    root->AfterConstruction();
    if (vStream != nullptr) {
        root->LoadFromStream(*vStream);
        root->FixParents();
    }
    return root;
}

// Adds to the globals, not to the root's children, so FGlobals must exist; a root made from a file
// or a stream has none.
TprmSQLItem* TprmSQLRootItem::RegisterTable(const std::string& vName, const std::string& vClassing,
                                            const std::string& vGuid) {
    TprmSQLItem* table = FGlobals->Add();
    table->SetName(vName);
    table->SetGuid(vGuid);
    table->SetClassing(vClassing);
    return table;
}

TprmSQLItem* TprmSQLRootItem::RegisterField(TprmSQLItem* vTable, const std::string& vName, const std::string& vDataType,
                                            const std::string& vGuid, bool vPrimary, bool vAutoInc, bool vIndexed,
                                            const std::string& vDefault) {
    return AddField(vTable, vName, vGuid, FieldParams(vDataType, vPrimary, vAutoInc, vIndexed, vDefault, false));
}

TprmSQLItem* TprmSQLRootItem::RegisterFieldNoGuids(TprmSQLItem* vTable, const std::string& vName,
                                                   const std::string& vDataType, bool vPrimary, bool vAutoInc,
                                                   bool vIndexed) {
    return AddField(vTable, vName, "", FieldParams(vDataType, vPrimary, vAutoInc, vIndexed, "", true));
}

// Adds a full set of tables without looking for existing ones, so a second call would double them.
// Created calls it once.
void TprmSQLRootItem::InitGlobals() {
    TprmSQLItem* guids = RegisterTable("Guids", "Table", "");
    // This table and its fields have empty guids and carry NoGuids=True, unlike the global tables
    // that follow.
    guids->SetText("NoGuids=True");
    RegisterFieldNoGuids(guids, "GudID", "integer", true, true);
    for (const char* name : {"GudInteger", "GudVersion"})
        RegisterFieldNoGuids(guids, name, "integer");
    for (const char* name : {"GudClassGuid", "GudName"})
        RegisterFieldNoGuids(guids, name, "varchar(50)");
    // The last flag is vIndexed, so these two columns get Indexed=True while the loops around them
    // add plain columns.
    for (const char* name : {"GudGuid", "GudParentGuid"})
        RegisterFieldNoGuids(guids, name, "varchar(50)", false, false, true);
    for (const char* name : {"GudOwnerGuid", "GudString", "GudUpgrade", "GudTitle", "GudCaption", "GudOptions"})
        RegisterFieldNoGuids(guids, name, "varchar(50)");

    TprmSQLItem* system = RegisterTable("System", "Table", "{CBA610C7-D9A7-434A-A7D9-8C97DA9AE496}");
    RegisterField(system, "SysSection", "varchar(40)", "{28B2904F-C1CC-4D38-8223-9DE50C103857}", true);
    RegisterField(system, "SysIdent", "varchar(40)", "{B24383F9-B084-4348-954E-25B6C7F9E2C7}", true);
    RegisterField(system, "SysValue", "varchar(250)", "{E1566F28-9FAD-43EE-A92E-6F5FBAB100D6}");

    RegisterTable("SyncSequence", "Sequence", "{9C88B368-E55A-4D18-9EAB-DCF332EC2A8D}");

    TprmSQLItem* syncs = RegisterTable("Syncs", "Table", "{80B9A422-E698-4238-BC31-B4039EBC0545}");
    // The parameters are put together by hand because RegisterField has no argument for SeqName,
    // which names the sequence registered just above.
    TPairs syncID = FieldParams("bigint", true, true, false, "", false);
    syncID.emplace_back("SeqName", "SyncSequence");
    AddField(syncs, "SyncID", "{93E3FF66-5D7E-4C81-8A9D-6E52307CA842}", syncID);
    RegisterField(syncs, "SyncFinal", "bigint", "{A1137DB4-8A39-4006-AF84-8A5CDCF9717F}");
    RegisterField(syncs, "SyncGuid", "varchar(40)", "{65736327-08B5-4565-8A26-B5E946825552}");
    RegisterField(syncs, "SyncDate", "timestamp", "{E2E2BC8E-B596-4073-ABDE-A45FF98BBD76}");
    // The three false flags are passed only to reach the default. "0" is not an empty text, so
    // Default=0 is written.
    RegisterField(syncs, "SyncMode", "smallint", "{25AFCF56-E1C0-41CD-A7B6-83DFB947ABF8}", false, false, false, "0");

    TprmSQLItem* logs = RegisterTable("SyncLogs", "Table", "{4A87E4DF-8968-499A-B78D-A1DF3122BCEF}");
    RegisterField(logs, "SclgID", "bigint", "{CA291305-C6D2-410E-8797-B6DCCF02C2B2}", true, true);
    RegisterField(logs, "SclgGuid", "varchar(40)", "{B1FEB45E-786F-420A-8DFC-58E49D4253EB}");
    RegisterField(logs, "SclgSync", "bigint", "{A41998AE-8475-446D-9773-39A9D29AC5D3}");
    RegisterField(logs, "SclgAction", "char", "{A520DE1D-AE0B-4DB6-800F-B0CEDC910D50}");
    RegisterField(logs, "SclgCode", "varchar(40)", "{E3C3BEA5-5F94-43EB-B822-BEA8203C1FA6}");
    RegisterField(logs, "SclgSyncID", "bigint", "{DC1ED702-E64B-4129-A550-213C92818DC0}");
    RegisterField(logs, "SclgSyncMaster", "bigint", "{CAB7A7D0-2675-4469-B531-B5304A074C0B}");

    // Comes last, so an override finds the built-in tables already in place.
    DoInitGlobals();
}

void TprmSQLRootItem::DoEnumClassing(TprmSQLList& vList, const std::string& vClass) {
    TprmSQLItem::DoEnumClassing(vList, vClass);
    // Without this a search by class from the root would miss the global items, as they are not
    // its children. The test covers roots made without globals.
    if (FGlobals) EnumClassing(vList, FGlobals.get(), vClass);
}

void TprmSQLRootItem::DoItemChanged(TprmSQLItem* vItem) {
    TprmSQLItem::DoItemChanged(vItem);
    // The callback is optional, and calling an empty std::function would throw, hence the test
    // here and in the two methods below.
    if (OnItemChanged) OnItemChanged(this, vItem);
}

void TprmSQLRootItem::DoItemAdded(TprmSQLItem* vItem) {
    TprmSQLItem::DoItemAdded(vItem);
    if (OnItemAdded) OnItemAdded(this, vItem);
}

void TprmSQLRootItem::DoItemDeleted(TprmSQLItem* vItem) {
    TprmSQLItem::DoItemDeleted(vItem);
    if (OnItemDeleted) OnItemDeleted(this, vItem);
}

// The item is loaded and given its file name before it is attached. If loading throws, the root is
// unchanged and the item is freed; once attached, the added notice already sees the finished item.
TprmSQLItem* TprmSQLRootItem::MergeFile(const std::string& vFileName) {
    std::unique_ptr<TprmSQLItem> item = rtl::New<TprmSQLItem>();
    item->LoadFromFile(vFileName);
    item->FixParents();
    item->SetFileName(vFileName);
    TprmSQLItem* raw = item.get();
    Items()->Add(std::move(item));
    return raw;
}

TprmSQLItem* TprmSQLRootItem::FindDatabase(std::string_view vGuid) const {
    // Looks at the root's direct children only, whereas FindGuid walks down the tree, starting
    // with the root itself.
    for (Integer i = 0; i < Items()->Count(); ++i)
        if (rtl::SameText(Items()->GetItem(i)->Guid(), vGuid)) return Items()->GetItem(i);
    return nullptr;
}

TprmSQLItem* TprmSQLRootItem::FindName(std::string_view vName) {
    return prmSQLItems::FirstInTree(this, [&](const TprmSQLItem& Item) { return rtl::SameText(Item.Name(), vName); });
}

TprmSQLItem* TprmSQLRootItem::FindGuid(std::string_view vGuid) {
    return prmSQLItems::FirstInTree(this, [&](const TprmSQLItem& Item) { return rtl::SameText(Item.Guid(), vGuid); });
}

void TprmSQLRootItem::ResetVersion() {
    // Sets the versions directly instead of through Changed, and leaves Continue alone so that the
    // walk is not cut short.
    Loop([](TprmSQLItem* Item, bool&) { Item->SetVersion(1); });
}

void TprmSQLRootItem::Clear() {
    // Only the children go; the globals, the callbacks and the attached generator stay in place.
    Items()->Clear();
}

// --- the project --------------------------------------------------------------------------

void TprmSQLProjectItem::DoItemChanged(TprmSQLItem* vItem) {
    TprmSQLRootItem::DoItemChanged(vItem);
    // Project is still null while the root builds its globals, because the project assigns itself
    // only after the root has been made.
    if (Project != nullptr) Project->SetChanged(true);
}

TprmSQLProject::TprmSQLProject() : FRoot(rtl::New<TprmSQLProjectItem>()), FItems(std::make_unique<TStringList>()) {
    FRoot->Project = this;
    // File names compare as the file system does.
    FItems->SetCaseSensitive(true);
}

TprmSQLProject::~TprmSQLProject() = default;

// Replaces the names only and leaves the root's children as they are; a null list empties it.
void TprmSQLProject::SetItems(const TStringList* Value) {
    FItems->Clear();
    if (Value != nullptr) FItems->AddStrings(*Value);
}

void TprmSQLProject::LoadFromStream(TStream& Stream) {
    prmClasses::LogBeginTick();
    FRoot->Clear();
    FItems->Clear();
    // Fills FItems through the published "Items" property, which is why the files can be merged
    // only afterwards.
    rtl::New<TVQLReader>(&Stream, false)->Process(this, this);
    for (Integer i = 0; i < FItems->Count(); ++i)
        FRoot->MergeFile(FItems->Strings(i));
    // Comes after the merging, so a change notice raised meanwhile does not leave a freshly loaded
    // project marked as changed.
    FChanged = false;
    prmClasses::LogEndTick("loading SQLProject");
}

void TprmSQLProject::LoadFromFile(const std::string& vFileName) {
    // A missing file is passed over silently, and the project keeps its present content and name.
    if (!FileExists(vFileName)) return;
    TFileStream stream(vFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
    FFileName = vFileName;
}

void TprmSQLProject::SaveToFile(const std::string& vFileName) {
    // The tree decides what is saved: the list is rebuilt from the children in their order, and
    // names without a child drop out.
    FItems->Clear();
    const std::filesystem::path folder = std::filesystem::path(vFileName).parent_path();
    for (Integer i = 0; i < FRoot->Items()->Count(); ++i) {
        TprmSQLItem* child = FRoot->Items()->GetItem(i);
        // A child named Orders in a project saved to folder db gets Orders.psq in that folder;
        // without a folder the name is just "Orders.psq".
        if (child->FileName().empty())
            child->SetFileName(folder.empty() ? child->Name() + ".psq" : (folder / (child->Name() + ".psq")).string());
        child->Save(child->FileName());
        FItems->Add(child->FileName());
    }
    // Without a project name the children have been saved and listed by now, but no project file
    // is written and the changed flag stays as it was.
    if (vFileName.empty()) return;
    std::unique_ptr<TFileStream> stream = prmClasses::CreateFileWriteStream(vFileName);
    SaveToStream(*stream);
    FFileName = vFileName;
}

void TprmSQLProject::SaveToStream(TStream& Stream) {
    rtl::New<TVQLWriter>(&Stream, false)->Process(this, this);
    // The stream receives only the project itself; each child goes to its own file, so the
    // children need their file names by now.
    for (Integer i = 0; i < FRoot->Items()->Count(); ++i)
        FRoot->Items()->GetItem(i)->Save();
    FChanged = false;
}

void TprmSQLProject::Save() {
    SaveToFile(FFileName);
}

TprmSQLItem* TprmSQLProject::AddFile(const std::string& vFileName) {
    const Integer index = FItems->IndexOf(vFileName);
    if (index >= 0) return static_cast<TprmSQLItem*>(FItems->Objects(index));
    TprmSQLItem* item = nullptr;
    if (FileExists(vFileName)) {
        item = FRoot->MergeFile(vFileName);
    } else {
        item = FRoot->Add();
        item->SetFileName(vFileName);
    }
    FItems->AddObject(vFileName, item);
    return item;
}

void TprmSQLProject::Clear() {
    FRoot->Clear();
    // The list's objects were the root's children: they are gone.
    FItems->Clear();
    FFileName.clear();
}

// --- the item text filer --------------------------------------------------------------------

namespace {

constexpr std::string_view OpenMark = "<?SQLText";
constexpr std::string_view CloseMark = "SQLText?>;";

} // namespace

void TSQLItemTextFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* item = dynamic_cast<TprmSQLItem*>(Instance);
    if (item == nullptr) throw EprmException("Not support this class");
    const std::string text = item->GetText();
    // An empty text writes nothing, so the object text then has no "Text" entry at all.
    if (text.empty()) return;
    Writer.WritelnText(Writer.GetIndents() + "Text = " + std::string(OpenMark) + ";", false);
    Writer.OpenTag("Text");
    // Taken after OpenTag, so it is the deeper indent. The closing mark gets the same one, and
    // DoRead learns from it how much to strip from the lines.
    const std::string indents = Writer.GetIndents();
    for (const std::string& line : prmSQLItems::TextLines(rtl::Trim(text)))
        Writer.WritelnText(indents + line, false);
    Writer.WritelnText(indents + std::string(CloseMark), false);
    Writer.CloseTag();
}

void TSQLItemTextFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) {
    auto* item = dynamic_cast<TprmSQLItem*>(Instance);
    if (item == nullptr) throw EprmException("Not support this class");
    if (!prmSQLItems::EndsWithText(Value, OpenMark)) {
        // The quotes go before the entities are decoded, so a quote that comes out of an entity is
        // not taken for a delimiter.
        item->SetText(Reader.EntityDecode(prmStrings::DequoteStr(Value, "'")));
        return;
    }
    static const TprmCharSet lineEnds = CharSetOf("\r\n");
    TprmStreamBuffer& buffer = Reader.Buffer();
    std::vector<std::string> lines;
    std::string indents;
    while (true) {
        buffer.SkipChars(lineEnds);
        std::string line;
        bool matched = false;
        buffer.ReadUntilChars(lineEnds, line, matched);
        if (prmSQLItems::EndsWithText(line, CloseMark)) {
            // What stands before the mark is the indent: a closing line of 14 characters less the
            // 10 of the mark leaves 4.
            indents = line.substr(0, line.size() - CloseMark.size());
            break;
        }
        // A block whose closing line is missing ends with the stream.
        if (line.empty() && !matched) break;
        lines.push_back(std::move(line));
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Only the block's own indent is removed, so deeper indentation inside the script
        // survives. A line that does not start with it is kept whole.
        if (!indents.empty() && prmSQLItems::StartsWithText(line, indents)) line.remove_prefix(indents.size());
        if (i > 0) text += "\r\n";
        text += line;
    }
    item->SetText(rtl::Trim(text));
}
