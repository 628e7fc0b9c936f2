//
// BaseHandlerHelper.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "WS/BACnetWS/Core/Options.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"
#include "WS/ConstEnvironment.h"
#include "WS/ParseHelper.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"
#include "ZT_BACnet/WS/TextEscaping.h"
#include "ZT_Utility/EnvFilePath.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <memory>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Holds the state the handlers share and the helpers they use around a reply: creating and
// finishing the markup writer, escaping text for JSON and XML, and managing the LoRaWAN database
// session. A writer from getMarkupFactoryPointer belongs to the caller, who ends it with
// flushAndDeleteMarkupFactoryPointer. The database session is shared under one mutex:
// requestLoRaWANDatabase opens it and counts the user, and releaseLoRaWANDatabase closes it with
// the last one unless a save is running.
Poco::NotificationQueue* BaseHandlerHelper::pQueueBACnetClient = nullptr;
Poco::NotificationQueue* BaseHandlerHelper::pQueueResponse = nullptr;
unsigned int BaseHandlerHelper::staticBacnetDeviceIdentiferSelf = 0;
bool BaseHandlerHelper::safeMode = false;
std::atomic<bool> BaseHandlerHelper::staticWebServerRunning(false);
Poco::Net::ServerSocket BaseHandlerHelper::staticServerSocket;
Poco::Net::ServerSocket BaseHandlerHelper::staticSecureServerSocket;
Poco::Event BaseHandlerHelper::staticEventStopWebServer(Poco::Event::EVENT_AUTORESET);
// Taken by the public database methods; the methods ending in Locked expect it to be held already,
// since locking a std::mutex twice in one thread is undefined.
std::mutex BaseHandlerHelper::loraWanSessionMutex;
// Successful requestLoRaWANDatabase calls not yet released.
int BaseHandlerHelper::requestsToOpenLoRaWANDatabase = 0;
// While true, neither closeLoRaWANDatabase nor releaseLoRaWANDatabase closes the session.
bool BaseHandlerHelper::isSavingLoRaWANServerEntities = false;
bool BaseHandlerHelper::wasLoRaWANServerRunning = false;

namespace
{
	// The order is fixed: getMetadata casts the index to MetadataCategory, so "cat-tags" at index
	// 2 becomes the enum value 2.
	const char* const METADATA_CATEGORIES[] = {
		"cat-all", "cat-types", "cat-tags", "cat-links", "cat-ui", "cat-doc", "cat-restrictions",
		"cat-encoding", "cat-mutability", "cat-change", "cat-extensions", "cat-value",
	};

	const std::string LORAWAN_DATABASE_NAME("tovak-lorawan-server");

	template <class Writer>
	MarkupFactory* makeWriter(const Options& options, std::ostream& out, bool resolveNames)
	{
		if (options.compress == "gzip" || options.compress == "zlib")
			return new Writer(out, options.deflateType, false, resolveNames);
		return new Writer(out, false, resolveNames);
	}

	int hexDigit(char c)
	{
		if (c >= '0' && c <= '9')
			return c - '0';
		if (c >= 'a' && c <= 'f')
			return c - 'a' + 10;
		if (c >= 'A' && c <= 'F')
			return c - 'A' + 10;
		return -1;
	}

	// Appends the code as one to three UTF-8 bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
	// AC.
	void appendUtf8(std::string& out, unsigned code)
	{
		if (code < 0x80)
			out += static_cast<char>(code);
		else if (code < 0x800)
		{
			out += static_cast<char>(0xC0 | (code >> 6));
			out += static_cast<char>(0x80 | (code & 0x3F));
		}
		else
		{
			out += static_cast<char>(0xE0 | (code >> 12));
			out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
			out += static_cast<char>(0x80 | (code & 0x3F));
		}
	}

	// Needs four hex digits starting at the given position: "00e9" gives 233. After a false
	// return, code may hold a partial value and must not be used.
	bool readHex4(const std::string& text, std::size_t at, unsigned& code)
	{
		if (at + 4 > text.size())
			return false;
		code = 0;
		for (std::size_t i = at; i < at + 4; ++i)
		{
			const int digit = hexDigit(text[i]);
			if (digit < 0)
				return false;
			code = code * 16 + static_cast<unsigned>(digit);
		}
		return true;
	}
}

