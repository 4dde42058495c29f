/*
 * One table pairs each hotel report's name with its caption, report class and parameters' form,
 * and both registrations walk it: RegisterSeeds makes the menu entries, RegisterForms the forms,
 * under the same names. A form's constructors run from the base down, each placing its rows at
 * FRow, counting them and ending with Finish. Gathering climbs the same chain: each
 * DoGatherReportParams calls its base first, then adds to what the base wrote or replaces it. A
 * seed made here also asks for the shipped design before the report runs.
 */
#include "modules/hotel/plugin/hotelplugReports.h"

#include "modules/hotel/reports/htlReports.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmLangs.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <utility>

namespace {

// A row of the table. Name is both the seed's name and the key the form is registered under, so
// the two must not differ.
struct THotelplugReport {
    const char* Name;
    const char* Caption;
    TvqReportClass (*Report)();
    void (*RegisterForm)(const char*);
};

// A function rather than a ready value, so that the table holds plain addresses and no report
// class is made before RegisterSeeds calls it.
template <class TReport> TvqReportClass HotelplugReportOf() {
    return TvqReportClass::Of<TReport>();
}

template <class TForm> void HotelplugRegisterForm(const char* vName) {
    vqClasses::RegisterReportForm<TForm>(vName);
}

// Rows may share a form, as the two booking filter reports do, but not a name: RegisterSeeds and
// RegisterForms skip a name that is already taken.
const THotelplugReport cHotelplugReports[] = {
    {"repBokStates", "حالات الحجوزات", &HotelplugReportOf<TrepBokStates>,
     &HotelplugRegisterForm<ThotelplugBookingsReportForm>},
    {"repBokEntries", "قيود الحجوزات", &HotelplugReportOf<TrepBokEntries>,
     &HotelplugRegisterForm<ThotelplugEntriesReportForm>},
    {"repBokAccEntries", "كشف حساب الحجوزات", &HotelplugReportOf<TrepBokAccEntries>,
     &HotelplugRegisterForm<ThotelplugBookingsReportForm>},
    {"repBokMovement", "حركة الحجوزات", &HotelplugReportOf<TrepBokMovement>,
     &HotelplugRegisterForm<ThotelplugMovementReportForm>},
    {"repRomStates", "حالات الغرف", &HotelplugReportOf<TrepRomStates>,
     &HotelplugRegisterForm<ThotelplugRomStatesReportForm>},
    {"repBokActions", "حركات الحجوزات", &HotelplugReportOf<TrepBokActions>,
     &HotelplugRegisterForm<ThotelplugBookingReportForm>},
    {"repBokVouItems", "سندات الحجوزات", &HotelplugReportOf<TrepBokVouItems>,
     &HotelplugRegisterForm<ThotelplugBookingReportForm>},
    {"rephtlSerials", "سيريالات الفنادق", &HotelplugReportOf<TrephtlSerials>,
     &HotelplugRegisterForm<ThotelplugSerialsReportForm>},
    // The hotel bill kind's print; the guarantees' plug-in may have added it first.
    {"repPrintGurarantee", "طباعة السيريالات", &HotelplugReportOf<TrepPrintGurarantee>,
     &HotelplugRegisterForm<ThotelplugSerialsReportForm>},
    {"rephtlMatBalances", "ارصدة مواد الفنادق", &HotelplugReportOf<TrephtlMatBalances>,
     &HotelplugRegisterForm<ThotelplugReportForm>},
};

// A hotel report's seed: its report takes the shipped design while the firm
// has stored none.
class ThotelplugReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "ThotelplugReportSeed"; }

protected:
    // Without parameters a new set is made. With them the flag is written into the caller's own
    // object, which the caller still sees afterwards.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TvqeReportSeed::DoExecute(params, vResult);
    }
    // The new instance is of this class too, so that it goes on asking for the shipped design;
    // only the name is handed over here.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<ThotelplugReportSeed>(Name()); }
};

} // namespace

