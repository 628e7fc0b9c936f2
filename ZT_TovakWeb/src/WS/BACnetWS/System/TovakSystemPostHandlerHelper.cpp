//
// TovakSystemPostHandlerHelper.cpp
//

#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"

#include "WS/BACnetWS/Core/NodeBodyParser.h"
#include "WS/ConstEnvironment.h"
#include "WS/SoftwareWatchdogUnit.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>

#include <chrono>
#include <iostream>
#include <mutex>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using Method = ZT::Apps::Entity::ApWatchdogShutdownMethod;

namespace
{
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

namespace
{
	bool isOne(const std::string& text)
	{
		return NodeBodyParser::integer(text) == 1;
	}

	template <class Node>
	const NodeBodyField<Node> (&restartFields())[1]
	{
		static const NodeBodyField<Node> FIELDS[] = {
			{{"restart", true}, [](Node& node, const std::string& text) { node.properties.restart = isOne(text); }},
		};
		return FIELDS;
	}

	using Reboot = TovakSystemReboot;
	const NodeBodyField<Reboot> REBOOT_FIELDS[] = {
		{{"reboot", true}, [](Reboot& node, const std::string& text) { node.properties.reboot = isOne(text); }},
	};

	using Backup = TovakSystemBackupDatabase;
	const NodeBodyField<Backup> BACKUP_FIELDS[] = {
		{{"backup", true}, [](Backup& node, const std::string& text) { node.properties.backup = isOne(text); }},
		{{"path-and-file", true}, [](Backup& node, const std::string& text) { node.properties.pathAndFile = text; }},
	};

	using BACnetRestart = TovakSystemBACnetRestart;
	const NodeBodyField<BACnetRestart> BACNET_RESTART_FIELDS[] = {
		{{"save-completed", true},
			[](BACnetRestart& node, const std::string& text) { node.properties.saveCompleted = NodeBodyParser::integer(text); }},
		{{"prepare-save", true},
			[](BACnetRestart& node, const std::string& text) { node.properties.prepareSave = NodeBodyParser::integer(text); }},
		{{"prepare-lorawan-server", false}, [](BACnetRestart& node, const std::string& text)
			{ node.properties.prepareLoRaWANServer = NodeBodyParser::integer(text); }},
	};

	using Certificate = TovakSystemHTTPCertificate;
	const NodeBodyField<Certificate> CERTIFICATE_FIELDS[] = {
		{{"create-self-signed", true},
			[](Certificate& node, const std::string& text) { node.properties.createSelfSigned = text; }},
		{{"extension", false}, [](Certificate& node, const std::string& text) { node.properties.extension = text; }},
	};

	/// The watchdog settings as a node, so that they share the one body reader.
	struct WatchdogTexts
	{
		std::string texts[3];
	};
	const NodeBodyField<WatchdogTexts> WATCHDOG_FIELDS[] = {
		{{"hardwarewatchdog-runtimewatchdogsec", false}, [](WatchdogTexts& node, const std::string& text) { node.texts[0] = text; }},
		{{"hardwarewatchdog-shutdownwatchdogsec", false}, [](WatchdogTexts& node, const std::string& text) { node.texts[1] = text; }},
		{{"softwarewatchdog-watchdogsec", false}, [](WatchdogTexts& node, const std::string& text) { node.texts[2] = text; }},
	};

	void parseWatchdog(bool json, const std::string& body, TovakSystemPostHandlerHelper::WatchdogBody& result, int line)
	{
		std::tuple<bool, WatchdogTexts> parsed{false, WatchdogTexts()};
		parseNodeBody(json, body, WATCHDOG_FIELDS, parsed, __FILE__, line);
		std::get<0>(result) = std::get<0>(parsed);
		if (!std::get<0>(parsed))
			return;
		std::get<1>(result) = std::get<1>(parsed).texts[0];
		std::get<2>(result) = std::get<1>(parsed).texts[1];
		std::get<3>(result) = std::get<1>(parsed).texts[2];
	}

