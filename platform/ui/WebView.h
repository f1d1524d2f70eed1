#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/http/URLRequest.h"
#include "platform/ui/HTMLDocument.h"
#include "platform/ui/View.h"

namespace quor::platform {

class HTTPURLResponse;
class ScrollView;
class URLSessionDataTask;
class WebView;

// Why the web view is about to load a request (the platform's values).
enum class WebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5
};

// The web engine's error domain, and the code of a load its delegate stopped (a refused redirect).
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;

// The web view's questions and reports, all on the main thread. Every load that started ends in
// exactly one finish or one failure.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation (the first load, links, form submissions, redirects) with the
  // whole request: method, address, headers and body. No answer means yes.
  virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                                 WebViewNavigationType navigationType) {
    (void)webView, (void)request, (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) { (void)webView, (void)error; }
};

// A web view without a script engine. It fetches pages through the HTTP client (redirects
// followed one at a time, each asked of the delegate first), keeps each page as an HTMLDocument
// (title, text, links, forms) and lets the customer follow links and submit forms. It runs no
// script; the one thing it does of a page's script is the self-submitting form: a page whose only
// script submits its single form on load has that form submitted after the page has finished.
//
// A reply with a status of 400 or more fails the load (-1011, the status under
// kHTTPStatusCodeErrorKey) rather than showing the server's error page.
class WebView : public View {
 public:
  // Reads a reply's body (its media type and declared character set given) into a page. Pages
  // are read on a global queue, never on the main thread.
  using PageReader = std::function<HTMLDocument(const std::string& body, const std::string& mimeType,
                                                const std::optional<std::string>& charset)>;
  // Stands in for the page reader (tests); null restores it.
  static void setPageReaderForTests(PageReader reader);

  WebView();
  explicit WebView(Rect frame);
  ~WebView() override;

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The page's scroll view: the web view's first subview (attached once the web view is owned).
  std::shared_ptr<ScrollView> scrollView();

  // Loads the request (method, headers and body as given, its cache policy and time-out kept);
  // the delegate is asked first. A load in progress ends with a cancellation (-999).
  void loadRequest(const URLRequest& request);
  // Shows the HTML text as a page whose address is `baseURL` ("about:blank" without one).
  void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
  // Ends the load in progress with a cancellation (-999).
  void stopLoading();
  bool isLoading() const { return loading_; }

  // The request of the page shown or being loaded (after its redirects); none before any load.
  const std::optional<URLRequest>& request() const { return request_; }
  // The page shown (the last one that finished loading).
  const HTMLDocument& document() const { return document_; }

  // The customer's actions. Following a link asks the delegate with the link's request; a
  // "javascript:" link does nothing (no script runs). Answers whether the page has the link.
  bool clickLinkWithText(const std::string& text);
  // Submits form `index` of the page, with `values` typed into its fields by name. Answers
  // whether the page has that form and every named field.
  bool submitForm(std::size_t index, const std::map<std::string, std::string>& values = {});

  void setFrame(Rect frame) override;
  void didMoveToSuperview() override;
  // "delegate": "owner" makes the layout's owner the delegate.
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  void navigate(URLRequest request, WebViewNavigationType type);
  void startLoad(URLRequest request);
  void fetch(const URLRequest& request);
  void received(std::uint64_t load, const std::shared_ptr<const HTTPURLResponse>& response, const std::string& body,
                const std::optional<Error>& error);
  // Reads the body off the main thread, then shows it if the load is still this one.
  void read(const std::string& body, const std::string& mimeType, const std::optional<std::string>& charset);
  void show(HTMLDocument document);
  void fail(const Error& error);
  void cancelLoad();
  // The address links and form actions of the page shown resolve against.
  std::optional<std::string> documentBase() const;
  std::shared_ptr<WebView> self();

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scrollView_;
  std::optional<URLRequest> request_;
  HTMLDocument document_;
  bool loading_ = false;
  // Each load has its own number; answers for an older one are dropped.
  std::uint64_t load_ = 0;
  int redirects_ = 0;
  std::shared_ptr<URLSessionDataTask> task_;
};

}  // namespace quor::platform
