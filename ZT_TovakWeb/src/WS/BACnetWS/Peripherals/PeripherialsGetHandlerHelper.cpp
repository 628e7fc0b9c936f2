//
// PeripherialsGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialsGetHandlerHelper.h"

#include "WS/BACnetWS/Core/BufferedDocument.h"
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
#include "Entities/DvXProperty.h"
#include "Entities/DvXPropertyInBusTopology.h"
#include "Entities/DvXPropertyInBusType.h"
#include "Entities/DvXPropertyValue.h"
#include "Entities/HwBb.h"
#include "Entities/HwBbPlugin.h"
#include "Entities/HwCpu.h"
#include "Entities/HwUi.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Peripherals/Peripherials.h"
#include "WS/BACnetWS/Peripherals/PeripherialsEngUnit.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include <Poco/NumberParser.h>

#include <functional>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Dv = ZT::Peripherals::Entity;
namespace Hw = ZT::Peripherals::Entity::HW;

namespace {

// Answers GET requests on the peripherals catalogue by reading rows through Database and writing
// them as one buffered document. A typical body loads a list and hands it, with the read result, a
// key rule and a row writer, to the templates at the top. These lead to listOrOne, which decides
// between read failure, whole collection, single row and not found; keyedRows goes there for
// collections only and fetches a single row itself. Nothing is kept between calls: rows live in
// locals that the writer lambdas capture by reference, so a lambda must run before its body
// returns.
template <class Row>
using KeyText = std::function<std::string(const Row&)>;

// The last two arguments are the root flag and the property path. writeRow, writeNode and
// writeRecord share this shape, so listOrOne need not know which kind of row it is writing.
template <class Row>
using WriteRow = std::function<void(MarkupFactory&, const Row&, bool, const std::string&)>;

// An empty row list still produces a document, a collection without members, rather than a
// not-found answer.
template <class Row>
void writeCollection(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows,
	const WriteRow<Row>& write)
{
	sendBufferedDocument(options, response, [&](MarkupFactory& writer)
	{
		// The collection has to be opened before the loop and closed after it, so that the rows
		// become its members. They are written with root false and an empty path, that is, as
		// complete nested nodes.
		writer.markup(MarkupFactory::BASE_COLLECTION, "", "", false, false, BACNET_DT_NULL, true);
		for (const Row& row : rows)
			write(writer, row, false, "");
		writer.closeOpenMarkup();
	});
}

template <class Row>
bool listOrOne(const Options& options, Poco::Net::HTTPServerResponse& response, bool read, const std::vector<Row>& rows,
	const std::string& id, const std::string& property, const std::function<bool(const Row&)>& isChosen,
	const WriteRow<Row>& write)
	/// The collection (id and property empty) or the first row that isChosen, with property as its path;
	/// false when no row is chosen. A key that cannot be worked out (a NULL key column) chooses nothing.
{
	// The read result is tested before anything else, so a failed read is not mistaken for an
	// empty collection or an unknown id.
	if (!read)
		return sendReadFailure(options, response);
	if (id.empty() && property.empty())
	{
		writeCollection(options, response, rows, write);
		return true;
	}
	// A property without an id would be a property of the collection itself, which this area does
	// not offer, so the caller gets false and nothing is written.
	if (id.empty())
		return false;
	// The search is linear and stops at the first match; if two rows shared a key text, only the
	// earlier one could be reached by id.
	for (const Row& row : rows)
	{
		bool chosen = false;
		// The try block encloses the key test alone and sits inside the loop: one row with an
		// unusable key is skipped and later rows are still examined. An exception thrown while the
		// chosen row is being written is not swallowed here but travels on to the caller.
		try
		{
			chosen = isChosen(row);
		}
		catch (...)
		{
			// A NULL key column: the row has no key text that an id could name.
		}
		if (chosen)
		{
			// The row becomes the document's root. With id "7" and no property the path is empty
			// and the full node is written; with a property the same call writes just that part.
			sendBufferedDocument(options, response, [&](MarkupFactory& writer) { write(writer, row, true, property); });
			return true;
		}
	}
	return false;
}

template <class Row>
bool byKeyText(const Options& options, Poco::Net::HTTPServerResponse& response, bool read, const std::vector<Row>& rows,
	const std::string& id, const std::string& property, const KeyText<Row>& keyText, const WriteRow<Row>& write)
	/// The row whose key text is the id text, byte for byte: "07" and "+7" name no row 7.
{
	// Row is given explicitly because a lambda cannot be deduced as a std::function parameter. The
	// comparison is between texts, so key 7 matches "7" and the id is never parsed.
	return listOrOne<Row>(options, response, read, rows, id, property,
		[&](const Row& row) { return keyText(row) == id; }, write);
}

// Defines the canonical spelling of a numeric key: no leading zeros, no plus sign and no thousands
// separator, so 1234 gives "1234". Ids compared through it must be spelled exactly this way.
std::string decimal(int number)
{
	return std::to_string(number);
}

template <class Row>
std::string keyColumn(const Row& row)
	/// The decimal of the row's key column; "" for a NULL key, which no id text names.
{
	// Column 0 has to be the key column of the entity class; a class with another column order
	// would be searched by the wrong value. An empty result cannot match by accident, since
	// listOrOne turns away an empty id before it compares any row.
	const Poco::Nullable<int> key = row.template getNullableVar<int>(0);
	return key.isNull() ? std::string() : decimal(key.value());
}

template <class Wrapper, class Row>
void writeRow(MarkupFactory& writer, const Row& row, bool root, const std::string& path)
	/// The row as its REST wrapper writes it; a path that names none of its members is not found.
{
	// The wrapper contributes only its static descriptor, which tells markupNode how to present
	// the row; no wrapper object is created.
	Entity::RowWrapper::markupNode(Wrapper::descriptor(), row, writer, root, path);
}

// Adapter for nodes that carry their own const markup method; the false fills the parameter that
// the node types name as ignored.
template <class Node>
void writeNode(MarkupFactory& writer, const Node& node, bool root, const std::string& path)
{
	node.markup(writer, false, root, path);
}

template <class Record>
void writeRecord(MarkupFactory& writer, const Record& record, bool root, const std::string& path)
{
	// The markup call runs on a temporary copy, so the const record in the list stays untouched
	// whatever markup does to its own object.
	Record(record).markup(writer, false, root, path);
}

template <class Wrapper, class Row>
bool scannedRows(const Options& options, Poco::Net::HTTPServerResponse& response, bool read, const std::vector<Row>& rows,
	const std::string& id, const std::string& property)
	/// Rows of an entity class, chosen by the decimal of their key column.
{
	// Wrapper cannot be deduced from the arguments, so callers name it, while Row follows from the
	// vector. Both are needed to select the matching writeRow.
	return byKeyText<Row>(options, response, read, rows, id, property, keyColumn<Row>, writeRow<Wrapper, Row>);
}

// Differs from scannedRows in two ways: a single row costs one keyed read instead of a full list,
// and its id is parsed as a number instead of compared as text. The id "1,234" therefore finds row
// 1234 here, but would match nothing in scannedRows.
template <class Wrapper, class Row>
bool keyedRows(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
	const std::string& property, const std::function<bool(std::vector<Row>&)>& readList,
	bool (*readOne)(int, Row&))
	/// The collection through readList, or the one row that readOne finds by the number of the id text,
	/// whatever the filter option says.
{
	if (id.empty() && property.empty())
	{
		// The list is read only when the whole collection is wanted. As id and property are both
		// empty here, scannedRows can only report the read failure or write the collection.
		std::vector<Row> rows;
		const bool read = readList(rows);
		return scannedRows<Wrapper, Row>(options, response, read, rows, id, property);
	}
	int key = 0;
	// An empty id at this point means that a property was given without a row. Text that does not
	// parse as a key is treated as a path that names nothing, not as an error, and the database is
	// not asked.
	if (id.empty() || !parseKey(id, key))
		return false;
	// The row keeps its temporary, negative key unless the read found one.
	Row row(false);
	// A false result stands for a read that failed, not for a missing row; a missing row shows in
	// the key tested next.
	if (!readOne(key, row))
		return sendReadFailure(options, response);
	// The positive key is the sign that a row was found. A stored row with key 0 or below could
	// not be served by this route.
	if (row.getPK() <= 0)
		return false;
	sendBufferedDocument(options, response, [&](MarkupFactory& writer)
		{ writeRow<Wrapper, Row>(writer, row, true, property); });
	return true;
}

// The member pointer selects the second half of the pair, so one template serves both the bus type
// and the bus topology pairings.
template <class Wrapper, class Row>
bool pairedRows(const Options& options, Poco::Net::HTTPServerResponse& response, bool read, const std::vector<Row>& rows,
	const std::string& id, const std::string& property, int (Row::*second)() const)
	/// Rows of an extended-property pairing, chosen by "x-property,other": segments trimmed, empty segments
	/// and segments after the second ignored.
{
	// Split once, before the rows are searched. The id "12, 3" gives the segments "12" and "3",
	// and so does "12,3,9" for the two that count.
	const std::vector<std::string> segments = ParseHelper().splitString(id, ",", true);
	return listOrOne<Row>(options, response, read, rows, id, property, [&](const Row& row)
		{
			// The size test must come first, because an id such as "12" yields one segment and
			// segments[1] would be read out of range. Segments are compared as text after
			// trimming, so "012,3" does not match x-property 12.
			return segments.size() >= 2 && decimal(row.getIdDvXProperty()) == segments[0]
				&& decimal((row.*second)()) == segments[1];
		}, writeRow<Wrapper, Row>);
}

}

