// The fuzz targets run the web code without the daemon's log system (and without its database): the process-wide
// log system stays absent, so the code under test drops its log entries, as it does in a tool.

#include "ZT_Utility/KemLogSystem.h"

namespace ZT {
namespace Utility {

KemLogSystem* KemLogSystem::pLogger = nullptr;

KemLogSystem::~KemLogSystem()
{
}

void KemLogSystem::log(const Poco::Message&)
{
}

} } // namespace ZT::Utility
