// The fuzz targets run the web code without the daemon's log system (and without its database): the process-wide
// log system stays absent, so the code under test drops its log entries, as it does in a tool.

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogQueueChannel.h"

namespace ZT {
namespace Utility {

KemLogSystem* KemLogSystem::pLogger = nullptr;

KemLogSystem::~KemLogSystem()
{
}

void KemLogSystem::log(const Poco::Message&)
{
}

void KemLogSystem::logBatch(std::vector<Poco::Message>)
{
}

bool KemLogSystem::admits(unsigned int) const
{
	return false;
}

bool KemLogSystem::hasRoom(std::size_t)
{
	return false;
}

} } // namespace ZT::Utility
