//
// TovakSystemWrites.cpp
//
// The writes and actions of the system area below /bacnetws/tovak-system.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"

#include "WS/BACnetWS/System/TovakSystemLoRaWANWrites.h"
#include "WS/BACnetWS/System/TovakSystemSupport.h"
#include "WS/BACnetWS/Core/WriteSupport.h"
#include "Entities/LgLogSystem.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/ConfigValue.h"
#include "WS/ConstErrorTexts.h"
#include "WS/FileTransaction.h"
#include "WS/ListenerSettings.h"
#include "WS/SoftwareWatchdogUnit.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Web = ZT::TovakWeb::Entity;
namespace Support = TovakSystemSupport;
using Helper = TovakSystemPostHandlerHelper;

namespace
{
	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	const char* const LORAWAN_ROWS[] = {
		"service-lorawan-gateways", "service-lorawan-devices", "service-lorawan-profiles", "service-lorawan-settables",
	};

	bool isOneOf(const std::string& name, const char* const* first, const char* const* last)
	{
		for (; first != last; ++first)
		{
			if (name == *first)
				return true;
		}
		return false;
	}

	/// The argument of a new self-signed certificate names this board: an IP address or a host name, one word.
	bool isCertificateSubject(const std::string& text)
	{
		Poco::Net::IPAddress address;
		if (Poco::Net::IPAddress::tryParse(text, address))
			return true;
		if (text.empty() || text.size() > 253 || text[0] == '-' || text[0] == '.')
			return false;
		for (char c : text)
		{
			if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
				return false;
		}
		return true;
	}

	const std::size_t MAX_EXTENSION_SIZE = 8192;

	/// Whether the name is one that a section of X.509 v3 extensions holds: an extension, a general name or
	/// a policy or distribution point field (each optionally numbered, "IP.1"), a distinguished name's
	/// attribute (for a dirName section), or an object identifier in dotted form. OpenSSL's directives
	/// (".include", ".pragma") and the names of its own configuration ("openssl_conf") are none of them.
	bool isExtensionKey(const std::string& key)
	{
		static const std::set<std::string> names = {
			// Extensions.
			"basicConstraints", "keyUsage", "extendedKeyUsage", "subjectKeyIdentifier", "authorityKeyIdentifier",
			"subjectAltName", "issuerAltName", "authorityInfoAccess", "subjectInfoAccess", "crlDistributionPoints",
			"issuingDistributionPoint", "freshestCRL", "certificatePolicies", "policyConstraints", "policyMappings",
			"inhibitAnyPolicy", "nameConstraints", "noCheck", "tlsfeature", "nsComment", "nsCertType", "nsBaseUrl",
			"nsRevocationUrl", "nsCaRevocationUrl", "nsRenewalUrl", "nsCaPolicyUrl", "nsSslServerName",
			// General names, policies and distribution points in the sections that the extensions name.
			"email", "URI", "DNS", "RID", "IP", "dirName", "otherName", "policyIdentifier", "CPS", "userNotice",
			"explicitText", "organization", "noticeNumbers", "fullname", "relativename", "CRLissuer", "reasons",
			"permitted", "excluded",
			// The attributes of a distinguished name.
			"C", "ST", "L", "O", "OU", "CN", "emailAddress", "serialNumber", "title", "GN", "SN", "initials",
			"pseudonym", "DC", "UID", "name", "street", "postalCode"};
		if (key.empty())
			return false;
		if (std::isdigit(static_cast<unsigned char>(key[0])))
		{
			// An object identifier: numbers joined by single dots.
			bool dot = true;
			for (char c : key)
			{
				if (c == '.' ? dot : !std::isdigit(static_cast<unsigned char>(c)))
					return false;
				dot = c == '.';
			}
			return !dot && key.find('.') != std::string::npos;
		}
		const std::size_t dot = key.find('.');
		if (dot != std::string::npos)
		{
			const std::string number = key.substr(dot + 1);
			if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
				return false;
		}
		return names.count(key.substr(0, dot)) > 0;
	}

