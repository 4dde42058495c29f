#include "core/admin/plugin/repAudits.h"
