//
// GetHandler.cpp
//

#include "WS/BACnetWS/Core/GetHandler.h"

#include "WS/BACnetWS/Apps/AppsGetHandlerHelper.h"
#include "WS/BACnetWS/Auth/Auth.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsDefs.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsGetHandlerHelper.h"
#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "WS/BACnetWS/BACnetTree/BACnetLogBufferHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Networking/NTPGetHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingGetHandlerHelper.h"
#include "WS/BACnetWS/Peripherals/OWFSGetHandlerHelper.h"
#include "WS/BACnetWS/Peripherals/PeripherialsGetHandlerHelper.h"
#include "WS/BACnetWS/Reports/ReportsGetHandlerHelper.h"
#include "WS/BACnetWS/System/SysdataHelper.h"
#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include <Poco/String.h>

#include <iterator>
#include <tuple>
#include <utility>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// sendWellKnown() puts this one text into both the Link header and the body, so the two cannot
	// drift apart.
	const std::string LINK_VALUE("</bacnetws>; rel=\"http://bacnet.org/csml/rel#server-root\"; "
		"title=\"Tovak BACnet/WS RESTful server\"");

	// A missing segment and an empty one both read as an empty string. Callers rely on this to ask
	// for "the node itself" without checking the size first.
	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	using PeripheralBody = PeripherialsGetHandlerHelper::Body;
	using P = PeripherialsGetHandlerHelper;
	// collectionBody() searches this table in order and compares the third path segment with each
	// name exactly, case included. A new collection needs only a new pair here, with a function of
	// the same signature.
	const std::pair<const char*, PeripheralBody> PERIPHERAL_BODIES[] = {
		{"vendors", &P::markupVendorBody}, {"products", &P::markupProductBody},
		{"product-properties", &P::markupProductPropertyBody}, {"datatypes", &P::markupDatatypeBody},
		{"controllers", &P::markupControllerBody}, {"bustypes", &P::markupBustypeBody},
		{"bus-topologies", &P::markupBusTopologyBody}, {"bus-topology-of-buses", &P::markupBusTopologyOfBusBody},
		{"buses", &P::markupBusBody}, {"mbus-discover", &P::markupMBusDiscoverBody},
		{"sensor-names", &P::markupSensorNameBody}, {"devices", &P::markupDeviceBody},
		{"interrupts", &P::markupInterruptsBody}, {"eng-units", &P::markupEngUnitBody}, {"ports", &P::markupPortBody},
		{"inits", &P::markupInitBody}, {"usb-inits", &P::markupUsbInitBody}, {"port-links", &P::markupPortLinkBody},
		{"interrupt-ports-2-read", &P::markupInterruptsPort2ReadBody}, {"binary-inputs", &P::markupBinaryInputBody},
		{"hw-uis", &P::markupHwUIBody}, {"hw-cpus", &P::markupHwCPUBody}, {"hw-bbs", &P::markupHwBBBody},
		{"hw-bb-plugins", &P::markupHwPluginsBody}, {"x-properties", &P::markupXPropertiesBody},
		{"x-properties-in-bus-type", &P::markupXPropertiesInBusTypeBody},
		{"x-properties-in-bus-topology", &P::markupXPropertiesInBusTopologyBody},
		{"x-property-values", &P::markupXPropertyValuesBody},
	};
	using AppBody = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	// The signature must stay the same as that of NamedBody's function, because collectionBody()
	// takes this array through a pointer to NamedBody.
	const std::pair<const char*, AppBody> APP_BODIES[] = {
		{"apps", &AppsGetHandlerHelper::markupAppBody}, {"properties", &AppsGetHandlerHelper::markupAppPropertyBody},
		{"instances", &AppsGetHandlerHelper::markupAppInstanceBody},
		{"property-instances", &AppsGetHandlerHelper::markupAppPropertyInstanceBody},
		{"watchdogs", &AppsGetHandlerHelper::markupWatchdogBody},
		{"watchdog-shutdown-methods", &AppsGetHandlerHelper::markupWatchdogShutdownMethodBody},
	};

	// The call returns true once it has answered. It may return false only while nothing has been
	// sent, because a complete error reply follows.
	template <class Call>
	void browse(const Options& options, Poco::Net::HTTPServerResponse& response, Call call)
		/// One node of the .bacnet tree, answered by a helper of its own; not found when the
		/// helper wrote nothing.
	{
		BACnetGetHandlerHelper helper;
		if (!call(helper))
			Errors::sendDataNotFound(options, response);
	}
}

