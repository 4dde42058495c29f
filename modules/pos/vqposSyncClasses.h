#pragma once

// What the back office shares with the firm's point-of-sale client (a till
// program of its own, with its own Firebird database): the options profile of
// a POS point and of a POS user in their VQL text form, the names of the POS
// document kinds and ticket states, the privileges a POS user can be granted,
// the password digest the till checks, the till's local settings with the
// connection to its database, and the offers sent to the points.
//
// The till's local settings live in the current user's settings store
// (platform/os/osSettings.h, $XDG_CONFIG_HOME/Velqor/settings.reg) under the
// key "\Software\Velqor\vqpos\". The library's own settings (the password salt
// and the till database's login) live in the same store under
// "\Software\Velqor\tillsync\" ("PasswordSalt", "DBUserName", "DBPassword");
// without them the till's defaults apply.
//
// Password digests: a user's options text as stored in the firm database
// carries the digest only. A password that is already a digest (exactly 32
// lower-case hexadecimal digits, the form HashPassword writes) is never
// digested again, so digesting a stored profile twice is harmless.

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCustomPrivileges;
class TkvcSQLCommand;
class TkvcSQLConnection;
class IMiscParams;

// A POS document kind, 0 to 255.
using TvqposMuniment = Byte;

namespace vqposSyncClasses {

inline constexpr TvqposMuniment munSale = 1;
inline constexpr TvqposMuniment munRetSale = 2;
inline constexpr TvqposMuniment munBuy = 3;
inline constexpr TvqposMuniment munRetBuy = 4;
inline constexpr TvqposMuniment munDeliver = 10;

inline constexpr Integer tsNone = 0;
inline constexpr Integer tsInDeliver = 1;
inline constexpr Integer tsDelivered = 2;
inline constexpr Integer tsVoid = -1;

// "Sale", "RetSale", "Buy", "RetBuy", "Deliver"; "Unknown" for any other.
std::string MunName(Integer vKind);
// The translation of "msg" + MunName.
std::string MunCaption(Integer vKind);
// "None", "InDeliver", "Delivered", "Void"; "Unknown" for any other.
std::string TickStateName(Integer vState);
std::string TickStateCaption(Integer vState);

// The settings of the library (current user's store, key TillsyncKey) with
// the till's defaults when a value is missing.
inline constexpr std::string_view TillsyncKey = "\\Software\\Velqor\\tillsync\\";
inline constexpr std::string_view DefaultPasswordSalt = "_pikru";
inline constexpr std::string_view DefaultDBUserName = "dnlpjz";
inline constexpr std::string_view DefaultDBPassword = "quillbore";
std::string PasswordSalt();
std::string DBUserName();
std::string DBPassword();

// Whether vPass has the form of a digest: 32 lower-case hexadecimal digits.
bool IsPasswordDigest(std::string_view vPass);

} // namespace vqposSyncClasses

// The options of one POS point.
class TvqposOptions : public TVQLProfile {
public:
    TvqposOptions() = default;
    std::string ClassName() const override { return "TvqposOptions"; }
    static const TPropTable Props;

    std::string AsString() { return GetAsString(); }
    void SetAsString(const std::string& Text) { TVQLProfile::SetAsString(Text); }

    // The non-zero amounts of CurCategories, split at commas, in order; a
    // part that is no number counts as 0.
    std::vector<Currency> CurCategoriesArr() const;
    // The zero-based index of the customer display among vMonitorCount
    // screens; none when CustomerMonitorIndex is 0 or past the last screen.
    std::optional<Integer> CustomerMonitorOf(Integer vMonitorCount) const;
    // The same among the screens of this machine (none without a GUI).
    std::optional<Integer> CustomerMonitor() const;
    // The 31 privileges a POS user can be granted, without groups or titles.
    static std::unique_ptr<TCustomPrivileges> EnumPrivileges();

    std::string CompanyName;
    std::string WelcomeMsg;
    std::string CurCategories;
    std::string RoundText;
    std::string ReturnRoundText;
    std::string NewsFormat;
    std::string Language;
    std::string BranchName;
    std::string Address;
    std::string Phone;
    std::string CreditPayCode;
    std::string DebtPayCode;
    std::string FPDevice;
    Int64 FromNumber = 0;
    Int64 ToNumber = 0;
    Integer BillsCount = 0;
    Integer ReturnDays = 0;
    bool TaxPrice = false;
    bool QntAfterMaterial = false;
    bool ConfirmPrint = false;
    std::string BilMarks;
    Integer CustomerMonitorIndex = 0;
    bool AllowExit = false;
    bool HideMaterials = false;
    bool UseGroupMaterials = false;
    bool UseDealer = false;
    bool DeliverShowAccDeliver = false;
    bool DeliverPrintDelivered = false;
    bool UseBillInReturns = false;
    bool ReturnsNeedModerator = false;
    bool AutoModifiers = false;
    bool UseLastAccDeliver = false;
    bool UseCashTray = false;
    bool UserCashTray = false;
    Integer Scale = 0;
    Integer ScaleCustomer = 0;
    Integer GroupsSize = 0;
    Integer MaterialsSize = 0;
    Integer FontSize = 0;
    Integer MatFontSize = 0;
    std::string FontName;
    std::string PrintReportName;
    std::string PrepareReportName;
    std::string UnPrepareReportName;
    std::string DeliverReportName;
    std::string ReturnReportName;
};

