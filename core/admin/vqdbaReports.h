#pragma once

// The administration reports: the audit report, whose sections come from the
// audit providers the modules register, and the reports over the sessions,
// logs and elements the ERP core writes.

#include "core/model/vqeReports.h"

#include <memory>
#include <string>
#include <vector>

// ---- Audit report and providers ----
// ---- end of audit report and providers ----

// ---- Administration reports ----
// ---- end of administration reports ----
