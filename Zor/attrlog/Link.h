#pragma once

#include "Zor/entity/Entity.h"

#include <span>
#include <vector>

namespace Zor::NboAttrLog {

/// One end of a connection that keeps a copy of some entities current in another process. It starts
/// no thread and does no I/O: the host moves bytes between it and any reliable stream.
///
/// A bad record, a refused write or a failure in a writer closes the link. From then on output(),
/// receive() and mount() raise that first error, which names the peer and, where known, the entity
/// and the attribute. The entities keep their state; mounting the same roots on a new pair of links
/// brings the mirror up to date in place.
///
/// A link may be destroyed at any time. A process uses its links from one thread at a time.
class ZOR_API Link {
public:
  enum class Role { owner, mirror };

  static constexpr std::size_t minOutputCapacity = 128 * 1024;

  struct Options {
    Role role = Role::owner;
    /// For error messages.
    String8 peerName = {};
    /// Whether the mirror's changes go to the owner. Each end enforces its own setting: without it,
    /// a change that the mirror makes or sends closes the link. Two ends that write the same
    /// attribute at once are not reconciled, and the end that announces an entity writes all of
    /// its attributes: the other must leave it alone until that state has arrived.
    bool mirrorWrites = false;
    /// Near this many unsent bytes, changes are merged and deferred instead of written.
    std::size_t outputCapacity = 256 * 1024;
  };

  /// Raises RangeException for a capacity below minOutputCapacity.
  explicit Link(Options options);
  Link(Link const&) = delete;
  Link& operator=(Link const&) = delete;
  ~Link();

  /// The owner publishes a root and everything below it. The mirror has the owner's root of the
  /// same type and name received into it. The mirror raises NameInUseException if that root has
  /// arrived already, even into this entity before an unmount, since the owner does not send it
  /// again: a new pair of links is needed. The link holds the root until it is unmounted. A null
  /// root, or one that cannot be logged, raises RangeException.
  ///
  /// An entity mirrors one owner. If another open mirror link has received its owner's root into
  /// it, the arrival of this link's root closes this link with NameInUseException, before anything
  /// of it is applied.
  void mount(Ptr<Entity> const& root);
  /// Stops replicating a root. Both ends keep their entities as they are. A mirror's copy of the
  /// root then stays as it is, but what is in it, and what the owner adds to it later, can still be
  /// the referent of a reference from another root.
  void unmount(Ptr<Entity> const& root);
  /// What the owner has mounted, as this end has it. A root that the mirror has not mounted is made
  /// for it.
  std::vector<Ptr<Entity>> roots() const;

  /// Serves deferred output and returns the bytes to send now. They are valid until the next call
  /// on this link or the next change of an entity on it. A failure in a writer closes the link and
  /// raises; so does a closed link, with its first error.
  std::span<std::byte const> output();
  /// The first `count` of those bytes have been sent. Raises RangeException for too many.
  void outputSent(std::size_t count);
  /// Takes any part of the peer's stream, and applies the records that are complete. Calling this
  /// or output() from a handler that either of them runs raises InternalException.
  /// A bad record raises AttrLogRecordException, or AttrLogEntityException where it names an
  /// entity wrongly; a write that the peer may not make raises InternalException. Each closes the
  /// link.
  /// A change made on a read-only mirror's own entities is kept there, and closes the link: the
  /// next receive() or output() raises ReadOnlyException.
  void receive(std::span<std::byte const> bytes);
  /// Nothing is buffered and nothing is owed. A closed link is never idle: it has an error to
  /// raise.
  bool idle() const;

  /// The link's insides, for diagnostics and for hosts that drive adapters themselves.
  Demuxer& demuxer() const { return *demuxer_; }

private:
  Ptr<Demuxer> demuxer_;
};

} // namespace Zor::NboAttrLog
