//
// KemPresentValueCache.h
//
// The Present_Value answers of served objects, for readers on other threads than the BACnet server's.
//

#ifndef ZT_BACnetServer_KemPresentValueCache_INCLUDED
#define ZT_BACnetServer_KemPresentValueCache_INCLUDED

#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <cstdint>
#include <memory>

struct sqlite3;

namespace ZT {
namespace BACnet {
namespace Server {

class KemPresentValueCache
	/// What the served objects last answered to a ReadProperty of their whole Present_Value, kept so
	/// that the web service can answer the same read without handing it to the BACnet server thread
	/// and waiting for that thread to wake.
	///
	/// Only the server thread fills it, with the answer an object's readProperty() has just given,
	/// and only for objects whose answer is made of nothing but the server thread's own state and the
	/// main database (no port, no app property, no gateway). An answer is handed out while the
	/// database connection's count of changed rows is what it was when the answer was read; the
	/// server thread drops an object's answer when its priority array, its properties or its life
	/// change. A read that finds nothing goes to the server thread as before, so an unknown object or
	/// property is answered there, with the server's own error.
{
public:
	static std::uint64_t key(unsigned int deviceInstance, BACNET_OBJECT_TYPE objectType, unsigned int instance);
		/// The key of an object of a served device.

	static std::shared_ptr<const ZT::BACnet::ValueContainer> find(unsigned int deviceInstance,
		BACNET_OBJECT_TYPE objectType, unsigned int instance);
		/// The kept answer of the object, shared with the cache rather than copied (a later publish()
		/// replaces it and leaves this one as it is); null when none is kept or the database has changed
		/// since it was read. Any thread.

	static bool databaseVersion(sqlite3* connection, std::int64_t& version);
		/// The connection's count of changed rows, read under the connection's lock; true when no
		/// transaction is open on it (an answer read inside one may still be rolled back).

	static void publish(std::uint64_t key, const ZT::BACnet::ValueContainer& value, sqlite3* connection,
		std::int64_t version);
		/// Keeps value as the answer of the object, read from the database of the connection while
		/// its count of changed rows was version (and none changed during the read). The server
		/// thread only; the connection must outlive the kept answers (clear() before it closes).

	static void drop(std::uint64_t key);
		/// Forgets the answer of one object. The server thread only.

	static void clear();
		/// Forgets every answer. The server thread only.

private:
	KemPresentValueCache() = delete;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemPresentValueCache_INCLUDED
