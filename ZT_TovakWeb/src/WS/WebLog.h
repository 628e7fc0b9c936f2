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

#include <cstddef>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

inline void writeLog(const ZT::Utility::Message2& message)
	/// Stores the entry through the process-wide log system. Without one (a tool or a test that
	/// runs the web code alone) the entry is dropped.
{
	if (ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(message);
}

template <typename... Texts>
inline ZT::Utility::Message2 logEntry(unsigned int defId, const Texts&... texts)
	/// An entry of the definition with the texts as its parameters, in order. A text goes straight
	/// into its parameter, without the Poco::Dynamic::Var that the general constructor builds; and
	/// as a new Poco::Message asks the kernel for the process id and copies the thread's name, the
	/// entry is a copy of this thread's first one, which carries both, with the time of now. The
	/// access log writes five of these for every request.
{
	static thread_local const ZT::Utility::Message2 threadMessage(0);
	ZT::Utility::Message2 message(threadMessage);
	message.setTime(Poco::Timestamp());
	message.setLogSystemDefId(defId);
	unsigned int index = 0;
	((message[index++] = texts), ...);
	return message;
}

inline bool logAdmits(unsigned int defId)
	/// Whether an entry of the definition is worth building now (KemLogSystem::admits()); false
	/// without a log system. Asked before the entry's texts are formed.
{
	return ZT::Utility::KemLogSystem::pLogger && ZT::Utility::KemLogSystem::pLogger->admits(defId);
}

inline bool logHasRoom(std::size_t count)
	/// Whether the log's queue has room for count more entries now (KemLogSystem::hasRoom()): asked
	/// after logAdmits() and before the entries are formed. While the queue is full the entries are
	/// counted as dropped, as the full queue would count them, and not formed. False without a log
	/// system.
{
	return ZT::Utility::KemLogSystem::pLogger && ZT::Utility::KemLogSystem::pLogger->hasRoom(count);
}

template <typename... Texts>
inline void writeLog(unsigned int defId, const Texts&... texts)
	/// Stores the entry of logEntry(), moved into the log's queue; dropped without a log system,
	/// when the log's level discards the definition or while the queue is full (and counted then).
{
	if (logAdmits(defId) && logHasRoom(1))
	{
		std::vector<Poco::Message> entries;
		entries.push_back(logEntry(defId, texts...));
		ZT::Utility::KemLogSystem::pLogger->logBatch(std::move(entries));
	}
}

inline void writeLog(std::vector<Poco::Message>&& entries)
	/// Stores the entries in order, moved into the log's queue in one go; dropped without a log
	/// system.
{
	if (ZT::Utility::KemLogSystem::pLogger && !entries.empty())
		ZT::Utility::KemLogSystem::pLogger->logBatch(std::move(entries));
}

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebLog_INCLUDED
