#pragma once

#include "Zor/entity/Entity.h"

#include <span>
#include <vector>

namespace Zor::NboAttrLog {

/// One end of a connection that keeps a copy of some entities current in another process. It starts
/// no thread and does no I/O: the host moves bytes between it and any reliable stream.
///
/// A bad record, a refused write or a failure in a writer closes the link. From then on output(),
/// receive() and mount() raise that first error. It keeps its type, and its text begins with where
/// it happened: `link to "<peerName>"`, then, where known, the entity's fullName() and the
/// attribute, and ": ". For example, AttrLogRecordException
/// `link to "owner": variableSize 2 is neither 0 nor 1`. The entities keep their state; mounting
/// the same roots on a new pair of links brings the mirror up to date in place.
///
/// A link may be destroyed at any time.
///
/// The library takes no locks. An entity, with its tree and reactors, is used by one thread at a
/// time, readers included. One lock for the whole process covers what threads share besides that:
/// - making and destroying a link, and each call of one;
/// - each change to a tree that is mounted on a link, or whose adapter its host has taken off a
///   link that still exists;
/// - dropping what may be the last reference to an entity that a link knows: one of a mounted tree,
///   or one that such an entity refers to or has referred to while mounted, since that link hears
///   of its end;
/// - entering or removing an entry of Dir::root(), resolving a path that starts with a slash, and
///   fullName() of an entity in the root, or a generic interface of the root, since every thread
///   finds trees there.
/// Links share the process's list of links and serial of entity ids, and a mirror that receives a
/// root reads every other link. Set VFPtrInterface::enableThreadSafePointers before the second
/// thread starts if threads share any counted object (a string, a referent, a reactor) or use
/// reflection, generic interfaces, fullName() or links. With it, a thread may copy and drop Ptrs of
/// an object that another thread uses or changes, and threads may reflect on the process's type
/// objects at once: a generic interface of a type object does not watch it. A library of types
/// finishes loading before other threads use the library.
class ZOR_API Link {
public:
  /// One owner faces one mirror. Where the other end's records show a wrong set-up, receive()
  /// names it: two owners close when the first root arrives, with a text that says `both ends are
  /// owners`. Where they cannot: two mirrors send each other nothing, and both stay idle without
  /// an error; a mirror that mounts a root of another type or name than the owner's gets nothing in
  /// it, and the owner's root arrives in a new entity among roots().
  enum class Role { owner, mirror };

  static constexpr std::size_t minOutputCapacity = 128 * 1024;

  struct Options {
    Role role = Role::owner;
    /// For error messages.
    String8 peerName = {};
    /// Whether the mirror's changes go to the owner. Both ends must have the same setting, since
    /// each enforces its own: without it, a change that the mirror makes or sends closes the link.
    /// A mirror that has it and an owner that does not show the mismatch at the mirror's first
    /// change, which closes the owner's link: its receive() raises InternalException
    /// `link to "mirror", psu/powerSupplySlot/1, minPower: write-update from readonly proxy:
    /// psu/powerSupplySlot/1 peerName: mirror`. That is no fault of the library. The mirror's link
    /// cannot tell, and stays open, owing the change. Destroy it, or unmount the roots from it,
    /// then mount the roots on a new pair of links with the same mirrorWrites: until then a new
    /// mirror link on the same copy closes at the root's arrival, with NameInUseException `psu
    /// mirrors another link's owner already`. The refused change is lost, since the new pair
    /// brings the copy to the owner's state.
    ///
    /// Two ends that write the same attribute at once are not reconciled, and the end that
    /// announces an entity writes all of its attributes: the other must leave it alone until that
    /// state has arrived. No call says when that is: nothing marks the end of an entity's state,
    /// and idle() speaks of this end only. Once the announcing end is idle, the bytes that it has
    /// put out carry all that it owes, which its host can tell the other host over a channel of
    /// their own.
    bool mirrorWrites = false;
    /// Near this many unsent bytes, changes are merged and deferred instead of written, and a long
    /// text is sent in pieces as the output has room: what is unsent stays within the capacity and
    /// one record's header, however long the text. Only an announcement, whose strings go whole,
    /// may go beyond it.
    std::size_t outputCapacity = 256 * 1024;
  };

  /// Raises RangeException `outputCapacity 1024 is below 131072` for a capacity below
  /// minOutputCapacity.
  explicit Link(Options options);
  Link(Link const&) = delete;
  Link& operator=(Link const&) = delete;
  /// Raises nothing, open or closed.
  ~Link();

