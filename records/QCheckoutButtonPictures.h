#pragma once

#include <functional>
#include <string>

namespace quor {

// The merchant's checkout button's pictures, as the layers below the session keep them current.
// Declared here and defined by the session layer (session/QCheckoutButtonManager.cpp): each runs
// the QCheckoutButtonManager class operation of the same name.
namespace QCheckoutButtonPictures {

// The personalised button picture for a remembered customer.
void fetchDynamicCheckoutButton();
// Hands the stored card art (none when the merchant suppresses it) to the button on screen.
void updateExpressCheckoutButton();
// Downloads and stores the card art; the completion is not called.
void saveCardArtImageWithURL(const std::string& url, std::function<void()> completion);
void clearCardArtImage(std::function<void(bool)> completion);
// The customer's default card is gone: the personalised picture is forgotten and the button on
// screen is drawn again without it (the card art, which belongs to a Quor card, is the caller's).
void clearPersonalisedButton();

}  // namespace QCheckoutButtonPictures

}  // namespace quor
