#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quor::bench {

// A TCP relay on 127.0.0.1 in front of one server on this machine that delays the traffic as a
// network with a round-trip time would: every byte takes half the round trip to cross, either
// way, and a new connection carries nothing until a whole round trip after it was opened (its
// handshake), so its first request costs two round trips and a request on a kept-alive one costs
// one. It passes bytes on as they are (plain HTTP or TLS alike) and tells which of its connections
// a connection to the server came from (by the port it has on this side), so that the server's
// record of the requests it got tells which connection each came over. Loopback only; it stops
// with the object.
class LatencyProxy {
 public:
  explicit LatencyProxy(int upstreamPort) : upstreamPort_(upstreamPort) {}
  ~LatencyProxy() { stop(); }
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  bool start() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 64) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return false;
    }
    port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    thread_.join();
    for (auto& c : connections_) c.closeBoth();
    ::close(listen_);
    ::close(wake_);
  }

  // Closes every connection, as a network idle for a while would (the next request on each finds
  // it gone); returns once they are closed.
  void dropConnections() {
    dropRequested_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    while (dropRequested_) std::this_thread::yield();
  }

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void setRoundTrip(double seconds) { roundTrip_ = seconds; }
  double roundTrip() const { return roundTrip_; }

  // The relay's connection (numbered in the order they were opened) that the server's connection
  // from `port` on 127.0.0.1 belongs to.
  std::optional<std::size_t> connectionOfUpstreamPort(int port) const {
    std::lock_guard lock(mutex_);
    auto it = upstreamPorts_.find(port);
    if (it == upstreamPorts_.end()) return std::nullopt;
    return it->second;
  }
  // Seconds since a byte last crossed (either way); 0 while any byte is still held.
  double quietSeconds() const {
    if (holding_) return 0;
    return now() - lastActivity_.load();
  }

  static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  struct Chunk {
    double due = 0;
    std::string bytes;  // empty: the sender closed its side
    std::size_t sent = 0;
  };
  // One direction of a connection.
  struct Lane {
    int from = -1, to = -1;
    std::deque<Chunk> queue;
    bool closed = false;  // the sender's end of stream was read
    bool done = false;    // and passed on
  };
  struct Connection {
    std::size_t number = 0;
    double established = 0;
    Lane up, down;  // client to server, server to client
    bool broken = false;
    void closeBoth() {
      if (up.from >= 0) ::close(up.from);
      if (down.from >= 0) ::close(down.from);
      up.from = up.to = down.from = down.to = -1;
    }
  };

  void run() {
    std::vector<pollfd> fds;
    std::vector<std::pair<Connection*, Lane*>> owners;
    while (!stopping_) {
      double next = -1;
      bool held = false;
      for (auto& c : connections_) {
        for (Lane* lane : {&c.up, &c.down}) {
          if (lane->queue.empty()) continue;
          held = true;
          if (next < 0 || lane->queue.front().due < next) next = lane->queue.front().due;
        }
      }
      holding_ = held;
      fds.clear();
      owners.clear();
      fds.push_back({listen_, POLLIN, 0});
      fds.push_back({wake_, POLLIN, 0});
      for (auto& c : connections_) {
        for (Lane* lane : {&c.up, &c.down}) {
          short events = lane->closed ? 0 : POLLIN;
          if (!lane->queue.empty() && lane->queue.front().sent > 0) events |= POLLOUT;  // a write was cut short
          fds.push_back({lane->from, events, 0});
          owners.emplace_back(&c, lane);
        }
      }
      timespec wait{};
      timespec* timeout = nullptr;
      if (next >= 0) {
        const double left = std::max(0.0, next - now());
        wait.tv_sec = static_cast<time_t>(left);
        wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec)) * 1e9);
        timeout = &wait;
      }
      if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0 && errno != EINTR) break;
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof count);
      }
      if (dropRequested_) {
        for (auto& c : connections_) c.closeBoth();
        connections_.clear();
        dropRequested_ = false;
        continue;
      }
      if (fds[0].revents & POLLIN) acceptAll();
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readInto(*owners[i - 2].first, *owners[i - 2].second);
      }
      for (auto& c : connections_) {
        flush(c, c.up);
        flush(c, c.down);
      }
      connections_.remove_if([](Connection& c) {
        const bool over = c.broken || (c.up.done && c.down.done);
        if (over) c.closeBoth();
        return over;
      });
    }
  }

  void acceptAll() {
    for (;;) {
      const int client = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client < 0) return;
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(upstreamPort_));
      if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        continue;
      }
      ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
      int yes = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      Connection& c = connections_.emplace_back();
      c.number = opened_++;
      sockaddr_in local{};
      socklen_t localLength = sizeof local;
      if (::getsockname(server, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
        std::lock_guard lock(mutex_);
        upstreamPorts_[ntohs(local.sin_port)] = c.number;
      }
      c.established = now() + roundTrip_;
      c.up.from = c.down.to = client;
      c.up.to = c.down.from = server;
      lastActivity_ = now();
    }
  }

  void readInto(Connection& c, Lane& lane) {
    if (lane.closed) return;
    char buffer[64 * 1024];
    const ssize_t n = ::read(lane.from, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    const double t = now();
    lastActivity_ = t;
    // Bytes from the client wait for the handshake; either way they take half a round trip.
    const double due = (&lane == &c.up ? std::max(t, c.established) : t) + roundTrip_ / 2;
    if (n <= 0) {
      lane.closed = true;
      lane.queue.push_back({due, {}, 0});
      return;
    }
    lane.queue.push_back({due, std::string(buffer, static_cast<std::size_t>(n)), 0});
  }

  void flush(Connection& c, Lane& lane) {
    const double t = now();
    while (!lane.queue.empty() && lane.queue.front().due <= t) {
      Chunk& chunk = lane.queue.front();
      if (chunk.bytes.empty()) {
        ::shutdown(lane.to, SHUT_WR);
        lane.done = true;
        lane.queue.pop_front();
        continue;
      }
      const ssize_t n = ::send(lane.to, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) c.broken = true;
        return;
      }
      lastActivity_ = t;
      chunk.sent += static_cast<std::size_t>(n);
      if (chunk.sent < chunk.bytes.size()) return;
      lane.queue.pop_front();
    }
  }

  const int upstreamPort_;
  int listen_ = -1, wake_ = -1, port_ = 0;
  std::atomic<double> roundTrip_{0.05};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> holding_{false};
  std::atomic<bool> dropRequested_{false};
  std::atomic<double> lastActivity_{0};
  std::list<Connection> connections_;  // relay thread only
  std::size_t opened_ = 0;
  mutable std::mutex mutex_;
  std::map<int, std::size_t> upstreamPorts_;
  std::thread thread_;
};

}  // namespace quor::bench
