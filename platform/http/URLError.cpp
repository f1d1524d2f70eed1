/*
 * Maps transport failure codes to fixed English texts through a single switch.
 */
#include "platform/http/URLError.h"

namespace quor::platform {

std::string urlErrorDescription(long code) {
  switch (code) {
    case kURLErrorUnknown:
      return "unknown error";
    case kURLErrorCancelled:
      return "cancelled";
    // Shares its text with kURLErrorUnsupportedURL, so the text alone cannot tell the two codes
    // apart.
    case kURLErrorBadURL:
      return "unsupported URL";
    case kURLErrorTimedOut:
      return "The request timed out.";
    case kURLErrorUnsupportedURL:
      return "unsupported URL";
    case kURLErrorCannotFindHost:
      return "A server with the specified hostname could not be found.";
    case kURLErrorCannotConnectToHost:
      return "Could not connect to the server.";
    case kURLErrorNetworkConnectionLost:
      return "The network connection was lost.";
    case kURLErrorHTTPTooManyRedirects:
      return "too many HTTP redirects";
    case kURLErrorNotConnectedToInternet:
      return "The Internet connection appears to be offline.";
    case kURLErrorBadServerResponse:
      return "The server returned an invalid response.";
    case kURLErrorServerCertificateUntrusted:
      return "The certificate for this server is invalid.";
    case kURLErrorSecureConnectionFailed:
      return "An SSL error has occurred and a secure connection to the server cannot be made.";
    // Takes every code without a case, including some declared in the header: -1016, -1022, -1103
    // and -2000. Code that raises one of those and wants a precise text has to supply it, as the
    // image serializer does for -1103. The wording also differs from the text for
    // kURLErrorUnknown.
    default:
      return "An unknown error occurred.";
  }
}

}  // namespace quor::platform
