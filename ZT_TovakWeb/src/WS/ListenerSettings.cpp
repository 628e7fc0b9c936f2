//
// ListenerSettings.cpp
//

#include "WS/ListenerSettings.h"

#include "Entities/TkHttp.h"
#include "WS/AuthorizationServer.h"
#include "WS/BACnetWS/Db/DatabaseSupport.h"
#include "WS/TlsMaterial.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "ZT_TovakWeb/WS/WebServer.h"

#include <Poco/File.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ZT {
namespace TovakWeb {

using Entity::TkHttp;

namespace
{
	// Checks listener settings, opens sockets and a TLS context from them, and keeps a fallback
	// copy in the database. refusal() lays a write over the stored row and runs problems() on
	// both; problems() probes ports through bind() and loads the key and certificate through
	// serverContext(), so that a check meets the errors a start would meet. keepWorking() writes
	// row 1 of tk_http_working, from which lastWorking() and restoreMissingRow() read. listening()
	// has to report the ports the server holds before a write is checked: problems() skips them,
	// since probing them would fail on the server's own sockets.
	const int VERIFICATION_DEPTH = 9;
	// Index 0 is the plain listener's port, 1 the secure one's; 0 stands for none and matches no
	// port that problems() compares. Atomic, so that listening() and problems() can run on
	// different threads without a lock.
	std::atomic<Poco::UInt16> ownPorts[2] = {0, 0};

	/// The file's text when it is a regular file of a size that a key or certificate may have.
	bool readPemFile(const std::string& path, std::string& text)
	{
		const std::size_t MAX_PEM = 1024 * 1024;
		try
		{
			Poco::File file(path);
			// The empty path is tested first because Poco::File asserts a non-empty path in
			// exists(). A file of exactly 1048576 bytes still passes.
			if (path.empty() || !file.exists() || !file.isFile() || file.getSize() > MAX_PEM)
				return false;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
		std::ifstream in(path, std::ios::binary);
		std::ostringstream content;
		content << in.rdbuf();
		text = content.str();
		// A file that cannot be opened leaves the stream failed and gives false. An empty file
		// sets the fail bit of content only, so it gives true with an empty text, which the
		// caller's PEM test has to judge.
		return static_cast<bool>(in);
	}

	template <class T>
	T valueOf(const TkHttp& row, int column, T none)
	{
		try
		{
			// A null and a value that raises a Poco exception on reading both become none, so an
			// empty port column reads as 0 and is then reported as out of range.
			const Poco::Nullable<T> value = row.getNullableVar<T>(column);
			return value.isNull() ? none : value.value();
		}
		catch (const Poco::Exception&)
		{
			return none;
		}
	}

	/// Binds the port as the listeners bind theirs (their address, without sharing it), or says why not.
	std::string bindFailure(Poco::UInt16 port)
	{
		try
		{
			Poco::Net::ServerSocket probe;
			// bind() also throws when the address variable holds no IP literal, so that mistake
			// shows up here as a bind failure of the port.
			ListenerSettings::bind(probe, port);
			probe.listen(1);
			probe.close();
			return std::string();
		}
		catch (const Poco::Exception& e)
		{
			// An empty result means success to the caller, so an exception without a message has
			// to give its display text instead.
			return e.message().empty() ? e.displayText() : e.message();
		}
	}
}

const char* const ListenerSettings::ADDRESS_VARIABLE = "TOVAK_WEB_ADDRESS";
const Poco::UInt16 ListenerSettings::SEED_HTTP_PORT = 8080;
const Poco::UInt16 ListenerSettings::SEED_HTTPS_PORT = 8443;

Poco::Net::SocketAddress ListenerSettings::listenAddress(Poco::UInt16 port)
{
	const char* named = std::getenv(ADDRESS_VARIABLE);
	if (!named || !*named)
		return Poco::Net::SocketAddress(Poco::Net::IPAddress(), port);
	// A literal only: a host name would be looked up, and its answer could name any address.
	Poco::Net::IPAddress address;
	if (!Poco::Net::IPAddress::tryParse(named, address))
	{
		// POCO takes the IPv6 wildcard (all zeros, however it is written) for a failed parse.
		in6_addr wildcard;
		if (::inet_pton(AF_INET6, named, &wildcard) != 1 || !IN6_IS_ADDR_UNSPECIFIED(&wildcard))
			throw Poco::InvalidArgumentException(std::string(ADDRESS_VARIABLE) + " holds no IP address");
		address = Poco::Net::IPAddress::wildcard(Poco::Net::IPAddress::IPv6);
	}
	return Poco::Net::SocketAddress(address, port);
}

void ListenerSettings::bind(Poco::Net::ServerSocket& socket, Poco::UInt16 port)
{
	// Without SO_REUSEPORT: a port that another process listens on is a failure to report, not a port to
	// share with it.
	const Poco::Net::SocketAddress address = listenAddress(port);
	// The first flag, address reuse, lets a restarted server bind while old connections of the
	// port are still in TIME_WAIT.
	if (address.family() == Poco::Net::SocketAddress::IPv6)
		socket.bind6(address, true, false, false);
	else
		socket.bind(address, true, false);
}

Poco::UInt16 ListenerSettings::portOf(const TkHttp& settings, int column)
{
	// Read wider than a port, so that the range test sees the real number: 65616 gives 0 here,
	// while a plain cast to 16 bits would make it port 80.
	const long long port = valueOf<long long>(settings, column, 0);
	return port >= 1 && port <= 65535 ? static_cast<Poco::UInt16>(port) : 0;
}

bool ListenerSettings::isOn(const TkHttp& settings, int column)
{
	return valueOf<long long>(settings, column, 0) != 0;
}

Poco::AutoPtr<Poco::Net::Context> ListenerSettings::serverContext(const std::string& keyFile, const std::string& certificateFile)
{
	// The texts first: an encrypted key would have the TLS layer ask for its pass phrase on the console.
	std::string text;
	if (!readPemFile(keyFile, text) || !TlsMaterial::isPrivateKeyPem(text))
		throw Poco::InvalidArgumentException("the private key file does not exist or holds no key");
	if (!readPemFile(certificateFile, text) || !TlsMaterial::isCertificatePem(text))
		throw Poco::InvalidArgumentException("the certificate file does not exist or holds no certificate");
	Poco::Net::Context::Ptr context;
	try
	{
		// VERIFY_NONE on a server means that clients are not asked for a certificate, so no CA
		// location is given and the default CAs stay unloaded.
		context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile, certificateFile, "",
			Poco::Net::Context::VERIFY_NONE, VERIFICATION_DEPTH, false, WebServer::SERVER_CIPHER_LIST);
	}
	catch (const Poco::Exception&)
	{
		// OpenSSL keeps its errors in a queue per thread; one left behind could be taken for the
		// failure of a later TLS call on this thread.
		ERR_clear_error();
		throw Poco::InvalidArgumentException("the TLS layer does not load the private key and the certificate");
	}
	// A key loaded before a certificate of another key is dropped without a word: the context would then
	// fail every handshake.
	if (SSL_CTX_check_private_key(context->sslContext()) != 1)
	{
		ERR_clear_error();
		throw Poco::InvalidArgumentException("the private key is not the key of the certificate");
	}
	context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
	context->preferServerCiphers();
	return context;
}

std::vector<std::string> ListenerSettings::problems(const TkHttp& settings)
{
	std::vector<std::string> found;
	const long long httpPort = valueOf<long long>(settings, TkHttp::_COL_HTTP_PORT, 0);
	const long long httpsPort = valueOf<long long>(settings, TkHttp::_COL_HTTPS_PORT, 0);
	const bool http = isOn(settings, TkHttp::_COL_USE_HTTP);
	const bool https = isOn(settings, TkHttp::_COL_USE_HTTPS);
	// Both ports must be in range even when their listener is off: HTTP on 8080 with an empty
	// HTTPS port, read as 0, is a problem. The comparison comes second, so two empty ports give
	// one message and not two.
	if (httpPort < 1 || httpPort > 65535 || httpsPort < 1 || httpsPort > 65535)
		found.push_back("a port is outside 1 to 65535");
	else if (httpPort == httpsPort)
		found.push_back("HTTP and HTTPS need ports of their own");
	if (!http && !https)
		found.push_back("at least one listener must be on");
	struct Listener
	{
		bool on;
		bool secure;
		long long port;
		const char* name;
	};
	for (const Listener& listener : {Listener{http, false, httpPort, "HTTP"}, Listener{https, true, httpsPort, "HTTPS"}})
	{
		// The range is tested again before the cast below, which would otherwise have 65616 probed
		// as port 80.
		if (!listener.on || listener.port < 1 || listener.port > 65535)
			continue;
		const Poco::UInt16 port = static_cast<Poco::UInt16>(listener.port);
		// Each port is compared with both slots, so a write may swap the listeners' ports, 8080
		// for 8443 and back, while the server holds both.
		if (port == ownPorts[0] || port == ownPorts[1])
			continue;
		const std::string failure = bindFailure(port);
		if (!failure.empty())
			found.push_back(std::string("the ") + listener.name + " port " + std::to_string(port) + " cannot be bound ("
				+ failure + ")");
	}
	const std::string key = valueOf<std::string>(settings, TkHttp::_COL_SSL_PRIVATE_KEY_FILE, "");
	const std::string certificate = valueOf<std::string>(settings, TkHttp::_COL_SSL_CERTIFICATE_FILE, "");
	if (https || !key.empty() || !certificate.empty())
	{
		try
		{
			// The context is dropped at once; what counts is whether building it throws, and the
			// exception's message becomes the problem's text.
			serverContext(key, certificate);
		}
		catch (const Poco::Exception& e)
		{
			found.push_back(e.message());
		}
	}
	// The token endpoint issues tokens over TLS alone: without an issuer elsewhere, a controller without its
	// HTTPS listener lets nobody log in after its next start.
	if (http && !https && !AuthorizationServer::isExternalServerEnabled())
		found.push_back("tokens are issued over HTTPS only: without the HTTPS listener nobody can log in");
	return found;
}

std::string ListenerSettings::refusal(const TkHttp& written)
{
	TkHttp stored(false);
	BACnetWS::Database::getTovakSystemHTTPSetup(stored);
	TkHttp settings(false);
	settings.copyBaseStuff(stored);
	for (int column = 1; column < static_cast<int>(TkHttp::_colNames.size()); ++column)
	{
		const Poco::Dynamic::Var value = written.getValidBindingVar(column);
		// An empty value means that the write does not set the column, so the stored value stays:
		// a write of the HTTP port alone is still checked against the stored HTTPS port and files.
		if (!value.isEmpty())
			settings.setVar(column, value, false);
	}
	const std::vector<std::string> before = problems(stored);
	for (const std::string& problem : problems(settings))
	{
		// Problems are matched by their whole text, which for a failed bind includes the port. If
		// stored port 80 cannot be bound, keeping it passes, but changing it to 81 that cannot be
		// bound either is a new problem and is refused.
		if (std::find(before.begin(), before.end(), problem) == before.end())
			return problem;
	}
	return std::string();
}

void ListenerSettings::listening(bool secure, Poco::UInt16 port)
{
	ownPorts[secure ? 1 : 0] = port;
}

bool ListenerSettings::lastWorking(TkHttp& settings)
{
	using namespace Poco::Data::Keywords;
	int useHttp = 0;
	int httpPort = 0;
	int useHttps = 0;
	int httpsPort = 0;
	std::string key;
	std::string certificate;
	std::size_t rows = 0;
	const bool read = BACnetWS::DatabaseSupport::guarded(__FILE__, __LINE__, [&]
	{
		const BACnetWS::DatabaseSupport::SessionPtr session = BACnetWS::DatabaseSupport::mainSession();
		Poco::Data::Statement statement(*session);
		statement << "SELECT use_http, http_port, use_https, https_port, ssl_private_key_file, ssl_certificate_file "
			"FROM tk_http_working WHERE id_tk_http_working=1", into(useHttp), into(httpPort), into(useHttps),
			into(httpsPort), into(key), into(certificate);
		rows = statement.execute();
	});
	// The caller's record is filled only after the row has been read, so a false result leaves it
	// untouched.
	if (!read || rows != 1)
		return false;
	fill(settings, useHttp != 0, httpPort, useHttps != 0, httpsPort, key, certificate);
	return true;
}

void ListenerSettings::asInstalled(TkHttp& settings)
{
	// With HTTPS off and both file names empty, problems() skips the key and certificate check for
	// these settings.
	fill(settings, true, SEED_HTTP_PORT, false, SEED_HTTPS_PORT, std::string(), std::string());
}

void ListenerSettings::fill(TkHttp& settings, bool useHttp, int httpPort, bool useHttps, int httpsPort,
	const std::string& key, const std::string& certificate)
{
	settings.setVar(TkHttp::_COL_ID_TK_HTTP, 1, false);
	settings.setVar(TkHttp::_COL_USE_HTTP, useHttp, false);
	settings.setVar(TkHttp::_COL_HTTP_PORT, httpPort, false);
	settings.setVar(TkHttp::_COL_USE_HTTPS, useHttps, false);
	settings.setVar(TkHttp::_COL_HTTPS_PORT, httpsPort, false);
	settings.setVar(TkHttp::_COL_SSL_PRIVATE_KEY_FILE, key, false);
	settings.setVar(TkHttp::_COL_SSL_CERTIFICATE_FILE, certificate, false);
	// tk_http_working has no column for the certificate case, so it is set to 0 whichever caller
	// supplies the other values.
	settings.setVar(TkHttp::_COL_CERTIFICATE_CASE, 0, false);
}

void ListenerSettings::keepWorking(const TkHttp& settings)
{
	// The fixed id 1 keeps the table at one row: the first call inserts it and later ones replace
	// it. The values after the SQL text must follow the order of the question marks, which start
	// at use_http.
	BACnetWS::DatabaseSupport::runStatement(BACnetWS::DatabaseSupport::mainSession,
		"INSERT OR REPLACE INTO tk_http_working (id_tk_http_working, use_http, http_port, use_https, https_port, "
		"ssl_private_key_file, ssl_certificate_file) VALUES (1, ?, ?, ?, ?, ?, ?)", __FILE__, __LINE__,
		isOn(settings, TkHttp::_COL_USE_HTTP) ? 1 : 0, static_cast<int>(portOf(settings, TkHttp::_COL_HTTP_PORT)),
		isOn(settings, TkHttp::_COL_USE_HTTPS) ? 1 : 0, static_cast<int>(portOf(settings, TkHttp::_COL_HTTPS_PORT)),
		valueOf<std::string>(settings, TkHttp::_COL_SSL_PRIVATE_KEY_FILE, ""),
		valueOf<std::string>(settings, TkHttp::_COL_SSL_CERTIFICATE_FILE, ""));
}

std::string ListenerSettings::restoreMissingRow()
{
	using namespace Poco::Data::Keywords;
	std::string restoredWith;
	const bool done = BACnetWS::DatabaseSupport::written(BACnetWS::DatabaseSupport::mainSession, __FILE__, __LINE__, [&]
	{
		const BACnetWS::DatabaseSupport::SessionPtr session = BACnetWS::DatabaseSupport::mainSession();
		int rows = 0;
		*session << "SELECT count(*) FROM tk_http WHERE id_tk_http=1", into(rows), now;
		// Leaving here keeps restoredWith empty, which tells the caller that nothing was put back.
		if (rows > 0)
			return;
		// The columns that the last working settings do not hold (the certificate case) take their defaults.
		Poco::Data::Statement fromWorking(*session);
		fromWorking << "INSERT INTO tk_http (id_tk_http, use_http, http_port, use_https, https_port, ssl_private_key_file,"
			" ssl_certificate_file) SELECT 1, use_http, http_port, use_https, https_port, ssl_private_key_file,"
			" ssl_certificate_file FROM tk_http_working WHERE id_tk_http_working=1";
		// INSERT from SELECT adds no row when no working settings are kept, so a count of 0 is
		// what selects the schema defaults.
		if (fromWorking.execute() > 0)
			restoredWith = "the last settings that worked";
		else
		{
			*session << "INSERT INTO tk_http (id_tk_http) VALUES (1)", now;
			restoredWith = "the values of a new database";
		}
	});
	// The text is set inside the work, before its outcome is known, so it is passed on only when
	// written() reports success.
	return done ? restoredWith : std::string();
}

} } // namespace ZT::TovakWeb
