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
#include "WS/SoftwareWatchdogUnit.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include "ZT_Utility/ConvertIt.h"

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
	std::string segment(const std::vector<std::string>& pieces, std::size_t index)
	{
		return index < pieces.size() ? pieces[index] : std::string();
	}

	/// The nodes whose property is the fourth segment; the value of a longer path comes from the body.
	const char* const NODES_OF_THREE[] = {
		"tovak-reboot", "tovak-daemon-restart", "ow-daemon-restart", "tovak-daemon-restart-safe-mode",
		"backup-database", "bacnet-setup-restart", "http-certificate", "http-setup", "modules", "watchdog-setup", "logs",
		"lorawan-open-database", "lorawan-close-database", "backup-tovak-lorawan-server-database",
	};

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
			if (_open == 0 || std::chrono::steady_clock::now() >= _until)
				_open = 0;
			++_open;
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
}

void PutHandler::updateTovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> pieces = segments(path);
	const std::size_t n = pieces.size();
	if (n < 3)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const std::string node = pieces[2];
	const std::size_t threshold = isOneOf(node, std::begin(NODES_OF_THREE), std::end(NODES_OF_THREE)) ? 3 : 4;
	std::string value;
	if (n > threshold && !WriteSupport::propertyValue(options, requestBody, value))
	{
		Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options));
		return;
	}
	const bool json = options.alt == "json";
	const bool xml = options.alt == "xml";
	const bool plain = options.alt == "plain";
	const std::string s3 = segment(pieces, 3);
	const auto done = [&] { replyWritten(response, [&](GetHandler& reader) { reader.tovakSystem(path, query, response); }); };
	const auto notParsed = [&] { Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options)); };

	if (node == "http-setup")
	{
		Web::TkHttp row(false);
		if (n == 3 && (json || xml))
		{
			if (!(json ? Web::TkHttp::parseJSON(requestBody, row) : Web::TkHttp::parseXML(requestBody, row)))
				return notParsed();
		}
		else if (n >= 4)
		{
			if (!Web::TkHttp::propertyMapper(row, s3, value))
				return Errors::sendErrorWriteFailed(options, response);
		}
		else
			return done();
		// The listeners start from these settings at the next start: a write that leaves settings
		// which cannot run them is refused now, taken together with what is stored. Stored settings
		// that could not run them already do not hold up a write that changes nothing of that.
		Web::TkHttp stored(false);
		Database::getTovakSystemHTTPSetup(stored);
		Web::TkHttp settings(false);
		settings.copyBaseStuff(stored);
		for (int column = 1; column < static_cast<int>(Web::TkHttp::_colNames.size()); ++column)
		{
			const Poco::Dynamic::Var written = row.getValidBindingVar(column);
			if (!written.isEmpty())
				settings.setVar(column, written, false);
		}
		const std::string refusal = Web::TkHttp::refusal(settings);
		if (!refusal.empty() && refusal != Web::TkHttp::refusal(stored))
			return Errors::sendErrorBadValueFormat(options, response, refusal);
		if (!Database::updateTovakSystemHTTPSetup(row))
			return Errors::sendErrorWriteFailed(options, response);
		return done();
	}
	if (node == "logs")
	{
		if (n == 4 && plain && s3 == "logs-clear" && value == "1")
		{
			if (!Database::updateTovakSystemClearLogs())
				return Errors::sendErrorWriteFailed(options, response);
		}
		else if (n >= 5 && (json || xml) && s3 == "log-systems")
		{
			Web::LgLogSystem row(false);
			bool ok = false;
			if (n == 5)
			{
				if (!(json ? Web::LgLogSystem::parseJSON(requestBody, row) : Web::LgLogSystem::parseXML(requestBody, row)))
					return notParsed();
				ok = true;
			}
			else
				ok = Web::LgLogSystem::propertyMapper(row, pieces[5], value);
			if (!ok || !Database::updateTovakSystemLogSystem(row, ZT::Utility::ConvertIt::getInt(pieces[4], nullptr)))
				return Errors::sendErrorWriteFailed(options, response);
		}
		return done();
	}
	if (node == "services")
	{
		serviceAction(pieces, value, response);
		return;
	}
	if (isOneOf(node, std::begin(LORAWAN_ROWS), std::end(LORAWAN_ROWS)))
		return TovakSystemLoRaWANWrites::update(options, requestBody, pieces, value, response, done);
	if (node == "tovak-reboot")
	{
		bool reboot = n >= 4 && s3 == "reboot" && value == "1";
		if (n == 3 && json)
		{
			Helper::RebootBody body{false, TovakSystemReboot()};
			Helper::processTovakRebootJSON(requestBody, body);
			if (!std::get<0>(body))
				return notParsed();
			reboot = std::get<1>(body).properties.reboot;
		}
		if (!reboot)
			return done();
		response.setKeepAlive(false);
		Errors::sendNoContentMessage(options, response);
		Support::runProgram({"reboot"});
		return;
	}
	if (node == "tovak-daemon-restart" || node == "tovak-daemon-restart-safe-mode")
	{
		bool restart = n >= 4 && s3 == "restart" && value == "1";
		if (n == 3 && json)
		{
			Helper::TovakRestartBody body{false, TovakSystemTovakDaemonRestart()};
			Helper::processTovakDaemonRestartJSON(requestBody, body);
			if (!std::get<0>(body))
				return notParsed();
			restart = std::get<1>(body).properties.restart;
		}
		if (!restart)
			return done();
		Errors::sendNoContentMessage(options, response);
		{
			Poco::Mutex::ScopedLock lock(SystemFiles::lock());
			FileTransaction::writeFile(SystemFiles::path(Support::STACK_ARGS_FILE),
				node == "tovak-daemon-restart" ? "args=\n" : "args=-s\n");
		}
		try
		{
			BaseHandlerHelper::staticServerSocket.close();
		}
		catch (const Poco::Exception&)
		{
			// Only the HTTPS listener runs.
		}
		Support::runProgram({SystemFiles::path(Support::INIT_TOVAK), "stop"});
		return;
	}
	if (node == "ow-daemon-restart")
	{
		bool restart = n >= 4 && s3 == "restart" && value == "1";
		if (n == 3 && json)
		{
			Helper::OWRestartBody body{false, TovakSystemOWDaemonRestart()};
			Helper::processOWDaemonRestartJSON(requestBody, body);
			if (!std::get<0>(body))
				return notParsed();
			restart = std::get<1>(body).properties.restart;
		}
		if (restart)
			Support::runProgram({SystemFiles::path(Support::INIT_OWSERVER), "restart"});
		return done();
	}
	if (node == "bacnet-setup-restart")
	{
		saveBracket(pieces, value, response);
		return;
	}
	if (node == "backup-database" || node == "backup-tovak-lorawan-server-database")
	{
		// A backup is asked for by the whole node: its flag and its file together. A property alone or a
		// plain body asks for nothing that could be done, and is not answered as done.
		if (n != 3 || !(json || xml))
			return Errors::sendErrorBadMethod(options, response, "A backup is asked for by its whole node in JSON or XML");
		Helper::BackupBody body{false, TovakSystemBackupDatabase()};
		if (json)
			Helper::backupDatabaseJSON(requestBody, body);
		else
			Helper::backupDatabaseXML(requestBody, body);
		if (!std::get<0>(body))
			return notParsed();
		const TovakSystemBackupDatabase::Properties& asked = std::get<1>(body).properties;
		if (!asked.backup)
			return done();
		const std::string target = backupTarget(asked.pathAndFile);
		if (target.empty() || !Database::isBackupPathAllowed(target))
			return Errors::sendErrorBadValueFormat(options, response, "A backup is named by a file name alone");
		if (!createBackupFile(target))
			return Errors::sendErrorWriteFailed(options, response);
		const bool copied = node == "backup-database" ? Database::backup(target) : Database::backupTovakLorawanServer(target);
		if (!copied)
		{
			Poco::File(target).remove();
			return Errors::sendErrorWriteFailed(options, response);
		}
		// The GET side serves no node at the backup paths: a backup is answered 204, read back or not.
		return Errors::sendNoContentMessage(options, response);
	}
	if (node == "http-certificate")
	{
		TovakSystemHTTPCertificate certificate;
		if (n == 3 && json)
		{
			Helper::CertificateBody body{false, certificate};
			Helper::processHttpCertificateJSON(requestBody, body);
			if (!std::get<0>(body))
				return notParsed();
			certificate = std::get<1>(body);
		}
		else if (n >= 4 && s3 == "create-self-signed")
			certificate.properties.createSelfSigned = value;
		else if (n >= 4 && s3 == "extension")
			certificate.properties.extension = value;
		const std::string& subject = certificate.properties.createSelfSigned;
		const std::string& extension = certificate.properties.extension;
		if ((!subject.empty() && !isCertificateSubject(subject)) || (!extension.empty() && !isExtensionText(extension)))
			return Errors::sendErrorBadValueFormat(options, response, "Not a certificate subject or extension");
		std::lock_guard<std::mutex> lock(certificateMutex());
		if (!subject.empty())
		{
			// A certificate that was not made (the script missing or failing) is a failed write.
			std::string output;
			if (TulLinuxCommandsNetwork().runProgram({SystemFiles::scriptsPath("ssl/zt_create_self_signed_for_ip.sh"),
					subject}, output) != 0)
				return Errors::sendErrorWriteFailed(options, response);
		}
		if (!extension.empty())
			FileTransaction::writeFile(SystemFiles::scriptsPath("ssl/openssl.cnf"), extension + "\n");
		return done();
	}
	if (node == "watchdog-setup")
	{
		std::string texts[3];
		if (n == 3 && (json || xml))
		{
			Helper::WatchdogBody body{false, "", "", ""};
			if (json)
				Helper::processWatchdogSetupJSON(requestBody, body);
			else
				Helper::processWatchdogSetupXML(requestBody, body);
			if (!std::get<0>(body))
				return notParsed();
			texts[0] = std::get<1>(body);
			texts[1] = std::get<2>(body);
			texts[2] = std::get<3>(body);
		}
		else if (n >= 4)
		{
			for (std::size_t i = 0; i < 3; ++i)
			{
				if (s3 == Support::WATCHDOG_SETTINGS[i].property)
					texts[i] = value;
			}
		}
		// Every value is checked before the first file changes.
		for (const std::string& text : texts)
		{
			if (!text.empty() && !SoftwareWatchdogUnit::isTimeSpan(text))
				return notParsed();
		}
		for (std::size_t i = 0; i < 3; ++i)
		{
			if (!texts[i].empty())
				Support::writeWatchdogSetting(Support::WATCHDOG_SETTINGS[i], texts[i]);
		}
		return done();
	}
	if (node == "lorawan-open-database")
	{
		if (s3 == "open" && value == "1")
		{
			if (!BaseHandlerHelper::requestLoRaWANDatabase())
			{
				std::string detail = "Cannot open LoRaWAN Server database.";
				return Errors::sendErrorBadMethod(options, response, detail);
			}
			return Errors::sendNoContentMessage(options, response);
		}
		return done();
	}
	if (node == "lorawan-close-database")
	{
		if (s3 == "close" && value == "1")
		{
			Errors::sendNoContentMessage(options, response);
			BaseHandlerHelper::releaseLoRaWANDatabase();
			return;
		}
		return done();
	}
	Errors::sendBadPathSyntax(options, response);
}