// ---- the parameters' forms -----------------------------------------------------------------

ThotelplugReportForm::ThotelplugReportForm() {
    SetName("hotelplugReportForm");
    // Set before Finish, which hands the form's direction to its controls and mirrors them by it.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The dates take row 0, which is why FRow starts at 1 for the derived forms' rows.
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 0);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 0);
    Finish();
}

// The edits are members, destroyed right after this body and before the base's destructor, so this
// is the last place to detach them whole. The derived destructors do the same for their own
// controls, and BeforeDestruction is therefore called once for each level of the chain.
ThotelplugReportForm::~ThotelplugReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&FromDateEdit, &ToDateEdit});
}

void ThotelplugReportForm::Finish() {
    // Sized from the whole row count on each call, so the form grows with every level: the
    // bookings form ends at FRow 5 and the entries form, one row more, at 6. The size must be set
    // before the mirroring below, which measures from ClientWidth.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  vqaPlace::FirstTop + vqaPlace::RowHeight * FRow + 8);
    // The form itself is skipped, as it is the source of the direction given to the others.
    prmCtrls::WalkControlsPostOrder(this, [this](TControl* vControl) {
        if (vControl != this) vControl->SetBiDiMode(BiDiMode());
    });
    // Each form of the chain finishes the form after placing its rows, left
    // to right: right to left only the controls placed since the last finish
    // are turned, so that the base's rows are not turned back.
    if (BiDiMode() == bdRightToLeft) {
        // An unaligned control keeps its distance from the opposite edge: in a client width of
        // 400, one at left 10 and 100 wide moves to 400 - 10 - 100 = 290. Aligned ones only change
        // sides.
        for (Integer i = FTurnedControls; i < ControlCount(); ++i) {
            TControl* control = Controls(i);
            if (control->Align() == alLeft)
                control->SetAlign(alRight);
            else if (control->Align() == alRight)
                control->SetAlign(alLeft);
            else if (control->Align() == alNone)
                control->SetBounds(ClientWidth() - control->Left() - control->Width(), control->Top(),
                                   control->Width(), control->Height());
        }
        Realign();
    }
    // Taken after the turning, as the index where the next level's controls begin. This relies on
    // new controls joining the end of the list.
    FTurnedControls = ControlCount();
}

// Derived forms call this first and may then overwrite the two dates, as the bookings form does.
void ThotelplugReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThtlReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
}

void ThotelplugPeriodBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // The numbers become the items' tags, and the tag, not the position or the translated caption,
    // is what goes into "Period".
    const std::pair<const char*, Integer> periods[] = {
        {"ليلة", 0}, {"اسبوع", 1}, {"شهر", 2}, {"ربع سنة", 3}, {"سنة", 4}};
    for (const auto& [caption, period] : periods)
        (void)Items()->Add(prmLangs::_(caption), std::string(), period);
    // A night is chosen from the start, so that "Period" is 0 when the user leaves the box alone.
    SetItemIndex(0);
}

ThotelplugBookingsReportForm::ThotelplugBookingsReportForm() {
    SetName("hotelplugBookingsReportForm");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, FRow);
    vqaPlace::Labelled(GuestEdit, this, "GuestEdit", nullptr, "النزيل", 1, FRow);
    ++FRow;
    vqaPlace::Labelled(RoomEdit, this, "RoomEdit", nullptr, "الغرفة", 0, FRow);
    vqaPlace::Labelled(BokClassEdit, this, "BokClassEdit", nullptr, "صنف الحجز", 1, FRow);
    ++FRow;
    vqaPlace::Labelled(StateBox, this, "StateBox", nullptr, "حالة الحجز", 0, FRow);
    StateBox.RebuildItems();
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", nullptr, "رمز الحجز", 1, FRow);
    ++FRow;
    // Both ticks are placed in column 0 at half its width, then the second is moved right by that
    // half: with a column of 200 they start 100 apart. The move must come before Finish, which
    // mirrors the final positions.
    vqaPlace::Labelled(ArrivalsChk, this, "ArrivalsChk", nullptr, prmLangs::_("الوصول").c_str(), 0, FRow,
                       vqaPlace::ColumnWidth / 2);
    vqaPlace::Labelled(DeparturesChk, this, "DeparturesChk", nullptr, prmLangs::_("المغادرة").c_str(), 0, FRow,
                       vqaPlace::ColumnWidth / 2);
    DeparturesChk.SetBounds(DeparturesChk.Left() + vqaPlace::ColumnWidth / 2, DeparturesChk.Top(),
                            DeparturesChk.Width(), DeparturesChk.Height());
    vqaPlace::Labelled(InHouseChk, this, "InHouseChk", nullptr, prmLangs::_("المقيمون").c_str(), 1, FRow);
    ++FRow;
    Finish();
}

