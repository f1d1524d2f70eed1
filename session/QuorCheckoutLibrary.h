#pragma once

// Everything a merchant's app includes to offer a checkout (docs/INTEGRATION.md): the checkout
// button, the express panel and the custom-flow entry, the records the merchant fills and the
// summary it receives, the delegate it implements, the error codes it may be told of, and the
// host platform's calls that run the screens (main run loop, settings, the key window).

#include "platform/base/Error.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/QuorErrorCodes.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "records/QuorThreeDSSetUp.h"
#include "records/QuorUserInfo.h"
#include "session/QuorCheckout.h"
#include "session/QuorCheckoutButton.h"
#include "session/express/QuorExpressCheckoutButton.h"
#include "session/express/QuorExpressCheckoutView.h"
