//
// TovakSystemPostHandlerHelper.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/TovakSystemPostHandlerHelper.h"

#include "ZT_TovakWeb/WS/BACnetWS/NodeBodyParser.h"
#include "ZT_TovakWeb/WS/SoftwareWatchdogUnit.h"

#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include <Poco/Exception.h>

#include <iostream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using Method = ZT::Apps::Entity::ApWatchdogShutdownMethod;

namespace
{
	// Turns a NULL column into a Poco exception, so that callers can treat it like any other
	// failed conversion.
	int columnAsInt(const Method& row, int column)
	{
		const Poco::Nullable<int> value = row.getNullableVar<int>(column);
		if (value.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return value.value();
	}
}

void TovakSystemPostHandlerHelper::processPeripheralCommandJSON(const std::string& body,
	std::tuple<bool, PeripherialCommand>& result)
{
	using Command = PeripherialCommand;
	// Pairs each member name with the setter for its text; parseNodeBody works from this table, so
	// a new member needs an entry here. The three numeric members go through
	// NodeBodyParser::integer, while the table name is taken as it is.
	static const NodeBodyField<Command> FIELDS[] = {
		{{"cmd", false}, [](Command& node, const std::string& text) { node.properties.cmd = NodeBodyParser::integer(text); }},
		{{"table-name", false}, [](Command& node, const std::string& text) { node.properties.tableName = text; }},
		{{"row-identifier", false},
			[](Command& node, const std::string& text) { node.properties.rowIdentifier = NodeBodyParser::integer(text); }},
		{{"bus-identifier", false},
			[](Command& node, const std::string& text) { node.properties.busIdentifier = NodeBodyParser::integer(text); }},
	};
	parseNodeBody(true, body, FIELDS, result, __FILE__, __LINE__);
}

TovakSystemPostHandlerHelper::TovakSystemPostHandlerHelper()
{
}

TovakSystemPostHandlerHelper::~TovakSystemPostHandlerHelper()
{
}

// Tells whether the row may be stored, without writing anything. A NULL type, or a NULL heartbeat
// on a software watchdog, gives false.
bool TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(const Method& row)
{
	try
	{
		// The type is tested first, so a row of another type passes whatever its heartbeat holds,
		// even NULL.
		if (columnAsInt(row, Method::_COL_TYPE) != SOFTWARE_WATCHDOG_TYPE)
			return true;
		const int heartbeat = columnAsInt(row, Method::_COL_HEARTBEAT_MS);
		return heartbeat >= 0 && heartbeat <= SoftwareWatchdogUnit::MAX_HEARTBEAT_MS;
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
}

// True means written or nothing to do, as for another type. A NULL type throws to the caller
// because it is read before the try block; a NULL heartbeat or a Poco exception while writing is
// printed and gives false.
bool TovakSystemPostHandlerHelper::setLinuxSoftwareWatchdog(const Method& row)
{
	if (columnAsInt(row, Method::_COL_TYPE) != SOFTWARE_WATCHDOG_TYPE)
		return true;
	try
	{
		SoftwareWatchdogUnit::writeHeartbeat(columnAsInt(row, Method::_COL_HEARTBEAT_MS));
		return true;
	}
	catch (const Poco::Exception& exc)
	{
		std::cout << "Software watchdog not set: " << exc.displayText() << std::endl;
		return false;
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS
