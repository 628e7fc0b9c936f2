//
// PeripheralsWrites.cpp
//
// The writes below /bacnetws/peripherals (also spelled "peripherials"): PUT, POST and DELETE of the catalogue,
// the topology and the rows around them, and the PUT of a command for the running buses.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"
#include "WS/BACnetWS/Core/WriteSupport.h"

#include "Entities/DvBi.h"
#include "Entities/DvBus.h"
#include "Entities/DvController.h"
#include "Entities/DvDevInit.h"
#include "Entities/DvDevInitUsb.h"
#include "Entities/DvDevice.h"
#include "Entities/DvInterrupt.h"
#include "Entities/DvInterruptPortToRead.h"
#include "Entities/DvMBusDiscover.h"
#include "Entities/DvPort.h"
#include "Entities/DvPortLink.h"
#include "Entities/DvProduct.h"
#include "Entities/DvProperty.h"
#include "Entities/DvSensorName.h"
#include "Entities/DvVendor.h"
#include "Entities/DvXPropertyValue.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/ParseHelper.h"

#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <limits>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include <tuple>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Dv = ZT::Peripherals::Entity;
namespace Web = ZT::TovakWeb::Entity;
using namespace WriteSupport;

namespace
{
	const char* const PERIPHERAL_COMMAND = "peripheral-command";
	const char* const SENSOR_NAMES = "sensor-names";
	const char* const X_PROPERTY_VALUES = "x-property-values";
	const char* const BINARY_INPUTS = "binary-inputs";
	const char* const USB_INITS = "usb-inits";
	const char* const INTERRUPT_PORTS = "interrupt-ports-2-read";

	/// A whole decimal number that fits an int; "12abc" or "" are none.
	bool numberOf(const std::string& text, int& number)
	{
		bool ok = false;
		number = ZT::Utility::ConvertIt::getInt(text, &ok);
		return ok && !text.empty() && text.find_first_not_of("0123456789-") == std::string::npos;
	}

	/// The two numbers of a pair key "a,b".
	bool pairOf(const std::string& text, int& first, int& second)
	{
		const std::vector<std::string> parts = ParseHelper().splitString(text, ",", false);
		return parts.size() == 2 && numberOf(parts[0], first) && numberOf(parts[1], second);
	}

	/// Ports of a new device may name a sibling of the same body as parent or set by the key the body gave it;
	/// until it is stored the sibling is known by its temporary key, which the writer resolves to the key it
	/// gets. References that name no row of the body (0 for itself, -1 for none, stored ports) stay.
	void linkSiblingPorts(Dv::DvDevice& device, const Web::RowWrapper::Keys& relations)
	{
		std::map<int, Dv::DvPort>* ports = device.getDvPorts();
		if (!ports)
			return;
		for (auto& entry : *ports)
		{
			for (const int column : {Dv::DvPort::_COL_ID_DV_PORT_PARENT, Dv::DvPort::_COL_ID_DV_PORT_SET})
			{
				const Poco::Nullable<int> reference = entry.second.getNullableVar<int>(column);
				if (reference.isNull() || reference.value() >= -1)
					continue;
				const auto relation = std::find_if(relations.begin(), relations.end(),
					[&](const BaseHandlerHelper::ClientServerKeyRelation& candidate) { return candidate.clientKey == reference.value(); });
				if (relation != relations.end())
					entry.second.setVar(column, relation->serverKey, true);
			}
		}
	}

	template <class Row>
	void prepareInsert(Row&, const Web::RowWrapper::Keys&)
	{
	}

	void prepareInsert(Dv::DvDevice& device, const Web::RowWrapper::Keys& relations)
	{
		linkSiblingPorts(device, relations);
	}

	/// A column of a stored bus; null when the bus or the value is not there.
	Poco::Nullable<int> storedBusColumn(const Dv::DvBus& row, int column, int key)
	{
		const Poco::Dynamic::Var stored = ZT::Utility::Data::Entity::sqlGetVarByVar(ZT::Utility::Data::pDB,
			row.getTableName(), row.getColName(static_cast<unsigned int>(column)),
			row.getColName(static_cast<unsigned int>(Dv::DvBus::_COL_ID_DV_BUS)) + "=?", key);
		return stored.isEmpty() ? Poco::Nullable<int>() : Poco::Nullable<int>(stored.convert<int>());
	}

