/*
 * Builds a settings page from a fixed table of option rows, one typed control per row, and moves
 * values between those controls and the properties a document kind publishes under the same names.
 * The constructor makes a hidden control for each row. The first ReadData that has a kind looks up
 * the properties, lays the usable options out in two columns and shows them. Later reads and
 * writes go through the property pointers found then, so WriteData stores no option until such a
 * read has happened.
 */
#include "modules/orders/plugin/orderplugMunProps.h"

#include "modules/orders/records/ordConsts.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <string_view>

using prmLangs::_;

namespace orderplugMunProps {

// How an option is typed: a kind of document, an account, a count of days
// or units, the reminder's message template, or a switch.
enum TOpmControl { ocKind, ocAccount, ocNumber, ocTemplate, ocCheck };

// Name serves twice: it is looked up in the kind's property table and it is the stem of the
// control's name, so changing it affects both. Guids must be set on every ocKind row, because
// PlaceOptions makes a std::string from it.
struct TOpmRow {
    const char* Name;
    const char* Label;
    TOpmControl Control;
    // The kinds a look-up of kinds offers; "Deliver" and "Repeal" name the
    // kind's own side's ("ordSaleDeliver" or "ordBuyDeliver" ...).
    const char* Guids = nullptr;
};

} // namespace orderplugMunProps

namespace {

using namespace orderplugMunProps;

// Every option the order kinds publish, in the page's order.
const std::vector<TOpmRow>& OpmRows() {
    // Built on the first call and kept to the end of the process, which lets each TOption hold a
    // plain reference to its row.
    static const std::vector<TOpmRow> rows = {
        {"SaleMuniment", "نوع فاتورة المبيعات", ocKind, "SaleBill,SaleAutoProdBill"},
        {"RequestMuniment", "نوع طلب المبيعات", ocKind, "ordSaleRequest"},
        {"DeliverMuniment", "نوع التسليم", ocKind, "Deliver"},
        {"RepealMuniment", "نوع الالغاء", ocKind, "Repeal"},
        {"ProdDictateMuniment", "نوع امر الانتاج", ocKind, "ordProdDictate"},
        {"AccDebit", "الحساب المدين", ocAccount},
        {"AccCredit", "الحساب الدائن", ocAccount},
        {"ValidDays", "مدة الصلاحية بالايام", ocNumber},
        {"RemindSMSTemplate", "رسالة التذكير", ocTemplate},
        {"RemindSMSDays", "ايام التذكير", ocNumber},
        {"DistCount", "عدد الدفعات", ocNumber},
        {"DistInterval", "الفاصل بين الدفعات", ocNumber},
        {"RemindSMSEveryDay", "التذكير كل يوم", ocCheck},
        {"NoVoucher", "بدون قيد", ocCheck},
        {"UseEntitlement", "حسب الاستحقاقات", ocCheck},
        {"DeliverServices", "تسليم الخدمات", ocCheck},
        {"UseDeliverDate", "تاريخ التسليم", ocCheck},
        {"NewShowQuotations", "عرض عروض الاسعار عند الجديد", ocCheck},
        {"LockOnPrint", "قفل عند الطباعة", ocCheck},
        {"LockOnDeliverDate", "قفل في تاريخ التسليم", ocCheck},
        {"HideUnpaid", "اخفاء غير المسدد", ocCheck},
        {"HideUnlocked", "اخفاء غير المقفل", ocCheck},
        {"DscColsReadOnly", "الواصفات للقراءة فقط", ocCheck},
        {"UseMatConvert", "تحويل المواد", ocCheck},
        {"UseDocType", "انواع المستندات", ocCheck},
        {"AllowNegativeBalances", "السماح بالرصيد السالب", ocCheck},
        {"ProcessProdDisctateModel", "معالجة نموذج امر الانتاج", ocCheck},
    };
    return rows;
}

// Columns start 8 apart from each other's end, so the second one begins 266 to the right of the
// first.
constexpr Integer cOpmColumn = 258;
constexpr Integer cOpmLabel = 120;

// The control's name: the option's with the suffix of its kind of control.
std::string OpmControlName(const TOpmRow& vRow) {
    // "LockOnPrint" becomes "LockOnPrintChk", "RemindSMSTemplate" becomes "RemindSMSTemplateBox"
    // and "ValidDays" becomes "ValidDaysEdit". OptionControl finds controls by these full names.
    const char* suffix = vRow.Control == ocCheck ? "Chk" : vRow.Control == ocTemplate ? "Box" : "Edit";
    return std::string(vRow.Name) + suffix;
}

} // namespace

