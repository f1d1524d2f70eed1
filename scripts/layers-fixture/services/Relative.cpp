#include "../ui/QViewController.h"
