//
// DataPortInfoMBus.cpp
//

#include "Bus/MBus/DataPortInfoMBus.h"

#include "Bus/DataUrlPort.h"

#include <cstdint>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

DataPortInfoMBus::DataPortInfoMBus()
{
}

DataPortInfoMBus::~DataPortInfoMBus()
{
}

int DataPortInfoMBus::getFromDB(unsigned int portId)
{
	const int loaded = DataPortInfo::getFromDB(portId);
	if (loaded <= 0)
		return loaded;
	// A meter is read by its primary address; the url (its secondary address) is needed only when
	// the device has no address of its own.
	DataUrlPort url;
	if (url.getFromDB(portId, false))
		secondaryAddress = url.url;
	return 1;
}

int DataPortInfoMBus::primaryAddress() const
{
	return static_cast<int>(static_cast<std::uint32_t>(address & 0xFFFFFFFFu));
}

} } } } // namespace ZT::Peripherals::Bus::MBus
