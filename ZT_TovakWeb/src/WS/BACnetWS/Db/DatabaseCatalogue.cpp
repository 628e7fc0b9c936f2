//
// DatabaseCatalogue.cpp
//
// The reads that fill REST nodes and plain records rather than rows: the supported object types and the
// property catalogue of the BACnet configuration area, the catalogues and the keyless tables of the
// peripherals area; and the rows that both areas read by their key.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsObjectType.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsPropertyInObjectType.h"

#include "Entities/DvBi.h"
#include "Entities/DvDevInitUsb.h"
#include "Entities/DvInterruptPortToRead.h"
#include "WS/BACnetWS/Peripherals/PeripherialsBusTopology.h"
#include "WS/BACnetWS/Peripherals/PeripherialsBusTopologyOfBus.h"
#include "WS/BACnetWS/Peripherals/PeripherialsBustype.h"
#include "WS/BACnetWS/Peripherals/PeripherialsDatatype.h"
#include "WS/BACnetWS/Peripherals/PeripherialsEngUnit.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"

#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_Peripherals/Entity/DvProperty.h"

#include <Poco/Data/RecordSet.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;

namespace {

// A filter of the form "object-type-identifier eq 8" is the one
// getAllBACnetConfigPropertiesInObjectTypes recognises; both words are compared exactly, case
// included.
const char* const FILTER_KEY_OBJECT_TYPE = "object-type-identifier";
const char* const FILTER_OPERATOR_EQUAL = "eq";

// The column is addressed by its position in the SELECT list, so a query and the indexes used on
// its rows have to be changed together. convert throws when a stored value cannot be read as a
// number; the reads below call this inside guarded.
int intAt(const Poco::Data::RecordSet& rows, std::size_t column, std::size_t row)
	/// A NULL column reads as 0.
{
	const Poco::Dynamic::Var value = rows.value(column, row);
	return value.isEmpty() ? 0 : value.convert<int>();
}

std::string textAt(const Poco::Data::RecordSet& rows, std::size_t column, std::size_t row)
	/// A NULL column reads as the empty text.
{
	const Poco::Dynamic::Var value = rows.value(column, row);
	return value.isEmpty() ? std::string() : value.convert<std::string>();
}

// The indexes 0 to 16 follow the SELECT list of getBACnetConfigPropertiesInObjectTypeBaseQuery. A
// column inserted there shifts the ones after it, and the wrong value would land in a node field
// without any compile error.
void buildBACnetConfigPropertiesInObjectType(const Poco::Data::RecordSet& rows, std::size_t row,
	BACnetConfigsPropertyInObjectType& node)
	/// The node of one row of the catalogue query, its codes also in words.
{
	using Node = BACnetConfigsPropertyInObjectType;
	Node::Properties& p = node.properties;
	p.objectIdentifier = intAt(rows, 0, row);
	p.objectTypeIdentifier = intAt(rows, 1, row);
	p.objectTypeName = textAt(rows, 2, row);
	p.propertyTypeIdentifier = intAt(rows, 3, row);
	p.objectName = textAt(rows, 4, row);
	const int optional = intAt(rows, 5, row);
	// The number itself is not kept in the node, just the word accessWord gives for it; structure
	// and managed-internally below keep both the code and its word.
	p.propertyAccess = Node::accessWord(optional);
	p.emptyAllowed = intAt(rows, 6, row);
	p.dataTypeIdentifier = intAt(rows, 7, row);
	p.dataTypeName = textAt(rows, 8, row);
	p.tag = intAt(rows, 9, row);
	p.tagDataTypeName = textAt(rows, 10, row);
	p.tagStructure = intAt(rows, 11, row);
	p.tagStructureName = Node::structureWord(p.tagStructure);
	p.listRequestTypes = intAt(rows, 12, row);
	p.description = textAt(rows, 13, row);
	p.managedInternally = intAt(rows, 14, row);
	p.managedInternallyName = Node::managedWord(p.managedInternally);
	p.defaultValue = textAt(rows, 15, row);
	p.portConnect = intAt(rows, 16, row);
}

// The condition is appended straight behind the base query, which is why the callers' conditions
// start with " AND ": the base query has to bring its own WHERE. A condition holds exactly one
// placeholder, for value. file and line come from the caller, so guarded is given the place of the
// read and not of this template.
template <class Each>
bool catalogue(const std::string& condition, const std::string& value, const char* file, int line, Each each)
	/// Runs the catalogue query, narrowed by condition with value bound when condition is not empty,
	/// in the order of the catalogue keys, and calls each(rows, row) for every row.
{
	return guarded(file, line, [&]
	{
		// Declared before the statement, so the session is released after the statement that runs
		// on it.
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << Database::getBACnetConfigPropertiesInObjectTypeBaseQuery() << condition
			<< " ORDER BY po.id_bn_properties_in_object";
		// Without a condition the SQL has no placeholder, and binding a value to it would make the
		// statement fail.
		if (!condition.empty())
			bindAll(select, value);
		select.execute();
		// No into() is given, so Poco keeps the result columns itself; the RecordSet can be built
		// once the statement has been executed and reads them by position.
		const Poco::Data::RecordSet rows(select);
		for (std::size_t row = 0; row < rows.rowCount(); ++row)
			each(rows, row);
	});
}

// The variant of catalogue for a complete, fixed SQL text. each is called while guarded is still
// running, so a conversion that throws in it ends the read there, and the entries it has appended
// to the caller's vector by then remain.
template <class Each>
bool eachRow(const char* sql, const char* file, int line, Each each)
	/// Runs the statement, which binds nothing, and calls each(rows, row) for every row of its result.
{
	return guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << sql;
		select.execute();
		const Poco::Data::RecordSet rows(select);
		for (std::size_t row = 0; row < rows.rowCount(); ++row)
			each(rows, row);
	});
}