PeripherialsGetHandlerHelper::PeripherialsGetHandlerHelper()
{
}

PeripherialsGetHandlerHelper::~PeripherialsGetHandlerHelper()
{
}

// Gathers eight lists into one node before any output is produced, so the area's root document is
// either complete or replaced by the read failure answer.
bool PeripherialsGetHandlerHelper::markupPeripherials(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	Peripherials node;
	Peripherials::Properties& p = node.properties;
	// The chain stops at the first read that fails and the remaining lists are not fetched.
	// Products and buses are the two reads that take a filter text; they get an empty one here
	// instead of options.filter.
	if (!Database::getAllPeripherialVendors(p.vendors) || !Database::getAllPeripherialProducts(p.products, "")
		|| !Database::getAllPeripherialDatatypes(p.datatypes) || !Database::getAllPeripherialControllers(p.controllers)
		|| !Database::getAllPeripherialBustypes(p.bustypes) || !Database::getAllPeripherialBusTopologies(p.busTopologies)
		|| !Database::getAllPeripherialBusTopologyOfBuses(p.busTopologyOfBuses)
		|| !Database::getAllPeripherialBuses(p.buses, ""))
		return sendReadFailure(options, response);
	sendBufferedDocument(options, response, [&](MarkupFactory& writer) { node.markup(writer); });
	return true;
}