ThotelplugBookingsReportForm::~ThotelplugBookingsReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &GuestEdit, &RoomEdit, &BokClassEdit, &StateBox, &CodeEdit, &ArrivalsChk,
                      &DeparturesChk, &InHouseChk});
}

void ThotelplugBookingsReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugReportForm::DoGatherReportParams(vParams);
    // The form's dates are the stays' here, not the report's.
    vParams->GetParam("BkstFromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("BkstToDate")->SetAsDateTime(ToDateEdit.AsDate());
    // The base has just written the form's dates here, so they are emptied after its call, not
    // before. With 1 to 5 March typed, the stays' dates hold that range and the report's own hold
    // the default date.
    vParams->GetParam("FromDate")->SetAsDateTime(TDateTime());
    vParams->GetParam("ToDate")->SetAsDateTime(TDateTime());
    vParams->GetParam("BkstAccount")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    vParams->GetParam("BkstGuest")->SetAsInteger(static_cast<Integer>(GuestEdit.Data()));
    vParams->GetParam("BkstRoom")->SetAsInteger(static_cast<Integer>(RoomEdit.Data()));
    vParams->GetParam("BkstBokClass")->SetAsInteger(static_cast<Integer>(BokClassEdit.Data()));
    // The chosen item's tag, not its position in the list.
    vParams->GetParam("BkstState")->SetAsInteger(StateBox.SelectedTag());
    // Trimmed, so that a code of blanks alone counts as an empty one.
    vParams->GetParam("BokCode")->SetAsString(rtl::Trim(CodeEdit.Text()));
    vParams->GetParam("BokArrivals")->SetAsBoolean(ArrivalsChk.Checked());
    vParams->GetParam("BokDepartures")->SetAsBoolean(DeparturesChk.Checked());
    vParams->GetParam("BokInHouse")->SetAsBoolean(InHouseChk.Checked());
}

ThotelplugEntriesReportForm::ThotelplugEntriesReportForm() {
    SetName("hotelplugEntriesReportForm");
    vqaPlace::Labelled(CancelledChk, this, "CancelledChk", nullptr, prmLangs::_("مع الملغاة").c_str(), 0, FRow);
    ++FRow;
    Finish();
}

ThotelplugEntriesReportForm::~ThotelplugEntriesReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&CancelledChk});
}

// All the booking filters are gathered first, with the report's own dates already emptied there.
void ThotelplugEntriesReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugBookingsReportForm::DoGatherReportParams(vParams);
    // Unticked writes 0 rather than leaving the parameter out.
    vParams->GetParam("BkenState")->SetAsInteger(CancelledChk.Checked() ? -1 : 0);
}

ThotelplugMovementReportForm::ThotelplugMovementReportForm() {
    SetName("hotelplugMovementReportForm");
    vqaPlace::Labelled(PeriodBox, this, "PeriodBox", nullptr, "الفترة", 0, FRow);
    // Runs DoCreateRuntimeItems's filling with the box already on the form; the gathering reads
    // the selected tag from these items.
    PeriodBox.RebuildItems();
    vqaPlace::Labelled(HideZeroChk, this, "HideZeroChk", nullptr, prmLangs::_("اخفاء الحسابات الصفرية").c_str(), 1,
                       FRow);
    ++FRow;
    Finish();
}

