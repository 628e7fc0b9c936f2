//
// TovakSystemNodes.cpp
//

#include "WS/BACnetWS/System/TovakSystemNodes.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "WS/ConstMarkupHelper.h"

#include <Poco/NumberFormatter.h>


namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using C = ConstMarkupHelper;
using TovakSystemSupport::markupNode;

namespace
{
	// The rows handed to markupNode carry their values as text, so a number has to pass through
	// here first. The 64-bit parameter takes the memory and disk counts without narrowing them.
	std::string digits(Poco::UInt64 value)
	{
		return Poco::NumberFormatter::format(value);
	}

	// Stands in for the action flags whatever the record holds: setting reboot, backup, restart or
	// saveCompleted in a node's properties changes nothing in what its markup writes.
	const char* const ZERO = "0";
}

// properties.name serves twice, as the name of the node and as the value of its object identifier,
// so a change to it moves both together. The last member of a row is the unit, with nullptr where
// the value has none.
void TovakSystemReboot::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, properties.name, "Tovak reboot", C::OBJECT_4242_TOVAK_SYSTEM_REBOOT, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_REBOOT, ZERO, nullptr},
	});
}

// Of the two fields besides the name, only pathAndFile reaches the output; while it is unset, an
// empty string is passed on for it.
void TovakSystemBackupDatabase::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, properties.name, "Backup database", C::OBJECT_4242_TOVAK_SYSTEM_BACKUP_DATABASE, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_STRING, C::PROPERTY_PATH_AND_FILE, properties.pathAndFile, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_BACKUP, ZERO, nullptr},
	});
}

// The name is copied into a std::string, but displayName and type are kept as bare pointers. They
// must outlive the node, which string literals and static constants do.
TovakSystemDaemonState::TovakSystemDaemonState(const char* name, const char* displayName, const char* type):
	_displayName(displayName),
	_type(type)
{
	properties.name = name;
}

// Shared by both daemon nodes, which differ only in the three texts given to the constructor.
// running and runningMessage are reported as they were filled in, independently of each other:
// nothing here derives the message from the flag.
void TovakSystemDaemonState::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, properties.name, _displayName, _type, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_RUNNING, properties.running ? "1" : "0", nullptr},
		{MarkupFactory::BASE_STRING, C::PROPERTY_RUNNING_MESSAGE, properties.runningMessage, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_RESTART, ZERO, nullptr},
	});
}

// Adds no data and no markup of its own; it only fixes the texts that the base writes.
TovakSystemTovakDaemonRestart::TovakSystemTovakDaemonRestart():
	TovakSystemDaemonState(C::PROPERTY_TOVAK_DAEMON_RESTART, "Restart Tovak daemon",
		C::OBJECT_4242_TOVAK_SYSTEM_RESTART_TOVAK_DAEMON)
{
}

TovakSystemOWDaemonRestart::TovakSystemOWDaemonRestart():
	TovakSystemDaemonState(C::PROPERTY_OW_DAEMON_RESTART, "Restart One-wire server daemon",
		C::OBJECT_4242_TOVAK_SYSTEM_RESTART_OW_DAEMON)
{
}

// prepareSave is the one control value here that is written from the record, so a node filled with
// 2 shows "2" while the other two stay at "0". It must not be negative: the cast to unsigned would
// turn -1 into 18446744073709551615.
void TovakSystemBACnetRestart::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, properties.name, "Restart BACnet setup",
		C::OBJECT_4242_TOVAK_SYSTEM_BACNET_SETUP_RESTART, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_PREPARE_SAVE, digits(static_cast<Poco::UInt64>(properties.prepareSave)), nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_SAVE_COMPLETED, ZERO, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_PREPARE_LORAWAN_SERVER, ZERO, nullptr},
	});
}