GetHandler::GetHandler():
	MethodHandler(METHOD_GET)
{
}

GetHandler::~GetHandler()
{
}

// The comparison is exact: "Plain" or an empty value does not count as plain.
bool GetHandler::isPlain() const
{
	return options.alt == "plain";
}

// Returns true when the refusal has already been sent, so the caller must stop without writing
// anything more. In the form "!refusePlain(response) && !markup..." the short circuit does this:
// after a refusal neither the markup nor the not-found reply runs.
bool GetHandler::refusePlain(Poco::Net::HTTPServerResponse& response)
{
	if (!isPlain())
		return false;
	Errors::sendErrorNotRepresentable(options, response);
	return true;
}

// Takes paths that start at the server's root, so it checks the first segment itself:
// /.well-known/ashrae gets the link, /bacnetws and what lies below it goes on to
// parseReqToBACnetWS(), and everything else is not found.
void GetHandler::dispatchRoot(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	// The request is not handed on below this method, so the owner is kept in a member here,
	// before the dispatch, for subscriptions() to read later.
	if (segments.size() > 1 && (segments[1] == ".subs" || segments[1] == ".subscriptions"))
		requestOwner = COVHandlerHelper::ownerOf(request);
	if (segments.size() == 2 && segments[0] == ".well-known" && segments[1] == "ashrae")
		sendWellKnown(response);
	else if (!segments.empty() && segments[0] == "bacnetws")
		parseReqToBACnetWS(path, query, response, "");
	else
		Errors::sendDataNotFound(options, response);
}

// Unlike dispatchRoot(), this does not look at the first segment. The path must still contain it,
// since the area is read from index 1 further down.
void GetHandler::dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest&,
	Poco::Net::HTTPServerResponse& response)
{
	parseReqToBACnetWS(path, query, response, "");
}

void GetHandler::sendWellKnown(Poco::Net::HTTPServerResponse& response)
{
	const std::string body = "Link: " + LINK_VALUE;
	response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
	response.setContentType("text/plain");
	// This reply does not pass through parseReqToBACnetWS(), which adds the same header for all
	// other paths below the service. add() appends instead of replacing, so a reply that went
	// through both places would carry the header twice.
	response.add("Access-Control-Allow-Origin", "*");
	response.set("Link", LINK_VALUE);
	response.setKeepAlive(false);
	// A chunked reply must not state a content length. Otherwise the length is that of the whole
	// body, including the "Link: " in front of the value.
	if (!response.getChunkedTransferEncoding())
		response.setContentLength(static_cast<std::streamsize>(body.size()));
	// send() writes the status and headers out, so everything set above has to come before it.
	response.send() << body;
}

void GetHandler::parseReqToBACnetWS(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response,
	const std::string& context)
{
	// Added before any branch answers, because headers can no longer change once a reply is sent.
	// Error replies sent further down therefore carry it too.
	response.add("Access-Control-Allow-Origin", "*");
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 1)
	{
		BACnetWSRoot(path, query, response);
		return;
	}
	// Only NoMemberException is turned into a reply here; other exceptions pass on to the caller.
	// The root above is answered outside this guard.
	try
	{
		dispatchArea(path, query, response, context);
	}
	catch (const Entity::NoMemberException&)
	{
		// A row's reader met a path below the row that names none of its members; nothing was sent yet.
		if (!response.sent())
			Errors::sendDataNotFound(options, response);
	}
}