// Row must be an entity class whose column 0 is its key. The result tells how the read went, not
// whether the key exists: for an unknown key a successful read leaves row untouched, so a caller
// has to recognise that case by the contents it passed in.
template <class Row>
bool rowByKey(int key, Row& row, const char* file, int line)
	/// The stored row whose key column holds key into row; without one row stays as it was.
{
	const Row prototype(false);
	ListQuery query;
	// A class that reads from more than its own table has a FROM text different from its table
	// name. Its key is then written with the alias a, since the bare name could occur in several
	// of the joined tables.
	const bool joined = prototype.sqlFrom() != prototype.getTableName();
	query.where = std::string(joined ? "a." : "") + prototype.getColName(0) + "=?";
	query.values.emplace_back(key);
	std::vector<Row> rows;
	const bool read = listRows(mainSession, rows, query, file, line);
	// If several rows carried the key, the first one read would be taken.
	if (!rows.empty())
		row = rows.front();
	return read;
}

// Bit 0 stands for "address", bit 3 for "service"; the set ones are joined by semicolons in bit
// order. A mask of 5 has bits 0 and 2 set and gives "address;url"; 0, which is also what a NULL
// column reads as, gives the empty text. Bits from 4 on are ignored.
std::string columnsUsedInDevice(int mask)
{
	// The position in this array is the bit number, so the order is part of the meaning of the
	// stored masks.
	static const char* const names[] = {"address", "serial-nr", "url", "service"};
	std::string columns;
	for (int bit = 0; bit < 4; ++bit)
	{
		if ((mask & (1 << bit)) == 0)
			continue;
		if (!columns.empty())
			columns += ';';
		columns += names[bit];
	}
	return columns;
}

}

// Object types whose supported column is not 1 are left out. The nodes are appended to rows, which
// is not cleared first.
bool Database::getAllBACnetConfigObjectTypes(std::vector<BACnetConfigsObjectType>& rows)
{
	return eachRow("SELECT id_bn_object_type,name,description FROM bn_object_type WHERE supported=1 "
		"ORDER BY id_bn_object_type", __FILE__, __LINE__, [&](const Poco::Data::RecordSet& result, std::size_t row)
		{
			rows.emplace_back();
			BACnetConfigsObjectType::Properties& p = rows.back().properties;
			p.objectIdentifier = intAt(result, 0, row);
			p.objectName = textAt(result, 1, row);
			p.description = textAt(result, 2, row);
		});
}

