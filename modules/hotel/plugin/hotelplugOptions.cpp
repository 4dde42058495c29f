/*
 * Shows the hotel options as eleven pickers and saves them together. One table, HpoFields, pairs
 * each picker with its member of ThtlOptionsValues, and both LoadData and SaveData walk it.
 * Loading happens at start-up, after the base form's own step; saving happens on the button,
 * inside a transaction, and then refreshes the agent's copy. Both take the session's transaction
 * through HpoTransaction, which throws when there is none.
 */
#include "modules/hotel/plugin/hotelplugOptions.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr Integer cHpoWidth = 520;
constexpr Integer cHpoRowHeight = 30;
constexpr Integer cHpoLabelWidth = 190;
// Must equal the number of place calls in the constructor, since the form's height and the
// buttons' top are derived from it.
constexpr Integer cHpoRows = 11;
// 16 + 11 * 30 + 44 = 390.
constexpr Integer cHpoHeight = 16 + cHpoRows * cHpoRowHeight + 44;

// Each picker with the option it holds.
struct THpoField {
    TprmLookupEdit* Edit;
    // A pointer to member: it names which option to use and needs an options object to be read or
    // written through.
    Integer ThtlOptionsValues::*Value;
};

} // namespace

ThotelplugOptionsForm::ThotelplugOptionsForm() {
    vqeDialogControls::Frame(*this, "hotelplugOptionsForm", prmLangs::_(std::string(hotelplugOptions::Caption)),
                             cHpoWidth, cHpoHeight, false);
    Integer row = 0;
    // row is captured by reference and raised once a call, so the order of the calls sets both the
    // position and the tab order: the first picker sits at 8, the eleventh at 8 + 30 * 10 = 308.
    const auto place = [this, &row](TprmLookupEdit& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cHpoLabelWidth);
        vEdit.SetLabelText(prmLangs::_(vLabel));
        vEdit.SetBounds(8, 8 + cHpoRowHeight * row, cHpoWidth - 16, 24);
        vEdit.SetTabOrder(row++);
    };
    place(DueMunimentEdit, "DueMunimentEdit", "نوع فواتير الاستحقاقات");
    DscRoomEdit.IncludeDscGuids({"Bills"});
    place(DscRoomEdit, "DscRoomEdit", "واصفة الغرفة في الفواتير");
    place(DcgRoomsEdit, "DcgRoomsEdit", "مجموعة واصفات الغرف");
    place(DcgGuestsEdit, "DcgGuestsEdit", "مجموعة واصفات النزلاء");
    DcgEscortsEdit.DcgGuid = "Escorts";
    place(DcgEscortsEdit, "DcgEscortsEdit", "مجموعة واصفات المرافقين");
    place(GuestAccountEdit, "GuestAccountEdit", "حساب النزلاء");
    place(InhouseAccountEdit, "InhouseAccountEdit", "حساب الاستخدام الداخلي");
    place(BusinessBookEdit, "BusinessBookEdit", "دفتر حسابات الشركات");
    place(RomStateEdit, "RomStateEdit", "حالة الغرفة الافتراضية");
    place(CheckOutStateEdit, "CheckOutStateEdit", "حالة الغرفة بعد المغادرة");
    place(RomClassEdit, "RomClassEdit", "فئة الغرفة الافتراضية");
    // 16 + 330 = 346, below the last picker, which ends at 332.
    const Integer top = 16 + cHpoRows * cHpoRowHeight;
    vqeScreensLayout::PlaceButton(SaveBtn, this, "SaveBtn", prmLangs::_("حفظ"), {cHpoWidth - 204, top, cHpoWidth - 114, top + 28});
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", prmLangs::_("اغلاق"), {cHpoWidth - 104, top, cHpoWidth - 14, top + 28});
    SaveBtn.OnClick = [this] { SaveData(); };
    CloseBtn.OnClick = [this] { Close(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugOptionsForm::~ThotelplugOptionsForm() {
    // The pickers and buttons are members that die before the base form does, so each is taken off
    // its parent first. A control added to the form belongs in this list too.
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{
             &DueMunimentEdit, &DscRoomEdit, &DcgRoomsEdit, &DcgGuestsEdit, &DcgEscortsEdit, &GuestAccountEdit,
             &InhouseAccountEdit, &BusinessBookEdit, &RomStateEdit, &CheckOutStateEdit, &RomClassEdit, &SaveBtn,
             &CloseBtn})
        control->SetParent(nullptr);
}

void ThotelplugOptionsForm::DoStartUp() {
    ThtlForm::DoStartUp();
    LoadData();
}

namespace {

// The pickers in the order shown, each with the option it holds.
std::vector<THpoField> HpoFields(ThotelplugOptionsForm& vForm) {
    // A new option needs its line here: SaveData starts from a fresh ThtlOptions, so an option
    // missing from this table would be saved with its initial value instead of the stored one.
    return {{&vForm.DueMunimentEdit, &ThtlOptionsValues::DueMuniment},
            {&vForm.DscRoomEdit, &ThtlOptionsValues::DscRoom},
            {&vForm.DcgRoomsEdit, &ThtlOptionsValues::DcgRooms},
            {&vForm.DcgGuestsEdit, &ThtlOptionsValues::DcgGuests},
            {&vForm.DcgEscortsEdit, &ThtlOptionsValues::DcgEscorts},
            {&vForm.GuestAccountEdit, &ThtlOptionsValues::GuestAccount},
            {&vForm.InhouseAccountEdit, &ThtlOptionsValues::InhouseAccount},
            {&vForm.BusinessBookEdit, &ThtlOptionsValues::BusinessBook},
            {&vForm.RomStateEdit, &ThtlOptionsValues::RomState},
            {&vForm.CheckOutStateEdit, &ThtlOptionsValues::CheckOutState},
            {&vForm.RomClassEdit, &ThtlOptionsValues::RomClass}};
}

TkvcSQLTransaction& HpoTransaction() {
    TvqeSession* session = vqeSession();
    // Throwing lets the callers use the reference without a test of their own; LoadData then
    // leaves the pickers untouched and SaveData writes nothing.
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot reach the hotel options: no database session");
    return *session->Transaction();
}

} // namespace

void ThotelplugOptionsForm::LoadData() {
    const ThtlOptions options = ThtlOptions::Create(HpoTransaction());
    // The dot in field.Value binds tighter than the .* operator, so this reads the option that the
    // field points to.
    for (const THpoField& field : HpoFields(*this)) field.Edit->SetData(options.*field.Value);
}

void ThotelplugOptionsForm::SaveData() {
    TkvcSQLTransaction& transaction = HpoTransaction();
    ThtlOptions options;
    for (const THpoField& field : HpoFields(*this)) options.*field.Value = static_cast<Integer>(field.Edit->Data());
    // The lambda runs within this call, so capturing the locals by reference is sound. If the save
    // throws, the lines below are not reached and the agent keeps its former options.
    prmDB::TRExecute(transaction, [&] { options.Save(transaction); });
    // The agent reads the row again at its next use.
    if (ThtlAgent* agent = htlClasses::htlAgent(); agent != nullptr) *agent->Options() = options;
}