bool PeripherialsGetHandlerHelper::markupMBusDiscoverPayloadBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id)
{
	int key = 0;
	// Both conditions are checked before the database is touched, so a request for another
	// representation or with an unparsable id ends without a read.
	if (options.alt != "plain" || !parseKey(id, key))
		return false;
	std::string payload;
	Database::getPeripherialMBusDiscoverPayload(key, payload);
	sendBufferedDocument(options, response, [&](MarkupFactory& writer)
		{ writer.markup(MarkupFactory::BASE_STRING, ConstMarkupHelper::PROPERTY_PAYLOAD, payload, true, false, BACNET_DT_NULL); });
	return true;
}

// Shows the pattern of the unfiltered bodies: the full list is read even when one id is asked for,
// and the read result is passed on rather than tested here, so that listOrOne alone decides how a
// failure is answered.
bool PeripherialsGetHandlerHelper::markupVendorBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvVendor> rows;
	const bool read = Database::getAllPeripherialVendors(rows);
	// Two classes with the same short name meet here: Dv::DvVendor holds the row's data,
	// Entity::DvVendor supplies its REST descriptor. Swapping them would not fit the templates.
	return scannedRows<Entity::DvVendor>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupProductBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvProduct> rows;
	// The filter acts before the id is looked up, so a product that the filter excludes is not
	// found by its id either.
	const bool read = Database::getAllPeripherialProducts(rows, options.filter);
	return scannedRows<Entity::DvProduct>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupProductPropertyBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	// The filter is used only inside the list lambda. A single product property is fetched by key
	// alone and is found even when the filter would have left it out of the collection.
	return keyedRows<Entity::DvProperty, Dv::DvProperty>(options, response, id, property,
		[&](std::vector<Dv::DvProperty>& rows) { return Database::getAllPeripherialProductProperties(rows, options.filter); },
		&Database::getPeripherialProductProperty);
}

