// The statement design model, its storage and the engine: item registry,
// creation by class name, "AccSheets", the clipboard, the default designs,
// and the folding and line collection every item shares.
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/reports/pmrClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <cctype>

#include <utility>

// Computes financial statements from a tree of items, lays them out as lines and keeps their
// designs in "AccSheets". TSheetItem::Build drives a run: it resets the items, computes the tree
// so that parents combine their children's values, then collects the lines into TSheetData, one
// list per top item. The engine makes items by class name for loading, pasting and nested items,
// so the kinds must be registered before a design is read. Values keep their sign inside the tree;
// inversion and captions are applied when lines are collected.
const TTypeInfo* RttiEnumTypeInfo(TSheetOperation) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TSheetOperation", {"oprNone", "oprResult", "oprAdd", "oprMinus", "oprMul", "oprDiv"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(TSheetValueStyle) {
    // The names stand for the enum's values by position, so a new value has to go into the enum
    // and this list at the same place.
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TSheetValueStyle", {"svtNormal", "svtHeader", "svtSubValue"});
    return &info;
}

namespace vqaSheetClasses {

std::string OperationToText(TSheetOperation vOperation) {
    switch (vOperation) {
    case oprResult:
        return "=";
    case oprAdd:
        return "+";
    case oprMinus:
        return "-";
    case oprMul:
        return "X";
    case oprDiv:
        return "/";
    default:
        return "";
    }
}

} // namespace vqaSheetClasses

