#include "modules/agenda/agnDBForms.h"
