// The log-in dialog that names the database.

#include "core/users/vqDBUserPass.h"

#include "framework/engines/prmEngines.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

// Shows a log-in dialog that also names the database and the server. The constructor lays out the
// inherited heading, edits and buttons around its own picture and two labels; DBSelectUserPass
// fills them from the parameter bag and leaves the dialog's run and its answer to the inherited
// Execute.
TvqDBUserPassForm::TvqDBUserPassForm()
    : FImage1(std::make_unique<TImage>()), FDBNameLbl(std::make_unique<TprmLabel>()),
      FDBHostLbl(std::make_unique<TprmLabel>()) {
    SetName("vqDBUserPassForm");
    SetClientSize(520, 250);
    FImage1->SetName("Image1");
    FImage1->SetParent(this);
    FImage1->SetBounds(16, 12, 48, 48);
    FImage1->SetCenter(true);
    const std::string keys = prmEngines::AppRes()->Path() + "Pictures/Keys.png";
    std::error_code error;
    // The overload with an error code answers false for a path that can't be examined, where the
    // other one would throw and keep the dialog from opening.
    if (std::filesystem::is_regular_file(keys, error)) {
        TPicture picture;
        picture.LoadFromFile(keys);
        FImage1->SetPicture(picture);
    }
    // Doubles the size the base class gave, for example 9 to 18, so it may run only once per form.
    UserPassLbl()->Font().SetSize(UserPassLbl()->Font().Size() * 2);
    UserPassLbl()->SetBounds(76, 12, 428, 48);

    const std::pair<TprmLabel*, const char*> labels[] = {{FDBNameLbl.get(), "DBNameLbl"},
                                                         {FDBHostLbl.get(), "DBHostLbl"}};
    // The labels land at 72 and 102; the second ends at 126, just above the user name edit at 136.
    // A third label would need the controls below moved down.
    Integer top = 72;
    for (const auto& [label, name] : labels) {
        label->SetName(name);
        label->SetParent(this);
        label->SetLabelStyle(elsLabel);
        label->SetLabelWidth(90);
        label->SetLayout(tlCenter);
        label->SetBounds(16, top, 488, 24);
        top += 30;
    }
    FDBNameLbl->SetLabelText("اسم البيانات");
    FDBHostLbl->SetLabelText("المخدم");
    UserNameEdit()->SetBounds(16, 136, 488, 24);
    PasswordEdit()->SetBounds(16, 168, 488, 24);
    OKButton()->SetBounds(16, 208, 100, 28);
    CancelButton()->SetBounds(124, 208, 100, 28);
    // Stands last because the bounds above are written for one reading direction and must be final
    // before they are mirrored.
    MirrorForReading();
}

TvqDBUserPassForm::~TvqDBUserPassForm() = default;

namespace vqDBUserPass {

bool DBSelectUserPass(std::string& vUserName, std::string& vPassword, const std::shared_ptr<IMiscParams>& vParams) {
    // A caller without a bag gets an empty one, so Execute can take a reference in every case.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    auto text = [&params](std::string_view Name) {
        // The existence test comes first, so a missing parameter reads as "" and GetParam is never
        // asked for it.
        return params->IsExist(Name) ? params->GetParam(Name)->GetAsString() : std::string();
    };
    auto* form = TprmForm::CreateAs<TvqDBUserPassForm>();
    form->DBHostLbl()->SetCaption(text("DBHost"));
    form->UserNameEdit()->SetText(text("UserName"));
    // With no "DBCaption", a "DBName" of "sales" is shown as "SALES". The user name edit above is
    // filled from the bag, not from vUserName.
    form->DBNameLbl()->SetCaption(pmpUtils::Coalesce({text("DBCaption"), rtl::AnsiUpperCase(text("DBName"))}));
    return form->Execute(vUserName, vPassword, *params);
}

} // namespace vqDBUserPass
