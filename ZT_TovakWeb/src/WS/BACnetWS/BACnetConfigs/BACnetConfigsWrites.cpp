//
// BACnetConfigsWrites.cpp
//
// The writes below /bacnetws/bacnet-configs: PUT, POST and DELETE of the served BACnet devices, their
// gateways and gateway tables, objects, object properties and request limits.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/WriteSupport.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"
#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"

#include "Entities/BnDevice.h"
#include "Entities/BnDeviceMaxActiveRequests.h"
#include "Entities/BnDeviceObject.h"
#include "Entities/BnDeviceObjectProperty.h"
#include "Entities/BnGw.h"
#include "Entities/BnGwTable.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/Core/Validator.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnetServer/NotificationStoredRow.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/EnvFilePath.h"

#include <bacnet-stack/names.h>

#include <Poco/Data/Statement.h>
#include <Poco/File.h>
#include <Poco/Format.h>

#include <algorithm>
#include <climits>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Bn = ZT::BACnet::Entity;
namespace Web = ZT::TovakWeb::Entity;
using Relations = Web::RowWrapper::Keys;
using namespace WriteSupport;

namespace
{
	const int OBJECT_TYPE_DEVICE = 8;
	const int OBJECT_TYPE_TREND_LOG = 20;
	const int FIRST_OPTIONAL_ACCESS = 4;
		///< An access of a property in its object type below this marks a required property.
	const int NO_PORT = -1;

	int columnOr(const ZT::Utility::Data::Entity& row, int column, int none)
	{
		const Poco::Nullable<int> value = row.getNullableVar<int>(column);
		return value.isNull() ? none : value.value();
	}

	/// True when check holds for every row of the map (none read yet counts as none).
	template <class Key, class Row, class Check>
	bool everyRow(std::map<Key, Row>* rows, Check&& check)
	{
		return !rows || std::all_of(rows->begin(), rows->end(), [&](auto& entry) { return check(entry.second); });
	}

	/// The value and port checks of every property row nested in the object, the port against the
	/// controller of the device that the object belongs to: a refusal leaves its text in result.
	bool portsAllowed(Bn::BnDeviceObject& object, int controller, Validator::Result& result)
	{
		return everyRow(object.getBnDeviceObjectProperties(), [&](Bn::BnDeviceObjectProperty& property)
		{
			Validator::validateObjectPropertyValue(property, result);
			if (std::get<0>(result))
				Validator::validateBACnetConfigsObjectProperty(property, controller, result);
			return std::get<0>(result);
		});
	}

	bool portsAllowed(Bn::BnDevice& device, Validator::Result& result)
	{
		const int controller = columnOr(device, Bn::BnDevice::_COL_ID_DV_CONTROLLER, NO_PORT);
		return everyRow(device.getBnDeviceObjects(),
			[&](Bn::BnDeviceObject& object) { return portsAllowed(object, controller, result); });
	}

	bool portsAllowed(Bn::BnGw& gateway, Validator::Result& result)
	{
		return everyRow(gateway.getDevices(), [&](Bn::BnDevice& device) { return portsAllowed(device, result); });
	}

	/// A device object is never stored disabled: the device would not be served. The type is the row's,
	/// or storedType where the row does not carry one (a PUT that leaves it as it is); a device object
	/// whose "enabled" is off or left out is written enabled.
	void keepDeviceObjectEnabled(Bn::BnDeviceObject& object, int storedType)
	{
		if (columnOr(object, Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE, storedType) != OBJECT_TYPE_DEVICE)
			return;
		const Poco::Nullable<bool> enabled = object.getNullableVar<bool>(Bn::BnDeviceObject::_COL_ENABLED);
		if (enabled.isNull() || !enabled.value())
			object.setEnabled(true);
	}

	/// The trend-log file of the object row: "ts_" and the row's key, at least 7 digits, in TOVAK_TL.
	void removeTrendLogFile(int object)
	{
		try
		{
			const std::string name = object < 0 ? Poco::format("ts_-%06d", -object) : Poco::format("ts_%07d", object);
			Poco::File(ZT::Utility::EnvFilePath::makePath("TOVAK_TL", name, "tl")).remove();
		}
		catch (const Poco::Exception&)
		{
			// A log that was never written, or a directory that is not set, leaves nothing to remove.
		}
	}

