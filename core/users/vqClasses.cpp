/*
 * Keeps the process-wide registries of document kind classes, category numbers, property pages and
 * fingerprint readers, and the per-session lists of kinds, toolbars and levels. Kind classes are
 * registered first; a session's list then reloads its kinds, indexes them by ID and makes a menu
 * seed for those that are internal or allowed. Running a kind goes back through that seed, found
 * by the name built from its GUID and ID. The registries are made on first use and freed together
 * by Finalize, after which an accessor starts a new, empty one, except that the reader list again
 * holds its shipped entry.
 */
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <deque>
#include <set>

// ---- TMunData ----------------------------------------------------------------------

std::string TMunData::Title() const {
    return prmLangs::_("msgMuniment." + Guid);
}

std::string TMunData::GroupTitle() const {
    return prmLangs::_("msg" + Group);
}

// The answer is looked up in the process-wide seed list at each call, so it can change as seeds
// are registered.
TByteSet TMunData::Features() const {
    TByteSet result;
    if (BrowserGuid.empty()) return result;
    TSeedItem* seed = prmEngines::SeedList()->Find(BrowserGuid);
    // The cast gives nullptr for a missing seed just as for a seed of another class, so both cases
    // fall through to the full set.
    if (auto* kindSeed = dynamic_cast<TvqMunimentSeed*>(seed)) return kindSeed->Features;
    result.Fill();
    return result;
}

// ---- options -------------------------------------------------------------------------

TMunOption::TMunOption(TMunOptions& vOptions, const std::string& vName, Integer vDataType, const Variant& vValue)
    : FName(vName), FDataType(vDataType), FData(vValue) {
    // The list takes ownership of this very object, so an option has to be made with new; one on
    // the stack or in another smart pointer would be freed twice.
    vOptions.FItems.emplace_back(this);
}

TMunOption::TMunOption(TMunOptions& vOptions, const std::string& vName, const std::string& vValue)
    : TMunOption(vOptions, vName, dtText, Variant(vValue)) {}

TMunOption::TMunOption(TMunOptions& vOptions, const std::string& vName, Integer vValue)
    : TMunOption(vOptions, vName, dtInteger, Variant(vValue)) {}

TMunOption::TMunOption(TMunOptions& vOptions, const std::string& vName, bool vValue)
    : TMunOption(vOptions, vName, dtBoolean, Variant(vValue)) {}

// A linear search that ignores case. The constructors don't check for a name already listed, so of
// two options with equal names only the first can be reached by name.
TMunOption* TMunOptions::Find(const std::string& Name) const {
    for (const auto& option : FItems)
        if (rtl::SameText(option->Name(), Name)) return option.get();
    return nullptr;
}

bool TMunOptions::GetAsBoolean(const std::string& Name) const {
    const TMunOption* option = Find(Name);
    return option != nullptr && option->Data().AsBoolean();
}

Integer TMunOptions::GetAsInteger(const std::string& Name) const {
    const TMunOption* option = Find(Name);
    return option ? option->Data().AsInteger() : 0;
}

std::string TMunOptions::GetAsString(const std::string& Name) const {
    const TMunOption* option = Find(Name);
    return option ? option->Data().AsString() : std::string();
}

// An existing option gets new data but keeps its DataType. Setting a Boolean into an option made
// as dtInteger therefore leaves it an integer option, and the JSON filer still writes it as a
// number.
void TMunOptions::SetAsBoolean(const std::string& Name, bool Value) {
    if (TMunOption* option = Find(Name))
        option->SetData(Variant(Value));
    else
        new TMunOption(*this, Name, Value); // the list owns it
}

void TMunOptions::SetAsInteger(const std::string& Name, Integer Value) {
    if (TMunOption* option = Find(Name))
        option->SetData(Variant(Value));
    else
        new TMunOption(*this, Name, Value);
}

void TMunOptions::SetAsString(const std::string& Name, const std::string& Value) {
    if (TMunOption* option = Find(Name))
        option->SetData(Variant(Value));
    else
        new TMunOption(*this, Name, Value);
}

