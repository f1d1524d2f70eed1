// Not a layer: never reported.
#include <nlohmann/json.hpp>
