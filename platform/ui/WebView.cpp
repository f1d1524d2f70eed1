/*
 * Loads web pages without running scripts, turns them into an HTMLDocument and reports progress to
 * a delegate. Requests, link clicks and forms pass through navigate, startLoad and fetch; the
 * reply reaches received, which follows redirects, fails, or hands the body to read and then show.
 * An HTML string skips the fetch and goes straight to read. Each load has a number in load_, and
 * the asynchronous steps carry it so that a reply to a replaced or stopped load is dropped.
 * Delegate calls may stop or replace the load, so the state is checked again after them.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "platform/base/AsciiText.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/SessionManager.h"
#include "platform/http/URLError.h"
#include "platform/http/URLSessionDataTask.h"
#include "platform/http/WebAddress.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/ScrollView.h"

namespace quor::platform {

namespace {

// The count is raised before the comparison, so sixteen redirects are followed and the seventeenth
// fails the load.
constexpr int kMaxRedirects = 16;

bool isWebScheme(const std::string& url) {
  // Eight characters are enough for the longer prefix, so a long address is not lowercased in
  // full.
  const std::string l = asciiLower(url.substr(0, 8));
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

// "scheme:" at the start of a reference (RFC 3986 scheme characters).
bool hasScheme(const std::string& reference) {
  // The text before the first colon must be all scheme characters. "mailto:x" passes, while
  // "page?t=a:b" does not because of the "?" and "=" before its colon.
  auto colon = reference.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(reference[0]))) return false;
  return std::all_of(reference.begin(), reference.begin() + static_cast<long>(colon),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// Pages come through the project's HTTP client, raw: every status and content type is the web
// view's to judge, and redirects come back as answers.
std::shared_ptr<SessionManager> pageClient() {
  static const auto client = SessionManager::manager();
  return client;
}

std::shared_ptr<const HTTPResponseSerializer> pageParser() {
  // Built once and const from then on, so one parser serves all web views.
  static const auto parser = [] {
    auto p = HTTPResponseSerializer::serializer();
    std::set<long> all;
    for (long s = 100; s < 600; ++s) all.insert(s);
    p->setAcceptableStatusCodes(std::move(all));
    p->setAcceptableContentTypes({});
    return std::shared_ptr<const HTTPResponseSerializer>(p);
  }();
  return parser;
}

Error loadError(const char* domain, long code, const std::string& url, const std::string& description) {
  return Error(domain, code, {{kErrorFailingURLStringKey, url}, {kLocalizedDescriptionKey, description}});
}

// What a reply becomes: HTML read as a page, other text as plain text, anything else nothing.
HTMLDocument readReplyBody(const std::string& body, const std::string& mimeType,
                           const std::optional<std::string>& charset) {
  // A reply without a type is read as HTML. The charset is used only for HTML, and a type such as
  // an image gives an empty document, which still finishes as a successful load.
  if (mimeType.empty() || mimeType == "text/html" || mimeType == "application/xhtml+xml")
    return HTMLDocument::parseHTML(body, charset);
  if (mimeType.rfind("text/", 0) == 0) return HTMLDocument::plainText(body);
  return HTMLDocument{};
}

struct PageReaderSlot {
  std::mutex lock;
  WebView::PageReader reader;
};

// call_once keeps the reset hook from being registered again on later calls. The hook clears the
// reader, which brings back readReplyBody.
PageReaderSlot& pageReaderSlot() {
  static PageReaderSlot slot;
  static std::once_flag registered;
  std::call_once(registered, [] {
    registerResetHook("WebView.pageReader", [] {
      std::lock_guard<std::mutex> guard(slot.lock);
      slot.reader = nullptr;
    });
  });
  return slot;
}

// Returns a copy, so the lock is not held while a page is being read.
WebView::PageReader currentPageReader() {
  auto& slot = pageReaderSlot();
  std::lock_guard<std::mutex> guard(slot.lock);
  return slot.reader ? slot.reader : WebView::PageReader(readReplyBody);
}

}  // namespace

// Applies to pages whose reading starts later; one already queued keeps the reader it was given.
void WebView::setPageReaderForTests(PageReader reader) {
  auto& slot = pageReaderSlot();
  std::lock_guard<std::mutex> guard(slot.lock);
  slot.reader = std::move(reader);
}

WebView::WebView() : WebView(Rect{0, 0, 320, 480}) {}

WebView::WebView(Rect frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect{0, 0, frame.width(), frame.height()})) {}

std::shared_ptr<ScrollView> WebView::scrollView() {
  // A view under construction is not owned yet, and a subview added then would have no superview.
  if (!scrollView_->superview() && !weak_from_this().expired()) insertSubviewAtIndex(scrollView_, 0);
  return scrollView_;
}

// By now the view is normally owned by a shared_ptr, so this call can attach the scroll view that
// the constructor could only create.
void WebView::didMoveToSuperview() {
  View::didMoveToSuperview();
  scrollView();
}

WebView::~WebView() {
  // Gone with its page: nothing more is reported.
  if (task_) task_->cancel();
}

void WebView::setFrame(Rect frame) {
  View::setFrame(frame);
  // The scroll view is placed in this view's own coordinates, so its origin stays at zero wherever
  // the frame moves.
  scrollView_->setFrame(Rect{0, 0, frame.width(), frame.height()});
}

void WebView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  if (LayoutContext::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(context.owner));
}

// Methods that call the delegate hold this result, so the view survives a callback that releases
// its last outside reference. It is null while no shared_ptr owns the view.
std::shared_ptr<WebView> WebView::self() { return std::static_pointer_cast<WebView>(weak_from_this().lock()); }

// ---------------------------------------------------------------- loading

void WebView::loadRequest(const URLRequest& request) {
  auto keep = self();
  navigate(request, WebViewNavigationType::Other);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
  auto keep = self();
  // Without a base address the page counts as about:blank, for which documentBase() gives nothing.
  URLRequest request(baseURL.value_or("about:blank"));
  // Asked before startLoad, so a refusal leaves the current page and any running load untouched.
  if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other))
    return;
  startLoad(std::move(request));
  // False when the delegate stopped the load from webViewDidStartLoad.
  if (!loading_) return;
  // Read as a fetched page is, and shown on a later turn.
  read(html, "text/html", std::nullopt);
}

// The delegate decides before anything changes; a refusal neither cancels the running load nor
// reports an error.
void WebView::navigate(URLRequest request, WebViewNavigationType type) {
  if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
  startLoad(request);
  if (loading_) fetch(request);
}

// The old load is cancelled and reported before the new one gets its number. If load 4 is running,
// cancelLoad raises the counter to 5 and this load becomes 6, so a late reply carrying 4 no longer
// matches. The old document stays in place until show replaces it.
void WebView::startLoad(URLRequest request) {
  cancelLoad();
  const auto load = ++load_;
  redirects_ = 0;
  request_ = std::move(request);
  loading_ = true;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  // The delegate may have stopped this load or started another.
  if (load_ != load) loading_ = false;
}

void WebView::fetch(const URLRequest& request) {
  std::weak_ptr<View> weak = weak_from_this();
  const auto load = load_;
  if (!isWebScheme(request.url())) {
    const Error error = loadError(kURLErrorDomain, kURLErrorUnsupportedURL, request.url(),
                                  urlErrorDescription(kURLErrorUnsupportedURL));
    // Reported on a later turn, so the caller of loadRequest has returned before the delegate
    // hears of the failure, as with a fetched page.
    DispatchQueue::main().async([weak, load, error] {
      auto view = std::static_pointer_cast<WebView>(weak.lock());
      if (view && view->loading_ && view->load_ == load) view->fail(error);
    });
    return;
  }
  URLRequest sent = request;
  // The client must hand redirects back, because received asks the delegate about each one and
  // counts them.
  sent.setFollowsRedirects(false);
  // The callback holds the view weakly, so a slow reply does not keep a discarded view alive.
  task_ = pageClient()->dataTaskWithRequest(
      sent,
      [weak, load](const std::shared_ptr<const HTTPURLResponse>& response, const ResponseObject& body,
                   const std::optional<Error>& error) {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (view) view->received(load, response, body.data(), error);
      },
      pageParser());
  task_->resume();
}

void WebView::received(std::uint64_t load, const std::shared_ptr<const HTTPURLResponse>& response,
                       const std::string& body, const std::optional<Error>& error) {
  // Drops replies to loads that were stopped or replaced, before any state is touched.
  if (load != load_ || !loading_ || !request_) return;
  auto keep = self();
  // This task is done. A redirect stores a new one through fetch.
  task_.reset();
  if (error) return fail(*error);
  if (!response) return fail(loadError(kURLErrorDomain, kURLErrorBadServerResponse, request_->url(), "no reply"));
  const long status = response->statusCode();
  const auto location = response->valueForHTTPHeaderField("Location");
  // A redirect status without a Location header is not followed; its body is read as an ordinary
  // page.
  if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && location) {
    // A relative Location is resolved against the address that answered.
    auto target = web_address::resolve(response->url(), *location);
    if (!target) return fail(loadError(kURLErrorDomain, kURLErrorBadURL, *location, "bad redirect address"));
    if (++redirects_ > kMaxRedirects)
      return fail(loadError(kURLErrorDomain, kURLErrorHTTPTooManyRedirects, *target, "too many HTTP redirects"));
    // Copied from the current request, so a 307 or 308 repeats the same method and body.
    URLRequest next = *request_;
    next.setURL(*target);
    // As browsers do: a 303, or a 301/302 after a POST, goes on as a GET without the body.
    const std::string method = next.httpMethod();
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
      next.setHTTPMethod("GET");
      next.setHTTPBody("");
      next.setValue(std::nullopt, "Content-Type");
    }
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, next, WebViewNavigationType::Other)) {
      // Refusing a redirect ends the load with an error, unless the delegate has already stopped
      // or replaced it during the call.
      if (load == load_ && loading_)
        fail(loadError(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange, *target,
                       "Frame load interrupted"));
      return;
    }
    // The delegate may agree and still have ended this load.
    if (load != load_ || !loading_) return;
    request_ = next;
    fetch(next);
    return;
  }
  if (status >= 400) {
    Error failure = loadError(kURLErrorDomain, kURLErrorBadServerResponse, response->url(), "bad server response");
    // The body of an error reply is not shown; the delegate finds the status code in the error's
    // user info.
    failure.setUserInfoValue(kHTTPStatusCodeErrorKey, status);
    return fail(failure);
  }
  // After redirects the page's address is the one that answered, and relative links and forms are
  // resolved from it.
  request_->setURL(response->url());
  read(body, response->mimeType(), response->textEncodingName());
}

void WebView::read(const std::string& body, const std::string& mimeType, const std::optional<std::string>& charset) {
  // Reading a page takes time in proportion to the page: it happens off the main thread, and
  // the load stays under way (it can still be stopped or replaced) until the page is read.
  std::weak_ptr<View> weak = weak_from_this();
  // Everything the background work needs is copied into the closure, so it does not touch the
  // view. The load number is taken now and compared on the main queue, where a page read for an
  // older load is thrown away.
  DispatchQueue::global().async([weak, load = load_, body, mimeType, charset, reader = currentPageReader()] {
    auto document = std::make_shared<HTMLDocument>(reader(body, mimeType, charset));
    DispatchQueue::main().async([weak, load, document] {
      auto view = std::static_pointer_cast<WebView>(weak.lock());
      if (view && view->loading_ && view->load_ == load) view->show(std::move(*document));
    });
  });
}

// The document is stored and loading_ cleared before the delegate hears of it, so the delegate may
// click a link or submit a form from webViewDidFinishLoad. If it starts a load there, the page's
// own form is not sent.
void WebView::show(HTMLDocument document) {
  auto keep = self();
  document_ = std::move(document);
  loading_ = false;
  const auto load = load_;
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
  if (!document_.submitsFormOnLoad || load_ != load || loading_) return;
  // The page's one script: its form goes once the page has loaded.
  std::weak_ptr<View> weak = weak_from_this();
  DispatchQueue::main().async([weak, load, form = *document_.submitsFormOnLoad] {
    auto view = std::static_pointer_cast<WebView>(weak.lock());
    // Checked again because another load may have begun, or even finished, since this was queued.
    if (view && !view->loading_ && view->load_ == load) view->submitForm(form);
  });
}

// loading_ is cleared before the call, so the delegate may start a new load from it.
void WebView::fail(const Error& error) {
  auto keep = self();
  loading_ = false;
  task_.reset();
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

// Does nothing when idle, so the delegate hears of a cancellation only for a running load. The
// number is raised before the task is cancelled, so a reply the task still delivers is ignored.
void WebView::cancelLoad() {
  if (!loading_) return;
  ++load_;
  if (auto task = std::move(task_)) task->cancel();
  fail(loadError(kURLErrorDomain, kURLErrorCancelled, request_ ? request_->url() : "",
                 urlErrorDescription(kURLErrorCancelled)));
}

void WebView::stopLoading() {
  auto keep = self();
  cancelLoad();
}

// ---------------------------------------------------------------- the customer's actions

std::optional<std::string> WebView::documentBase() const {
  if (!request_ || !isWebScheme(request_->url())) return std::nullopt;
  if (document_.baseHref) {
    if (auto base = web_address::resolve(request_->url(), *document_.baseHref)) return base;
  }
  return request_->url();
}

// Takes the first link whose text matches exactly. True means that the link was found, not that a
// load started.
bool WebView::clickLinkWithText(const std::string& text) {
  auto keep = self();
  auto it = std::find_if(document_.links.begin(), document_.links.end(),
                         [&](const HTMLLink& link) { return link.text == text; });
  if (it == document_.links.end()) return false;
  const std::string href = it->href;
  // No script runs, and a link within the page goes nowhere.
  if (href.empty() || href.front() == '#' || asciiLower(href.substr(0, 11)) == "javascript:") return true;
  std::optional<std::string> target;
  if (hasScheme(href) && !isWebScheme(href)) {
    target = href;  // mail, telephone and other outside addresses: the delegate decides
  } else {
    // A target that cannot be resolved starts no load, though the link still counts as found.
    target = web_address::resolve(documentBase(), href);
  }
  if (target) navigate(URLRequest(*target), WebViewNavigationType::LinkClicked);
  return true;
}

// False means no such form, or a given name that matches no field that can be filled in; nothing
// is sent then. True is also returned when the form has no address to go to or the delegate
// refuses.
bool WebView::submitForm(std::size_t index, const std::map<std::string, std::string>& values) {
  auto keep = self();
  if (index >= document_.forms.size()) return false;
  // Values are filled into a copy, so the page keeps its own and a later submission starts from
  // them.
  HTMLForm form = document_.forms[index];
  for (const auto& [name, value] : values) {
    bool found = false;
    for (auto& control : form.controls) {
      static const std::set<std::string> kNotTyped = {"checkbox", "radio", "submit", "button",
                                                      "image",    "reset", "file"};
      // Buttons, check boxes, radio buttons and files cannot be given a value by name, but hidden
      // fields can. If several fields share the name, each gets the value.
      if (control.name != name || control.tag == "button" || kNotTyped.count(control.type)) continue;
      control.value = value;
      found = true;
    }
    if (!found) return false;
  }
  // An empty action sends the form to the document's base.
  std::optional<std::string> action =
      form.action.empty() ? documentBase() : web_address::resolve(documentBase(), form.action);
  if (!action) return true;  // nowhere to send it
  const std::string body = HTMLDocument::urlEncodedFormData(HTMLDocument::formData(form));
  URLRequest request;
  if (form.method == "post") {
    request.setURL(*action);
    request.setHTTPMethod("POST");
    request.setValue(std::string("application/x-www-form-urlencoded"), "Content-Type");
    request.setHTTPBody(body);
  } else {
    // The form data replaces any query and fragment. An action ending in "find?a=1#top" with the
    // data "q=2" ends in "find?q=2".
    std::string url = action->substr(0, action->find_first_of("?#"));
    request.setURL(url + "?" + body);
  }
  navigate(std::move(request), WebViewNavigationType::FormSubmitted);
  return true;
}

// Gives one state at most: a running load hides the title and text of the page still held, and the
// text appears only for a page without a title.
void WebView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  if (request_) out.push_back("url=" + quotedForDump(request_->url()));
  if (loading_) {
    out.push_back("loading");
  } else if (!document_.title.empty()) {
    out.push_back("title=" + quotedForDump(document_.title));
  } else if (auto text = document_.shortText(); !text.empty()) {
    out.push_back("text=" + quotedForDump(text));
  }
  if (!isUserInteractionEnabled()) out.push_back("untouchable");
}

}  // namespace quor::platform