// Chooses the area by the second segment, so the path must have at least two; parseReqToBACnetWS()
// has already dealt with a path of one. Each area method splits the path again and uses the same
// indexes, with the area at 1.
void GetHandler::dispatchArea(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response,
	const std::string& context)
{
	const std::vector<std::string> segments = splitPath(path);
	if (refusedInSafeMode(segments, response))
		return;
	const std::string& area = segments[1];
	// In safe mode the areas tested together with this flag match no branch and end in the
	// not-found reply at the bottom, unless the check above has already ended the request. The
	// areas tested without it stay reachable.
	const bool full = !BaseHandlerHelper::safeMode;
	if (full && area == ".bacnet")
		bacnet(path, query, response, context);
	else if (full && (area == ".blt" || area == ".bltd"))
	{
		// Changes the path in place, and bacnet() splits it afresh, so the rewrite has to come
		// first. The area name stays valid meanwhile because it refers to the segments split
		// earlier, not to the path.
		rewriteShortBACnetPath(path, area);
		bacnet(path, query, response, context);
	}
	else if (area == ".auth")
		auth(path, query, response);
	else if (area == ".info")
		sysinfo(path, query, response);
	else if (full && area == ".data")
		sysdata(path, query, response);
	else if (area == ".definitions" || area == ".defs")
		definitions(path, query, response);
	else if (full && (area == ".subscriptions" || area == ".subs"))
		subscriptions(path, query, response);
	else if (full && area == ".multi")
		multi(path, query, response);
	else if (full && area == ".trees")
		trees(path, query, response);
	else if (area == "peripherials" || area == "peripherals")
		peripherals(path, query, response);
	else if (area == "ntp")
		ntp(path, query, response);
	else if (area == "networking")
		network(path, query, response);
	else if (area == "bacnet-configs")
		bacnetConfigs(path, query, response);
	else if (area == "tovak-system")
		tovakSystem(path, query, response);
	else if (area == "owfs")
		owfs(path, query, response);
	else if (area == "apps")
		apps(path, query, response);
	else if (area == "reports")
		reports(path, query, response);
	else
		Errors::sendDataNotFound(options, response);
}

void GetHandler::BACnetWSRoot(std::string&, std::string&, Poco::Net::HTTPServerResponse& response)
{
	if (!refusePlain(response) && !TovakSystemGetHandlerHelper().markupWSRoot(options, response))
		Errors::sendDataNotFound(options, response);
}

void GetHandler::multi(std::string&, std::string&, Poco::Net::HTTPServerResponse& response)
{
	Errors::sendDataNotFound(options, response);
}

void GetHandler::trees(std::string&, std::string&, Poco::Net::HTTPServerResponse& response)
{
	Errors::sendDataNotFound(options, response);
}

void GetHandler::sysinfo(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	// The node and its values: a segment below a value names no child.
	if (segments.size() > 3)
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	// Plain text carries one value, so only the node itself is refused: /bacnetws/.info is refused
	// for plain, while a value one segment below it goes on to the helper.
	if (segments.size() == 2 && refusePlain(response))
		return;
	if (!TovakSystemGetHandlerHelper().markupSysinfo(options, response, segment(segments, 2)))
		Errors::sendDataNotFound(options, response);
}

void GetHandler::sysdata(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	// The node walks two levels below .data: a segment beyond them names no child.
	if (segments.size() > 4)
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	// Both .data and "nodes" hold more than one value. The second test looks at the name and not
	// at the depth, so plain is refused for .data/nodes and also for .data/nodes/x.
	if ((segments.size() == 2 || segment(segments, 2) == "nodes") && refusePlain(response))
		return;
	// A child that names none of the node's, or a segment below one of its values, names no child.
	if (!SysdataHelper::markupSysdata(options, response, segment(segments, 2), segment(segments, 3)))
		Errors::sendDataNotFound(options, response);
}