void TovakSystemMemoryUsage::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	// Only labels the numbers, nothing is converted: the record must already hold kilobytes.
	// Total, used and free are written as stored and are not checked against each other.
	const char* const kB = C::PROPERTY_KILO_BYTES;
	markupNode(factory, root, property, properties.name, "Memory usage", C::OBJECT_4242_TOVAK_SYSTEM_MEMORY_USAGE, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_MEMORY_TOTAL, digits(properties.memoryTotal), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_MEMORY_USED, digits(properties.memoryUsed), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_MEMORY_FREE, digits(properties.memoryFree), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_SWAP_TOTAL, digits(properties.swapTotal), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_SWAP_USED, digits(properties.swapUsed), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_SWAP_FREE, digits(properties.swapFree), kB},
	});
}

void TovakSystemDiskUsage::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const char* const kB = C::PROPERTY_KILO_BYTES;
	markupNode(factory, root, property, properties.name, "Disk usage", C::OBJECT_4242_TOVAK_SYSTEM_DISK_USAGE, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_ROOTFS_TOTAL, digits(properties.rootfsTotal), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_ROOTFS_USED, digits(properties.rootfsUsed), kB},
		{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_ROOTFS_FREE, digits(properties.rootfsFree), kB},
	});
}

// The loads are held as text and go out unchanged as real values, so whoever fills the record must
// supply text that reads as a number, such as "0.25".
void TovakSystemCpuUsage::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, properties.name, "CPU usage", C::OBJECT_4242_TOVAK_SYSTEM_CPU_USAGE, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_OBJECT_IDENTIFIER, properties.name, nullptr},
		{MarkupFactory::BASE_STRING, C::PROPERTY_UPTIME, properties.uptime, nullptr},
		{MarkupFactory::BASE_REAL, C::PROPERTY_AVERAGE_CPU_LOAD_LAST_MINUTE, properties.loadLastMinute, nullptr},
		{MarkupFactory::BASE_REAL, C::PROPERTY_AVERAGE_CPU_LOAD_LAST_FIVE_MINUTES, properties.loadLastFiveMinutes, nullptr},
		{MarkupFactory::BASE_REAL, C::PROPERTY_AVERAGE_CPU_LOAD_LAST_15_MINUTES, properties.loadLast15Minutes, nullptr},
	});
}

// This record has no name field, so the node's name comes from the constant, and unlike the other
// nodes built with markupNode it has no object identifier row.
void TovakSystemHTTPCertificate::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupNode(factory, root, property, C::PROPERTY_HTTP_CERTIFICATE, "HTTP certificate",
		C::OBJECT_4242_TOVAK_SYSTEM_HTTP_CERTIFICATE, {
		{MarkupFactory::BASE_STRING, C::PROPERTY_CSR_INFO, properties.csrInfo, nullptr},
		{MarkupFactory::BASE_STRING, C::PROPERTY_CREATE_SELF_SIGNED, properties.createSelfSigned, nullptr},
		{MarkupFactory::BASE_STRING, C::PROPERTY_EXTENSION, properties.extension, nullptr},
	});
}

// The property argument is ignored: the whole node is written whichever name is passed.
void TovakSystemLogs::markup(MarkupFactory& factory, bool, bool root, const std::string&) const
{
	const std::string none;
	// Left open so that the following elements become its children; closeOpenMarkup at the end is
	// its counterpart.
	factory.markup(MarkupFactory::BASE_COMPOSITION, C::PROPERTY_LOGS, none, false, false, BACNET_DT_NULL, root, none, 0,
		none, C::PROPERTY_LOGS);
	// An empty element marked truncated, which tells the client that the content was left out and
	// is not missing. markupLogs answers a request without any condition with the same comment and
	// mark.
	factory.markup(MarkupFactory::BASE_LIST, C::PROPERTY_LOGS, none, true, false, BACNET_DT_NULL, false, C::COMMENT_LOGS,
		0, none, none, none, true);
	factory.markup(MarkupFactory::BASE_UNSIGNED, C::PROPERTY_LOGS_CLEAR, ZERO, true, false, BACNET_DT_NULL, false,
		C::COMMENT_LOGS_CLEAR);
	// Definitions and systems are read as a whole by their own readers, so unlike the two lists
	// they carry no comment about conditions.
	factory.markup(MarkupFactory::BASE_COLLECTION, C::PROPERTY_LOG_DEFS, none, true, false, BACNET_DT_NULL, false, none, 0,
		none, none, none, true);
	factory.markup(MarkupFactory::BASE_LIST, C::PROPERTY_LOG_PARAMS, none, true, false, BACNET_DT_NULL, false,
		C::COMMENT_LOG_PARAMS, 0, none, none, none, true);
	factory.markup(MarkupFactory::BASE_COLLECTION, C::PROPERTY_LOG_SYSTEMS, none, true, false, BACNET_DT_NULL, false, none,
		0, none, none, none, true);
	factory.closeOpenMarkup();
}