BaseHandlerHelper::BaseHandlerHelper()
{
}

BaseHandlerHelper::~BaseHandlerHelper()
{
}

MarkupFactory* BaseHandlerHelper::getMarkupFactoryPointer(const Options& options, std::ostream& out, bool resolveNames)
{
	// Owns the writer until release, so an exception from header or getMetadata does not leak it.
	std::unique_ptr<MarkupFactory> writer;
	if (options.alt == "json")
		writer.reset(makeWriter<ZT::BACnet::WS::MarkupFactoryJSON>(options, out, resolveNames));
	else if (options.alt == "plain")
		writer.reset(makeWriter<ZT::BACnet::WS::MarkupFactoryPLAIN>(options, out, resolveNames));
	else
	{
		// XML is the fallback for any alt other than "json" and "plain", and the only format whose
		// header is written here.
		writer.reset(makeWriter<ZT::BACnet::WS::MarkupFactoryXML>(options, out, resolveNames));
		writer->header();
	}
	if (!options.metadata.empty())
		writer->_metadataCategories = getMetadata(options.metadata);
	return writer.release();
}

void BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(MarkupFactory* writer)
{
	// Takes ownership first, so the writer is deleted even when flush throws. The pointer must not
	// be null.
	std::unique_ptr<MarkupFactory> owned(writer);
	owned->flush();
}

std::vector<MarkupFactory::MetadataCategory> BaseHandlerHelper::getMetadata(const std::string& text)
{
	std::vector<MarkupFactory::MetadataCategory> categories;
	for (const std::string& piece : ParseHelper().splitString(text, ",", true))
	{
		// A piece that matches no name is skipped, and a repeated name is entered again.
		for (std::size_t i = 0; i < sizeof(METADATA_CATEGORIES) / sizeof(METADATA_CATEGORIES[0]); ++i)
		{
			if (piece == METADATA_CATEGORIES[i])
			{
				categories.push_back(static_cast<MarkupFactory::MetadataCategory>(i));
				break;
			}
		}
	}
	return categories;
}

std::string BaseHandlerHelper::encodeEscapingJSON(std::string& text)
{
	// Doubles the backslashes in the caller's string too, which gets none of the other escapes:
	// the full result is the return value. The loop below can then copy backslashes unchanged.
	Poco::replaceInPlace(text, std::string("\\"), std::string("\\\\"));
	std::string result;
	result.reserve(text.size() + 8);
	static const char HEX[] = "0123456789abcdef";
	for (const char c : text)
	{
		switch (c)
		{
		case '"': result += "\\\""; break;
		case '\b': result += "\\b"; break;
		case '\f': result += "\\f"; break;
		case '\n': result += "\\n"; break;
		case '\r': result += "\\r"; break;
		case '\t': result += "\\t"; break;
		default:
			if (static_cast<unsigned char>(c) < 0x20)
			{
				result += "\\u00";
				result += HEX[(c >> 4) & 0x0F];
				result += HEX[c & 0x0F];
			}
			else
				result += c;
		}
	}
	return result;
}

std::string BaseHandlerHelper::decodeEscapingJSON(std::string& text)
{
	// The copy is decoded for the return value, while the caller's string only has its escaped
	// quotes replaced.
	const std::string original(text);
	Poco::replaceInPlace(text, std::string("\\\""), std::string("\""));

	// One pass from the left, so that an escaped backslash is never read as the start of another
	// escape.
	std::string result;
	result.reserve(original.size());
	for (std::size_t i = 0; i < original.size(); ++i)
	{
		const char c = original[i];
		// A backslash at the very end starts no escape and is kept.
		if (c != '\\' || i + 1 == original.size())
		{
			result += c;
			continue;
		}
		const char next = original[i + 1];
		unsigned code = 0;
		switch (next)
		{
		case '"': result += '"'; ++i; break;
		case '\\': result += '\\'; ++i; break;
		case '/': result += '/'; ++i; break;
		case 'b': result += '\b'; ++i; break;
		case 'f': result += '\f'; ++i; break;
		case 'n': result += '\n'; ++i; break;
		case 'r': result += '\r'; ++i; break;
		case 't': result += '\t'; ++i; break;
		case 'u':
			if (readHex4(original, i + 2, code))
			{
				appendUtf8(result, code);
				// Five characters here and one from the loop step over all six of the escape. With
				// bad digits only the backslash is copied, and the rest follows as plain text.
				i += 5;
			}
			else
				result += c;
			break;
		default:
			result += c;
		}
	}
	return result;
}

