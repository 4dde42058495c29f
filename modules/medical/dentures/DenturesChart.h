#pragma once

// The dental chart (part of the unit Dentures; kept apart from Dentures.h so
// that the units that only read the teeth table stay free of the toolkit):
// the treatments recorded on each of the 32 chart positions and
// TCustomDentures, the drawn chart of both jaws. The chart is 16 columns by
// 2 rows of cells 45 × 201 pixels (720 × 402): the upper jaw in the top row
// from the patient's upper right third molar, the lower jaw below. Each
// tooth marks its treatments with 16 × 16 icons in two columns of six
// places, at the top of an upper cell and 102 pixels above the bottom of a
// lower one. The chart knows no database: the data-aware chart fills it.
// Main thread only.

#include "modules/medical/dentures/Dentures.h"

#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmClassesLists.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The kinds of dental treatment; the names are also the names of their
// icons and, translated under "medicals", their captions.
enum TdntTreatmentClass : int {
    dtcCrown,
    dtcBridge,
    dtcOdontectomy,
    dtcProsthetic,
    dtcRoot,
    dtcInlay,
    dtcGingiva,
    dtcPeak,
    dtcOrthodontic,
    dtcPegs,
    dtcCardi,
    dtcOther
};
const TTypeInfo* RttiEnumTypeInfo(TdntTreatmentClass);
inline constexpr Integer dntTreatmentClassCount = 12;

using TdntTreatmentClassArray = std::array<TKeyRec, dntTreatmentClassCount>;

struct TdntTreatmentInfo {
    bool Active = false;
    TColor Color = clNone;
};
using TdtrKeyArray = std::array<TdntTreatmentInfo, dntTreatmentClassCount>;

// For each class its translated caption in Name, the rest cleared.
void BuilddntTreatmentClassArray(TdntTreatmentClassArray& vArray);

class TTooth;
class TTeeth;

// One treatment of a tooth; the tooth's list owns it.
class TdntTreatment : public TObject {
public:
    // A new treatment appended to vTooth's treatments, which own it.
    static TdntTreatment* Create(TTooth& vTooth, TdntTreatmentClass vClass, Int64 vID, std::string vName,
                                 TColor vColor);
    std::string ClassName() const override { return "TdntTreatment"; }

    TTooth& Tooth() const { return FTooth; }
    const std::string& Name() const { return FName; }
    TColor Color() const { return FColor; }
    // The service bill of the treatment (a 64-bit id).
    Int64 ID() const { return FID; }
    TdntTreatmentClass TrtClass() const { return FClass; }

private:
    TdntTreatment(TTooth& vTooth, TdntTreatmentClass vClass, Int64 vID, std::string vName, TColor vColor)
        : FTooth(vTooth), FName(std::move(vName)), FColor(vColor), FID(vID), FClass(vClass) {}

    TTooth& FTooth;
    std::string FName;
    TColor FColor;
    Int64 FID;
    TdntTreatmentClass FClass;
};

// The treatments of one tooth in the order they were added.
class TTreatments {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TdntTreatment* Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)).get(); }
    void Clear() { FItems.clear(); }
    TdntTreatment* Add(std::unique_ptr<TdntTreatment> vTreatment);
    // Every class inactive in clNone, then each treatment in order marks
    // its class active in its colour: the last of a class wins.
    TdtrKeyArray BuildKeyArray() const;

private:
    std::vector<std::unique_ptr<TdntTreatment>> FItems;
};

// One chart position with its treatments.
class TTooth : public TObject {
public:
    TTooth(TTeeth& vTeeth, TToothIndex vIndex) : FTeeth(vTeeth), FToothIndex(vIndex) {}
    std::string ClassName() const override { return "TTooth"; }