// With "object-type-identifier eq 8" the list is narrowed to object type 8, the 8 being bound as a
// value. A filter with another key, another operator or another number of words is not an error:
// it gives the whole catalogue.
bool Database::getAllBACnetConfigPropertiesInObjectTypes(std::vector<BACnetConfigsPropertyInObjectType>& rows,
	const std::string& filter)
{
	const std::vector<std::string> words = filterWords(filter);
	const bool byObjectType = words.size() == 3 && words[0] == FILTER_KEY_OBJECT_TYPE && words[1] == FILTER_OPERATOR_EQUAL;
	return catalogue(byObjectType ? " AND po.id_bn_object_type=?" : "", byObjectType ? words[2] : std::string(),
		__FILE__, __LINE__, [&](const Poco::Data::RecordSet& result, std::size_t row)
		{
			rows.emplace_back();
			buildBACnetConfigPropertiesInObjectType(result, row, rows.back());
		});
}

// An unknown id makes the callback run zero times, so node keeps its contents while the result
// still reports a successful read.
bool Database::getBACnetConfigPropertyInObjectType(int id, BACnetConfigsPropertyInObjectType& node)
{
	return catalogue(" AND po.id_bn_properties_in_object=?", std::to_string(id), __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& result, std::size_t row)
		{
			buildBACnetConfigPropertiesInObjectType(result, row, node);
		});
}

// Like the four reads after it, this hands the key to rowByKey, which derives the key column and
// its alias from the row class; an unknown key leaves row as it was.
bool Database::getBACnetConfigObjectProperty(int id, ZT::BACnet::Entity::BnDeviceObjectProperty& row)
{
	return rowByKey(id, row, __FILE__, __LINE__);
}

bool Database::getPeripherialProductProperty(int key, ZT::Peripherals::Entity::DvProperty& row)
{
	return rowByKey(key, row, __FILE__, __LINE__);
}

bool Database::getPeripherialBus(int key, ZT::Peripherals::Entity::DvBus& row)
{
	return rowByKey(key, row, __FILE__, __LINE__);
}

bool Database::getPeripherialMBusDiscoverItem(int key, ZT::Peripherals::Entity::DvMBusDiscover& row)
{
	return rowByKey(key, row, __FILE__, __LINE__);
}

bool Database::getPeripherialDevice(int key, ZT::Peripherals::Entity::DvDevice& row)
{
	return rowByKey(key, row, __FILE__, __LINE__);
}

bool Database::getPeripherialPort(int key, ZT::Peripherals::Entity::DvPort& row)
{
	return rowByKey(key, row, __FILE__, __LINE__);
}

// The stored types are limited to keys up to 11; the two entries appended afterwards exist in code
// and not in the table.
bool Database::getAllPeripherialDatatypes(std::vector<PeripherialsDatatype>& nodes)
{
	// Shared by the stored rows and the two fixed entries, so both kinds of node are filled alike.
	const auto add = [&](int key, const std::string& name)
	{
		nodes.emplace_back();
		nodes.back().properties.id_bn_datatype = key;
		nodes.back().properties.name = name;
	};
	const bool read = eachRow("SELECT id_bn_datatype,name FROM bn_datatype WHERE id_bn_datatype<=11", __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& rows, std::size_t row) { add(intAt(rows, 0, row), textAt(rows, 1, row)); });
	// After a failed read the fixed entries are withheld, so the list does not look like a
	// complete one.
	if (read)
	{
		// Ports carry IEEE-754 values of their own kinds beside the BACnet types.
		add(99998, "IEEE-754 Float");
		// The keys 99998 and 99999 lie far above the limit of 11 in the query and so cannot
		// collide with a stored type of this list.
		add(99999, "IEEE-754 Double");
	}
	return read;
}

bool Database::getAllPeripherialBustypes(std::vector<PeripherialsBustype>& nodes)
{
	return eachRow("SELECT id_dv_bus_type,name,remote,dv_device_used_columns FROM dv_bus_type", __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			nodes.emplace_back();
			PeripherialsBustype::Properties& p = nodes.back().properties;
			p.id_dv_bus_type = intAt(rows, 0, row);
			p.name = textAt(rows, 1, row);
			p.remote = intAt(rows, 2, row);
			// The stored bit mask goes out as names: a value of 3 becomes "address;serial-nr".
			p.columns_used_in_device = columnsUsedInDevice(intAt(rows, 3, row));
		});
}