// One option of the page: its row and the one control that types it.
struct TorderplugMunPropsForm::TOption {
    const orderplugMunProps::TOpmRow& Row;
    // Exactly one of these five pointers is set, by the constructor. The page's methods test the
    // pointers and not Row.Control to learn the kind of control.
    std::unique_ptr<TvqeMunimentsEdit> Kind;
    std::unique_ptr<TvqaAccountsEdit> Account;
    std::unique_ptr<TprmEdit> Number;
    std::unique_ptr<TprmComboBox> Template;
    std::unique_ptr<TprmCheckBox> Check;
    // Null until PlaceOptions runs, and still null afterwards when the kind has no property of
    // this name; ReadData and WriteData pass over such options.
    const TPropInfo* Prop = nullptr;

    explicit TOption(const orderplugMunProps::TOpmRow& vRow) : Row(vRow) {
        using namespace orderplugMunProps;
        switch (vRow.Control) {
        case ocKind: Kind = std::make_unique<TvqeMunimentsEdit>(); break;
        case ocAccount:
            Account = std::make_unique<TvqaAccountsEdit>();
            Account->SetLeach(lchChilds);
            break;
        case ocNumber: Number = std::make_unique<TprmEdit>(); break;
        case ocTemplate:
            Template = std::make_unique<TprmComboBox>();
            // The stored value is a template's id, which free text could not supply, so the user
            // can only pick from the list.
            Template->SetAllowEdit(false);
            break;
        case ocCheck: Check = std::make_unique<TprmCheckBox>(); break;
        }
    }
    // The last return relies on the constructor having set one pointer. A new TOpmControl value
    // needs a branch here as well as in the constructor and in Visit.
    TControl& Control() const {
        if (Kind) return *Kind;
        if (Account) return *Account;
        if (Number) return *Number;
        if (Template) return *Template;
        return *Check;
    }
    // Passes the control with its concrete type, which Control() loses by returning a TControl.
    // The form's constructor needs that type for its compile-time check.
    template <class TFn> void Visit(TFn&& vFn) {
        if (Kind) vFn(*Kind);
        if (Account) vFn(*Account);
        if (Number) vFn(*Number);
        if (Template) vFn(*Template);
        if (Check) vFn(*Check);
    }
};

TorderplugMunPropsForm::TorderplugMunPropsForm() {
    SetName("_OrdersMunPropsForm");
    SetCaption(_("الطلبيات"));
    SetBiDiMode(bdRightToLeft);
    for (const TOpmRow& row : OpmRows()) {
        auto option = std::make_unique<TOption>(row);
        const std::string name = OpmControlName(row);
        option->Visit([&](auto& vControl) {
            // The null stands where other screens give a field name: these values belong to the
            // kind's properties, and ReadData and WriteData carry them.
            vqaPlace::Labelled(vControl, this, name.c_str(), nullptr, _(row.Label).c_str(), 0, 0, cOpmColumn);
            // Decided at compile time for each control type; one without SetLabelWidth skips the
            // call and still compiles.
            if constexpr (requires { vControl.SetLabelWidth(Integer()); }) vControl.SetLabelWidth(cOpmLabel);
            vControl.SetVisible(false);
        });
        FOptions.push_back(std::move(option));
    }
    // A first size with room for nine rows. PlaceOptions sets it again once the number of shown
    // options is known.
    SetClientSize(vqaPlace::FirstLeft * 2 + 2 * (cOpmColumn + 8), vqaPlace::FirstTop * 2 + 9 * vqaPlace::RowHeight);
}

// FOptions frees the controls before the base form's destructor runs, so they leave their parent
// here, while both sides still exist.
TorderplugMunPropsForm::~TorderplugMunPropsForm() {
    for (const auto& option : FOptions)
        option->Control().SetParent(nullptr);
}

// The comparison is exact, letter case included, and hidden options are found too. The page keeps
// ownership of the control.
TControl* TorderplugMunPropsForm::OptionControl(const std::string& vName) const {
    for (const auto& option : FOptions)
        if (option->Control().Name() == vName) return &option->Control();
    return nullptr;
}

