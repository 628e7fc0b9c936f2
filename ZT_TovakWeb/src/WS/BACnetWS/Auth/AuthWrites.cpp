//
// AuthWrites.cpp
//
// The writes below /bacnetws/.auth: PutHandler::updateAuth, the group uuids of
// PostHandler::insertAuth, and DeleteHandler::deleteAuth.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"
#include "WS/AuthorizationServer.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstGeneralLinuxCmd.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/FileTransaction.h"
#include "WS/ParseHelper.h"
#include "WS/SystemFiles.h"
#include "WS/TlsMaterial.h"


#include <limits>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using C = ConstMarkupHelper;

namespace
{
	/// Takes the one value of a PUT body in the request's representation. A body that does not
	/// parse is answered error 12 and gives false.
	bool takeValue(const Options& options, const std::string& body, Poco::Net::HTTPServerResponse& response,
		std::string& value)
	{
		const ParseHelper parser;
		if (options.alt == "plain")
		{
			if (parser.processPlain(body, value))
				return true;
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_PLAIN);
		}
		else if (options.alt == "json")
		{
			if (parser.processJSON(body, value))
				return true;
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
		}
		else if (options.alt == "xml")
		{
			if (parser.processXML(body, value))
				return true;
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_XML);
		}
		else
			Errors::sendBadPathSyntax(options, response);
		return false;
	}

	/// The detail of a refused body: the representation's text and, where a check of the row refused a
	/// value (a name that Basic credentials cannot carry, say), which member it was and why.
	std::string refusedBody(const char* notParsed)
	{
		const std::string why = Entity::RowWrapper::lastRefusal();
		return why.empty() ? std::string(notParsed) : notParsed + std::string(": ") + why;
	}

	/// Reads the properties of a whole row from a JSON or XML body. Plain cannot carry a row
	/// (error 27); a body that does not parse, or a value that a check refuses, is error 12.
	template <class Row>
	bool takeRow(const Options& options, const std::string& body, Poco::Net::HTTPServerResponse& response, Row& row)
	{
		if (options.alt == "json")
		{
			if (Row::parseJSON(body, row))
				return true;
			Errors::sendErrorBadValueFormat(options, response, refusedBody(ConstErrorTexts::CAN_NOT_PARSE_JSON));
		}
		else if (options.alt == "xml")
		{
			if (Row::parseXML(body, row))
				return true;
			Errors::sendErrorBadValueFormat(options, response, refusedBody(ConstErrorTexts::CAN_NOT_PARSE_XML));
		}
		else
			Errors::sendErrorNotRepresentable(options, response);
		return false;
	}

	/// An external issuer's key that a write sets must be a key: a text that does not parse
	/// would only fail later, when a token of that issuer is checked. Empty turns the key off.
	bool externalKeysParse(const Options& options, const Entity::TkAuthExt& row, Poco::Net::HTTPServerResponse& response)
	{
		for (const int column : {Entity::TkAuthExt::_COL_PRI_PUB_KEY, Entity::TkAuthExt::_COL_SEC_PUB_KEY})
		{
			const Poco::Nullable<std::string> key = row.getNullableVar<std::string>(column);
			if (!key.isNull() && !key.value().empty() && !AuthorizationServer::isPublicKeyBody(key.value()))
			{
				Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::NOT_PUBLIC_KEY);
				return false;
			}
		}
		return true;
	}

	/// Stores a pending device certificate (the certificates it holds) or key, after it parsed, as its file below
	/// TOVAK_SCRIPTS: written beside the file and renamed over it, the key with mode 0600. An
	/// empty value stores nothing. False, with the answer sent, when the value is no certificate
	/// or key (error 12) or the file cannot be written (error 16).
	bool storePending(const Options& options, const std::string& value, bool isKey, Poco::Net::HTTPServerResponse& response)
	{
		if (value.empty())
			return true;
		if (isKey ? !TlsMaterial::isPrivateKeyPem(value) : !TlsMaterial::isCertificatePem(value))
		{
			Errors::sendErrorBadValueFormat(options, response,
				isKey ? ConstErrorTexts::NOT_PRIVATE_KEY : ConstErrorTexts::NOT_CERTIFICATE);
			return false;
		}
		const std::string path = SystemFiles::scriptsPath(isKey ? ConstGeneralLinuxCmd::SSL_KEY_CUSTOM
			: ConstGeneralLinuxCmd::SSL_CERTIFICATE_CUSTOM);
		try
		{
			// Of a certificate only the certificates read are kept: a private key pasted with it would
			// otherwise land in a file that everyone may read.
			FileTransaction::writeFile(path, isKey ? value + "\n" : TlsMaterial::certificatesPem(value), isKey);
			return true;
		}
		catch (const Poco::Exception&)
		{
			Errors::sendErrorWriteFailed(options, response);
			return false;
		}
	}

	/// The token lifetime: a decimal number of seconds, written as it is read back (RowWrapper::integerOf),
	/// that fits the unsigned 32-bit column; a negative one is refused like any other text.
	bool parseDuration(const std::string& text, Poco::UInt32& seconds)
	{
		try
		{
			seconds = Entity::RowWrapper::unsignedGrouped(text);
			return true;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
	}

	/// The row written names a secret of the internal issuer (its user's password, its client's
	/// secret): the tokens issued before end, as they would have with a lost password.
	bool namesSecrets(const Entity::TkAuthInt& row)
	{
		for (const int column : {Entity::TkAuthInt::_COL_PASS, Entity::TkAuthInt::_COL_SECRET})
		{
			if (!row.getNullableVar<std::string>(column).isNull())
				return true;
		}
		return false;
	}

	bool storeInternal(Entity::TkAuthInt& row)
	{
		if (!Database::updateTovakSystemAuthIntSetup(row))
			return false;
		if (namesSecrets(row))
			AuthorizationServer::endInternalTokens();
		return true;
	}
}

