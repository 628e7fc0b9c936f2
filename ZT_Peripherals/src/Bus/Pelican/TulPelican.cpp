//
// TulPelican.cpp
//

#include "Bus/Pelican/TulPelican.h"

#include "Bus/DataDevPort.h"
#include "Bus/Pelican/DataPortInfoPelican.h"
#include "Bus/Pelican/KemScannerPelican.h"
#include "Bus/Pelican/PelicanApi.h"
#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/DOM/Node.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/String.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

using namespace Poco::Data::Keywords;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

namespace
{
	// Turns port reads and writes into requests to a thermostat site and spreads each XML reply
	// over the ports it concerns. initBus must run first, since requests and scanner start from
	// the address and connection it prepares. While the base loads a port, portAdded files it in
	// _portsBySerialNo under its serial number and group key. readRegister takes its group from
	// there, and processResult hands the texts of the reply to the listed ports. Both register
	// methods work on the port object held by the base, so a text cached by one call is seen by
	// the next.
	const int READ_NOT_SUCCEEDED = -2;
	const char* const SERIAL_NUMBER = "serialNo";

	/// The attribute names of a request with the serial number among them, so that every object of the reply
	/// says which thermostat it is.
	std::string withSerialNumber(const std::string& names)
	{
		// Semicolons around both sides make this a match of the whole name: "myserialNo" does not
		// count as the serial number.
		if ((";" + names + ";").find(std::string(";") + SERIAL_NUMBER + ";") != std::string::npos)
			return names;
		// "temperature" becomes "temperature;serialNo", and a group's ";a;b;" becomes
		// ";a;b;serialNo" without a doubled separator.
		return names + (names.empty() || names.back() == ';' ? "" : ";") + SERIAL_NUMBER;
	}

	/// One object of a reply: its node name (the product), the serial number it carries (empty when none) and
	/// its attributes with their texts.
	struct ReplyObject
	{
		std::string product;
		std::string serialNo;
		std::vector<std::pair<std::string, std::string>> attributes;
	};
	const int WRITE_NOT_SUCCEEDED = 6;

	const std::string SQL_BUS_SETTING = "SELECT value FROM dv_x_property_value WHERE id_dv_x_property=? AND id_dv_bus=?";
	// A port without a stored poll rate yields NULL, which equals no bound text, so it is left
	// out. The last condition excludes the asking port: it is not in the base's map yet while
	// portAdded runs, and looking it up would load it a second time.
	const std::string SQL_SAME_POLL_RATE =
		"SELECT a.id_dv_port,(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=110 AND id_dv_port=a.id_dv_port) "
		"AS 'poll_rate' FROM dv_port a WHERE a.enabled>0 AND a.id_dv_device = (SELECT id_dv_device FROM dv_port WHERE id_dv_port=?) "
		"AND poll_rate=? AND a.id_dv_port<>?";

	std::string busSetting(unsigned int idDvBus, unsigned int idDvXProperty)
	{
		poco_check_ptr(ZT::Utility::Data::pDB);
		std::string value;
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		// At most one row is fetched; without a row the value stays empty, which initBus takes as
		// "not set".
		select << SQL_BUS_SETTING, into(value), bind(idDvXProperty), bind(idDvBus), range(0, 1);
		select.execute();
		return Poco::trim(value);
	}

	// The query parameters of a credentials file: one "name=value" a line; empty lines and lines
	// starting with "#" are passed over.
	std::string credentialParameters(const std::string& path)
	{
		Poco::FileInputStream file(path);
		std::string parameters;
		std::string line;
		while (std::getline(file, line))
		{
			Poco::trimInPlace(line);
			if (line.empty() || line[0] == '#')
				continue;
			// The first "=" divides the line, so a value may contain more of them: "key=a=b" gives
			// the name "key" and the value "a=b". A line without one is skipped.
			const std::string::size_type equals = line.find('=');
			if (equals == std::string::npos)
				continue;
			parameters += "&" + encodeQueryValue(Poco::trim(line.substr(0, equals))) + "="
				+ encodeQueryValue(Poco::trim(line.substr(equals + 1)));
		}
		return parameters;
	}

