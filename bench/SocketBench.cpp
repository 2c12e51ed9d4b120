// A batch of changes goes to a second process, which answers when its observer has heard them all.

#include "bench/Floor.h"
#include "bench/Heap.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <system_error>

namespace bench {
namespace {

using Zor::NboAttrLog::Link;
using ByteSpan = std::span<std::byte const>;

constexpr std::size_t batch = changesInABatch;
// The last byte of a record carries the value; the 22 before it are copied along but not read by
// BareReceiver.
constexpr std::size_t recordSize = 23;

void check(bool succeeded) {
  if (!succeeded) throw std::system_error(errno, std::generic_category());
}

void sendAll(int socket, ByteSpan bytes) {
  check(write(socket, bytes.data(), bytes.size()) == std::ssize(bytes));
}

class SecondProcess {
public:
  /// It builds a Receiver, which has `receive(bytes)` and `heard()`.
  template <class Receiver>
  explicit SecondProcess(std::type_identity<Receiver>) {
    int ends[2];
    check(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    check((process_ = fork()) >= 0);
    // The parent keeps ends[0] and the child ends[1]. Each closes the other end, since a child
    // still holding ends[0] would never see end of stream.
    socket_ = ends[process_ == 0];
    close(ends[process_ != 0]);
    // The child never returns from this constructor, so only the parent goes on to run the
    // benchmark.
    if (process_ == 0) serve<Receiver>();
  }
  SecondProcess(SecondProcess const&) = delete;
  ~SecondProcess() {
    // Closing comes first: it ends the child's read loop, and waiting before that would block both
    // processes for good.
    close(socket_);
    waitpid(process_, nullptr, 0);
  }

  /// Returns how often the other process has allocated so far.
  std::size_t deliver(ByteSpan bytes) const {
    sendAll(socket_, bytes);
    std::size_t answer;
    check(read(socket_, &answer, sizeof answer) == sizeof answer);
    return answer;
  }

private:
  // Being noexcept, it ends the child on an exception instead of unwinding into the copied
  // benchmark code.
  template <class Receiver>
  [[noreturn]] void serve() const noexcept {
    Receiver receiver;
    std::array<std::byte, 65536> buffer;
    std::size_t answered = 0;
    for (ssize_t count; (count = read(socket_, buffer.data(), buffer.size())) > 0;) {
      receiver.receive(std::span(buffer).first(count));
      // A stream read may end anywhere, even inside a record, so the answer waits until a whole
      // further batch has been heard.
      if (receiver.heard() < answered + batch) continue;
      answered += batch;
      std::size_t const answer[] = {allocations()};
      sendAll(socket_, std::as_bytes(std::span(answer)));
    }
    // Skips the exit handlers and stdio buffers inherited from the parent.
    _exit(0);
  }

  pid_t process_;
  int socket_;
};

void timeBatches(benchmark::State& state, auto sendBatch) {
  // This first batch runs outside the timed loop and sets the baseline; the count is cumulative,
  // so an equal later answer means no allocation in between.
  auto const before = sendBatch();
  auto after = before;
  loop(state, 0, [&] { after = sendBatch(); });
  require(state, after == before, "the receiver allocates");
  state.SetItemsProcessed(state.iterations() * batch);
}

struct BareReceiver {
  void receive(ByteSpan bytes) {
    for (; nextValue < bytes.size(); nextValue += recordSize) {
      fan.managedIs(bytes[nextValue] != std::byte{0});
    }
    // Rebases the offset to the next chunk. After a first read of 30 bytes, 22 has become 45 and
    // then 15. The loop leaves it no smaller than the size, so it cannot wrap.
    nextValue -= bytes.size();
  }
  std::size_t heard() const { return fan.observers[0]->heard; }

  BareFan fan{1};
  std::size_t nextValue = recordSize - 1;
};

void bareSocket(benchmark::State& state) {
  SecondProcess const peer(std::type_identity<BareReceiver>{});
  std::array<std::byte, batch * recordSize> bytes;
  std::array<std::byte, recordSize> record{};
  timeBatches(state, [&] {
    for (std::size_t count = 0; count < batch; ++count) {
      std::memcpy(&bytes[count * recordSize], record.data(), recordSize - 1);
      bytes[count * recordSize + recordSize - 1] = std::byte(count % 2 == 0);
    }
    return peer.deliver(bytes);
  });
}
// Real time is needed because the parent's CPU time omits the child's work.
BENCHMARK(bareSocket)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct Mirror {
  Mirror() { link.mount(dir); }
  void receive(ByteSpan bytes) { link.receive(bytes); }
  std::size_t heard() const { return reactor->heard; }

  // Must stay ahead of reactor, whose initializer dereferences it.
  Zor::Ptr<ps::SlotDir> dir = ps::slotDirFactory("psu");
  Zor::Ptr<FanReactor> reactor = Zor::make<FanReactor>(firstFan(*dir));
  Link link{{.role = Link::Role::mirror}};
};

void linkSocket(benchmark::State& state) {
  // Forks before the directory and link exist, so the child holds no copy of them.
  SecondProcess const peer(std::type_identity<Mirror>{});
  auto const dir = ps::slotDirFactory("psu");
  auto const fan = firstFan(*dir);
  Link link({});
  link.mount(dir);
  link.output();
  timeBatches(state, [&] {
    for (std::size_t count = 0; count < batch; ++count) fan->managedIs(count % 2 == 0);
    auto const bytes = link.output();
    auto const answer = peer.deliver(bytes);
    // Reached only once the peer has answered for these bytes.
    link.outputSent(bytes.size());
    return answer;
  });
}
BENCHMARK(linkSocket)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench
