/*
 * Builds the stock menu as seeds: the root, its groups, the screens listed in a table, the models
 * and the materials tree. Seeds are linked by name, each naming its parent, and parents are
 * registered before their children. The steps coded here skip a name the list already holds, so
 * registration can be repeated. PlaceDocumentSeed gives a seed created elsewhere the same access
 * rules as the table's entries.
 */
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/plugin/stockplugCards.h"
#include "modules/stock/plugin/stockplugDocuments.h"
#include "modules/stock/plugin/stockplugMaterialCard.h"
#include "modules/stock/plugin/stockplugModels.h"
#include "modules/stock/plugin/stockplugSupplierPrices.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <string>

namespace {

using namespace stockplugMenu;

// A group of the stock menu.
struct TstockplugGroup {
    // The key that entries give as their group and that Find looks up, so it must be unique among
    // all seeds.
    const char* Name;
    const char* Caption;
    // An empty string leaves the group without an icon.
    const char* Icon;
};

// The menu's groups, in the order they show.
constexpr TstockplugGroup cStockplugGroups[] = {
    {CardsMenu, "بطاقات", "Cards"},
    {DocumentsMenu, "مستندات", ""},
    {ToolsMenu, "ادوات", "Tools"},
    {ReportsMenu, "تقارير", "Reports"},
};

// An entry of a group: a screen opened once, for users granted its seed
// ("Cards"). Add an entry here to show another screen in the stock menu.
struct TstockplugEntry {
    const char* Name;
    const char* Caption;
    const char* Group;
    // A function rather than a ready value, so the form class is made only when the entry is
    // really registered.
    TFormClass (*Form)();
    bool SeparatorBefore = false;
};

// Entries are registered in this order. A trailing true asks for a separator before that entry, as
// between the materials and the units; entries that omit it get none. Of two entries with the same
// name, only the first would be added.
const TstockplugEntry cStockplugEntries[] = {
    {"MaterialsCard", "المواد", CardsMenu, &TprmFormSeed::FormClassOf<TMaterialsCardForm>},
    {"UnitsCard", "الوحدات", CardsMenu, &TprmFormSeed::FormClassOf<TUnitsCardForm>, true},
    {"PricesCard", "انواع الاسعار", CardsMenu, &TprmFormSeed::FormClassOf<TPricesCardForm>},
    {"CategoriesCard", "الاصناف", CardsMenu, &TprmFormSeed::FormClassOf<TCategoriesCardForm>},
    {"VarietiesCard", "الانواع", CardsMenu, &TprmFormSeed::FormClassOf<TVarietiesCardForm>},
    {"WarehousesCard", "المستودعات", CardsMenu, &TprmFormSeed::FormClassOf<TWarehousesCardForm>, true},
    {"MatTaxesCard", "الضرائب", CardsMenu, &TprmFormSeed::FormClassOf<TMatTaxesCardForm>, true},
    {"MatClassesCard", "فئات المواد", CardsMenu, &TprmFormSeed::FormClassOf<TMatClassesCardForm>},
    {stockplugSupplierPrices::Seed, "اسعار الموردين", CardsMenu,
     &TprmFormSeed::FormClassOf<TstockplugSupplierPricesForm>, true},
    {stockplugDocuments::EnttWaysSeed, "طرق التقسيط", CardsMenu,
     &TprmFormSeed::FormClassOf<TstockplugEnttWaysCardForm>, true},
    {stockplugDocuments::EntitlementsSeed, "خطط التقسيط", DocumentsMenu,
     &TprmFormSeed::FormClassOf<TstockplugEntitlementsForm>},
};

void StockplugGroup(TSeedItems* vSeeds, const std::string& vName, const char* vCaption, const char* vParent,
                    const char* vIcon) {
    // An existing seed keeps its own caption, parent and icon, even where they differ from the
    // arguments.
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TSubMenuSeed>(vSeeds, vName, vCaption, std::string(vParent),
                                                 TSeedOptions{doSubMenu});
    if (*vIcon != '\0') seed->SetIconName(vIcon);
}

void StockplugEntry(TSeedItems* vSeeds, const TstockplugEntry& vEntry) {
    if (vSeeds->Find(vEntry.Name) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vEntry.Name, vEntry.Form());
    seed->SetCaption(vEntry.Caption);
    seed->SetParent(vEntry.Group);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    // Called only for entries that want a separator, so the others keep the options their seed was
    // created with.
    if (vEntry.SeparatorBefore) seed->SetOptions(TSeedOptions{doSeparatorBefore});
}

// The tree of the materials and their books, from which their cards open.
void StockplugMaterialsTree(TSeedItems* vSeeds) {
    // Unlike the entries above, the tree sets no privilege, only the user level. It reads its rows
    // from a view, while ChainGuid carries the name of the table the material card edits.
    if (vSeeds->Find("MatTree") != nullptr) return;
    auto* seed = TSeedItem::Create<TvqeTreeSeed>(vSeeds, "MatTree");
    seed->SetCaption("دليل المواد");
    seed->SetParent(ToolsMenu);
    seed->SetSecurityLevel(slUser);
    seed->TableName = "viewMatElements";
    seed->ChainGuid = "Materials";
    seed->FieldDepartment = "ElmDepartment";
}

} // namespace

void stockplugMenu::RegisterSeeds(TSeedItems* vSeeds) {
    // Without a list there is nothing to register; the helpers use the pointer unchecked and rely
    // on this test.
    if (vSeeds == nullptr) return;
    // The root has an empty parent and comes first, because the groups name it as theirs.
    StockplugGroup(vSeeds, StockMenu, "المخزون", "", "");
    for (const TstockplugGroup& group : cStockplugGroups)
        StockplugGroup(vSeeds, group.Name, group.Caption, StockMenu, group.Icon);
    for (const TstockplugEntry& entry : cStockplugEntries)
        StockplugEntry(vSeeds, entry);
    // Runs after the table, so the models join a cards group that already exists.
    stockplugModels::RegisterSeeds(vSeeds, CardsMenu);
    StockplugMaterialsTree(vSeeds);
}

// Changes a seed the caller already has and creates none. Its privilege and level match those in
// StockplugEntry, so a change to the access rules has to be made in both places.
void stockplugMenu::PlaceDocumentSeed(TSeedItem& vSeed, const std::string& vCaption) {
    vSeed.SetCaption(vCaption);
    vSeed.SetParent(DocumentsMenu);
    vSeed.SetPrivilege("Cards");
    vSeed.SetSecurityLevel(slUser);
    vSeed.SetOptions(TSeedOptions{doInternal});
}
