#pragma once

// The data-sync screens' bases and the controls with which they pick a row
// of a sync table: the form bases (their texts under "Syncplug"; the report
// forms keep the report forms' "Reports"), look-ups over the points of the
// outside Firebird POS and of the own POS, and the boxes of the two
// families' entry kinds, whose selected tag is a report's kind (0: any).

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <string>

class TdasDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TdasDBForm"; }

protected:
    std::string SupportLangSource() override { return "Syncplug"; }
};

class TdasForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TdasForm"; }

protected:
    std::string SupportLangSource() override { return "Syncplug"; }
};

class TdasReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TdasReportForm"; }
};

// The synchronised barcodes (DasBarcodes): each barcode as its code and its
// material's name; the value is the barcode's id. The element filters of the
// element look-up (group, class, subtree, inactive) apply to the barcode's
// material.
class TDasBarcodesEdit : public TvqeElementsEdit {
public:
    TDasBarcodesEdit();
    std::string ClassName() const override { return "TDasBarcodesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    // The look-up's own search of the typed text over code and name.
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    void DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override { return {}; }
};

// The outside points' banks (TrvBanks), an element table.
class TTrvBanksEdit : public TvqeElementsEdit {
public:
    TTrvBanksEdit();
    std::string ClassName() const override { return "TTrvBanksEdit"; }
};

// The outside Firebird points (TrvPoses).
class TTrvPosesEdit : public TvqeLookupEdit {
public:
    TTrvPosesEdit();
    std::string ClassName() const override { return "TTrvPosesEdit"; }
};

// The tills of the outside points (TrvPoints), listed point by point, each
// showing its point's name as its code.
class TTrvPointsEdit : public TvqeLookupEdit {
public:
    TTrvPointsEdit();
    std::string ClassName() const override { return "TTrvPointsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The own points (VqePoses), main points and their sub-points as a tree
// (Leach lchAll); lchRoot offers the main points only.
class TvqePosesEdit : public TvqeLookupEdit {
public:
    TvqePosesEdit();
    std::string ClassName() const override { return "TvqePosesEdit"; }
};

// The main own points only.
class TvqePosBooksEdit : public TvqePosesEdit {
public:
    TvqePosBooksEdit();
    std::string ClassName() const override { return "TvqePosBooksEdit"; }
};

// The own points' tables by key and name (code where the table has one).
#define DAS_TABLE_EDIT(TEdit)                                                                                          \
    class TEdit : public TvqeLookupEdit {                                                                              \
    public:                                                                                                            \
        TEdit();                                                                                                       \
        std::string ClassName() const override { return #TEdit; }                                                      \
    };
DAS_TABLE_EDIT(TVqposPayMunimentsEdit) // VqposPayMuniments: the payment kinds
DAS_TABLE_EDIT(TVqposPmnGroupsEdit)    // CpmnGroups: the payment kinds' groups
DAS_TABLE_EDIT(TVqposRulesEdit)        // VqposRules: the users' rules
DAS_TABLE_EDIT(TVqposTablesEdit)       // VqposTables: the restaurant tables
DAS_TABLE_EDIT(TVqposTblGroupsEdit)    // CtblGroups: the tables' groups
DAS_TABLE_EDIT(TVqposMatPrintersEdit)  // VqposMatPrinters: the kitchen printers
DAS_TABLE_EDIT(TVqposMatGroupsEdit)    // CmatGroups: the material groups
DAS_TABLE_EDIT(TVqposModifiersEdit)    // VqposModifiers: the modifiers
DAS_TABLE_EDIT(TCbokResourcesEdit)     // CbokResources: the booking resources
#undef DAS_TABLE_EDIT

// The registered mobile devices (MobileDevices); with DeviceGuid set, only
// the devices of that kind.
class TdasMobileDevicesEdit : public TvqeLookupEdit {
public:
    TdasMobileDevicesEdit();
    std::string ClassName() const override { return "TdasMobileDevicesEdit"; }
    const std::string& DeviceGuid() const { return FDeviceGuid; }
    void SetDeviceGuid(const std::string& Value) { FDeviceGuid = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    std::string FDeviceGuid;
};

// The entry kinds of the outside Firebird POS: an empty item and "none"
// (both tag 0), then the kinds by their names.
class TTrvKindsBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TTrvKindsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The document kinds of the own POS: an empty item (tag 0), then sale,
// sale return, purchase and purchase return (tags 1-4).
class TvqposMunimentsBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TvqposMunimentsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The cash-register device kinds in their registration order: caption the
// kind's title, name its identifier ("CasioVR7000"), which a Casio point
// stores; a stored identifier is matched without regard to letter case.
class TCasioDevicesBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TCasioDevicesBox"; }
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;

protected:
    void DoCreateRuntimeItems() override;
};
