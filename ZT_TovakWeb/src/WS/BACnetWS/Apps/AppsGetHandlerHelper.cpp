//
// AppsGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Apps/AppsGetHandlerHelper.h"

#include "WS/BACnetWS/Core/BufferedDocument.h"
#include "Entities/ApApp.h"
#include "Entities/ApAppInstance.h"
#include "Entities/ApAppPropertyInstance.h"
#include "Entities/ApWatchdog.h"
#include "Entities/ApWatchdogShutdownMethod.h"
#include "WS/BACnetWS/Apps/Apps.h"
#include "WS/BACnetWS/Apps/AppsAppProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <Poco/NumberParser.h>

#include <functional>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Ap = ZT::Apps::Entity;
namespace Web = ZT::TovakWeb::Entity;

namespace
{
	// Answers reads of the apps area by loading rows through Database, wrapping them as nodes that
	// can write themselves, and handing a writing function to sendBufferedDocument. The methods
	// for single tables differ in the row type and the query and leave the rest to writeTable,
	// which chooses between the collection, one row and one member of a row. A result of false
	// means that nothing was passed on for sending: the read failed, the key is unusable or
	// unknown, or a property came without a key.
	int keyOf(const AppsAppProperty& node)
	{
		return node.properties.objectIdentifier;
	}

	// Takes the key from the first column, so it relies on each row class keeping its identifier
	// there. A null key throws, which writeTable's lookup turns into false.
	int keyOf(const ZT::Utility::Data::Entity& row)
	{
		const Poco::Nullable<int> key = row.getNullableVar<int>(0);
		if (key.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return key.value();
	}

	/// The node that writes a loaded row: the REST wrapper built from a copy of the row class.
	template <class Wrapper, class Row>
	Wrapper nodeOf(const Row& row)
	{
		Wrapper node;
		// The cast assigns the row part alone, so Wrapper must derive from Row; whatever the
		// wrapper adds keeps its default.
		static_cast<Row&>(node) = row;
		return node;
	}

	// Here the loaded row is already the node, so a copy is enough.
	template <>
	AppsAppProperty nodeOf<AppsAppProperty, AppsAppProperty>(const AppsAppProperty& row)
	{
		return row;
	}

	/// A row, or the member of it that path names: a path that names none throws NoMemberException before
	/// anything is written.
	template <class Wrapper>
	void markupMember(MarkupFactory& writer, const Wrapper& node, const std::string& path)
	{
		Web::RowWrapper::markupNode(Wrapper::descriptor(), node, writer, true, path);
	}

	// Overload resolution prefers this plain function to the template above for AppsAppProperty,
	// which has its own list of members and does not go through RowWrapper and a descriptor.
	void markupMember(MarkupFactory& writer, const AppsAppProperty& node, const std::string& path)
	{
		node.markup(writer, false, true, path);
	}

	/// The collection, the row of the key or one property of it; prepare runs on each node before it is
	/// written.
	template <class Wrapper, class Row>
	bool writeTable(const Options& options, Poco::Net::HTTPServerResponse& response, bool read, std::vector<Row>& rows,
		const std::string& key, const std::string& property, const std::function<void(Wrapper&)>& prepare = nullptr)
	{
		// Callers pass the outcome of their query in, so a failed read ends here before the rows
		// are looked at or the response is used.
		if (!read)
			return false;
		if (key.empty())
		{
			// A member can be named only within one row, so a property without a key is refused.
			if (!property.empty())
				return false;
			std::vector<Wrapper> nodes;
			nodes.reserve(rows.size());
			for (const Row& row : rows)
			{
				// The nodes are built and prepared before the document is begun, so the writing
				// function below only has to write them. An empty table gives an empty collection
				// and true, not false.
				nodes.push_back(nodeOf<Wrapper>(row));
				if (prepare)
					prepare(nodes.back());
			}
			sendBufferedDocument(options, response, [&](MarkupFactory& writer)
			{
				// The collection is the root, hence the final true here and the false for root on
				// each node inside it.
				writer.markup(MarkupFactory::BASE_COLLECTION, std::string(), false, false, BACNET_DT_NULL, true);
				for (Wrapper& node : nodes)
					node.markup(writer, false, false, std::string());
				writer.closeOpenMarkup();
			});
			return true;
		}
		Wrapper node;
		bool found = false;
		try
		{
			// The comma is accepted as a thousands separator, so "1,234" looks for row 1234. A key
			// such as "abc" throws and ends in the catch below as false, just like a number that
			// no row has.
			const int wanted = Poco::NumberParser::parse(key, ',');
			for (const Row& row : rows)
			{
				if (keyOf(row) == wanted)
				{
					node = nodeOf<Wrapper>(row);
					found = true;
					break;
				}
			}
		}
		catch (...)
		{
			return false;
		}
		if (!found)
			return false;
		// Runs for the one row found, not for the whole table, so a costly preparation is paid
		// once here.
		if (prepare)
			prepare(node);
		// An empty property writes the whole row. This stands outside the try above, so a
		// NoMemberException for an unknown property is not turned into false by this function.
		sendBufferedDocument(options, response, [&](MarkupFactory& writer) { markupMember(writer, node, property); });
		return true;
	}
}

AppsGetHandlerHelper::AppsGetHandlerHelper()
{
}

AppsGetHandlerHelper::~AppsGetHandlerHelper()
{
}

bool AppsGetHandlerHelper::markupApps(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	std::vector<Ap::ApApp> apps;
	std::vector<Ap::ApAppInstance> instances;
	Apps node;
	// The reads run in this order and the first failure skips the others, so a document with one
	// part missing is never sent. The parameters are loaded straight into the node because their
	// row type is the node type; apps and instances need wrapping first.
	if (!Database::getAllApps(apps) || !Database::getAllAppProperties(node.properties.appProperties, "")
			|| !Database::getAllAppInstances(instances, ""))
		return false;
	for (const Ap::ApApp& row : apps)
		node.properties.apps.push_back(nodeOf<Web::ApApp>(row));
	for (const Ap::ApAppInstance& row : instances)
		node.properties.instances.push_back(nodeOf<Web::ApAppInstance>(row));
	sendBufferedDocument(options, response, [&](MarkupFactory& writer) { node.markup(writer); });
	return true;
}

bool AppsGetHandlerHelper::markupAppBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	std::vector<Ap::ApApp> rows;
	const bool read = Database::getAllApps(rows);
	return writeTable<Web::ApApp>(options, response, read, rows, key, property);
}