	/// The certificate extension file holds only OpenSSL configuration of X.509 v3 extensions: section headers,
	/// "name = value" lines whose name an extension section holds, blank lines and comments. No directive
	/// (".include", ".pragma"), no setting of OpenSSL itself ("openssl_conf"), no variable ("$"), no control
	/// character, so that the text can neither pull in another file, change how OpenSSL starts, nor read the
	/// environment.
	bool isExtensionText(const std::string& text)
	{
		if (text.size() > MAX_EXTENSION_SIZE)
			return false;
		std::istringstream lines(text);
		std::string line;
		while (std::getline(lines, line))
		{
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			for (char c : line)
			{
				if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f || c == '$')
					return false;
			}
			const std::string trimmed = Poco::trim(line);
			if (trimmed.empty() || trimmed[0] == '#')
				continue;
			if (trimmed[0] == '[')
			{
				if (trimmed.back() != ']')
					return false;
				for (char c : trimmed.substr(1, trimmed.size() - 2))
				{
					if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ' ' && c != '.')
						return false;
				}
				continue;
			}
			const std::size_t equals = trimmed.find('=');
			if (equals == std::string::npos || equals == 0)
				return false;
			if (!isExtensionKey(Poco::trim(trimmed.substr(0, equals))))
				return false;
		}
		return true;
	}

	std::mutex& certificateMutex()
	{
		static std::mutex mutex;
		return mutex;
	}

	/// The backup file that the body names: a bare file name, or a path of the backup directory itself. Empty
	/// for anything else.
	std::string backupTarget(const std::string& requested)
	{
		std::string directory = Database::backupDirectory;
		if (!directory.empty() && directory.back() != '/')
			directory += '/';
		const std::string name = requested.find('/') == std::string::npos ? requested
			: requested.compare(0, directory.size(), directory) == 0 ? requested.substr(directory.size()) : std::string();
		if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
			return std::string();
		return directory + name;
	}

	/// Creates the backup file, readable by the owner alone, and never over a file that is there.
	bool createBackupFile(const std::string& path)
	{
		const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fd < 0)
			return false;
		::close(fd);
		return true;
	}

	/// A stored command line as the words of an argument vector: the service rows run no shell.
	std::vector<std::string> commandWords(const std::string& line)
	{
		std::vector<std::string> words;
		const Poco::StringTokenizer tokens(line, " \t", Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
		words.assign(tokens.begin(), tokens.end());
		return words;
	}

	/// The board's configuration directories, below the system root, to which the service rows' configuration
	/// files are confined.
	const char* const CONFIG_DIRECTORIES[] = {"/etc/", "/opt/Ulvenor/"};

	/// The row's configuration file when it is a plain file (or not yet there) in a configuration directory,
	/// reached without a symbolic link or a "..": "" otherwise.
	std::string configFileOf(const Web::TkService& row)
	{
		const std::string stored = row.getConfigFile();
		if (stored.empty() || stored[0] != '/' || stored.find("/../") != std::string::npos
			|| stored.find("/./") != std::string::npos || stored.back() == '/')
			return std::string();
		bool inside = false;
		for (const char* directory : CONFIG_DIRECTORIES)
			inside = inside || stored.compare(0, std::strlen(directory), directory) == 0;
		if (!inside)
			return std::string();
		const std::string root = SystemFiles::path("");
		std::string walked = root;
		const Poco::StringTokenizer steps(stored, "/", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
		for (const std::string& step : steps)
		{
			walked += "/" + step;
			struct stat status;
			if (::lstat(walked.c_str(), &status) != 0)
				return walked.size() == root.size() + stored.size() ? walked : std::string();
			if (S_ISLNK(status.st_mode))
				return std::string();
		}
		struct stat status;
		return ::lstat(walked.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? walked : std::string();
	}

	std::string backupNameOf(const std::string& configFile)
	{
		std::string name = configFile;
		Poco::replaceInPlace(name, std::string("/"), std::string("_"));
		return name + "." + Poco::DateTimeFormatter::format(Poco::LocalDateTime(), "%Y%m%d%H%M%S");
	}

	/// A backup file of the configuration file that is not there yet: named by the second of the save, and
	/// numbered ("-1", "-2") when an earlier save of the same second has its name. Empty when none is free.
	std::string newBackupOf(const std::string& configFile)
	{
		const std::string first = backupTarget(backupNameOf(configFile));
		if (first.empty())
			return first;
		std::string backup = first;
		for (int number = 1; Poco::File(backup).exists(); ++number)
		{
			if (number > 100)
				return std::string();
			backup = first + "-" + std::to_string(number);
		}
		return backup;
	}

	/// A configuration save belongs to the client that opened it (its token, else its address) until it
	/// is completed or its time limit has run out: no other client completes it, nor opens one meanwhile.
	class SaveOwner
	{
	public:
		bool admits(const std::string& client)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			return _open == 0 || std::chrono::steady_clock::now() >= _until || client == _owner;
		}

		void opened(const std::string& client)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			// A second preparation of the same client joins its open save.
			_open = 1;
			_owner = client;
			_until = std::chrono::steady_clock::now() + BACnetPutHandlerHelper::saveHoldLimit();
		}

		void completed()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			if (_open > 0)
				--_open;
		}

	private:
		std::mutex _mutex;
		std::string _owner;
		unsigned int _open = 0;
		std::chrono::steady_clock::time_point _until;
	};

	SaveOwner& saveOwner()
	{
		static SaveOwner owner;
		return owner;
	}

}