// ---- TCustomMunimentItem ---------------------------------------------------------------

const TPropTable TCustomMunimentItem::Props{
    "TCustomMunimentItem",
    nullptr,
    {rtl::MakeProp("ID", &TCustomMunimentItem::ID, &TCustomMunimentItem::SetID).WithDefault(0),
     rtl::MakeProp("Name", &TCustomMunimentItem::Name, &TCustomMunimentItem::SetName),
     rtl::MakeProp("SubGuid", &TCustomMunimentItem::SubGuid, &TCustomMunimentItem::SetSubGuid),
     rtl::MakeProp("Internal", &TCustomMunimentItem::Internal, &TCustomMunimentItem::SetInternal).WithDefault(false),
     rtl::MakeProp("Number", &TCustomMunimentItem::Number, &TCustomMunimentItem::SetNumber),
     rtl::MakeProp("DocType", &TCustomMunimentItem::DocType, &TCustomMunimentItem::SetDocType).WithDefault(0),
     rtl::MakeProp("Code", &TCustomMunimentItem::Code, &TCustomMunimentItem::SetCode),
     rtl::MakeProp("Category", &TCustomMunimentItem::Category, &TCustomMunimentItem::SetCategory),
     rtl::MakeProp("Allowed", &TCustomMunimentItem::Allowed, &TCustomMunimentItem::SetAllowed).WithDefault(false)},
    {}};

TCustomMunimentItem::TCustomMunimentItem() = default;
TCustomMunimentItem::~TCustomMunimentItem() = default;

// The record is built afresh through the virtual DoFillMunData on each call, and Guid(), Kind(),
// Table() and the like each come through here. Code that needs several of the values should take
// the record once, as CreateSeed does.
TMunData TCustomMunimentItem::MunData() const {
    TMunData data;
    DoFillMunData(data);
    return data;
}

TMunData TMunimentItemClass::MunData() const {
    // The data sits behind a virtual method, so a temporary item is made just to be asked; the
    // record is returned by value and outlives it. An empty class reference gives a blank record.
    return Create ? Create()->MunData() : TMunData();
}

TprmSession* TCustomMunimentItem::Session() const {
    return FMuniments ? FMuniments->Session() : nullptr;
}

// Filling is put off until the first request because EnumOptions calls virtual methods, which
// would not reach the derived class from this class's constructor.
TMunOptions* TCustomMunimentItem::GetOptions() {
    if (!FOptions) {
        FOptions = std::make_unique<TMunOptions>();
        EnumOptions(*FOptions);
    }
    return FOptions.get();
}

// The standard options go in first. As Find stops at the first match, a derived class that adds
// another "MnoKind" in DoEnumOptions does not replace this one; it has to use the SetAs methods
// for that.
void TCustomMunimentItem::EnumOptions(TMunOptions& vOptions) {
    const TMunData data = MunData();
    new TMunOption(vOptions, "MnoGroup", data.Group);
    new TMunOption(vOptions, "MnoTable", data.Table);
    new TMunOption(vOptions, "MnoTitle", data.Title());
    new TMunOption(vOptions, "MnoKind", Integer{data.Kind});
    DoEnumOptions(vOptions);
}

void TCustomMunimentItem::Loaded(bool Failed) {
    TVQLProfile::Loaded(Failed);
    // Options already handed out are filled again in the same list object, so a TMunOptions
    // pointer stays valid while pointers to single options do not. Options not asked for yet are
    // left for GetOptions to make.
    if (FOptions) {
        FOptions->Clear();
        EnumOptions(*FOptions);
    }
}

// The ID keeps apart several kinds of one class: with the GUID "AB" and the ID 7 the name is
// "_AB7". CreateSeed and Run both use this name, so an override must give the same answer in both
// places.
std::string TCustomMunimentItem::SeedName() const {
    return rtl::Format("%s%d", {BaseName(), FID});
}

// The hash turns free category text into a seed name. Equal categories give equal names, which is
// how the kinds of one category end up under the same sub-menu.
std::string TCustomMunimentItem::CatName() const {
    if (FCategory.empty()) return {};
    return "Item" + rtl::IntToStr(prmClasses::HashData(FCategory));
}

std::unique_ptr<TvqMunimentSeed> TCustomMunimentItem::MunimentSeedClass(const std::string& vName) const {
    return rtl::New<TvqMunimentSeed>(vName);
}

// The list takes over the seed and the returned pointer is only borrowed. An override of
// MunimentSeedClass may answer nullptr to have no seed at all.
TvqMunimentSeed* TCustomMunimentItem::DoCreateSeed(TSeedItems* vItems, const std::string& vName) {
    std::unique_ptr<TvqMunimentSeed> seed = MunimentSeedClass(vName);
    if (!seed) return nullptr;
    return static_cast<TvqMunimentSeed*>(vItems->AddNew(std::move(seed)));
}

TvqMunimentSeed* TCustomMunimentItem::CreateSeed(TSeedItems* vItems) {
    const TMunData data = MunData();
    if (data.BrowserGuid.empty()) return nullptr;
    TvqMunimentSeed* seed = DoCreateSeed(vItems, SeedName());
    if (seed == nullptr) return nullptr;
    seed->MunData = data;
    seed->SetCaption(FName);
    seed->SetHint(FName);
    seed->SetTag(FID);
    if (FInternal) {
        // The flag is added to the options the seed already has, so those set by its class are
        // kept.
        TSeedOptions options = seed->Options();
        options.Include(doInternal);
        seed->SetOptions(options);
    }
    // The browser's seed has to be in the process-wide list by now: privilege, security level,
    // features and parent are copied from it once. Without it the new seed is still returned, with
    // its own defaults for these.
    TSeedItem* browser = prmEngines::SeedList()->Find(data.BrowserGuid);
    if (browser == nullptr) return seed;
    seed->SetPrivilege(browser->Privilege());
    seed->SetSecurityLevel(browser->SecurityLevel());
    seed->Features = data.Features();
    // The underscore and CatName together must match the sub-menu name that
    // TMuniments::CreateSeeds builds. A kind without a category goes beside its browser instead.
    seed->SetParent(FCategory.empty() ? browser->Parent() : "_" + CatName());
    return seed;
}

std::string TCustomMunimentItem::JsonData() {
    return prmJson::jsonWriteObject(this);
}

// Does nothing for a kind outside a list or while the list has no Capsules. The seed is looked up
// by name there, so CreateSeeds must have filled that same list before.
void TCustomMunimentItem::Run(const std::shared_ptr<IMiscParams>& vParams) {
    if (FMuniments == nullptr || FMuniments->Capsules() == nullptr) return;
    // A set passed by the caller is used itself, not copied, so the caller sees the added
    // "Muniment" value afterwards.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    params->AddValue("Muniment", TValue::From(FID));
    (void)FMuniments->Capsules()->Execute(SeedName(), params);
}

// ---- lists -----------------------------------------------------------------------------

TCustomMunimentItem* TMunList::Find(Integer vID) const {
    // 0 is the ID of a kind that has not been given one, so it must not match such a kind in the
    // list.
    if (vID == 0) return nullptr;
    for (TCustomMunimentItem* item : *this)
        if (item->ID() == vID) return item;
    return nullptr;
}

TCustomMunimentItem* TMuniments::Add(std::unique_ptr<TCustomMunimentItem> vItem) {
    TCustomMunimentItem* item = vItem.get();
    TMunList::Add(std::move(vItem));
    return item;
}

// Sets the back pointer that Session and Run depend on. The ID counts as it stands at this moment:
// FMaxID is raised nowhere else, and GetMunItem refuses any number above it.
void TMuniments::Added(TCustomMunimentItem* Item) {
    TMunList::Added(Item);
    Item->FMuniments = this;
    if (Item->ID() > FMaxID) FMaxID = Item->ID();
    IndexItem(Item);
}