	/// The reply to a POST of an object property that already exists: its key.
	void replyExisting(const std::string& host, const std::string& path, const std::string& keyText,
		Poco::Net::HTTPServerResponse& response)
	{
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentType("text/plain");
		response.add("Access-Control-Expose-Headers", "Location");
		response.set("Location", "//" + host + path + "/" + keyText);
		response.setContentLength(static_cast<std::streamsize>(keyText.size()));
		response.send() << keyText << std::flush;
	}

	/// The generic value write changes no row for a device without a limit, which is no success.
	bool hasRequestLimit(int deviceInstance)
	{
		std::vector<Web::BnDeviceMaxActiveRequests> records;
		Database::getAllBACnetConfigDeviceMaxActiveRequests(records);
		return std::any_of(records.begin(), records.end(),
			[&](const Web::BnDeviceMaxActiveRequests& record) { return record.props.device_instance == deviceInstance; });
	}

	template <class Row>
	Outcome checked(Row& row, Validator::Result& result)
	{
		return portsAllowed(row, result) ? Outcome::DONE : Outcome::REFUSED;
	}

	Outcome checked(ZT::Peripherals::Entity::BnGwTable&, Validator::Result&)
	{
		return Outcome::DONE;
	}

	const char* const OBJECT_TAKEN = "The device has an object of this type and instance";

