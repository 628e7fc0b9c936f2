//
// TovakSystemLoRaWANReaders.cpp
//
// The readers of the LoRaWAN network server's nodes below /bacnetws/tovak-system: the rows of its database, its
// radio tables and the files of its home directory.
//

#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"
#include "WS/BACnetWS/System/TovakSystemServiceLoRaWANRadio.h"
#include "WS/ConstEnvironment.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/SystemFiles.h"

#include <cctype>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>
#include <Poco/String.h>

#include <algorithm>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Support = TovakSystemSupport;
namespace Web = ZT::TovakWeb::Entity;

namespace
{
	/// A radio-table row by its key text, compared byte for byte: "05" is not the data rate 5.
	template <class Node>
	bool writeRadioRows(const Options& options, Poco::Net::HTTPServerResponse& response, bool (*read)(std::vector<Node>&),
		const std::string& id, const std::string& property)
	{
		// The whole table is read even when one id is asked for. The reader takes no filter, so
		// the filter option has no effect on the radio tables.
		std::vector<Node> rows;
		read(rows);
		if (id.empty())
		{
			// A property needs a row to belong to. Without an id it is refused before the writer
			// starts, so the dispatcher can still answer error 9.
			if (!property.empty())
				return false;
			DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
			{
				// The collection stays open while the rows write themselves into it, and
				// closeOpenMarkup must follow the last one. A table without rows gives an empty
				// collection and true, not error 9.
				writer.markup(MarkupFactory::BASE_COLLECTION, std::string(), std::string(), false, false, BACNET_DT_NULL, true);
				for (const Node& row : rows)
					row.markup(writer, false, false, std::string());
				writer.closeOpenMarkup();
			});
			return true;
		}
		for (const Node& row : rows)
		{
			if (row.key() != id)
				continue;
			DocumentReply::write(options, response, false,
				[&](MarkupFactory& writer) { row.markup(writer, false, true, property); });
			return true;
		}
		return false;
	}

	// Shared path of the four database lists. Row is deduced from the Database function passed in,
	// so a list only has to name its reader. The filter goes along even with an id, so the id is
	// looked up among the rows that the filtered read returned.
	template <class Row>
	bool writeEntityRows(const Options& options, Poco::Net::HTTPServerResponse& response,
		void (*read)(std::vector<Row>&, const std::string&), const std::string& id, const std::string& property)
	{
		std::vector<Row> rows;
		read(rows, options.filter);
		return Support::writeRows(options, response, rows, id, property);
	}

	/// A member name that holds a secret: its value is never shown. The words of passwords, keys, tokens and
	/// the like are looked for anywhere in the name, with the names servers give them (a bearer token, a signed
	/// web token, a session cookie, a private or signing key, an HMAC); the short ones (a PIN, an AES key, a
	/// signature as "sign") only as a word of the name of their own, so that "ping", "aesthetic" or "signal" stay
	/// shown.
	bool isSecretName(const std::string& name)
	{
		const std::string lower = Poco::toLower(name);
		// These words match anywhere in the lower-cased name, which hides too much rather than too
		// little: "keyboard" is blanked because of "key", and "author" because of "auth".
		for (const char* word : {"pass", "pwd", "psk", "secret", "key", "token", "credential", "auth", "cert", "bearer",
				"jwt", "cookie", "private", "signing", "signature", "hmac"})
		{
			if (lower.find(word) != std::string::npos)
				return true;
		}
		std::string piece;
		// The loop runs one step past the last character, so that the end of the name closes the
		// last word as a separator would. "join-pin" gives "join" and "pin" and is a hit; "ping"
		// stays one word and is none.
		for (std::size_t i = 0; i <= lower.size(); ++i)
		{
			// The cast is needed because isalnum is undefined for the negative values that a plain
			// char can have for bytes above 127.
			if (i < lower.size() && std::isalnum(static_cast<unsigned char>(lower[i])))
			{
				piece += lower[i];
				continue;
			}
			if (piece == "pin" || piece == "aes" || piece == "sign")
				return true;
			piece.clear();
		}
		return false;
	}

	/// A text with the password of every address's login taken out ("postgres://user:pw@host" becomes
	/// "postgres://user@host"): a database or broker address holds its login whatever its member is called.
	std::string withoutLoginPasswords(std::string text)
	{
		// The search resumes behind the "://" just handled. Text is only erased after that point,
		// so the position stays valid and a text with several addresses is handled address by
		// address.
		for (std::string::size_type scheme = text.find("://"); scheme != std::string::npos;
			scheme = text.find("://", scheme + 3))
		{
			const std::string::size_type start = scheme + 3;
			const std::string::size_type end = std::min(text.find_first_of("/?# \t\r\n\"", start), text.size());
			const std::string::size_type at = text.rfind('@', end);
			if (at == std::string::npos || at < start)
				continue;
			const std::string::size_type colon = text.find(':', start);
			if (colon < at)
				text.erase(colon, at - colon);
		}
		return text;
	}

	// Walks the document recursively. Objects and arrays are changed in place through their shared
	// pointers, but a string comes back as a new value, so the caller must store the result. A
	// member with a secret name is blanked whole, with everything nested in it.
	Poco::Dynamic::Var redacted(const Poco::Dynamic::Var& value)
	{
		if (value.type() == typeid(Poco::JSON::Object::Ptr))
		{
			Poco::JSON::Object::Ptr object = value.extract<Poco::JSON::Object::Ptr>();
			std::vector<std::string> names;
			// The names are copied out first, so the loop does not walk the object's own container
			// while set changes it.
			object->getNames(names);
			for (const std::string& name : names)
				object->set(name, isSecretName(name) ? Poco::Dynamic::Var(std::string()) : redacted(object->get(name)));
		}
		else if (value.type() == typeid(Poco::JSON::Array::Ptr))
		{
			Poco::JSON::Array::Ptr array = value.extract<Poco::JSON::Array::Ptr>();
			for (std::size_t i = 0; i < array->size(); ++i)
				array->set(static_cast<unsigned int>(i), redacted(array->get(static_cast<unsigned int>(i))));
		}
		else if (value.isString())
			return withoutLoginPasswords(value.convert<std::string>());
		return value;
	}

	/// The LoRaWAN server's home directory, "" when the environment does not name one.
	std::string serverHome()
	{
		std::string home = Poco::Environment::get(ConstEnvironment::LORAWAN_SERVER_HOME, "");
		// The slash lets callers append file names directly. An empty value stays empty, since
		// callers test for it; with a slash added it would point at the file system's root.
		if (!home.empty() && home.back() != '/')
			home += '/';
		return home;
	}

	void writeText(const Options& options, Poco::Net::HTTPServerResponse& response, const char* name,
		const std::string& text)
	{
		DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
		{
			writer.markup(MarkupFactory::BASE_STRING, name, text, true, false, BACNET_DT_NULL, true);
		});
	}
}

// The two file nodes are handled before the table is searched, so they can be read while the
// database is unavailable. For a list the representation is checked first, then the session, and
// only then does the reader run. The early returns have already sent their own error and must not
// reach the final check.
void TovakSystemGetHandlerHelper::dispatchLoRaWAN(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& node, const std::string& id, const std::string& property)
{
	using List = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static const std::pair<const char*, List> LISTS[] = {
		{ConstMarkupHelper::PROPERTY_SERVICE_LORAWAN_GATEWAYS, &markupServiceLoRaWANGateways},
		{ConstMarkupHelper::PROPERTY_SERVICE_LORAWAN_DEVICES, &markupServiceLoRaWANDevices},
		{ConstMarkupHelper::PROPERTY_SERVICE_LORAWAN_PROFILES, &markupServiceLoRaWANProfiles},
		{ConstMarkupHelper::PROPERTY_SERVICE_LORAWAN_SETTABLES, &markupServiceLoRaWANSettables},
		{"service-lorawan-datarates", &markupServiceLoRaWANDatarates},
		{"service-lorawan-datarate-offsets", &markupServiceLoRaWANDatarateOffsets},
		{"service-lorawan-regions", &markupServiceLoRaWANRegions},
	};
	const bool plain = options.alt == "plain";
	bool written = false;
	if (node == "service-lorawan-server-json" || node == "service-lorawan-decoders")
	{
		// The server's files are plain text only.
		if (plain)
			written = node == "service-lorawan-decoders" ? markupServiceLoRaWANDecoders(options, response)
				: markupServiceLoRaWANServerJson(options, response);
	}
	else
	{
		for (const auto& list : LISTS)
		{
			if (node != list.first)
				continue;
			// Plain text carries a single value, so a list or a whole row is refused before the
			// database is touched, while one property of a row passes.
			if (plain && property.empty())
			{
				Errors::sendErrorNotRepresentable(options, response);
				return;
			}
			// The radio tables stand in the same list table, so they need the open session as
			// well.
			if (!checkLoRaWANServerDatabase())
			{
				Errors::sendErrorBadMethod(options, response, ConstErrorTexts::CANNOT_OPEN_LORAWAN_DATABASE);
				return;
			}
			written = list.second(options, response, id, property);
		}
	}
	// An unknown node, a file asked for in another representation and a reader that found nothing
	// all end here. This relies on readers writing nothing before they return false; otherwise the
	// error would follow a partial document.
	if (!written)
		Errors::sendDataNotFound(options, response);
}

bool TovakSystemGetHandlerHelper::checkLoRaWANServerDatabase()
{
	// An open session is used as it is; opening is tried only when there is none.
	return pDBLoRaWANServer.isOpen() || BaseHandlerHelper::openLoRaWANDatabase();
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANGateways(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeEntityRows(options, response, &Database::getAllServiceLoRaWANGateways, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANDevices(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeEntityRows(options, response, &Database::getAllServiceLoRaWANDevices, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANProfiles(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeEntityRows(options, response, &Database::getAllServiceLoRaWANProfiles, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANSettables(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeEntityRows(options, response, &Database::getAllServiceLoRaWANSettables, id, property);
}

// This reader and the two below go through writeRadioRows, so their id is compared as text and not
// parsed as a number.
bool TovakSystemGetHandlerHelper::markupServiceLoRaWANDatarates(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeRadioRows(options, response, &Database::getAllTovakSystemServiceLoRaWANDatarates, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANDatarateOffsets(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeRadioRows(options, response, &Database::getAllTovakSystemServiceLoRaWANDatarateOffsets, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANRegions(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	return writeRadioRows(options, response, &Database::getAllTovakSystemServiceLoRaWANRegions, id, property);
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANServerJson(const Options& options,
	Poco::Net::HTTPServerResponse& response)
{
	std::string text;
	const std::string home = serverHome();
	// Without a home directory or a file, text stays empty and is still answered as a document, so
	// a client sees an empty string and not error 9.
	if (!home.empty() && Poco::File(home + "server.json").exists())
	{
		std::string stored;
		if (!SystemFiles::readText(home + "server.json", stored, __FILE__))
			return false;
		try
		{
			// The handler's true keeps the members in the order of the file. The text is written
			// anew from the parsed document with an indent of 2, so its white space can differ
			// from the stored one.
			Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
			Poco::Dynamic::Var document = parser.parse(stored);
			document = redacted(document);
			std::ostringstream out;
			if (document.type() == typeid(Poco::JSON::Object::Ptr))
				document.extract<Poco::JSON::Object::Ptr>()->stringify(out, 2);
			else if (document.type() == typeid(Poco::JSON::Array::Ptr))
				document.extract<Poco::JSON::Array::Ptr>()->stringify(out, 2);
			else
				out << stored;
			text = out.str() + "\n";
		}
		catch (const Poco::Exception&)
		{
			// A file that does not parse cannot be shown without the secrets it may hold.
			return false;
		}
	}
	writeText(options, response, "json", text);
	return true;
}

bool TovakSystemGetHandlerHelper::markupServiceLoRaWANDecoders(const Options& options,
	Poco::Net::HTTPServerResponse& response)
{
	const std::string home = serverHome();
	const std::string directory = home + "decoders/";
	// The test for an empty home matters, because the path would then be the relative "decoders/"
	// and the listing would depend on the working directory. The path is an argument of its own,
	// so a space in it does not split it.
	const std::string listing = !home.empty() && Poco::File(directory).exists() ? Support::runProgram({"ls", directory})
		: std::string();
	writeText(options, response, "plain", listing);
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
