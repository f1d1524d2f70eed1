#include "./../../flows/QSignInViewController.h"
