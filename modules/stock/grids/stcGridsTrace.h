#pragma once

// The user's messages of the bill-lines grid's track-and-trace commands
// (TstcBaseGrid::sfda..., stcGridsBaseTrace.cpp), shown translated. The
// log lines stay the service's own ("missing Warehouse", "missing GLN",
// "No Barcode Found").

#include <string_view>

namespace stcGridsTrace {

// The bond the bill's own report writes; the cancel needs it.
inline constexpr std::string_view NotSyncedYet = "Not Synced yet";

inline constexpr std::string_view MsgMissingWarehouse = "stocks->msgSfdaMissingWarehouse";
inline constexpr std::string_view MsgMissingLogin = "stocks->msgSfdaMissingLogin";
inline constexpr std::string_view MsgMissingGLN = "stocks->msgSfdaMissingGLN";
inline constexpr std::string_view MsgNoBarcode = "stocks->msgSfdaNoBarcode";
inline constexpr std::string_view MsgInvalidTransferID = "stocks->msgSfdaInvalidTransferID";
inline constexpr std::string_view MsgEmptyPackage = "stocks->msgSfdaEmptyPackage";
// Followed by the service's reason.
inline constexpr std::string_view MsgFailed = "stocks->msgSfdaCallFailed";

} // namespace stcGridsTrace
