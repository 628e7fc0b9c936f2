//
// TovakSystemReaders.cpp
//
// The readers of the system area below /bacnetws/tovak-system.
//

#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"
#include "Entities/TkModule.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "Entities/TkStartupModule.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Peripherals/OWFSGetHandlerHelper.h"
#include "WS/BACnetWS/System/TovakSystemLogHelper.h"
#include "WS/BACnetWS/System/TovakSystemNodes.h"
#include "WS/ParseHelper.h"
#include "WS/SystemFiles.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <unistd.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Support = TovakSystemSupport;

namespace
{
	// An empty property writes the whole node. For a property that the node lacks, markup()
	// throws: readNode() and readStateNode() catch that and return false, while markupHttpSetup()
	// checks the property before it comes here.
	template <class Node>
	bool writeNode(const Options& options, Poco::Net::HTTPServerResponse& response, const Node& node,
		const std::string& property)
	{
		DocumentReply::write(options, response, false,
			[&](MarkupFactory& writer) { node.markup(writer, false, true, property); });
		return true;
	}

	/// A node filled by its getter and written, or false when the getter failed or anything threw.
	template <class Node>
	bool readNode(const Options& options, Poco::Net::HTTPServerResponse& response, bool (*get)(Node&),
		const std::string& property)
	{
		try
		{
			Node node;
			if (!get(node))
				return false;
			return writeNode(options, response, node, property);
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
		catch (const std::exception&)
		{
			return false;
		}
	}

	/// readNode() of a node of the board's state: a state that its script does not report is answered as
	/// unavailable, with the reason, and not as zeros.
	template <class Node>
	bool readStateNode(const Options& options, Poco::Net::HTTPServerResponse& response, bool (*get)(Node&),
		const std::string& property)
	{
		// A property that the node lacks names nothing, whatever its script can tell: its markup refuses it.
		if (!property.empty())
		{
			// A trial run on a default node, with its text thrown away. It must come before get():
			// otherwise an unknown property of a node whose script reports nothing would be
			// answered as unavailable instead of as not found.
			std::ostringstream scratch;
			ZT::BACnet::WS::MarkupFactoryPLAIN writer(scratch, false, false);
			try
			{
				Node().markup(writer, false, true, property);
			}
			catch (const std::exception&)
			{
				return false;
			}
		}
		// The node is declared outside the two try blocks because the first fills it and the
		// second writes it. They are kept apart so that only a RuntimeException from the getter
		// means an unknown state; one thrown while writing gives false.
		Node node;
		try
		{
			if (!get(node))
				return false;
		}
		catch (const Poco::RuntimeException& unknown)
		{
			Errors::sendServiceUnavailable(options, response, unknown.message());
			// True although no node was written: the reply has been sent, and false would make
			// dispatch() send a "not found" after it.
			return true;
		}
		try
		{
			return writeNode(options, response, node, property);
		}
		catch (const std::exception&)
		{
			return false;
		}
	}

	/// The 32 hexadecimal digits of a unit id in the stream; "D" or "d" right after "I" or "i" is the label
	/// "UUID", not a digit.
	std::string unitIdDigits(std::istream& in)
	{
		// Reads character by character and skips whatever is no hexadecimal digit, so the dashes
		// of a UUID drop out. From "UUID: 12-3D" the first D is skipped, as it follows an I, and
		// the last is kept, as it follows a 3: the result is "123D". A stream that ends early
		// gives fewer than 32 digits, which the caller has to check.
		std::string digits;
		char previous = 0;
		char c = 0;
		while (digits.size() < 32 && in.get(c))
		{
			const bool hex = std::isxdigit(static_cast<unsigned char>(c)) != 0;
			const bool labelD = (c == 'D' || c == 'd') && (previous == 'I' || previous == 'i');
			if (hex && !labelD)
				digits += c;
			previous = c;
		}
		return digits;
	}

	// Reads a size such as "1,024 kB": without the unit and the blanks "1,024" is left, and the
	// comma counts as a thousands separator, so the result is 1024, still in kB. Text that is no
	// number, an empty field or another unit such as "MB" throws; the memory and disk getters
	// catch that and return false.
	Poco::UInt64 kiloBytes(const std::string& field)
	{
		std::string text = field;
		Poco::replaceInPlace(text, std::string("kB"), std::string());
		return Poco::NumberParser::parseUnsigned64(Poco::trim(text), ',');
	}

	std::vector<std::string> fields(const std::string& text, const char* separators)
	{
		return ParseHelper().splitString(text, separators, true);
	}

	// A missing file reads as empty text and is no failure, so a board without the file still gets
	// its node.
	std::string textOfFile(const std::string& path)
	{
		std::string text;
		if (Poco::File(path).exists())
			SystemFiles::readText(path, text, __FILE__);
		return text;
	}

	// Writes a document that is one named value, for the entries of VALUE_NODES, which have no
	// node class with a markup() of its own.
	void singleValue(const Options& options, Poco::Net::HTTPServerResponse& response, MarkupFactory::BaseType base,
		const char* name, const std::string& value)
	{
		DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
		{
			writer.markup(base, name, value, true, false, BACNET_DT_NULL, true);
		});
	}
}

namespace
{
	using Reader = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, std::string&);

	/// The nodes whose property is path segment 3: a plain GET of one property carries a single value.
	const std::pair<const char*, Reader> PROPERTY_NODES[] = {
		{"tovak-reboot", &TovakSystemGetHandlerHelper::markupTovakReboot},
		{"backup-database", &TovakSystemGetHandlerHelper::markupBackupDatabase},
		{"tovak-daemon-restart", &TovakSystemGetHandlerHelper::markupTovakDaemonRestart},
		{"ow-daemon-restart", &TovakSystemGetHandlerHelper::markupOWDaemonRestart},
		{"bacnet-setup-restart", &TovakSystemGetHandlerHelper::markupBACnetRestart},
		{"memory-usage", &TovakSystemGetHandlerHelper::markupMemoryUsage},
		{"disk-usage", &TovakSystemGetHandlerHelper::markupDiskUsage},
		{"cpu-usage", &TovakSystemGetHandlerHelper::markupCpuUsage},
		{"http-setup", &TovakSystemGetHandlerHelper::markupHttpSetup},
		{"http-certificate", &TovakSystemGetHandlerHelper::markupHTTPCertificate},
		{"watchdog-setup", &TovakSystemGetHandlerHelper::markupWatchdogSetup},
	};

	using LogReader = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);

	/// The nodes that are one value each.
	const char* const VALUE_NODES[] = {"uid", "hostname", "is-in-safe-mode"};

	/// The log collections, whose id is path segment 4 and property segment 5.
	const std::pair<const char*, LogReader> LOG_READERS[] = {
		{"logs", &TovakSystemLogHelper::markupLogs}, {"log-defs", &TovakSystemLogHelper::markupDefs},
		{"log-params", &TovakSystemLogHelper::markupParams}, {"log-systems", &TovakSystemLogHelper::markupSystems},
	};

	/// The LoRaWAN network server's lists and files.
	const char* const LORAWAN_NODES[] = {
		"service-lorawan-gateways", "service-lorawan-devices", "service-lorawan-profiles", "service-lorawan-settables",
		"service-lorawan-datarates", "service-lorawan-datarate-offsets", "service-lorawan-regions",
		"service-lorawan-server-json", "service-lorawan-decoders",
	};

	// A segment beyond the end reads as empty, so callers need no length check first. For
	// /bacnetws/tovak-system there are two segments, and piece(segments, 2) is empty: that selects
	// the area itself.
	std::string piece(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}
}

