//
// SharedDbSession.h
//
// A database session that request threads share while it may be closed at any time.
//

#ifndef ZT_TovakWeb_SharedDbSession_INCLUDED
#define ZT_TovakWeb_SharedDbSession_INCLUDED

#include "ZT_Utility/Data/TulDbSession.h"

#include <memory>
#include <mutex>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class SharedDbSession
	/// Holds a session that is opened and closed on request threads while other request threads
	/// use it. A user takes a reference with get() and keeps it for the whole of its work; closing
	/// only drops the holder's reference, and the session itself is closed when the last user lets
	/// go of it. Every operation is guarded by the holder's lock.
{
public:
	using Ptr = std::shared_ptr<ZT::Utility::Data::TulDbSession>;

	SharedDbSession();
	~SharedDbSession();

	SharedDbSession(const SharedDbSession&) = delete;
	SharedDbSession& operator=(const SharedDbSession&) = delete;

	Ptr get() const;
		/// The open session, or null while none is open.

	void reset(Ptr session = Ptr());
		/// Makes session the open one (null: none is open any more).

	bool isOpen() const;
		/// A session is open.

private:
	mutable std::mutex _mutex;
	Ptr _session;
};

extern SharedDbSession pDBLoRaWANServer;
	/// The session of the LoRaWAN network server's database tovak-lorawan-server.db; closed until
	/// the web service opens it.

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_SharedDbSession_INCLUDED