bool MethodHandler::saveAdmits(const std::string& client)
{
	return saveOwner().admits(client);
}

namespace
{
	void sendText(Poco::Net::HTTPServerResponse& response, const std::string& text)
	{
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentType("text/plain");
		response.setContentLength(static_cast<std::streamsize>(text.size()));
		response.send() << text;
	}

	/// One PUT below /bacnetws/tovak-system: the request, the property value taken from its body, and how a
	/// write that succeeded is answered (204, or the read-back).
	struct SystemWrite
	{
		const Options& options;
		const std::string& body;
		const std::vector<std::string>& segments;
		const std::string& value;
		const std::string& owner;
		Poco::Net::HTTPServerResponse& response;
		std::function<void()> done;

		std::size_t n() const { return segments.size(); }
		std::string member() const { return segment(segments, 3); }
		bool json() const { return options.alt == "json"; }
		bool xml() const { return options.alt == "xml"; }
		void notParsed() const { Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options)); }
		void notFound() const { Errors::sendDataNotFound(options, response); }
		void writeFailed() const { Errors::sendErrorWriteFailed(options, response); }
		void writeFailed(const std::string& why) const { Errors::sendErrorWriteFailed(options, response, why); }

		/// Whether the board has the program; a node whose program it lacks is answered so.
		bool boardHas(const std::string& program) const
		{
			if (TulLinuxCommandsNetwork::available(program))
				return true;
			writeFailed(Poco::Path(program).getFileName() + " is not available on this board");
			return false;
		}
		/// Runs the program; one that did not do what was asked (not there, killed at its limit, ended with an
		/// error or a signal) is answered so, by its name and what became of it.
		bool ran(const std::vector<std::string>& words, std::string& output) const
		{
			const int status = Support::runProgram(words, output);
			if (TulLinuxCommandsNetwork::succeeded(status))
				return true;
			writeFailed(failureOf(words[0], status));
			return false;
		}

		static std::string failureOf(const std::string& program, int status)
		{
			return Poco::Path(program).getFileName() + " " + TulLinuxCommandsNetwork::failureText(program, status);
		}

		void refused(const std::string& why) const { Errors::sendErrorBadValueFormat(options, response, why); }
		void unsupported() const
		{
			std::string detail = ConstErrorTexts::UNSUPPORTED_REPRESENTATION_FORMAT;
			Errors::sendErrorBadMethod(options, response, detail);
		}

		/// Whether the path names one of the node's members, and nothing below it; answered 404 otherwise.
		bool names(std::initializer_list<const char*> members) const
		{
			if (n() == 4 && std::any_of(members.begin(), members.end(), [&](const char* m) { return member() == m; }))
				return true;
			notFound();
			return false;
		}

		/// The value of a flag member: "1" asks for the action, "0" for none; any other value is refused.
		bool flag(bool& on) const
		{
			if (value == "1" || value == "0")
			{
				on = value == "1";
				return true;
			}
			refused(ConstErrorTexts::NETWORKING_NOT_BOOLEAN2);
			return false;
		}
	};

	/// Whether the whole node is written in a representation that the node reads: JSON, and XML where xml
	/// is true; answered otherwise.
	bool wholeIn(const SystemWrite& w, bool xml)
	{
		if (w.json() || (xml && w.xml()))
			return true;
		w.unsupported();
		return false;
	}

	void writeHttpSetup(SystemWrite& w)
	{
		const std::size_t n = w.n();
		const std::string s3 = w.member();
		Web::TkHttp row(false);
		// A value that the row's check refused (a port beyond 65535, a switch of 2) is answered with the member
		// and why.
		if (n == 3 && (w.json() || w.xml()))
		{
			if (!(w.json() ? Web::TkHttp::parseJSON(w.body, row) : Web::TkHttp::parseXML(w.body, row)))
			{
				const std::string why = Web::RowWrapper::lastRefusal();
				return why.empty() ? w.notParsed() : w.refused(std::string(WriteSupport::notParsedText(w.options)) + ": " + why);
			}
		}
		else if (n >= 4)
		{
			if (!Web::TkHttp::propertyMapper(row, s3, w.value))
			{
				const std::string why = Web::RowWrapper::lastRefusal();
				return why.empty() ? w.writeFailed() : w.refused(why);
			}
		}
		else
			return w.unsupported();
		const std::string refusal = ListenerSettings::refusal(row);
		if (!refusal.empty())
			return w.refused(refusal);
		if (!Database::updateTovakSystemHTTPSetup(row))
			return w.writeFailed();
		return w.done();
	}

	/// A log system, whole (n = 5, JSON or XML) or its one writable property (n = 6), named by its key.
	void writeLogSystem(SystemWrite& w)
	{
		const std::size_t n = w.n();
		int key = 0;
		if (n < 5 || n > 6 || !Support::parseRowKey(w.segments[4], key))
			return w.notFound();
		Web::LgLogSystem row(false);
		if (n == 5)
		{
			if (!wholeIn(w, true))
				return;
			if (!(w.json() ? Web::LgLogSystem::parseJSON(w.body, row) : Web::LgLogSystem::parseXML(w.body, row)))
				return w.notParsed();
		}
		else
		{
			const std::vector<Web::PropertyDescriptor>& properties = Web::LgLogSystem::descriptor().properties;
			const auto property = std::find_if(properties.begin(), properties.end(),
				[&](const Web::PropertyDescriptor& p) { return w.segments[5] == p.name; });
			if (property == properties.end())
				return w.notFound();
			try
			{
				Web::RowWrapper::checkedValue(*property, w.value);
			}
			catch (const Poco::InvalidArgumentException& refusal)
			{
				return w.refused(refusal.message());
			}
			if (!Web::LgLogSystem::propertyMapper(row, w.segments[5], w.value))
				return w.writeFailed();
		}
		const WriteSupport::Outcome outcome = WriteSupport::stored(Database::updateTovakSystemLogSystem(row, key),
			WriteSupport::Outcome::WRITE_FAILED);
		if (outcome != WriteSupport::Outcome::DONE)
			return WriteSupport::answer(outcome, std::string(), w.options, w.response);
		w.done();
	}

	void writeLogs(SystemWrite& w)
	{
		if (w.n() >= 4 && w.member() == "log-systems")
			return writeLogSystem(w);
		bool clear = false;
		if (!w.names({"logs-clear"}) || !w.flag(clear))
			return;
		if (clear && !Database::updateTovakSystemClearLogs())
			return w.writeFailed();
		w.done();
	}

	void writeLoRaWANRow(SystemWrite& w)
	{
		TovakSystemLoRaWANWrites::update(w.options, w.body, w.segments, w.value, w.response, w.done);
	}

	void writeReboot(SystemWrite& w)
	{
		bool reboot = false;
		if (w.n() == 3)
		{
			if (!wholeIn(w, false))
				return;
			Helper::RebootBody body{false, TovakSystemReboot()};
			Helper::processTovakRebootJSON(w.body, body);
			if (!std::get<0>(body))
				return w.notParsed();
			reboot = std::get<1>(body).properties.reboot;
		}
		else if (!w.names({"reboot"}) || !w.flag(reboot))
			return;
		if (!reboot)
			return w.done();
		// The reboot program hands the request to the init system and returns: a board that does not go
		// down is told so.
		std::string output;
		if (!w.ran({"reboot"}, output))
			return;
		w.response.setKeepAlive(false);
		Errors::sendNoContentMessage(w.options, w.response);
	}

	/// The flag of a restart node: its member "restart", or its whole JSON body parsed by parse.
	template <class Body>
	bool restartAsked(SystemWrite& w, Body body, void (*parse)(const std::string&, Body&), bool& restart)
	{
		if (w.n() > 3)
			return w.names({"restart"}) && w.flag(restart);
		if (!wholeIn(w, false))
			return false;
		parse(w.body, body);
		if (!std::get<0>(body))
		{
			w.notParsed();
			return false;
		}
		restart = std::get<1>(body).properties.restart;
		return true;
	}

	void writeDaemonRestart(SystemWrite& w)
	{
		bool restart = false;
		if (!restartAsked(w, Helper::TovakRestartBody{false, TovakSystemTovakDaemonRestart()},
				&Helper::processTovakDaemonRestartJSON, restart))
			return;
		if (!restart)
			return w.done();
		const std::string initScript = SystemFiles::path(Support::INIT_TOVAK);
		if (!w.boardHas(initScript))
			return;
		// The init script hands the stop to the init system, which ends this process and starts it again
		// with the options of the arguments file; the answer follows the script. A stop that failed leaves
		// the daemon running as it was, listeners and next start's options included.
		const std::string argsFile = SystemFiles::path(Support::STACK_ARGS_FILE);
		std::string previous;
		const bool hadArgs = Poco::File(argsFile).exists() && SystemFiles::readText(argsFile, previous, __FILE__);
		try
		{
			Poco::Mutex::ScopedLock lock(SystemFiles::lock());
			FileTransaction::writeFile(argsFile, w.segments[2] == "tovak-daemon-restart" ? "args=\n" : "args=-s\n");
		}
		catch (const Poco::Exception& failed)
		{
			// Without its options the next start would not be the one asked for: the daemon is not stopped.
			return w.writeFailed("The options of the next start were not written (" + failed.displayText()
				+ "); the daemon was not stopped and runs on");
		}
		std::string output;
		const int status = Support::runProgram({initScript, "stop"}, output);
		// The stop may reach this process before the script has ended, and the stop ends the programs that
		// still run: the stop that was asked for is under way then.
		if (TulLinuxCommandsNetwork::succeeded(status) || ZT::Utility::ProgramRunner::stopping())
			return Errors::sendNoContentMessage(w.options, w.response);
		{
			Poco::Mutex::ScopedLock lock(SystemFiles::lock());
			if (hadArgs)
				FileTransaction::writeFile(argsFile, previous);
			else
				Poco::File(argsFile).remove();
		}
		TulLinuxCommandsNetwork::logFailure(initScript + " stop: the daemon was not stopped and runs on");
		w.writeFailed("The daemon was not stopped (" + Poco::Path(initScript).getFileName() + " stop failed); it runs on");
	}

	void writeOWRestart(SystemWrite& w)
	{
		bool restart = false;
		if (!restartAsked(w, Helper::OWRestartBody{false, TovakSystemOWDaemonRestart()},
				&Helper::processOWDaemonRestartJSON, restart))
			return;
		if (!restart)
			return w.done();
		const std::string initScript = SystemFiles::path(Support::INIT_OWSERVER);
		if (!w.boardHas(initScript))
			return;
		std::string output;
		if (!w.ran({initScript, "restart"}, output))
			return;
		w.done();
	}

	void writeSaveBracket(SystemWrite& w)
	{
		TovakSystemBACnetRestart::Properties asked;
		if (w.n() == 3)
		{
			if (!wholeIn(w, false))
				return;
			Helper::BACnetRestartBody body{false, TovakSystemBACnetRestart()};
			Helper::processBACnetRestartJSON(w.body, body);
			if (!std::get<0>(body))
				return w.refused(ConstErrorTexts::CAN_NOT_PARSE_JSON);
			asked = std::get<1>(body).properties;
		}
		else
		{
			if (!w.names({"prepare-save", "save-completed", "prepare-lorawan-server"}))
				return;
			const int number = w.value == "1" ? 1 : w.value == "2" ? 2 : 0;
			if (w.member() == "prepare-save")
				asked.prepareSave = number;
			else if (w.member() == "save-completed")
				asked.saveCompleted = number;
			else
				asked.prepareLoRaWANServer = number == 1 ? 1 : 0;
		}
		const bool bracket = asked.prepareSave == 1 || asked.prepareSave == 2 || asked.saveCompleted == 1
			|| asked.saveCompleted == 2 || asked.prepareLoRaWANServer == 1;
		if (bracket && !saveOwner().admits(w.owner))
		{
			std::string detail = "The configuration save is open for another client";
			Errors::sendErrorBadMethod(w.options, w.response, detail);
			return;
		}
		std::string result = "0";
		BACnetPutHandlerHelper helper;
		if (asked.prepareSave == 1 || asked.prepareSave == 2)
		{
			helper.prepareSave(asked.prepareSave == 2, result);
			saveOwner().opened(w.owner);
		}
		if (asked.saveCompleted == 1 || asked.saveCompleted == 2)
		{
			try
			{
				helper.saveCompleted(asked.saveCompleted == 2, result);
				saveOwner().completed();
			}
			catch (const Poco::InvalidAccessException&)
			{
				// No save was open (never prepared, or completed at the end of its time limit): nothing to commit.
				result = "0";
			}
			catch (const Poco::IOException&)
			{
				// The commit could not be made (a full disk): the save stays open, to be completed again.
				return w.writeFailed();
			}
			// The configuration is saved either way; a network server that does not run again is reported,
			// and its mark stays for the next start to start it.
			if (!TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted())
				return w.writeFailed("The LoRaWAN server was not started again after the save; the next start of "
					"the daemon starts it");
		}
		// A network server whose unit could not be asked or stopped is not ready for its save.
		if (asked.prepareLoRaWANServer == 1 && !TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result))
			return w.writeFailed();
		sendText(w.response, result);
	}

	void writeBackup(SystemWrite& w)
	{
		// A backup is asked for by the whole node: its flag and its file together. A property alone or a
		// plain body asks for nothing that could be done, and is not answered as done.
		if (w.n() != 3 || !(w.json() || w.xml()))
			return Errors::sendErrorBadMethod(w.options, w.response, "A backup is asked for by its whole node in JSON or XML");
		Helper::BackupBody body{false, TovakSystemBackupDatabase()};
		if (w.json())
			Helper::backupDatabaseJSON(w.body, body);
		else
			Helper::backupDatabaseXML(w.body, body);
		if (!std::get<0>(body))
			return w.notParsed();
		const TovakSystemBackupDatabase::Properties& asked = std::get<1>(body).properties;
		if (!asked.backup)
			return w.done();
		const std::string target = backupTarget(asked.pathAndFile);
		if (target.empty() || !Database::isBackupPathAllowed(target))
			return w.refused("A backup is named by a file name alone");
		// The save's writes are not stored yet: a copy made meanwhile would hold a configuration that is not
		// the one on disk.
		if (w.segments[2] == "backup-database" && BACnetPutHandlerHelper::isSaveOpen())
			return w.writeFailed("A configuration save is open: the database is backed up once the save is completed");
		if (!createBackupFile(target))
			return w.writeFailed();
		const bool copied = w.segments[2] == "backup-database" ? Database::backup(target) : Database::backupTovakLorawanServer(target);
		if (!copied)
		{
			Poco::File(target).remove();
			return w.writeFailed();
		}
		// The GET side serves no node at the backup paths: a backup is answered 204, read back or not.
		Errors::sendNoContentMessage(w.options, w.response);
	}

	void writeCertificate(SystemWrite& w)
	{
		TovakSystemHTTPCertificate certificate;
		if (w.n() == 3)
		{
			if (!wholeIn(w, false))
				return;
			Helper::CertificateBody body{false, certificate};
			Helper::processHttpCertificateJSON(w.body, body);
			if (!std::get<0>(body))
				return w.notParsed();
			certificate = std::get<1>(body);
		}
		else if (!w.names({"create-self-signed", "extension"}))
			return;
		else if (w.member() == "create-self-signed")
			certificate.properties.createSelfSigned = w.value;
		else
			certificate.properties.extension = w.value;
		const std::string& subject = certificate.properties.createSelfSigned;
		const std::string& extension = certificate.properties.extension;
		if ((!subject.empty() && !isCertificateSubject(subject)) || (!extension.empty() && !isExtensionText(extension)))
			return w.refused("Not a certificate subject or extension");
		std::lock_guard<std::mutex> lock(certificateMutex());
		if (!subject.empty())
		{
			// A certificate that was not made (the script missing, failing or killed) is a failed write.
			const std::string script = SystemFiles::scriptsPath("ssl/zt_create_self_signed_for_ip.sh");
			if (!w.boardHas(script))
				return;
			std::string output;
			if (!w.ran({script, subject}, output))
				return;
		}
		if (!extension.empty())
			FileTransaction::writeFile(SystemFiles::scriptsPath("ssl/openssl.cnf"), extension + "\n");
		w.done();
	}

	void writeWatchdog(SystemWrite& w)
	{
		std::string texts[3];
		if (w.n() == 3)
		{
			if (!wholeIn(w, true))
				return;
			Helper::WatchdogBody body{false, "", "", ""};
			if (w.json())
				Helper::processWatchdogSetupJSON(w.body, body);
			else
				Helper::processWatchdogSetupXML(w.body, body);
			if (!std::get<0>(body))
				return w.notParsed();
			texts[0] = std::get<1>(body);
			texts[1] = std::get<2>(body);
			texts[2] = std::get<3>(body);
		}
		else
		{
			if (!w.names({Support::WATCHDOG_SETTINGS[0].property, Support::WATCHDOG_SETTINGS[1].property,
					Support::WATCHDOG_SETTINGS[2].property}))
				return;
			for (std::size_t i = 0; i < 3; ++i)
			{
				if (w.member() == Support::WATCHDOG_SETTINGS[i].property)
					texts[i] = w.value;
			}
		}
		// Every value is checked before the first file changes, as what reads it takes it.
		for (std::size_t i = 0; i < 3; ++i)
		{
			if (!texts[i].empty() && !SoftwareWatchdogUnit::isTimeSpan(texts[i]))
				return w.notParsed();
			if (!texts[i].empty() && !Support::WATCHDOG_SETTINGS[i].served(texts[i]))
				return w.refused(std::string(Support::WATCHDOG_SETTINGS[i].property) + ": " + Support::WATCHDOG_SETTINGS[i].rule);
		}
		// The software watchdog first: systemd may not take it (its reload fails), and then nothing is changed.
		try
		{
			for (const std::size_t i : {2, 0, 1})
			{
				if (!texts[i].empty())
					Support::writeWatchdogSetting(Support::WATCHDOG_SETTINGS[i], texts[i]);
			}
		}
		catch (const Poco::RuntimeException& failure)
		{
			return w.writeFailed(failure.message());
		}
		w.done();
	}

	void writeOpenLoRaWAN(SystemWrite& w)
	{
		bool open = false;
		if (!w.names({"open"}) || !w.flag(open))
			return;
		if (!open)
			return w.done();
		if (!BaseHandlerHelper::requestLoRaWANDatabase())
			return Errors::sendErrorBadMethod(w.options, w.response, ConstErrorTexts::CANNOT_OPEN_LORAWAN_DATABASE);
		Errors::sendNoContentMessage(w.options, w.response);
	}

	void writeCloseLoRaWAN(SystemWrite& w)
	{
		bool close = false;
		if (!w.names({"close"}) || !w.flag(close))
			return;
		if (!close)
			return w.done();
		Errors::sendNoContentMessage(w.options, w.response);
		BaseHandlerHelper::releaseLoRaWANDatabase();
	}

	void writeServiceAction(SystemWrite& w);

	/// A node of the area: the segments after which a PUT's value comes from its body, and its write.
	struct SystemNode
	{
		const char* name;
		std::size_t threshold;
		void (*write)(SystemWrite& w);
	};

	const SystemNode SYSTEM_NODES[] = {
		{"http-setup", 3, &writeHttpSetup},
		{"logs", 3, &writeLogs},
		{"services", 4, &writeServiceAction},
		{"service-lorawan-gateways", 4, &writeLoRaWANRow},
		{"service-lorawan-devices", 4, &writeLoRaWANRow},
		{"service-lorawan-profiles", 4, &writeLoRaWANRow},
		{"service-lorawan-settables", 4, &writeLoRaWANRow},
		{"tovak-reboot", 3, &writeReboot},
		{"tovak-daemon-restart", 3, &writeDaemonRestart},
		{"tovak-daemon-restart-safe-mode", 3, &writeDaemonRestart},
		{"ow-daemon-restart", 3, &writeOWRestart},
		{"bacnet-setup-restart", 3, &writeSaveBracket},
		{"backup-database", 3, &writeBackup},
		{"backup-tovak-lorawan-server-database", 3, &writeBackup},
		{"http-certificate", 3, &writeCertificate},
		{"watchdog-setup", 3, &writeWatchdog},
		{"lorawan-open-database", 3, &writeOpenLoRaWAN},
		{"lorawan-close-database", 3, &writeCloseLoRaWAN},
	};

	void writeServiceAction(SystemWrite& w)
	{
		const std::vector<std::string>& segments = w.segments;
		const std::size_t n = segments.size();
		if (n < 4)
			return Errors::sendBadPathSyntax(w.options, w.response);
		const std::string action = segment(segments, 4);
		const std::string& value = w.value;
		const bool one = value == "1";
		const bool isAction = w.options.alt == "plain" && n >= 5
			&& (((action == "call-read-config" || action == "call-install" || action == "call-start" || action == "call-stop"
				|| action == "call-restart" || action == "call-status" || action == "call-enable" || action == "call-disable") && one)
				|| action == "call-save-config" || (action == "call-log" && !value.empty()));
		if (!isAction)
		{
			// The service rows come with the controller's software: their command lines run as root, so no
			// request may change them.
			return Errors::sendErrorNotWritable(w.options, w.response);
		}
		Web::TkService row(false);
		const int id = ZT::Utility::ConvertIt::getInt(segments[3], nullptr);
		Database::getService(id, row);
		if (id < 1 || row.getPK() != id)
			return w.notFound();
		std::string output;
		// A command that could not start, was killed at its limit or ended with an error did not do what
		// was asked. Only a status answers with its exit code (a stopped unit's), shown by what it printed.
		std::string failure;
		bool ranAny = false;
		const bool statusRead = action == "call-status";
		const auto run = [&](const std::vector<std::string>& words)
		{
			if (words.empty())
				return;
			ranAny = true;
			const int status = Support::runProgram(words, output);
			if (!(statusRead ? TulLinuxCommandsNetwork::ranToEnd(status) : TulLinuxCommandsNetwork::succeeded(status)))
				failure = SystemWrite::failureOf(words[0], status);
		};
		const auto runStored = [&](const std::string& line) { run(commandWords(line)); };
		const auto systemctl = [&](const char* verb)
		{
			const std::string unit = row.getServiceName();
			if (!unit.empty())
				run({"systemctl", verb, unit});
		};
		const unsigned int type = row.getType();
		if (action == "call-read-config" || action == "call-save-config")
		{
			const std::string file = configFileOf(row);
			if (file.empty())
				return w.writeFailed();
			if (action == "call-read-config")
			{
				SystemFiles::readText(file, output, __FILE__);
				return sendText(w.response, output);
			}
			try
			{
				Poco::Mutex::ScopedLock lock(SystemFiles::lock());
				if (Poco::File(file).exists())
				{
					const std::string backup = newBackupOf(row.getConfigFile());
					if (backup.empty())
						return w.writeFailed("The configuration file was not saved: no name is free for its backup");
					Poco::File(file).copyTo(backup, Poco::File::OPT_FAIL_ON_OVERWRITE);
				}
				FileTransaction transaction;
				transaction.add(file, value + "\n", true);
				transaction.commit();
			}
			catch (const Poco::Exception& failed)
			{
				return w.writeFailed("The configuration file was not saved: " + failed.displayText());
			}
			return w.done();
		}
		else if (action == "call-log")
			runStored(row.getLogCmd());
		else if (action == "call-install")
			runStored(row.getInstallCmd());
		else if (action == "call-start")
			type == 1 ? systemctl("start") : (type >= 2 && type <= 4) ? runStored(row.getStartCmd()) : void();
		else if (action == "call-stop")
			type == 1 ? systemctl("stop") : (type == 3 || type == 4) ? runStored(row.getStopCmd()) : void();
		else if (action == "call-restart")
			type == 1 ? systemctl("restart") : type == 4 ? runStored(row.getRestartCmd()) : void();
		else if (action == "call-status")
			type == 1 ? systemctl("status") : (type >= 2 && type <= 4) ? runStored(row.getStatusCmd()) : void();
		else if (action == "call-enable")
			type == 1 ? systemctl("enable") : type == 4 ? runStored(row.getEnableCmd()) : void();
		else if (action == "call-disable")
			type == 1 ? systemctl("disable") : type == 4 ? runStored(row.getDisableCmd()) : void();
		if (!failure.empty())
			return w.writeFailed(failure);
		if (!ranAny)
			return w.writeFailed("Service " + std::to_string(id) + " has no command for " + action + ": nothing was run");
		// What a command printed is its answer; one that printed nothing is answered as done, and only a log
		// or a status is read as what it printed, however short.
		if (output.empty() && !statusRead && action != "call-log")
			return w.done();
		sendText(w.response, output);
	}
}

