// The engine class is bound at build time; this unit keeps it one per program.
#include "fwPlattform.h"
