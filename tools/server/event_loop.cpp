/*
 * Runs TLS connections on one epoll set per loop. accept_one admits a connection and passes it to
 * the least loaded loop, directly through serve or through hand_over and the wake descriptor.
 * serve wraps it in a Slot; run then feeds readiness to HttpConnection::advance and puts the
 * returned Interest into effect with apply. slots_ and closed_ belong to the thread in run, while
 * handed_ has a mutex and load_ is atomic because other loops touch them. Closing takes two steps:
 * close drops the connection, forget_closed later frees the slot.
 */
#include "tools/server/event_loop.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tools {
namespace {

constexpr int kEventsPerWait = 256;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// Distinguish the listener and the wake-up descriptor from connections.
char listener_tag;
char wake_tag;

// The key connections are counted under: the bare IPv4 or IPv6 address.
std::string address_key(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return std::string(reinterpret_cast<const char*>(&v4.sin_addr), sizeof v4.sin_addr);
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
  const auto* bytes = reinterpret_cast<const char*>(&v6.sin6_addr);
  // An IPv4 client on an IPv6 socket shows up as a mapped address whose last 4 of 16 bytes are the
  // IPv4 address, so it gets the same key as over IPv4.
  if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) return std::string(bytes + 12, 4);
  return std::string(bytes, sizeof v6.sin6_addr);
}

std::uint32_t events_for(Interest interest) {
  switch (interest) {
    case Interest::kRead:
      return EPOLLIN | EPOLLRDHUP;
    case Interest::kWrite:
      return EPOLLOUT;
    default:
      // epoll reports EPOLLERR and EPOLLHUP even with an empty mask, so a broken connection is
      // still noticed.
      return 0;
  }
}

}  // namespace

Result<std::unique_ptr<EventLoop>> EventLoop::create(const Shared& shared) {
  std::unique_ptr<EventLoop> loop(new EventLoop(shared));
  loop->epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
  loop->wake_ = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  loop->spare_ = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!loop->epoll_.open() || !loop->wake_.open())
    return Error{std::string("cannot make an event loop: ") + std::strerror(errno)};
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &wake_tag;
  if (epoll_ctl(loop->epoll_.get(), EPOLL_CTL_ADD, loop->wake_.get(), &event) != 0) {
    return Error{std::string("cannot make an event loop: ") + std::strerror(errno)};
  }
  return loop;
}

EventLoop::~EventLoop() {
  for (auto& slot : slots_) {
    if (slot->connection) close(*slot);
  }
}

Result<Done> EventLoop::watch(int listener) {
  epoll_event event{};
  // Exclusive: one new connection wakes one loop, not all of them.
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  event.data.ptr = &listener_tag;
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener, &event) != 0) {
    return Error{std::string("cannot watch the listening socket: ") + std::strerror(errno)};
  }
  listener_ = listener;
  return Done{};
}

void EventLoop::wake() {
  const std::uint64_t one = 1;
  // The write can fail when the counter is at its limit, but then the descriptor is already
  // readable and the loop wakes anyway.
  [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
}

void EventLoop::run() {
  epoll_event events[kEventsPerWait];
  auto last_sweep = std::chrono::steady_clock::now();
  bool accepting = true;
  while (true) {
    // Entered once, when stopping is first seen: the listener leaves the set and idle connections
    // close, while busy ones stay until they finish or expire.
    if (shared_.stopping.load() && accepting) {
      if (listener_ >= 0) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listener_, nullptr);
      accepting = false;
      sweep();
      forget_closed();
    }
    if (!accepting && slots_.empty()) return;
    // The timeout bounds how long a deadline or the stopping flag can go unnoticed when no event
    // comes.
    const int count = epoll_wait(epoll_.get(), events, kEventsPerWait, static_cast<int>(kSweepEvery.count()));
    for (int i = 0; i < count; ++i) {
      const auto& event = events[i];
      if (event.data.ptr == &listener_tag) {
        // The listener is level-triggered, so connections left in the queue raise a new event.
        if (accepting) accept_one();
        continue;
      }
      if (event.data.ptr == &wake_tag) {
        // The counter is reset before the queue is taken: a hand-over that comes in between
        // signals again, while the other order could wipe out its signal and leave it waiting.
        std::uint64_t ignored = 0;
        [[maybe_unused]] const auto got = ::read(wake_.get(), &ignored, sizeof ignored);
        take_handed_over();
        continue;
      }
      auto& slot = *static_cast<Slot*>(event.data.ptr);
      if (!slot.connection) continue;
      if ((event.events & (EPOLLERR | EPOLLHUP)) != 0) {
        close(slot);
        continue;
      }
      apply(slot, slot.connection->advance(shared_.clock()));
    }
    const auto now = std::chrono::steady_clock::now();
    // A steady stream of events would keep count above 0, so the elapsed time is tested as well to
    // keep deadlines enforced.
    if (count == 0 || now - last_sweep >= kSweepEvery) {
      last_sweep = now;
      sweep();
    }
    forget_closed();
  }
}