// Chooses the reader by path segment 2. Branches that send their reply themselves return at once;
// the others leave their reader's result in written, and the end of the method sends "not found"
// for false. Each request must get exactly one reply, so a new branch has to follow one of the two
// ways.
void TovakSystemGetHandlerHelper::dispatch(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::vector<std::string>& segments)
{
	const bool plain = options.alt == "plain";
	const std::string node = piece(segments, 2);
	// These two names fit the nodes of PROPERTY_NODES. For the services segment 3 is the service
	// and segment 4 its property, for the logs segment 3 is the collection and segment 4 the row,
	// and for the LoRaWAN lists segment 3 is the row key and segment 4 the property.
	std::string property = piece(segments, 3);
	std::string id = piece(segments, 4);
	bool written = false;
	if (node.empty())
	{
		// The area is a composition of nodes, and plain text can carry only a single value.
		if (plain)
		{
			Errors::sendErrorNotRepresentable(options, response);
			return;
		}
		written = markupTovakSystem(options, response);
	}
	else if (std::find(std::begin(VALUE_NODES), std::end(VALUE_NODES), node) != std::end(VALUE_NODES)
		&& !property.empty())
	{
		// A single value has no child.
		Errors::sendDataNotFound(options, response);
		return;
	}
	else if (node == "uid")
		written = markupUID(options, response);
	else if (node == "hostname")
		written = markupHostname(options, response);
	else if (node == "is-in-safe-mode")
		written = markupIsInSafeMode(options, response);
	else if (std::find(std::begin(LORAWAN_NODES), std::end(LORAWAN_NODES), node) != std::end(LORAWAN_NODES))
	{
		// The row key is path segment 3 and the property segment 4.
		dispatchLoRaWAN(options, response, node, property, id);
		return;
	}
	else
	{
		// Stays null for a name that the table lacks. "logs" and "services" are such names too, so
		// both must be recognised before a null reader is taken for an unknown node.
		Reader reader = nullptr;
		for (const auto& entry : PROPERTY_NODES)
		{
			if (node == entry.first)
				reader = entry.second;
		}
		if (node == "logs")
		{
			const auto logs = std::find_if(std::begin(LOG_READERS), std::end(LOG_READERS),
				[&](const std::pair<const char*, LogReader>& entry) { return property == entry.first; });
			// No collection was named, or an unknown one. The log area's own listing is given only
			// when segment 3 is empty and nothing follows it; an empty segment 3 with a further
			// segment behind it is not found.
			if (logs == std::end(LOG_READERS))
			{
				// The log area lists its four collections: any other name below it is none of them.
				if (!property.empty() || segments.size() > 4)
					Errors::sendDataNotFound(options, response);
				else if (plain)
					Errors::sendErrorNotRepresentable(options, response);
				else if (!TovakSystemLogHelper::markupRoot(options, response))
					Errors::sendDataNotFound(options, response);
				return;
			}
			// A collection, its row and the row's member: a segment beyond names no child.
			if (segments.size() > 6)
				Errors::sendDataNotFound(options, response);
			// Plain text needs a row: its value or its values, one a line.
			else if (plain && id.empty())
				Errors::sendErrorNotRepresentable(options, response);
			else if (!logs->second(options, response, id, piece(segments, 5)))
				Errors::sendDataNotFound(options, response);
			return;
		}
		// The services take one segment more than the other nodes. With the two leading segments,
		// "services", a service and its property make 5, while "memory-usage" and its property
		// make 4.
		const bool services = node == "services";
		if (!reader && !services)
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		// A node and its property, or the services, a service and its property: a segment beyond names no child.
		if (segments.size() > (services ? 5u : 4u))
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		// One value needs its property named: segment 4 for the services, segment 3 elsewhere.
		const bool single = services ? !id.empty() : !property.empty();
		// Checked after the path's length, so that a path that names nothing is answered as not
		// found in plain text too.
		if (plain && !single)
		{
			Errors::sendErrorNotRepresentable(options, response);
			return;
		}
		// The arguments look swapped but are not: for the services, property holds the service's
		// id and id holds the property's name.
		written = services ? markupServices(options, response, property, id) : reader(options, response, property);
	}
	// A reader that returns false must not have sent anything, since the error reply is sent here.
	// One that has sent an error of its own, as readStateNode() does for an unknown state, returns
	// true.
	if (!written)
		Errors::sendDataNotFound(options, response);
}