	/// Tells the BACnet server that the property row was stored here, beside the served object: the object takes
	/// it into the state it keeps beside its rows (Out_Of_Service and what follows it, for one).
	void tellServedObject(const Bn::BnDeviceObjectProperty& row)
	{
		Poco::NotificationQueue* pQueue = BaseHandlerHelper::pQueueBACnetClient;
		const int object = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT, NO_PORT);
		const int propertyInObject = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
		if (!pQueue || object < 1 || propertyInObject < 1)
			return;
		pQueue->enqueueNotification(new ZT::BACnet::Server::NotificationStoredRow(object,
			Database::getBACnetPropertyType(propertyInObject)));
	}

	/// A property row names a catalogue row of its object's type: under another type the server would serve a
	/// property that the object's type does not have, typed as that other type reads it. True when it does (or
	/// when the row names no object or catalogue row yet); otherwise the refusal's text is left in result.
	bool ofItsObjectsType(const Bn::BnDeviceObjectProperty& row, Validator::Result& result)
	{
		const int object = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT, NO_PORT);
		const int propertyInObject = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
		if (object < 1 || propertyInObject < 1)
			return true;
		const Poco::Dynamic::Var type = ZT::Utility::Data::Entity::sqlGetVarByVar(ZT::Utility::Data::pDB, "bn_device_object",
			"id_bn_object_type", "id_bn_device_object=?", Poco::Dynamic::Var(object));
		if (type.isEmpty() || type.convert<int>() == Database::getBACnetObjectTypeOfPropertyInObject(propertyInObject))
			return true;
		std::get<0>(result) = false;
		std::get<1>(result) = "property-in-object-type-identifier: a property of another object type than the object's";
		return false;
	}

	/// A device serves one object of an identifier: a second row of it would never be reached. True
	/// when the device has no other row (than except) of the type and instance; otherwise the refusal's
	/// text is left in result.
	bool identifierFree(int device, int type, int instance, int except, Validator::Result& result)
	{
		if (!Database::getDoesBACnetObjectExist(device, type, instance, except))
			return true;
		std::get<0>(result) = false;
		std::get<1>(result) = OBJECT_TAKEN;
		return false;
	}

	Outcome checked(Bn::BnDeviceObject& row, Validator::Result& result)
	{
		keepDeviceObjectEnabled(row, NO_PORT);
		const int device = columnOr(row, Bn::BnDeviceObject::_COL_ID_BN_DEVICE, NO_PORT);
		if (!identifierFree(device, row.getIdBnObjectType(), row.getInstanceNr(), row.getPK(), result))
			return Outcome::REFUSED;
		// The new object's name, among its nested rows, is checked against the device's other objects.
		const bool named = everyRow(row.getBnDeviceObjectProperties(), [&](Bn::BnDeviceObjectProperty& property) {
			const int propertyInObject = columnOr(property, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
			const Poco::Nullable<std::string> value = property.getNullableVar<std::string>(Bn::BnDeviceObjectProperty::_COL_VALUE);
			if (!value.isNull() && Database::getBACnetPropertyType(propertyInObject) == PROP_OBJECT_NAME)
				Validator::validateObjectName(device, NO_PORT, value.value(), result);
			return std::get<0>(result);
		});
		if (!named)
			return Outcome::REFUSED;
		return portsAllowed(row, Database::getControllerOfBACnetDevice(device), result) ? Outcome::DONE : Outcome::REFUSED;
	}

	/// The checks of a PUT of the row stored under key, with the columns the request changed (the whole
	/// row's or one property's): none but for objects. A whole device-object row is kept enabled, and an
	/// object's device, type and instance after the change must not be another object's.
	template <class Row>
	Outcome checkedChange(Row&, int, bool, Validator::Result&)
	{
		return Outcome::DONE;
	}

	/// True when the device row is the BACnet device the controller that this daemon runs serves as its own.
	bool isOwnDevice(int device)
	{
		return !ZT::Utility::Data::Entity::sqlGetVarByVar(ZT::Utility::Data::pDB, "bn_device", "id_bn_device",
			"id_bn_device=? AND id_bn_gw IS NULL AND id_dv_controller IN (SELECT id_dv_controller FROM dv_controller"
			" WHERE active>0 AND id_dv_controller=id_parent) AND id_bn_device IN (SELECT id_bn_device FROM bn_device_object"
			" WHERE id_bn_object_type=8)", Poco::Dynamic::Var(device)).isEmpty();
	}

	const int OBJECT_TYPE_TREND_LOG_MULTIPLE = 27;
	const int OBJECT_TYPE_PULSE_CONVERTER = 24;
	const int MANAGED_BY_THE_OBJECT = 2;
		///< The bit of a catalogue row's managed_internally: the object's class takes the writes of the property.

	/// The served object and property of a property row whose value the object keeps itself.
	struct KeptByObject
	{
		int type = -1;
		int instance = -1;
		int property = -1;
	};

	/// The trend log or pulse converter (of the controller's own device, served) that keeps the value of the
	/// property row itself, as what it runs by beside the row (a log's Enable, Log_Interval, Logging_Type, a pulse
	/// converter's Scale_Factor and Adjust_Value, ...); type -1 for any other row.
	KeptByObject keptByServedObject(const Bn::BnDeviceObjectProperty& row, int key)
	{
		KeptByObject kept;
		const int object = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT, NO_PORT);
		const int propertyInObject = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
		if (object < 1 || propertyInObject < 1
			|| (Database::getManagedInternallyFromBACnetPropertyID(key) & MANAGED_BY_THE_OBJECT) == 0)
			return kept;
		int type = -1;
		int instance = -1;
		int device = -1;
		int objectKey = object;
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << "SELECT id_bn_object_type,instance_nr,id_bn_device FROM bn_device_object WHERE id_bn_device_object=?"
			" AND enabled<>0", Poco::Data::Keywords::into(type), Poco::Data::Keywords::into(instance),
			Poco::Data::Keywords::into(device), Poco::Data::Keywords::use(objectKey), Poco::Data::Keywords::now;
		if ((type != OBJECT_TYPE_TREND_LOG && type != OBJECT_TYPE_TREND_LOG_MULTIPLE && type != OBJECT_TYPE_PULSE_CONVERTER)
			|| !isOwnDevice(device))
			return kept;
		kept.type = type;
		kept.instance = instance;
		kept.property = Database::getBACnetPropertyType(propertyInObject);
		return kept;
	}

	/// The value written to the object as a WriteProperty of the controller's own device, which the object takes
	/// (and stores) or refuses: DONE, or REFUSED with the object's reason in check.
	Outcome writtenToObject(const KeptByObject& kept, const std::string& value, Validator::Result& check)
	{
		BACnetPutHandlerHelper helper;
		const int result = helper.setValue(ConstMarkupHelper::PROPERTY_DOT_LOCAL, ConstMarkupHelper::PROPERTY_DOT_THIS,
			bactext_object_type_name(static_cast<unsigned int>(kept.type)), std::to_string(kept.instance),
			bactext_property_name(static_cast<unsigned int>(kept.property)), value, {}, BACNET_MAX_PRIORITY, false);
		if (result == BACnetPutHandlerHelper::WRITTEN)
			return Outcome::DONE;
		std::get<0>(check) = false;
		std::get<1>(check) = result == BACnetPutHandlerHelper::WRITE_FAILED
			? "The running object refused the value (" + helper.refusal() + ")"
			: "The running object keeps this value itself and takes it in its .bacnet form: write it below /bacnetws/.bacnet";
		return Outcome::REFUSED;
	}

	/// The controller's own device stays served: made a template or disabled, the next start would serve no
	/// BACnet device at all. Templates and devices of their own are written as any other row.
	Outcome checkedChange(Bn::BnDevice& row, int key, bool, Validator::Result& result)
	{
		const auto setTo = [&](int column, bool value)
		{
			if (!ZT::Utility::Data::Entity::getStatusBit(row.status,
					ZT::Utility::Data::Entity::_BIT_NR_COL_START + static_cast<unsigned int>(column)))
				return false;
			const Poco::Nullable<bool> written = row.getNullableVar<bool>(column);
			return !written.isNull() && written.value() == value;
		};
		const bool template_ = setTo(Bn::BnDevice::_COL_TEMPLATE, true);
		if (!template_ && !setTo(Bn::BnDevice::_COL_ENABLED, false))
			return Outcome::DONE;
		if (!isOwnDevice(key))
			return Outcome::DONE;
		std::get<0>(result) = false;
		std::get<1>(result) = template_ ? "The controller's own BACnet device cannot be a template: the controller would serve"
			" no BACnet device" : "The controller's own BACnet device cannot be disabled: the controller would serve no BACnet"
			" device";
		return Outcome::REFUSED;
	}

	Outcome checkedChange(Bn::BnDeviceObject& row, int key, bool wholeRow, Validator::Result& result)
	{
		Bn::BnDeviceObject stored(false);
		if (!Database::getBACnetConfigObject(key, stored))
			return Outcome::DONE; // The update answers for a row that does not exist.
		if (wholeRow)
			keepDeviceObjectEnabled(row, columnOr(stored, Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE, NO_PORT));
		const auto after = [&](int column)
		{
			const bool changed = ZT::Utility::Data::Entity::getStatusBit(row.status,
				ZT::Utility::Data::Entity::_BIT_NR_COL_START + static_cast<unsigned int>(column));
			return columnOr(changed ? row : stored, column, NO_PORT);
		};
		// The object's property rows name the catalogue rows of its type: under another type they would be served as
		// values of properties the new type reads otherwise, or not at all.
		const int storedType = columnOr(stored, Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE, NO_PORT);
		if (after(Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE) != storedType
			&& !ZT::Utility::Data::Entity::sqlGetVarByVar(ZT::Utility::Data::pDB, "bn_device_object_property",
				"id_bn_device_object_property", "id_bn_device_object=? LIMIT 1", Poco::Dynamic::Var(key)).isEmpty())
		{
			std::get<0>(result) = false;
			std::get<1>(result) = "The object has property rows of its type: delete it and create it with the new type";
			return Outcome::REFUSED;
		}
		return identifierFree(after(Bn::BnDeviceObject::_COL_ID_BN_DEVICE), after(Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE),
			after(Bn::BnDeviceObject::_COL_INSTANCE_NR), key, result) ? Outcome::DONE : Outcome::REFUSED;
	}

	/// PUT of a row or one property: the request into a row that is not new, its checks, then the update
	/// of the changed columns under the key.
	template <class Wrapper, class Row>
	Outcome update(Request& request, bool (*write)(Row&, int), int key, Validator::Result& check)
	{
		Row row(false);
		Outcome outcome = fill<Wrapper>(row, request);
		if (outcome == Outcome::DONE)
			outcome = checkedChange(row, key, request.property.empty(), check);
		return outcome == Outcome::DONE ? stored(write(row, key), Outcome::WRITE_FAILED) : outcome;
	}

	/// POST of a row: the body into a new row, the checks of the rows nested in it, then the insert of
	/// them all.
	template <class Wrapper, class Row>
	Outcome insert(Request& request, bool (*write)(Row&, std::string&, Database::Keys*), std::string& keyText,
		Database::Keys& assigned, Validator::Result& check)
	{
		Row row(true);
		Outcome outcome = fill<Wrapper>(row, request);
		if (outcome == Outcome::DONE)
			outcome = checked(row, check);
		return outcome == Outcome::DONE ? stored(write(row, keyText, &assigned), Outcome::NOT_CREATED) : outcome;
	}
}

