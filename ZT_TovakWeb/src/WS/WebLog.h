//
// WebLog.h
//
// Writes the web service's log entries through the daemon's log system.
//

#ifndef ZT_TovakWeb_WebLog_INCLUDED
#define ZT_TovakWeb_WebLog_INCLUDED

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Timestamp.h>

#include <string>

namespace ZT {
namespace TovakWeb {

inline void writeLog(const ZT::Utility::Message2& message)
	/// Stores the entry through the process-wide log system. Without one (a tool or a test that
	/// runs the web code alone) the entry is dropped.
{
	if (ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(message);
}

inline void writeLog(unsigned int defId, const std::string& text)
	/// Stores an entry of the definition with one parameter. The text goes straight into the
	/// parameter, without the Poco::Dynamic::Var that the general constructor builds: the access
	/// log writes five of these for every request.
{
	if (!ZT::Utility::KemLogSystem::pLogger)
		return;
	// A new Poco::Message asks the kernel for the process id and copies the thread's name; a copy
	// of this thread's first message carries both, and takes the time of now.
	static thread_local const ZT::Utility::Message2 threadMessage(0);
	ZT::Utility::Message2 message(threadMessage);
	message.setTime(Poco::Timestamp());
	message.setLogSystemDefId(defId);
	message[0] = text;
	ZT::Utility::KemLogSystem::pLogger->log(message);
}

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebLog_INCLUDED
