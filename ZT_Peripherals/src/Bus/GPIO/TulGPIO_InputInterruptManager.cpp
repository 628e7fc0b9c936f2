//
// TulGPIO_InputInterruptManager.cpp
//

#include "Bus/GPIO/TulGPIO_InputInterruptManager.h"

#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/Clock.h>
#include <Poco/Thread.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::Notification;

namespace
{
	// Reading the value file and going back to its start acknowledges the edge to sysfs; the
	// next poll() then waits for the next one.
	void consumeValue(int fd)
	{
		char buffer[TulGPIO_InputInterruptManager::MAX_BUF];
		const ssize_t got = ::read(fd, buffer, sizeof(buffer));
		static_cast<void>(got);
		static_cast<void>(::lseek(fd, 0, SEEK_SET));
	}

	void errorLine(const std::string& text)
	{
		std::cerr << ZT::Utility::LogHelper::timeStamp(false) << text << std::endl;
	}
}

const int TulGPIO_InputInterruptManager::MAX_BUF;
const long TulGPIO_InputInterruptManager::WAIT_MS;

TulGPIO_InputInterruptManager::TulGPIO_InputInterruptManager(Poco::NotificationQueue* queue):
	NotificationQueueWorker(queue, nullptr)
{
}

TulGPIO_InputInterruptManager::~TulGPIO_InputInterruptManager()
{
}

int TulGPIO_InputInterruptManager::addInterruptInfo(InterruptInfo& info)
{
	configureInterrupt(info);
	_interrupts.push_back(info);
	// The pin object opens its value file on demand; only the files that opened here, or that a
	// failed wait closed, are opened again.
	_valueFiles.push_back(info.gpio.fdOpenValueNoneBlocking() >= 0 ? VALUE_OPEN : VALUE_CLOSED);
	return 0;
}

void TulGPIO_InputInterruptManager::configureInterrupt(InterruptInfo& info)
{
	info.gpio.unexportPin();
	info.gpio.exportPin();
	info.gpio.setDirection(TulGPIO::INPUT);
	// Any other edge value writes nothing: the pin is an input that never fires.
	info.gpio.setEdge(info.edge);
	info.gpio.fdOpenValueNoneBlocking();
	info.firstReadPending = true;
}

void TulGPIO_InputInterruptManager::deconfigureInterrupts()
{
	for (std::size_t i = 0; i < _interrupts.size(); ++i)
	{
		_interrupts[i].gpio.fdCloseValue();
		_interrupts[i].gpio.unexportPin();
		_valueFiles[i] = VALUE_CLOSED;
	}
}

int TulGPIO_InputInterruptManager::waitForInterrupt(long milliseconds)
{
	std::vector<pollfd> pollSet(_interrupts.size());
	for (std::size_t i = 0; i < _interrupts.size(); ++i)
	{
		InterruptInfo& info = _interrupts[i];
		if (_valueFiles[i] == VALUE_REOPEN && info.gpio.fdOpenValueNoneBlocking() >= 0)
		{
			_valueFiles[i] = VALUE_OPEN;
			info.firstReadPending = true;
		}
		// A closed entry (-1) is ignored by poll().
		pollSet[i].fd = _valueFiles[i] == VALUE_OPEN ? info.gpio.fdOpenValueNoneBlocking() : -1;
		pollSet[i].events = POLLPRI;
		pollSet[i].revents = 0;
		if (info.firstReadPending && pollSet[i].fd >= 0)
		{
			consumeValue(pollSet[i].fd);
			info.firstReadPending = false;
		}
	}

	const Poco::Clock started;
	int result = 0;
	for (;;)
	{
		const long left = milliseconds - static_cast<long>(started.elapsed() / 1000);
		result = ::poll(pollSet.data(), pollSet.size(), static_cast<int>(left > 0 ? left : 0));
		if (result >= 0 || errno != EINTR)
			break;
		// A signal delivered to this thread ends poll() early; the pins are still armed, so the
		// wait goes on for the rest of its time.
		errorLine(" GPIO interrupt wait interrupted by a signal; waiting again");
		if (left <= 0)
		{
			result = 0;
			break;
		}
	}

	if (result < 0)
	{
		const int error = errno;
		errorLine(std::string(" GPIO interrupt wait failed: ") + std::strerror(error) + "; value files opened again");
		closeValueFiles();
		const long left = milliseconds - static_cast<long>(started.elapsed() / 1000);
		if (left > 0)
			Poco::Thread::sleep(left);
		return result;
	}
	if (result > 0)
	{
		for (std::size_t i = 0; i < _interrupts.size(); ++i)
		{
			if ((pollSet[i].revents & POLLPRI) == 0)
				continue;
			consumeValue(pollSet[i].fd);
			enqueReadRequest(_interrupts[i]);
		}
	}
	return result;
}

void TulGPIO_InputInterruptManager::closeValueFiles()
{
	// A failed wait says nothing about the pins themselves: the value files are closed and opened
	// again at the next wait, which keeps every pin armed instead of silencing all of them.
	for (std::size_t i = 0; i < _interrupts.size(); ++i)
	{
		if (_valueFiles[i] == VALUE_CLOSED)
			continue;
		// A file that does not open now is tried again at every later wait.
		_interrupts[i].gpio.fdCloseValue();
		_valueFiles[i] = VALUE_REOPEN;
	}
}

void TulGPIO_InputInterruptManager::enqueReadRequest(const InterruptInfo& info) const
{
	NotificationPortValue::Ptr pRead(new NotificationPortValue);
	pRead->action = Notification::READ;
	pRead->responseQueue = info.busQueue;
	pRead->ports = info.portsToRead;
	pRead->internalRead = true;
	pRead->timeStamp.update();
	enqueueNotification(pRead, true);
}

void TulGPIO_InputInterruptManager::run()
{
	_interrupts.shrink_to_fit();
	_valueFiles.shrink_to_fit();
	Poco::AutoPtr<Poco::Notification> pNf(_pReadQueue->dequeueNotification());
	workerStarted();
	for (;;)
	{
		if (pNf && handleNotification(pNf))
			break;
		waitForInterrupt(WAIT_MS);
		pNf = _pReadQueue->dequeueNotification();
	}
	deconfigureInterrupts();
}

} } } } // namespace ZT::Peripherals::Bus::GPIO
