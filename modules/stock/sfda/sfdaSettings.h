#pragma once

// The firm's settings of the drug track-and-trace link (unit stcClasses, in a
// source of its own): which descriptors carry the track-and-trace numbers of
// accounts, materials and bills, from which bill date on bills are reported,
// and the logins of the reporting warehouses. Around them: the action that
// reports a bill kind (GuidToAction) and Process / sfdaProcess, through which
// every call of the service gets a client logged in as a warehouse.
//
// The settings are firm-wide: the JSON profile text is the user option
// "SFDASettings" of user 0 (Registry "UserOption", 0, "SFDASettings"), one
// row however often it is saved.
//
// A login is a JSON object {"Warehouse": number, "GLN": text, "User": text,
// "Pass": text, "IsWarehouse": Boolean}. Its "Pass" is kept enciphered by the
// text cipher under the installation's key (the deployment key file the
// program loads at start): a plain "Pass" written into Logins, or stored by
// an older version, is enciphered as it is read in, and one of the older
// cipher form is enciphered anew when the settings are saved. So Logins
// never shows a password, the stored text holds none in the clear, and a
// password is deciphered only to be handed to a client (LoginPass). Nothing
// here logs a login.

#include "framework/engines/prmJson.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TsfdaApp;

// How a bill is reported, in this order.
enum TsfdaAction : int {
    saNone,
    saPharmacySale,
    saPharmacySaleCancel,
    saDispatch,
    saDispatchCancel,
    saAccept,
    saReturn,
    saTransfer
};

// Receives a client logged in as a warehouse; the client is freed when it returns.
using TsfdaProc = std::function<void(TsfdaApp& vApp)>;

class TsfdaSettings : public TJsonProfile {
public:
    // The user option (of user 0) that holds the settings.
    static constexpr std::string_view OptionName = "SFDASettings";

    TsfdaSettings();
    ~TsfdaSettings() override;
    std::string ClassName() const override { return "TsfdaSettings"; }
    static const TPropTable Table;

    // Loads the stored settings once the object is whole.
    void AfterConstruction() override;

    // The descriptor ("Elements") of a material's GTIN; 0 when none.
    Integer DscGTIN() const { return FDscGTIN; }
    void SetDscGTIN(Integer vValue) { FDscGTIN = vValue; }
    // Bills dated before it are not reported.
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime vValue) { FStartDate = vValue; }
    // The descriptor ("Elements") of an account's GLN.
    Integer DscGLN() const { return FDscGLN; }
    void SetDscGLN(Integer vValue) { FDscGLN = vValue; }
    // The descriptors ("Bills") of the doctor's and the patient's ids.
    Integer DscDoctorID() const { return FDscDoctorID; }
    void SetDscDoctorID(Integer vValue) { FDscDoctorID = vValue; }
    Integer DscNationalID() const { return FDscNationalID; }
    void SetDscNationalID(Integer vValue) { FDscNationalID = vValue; }

    // The logins array as JSON indented by two.
    std::string GetLogins() const;
    std::string Logins() const { return GetLogins(); }
    // Empties the logins, then takes the text's array; a text that is no
    // JSON array leaves none. Plain passwords are enciphered on the way in.
    void SetLogins(const std::string& vText);
    const TJSONArray& LoginsArr() const { return *FLoginsArr; }

    // Reads the stored settings (nothing stored: every setting at its
    // default). A stored text the profile reader refuses raises its error.
    void Load();
    // Writes the profile's text as the user option, every password enciphered
    // under the key in force.
    void Save();
    bool Validate() const { return true; }

    // The "Warehouse" number of every login, in array order (0 for a login without one).
    std::vector<Integer> EnumWarehouses() const;
    // The first login of that warehouse; nullptr when none.
    const TJSONObject* WhrLogin(Integer vWarehouse) const;
    // The "GLN" of that login; empty when there is none.
    std::string WhrGLN(Integer vWarehouse) const;

    // The login's user name and flag ("" and false when missing).
    static std::string LoginUser(const TJSONObject* vLogin);
    static bool LoginIsWarehouse(const TJSONObject* vLogin);
    // The login's password, deciphered; a plain one as it stands. Raises
    // ECipherException for a password enciphered under another key, or
    // changed.
    static std::string LoginPass(const TJSONObject* vLogin);

    // The action that reports a bill of that kind guid (compared exactly).
    static TsfdaAction GuidToAction(bool vIsWarehouse, std::string_view vGuid);

    // Runs vProc with a client logged in as the warehouse, whose TagData is
    // this object. A warehouse without login logs "missing warehouse [%d]"
    // and calls nothing; so does, with its own line, a login whose password
    // cannot be deciphered. An error of vProc passes on, the client freed.
    void Process(Integer vWarehouse, const TsfdaProc& vProc);

private:
    Integer FDscGTIN = 0;
    TDateTime FStartDate;
    Integer FDscGLN = 0;
    Integer FDscDoctorID = 0;
    Integer FDscNationalID = 0;
    std::unique_ptr<TJSONArray> FLoginsArr;
};

namespace stcClasses {

// A new settings object (the stored settings) runs Process and is freed.
void sfdaProcess(Integer vWarehouse, const TsfdaProc& vProc);

} // namespace stcClasses