void PutHandler::updateAuth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::size_t count = segments.size();
	const std::string item = count > 2 ? segments[2] : std::string();
	const bool intOrExt = item == C::PROPERTY_INT || item == C::PROPERTY_EXT;
	std::string value;
	bool stored = false;

	if (count == 2)
	{
		Entity::TkAuthGeneral row(false);
		if (!takeRow(options, requestBody, response, row))
			return;
		stored = Database::updateTovakSystemAuthGeneralSetup(row);
	}
	else if (count == 3 && item == C::PROPERTY_DEV_UUID)
	{
		Entity::TkAuthGeneral row(false);
		if (!takeValue(options, requestBody, response, value))
			return;
		stored = Entity::TkAuthGeneral::propertyMapper(row, item, value) && Database::updateTovakSystemAuthGeneralSetup(row);
	}
	else if (count == 3 && (item == C::PROPERTY_DEV_CERT_PEND || item == C::PROPERTY_DEV_KEY_PEND))
	{
		if (!takeValue(options, requestBody, response, value)
				|| !storePending(options, value, item == C::PROPERTY_DEV_KEY_PEND, response))
			return;
		stored = true;
	}
	else if (count == 3 && item == C::PROPERTY_INT)
	{
		Entity::TkAuthInt row(false);
		if (!takeRow(options, requestBody, response, row))
			return;
		stored = storeInternal(row);
	}
	else if (count == 3 && item == C::PROPERTY_EXT)
	{
		Entity::TkAuthExt row(false);
		if (!takeRow(options, requestBody, response, row) || !externalKeysParse(options, row, response))
			return;
		stored = Database::updateTovakSystemAuthExtSetup(row);
	}
	else if (count == 4 && intOrExt)
	{
		if (!takeValue(options, requestBody, response, value))
			return;
		if (item == C::PROPERTY_INT)
		{
			Entity::TkAuthInt row(false);
			if (!Entity::TkAuthInt::propertyMapper(row, segments[3], value))
			{
				// A value that a check refused says why; a name that the row does not have is not found.
				const std::string why = Entity::RowWrapper::lastRefusal();
				if (why.empty())
					Errors::sendDataNotFound(options, response);
				else
					Errors::sendErrorBadValueFormat(options, response, why);
				return;
			}
			stored = storeInternal(row);
		}
		else
		{
			Entity::TkAuthExt row(false);
			if (!Entity::TkAuthExt::propertyMapper(row, segments[3], value))
			{
				Errors::sendDataNotFound(options, response);
				return;
			}
			if (!externalKeysParse(options, row, response))
				return;
			stored = Database::updateTovakSystemAuthExtSetup(row);
		}
	}
	else if (count == 5 && item == C::PROPERTY_INT && segments[3] == C::PROPERTY_CONFIG
		&& (segments[4] == C::PROPERTY_TOKEN_DURATION || segments[4] == C::PROPERTY_CREATE_NEW_KEY))
	{
		if (!takeValue(options, requestBody, response, value))
			return;
		if (segments[4] == C::PROPERTY_CREATE_NEW_KEY)
			stored = AuthorizationServer::generateIntPrivateKey();
		else
		{
			Poco::UInt32 seconds = 0;
			if (!parseDuration(value, seconds))
			{
				Errors::sendErrorBadValueFormat(options, response, "");
				return;
			}
			// A token must outlive the requests a client makes with it: below a minute it ends as it is used.
			const Poco::UInt32 MIN_TOKEN_SECONDS = 60;
			if (seconds < MIN_TOKEN_SECONDS)
			{
				Errors::sendErrorValueOutOfRange(options, response);
				return;
			}
			Entity::TkAuthInt row(false);
			// Held as a 64-bit integer: the session binds a 32-bit unsigned one as a signed int, which would store
			// a lifetime of 2^31 s or more wrapped negative.
			row.setVar(Entity::TkAuthInt::_COL_DURATION, static_cast<Poco::Int64>(seconds), true);
			stored = Database::updateTovakSystemAuthIntSetup(row);
		}
	}
	else
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}

	if (stored)
		readBackAuth(path, query, response);
	else
		Errors::sendErrorWriteFailed(options, response);
}

void PutHandler::readBackAuth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	replyWritten(response, [&](GetHandler& get) { get.auth(path, query, response); });
}

void PostHandler::insertAuthGroupUuid(Poco::Net::HTTPServerResponse& response)
{
	// The frame has already refused every representation but XML and JSON.
	Entity::TkAuthGroupUuid row(true);
	if (!takeRow(options, requestBody, response, row))
		return;
	if (Database::setAuthGroupUUID(row))
		Errors::sendNoContentMessage(options, response);
	else
		Errors::sendErrorCannotCreate(options, response);
}

void DeleteHandler::deleteAuth(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 4 || segments[2] != C::PROPERTY_GROUP_UUIDS)
		Errors::sendBadPathSyntax(options, response);
	else if (Database::deleteAuthGroupUUID(segments[3]))
		Errors::sendNoContentMessage(options, response);
	else
		Errors::sendErrorCannotDelete(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
