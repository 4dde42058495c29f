/*
 * Builds the escorts grid's columns from the descriptor group in the hotel options, after the
 * inherited setup; without a transaction or with group 0 it adds no descriptor columns.
 */
#include "modules/hotel/htlGrids.h"

#include "modules/hotel/htlClasses.h"

#include "modules/accounting/vqaGrids.h"

ThtlEscortsGrid::~ThtlEscortsGrid() = default;

void ThtlEscortsGrid::InitDBInfo() {
    TvqeJsonGrid::InitDBInfo();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    FDscList = std::make_unique<TvqeDescriptorsList>();
    FDscList->ReLoad(*transaction);
    const ThtlOptions options = ThtlOptions::Create(*transaction);
    if (options.DcgEscorts != 0)
        FDscCols = vqaGrids::CreateDcgColumns(*this, *FDscList, *transaction, options.DcgEscorts);
}
