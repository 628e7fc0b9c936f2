//
// TovakSystemGetHandlerHelper.cpp
//

#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"

#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/SoftwareWatchdogUnit.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include "Entities/TkAuthGeneral.h"
#include "WS/BACnetWS/Auth/Auth.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "ZT_TovakWeb/WS/BACnetWS/Definitions.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Root.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/TlsMaterial.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace
{
	/// Opens the writer of the request on the response's body, lets write() fill it, then flushes
	/// and deletes it, also when write() throws.
	void writeDocument(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::function<void(MarkupFactory&)>& write)
	{
		// As the deleter of the unique_ptr this replaces a plain delete, so the markup is flushed
		// whichever way the scope is left.
		struct Close
		{
			void operator()(MarkupFactory* writer) const
			{
				BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer);
			}
		};
		DocumentReply reply(response);
		{
			// The writer works on the stream of reply, so it has to be gone before reply is. The
			// inner block ends it before finish, which puts all flushed markup into the stream
			// first; if write throws, finish is not called.
			std::unique_ptr<MarkupFactory, Close> writer(
				BaseHandlerHelper::getMarkupFactoryPointer(options, reply.stream(), false));
			write(*writer);
		}
		reply.finish();
	}

	std::string deviceUuid()
	{
		Entity::TkAuthGeneral general(false);
		Database::getTovakSystemAuthGeneralSetup(general);
		const Poco::Nullable<std::string> uuid = general.getNullableVar<std::string>(Entity::TkAuthGeneral::_COL_DEV_UUID);
		// A missing identifier is an error and not an empty value: the exception leaves through
		// markupAuth before its reply is begun.
		if (uuid.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return uuid.value();
	}

	/// Reads the single row of a settings table and writes it, or its one property name; false for a name
	/// that names no node of the row.
	template <class Row>
	bool writeSettingsRow(const Options& options, Poco::Net::HTTPServerResponse& response, void (*read)(Row&),
		const std::string& name)
	{
		// Tested against the table's description, so an unknown name costs no database read and
		// leaves the response untouched.
		if (!Entity::RowWrapper::hasPath(Row::descriptor(), name))
			return false;
		Row row(false);
		read(row);
		writeDocument(options, response, [&](MarkupFactory& writer) { row.markup(writer, false, true, name); });
		return true;
	}

	std::string groupUuidOf(const Entity::TkAuthGroupUuid& row)
	{
		const Poco::Nullable<std::string> uuid = row.getNullableVar<std::string>(Entity::TkAuthGroupUuid::_COL_GROUP_UUID);
		// A null becomes the empty text. markupAuthGroupIds searches only for texts that are not
		// empty, so such a row can appear in the list but is never found by a search.
		return uuid.isNull() ? std::string() : uuid.value();
	}
}

TovakSystemGetHandlerHelper::TovakSystemGetHandlerHelper()
{
}

TovakSystemGetHandlerHelper::~TovakSystemGetHandlerHelper()
{
}

