#pragma once

#include <string>

namespace quor::platform {

// The domain of transport failures. Callers compare codes, not texts.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

// Transport failure codes, the values the platform used (managers map them, for instance the offline code).
inline constexpr long kURLErrorUnknown = -1;
inline constexpr long kURLErrorCancelled = -999;
inline constexpr long kURLErrorBadURL = -1000;
inline constexpr long kURLErrorTimedOut = -1001;
inline constexpr long kURLErrorUnsupportedURL = -1002;
inline constexpr long kURLErrorCannotFindHost = -1003;
inline constexpr long kURLErrorCannotConnectToHost = -1004;
inline constexpr long kURLErrorNetworkConnectionLost = -1005;
inline constexpr long kURLErrorHTTPTooManyRedirects = -1007;
inline constexpr long kURLErrorNotConnectedToInternet = -1009;
inline constexpr long kURLErrorBadServerResponse = -1011;
inline constexpr long kURLErrorCannotDecodeContentData = -1016;
// A redirect from https to plain http (never followed).
inline constexpr long kURLErrorAppTransportSecurityRequiresSecureConnection = -1022;
// A reply body (after decompression) above the parser's limit.
inline constexpr long kURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr long kURLErrorSecureConnectionFailed = -1200;
inline constexpr long kURLErrorServerCertificateUntrusted = -1202;
inline constexpr long kURLErrorCannotLoadFromNetwork = -2000;

// The plain text a transport failure code stands for (the platform's wording): what a failure
// of the HTTP client carries as its description.
std::string urlErrorDescription(long code);

// Failures of a response parser: an unacceptable status (-1011, the parsed body still handed
// over) or an unacceptable content type (-1016, no body). User information carries the status
// under kHTTPStatusCodeErrorKey (long).
inline constexpr const char* kResponseSerializationErrorDomain = "QuorURLResponseSerializationErrorDomain";
inline constexpr const char* kHTTPStatusCodeErrorKey = "QuorHTTPStatusCode";

// Failures of a request encoder (an address that does not parse, parameters that cannot be
// encoded).
inline constexpr const char* kRequestSerializationErrorDomain = "QuorURLRequestSerializationErrorDomain";

// A body that is not JSON: the platform's JSON reader's domain and code.
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr long kPropertyListReadCorruptError = 3840;

}  // namespace quor::platform
