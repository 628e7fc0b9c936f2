//
// TulBusManagerFactory.cpp
//

#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"
#include "Bus/GPIO/TulGPIO_Manager.h"
#include "Bus/I2C/TulI2C_Manager.h"
#include "Bus/MBus/TulMBus.h"
#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"
#include "Bus/NPLC/Kovra/TulMasterManager.h"
#include "Bus/NPLC/Kovra/TulSlaveManager.h"
#include "Bus/OneWire/TulBusManagerOW.h"
#include "Bus/Pelican/TulPelican.h"
#include "Bus/USB/TulUSB_Manager.h"
#include "Bus/WMBus/TulWMBus.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Mutex.h>

#include <map>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	// Creates the bus manager for a bus type by looking up a creator function in one table shared
	// by the whole process. The table starts with the built-in bus kinds and is filled on first
	// use; setCreator can then replace, add or remove entries. Both methods reach the table under
	// one mutex, but create runs the creator it found after letting the mutex go. The new manager
	// is handed out as a plain pointer and the factory keeps no record of it.
	const int ERROR_UNKNOWN_BUS_TYPE = 604;

	using Creators = std::map<int, TulBusManagerFactory::Creator>;

	// Builds the starting table. All creators share one parameter list, so create can call them
	// alike; those whose class takes no bus number leave the last parameter unnamed.
	Creators builtInCreators()
	{
		// Each bus kind enters its bus manager here, with the constructor arguments of its class.
		Creators table;
		// The I2C, GPIO and both powerline managers also need busNr, to tell apart several buses
		// of the same kind.
		table[BUS_I2C] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char busNr) -> TulBusManager*
			{ return new I2C::TulI2C_Manager(idDvBus, idDvBusTopology, queue, subscribers, busNr); };
		table[BUS_ONE_WIRE] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new OneWire::TulBusManagerOW(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_GPIO] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char busNr) -> TulBusManager*
			{ return new GPIO::TulGPIO_Manager(idDvBus, idDvBusTopology, queue, subscribers, busNr); };
		table[BUS_USB] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new USB::TulUSB_Manager(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_CONECTRIC] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new Conectric::TulConectric(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_WMBUS] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new WMBus::TulWMBus(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_MODBUS] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new Modbus::TulBusManagerModbus(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_MBUS] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new MBus::TulMBus(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_PELICAN] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> TulBusManager*
			{ return new Pelican::TulPelican(idDvBus, idDvBusTopology, queue, subscribers); };
		table[BUS_POWERLINE_SLAVE] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char busNr) -> TulBusManager*
			{ return new NPLC::Kovra::TulSlaveManager(idDvBus, idDvBusTopology, queue, subscribers, busNr); };
		table[BUS_POWERLINE_MASTER] = [](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
			std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char busNr) -> TulBusManager*
			{ return new NPLC::Kovra::TulMasterManager(idDvBus, idDvBusTopology, queue, subscribers, busNr); };
		return table;
	}

	Poco::FastMutex& creatorsMutex()
	{
		// A static inside the function is built on first use, so the mutex is ready even for a
		// call made while other files' static objects are still being set up.
		static Poco::FastMutex mutex;
		return mutex;
	}

	Creators& creators()
	{
		// Call this only with creatorsMutex() held, since it returns the live table. The built-in
		// entries go in on the first call, before setCreator can change one, so they cannot
		// overwrite a replacement.
		static Creators table(builtInCreators());
		return table;
	}
}

TulBusManager* TulBusManagerFactory::create(int busType, unsigned int idDvBus, unsigned int idDvBusTopology,
	unsigned char busNr, Poco::NotificationQueue* queue, std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers)
{
	// The creator is copied out and called after the lock ends. FastMutex is not recursive, so a
	// creator that itself used this factory would deadlock under the lock. The copy also stays
	// valid if setCreator erases the entry meanwhile.
	Creator creator;
	{
		Poco::FastMutex::ScopedLock lock(creatorsMutex());
		// find is used rather than operator[], which would add an empty entry for an unknown type.
		const Creators::const_iterator it = creators().find(busType);
		if (it != creators().end())
			creator = it->second;
	}
	// setCreator does not store empty functions, so an empty copy here means that the type has no
	// entry, either because it is unknown or because it was removed.
	if (!creator)
	{
		throw Poco::NotImplementedException(ZT::Utility::Message2(0xFFFFFFFFu, busType, idDvBus).exMsg(),
			ERROR_UNKNOWN_BUS_TYPE);
	}
	return creator(idDvBus, idDvBusTopology, queue, subscribers, busNr);
}

// Returns the former creator so that a caller can undo the change by passing it back. If the type
// had no entry, the returned creator is empty, and passing that back removes the entry again.
TulBusManagerFactory::Creator TulBusManagerFactory::setCreator(int busType, const Creator& creator)
{
	// One lock covers the lookup and the change, so the creator returned is exactly the one that
	// was replaced.
	Poco::FastMutex::ScopedLock lock(creatorsMutex());
	Creator previous;
	const Creators::iterator it = creators().find(busType);
	if (it != creators().end())
		previous = it->second;
	// A non-empty creator adds or overwrites the entry. An empty one erases it, and does nothing
	// when there is none.
	if (creator)
		creators()[busType] = creator;
	else if (it != creators().end())
		creators().erase(it);
	return previous;
}

} } } // namespace ZT::Peripherals::Bus
