//
// AppsWrites.cpp
//
// The writes of the apps area: PutHandler::updateAppConfigs, PostHandler::insertAppConfigs and
// DeleteHandler::deleteAppConfigs.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"

#include "Entities/ApApp.h"
#include "Entities/ApAppInstance.h"
#include "Entities/ApAppPropertyInstance.h"
#include "Entities/ApWatchdog.h"
#include "Entities/ApWatchdogShutdownMethod.h"
#include "WS/BACnetWS/Apps/AppsAppProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/WriteSupport.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ParseHelper.h"
#include "WS/SoftwareWatchdogUnit.h"

#include "ZT_Utility/ConvertIt.h"

#include <Poco/Exception.h>

#include <iostream>
#include <map>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Ap = ZT::Apps::Entity;
namespace Web = ZT::TovakWeb::Entity;
using Keys = Web::RowWrapper::Keys;

namespace
{
	const char* const APPS = "apps";
	const char* const INSTANCES = "instances";
	const char* const PROPERTY_INSTANCES = "property-instances";
	const char* const WATCHDOGS = "watchdogs";
	const char* const METHODS = "watchdog-shutdown-methods";
	const char* const PROPERTIES = "properties";

	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	/// The key of a path: a decimal number that fits an int, nothing else.
	bool keyOf(const std::string& text, int& key)
	{
		bool ok = false;
		key = ZT::Utility::ConvertIt::getInt(text, &ok);
		return ok && !text.empty() && text.find_first_not_of("0123456789-") == std::string::npos;
	}

	const char* notParsedText(const std::string& alt)
	{
		return alt == "xml" ? ConstErrorTexts::CAN_NOT_PARSE_XML
			: alt == "json" ? ConstErrorTexts::CAN_NOT_PARSE_JSON : ConstErrorTexts::CAN_NOT_PARSE_PLAIN;
	}

	/// The answer's detail for a body or property that was refused: the representation's text and, where a
	/// check refused a value, which member it was and why.
	std::string refusedText(const std::string& alt)
	{
		const std::string why = Web::RowWrapper::lastRefusal();
		return why.empty() ? std::string(notParsedText(alt)) : notParsedText(alt) + std::string(": ") + why;
	}

	/// Reads a whole row body by the representation.
	template <class Wrapper, class Row>
	bool parseBody(const std::string& alt, const std::string& body, Row& row, Keys& keys)
	{
		return alt == "xml" ? Wrapper::parseXML(body, row, keys) : Wrapper::parseJSON(body, row, keys);
	}

	/// Applies a type-1 row's heartbeat to the daemon's unit after its store.
	bool applySoftwareWatchdog(const Ap::ApWatchdogShutdownMethod& row)
	{
		return TovakSystemPostHandlerHelper::setLinuxSoftwareWatchdog(row);
	}

	/// Every escalation step attached to a watchdog.
	std::vector<const Ap::ApWatchdogShutdownMethod*> stepsOf(Ap::ApWatchdog& watchdog)
	{
		std::vector<const Ap::ApWatchdogShutdownMethod*> steps;
		if (std::map<int, Ap::ApWatchdogShutdownMethod>* children = watchdog.getApWatchdogShutdownMethods())
		{
			for (const auto& child : *children)
				steps.push_back(&child.second);
		}
		return steps;
	}

	/// True when no key of the body names a stored row: a POST creates rows, and a client that names a stored
	/// row by its key means that row, which an insert never touches.
	bool namesNoStoredRow(const Keys& relations)
	{
		return std::none_of(relations.begin(), relations.end(),
			[](const BaseHandlerHelper::ClientServerKeyRelation& relation) { return relation.clientKey >= 1; });
	}
}