	/// Why the bus that the request creates (key 0) or changes cannot be taken, or nothing: an enabled bus
	/// beyond what its controller runs (every bus has a thread of its own) would be accepted here and left out
	/// at every start. Enabling a stored bus and moving an enabled one to another controller add one there as
	/// a new bus does; a write that leaves an enabled bus where it is adds none.
	std::string busRefusal(const Request& request, int key)
	{
		// A parse of its own: the request's key pairs are made by the write.
		Request probe{request.options, request.body, request.property, request.value, {}};
		Dv::DvBus row(key <= 0);
		if (fill<Web::DvBus>(row, probe) != Outcome::DONE)
			return std::string();
		using Bus = Dv::DvBus;
		const Poco::Nullable<int> storedEnabled = key > 0 ? storedBusColumn(row, Bus::_COL_ENABLED, key) : Poco::Nullable<int>();
		const Poco::Nullable<int> storedController = key > 0 ? storedBusColumn(row, Bus::_COL_ID_DV_CONTROLLER, key)
			: Poco::Nullable<int>();
		// What the request sets, and what it leaves as stored (a property path, or a body without the member).
		Poco::Nullable<int> enabled = row.getNullableVar<int>(Bus::_COL_ENABLED);
		Poco::Nullable<int> controller = row.getNullableVar<int>(Bus::_COL_ID_DV_CONTROLLER);
		if (enabled.isNull())
			enabled = storedEnabled;
		if (controller.isNull())
			controller = storedController;
		const bool wasRunning = !storedEnabled.isNull() && storedEnabled.value() != 0 && storedController == controller;
		if (enabled.isNull() || enabled.value() == 0 || controller.isNull() || wasRunning
			|| ZT::Peripherals::TulPeripheralManager::admitsAnotherBus(controller.value(), key))
			return std::string();
		return "The controller runs at most " + std::to_string(ZT::Peripherals::TulPeripheralManager::MAX_BUSES)
			+ " enabled buses";
	}

	/// One collection of rows on the entity engine: what PUT, POST and DELETE do with it.
	struct Collection
	{
		const char* name;
		Outcome (*update)(Request& request, int key);
		Outcome (*insert)(Request& request, std::string& keyText, Database::Keys& assigned);
		bool (*remove)(int key);
	};

	template <class Wrapper, class Row, bool (*Write)(Row&, int)>
	Outcome updateRow(Request& request, int key)
	{
		Row row(false);
		const Outcome outcome = fill<Wrapper>(row, request);
		return outcome == Outcome::DONE ? stored(Write(row, key), Outcome::WRITE_FAILED) : outcome;
	}

	template <class Wrapper, class Row, bool (*Write)(Row&, std::string&, Database::Keys*)>
	Outcome insertRow(Request& request, std::string& keyText, Database::Keys& assigned)
	{
		Row row(true);
		const Outcome outcome = fill<Wrapper>(row, request);
		if (outcome != Outcome::DONE)
			return outcome;
		prepareInsert(row, request.relations);
		return stored(Write(row, keyText, &assigned), Outcome::NOT_CREATED);
	}

	/// The extended-property value is typed by its property: the stored row comes first, and the body or
	/// the property is applied to it. The value taken from the body has been un-escaped once by its parser
	/// already; a second pass would change a stored "&amp;" into "&".
	Outcome updateXPropertyValue(Request& request, int key)
	{
		Dv::DvXPropertyValue row(false);
		ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
		if (row.retrieve(key, server) == 0)
			return Outcome::NO_STORED_ROW;
		const Outcome outcome = fill<Web::DvXPropertyValue>(row, request);
		return outcome == Outcome::DONE ? stored(Database::updatePeripheralXPropertyValue(row, key), Outcome::WRITE_FAILED)
			: outcome;
	}

	template <class Wrapper, class Row, bool (*Write)(Row&, int), bool (*Insert)(Row&, std::string&, Database::Keys*),
		bool (*Remove)(int)>
	Collection rows(const char* name)
	{
		return {name, updateRow<Wrapper, Row, Write>, insertRow<Wrapper, Row, Insert>, Remove};
	}