	const DataPortInfoPelican& pelicanInfo(const DataPortInfo* pInfo)
	{
		// The cast yields null both for a null pointer and for a port of another bus type, so one
		// test covers the two.
		const DataPortInfoPelican* pPelican = dynamic_cast<const DataPortInfoPelican*>(pInfo);
		if (pPelican == nullptr)
			throw Poco::InvalidArgumentException("not a port of a Pelican bus");
		return *pPelican;
	}
}

// ---- IdPortsByPollRate ----

TulPelican::IdPortsByPollRate::IdPortsByPollRate(Poco::Int64 rate):
	pollRate(rate)
{
}

const std::vector<unsigned int>& TulPelican::IdPortsByPollRate::getPortIds() const
{
	return portIds;
}

// Two ports of the same attribute give two ids but one name. Adding ports for "temperature",
// "humidity" and "temperature" leaves three ids and the names ";temperature;humidity;".
int TulPelican::IdPortsByPollRate::addIdPortIfNotExist(const DataPortInfoPelican& info)
{
	for (unsigned int id: portIds)
	{
		if (id == info.id_dv_port)
			return 0;
	}
	portIds.push_back(info.id_dv_port);
	if (valueNames.empty())
		valueNames = ";";
	if (valueNames.find(";" + info.propertyName + ";") == std::string::npos)
		valueNames += info.propertyName + ";";
	return 1;
}

// ---- PortsByPollRate ----

bool TulPelican::PortsByPollRate::pollRateExist(Poco::Int64 pollRate) const
{
	for (const IdPortsByPollRate& group: groups)
	{
		if (group.pollRate == pollRate)
			return true;
	}
	return false;
}

// The reference points into the groups vector, so it holds only until addPollRateIfNotExist adds
// another group.
const TulPelican::IdPortsByPollRate& TulPelican::PortsByPollRate::getIdPortsByPollRate(Poco::Int64 pollRate) const
{
	for (const IdPortsByPollRate& group: groups)
	{
		if (group.pollRate == pollRate)
			return group;
	}
	throw Poco::NotFoundException("Pelican Peripheral port-ids not found for poll-rate");
}

// For an existing group the result is that of addIdPortIfNotExist, 1 or 0; a newly created group
// gives 0 although the port was added.
int TulPelican::PortsByPollRate::addPollRateIfNotExist(const DataPortInfoPelican& info)
{
	for (IdPortsByPollRate& group: groups)
	{
		if (group.pollRate == info.groupKey())
			return group.addIdPortIfNotExist(info);
	}
	groups.emplace_back(info.groupKey());
	groups.back().addIdPortIfNotExist(info);
	return 0;
}

// ---- TulPelican ----

TulPelican::TulPelican(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	TulBusManagerAutoConfig(idDvBus, idDvBusTopology, queue, subscribers)
{
	// The base then converts between text and octets around readRegister and writeRegister, and
	// skips its range check of written numbers.
	_stringBuffer = true;
}

TulPelican::~TulPelican()
{
	// The scanner's requests use the address and the connection of this class: a running pass must
	// end before they go, not only in the base's destructor.
	if (_pScanner != nullptr)
		_pScanner->cancelCmd(true);
}

// The scanner is created last because it is handed the address and the connection, which must be
// complete by then.
void TulPelican::initBus()
{
	const DataDevPort settings(_idDvBus);
	_apiUrl = settings.port;

	const std::string credentialsFile = busSetting(_idDvBus, X_PROPERTY_CREDENTIALS_FILE);
	if (!credentialsFile.empty())
	{
		try
		{
			// The parameters are built as a whole before they are appended, so a file that fails
			// while being read leaves the plain address unchanged.
			_apiUrl += credentialParameters(credentialsFile);
		}
		catch (const Poco::Exception& exc)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " Pelican bus " << _idDvBus << ": credentials file not read: "
				<< exc.displayText() << std::endl;
		}
	}
	const std::string certificateFile = busSetting(_idDvBus, X_PROPERTY_TLS_CERTIFICATE_FILE);
	if (!certificateFile.empty())
	{
		try
		{
			_connection.trustOnly(certificateFile);
		}
		catch (const Poco::Exception& exc)
		{
			// The system's authorities stay the trusted ones: the site is still verified.
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " Pelican bus " << _idDvBus << ": certificate file not used: "
				<< exc.displayText() << std::endl;
		}
	}
	setScanner(new KemScannerPelican(static_cast<int>(_idDvBus), _pReadQueue, _apiUrl, _connection));
}

