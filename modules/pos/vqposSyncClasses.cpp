#include "modules/pos/vqposSyncClasses.h"

#include "core/dataserver/vqdsDB.h"

#include "base/db/kvcFirebird.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmmd5.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlGuid.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>

namespace {

// A published property read and written straight from a public field.
template <typename Owner, typename T> TPropInfo FieldProp(std::string Name, T Owner::*Field) {
    TPropInfo info;
    info.Name = std::move(Name);
    info.PropType = rtl::TypeInfo<T>();
    info.GetValue = [Field](const TObject* Instance) { return TValue::From<T>(rtl::InstanceAs<Owner>(Instance)->*Field); };
    info.SetValue = [Field](TObject* Instance, const TValue& Value) {
        const_cast<Owner*>(rtl::InstanceAs<Owner>(Instance))->*Field = Value.AsType<T>();
    };
    if constexpr (std::is_same_v<T, std::string>)
        info.GetStringRef = [Field](const TObject* Instance) { return &(rtl::InstanceAs<Owner>(Instance)->*Field); };
    return info;
}

// A text value of the current user's settings store; vDefault when missing.
std::string ReadSetting(std::string_view vKey, std::string_view vName, std::string_view vDefault) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(vKey) || !registry.ValueExists(vName)) return std::string(vDefault);
    return registry.ReadString(vName);
}

std::string WithTrailingDelimiter(const std::string& vPath) {
    if (vPath.empty() || vPath.back() == '/') return vPath;
    return vPath + "/";
}

} // namespace

// ---- names and settings -------------------------------------------------------------------

namespace vqposSyncClasses {

std::string MunName(Integer vKind) {
    switch (vKind) {
        case munSale: return "Sale";
        case munRetSale: return "RetSale";
        case munBuy: return "Buy";
        case munRetBuy: return "RetBuy";
        case munDeliver: return "Deliver";
        default: return "Unknown";
    }
}

std::string MunCaption(Integer vKind) {
    switch (vKind) {
        case munSale: return prmLangs::_("msgSale");
        case munRetSale: return prmLangs::_("msgRetSale");
        case munBuy: return prmLangs::_("msgBuy");
        case munRetBuy: return prmLangs::_("msgRetBuy");
        case munDeliver: return prmLangs::_("msgDeliver");
        default: return prmLangs::_("msgUnknown");
    }
}

std::string TickStateName(Integer vState) {
    switch (vState) {
        case tsNone: return "None";
        case tsInDeliver: return "InDeliver";
        case tsDelivered: return "Delivered";
        case tsVoid: return "Void";
        default: return "Unknown";
    }
}

std::string TickStateCaption(Integer vState) {
    switch (vState) {
        case tsNone: return prmLangs::_("msgNone");
        case tsInDeliver: return prmLangs::_("msgInDeliver");
        case tsDelivered: return prmLangs::_("msgDelivered");
        case tsVoid: return prmLangs::_("msgVoid");
        default: return prmLangs::_("msgUnknown");
    }
}

std::string PasswordSalt() {
    return ReadSetting(TillsyncKey, "PasswordSalt", DefaultPasswordSalt);
}

std::string DBUserName() {
    return ReadSetting(TillsyncKey, "DBUserName", DefaultDBUserName);
}

std::string DBPassword() {
    return ReadSetting(TillsyncKey, "DBPassword", DefaultDBPassword);
}

bool IsPasswordDigest(std::string_view vPass) {
    return vPass.size() == 32 &&
           std::all_of(vPass.begin(), vPass.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace vqposSyncClasses

// ---- TvqposOptions ------------------------------------------------------------------------

using O = TvqposOptions;
const TPropTable TvqposOptions::Props{"TvqposOptions",
                                      nullptr,
                                      {FieldProp("CompanyName", &O::CompanyName),
                                       FieldProp("WelcomeMsg", &O::WelcomeMsg),
                                       FieldProp("CurCategories", &O::CurCategories),
                                       FieldProp("RoundText", &O::RoundText),
                                       FieldProp("ReturnRoundText", &O::ReturnRoundText),
                                       FieldProp("NewsFormat", &O::NewsFormat),
                                       FieldProp("Language", &O::Language),
                                       FieldProp("BranchName", &O::BranchName),
                                       FieldProp("Address", &O::Address),
                                       FieldProp("Phone", &O::Phone),
                                       FieldProp("CreditPayCode", &O::CreditPayCode),
                                       FieldProp("DebtPayCode", &O::DebtPayCode),
                                       FieldProp("FPDevice", &O::FPDevice),
                                       FieldProp("FromNumber", &O::FromNumber),
                                       FieldProp("ToNumber", &O::ToNumber),
                                       FieldProp("BillsCount", &O::BillsCount),
                                       FieldProp("ReturnDays", &O::ReturnDays),
                                       FieldProp("TaxPrice", &O::TaxPrice),
                                       FieldProp("QntAfterMaterial", &O::QntAfterMaterial),
                                       FieldProp("ConfirmPrint", &O::ConfirmPrint),
                                       FieldProp("BilMarks", &O::BilMarks),
                                       FieldProp("CustomerMonitorIndex", &O::CustomerMonitorIndex),
                                       FieldProp("AllowExit", &O::AllowExit),
                                       FieldProp("HideMaterials", &O::HideMaterials),
                                       FieldProp("UseGroupMaterials", &O::UseGroupMaterials),
                                       FieldProp("UseDealer", &O::UseDealer),
                                       FieldProp("DeliverShowAccDeliver", &O::DeliverShowAccDeliver),
                                       FieldProp("DeliverPrintDelivered", &O::DeliverPrintDelivered),
                                       FieldProp("UseBillInReturns", &O::UseBillInReturns),
                                       FieldProp("ReturnsNeedModerator", &O::ReturnsNeedModerator),
                                       FieldProp("AutoModifiers", &O::AutoModifiers),
                                       FieldProp("UseLastAccDeliver", &O::UseLastAccDeliver),
                                       FieldProp("UseCashTray", &O::UseCashTray),
                                       FieldProp("UserCashTray", &O::UserCashTray),
                                       FieldProp("Scale", &O::Scale),
                                       FieldProp("ScaleCustomer", &O::ScaleCustomer),
                                       FieldProp("GroupsSize", &O::GroupsSize),
                                       FieldProp("MaterialsSize", &O::MaterialsSize),
                                       FieldProp("FontSize", &O::FontSize),
                                       FieldProp("MatFontSize", &O::MatFontSize),
                                       FieldProp("FontName", &O::FontName),
                                       FieldProp("PrintReportName", &O::PrintReportName),
                                       FieldProp("PrepareReportName", &O::PrepareReportName),
                                       FieldProp("UnPrepareReportName", &O::UnPrepareReportName),
                                       FieldProp("DeliverReportName", &O::DeliverReportName),
                                       FieldProp("ReturnReportName", &O::ReturnReportName)},
                                      {}};

std::vector<Currency> TvqposOptions::CurCategoriesArr() const {
    std::vector<Currency> result;
    if (CurCategories.empty()) return result;
    size_t start = 0;
    while (start <= CurCategories.size()) {
        size_t end = CurCategories.find(',', start);
        if (end == std::string::npos) end = CurCategories.size();
        const Currency value = rtl::StrToCurrDef(std::string_view(CurCategories).substr(start, end - start), Currency());
        if (value != Currency()) result.push_back(value);
        start = end + 1;
    }
    return result;
}

std::optional<Integer> TvqposOptions::CustomerMonitorOf(Integer vMonitorCount) const {
    if (CustomerMonitorIndex <= 0 || CustomerMonitorIndex > vMonitorCount) return std::nullopt;
    return CustomerMonitorIndex - 1;
}

std::optional<Integer> TvqposOptions::CustomerMonitor() const {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    return CustomerMonitorOf(static_cast<Integer>(QGuiApplication::screens().size()));
}

std::unique_ptr<TCustomPrivileges> TvqposOptions::EnumPrivileges() {
    auto privileges = std::make_unique<TCustomPrivileges>();
    privileges->CreateItems({"Sale",      "Buy",      "RetSale",     "RetBuy",   "Deliver",  "UseDebt",
                             "UseDiscount", "TickPrepare", "TickLock", "TickPrint", "repBills", "Number",
                             "Name",      "Code",     "MatName",     "Variety",  "Category", "Serial",
                             "UnitName",  "Qnt",      "Price",       "Rebate",   "Offer",    "PreTax",
                             "TaxRate",   "Tax",      "Total",       "Modifiers", "State",   "vqposTktmCancelCommand",
                             "TktmMove"});
    return privileges;
}

// ---- TvqposUserOptions --------------------------------------------------------------------

using U = TvqposUserOptions;
const TPropTable TvqposUserOptions::Props{"TvqposUserOptions",
                                          nullptr,
                                          {FieldProp("Password", &U::Password),
                                           FieldProp("Language", &U::Language),
                                           FieldProp("Rule", &U::Rule),
                                           FieldProp("DefMuniment", &U::DefMuniment),
                                           FieldProp("Admin", &U::Admin),
                                           FieldProp("Moderator", &U::Moderator),
                                           FieldProp("AllowExit", &U::AllowExit),
                                           FieldProp("AllowReturns", &U::AllowReturns),
                                           FieldProp("AllowDiscount", &U::AllowDiscount),
                                           FieldProp("LeftHanded", &U::LeftHanded),
                                           FieldProp("UseForeignName", &U::UseForeignName),
                                           FieldProp("DiscountRate", &U::DiscountRate)},
                                          {}};

void TvqposUserOptions::HashPassword() {
    if (vqposSyncClasses::IsPasswordDigest(Password)) return;
    Password = HashPassword(Password);
}

std::string TvqposUserOptions::HashPassword(const std::string& vPass) {
    if (vPass.empty()) return prmmd5::MD5Str(rtl::GUIDToString(rtl::CreateGUID()));
    return prmmd5::MD5Str(vPass + vqposSyncClasses::PasswordSalt());
}

// ---- TcregOptions -------------------------------------------------------------------------

void TcregOptions::Load() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    PosCode.clear();
    DBHost.clear();
    DataPath.clear();
    ImagePath.clear();
    UseDBServer = false;
    if (!registry.OpenKeyReadOnly(Key)) return;
    PosCode = registry.ReadString("PosCode");
    DBHost = registry.ReadString("DBHost");
    DataPath = registry.ReadString("DataPath");
    ImagePath = registry.ReadString("ImagePath");
    UseDBServer = registry.ValueExists("UseDBServer") && registry.ReadBool("UseDBServer");
}

std::string TcregOptions::PosGuid() const {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(Key)) {
        std::string guid = registry.ReadString("PosGuid");
        if (!guid.empty()) return guid;
    }
    std::string guid = rtl::GUIDToString(rtl::CreateGUID());
    registry.OpenKey(Key, true);
    registry.WriteString("PosGuid", guid);
    return guid;
}

std::string TcregOptions::DBName() const {
    if (!DBHost.empty()) return std::string(DBAlias);
    return WithTrailingDelimiter(DataPath) + std::string(DBFileName);
}

std::string TcregOptions::ImageName(const std::string& vName) const {
    if (ImagePath.empty()) return {};
    return WithTrailingDelimiter(ImagePath) + vName + ".dat";
}

bool TcregOptions::ImageExists(const std::string& vName) const {
    const std::string name = ImageName(vName);
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

std::unique_ptr<TkvcSQLConnection> TcregOptions::CreateConnection() const {
    std::unique_ptr<TkvcSQLConnection> connection;
    if (UseDBServer)
        connection = rtl::New<TvqdsFBConnection>();
    else
        connection = rtl::New<TkvcFBConnection>();
    connection->SetHost(DBHost);
    connection->SetResource(DBName());
    connection->SetUserName(vqposSyncClasses::DBUserName());
    connection->SetPassword(vqposSyncClasses::DBPassword());
    try {
        connection->Connect();
    } catch (const std::exception&) {
        // The till's database is not there or refused the login: no connection.
        return nullptr;
    }
    return connection;
}

bool TcregOptions::ConnectionExecute(const std::function<void(TkvcSQLCommand&)>& vProc) const {
    std::unique_ptr<TkvcSQLConnection> connection = CreateConnection();
    if (!connection) return false;
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    try {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand();
        vProc(*command);
        command.reset();
        if (transaction->Active()) transaction->Commit();
    } catch (...) {
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
    return true;
}

std::shared_ptr<IMiscParams> TcregOptions::ConnectionParams() const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBHost", TValue::From<std::string>(DBHost));
    params->AddValue("DBPort", TValue::From<std::string>(""));
    params->AddValue("DBUserName", TValue::From<std::string>(vqposSyncClasses::DBUserName()));
    params->AddValue("DBPassword", TValue::From<std::string>(vqposSyncClasses::DBPassword()));
    params->AddValue("DBName", TValue::From<std::string>(DBName()));
    params->AddValue("UserName", TValue::From<std::string>(""));
    params->AddValue("UseSSL", TValue::From<bool>(false));
    params->AddValue("SimpleConnection", TValue::From<bool>(false));
    params->AddValue("AutoRebuild", TValue::From<bool>(true));
    return params;
}

// ---- offers -------------------------------------------------------------------------------

using I = TvqposOfferItem;
const TPropTable TvqposOfferItem::Props{"TvqposOfferItem",
                                        nullptr,
                                        {FieldProp("Name", &I::Name),
                                         FieldProp("InActive", &I::InActive),
                                         FieldProp("WhenMaterial", &I::WhenMaterial),
                                         FieldProp("WhenGroup", &I::WhenGroup),
                                         FieldProp("WhenTotal", &I::WhenTotal),
                                         FieldProp("WhenMatQnt", &I::WhenMatQnt),
                                         FieldProp("WhenMatTotal", &I::WhenMatTotal),
                                         FieldProp("IsSingle", &I::IsSingle),
                                         FieldProp("IsByQntTotal", &I::IsByQntTotal),
                                         FieldProp("DiscountRate", &I::DiscountRate),
                                         FieldProp("Discount", &I::Discount),
                                         FieldProp("DiscountTax", &I::DiscountTax)},
                                        {}};

TvqposOfferItem::TvqposOfferItem() : FElements(std::make_unique<TprmIntegerList>()) {}
TvqposOfferItem::~TvqposOfferItem() = default;

bool TvqposOfferItem::IsActive() const {
    if (InActive) return false;
    // A rate that is not a number (NaN) is not 0 either.
    return !(DiscountRate == 0) || Discount != Currency() || DiscountTax;
}

bool TvqposOfferItem::IsMatOffer() const {
    return WhenMatTotal != Currency() || WhenMatQnt != Currency();
}

std::unique_ptr<TvqposOfferItem> TvqposOffer::DoCreateItem(const std::string&, const std::string&) {
    return std::make_unique<TvqposOfferItem>();
}

bool TvqposOffer::DoAcceptItem(TvqposOfferItem*) {
    return true;
}

void TvqposOffer::Added(TvqposOfferItem* Item) {
    TVQLObjectList<TvqposOfferItem>::Added(Item);
    if (Item != nullptr) Item->FOffer = this;
}

namespace {
struct TUnitRegistrar {
    TUnitRegistrar() {
        rtl::RegisterPropTable(&TvqposOptions::Props);
        rtl::RegisterPropTable(&TvqposUserOptions::Props);
        rtl::RegisterPropTable(&TvqposOfferItem::Props);
        prmFilers::RttiRegisterFiler<TVQLObjectListFiler<TvqposOfferItem>>();
    }
} unitRegistrar;
} // namespace
