#pragma once

// The hotel's cards of the plug-in: the hotels and their rooms ("htlRooms",
// one tree of "Hotels": a hotel is a book, a room a leaf under it with its
// class and state; opened with an "ID" it shows that row), the guests
// ("htlGuests": name, code, the account they are charged to, birthday,
// agency); the room states ("htlRomStates": name,
// colour, whether a room in the state may be registered or checked in,
// note) and the room classes ("htlRomClasses": name, code, base price in the
// local currency, note) and the booking classes ("htlBokClasses": name, the
// service a stay's nights are billed as, note) and the services a stay is
// billed as ("htlServices", of "viewMatServices": name, code, the revenue
// account, income or expense, price, and the class whose taxes its bills
// carry), each a card of its table whose new rows take the
// database's next id. Main thread only; statements run on the session's
// transaction.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/services/srvDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include <string>

namespace hotelplugCards {

inline constexpr const char* RomStatesSeed = "htlRomStates";
inline constexpr const char* RomClassesSeed = "htlRomClasses";
inline constexpr const char* BokClassesSeed = "htlBokClasses";
inline constexpr const char* RoomsSeed = "htlRooms";
inline constexpr const char* GuestsSeed = "htlGuests";
inline constexpr const char* ServicesSeed = "htlServices";

} // namespace hotelplugCards

class ThotelplugRomStatesCardForm : public ThtlDBForm {
public:
    ThotelplugRomStatesCardForm();
    ~ThotelplugRomStatesCardForm() override;
    std::string ClassName() const override { return "ThotelplugRomStatesCardForm"; }

    TvqeDBEdit NameEdit;
    TprmDBColorComboBox ColorBox;
    TvqeDBCheckBox DenyRegisterChk;
    TvqeDBCheckBox DenyCheckInChk;
    TvqeDBEdit NoteEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class ThotelplugRomClassesCardForm : public ThtlDBForm {
public:
    ThotelplugRomClassesCardForm();
    ~ThotelplugRomClassesCardForm() override;
    std::string ClassName() const override { return "ThotelplugRomClassesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBNumberEdit PriceEdit;
    TvqeDBEdit NoteEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class ThotelplugBokClassesCardForm : public ThtlDBForm {
public:
    ThotelplugBokClassesCardForm();
    ~ThotelplugBokClassesCardForm() override;
    std::string ClassName() const override { return "ThotelplugBokClassesCardForm"; }

    TvqeDBEdit NameEdit;
    TMatServicesEdit ServiceEdit;
    TvqeDBEdit NoteEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class ThotelplugRoomsCardForm : public ThtlDBForm {
public:
    ThotelplugRoomsCardForm();
    ~ThotelplugRoomsCardForm() override;
    std::string ClassName() const override { return "ThotelplugRoomsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    THotelsEdit ParentEdit;
    TvqeDBCheckBox IsBookChk;
    ThtlRomClassesEdit RomClassesEdit;
    ThtlRomStatesEdit RomStatesEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class ThotelplugGuestsCardForm : public ThtlDBForm {
public:
    ThotelplugGuestsCardForm();
    ~ThotelplugGuestsCardForm() override;
    std::string ClassName() const override { return "ThotelplugGuestsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqaAccountsEdit AccountEdit;
    TvqeDBDateEdit BirthdayEdit;
    TvqeDBCheckBox IsAgencyChk;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class ThotelplugServicesCardForm : public ThtlDBForm {
public:
    ThotelplugServicesCardForm();
    ~ThotelplugServicesCardForm() override;
    std::string ClassName() const override { return "ThotelplugServicesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqaAccountsEdit SrvAccEdit;
    TSrvTypeBox DirectionBox;
    TvqeDBNumberEdit PriceEdit;
    TMatClassesEdit ClassEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};