void PutHandler::saveBracket(const std::vector<std::string>& pieces, const std::string& value,
	Poco::Net::HTTPServerResponse& response)
{
	TovakSystemBACnetRestart::Properties asked;
	if (pieces.size() == 3 && options.alt == "json")
	{
		Helper::BACnetRestartBody body{false, TovakSystemBACnetRestart()};
		Helper::processBACnetRestartJSON(requestBody, body);
		if (!std::get<0>(body))
		{
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
			return;
		}
		asked = std::get<1>(body).properties;
	}
	else if (pieces.size() >= 4)
	{
		const int number = value == "1" ? 1 : value == "2" ? 2 : 0;
		if (pieces[3] == "prepare-save")
			asked.prepareSave = number;
		else if (pieces[3] == "save-completed")
			asked.saveCompleted = number;
		else if (pieces[3] == "prepare-lorawan-server")
			asked.prepareLoRaWANServer = number == 1 ? 1 : 0;
	}
	const bool bracket = asked.prepareSave == 1 || asked.prepareSave == 2 || asked.saveCompleted == 1
		|| asked.saveCompleted == 2 || asked.prepareLoRaWANServer == 1;
	if (bracket && !saveOwner().admits(requestClient))
	{
		std::string detail = "The configuration save is open for another client";
		Errors::sendErrorBadMethod(options, response, detail);
		return;
	}
	std::string result = "0";
	BACnetPutHandlerHelper helper;
	if (asked.prepareSave == 1 || asked.prepareSave == 2)
	{
		helper.prepareSave(asked.prepareSave == 2, result);
		saveOwner().opened(requestClient);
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
		TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();
	}
	if (asked.prepareLoRaWANServer == 1)
		TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result);
	sendText(response, result);
}

