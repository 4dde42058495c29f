// The payroll audit-log dialog.

#include "modules/salaries/salProlAudis.h"

namespace salProlAudis {

bool DoShowProlAudits(Int64 vID) {
    return salDBCtrls::ShowAudits<TProlAuditsGrid>(vID);
}

} // namespace salProlAudis
