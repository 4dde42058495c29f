#include "modules/datasync/dasElements.h"
