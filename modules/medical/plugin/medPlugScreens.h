#pragma once

// The medical plug-in's small screens: the medical kinds' screen (the kinds
// of the group "Medical": reception, medical service bills and payments,
// prescriptions), and the notice that a medical screen is not ready yet,
// under the name and caption of the seed that opened it. Main thread only.

#include "modules/medical/medDBCtrls.h"

#include "core/screens/vqeManageMuniments.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TmedKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TmedKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Medical"}; }
};

// A screen to come: its seed's caption and a line saying so.
class TmedPendingForm : public TmedForm {
public:
    TmedPendingForm();
    ~TmedPendingForm() override;
    std::string ClassName() const override { return "TmedPendingForm"; }

    TLabel NoticeLabel;

protected:
    void DoParamsChanged() override;
};

// One open notice per seed, not per class.
class TmedPendingSeed : public TprmSingleFormSeed {
public:
    explicit TmedPendingSeed(std::string vName);
    std::string ClassName() const override { return "TmedPendingSeed"; }

protected:
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmedPendingSeed>(Name()); }
};
