//
// TulBusManagerOW.cpp
//

#include "Bus/OneWire/TulBusManagerOW.h"

#include "Bus/DataDevPort.h"
#include "Bus/OneWire/DataPortInfoOneWire.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/ValueReliability.h"

#include <Poco/Mutex.h>
#include <Poco/String.h>

#include <cstdlib>
#include <cstring>

#include <ownetapi.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace OneWire {

std::atomic<int> TulBusManagerOW::_refCnt(0);

namespace
{
	const DataPortInfoOneWire* oneWireInfo(const DataPortInfo* pInfo)
	{
		// The port cache is shared by every bus of the process: a port loaded by another kind of
		// bus has no OWFS path.
		return dynamic_cast<const DataPortInfoOneWire*>(pInfo);
	}

	// libownet's own lock on its connection table deadlocks when two threads change the table at once
	// (two buses opening their servers together hung in OWNET_init): opening, closing and ending the
	// library, and its process-wide temperature scale, go through this lock.
	Poco::FastMutex& connectionTableMutex()
	{
		static Poco::FastMutex mutex;
		return mutex;
	}
}

TulBusManagerOW::TulBusManagerOW(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers),
	owHandle(-1)
{
	_stringBuffer = true;
	_realsAsText = true;
	++_refCnt;
}

TulBusManagerOW::~TulBusManagerOW()
{
	closeOwBus();
	Poco::FastMutex::ScopedLock lock(connectionTableMutex());
	if (--_refCnt == 0)
		OWNET_finish();
}

void TulBusManagerOW::initBus()
{
	const DataDevPort settings(_idDvBus);
	_server = settings.port;
	{
		Poco::FastMutex::ScopedLock lock(connectionTableMutex());
		owHandle = OWNET_init(settings.port.c_str());
	}
	const bool answers = validHandle();
	if (answers)
	{
		Poco::FastMutex::ScopedLock lock(connectionTableMutex());
		OWNET_set_temperature_scale('C');
	}
	reportBusAnswers(answers, serverSilent());
}

std::string TulBusManagerOW::serverSilent() const
{
	return "the OWFS server " + _server + " does not list its root";
}

int TulBusManagerOW::failure(int reliability)
{
	// A file that cannot be read or written on a server that answers is the port's fault; a server
	// that does not answer is the bus's.
	if (validHandle())
	{
		reportBusAnswers(true);
		return reliability;
	}
	reportBusAnswers(false, serverSilent());
	return VR_COMMUNICATION_FAILURE;
}

bool TulBusManagerOW::validHandle()
{
	char* pList = nullptr;
	const int length = OWNET_dirlist(owHandle, "", &pList);
	std::free(pList);
	return length > 0;
}

void TulBusManagerOW::closeOwBus()
{
	Poco::FastMutex::ScopedLock lock(connectionTableMutex());
	OWNET_close(owHandle);
	owHandle = -1;
}

DataPortInfo* TulBusManagerOW::getNewPortInfo()
{
	return new DataPortInfoOneWire;
}

int TulBusManagerOW::readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int)
{
	const DataPortInfoOneWire* pPort = oneWireInfo(pInfo);
	if (!pPort)
		return VR_NO_SENSOR;
	char* pText = nullptr;
	const int length = OWNET_read(owHandle, pPort->oneWirePath.c_str(), &pText);
	if (length < 0)
	{
		std::free(pText);
		return failure(VR_NO_SENSOR);
	}
	reportBusAnswers(true);
	std::string text;
	if (pText)
		text.assign(pText, ::strnlen(pText, static_cast<std::size_t>(length)));
	std::free(pText);
	buffer.setString(Poco::trim(text));
	return 0;
}

int TulBusManagerOW::writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int)
{
	const DataPortInfoOneWire* pPort = oneWireInfo(pInfo);
	if (!pPort)
		return VR_NO_OUTPUT;
	std::string text;
	if (pPort->id_datatype == DataPortValue::VT_REAL || pPort->id_datatype == DataPortValue::VT_DOUBLE)
	{
		// The base hands a real port's value over as its text, decimals and all.
		text = buffer.getString();
	}
	else
	{
		// The base encoded the value in the port's byte order; decoding in the same order gives it back.
		DataPortValue value;
		value.setOctetBuffer(buffer, static_cast<DataPortValue::ValueType>(pPort->id_datatype), 0.0f, 1.0f, pPort->msb_first);
		text = value.getString(true);
	}
	if (OWNET_put(owHandle, pPort->oneWirePath.c_str(), text.data(), text.size()) < 0)
		return failure(VR_NO_OUTPUT);
	reportBusAnswers(true);
	return 0;
}

} } } } // namespace ZT::Peripherals::Bus::OneWire