	std::string loraWanUnit()
	{
		return Poco::Environment::get(ConstEnvironment::LORAWAN_SERVER_SERVICE);
	}

	/// How long the unit's status may take: it is read under the bracket's lock, and one that hangs would
	/// hold every preparation behind it.
	const Poco::Timespan STATUS_LIMIT(5, 0);

	/// Runs systemctl with the verb on the network server's unit; the wait status, with its output in output.
	int systemctl(const std::string& verb, std::string& output,
		const Poco::Timespan& limit = TulLinuxCommandsNetwork::DEFAULT_LIMIT)
	{
		return TulLinuxCommandsNetwork().runProgram({"systemctl", verb, loraWanUnit()}, output, limit);
	}

	/// The mark that a save stopped the network server and has not started it again yet: it outlives a
	/// daemon that dies inside the bracket (in the run directory, else the daemon's home), so that the next
	/// start-up starts the server. Empty when the environment names neither.
	std::string stoppedForSaveMark()
	{
		std::string directory = Poco::Environment::get(ConstEnvironment::TOVAK_RUN, "");
		if (directory.empty())
			directory = Poco::Environment::get(ConstEnvironment::TOVAK_HOME, "");
		if (directory.empty())
			return std::string();
		return directory + (directory.back() == '/' ? "" : "/") + "lorawan-server-stopped-for-save";
	}

	void markStoppedForSave(bool stopped)
	{
		const std::string mark = stoppedForSaveMark();
		if (mark.empty())
			return;
		try
		{
			Poco::File file(mark);
			if (stopped)
				file.createFile();
			else if (file.exists())
				file.remove();
		}
		catch (const Poco::Exception& failed)
		{
			std::cout << "The mark of a stopped LoRaWAN server could not be kept: " << failed.displayText() << std::endl;
		}
	}

	/// Starts the network server's unit again after a save; false when it did not start. The mark stays
	/// then, so that the next start of the daemon tries again.
	bool startAfterSave()
	{
		std::string output;
		if (!loraWanUnit().empty() && !TulLinuxCommandsNetwork::succeeded(systemctl("start", output)))
		{
			TulLinuxCommandsNetwork::logFailure("systemctl start " + loraWanUnit()
				+ ": the LoRaWAN server stopped for a save did not start again");
			return false;
		}
		markStoppedForSave(false);
		return true;
	}

