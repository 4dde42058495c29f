#pragma once

// What the data-sync plug-in puts in the client's menu "تبادل البيانات", in
// one table: the outside points', Aldelo, Casio, the own points' and the
// mobile devices' menus, their cards, syncs, reports and tools, and the
// replication actions. A screen still to come opens a placeholder form under
// its seed's name and caption.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsSeeds.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSeedItems;
class IMiscParams;

// The window a seed opens until its screen comes: the seed's caption, and
// a line saying so.
class TdasPlaceholderForm : public TdasForm {
public:
    TdasPlaceholderForm();
    ~TdasPlaceholderForm() override;
    std::string ClassName() const override { return "TdasPlaceholderForm"; }
    // The device kind the form was opened for ("" for none).
    std::string DeviceGuid();

    TLabel NoteLbl;

protected:
    void DoParamsUpdated() override;
};

// One window per seed: an open placeholder serves only the seed that opened it.
class TdasPlaceholderSeed : public TprmSingleFormSeed {
public:
    explicit TdasPlaceholderSeed(std::string vName);
    std::string ClassName() const override { return "TdasPlaceholderSeed"; }

protected:
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TdasPlaceholderSeed>(Name()); }
};

// The mobile devices' card for one kind of device (DeviceGuid): each kind
// keeps its own open card, the kinds compared without regard to case.
class TdasMobileDevicesFormSeed : public TdasPlaceholderSeed {
public:
    explicit TdasMobileDevicesFormSeed(std::string vName);
    std::string ClassName() const override { return "TdasMobileDevicesFormSeed"; }
    const std::string& DeviceGuid() const { return FDeviceGuid; }
    void SetDeviceGuid(const std::string& Value) { FDeviceGuid = Value; }
    void Assign(const TSeedItem& Source) override;

protected:
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override;
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TdasMobileDevicesFormSeed>(Name()); }

private:
    std::string FDeviceGuid;
};

namespace dasSeedsTable {

// The plug-in's seeds in their order; a seed of a name already held is not
// made again.
void InitSeeds(TSeedItems* vItems);

// The replication actions, administrators only, each after the user agrees:
// the open firm database becomes a replication master; a master makes a
// slave database ("<name>_Slave" proposed in the connection dialog).
void MakeMasterDB(TSeedItem* vSender, const std::shared_ptr<IMiscParams>& vParams);
void CreateSaleDB(TSeedItem* vSender, const std::shared_ptr<IMiscParams>& vParams);

// The questions the two actions ask first.
inline constexpr const char* MakeMasterQuestion = "syncplug->msgMakeMasterDB";
inline constexpr const char* CreateSlaveQuestion = "syncplug->msgCreateSlaveDB";

} // namespace dasSeedsTable