void PutHandler::updateAppConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segment(segments, 2);
	const std::string property = segment(segments, 4);
	int key = 0;
	if (segments.size() < 4 || (property.empty() && options.alt == "plain"))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A collection, its row and the row's member: a segment beyond names no node.
	if (WriteSupport::answeredBelow(segments, 5, options, response))
		return;
	if (!keyOf(segments[3], key))
	{
		// A key that is no key names no row.
		Errors::sendDataNotFound(options, response);
		return;
	}
	std::string value;
	if (!property.empty())
	{
		if (!WriteSupport::propertyValue(options, requestBody, value))
		{
			Errors::sendErrorBadValueFormat(options, response, notParsedText(options.alt));
			return;
		}
	}
	Keys keys;
	// Fills the row from the body or the one property: false when it has been answered with an error.
	const auto fill = [&](auto wrapper, auto& row) -> bool
	{
		using Wrapper = decltype(wrapper);
		if (property.empty())
		{
			if (parseBody<Wrapper>(options.alt, requestBody, row, keys))
				return true;
			Errors::sendErrorBadValueFormat(options, response, refusedText(options.alt));
			return false;
		}
		if (!Web::RowWrapper::hasPath(Wrapper::descriptor(), property))
		{
			// A member that the row does not have.
			Errors::sendDataNotFound(options, response);
			return false;
		}
		if (Wrapper::propertyMapper(row, property, value))
			return true;
		// A value that a check refused is a bad value; anything else a write that failed.
		if (!Web::RowWrapper::lastRefusal().empty())
			Errors::sendErrorBadValueFormat(options, response, refusedText(options.alt));
		else
			Errors::sendErrorWriteFailed(options, response);
		return false;
	};
	bool written = false;
	if (collection == PROPERTIES)
	{
		// Of a catalogue parameter only its secret flag is the controller's to set: whoever installs an app
		// marks the parameters that hold credentials.
		if (property != AppsAppProperty::SECRET)
		{
			Errors::sendBadPathSyntax(options, response);
			return;
		}
		const bool on = value == "1" || value == "true";
		if (!on && value != "0" && value != "false")
		{
			Errors::sendErrorBadValueFormat(options, response, notParsedText(options.alt));
			return;
		}
		written = Database::updateAppPropertySecret(key, on);
	}
	else if (collection == INSTANCES)
	{
		Ap::ApAppInstance row(false);
		if (!fill(Web::ApAppInstance(), row))
			return;
		written = Database::updateAppInstance(row, key);
	}
	else if (collection == PROPERTY_INSTANCES)
	{
		// The stored row gives the parameter that types the value.
		Ap::ApAppPropertyInstance row(false);
		if (!Database::getAppPropertyInstance(key, row))
		{
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
			return;
		}
		if (!fill(Web::ApAppPropertyInstance(), row))
			return;
		written = Database::updateAppPropertyInstance(row, key);
	}
	else if (collection == APPS)
	{
		Ap::ApApp row(false);
		if (!fill(Web::ApApp(), row))
			return;
		written = Database::updateApp(row, key);
	}
	else if (collection == WATCHDOGS)
	{
		Ap::ApWatchdog row(false);
		if (!fill(Web::ApWatchdog(), row))
			return;
		written = Database::updateAppWatchdog(row, key);
	}
	else if (collection == METHODS)
	{
		// The change is checked on the stored row, so that a software-watchdog step is never stored with a
		// heartbeat the unit cannot take, whether the body or one property sets it.
		Ap::ApWatchdogShutdownMethod row(false);
		if (!Database::getWatchdogMethod(key, row))
		{
			Errors::sendErrorWriteFailed(options, response);
			return;
		}
		if (!fill(Web::ApWatchdogShutdownMethod(), row))
			return;
		if (!TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(row))
		{
			Errors::sendErrorBadValueFormat(options, response, notParsedText(options.alt));
			return;
		}
		written = Database::updateAppWatchdogMethod(row, key) && applySoftwareWatchdog(row);
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const WriteSupport::Outcome outcome = WriteSupport::stored(written, WriteSupport::Outcome::WRITE_FAILED);
	if (outcome != WriteSupport::Outcome::DONE)
		WriteSupport::answer(outcome, std::string(), options, response);
	else
		replyWritten(response, [&](GetHandler& reader) { reader.apps(path, query, response); });
}