void GetHandler::auth(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response) && !TovakSystemGetHandlerHelper().markupAuth(options, response, ""))
			Errors::sendDataNotFound(options, response);
		return;
	}
	const std::string a = segments[2];
	// These two items allow the deepest paths. /bacnetws/.auth/int/x/y has five segments and
	// passes the limit of 5, while /bacnetws/.auth/ca-certs/x has four against a limit of 3 and is
	// not found.
	const bool rows = a == "int" || a == "ext";
	// An item of .auth, a member of an issuer's row or a group uuid, and for an issuer a member of its nested
	// composition: a segment beyond names no child.
	if (!Auth::has(a) || segments.size() > (rows ? 5u : a == "group-uuids" ? 4u : 3u))
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	// Runs after the check of name and depth, so an unknown item is answered as not found even
	// when plain was asked for. For the items listed here plain is refused at every depth, a
	// single member of an issuer's row included.
	const bool node = rows || a == "ca-certs" || a == "ca-certs-pend" || a == "group-uuids" || a == "scope-desc";
	if (node && refusePlain(response))
		return;
	TovakSystemGetHandlerHelper helper;
	// The helpers take the rest of the path as one string: .auth/int/x/y gives "x/y", .auth/int/x
	// gives "x", and .auth/int gives an empty string. Five segments can occur only for the
	// issuers, as the limit above stops the other items earlier.
	std::string next = segment(segments, 3);
	if (segments.size() == 5)
		next += "/" + segments[4];
	bool written = false;
	if (a == "int")
		written = helper.markupAuthInt(options, response, next);
	else if (a == "ext")
		written = helper.markupAuthExt(options, response, next);
	else if (a == "group-uuids")
		written = helper.markupAuthGroupIds(options, response, next);
	else
		written = helper.markupAuth(options, response, a);
	if (!written)
		Errors::sendDataNotFound(options, response);
}

void GetHandler::definitions(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	// Plain is refused at every depth here, before the path is looked at, so even an unknown
	// definition gets this refusal and not a not-found reply.
	if (refusePlain(response))
		return;
	TovakSystemGetHandlerHelper helper;
	const bool written = segments.size() == 2 ? helper.markupDefinitions(options, response)
		: helper.markupDefinition(segments, options, response);
	if (!written)
		Errors::sendDataNotFound(options, response);
}

void GetHandler::subscriptions(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::size_t count = splitPath(path).size();
	if (refusePlain(response))
		return;
	// Two segments ask for the owner's list, three or four for something below it. When
	// markupSubscribtion() returns false, or the path is longer, control falls to the last branch,
	// which sends the only reply.
	if (count == 2)
		COVHandlerHelper::markupSubscribtions(options, requestOwner, response);
	else if ((count == 3 || count == 4) && COVHandlerHelper::markupSubscribtion(splitPath(path), options, requestOwner, response))
		return;
	else
		Errors::sendDataNotFound(options, response);
}