// Gathers the nodes of the area into one document. The getters' results are not tested: one that
// returns false leaves what it set, such as "Failed retrieving.", and the rest of the area is
// still shown. Only an exception outside the three board states makes the whole read fail.
bool TovakSystemGetHandlerHelper::markupTovakSystem(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	TovakSystem node;
	node.properties.isInSafeMode = BaseHandlerHelper::safeMode;
	try
	{
		getTovakReboot(node.properties.reboot);
		getTovakDaemonRestart(node.properties.tovakDaemonRestart);
		getOWDaemonRestart(node.properties.owDaemonRestart);
		getBACnetRestart(node.properties.bacnetRestart);
		// A state that its script does not report stays out of the whole area's read, as its zeros.
		for (const std::function<void()>& state : std::initializer_list<std::function<void()>>{
				[&] { getMemoryUsage(node.properties.memoryUsage); }, [&] { getDiskUsage(node.properties.diskUsage); },
				[&] { getCpuUsage(node.properties.cpuUsage); }})
		{
			// Each state has a try of its own, so that unknown memory does not keep the disk and
			// the CPU from being read.
			try
			{
				state();
			}
			catch (const Poco::RuntimeException&)
			{
			}
		}
		Database::getTovakSystemHTTPSetup(node.properties.httpSetup);
		getHTTPCertificate(node.properties.httpCertificate);
	}
	catch (const std::exception&)
	{
		return false;
	}
	DocumentReply::write(options, response, false, [&](MarkupFactory& writer) { node.markup(writer, false, true); });
	return true;
}

bool TovakSystemGetHandlerHelper::markupUID(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	try
	{
		std::string digits;
		std::ifstream cid(SystemFiles::path("/sys/block/mmcblk0/device/cid"));
		// The card's id is preferred, and the DMI table is asked only when the file can not be
		// opened. A file that opens but holds too few digits does not lead to the DMI table: the
		// length check below refuses it.
		if (cid)
			digits = unitIdDigits(cid);
		else
		{
			// The fallback takes the first line with "UUID" in it and looks no further;
			// unitIdDigits() steps over the label on that line.
			std::istringstream dmi(Support::runProgram({"dmidecode", "-t", "system"}));
			std::string line;
			while (std::getline(dmi, line))
			{
				if (line.find("UUID") == std::string::npos)
					continue;
				std::istringstream uuid(line);
				digits = unitIdDigits(uuid);
				break;
			}
		}
		// A partial id is never given out: fewer than 32 digits, or no UUID line at all, count as
		// no id. The 32 digits make 16 octets.
		if (digits.size() != 32)
			return false;
		ZT::Utility::OctetBuffer bytes;
		bytes.setHexString(digits);
		singleValue(options, response, MarkupFactory::BASE_STRING, "uid", static_cast<std::string>(bytes));
		return true;
	}
	catch (const std::exception&)
	{
		return false;
	}
}

bool TovakSystemGetHandlerHelper::markupHostname(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	// A board without the file (or with an empty one) goes by the name the kernel was given.
	std::string text;
	const std::string file = SystemFiles::path("/etc/hostname");
	if (Poco::File(file).exists())
		SystemFiles::readText(file, text, __FILE__);
	// The file's text normally ends with a line feed, which is no part of the name. A file with
	// nothing but a line feed thus counts as empty, and the kernel's name is used.
	std::string name = Support::withoutLineFeeds(text);
	// Zeroed, and filled to one byte less than its size, so that the name ends with a null even
	// when gethostname() cuts it short. When that call fails too, the reply carries an empty name.
	char kernelName[256] = {};
	if (name.empty() && ::gethostname(kernelName, sizeof(kernelName) - 1) == 0)
		name = kernelName;
	singleValue(options, response, MarkupFactory::BASE_STRING, "hostname", name);
	return true;
}

bool TovakSystemGetHandlerHelper::markupIsInSafeMode(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	singleValue(options, response, MarkupFactory::BASE_UNSIGNED, "is-in-safe-mode", BaseHandlerHelper::safeMode ? "1" : "0");
	return true;
}

bool TovakSystemGetHandlerHelper::markupHttpSetup(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	// An unknown property is refused here, before the database is read.
	if (!Entity::RowWrapper::hasPath(Entity::TkHttp::descriptor(), property))
		return false;
	Entity::TkHttp row(false);
	Database::getTovakSystemHTTPSetup(row);
	return writeNode(options, response, row, property);
}