  /// The owner publishes a root and everything below it. The mirror has the owner's root of the
  /// same type and name received into it. The link holds the root until it is unmounted.
  ///
  /// Raises, and leaves the link open:
  /// - RangeException `null ValidPtr` for a null root, and `<fullName> cannot be logged` for one
  ///   of a type that no link carries, such as a plain Entity.
  /// - At the mirror, NameInUseException `<fullName> has arrived on this link already: only a new
  ///   pair of links can bring it into this entity`, if that root has arrived already, even into
  ///   this entity before an unmount, since the owner does not send it again. It has arrived once
  ///   its announcement has, before its mount record as after it; so has an orphan that came as a
  ///   referent and has the root's type and key.
  ///
  /// On a closed link it raises the first error. At the owner, a failure while the root is
  /// published closes the link, and is raised with its context.
  ///
  /// An entity mirrors one owner, and a mirror waits for a root only in the entity that it
  /// mounted. The root's arrival closes the mirror's link, before anything of it is applied, and
  /// receive() raises NameInUseException `link to "owner": psu mirrors another link's owner
  /// already` if another open mirror link has received its owner's root into this entity, also
  /// while that owner's host has the root's adapter off and the tree below is on that link still,
  /// or `link to "owner", <fullName>: <fullName> had arrived on this link before it was mounted`
  /// if the owner's root had come into an entity of its own in a way that mount() cannot see, as a
  /// child that the owner has since taken out of its parent and mounted. A root
  /// under the other link's odd id is taken for that owner's. Below it, an entity that the other
  /// link has under another id, or a child under an odd id that names another entity there, closes
  /// the link so as well: `link to "owner", psu, powerSupplySlot: psu/powerSupplySlot/1 mirrors
  /// another link's owner already`. What the mirror announced on the other link as an orphan of its
  /// own, as what its host moved there and what that refers to, is not that link's owner's: that
  /// peer mirrors it from here.
  void mount(Ptr<Entity> const& root);
  /// Stops replicating a root. Both ends keep their entities as they are. A mirror's copy of the
  /// root then stays as it is, even where the host puts back an adapter that it had taken off in it
  /// or puts a new one on, and the mirror announces none of it; but what is in it, and what the
  /// owner adds to it later, can still be the referent of a reference from another root: with
  /// mirrorWrites, one that the mirror's host sets too, which leads to the owner's entity. Raises
  /// nothing: a null root, one that is not mounted and a closed link are no error.
  void unmount(Ptr<Entity> const& root);
  /// What the owner has mounted, as this end has it. A root that the mirror has not mounted is made
  /// for it. Raises nothing.
  std::vector<Ptr<Entity>> roots() const;

  /// Serves deferred output and returns the bytes to send now. They are valid until the next call
  /// on this link or the next change of an entity on it.
  ///
  /// Raises:
  /// - On a closed link, its first error. A read-only mirror whose own entities have changed is
  ///   closed so: ReadOnlyException `link to "owner", psu/powerSupplySlot/1, minPower: cannot
  ///   change minPower of a read-only mirror`.
  /// - From a handler that receive() or output() of this link runs, InternalException `receive()
  ///   or output() was called from a handler that the link runs`. That changes nothing. A handler
  ///   that lets it go hands it to its reactor's onNotificationException(), as anything else that
  ///   it throws: the default ignores it, and the outer call goes on with the link open. Only if
  ///   that lets it out too does the outer call close the link and raise it with its context.
  /// - Whatever a writer raises, with its context, which closes the link.
  std::span<std::byte const> output();
  /// The first `count` of those bytes have been sent. Raises RangeException
  /// `outputSent(5) is more than the 0 bytes waiting to be sent` for too many; a closed link has
  /// none waiting. It does not raise the error of a closed link.
  void outputSent(std::size_t count);
  /// Takes any part of the peer's stream, and applies the records that are complete. Each
  /// refusal closes the link, and is raised with its context, here and by every later receive(),
  /// output() and mount():
  /// - AttrLogRecordException for a bad record, such as `variableSize 2 is neither 0 nor 1` or
  ///   `the record is too short`; AttrLogEntityException where it names an entity wrongly, such as
  ///   `reference to unknown entity 12`.
  /// - InternalException `write-update from readonly proxy: <fullName> peerName: <peerName>` for a
  ///   write that the peer may not make. At an owner without mirrorWrites, that is a mirror with
  ///   it: see Options::mirrorWrites. Where the peer announces an entity under an owner's id, the
  ///   text begins `both ends are owners, since the peer announces an entity under an owner's id:
  ///   `; with mirrorWrites, two owners close instead at the root's mount record, with
  ///   AttrLogRecordException `only the owner mounts roots: both ends are owners`.
  /// - NameInUseException when a root arrives that this mirror may not take: see mount().
  /// - The first error of a closed link, and the refusal of a call from a handler, as output().
  ///
  /// A change made on a read-only mirror's own entities is kept there, and closes the link at once.
  /// Made between calls, it is raised by the next receive() or output() as ReadOnlyException, as
  /// output() says. Made by a handler that this receive() runs, it is raised by this same call:
  /// the record whose handler made it has taken effect, and none of the bytes after it are
  /// applied.
  void receive(std::span<std::byte const> bytes);
  /// Nothing is buffered and nothing is owed. A closed link is never idle: it has an error to
  /// raise. Raises nothing.
  bool idle() const;

  /// The link's insides, for diagnostics and for hosts that drive adapters themselves.
  Demuxer& demuxer() const { return *demuxer_; }

private:
  Ptr<Demuxer> demuxer_;
};

} // namespace Zor::NboAttrLog