// Called for each kind as it is added and again for the whole list at the end of Reload, so a kind
// with an ID below 1 can be logged twice in one reload.
void TMuniments::IndexItem(TCustomMunimentItem* Item) {
    if (Item->ID() < 1) {
        prmClasses::LogWriteln("Cannot index document kind \"%s\": its ID %d is below 1", {Item->Name(), Item->ID()});
        return;
    }
    FIDMap.emplace(Item->ID(), Item); // the first kind of an ID keeps its slot, as a list search finds it
}

void TMuniments::Reload() {
    FMaxID = 0;
    // The map holds plain pointers into the list, so it is emptied before Clear frees the kinds;
    // otherwise a lookup during the reload could reach a freed one.
    FIDMap.clear();
    Clear();
    DoReload();
    // Kinds added by DoReload were indexed on the way in. Building the map again from the finished
    // list drops slots that no longer fit, such as that of a kind removed or renumbered during the
    // load.
    FIDMap.clear();
    for (TCustomMunimentItem* item : *this)
        IndexItem(item);
}

void TMuniments::CreateSeeds(TSeedItems* vItems) {
    std::set<std::string> categories;
    for (TCustomMunimentItem* item : *this) {
        // insert reports true only for the first kind of a category, so kinds in the categories A,
        // A and B make two sub-menus. Each sub-menu is made before the first seed that names it as
        // parent, and also when none of its kinds gets a seed.
        if (!item->Category().empty() && categories.insert(item->Category()).second)
            TSeedItem::Create<TSubMenuSeed>(vItems, "_" + item->CatName(), item->Category(), std::string(),
                                            TSeedOptions{});
        if (item->Internal() || item->Allowed()) item->CreateSeed(vItems);
    }
}

// Uses the map rather than the list search, so the cost does not grow with the number of kinds.
// The pointer stays valid until the list frees the kind, at the latest in the next Reload.
TCustomMunimentItem* TMuniments::GetMunItem(Integer vID) const {
    if (vID < 1 || vID > FMaxID) return nullptr;
    const auto it = FIDMap.find(vID);
    return it == FIDMap.end() ? nullptr : it->second;
}

std::string TMuniments::GetMunName(Integer vID) const {
    const TCustomMunimentItem* item = GetMunItem(vID);
    return item ? item->Name() : std::string();
}

TColor TMuniments::GetMunColor(Integer vID) const {
    const TCustomMunimentItem* item = GetMunItem(vID);
    return item ? item->Color() : clNone;
}

// For the document 42 of a kind named "Invoice" the text is "Invoice [42]". A known kind with an
// empty name gives "" as well, since only the name is tested.
std::string TMuniments::FormatID(Integer vKind, Int64 vDocID) const {
    const std::string name = GetMunName(vKind);
    if (name.empty()) return {};
    return name + " [" + rtl::IntToStr(vDocID) + "]";
}

// The IDs come in list order, not in the order of vNumbers. An empty filter selects nothing rather
// than everything.
std::vector<Integer> TMuniments::EnumKinds(const std::vector<Byte>& vNumbers) const {
    std::vector<Integer> result;
    if (vNumbers.empty()) return result;
    for (TCustomMunimentItem* item : *this)
        if (std::find(vNumbers.begin(), vNumbers.end(), item->Kind()) != vNumbers.end()) result.push_back(item->ID());
    return result;
}

// Asking for the option makes the option list of every kind that has none yet, so the first call
// costs more than later ones.
std::vector<Integer> TMuniments::EnumOption(const std::string& vName) const {
    std::vector<Integer> result;
    for (TCustomMunimentItem* item : *this)
        if (item->GetOptions()->GetAsBoolean(vName)) result.push_back(item->ID());
    return result;
}