std::string BaseHandlerHelper::encodeEscapingXML(std::string& text)
{
	std::ostringstream out;
	ZT::BACnet::WS::TextEscaping::writeXml(out, text);
	// Unlike with encodeEscapingJSON, the argument ends up equal to the returned text.
	text = out.str();
	return text;
}

std::string BaseHandlerHelper::decodeEscapingXML(std::string& text)
{
	Poco::replaceInPlace(text, std::string("&quot;"), std::string("\""));
	Poco::replaceInPlace(text, std::string("&lt;"), std::string("<"));
	Poco::replaceInPlace(text, std::string("&gt;"), std::string(">"));
	// Must come last: "&amp;lt;" has to become "&lt;", but replacing the ampersand first would
	// turn it into "<".
	Poco::replaceInPlace(text, std::string("&amp;"), std::string("&"));
	return text;
}

// The caller holds loraWanSessionMutex. A missing file or any exception gives false and leaves no
// session set, so a later call tries again.
bool BaseHandlerHelper::openLoRaWANDatabaseLocked()
{
	if (pDBLoRaWANServer.isOpen())
		return true;
	try
	{
		const Poco::Path path = ZT::Utility::EnvFilePath::makePath(ConstEnvironment::LORAWAN_SERVER_DB,
			LORAWAN_DATABASE_NAME, "db");
		// Checked beforehand because SQLite by default creates a missing database file when
		// opening it.
		if (!Poco::File(path).exists())
			return false;
		Poco::Data::SQLite::Connector::registerConnector();
		auto session = std::make_shared<ZT::Utility::Data::TulDbSession>(Poco::Data::SQLite::Connector::KEY,
			path.toString());
		*session << "PRAGMA foreign_keys=ON", Poco::Data::Keywords::now;
		pDBLoRaWANServer.reset(session);
		return true;
	}
	catch (...)
	{
		return false;
	}
}

void BaseHandlerHelper::closeLoRaWANDatabaseLocked()
{
	pDBLoRaWANServer.reset();
}

// Opens the session without counting a user, unlike requestLoRaWANDatabase.
bool BaseHandlerHelper::openLoRaWANDatabase()
{
	std::lock_guard<std::mutex> lock(loraWanSessionMutex);
	return openLoRaWANDatabaseLocked();
}

// Refuses only during a save; the count of requests is not consulted.
bool BaseHandlerHelper::closeLoRaWANDatabase()
{
	std::lock_guard<std::mutex> lock(loraWanSessionMutex);
	if (isSavingLoRaWANServerEntities)
		return false;
	closeLoRaWANDatabaseLocked();
	return true;
}

bool BaseHandlerHelper::requestLoRaWANDatabase()
{
	std::lock_guard<std::mutex> lock(loraWanSessionMutex);
	if (!openLoRaWANDatabaseLocked())
		return false;
	// Counted only once the session is open, so a caller that got false must not call
	// releaseLoRaWANDatabase.
	++requestsToOpenLoRaWANDatabase;
	return true;
}

void BaseHandlerHelper::releaseLoRaWANDatabase()
{
	std::lock_guard<std::mutex> lock(loraWanSessionMutex);
	// Tested before the decrement, so a count of 1 means this caller is the last: the session
	// closes and the count becomes 0. With 3 it stays open and 2 remain.
	if (requestsToOpenLoRaWANDatabase < 2 && !isSavingLoRaWANServerEntities)
		closeLoRaWANDatabaseLocked();
	// Keeps a release without a matching request from taking the count below zero.
	if (requestsToOpenLoRaWANDatabase > 0)
		--requestsToOpenLoRaWANDatabase;
}

} } } // namespace ZT::TovakWeb::BACnetWS