bool PeripherialsGetHandlerHelper::markupDatatypeBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<PeripherialsDatatype> nodes;
	const bool read = Database::getAllPeripherialDatatypes(nodes);
	// Searching the list instead of reading by key lets the entries that the list adds to the
	// stored data types be addressed by id like the others.
	return byKeyText<PeripherialsDatatype>(options, response, read, nodes, id, property,
		[](const PeripherialsDatatype& node) { return decimal(node.properties.id_bn_datatype); },
		writeNode<PeripherialsDatatype>);
}

bool PeripherialsGetHandlerHelper::markupControllerBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvController> rows;
	const bool read = Database::getAllPeripherialControllers(rows);
	return scannedRows<Entity::DvController>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupBustypeBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<PeripherialsBustype> nodes;
	const bool read = Database::getAllPeripherialBustypes(nodes);
	// These nodes are plain structs with an int key, so the key text comes from the struct itself
	// rather than from column 0, and there is no NULL case to handle.
	return byKeyText<PeripherialsBustype>(options, response, read, nodes, id, property,
		[](const PeripherialsBustype& node) { return decimal(node.properties.id_dv_bus_type); },
		writeNode<PeripherialsBustype>);
}

bool PeripherialsGetHandlerHelper::markupBusTopologyBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	std::vector<PeripherialsBusTopology> nodes;
	const bool read = Database::getAllPeripherialBusTopologies(nodes);
	return byKeyText<PeripherialsBusTopology>(options, response, read, nodes, id, property,
		[](const PeripherialsBusTopology& node) { return decimal(node.properties.id_dv_bus_topology); },
		writeNode<PeripherialsBusTopology>);
}

bool PeripherialsGetHandlerHelper::markupBusTopologyOfBusBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	std::vector<PeripherialsBusTopologyOfBus> nodes;
	const bool read = Database::getAllPeripherialBusTopologyOfBuses(nodes);
	// The association is addressed by its own single key, not by a pair of bus and topology
	// numbers as in the extended-property pairings.
	return byKeyText<PeripherialsBusTopologyOfBus>(options, response, read, nodes, id, property,
		[](const PeripherialsBusTopologyOfBus& node) { return decimal(node.properties.id_dv_bus_topology_of_bus); },
		writeNode<PeripherialsBusTopologyOfBus>);
}

bool PeripherialsGetHandlerHelper::markupBusBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	// The function passed as readOne must have the form bool(int, Row&), leave the row's key alone
	// when nothing is found and return false only for a failed read; keyedRows relies on all
	// three.
	return keyedRows<Entity::DvBus, Dv::DvBus>(options, response, id, property,
		[&](std::vector<Dv::DvBus>& rows) { return Database::getAllPeripherialBuses(rows, options.filter); },
		&Database::getPeripherialBus);
}

bool PeripherialsGetHandlerHelper::markupMBusDiscoverBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	// The payload text has its own body, markupMBusDiscoverPayloadBody, which takes the same kind
	// of id but no property path.
	return keyedRows<Entity::DvMBusDiscover, Dv::DvMBusDiscover>(options, response, id, property,
		[&](std::vector<Dv::DvMBusDiscover>& rows) { return Database::getAllPeripherialMBusDiscoverItems(rows, options.filter); },
		&Database::getPeripherialMBusDiscoverItem);
}

bool PeripherialsGetHandlerHelper::markupSensorNameBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvSensorName> rows;
	const bool read = Database::getAllPeripherialSensorNames(rows, options.filter);
	// Goes to byKeyText directly because the key is a text built by getKey, not the integer in
	// column 0 that scannedRows expects. The filter has already narrowed the rows, so it limits
	// single lookups too.
	return byKeyText<Dv::DvSensorName>(options, response, read, rows, id, property,
		[](const Dv::DvSensorName& row) { return row.getKey(); }, writeRow<Entity::DvSensorName, Dv::DvSensorName>);
}

bool PeripherialsGetHandlerHelper::markupDeviceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	// For a single device the id goes through parseKey and options.filter is not consulted.
	return keyedRows<Entity::DvDevice, Dv::DvDevice>(options, response, id, property,
		[&](std::vector<Dv::DvDevice>& rows) { return Database::getAllPeripherialDevices(rows, options.filter); },
		&Database::getPeripherialDevice);
}

bool PeripherialsGetHandlerHelper::markupInterruptsBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvInterrupt> rows;
	// This read takes no filter, so a filter option in the request has no influence on the
	// collection or on a single row.
	const bool read = Database::getAllPeripherialInterrupts(rows);
	return scannedRows<Entity::DvInterrupt>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupEngUnitBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<PeripherialsEngUnit> nodes;
	const bool read = Database::getAllPeripherialEngUnits(nodes);
	// The lookup uses the unit's own key; the unit type key held in the same node plays no part in
	// choosing a row.
	return byKeyText<PeripherialsEngUnit>(options, response, read, nodes, id, property,
		[](const PeripherialsEngUnit& node) { return decimal(node.properties.id_bn_eng_unit); },
		writeNode<PeripherialsEngUnit>);
}

bool PeripherialsGetHandlerHelper::markupPortBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	// As with devices, a port's id is parsed rather than compared, so different spellings of one
	// number can lead to the same port.
	return keyedRows<Entity::DvPort, Dv::DvPort>(options, response, id, property,
		[&](std::vector<Dv::DvPort>& rows) { return Database::getAllPeripherialPorts(rows, options.filter); },
		&Database::getPeripherialPort);
}

bool PeripherialsGetHandlerHelper::markupInitBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvDevInit> rows;
	const bool read = Database::getAllPeripherialInits(rows);
	return scannedRows<Entity::DvDevInit>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupUsbInitBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	using Record = Entity::DvDevInitUsb;
	std::vector<Record> records;
	const bool read = Database::getAllPeripherialUsbInits(records);
	// The records are wrapper objects that hold their data in props, so the key is taken from
	// there and writeRecord is used in place of writeRow.
	return byKeyText<Record>(options, response, read, records, id, property,
		[](const Record& record) { return decimal(record.props.id_dv_dev_init); }, writeRecord<Record>);
}

bool PeripherialsGetHandlerHelper::markupPortLinkBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvPortLink> rows;
	const bool read = Database::getAllPeripherialPortLinks(rows);
	return scannedRows<Entity::DvPortLink>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupInterruptsPort2ReadBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Record = Entity::DvInterruptPortToRead;
	std::vector<Record> records;
	const bool read = Database::getAllPeripherialInterruptPortsToRead(records);
	// The key text is assembled with a bare comma: port 5 and interrupt 2 give "5,2". The id must
	// match it exactly, so "5, 2" with a blank finds nothing, unlike in the extended-property
	// pairings, where segments are trimmed.
	return byKeyText<Record>(options, response, read, records, id, property,
		[](const Record& record) { return decimal(record.props.id_dv_port) + "," + decimal(record.props.id_dv_interrupt); },
		writeRecord<Record>);
}

