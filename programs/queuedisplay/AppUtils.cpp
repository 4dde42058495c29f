#include "programs/queuedisplay/AppUtils.h"

#include "programs/queuedisplay/AcapelaClasses.h"
#include "programs/queuedisplay/Marquee.h"

#include "core/dataserver/vqdsDB.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/params/pmpUtils.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <filesystem>
#include <thread>

const TPropTable TApp::Table{
    "TApp",
    nullptr,
    {rtl::MakeProp("PGDBName", &TApp::PGDBName, &TApp::SetPGDBName),
     rtl::MakeProp("PGDBHost", &TApp::PGDBHost, &TApp::SetPGDBHost),
     rtl::MakeProp("PGDBPort", &TApp::PGDBPort, &TApp::SetPGDBPort),
     rtl::MakeProp("PGDBUser", &TApp::PGDBUser, &TApp::SetPGDBUser),
     rtl::MakeProp("PGDBPass", &TApp::StoredPGDBPass, &TApp::SetStoredPGDBPass),
     rtl::MakeProp("Logo", &TApp::Logo, &TApp::SetLogo),
     rtl::MakeProp("LogoText", &TApp::LogoText, &TApp::SetLogoText),
     rtl::MakeProp("NewsFormat", &TApp::NewsFormat, &TApp::SetNewsFormat),
     rtl::MakeProp("ARVoice", &TApp::ARVoice, &TApp::SetARVoice),
     rtl::MakeProp("ENVoice", &TApp::ENVoice, &TApp::SetENVoice),
     rtl::MakeProp("Monitor", &TApp::Monitor, &TApp::SetMonitor),
     rtl::MakeProp("CallFontColor", &TApp::CallFontColor, &TApp::SetCallFontColor).WithDefault(0xFFFFFF),
     rtl::MakeProp("CallColor", &TApp::CallColor, &TApp::SetCallColor).WithDefault(0xC08000),
     rtl::MakeProp("GridFontColor", &TApp::GridFontColor, &TApp::SetGridFontColor).WithDefault(0xFFFFFF),
     rtl::MakeProp("GridOddColor", &TApp::GridOddColor, &TApp::SetGridOddColor).WithDefault(0x8000FF),
     rtl::MakeProp("GridEvenColor", &TApp::GridEvenColor, &TApp::SetGridEvenColor).WithDefault(0x804000),
     rtl::MakeProp("DoubleCall", &TApp::DoubleCall, &TApp::SetDoubleCall),
     rtl::MakeProp("UseRightToLeft", &TApp::UseRightToLeft, &TApp::SetUseRightToLeft),
     rtl::MakeProp("UseDBServer", &TApp::UseDBServer, &TApp::SetUseDBServer)},
    {}};

namespace {

TPropTableRegistrar appTable(&TApp::Table);

} // namespace

TCallItem* TCallItems::RegisterItem(Integer vID, const std::string& vName, const std::string& vText,
                                    TDateTime vCreateDate) {
    TCallItem* item = Items(Add(std::make_unique<TCallItem>(vID, vName, vText, vCreateDate)));
    if (vID > FMaxID) FMaxID = vID;
    return item;
}

TApp::TApp() {
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    Load();
    if (FUseDBServer)
        FDB = rtl::New<TvqdsPGConnection>();
    else
        FDB = rtl::New<TprmPGConnection>();
    FTransaction = FDB->CreateTransaction();
}

TApp::~TApp() {
    FTransaction.reset();
    FDB.reset();
}

std::string TApp::StoredPGDBPass() const {
    if (FPGDBPass.empty()) return {};
    try {
        return prmClasses::prmTextEncrypt(FPGDBPass, prmEngines::LocalSecretKey());
    } catch (const std::exception& error) {
        // Never the password in the clear: the profile is kept without it.
        prmClasses::LogErr(std::string("Cannot keep the display's database password: ") + error.what());
        return {};
    }
}

void TApp::SetStoredPGDBPass(const std::string& v) {
    FPGDBPass.clear();
    if (!prmClasses::prmIsEncryptedText(v)) {
        FPGDBPass = v;
        return;
    }
    try {
        FPGDBPass = prmClasses::prmTextDecrypt(v, prmEngines::LocalSecretKey());
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot read the display's database password: ") + error.what());
    }
}

void TApp::Load() {
    std::string text;
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly(appUtils::sOptionsKey) && registry.ValueExists(appUtils::sAppData))
            text = registry.ReadString(appUtils::sAppData);
    } catch (const std::exception&) {
        text.clear();
    }
    if (!text.empty()) {
        try {
            SetAsString(text);
        } catch (const std::exception& error) {
            prmClasses::LogErr(std::string("Cannot read the display's settings: ") + error.what());
        }
    }
    if (FPGDBPort.empty()) FPGDBPort = "5432";
    if (FPGDBUser.empty()) FPGDBUser = "postgres";
}

void TApp::Save() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(appUtils::sOptionsKey, true))
        throw EprmException(std::string("Cannot open the settings key \"") + appUtils::sOptionsKey + "\"");
    registry.WriteString(appUtils::sAppData, GetAsString());
}

bool TApp::Connect() {
    try {
        // Connecting again takes the settings as they are now.
        if (FDB->Connected()) FDB->Disconnect();
        FDB->SetResource(FPGDBName);
        FDB->SetHost(FPGDBHost);
        // Through the data server its host may carry its port ("host:979").
        if (auto* served = dynamic_cast<TvqdsSQLConnection*>(FDB.get()); served != nullptr) {
            const size_t colon = FPGDBHost.rfind(':');
            if (colon != std::string::npos && FPGDBHost.find(':') == colon) {
                served->SetHost(FPGDBHost.substr(0, colon));
                served->SetServicePort(FPGDBHost.substr(colon + 1));
            }
        }
        FDB->SetPort(FPGDBPort);
        FDB->SetUserName(FPGDBUser);
        FDB->SetPassword(FPGDBPass);
        FDB->Connect();
    } catch (const std::exception&) {
        prmClasses::LogWriteln(rtl::Format("unable to connect [%s@%s:%s]", {FPGDBName, FPGDBHost, FPGDBPort}));
        return false;
    }
    if (!FDB->Connected()) return false;
    std::unique_ptr<TkvcSQLCommand> command =
        FTransaction->CreateCommand("select *  from procLogin(0, cast(?Note as text))");
    kvFields::WriteAsString(command->Param("Note"), "Call Terminal");
    (void)command->Execute(true);
    return true;
}

void TApp::EnumCalls(TCallItems& vItems) {
    if (!FPositioned) {
        // The calls present at start are not announced; on an empty table the
        // first calls to come are.
        std::unique_ptr<TkvcSQLCommand> command =
            FTransaction->CreateCommand("select \"CldID\" from \"CallData\" order by \"CldID\" desc limit 1");
        if (command->Execute(true) && !command->Done()) FCallID = kvFields::ReadAsInteger(command->Fields()->Items(0));
        FPositioned = true;
    }
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand("select * \n"
                                                                          "from \"CallData\"\n"
                                                                          "where \"CldID\">?ID\n"
                                                                          "order by \"CldID\"");
    kvFields::WriteAsInteger(command->Param("ID"), FCallID);
    for (bool row = command->Execute(true) && !command->Done(); row; row = command->Next() && !command->Done()) {
        auto* fields = command->Fields();
        vItems.RegisterItem(kvFields::ReadAsInteger(fields->FieldByName("CldID")),
                            kvFields::ReadAsString(fields->FieldByName("CldName")),
                            kvFields::ReadAsString(fields->FieldByName("CldText")),
                            kvFields::ReadAsDateTime(fields->FieldByName("CldCreateDate")));
    }
    if (vItems.MaxID() != 0) FCallID = vItems.MaxID();
}

std::unique_ptr<TCallItems> TApp::EnumCalls() {
    auto items = std::make_unique<TCallItems>();
    EnumCalls(*items);
    return items;
}

std::string TApp::NewsLine(const std::string& vText) const {
    if (FNewsFormat.empty()) return vText;
    std::string line;
    for (const char c : FNewsFormat)
        if (c == '#')
            line += vText;
        else
            line += c;
    return line;
}

void TApp::LoadNews(TRealTimeMarquee& vMarquee) {
    std::vector<std::string> lines;
    std::unique_ptr<TkvcSQLCommand> command =
        FTransaction->CreateCommand("select * \n"
                                    "from \"NewsData\"\n"
                                    "where \"NsdGuid\" = 'Agenda' and \"NsdIsActive\"\n"
                                    "order by  \"NsdPriority\" desc, \"NsdID\" desc");
    for (bool row = command->Execute(true) && !command->Done(); row; row = command->Next() && !command->Done())
        lines.push_back(NewsLine(kvFields::ReadAsString(command->Fields()->FieldByName("NsdText"))));
    if (lines.empty()) return;
    TMarqueeUpdate update(vMarquee.Items());
    vMarquee.Items().Clear();
    for (const std::string& line : lines)
        vMarquee.Items().Add(line, msPlainText);
}

void TApp::Speak(const std::string& vText) {
    const std::string chime = pmu::ExePath() + "vqcall.wav";
    std::error_code failed;
    if (std::filesystem::exists(chime, failed)) prmControls::Play(chime, false, true);
    TAcapelaEngine& engine = AcapelaEngine();
    if (engine.Active()) {
        engine.Speak(vText);
        if (FDoubleCall) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            engine.Speak(vText);
        }
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
}

TApp& App() {
    static TApp app;
    return app;
}
