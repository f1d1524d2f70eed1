#include <session/QSDKManager.h>