// One connection a wake-up: a loop that took every waiting connection of a
// burst would serve them all on one core while the other loops idle.
void EventLoop::accept_one() {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int socket = accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (socket >= 0) {
    auto key = address_key(address);
    // Over a cap: closed at once, before any TLS work.
    if (!shared_.limits.admit(key)) {
      ::close(socket);
      return;
    }
    auto& target = least_loaded();
    // Counted before the hand-over, so loops accepting meanwhile already see this connection in
    // the load.
    ++target.load_;
    if (&target == this) {
      serve(UniqueFd(socket), std::move(key));
    } else {
      target.hand_over(UniqueFd(socket), std::move(key));
    }
  } else if ((errno == EMFILE || errno == ENFILE) && spare_.open()) {
    // Out of descriptors: take the connection off the queue and drop it,
    // instead of waking on it again and again.
    spare_ = UniqueFd();
    const UniqueFd dropped(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    spare_ = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  }
  // EAGAIN: another loop took it.
}

EventLoop& EventLoop::least_loaded() const {
  EventLoop* best = shared_.loops.front().get();
  for (const auto& loop : shared_.loops) {
    // Strictly less keeps the earliest loop on a tie: loads 3, 1, 1 pick the second. Counts may
    // change during the scan, so the choice is approximate.
    if (loop->load_.load() < best->load_.load()) best = loop.get();
  }
  return *best;
}

void EventLoop::hand_over(UniqueFd socket, std::string address) {
  {
    std::lock_guard lock(handed_mutex_);
    handed_.emplace_back(std::move(socket), std::move(address));
  }
  wake();
}

void EventLoop::take_handed_over() {
  std::vector<std::pair<UniqueFd, std::string>> handed;
  {
    std::lock_guard lock(handed_mutex_);
    // Swapping keeps the lock short; the TLS set-up in serve then runs without holding up loops
    // that hand over more.
    handed.swap(handed_);
  }
  for (auto& [socket, address] : handed) serve(std::move(socket), std::move(address));
}

// The connection is admitted and counted in load_.
void EventLoop::serve(UniqueFd socket, std::string address) {
  const int yes = 1;
  setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  SSL* ssl = SSL_new(shared_.tls);
  if (ssl == nullptr || SSL_set_fd(ssl, socket.get()) != 1) {
    // No slot exists yet for close to work on, so the admission and the load count are undone by
    // hand. SSL_free accepts null.
    SSL_free(ssl);
    shared_.limits.release(address);
    --load_;
    return;
  }
  SSL_set_accept_state(ssl);
  auto slot = std::make_unique<Slot>();
  slot->connection =
      std::make_unique<HttpConnection>(std::move(socket), ssl, std::move(address), shared_.clock(), shared_.context);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.ptr = slot.get();
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, slot->connection->socket(), &event) != 0) {
    // close gives back the admission and the load count. The slot never joined slots_, so
    // forget_closed finds nothing to erase for it.
    close(*slot);
    return;
  }
  slot->events = event.events;
  slots_.push_back(std::move(slot));
}

void EventLoop::apply(Slot& slot, Interest interest) {
  if (interest == Interest::kClose) {
    close(slot);
    return;
  }
  const auto events = events_for(interest);
  if (events == slot.events) return;
  epoll_event event{};
  event.events = events;
  event.data.ptr = &slot;
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, slot.connection->socket(), &event) != 0) {
    close(slot);
    return;
  }
  slot.events = events;
}

void EventLoop::close(Slot& slot) {
  // The address is read before reset destroys the connection, so the slot must still hold one on
  // entry.
  shared_.limits.release(slot.connection->address());
  --load_;
  // Taken out of the set by hand: closing the socket alone leaves it there while a child
  // process, between its fork and exec, still holds a copy, and its next event would then
  // name a slot already freed.
  epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, slot.connection->socket(), nullptr);
  slot.connection.reset();
  ++closed_;
}

void EventLoop::sweep() {
  const auto now = shared_.clock();
  const bool stopping = shared_.stopping.load();
  // Slots are emptied but not erased in this walk, so its iterators stay valid.
  for (auto& slot : slots_) {
    if (!slot->connection) continue;
    if (stopping && !slot->connection->busy()) {
      close(*slot);
    } else if (now >= slot->connection->deadline()) {
      apply(*slot, slot->connection->expire(now));
    }
  }
}

void EventLoop::forget_closed() {
  if (closed_ == 0) return;
  std::erase_if(slots_, [](const std::unique_ptr<Slot>& slot) { return !slot->connection; });
  closed_ = 0;
}

}  // namespace tools