void TovakSystemModules::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const std::string none;
	if (property.empty())
		factory.markup(MarkupFactory::BASE_COMPOSITION, C::PROPERTY_MODULES, none, false, false, BACNET_DT_NULL, root, none,
			0, none, C::PROPERTY_MODULES);
	// Both links are closed at once and marked truncated, since the rows themselves are not
	// written here.
	for (const char* name : {C::PROPERTY_MODULES, C::PROPERTY_STARTUP_MODULES})
		factory.markup(MarkupFactory::BASE_COLLECTION, name, none, true, false, BACNET_DT_NULL, false, none, 0, none, none,
			none, true);
	factory.closeOpenMarkup();
}

void TovakSystem::markup(MarkupFactory& factory, bool, bool root) const
{
	const std::string none;
	// Writes a name without its value, closed and marked truncated. It suits single values too:
	// uid and hostname have no field in this record, so only their names can be shown.
	const auto link = [&](MarkupFactory::BaseType base, const char* name)
	{
		factory.markup(base, name, none, true, false, BACNET_DT_NULL, false, none, 0, none, none, none, true);
	};
	// Has no name and stays open until the end of the method; everything between is nested in it.
	factory.markup(MarkupFactory::BASE_COMPOSITION, none, none, false, false, BACNET_DT_NULL, root);
	link(MarkupFactory::BASE_STRING, "uid");
	link(MarkupFactory::BASE_STRING, "hostname");
	// Each child gets false for root, because a document has one root, and an empty property,
	// which asks for the whole node. A child must close its own element before returning, or the
	// nodes after it would end up inside it.
	properties.reboot.markup(factory, false, false, none);
	properties.backupDatabase.markup(factory, false, false, none);
	properties.tovakDaemonRestart.markup(factory, false, false, none);
	properties.owDaemonRestart.markup(factory, false, false, none);
	properties.bacnetRestart.markup(factory, false, false, none);
	properties.memoryUsage.markup(factory, false, false, none);
	properties.diskUsage.markup(factory, false, false, none);
	properties.cpuUsage.markup(factory, false, false, none);
	properties.httpSetup.markup(factory, false, false, none);
	properties.httpCertificate.markup(factory, false, false, none);
	properties.logs.markup(factory, false, false, none);
	link(MarkupFactory::BASE_COMPOSITION, C::PROPERTY_WATCHDOG_SETUP);
	// A real value rather than a link, taken from the flag in this record, so it is not marked
	// truncated.
	factory.markup(MarkupFactory::BASE_UNSIGNED, "is-in-safe-mode", properties.isInSafeMode ? "1" : "0", true, false,
		BACNET_DT_NULL, false);
	// A name added here only puts another link into the root node; nothing in this method checks
	// that its path is answered.
	for (const char* name : {"services", "service-lorawan-gateways", "service-lorawan-devices", "service-lorawan-profiles",
		"service-lorawan-settables", "service-lorawan-datarates", "service-lorawan-datarate-offsets",
		"service-lorawan-regions"})
		link(MarkupFactory::BASE_COLLECTION, name);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