ThotelplugMovementReportForm::~ThotelplugMovementReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PeriodBox, &HideZeroChk});
}

void ThotelplugMovementReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugBookingsReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Period")->SetAsInteger(PeriodBox.SelectedTag());
    vParams->GetParam("HideZeroAccounts")->SetAsBoolean(HideZeroChk.Checked());
}

// Built on the plain dates form, not the bookings one, so "FromDate" and "ToDate" reach the report
// as typed.
ThotelplugRomStatesReportForm::ThotelplugRomStatesReportForm() {
    SetName("hotelplugRomStatesReportForm");
    vqaPlace::Labelled(RoomEdit, this, "RoomEdit", nullptr, "الغرفة", 0, FRow);
    vqaPlace::Labelled(RomStateEdit, this, "RomStateEdit", nullptr, "حالة الغرفة", 1, FRow);
    ++FRow;
    Finish();
}

ThotelplugRomStatesReportForm::~ThotelplugRomStatesReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&RoomEdit, &RomStateEdit});
}

void ThotelplugRomStatesReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("RmdtRoom")->SetAsInteger(static_cast<Integer>(RoomEdit.Data()));
    vParams->GetParam("RmdtState")->SetAsInteger(static_cast<Integer>(RomStateEdit.Data()));
}

ThotelplugBookingReportForm::ThotelplugBookingReportForm() {
    SetName("hotelplugBookingReportForm");
    vqaPlace::Labelled(BookingEdit, this, "BookingEdit", nullptr, "الحجز", 0, FRow);
    ++FRow;
    Finish();
}

ThotelplugBookingReportForm::~ThotelplugBookingReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&BookingEdit});
}

void ThotelplugBookingReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugReportForm::DoGatherReportParams(vParams);
    // Passed in 64 bits, while the other look-ups' keys are narrowed to Integer.
    vParams->GetParam("BokID")->SetAsInt64(BookingEdit.Data());
}

ThotelplugSerialsReportForm::ThotelplugSerialsReportForm() {
    SetName("hotelplugSerialsReportForm");
    vqaPlace::Labelled(SerialEdit, this, "SerialEdit", nullptr, "السيريال", 0, FRow);
    ++FRow;
    Finish();
}

ThotelplugSerialsReportForm::~ThotelplugSerialsReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&SerialEdit});
}

void ThotelplugSerialsReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    ThotelplugReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Serial")->SetAsString(rtl::Trim(SerialEdit.Text()));
}

// ---- the seeds ------------------------------------------------------------------------------------

void hotelplugReports::RegisterSeeds(TSeedItems* vSeeds, const char* vParent) {
    // Without a seed list nothing is registered, and no error is raised.
    if (vSeeds == nullptr) return;
    // The submenu is made only once, so a second call adds neither it nor its reports again. The
    // reports below name it as their parent.
    if (vSeeds->Find(ReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, ReportsMenu, "تقارير الفنادق", std::string(vParent),
                                                      TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    for (const THotelplugReport& report : cHotelplugReports) {
        // A seed already registered under the name stays as it is, with its own caption, parent
        // and rights; the report class is not asked for then.
        if (vSeeds->Find(report.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<ThotelplugReportSeed>(vSeeds, report.Name, report.Report());
        seed->SetCaption(report.Caption);
        seed->SetParent(ReportsMenu);
        // Every report here shares this one privilege; there is none for a single report.
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

// Judged apart from the seeds: a report whose seed was registered elsewhere, such as the print,
// still gets its form from here if the name has none.
void hotelplugReports::RegisterForms() {
    for (const THotelplugReport& report : cHotelplugReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr) report.RegisterForm(report.Name);
}