bool TovakSystemGetHandlerHelper::markupWSRoot(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	Root root;
	root.properties.safeMode = BaseHandlerHelper::safeMode;
	writeDocument(options, response, [&](MarkupFactory& writer) { root.markup(writer); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupSysinfo(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& name)
{
	const Sysinfo sysinfo;
	// Asked before writeDocument, because markup writes no element for an unknown name and the
	// reply would already be under way.
	if (!sysinfo.names(name))
		return false;
	writeDocument(options, response, [&](MarkupFactory& writer) { sysinfo.markup(writer, false, true, name); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupDefinitions(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	Definitions definitions;
	Database::getAllDefinitions(definitions);
	writeDocument(options, response, [&](MarkupFactory& writer) { definitions.markup(writer, false); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupDefinition(const std::vector<std::string>& segments, const Options& options,
	Poco::Net::HTTPServerResponse& response)
{
	// The name of the definition is the third segment; a shorter path names none.
	if (segments.size() < 3)
		return false;
	std::string name = segments[2];
	const int id = Database::getDefinitionIdFromName(name);
	// A negative id is taken as "no such name" and must not reach the cast to unsigned below.
	if (id < 0)
		return false;
	Definitions definitions;
	Database::getDefinitions(static_cast<unsigned int>(id), definitions);
	// Points into definitions, here and in the walk below, so that object must stay alive and
	// unchanged until the markup is written.
	const Definition* found = nullptr;
	for (const Definition& item : definitions.properties.items)
	{
		// The first item with exactly this name wins; other items that were read are passed over.
		if (!found && item.properties.name == segments[2])
			found = &item;
	}
	// Each further segment names a member of the definition before it, to any depth: a member that is itself
	// a sequence or a choice is listed with its own members, each a node of its own.
	for (std::size_t i = 3; found && i < segments.size(); ++i)
	{
		// With five segments, segments[2] selects the definition, segments[3] one of its members
		// and segments[4] a member of that member. A name that is not found sets found to null,
		// which ends the loop and makes the method return false.
		const std::vector<Definition>& members = found->properties.members;
		const auto member = std::find_if(members.begin(), members.end(),
			[&](const Definition& candidate) { return candidate.properties.name == segments[i]; });
		found = member == members.end() ? nullptr : &*member;
	}
	if (!found)
		return false;
	writeDocument(options, response, [&](MarkupFactory& writer) { found->markup(writer, false, true); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupAuth(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& item)
{
	Auth auth;
	// Certificate and identifier are fetched for every item, so a failure of either also ends a
	// request for some other part.
	auth.properties.devCert = TlsMaterial::deviceCertificate();
	auth.properties.devUuid = deviceUuid();
	// The internal and external settings and the groups are read only for the whole node.
	if (item.empty())
	{
		Database::getTovakSystemAuthIntSetup(auth.properties.authInt);
		Database::getTovakSystemAuthExtSetup(auth.properties.authExt);
		Database::getAllAuthGroupUUIDs(auth.properties.groupUuids, "");
	}
	writeDocument(options, response, [&](MarkupFactory& writer) { auth.markup(writer, false, true, item); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupAuthInt(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& name)
{
	// The reader passed has to take the same row class as the template argument; the name check
	// uses that class as well.
	return writeSettingsRow<Entity::TkAuthInt>(options, response, &Database::getTovakSystemAuthIntSetup, name);
}

bool TovakSystemGetHandlerHelper::markupAuthExt(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& name)
{
	return writeSettingsRow<Entity::TkAuthExt>(options, response, &Database::getTovakSystemAuthExtSetup, name);
}

bool TovakSystemGetHandlerHelper::markupAuthGroupIds(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& uuid)
{
	std::vector<Entity::TkAuthGroupUuid> rows;
	// All rows are read even when one is wanted; the selection is made in memory by an exact,
	// case-sensitive comparison.
	Database::getAllAuthGroupUUIDs(rows, "");
	if (!uuid.empty())
	{
		for (const Entity::TkAuthGroupUuid& row : rows)
		{
			if (groupUuidOf(row) == uuid)
			{
				// A single row is the whole document and is written as its top element; in the
				// list below the list has that role and the rows get false.
				writeDocument(options, response, [&](MarkupFactory& writer) { row.markup(writer, false, true, ""); });
				return true;
			}
		}
		// Nothing has been written at this point, so the caller is free to answer that the group
		// does not exist.
		return false;
	}
	writeDocument(options, response, [&](MarkupFactory& writer)
	{
		writer.markup(MarkupFactory::BASE_LIST, ConstMarkupHelper::PROPERTY_GROUP_UUIDS, "", false, false, BACNET_DT_NULL, true);
		// With no rows the list is still opened and closed, giving an empty list and the result
		// true.
		for (const Entity::TkAuthGroupUuid& row : rows)
			row.markup(writer, false, false, "");
		writer.closeOpenMarkup();
	});
	return true;
}

// Replaces the heartbeat in a row that has already been read with the one from the software
// watchdog's unit, for that type of watchdog only.
void TovakSystemGetHandlerHelper::getLinuxSoftwareWatchdog(ZT::Apps::Entity::ApWatchdogShutdownMethod& row)
{
	using Method = ZT::Apps::Entity::ApWatchdogShutdownMethod;
	const Poco::Nullable<int> type = row.getNullableVar<int>(Method::_COL_TYPE);
	// The type decides whether the row is touched at all, so a row without one is refused with an
	// exception.
	if (type.isNull())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	// Rows of another type keep the heartbeat they came with.
	if (type.value() != TovakSystemPostHandlerHelper::SOFTWARE_WATCHDOG_TYPE)
		return;
	const std::string setting = SoftwareWatchdogUnit::read();
	int milliseconds = 0;
	// An empty setting skips the conversion and stores the initial 0. A text that cannot be
	// converted makes the condition false, and the row keeps its previous heartbeat.
	if (setting.empty() || SoftwareWatchdogUnit::toMilliseconds(setting, milliseconds))
		row.setVar(Method::_COL_HEARTBEAT_MS, milliseconds, true);
}

} } } // namespace ZT::TovakWeb::BACnetWS
