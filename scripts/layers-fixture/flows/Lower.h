// A lower layer by ../ and a neighbour in the same folder.
#include "../services/Relative.h"
#include "Neighbour.h"
