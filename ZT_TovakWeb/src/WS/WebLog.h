//
// WebLog.h
//
// Writes the web service's log entries through the daemon's log system.
//

#ifndef ZT_TovakWeb_WebLog_INCLUDED
#define ZT_TovakWeb_WebLog_INCLUDED

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

namespace ZT {
namespace TovakWeb {

inline void writeLog(const ZT::Utility::Message2& message)
	/// Stores the entry through the process-wide log system. Without one (a tool or a test that
	/// runs the web code alone) the entry is dropped.
{
	if (ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(message);
}

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebLog_INCLUDED