namespace {

bool shtSameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    // Only the letters A to Z are folded; other bytes, such as those of UTF-8 letters, must match
    // exactly. That is enough for the fixed amount names compared here.
    for (size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

TPropInfo shtColorProp(std::string vName, TColor (TCustomSheetItem::*vGetter)() const,
                       void (TCustomSheetItem::*vSetter)(TColor), TColor vDefault) {
    // The color identifiers are attached to the property as its named constants, and the default
    // differs by property: the header background has its own, the other two share one.
    return rtl::MakeProp(std::move(vName), vGetter, vSetter)
        .WithConstants(&pmrClasses::ColorIdents())
        .WithDefault(vDefault);
}

// The accounting agent's session transaction; raises without one.
TkvcSQLTransaction& shtTransaction() {
    // Loading, saving and deleting designs all go through this transaction, and none of them
    // commits it here.
    TkvcSQLTransaction* transaction = vqaClasses::CurrentAccAgent().Transaction();
    if (transaction == nullptr) throw EprmException("The statement designs need a session with a transaction");
    return *transaction;
}

osDesktop::TClipFormat shtClipFormat() {
    // Registered once and then kept, so copying and pasting use the same format.
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat(vqaSheetClasses::sSheetClipFormat);
    return format;
}

// The class name that heads an object text ("TSheetItem {" gives "TSheetItem").
std::string shtRootClassName(const std::string& vText) {
    // Leading blanks, line ends and the three bytes of a UTF-8 byte order mark are skipped before
    // the name starts.
    size_t start = 0;
    while (start < vText.size() &&
           (vText[start] == ' ' || vText[start] == '\t' || vText[start] == '\r' || vText[start] == '\n' ||
            static_cast<unsigned char>(vText[start]) == 0xEF || static_cast<unsigned char>(vText[start]) == 0xBB ||
            static_cast<unsigned char>(vText[start]) == 0xBF))
        ++start;
    size_t end = start;
    while (end < vText.size() && (std::isalnum(static_cast<unsigned char>(vText[end])) || vText[end] == '_'))
        ++end;
    size_t brace = end;
    while (brace < vText.size() && vText[brace] == ' ')
        ++brace;
    // Without a name, or without a brace after it, the text is not an object text and the result
    // is empty. Only spaces may stand between the two: "TSheetItem  {" is accepted, a line break
    // before the brace is not.
    if (end == start || brace >= vText.size() || vText[brace] != '{') return {};
    return vText.substr(start, end - start);
}

} // namespace

// ============================================================================
// Amounts and lines
// ============================================================================

Currency* TSheetAmounts::Find(std::string_view vName) {
    // Shares the lookup of the const version. Casting the const away is valid because this
    // overload is called on a non-const object.
    return const_cast<Currency*>(static_cast<const TSheetAmounts*>(this)->Find(vName));
}

const Currency* TSheetAmounts::Find(std::string_view vName) const {
    if (shtSameName(vName, "Day")) return &Day;
    if (shtSameName(vName, "Month")) return &Month;
    if (shtSameName(vName, "Year")) return &Year;
    if (shtSameName(vName, "AltDay")) return &AltDay;
    if (shtSameName(vName, "AltMonth")) return &AltMonth;
    if (shtSameName(vName, "AltYear")) return &AltYear;
    // An unknown name is not an error: GetData then answers zero and SetData changes nothing.
    return nullptr;
}

void TSheetAmounts::Inc(const TSheetAmounts& vOther) {
    Day += vOther.Day;
    Month += vOther.Month;
    Year += vOther.Year;
    AltDay += vOther.AltDay;
    AltMonth += vOther.AltMonth;
    AltYear += vOther.AltYear;
}

TSheetElement::TSheetElement(TSheetElements& vList, const std::string& vName, const TBalance& vValue,
                             const TBalance& vAltValue, TColor vFontColor, TColor vBackColor, Integer vIndex,
                             Integer vLevel)
    : Name(vName), Value(vValue), AltValue(vAltValue), FontColor(vFontColor), BackColor(vBackColor), Index(vIndex),
      Level(vLevel) {
    // The element enters its list while it is being constructed, so it has to be created with new.
    // A local variable would leave the list with a pointer to a dead element.
    vList.FItems.emplace_back(this);
}

Currency TSheetElement::GetData(std::string_view vName) const {
    const Currency* amount = Data.Find(vName);
    return amount != nullptr ? *amount : Currency();
}

void TSheetElement::SetData(std::string_view vName, Currency vValue) {
    if (Currency* amount = Data.Find(vName)) *amount = vValue;
}

TSheetElements* TSheetData::Add() {
    // Each list is allocated on its own, so the returned pointer stays valid while more lists are
    // added. Clear destroys the lists and ends that.
    FLists.push_back(std::make_unique<TSheetElements>());
    return FLists.back().get();
}

void TSheetData::Clear() {
    FLists.clear();
    MaxCount = 0;
}

// ============================================================================
// Items
// ============================================================================

const TPropTable TCustomSheetItem::Table{
    "TCustomSheetItem",
    nullptr,
    {rtl::MakeProp("Name", &TCustomSheetItem::Name, &TCustomSheetItem::SetName),
     rtl::MakeProp("Note", &TCustomSheetItem::Note, &TCustomSheetItem::SetNote),
     rtl::MakeProp("DebitText", &TCustomSheetItem::DebitText, &TCustomSheetItem::SetDebitText),
     rtl::MakeProp("CreditText", &TCustomSheetItem::CreditText, &TCustomSheetItem::SetCreditText),
     shtColorProp("Color", &TCustomSheetItem::Color, &TCustomSheetItem::SetColor, vqaSheetClasses::clSheetNone),
     shtColorProp("BackColor", &TCustomSheetItem::BackColor, &TCustomSheetItem::SetBackColor,
                  vqaSheetClasses::clSheetNone),
     shtColorProp("HeaderBackColor", &TCustomSheetItem::HeaderBackColor, &TCustomSheetItem::SetHeaderBackColor,
                  vqaSheetClasses::clSheetHeader),
     rtl::MakeProp("Operation", &TCustomSheetItem::Operation, &TCustomSheetItem::SetOperation).WithDefault(oprAdd),
     rtl::MakeProp("Expanded", &TCustomSheetItem::Expanded, &TCustomSheetItem::SetExpanded).WithDefault(1),
     rtl::MakeProp("ShowColumns", &TCustomSheetItem::ShowColumns, &TCustomSheetItem::SetShowColumns).WithDefault(0),
     rtl::MakeProp("ShowLevel", &TCustomSheetItem::ShowLevel, &TCustomSheetItem::SetShowLevel).WithDefault(0),
     rtl::MakeProp("ShowBooks", &TCustomSheetItem::ShowBooks, &TCustomSheetItem::SetShowBooks).WithDefault(1),
     rtl::MakeProp("InvertValue", &TCustomSheetItem::InvertValue, &TCustomSheetItem::SetInvertValue).WithDefault(0),
     rtl::MakeProp("HideValue", &TCustomSheetItem::HideValue, &TCustomSheetItem::SetHideValue).WithDefault(0),
     rtl::MakeProp("ShowTotal", &TCustomSheetItem::ShowTotal, &TCustomSheetItem::SetShowTotal).WithDefault(0)},
    {}};

// These kinds add no properties of their own and reach the shared ones through the parent table.
// Of the four, only TValueSheetItem stores something more, its "ItemValue".
const TPropTable TSheetItem::Table{"TSheetItem", &TCustomSheetItem::Table, {}, {}};
const TPropTable TGroupSheetItem::Table{"TGroupSheetItem", &TCustomSheetItem::Table, {}, {}};
const TPropTable TSubTotalSheetItem::Table{"TSubTotalSheetItem", &TCustomSheetItem::Table, {}, {}};
const TPropTable TValueSheetItem::Table{
    "TValueSheetItem",
    &TCustomSheetItem::Table,
    {rtl::MakeProp("ItemValue", &TValueSheetItem::ItemValue, &TValueSheetItem::SetItemValue)},
    {}};

Currency TCustomSheetItem::GetData(std::string_view vName) const {
    const Currency* amount = FData.Find(vName);
    return amount != nullptr ? *amount : Currency();
}

std::string TCustomSheetItem::Caption() const {
    // The caption belongs to the registered kind, not to the single item. The root class is not
    // among the kinds registered below, so it has an empty caption.
    return SheetsEngine().ItemCaption(*this);
}

void TCustomSheetItem::SetItem(Integer vIndex, std::unique_ptr<TCustomSheetItem> vItem) {
    // The base takes a raw pointer, so the unique_ptr has to give the item up here; otherwise it
    // would delete an item that the list still holds.
    TVQLItems::SetItem(vIndex, vItem.release());
}

void TCustomSheetItem::Prepare(const vqaSheetClasses::TParamsPtr& vParams) {
    // The parameter can switch the columns on for an item whose design has them off, but it cannot
    // switch them off where the design sets them.
    if (FShowColumns || !vParams) return;
    if (IParamItem* item = vParams->ItemOfName("ShowColumns"); item != nullptr && !item->GetIsEmpty())
        FShowColumns = item->GetAsBoolean();
}

std::string TCustomSheetItem::GetValueText(const TBalance& vBalance) const {
    // A positive balance takes the debit text, a negative one the credit text. Zero, or a side
    // without a text, falls back to the name.
    if (vBalance > Currency() && !FDebitText.empty()) return FDebitText;
    if (vBalance < Currency() && !FCreditText.empty()) return FCreditText;
    return FName;
}

void TCustomSheetItem::IncDMY(const TSheetElement& vLine) {
    // Adds the line's six period amounts to the item's own sums, which DoCollect puts on the total
    // line.
    FData.Inc(vLine.Data);
}

std::unique_ptr<TVQLItem> TCustomSheetItem::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    return SheetsEngine().CreateSheet(ItemClassName);
}