void PutHandler::updateTovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 3)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const SystemNode* node = nullptr;
	for (const SystemNode& candidate : SYSTEM_NODES)
	{
		if (segments[2] == candidate.name)
			node = &candidate;
	}
	if (!node)
	{
		// A node that the area does not have ("modules" included) names nothing to write.
		Errors::sendDataNotFound(options, response);
		return;
	}
	std::string value;
	// Only a column of a row may be cleared by the empty value: an action or a setting of the board's files
	// written empty would be answered as done and change nothing.
	const bool takesEmpty = node->write == &writeHttpSetup || node->write == &writeLogs || node->write == &writeLoRaWANRow;
	if (segments.size() > node->threshold && (!WriteSupport::propertyValue(options, requestBody, value)
			|| (!takesEmpty && WriteSupport::isEmptyValue(options, requestBody))))
	{
		Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options));
		return;
	}
	SystemWrite write{options, requestBody, segments, value, requestClient, response,
		[&] { replyWritten(response, [&](GetHandler& reader) { reader.tovakSystem(path, query, response); }); }};
	node->write(write);
}

void PostHandler::insertTovakSystem(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string node = segment(segments, 2);
	if (node == "services")
		Errors::sendErrorNotWritable(options, response);
	else if (node == "service-lorawan-devices" || node == "service-lorawan-profiles" || node == "service-lorawan-settables")
		TovakSystemLoRaWANWrites::insert(options, requestBody, segments, response, [&](const std::string& key,
			const Web::RowWrapper::Keys& relations, const Database::Keys& assigned)
			{ replyCreated(requestHost, path, key, relations, assigned, response); });
	else
		Errors::sendBadPathSyntax(options, response);
}

void DeleteHandler::deleteTovakSystem(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string node = segment(segments, 2);
	if (segments.size() >= 4 && node == "services")
		Errors::sendErrorNotWritable(options, response);
	else if (segments.size() >= 4 && isOneOf(node, std::begin(LORAWAN_ROWS), std::end(LORAWAN_ROWS)))
		TovakSystemLoRaWANWrites::remove(options, segments, response);
	else
		Errors::sendBadPathSyntax(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