// The request's filter goes into the query before writeTable looks for the key, so a row that the
// filter leaves out is not found by its key either.
bool AppsGetHandlerHelper::markupAppPropertyBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	std::vector<AppsAppProperty> rows;
	const bool read = Database::getAllAppProperties(rows, options.filter);
	return writeTable<AppsAppProperty>(options, response, read, rows, key, property);
}

bool AppsGetHandlerHelper::markupAppInstanceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	std::vector<Ap::ApAppInstance> rows;
	const bool read = Database::getAllAppInstances(rows, options.filter);
	return writeTable<Web::ApAppInstance>(options, response, read, rows, key, property);
}

bool AppsGetHandlerHelper::markupAppPropertyInstanceBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& key, const std::string& property)
{
	std::vector<Ap::ApAppPropertyInstance> rows;
	const bool read = Database::getAllAppPropertyInstances(rows, options.filter);
	return writeTable<Web::ApAppPropertyInstance>(options, response, read, rows, key, property);
}

// Reads with an empty filter: options.filter has no influence on this query, unlike those for
// parameters and instances.
bool AppsGetHandlerHelper::markupWatchdogBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	std::vector<Ap::ApWatchdog> rows;
	const bool read = Database::getAllWatchdogs(rows, "");
	return writeTable<Web::ApWatchdog>(options, response, read, rows, key, property);
}

bool AppsGetHandlerHelper::markupWatchdogShutdownMethodBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& key, const std::string& property)
{
	std::vector<Ap::ApWatchdogShutdownMethod> rows;
	const bool read = Database::getAllWatchdogMethods(rows, "");
	// The last argument is the prepare step, which lets getLinuxSoftwareWatchdog work on each node
	// before it is written: with three rows it runs three times for the collection, but once when
	// a key picks one row.
	return writeTable<Web::ApWatchdogShutdownMethod>(options, response, read, rows, key, property,
		[](Web::ApWatchdogShutdownMethod& row) { TovakSystemGetHandlerHelper::getLinuxSoftwareWatchdog(row); });
}

} } } // namespace ZT::TovakWeb::BACnetWS
