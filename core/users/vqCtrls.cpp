// The ERP's named controls: TvqGrid adds nothing to the framework grid.

#include "core/users/vqCtrls.h"