// The number of segments selects the level: 2 is the root, 3 the scope, 4 the device, 5 the object
// and 6 the property. In /bacnetws/.bacnet/.local/100/analog-input,1/present-value the object is
// segment 4 and the property segment 5.
void GetHandler::bacnet(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response, const std::string&)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response))
			browse(options, response, [&](BACnetGetHandlerHelper& helper)
				{ return helper.markupBACnetRoot(options, response, ""); });
		return;
	}
	// Below a property there is no child this reader walks (an array index is not one): the property
	// itself is no answer for a deeper path.
	if (segments[2] != ".local" || segments.size() > 6)
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	if (segments.size() == 3 || segments.size() == 4)
	{
		if (!refusePlain(response))
			browse(options, response, [&](BACnetGetHandlerHelper& helper)
			{
				return segments.size() == 3 ? helper.markupBACnetScope(segments[2], options, response, "")
					: helper.markupBACnetDevice(segments[2], segments[3], options, response, "");
			});
		return;
	}
	// Only five or six segments get this far, so index 4 exists, and an empty property means the
	// object itself is wanted.
	const std::string& object = segments[4];
	const std::string property = segment(segments, 5);
	// The default device object is named without type and instance, so it must be caught before
	// the name is split at the comma. Its property goes on with the constant as type, by which
	// bacnetProperty() recognises it, and with no instance.
	if (object == ".device")
	{
		if (property.empty())
		{
			if (!refusePlain(response))
				browse(options, response, [&](BACnetGetHandlerHelper& helper)
					{ return helper.markupDefaultBACnetDeviceObject(segments[2], segments[3], options, response, ""); });
		}
		else
			bacnetProperty(segments, ConstMarkupHelper::PROPERTY_DOT_DEVICE, std::string(), response);
		return;
	}
	// "trendlog,3" becomes type "trend-log" and instance "3", and "trendlog-multiple,3" becomes
	// "trend-log-multiple". A name already written "trend-log" does not contain the searched text
	// and stays as it is. markupBACnetObject() also receives the object name as the client wrote
	// it.
	const std::vector<std::string> parts = ParseHelper().splitString(object, ",", true);
	const std::string type = parts.empty() ? std::string() : Poco::replace(parts[0], "trendlog", "trend-log");
	const std::string instance = parts.size() > 1 ? parts[1] : std::string();
	if (property.empty())
	{
		// Without an instance, as in "analog-input", no single object is named, so this is not
		// found, and that is decided before plain is considered.
		if (instance.empty())
			Errors::sendDataNotFound(options, response);
		else if (!refusePlain(response))
			browse(options, response, [&](BACnetGetHandlerHelper& helper)
				{ return helper.markupBACnetObject(segments[2], segments[3], object, type, instance, options, response, ""); });
		return;
	}
	bacnetProperty(segments, type, instance, response);
}

// Needs all six segments, which bacnet() ensures by calling it only with a property. The order
// matters: plain is checked first, then log properties go to their own helper, and the rest is
// read as an ordinary property.
void GetHandler::bacnetProperty(const std::vector<std::string>& segments, const std::string& type,
	const std::string& instance, Poco::Net::HTTPServerResponse& response)
{
	const std::string& scope = segments[2];
	const std::string& device = segments[3];
	const std::string& property = segments[5];
	const bool deviceObject = type == ConstMarkupHelper::PROPERTY_DOT_DEVICE;
	// The descriptor lookup needs the name of the object type, not the path's name for the default
	// device object, so that one is exchanged here.
	const std::string typeName = deviceObject ? std::string(ConstMarkupHelper::PROPERTY_DEVICE) : type;
	if (isPlain())
	{
		// Plain carries one value: arrays, lists and constructed types are refused. A name the
		// stack does not know has no descriptor, which reads as all zeros.
		const BACNET_OBJECT_TYPE objectType = BACnetGetHandlerHelper::getObjectTypeIndex(typeName);
		BACNET_PROPERTY_ID propertyId = PROP_ALL;
		// The lookup runs only when both the type and the property are known. Otherwise the zeros
		// stay, pass the test below, and leave the answer to the helpers, so an unknown name is
		// not refused as unrepresentable.
		Database::DataTypeOfProperty descriptor(0, std::string(), 0, 0);
		if (objectType != BACnetGetHandlerHelper::NO_OBJECT_TYPE && BACnetGetHandlerHelper::parseProperty(property, propertyId))
			Database::getDataTypeForPropertyTypeID(propertyId, objectType, descriptor);
		// Any structure other than 0 is refused. With structure 0, a data type up to 999 passes
		// whatever its tag, and a higher one passes only with a tag from 1 to 12: 1000 with tag 4
		// passes, 1000 with tag 0 or 13 is refused.
		const Poco::UInt32 dataType = std::get<0>(descriptor);
		const Poco::UInt32 structure = std::get<2>(descriptor);
		const Poco::UInt32 tag = std::get<3>(descriptor);
		if (structure != 0 || (dataType > 999 && (tag < 1 || tag > 12)))
		{
			Errors::sendErrorNotRepresentable(options, response);
			return;
		}
	}
	// The default device object never takes this branch, even if the property's name is one of a
	// log. For other objects the log helper has the final word: when it returns false the reply is
	// not found, and the ordinary reader is not tried.
	if (!deviceObject && BACnetLogBufferHelper::isLogProperty(property))
	{
		if (!BACnetLogBufferHelper::markupLogProperty(scope, device, type, instance, property, options, response, ""))
			Errors::sendDataNotFound(options, response);
		return;
	}
	BACnetGetHandlerHelper helper;
	const bool written = deviceObject
		? helper.markupBACnetPropertyWithinDefaultDeviceObject(scope, device, property, options, response, "")
		: helper.markupBACnetProperty(scope, device, type, instance, property, options, response, "");
	if (!written)
		Errors::sendDataNotFound(options, response);
}

