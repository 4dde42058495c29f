#include "framework/engines/prmEngines.h"

#include "platform/rtl/rtlUnicode.h"

// "Pass" is the enciphered form; the Booleans have no declared default, so
// they are always written.
const TPropTable TprmRecentItem::Table{
    "TprmRecentItem",
    nullptr,
    {rtl::MakeProp("Caption", &TprmRecentItem::Caption, &TprmRecentItem::SetCaption),
     rtl::MakeProp("Data", &TprmRecentItem::Data, &TprmRecentItem::SetData),
     rtl::MakeProp("Host", &TprmRecentItem::Host, &TprmRecentItem::SetHost),
     rtl::MakeProp("LoginUser", &TprmRecentItem::LoginUser, &TprmRecentItem::SetLoginUser),
     rtl::MakeProp("Pass", &TprmRecentItem::StoredPass, &TprmRecentItem::SetStoredPass),
     rtl::MakeProp("Port", &TprmRecentItem::Port, &TprmRecentItem::SetPort),
     rtl::MakeProp("User", &TprmRecentItem::User, &TprmRecentItem::SetUser),
     rtl::MakeProp("Note", &TprmRecentItem::Note, &TprmRecentItem::SetNote),
     rtl::MakeProp("IgnoreVersion", &TprmRecentItem::IgnoreVersion, &TprmRecentItem::SetIgnoreVersion),
     rtl::MakeProp("SimpleConnection", &TprmRecentItem::SimpleConnection, &TprmRecentItem::SetSimpleConnection),
     rtl::MakeProp("UseSSL", &TprmRecentItem::UseSSL, &TprmRecentItem::SetUseSSL),
     rtl::MakeProp("DBService", &TprmRecentItem::DBService, &TprmRecentItem::SetDBService)},
    {}};

namespace {

TPropTableRegistrar recentItemTable(&TprmRecentItem::Table);

std::unique_ptr<TprmRecentItem> MakeEntry(const std::string& vData, const std::string& vHost, const std::string& vPort,
                                          const std::string& vUser, const std::string& vPass,
                                          const std::string& vLoginUser, const std::string& vNote, bool vIgnoreVersion,
                                          bool vUseSSL, bool vSimpleConn, bool vDBService) {
    auto item = rtl::New<TprmRecentItem>();
    item->SetData(vData);
    item->SetHost(vHost);
    item->SetPort(vPort);
    item->SetUser(vUser);
    item->SetPass(vPass);
    item->SetLoginUser(vLoginUser);
    item->SetNote(vNote);
    item->SetIgnoreVersion(vIgnoreVersion);
    item->SetUseSSL(vUseSSL);
    item->SetSimpleConnection(vSimpleConn);
    item->SetDBService(vDBService);
    return item;
}

} // namespace

// --- TprmRecentItem ----------------------------------------------------------------------------

TprmRecentItem* TprmRecentItem::Create(const std::string& vData, const std::string& vHost, const std::string& vPort,
                                       const std::string& vUser, const std::string& vPass,
                                       const std::string& vLoginUser, const std::string& vNote, bool vIgnoreVersion,
                                       bool vUseSSL, bool vSimpleConn, bool vDBService) {
    std::unique_ptr<TprmRecentItem> item = MakeEntry(vData, vHost, vPort, vUser, vPass, vLoginUser, vNote,
                                                     vIgnoreVersion, vUseSSL, vSimpleConn, vDBService);
    TprmRecentItem* added = item.get();
    prmEngines::RecentItems()->Add(std::move(item));
    return added;
}

std::string TprmRecentItem::StoredPass() const {
    if (FPass.empty()) return {};
    try {
        return prmClasses::prmTextEncrypt(FPass, prmEngines::LocalSecretKey());
    } catch (const std::exception& error) {
        // Never the password in the clear: the entry is kept without it.
        prmClasses::LogErr("Cannot keep the password of recent connection \"" + DisplayName() + "\": " + error.what());
        return {};
    }
}

void TprmRecentItem::SetStoredPass(const std::string& Value) {
    FPass.clear();
    if (!prmClasses::prmIsEncryptedText(Value)) {
        FPass = Value;
        return;
    }
    std::string reason;
    if (Value.starts_with(prmClasses::prmEncryptHeader)) {
        try {
            FPass = prmClasses::prmTextDecrypt(Value, prmEngines::LocalSecretKey());
            return;
        } catch (const std::exception& error) {
            reason = error.what();
        }
    }
    try {
        FPass = prmClasses::prmTextDecrypt(Value);
    } catch (const std::exception& error) {
        prmClasses::LogErr("Cannot read the password of recent connection \"" + DisplayName() +
                           "\": " + (reason.empty() ? std::string(error.what()) : reason));
    }
}

std::shared_ptr<IMiscParams> TprmRecentItem::CreateParams() const {
    return prmClasses::MakeParams(
        {"DBName", "DBHost", "DBPort", "DBUserName", "DBPassword", "UseSSL", "SimpleConnection"},
        {TValue::From(FData), TValue::From(FHost), TValue::From(FPort), TValue::From(FUser), TValue::From(FPass),
         TValue::From(FUseSSL), TValue::From(FSimpleConnection)});
}

std::string TprmRecentItem::DisplayCaption() const {
    return FCaption.empty() ? FData : FCaption + " [" + FData + "]";
}

std::string TprmRecentItem::DisplayName() const {
    return FData + "@" + (FHost.empty() ? std::string("localhost") : FHost) + ":" + FPort;
}

bool TprmRecentItem::IsLocal() const {
    return FHost.empty() || rtl::SameText(FHost, "localhost") || FHost == "127.0.0.1";
}

// --- TprmRecentItems ---------------------------------------------------------------------------

TprmRecentItem* TprmRecentItems::MakeRecent(const std::string& vData, const std::string& vHost,
                                            const std::string& vPort, const std::string& vUser,
                                            const std::string& vPass, const std::string& vLoginUser,
                                            const std::string& vNote, bool vIgnoreVersion, bool vUseSSL,
                                            bool vSimpleConn, bool vDBService) {
    for (Integer i = 0; i < Count(); ++i) {
        TprmRecentItem* item = Items(i);
        if (rtl::SameText(item->Data(), vData) && rtl::SameText(item->Host(), vHost) &&
            rtl::SameText(item->Port(), vPort)) {
            Move(i, 0);
            item->SetUser(vUser);
            item->SetPass(vPass);
            item->SetLoginUser(vLoginUser);
            Changed();
            return item;
        }
    }
    std::unique_ptr<TprmRecentItem> item = MakeEntry(vData, vHost, vPort, vUser, vPass, vLoginUser, vNote,
                                                     vIgnoreVersion, vUseSSL, vSimpleConn, vDBService);
    TprmRecentItem* added = item.get();
    Insert(0, item.release());
    Changed();
    return added;
}

void TprmRecentItems::Changed() {
    if (OnChange) OnChange();
}

void TprmRecentItems::Recent(const std::shared_ptr<IMiscParams>& vParams) {
    if (!vParams) return;
    const std::string data = vParams->GetParam("DBName")->GetAsString();
    if (data.empty()) return;
    auto text = [&](const char* Name) { return vParams->GetParam(Name)->GetAsString(); };
    auto flag = [&](const char* Name) { return vParams->GetParam(Name)->GetAsBoolean(); };
    MakeRecent(data, text("DBHost"), text("DBPort"), text("DBUserName"), text("DBPassword"), text("UserName"),
               text("Note"), flag("IgnoreVersion"), flag("UseSSL"), flag("SimpleConnection"), false);
}

void TprmRecentItems::RegisterSeeds(const std::string& vParent, TSeedItems* vSeeds) {
    for (Integer i = 0; i < Count(); ++i)
        TSeedItem::Create<TRecentSeed>(vSeeds, vParent, i);
}

std::unique_ptr<TVQLItem> TprmRecentItems::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    if (!ItemClassName.empty() && ItemClassName != "TprmRecentItem") return nullptr;
    return rtl::New<TprmRecentItem>();
}

// --- TRecentSeed -------------------------------------------------------------------------------

TRecentSeed::TRecentSeed(const std::string& vParent, Integer vIndex)
    : TSeedItem("_Recent" + std::to_string(vIndex)), FItemIndex(vIndex) {
    SetCaption(prmEngines::RecentItems()->Items(vIndex)->DisplayName());
    SetParent(vParent);
    SetOptions({doStayOnClose, doClone});
}

void TRecentSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* recent = dynamic_cast<const TRecentSeed*>(&Source)) FItemIndex = recent->FItemIndex;
}

void TRecentSeed::DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vResult*/) {
    const std::string connectSeed = prmEngines::RecentItems()->ConnectSeed();
    if (connectSeed.empty()) return;
    TSeedItems* seeds = Seeds() != nullptr ? Seeds() : prmEngines::SeedList();
    (void)seeds->Execute(connectSeed, prmClasses::MakeParams({"Recent"}, {TValue::From(FItemIndex)}));
    throw EAbort("Operation aborted");
}

// --- the unit's routines -----------------------------------------------------------------------

namespace prmEngines {

TprmRecentItems* RecentItems() {
    return RegistryObject<TprmRecentItems>(TEngineRegistry::RecentItems);
}

} // namespace prmEngines
