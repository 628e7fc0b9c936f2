//
// COVHandlerHelper.cpp
//

#include "WS/BACnetWS/Cov/COVHandlerHelper.h"

#include "WS/AuthorizationServer.h"
#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"
#include "WS/BACnetWS/Cov/COVDelivery.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ParseHelper.h"

#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <bacnet-stack/names.h>

#include <Poco/Clock.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::Client::DataResponseCOV;
using ZT::BACnet::Client::NotificationRequestSubscribeCOV;
using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace
{
	// Marks a path without a property. It is kept in propertyId as it is, and the requests, the
	// fault document and isNews each turn it into PROP_PRESENT_VALUE when they need a real
	// property.
	const std::uint32_t NO_PROPERTY = 4194303;
	const std::uint32_t OBJECT_DEVICE = 8;
	// A callback whose last segment is this text is not posted to: sendTo pushes its documents to
	// the subscription's WebSocket instead.
	const char* const PROXY_SEGMENT = "cov-http-to-ws-proxy";

	// A leading slash yields no empty first segment, so callers can count from 0:
	// "/bacnetws/.subs/17" gives "bacnetws", ".subs" and "17".
	std::vector<std::string> segmentsOf(const std::string& text)
	{
		return ParseHelper().splitString(text, "/", true);
	}

	// Blanks around the number are trimmed and ',' is taken as a thousands separator, so " 1,000 "
	// gives 1000. Anything else that is not a number throws instead of yielding 0, which keeps a
	// mistyped lifetime or instance apart from a real zero.
	std::uint32_t parseUnsigned(const std::string& text)
	{
		unsigned int value = 0;
		if (!Poco::NumberParser::tryParseUnsigned(Poco::trim(text), value, ','))
			throw Poco::SyntaxException("not an unsigned number", text);
		return value;
	}

	/// The text of a member that must be there.
	const std::string& mandatory(const JSValue::Ptr& object, const std::string& name)
	{
		if (!object->has(name))
			throw Poco::NotFoundException("member missing", name);
		return object->get(name)->getText();
	}

	// Reads a segment such as "analog-input,1". A wrong number of parts or an unknown type name
	// returns false, but an instance that is not a number throws from parseUnsigned, so callers
	// must be ready for both kinds of failure.
	bool objectOf(const std::string& segment, COVHandlerHelper::SubscribtionPath& out)
	{
		const std::vector<std::string> segments = ParseHelper().splitString(segment, ",", true);
		unsigned type = 0;
		if (segments.size() != 2 || !bactext_object_type_index(segments[0].c_str(), &type))
			return false;
		out.objectType = type;
		out.objectInstance = parseUnsigned(segments[1]);
		return true;
	}

	// The property is optional: a path that ends before index succeeds with NO_PROPERTY, whereas a
	// property name that is there but unknown makes the whole path fail.
	bool propertyOf(const std::vector<std::string>& segments, std::size_t index, COVHandlerHelper::SubscribtionPath& out)
	{
		if (segments.size() <= index)
		{
			out.propertyId = NO_PROPERTY;
			return true;
		}
		unsigned property = 0;
		if (!bactext_property_index(segments[index].c_str(), &property))
			return false;
		out.propertyId = property;
		return true;
	}

	/// The path of a body entry in one of its three forms; false when it breaks their rules.
	bool parsePath(const std::string& text, COVHandlerHelper::SubscribtionPath& out)
	{
		const std::vector<std::string> segments = segmentsOf(text);
		if (segments.empty())
			return false;
		out.path = text;
		if (segments[0] == ".bltd")
		{
			// The short form names the own device's Device object, so the device and the object
			// instance are the same value and the only segment that may follow is the property.
			out.scope = ".local";
			out.deviceInstance = BaseHandlerHelper::staticBacnetDeviceIdentiferSelf;
			out.objectInstance = BaseHandlerHelper::staticBacnetDeviceIdentiferSelf;
			out.objectType = OBJECT_DEVICE;
			return propertyOf(segments, 1, out);
		}
		if (segments[0] == ".blt")
		{
			out.scope = ".local";
			out.deviceInstance = BaseHandlerHelper::staticBacnetDeviceIdentiferSelf;
			return segments.size() >= 2 && objectOf(segments[1], out) && propertyOf(segments, 2, out);
		}
		// The long form is read by position: ".bacnet/.local/1234/analog-input,1/present-value"
		// gives the scope at 1, the device at 2, the object at 3 and the optional property at 4.
		// Fewer than four segments leave no object to watch.
		if (segments.size() < 4)
			return false;
		out.scope = segments[1];
		// The own device by name (".this", ".self"), as the tree's reads and writes take it.
		unsigned int device = 0;
		if (!BACnetGetHandlerHelper::parseDeviceInstance(segments[2], device))
			return false;
		out.deviceInstance = device;
		return objectOf(segments[3], out) && propertyOf(segments, 4, out);
	}

	/// Seconds left of a subscription's lifetime; negative once it has run out.
	long long remaining(const COVHandlerHelper::Subscribtion& subscription, const Poco::Clock& now)
	{
		// Poco::Clock counts microseconds. The lifetime is widened before it is multiplied,
		// because a 32-bit product would overflow from 4295 seconds on.
		const Poco::Clock::ClockDiff left = static_cast<Poco::Clock::ClockDiff>(subscription.lifetime) * 1000000
			- (now - subscription.timestamp);
		// Rounds down on both sides of zero: 1500000 gives 1, -1 gives -1, -1000000 gives -1 and
		// -1000001 gives -2. Plain division would turn the first second after the end into 0, and
		// callers that test for "< 0" would take a run-out subscription for a running one.
		return left < 0 ? -1 - (-left - 1) / 1000000 : left / 1000000;
	}

	// Compares the text alone and looks up no name, so a host name other than "localhost" does not
	// count as loopback even if it resolves to such an address.
	bool isLoopbackHost(const std::string& host)
	{
		if (Poco::icompare(host, "localhost") == 0)
			return true;
		Poco::Net::IPAddress address;
		return Poco::Net::IPAddress::tryParse(host, address) && address.isLoopback();
	}

	// The rule is a comma-separated list, compared without regard to case. "*" admits every host,
	// and a leading '*' stands for at least one character: "*.lan" admits "panel.lan" but not
	// "lan". A '*' elsewhere in a pattern has no special meaning.
	bool hostMatches(const std::string& host, const std::string& rule)
	{
		for (const std::string& pattern : ParseHelper().splitString(rule, ",", true))
		{
			if (pattern == "*")
				return true;
			if (pattern[0] == '*')
			{
				const std::string suffix = Poco::toLower(pattern.substr(1));
				const std::string lower = Poco::toLower(host);
				if (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
					return true;
			}
			else if (Poco::icompare(host, pattern) == 0)
				return true;
		}
		return false;
	}
}

// Keyed by the subscriber process identifier, which is also the id in the subscription's URL.
// Run-out entries stay until purgeExpiredLocked removes them, so presence here does not mean that
// a subscription still runs; remaining() tells that. Access needs _mutexSubscribtions.
std::unordered_map<std::uint32_t, COVHandlerHelper::Subscribtion> COVHandlerHelper::runningSubscribtions;
// Maps a request id to the subscription and path it was sent for. sendRequests adds an entry and
// subscribeAnswered takes it out; an entry may outlive its subscription, so the id must be looked
// up again when the answer comes.
std::unordered_map<std::uint32_t, COVHandlerHelper::PendingSubscribe> COVHandlerHelper::_pendingSubscribes;
// deviceLifetime hands this constant to std::min by reference, so it needs a definition besides
// its value in the class.
const std::uint32_t COVHandlerHelper::DEVICE_LIFETIME_SECONDS;
// As sendRequests' onlyPath it means every path of the subscription; subscribeAnswered also uses
// it to mean that there is no path to retry.
const std::size_t COVHandlerHelper::ALL_PATHS;
// Guards both maps. It is not recursive, so code that holds it must not call sendRequests or the
// other methods that lock it. COVDelivery and asyncSubscribeCOV are called while it is held, so
// neither may take it in turn, or the threads could block each other.
std::mutex COVHandlerHelper::_mutexSubscribtions;
const unsigned int COVHandlerHelper::LOG_DEF_REQUEST_FAILED = 3041;

COVHandlerHelper::COVHandlerHelper()
{
}

COVHandlerHelper::~COVHandlerHelper()
{
}

Poco::NotificationQueue* COVHandlerHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* COVHandlerHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

// Longer paths below ".subs" match as well, since only the first two segments are compared.
bool COVHandlerHelper::isRequestForSubscription(const Poco::Net::HTTPServerRequest& request)
{
	const Poco::URI uri(request.getURI());
	Options options;
	options.parseOptionsFromQuery(uri.getQuery());
	const std::vector<std::string> segments = segmentsOf(uri.getPath());
	return options.alt == "json" && segments.size() >= 2 && segments[0] == "bacnetws" && segments[1] == ".subs";
}

// Asks for a third segment because resubscribeCOVSubscription reads the id from there. The "plain"
// format is what tells a renewal from a new subscription, which comes as "json".
bool COVHandlerHelper::isRequestForReSubscription(const std::string& path, const std::string& query)
{
	Options options;
	options.parseOptionsFromQuery(query);
	const std::vector<std::string> segments = segmentsOf(path);
	return options.alt == "plain" && segments.size() >= 3 && segments[0] == "bacnetws" && segments[1] == ".subs";
}

namespace
{
	/// The text of a claim of the request's bearer token; empty without a token, without the claim, or while
	/// no issuer is enabled (a token is only checked then).
	std::string tokenClaim(const Poco::Net::HTTPServerRequest& request, const char* claim)
	{
		if (!AuthorizationServer::isInternalServerEnabled() && !AuthorizationServer::isExternalServerEnabled())
			return std::string();
		// getCredentials throws when the request has no Authorization header, and the parser
		// throws on a payload that is not JSON. Both end in the empty text, which callers take as
		// the sign to fall back to something else.
		try
		{
			std::string scheme;
			std::string token;
			request.getCredentials(scheme, token);
			const std::vector<std::string> parts = ParseHelper().splitStringWithDelimitor(token, ".");
			// A JSON Web Token has three parts parted by dots, and its claims are in the middle
			// one.
			if (parts.size() == 3)
			{
				std::istringstream in(AuthorizationServer::base64Decode(parts[1]));
				JSONParser parser(in);
				const JSValue::Ptr root = parser.parse();
				if (!root.isNull() && root->has(claim))
					return root->get(claim)->getText();
			}
		}
		catch (const Poco::Exception&)
		{
		}
		return std::string();
	}
}

// The result is stored as a subscription's owner and compared as a whole when it is listed,
// renewed or deleted. The prefix keeps a subject that looks like an address from equalling a real
// address. Without a subject, clients that share an address share their subscriptions too.
std::string COVHandlerHelper::ownerOf(const Poco::Net::HTTPServerRequest& request)
{
	const std::string subject = tokenClaim(request, "sub");
	if (!subject.empty())
		return "subject:" + subject;
	return "address:" + request.clientAddress().host().toString();
}

// Finer than ownerOf: two tokens of one subject give two different texts if their "jti" differs.
// The client field that createCOVSubscription stores is not this text but the bare address.
std::string COVHandlerHelper::clientOf(const Poco::Net::HTTPServerRequest& request)
{
	const std::string id = tokenClaim(request, "jti");
	return id.empty() ? ownerOf(request) : "token:" + id;
}

// Looks at the last segment alone, so both the bare segment and a full URL ending in it qualify. A
// query behind it becomes part of that segment and makes the callback an ordinary one.
bool COVHandlerHelper::isProxyCallback(const std::string& callback)
{
	const std::vector<std::string> segments = segmentsOf(callback);
	return !segments.empty() && segments.back() == PROXY_SEGMENT;
}

bool COVHandlerHelper::isCallbackAllowed(const std::string& callback, const std::string& clientAddress,
	const std::string& callbackHosts)
{
	// The callback becomes the target of a request line, which carries visible ASCII alone: a blank or a
	// control character in it would end that line or start another request, and any other octet (a C1
	// control, a line separator in UTF-8) goes out raw where a URI has it percent-encoded.
	for (const char c : callback)
	{
		// Refuses the blank (0x20) and everything below it as well as DEL (0x7F) and everything
		// above it, so 0x21 to 0x7E pass.
		if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
			return false;
	}
	// The host rules below concern posts. A proxy callback is never connected to, so its host does
	// not matter, but it must pass the character check first.
	if (isProxyCallback(callback))
		return true;
	try
	{
		const Poco::URI uri(callback);
		const std::string scheme = Poco::toLower(uri.getScheme());
		const std::string& host = uri.getHost();
		if ((scheme != "http" && scheme != "https") || host.empty() || !uri.getUserInfo().empty())
			return false;
		// The client's own address is compared as text: a host name that resolves to it does not
		// match and needs an entry in callbackHosts.
		return host == clientAddress || isLoopbackHost(host) || hostMatches(host, callbackHosts);
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
}

// Reads the row anew on each call, so a changed setting holds from the next request on. Without a
// database, without the row or after an exception the defaults of Settings are returned. As this
// may wait for the database, callers call it before they take _mutexSubscribtions.
COVHandlerHelper::Settings COVHandlerHelper::readSettings()
{
	Settings settings;
	try
	{
		if (!ZT::Utility::Data::pDB)
			return settings;
		std::string hosts;
		int maxSubscriptions = static_cast<int>(settings.maxSubscriptions);
		int maxLifetime = static_cast<int>(settings.maxLifetime);
		int expiredKeep = static_cast<int>(settings.expiredKeep);
		using Poco::Data::Keywords::into;
		using Poco::Data::Keywords::range;
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << "SELECT callback_hosts, max_subscriptions, max_lifetime, expired_keep FROM tk_cov_setting "
			"WHERE id_tk_cov_setting=1", into(hosts), into(maxSubscriptions), into(maxLifetime), into(expiredKeep),
			range(0, 1);
		// The settings are filled only after the row has been read, so a failed query cannot leave
		// them half changed.
		if (select.execute() == 1)
		{
			settings.callbackHosts = hosts;
			// Negative values count as 0 instead of wrapping to huge unsigned ones. A 0 is strict:
			// with maxSubscriptions or maxLifetime at 0 each new subscription is refused, and with
			// expiredKeep at 0 a run-out one goes at the next purge.
			settings.maxSubscriptions = static_cast<std::uint32_t>(std::max(0, maxSubscriptions));
			settings.maxLifetime = static_cast<std::uint32_t>(std::max(0, maxLifetime));
			settings.expiredKeep = static_cast<std::uint32_t>(std::max(0, expiredKeep));
		}
	}
	catch (const Poco::Exception& e)
	{
		std::cout << "COV settings not read, the defaults apply: " << e.displayText() << std::endl;
	}
	return settings;
}

// Fails in two ways: it returns false when the body or an entry has the wrong shape or a path
// breaks the rules, and throws when a member is missing or a number cannot be read. The
// subscription may then be partly filled and must not be used.
bool COVHandlerHelper::parseFromJSON(const std::string& body, Subscribtion& subscription)
{
	std::istringstream in(body);
	JSONParser parser(in);
	const JSValue::Ptr root = parser.parse();
	// The first test is for a null pointer, the second for the JSON value null.
	if (root.isNull() || root->isNull() || !root->isObject())
		return false;
	subscription.label = mandatory(root, "label");
	subscription.callback = mandatory(root, "callback");
	subscription.lifetime = parseUnsigned(mandatory(root, "lifetime"));
	if (!root->has("covs"))
		throw Poco::NotFoundException("member missing", "covs");
	const JSValue::Ptr& covs = root->get("covs");
	std::vector<JSValue::Ptr> entries;
	if (covs->isArray())
	{
		for (std::size_t i = 0; i < covs->size(); ++i)
			entries.push_back(covs->element(i));
	}
	else
	{
		// The entries may also come as an object with numbers for names. Counting from 0 up to and
		// including the size accepts numbering from 0 and from 1: of three entries named "1" to
		// "3" the last is found at i = 3. Missing numbers are skipped.
		for (std::size_t i = 0; i <= covs->size(); ++i)
		{
			if (covs->has(std::to_string(i)))
				entries.push_back(covs->get(std::to_string(i)));
		}
	}
	subscription.covs.clear();
	for (const JSValue::Ptr& entry : entries)
	{
		if (entry.isNull() || !entry->isObject() || !entry->has("path"))
			return false;
		SubscribtionPath path;
		if (!parsePath(entry->get("path")->getText(), path))
			return false;
		// "increment" wins when both names are there. With neither, path.increment keeps its
		// initial value.
		const char* incrementName = entry->has("increment") ? "increment" : entry->has("threshold") ? "threshold" : nullptr;
		if (incrementName)
			path.increment = static_cast<float>(Poco::NumberParser::parseFloat(entry->get(incrementName)->getText(), '.', ','));
		subscription.covs.push_back(path);
	}
	// The lifetime counts from here; remaining() measures against this timestamp.
	subscription.timestamp.update();
	return true;
}

// Checks the request, reserves a place, answers the client and only then asks the devices. The
// answer therefore says that the subscription is recorded, not that a device took it; a refusal
// reaches the subscriber later as a fault document from subscribeAnswered.
void COVHandlerHelper::createCOVSubscription(std::string body, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	try
	{
		Subscribtion subscription;
		bool parsed = false;
		// Caught here and not by the outer handler, because a body that cannot be parsed must
		// still get its 400 answer below; the outer handler only logs.
		try
		{
			parsed = parseFromJSON(body, subscription);
		}
		catch (const Poco::Exception&)
		{
			std::cout << "Could not parse COV subscribtion from JSON" << std::endl;
		}
		const Settings settings = readSettings();
		const std::string client = request.clientAddress().host().toString();
		// A callback may only reach what the rule admits, and a subscription must end some day.
		if (parsed && (!isCallbackAllowed(subscription.callback, client, settings.callbackHosts)
			|| subscription.lifetime == 0 || subscription.lifetime > settings.maxLifetime))
		{
			std::cout << "COV subscribtion refused: callback or lifetime not allowed" << std::endl;
			parsed = false;
		}
		subscription.owner = ownerOf(request);
		subscription.client = client;
		NotificationRequestSubscribeCOV::Parameters parameters;
		if (parsed)
			parameters.subscriberProcessIdentifier = getNewCOVSubscriberProcessIdentifier();
		// An identifier of 0 means that none was to be had, and the request is refused like a
		// malformed one.
		parsed = parsed && parameters.subscriberProcessIdentifier != 0;
		if (parsed)
		{
			// The cap is each client's own (owner and address), and counts only subscriptions that still
			// run: the run-out ones kept to answer their GET hold no BACnet subscription and must not
			// block a new one. The place is taken under the same lock, so that requests at once cannot
			// pass the cap together.
			std::lock_guard<std::mutex> lock(_mutexSubscribtions);
			// Purging only frees entries that have been kept long enough. It does not alter the
			// count that follows, which leaves out run-out subscriptions anyway.
			purgeExpiredLocked(settings.expiredKeep);
			// With a cap of 10, a client with 9 running subscriptions gets its tenth and one with
			// 10 is refused.
			if (runningOfClientLocked(subscription.owner, client, Poco::Clock()) >= settings.maxSubscriptions)
			{
				std::cout << "COV subscribtion refused: " << settings.maxSubscriptions
					<< " subscriptions of this client run" << std::endl;
				parsed = false;
			}
			else
			{
				subscription.id = parameters.subscriberProcessIdentifier;
				runningSubscribtions[subscription.id] = subscription;
			}
		}
		if (!parsed)
		{
			response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
			response.setContentLength(0);
			response.send();
			return;
		}
		const std::string location = std::string(request.secure() ? "https://" : "http://") + request.get("Host", "")
			+ "/bacnetws/.subs/" + std::to_string(parameters.subscriberProcessIdentifier);
		const std::string text = "Location: " + location;
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentType("text/plain");
		// A script from another origin can read the Location header only if it is listed here.
		response.add("Access-Control-Expose-Headers", "Location");
		response.set("Location", location);
		response.setContentLength(static_cast<std::streamsize>(text.size()));
		response.setKeepAlive(false);
		try
		{
			response.send() << text << std::flush;
		}
		catch (...)
		{
			// The client never learns of it: its place is given back.
			std::lock_guard<std::mutex> lock(_mutexSubscribtions);
			runningSubscribtions.erase(subscription.id);
			throw;
		}
		subscribeToAsyncCOV(subscription, parameters);
	}
	catch (const Poco::Exception& e)
	{
		std::cout << "Could not create subscribtion: " << e.displayText() << std::endl;
	}
}

// Must be called without the lock, which it takes twice and sendRequests takes again. The client's
// lifetime stays in the subscription, while the device gets the shorter one from deviceLifetime
// and renewDue bridges the difference.
void COVHandlerHelper::subscribeToAsyncCOV(Subscribtion subscription, NotificationRequestSubscribeCOV::Parameters parameters)
{
	subscription.id = parameters.subscriberProcessIdentifier;
	{
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		runningSubscribtions[subscription.id] = subscription;
	}
	parameters.cancellationRequest = false;
	parameters.issueConfirmedNotifications = false;
	parameters.lifetime = deviceLifetime(subscription.lifetime);
	{
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		// Searched again because the lock was released in between and the entry may be gone. Both
		// fields are set before the requests go out, since renewDue reckons from them when the
		// next renewal is due.
		auto found = runningSubscribtions.find(subscription.id);
		if (found != runningSubscribtions.end())
		{
			found->second.subscribed.update();
			found->second.deviceLifetime = parameters.lifetime;
		}
	}
	sendRequests(subscription, parameters, "Something went wrong subscribing to async COV: ");
}

// Yields 1 up to DEVICE_LIFETIME_SECONDS. The lower bound matters because BACnet takes a lifetime
// of 0 as one without end, which would leave the subscription in the device for good.
std::uint32_t COVHandlerHelper::deviceLifetime(std::uint32_t secondsLeft)
{
	return std::max<std::uint32_t>(1, std::min(secondsLeft, DEVICE_LIFETIME_SECONDS));
}

// Keeps the devices' short subscriptions alive for as long as the client's longer lifetime runs.
// The time of the last look is a static without a lock, so the calls must all come from one
// thread.
void COVHandlerHelper::renewDue()
{
	// Called for every notification the web server takes: the subscriptions are looked at once a second.
	static Poco::Clock lastLook(0);
	const Poco::Clock::ClockDiff LOOK_INTERVAL_US = 1000000;
	if (lastLook.elapsed() < LOOK_INTERVAL_US)
		return;
	lastLook.update();
	std::vector<std::pair<Subscribtion, std::uint32_t>> due;
	{
		const Poco::Clock now;
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		for (auto& entry : runningSubscribtions)
		{
			Subscribtion& subscription = entry.second;
			const long long left = remaining(subscription, now);
			// Due once half of the device's lifetime has passed, which leaves the other half for a
			// further try: seconds times 500000 is half of them in microseconds, so 300 seconds
			// make a renewal due after 150. A deviceLifetime of 0 means that no device has been
			// asked yet, and a run-out subscription is left to lapse.
			if (left <= 0 || subscription.deviceLifetime == 0
				|| now - subscription.subscribed < static_cast<Poco::Clock::ClockDiff>(subscription.deviceLifetime) * 500000)
				continue;
			// Noted before the request is sent, so a request that fails is not repeated at every
			// look but after half of the new lifetime.
			subscription.subscribed = now;
			subscription.deviceLifetime = deviceLifetime(static_cast<std::uint32_t>(left));
			// Copied, because the requests are sent after the lock is released: sendRequests takes
			// the same mutex.
			due.emplace_back(subscription, subscription.deviceLifetime);
		}
	}
	if (due.empty())
		return;
	COVHandlerHelper helper;
	for (const auto& renewal : due)
	{
		NotificationRequestSubscribeCOV::Parameters parameters;
		parameters.subscriberProcessIdentifier = renewal.first.id;
		parameters.lifetime = renewal.second;
		helper.resubscribeToAsyncCOV(renewal.first, parameters);
	}
}

// Builds a document of the same form as covToJSON, with "$error" and "$errorText" in the place of
// "$value", so that a subscriber can tell by "$via" which path failed, for example
// "/.bacnet/.local/1234/analog-input,1/present-value". Types and properties without a name appear
// as numbers.
std::string COVHandlerHelper::faultToJSON(std::uint32_t id, const SubscribtionPath& path, const std::string& failure)
{
	const char* typeName = bactext_object_type_name(path.objectType);
	const std::uint32_t property = path.propertyId == NO_PROPERTY ? PROP_PRESENT_VALUE : path.propertyId;
	const char* propertyName = bactext_property_name(property);
	std::string via = "/.bacnet/.local/" + std::to_string(path.deviceInstance) + "/"
		+ (typeName ? std::string(typeName) : std::to_string(path.objectType)) + "," + std::to_string(path.objectInstance)
		+ "/" + (propertyName ? std::string(propertyName) : std::to_string(property));
	std::string text = " 24 Comm with the remote device failed. " + failure;
	return "{\"$subscription\":\"/.subs/" + std::to_string(id) + "\",\"1\":{\"$error\":\"24\",\"$errorText\":\""
		+ encodeEscapingJSON(text) + "\",\"$via\":\"" + encodeEscapingJSON(via) + "\"}}";
}

// Handles a device's answer; error is null when the device accepted. A refused property
// subscription is tried again as one to the object, the first fault of a path is reported to the
// subscriber, and an acceptance or a repeated fault just updates the path. What has to be sent is
// copied under the lock and sent after it.
void COVHandlerHelper::subscribeAnswered(std::uint32_t requestId, const ZT::BACnet::DataError* error)
{
	std::string callback;
	std::string document;
	std::uint32_t id = 0;
	Subscribtion retry;
	std::size_t retryPath = ALL_PATHS;
	{
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		auto pending = _pendingSubscribes.find(requestId);
		// Cancellations are never recorded, so their answers end here.
		if (pending == _pendingSubscribes.end())
			return;
		const PendingSubscribe which = pending->second;
		_pendingSubscribes.erase(pending);
		auto found = runningSubscribtions.find(which.id);
		// The subscription may have been deleted while the request was under way.
		if (found == runningSubscribtions.end() || which.path >= found->second.covs.size())
			return;
		SubscribtionPath& path = found->second.covs[which.path];
		if (error && which.property)
		{
			// A device need not offer subscriptions to a property: the object's notifications are held back by
			// the increment here instead. The fault, if any, is that of the object's subscription.
			path.propertyRefused = true;
			// propertyRefused is not cleared again, so later renewals of this path go straight to
			// the object.
			retry = found->second;
			retryPath = which.path;
		}
		else
		{
			// Reports only the change from good to faulty: of the answers error, error, accepted,
			// error, the first and the last give a document. Otherwise each renewal of an
			// unreachable device would send the same fault again.
			const bool wasFaulty = path.faulty;
			path.faulty = error != nullptr;
			if (!error || wasFaulty)
				return;
			// After the fault the subscriber learns the value again, changed or not, once the device takes it.
			path.delivered = false;
			std::string failure;
			if (error->errorClass == ZT::BACnet::DataError::ERROR_CLASS_ABORT)
				failure = std::string("abort: ") + bactext_abort_reason_name(error->errorCode);
			else if (error->errorClass == ZT::BACnet::DataError::ERROR_CLASS_REJECT)
				failure = std::string("reject: ") + bactext_reject_reason_name(error->errorCode);
			else
				failure = std::string(bactext_error_class_name(error->errorClass)) + ": "
					+ bactext_error_code_name(error->errorCode);
			id = which.id;
			callback = found->second.callback;
			document = faultToJSON(which.id, path, failure);
		}
	}
	if (retryPath != ALL_PATHS)
	{
		NotificationRequestSubscribeCOV::Parameters parameters;
		parameters.subscriberProcessIdentifier = retry.id;
		parameters.lifetime = retry.deviceLifetime;
		// Only the refused path is sent again; the other paths have requests and answers of their
		// own.
		COVHandlerHelper().sendRequests(retry, parameters, "Something went wrong subscribing to async COV: ", retryPath);
		return;
	}
	std::cout << "COV subscription " << id << ": the device did not take it: " << document << std::endl;
	sendTo(callback, id, document);
}

// Sets a new lifetime for an existing subscription, also for a run-out one that has not been
// purged yet. An unknown id and one of another owner get the same answer.
void COVHandlerHelper::resubscribeCOVSubscription(const std::string& path, std::string body, const std::string& owner,
	Poco::Net::HTTPServerResponse& response)
{
	const Options defaults;
	try
	{
		// at() throws std::out_of_range when the path has no id, which is not a Poco exception;
		// the handler below therefore catches std::exception.
		const std::uint32_t id = parseUnsigned(segmentsOf(path).at(2));
		const Settings settings = readSettings();
		Subscribtion copy;
		bool known = false;
		{
			std::lock_guard<std::mutex> lock(_mutexSubscribtions);
			purgeExpiredLocked(settings.expiredKeep);
			auto found = runningSubscribtions.find(id);
			known = found != runningSubscribtions.end() && found->second.owner == owner;
			if (known)
			{
				// All checks come before the first assignment, so a lifetime that is refused
				// leaves the subscription as it was.
				const std::uint32_t lifetime = parseUnsigned(body);
				if (lifetime == 0 || lifetime > settings.maxLifetime)
					throw Poco::RangeException("lifetime out of range", body);
				// A run-out subscription holds no place; renewing it takes one again, under the same cap as a
				// new one. A running one keeps the place it has.
				const Poco::Clock now;
				if (remaining(found->second, now) < 0
					&& runningOfClientLocked(found->second.owner, found->second.client, now) >= settings.maxSubscriptions)
					throw Poco::RangeException(std::to_string(settings.maxSubscriptions) + " subscriptions of this client run");
				// The new lifetime replaces the rest of the old one and is not added to it: 600
				// sent with 400 seconds left gives 600, not 1000. What was last delivered is kept,
				// so the renewal alone does not make an unchanged value news.
				found->second.lifetime = lifetime;
				found->second.timestamp.update();
				found->second.subscribed.update();
				found->second.deviceLifetime = deviceLifetime(lifetime);
				copy = found->second;
			}
		}
		if (!known)
		{
			Errors::sendErrorParamOutOfRange(defaults, response, "Could not find subscribtion");
			return;
		}
		Errors::sendNoContentMessage(defaults, response);
		NotificationRequestSubscribeCOV::Parameters parameters;
		parameters.subscriberProcessIdentifier = id;
		parameters.lifetime = copy.deviceLifetime;
		resubscribeToAsyncCOV(copy, parameters);
	}
	catch (const std::exception& e)
	{
		std::cout << "Could not re-subscribe: " << e.what() << std::endl;
		// The success answer goes out before the devices are asked. If something throws after
		// that, a second answer on the same response must not be tried.
		if (!response.sent())
			Errors::sendErrorBadValueFormat(defaults, response, "Something went wrong re-subscribing.");
	}
}

// Unlike subscribeToAsyncCOV it does not touch the stored entry; callers set its times beforehand.
// It passes cancellationRequest on as given, which is how deleteCOVSubscription uses it to cancel.
void COVHandlerHelper::resubscribeToAsyncCOV(Subscribtion subscription, NotificationRequestSubscribeCOV::Parameters parameters)
{
	parameters.issueConfirmedNotifications = false;
	sendRequests(subscription, parameters, "Something went wrong re-subscribing to async COV: ");
}

// Sends one request per path, or just the one at onlyPath. It takes the mutex for each path, so
// the caller must not hold it. An exception is logged with the text in failure and ends the loop,
// so the paths after it get no request this time.
void COVHandlerHelper::sendRequests(const Subscribtion& subscription, NotificationRequestSubscribeCOV::Parameters parameters,
	const char* failure, std::size_t onlyPath)
{
	try
	{
		for (const SubscribtionPath& path : subscription.covs)
		{
			// The vector's elements lie side by side, so the distance to the first is the index.
			// subscribeAnswered uses it on the stored covs, whose order must therefore stay as it
			// was when the request was sent.
			const std::size_t index = static_cast<std::size_t>(&path - subscription.covs.data());
			if (onlyPath != ALL_PATHS && index != onlyPath)
				continue;
			// Without an increment the request is one to the object; the client passes on only the notifications that
			// carry the key's property, which for a path without one is the present value that every notification
			// reports.
			const std::uint32_t property = path.propertyId == NO_PROPERTY ? PROP_PRESENT_VALUE : path.propertyId;
			const ZT::BACnet::Client::DataPropertyKey key(path.deviceInstance, static_cast<BACNET_OBJECT_TYPE>(path.objectType),
				path.objectInstance, static_cast<BACNET_PROPERTY_ID>(property), -1);
			// Once a device has refused the property subscription, the increment is no longer sent
			// and isNews alone applies it.
			parameters.covIncrementPresent = path.increment > 0 && !path.propertyRefused;
			parameters.covIncrement = path.increment;
			// Posted under the lock that the answer's handler takes: the answer finds the request recorded.
			std::lock_guard<std::mutex> lock(_mutexSubscribtions);
			const std::uint32_t requestId = asyncSubscribeCOV(key, parameters);
			if (requestId != 0 && !parameters.cancellationRequest)
				_pendingSubscribes[requestId] = PendingSubscribe{subscription.id, index, parameters.covIncrementPresent};
		}
	}
	catch (const Poco::Exception& e)
	{
		std::cout << failure << e.displayText() << std::endl;
	}
}

// Does nothing for an unknown id or another owner. The entry is erased first and the devices are
// told afterwards, so notifications that still arrive in between find no subscription.
void COVHandlerHelper::deleteCOVSubscription(std::uint32_t id, const std::string& owner)
{
	Subscribtion copy;
	{
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		auto found = runningSubscribtions.find(id);
		if (found == runningSubscribtions.end() || found->second.owner != owner)
			return;
		// The cancellation needs the paths, which are gone from the map after the erase.
		copy = found->second;
		runningSubscribtions.erase(found);
		// Under the same lock as the check of sendCOV: nothing of it is queued after this.
		COVDelivery::instance().forget(id);
	}
	try
	{
		NotificationRequestSubscribeCOV::Parameters parameters;
		parameters.subscriberProcessIdentifier = id;
		parameters.cancellationRequest = true;
		COVHandlerHelper helper;
		helper.resubscribeToAsyncCOV(copy, parameters);
	}
	catch (const Poco::Exception&)
	{
	}
}

bool COVHandlerHelper::isOwnedBy(std::uint32_t id, const std::string& owner)
{
	std::lock_guard<std::mutex> lock(_mutexSubscribtions);
	auto found = runningSubscribtions.find(id);
	return found != runningSubscribtions.end() && found->second.owner == owner;
}

// The caller holds _mutexSubscribtions. A subscription in its last fraction of a second has 0 left
// and still counts, which fits the "< 0" by which resubscribeCOVSubscription decides that one has
// run out.
std::uint64_t COVHandlerHelper::runningOfClientLocked(const std::string& owner, const std::string& client,
	const Poco::Clock& now)
{
	return static_cast<std::uint64_t>(std::count_if(runningSubscribtions.begin(), runningSubscribtions.end(),
		[&](const std::pair<const std::uint32_t, Subscribtion>& entry)
		{
			return entry.second.owner == owner && entry.second.client == client && remaining(entry.second, now) >= 0;
		}));
}

// The caller holds _mutexSubscribtions. No cancellation is sent to the devices: deviceLifetime
// asks them for no more than the seconds left (at least 1), so their subscriptions lapse by
// themselves.
void COVHandlerHelper::purgeExpiredLocked(std::uint32_t expiredKeep)
{
	const Poco::Clock now;
	for (auto it = runningSubscribtions.begin(); it != runningSubscribtions.end();)
	{
		// With expiredKeep at 60 an entry at -60 stays and one at -61 goes.
		if (remaining(it->second, now) < -static_cast<long long>(expiredKeep))
		{
			COVDelivery::instance().forget(it->first);
			// erase() returns the next element; advancing the erased iterator would be invalid.
			it = runningSubscribtions.erase(it);
		}
		else
			++it;
	}
}

// Appends one subscription to out. With withName the JSON begins with a comma and the id, as it
// follows "$base" in the collection; without it, it is an object of its own. XML carries the id in
// both cases.
void COVHandlerHelper::markupOne(const Subscribtion& subscription, bool json, bool withName, int depth, std::string& out)
{
	const long long left = remaining(subscription, Poco::Clock());
	const std::string lifetime = std::to_string(left < 0 ? 0 : left);
	// A run-out subscription is shown with lifetime 0 and an empty list, and a depth of 1 leaves
	// the paths out as well.
	const bool listPaths = left >= 0 && depth != 1;
	std::string label = subscription.label;
	std::string callback = subscription.callback;
	if (json)
	{
		out += withName ? ",\"" + std::to_string(subscription.id) + "\":{\"$base\":\"Composition\"" : "{\"$base\":\"Composition\"";
		out += ",\"callback\":{\"$base\":\"String\",\"$value\":\"" + encodeEscapingJSON(callback) + "\"}";
		out += ",\"lifetime\":{\"$base\":\"Unsigned\",\"$value\":\"" + lifetime + "\"}";
		out += ",\"label\":{\"$base\":\"String\",\"$value\":\"" + encodeEscapingJSON(label) + "\"}";
		out += ",\"covs\":{\"$base\":\"List\"";
	}
	else
	{
		out += "<Composition name=\"" + std::to_string(subscription.id) + "\">";
		out += "<String name=\"callback\" value=\"" + encodeEscapingXML(callback) + "\"/>";
		out += "<Unsigned name=\"lifetime\" value=\"" + lifetime + "\"/>";
		out += "<String name=\"label\" value=\"" + encodeEscapingXML(label) + "\"/>";
		out += "<List name=\"covs\">";
	}
	for (std::size_t n = 0; listPaths && n < subscription.covs.size(); ++n)
	{
		std::string path = subscription.covs[n].path;
		std::string increment;
		ZT::Utility::ConvertIt::setReal(subscription.covs[n].increment, -1, false, increment);
		// Numbered from 1, a numbering that parseFromJSON also accepts.
		const std::string number = std::to_string(n + 1);
		if (json)
			out += ",\"" + number + "\":{\"$base\":\"Composition\",\"path\":{\"$base\":\"String\",\"$value\":\""
				+ encodeEscapingJSON(path) + "\"},\"increment\":{\"$base\":\"Real\",\"$value\":\"" + increment + "\"}}";
		else
			out += "<Composition name=\"" + number + "\"><String name=\"path\" value=\"" + encodeEscapingXML(path)
				+ "\"/><Real name=\"increment\" value=\"" + increment + "\"/></Composition>";
	}
	out += json ? "}}" : "</List></Composition>";
}

namespace
{
	// The text goes out uncompressed with its exact size in bytes. Chunked transfer and a
	// Content-Encoding left on the response would contradict that length and body, so both are
	// taken off first.
	void sendText(const std::string& text, Poco::Net::HTTPServerResponse& response)
	{
		response.setChunkedTransferEncoding(false);
		response.erase("Content-Encoding");
		response.setContentLength(static_cast<std::streamsize>(text.size()));
		response.setKeepAlive(false);
		response.send() << text << std::flush;
	}
}

// Returns false without touching the response when the format is neither JSON nor XML or the id is
// malformed, unknown or another owner's; the caller must then answer itself.
bool COVHandlerHelper::markupSubscribtion(const std::vector<std::string>& segments, const Options& options,
	const std::string& owner, Poco::Net::HTTPServerResponse& response)
{
	unsigned int id = 0;
	if (segments.size() < 3 || !Poco::NumberParser::tryParseUnsigned(segments[2], id, ','))
		id = 0;
	const bool json = options.alt == "json";
	if (!json && options.alt != "xml")
		return false;
	const std::uint32_t expiredKeep = readSettings().expiredKeep;
	std::string text;
	{
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		purgeExpiredLocked(expiredKeep);
		auto found = runningSubscribtions.find(id);
		if (id == 0 || found == runningSubscribtions.end() || found->second.owner != owner)
			return false;
		// Only the text is built under the lock. It is sent after the lock is released, so a slow
		// client does not hold up sendCOV, which needs the same mutex.
		markupOne(found->second, json, false, options.depth, text);
	}
	sendText(text, response);
	return true;
}

// Always answers and returns true; a format other than JSON and XML gets an empty body. The order
// of the subscriptions is that of an unordered map and may change between calls.
bool COVHandlerHelper::markupSubscribtions(const Options& options, const std::string& owner,
	Poco::Net::HTTPServerResponse& response)
{
	const bool json = options.alt == "json";
	std::string text;
	if (json || options.alt == "xml")
	{
		const std::uint32_t expiredKeep = readSettings().expiredKeep;
		text = json ? "{\"$base\":\"Collection\"" : std::string(ConstBACnetBaseTypes::ENCODING_XML_COLLECTION);
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		purgeExpiredLocked(expiredKeep);
		for (const auto& entry : runningSubscribtions)
		{
			if (entry.second.owner == owner)
				markupOne(entry.second, json, true, options.depth, text);
		}
		text += json ? "}" : "</Collection>";
	}
	sendText(text, response);
	return true;
}

namespace
{
	/// The text of a notified value as a read of the property shows it: a bit string (the status flags) as the
	/// names of its set bits, anything else as its text.
	std::string shownText(const ZT::BACnet::ValueContainer& value, BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property)
	{
		std::string text;
		value.getText(text);
		ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
		if (value.getTag() != BACNET_APPLICATION_TAG_BIT_STRING
			|| !ZT::BACnet::ValueContainer::getValueTypeAndStructure(objectType, property, descriptor))
			return text;
		BACnetObjectProperty node;
		node.properties.baseType = ZT::BACnet::WS::MarkupFactory::BASE_BIT_STRING;
		node.properties.dataType = descriptor.type;
		node.properties.value = text;
		// The writer needs a stream to be built on, but the result is taken from the node, whose
		// value formatValue rewrites.
		std::ostringstream unused;
		ZT::BACnet::WS::MarkupFactoryJSON writer(unused, false, true);
		node.formatValue(writer);
		return node.properties.value;
	}

	// Tells which values can be measured against an increment. Enumerated, boolean and other
	// values are compared as text in isNews.
	bool isNumeric(const ZT::BACnet::ValueContainer& value)
	{
		const BACNET_APPLICATION_TAG tag = value.getTag();
		return tag == BACNET_APPLICATION_TAG_REAL || tag == BACNET_APPLICATION_TAG_DOUBLE
			|| tag == BACNET_APPLICATION_TAG_UNSIGNED_INT || tag == BACNET_APPLICATION_TAG_SIGNED_INT;
	}
}

// Turns a notification into one document, its values numbered from 1, such as
// {"$subscription":"/.subs/17","1":{"$value":"20.5","$via":"..."}}. "$subscription" must be there
// because COVDelivery::withDropped places its count after it. A failure gives an empty text.
std::string COVHandlerHelper::covToJSON(const DataResponseCOV& cov)
{
	try
	{
		std::string object;
		cov.monitoredObject.getString(object);
		const std::vector<std::string> segments = ParseHelper().splitString(object, ",", true);
		if (segments.size() != 2)
			throw Poco::DataFormatException("object identifier", object);
		const char* typeName = bactext_object_type_name(parseUnsigned(segments[0]));
		const std::string via = "/.bacnet/.local/" + std::to_string(cov.initiatingDeviceInstance) + "/"
			+ (typeName ? typeName : segments[0]) + "," + segments[1] + "/";
		std::string out = "{\"$subscription\":\"/.subs/" + std::to_string(cov.subscriberProcessIdentifier) + "\"";
		std::size_t n = 0;
		for (const DataResponseCOV::PropertyValue& value : cov.values)
		{
			std::string text = shownText(value.value, cov.monitoredObject.getObjectType(),
				static_cast<BACNET_PROPERTY_ID>(value.property.propertyIdentifier));
			const char* propertyName = bactext_property_name(value.property.propertyIdentifier);
			std::string name = propertyName ? propertyName : std::to_string(value.property.propertyIdentifier);
			out += ",\"" + std::to_string(++n) + "\":{\"$value\":\"" + encodeEscapingJSON(text) + "\",\"$via\":\""
				+ encodeEscapingJSON(name = via + name) + "\"}";
		}
		return out + "}";
	}
	catch (const Poco::Exception& e)
	{
		std::cout << "Something went wrong wrapping COV as JSON: " << e.displayText() << std::endl;
		return std::string();
	}
}

// Decides whether a notification is to be sent on and remembers it if so; it needs the lock
// because it changes the stored paths. The loop does not stop at the first news, since each path
// to the object keeps a memory of its own. A notification that fits no path has nothing to be
// compared with and is passed on.
bool COVHandlerHelper::isNews(std::vector<SubscribtionPath>& paths, const DataResponseCOV& cov)
{
	bool news = false;
	bool matched = false;
	for (SubscribtionPath& path : paths)
	{
		if (path.deviceInstance != cov.initiatingDeviceInstance
			|| path.objectType != static_cast<std::uint32_t>(cov.monitoredObject.getObjectType())
			|| path.objectInstance != cov.monitoredObject.getInstance())
			continue;
		matched = true;
		const std::uint32_t watched = path.propertyId == NO_PROPERTY ? PROP_PRESENT_VALUE : path.propertyId;
		std::string value;
		std::string others;
		double number = 0;
		bool numeric = false;
		for (const DataResponseCOV::PropertyValue& entry : cov.values)
		{
			std::string text;
			entry.value.getText(text);
			if (entry.property.propertyIdentifier != watched)
			{
				// The other properties of the notification, such as the status flags, are joined
				// into one text of "number=value" lines. A change in it is news whatever the
				// increment says.
				others += std::to_string(entry.property.propertyIdentifier) + "=" + text + "\n";
				continue;
			}
			value = text;
			numeric = isNumeric(entry.value) && Poco::NumberParser::tryParseFloat(text, number, '.', ',');
		}
		bool changed = !path.delivered || others != path.deliveredOthers;
		// Measured from the value last passed on, not the last one seen. With an increment of 0.5
		// and 20.0 passed on, 20.3 is held back and leaves 20.0 in place, so a following 20.6 is
		// news and slow drift is not lost.
		if (!changed && numeric && path.deliveredNumeric && path.increment > 0)
			changed = std::fabs(number - path.deliveredNumber) >= path.increment;
		else if (!changed)
			changed = value != path.deliveredValue;
		if (!changed)
			continue;
		news = true;
		// Recorded when the document is about to be queued, not when it arrives. subscribeAnswered
		// clears the flag after a fault, so the next notification counts as news even with the
		// same value.
		path.delivered = true;
		path.deliveredValue = value;
		path.deliveredNumber = number;
		path.deliveredNumeric = numeric;
		path.deliveredOthers = others;
	}
	return news || !matched;
}

// Both ways only queue the document and do not wait for the network, so sendCOV can call this
// while it holds the mutex.
void COVHandlerHelper::sendTo(const std::string& callback, std::uint32_t id, const std::string& document)
{
	if (isProxyCallback(callback))
	{
		// A document without an identifier reaches no socket.
		if (!document.empty())
			COVDelivery::instance().pushToWebSocket(id, document);
	}
	else
		COVDelivery::instance().postToCallback(callback, id, document);
}

void COVHandlerHelper::sendCOV(DataResponseCOV cov)
{
	try
	{
		const std::string document = covToJSON(cov);
		// Queued under the lock that a deletion takes: a subscription deleted meanwhile gets nothing.
		std::lock_guard<std::mutex> lock(_mutexSubscribtions);
		auto found = runningSubscribtions.find(cov.subscriberProcessIdentifier);
		// isNews changes what is remembered, so it is called only once the subscription has been
		// found.
		if (found == runningSubscribtions.end() || !isNews(found->second.covs, cov))
			return;
		sendTo(found->second.callback, cov.subscriberProcessIdentifier, document);
	}
	catch (const std::exception& e)
	{
		std::cout << "Something went wrong sending COV to endpoint: " << e.what() << std::endl;
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS
