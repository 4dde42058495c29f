#pragma once

// What the session's tests share: a firm database with its first
// administrator, and the bag that logs him in.

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"

#include <memory>
#include <string>

namespace vqetest {

// A desktop that holds one key down (0x10 Shift, 0x11 Ctrl) while it is installed.
class TKeyDesktop : public osDesktop::TDefaultDesktop {
public:
    explicit TKeyDesktop(int vKey) : FKey(vKey) {}
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == FKey; }

private:
    int FKey;
};

struct THeldKey {
    explicit THeldKey(int vKey) : Previous(osDesktop::SetDesktop(std::make_shared<TKeyDesktop>(vKey))) {}
    ~THeldKey() { osDesktop::SetDesktop(Previous); }
    std::shared_ptr<osDesktop::IDesktop> Previous;
};

inline constexpr const char* sAdminName = "Manager";
inline constexpr const char* sAdminPassword = "Pa$$w0rd-١٢٣";

// Makes the firm database and its administrator; the administrative connection.
inline std::unique_ptr<TprmPGConnection> MakeFirmWithAdministrator(const TFirmDatabase& vFirm) {
    EXPECT_TRUE(vFirm.Create());
    std::unique_ptr<TprmPGConnection> admin = vFirm.Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = admin->CreateTransaction();
    (void)vqeSessions::CreateFirstAdministrator(*transaction, sAdminName, sAdminPassword);
    return admin;
}

// The connect bag of the firm database for the administrator.
inline std::shared_ptr<IMiscParams> AdministratorParams(const TFirmDatabase& vFirm) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(vFirm.Name));
    params->AddValue("DBHost", TValue::From(vFirm.Db.Host()));
    params->AddValue("DBPort", TValue::From(std::to_string(vFirm.Db.Port())));
    params->AddValue("DBUserName", TValue::From(vFirm.Db.User()));
    params->AddValue("UserName", TValue::From(std::string(sAdminName)));
    params->AddValue("Password", TValue::From(std::string(sAdminPassword)));
    return params;
}

} // namespace vqetest