bool PeripherialsGetHandlerHelper::markupBinaryInputBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	using Record = Entity::DvBi;
	std::vector<Record> records;
	const bool read = Database::getAllPeripherialBinaryInputs(records);
	// Port and bit together identify the input, since one port can carry several bits. Bit 0 of
	// port 5 is "5,0"; the port number alone matches no row.
	return byKeyText<Record>(options, response, read, records, id, property,
		[](const Record& record) { return decimal(record.props.id_dv_port) + "," + decimal(record.props.bit_nr); },
		writeRecord<Record>);
}

bool PeripherialsGetHandlerHelper::markupHwUIBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Hw::HwUi> rows;
	const bool read = Database::getAllHwUIs(rows);
	// The row class comes from the HW namespace, but its wrapper sits directly in Entity beside
	// the others, so the hardware lists can use the same scannedRows path.
	return scannedRows<Entity::HwUi>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupHwCPUBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Hw::HwCpu> rows;
	const bool read = Database::getAllHwCPUs(rows);
	return scannedRows<Entity::HwCpu>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupHwBBBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Hw::HwBb> rows;
	const bool read = Database::getAllHwBBs(rows);
	return scannedRows<Entity::HwBb>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupHwPluginsBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Hw::HwBbPlugin> rows;
	const bool read = Database::getAllHwBBPlugins(rows);
	// Here the row and wrapper are the HwBbPlugin classes; the HwBb classes belong to the body
	// above and describe different rows.
	return scannedRows<Entity::HwBbPlugin>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupXPropertiesBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Dv::DvXProperty> rows;
	// The filtered list serves both uses, so an extended property outside the filter cannot be
	// reached by its id in the same request.
	const bool read = Database::getAllPeripheralXProperties(rows, options.filter);
	return scannedRows<Entity::DvXProperty>(options, response, read, rows, id, property);
}

bool PeripherialsGetHandlerHelper::markupXPropertiesInBusTypeBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Row = Dv::DvXPropertyInBusType;
	std::vector<Row> rows;
	const bool read = Database::getAllPeripheralXPropertiesInBusType(rows, options.filter);
	// The id order is fixed by pairedRows: the extended property comes first and the getter passed
	// here supplies the second number. For x-property 4 on bus type 2 the id is "4,2"; "2,4" names
	// a different pair.
	return pairedRows<Entity::DvXPropertyInBusType>(options, response, read, rows, id, property, &Row::getIdDvBusType);
}

bool PeripherialsGetHandlerHelper::markupXPropertiesInBusTopologyBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Row = Dv::DvXPropertyInBusTopology;
	std::vector<Row> rows;
	const bool read = Database::getAllPeripheralXPropertiesInBusTopology(rows, options.filter);
	// Only the getter differs from the bus type pairing; passing the wrong one would still compile
	// if Row had it, and would compare ids with the wrong column.
	return pairedRows<Entity::DvXPropertyInBusTopology>(options, response, read, rows, id, property,
		&Row::getIdDvBusTopology);
}

bool PeripherialsGetHandlerHelper::markupXPropertyValuesBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	std::vector<Dv::DvXPropertyValue> rows;
	const bool read = Database::getAllPeripheralXPropertyValues(rows, options.filter);
	// Values are chosen by their own key in column 0, not by the extended property they belong to;
	// the filter is applied first here as well.
	return scannedRows<Entity::DvXPropertyValue>(options, response, read, rows, id, property);
}

} } } // namespace ZT::TovakWeb::BACnetWS
