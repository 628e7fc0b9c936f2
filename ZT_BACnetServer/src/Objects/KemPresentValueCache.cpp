//
// KemPresentValueCache.cpp
//

#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace ZT {
namespace BACnet {
namespace Server {

using ZT::BACnet::ValueContainer;

namespace
{
	struct Answer
	{
		std::shared_ptr<const ValueContainer> value;
		sqlite3* connection;
		std::int64_t version;
	};

	// The web service's request threads read side by side; the server thread writes rarely.
	std::shared_mutex answersMutex;
	std::unordered_map<std::uint64_t, Answer> answers;
}

std::uint64_t KemPresentValueCache::key(unsigned int deviceInstance, BACNET_OBJECT_TYPE objectType, unsigned int instance)
{
	// A device instance and an object identifier have 22 bits each, an object type 10.
	return (static_cast<std::uint64_t>(deviceInstance) << 32) | (static_cast<std::uint64_t>(objectType & 0x3FF) << 22)
		| (instance & 0x3FFFFF);
}

std::shared_ptr<const ValueContainer> KemPresentValueCache::find(unsigned int deviceInstance,
	BACNET_OBJECT_TYPE objectType, unsigned int instance)
{
	if (static_cast<unsigned int>(objectType) > 0x3FF || instance > 0x3FFFFF)
		return nullptr;
	std::shared_ptr<const ValueContainer> kept;
	sqlite3* connection = nullptr;
	std::int64_t version = 0;
	{
		std::shared_lock<std::shared_mutex> lock(answersMutex);
		const auto found = answers.find(key(deviceInstance, objectType, instance));
		if (found == answers.end())
			return nullptr;
		kept = found->second.value;
		connection = found->second.connection;
		version = found->second.version;
	}
	// A row written after the answer was read (by the web service, the log, a grouped commit) may be one
	// the answer was made of: it is read anew on the server thread.
	std::int64_t now = 0;
	databaseVersion(connection, now);
	if (now != version)
		return nullptr;
	return kept;
}

bool KemPresentValueCache::databaseVersion(sqlite3* connection, std::int64_t& version)
{
	sqlite3_mutex* pLock = sqlite3_db_mutex(connection);
	sqlite3_mutex_enter(pLock);
	version = sqlite3_total_changes64(connection);
	const bool outsideTransaction = sqlite3_get_autocommit(connection) != 0;
	sqlite3_mutex_leave(pLock);
	return outsideTransaction;
}

void KemPresentValueCache::publish(std::uint64_t key, const ValueContainer& value, sqlite3* connection,
	std::int64_t version)
{
	auto kept = std::make_shared<const ValueContainer>(value);
	std::unique_lock<std::shared_mutex> lock(answersMutex);
	Answer& answer = answers[key];
	// The answer it replaces may still be read by a request thread: that one holds its own share.
	answer.value.swap(kept);
	answer.connection = connection;
	answer.version = version;
}

void KemPresentValueCache::drop(std::uint64_t key)
{
	std::unique_lock<std::shared_mutex> lock(answersMutex);
	answers.erase(key);
}

void KemPresentValueCache::clear()
{
	std::unique_lock<std::shared_mutex> lock(answersMutex);
	answers.clear();
}

} } } // namespace ZT::BACnet::Server