void PutHandler::serviceAction(const std::vector<std::string>& pieces, const std::string& value,
	Poco::Net::HTTPServerResponse& response)
{
	const std::size_t n = pieces.size();
	if (n < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const std::string action = segment(pieces, 4);
	const bool one = value == "1";
	const bool isAction = options.alt == "plain" && n >= 5
		&& (((action == "call-read-config" || action == "call-install" || action == "call-start" || action == "call-stop"
			|| action == "call-restart" || action == "call-status" || action == "call-enable" || action == "call-disable") && one)
			|| action == "call-save-config" || (action == "call-log" && !value.empty()));
	if (!isAction)
	{
		// The service rows come with the controller's software: their command lines run as root, so no
		// request may change them.
		Errors::sendErrorNotWritable(options, response);
		return;
	}
	Web::TkService row(false);
	const int id = ZT::Utility::ConvertIt::getInt(pieces[3], nullptr);
	Database::getService(id, row);
	if (id < 1 || row.getPK() != id)
	{
		sendText(response, "");
		return;
	}
	std::string output;
	const auto runStored = [&](const std::string& line)
	{
		const std::vector<std::string> words = commandWords(line);
		if (!words.empty())
			output = Support::runProgram(words);
	};
	const auto systemctl = [&](const char* verb)
	{
		const std::string unit = row.getServiceName();
		if (!unit.empty())
			output = Support::runProgram({"systemctl", verb, unit});
	};
	const unsigned int type = row.getType();
	if (action == "call-read-config" || action == "call-save-config")
	{
		const std::string file = configFileOf(row);
		if (file.empty())
		{
			Errors::sendErrorWriteFailed(options, response);
			return;
		}
		if (action == "call-read-config")
			SystemFiles::readText(file, output, __FILE__);
		else
		{
			Poco::Mutex::ScopedLock lock(SystemFiles::lock());
			const std::string backup = backupTarget(backupNameOf(row.getConfigFile()));
			if (Poco::File(file).exists())
			{
				if (backup.empty())
				{
					Errors::sendErrorWriteFailed(options, response);
					return;
				}
				Poco::File(file).copyTo(backup, Poco::File::OPT_FAIL_ON_OVERWRITE);
			}
			FileTransaction transaction;
			transaction.add(file, value + "\n", true);
			transaction.commit();
		}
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
	sendText(response, output);
}

void PostHandler::insertTovakSystem(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> pieces = segments(path);
	const std::string node = segment(pieces, 2);
	if (node == "services")
		Errors::sendErrorNotWritable(options, response);
	else if (node == "service-lorawan-devices" || node == "service-lorawan-profiles" || node == "service-lorawan-settables")
		TovakSystemLoRaWANWrites::insert(options, requestBody, pieces, response, [&](const std::string& key,
			const Web::RowWrapper::Keys& relations, const Database::Keys& assigned)
			{ replyCreated(requestHost, path, key, relations, assigned, response); });
	else
		Errors::sendBadPathSyntax(options, response);
}

void DeleteHandler::deleteTovakSystem(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> pieces = segments(path);
	const std::string node = segment(pieces, 2);
	if (pieces.size() >= 4 && node == "services")
		Errors::sendErrorNotWritable(options, response);
	else if (pieces.size() >= 4 && isOneOf(node, std::begin(LORAWAN_ROWS), std::end(LORAWAN_ROWS)))
		TovakSystemLoRaWANWrites::remove(options, pieces, response);
	else
		Errors::sendBadPathSyntax(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