void TCustomSheetItem::DoInitData() {
    // FData is a running sum, so without this reset a second Build would add its amounts to those
    // of the first.
    FData.Clear();
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->InitData();
}

void TCustomSheetItem::DoFreeData() {
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->FreeData();
}

void TCustomSheetItem::DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    // The children are computed first, since this item's value is made from theirs.
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->Compute(vData, vParams);
    TBalance value;
    TBalance altValue;
    Currency subTotal;
    Currency altSubTotal;
    // The operations run strictly in the order of the children, without precedence: adding 10,
    // adding 5 and then multiplying by 2 gives 30, not 20. The main and the alternative value are
    // carried side by side.
    for (Integer i = 0; i < ItemCount(); ++i) {
        TCustomSheetItem* child = GetItem(i);
        const TSheetOperation operation = child->ItemOperation();
        const TBalance childValue = child->GetValue();
        const TBalance childAlt = child->AltValue();
        bool stop = false;
        switch (operation) {
        case oprAdd:
            value = value + childValue;
            altValue = altValue + childAlt;
            break;
        case oprMinus:
            value.Dec(childValue);
            altValue.Dec(childAlt);
            break;
        case oprMul:
            value.SetValue(value.GetValue() * childValue.GetValue());
            altValue.SetValue(altValue.GetValue() * childAlt.GetValue());
            break;
        case oprDiv:
            // Dividing by zero has no result, so the total becomes zero and the loop ends; the
            // children after this one no longer count.
            if (childValue.GetValue() == Currency()) {
                value.SetValue(Currency());
                stop = true;
                break;
            }
            value.SetValue(value.GetValue() / childValue.GetValue());
            if (childAlt.GetValue() == Currency()) {
                altValue.SetValue(Currency());
                stop = true;
                break;
            }
            altValue.SetValue(altValue.GetValue() / childAlt.GetValue());
            break;
        default:
            break;
        }
        if (stop) break;
        // A result child takes no part in the total. It receives the sum of the children since the
        // previous result child: after two added children of 10 and 20 it shows 30, and the next
        // subtotal starts again from 0.
        if (operation == oprResult) {
            child->SetValue(TBalance(subTotal));
            child->SetAltValue(TBalance(altSubTotal));
            subTotal = Currency();
            altSubTotal = Currency();
        } else {
            subTotal += childValue.GetValue();
            altSubTotal += childAlt.GetValue();
        }
    }
    SetValue(value);
    SetAltValue(altValue);
}