// Fills the node from the files below ssl in the scripts directory: the subject from the
// certificate request, the extension from the OpenSSL configuration. A missing file leaves its
// member empty and is no failure; an exception from openssl or from reading gives false.
bool TovakSystemGetHandlerHelper::getHTTPCertificate(TovakSystemHTTPCertificate& node)
{
	try
	{
		node.properties.csrInfo.clear();
		const std::string request = SystemFiles::scriptsPath("ssl/tovakserverIP.csr");
		if (Poco::File(request).exists())
		{
			std::istringstream text(Support::runProgram({"openssl", "req", "-in", request, "-noout", "-text"}));
			std::string line;
			while (std::getline(text, line))
			{
				// OpenSSL writes the subject as "CN=" or, from version 1.1 on, as "CN = ".
				if (line.find("CN=") != std::string::npos || line.find("CN = ") != std::string::npos)
				{
					// The whole trimmed line is kept, not just the common name, and only the first
					// line that matches.
					node.properties.csrInfo = Poco::trim(line);
					break;
				}
			}
		}
		// This member asks for a new certificate when it is written, so there is nothing to report
		// when it is read.
		node.properties.createSelfSigned.clear();
		// The extension is the full text of the configuration file, not a part of it.
		node.properties.extension = textOfFile(SystemFiles::scriptsPath("ssl/openssl.cnf"));
		return true;
	}
	catch (const std::exception&)
	{
		return false;
	}
}

bool TovakSystemGetHandlerHelper::markupHTTPCertificate(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readNode<TovakSystemHTTPCertificate>(options, response, &getHTTPCertificate, property);
}

bool TovakSystemGetHandlerHelper::getTovakReboot(TovakSystemReboot& node)
{
	// The flag is an action and not a state: a read gives false, whatever was written before.
	node.properties.reboot = false;
	return true;
}

bool TovakSystemGetHandlerHelper::markupTovakReboot(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readNode<TovakSystemReboot>(options, response, &getTovakReboot, property);
}

// The node type has to be named here: the compiler could not deduce it from a lambda. Once it is
// named, the lambda, which captures nothing, converts to the function pointer that readNode()
// takes.
bool TovakSystemGetHandlerHelper::markupBackupDatabase(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	// The node the root lists, as a backup is asked for: no file named, the action flag 0.
	return readNode<TovakSystemBackupDatabase>(options, response, [](TovakSystemBackupDatabase&) { return true; },
		property);
}

bool TovakSystemGetHandlerHelper::getTovakDaemonRestart(TovakSystemTovakDaemonRestart& node)
{
	try
	{
		const std::string state = Support::withoutLineFeeds(
			Support::runProgram({"bash", SystemFiles::scriptsPath("general/zt_base_functions.sh"), "isTovakDaemonRunning"}));
		// Only the exact output "true" counts as running; an empty output or any other text reads
		// as not running.
		node.properties.running = state == "true";
		node.properties.runningMessage = node.properties.running ? "Tovak is running." : "Tovak is not running.";
		return true;
	}
	catch (const std::exception&)
	{
		// The members are set on failure as well, because markupTovakSystem() ignores the result
		// and shows them. A read of this node alone goes through readNode(), which turns the false
		// into "not found".
		node.properties.running = false;
		node.properties.runningMessage = "Failed retrieving.";
		return false;
	}
}

bool TovakSystemGetHandlerHelper::getOWDaemonRestart(TovakSystemOWDaemonRestart& node)
{
	try
	{
		std::istringstream status(Support::runProgram({SystemFiles::path(Support::INIT_OWSERVER), "status"}));
		std::string line;
		std::string running;
		while (std::getline(status, line))
		{
			// Only the lines about running matter; anything else that the script prints is left
			// out of the judgement below.
			if (line.find("running") != std::string::npos)
				running += line + "\n";
		}
		running = Support::withoutLineFeeds(running);
		// No line about running counts as failed, and so does the separate word "failed!". A
		// status such as "owserver is not running ... failed!" therefore leads on to the question
		// to the bus server, and only when that does not answer either is the server reported as
		// not running.
		bool failed = running.empty();
		const Poco::StringTokenizer words(running, " ");
		for (const std::string& word : words)
			failed = failed || word == "failed!";
		// The init script knows only the server it starts itself; the one the 1-Wire bus uses may have been
		// started otherwise or run elsewhere, and it runs when it answers there.
		if (failed)
			failed = !OWFSGetHandlerHelper::busServerAnswers();
		node.properties.running = !failed;
		node.properties.runningMessage = failed ? "owserver is not running." : "owserver is running.";
		return true;
	}
	catch (const std::exception&)
	{
		node.properties.running = false;
		node.properties.runningMessage = "Failed retrieving.";
		return false;
	}
}

