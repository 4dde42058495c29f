// The binding text of a workflow move.

#include "modules/documents/vqrDBCtrlsStateInfo.h"

#include "framework/objects/prmmd5.h"

#include "platform/rtl/rtlFormat.h"

std::string TDocStateInfo::Hash() const {
    return prmmd5::MD5Str(rtl::Format("%d.%d.%d.%d.%d", {Muniment, RefID, Stage, ToStage, Sign}));
}