TSheetElement* TCustomSheetItem::AddLine(TSheetElements* vList, const std::string& vName, const TBalance& vValue,
                                         const TBalance& vAltValue, TColor vFontColor, TColor vBackColor,
                                         Integer vIndex, Integer vLevel, TSheetValueStyle vStyle) {
    // Without a list there is nowhere to put the line, so callers that go on to use the result
    // have to test it. The list holds the new line; the returned pointer serves to fill in more
    // and must not be deleted.
    if (vList == nullptr) return nullptr;
    auto* line = new TSheetElement(*vList, vName, vValue, vAltValue, vFontColor, vBackColor, vIndex, vLevel);
    line->Style = vStyle;
    return line;
}

void TCustomSheetItem::DoCollect(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                                 Integer vIndex, Integer vLevel) {
    // The inversion touches only the amounts on the lines. The caption is still chosen by the
    // stored value, so an inverted credit of -500 shows 500 and keeps its credit text.
    const TBalance value = FInvertValue ? -GetValue() : GetValue();
    const TBalance altValue = FInvertValue ? -AltValue() : AltValue();
    if (!FHideValue) {
        // With a total line to follow, the header carries the bare name and empty amounts, so the
        // same value is not shown both above and below the children.
        if (FShowTotal)
            AddLine(vList, FName, TBalance(), TBalance(), FColor, FHeaderBackColor, vIndex, vLevel, svtHeader);
        else
            AddLine(vList, GetValueText(GetValue()), value, altValue, FColor, FHeaderBackColor, vIndex, vLevel,
                    svtHeader);
    }
    // A folded item leaves out the lines of its children but keeps its value, because the values
    // were computed before collecting began.
    if (FExpanded) {
        for (Integer i = 0; i < ItemCount(); ++i)
            GetItem(i)->Collect(vData, vList, vParams, vIndex, vLevel + 1);
        DoCollectItems(vData, vList, vParams, vIndex, vLevel);
    }
    if (FShowTotal) {
        const std::string caption =
            rtl::Format("%s: %s", {prmLangs::_("accounts->msgTotal"), GetValueText(GetValue())});
        // AddLine gives nullptr when there is no list. The period amounts are set on the line
        // afterwards, since its constructor takes only the two balances.
        if (TSheetElement* line =
                AddLine(vList, caption, value, altValue, FColor, FHeaderBackColor, vIndex, vLevel, svtHeader))
            line->Data = FData;
    }
}

