// Part of the unit vqeReports: the pictures of stored attachments in reports.

#include "core/model/vqeReports.h"

#include "core/session/vqeHosters.h"

#include "platform/toolkit/tkGraphics.h"

std::unique_ptr<TPicture> TvqeReport::CreateOIDImage(const std::string& vKey, const std::string& vName) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || vKey.empty()) return nullptr;
    return vqeHosters::CreateOIDGraphic(*transaction, vKey, vName);
}