bool TovakSystemGetHandlerHelper::getBACnetRestart(TovakSystemBACnetRestart& node)
{
	// A save that is open reads 1 until it is completed; the completion is an action and always reads 0.
	node.properties.prepareSave = BACnetPutHandlerHelper::isSaveOpen() ? 1 : 0;
	node.properties.saveCompleted = 0;
	// "prepare-lorawan-server" is not set here: the node keeps the value it was constructed with.
	return true;
}

bool TovakSystemGetHandlerHelper::markupTovakDaemonRestart(const Options& options,
	Poco::Net::HTTPServerResponse& response, std::string& property)
{
	return readNode<TovakSystemTovakDaemonRestart>(options, response, &getTovakDaemonRestart, property);
}

bool TovakSystemGetHandlerHelper::markupOWDaemonRestart(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readNode<TovakSystemOWDaemonRestart>(options, response, &getOWDaemonRestart, property);
}

bool TovakSystemGetHandlerHelper::markupBACnetRestart(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readNode<TovakSystemBACnetRestart>(options, response, &getBACnetRestart, property);
}

// Has three outcomes, which callers must keep apart: true for a node that was filled, false for
// output that can not be read, and a Poco::RuntimeException when the script reported no memory.
// readStateNode() answers the last as unavailable.
bool TovakSystemGetHandlerHelper::getMemoryUsage(TovakSystemMemoryUsage& node)
{
	const std::string output = Support::runScript("general/zt_check_memory_states.sh");
	bool memory = false;
	try
	{
		for (const std::string& line : fields(output, "\n"))
		{
			// A line is a name, the total, the used and the free size: "mem;2048 kB;512 kB;1536
			// kB" gives 2048, 512 and 1536. One line with fewer than four fields makes the whole
			// read fail.
			const std::vector<std::string> values = fields(line, ";");
			if (values.size() < 4)
				return false;
			TovakSystemMemoryUsage::Properties& p = node.properties;
			if (values[0] == "mem")
			{
				p.memoryTotal = kiloBytes(values[1]);
				p.memoryUsed = kiloBytes(values[2]);
				p.memoryFree = kiloBytes(values[3]);
				memory = true;
			}
			else if (values[0] == "swap")
			{
				// Swap is optional: without this line its three members keep their values, and the
				// read still succeeds.
				p.swapTotal = kiloBytes(values[1]);
				p.swapUsed = kiloBytes(values[2]);
				p.swapFree = kiloBytes(values[3]);
			}
		}
	}
	catch (const std::exception&)
	{
		return false;
	}
	// This must stay outside the try block above, whose catch would turn the exception into a
	// plain false, and so an unknown state into "not found".
	if (!memory)
		throw Poco::RuntimeException("zt_check_memory_states.sh reported no memory: the state is not known");
	return true;
}

// Works as getMemoryUsage() does, with the same three outcomes, but must find the root file system
// among the lines.
bool TovakSystemGetHandlerHelper::getDiskUsage(TovakSystemDiskUsage& node)
{
	const std::string output = Support::runScript("general/zt_check_disk_states.sh");
	bool root = false;
	try
	{
		for (const std::string& line : fields(output, "\n"))
		{
			const std::vector<std::string> values = fields(line, ";");
			if (values.size() < 6)
				return false;
			// The sixth field is the mount point. "/dev/root;1000;400;600;40;/" is taken and gives
			// 1000, 400 and 600, while a line that ends in "/boot" is passed over. The fifth field
			// is not used.
			if (values[5] != "/")
				continue;
			node.properties.rootfsTotal = kiloBytes(values[1]);
			node.properties.rootfsUsed = kiloBytes(values[2]);
			node.properties.rootfsFree = kiloBytes(values[3]);
			root = true;
		}
	}
	catch (const std::exception&)
	{
		return false;
	}
	if (!root)
		throw Poco::RuntimeException("zt_check_disk_states.sh reported no root file system: the state is not known");
	return true;
}

