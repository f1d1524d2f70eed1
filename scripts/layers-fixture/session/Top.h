#include <flows/Lower.h>
#include <string>
