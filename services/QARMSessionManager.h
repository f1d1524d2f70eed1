#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "services/QBaseSessionManager.h"

namespace quor {

// The wallet backend's REST client: the 39-entry endpoint table, the session headers, the hold
// for a device-profiling id, and the base address that follows "EnvironmentChanged".
class QARMSessionManager : public QBaseSessionManager {
 public:
  static std::shared_ptr<QARMSessionManager> sharedInstance();
  ~QARMSessionManager() override;

  void setup();
  void setupEndPointObjects();
  void environmentChangedFromPicker();

  // Fills the path, resolves it against the environment's base address, encodes the
  // parameters, adds the headers and sends; the outcome reaches exactly one block, on the main
  // queue, after the session-token rotation.
  void makeRequestForEndPoint(const std::shared_ptr<QEndpoint>& endpoint, const Literals& literals,
                              const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                              FailureBlock failure) override;

  // Opens a connection to the backend's host ahead of need, so that the next request finds it
  // open: a HEAD of the base address that carries nothing of the session and whose answer is
  // ignored; requests started while it is on its way wait for its connection. The task, or none
  // when the base address is not one the client sends to.
  std::shared_ptr<platform::URLSessionDataTask> openConnectionToBackend();

  // Keeps that connection warm while the customer acts on a screen that leads to a request they
  // will wait for (the screen appears, they type a password, touch the button): opens or refreshes
  // it now when it may have idled out, and again whenever it may have, for kKeepWarmSeconds after
  // the latest call (never while a request the customer waits for is on its way: it uses the
  // connection). A connection may have idled out once half the idle time the backend advertises
  // ("Keep-Alive: timeout=N" on its latest answer) has passed without an exchange with it (any
  // request the customer waits for, or a refresh), on the process clock; before any such answer,
  // kDefaultConnectionRefreshSeconds (half of the shortest idle time servers commonly keep).
  // Main thread.
  static constexpr double kDefaultConnectionRefreshSeconds = 2.5;
  static constexpr double kMinimumConnectionRefreshSeconds = 0.5;
  static constexpr double kKeepWarmSeconds = 20;
  void keepConnectionToBackendWarm();
  // The refresh interval in force.
  double connectionRefreshSeconds() const { return warm_.refreshSeconds; }
  // The idle time a "Keep-Alive" header advertises ("timeout=5, max=100": 5), or none.
  static std::optional<double> advertisedIdleSeconds(const std::optional<std::string>& keepAlive);

  // The requests nobody waits for (event-log records, device records, campaign events, the card
  // metadata and the checkout button's picture fetched ahead of need) go out as background
  // traffic.
  bool isBackgroundEndpoint(const QEndpoint& endpoint) const;

  // The template with its "%@" slots filled in order, each literal percent-encoded for its
  // place (a path segment, or a query value after "?"). No literals: the template unchanged.
  // A count that differs from the slots, or more than three literals: the empty path. The
  // template "%@" alone takes its literal whole (an address of its own).
  static std::string pathForEndpoint(const QEndpoint& endpoint, const Literals& literals);

  // A copy of the request with the session credential and the endpoint's header template
  // applied. Credentials and device identifiers go only to the backend (see
  // isTrustedBackendURL); any other address gets the template's literal values alone.
  platform::URLRequest setAdditionalHeadersForRequest(const platform::URLRequest& request, const QEndpoint& endpoint,
                                                      const std::optional<nlohmann::json>& parameters) const;

  // The base address in force: none until the first "EnvironmentChanged".
  const std::optional<std::string>& urlFromEnvironmentSelected() const { return urlFromEnvironmentSelected_; }
  // The address requests resolve against: urlFromEnvironmentSelected, else the sandbox's.
  std::string effectiveBaseURL() const;
  // The path resolved against the base address (RFC 3986 relative reference; an absolute
  // address replaces the base).
  static std::string resolveURL(const std::string& base, const std::string& path);

 private:
  QARMSessionManager() = default;
  void observeEnvironment();
  void send(const std::shared_ptr<QEndpoint>& endpoint, const platform::URLRequest& encoded,
            const std::optional<nlohmann::json>& parameters, SuccessBlock success, FailureBlock failure);
  void refreshConnectionIfIdle();
  void scheduleWarmCheck();
  // An answer from the backend: an exchange now, and the idle time it advertises.
  void noteExchange(const std::shared_ptr<const platform::HTTPURLResponse>& response);

  std::optional<std::string> urlFromEnvironmentSelected_;
  // The connection kept warm (main thread): the latest exchange with the backend and refresh, whether a
  // refresh is on its way or a check scheduled, the awaited requests on their way, until when to keep it warm, and a generation that
  // a test reset moves on so that nothing from before it acts.
  struct WarmConnection {
    double lastExchange = -1e9;
    double lastRefresh = -1e9;  // when the latest refresh went out
    double warmUntil = 0;
    double refreshSeconds = kDefaultConnectionRefreshSeconds;
    bool refreshing = false;
    bool checkScheduled = false;
    int awaitedInFlight = 0;
    std::uint64_t generation = 0;
  };
  WarmConnection warm_;
};

}  // namespace quor