void TCustomSheetItem::CopyToClipboard() {
    TMemoryStream stream;
    SaveToStream(stream);
    // Saving leaves the position at the end of the stream, so it is set back to the start before
    // the copy.
    stream.SetPosition(0);
    prmUtils::CopyStreamToClipboard(shtClipFormat(), stream);
}

bool TCustomSheetItem::Edit(Integer vLevel) {
    return SheetsEngine().Edit(*this, vLevel);
}

std::string TCustomSheetItem::AsJsonObject() {
    return prmJson::jsonWriteObject(this);
}

std::string TCustomSheetItem::AsJsonArray() {
    // Holds the children only, not the item itself. An item without children gives "[]".
    std::string text = "[";
    for (Integer i = 0; i < ItemCount(); ++i) {
        if (i > 0) text += ",";
        text += prmJson::jsonWriteObject(GetItem(i));
    }
    return text + "]";
}

// ---- the root

void TSheetItem::Build(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) {
    // The parameters are never null from here on. A set passed by the caller is used directly and
    // also receives "CurEqu".
    vqaSheetClasses::TParamsPtr params = vParams ? vParams : prmClasses::MakeParams();
    Integer cur = 0;
    if (IParamItem* item = params->ItemOfName("Cur"); item != nullptr && !item->GetIsEmpty())
        cur = item->GetAsInteger();
    // Without a currency, or with currency 0, the rate stays 1 and the amounts are not converted
    // by it. It is stored before the items are prepared, so they can read it from the parameters.
    double equ = 1;
    if (cur != 0) equ = vqaClasses::LookupEqu(vqaClasses::CurrentAccAgent(), cur);
    params->GetParam("CurEqu")->SetAsDouble(equ);
    // Frees the children's data when Build is left, also when Compute or Collect raises.
    struct TFreeGuard {
        TSheetItem& Root;
        ~TFreeGuard() {
            for (Integer i = 0; i < Root.ItemCount(); ++i)
                Root.GetItem(i)->FreeData();
        }
    };
    // The root clears its own values and sums here, because the loop below reaches only its
    // children.
    SetValue(TBalance());
    SetAltValue(TBalance());
    Data().Clear();
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->InitData();
    TFreeGuard guard{*this};
    // Collecting reads the finished values, so it has to follow Compute. The root gets no list,
    // since its DoCollect opens one per child.
    Compute(vData, params);
    Collect(vData, nullptr, params, 0, 0);
    // The length of the longest list: lists of 3 and 5 lines give 5.
    vData.MaxCount = 0;
    for (Integer i = 0; i < vData.Count(); ++i)
        if (vData.Items(i)->Count() > vData.MaxCount) vData.MaxCount = vData.Items(i)->Count();
}