void PutHandler::updateBACnetConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 4 || (segments.size() == 4 && options.alt == "plain"))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A collection, its row and the row's member: a segment beyond names no node.
	if (WriteSupport::answeredBelow(segments, 5, options, response))
		return;
	const std::string& collection = segments[2];
	const int key = ZT::Utility::ConvertIt::getInt(segments[3], nullptr);
	const std::string property = segments.size() > 4 ? segments[4] : std::string();
	std::string value;
	if (!property.empty())
	{
		if (!propertyValue(options, requestBody, value))
		{
			Errors::sendErrorBadValueFormat(options, response, notParsedText(options));
			return;
		}
	}
	Request request{options, requestBody, property, value, {}};
	Validator::Result check(true, std::string());
	Outcome outcome = Outcome::DONE;
	if (collection == "devices")
		outcome = update<Web::BnDevice>(request, Database::updateBACnetConfigsDevice, key, check);
	else if (collection == "gateways")
		outcome = update<Web::BnGw>(request, Database::updateBACnetConfigsGateway, key, check);
	else if (collection == "gateway-tables")
		outcome = update<Web::BnGwTable>(request, Database::updateBACnetConfigsGatewayTable, key, check);
	else if (collection == "objects")
		outcome = update<Web::BnDeviceObject>(request, Database::updateBACnetConfigsObject, key, check);
	else if (collection == "object-properties")
	{
		if (!property.empty() && !Web::RowWrapper::hasPath(Web::BnDeviceObjectProperty::descriptor(), property))
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		// The stored row first: its catalogue row types the value, and only what the request changes is written.
		Bn::BnDeviceObjectProperty row(false);
		ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
		if (Web::BnDeviceObjectProperty::retrieve(row, key, server) == 0)
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		if (property == ConstMarkupHelper::PROPERTY_PORT_IDENTIFIER)
			Validator::validateBACnetConfigsObjectProperty(key, value.empty() ? NO_PORT : ZT::Utility::ConvertIt::getInt(value, nullptr),
				check);
		const int storedPropertyInObject = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
		// The catalogue row it names is checked below with the rest of what the server reads it by.
		outcome = std::get<0>(check) ? fill<Web::BnDeviceObjectProperty>(row, request) : Outcome::REFUSED;
		if (outcome == Outcome::DONE)
		{
			const int requested = property != ConstMarkupHelper::PROPERTY_PROPERTY_IN_OBJECT_TYPE_IDENTIFIER ? -1
				: value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9 ? INT_MAX
				: std::stoi(value);
			Validator::validateObjectPropertyCatalogueRow(row, storedPropertyInObject, requested, check);
			outcome = std::get<0>(check) ? Outcome::DONE : Outcome::REFUSED;
		}
		if (outcome == Outcome::DONE)
		{
			Validator::validateObjectPropertyValue(row, check);
			outcome = std::get<0>(check) ? Outcome::DONE : Outcome::REFUSED;
		}
		if (outcome == Outcome::DONE && property.empty())
		{
			Validator::validateBACnetConfigsObjectProperty(row, check);
			outcome = std::get<0>(check) ? Outcome::DONE : Outcome::REFUSED;
		}
		// A running trend log or pulse converter keeps what it runs by beside its rows: a value of that is the
		// object's to take, at once, or to refuse.
		const KeptByObject kept = property == ConstMarkupHelper::PROPERTY_VALUE ? keptByServedObject(row, key)
			: KeptByObject();
		if (outcome == Outcome::DONE && kept.type >= 0)
			outcome = writtenToObject(kept, value, check);
		else if (outcome == Outcome::DONE)
		{
			outcome = stored(Database::updateBACnetConfigsObjectProperty(row, key), Outcome::WRITE_FAILED);
			if (outcome == Outcome::DONE)
				tellServedObject(row);
		}
	}
	else if (collection == "device-max-active-requests")
	{
		Web::BnDeviceMaxActiveRequests record;
		if (!property.empty() && !hasRequestLimit(key))
			outcome = Outcome::WRITE_FAILED;
		else if (!property.empty() && !Web::BnDeviceMaxActiveRequests::accepts(property, value))
			outcome = Outcome::NOT_PARSED;
		else if (!property.empty())
			outcome = stored(Database::setSomePropertyValue2("bn_device_max_active_requests",
				{{"device_instance", std::to_string(key)}}, Web::BnDeviceMaxActiveRequests::propertyMapper(property), value),
				Outcome::WRITE_FAILED);
		else if (!(options.alt == "json" ? Web::BnDeviceMaxActiveRequests::parseJSON(requestBody, record)
				: Web::BnDeviceMaxActiveRequests::parseXML(requestBody, record)))
			outcome = Outcome::NOT_PARSED;
		else
			outcome = stored(Database::updateBACnetConfigsDeviceMaxActiveRequests(record, key), Outcome::WRITE_FAILED);
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (outcome != Outcome::DONE)
		answer(outcome, std::get<1>(check), options, response);
	else
		replyWritten(response, [&](GetHandler& reader) { reader.bacnetConfigs(path, query, response); });
}

