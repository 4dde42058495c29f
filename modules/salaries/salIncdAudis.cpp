// The incidents document audit-log dialog.

#include "modules/salaries/salIncdAudis.h"

namespace salIncdAudis {

bool DoShowIncdAudits(Int64 vID) {
    return salDBCtrls::ShowAudits<TsalIncdAudisForm>(vID);
}

} // namespace salIncdAudis
