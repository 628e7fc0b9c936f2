//
// TovakSystemSupport.h
//
// What the readers and the writes of the system area share: the board's files and programs they use.
//

#ifndef ZT_TovakWeb_TovakSystemSupport_INCLUDED
#define ZT_TovakWeb_TovakSystemSupport_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_TovakWeb/Entities/Tk.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>

#include <limits>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace TovakSystemSupport {

std::string runProgram(const std::vector<std::string>& arguments);
	/// Runs the program without a shell and returns what it printed ("" when it could not run; the runner logs
	/// that).

int runProgram(const std::vector<std::string>& arguments, std::string& output);
	/// The same, for a caller that answers for the outcome: returns the wait status (-1 when the program could
	/// not start or was killed at its limit; TulLinuxCommandsNetwork::succeeded and ranToEnd read it).

extern const long STATE_SCRIPT_LIMIT_SECONDS;
	///< How long a script that reports the board's state may take: a reader waits for it.

std::string runScript(const std::string& relativePath, const std::vector<std::string>& arguments = {});
	/// Runs the maker's script at relativePath below TOVAK_SCRIPTS with the arguments, for at most
	/// STATE_SCRIPT_LIMIT_SECONDS, and returns what it printed. Throws Poco::NotFoundException when
	/// TOVAK_SCRIPTS is not set, and Poco::RuntimeException, naming the script and what became of it,
	/// when it did not end by itself with exit code 0 or printed nothing.

std::string withoutLineFeeds(const std::string& text);
	/// The text without its line feeds, trimmed at both ends.

extern const char* const INIT_OWSERVER;
	/// "/etc/init.d/owserver", below the system root.
extern const char* const INIT_TOVAK;
	/// "/etc/init.d/tovaksrv", below the system root.
extern const char* const STACK_ARGS_FILE;
	/// "/opt/Ulvenor/Tovak/bin/tovak-stack-args.conf", below the system root: the daemon's start options.
extern const char* const SYSTEM_CONF;
	/// "/etc/systemd/system.conf", below the system root: the hardware watchdog settings.

struct WatchdogSetting
	/// One setting of the watchdog-setup node.
{
	const char* property;
	const char* key;
		///< The setting's name in its file; empty for the daemon's own WatchdogSec, which SoftwareWatchdogUnit keeps.
	const char* comment;
	bool (*served)(const std::string& span);
		///< Whether what reads the setting serves the time span as written.
	const char* rule;
		///< What served() takes, as a refusal says it.
};

extern const WatchdogSetting WATCHDOG_SETTINGS[3];
	/// Runtime and shutdown watchdog of system.conf, then the daemon's software watchdog, in this order.

std::string readWatchdogSetting(const WatchdogSetting& setting);
	/// The value of each line of the file that holds the setting's name (the text after its first "=", up to a
	/// further "="), joined by line feeds and trimmed; "" when there is none or the file cannot be read.

void writeWatchdogSetting(const WatchdogSetting& setting, const std::string& value);
	/// Replaces every line that holds the setting's name by "<name>=<value>", in process and atomically; a file
	/// without such a line is left as it is. value must be a time span (SoftwareWatchdogUnit::isTimeSpan) that
	/// the setting serves: Poco::InvalidArgumentException otherwise, with nothing written; Poco::FileException when the file
	/// cannot be read or written.

struct NodeElement
	/// One property of a node as markupNode() writes it.
{
	ZT::BACnet::WS::MarkupFactory::BaseType base;
	const char* name;
	std::string value;
	const char* comment = nullptr;
		///< Written as the property's comment; none when null.
};

void markupNode(ZT::BACnet::WS::MarkupFactory& factory, bool root, const std::string& property, const std::string& name,
	const std::string& displayName, const char* type, const std::vector<NodeElement>& elements);
	/// The one walk of every node and row of the area: the Object with its display name and type (whole node
	/// only), the properties that property lets through (all when empty; the one named becomes the document's
	/// root), the close. A property that names none of them throws NoMemberException before anything is
	/// written.

/// The key of a row path: decimal digits after leading blanks, "," only between groups of three ("1,000"), so
/// that no other text ("1,0", "5x") selects a row; false for anything else or a key beyond int.
inline bool parseRowKey(const std::string& id, int& key)
{
	std::size_t at = id.find_first_not_of(" \t");
	if (at == std::string::npos)
		return false;
	long long value = 0;
	std::size_t group = 0;
	bool grouped = false;
	for (; at < id.size(); ++at)
	{
		const char c = id[at];
		if (c == ',')
		{
			if (group == 0 || group > 3 || (grouped && group != 3))
				return false;
			grouped = true;
			group = 0;
			continue;
		}
		if (c < '0' || c > '9')
			return false;
		value = value * 10 + (c - '0');
		if (value > std::numeric_limits<int>::max())
			return false;
		++group;
	}
	if (group == 0 || (grouped && group != 3))
		return false;
	key = static_cast<int>(value);
	return true;
}

/// Every row in a collection, or the row of the id (its property when one is named); false for an id that
/// is no number or that no row has.
template <class Row>
bool writeRows(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows,
	const std::string& id, const std::string& property)
{
	if (id.empty())
	{
		if (!property.empty())
			return false;
		DocumentReply::write(options, response, false, [&](ZT::BACnet::WS::MarkupFactory& writer)
		{
			writer.markup(ZT::BACnet::WS::MarkupFactory::BASE_COLLECTION, std::string(), std::string(), false, false,
				BACNET_DT_NULL, true);
			for (const Row& row : rows)
				row.markup(writer, false, false, std::string());
			writer.closeOpenMarkup();
		});
		return true;
	}
	int wanted = 0;
	if (!parseRowKey(id, wanted))
		return false;
	for (const Row& row : rows)
	{
		if (ZT::TovakWeb::Entity::requiredColumn<int>(row, 0) != wanted)
			continue;
		if (!ZT::TovakWeb::Entity::RowWrapper::hasPath(Row::descriptor(), property))
			return false;
		DocumentReply::write(options, response, false,
			[&](ZT::BACnet::WS::MarkupFactory& writer) { row.markup(writer, false, true, property); });
		return true;
	}
	return false;
}

} } } } // namespace ZT::TovakWeb::BACnetWS::TovakSystemSupport

#endif // ZT_TovakWeb_TovakSystemSupport_INCLUDED