void PostHandler::insertBACnetConfigs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 3)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const std::string& collection = segments[2];
	const bool json = options.alt == "json";
	Request request{options, requestBody, std::string(), std::string(), {}};
	Database::Keys assigned;
	std::string keyText;
	Validator::Result check(true, std::string());
	Outcome outcome = Outcome::DONE;
	if (collection == "devices")
		outcome = insert<Web::BnDevice>(request, Database::setBACnetConfigsDevice, keyText, assigned, check);
	else if (collection == "gateways")
		outcome = insert<Web::BnGw>(request, Database::setBACnetConfigsGateway, keyText, assigned, check);
	else if (collection == "gateway-tables")
		outcome = insert<Web::BnGwTable>(request, Database::setBACnetConfigsGatewayTable, keyText, assigned, check);
	else if (collection == "objects")
		outcome = insert<Web::BnDeviceObject>(request, Database::setBACnetConfigsObject, keyText, assigned, check);
	else if (collection == "object-properties")
	{
		Bn::BnDeviceObjectProperty row(true);
		outcome = fill<Web::BnDeviceObjectProperty>(row, request);
		const int propertyInObject = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT, NO_PORT);
		const int object = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT, NO_PORT);
		if (outcome == Outcome::DONE && (propertyInObject == NO_PORT || object == NO_PORT))
			outcome = Outcome::NOT_PARSED;
		if (outcome == Outcome::DONE && !ofItsObjectsType(row, check))
			outcome = Outcome::REFUSED;
		if (outcome != Outcome::DONE)
		{
			answer(outcome, std::get<1>(check), options, response);
			return;
		}
		const int port = columnOr(row, Bn::BnDeviceObjectProperty::_COL_ID_DV_PORT, NO_PORT);
		// A required property that has its row (the configuration tool writes them with the object): only its
		// port can be linked here, and that port is checked like any other. An object created over REST has
		// none yet, and the row is inserted like that of an optional property.
		const bool required = Database::getOptionalFromBACnetPropertiesInObject(propertyInObject) < FIRST_OPTIONAL_ACCESS;
		if (required && Database::getDoesBACnetPropertyExist(propertyInObject, object))
		{
			keyText = Database::getBACnetPropertyId(propertyInObject, object);
			if (port != NO_PORT)
			{
				Validator::validateBACnetConfigsObjectProperty(std::stoi(keyText), port, check);
				outcome = !std::get<0>(check) ? Outcome::REFUSED
					: stored(Database::setSomePropertyValue("bn_device_object_property", keyText, "id_bn_device_object_property",
						"id_dv_port", std::to_string(port)), Outcome::NOT_CREATED);
			}
			if (outcome == Outcome::DONE)
				replyExisting(requestHost, path, keyText, response);
			else
				answer(outcome, std::get<1>(check), options, response);
			return;
		}
		// A property the object has already is written through its row, where its value is checked.
		if (Database::getDoesBACnetPropertyExist(propertyInObject, object))
		{
			answer(Outcome::NOT_CREATED, std::string(), options, response);
			return;
		}
		Validator::validateObjectPropertyValue(row, check);
		if (std::get<0>(check))
			Validator::validateBACnetConfigsObjectProperty(row, check);
		outcome = !std::get<0>(check) ? Outcome::REFUSED
			: stored(Database::setBACnetConfigsObjectProperty(row, keyText, &assigned), Outcome::NOT_CREATED);
	}
	else if (collection == "device-max-active-requests")
	{
		Web::BnDeviceMaxActiveRequests record;
		const bool parsed = json ? Web::BnDeviceMaxActiveRequests::parseJSON(requestBody, record)
			: Web::BnDeviceMaxActiveRequests::parseXML(requestBody, record);
		outcome = !parsed ? Outcome::NOT_PARSED
			: stored(Database::setBACnetConfigsDeviceMaxActiveRequests(record), Outcome::NOT_CREATED);
		if (outcome == Outcome::DONE)
		{
			Errors::sendNoContentMessage(options, response);
			return;
		}
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (outcome != Outcome::DONE)
		answer(outcome, std::get<1>(check), options, response);
	else
		replyCreated(requestHost, path, keyText, request.relations, assigned, response);
}