// GUIDs are compared exactly, case included, unlike TMunClasses::Find, which ignores case.
TArrList<Integer> TMuniments::EnumGuids(const std::vector<std::string>& vGuids) const {
    TArrList<Integer> result;
    if (vGuids.empty()) return result;
    for (TCustomMunimentItem* item : *this)
        if (std::find(vGuids.begin(), vGuids.end(), item->Guid()) != vGuids.end()) result.Add(item->ID());
    return result;
}

// Takes a comma-separated list with or without enclosing brackets: "[A,B]" becomes "A,B" and then
// the two GUIDs A and B. The pieces are compared as they stand, so a space after a comma becomes
// part of the GUID.
TArrList<Integer> TMuniments::EnumGuids(const std::string& vText) const {
    // An empty text would otherwise split into one empty GUID and select the kinds that have no
    // GUID.
    if (vText.empty() || vText == "{}" || vText == "[]") return {};
    std::string text = vText;
    // Only the opening character is tested; the last one is dropped with it, whatever it is. The
    // size check keeps a lone bracket from making size() - 2 wrap round.
    if (text.front() == '[' || text.front() == '{')
        text = text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
    std::vector<std::string> guids;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        guids.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return EnumGuids(guids);
}

std::unique_ptr<TprmIntegerList> TMuniments::EnumUseDocTypes() const {
    auto result = std::make_unique<TprmIntegerList>();
    for (TCustomMunimentItem* item : *this)
        if (item->HasDocTypes()) result->Add(item->ID());
    return result;
}

// ---- TMunClasses -----------------------------------------------------------------------

const TMunimentItemClass* TMunClasses::Find(const std::string& vGuid) const {
    // Each comparison makes a temporary item of the class to read its GUID, so a search costs one
    // construction per class tried. Of two classes with the same GUID the first registered wins.
    for (const TMunimentItemClass& itemClass : FClasses)
        if (rtl::SameText(itemClass.MunData().Guid, vGuid)) return &itemClass;
    return nullptr;
}

// vList owns the new kind and the returned pointer is borrowed. The kind is added with the ID its
// class gives it, and one below 1 gets no slot in the ID map.
TCustomMunimentItem* TMunClasses::CreateItem(const std::string& vGuid, TMuniments& vList) const {
    const TMunimentItemClass* itemClass = Find(vGuid);
    if (itemClass == nullptr) return nullptr;
    return vList.Add(itemClass->Create());
}

void TMunClasses::RegisterMunKind(Integer vID, const std::string& vName) {
    if (vID < 0 || vID > 255)
        throw EprmException(rtl::Format("Cannot register category \"%d\": category numbers are 0 to 255", {vID}));
    // Grows with room to spare so that neighbouring numbers need no new allocation. Registering 5
    // in an empty table sets the limit to 105 and the size to 106; 104 then still fits, and 105
    // grows it again. The size stays one above the limit, so an index below the limit is in range.
    if (vID >= FMaxMunKinds) {
        FMaxMunKinds = vID + 100;
        FMunKinds.resize(static_cast<size_t>(vID) + 101);
    }
    TKeyRec& entry = FMunKinds[static_cast<size_t>(vID)];
    // Hit marks a number as taken. The check comes before the entry is written, so a refused
    // second registration leaves the first name in place.
    if (entry.Hit != 0) throw EprmException(prmLangs::_("general->msgAlreadyExist"));
    entry.Hit = 1;
    entry.Name = vName;
}

// Answers a copy. A number outside the table and one inside it that was never registered both read
// as an entry with Hit 0.
TKeyRec TMunClasses::GetMunKinds(Integer vID) const {
    if (vID < 0 || vID >= FMaxMunKinds) return TKeyRec();
    return FMunKinds[static_cast<size_t>(vID)];
}

// Works on a copy, so the registered names stay as they are. Unregistered entries are kept blank
// rather than removed, so the index in the result is still the category number.
TKeyArray TMunClasses::CloneMunKinds(const std::string& vSuffix) const {
    TKeyArray result = FMunKinds;
    for (Integer i = 0; i < FMaxMunKinds && i < static_cast<Integer>(result.size()); ++i) {
        TKeyRec& entry = result[static_cast<size_t>(i)];
        if (entry.Hit == 0) continue;
        // The suffix has to go on first, as the extended name is the key to translate: "msgSales"
        // with the suffix "Short" is looked up as "msgSalesShort".
        entry.Name += vSuffix;
        entry.Code = prmLangs::_(entry.Name);
    }
    return result;
}

void TMunClasses::Log1() const {
    for (const TMunimentItemClass& itemClass : FClasses)
        prmClasses::LogWriteln("%s[%s]", {itemClass.Name, itemClass.MunData().Guid});
}

std::string TprmExKeyStringHashList::Values(Integer Key) const {
    const auto it = FItems.find(Key);
    return it == FItems.end() ? std::string() : it->second;
}

// ---- the "Options" member --------------------------------------------------------------

void TprmRttiMuniments::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* item = dynamic_cast<TCustomMunimentItem*>(Instance);
    auto* writer = dynamic_cast<TJsonWriter*>(&Writer);
    if (item == nullptr || writer == nullptr) return; // the member is JSON's only
    // Makes the options if nobody asked for them yet, so writing a kind as JSON also fills its
    // option list.
    TMunOptions* options = item->GetOptions();
    writer->BeginMember();
    writer->WriteIndents();
    writer->WritelnText("\"Options\": {", false);
    writer->OpenTag("Options");
    for (Integer i = 0; i < options->Count(); ++i) {
        const TMunOption* option = options->Items(i);
        writer->WriteIndents();
        writer->WriteText("\"", false);
        writer->WriteText(option->Name(), false);
        writer->WriteText("\": ", false);
        // The type given when the option was made decides the form: a Boolean or an integer is
        // written bare and anything else as a string value.
        switch (option->DataType()) {
        case TMunOption::dtBoolean:
            writer->WriteText(option->Data().AsBoolean() ? "true" : "false", false);
            break;
        case TMunOption::dtInteger:
            writer->WriteText(rtl::IntToStr(option->Data().AsInteger()), false);
            break;
        default:
            writer->WriteStrValue(option->Data().AsString());
        }
        // The comma follows every option but the last, as JSON allows no trailing comma. An empty
        // option list leaves an empty object.
        writer->WritelnText(i + 1 < options->Count() ? "," : "", false);
    }
    writer->CloseTag();
    writer->WriteIndents();
    writer->WritelnText("}", false);
}

void TprmRttiMuniments::DoRead(TprmfRttiReader&, TObject*, const std::string&) {}

// ---- toolbars and levels ---------------------------------------------------------------

const TPropTable TvqToolbarItem::Props{
    "TvqToolbarItem", nullptr, {rtl::MakeProp("Name", &TvqToolbarItem::Name, &TvqToolbarItem::SetName)}, {}};

const TPropTable TvqToolbarItems::Props{
    "TvqToolbarItems",
    nullptr,
    {rtl::MakeProp("NoImages", &TvqToolbarItems::NoImages, &TvqToolbarItems::SetNoImages).WithDefault(false)},
    {}};

TvqToolbarItem* TvqToolbarItems::RegisterItem(const std::string& vName, TShortCut vShortCut) {
    auto item = rtl::New<TvqToolbarItem>();
    item->SetName(vName);
    item->SetShortCut(vShortCut);
    TvqToolbarItem* result = item.get();
    Add(std::move(item));
    return result;
}

std::string TvqToolbarItems::Name() const {
    return rtl::Format("_%s_%d", {std::string("Toolbar"), FID});
}

std::unique_ptr<TVQLItem> TvqToolbarItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TvqToolbarItem>();
}

TvqToolbarSeed::TvqToolbarSeed(std::string vName, const std::string& vCaption, const std::string& vParent,
                               Integer vIndex)
    : TSeedItem(std::move(vName)), FItemIndex(vIndex) {
    SetCaption(vCaption);
    SetParent(vParent);
    // Replaces the whole option set. CreateSeeds later adds the separator to what is set here.
    SetOptions({doClone});
}

void TvqToolbarSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    // NewInstance makes a seed from the name alone, with the index 0. Without this copy a cloned
    // seed would report a click on toolbar 0.
    if (const auto* other = dynamic_cast<const TvqToolbarSeed*>(&Source)) FItemIndex = other->FItemIndex;
}

// Nothing is done to a toolbar here: whoever handles "ToolbarClick" gets the number. That number
// is the toolbar's ID, not its position in the list, as CreateSeeds passes ID() for it.
void TvqToolbarSeed::DoExecute(const std::shared_ptr<IMiscParams>&, bool&) {
    prmEngines::Eventer()->Process("ToolbarClick", FItemIndex);
}

void TvqToolbars::Reload() {
    Clear();
    DoReload();
}

void TvqToolbars::CreateSeeds(TSeedItems* vList) {
    bool first = true;
    for (TvqToolbarItems* toolbar : *this) {
        auto* seed = TSeedItem::Create<TvqToolbarSeed>(vList, toolbar->Name(), toolbar->Caption(), std::string("View"),
                                                       toolbar->ID());
        if (first) {
            // The options are read, extended and set back so that the doClone from the constructor
            // survives.
            TSeedOptions options = seed->Options();
            options.Include(doSeparatorBefore);
            seed->SetOptions(options);
        }
        first = false;
    }
}

// Unlike TMunList::Find this has no special case for 0, so a toolbar whose ID was never set can be
// found under 0.
TvqToolbarItems* TvqToolbars::Find(Integer vID) const {
    for (TvqToolbarItems* toolbar : *this)
        if (toolbar->ID() == vID) return toolbar;
    return nullptr;
}

// nullptr means either an unknown toolbar or one without data; use Find to tell the two apart.
TObject* TvqToolbars::GetData(Integer vID) const {
    const TvqToolbarItems* toolbar = Find(vID);
    return toolbar ? toolbar->Data() : nullptr;
}

void TLevels::Reload() {
    Clear();
    DoReload();
}

TLevelItem* TLevels::Find(Integer vID) const {
    for (TLevelItem* level : *this)
        if (level->ID() == vID) return level;
    return nullptr;
}

std::string TLevels::GetLvlName(Integer vID) const {
    const TLevelItem* level = Find(vID);
    return level ? level->Name() : std::string();
}

// ---- registries ------------------------------------------------------------------------

namespace {

// Freed at the end of the process in the unit's order (see Finalize).
struct TRegistries {
    ~TRegistries() { Reset(); }
    // Can run more than once: Finalize calls it and the destructor calls it again at process exit,
    // when empty slots are simply passed over.
    void Reset() {
        Devices.reset();
        Classes.reset();
        FormClasses.reset();
        FormSupports.reset();
    }
    std::unique_ptr<TFingerPrintDevices> Devices;
    std::unique_ptr<TMunClasses> Classes;
    std::unique_ptr<TCustomMunFormClasses> FormClasses;
    std::unique_ptr<TStringList> FormSupports;
};

TRegistries& Registries() {
    // A local static is built on the first call, so registrations that run while other units
    // initialise their own statics find it ready whatever the order of the units.
    static TRegistries registries;
    return registries;
}

// The pointer it returns is good until Finalize. Callers should ask the accessor again rather than
// keep it, since the next call after that makes another object.
template <typename T> T* Ensure(std::unique_ptr<T>& Slot) {
    if (!Slot) Slot = std::make_unique<T>();
    return Slot.get();
}

struct TUnitRegistrar {
    // Runs during static initialisation. The statics of one unit are built from top to bottom, so
    // this object has to stay below the Props tables it registers.
    TUnitRegistrar() {
        prmFilers::RttiRegisterFiler<TprmRttiMuniments>();
        rtl::RegisterPropTable(&TCustomMunimentItem::Props);
        rtl::RegisterPropTable(&TvqToolbarItem::Props);
        rtl::RegisterPropTable(&TvqToolbarItems::Props);
        (void)vqClasses::FingerPrintDevices();
    }
} unitRegistrar;

} // namespace