	/// Brackets are prepared, completed and abandoned from request threads, the save's guard and the
	/// shut-down: one at a time.
	std::timed_mutex& bracketMutex()
	{
		static std::timed_mutex mutex;
		return mutex;
	}
}

void TovakSystemPostHandlerHelper::processTovakRebootJSON(const std::string& body, RebootBody& result)
{
	parseNodeBody(true, body, REBOOT_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processTovakRebootXML(const std::string& body, RebootBody& result)
{
	parseNodeBody(false, body, REBOOT_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::backupDatabaseJSON(const std::string& body, BackupBody& result)
{
	parseNodeBody(true, body, BACKUP_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::backupDatabaseXML(const std::string& body, BackupBody& result)
{
	parseNodeBody(false, body, BACKUP_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processTovakDaemonRestartJSON(const std::string& body, TovakRestartBody& result)
{
	parseNodeBody(true, body, restartFields<TovakSystemTovakDaemonRestart>(), result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processTovakDaemonRestartXML(const std::string& body, TovakRestartBody& result)
{
	parseNodeBody(false, body, restartFields<TovakSystemTovakDaemonRestart>(), result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processOWDaemonRestartJSON(const std::string& body, OWRestartBody& result)
{
	parseNodeBody(true, body, restartFields<TovakSystemOWDaemonRestart>(), result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processOWDaemonRestartXML(const std::string& body, OWRestartBody& result)
{
	parseNodeBody(false, body, restartFields<TovakSystemOWDaemonRestart>(), result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processBACnetRestartJSON(const std::string& body, BACnetRestartBody& result)
{
	parseNodeBody(true, body, BACNET_RESTART_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processBACnetRestartXML(const std::string& body, BACnetRestartBody& result)
{
	parseNodeBody(false, body, BACNET_RESTART_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processHttpCertificateJSON(const std::string& body, CertificateBody& result)
{
	parseNodeBody(true, body, CERTIFICATE_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processHttpCertificateXML(const std::string& body, CertificateBody& result)
{
	parseNodeBody(false, body, CERTIFICATE_FIELDS, result, __FILE__, __LINE__);
}

void TovakSystemPostHandlerHelper::processWatchdogSetupJSON(const std::string& body, WatchdogBody& result)
{
	parseWatchdog(true, body, result, __LINE__);
}

void TovakSystemPostHandlerHelper::processWatchdogSetupXML(const std::string& body, WatchdogBody& result)
{
	parseWatchdog(false, body, result, __LINE__);
}

bool TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(std::string& result)
{
	// A preparation behind one whose status hangs is refused too, not queued behind it.
	std::unique_lock<std::timed_mutex> lock(bracketMutex(), std::chrono::milliseconds(STATUS_LIMIT.totalMilliseconds()));
	if (!lock.owns_lock())
		return false;
	result = "1";
	try
	{
		if (loraWanUnit().empty())
			throw Poco::NotFoundException(ConstEnvironment::LORAWAN_SERVER_SERVICE);
		// systemctl's status ends with a code of its own for a unit that does not run; one that did not end by
		// itself tells nothing of the server.
		std::string status;
		if (!TulLinuxCommandsNetwork::ranToEnd(systemctl("status", status, STATUS_LIMIT)))
			return false;
		const bool running = status.find("(running)") != std::string::npos;
		if (running)
		{
			markStoppedForSave(true);
			std::string output;
			if (!TulLinuxCommandsNetwork::succeeded(systemctl("stop", output)))
			{
				// The server may run on: the bracket is not opened, and no start is owed at the end.
				markStoppedForSave(false);
				return false;
			}
		}
		// A second preparation finds the server stopped by the first: it must still be started at the end.
		BaseHandlerHelper::wasLoRaWANServerRunning = running
			|| (BaseHandlerHelper::isSavingLoRaWANServerEntities && BaseHandlerHelper::wasLoRaWANServerRunning);
		BaseHandlerHelper::isSavingLoRaWANServerEntities = true;
		if (!BaseHandlerHelper::openLoRaWANDatabase())
		{
			// Without its database there is nothing to save: the network server goes on running.
			result = "0";
			lock.unlock();
			return saveLoRaWANServerCompleted();
		}
	}
	catch (const std::exception&)
	{
		result = "0";
	}
	return true;
}

bool TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted()
{
	std::lock_guard<std::timed_mutex> lock(bracketMutex());
	if (BaseHandlerHelper::isSavingLoRaWANServerEntities)
	{
		BaseHandlerHelper::isSavingLoRaWANServerEntities = false;
		BaseHandlerHelper::closeLoRaWANDatabase();
	}
	if (!BaseHandlerHelper::wasLoRaWANServerRunning)
		return true;
	BaseHandlerHelper::wasLoRaWANServerRunning = false;
	return startAfterSave();
}

void TovakSystemPostHandlerHelper::startLoRaWANServerLeftStopped()
{
	std::lock_guard<std::timed_mutex> lock(bracketMutex());
	const std::string mark = stoppedForSaveMark();
	if (mark.empty() || !Poco::File(mark).exists())
		return;
	std::cout << "A save of the LoRaWAN server's database was left open: starting the server again." << std::endl;
	startAfterSave();
}

TovakSystemPostHandlerHelper::TovakSystemPostHandlerHelper()
{
}

TovakSystemPostHandlerHelper::~TovakSystemPostHandlerHelper()
{
}

bool TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(const Method& row)
{
	try
	{
		if (columnAsInt(row, Method::_COL_TYPE) != SOFTWARE_WATCHDOG_TYPE)
			return true;
		return SoftwareWatchdogUnit::isHeartbeat(columnAsInt(row, Method::_COL_HEARTBEAT_MS));
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
}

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
