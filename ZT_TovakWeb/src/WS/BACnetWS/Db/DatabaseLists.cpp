//
// DatabaseLists.cpp
//
// The list reads of the web service's SQL layer: the rows of one table, narrowed by the filter option
// of a request. Every member runs the one frame listRows(); they differ in the row class, the session
// and the filter keys they accept.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "Entities/Names.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "Entities/BnDeviceMaxActiveRequests.h"
#include "WS/BACnetWS/Apps/AppsAppProperty.h"
#include "ZT_TovakWeb/Entities/LgLog.h"
#include "Entities/LgLogDef.h"
#include "Entities/LgLogParam.h"
#include "Entities/LgLogSystem.h"
#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkModule.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "Entities/TkStartupModule.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnGw.h"

#include "ZT_BACnetApps/Entity/ApApp.h"
#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvDevInit.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_Peripherals/Entity/DvPortLink.h"
#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_Peripherals/Entity/DvVendor.h"
#include "ZT_Peripherals/Entity/DvXProperty.h"
#include "ZT_Peripherals/Entity/DvXPropertyInBusTopology.h"
#include "ZT_Peripherals/Entity/DvXPropertyInBusType.h"
#include "ZT_Peripherals/Entity/DvXPropertyValue.h"
#include "ZT_Peripherals/Entity/HW/HwBb.h"
#include "ZT_Peripherals/Entity/HW/HwBbPlugin.h"
#include "ZT_Peripherals/Entity/HW/HwCpu.h"
#include "ZT_Peripherals/Entity/HW/HwUi.h"

#include <Poco/String.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
namespace Dv = ZT::Peripherals::Entity;
namespace Hw = ZT::Peripherals::Entity::HW;
namespace Bn = ZT::BACnet::Entity;
namespace Ap = ZT::Apps::Entity;
namespace Web = ZT::TovakWeb::Entity;