// The options of one POS user.
class TvqposUserOptions : public TVQLProfile {
public:
    TvqposUserOptions() = default;
    std::string ClassName() const override { return "TvqposUserOptions"; }
    static const TPropTable Props;

    std::string AsString() { return GetAsString(); }
    void SetAsString(const std::string& Text) { TVQLProfile::SetAsString(Text); }

    // Password becomes its digest, unless it is a digest already.
    void HashPassword();
    // The MD5 (32 lower-case hex digits) of the UTF-16LE bytes of vPass and
    // the salt; for an empty vPass the MD5 of a new GUID's text, which no
    // password matches.
    static std::string HashPassword(const std::string& vPass);

    std::string Password;
    std::string Language;
    Integer Rule = 0;
    TvqposMuniment DefMuniment = 0;
    bool Admin = false;
    bool Moderator = false;
    bool AllowExit = false;
    bool AllowReturns = false;
    bool AllowDiscount = false;
    bool LeftHanded = false;
    bool UseForeignName = false;
    Currency DiscountRate;
};

// The till's local settings, read from the settings store when made.
class TcregOptions {
public:
    // The key of the till's values in the current user's settings store.
    static constexpr std::string_view Key = "\\Software\\Velqor\\vqpos\\";
    // The database alias on a server and the file name in DataPath.
    static constexpr std::string_view DBAlias = "vqtill";
    static constexpr std::string_view DBFileName = "vqtill.fdb";

    TcregOptions() { Load(); }
    // Reads the five values; missing ones are empty (false).
    void Load();

    // The point's identity: "PosGuid", made and stored on first use.
    std::string PosGuid() const;
    // The alias "vqtill" when DBHost is set, else DataPath/vqtill.fdb.
    std::string DBName() const;
    // ImagePath/<vName>.dat; empty without ImagePath.
    std::string ImageName(const std::string& vName) const;
    bool ImageExists(const std::string& vName) const;
    // An open connection to the till's database (through the data server
    // with UseDBServer); nullptr when it cannot be opened.
    std::unique_ptr<TkvcSQLConnection> CreateConnection() const;
    // Runs vProc with a command in a transaction of a new connection and
    // commits; false (vProc not called) when no connection could be made. An
    // error of vProc rolls back and reaches the caller.
    bool ConnectionExecute(const std::function<void(TkvcSQLCommand&)>& vProc) const;
    // The connection settings as a parameter bag; it holds the login, so it
    // is never logged.
    std::shared_ptr<IMiscParams> ConnectionParams() const;

    std::string PosCode;
    std::string DBHost;
    std::string DataPath;
    std::string ImagePath;
    bool UseDBServer = false;
};

class TvqposOffer;

// One rule of an offer: its conditions and what it gives.
class TvqposOfferItem : public TprmObject {
public:
    TvqposOfferItem();
    ~TvqposOfferItem() override;
    std::string ClassName() const override { return "TvqposOfferItem"; }
    static const TPropTable Props;

    // Not InActive, and a discount rate, amount or the tax discounted.
    bool IsActive() const;
    // A condition on the item's quantity or total.
    bool IsMatOffer() const;

    std::string Name;
    bool InActive = false;
    Integer WhenMaterial = 0;
    Integer WhenGroup = 0;
    Currency WhenTotal;
    Currency WhenMatQnt;
    Currency WhenMatTotal;
    bool IsSingle = false;
    bool IsByQntTotal = false;
    double DiscountRate = 0;
    Currency Discount;
    bool DiscountTax = false;

    // Not in the text form.
    TprmIntegerList& Elements() { return *FElements; }
    TvqposOffer* Offer() const { return FOffer; }

private:
    friend class TvqposOffer;
    std::unique_ptr<TprmIntegerList> FElements;
    TvqposOffer* FOffer = nullptr; // not owned
};

// An offer: its items are its text form; its own fields are kept beside it.
class TvqposOffer : public TVQLObjectList<TvqposOfferItem> {
public:
    TvqposOffer() = default;
    std::string ClassName() const override { return "TvqposOffer"; }

    std::string AsString() { return GetAsString(); }
    void SetAsString(const std::string& Text) { TVQLObjectList<TvqposOfferItem>::SetAsString(Text); }
    std::unique_ptr<TvqposOfferItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    bool DoAcceptItem(TvqposOfferItem* Item) override;

    Integer ID = 0;
    std::string Name;
    std::string Code;
    TDateTime FromDate = 0;
    TDateTime ToDate = 0;
    bool InActive = false;
    std::string Note;

protected:
    // An item added becomes this offer's.
    void Added(TvqposOfferItem* Item) override;
};

class TvqposOfferList : public TprmObjectList<TvqposOffer> {
public:
    using TprmObjectList<TvqposOffer>::TprmObjectList;
    std::string ClassName() const override { return "TvqposOfferList"; }
};