// Only the first call does anything, so the layout and the property pointers are those of the kind
// present at that time.
void TorderplugMunPropsForm::PlaceOptions() {
    if (FPlaced) return;
    FPlaced = true;
    const TCustomOrderMuniment* kind = GetMuniment();
    const TPropTable* table = rtl::GetPropTable(kind);
    std::vector<TOption*> shown;
    for (const auto& option : FOptions) {
        option->Prop = table != nullptr ? rtl::FindProp(table, option->Row.Name) : nullptr;
        // A place on the page goes only to a property that can be both read and written.
        if (option->Prop != nullptr && option->Prop->HasGetter() && option->Prop->HasSetter())
            shown.push_back(option.get());
    }
    // Two columns, the first filled first.
    const Integer rows = std::max<Integer>(1, static_cast<Integer>((shown.size() + 1) / 2));
    const std::string guid = kind != nullptr ? kind->Guid() : std::string();
    // The first six letters of the guid decide the side, in any letter case, and everything else
    // counts as sale. For a guid starting with "ordBuy", the row entry "Deliver" turns into
    // "ordBuyDeliver" below.
    const std::string side = rtl::SameText(guid.substr(0, 6), "ordBuy") ? "ordBuy" : "ordSale";
    for (size_t i = 0; i < shown.size(); ++i) {
        TOption& option = *shown[i];
        const auto index = static_cast<Integer>(i);
        // Division gives the column and the remainder the row. With 7 options shown, rows is 4, so
        // index 5 lands in column 1, row 1.
        option.Control().SetBounds(vqaPlace::FirstLeft + (index / rows) * (cOpmColumn + 8),
                                   vqaPlace::FirstTop + vqaPlace::RowHeight * (index % rows), cOpmColumn, 24);
        option.Control().SetVisible(true);
        if (option.Kind) {
            const std::string guids = option.Row.Guids;
            option.Kind->MunGuids = guids == "Deliver" || guids == "Repeal" ? side + guids : guids;
        }
    }
    // The height never drops below nine rows, however few options are shown.
    SetClientSize(vqaPlace::FirstLeft * 2 + 2 * (cOpmColumn + 8),
                  vqaPlace::FirstTop * 2 + std::max<Integer>(rows, 9) * vqaPlace::RowHeight);
    // Comes after the bounds are set, since the positions given above are the ones to be mirrored.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TorderplugMunPropsForm::ReadData() {
    TMunForm<TCustomOrderMuniment>::ReadData();
    const TCustomOrderMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    // Must come before the loop, because it fills the Prop pointers the loop depends on.
    PlaceOptions();
    for (const auto& option : FOptions) {
        if (option->Prop == nullptr) continue;
        const TValue value = option->Prop->GetValue(kind);
        if (option->Kind) option->Kind->SetData(value.AsInteger());
        if (option->Account) option->Account->SetData(value.AsInteger());
        if (option->Number) option->Number->SetAsInteger(value.AsInteger());
        if (option->Check) option->Check->SetChecked(value.AsBoolean());
        if (option->Template) {
            // The firm's message templates by name after an empty "none".
            TprmComboBox& box = *option->Template;
            // The list is rebuilt on each read, so a repeated read does not double the entries. An
            // item's text is the template's name and its own name is the id, with "0" for none.
            box.Items()->Clear();
            box.Items()->Add("", "0");
            // Without a transaction the list keeps just the empty entry.
            if (TkvcSQLTransaction* transaction = kind->Transaction()) {
                // The id as second sort key gives templates of equal name a fixed order.
                std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                    "select \"HtplID\", \"HtplName\" from \"HTMLTemplates\" order by \"HtplName\", \"HtplID\"");
                for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                    box.Items()->Add(kvFields::ReadAsString(command->Fields()->Items(1)),
                                     kvFields::ReadAsString(command->Fields()->Items(0)));
            }
            // Selection starts on the empty entry and moves only for a nonzero id, so a stored 0
            // shows as none.
            box.SetItemIndex(0);
            if (value.AsInteger() != 0) box.SetSelectedName(std::to_string(value.AsInteger()));
        }
    }
}

void TorderplugMunPropsForm::WriteData() {
    TMunForm<TCustomOrderMuniment>::WriteData();
    TCustomOrderMuniment* kind = GetMuniment();
    // A locked page stores no option; the base class's WriteData has already run by then.
    if (kind == nullptr || Locked()) return;
    for (const auto& option : FOptions) {
        if (option->Prop == nullptr) continue;
        TValue value;
        if (option->Kind) value = TValue::From(static_cast<Integer>(option->Kind->Data()));
        if (option->Account) value = TValue::From(static_cast<Integer>(option->Account->Data()));
        if (option->Number) value = TValue::From(option->Number->AsInteger());
        if (option->Check) value = TValue::From(option->Check->Checked());
        // No selection is stored as 0, and so is an item name that is not a number; "12" is stored
        // as 12.
        if (option->Template)
            value = TValue::From(option->Template->ItemIndex() >= 0
                                     ? rtl::StrToIntDef(option->Template->SelectedName(), 0)
                                     : 0);
        option->Prop->SetValue(kind, value);
    }
}

namespace orderplugMunProps {

void Register() {
    // A repeated call ends here, so the page is not listed twice.
    if (vqClasses::MunFormClasses()->Find("TorderplugMunPropsForm") != nullptr) return;
    std::vector<std::string> guids;
    for (const std::string_view guid : ordConsts::sOrderKindGuids)
        guids.emplace_back(guid);
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TorderplugMunPropsForm>(), guids);
}

} // namespace orderplugMunProps
