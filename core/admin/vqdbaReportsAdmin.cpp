// The administration reports over sessions, logs and elements.
#include "core/admin/vqdbaReports.h"