void TSheetItem::DoCollect(TSheetData& vData, TSheetElements* /*vList*/, const vqaSheetClasses::TParamsPtr& vParams,
                           Integer /*vIndex*/, Integer /*vLevel*/) {
    TSheetElements* last = nullptr;
    for (Integer i = 0; i < ItemCount(); ++i) {
        // Each child starts a list of its own and passes its position on as the index of its
        // lines. The lists are appended to what vData already holds.
        TSheetElements* list = vData.Add();
        // The statement's own heading goes above the first child's lines. It is left out when the
        // children stand as columns or when the value is hidden.
        if (i == 0 && !ShowColumns() && !HideValue())
            AddLine(list, GetValueText(GetValue()), GetValue(), AltValue(), Color(), BackColor(), 0, 0, svtHeader);
        GetItem(i)->Collect(vData, list, vParams, i, 0);
        last = list;
    }
    // The closing line goes into the last child's list. A statement without children or with a
    // zero value gets none.
    if (ShowTotal() && last != nullptr && GetValue().GetValue() != Currency())
        AddLine(last, GetValueText(GetValue()), GetValue(), AltValue(), Color(), BackColor(), 0, 0, svtNormal);
}

// ============================================================================
// The engine
// ============================================================================

TSheetRegItem::TSheetRegItem(std::string vClassName, TSheetItemMaker vMaker)
    : FClassName(std::move(vClassName)), FMaker(std::move(vMaker)) {}

std::string TSheetRegItem::Caption() const {
    return prmLangs::_(Name());
}

void TSheetsEngine::RegisterItem(const std::string& vClassName, TSheetItemMaker vMaker) {
    // Class names are not checked for repeats; the lookup takes the first match, so a later entry
    // of the same name would not be found.
    FItems.push_back(std::make_unique<TSheetRegItem>(vClassName, std::move(vMaker)));
}

void TSheetsEngine::RegisterDesign(const std::string& vItemClassName, TSheetEditorShow vShow) {
    FDesigner.push_back(TSheetDesign{vItemClassName, std::move(vShow)});
}

const TSheetRegItem* TSheetsEngine::FindSheetClass(std::string_view vClassName) const {
    for (const auto& item : FItems)
        if (item->ItemClassName() == vClassName) return item.get();
    return nullptr;
}

std::unique_ptr<TCustomSheetItem> TSheetsEngine::CreateSheet(std::string_view vClassName) const {
    // The root is not a registered kind, so it is made here directly. Any other name that was not
    // registered gives nullptr, and callers have to test for it.
    if (vClassName == "TSheetItem") return rtl::New<TSheetItem>();
    const TSheetRegItem* item = FindSheetClass(vClassName);
    return item != nullptr ? item->Create() : nullptr;
}

std::string TSheetsEngine::ItemCaption(const TCustomSheetItem& vItem) const {
    const TSheetRegItem* item = FindSheetClass(vItem.ClassName());
    return item != nullptr ? item->Caption() : std::string();
}

bool TSheetsEngine::Edit(TCustomSheetItem& vItem, Integer vLevel) const {
    // An item whose class has no editor, or one registered with an empty function, counts as
    // edited and gives true. Otherwise the editor's own answer is returned.
    for (const TSheetDesign& design : FDesigner)
        if (design.ItemClassName == vItem.ClassName()) return design.Show ? design.Show(vItem, vLevel) : true;
    return true;
}

std::unique_ptr<TSheetItem> TSheetsEngine::LoadSheet(Int64 vID) {
    std::unique_ptr<TSheetItem> sheet = rtl::New<TSheetItem>();
    if (vID == 0) return sheet;
    std::unique_ptr<TkvcSQLCommand> command = shtTransaction().CreateCommand();
    command->SetSQLText(
        "select \"AcshName\", \"AcshNote\", \"AcshData\" from \"AccSheets\" where \"AcshID\" = ?AcshID");
    kvFields::WriteAsInt64(command->Param("AcshID"), vID);
    // A failed query or an unknown id gives back the new, empty sheet with no id set, so callers
    // get an object in either case.
    if (!command->Execute(true) || command->Done()) return sheet;
    const std::string name = kvFields::ReadAsString(command->Fields()->FieldByName("AcshName"));
    const std::string note = kvFields::ReadAsString(command->Fields()->FieldByName("AcshNote"));
    const std::string data = kvFields::ReadAsString(command->Fields()->FieldByName("AcshData"));
    sheet->SetID(vID);
    sheet->SetName(name);
    sheet->SetNote(note);
    sheet->SetAsString(data);
    // Set again after the design text has been read, so the sheet ends with the id of its row
    // whatever the reading did to it.
    sheet->SetID(vID);
    return sheet;
}