bool Database::getAllPeripherialBusTopologies(std::vector<PeripherialsBusTopology>& nodes)
{
	return eachRow("SELECT id_dv_bus_topology,name FROM dv_bus_topology", __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			nodes.emplace_back();
			nodes.back().properties.id_dv_bus_topology = intAt(rows, 0, row);
			nodes.back().properties.name = textAt(rows, 1, row);
		});
}

// A row here links one bus type to one topology by their keys; the names come from the two lists
// above.
bool Database::getAllPeripherialBusTopologyOfBuses(std::vector<PeripherialsBusTopologyOfBus>& nodes)
{
	return eachRow("SELECT id_dv_bus_topology_of_bus,id_dv_bus_type,id_dv_bus_topology FROM dv_bus_topology_of_bus",
		__FILE__, __LINE__, [&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			nodes.emplace_back();
			PeripherialsBusTopologyOfBus::Properties& p = nodes.back().properties;
			p.id_dv_bus_topology_of_bus = intAt(rows, 0, row);
			p.id_dv_bus_type = intAt(rows, 1, row);
			p.id_dv_bus_topology = intAt(rows, 2, row);
		});
}

// The join is an inner one: a unit whose type has no row in bn_eng_unit_type does not appear in
// the list.
bool Database::getAllPeripherialEngUnits(std::vector<PeripherialsEngUnit>& nodes)
{
	return eachRow("SELECT u.id_bn_eng_unit,u.id_bn_eng_unit_type,t.name,u.name,u.shortcut FROM bn_eng_unit u,"
		"bn_eng_unit_type t WHERE u.id_bn_eng_unit_type=t.id_bn_eng_unit_type", __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			nodes.emplace_back();
			PeripherialsEngUnit::Properties& p = nodes.back().properties;
			p.id_bn_eng_unit = intAt(rows, 0, row);
			p.id_bn_eng_unit_type = intAt(rows, 1, row);
			p.eng_unit_type_name = textAt(rows, 2, row);
			p.name = textAt(rows, 3, row);
			p.shortcut = textAt(rows, 4, row);
		});
}

bool Database::getAllPeripherialUsbInits(std::vector<ZT::TovakWeb::Entity::DvDevInitUsb>& records)
{
	return eachRow("SELECT id_dv_dev_init,id_dv_port,bm_request_type,b_request,w_value,w_index FROM dv_dev_init_usb",
		__FILE__, __LINE__, [&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			records.emplace_back();
			// props is filled by position, so the order of the SELECT list must equal the order of
			// its members. They are all integers, and a swapped pair would compile and go
			// unnoticed.
			records.back().props = {intAt(rows, 0, row), intAt(rows, 1, row), intAt(rows, 2, row), intAt(rows, 3, row),
				intAt(rows, 4, row), intAt(rows, 5, row)};
		});
}

bool Database::getAllPeripherialInterruptPortsToRead(std::vector<ZT::TovakWeb::Entity::DvInterruptPortToRead>& records)
{
	return eachRow("SELECT id_dv_port,id_dv_interrupt FROM dv_interrupt_port_to_read", __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			records.emplace_back();
			// Filled by position as well: the port first, then the interrupt.
			records.back().props = {intAt(rows, 0, row), intAt(rows, 1, row)};
		});
}

bool Database::getAllPeripherialBinaryInputs(std::vector<ZT::TovakWeb::Entity::DvBi>& records)
{
	return eachRow("SELECT id_dv_port,bit_nr,active_pulse_state,max_debounce_micros,min_pulse_length_micros FROM dv_bi",
		__FILE__, __LINE__, [&](const Poco::Data::RecordSet& rows, std::size_t row)
		{
			records.emplace_back();
			// The five values follow the SELECT list and the member order of props; the last two
			// are times in microseconds, debounce before pulse length.
			records.back().props = {intAt(rows, 0, row), intAt(rows, 1, row), intAt(rows, 2, row), intAt(rows, 3, row),
				intAt(rows, 4, row)};
		});
}

} } } // namespace ZT::TovakWeb::BACnetWS