    TTeeth& Teeth() const { return FTeeth; }
    TTreatments& Treatments() { return FTreatments; }
    const TTreatments& Treatments() const { return FTreatments; }
    bool IsLactic() const { return FIsLactic; }
    void SetIsLactic(bool vValue) { FIsLactic = vValue; }
    TToothIndex ToothIndex() const { return FToothIndex; }
    // The primary slot (position + 32) when marked primary, else the position.
    TToothID ToothID() const { return FIsLactic ? FToothIndex + 32 : FToothIndex; }
    // A copy of the teeth table's entry of ToothID.
    TToothData Data() const;
    // The tooth's cell: 45 × 201 at column (position - 1) mod 16, row (position - 1) div 16.
    TRect ClientRect() const;
    bool IsUpper() const { return FToothIndex <= 16; }
    // The 16 × 16 place of a class's icon in the cell.
    TRect TreatmentRect(TdntTreatmentClass vClass) const;
    // Each active class's icon, in class order.
    void Paint(TCanvas& vCanvas) const;
    // The class's icon of the 16-pixel list at its place (the chart's own
    // when the program has none of the class's name): as it is for clNone,
    // else only its pure-red pixels, in vColor.
    void PaintTreatment(TCanvas& vCanvas, TdntTreatmentClass vClass, TColor vColor) const;

private:
    TTeeth& FTeeth;
    TTreatments FTreatments;
    bool FIsLactic = false;
    TToothIndex FToothIndex;
};

// The 32 positions in order and the teeth table.
class TTeeth {
public:
    static constexpr Integer Count = 32;
    TTeeth();

    // The tooth at position 1..32.
    TTooth& Items(TToothIndex vIndex) const { return *FTeeth.at(static_cast<size_t>(vIndex - 1)); }
    const TTeethArray& TeethArray() const { return FTeethArray; }
    void ClearTreatments();

private:
    std::vector<std::unique_ptr<TTooth>> FTeeth;
    TTeethArray FTeethArray;
};

class QImage;

namespace Dentures {
// The chart's own drawing of both jaws (720 × 402), used when the program
// has no picture of its own: the 32 teeth, each in its cell with its FDI
// number, crowns towards the bite between the jaws, the gums over the
// roots, and the icons' places left white. Drawn once per process.
const QImage& TeethPicture();
// The chart's own icon of a class (16 × 16, transparent round it), used
// when the program has no icon of the class's name: the part a treatment's
// colour paints is pure red, the rest dark lines.
const QImage& TreatmentIcon(TdntTreatmentClass vClass);
} // namespace Dentures

class TCustomDentures;
using TOnToothChanged = std::function<void(TCustomDentures* Sender, TToothIndex vIndex, TTooth& vTooth)>;

class TCustomDentures : public TprmCustomControl {
public:
    static constexpr Integer DentureWidth = 720;
    static constexpr Integer DentureHeight = 402;
    static constexpr Integer CellWidth = 45;
    static constexpr Integer CellHeight = 201;

    TCustomDentures();
    std::string ClassName() const override { return "TCustomDentures"; }

    TTeeth& Teeth() { return FTeeth; }
    TToothIndex ToothIndex() const { return FToothIndex; }
    // Selects a position: the old and the new cells are repainted and the
    // change told; nothing for the current one.
    void SetToothIndex(TToothIndex vValue);
    TTooth& Tooth() const { return FTeeth.Items(FToothIndex); }
    // 32 → 1, else the next.
    void NextTooth();
    // 1 → 32, else the previous.
    void PriorTooth();
    // The same column of the other jaw.
    void UpDownTooth();
    // The position of a client point; 0 outside the chart.
    TToothIndex XYToTooth(Integer X, Integer Y) const;
    // Keeps the place and makes the client area exactly the chart, whatever size is asked.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    void InvalidateTooth(const TTooth& vTooth);

    TOnToothChanged OnToothChanged;

    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    virtual void DoToothChanged(TToothIndex /*vIndex*/, TTooth& /*vTooth*/) {}
    // Leaving the outermost update tells the selected tooth once.
    void SetUpdateState(bool Updating) override;

private:
    void ToothChanged();
    // The drawing of both jaws from the program's images folder, when there
    // is one, else the chart's own.
    void PaintBackground(TCanvas& vCanvas) const;

    mutable TTeeth FTeeth;
    TToothIndex FToothIndex = 1;
};