void TSheetsEngine::PostSheet(TSheetItem* vItem) {
    if (vItem == nullptr) return;
    const std::string data = vItem->GetAsString();
    std::unique_ptr<TkvcSQLCommand> command = shtTransaction().CreateCommand();
    // An id of 0 marks a design that is not stored yet, so it is inserted; any other id updates
    // its row.
    if (vItem->ID() == 0)
        command->SetSQLText("insert into \"AccSheets\" (\"AcshName\", \"AcshNote\", \"AcshData\") values "
                            "(?AcshName, ?AcshNote, ?AcshData)");
    else
        command->SetSQLText("update \"AccSheets\" set \"AcshName\" = ?AcshName, \"AcshNote\" = ?AcshNote, "
                            "\"AcshData\" = ?AcshData where \"AcshID\" = ?AcshID");
    kvFields::WriteAsString(command->Param("AcshName"), vItem->Name());
    kvFields::WriteAsString(command->Param("AcshNote"), vItem->Note());
    kvFields::WriteAsString(command->Param("AcshData"), data);
    // Only the update text has this parameter, so it is left alone for an insert.
    if (vItem->ID() != 0) kvFields::WriteAsInt64(command->Param("AcshID"), vItem->ID());
    (void)command->Execute(false);
}

void TSheetsEngine::DeleteSheet(Int64 vID) {
    // Designs that were never stored have id 0, so there is no row to delete.
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = shtTransaction().CreateCommand();
    command->SetSQLText("delete from \"AccSheets\" where \"AcshID\" = ?AcshID");
    kvFields::WriteAsInt64(command->Param("AcshID"), vID);
    (void)command->Execute(false);
}

std::unique_ptr<TCustomSheetItem> TSheetsEngine::ReadSheetText(const std::string& vText) const {
    // Only a statement item may head the text: anything else gives nil.
    std::unique_ptr<TCustomSheetItem> item = CreateSheet(shtRootClassName(vText));
    // An empty class name, as given for text that is no object text, ends here as well. The item
    // is made first and then reads the whole text into itself.
    if (!item) return nullptr;
    item->SetAsString(vText);
    return item;
}

std::unique_ptr<TCustomSheetItem> TSheetsEngine::PasteFromClipboard() const {
    const osDesktop::TClipFormat format = shtClipFormat();
    if (!osDesktop::Desktop().HasClipboardFormat(format)) return nullptr;
    const TBytes bytes = osDesktop::Desktop().ClipboardData(format);
    if (bytes.empty()) return nullptr;
    // The stream of an item's text is UTF-16LE, as its files are.
    std::string text = rtl::Utf16LEBytesToUtf8(bytes);
    // A byte order mark in the UTF-16 data turns into these three bytes in UTF-8, and they are
    // removed before the text is read. Comparing the result of rfind at position 0 with 0 tests
    // whether the text starts with them.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return ReadSheetText(text);
}