void PostHandler::insertAppConfigs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segment(segments, 2);
	Keys relations;
	Database::Keys assigned;
	std::string newKey;
	bool parsed = false;
	bool storable = true;
	bool inserted = false;
	bool applied = true;
	if (collection == INSTANCES)
	{
		Ap::ApAppInstance row(true);
		parsed = parseBody<Web::ApAppInstance>(options.alt, requestBody, row, relations);
		storable = namesNoStoredRow(relations);
		inserted = parsed && storable && Database::setAppInstance(row, newKey, &assigned);
	}
	else if (collection == PROPERTY_INSTANCES)
	{
		Ap::ApAppPropertyInstance row(true);
		parsed = parseBody<Web::ApAppPropertyInstance>(options.alt, requestBody, row, relations);
		storable = namesNoStoredRow(relations);
		inserted = parsed && storable && Database::setAppPropertyInstance(row, newKey, &assigned);
	}
	else if (collection == WATCHDOGS)
	{
		Ap::ApWatchdog row(true);
		parsed = parseBody<Web::ApWatchdog>(options.alt, requestBody, row, relations);
		storable = namesNoStoredRow(relations);
		const std::vector<const Ap::ApWatchdogShutdownMethod*> steps = stepsOf(row);
		for (const Ap::ApWatchdogShutdownMethod* step : steps)
			storable = storable && TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(*step);
		inserted = parsed && storable && Database::setAppWatchdog(row, newKey, &assigned);
		for (const Ap::ApWatchdogShutdownMethod* step : inserted ? stepsOf(row) : steps)
			applied = (!inserted || applySoftwareWatchdog(*step)) && applied;
	}
	else if (collection == METHODS)
	{
		Ap::ApWatchdogShutdownMethod row(true);
		parsed = parseBody<Web::ApWatchdogShutdownMethod>(options.alt, requestBody, row, relations);
		storable = namesNoStoredRow(relations) && TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(row);
		inserted = parsed && storable && Database::setAppWatchdogMethod(row, newKey, &assigned);
		applied = !inserted || applySoftwareWatchdog(row);
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (!parsed || !storable)
		Errors::sendErrorBadValueFormat(options, response, notParsedText(options.alt));
	else if (!inserted)
		Errors::sendErrorCannotCreate(options, response);
	else if (!applied)
		Errors::sendErrorWriteFailed(options, response);
	else
		replyCreated(requestHost, path, newKey, relations, assigned, response);
}

void DeleteHandler::deleteAppConfigs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string collection = segment(segments, 2);
	int key = 0;
	const bool known = collection == INSTANCES || collection == PROPERTY_INSTANCES || collection == WATCHDOGS
		|| collection == METHODS;
	if (!known || segments.size() < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A row is deleted at its own path: one below it names no node.
	if (WriteSupport::answeredBelow(segments, 4, options, response))
		return;
	if (!keyOf(segments[3], key))
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	bool deleted = false;
	if (collection == INSTANCES)
		deleted = Database::deleteAppInstance(key);
	else if (collection == PROPERTY_INSTANCES)
		deleted = Database::deleteAppPropertyInstance(key);
	else if (collection == WATCHDOGS)
		deleted = Database::deleteAppWatchdog(key);
	else
	{
		Ap::ApWatchdogShutdownMethod row(false);
		const bool software = Database::getWatchdogMethod(key, row)
			&& row.getNullableVar<int>(Ap::ApWatchdogShutdownMethod::_COL_TYPE) == Poco::Nullable<int>(
				TovakSystemPostHandlerHelper::SOFTWARE_WATCHDOG_TYPE);
		deleted = Database::deleteAppWatchdogMethod(key);
		// Without its step the daemon's software watchdog is switched off; a unit that cannot be changed
		// does not undo the delete.
		if (deleted && software)
		{
			try
			{
				SoftwareWatchdogUnit::write("0");
			}
			catch (const Poco::Exception& exc)
			{
				std::cout << "Software watchdog not switched off: " << exc.displayText() << std::endl;
			}
		}
	}
	WriteSupport::answerDelete(deleted, options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
