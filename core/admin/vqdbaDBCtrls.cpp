#include "core/admin/vqdbaDBCtrls.h"