std::unique_ptr<TSheetItem> TSheetsEngine::CreateSheetBudget() {
    std::unique_ptr<TSheetItem> sheet = rtl::New<TSheetItem>();
    sheet->SetName("الميزانية");
    sheet->SetNote("الميزانية العامة");
    // The sheet shows no heading of its own, since the root's DoCollect leaves it out when the
    // value is hidden.
    sheet->SetHideValue(true);
    // Assets and liabilities, in the order of their lists. The second is inverted so that its
    // credit balance, say -800, is shown as 800.
    const struct {
        const char* Name;
        Integer AccType;
        bool Invert;
    } children[] = {{"أصول", 1, false}, {"خصوم", 2, true}};
    for (const auto& child : children) {
        auto item = rtl::New<TAccountSheetItem>();
        item->SetName(child.Name);
        item->SetHeaderBackColor(vqaSheetClasses::clSheetHeader);
        item->SetAccFinal(-2);
        item->SetInheriteAccType(true);
        item->SetShowAllBooks(true);
        item->SetShowBooks(true);
        item->SetAccType(child.AccType);
        item->SetInvertValue(child.Invert);
        sheet->AddItem(std::move(item));
    }
    return sheet;
}

std::unique_ptr<TSheetItem> TSheetsEngine::CreateSheetFinal(Integer vFinalAccount) {
    std::unique_ptr<TSheetItem> sheet = rtl::New<TSheetItem>();
    sheet->SetName("الختامي");
    sheet->SetNote("الحساب الختامي");
    // The total line carries the outcome, with the debit text for a loss and the credit text for a
    // profit. If the two children come to 300 and -500, the total is -200 and takes the credit
    // text.
    sheet->SetShowTotal(true);
    sheet->SetDebitText("خسائر");
    sheet->SetCreditText("أرباح");
    const struct {
        const char* Name;
        Integer AccType;
        bool Invert;
    } children[] = {{"مدين", 1, false}, {"دائن", 2, true}};
    for (const auto& child : children) {
        auto item = rtl::New<TAccountSheetItem>();
        item->SetName(child.Name);
        item->SetHeaderBackColor(vqaSheetClasses::clSheetHeader);
        // Both children are tied to the final account passed in; they differ only in name, account
        // type and inversion.
        item->SetAccFaced(vFinalAccount);
        item->SetValuePhase(3);
        item->SetInheriteAccType(true);
        item->SetAccType(child.AccType);
        item->SetInvertValue(child.Invert);
        sheet->AddItem(std::move(item));
    }
    return sheet;
}

TSheetsEngine& SheetsEngine() {
    // Made on the first call, so code that runs during static initialization can already use it.
    static TSheetsEngine engine;
    return engine;
}

namespace vqaSheetClasses {

void RegisterSheetItems() {
    static bool registered = false;
    // The step may run more than once, and the flag keeps the kinds from being added to the engine
    // again.
    if (registered) return;
    registered = true;
    TSheetsEngine& engine = SheetsEngine();
    engine.RegisterItem<TGroupSheetItem>();
    engine.RegisterItem<TValueSheetItem>();
    engine.RegisterItem<TAccountSheetItem>();
    engine.RegisterItem<TFinalAccountSheetItem>();
    engine.RegisterItem<TAccBakanceSheetItem>();
    engine.RegisterItem<TLedgerAccountSheetItem>();
    engine.RegisterItem<TSubTotalSheetItem>();
}

} // namespace vqaSheetClasses

namespace {

// The registrars stand after the tables in the same source, so the tables they point to are
// already built when these run.
TPropTableRegistrar customSheetItemTable(&TCustomSheetItem::Table);
TPropTableRegistrar sheetItemTable(&TSheetItem::Table);
TPropTableRegistrar groupSheetItemTable(&TGroupSheetItem::Table);
TPropTableRegistrar subTotalSheetItemTable(&TSubTotalSheetItem::Table);
TPropTableRegistrar valueSheetItemTable(&TValueSheetItem::Table);

// The kinds join the engine when the accounting agent registers its seeds.
struct TSheetItemsRegistrar {
    TSheetItemsRegistrar() {
        (void)shtClipFormat();
        // Only the step is added at program start. The kinds themselves are registered when the
        // agent runs its steps, and the seed list passed in is not used.
        vqaClasses::AddSeedsStep([](TSeedItems* /*vSeeds*/) { vqaSheetClasses::RegisterSheetItems(); });
    }
} sheetItemsRegistrar;

} // namespace
