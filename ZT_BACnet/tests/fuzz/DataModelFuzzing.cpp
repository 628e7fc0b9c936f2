//
// DataModelFuzzing.cpp
//

#include "DataModelFuzzing.h"

#include "TestSupport.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>
#include <Poco/SAX/SAXParser.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

using namespace Poco::Data::Keywords;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::WS::MarkupFactory;

namespace DataModelFuzzing
{

namespace
{

// Kept in table order, because descriptorFor picks rows by index. Both containers are empty until
// setUp has run.
std::vector<std::pair<BACNET_OBJECT_TYPE, BACNET_PROPERTY_ID>> _catalogue;
// The same pairs as _catalogue, ordered for a quick lookup.
std::set<std::pair<BACNET_OBJECT_TYPE, BACNET_PROPERTY_ID>> _rows;

// out must be the stream the writer was built on. The text is taken only after all markups are
// closed and the writer is flushed, so write may leave elements open.
std::string document(MarkupFactory& writer, std::ostringstream& out,
	const std::function<void(MarkupFactory&)>& write)
{
	writer.header();
	writer.markup(MarkupFactory::BASE_COLLECTION, "doc", false, false, BACNET_DT_NULL, true);
	write(writer);
	writer.closeAllOpenMarkups();
	writer.flush();
	return out.str();
}

// Turns a parser exception into an abort, which a fuzzer counts as a crash, and prints the
// document first.
void requireXml(const std::string& text)
{
	try
	{
		// Expat checks that the document is well formed while it reads it; nothing needs to be kept.
		Poco::XML::SAXParser parser;
		parser.parseString(text);
	}
	catch (Poco::Exception& e)
	{
		std::fprintf(stderr, "XML document does not parse: %s\n%s\n", e.displayText().c_str(), text.c_str());
		std::abort();
	}
}

void requireJson(const std::string& text)
{
	try
	{
		Poco::JSON::Parser parser;
		parser.parse(text);
	}
	catch (Poco::Exception& e)
	{
		std::fprintf(stderr, "JSON document does not parse: %s\n%s\n", e.displayText().c_str(), text.c_str());
		std::abort();
	}
}

} // namespace

// Unlike assert, this also works in a build with NDEBUG.
void require(bool condition, const char* what)
{
	if (!condition)
	{
		std::fprintf(stderr, "broken promise: %s\n", what);
		std::abort();
	}
}

void requireEqual(const std::string& expected, const std::string& actual, const char* what)
{
	if (expected != actual)
	{
		std::fprintf(stderr, "broken promise: %s\nexpected: \"%s\"\nactual:   \"%s\"\n", what, expected.c_str(),
			actual.c_str());
		std::abort();
	}
}

void setUp()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	// The data model writes console lines for values it keeps in another form than expected: not findings.
	static std::ostringstream silenced;
	// Lasts for the rest of the process, so the buffer has to be static. Messages of the require
	// functions still appear, as they go to stderr.
	std::cout.rdbuf(silenced.rdbuf());
	// Must exist before the statement below uses the session, and is static so that later lookups
	// still find it.
	static ZT::Test::TestDatabase database;
	int objectType = 0;
	int property = 0;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT id_bn_object_type, id_bn_property_type FROM bn_properties_in_object "
		"WHERE id_bn_datatype > 0 ORDER BY id_bn_properties_in_object",
		into(objectType), into(property), range(0, 1);
	// range(0, 1) fetches at most one row per execute, so the two variables hold one row in each
	// pass. A pass may also fetch none and leave the old numbers in them; the test for more than 0
	// rows keeps that pair from being added twice.
	while (!select.done())
	{
		ValueContainer::DataPropertyInObject descriptor;
		// Rows the container cannot key (proprietary object types and properties beyond its key) never
		// type a value.
		if (select.execute() > 0 && ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectType),
			static_cast<BACNET_PROPERTY_ID>(property), descriptor))
			_catalogue.emplace_back(static_cast<BACNET_OBJECT_TYPE>(objectType), static_cast<BACNET_PROPERTY_ID>(property));
	}
	_rows.insert(_catalogue.begin(), _catalogue.end());
	// descriptorFor divides by the number of rows, so an empty catalogue must stop the run here.
	require(!_catalogue.empty(), "the catalogue has rows");
}

const std::vector<std::pair<BACNET_OBJECT_TYPE, BACNET_PROPERTY_ID>>& catalogue()
{
	return _catalogue;
}

bool inCatalogue(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property)
{
	return _rows.count(std::make_pair(objectType, property)) > 0;
}

ValueContainer::DataPropertyInObject descriptorFor(unsigned selector)
{
	// Each selector gives a valid row: with 3 rows, 7 picks index 1.
	const auto& row = _catalogue[selector % _catalogue.size()];
	ValueContainer::DataPropertyInObject descriptor;
	// Only pairs whose lookup succeeded in setUp are in the catalogue, so a failure here means
	// that the lookup changed its answer.
	require(ValueContainer::getValueTypeAndStructure(row.first, row.second, descriptor), "a catalogue row has a descriptor");
	return descriptor;
}

// Calls write seven times, twice in each of three variants and once for plain text, so write must
// be repeatable and must not use up its input.
void requireWellFormedMarkup(const std::function<void(MarkupFactory&)>& write)
{
	for (int variant = 0; variant < 3; ++variant)
	{
		// Variant 0 has both options off, 1 is pretty and 2 resolves names; the two options are
		// not combined.
		const bool pretty = variant == 1;
		const bool resolveNames = variant == 2;
		{
			std::ostringstream out;
			ZT::BACnet::WS::MarkupFactoryXML writer(out, pretty, resolveNames);
			requireXml(document(writer, out, write));
		}
		{
			std::ostringstream out;
			ZT::BACnet::WS::MarkupFactoryJSON writer(out, pretty, resolveNames);
			requireJson(document(writer, out, write));
		}
	}
	std::ostringstream out;
	ZT::BACnet::WS::MarkupFactoryPLAIN writer(out, false, false);
	// Plain text has no grammar to check, so the result is dropped; this run only shows that the
	// writer gets through the elements.
	document(writer, out, write);
}

} // namespace DataModelFuzzing
