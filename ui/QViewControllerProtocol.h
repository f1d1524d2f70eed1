#pragma once

#include "ui/QFooterViewProtocol.h"
#include "ui/QViewControllerAccessibilityDataSource.h"
#include "ui/QViewControllerCustomNavBarProtocol.h"
#include "ui/QViewControllerLocalizationDelegate.h"

namespace quor {

// Everything a checkout screen answers: the bar's questions, its texts, its VoiceOver set-up and
// the legal footer's taps.
class QViewControllerProtocol : public QViewControllerCustomNavBarProtocol,
                                public QViewControllerLocalizationDelegate,
                                public QViewControllerAccessibilityDataSource,
                                public QFooterViewProtocol {};

}  // namespace quor
