#include "modules/medical/medDBForms.h"