void DeleteHandler::deleteBACnetConfigs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	static const char* const COLLECTIONS[] = {"devices", "gateways", "gateway-tables", "objects", "object-properties",
		"device-max-active-requests"};
	if (segments.size() < 4 || std::find(std::begin(COLLECTIONS), std::end(COLLECTIONS), segments[2]) == std::end(COLLECTIONS))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A row is deleted at its own path: one below it names no node.
	if (WriteSupport::answeredBelow(segments, 4, options, response))
		return;
	const std::string& collection = segments[2];
	const int key = ZT::Utility::ConvertIt::getInt(segments[3], nullptr);
	bool deleted = false;
	if (collection == "devices")
		deleted = Database::deleteBACnetConfigsDevice(key);
	else if (collection == "gateways")
		deleted = Database::deleteBACnetConfigsGateway(key);
	else if (collection == "gateway-tables")
		deleted = Database::deleteBACnetConfigsGatewayTable(key);
	else if (collection == "device-max-active-requests")
		deleted = Database::deleteBACnetConfigsDeviceMaxActiveRequests(key);
	else if (collection == "object-properties")
	{
		// A key that names no row is not found; a required property's row stays with its object.
		const int optional = Database::getOptionalFromBACnetProperty(key);
		if (optional < 0)
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		deleted = optional >= FIRST_OPTIONAL_ACCESS && Database::deleteBACnetConfigsObjectProperty(key);
	}
	else
	{
		Web::BnDeviceObject object;
		const bool trendLog = Database::getBACnetConfigObject(key, object)
			&& columnOr(object, Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE, NO_PORT) == OBJECT_TYPE_TREND_LOG;
		deleted = Database::deleteBACnetConfigsObject(key);
		if (deleted && trendLog)
			removeTrendLogFile(key);
	}
	WriteSupport::answerDelete(deleted, options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