bool TovakSystemGetHandlerHelper::getCpuUsage(TovakSystemCpuUsage& node)
{
	// The output is read as one record and not split into lines, so a line feed at its end stays
	// in the last field until trim() drops it.
	const std::vector<std::string> values = fields(Support::runScript("general/zt_check_cpu_states.sh"), ";");
	if (values.size() < 5)
		return false;
	std::string uptime = values[0];
	// From "up 3 days" the text "3 days" is left. The uptime and the three loads stay text, so
	// nothing here fails on a number's form.
	Poco::replaceInPlace(uptime, std::string("up"), std::string());
	node.properties.uptime = Poco::trim(uptime);
	// Field 1 is skipped: the loads are fields 2 to 4, which is why at least five fields are
	// needed.
	node.properties.loadLastMinute = Poco::trim(values[2]);
	node.properties.loadLastFiveMinutes = Poco::trim(values[3]);
	node.properties.loadLast15Minutes = Poco::trim(values[4]);
	return true;
}

bool TovakSystemGetHandlerHelper::markupMemoryUsage(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readStateNode<TovakSystemMemoryUsage>(options, response, &getMemoryUsage, property);
}

bool TovakSystemGetHandlerHelper::markupDiskUsage(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readStateNode<TovakSystemDiskUsage>(options, response, &getDiskUsage, property);
}

bool TovakSystemGetHandlerHelper::markupCpuUsage(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	return readStateNode<TovakSystemCpuUsage>(options, response, &getCpuUsage, property);
}

bool TovakSystemGetHandlerHelper::markupServices(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Entity::TkService> rows;
	Database::getAllServices(rows, options.filter);
	return Support::writeRows(options, response, rows, id, property);
}

bool TovakSystemGetHandlerHelper::markupModules(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& id)
{
	std::vector<Entity::TkModule> rows;
	// The request's filter is not passed on here, unlike for the services and the start-up
	// modules.
	Database::getAllModules(rows, std::string());
	return Support::writeRows(options, response, rows, id, std::string());
}

bool TovakSystemGetHandlerHelper::markupStartupModules(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& id)
{
	std::vector<Entity::TkStartupModule> rows;
	Database::getAllStartupModules(rows, options.filter);
	return Support::writeRows(options, response, rows, id, std::string());
}

bool TovakSystemGetHandlerHelper::markupModulesRoot(const Options&, Poco::Net::HTTPServerResponse&)
{
	return true;
}

bool TovakSystemGetHandlerHelper::markupWatchdogSetup(const Options& options, Poco::Net::HTTPServerResponse& response,
	std::string& property)
{
	// Points into WATCHDOG_SETTINGS at the one setting asked for; null means that all are wanted,
	// or that the name is unknown. The next check tells these two apart by the property being
	// empty.
	const Support::WatchdogSetting* only = nullptr;
	for (const Support::WatchdogSetting& setting : Support::WATCHDOG_SETTINGS)
	{
		if (property == setting.property)
			only = &setting;
	}
	if (!property.empty() && !only)
		return false;
	// All values are read before the reply is begun, so an exception while reading can not leave a
	// half-written document. The pointers stay valid because they refer to the elements of
	// WATCHDOG_SETTINGS itself and not to copies.
	std::vector<std::pair<const Support::WatchdogSetting*, std::string>> values;
	for (const Support::WatchdogSetting& setting : Support::WATCHDOG_SETTINGS)
	{
		if (!only || only == &setting)
			values.emplace_back(&setting, Support::readWatchdogSetting(setting));
	}
	DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
	{
		// The settings' comments go out only when the request asked for metadata.
		const bool metadata = !writer._metadataCategories.empty();
		// The composition is opened only when all settings are written, and the same condition has
		// to close it below. A single setting is the document itself.
		if (!only)
			writer.markup(MarkupFactory::BASE_COMPOSITION, std::string(), std::string(), false, false, BACNET_DT_NULL, true);
		for (const auto& value : values)
		{
			// A setting without a value is written as null, not as an empty string. The name is
			// given only inside the composition; a setting read alone carries none.
			writer.markup(value.second.empty() ? MarkupFactory::BASE_NULL : MarkupFactory::BASE_STRING,
				only ? std::string() : std::string(value.first->property), value.second, true, false, BACNET_DT_NULL,
				only != nullptr, metadata ? value.first->comment : std::string());
		}
		if (!only)
			writer.closeOpenMarkup();
	});
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
