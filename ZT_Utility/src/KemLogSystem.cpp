//
// KemLogSystem.cpp
//

#include "ZT_Utility/KemLogSystem.h"

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogQueueChannel.h"
#include "ZT_Utility/SimpleDatabaseChannel.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <memory>

using namespace Poco::Data::Keywords;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace Utility {

namespace {

const int TAG_LOG_SYSTEM = 998; // names this class's transaction in the session

Poco::FastMutex& loggerMutex()
	/// Guards pLogger against its replacement while logIfExists() logs through it.
{
	static Poco::FastMutex mutex;
	return mutex;
}

} // namespace

KemLogSystem* KemLogSystem::pLogger = nullptr;
const std::string KemLogSystem::EXCEPTION_UNKNOWN("Unknown Exception");

KemLogSystem::KemLogSystem(const std::string& name, unsigned int controllerId):
	id(0),
	parentId(0),
	logger(&Poco::Logger::get(name))
{
	if (!retrieve(name, controllerId))
		throw Poco::InvalidArgumentException("Log System name", name);
}

KemLogSystem::KemLogSystem(const std::string& name, const std::string& parentName, Poco::Message::Priority minPriority,
	unsigned int maxLogs, unsigned int controllerId):
	id(0),
	parentId(0),
	logger(&Poco::Logger::get(name))
{
	if (!retrieve(name, controllerId))
	{
		const KemLogSystem parent(parentName, controllerId);
		insert(name, parent.id, minPriority, maxLogs, controllerId);
	}
}

KemLogSystem::~KemLogSystem()
{
	Poco::Channel::Ptr pChannel = logger->getChannel();
	if (pChannel)
		pChannel->close();
	// The channels go with the log system, while everything they use is there. Left on the logger, they
	// would be closed again by Poco's clean-up of its loggers at the end of the process, after the statics of
	// this library are gone.
	if (pChannel && pChannel.get() == queue.get())
		logger->setChannel(nullptr);
}

bool KemLogSystem::retrieve(const std::string& name, unsigned int controllerId)
{
	int minPriority = -1;
	unsigned int maxLogs = 0;
	std::string boundName(name);
	Poco::Data::Statement select(*pDB);
	select << "SELECT id_lg_log_system,id_parent_log_system,min_priority,max_logs FROM lg_log_system WHERE name=?",
		into(id), into(parentId), into(minPriority), into(maxLogs), use(boundName), now;
	if (minPriority < 0)
		return false;
	init(controllerId, minPriority, maxLogs);
	return true;
}

int KemLogSystem::insert(const std::string& name, unsigned int parentId, Poco::Message::Priority minPriority,
	unsigned int maxLogs, unsigned int controllerId)
{
	std::string boundName(name);
	int priority = minPriority;
	pDB->begin(nullptr, TAG_LOG_SYSTEM);
	Poco::Data::Statement insertRow(*pDB);
	insertRow << "INSERT INTO lg_log_system (id_parent_log_system,min_priority,max_logs,name) VALUES(?,?,?,?)",
		use(parentId), use(priority), use(maxLogs), use(boundName);
	// The key of this very insert, not the largest key of the table.
	id = static_cast<unsigned int>(pDB->executeInsert(insertRow));
	pDB->commit(0, TAG_LOG_SYSTEM, false);
	this->parentId = parentId;
	init(controllerId, minPriority, maxLogs);
	return 1;
}

void KemLogSystem::init(unsigned int controllerId, int minPriority, unsigned int maxLogs)
{
	logger->setLevel(minPriority);

	SimpleDatabaseChannel::Ptr pDatabase = new SimpleDatabaseChannel;
	pDatabase->setProperty(SimpleDatabaseChannel::PROP_ROTATION, std::to_string(maxLogs));
	pDatabase->setProperty(SimpleDatabaseChannel::PROP_LOG_SYSTEM, std::to_string(id));
	pDatabase->setProperty(SimpleDatabaseChannel::PROP_DEVICE_ID, std::to_string(controllerId));
	pDatabase->setProperty(SimpleDatabaseChannel::PROP_PRIORITY_LEVEL, std::to_string(static_cast<unsigned int>(logger->getLevel())));

	database = pDatabase;
	LogQueueChannel::Ptr pQueue = new LogQueueChannel(pDatabase);
	pQueue->setProperty("priority", "lowest");
	logger->setChannel(pQueue);
	queue = pQueue;
}

bool KemLogSystem::admits(unsigned int defId) const
{
	return !database || database->admits(static_cast<int>(defId));
}

bool KemLogSystem::hasRoom(std::size_t count)
{
	return !queue || queue->hasRoom(count);
}

bool KemLogSystem::admitsText(const std::string& text) const
{
	bool isNumber = false;
	const int defId = ConvertIt::getInt(text, &isNumber);
	return !isNumber || !database || database->passes(defId);
}

void KemLogSystem::log(const Poco::Message& msg)
{
	if (logger->is(msg.getPriority()) && admitsText(msg.getText()))
		logger->log(msg);
}

void KemLogSystem::logBatch(std::vector<Poco::Message> messages)
{
	// The queue that init() gave the logger, without a reference taken per call: every request thread
	// comes here, and a shared count changed by all of them would be one more point they meet.
	if (!queue)
	{
		for (const Poco::Message& msg: messages)
			log(msg);
		return;
	}
	const auto below = [this](const Poco::Message& msg)
	{
		return !logger->is(msg.getPriority()) || !admitsText(msg.getText());
	};
	messages.erase(std::remove_if(messages.begin(), messages.end(), below), messages.end());
	queue->logBatch(std::move(messages));
}

void KemLogSystem::setSecondaryChannel(Poco::Channel::Ptr pChannel)
{
	LogQueueChannel::Ptr pQueue = logger->getChannel().cast<LogQueueChannel>();
	if (!pQueue)
		return;
	SimpleDatabaseChannel::Ptr pDatabase = pQueue->getChannel();
	if (!pDatabase)
		return;
	pDatabase->setSecondaryChannel(pChannel);
}

bool KemLogSystem::logIfExists(const Poco::Message& msg)
{
	Poco::FastMutex::ScopedLock lock(loggerMutex());
	if (!pLogger)
		return false;
	pLogger->log(msg);
	return true;
}

bool KemLogSystem::exists()
{
	Poco::FastMutex::ScopedLock lock(loggerMutex());
	return pLogger != nullptr;
}

void KemLogSystem::replaceLogger(KemLogSystem* pLogSystem)
{
	std::unique_ptr<KemLogSystem> pPrevious;
	{
		Poco::FastMutex::ScopedLock lock(loggerMutex());
		pPrevious.reset(pLogger);
		pLogger = pLogSystem;
	}
	// Outside the lock: the deletion waits for the channel's thread, which may itself be in the
	// error handler, logging.
	pPrevious.reset();
}

unsigned int KemLogSystem::getId() const
{
	return id;
}

} } // namespace ZT::Utility