// Serves /bacnetws/area/collection/id/property for the areas that keep a table of functions. The
// caller must have answered the area's root already, since segment 2 is read unchecked, and count
// must be the true length of the table.
void GetHandler::collectionBody(const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response,
	const NamedBody* bodies, std::size_t count)
{
	const std::string property = segment(segments, 4);
	// A collection, its row and the row's property: a segment beyond names no child.
	if (segments.size() > 5)
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	for (std::size_t i = 0; i < count; ++i)
	{
		if (segments[2] != bodies[i].first)
			continue;
		// A collection or a row holds several values and is refused for plain; with a property, as
		// in peripherals/devices/7/name, the request goes on. An unknown collection never gets
		// here and is not found in either form.
		if (property.empty() && refusePlain(response))
			return;
		if (!bodies[i].second(options, response, segment(segments, 3), property))
			Errors::sendDataNotFound(options, response);
		// Ends the search at the first match, so the not-found reply after the loop is not sent on
		// top of this one.
		return;
	}
	Errors::sendDataNotFound(options, response);
}

void GetHandler::peripherals(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response) && !PeripherialsGetHandlerHelper::markupPeripherials(options, response))
			Errors::sendDataNotFound(options, response);
		return;
	}
	const std::string id = segment(segments, 3);
	const std::string property = segment(segments, 4);
	// Has to come before the table, which also has an entry for this collection and would treat
	// the payload as an ordinary property of the row.
	if (segments[2] == ConstMarkupHelper::PROPERTY_MBUS_DISCOVER && !id.empty()
		&& property == ConstMarkupHelper::PROPERTY_PAYLOAD)
	{
		if (!PeripherialsGetHandlerHelper::markupMBusDiscoverPayloadBody(options, response, id))
			Errors::sendDataNotFound(options, response);
		return;
	}
	collectionBody(segments, response, PERIPHERAL_BODIES, std::size(PERIPHERAL_BODIES));
}