namespace vqClasses {

TMunClasses* MunClasses() {
    return Ensure(Registries().Classes);
}

TCustomMunFormClasses* MunFormClasses() {
    return Ensure(Registries().FormClasses);
}

TStringList* MunFormSupports() {
    return Ensure(Registries().FormSupports);
}

// A new list of readers starts with the one the client ships, so that the
// list made again after Finalize still offers it.
TFingerPrintDevices* FingerPrintDevices() {
    // Taken by reference so that the new list lands in the registry. Ensure is not enough here,
    // because a fresh list also needs its first entry.
    std::unique_ptr<TFingerPrintDevices>& devices = Registries().Devices;
    if (!devices) {
        devices = std::make_unique<TFingerPrintDevices>();
        // The class name is written out, whereas TFingerPrintDeviceClass::Of would make a device
        // just to ask for it. It has to match the ClassName of the device.
        devices->Add({"TZKDLLFingerPrintDevice", [] {
            return std::unique_ptr<TCustomFingerPrintDevice>(rtl::New<TZKDLLFingerPrintDevice>());
        }});
    }
    return devices.get();
}

bool HasFingerPrintDevices() {
    // Looks at the slot directly, because a call to FingerPrintDevices would make the very list
    // being asked about.
    return Registries().Devices != nullptr;
}

void EnsureKindPropTable(const std::string& vClassName) {
    // A table already registered under the name is left alone, so a repeated call for one class
    // adds nothing.
    if (rtl::FindPropTable(vClassName) != nullptr) return;
    // The tables live for the process, as the registry keeps their addresses.
    static std::deque<TPropTable> tables;
    // The new table has no properties of its own and names the kind's table as parent. A deque is
    // used because push_back leaves its elements where they are; a vector could move them and
    // break the registered addresses.
    tables.push_back(TPropTable{vClassName, &TCustomMunimentItem::Props, {}, {}});
    rtl::RegisterPropTable(&tables.back());
}

// Nothing stops a class from being registered twice. The copy is listed and counted, but
// TMunClasses::Find keeps answering the first.
void RegisterMuniments(TMunimentItemClass vClass) {
    MunClasses()->Add(std::move(vClass));
}

void RegisterMuniments(const std::vector<TMunimentItemClass>& vClasses) {
    for (const TMunimentItemClass& itemClass : vClasses)
        RegisterMuniments(itemClass);
}

void RegisterMunKind(Integer vID, const std::string& vName) {
    MunClasses()->RegisterMunKind(vID, vName);
}

// The page class goes in before its pairs, so a name read from MunFormSupports can be resolved
// through MunFormClasses.
void RegisterMunFormSupports(const TCustomMunFormClass& vFormClass, const std::vector<std::string>& vGuids) {
    MunFormClasses()->RegisterClass(vFormClass);
    RegisterMunFormSupports(vFormClass.Name, vGuids);
}

void RegisterMunFormSupports(const std::string& vFormClassName, const std::vector<std::string>& vGuids) {
    RegisterMunFormSupports(std::vector<std::string>{vFormClassName}, vGuids);
}

// Pairs each form with each GUID: two forms and three GUIDs add six lines. One GUID may so stand
// on several lines, and a lookup that stops at the first match sees only one of its pages.
void RegisterMunFormSupports(const std::vector<std::string>& vFormClassNames, const std::vector<std::string>& vGuids) {
    for (const std::string& className : vFormClassNames)
        for (const std::string& guid : vGuids)
            MunFormSupports()->Add(rtl::Format("%s=%s", {guid, className}));
}

// Pointers obtained earlier from the accessors are dead after this call.
void Finalize() {
    Registries().Reset();
}

} // namespace vqClasses