	const std::vector<Collection>& collections()
	{
		static const std::vector<Collection> table = {
			rows<Web::DvVendor, Dv::DvVendor, Database::updatePeripherialsVendor, Database::setPeripherialsVendor,
				Database::deletePeripherialsVendor>("vendors"),
			rows<Web::DvProduct, Dv::DvProduct, Database::updatePeripherialsProduct, Database::setPeripherialsProduct,
				Database::deletePeripherialsProduct>("products"),
			rows<Web::DvProperty, Dv::DvProperty, Database::updatePeripherialsProductProperty,
				Database::setPeripherialsProductProperty, Database::deletePeripherialsProductProperty>("product-properties"),
			rows<Web::DvController, Dv::DvController, Database::updatePeripherialsController,
				Database::setPeripherialsController, Database::deletePeripherialsController>("controllers"),
			rows<Web::DvBus, Dv::DvBus, Database::updatePeripherialsBus, Database::setPeripherialsBus,
				Database::deletePeripherialsBus>("buses"),
			rows<Web::DvMBusDiscover, Dv::DvMBusDiscover, Database::updatePeripherialsMBusDiscover,
				Database::setPeripherialsMBusDiscover, Database::deletePeripherialsMBusDiscover>("mbus-discover"),
			rows<Web::DvDevice, Dv::DvDevice, Database::updatePeripherialsDevice, Database::setPeripherialsDevice,
				Database::deletePeripherialsDevice>("devices"),
			rows<Web::DvInterrupt, Dv::DvInterrupt, Database::updatePeripherialsInterrupt, Database::setPeripherialsInterrupt,
				Database::deletePeripherialsInterrupt>("interrupts"),
			rows<Web::DvPort, Dv::DvPort, Database::updatePeripherialsPort, Database::setPeripherialsPort,
				Database::deletePeripherialsPort>("ports"),
			rows<Web::DvDevInit, Dv::DvDevInit, Database::updatePeripherialsInit, Database::setPeripherialsInit,
				Database::deletePeripherialsInit>("inits"),
			rows<Web::DvPortLink, Dv::DvPortLink, Database::updatePeripherialsPortLink, Database::setPeripherialsPortLink,
				Database::deletePeripherialsPortLink>("port-links"),
			{X_PROPERTY_VALUES, updateXPropertyValue,
				insertRow<Web::DvXPropertyValue, Dv::DvXPropertyValue, Database::setPeripheralXPropertyValue>,
				Database::deletePeripheralXPropertyValue},
		};
		return table;
	}

	const Collection* collectionOf(const std::string& name)
	{
		const std::vector<Collection>& table = collections();
		const auto found = std::find_if(table.begin(), table.end(), [&](const Collection& c) { return name == c.name; });
		return found == table.end() ? nullptr : &*found;
	}

	/// A record parsed from the body by the representation.
	template <class Record, class Target>
	bool parseRecord(const Options& options, const std::string& body, Target& target)
	{
		return options.alt == "json" ? Record::parseJSON(body, target) : Record::parseXML(body, target);
	}