namespace {

// Operators are compared exactly, so "EQ" is not recognised; the word null is compared without
// regard to case.
const char* const OPERATOR_EQUAL = "eq";
const char* const OPERATOR_NOT_EQUAL = "ne";
const char* const NULL_WORD = "null";
const char* const SELECTION_FIRST = "SQL";
const char* const SELECTION_SECOND = "eq";

struct FilterKey
	/// A key of the filter option and the column it compares; the column is written as the row class's
	/// SELECT needs it (qualified where the class joins tables).
{
	// "eq" is available for each key, whereas "ne" has to be allowed per key. Where it is not,
	// keyCondition forms no condition and the list comes back unfiltered.
	enum NotEqual
	{
		NE_NONE,      ///< "ne" forms no condition
		NE_NOT_NULL,  ///< "ne null": the column holds a value
		NE_BOUND      ///< "ne <value>": the column holds another value (NULL does not match)
	};

	const char* key;
	// Goes into the SQL text as it stands, so it must come from the constant tables below and not
	// from a request.
	const char* column;
	NotEqual notEqual;
};

using FilterKeys = std::vector<FilterKey>;

// The tables list the filter keys a list accepts. A key missing from its table does not cause an
// error; the filter then has no effect.
const FilterKeys PRODUCT_KEYS{
	{"vendor-identifier", "id_dv_vendor", FilterKey::NE_NONE},
	{"bustype-identifier", "id_dv_bus_type", FilterKey::NE_NONE}};
const FilterKeys BUS_KEYS{{"controller-identifier", "id_dv_controller", FilterKey::NE_NONE}};
// id_dv_bus is qualified with a, the alias of the class's own table in a join; the other columns
// are written bare, which requires that their names are unique among the joined tables.
const FilterKeys DEVICE_KEYS{
	{"controller-identifier", "id_dv_controller", FilterKey::NE_NONE},
	{"product-identifier", "id_dv_product", FilterKey::NE_NONE},
	{"bus-identifier", "a.id_dv_bus", FilterKey::NE_NONE},
	{"template", "template", FilterKey::NE_NONE},
	{"device-identifier", "id_dv_device", FilterKey::NE_NONE}};
// The aliases a, b and c belong to the FROM text of DvPort. Changing the joins there means
// changing them here, since the mismatch would show up no earlier than when the SQL runs.
const FilterKeys PORT_KEYS{
	{"device-identifier", "a.id_dv_device", FilterKey::NE_NONE},
	{"port-identifier", "a.id_dv_port", FilterKey::NE_NONE},
	{"product-property-identifier", "a.id_dv_property", FilterKey::NE_NONE},
	{"bus-identifier", "b.id_dv_bus", FilterKey::NE_NONE},
	{"controller-identifier", "c.id_dv_controller", FilterKey::NE_NONE}};
const FilterKeys MBUS_DISCOVER_KEYS{
	{"bus-identifier", "id_dv_bus", FilterKey::NE_NONE},
	{"action", "action", FilterKey::NE_NONE},
	{"last-action-performed", "last_action_performed", FilterKey::NE_NONE},
	{"address", "address", FilterKey::NE_NONE},
	{"device-identifier", "id_dv_device", FilterKey::NE_NONE},
	{"device-template-identifier", "id_dv_device_template", FilterKey::NE_NONE}};
// "object-identifier" compares the column key, while the table's own id is reached through
// "auto-increment-key".
const FilterKeys SENSOR_NAME_KEYS{
	{"object-identifier", "key", FilterKey::NE_NONE},
	{"object-name", "name", FilterKey::NE_NONE},
	{"auto-increment-key", "id_dv_sensor_name", FilterKey::NE_NONE}};
const FilterKeys PRODUCT_PROPERTY_KEYS{{"product-identifier", "id_dv_product", FilterKey::NE_NONE}};
const FilterKeys X_PROPERTY_KEYS{
	{"object-identifier", "a.id_dv_x_property", FilterKey::NE_NONE},
	{"table-identifier", "a.id_table", FilterKey::NE_NONE}};
const FilterKeys X_PROPERTY_IN_BUS_TYPE_KEYS{
	{"property-identifier", "id_dv_x_property", FilterKey::NE_NONE},
	{"bustype-identifier", "id_dv_bus_type", FilterKey::NE_NONE}};
const FilterKeys X_PROPERTY_IN_BUS_TOPOLOGY_KEYS{
	{"property-identifier", "id_dv_x_property", FilterKey::NE_NONE},
	{"bus-topology-identifier", "id_dv_bus_topology", FilterKey::NE_NONE}};
// The bus, device and port keys accept "ne null": "port-identifier ne null" selects the values
// that are attached to a port.
const FilterKeys X_PROPERTY_VALUE_KEYS{
	{"object-identifier", "a.id_dv_x_property_value", FilterKey::NE_NONE},
	{"property-identifier", "a.id_dv_x_property", FilterKey::NE_NONE},
	{"bus-identifier", "a.id_dv_bus", FilterKey::NE_NOT_NULL},
	{"device-identifier", "a.id_dv_device", FilterKey::NE_NOT_NULL},
	{"port-identifier", "a.id_dv_port", FilterKey::NE_NOT_NULL}};
const FilterKeys BACNET_DEVICE_KEYS{{"gateway-identifier", "id_bn_gw", FilterKey::NE_NONE}};
const FilterKeys BACNET_GATEWAY_KEYS{{"device-identifier", "id_bn_device", FilterKey::NE_NONE}};
const FilterKeys BACNET_OBJECT_KEYS{
	{"device-identifier", "id_bn_device", FilterKey::NE_NONE},
	{"object-identifier", "id_bn_device_object", FilterKey::NE_NONE},
	{"object-type-identifier", "id_bn_object_type", FilterKey::NE_NONE},
	{"object-instance-nr", "instance_nr", FilterKey::NE_NONE},
	{"enabled", "enabled", FilterKey::NE_NONE},
	{"cov-enabled", "cov_enabled", FilterKey::NE_NONE}};
// "port-identifier ne 5" selects the properties with a port other than 5. Properties without a
// port are not among them, because a comparison with NULL is not true in SQL.
const FilterKeys BACNET_OBJECT_PROPERTY_KEYS{
	{"device-object-identifier", "id_bn_device_object", FilterKey::NE_NONE},
	{"port-identifier", "id_dv_port", FilterKey::NE_BOUND},
	{"property-in-object-type-identifier", "a.id_bn_properties_in_object", FilterKey::NE_NONE},
	{"poll-rate", "poll_rate_sec", FilterKey::NE_NONE},
	{"property-identifier", "id_bn_property_type", FilterKey::NE_NONE},
	{"value", "value", FilterKey::NE_NONE}};
const FilterKeys APP_INSTANCE_KEYS{
	{"app-identifier", "id_ap_app", FilterKey::NE_NONE},
	{"controller-identifier", "id_dv_controller", FilterKey::NE_NONE},
	{"instance-nr", "instance_nr", FilterKey::NE_NONE},
	{"start-at-startup", "start_at_startup", FilterKey::NE_NONE},
	{"start-now", "start_now", FilterKey::NE_NONE}};
// Here "app-identifier" compares id_ap_app_instance; in APP_INSTANCE_KEYS the same word compares
// id_ap_app.
const FilterKeys APP_PROPERTY_INSTANCE_KEYS{
	{"app-identifier", "id_ap_app_instance", FilterKey::NE_NONE},
	{"property-identifier", "id_ap_app_property", FilterKey::NE_NONE}};
const FilterKeys STARTUP_MODULE_KEYS{{"id-dv-controller", "id_dv_controller", FilterKey::NE_NONE}};
// Shared by the services, the LoRaWAN lists and the reports, so the table behind each of them
// needs a column named type.
const FilterKeys TYPE_KEYS{{"type", "type", FilterKey::NE_NONE}};
const FilterKeys LOG_DEF_KEYS{{"id-lg-log-def", "id_lg_log_def", FilterKey::NE_NONE}};
const FilterKeys REPORT_ROW_KEYS{{"report-identifier", "id_rp_report", FilterKey::NE_NONE}};
const FilterKeys REPORT_LOOKUP_KEYS{
	{"report-row-identifier", "id_rp_report_row", FilterKey::NE_NONE},
	{"report-column-identifier", "id_rp_report_column", FilterKey::NE_NONE}};

// With DEVICE_KEYS, "bus-identifier eq 7" becomes the condition a.id_dv_bus=? with "7" as its one
// bound value. The column text is taken from the table and the value is bound, so no word of the
// filter enters the SQL text.
ListQuery keyCondition(const std::string& filter, const FilterKeys& keys)
	/// The condition of a filter of the three words key, operator and value: the key's column compared
	/// with the bound value. Any other filter selects every row.
{
	ListQuery query;
	const std::vector<std::string> words = filterWords(filter);
	if (words.size() != 3)
		return query;
	// The match is exact and case-sensitive. An unknown key returns the empty query, which lists
	// the whole table.
	const auto key = std::find_if(keys.begin(), keys.end(), [&](const FilterKey& k) { return words[0] == k.key; });
	if (key == keys.end())
		return query;

	const std::string column(key->column);
	if (words[1] == OPERATOR_EQUAL)
	{
		query.where = column + "=?";
		query.values.emplace_back(words[2]);
	}
	else if (words[1] == OPERATOR_NOT_EQUAL && key->notEqual == FilterKey::NE_BOUND)
	{
		query.where = column + "<>?";
		query.values.emplace_back(words[2]);
	}
	else if (words[1] == OPERATOR_NOT_EQUAL && key->notEqual == FilterKey::NE_NOT_NULL
		&& Poco::icompare(words[2], NULL_WORD) == 0)
	{
		// No value is bound, as there is no placeholder. NOT binds more weakly than IS NULL in
		// SQLite, so this reads as NOT (column IS NULL).
		query.where = "NOT " + column + " IS NULL";
	}
	// Reached with an empty query when the operator is unknown or "ne" is not allowed for the key.
	return query;
}

bool isDigits(const std::string& text)
{
	// An empty text is no number; all_of alone would accept it. The cast is needed because isdigit
	// is undefined for negative char values, which bytes above 127 can be.
	return !text.empty()
		&& std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Tells the SQL-like forms from the key filters. It says nothing about the rest of the words,
// which the calling function has to examine.
bool isSelection(const std::vector<std::string>& words)
	/// The filter is one of the report renderer's selections, which begin with "SQL eq".
{
	return words.size() >= 2 && words[0] == SELECTION_FIRST && words[1] == SELECTION_SECOND;
}

// For the pattern SQL, eq, id_rp_report, eq, null entry, the words of "SQL eq id_rp_report eq 12"
// match and number becomes "12". The comparison is case-sensitive and the word counts must agree.
// number may have been set even though a later word fails, so it is to be used after a result of
// true.
bool matches(const std::vector<std::string>& words, const std::vector<const char*>& pattern, std::string& number)
	/// The words are the pattern, in which the one null entry stands for a number of decimal digits.
{
	if (words.size() != pattern.size())
		return false;
	for (std::size_t i = 0; i < words.size(); ++i)
	{
		if (pattern[i] == nullptr)
		{
			if (!isDigits(words[i]))
				return false;
			number = words[i];
		}
		else if (words[i] != pattern[i])
		{
			return false;
		}
	}
	return true;
}

// For "SQL eq key_identifier eq 'a  b'" and a count of 4 this returns the quoted text with the
// blank before it. Working on the original text keeps the blanks inside the quotes, which a list
// of words could not give back.
std::string afterWords(const std::string& text, std::size_t count)
	/// The text after its first count words (words are separated by blanks).
{
	std::string::size_type position = 0;
	for (std::size_t i = 0; i < count && position != std::string::npos; ++i)
	{
		// Skips the blanks before a word; the find below moves to the blank behind it. A text that
		// ends within or before the last counted word leaves npos, hence the empty result.
		position = text.find_first_not_of(' ', position);
		if (position != std::string::npos)
			position = text.find(' ', position);
	}
	return position == std::string::npos ? std::string() : text.substr(position);
}

ListQuery columnCondition(const ZT::Utility::Data::Entity& prototype, const std::string& filter, const FilterKeys& keys)
	/// The filter of the BACnet configuration lists. Besides the key filter it takes the column form
	/// "SQL eq <column> eq <value> [and <column> eq <value> ...]": each column must be a column of Row's
	/// class (the prototype's) and is written quoted, each value is bound. A column form that does not
	/// read so is refused.
{
	const std::vector<std::string> words = filterWords(filter);
	// With fewer than four words there is not even a column with its operator, so the filter is
	// treated as a key filter.
	if (!isSelection(words) || words.size() < 4)
		return keyCondition(filter, keys);

	ListQuery query;
	// Same test as in rowByKey: a FROM text that differs from the table name means that the class
	// joins tables and that aliases are in use.
	const bool joined = prototype.sqlFrom() != prototype.getTableName();
	const std::vector<const std::string*>& columns = prototype.getColNames();
	// Words 0 and 1 are "SQL eq"; from index 2 on, a step covers column, "eq", value and "and". In
	// "SQL eq enabled eq 1 and instance_nr eq 3" the columns stand at 2 and 6, and the nine words
	// end exactly with the second value.
	for (std::size_t i = 2; i < words.size(); i += 4)
	{
		const bool last = i + 3 == words.size();
		// The length test has to come first: it guards the access to words i+1 and i+2. If the
		// group is not the last one, there are more than i+3 words, so reading the connecting word
		// is within range too.
		if (i + 3 > words.size() || words[i + 1] != OPERATOR_EQUAL
			|| (!last && Poco::icompare(words[i + 3], "and") != 0))
		{
			// A condition built from earlier groups may already be in the query at this point; the
			// refusal text is what marks the query as not to be used.
			query.refusal = "Filter not supported: " + filter;
			return query;
		}
		// getColNames holds pointers, so the names are compared through them. The position found
		// is needed as well, for the status bit below.
		const auto column = std::find_if(columns.begin(), columns.end(),
			[&](const std::string* name) { return *name == words[i]; });
		if (column == columns.end())
		{
			query.refusal = "Filter names no column of " + prototype.getTableName() + ": " + words[i];
			return query;
		}
		// The row's own columns come from the first table of a join, whose alias is a.
		const std::size_t index = static_cast<std::size_t>(column - columns.begin());
		// The prototype's updateable bits mark, from _BIT_NR_COL_START on, one bit per column in
		// the order of getColNames.
		const bool own = ZT::Utility::Data::Entity::getStatusBit(prototype.updateable,
			ZT::Utility::Data::Entity::_BIT_NR_COL_START + static_cast<unsigned int>(index));
		if (!query.where.empty())
			query.where += " AND ";
		// The name can be placed in the SQL because it has just been found equal to a column of
		// the class. Quoting it keeps names that are SQL keywords usable; columns from the other
		// tables of a join are written without an alias.
		query.where += std::string(joined && own ? "a." : "") + "\"" + words[i] + "\"=?";
		query.values.emplace_back(words[i + 2]);
	}
	return query;
}

// Needed because an empty ListQuery means the opposite, namely every row. A report selection that
// is not understood must not turn into the full table.
ListQuery selectsNothing()
{
	ListQuery query;
	query.selectsNothing = true;
	return query;
}

// column comes from constants in the callers; number has been checked to be digits and is bound
// nevertheless.
ListQuery byReport(const std::string& column, const std::string& number)
{
	ListQuery query;
	query.where = column + "=?";
	query.values.emplace_back(number);
	return query;
}

// A filter beginning with "SQL eq" that fits neither form selects nothing, whereas an unknown key
// filter, as in keyCondition, selects everything.
ListQuery reportCondition(const std::string& filter)
	/// "SQL eq id_rp_report eq <digits>" or "SQL eq key_identifier eq '<text>'"; the key filters otherwise.
{
	const std::vector<std::string> words = filterWords(filter);
	if (!isSelection(words))
		return keyCondition(filter, TYPE_KEYS);

	std::string number;
	// The null entry marks the place of the report number. "SQL eq id_rp_report eq 12" thus yields
	// id_rp_report=? with "12" bound.
	if (matches(words, {"SQL", "eq", "id_rp_report", "eq", nullptr}, number))
		return byReport("id_rp_report", number);

	if (words.size() >= 5 && words[2] == "key_identifier" && words[3] == "eq")
	{
		// The text may hold blanks and quotes of its own: it is what lies between the first and the last quote.
		const std::string quoted = Poco::trim(afterWords(filter, 4));
		// Two characters are the minimum, since a lone quote would otherwise count as both the
		// opening and the closing one. The test also keeps front and back from being called on an
		// empty text.
		if (quoted.size() >= 2 && quoted.front() == '\'' && quoted.back() == '\'')
		{
			ListQuery query;
			query.where = "key_identifier=?";
			// Drops the outer quotes: 'Floor 'A' west' with its 16 characters yields the 14
			// between them, inner quotes included.
			query.values.emplace_back(quoted.substr(1, quoted.size() - 2));
			return query;
		}
	}
	return selectsNothing();
}

// Used for report rows and report columns alike, so both tables need the columns id_rp_report and
// sort_order. The ordering words are a required part of the selection; without them it does not
// match and selects nothing.
ListQuery reportPartCondition(const std::string& filter)
	/// "SQL eq id_rp_report eq <digits> order by sort_order"; the key filters otherwise.
{
	const std::vector<std::string> words = filterWords(filter);
	if (!isSelection(words))
		return keyCondition(filter, REPORT_ROW_KEYS);

	std::string number;
	if (!matches(words, {"SQL", "eq", "id_rp_report", "eq", nullptr, "order", "by", "sort_order"}, number))
		return selectsNothing();
	ListQuery query = byReport("id_rp_report", number);
	// Set from a constant and not from the filter's words, although matches has just proved them
	// equal.
	query.orderBy = "sort_order";
	return query;
}

// Of the filter's nested SELECT just the number is taken over; the SQL that runs is the fixed text
// below.
ListQuery reportLookupCondition(const std::string& filter)
	/// "SQL eq id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report eq
	/// <digits>)"; the key filters otherwise.
{
	if (!isSelection(filterWords(filter)))
		return keyCondition(filter, REPORT_LOOKUP_KEYS);

	// The parentheses count as words of their own, whether or not blanks surround them.
	std::string spaced;
	// Turns "IN (SELECT" into the words IN, ( and SELECT, and "12)" into 12 and ). Without this
	// the digits would carry the closing parenthesis and fail isDigits.
	for (char c : filter)
	{
		if (c == '(' || c == ')')
			spaced += std::string(" ") + c + ' ';
		else
			spaced += c;
	}
	std::string number;
	// The pattern has 14 entries with both parentheses counted; the number is the thirteenth.
	if (!matches(filterWords(spaced), {"SQL", "eq", "id_rp_report_row", "IN", "(", "SELECT", "id_rp_report_row", "FROM",
			"rp_report_row", "WHERE", "id_rp_report", "eq", nullptr, ")"}, number))
		return selectsNothing();
	ListQuery query;
	query.where = "id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report=?)";
	query.values.emplace_back(number);
	return query;
}

// Gives the lists without a filter a readable name for the empty query.
ListQuery everyRow()
{
	return ListQuery();
}

} // namespace

// Peripherals and hardware

bool Database::getAllPeripherialControllers(std::vector<Dv::DvController>& rows)
{
	// The file and line passed by the list reads are those of the list itself, which tells one
	// caller of the shared listRows from another.
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllPeripherialVendors(std::vector<Dv::DvVendor>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllPeripherialProducts(std::vector<Dv::DvProduct>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, PRODUCT_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripherialBuses(std::vector<Dv::DvBus>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, BUS_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripherialDevices(std::vector<Dv::DvDevice>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, DEVICE_KEYS), __FILE__, __LINE__);
}

// The keys reach columns of the joined tables too, so ports can be listed by the bus or the
// controller of their device.
bool Database::getAllPeripherialPorts(std::vector<Dv::DvPort>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, PORT_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripherialInits(std::vector<Dv::DvDevInit>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllPeripherialPortLinks(std::vector<Dv::DvPortLink>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllPeripherialInterrupts(std::vector<Dv::DvInterrupt>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllPeripherialMBusDiscoverItems(std::vector<Dv::DvMBusDiscover>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, MBUS_DISCOVER_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripherialSensorNames(std::vector<Dv::DvSensorName>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, SENSOR_NAME_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripherialProductProperties(std::vector<Dv::DvProperty>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, PRODUCT_PROPERTY_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripheralXProperties(std::vector<Dv::DvXProperty>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, X_PROPERTY_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripheralXPropertiesInBusType(std::vector<Dv::DvXPropertyInBusType>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, X_PROPERTY_IN_BUS_TYPE_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripheralXPropertiesInBusTopology(std::vector<Dv::DvXPropertyInBusTopology>& rows,
	const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, X_PROPERTY_IN_BUS_TOPOLOGY_KEYS), __FILE__, __LINE__);
}

bool Database::getAllPeripheralXPropertyValues(std::vector<Dv::DvXPropertyValue>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, X_PROPERTY_VALUE_KEYS), __FILE__, __LINE__);
}

bool Database::getAllHwBBs(std::vector<Hw::HwBb>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllHwBBPlugins(std::vector<Hw::HwBbPlugin>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllHwCPUs(std::vector<Hw::HwCpu>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllHwUIs(std::vector<Hw::HwUi>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

// BACnet configuration

bool Database::getAllBACnetConfigDevices(std::vector<Bn::BnDevice>& rows, const std::string& filter)
{
	// The prototype serves for its table name, its FROM text and its column names; no row is read
	// into it.
	const ListQuery query = columnCondition(Bn::BnDevice(false), filter, BACNET_DEVICE_KEYS);
	return listRows(mainSession, rows, query, __FILE__, __LINE__);
}

bool Database::getAllBACnetConfigGateways(std::vector<Bn::BnGw>& rows, const std::string& filter)
{
	const ListQuery query = columnCondition(Bn::BnGw(false), filter, BACNET_GATEWAY_KEYS);
	return listRows(mainSession, rows, query, __FILE__, __LINE__);
}

bool Database::getAllBACnetConfigGatewayTables(std::vector<Dv::BnGwTable>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

// Does not go through listRows but reads its three columns into parallel vectors.
bool Database::getAllBACnetConfigDeviceMaxActiveRequests(std::vector<Web::BnDeviceMaxActiveRequests>& records)
{
	// Cleared outside guarded and resized after the query has run, so a query that fails leaves
	// the list empty instead of showing old records.
	records.clear();
	return guarded(__FILE__, __LINE__, [&]
	{
		using namespace Poco::Data::Keywords;
		std::vector<int> instances;
		// Nullable, so that a missing limit can be told apart during the read; the record itself
		// has no such state and carries 0.
		std::vector<Poco::Nullable<int>> limits;
		std::vector<Poco::Nullable<std::string>> comments;
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << "SELECT b.device_instance,b.max_active_requests,b.comment FROM bn_device_max_active_requests b "
			"ORDER BY b.device_instance", into(instances), into(limits), into(comments);
		select.execute();
		// The three vectors have one entry per row in the same order, so one index addresses them
		// together.
		records.resize(instances.size());
		for (std::size_t i = 0; i < instances.size(); ++i)
		{
			records[i].props.device_instance = instances[i];
			records[i].props.max_active_requests = limits[i].isNull() ? 0 : limits[i].value();
			records[i].props.comment = comments[i].isNull() ? std::string() : comments[i].value();
		}
	});
}

bool Database::getAllBACnetConfigObjects(std::vector<Bn::BnDeviceObject>& rows, const std::string& filter)
{
	const ListQuery query = columnCondition(Bn::BnDeviceObject(false), filter, BACNET_OBJECT_KEYS);
	return listRows(mainSession, rows, query, __FILE__, __LINE__);
}

bool Database::getAllBACnetConfigObjectPropties(std::vector<Bn::BnDeviceObjectProperty>& rows, const std::string& filter)
{
	const ListQuery query = columnCondition(Bn::BnDeviceObjectProperty(false), filter, BACNET_OBJECT_PROPERTY_KEYS);
	return listRows(mainSession, rows, query, __FILE__, __LINE__);
}

// Lets a caller learn beforehand whether a column form is refused, and why; an empty text means no
// refusal. The key table can be left empty, because key filters do not produce a refusal.
std::string Database::getFilterRefusal(const ZT::Utility::Data::Entity& prototype, const std::string& filter)
{
	return columnCondition(prototype, filter, FilterKeys()).refusal;
}

// Apps

bool Database::getAllApps(std::vector<Ap::ApApp>& rows)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

// Written out by hand because a node combines the property with names from four other tables or
// aliases. The filter "app-identifier eq 3" limits it to app 3; another filter is ignored.
bool Database::getAllAppProperties(std::vector<AppsAppProperty>& rows, const std::string& filter)
{
	rows.clear();
	const bool read = guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		// The LEFT JOINs keep properties that have no parent, data type, tag or unit; the plain
		// JOIN drops a property whose app does not exist. bn_datatype is joined twice, as d for
		// the data type and as tag for the application tag, and ap_app_property a second time for
		// the parent's name.
		select << "SELECT p.id_ap_app_property,p.id_parent_property,parent.name,p.id_ap_app,a.name,p.id,"
			"p.id_bn_datatype,d.name,p.id_bn_app_tag,tag.name,p.structure,p.name,p.description,p.default_value,"
			"p.id_bn_eng_unit,e.shortcut,p.internal_use_only,p.secret FROM ap_app_property p "
			"JOIN ap_app a ON a.id_ap_app=p.id_ap_app "
			"LEFT JOIN ap_app_property parent ON parent.id_ap_app_property=p.id_parent_property "
			"LEFT JOIN bn_datatype d ON d.id_bn_datatype=p.id_bn_datatype "
			"LEFT JOIN bn_datatype tag ON tag.id_bn_datatype=p.id_bn_app_tag "
			"LEFT JOIN bn_eng_unit e ON e.id_bn_eng_unit=p.id_bn_eng_unit";
		const std::vector<std::string> words = filterWords(filter);
		if (words.size() == 3 && words[0] == "app-identifier" && words[1] == OPERATOR_EQUAL)
		{
			// The statement is put together in stages, so the condition has to be added before
			// ORDER BY.
			select << " WHERE p.id_ap_app=?";
			bindAll(select, words[2]);
		}
		select << " ORDER BY p.id_ap_app_property";
		// Ten numbers and eight texts make up the 18 columns of the SELECT list. The two arrays
		// are counted separately, so a new column shifts the indexes of its own kind in the into()
		// list and in the callback.
		Poco::Nullable<int> numbers[10];
		Poco::Nullable<std::string> texts[8];
		using Poco::Data::Keywords::into;
		select, into(numbers[0]), into(numbers[1]), into(texts[0]), into(numbers[2]), into(texts[1]), into(numbers[3]),
			into(numbers[4]), into(texts[2]), into(numbers[5]), into(texts[3]), into(numbers[6]), into(texts[4]),
			into(texts[5]), into(texts[6]), into(numbers[7]), into(texts[7]), into(numbers[8]), into(numbers[9]);
		// NULL becomes 0 here and the empty text in the next helper, so a property without a
		// parent has the parent identifier 0.
		const auto number = [&](int i) { return numbers[i].isNull() ? 0 : numbers[i].value(); };
		const auto text = [&](int i) { return texts[i].isNull() ? std::string() : texts[i].value(); };
		// The arrays hold one row at a time; the callback copies them into a fresh node before the
		// next row overwrites them.
		forEachRow(select, [&]
		{
			AppsAppProperty node;
			AppsAppProperty::Properties& p = node.properties;
			p.objectIdentifier = number(0);
			p.parentIdentifier = number(1);
			p.parentName = text(0);
			p.appIdentifier = number(2);
			p.appName = text(1);
			p.identifier = number(3);
			p.datatypeIdentifier = number(4);
			p.datatypeName = text(2);
			p.appTagIdentifier = number(5);
			p.appTagName = text(3);
			p.structure = number(6);
			p.name = text(4);
			p.description = text(5);
			p.defaultValue = text(6);
			p.engUnitIdentifier = number(7);
			p.engUnitName = text(7);
			p.internalUseOnly = number(8);
			p.secret = number(9) != 0;
			rows.push_back(std::move(node));
		});
	});
	// The number of rows is not known beforehand, so push_back may have left spare capacity; this
	// asks for its release.
	rows.shrink_to_fit();
	return read;
}

bool Database::getAllAppInstances(std::vector<Ap::ApAppInstance>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, APP_INSTANCE_KEYS), __FILE__, __LINE__);
}

bool Database::getAllAppPropertyInstances(std::vector<Ap::ApAppPropertyInstance>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, keyCondition(filter, APP_PROPERTY_INSTANCE_KEYS), __FILE__, __LINE__);
}

// The filter parameter has no name because it is not used: whatever is passed, the whole table is
// read.
bool Database::getAllWatchdogs(std::vector<Ap::ApWatchdog>& rows, const std::string&)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

bool Database::getAllWatchdogMethods(std::vector<Ap::ApWatchdogShutdownMethod>& rows, const std::string&)
{
	return listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

// System settings and logs

void Database::getAllModules(std::vector<Web::TkModule>& rows, const std::string&)
{
	// The result of listRows is dropped in this group of void reads, so a caller cannot tell a
	// failed read from an empty table.
	listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

void Database::getAllStartupModules(std::vector<Web::TkStartupModule>& rows, const std::string& filter)
{
	listRows(mainSession, rows, keyCondition(filter, STARTUP_MODULE_KEYS), __FILE__, __LINE__);
}

void Database::getAllServices(std::vector<Web::TkService>& rows, const std::string& filter)
{
	listRows(mainSession, rows, keyCondition(filter, TYPE_KEYS), __FILE__, __LINE__);
}

void Database::getAllAuthGroupUUIDs(std::vector<Web::TkAuthGroupUuid>& rows, const std::string&)
{
	listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

void Database::getAllLogSystems(std::vector<Web::LgLogSystem>& rows, const std::string&)
{
	listRows(mainSession, rows, everyRow(), __FILE__, __LINE__);
}

void Database::getAllLogDefs(std::vector<Web::LgLogDef>& rows, const std::string& filter)
{
	listRows(mainSession, rows, keyCondition(filter, LOG_DEF_KEYS), __FILE__, __LINE__);
}

namespace
{
	/// The log tables are large: a read always has its condition, its order and its row cap ("LIMIT ?" bound
	/// after the condition's values).
	template <class Row>
	void readLogRows(std::vector<Row>& rows, const Database::LogQuery& log, const char* file, int line)
	{
		// Without a condition or with a limit of 0 no query is sent at all, and rows keeps what it
		// held.
		if (log.where.empty() || log.limit == 0)
			return;
		ListQuery query;
		query.where = log.where;
		query.values = log.values;
		// The cap has to be the last value, since its placeholder stands behind those of the
		// condition.
		query.values.emplace_back(log.limit);
		// The limit travels in the order text, which works as long as listRows writes that text at
		// the end of the statement. With byTime the rows are sorted by time and then by the log
		// id, which settles the order of entries with equal times; otherwise the id alone decides.
		query.orderBy = (log.byTime ? Web::Names::TS + "," : std::string()) + Web::Names::ID_LG_LOG + " LIMIT ?";
		listRows(mainSession, rows, query, file, line);
	}
}

// The caller builds the condition in query.where itself; its placeholders must agree in number and
// order with query.values.
void Database::getLogs(std::vector<Web::LgLog>& rows, const LogQuery& query)
{
	readLogRows(rows, query, __FILE__, __LINE__);
}

void Database::getLogParams(std::vector<Web::LgLogParam>& rows, const LogQuery& query)
{
	readLogRows(rows, query, __FILE__, __LINE__);
}

// The LoRaWAN network server

void Database::getAllServiceLoRaWANGateways(std::vector<Web::TkServiceLoRaWANGateway>& rows, const std::string& filter)
{
	// The four LoRaWAN lists use loraWanSession instead of mainSession; apart from the session
	// they run like the others and accept the key type.
	listRows(loraWanSession, rows, keyCondition(filter, TYPE_KEYS), __FILE__, __LINE__);
}

void Database::getAllServiceLoRaWANDevices(std::vector<Web::TkServiceLoRaWANDevice>& rows, const std::string& filter)
{
	listRows(loraWanSession, rows, keyCondition(filter, TYPE_KEYS), __FILE__, __LINE__);
}

void Database::getAllServiceLoRaWANProfiles(std::vector<Web::TkServiceLoRaWANProfile>& rows, const std::string& filter)
{
	listRows(loraWanSession, rows, keyCondition(filter, TYPE_KEYS), __FILE__, __LINE__);
}

void Database::getAllServiceLoRaWANSettables(std::vector<Web::TkServiceLoRaWANSettable>& rows, const std::string& filter)
{
	listRows(loraWanSession, rows, keyCondition(filter, TYPE_KEYS), __FILE__, __LINE__);
}

// Reports

bool Database::getAllReports(std::vector<Web::RpReport>& rows, const std::string& filter)
{
	// An unrecognised report selection gives an empty list through selectsNothing, and not an
	// error text as the BACnet configuration lists do.
	return listRows(mainSession, rows, reportCondition(filter), __FILE__, __LINE__);
}

bool Database::getAllReportRows(std::vector<Web::RpReportRow>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, reportPartCondition(filter), __FILE__, __LINE__);
}

bool Database::getAllReportColumns(std::vector<Web::RpReportColumn>& rows, const std::string& filter)
{
	return listRows(mainSession, rows, reportPartCondition(filter), __FILE__, __LINE__);
}

bool Database::getAllReportLookups(std::vector<Web::RpReportLookup>& rows, const std::string& filter)
{
	// The lookups of a whole report are found through its rows, as the selection names the report
	// while the condition compares id_rp_report_row.
	return listRows(mainSession, rows, reportLookupCondition(filter), __FILE__, __LINE__);
}

} } } // namespace ZT::TovakWeb::BACnetWS
