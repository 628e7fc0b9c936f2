//
// KemPortLinkManager.cpp
//

#include "KemPortLinkManager.h"

#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/AutoPtr.h>
#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

#include <iostream>

namespace ZT {
namespace Peripherals {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;
using ZT::Utility::Notification;

namespace
{
	// Loads one controller's port links into a hash map and turns debounced input bits into writes
	// on the linked ports. The constructor fills the map and then publishes the instance; run()
	// waits on the queue and passes each debounced value to writeLinks(), which sends one write
	// per link through TulPeripheralManager. The map does not change after the constructor, so
	// run() reads it without the mutex. The mutex guards the static instance pointer, through
	// which other threads reach the links and the queue.
	const char* const SQL_LINKS =
		"SELECT a.id_dv_port_from,a.bit_from,a.id_dv_port_to,a.bit_to,a.on_value_to,a.off_value_to FROM dv_port_link a, "
		"dv_port b, dv_device c, dv_bus d, dv_controller e, dv_port f, dv_device g, dv_bus h WHERE a.id_dv_port_from=b.id_dv_port "
		"AND b.id_dv_device=c.id_dv_device AND c.id_dv_bus=d.id_dv_bus AND e.id_dv_controller=d.id_dv_controller AND b.enabled<>0 "
		"AND c.enabled=1 AND c.template=0 AND d.enabled<>0 AND a.id_dv_port_to=f.id_dv_port AND f.id_dv_device=g.id_dv_device "
		"AND g.id_dv_bus=h.id_dv_bus AND e.id_dv_controller=h.id_dv_controller AND f.enabled<>0 AND g.enabled=1 AND g.template=0 "
		"AND h.enabled<>0 AND e.id_dv_controller=? ORDER BY 1,2";
}

Poco::FastMutex KemPortLinkManager::_mutexPortLinkManager;
KemPortLinkManager* KemPortLinkManager::_pPortLinkManager = nullptr;

KemPortLinkManager::KemPortLinkManager(int controllerId, Poco::NotificationQueue* queue):
	NotificationQueueWorker(queue, nullptr)
{
	_links.reserve(64);
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	dbGetLinks(controllerId);
	// Set last and under the lock, so findPortLink() finds either no instance of this worker or
	// its complete map.
	_pPortLinkManager = this;
}

KemPortLinkManager::~KemPortLinkManager()
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	// A later instance may have taken over the pointer; only the own registration is withdrawn.
	if (_pPortLinkManager == this)
		_pPortLinkManager = nullptr;
}

std::uint64_t KemPortLinkManager::linkKey(unsigned int idPortFrom, unsigned int bitFrom, unsigned int index)
{
	// Port 5, bit 3, index 1 gives 0x0000000500030001. The 16-bit masks keep a large or negative
	// bit number from spilling into the port's half of the key.
	return static_cast<std::uint64_t>(idPortFrom) << 32 | static_cast<std::uint64_t>(bitFrom & 0xFFFF) << 16 | (index & 0xFFFF);
}

void KemPortLinkManager::dbGetLinks(int controllerId)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	unsigned int idPortFrom = 0;
	int bitFrom = 0;
	int idPortTo = 0;
	int bitTo = 0;
	int onValueTo = 0;
	int offValueTo = 0;
	int boundController = controllerId;
	Poco::Data::Statement links(*ZT::Utility::Data::pDB);
	links << SQL_LINKS, into(idPortFrom), into(bitFrom), into(idPortTo), into(bitTo), into(onValueTo), into(offValueTo),
		use(boundController), range(0, 1);

	// Lies outside the range of an unsigned port id, so the first row cannot match it and starts
	// at index 0.
	long long previousPort = -1;
	int previousBit = -1;
	unsigned int index = 0;
	while (!links.done())
	{
		if (links.execute() == 0)
			continue;
		// A register holds bits 0 to 7 only; such a link could never be written.
		if (bitTo > 7)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemPortLinkManager: link from port " << idPortFrom
				<< " bit " << bitFrom << " to port " << idPortTo << " bit " << bitTo << " left out: bit out of range" << std::endl;
			// Left out before the index moves on: the links that remain are numbered without a
			// gap, and writeLinks() stops at the first gap.
			continue;
		}
		// Relies on the query's ORDER BY, which puts rows of the same source bit next to each
		// other. The rows (5,3), (5,3), (5,4) get the indexes 0, 1, 0.
		if (static_cast<long long>(idPortFrom) == previousPort && bitFrom == previousBit)
		{
			index = (index + 1) % 65536;
		}
		else
		{
			index = 0;
			previousBit = bitFrom;
		}
		previousPort = idPortFrom;
		_links[linkKey(idPortFrom, static_cast<unsigned int>(bitFrom), index)] =
			DataPortLinkTo{static_cast<unsigned int>(idPortTo), bitTo, onValueTo, offValueTo};
	}
}

void KemPortLinkManager::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		if (pNf.isNull())
			return;
		const NotificationPortValue* pValues = dynamic_cast<const NotificationPortValue*>(pNf.get());
		if (pValues && pValues->action == Notification::DEBOUNCED_VALUE)
		{
			for (const DataPortValueWithId& value: pValues->ports)
				writeLinks(value.idPort, value.getMask(), value.getMaskedValue());
		}
		else if (handleNotification(pNf))
		{
			return;
		}
	}
}

void KemPortLinkManager::writeLinks(unsigned int idPortFrom, unsigned int mask, unsigned int states) const
{
	for (unsigned int bit = 0; bit < 8; ++bit)
	{
		if ((mask & (1u << bit)) == 0)
			continue;
		for (unsigned int index = 0;; ++index)
		{
			const auto it = _links.find(linkKey(idPortFrom, bit, index));
			if (it == _links.end())
				break;
			const DataPortLinkTo& link = it->second;
			// With states 0x04, bit 2 takes its on value and any other masked bit its off value.
			const int written = (states & (1u << bit)) != 0 ? link.onValueTo : link.offValueTo;
			DataPortValue value(DataPortValue::VT_UNSIGNED);
			if (link.bitTo < 0)
				value.setValue(static_cast<unsigned int>(written), DataPortValue::VT_UNSIGNED);
			else
				value.setOctetBit(static_cast<unsigned char>(link.bitTo), written != 0, false);
			// Each link gets a notification of its own, because enqueueNotification() picks the
			// queue from the first port alone.
			NotificationPortValue::Ptr pWrite(new NotificationPortValue);
			pWrite->action = Notification::WRITE;
			pWrite->ports.push_back(DataPortValueWithId(link.idPortTo, value));
			// The last argument lets the write be routed to the poll queue. The result is not
			// looked at: a target without a route is logged by getQueue() and the next link
			// follows.
			TulPeripheralManager::enqueueNotification(pWrite, false, true);
		}
	}
}

bool KemPortLinkManager::findPortLink(unsigned int idPortFrom, unsigned short bitFrom, unsigned short index, DataPortLinkTo& link)
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	if (!_pPortLinkManager)
		return false;
	const auto it = _pPortLinkManager->_links.find(linkKey(idPortFrom, bitFrom, index));
	if (it == _pPortLinkManager->_links.end())
		return false;
	// Copied while the lock is held, so the caller's link stays valid after the instance is gone.
	link = it->second;
	return true;
}

Poco::NotificationQueue* KemPortLinkManager::getQueue()
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	return _pPortLinkManager ? _pPortLinkManager->_pReadQueue : nullptr;
}

} } // namespace ZT::Peripherals