	/// A property of a plain record written through the generic value write: the column from the record's
	/// fixed list, the value an integer written as it is read back (RowWrapper::integerOf) as every column of
	/// these records is.
	Outcome recordProperty(const std::string& column, const std::string& value,
		const std::function<bool(const std::string&, const std::string&)>& write)
	{
		// A member that the record does not have names no node.
		if (column.empty())
			return Outcome::NOT_FOUND;
		Poco::Int64 number = 0;
		try
		{
			number = Web::RowWrapper::integerOf(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
		}
		catch (const Poco::Exception&)
		{
			return Outcome::WRITE_FAILED;
		}
		return stored(write(column, std::to_string(number)), Outcome::WRITE_FAILED);
	}
}

void PutHandler::updatePeripherials(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segments.size() > 2 ? segments[2] : std::string();
	if (collection == PERIPHERAL_COMMAND)
	{
		sendPeripheralCommand(segments, path, query, response);
		return;
	}
	const Collection* rowsOf = collectionOf(collection);
	const bool known = rowsOf || collection == SENSOR_NAMES || collection == BINARY_INPUTS || collection == USB_INITS;
	if (segments.size() < 4 || !known)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A collection, its row and the row's member: a segment beyond names no node.
	if (answeredBelow(segments, 5, options, response))
		return;
	const std::string property = segments.size() > 4 ? segments[4] : std::string();
	if (collection == SENSOR_NAMES && (!property.empty() || options.alt == "plain"))
	{
		Errors::sendErrorNotWritable(options, response);
		return;
	}
	int key = 0;
	int bit = 0;
	const bool keyRead = collection == SENSOR_NAMES ? true
		: collection == BINARY_INPUTS ? pairOf(segments[3], key, bit) : numberOf(segments[3], key);
	if (!keyRead || (property.empty() && options.alt == "plain"))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	std::string value;
	if (!property.empty() && !propertyValue(options, requestBody, value))
	{
		Errors::sendErrorBadValueFormat(options, response, notParsedText(options));
		return;
	}

	Request request{options, requestBody, property, value, {}};
	const std::string refusal = collection == "buses" ? busRefusal(request, key) : std::string();
	if (!refusal.empty())
	{
		answer(Outcome::REFUSED, refusal, options, response);
		return;
	}
	Outcome outcome = Outcome::DONE;
	if (rowsOf)
		outcome = rowsOf->update(request, key);
	else if (collection == SENSOR_NAMES)
	{
		Dv::DvSensorName row(false);
		outcome = fill<Web::DvSensorName>(row, request);
		if (outcome == Outcome::DONE)
			outcome = stored(Database::updatePeripherialsSensorName(row, segments[3]), Outcome::WRITE_FAILED);
	}
	else if (collection == BINARY_INPUTS && !property.empty())
		outcome = recordProperty(Web::DvBi::propertyMapper(property), value, [&](const std::string& column, const std::string& number)
		{
			return Database::setSomePropertyValue2("dv_bi", {{"id_dv_port", std::to_string(key)}, {"bit_nr", std::to_string(bit)}},
				column, number);
		});
	else if (collection == BINARY_INPUTS)
	{
		Web::DvBi record;
		outcome = !parseRecord<Web::DvBi>(options, requestBody, record) ? Outcome::NOT_PARSED
			: stored(Database::updatePeripherialsBinaryInput(record, key, bit), Outcome::WRITE_FAILED);
	}
	else if (!property.empty())
		outcome = recordProperty(Web::DvDevInitUsb::propertyMapper(property), value, [&](const std::string& column, const std::string& number)
		{
			return Database::setSomePropertyValue("dv_dev_init_usb", std::to_string(key), "id_dv_dev_init", column, number);
		});
	else
	{
		Web::DvDevInitUsb record;
		outcome = !parseRecord<Web::DvDevInitUsb>(options, requestBody, record) ? Outcome::NOT_PARSED
			: stored(Database::updatePeripherialsInitUsb(record, key), Outcome::WRITE_FAILED);
	}
	// A value that a check of its row refused (a reference that names no row, a range) says which and why.
	const std::string why = outcome == Outcome::DONE ? std::string() : Web::RowWrapper::lastRefusal();
	if (outcome == Outcome::WRITE_FAILED && !why.empty())
		Errors::sendErrorWriteFailed(options, response, why);
	else if (outcome == Outcome::NOT_PARSED && !why.empty())
		Errors::sendErrorBadValueFormat(options, response, notParsedText(options) + std::string(": ") + why);
	else if (outcome != Outcome::DONE)
		answer(outcome, std::string(), options, response);
	else
		replyWritten(response, [&](GetHandler& reader) { reader.peripherals(path, query, response); });
}

void PutHandler::sendPeripheralCommand(const std::vector<std::string>& segments, std::string& path, std::string& query,
	Poco::Net::HTTPServerResponse& response)
{
	// The command goes to the running buses at once; it is no row and has no property to address.
	if (segments.size() != 3)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (options.alt != "json")
	{
		Errors::sendNotImplemented(options, response, "a peripheral command in " + options.alt + ": it takes JSON only");
		return;
	}
	std::tuple<bool, PeripherialCommand> parsed(false, PeripherialCommand());
	TovakSystemPostHandlerHelper::processPeripheralCommandJSON(requestBody, parsed);
	if (!std::get<0>(parsed))
	{
		Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
		return;
	}
	const PeripherialCommand::Properties& command = std::get<1>(parsed).properties;
	std::vector<int> buses;
	if (command.busIdentifier >= 1)
		buses.push_back(command.busIdentifier);
	Poco::AutoPtr<ZT::Peripherals::NotificationPeripheralCommand> pCommand(new ZT::Peripherals::NotificationPeripheralCommand(
		command.cmd, buses, {ZT::Peripherals::BUS_MBUS}, "", nullptr, nullptr));
	if (!ZT::Peripherals::TulPeripheralManager::enqueueNotification(pCommand, false, false))
	{
		Errors::sendServiceUnavailable(options, response, "the peripheral manager does not run");
		return;
	}
	if (pCommand->deliveredCount == 0)
	{
		// No running bus has the id (or, without one, is an M-Bus): nothing was sent.
		Errors::sendDataNotFound(options, response);
		return;
	}
	replyWritten(response, [&](GetHandler& reader) { reader.peripherals(path, query, response); });
}

void PostHandler::insertPeripherials(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segments.size() > 2 ? segments[2] : std::string();
	const Collection* rowsOf = collectionOf(collection);
	Request request{options, requestBody, std::string(), std::string(), {}};
	Database::Keys assigned;
	std::string keyText;
	Outcome outcome = Outcome::DONE;
	if (segments.size() < 3)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const std::string refusal = collection == "buses" ? busRefusal(request, 0) : std::string();
	if (!refusal.empty())
	{
		answer(Outcome::REFUSED, refusal, options, response);
		return;
	}
	if (rowsOf)
		outcome = rowsOf->insert(request, keyText, assigned);
	else if (collection == SENSOR_NAMES)
		outcome = insertRow<Web::DvSensorName, Dv::DvSensorName, Database::setPeripherialsSensorName>(request, keyText, assigned);
	else if (collection == USB_INITS)
	{
		// The record is stored under the init row the client names: there is no key of its own to report.
		Web::DvDevInitUsb record;
		outcome = !parseRecord<Web::DvDevInitUsb>(options, requestBody, record) ? Outcome::NOT_PARSED
			: stored(Database::setPeripherialsInitUsb(record), Outcome::NOT_CREATED);
	}
	else if (collection == BINARY_INPUTS || collection == INTERRUPT_PORTS)
	{
		bool written = false;
		if (collection == BINARY_INPUTS)
		{
			Web::DvBi record;
			outcome = parseRecord<Web::DvBi>(options, requestBody, record) ? Outcome::DONE : Outcome::NOT_PARSED;
			written = outcome == Outcome::DONE && Database::setPeripherialsBinaryInput(record);
		}
		else
		{
			std::tuple<int, int> pair(0, 0);
			outcome = parseRecord<Web::DvInterruptPortToRead>(options, requestBody, pair) ? Outcome::DONE : Outcome::NOT_PARSED;
			const int port = std::get<0>(pair);
			const int interrupt = std::get<1>(pair);
			// The pair that is there already is answered as written; any other row of the port means the
			// port is read by another interrupt, which this insert does not replace.
			written = outcome == Outcome::DONE && (Database::getDoesPeripherialsInterruptPort2ReadExist(port, interrupt)
				|| (!Database::getDoesPeripherialsInterruptPort2ReadExist(port)
					&& Database::setPeripherialsInterruptPort2Read(port, interrupt)));
		}
		if (outcome == Outcome::DONE && written)
		{
			Errors::sendNoContentMessage(options, response);
			return;
		}
		if (outcome == Outcome::DONE)
			outcome = Outcome::NOT_CREATED;
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (outcome != Outcome::DONE)
		answer(outcome, std::string(), options, response);
	else
		replyCreated(requestHost, path, keyText, request.relations, assigned, response);
}

void DeleteHandler::deletePeripherials(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segments.size() > 2 ? segments[2] : std::string();
	const Collection* rowsOf = collectionOf(collection);
	const bool pairKeyed = collection == BINARY_INPUTS || collection == INTERRUPT_PORTS;
	const bool known = rowsOf || pairKeyed || collection == SENSOR_NAMES || collection == USB_INITS;
	int key = 0;
	int second = 0;
	const bool keyRead = segments.size() >= 4 && (collection == SENSOR_NAMES
		|| (pairKeyed ? pairOf(segments[3], key, second) : numberOf(segments[3], key)));
	if (!known || segments.size() < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A row is deleted at its own path: one below it names no node.
	if (answeredBelow(segments, 4, options, response))
		return;
	if (!keyRead)
	{
		// A key that is no key names no row.
		Errors::sendDataNotFound(options, response);
		return;
	}
	bool deleted = false;
	if (rowsOf)
		deleted = rowsOf->remove(key);
	else if (collection == SENSOR_NAMES)
		deleted = Database::deleteSensorName(segments[3]);
	else if (collection == USB_INITS)
		deleted = Database::deletePeripherialsInitUsb(key);
	else if (collection == BINARY_INPUTS)
		deleted = Database::deletePeripherialsBinaryInput(key, second);
	else
		deleted = Database::deletePeripherialsInterruptPort2Read(key, second);
	WriteSupport::answerDelete(deleted, options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