DataPortInfo* TulPelican::getNewPortInfo()
{
	return new DataPortInfoPelican;
}

bool TulPelican::portAdded(DataPortInfo* pInfo)
{
	const DataPortInfoPelican& info = pelicanInfo(pInfo);
	PortsByPollRate& thermostat = _portsBySerialNo[info.serialNo];
	// Must be asked before the port is added. Loading the other ports comes back here for each of
	// them; they find the group present and do not start the query again, which ends the
	// recursion.
	const bool existed = thermostat.pollRateExist(info.groupKey());
	thermostat.addPollRateIfNotExist(info);
	if (!existed)
		dbGetOtherPortIdsForSamePollRate(info);
	return true;
}

void TulPelican::dbGetOtherPortIdsForSamePollRate(const DataPortInfoPelican& info)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	unsigned int portId = info.id_dv_port;
	// The rate is compared as the text the setting is stored as.
	std::string pollRate = std::to_string(info.pollRate);
	unsigned int otherId = 0;
	std::string otherRate;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << SQL_SAME_POLL_RATE, into(otherId), into(otherRate), bind(portId), bind(pollRate), bind(portId), range(0, 1);
	// Rows come one at a time; an execute that delivers none must be skipped, or the id of the
	// previous row would be used again.
	while (!select.done())
	{
		if (select.execute() == 0)
			continue;
		getPortInfo(otherId);
	}
}

std::string TulPelican::request(const DataPortInfoPelican& info, const std::string& action, const std::string& value) const
{
	// The value is already encoded by the callers, because its ";" and ":" have to stay
	// separators. A read of "temperature" for serial number AB1 ends in
	// "&selection=serialno:AB1&value=temperature;serialNo".
	return _apiUrl + "&request=" + action + "&object=" + encodeQueryValue(info.productName) + "&selection=serialno:"
		+ encodeQueryValue(info.serialNo) + "&value=" + value;
}

int TulPelican::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int)
{
	// The caller's description is const, while the cache must change, so the base's own object is
	// looked up by id.
	DataPortInfoPelican* pPort = dynamic_cast<DataPortInfoPelican*>(getPortInfo(pelicanInfo(pInfo).id_dv_port));
	if (pPort == nullptr)
		throw Poco::NotFoundException("Pelican Peripheral port not found");
	// With a group key of 60000000 the cached text serves while the last refresh is less than
	// 30000000 old. A key of 0 leaves no such span, so each read sends a request.
	if (pPort->lastRefresh.elapsed() < pPort->groupKey() / 2)
	{
		buffer.setString(pPort->cachedValue);
		return 0;
	}

	std::vector<DataPortInfoPelican*> ports;
	std::string names;
	// A port without a poll rate is requested alone, even if other ports of the thermostat have
	// none either.
	if (pPort->pollRate == 0)
	{
		ports.push_back(pPort);
		names = encodeQueryValue(pPort->propertyName);
	}
	else
	{
		const Poco::HashMap<std::string, PortsByPollRate>::ConstIterator thermostat = _portsBySerialNo.find(pPort->serialNo);
		if (thermostat == _portsBySerialNo.end())
			throw Poco::NotFoundException("Pelican Peripheral Device not found");
		const IdPortsByPollRate& group = thermostat->second.getIdPortsByPollRate(pPort->groupKey());
		for (unsigned int id: group.getPortIds())
		{
			if (DataPortInfoPelican* pMember = dynamic_cast<DataPortInfoPelican*>(getPortInfo(id)))
				ports.push_back(pMember);
		}
		names = encodeQueryValue(group.valueNames, ";");
	}

	std::string reply;
	sendPelicanRequest(request(*pPort, "get", withSerialNumber(names)), std::string(), std::string(), std::string(), reply, _connection);
	// Success of the reply as a whole does not show that this port got a text, so the ports that
	// took one are recorded.
	std::set<const DataPortInfoPelican*> taken;
	if (!processResult(ports, reply, &taken))
		return READ_NOT_SUCCEEDED;
	// A reply without the port's attribute, or with it empty, tells nothing of its value: the old one is no
	// longer the thermostat's.
	if (taken.count(pPort) == 0)
		return READ_NOT_SUCCEEDED;
	buffer.setString(pPort->cachedValue);
	return 0;
}

