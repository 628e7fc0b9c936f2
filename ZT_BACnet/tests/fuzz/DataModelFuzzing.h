//
// DataModelFuzzing.h
//
// Shared by the data model's fuzz targets: the property catalogue of a real database, the check that every
// document the markup writers make of a value parses, and a check that stops the run.
//

#ifndef ZT_BACnet_DataModelFuzzing_INCLUDED
#define ZT_BACnet_DataModelFuzzing_INCLUDED

#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DataModelFuzzing
{

void require(bool condition, const char* what);
	/// A broken promise: prints what and aborts, so that the fuzzer reports the input as a crash.

void requireEqual(const std::string& expected, const std::string& actual, const char* what);
	/// A broken promise when the texts differ: prints both and what, and aborts.

void setUp();
	/// Once per process: revises a temporary SQLite database from db/dbRevisions.sql, installs it as the
	/// process's session (the descriptor and name lookups read it) and silences the console lines of the
	/// data model.

const std::vector<std::pair<BACNET_OBJECT_TYPE, BACNET_PROPERTY_ID>>& catalogue();
	/// Every object type and property of bn_properties_in_object that has a descriptor, in table order.

bool inCatalogue(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property);
	/// Whether the catalogue has a row of that object type and property (looked up without the database).

ZT::BACnet::ValueContainer::DataPropertyInObject descriptorFor(unsigned selector);
	/// The descriptor of catalogue row selector modulo the number of rows.

void requireWellFormedMarkup(const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& write);
	/// Writes the elements of write inside a root collection with the XML and the JSON writer (compact and
	/// pretty, with and without name resolution) and the plain writer, and requires the XML and JSON
	/// documents to parse.

} // namespace DataModelFuzzing

#endif // ZT_BACnet_DataModelFuzzing_INCLUDED
