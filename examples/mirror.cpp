// An owner and its mirror, in two processes with a Unix socket between them. The connection is cut
// while the owner goes on, and a second one brings the mirror up to date.

#include "Chassis.h"
#include "Print.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

using Zor::NboAttrLog::Link;

namespace {

template <class Number>
Number checked(Number result) {
  if (result < 0) throw std::system_error(errno, std::generic_category());
  return result;
}

struct Socket {
  explicit Socket(int descriptor) : descriptor(checked(descriptor)) {}
  Socket(Socket const&) = delete;
  ~Socket() { close(descriptor); }

  int const descriptor;
};

/// A daemon does one step of this whenever its socket is writable, and never blocks: while the peer
/// lags, the link merges changes.
void flush(Link& link, Socket const& socket) {
  for (auto bytes = link.output(); !bytes.empty(); bytes = link.output()) {
    link.outputSent(checked(send(socket.descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL)));
  }
}

/// Connects, and hands over what arrives until the other end closes.
void receiveAll(sockaddr_un const& address, auto take) {
  Socket const socket(::socket(AF_UNIX, SOCK_STREAM, 0));
  checked(connect(socket.descriptor, reinterpret_cast<sockaddr const*>(&address), sizeof address));
  char buffer[4096];
  while (auto const count = checked(read(socket.descriptor, buffer, sizeof buffer))) {
    take(std::span<char const>(buffer, count));
  }
}

std::string textOf(Zor::Ptr<ps::SlotDir> const& slots) {
  std::ostringstream text;
  print(text, Zor::wrap(slots));
  return text.str();
}

void runOwner(Socket const& listener) {
  auto const slots = ps::slotDirFactory("psu");
  auto const first = slots->powerSupplySlotIs(SlotId(1));
  auto const second = slots->powerSupplySlotIs(SlotId(2));
  insertSupply(*first, "SN-1");
  insertSupply(*second, "SN-2");
  {
    Socket const socket(accept(listener.descriptor, nullptr, nullptr));
    Link link({.role = Link::Role::owner, .peerName = "mirror"});
    link.mount(slots);
    flush(link, socket);

    second->fruDel();
    insertSupply(*second, "SN-3");
    first->fru()->fan(ps::FanId(1))->managedIs(false);
    flush(link, socket);
    first->fru()->capacityIs(Units::Watts(900)); // lost with the connection
  }
  first->fru()->fanIs(ps::FanId(2))->managedIs(true);
  slots->powerSupplySlotDel(SlotId(2));
  {
    Socket const socket(accept(listener.descriptor, nullptr, nullptr));
    Link link({.role = Link::Role::owner, .peerName = "mirror"});
    link.mount(slots);
    flush(link, socket);
  }
  Socket const socket(accept(listener.descriptor, nullptr, nullptr));
  auto const text = textOf(slots);
  checked(send(socket.descriptor, text.data(), text.size(), MSG_NOSIGNAL));
}

bool runMirror(sockaddr_un const& address) {
  auto const slots = ps::slotDirFactory("psu");
  auto const reactor = watch<ChassisReactor>(slots);
  for (auto const* heading : {"The mirror connects", "The connection is cut; it reconnects"}) {
    std::cout << heading << '\n';
    Link link({.role = Link::Role::mirror, .peerName = "owner"});
    link.mount(slots);
    receiveAll(address, [&](auto bytes) { link.receive(std::as_bytes(bytes)); });
  }

  std::string owners;
  receiveAll(address, [&](auto text) { owners.append(text.begin(), text.end()); });
  bool const equal = owners == textOf(slots);
  std::cout << (equal ? "The two trees are equal\n" : "The two trees differ\n");
  return equal;
}

} // namespace

int main() try {
  // A link trusts its peer, so the socket lies where no other user can reach it.
  auto directory = (std::filesystem::temp_directory_path() / "wattbay-XXXXXX").string();
  checked(mkdtemp(directory.data()) ? 0 : -1);
  sockaddr_un address{AF_UNIX, {}};
  (directory + "/socket").copy(address.sun_path, sizeof address.sun_path - 1);

  pid_t owner;
  {
    Socket const listener(socket(AF_UNIX, SOCK_STREAM, 0));
    checked(bind(listener.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address));
    checked(listen(listener.descriptor, 1));
    owner = checked(fork());
    if (owner == 0) return runOwner(listener), 0;
  }
  bool const equal = runMirror(address);
  int status;
  checked(waitpid(owner, &status, 0));
  std::filesystem::remove_all(directory);
  return equal && status == 0 ? 0 : 1;
} catch (std::exception const& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
