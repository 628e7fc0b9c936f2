//
// TovakSystemLoRaWANWrites.cpp
//

#include "WS/BACnetWS/System/TovakSystemLoRaWANWrites.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"
#include "WS/BACnetWS/Core/WriteSupport.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstErrorTexts.h"


namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace TovakSystemLoRaWANWrites {

namespace Web = ZT::TovakWeb::Entity;
using WriteSupport::Outcome;

namespace
{
	// These names are compared with std::string values, so the text decides and not the pointer.
	// They choose the row type in update, insert and remove.
	const char* const GATEWAYS = "service-lorawan-gateways";
	const char* const DEVICES = "service-lorawan-devices";
	const char* const PROFILES = "service-lorawan-profiles";
	const char* const SETTABLES = "service-lorawan-settables";

	/// Fills a fresh row from the request and writes it under the key of the path.
	template <class Row>
	Outcome updateRow(WriteSupport::Request& request, int key, bool (*write)(Row&, int))
	{
		// A request that cannot be filled into the row returns its outcome here, before the
		// database is touched. The key is passed beside the row, so the path decides which row is
		// written, not the body.
		Row row(false);
		const Outcome filled = WriteSupport::fill<Row>(row, request);
		if (filled != Outcome::DONE)
			return filled;
		return WriteSupport::stored(write(row, key), Outcome::WRITE_FAILED);
	}

	// Devices need their own version of updateRow because one request can lead to two database
	// calls. WRITE_FAILED can thus also mean that the row was stored and only the nonce reset
	// failed.
	Outcome updateDevice(WriteSupport::Request& request, int key)
	{
		Web::TkServiceLoRaWANDevice row(false);
		const Outcome filled = WriteSupport::fill<Web::TkServiceLoRaWANDevice>(row, request);
		if (filled != Outcome::DONE)
			return filled;
		const Outcome written = WriteSupport::stored(Database::updateServiceLORAWANDevice(row, key), Outcome::WRITE_FAILED);
		if (written != Outcome::DONE)
			return written;
		// The join nonces are the network server's: they are reset only on request, after the row was written.
		if (row.resetNonceFields != 0 && !Database::resetServiceLORAWANDeviceNonce(key))
			return Outcome::WRITE_FAILED;
		return Outcome::DONE;
	}

	// The final else branches in update and remove stand for the settables and depend on this
	// check having passed. A new node needs a branch there as well as a name here. The radio
	// tables are not listed, so they cannot be written.
	bool isRowNode(const std::string& node)
	{
		return node == GATEWAYS || node == DEVICES || node == PROFILES || node == SETTABLES;
	}

	/// The server's session for a write: opened when no request has opened it yet, so that a write does not
	/// depend on a read before it. False, answered, when the database cannot be opened.
	bool sessionOpen(const Options& options, Poco::Net::HTTPServerResponse& response)
	{
		if (BaseHandlerHelper::openLoRaWANDatabase())
			return true;
		// A read that meets the same condition sends this text through sendErrorBadMethod; a write
		// reports it as a failed write.
		Errors::sendErrorWriteFailed(options, response, ConstErrorTexts::CANNOT_OPEN_LORAWAN_DATABASE);
		return false;
	}

	template <class Row>
	Outcome insertRow(WriteSupport::Request& request, std::string& keyText, Database::Keys& assigned,
		bool (*write)(Row&, std::string&, Database::Keys*))
	{
		Row row(true);
		const Outcome filled = WriteSupport::fill<Row>(row, request);
		if (filled != Outcome::DONE)
			return filled;
		// Pairing comes after the fill, when the row holds the request's values. The relations
		// stay in the request, from where insert hands them to its callback together with the key
		// text and the assigned keys.
		WriteSupport::pairNewRow(row, request.relations);
		return WriteSupport::stored(write(row, keyText, &assigned), Outcome::NOT_CREATED);
	}
}

void update(const Options& options, const std::string& body, const std::vector<std::string>& segments,
	const std::string& value, Poco::Net::HTTPServerResponse& response, const std::function<void()>& done)
{
	const std::size_t n = segments.size();
	// The length is checked first because segments 2 and 3 are indexed below. Four segments
	// address a whole row; a fifth names one property of it, which may also be written in plain.
	if (n < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const bool wholeRow = n == 4;
	// A row is written by a JSON or XML body; a plain one names no column and writes nothing.
	if (wholeRow && options.alt != "json" && options.alt != "xml")
	{
		Errors::sendErrorBadMethod(options, response, ConstErrorTexts::UNSUPPORTED_REPRESENTATION_FORMAT);
		return;
	}
	const std::string& node = segments[2];
	if (!isRowNode(node))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (!sessionOpen(options, response))
		return;
	// An empty property name stands for the whole row. The relations start empty.
	WriteSupport::Request request{options, body, wholeRow ? std::string() : segments[4], value, {}};
	int key = 0;
	// NOT_FOUND stays in force when the key does not parse, so such a request is answered like one
	// for a missing row.
	Outcome outcome = Outcome::NOT_FOUND;
	// A text that is no key ("1,0", "12abc") names no row: it must not write the row of its leading digits.
	if (TovakSystemSupport::parseRowKey(segments[3], key))
	{
		if (node == GATEWAYS)
			outcome = updateRow<Web::TkServiceLoRaWANGateway>(request, key, &Database::updateServiceLORAWANGateway);
		else if (node == DEVICES)
			outcome = updateDevice(request, key);
		else if (node == PROFILES)
			outcome = updateRow<Web::TkServiceLoRaWANProfile>(request, key, &Database::updateServiceLORAWANProfile);
		else
			outcome = updateRow<Web::TkServiceLoRaWANSettable>(request, key, &Database::updateServiceLORAWANSettable);
	}
	// Success is handed to the caller's callback and nothing is answered here; any other outcome
	// is answered at once and the callback is not run.
	if (outcome == Outcome::DONE)
		done();
	else
		WriteSupport::answer(outcome, std::string(), options, response);
}

void insert(const Options& options, const std::string& body, const std::vector<std::string>& segments,
	Poco::Net::HTTPServerResponse& response, const Created& created)
{
	// A path that is too short gives an empty node, which the next check refuses as bad syntax.
	// Gateways are missing from that check on purpose of the rule kept here: they can be updated
	// and deleted, but not inserted.
	const std::string node = segments.size() > 2 ? segments[2] : std::string();
	if (node != DEVICES && node != PROFILES && node != SETTABLES)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (options.alt != "json" && options.alt != "xml")
	{
		Errors::sendErrorBadMethod(options, response, ConstErrorTexts::UNSUPPORTED_REPRESENTATION_FORMAT);
		return;
	}
	if (!sessionOpen(options, response))
		return;
	WriteSupport::Request request{options, body, std::string(), std::string(), {}};
	std::string keyText;
	Database::Keys assigned;
	// Each branch below replaces this value. The last one needs no test of its own, because only
	// the settables are left after the check above.
	Outcome outcome = Outcome::NOT_CREATED;
	if (node == DEVICES)
		outcome = insertRow<Web::TkServiceLoRaWANDevice>(request, keyText, assigned, &Database::setServiceLoRaWANDevice);
	else if (node == PROFILES)
		outcome = insertRow<Web::TkServiceLoRaWANProfile>(request, keyText, assigned, &Database::setServiceLoRaWANProfile);
	else
		outcome = insertRow<Web::TkServiceLoRaWANSettable>(request, keyText, assigned, &Database::setServiceLoRaWANSettable);
	// The callback gets the new row's key text, the relations collected from the request and the
	// keys assigned during the insert. It runs only after the row was stored.
	if (outcome == Outcome::DONE)
		created(keyText, request.relations, assigned);
	else
		WriteSupport::answer(outcome, std::string(), options, response);
}

void remove(const Options& options, const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response)
{
	const std::string& node = segments[2];
	if (!isRowNode(node))
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	int key = 0;
	// The key is parsed before the session is opened, so a text that is no key is answered as not
	// found even when the database is unavailable. In update the session comes first.
	if (!TovakSystemSupport::parseRowKey(segments[3], key))
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	if (!sessionOpen(options, response))
		return;
	bool deleted = false;
	if (node == GATEWAYS)
		deleted = Database::deleteServiceLoRaWANGateway(key);
	else if (node == DEVICES)
		deleted = Database::deleteServiceLoRaWANDevice(key);
	else if (node == PROFILES)
		deleted = Database::deleteServiceLoRaWANProfile(key);
	else
		deleted = Database::deleteServiceLoRaWANSettable(key);
	// A delete that returns false is not answered here but passed on, so answerDelete decides the
	// reply for both results.
	WriteSupport::answerDelete(deleted, options, response);
}

} } } } // namespace ZT::TovakWeb::BACnetWS::TovakSystemLoRaWANWrites