void GetHandler::bacnetConfigs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	using Helper = BACnetConfigsGetHandlerHelper;
	// Static, so the table is set up once and shared by all requests; it is const and only read.
	static const NamedBody bodies[] = {
		{"defs", &Helper::markupDefsBody},
		{"devices", &Helper::markupDeviceBody},
		{"gateways", &Helper::markupGatewayBody},
		{"objects", &Helper::markupObjectBody},
		{"object-properties", &Helper::markupObjectPropertyBody},
		{"gateway-tables", &Helper::markupGatewayTableBody},
		{"object-types", &Helper::markupObjectTypeBody},
		{"properties-in-object-type", &Helper::markupPropertyInObjectTypeBody},
		{"device-max-active-requests", &Helper::markupDeviceMaxActiveRequestsBody},
		{"object-names", &Helper::markupObjectNamesBody},
		// The name under which the area's root lists the object names that auto-configuration gave.
		{"object-auto-config-names", &Helper::markupObjectNamesBody},
	};
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response) && !Helper::markupBACnetConfigs(options, response))
			Errors::sendDataNotFound(options, response);
		return;
	}
	// A member of the definitions is one value, which plain text carries at its own path: nothing lies below it.
	if (segments.size() == 4 && segments[2] == "defs" && segments[3] != BACnetConfigsDefs::SQL_TABLES)
	{
		// collectionBody() would take the member's name for a row without a property and refuse
		// plain, so this case is answered first. SQL_TABLES is left to the table below, where
		// plain is refused.
		if (!Helper::markupDefsBody(options, response, segments[3], std::string()))
			Errors::sendDataNotFound(options, response);
		return;
	}
	collectionBody(segments, response, bodies, std::size(bodies));
}

void GetHandler::apps(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response) && !AppsGetHandlerHelper::markupApps(options, response))
			Errors::sendDataNotFound(options, response);
		return;
	}
	collectionBody(segments, response, APP_BODIES, std::size(APP_BODIES));
}

void GetHandler::reports(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	using Helper = ReportsGetHandlerHelper;
	static const NamedBody bodies[] = {
		{"config-reports", &Helper::markupConfigReportBody}, {"config-rows", &Helper::markupConfigRowBody},
		{"config-columns", &Helper::markupConfigColumnBody}, {"config-lookups", &Helper::markupConfigLookupBody},
	};
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 2)
	{
		if (!refusePlain(response) && !Helper::markupReports(options, response))
			Errors::sendDataNotFound(options, response);
		return;
	}
	// This collection is not in the table above, because its list and its rendered reports come
	// from different functions. The config collections go on to collectionBody().
	if (segments[2] == "reports")
	{
		// The list of the reports, and a rendered report, are documents or pages, never one plain value.
		if (segment(segments, 3).empty())
		{
			if (!refusePlain(response) && !Helper::markupReportList(options, response))
				Errors::sendDataNotFound(options, response);
			return;
		}
		// A report and the one segment below it by which plain text carries it: a segment beyond names no
		// child, so that a client that follows the rendered report's members is not led round it again.
		if (segments.size() > 5)
		{
			Errors::sendDataNotFound(options, response);
			return;
		}
		// With four segments plain is refused; a fifth lets it through. The helper is given only
		// the report's id from segment 3, so the text of the fifth segment is not handed on.
		if (segment(segments, 4).empty() && refusePlain(response))
			return;
		if (!Helper().markupReportBody(options, response, segments[3]))
			Errors::sendDataNotFound(options, response);
		return;
	}
	collectionBody(segments, response, bodies, std::size(bodies));
}

void GetHandler::network(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	// No result comes back here, so the helper must send every reply itself, the not-found and
	// plain refusals included. The same holds for tovakSystem() and ntp().
	NetworkingGetHandlerHelper::markupPath(options, response, splitPath(path));
}

void GetHandler::tovakSystem(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	TovakSystemGetHandlerHelper::dispatch(options, response, splitPath(path));
}

void GetHandler::ntp(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	NTPGetHandlerHelper::markupPath(options, response, splitPath(path));
}

void GetHandler::owfs(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	if (refusePlain(response))
		return;
	const std::vector<std::string> segments = splitPath(path);
	// Joins everything after the area into one entry with a leading slash: /bacnetws/owfs/a/b
	// gives "/a/b". With nothing after the area it stays empty, and the overload without an entry
	// answers for the root.
	std::string entry;
	for (std::size_t i = 2; i < segments.size(); ++i)
		entry += "/" + segments[i];
	const bool written = entry.empty() ? OWFSGetHandlerHelper::markupOWFS(options, response)
		: OWFSGetHandlerHelper::markupOWFS(options, response, entry);
	if (!written)
		Errors::sendDataNotFound(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
