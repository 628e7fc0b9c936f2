//
// LogQueueChannel.cpp
//

#include "ZT_Utility/LogQueueChannel.h"

#include "ZT_Utility/BackgroundYield.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ZT {
namespace Utility {

namespace {

Poco::Thread::Priority priorityNamed(const std::string& name)
{
	if (name == "lowest")
		return Poco::Thread::PRIO_LOWEST;
	if (name == "low")
		return Poco::Thread::PRIO_LOW;
	if (name == "normal")
		return Poco::Thread::PRIO_NORMAL;
	if (name == "high")
		return Poco::Thread::PRIO_HIGH;
	if (name == "highest")
		return Poco::Thread::PRIO_HIGHEST;
	throw Poco::InvalidArgumentException("thread priority", name);
}

int niceOf(int priority)
	/// The nice value of a thread priority below normal; 0 for the others.
{
	switch (priority)
	{
	case Poco::Thread::PRIO_LOWEST: return 19;
	case Poco::Thread::PRIO_LOW: return 10;
	default: return 0;
	}
}

} // namespace

LogQueueChannel::LogQueueChannel(SimpleDatabaseChannel::Ptr pDatabase, std::size_t capacity):
	_pDatabase(pDatabase),
	_capacity(std::max<std::size_t>(capacity, 1)),
	_length(0),
	_droppedSinceReport(0),
	_droppedTotal(0),
	_running(false),
	_stop(false),
	_idle(false),
	_gathering(false),
	_writing(false),
	_threadId(0),
	_thread("LogQueueChannel")
{
}

LogQueueChannel::~LogQueueChannel()
{
	try
	{
		close();
	}
	catch (...)
	{
	}
}

void LogQueueChannel::open()
{
}

void LogQueueChannel::log(const Poco::Message& msg)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	if (admitLocked())
	{
		_queue.push_back(msg);
		_length.store(_queue.size(), std::memory_order_relaxed);
	}
	wakeLocked();
}

void LogQueueChannel::logBatch(std::vector<Poco::Message> messages)
{
	if (messages.empty())
		return;
	Poco::FastMutex::ScopedLock lock(_mutex);
	for (Poco::Message& msg: messages)
	{
		if (admitLocked())
			_queue.push_back(std::move(msg));
	}
	_length.store(_queue.size(), std::memory_order_relaxed);
	wakeLocked();
}

void LogQueueChannel::wakeLocked()
{
	if (!_running)
	{
		startThread();
		return;
	}
	// The thread is woken for the first message after it ran out of work, and again while it gathers
	// once the queue is half full; every other message only joins the queue. A steady stream thus
	// costs its producers a wake-up now and then, not one each.
	if (_idle || (_gathering && _queue.size() >= _capacity / 2))
	{
		_idle = false;
		_gathering = false;
		_changed.signal();
	}
}

bool LogQueueChannel::admitLocked()
{
	if (_queue.size() < _capacity)
		return true;
	countDropped(1);
	return false;
}

bool LogQueueChannel::hasRoom(std::size_t count)
{
	if (_length.load(std::memory_order_relaxed) < _capacity)
		return true;
	countDropped(count);
	return false;
}

void LogQueueChannel::countDropped(std::size_t count)
{
	_droppedSinceReport.fetch_add(count, std::memory_order_relaxed);
	_droppedTotal.fetch_add(count, std::memory_order_relaxed);
}

void LogQueueChannel::startThread()
{
	_stop = false;
	_idle = false;
	_gathering = false;
	_running = true;
	_thread.start(*this);
}

void LogQueueChannel::close()
{
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		if (!_running)
		{
			_pDatabase->close();
			return;
		}
		_stop = true;
		_changed.broadcast();
	}
	// A batch the thread is writing is finished before it ends: at nice 19 on a busy machine that would hold
	// the daemon's stop past its time-out and lose the rest. The thread now works at the closer's priority
	// (raising it needs the privilege the daemon runs with; without it, it stays as it is).
	const long threadId = _threadId.load();
	if (threadId != 0)
	{
		errno = 0;
		const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
		if (errno == 0)
			::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), own);
	}
	_thread.join();
	std::deque<Poco::Message> rest;
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_running = false;
		// What a thread logged while this one was ending is written here rather than left behind.
		rest.swap(_queue);
		_length.store(0, std::memory_order_relaxed);
	}
	// A count that a producer added after the thread's last pass is stored now rather than lost.
	const unsigned long dropped = _droppedSinceReport.exchange(0, std::memory_order_relaxed);
	if (dropped != 0)
		rest.push_back(Message2(DROPPED_DEFINITION, std::to_string(dropped)));
	if (!rest.empty())
		_pDatabase->logBatch(rest);
	_pDatabase->close();
}

void LogQueueChannel::setProperty(const std::string& name, const std::string& value)
{
	if (name == "priority")
		_thread.setPriority(priorityNamed(value));
	else
		Poco::Channel::setProperty(name, value);
}

SimpleDatabaseChannel::Ptr LogQueueChannel::getChannel() const
{
	return _pDatabase;
}

std::size_t LogQueueChannel::capacity() const
{
	return _capacity;
}

std::size_t LogQueueChannel::queued() const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _queue.size() + (_writing ? 1 : 0);
}

unsigned long long LogQueueChannel::dropped() const
{
	return _droppedTotal.load(std::memory_order_relaxed);
}

void LogQueueChannel::run()
{
	// Poco maps every priority of the ordinary Linux scheduling policy to the one static priority it
	// has, so a "lowest" or "low" thread would compete with the request threads as an equal; its nice
	// value is what the scheduler weighs. Raising it needs no privilege.
	const int nice = niceOf(_thread.getPriority());
	const long threadId = ::syscall(SYS_gettid);
	if (nice > 0)
		::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
	_threadId.store(threadId);
	std::deque<Poco::Message> batch;
	for (;;)
	{
		unsigned long dropped = 0;
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			_writing = false;
			while (_queue.empty() && _droppedSinceReport.load(std::memory_order_relaxed) == 0 && !_stop)
			{
				_idle = true;
				_changed.wait(_mutex);
			}
			_idle = false;
			if (!_stop && _queue.size() < _capacity / 2)
			{
				// What follows the first message within GATHER_MILLISECONDS is written with it, in one
				// batch: a flood is stored in large transactions and its producers rarely wake this thread.
				_gathering = true;
				_changed.tryWait(_mutex, GATHER_MILLISECONDS);
				_gathering = false;
			}
			// Once closing, what is left is written by close() at the priority of its caller: at
			// nice 19 on a busy machine the rest would hold the daemon's stop for long.
			if (_stop || (_queue.empty() && _droppedSinceReport.load(std::memory_order_relaxed) == 0))
				return;
			// The queue changes hands whole: the producers wait for the swap of two deques, not for
			// thousands of messages moved one by one.
			batch.swap(_queue);
			_length.store(0, std::memory_order_relaxed);
			dropped = _droppedSinceReport.exchange(0, std::memory_order_relaxed);
			_writing = true;
		}
		if (dropped != 0)
			batch.push_back(Message2(DROPPED_DEFINITION, std::to_string(dropped)));
		try
		{
			_pDatabase->logBatch(batch);
		}
		catch (const Poco::Exception& e)
		{
			std::cerr << "LogQueueChannel: " << batch.size() << " entries not stored: " << e.displayText() << std::endl;
		}
		catch (const std::exception& e)
		{
			std::cerr << "LogQueueChannel: " << batch.size() << " entries not stored: " << e.what() << std::endl;
		}
		// Thousands of entries are freed here, in small parts.
		BackgroundYield pause;
		while (!batch.empty())
		{
			batch.pop_front();
			pause.step();
		}
	}
}

} } // namespace ZT::Utility
