//
// TulDbAtomicWrite.h
//
// Writes on the shared session that succeed or fail together.
//

#ifndef ZT_Utility_Data_TulDbAtomicWrite_INCLUDED
#define ZT_Utility_Data_TulDbAtomicWrite_INCLUDED

#include "ZT_Utility/Data/TulDbSession.h"

#include <optional>
#include <string>

namespace ZT {
namespace Utility {
namespace Data {

class TulDbAtomicWrite
	/// The writes made while it lives succeed or fail together: it reserves the session for the
	/// calling thread (TulDbSession::ExclusiveUse) and opens a savepoint, which commit() releases and
	/// the destructor otherwise rolls back. Inside a transaction of another component the savepoint
	/// nests in it, and a roll back undoes only the writes made under it, never that component's;
	/// outside one it is a transaction of its own. Like TulDbSession::begin(), it enters the session's
	/// storage fault when the file system lacks the space for a commit, and its writes are then refused.
	///
	/// While the session holds writes (a client's configuration save, TulDbSession::holdWrites()), a
	/// client's write is one of the held writes, and the daemon's own is committed as without the hold.
	/// Without a hold, a client's write is on disk when commit() returns, whatever transaction of other
	/// writers (the grouped commit of BACnet writes, a writer inside its pair) it was made in: a write
	/// answered as done is stored. Its savepoint is released into a transaction, one it opens when none is
	/// open, and the clients' writes that come in while a commit is made are committed together by the next
	/// one (TulDbSession::IncomingWrite); each is answered by the end of the transaction that holds it.
{
public:
	enum class Origin
	{
		daemon,
		client
			/// A request of a client of the web service.
	};

	explicit TulDbAtomicWrite(TulDbSession& session, Origin origin = Origin::daemon);
		/// Reserves the session, checks the space for a commit and opens the savepoint.

	~TulDbAtomicWrite();
		/// Rolls back to the savepoint unless committed.

	TulDbAtomicWrite(const TulDbAtomicWrite&) = delete;
	TulDbAtomicWrite& operator=(const TulDbAtomicWrite&) = delete;

	void commit();
		/// Keeps what was written; for a client's write outside a save, commits it before it returns
		/// (TulDbSession::commitWrites()), the session no longer reserved meanwhile. Throws
		/// Poco::IOException when that commit could not be made (the write stays pending).

private:
	void run(const std::string& sql);

	void closePair();

	void endOpenedTransaction();
		/// For a write that is undone: it has arrived, and the transaction it opened, empty now, is ended.

	std::optional<TulDbSession::IncomingWrite> _incoming;
		/// A client's write, counted into the group of the next commit.
	std::optional<TulDbSession::ExclusiveUse> _exclusive;
	TulDbSession& _session;
	std::optional<TulDbSession::HeldWrite> _held;
	bool _stored = false;
		/// A client's write outside a save: committed before commit() returns.
	bool _paired = false;
		/// A write of the daemon during a hold: its own begin() and commit() have it committed.
	bool _committed = false;
	bool _openedTransaction = false;
		/// A client's write outside a save that found no transaction open opened the one it is committed in.
};

} } } // namespace ZT::Utility::Data

#endif // ZT_Utility_Data_TulDbAtomicWrite_INCLUDED
