#include "framework/designers/BarcodeDesigner.h"

#include "framework/objects/prmClassesLogger.h"

#include <filesystem>

TpmrReportSupplier::TpmrReportSupplier(TpmrCustomReport* AReport) : FReport(AReport) {
    if (FReport == nullptr) return;
    std::error_code error;
    FFileName = std::filesystem::absolute("barcode.barcode", error).string();
    if (error) FFileName = "barcode.barcode";
    const std::unique_ptr<TkvrDesignCellList> cells = FReport->Sections()->EnumCells();
    for (Int64 i = 0; i < cells->Count(); ++i)
        AddField(std::make_unique<TpmrCellField>(this, cells->Items(i)));
}

std::unique_ptr<TStream> TpmrReportSupplier::CreateReadStream() {
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName)) return nullptr;
    prmClasses::LogWriteln("barcode labels: the design is read from " + FFileName);
    return std::make_unique<TFileStream>(FFileName, fmOpenRead);
}

std::unique_ptr<TStream> TpmrReportSupplier::CreateWriteStream() {
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName)) return nullptr;
    prmClasses::LogWriteln("barcode labels: the design is written to " + FFileName);
    return std::make_unique<TFileStream>(FFileName, fmCreate);
}

Integer TpmrReportSupplier::RowCount() const { return FReport != nullptr ? FReport->Items()->Count() : 0; }

void TpmrReportSupplier::Prepare(TObject* Sender) {
    TDataSupplier::Prepare(Sender);
    FPos = 0;
}

void TpmrReportSupplier::Loop(TObject* /*Sender*/, TAcceptedMode& AcceptMode, TLoopState LoopState) {
    AcceptMode = TAcceptedMode::acmAccept;
    FPos = LoopState == lpFirst ? 0 : FPos + FStep;
    if (FPos >= RowCount())
        AcceptMode = TAcceptedMode::acmEof;
    else
        AssignNodes();
}

bool TpmrReportSupplier::Eof(TObject* /*Sender*/) { return FPos >= RowCount(); }

void TpmrReportSupplier::AssignNodes() {
    for (Integer i = 0; i < Fields().Count(); ++i) {
        auto* field = dynamic_cast<TpmrCellField*>(Fields().Items(i));
        if (field == nullptr) continue;
        field->SetNode(nullptr);
        for (Integer row = FPos; row < FPos + FStep; ++row) {
            const auto* found = dynamic_cast<const TpmrRow*>(FReport->Rows(row));
            if (found == nullptr) break;
            if (TkvrCell* cell = found->FindCell(field->Layout())) {
                field->SetNode(cell);
                break;
            }
        }
    }
}

TpmrCellField::TpmrCellField(TDataSupplier* ASupplier, TkvrDesignCell* ALayout)
    : TSupplierField(ASupplier), FLayout(ALayout) {
    SetName(ALayout->Name() + "_" + std::to_string(ALayout->Index()));
    SetCaption(ALayout->DisplayText());
}

bool TpmrCellField::GetAsBoolean() const { return FNode ? FNode->GetAsBoolean() : TSupplierField::GetAsBoolean(); }
Integer TpmrCellField::GetAsInteger() const { return FNode ? FNode->GetAsInteger() : TSupplierField::GetAsInteger(); }
std::string TpmrCellField::GetAsString() const {
    return FNode ? FNode->GetAsString() : TSupplierField::GetAsString();
}
std::string TpmrCellField::GetText() const { return FNode ? FNode->DisplayText() : TSupplierField::GetText(); }

namespace {

struct TBarcodeDesignerRegistrar {
    TBarcodeDesignerRegistrar() { stkClasses::RegisterSuppliers<TpmrReportSupplier>(); }
} BarcodeDesignerRegistrar;

} // namespace
