//
// SharedDbSession.cpp
//

#include "WS/BACnetWS/Db/SharedDbSession.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

SharedDbSession pDBLoRaWANServer;

SharedDbSession::SharedDbSession() = default;

SharedDbSession::~SharedDbSession() = default;

SharedDbSession::Ptr SharedDbSession::get() const
{
	std::lock_guard<std::mutex> lock(_mutex);
	return _session;
}

void SharedDbSession::reset(Ptr session)
{
	Ptr previous;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		previous.swap(_session);
		_session = std::move(session);
	}
	// A session closed here, outside the lock, may commit and sync on its way out.
}

bool SharedDbSession::isOpen() const
{
	std::lock_guard<std::mutex> lock(_mutex);
	return static_cast<bool>(_session);
}

} } } // namespace ZT::TovakWeb::BACnetWS