int TulPelican::writeRegister(const DataPortInfo* pInfo, const OctetBuffer& buffer, int)
{
	DataPortInfoPelican* pPort = dynamic_cast<DataPortInfoPelican*>(getPortInfo(pelicanInfo(pInfo).id_dv_port));
	if (pPort == nullptr)
		throw Poco::NotFoundException("Pelican Peripheral port not found");
	const DataPortValue::ValueType type = static_cast<DataPortValue::ValueType>(pPort->valueType);
	DataPortValue value(type);
	// Offset 0 and scale 1 keep the number as the base put it into the buffer, where the port's
	// scaling was already applied.
	value.setOctetBuffer(buffer, type, 0.0f, 1.0f, true);
	const std::string text = value.getString(true);

	// Every value is encoded, not only texts: a "+" of a number would otherwise arrive as a space.
	std::string reply;
	sendPelicanRequest(request(*pPort, "set", encodeQueryValue(pPort->propertyName) + ":" + encodeQueryValue(text)), std::string(),
		std::string(), std::string(), reply, _connection);
	if (!processResult({pPort}, reply))
		return WRITE_NOT_SUCCEEDED;
	// The written text replaces the cached one only after a successful reply, so a read served
	// from the cache returns what was set. lastRefresh is not touched here.
	pPort->cachedValue = text;
	return 0;
}

unsigned int TulPelican::getIdDvXProperty() const
{
	return X_PROPERTY_SERIAL_NR;
}

bool TulPelican::processResult(const std::vector<DataPortInfoPelican*>& ports, std::string& reply,
	std::set<const DataPortInfoPelican*>* pTaken)
{
	// The objects are copied out first because a port's match may depend on how many objects of
	// its product the whole reply holds, which is known only at the end.
	std::vector<ReplyObject> objects;
	const bool success = processPelicanReply(reply, [&objects](const Poco::XML::Node& object)
	{
		ReplyObject taken;
		taken.product = object.nodeName();
		for (Poco::XML::Node* pChild = object.firstChild(); pChild != nullptr; pChild = pChild->nextSibling())
		{
			// Text between the elements, such as line breaks, has no local name and is no
			// attribute.
			if (pChild->localName().empty())
				continue;
			if (pChild->nodeName() == SERIAL_NUMBER)
				taken.serialNo = pChild->innerText();
			// The serial number is kept as an attribute too, so a port whose property is the
			// serial number can take it.
			taken.attributes.emplace_back(pChild->nodeName(), pChild->innerText());
		}
		if (!taken.attributes.empty())
			objects.push_back(std::move(taken));
	});
	for (DataPortInfoPelican* pPort: ports)
	{
		// The count matters only for objects without a serial number: two such objects of one
		// product give 2, and neither is assigned, since it could belong to another thermostat.
		const std::size_t ofProduct = static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(),
			[pPort](const ReplyObject& object) { return object.product == pPort->productName; }));
		for (const ReplyObject& object: objects)
		{
			// An object is the port's thermostat by its serial number; one that carries none only when it is
			// the reply's one object of the product.
			if (object.product != pPort->productName
				|| (object.serialNo.empty() ? ofProduct != 1 : object.serialNo != pPort->serialNo))
				continue;
			// The search goes on after a match, so if an attribute is repeated, the last text that
			// is not empty remains.
			for (const std::pair<std::string, std::string>& attribute: object.attributes)
			{
				if (attribute.first != pPort->propertyName || attribute.second.empty())
					continue;
				pPort->takeValue(attribute.second);
				if (pTaken)
					pTaken->insert(pPort);
			}
		}
	}
	return success;
}

const std::string& TulPelican::apiUrl() const
{
	return _apiUrl;
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
