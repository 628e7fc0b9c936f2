//
// Database.cpp
//
// The frame of the web service's SQL layer: sessions, the failure log, all-or-nothing writes, the
// backup, the clearing of the log and the base query of the property-in-object-type reads.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"
#include "WS/AuthCache.h"
#include "WS/ConstEnvironment.h"
#include "WS/SystemFiles.h"

#include "ZT_Utility/Data/DbUtil.h"
#include "ZT_Utility/EnvFilePath.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Statement.h>
#include <Poco/File.h>
#include <Poco/StringTokenizer.h>

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
using Poco::Data::Keywords::now;

namespace {

const unsigned int LOG_DEF_DATABASE_ERROR = 3040;
const std::string::size_type MAX_BACKUP_NAME_LENGTH = 128;
const char* const LORAWAN_SERVER_DB_NAME = "tovak-lorawan-server";
const char* const LORAWAN_SERVER_DB_EXTENSION = "db";

std::string sourcePath(const char* file)
{
	// From the library's directory on, the same on every build machine.
	const std::string path(file);
	const std::string::size_type start = path.rfind("ZT_TovakWeb/");
	return start == std::string::npos ? path : path.substr(start);
}

bool isBackupNameCharacter(char c)
{
	return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

} // namespace

// Support

namespace DatabaseSupport {

SessionPtr mainSession()
{
	if (!ZT::Utility::Data::pDB)
		throw std::runtime_error("The configuration database is not open");
	// Not owned: the daemon closes the main database only after the web server has stopped.
	return SessionPtr(SessionPtr(), ZT::Utility::Data::pDB);
}

SessionPtr loraWanSession()
{
	SessionPtr session = pDBLoRaWANServer.get();
	if (!session)
		throw std::runtime_error("The LoRaWAN server database is not open");
	return session;
}

void logFailure(const std::string& text, const char* file, int line)
{
	if (ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(ZT::Utility::Message2(LOG_DEF_DATABASE_ERROR, text, sourcePath(file), line));
}

void noteStorageFailure(const Poco::Exception& failure)
{
	if (ZT::Utility::Data::pDB)
		ZT::Utility::Data::pDB->failedForStorage(failure);
}

bool authSettingWritten(bool written)
{
	ZT::TovakWeb::AuthCache::shared().invalidate();
	return written;
}

std::vector<std::string> filterWords(const std::string& filter)
{
	const Poco::StringTokenizer words(filter, " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
	return std::vector<std::string>(words.begin(), words.end());
}

} // namespace DatabaseSupport

// Frame

Definitions Database::_definitions;
std::mutex Database::_definitionsMutex;
// Below the system root, as every board path.
std::string Database::backupDirectory(SystemFiles::path("/opt/Ulvenor/backup/"));

bool Database::backup(const std::string& path)
{
	bool copied = false;
	const bool ran = guarded(__FILE__, __LINE__, [&]
	{
		if (!isBackupPathAllowed(path))
			throw std::runtime_error("Backup refused: " + path + " names no file of " + backupDirectory);
		const SessionPtr session = mainSession();
		copied = ZT::Utility::Data::DbUtil::backupToFile(session.get(), path);
	});
	return ran && copied;
}

bool Database::backupTovakLorawanServer(const std::string& target)
{
	bool copied = false;
	const bool ran = guarded(__FILE__, __LINE__, [&]
	{
		const std::string source = ZT::Utility::EnvFilePath::makePath(ConstEnvironment::LORAWAN_SERVER_DB,
			LORAWAN_SERVER_DB_NAME, LORAWAN_SERVER_DB_EXTENSION).toString();
		if (!Poco::File(source).exists())
			return;
		if (!isBackupPathAllowed(target))
			throw std::runtime_error("Backup refused: " + target + " names no file of " + backupDirectory);

		// Held until the copy is done and a session of our own is closed again: no request closes the
		// session under the copy, nor opens a second one on the file meanwhile.
		std::lock_guard<std::mutex> lock(BaseHandlerHelper::loraWanSessionMutex);
		SessionPtr session = pDBLoRaWANServer.get();
		const bool ownedHere = !session;
		if (ownedHere)
		{
			Poco::Data::SQLite::Connector::registerConnector();
			session = std::make_shared<ZT::Utility::Data::TulDbSession>(Poco::Data::SQLite::Connector::KEY, source);
			pDBLoRaWANServer.reset(session);
		}
		struct CloseOwned
		{
			~CloseOwned()
			{
				if (owned)
					pDBLoRaWANServer.reset();
			}
			bool owned;
		} closeOwned{ownedHere};
		copied = ZT::Utility::Data::DbUtil::backupToFile(session.get(), target);
	});
	return ran && copied;
}

bool Database::isBackupPathAllowed(const std::string& path)
{
	std::string directory = backupDirectory;
	if (directory.empty())
		return false;
	if (directory.back() != '/')
		directory += '/';
	if (path.compare(0, directory.size(), directory) != 0)
		return false;

	const std::string name = path.substr(directory.size());
	if (name.empty() || name.size() > MAX_BACKUP_NAME_LENGTH || !std::isalnum(static_cast<unsigned char>(name[0])))
		return false;
	for (char c : name)
	{
		if (!isBackupNameCharacter(c))
			return false;
	}

	// An existing entry is overwritten only when it is a plain file: a link would carry the copy elsewhere.
	struct stat status;
	if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
		return false;
	return true;
}

bool Database::updateTovakSystemClearLogs()
{
	return written(mainSession, __FILE__, __LINE__, []
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement statement(*session);
		statement << "DELETE FROM lg_log", now;
	});
}

std::string Database::getBACnetConfigPropertiesInObjectTypeBaseQuery()
{
	return "SELECT po.id_bn_properties_in_object,po.id_bn_object_type,ot.name,po.id_bn_property_type,pt.name,"
		"po.optional,po.empty_allowed,po.id_bn_datatype,dt.name,po.tag,dt2.name,po.tag_structure,"
		"po.list_request_types,po.description,po.managed_internally,po.default_value,po.port_connect "
		"FROM bn_properties_in_object po,bn_object_type ot,bn_property_type pt,bn_datatype dt,bn_datatype dt2 "
		"WHERE po.id_bn_object_type=ot.id_bn_object_type AND po.id_bn_property_type=pt.id_bn_property_type "
		"AND po.id_bn_datatype=dt.id_bn_datatype AND po.tag=dt2.id_bn_datatype AND po.optional<16 "
		"AND ot.supported=1";
}

} } } // namespace ZT::TovakWeb::BACnetWS
