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

// The own points (VqePoses), main points and their sub-points as a tree.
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
